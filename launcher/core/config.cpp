/*
 * Thin accessors over the launcher's setting keys. Each getter reads its key's stored text. The
 * template, colour and interval getters return the key's declared fallback when the stored text
 * does not parse or fails a check. Each setter writes its value back as text.
 */
#include "config.h"

#include "framework/settingkeys.h"

namespace tarn::launcher::config {

QString ServerPath()
{
    return keys::ServerPath.get();
}
void SaveServerPath(const QString& path)
{
    keys::ServerPath.set(path);
}
QString ServerName()
{
    return keys::ServerName.get();
}
void SaveServerName(const QString& name)
{
    keys::ServerName.set(name);
}

QString ServerPathTemplate()
{
    const QString t = keys::ServerPathTemplate.get();
    // The stored pattern is kept only when it holds the %1 placeholder. An empty or edited-away
    // value returns the key's fallback text instead.
    return t.contains(QLatin1String("%1")) ? t : QString::fromLatin1(keys::ServerPathTemplate.fallback);
}

qint64 MenuBackColor()
{
    bool ok = false;
    const qint64 v = keys::MenuBackColor.get().toLongLong(&ok);
    // Accepts 0 to 0xFFFFFF (16777215), the range of three 8-bit channels. Text such as "abc",
    // "-5" or "20000000" yields the fallback parsed as a number.
    return ok && v >= 0 && v <= 0xFFFFFF ? v : QByteArray(keys::MenuBackColor.fallback).toLongLong();
}
void SaveMenuBackColor(qint64 bgr)
{
    keys::MenuBackColor.set(QString::number(bgr));
}

int TimeInterval()
{
    bool ok = false;
    const int v = keys::ServiceInterval.get().toInt(&ok);
    return ok ? v : QByteArray(keys::ServiceInterval.fallback).toInt();
}
void SaveTimeInterval(int position)
{
    keys::ServiceInterval.set(QString::number(position));
}

QString OnlineHost()
{
    return keys::OnlineHost.get().trimmed();
}

QString RemoteDesktopCommand()
{
    return keys::RemoteDesktop.get();
}

QString AdminPasswordHash()
{
    return keys::ServiceAdminHash.get();
}

}  // namespace tarn::launcher::config
