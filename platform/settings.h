#pragma once
// The settings store in place of the registry: application "VANTOROOFF", one group per
// section, every value a text. Reading a missing key gives the caller's default and writes
// nothing. The file lives in the user's config folder (XDG_CONFIG_HOME is honoured).

#include <QColor>
#include <QString>

namespace tarn::settings {

QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = {});
void SaveSetting(const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& section, const QString& key = {});
QString ConfigFilePath();

// "True"/"False" keys and "0"/"1" keys, read leniently (either form counts).
bool GetBool(const QString& section, const QString& key, bool defaultValue);
QString BoolText(bool v);  // "True" / "False"

// Colours are stored as the decimal value of a BGR number (&H800000 = 8388608 = navy).
QColor ColorFromBgr(qint64 bgr);
qint64 ColorToBgr(const QColor& c);
QColor GetColor(const QString& section, const QString& key, qint64 defaultBgr);
void SaveColor(const QString& section, const QString& key, const QColor& c);

}  // namespace tarn::settings
