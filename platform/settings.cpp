/*
 * Keeps string settings in one INI file under the user's config folder, addressed as section/key.
 * Each call opens the file afresh through QSettings, and writes are synced at once. Booleans and
 * colours are stored as text and parsed back by GetBool and GetColor. TextKey, BoolKey and
 * ColorSection hold a fixed section (and key) with a fallback, and route through the same
 * functions.
 */
#include "settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace tarn::settings {

namespace {
// QSettings treats '/' and '\' as group separators; the registry did not.
QString safe(QString s)
{
    // Replacing the separators keeps "A/B" as one flat name, "A_B", instead of nested groups.
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}
}  // namespace

QString ConfigFilePath()
{
    // XDG_CONFIG_HOME wins when set; otherwise Qt's generic config location is used.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/VANTOROOFF/VANTOROOFF.conf");
}

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    QSettings s(ConfigFilePath(), QSettings::IniFormat);
    const QString k = safe(section) + QLatin1Char('/') + safe(key);
    // contains() is checked first, so a stored empty string comes back as it is rather than as the
    // default.
    if (!s.contains(k))
        return defaultValue;
    return s.value(k).toString();
}

void SaveSetting(const QString& section, const QString& key, const QString& value)
{
    // Creates the folder first, so the first save can write the file.
    QDir().mkpath(QFileInfo(ConfigFilePath()).absolutePath());
    QSettings s(ConfigFilePath(), QSettings::IniFormat);
    s.setValue(safe(section) + QLatin1Char('/') + safe(key), value);
    s.sync();
}

void DeleteSetting(const QString& section, const QString& key)
{
    QSettings s(ConfigFilePath(), QSettings::IniFormat);
    // An empty key removes the whole section.
    s.remove(key.isEmpty() ? safe(section) : safe(section) + QLatin1Char('/') + safe(key));
    s.sync();
}

bool GetBool(const QString& section, const QString& key, bool defaultValue)
{
    const QString v = GetSetting(section, key, QString()).trimmed();
    if (v.isEmpty())
        return defaultValue;
    // "true" and "false" match in any case. Otherwise any number counts, nonzero as true: "1"
    // gives true, "0.0" gives false, and "yes" gives the default.
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok ? n != 0 : defaultValue;
}

QString BoolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

QColor ColorFromBgr(qint64 bgr)
{
    // Red is in the lowest byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

qint64 ColorToBgr(const QColor& c)
{
    // The inverse of ColorFromBgr; alpha is not stored.
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

QColor GetColor(const QString& section, const QString& key, qint64 defaultBgr)
{
    bool ok = false;
    // A stored value that is not a number falls back to the default colour.
    const qint64 v = GetSetting(section, key, QString::number(defaultBgr)).toLongLong(&ok);
    return ColorFromBgr(ok ? v : defaultBgr);
}

void SaveColor(const QString& section, const QString& key, const QColor& c)
{
    SaveSetting(section, key, QString::number(ColorToBgr(c)));
}

QString TextKey::get() const
{
    return GetSetting(QLatin1String(section), QLatin1String(key), QLatin1String(fallback));
}

void TextKey::set(const QString& value) const
{
    SaveSetting(QLatin1String(section), QLatin1String(key), value);
}

bool BoolKey::get() const
{
    return GetBool(QLatin1String(section), QLatin1String(key), fallback);
}

void BoolKey::set(bool value) const
{
    // TrueFalse writes "True"/"False", the other form "1"/"0"; GetBool reads both.
    SaveSetting(QLatin1String(section), QLatin1String(key),
                form == BoolForm::TrueFalse ? BoolText(value) : QString::number(value ? 1 : 0));
}

QColor ColorSection::get(const QString& key, qint64 fallbackBgr) const
{
    return GetColor(QLatin1String(section), key, fallbackBgr);
}

void ColorSection::set(const QString& key, const QColor& c) const
{
    SaveColor(QLatin1String(section), key, c);
}

}  // namespace tarn::settings
