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

// A key declared once with what a missing key means (framework/settingkeys.h holds them all).
// Code reads and writes settings through these, never by spelling a section and key again.
struct TextKey {
    const char* section;
    const char* key;
    const char* fallback = "";
    QString get() const;
    void set(const QString& value) const;
};

// Yes/no keys keep the form they always had on disk: "True"/"False" or "1"/"0". Either form
// reads as the same answer.
enum class BoolForm { TrueFalse, OneZero };
struct BoolKey {
    const char* section;
    const char* key;
    bool fallback;
    BoolForm form = BoolForm::TrueFalse;
    bool get() const;
    void set(bool value) const;
};

// Keys named at run time inside a fixed section (a colour per window, a font per control).
struct ColorSection {
    const char* section;
    QColor get(const QString& key, qint64 fallbackBgr) const;
    void set(const QString& key, const QColor& c) const;
};

}  // namespace tarn::settings
