/*
 * Reads and saves the launcher's settings through settings::GetSetting and SaveSetting. Most
 * settings keep their value under the shared key "Value" in a section named after the setting. The
 * path pattern, online host and remote-desktop command sit in the launcher's own section, and the
 * interval and password hash in another shared section. Getters that parse or check what was
 * stored fall back to the header's defaults when the stored value fails.
 */
#include "config.h"

#include "platform/settings.h"

Q_LOGGING_CATEGORY(lcLauncher, "tarn.launcher")

namespace tarn::launcher::config {

namespace {
const QString kValue = QStringLiteral("Value");
const QString kLauncher = QStringLiteral("Quayside");
}  // namespace

const char* const kDefaultAdminPasswordHash =
    "$argon2id$v=19$m=65536,t=2,p=1$Lm9HUqcqwfgQkdmjS0wDuw$35eX7JbRJpv5U5zPYl4aHp7wXWnbbmDZl54khXsNIzw";

QString ServerPath()
{
    return settings::GetSetting(QStringLiteral("ServerPath"), kValue);
}
void SaveServerPath(const QString& path)
{
    settings::SaveSetting(QStringLiteral("ServerPath"), kValue, path);
}
QString ServerName()
{
    return settings::GetSetting(QStringLiteral("ServerName"), kValue);
}
void SaveServerName(const QString& name)
{
    settings::SaveSetting(QStringLiteral("ServerName"), kValue, name);
}

QString ServerPathTemplate()
{
    const QString t = settings::GetSetting(kLauncher, QStringLiteral("ServerPathTemplate"),
                                           QString::fromLatin1(kDefaultServerPathTemplate));
    // A stored pattern without %1 could not place the server's name, so the default pattern
    // replaces it; "/mnt/srv/" alone falls back.
    return t.contains(QLatin1String("%1")) ? t : QString::fromLatin1(kDefaultServerPathTemplate);
}

qint64 MenuBackColor()
{
    bool ok = false;
    const qint64 v = settings::GetSetting(QStringLiteral("MenuBackColor"), kValue).toLongLong(&ok);
    // Only a parsed value within 0..0xFFFFFF is kept; text, a negative number or a larger one
    // gives the default.
    return ok && v >= 0 && v <= 0xFFFFFF ? v : kDefaultMenuBackColor;
}
void SaveMenuBackColor(qint64 bgr)
{
    settings::SaveSetting(QStringLiteral("MenuBackColor"), kValue, QString::number(bgr));
}

int TimeInterval()
{
    bool ok = false;
    const int v = settings::GetSetting(QStringLiteral("VantoroServ"), QStringLiteral("TimeInterval")).toInt(&ok);
    // Only a failed parse falls back to the default; any integer that was stored is returned as it
    // is.
    return ok ? v : kDefaultTimeInterval;
}
void SaveTimeInterval(int position)
{
    settings::SaveSetting(QStringLiteral("VantoroServ"), QStringLiteral("TimeInterval"), QString::number(position));
}

QString OnlineHost()
{
    // Trimmed, so a value of nothing but blanks reads as empty.
    return settings::GetSetting(kLauncher, QStringLiteral("OnlineHost")).trimmed();
}

QString RemoteDesktopCommand()
{
    return settings::GetSetting(kLauncher, QStringLiteral("RemoteDesktop"),
                                QString::fromLatin1(kDefaultRemoteDesktopCommand));
}

QString AdminPasswordHash()
{
    return settings::GetSetting(QStringLiteral("VantoroServ"), QStringLiteral("AdminPasswordHash"),
                                QString::fromLatin1(kDefaultAdminPasswordHash));
}

}  // namespace tarn::launcher::config
