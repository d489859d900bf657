#pragma once
// The information area of the main screen without its window: the mission and vision or the
// administrator's message, the event countdown, the wallpaper and the help file.

#include <QString>

namespace tarn::cashier {

struct InfoTexts {
    QString heading0;  // "Mission" or "Message from the Admin:"
    QString text1;
    QString heading2;  // "Vision", or empty with the administrator's message
    QString text3;
    bool adminMessage() const { return heading2 != QLatin1String("Vision"); }
};
// missionVision true: Tarnholt/misvispexil.txt; false: the administrator's message of
// Tarnholt/textpexil.txt. A missing file gives the built-in texts.
InfoTexts PutMissionVision(bool missionVision);

struct Countdown {
    QString text;          // empty: no countdown
    bool showPicture = false;
    QString picturePath;   // Tarnholt/adlogo.gif when it exists, else empty (built-in picture)
};
// From Tarnholt/adtext.txt: line 1 the event date, line 2 its name.
Countdown PutAdText();

// DataPath\MatrixPicPath when it names an existing file; empty otherwise. The picture is
// only ever loaded as a picture.
QString WallpaperPath();

// The help file in the program folder, written there from the program when it is missing.
QString HelpFilePath();
inline const QString kHelpWindowTitle = QStringLiteral("Vantoro Help");
// Opens the help file with the desktop's viewer. False when it could not be opened.
bool OpenHelpFile();

}  // namespace tarn::cashier
