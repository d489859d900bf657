#pragma once
// The information area of the main screens without their windows: the mission and vision or
// the administrator's message, the event countdown and the wallpaper. Every program shows the
// same files of the server's Tarnholt folder; only the built-in texts differ.

#include <QString>

namespace tarn {

struct InfoTexts {
    QString firstHeading;  // "Mission" or "Message from the Admin:"
    QString firstText;
    QString secondHeading;  // "Vision", or empty with the administrator's message
    QString secondText;
    bool adminMessage() const { return secondHeading != QLatin1String("Vision"); }
};
// missionVision true: Tarnholt/misvispexil.txt; false: the administrator's message of
// Tarnholt/textpexil.txt. A missing file gives the program's own mission and vision.
InfoTexts ReadInfoTexts(bool missionVision, const QString& defaultMission, const QString& defaultVision);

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

}  // namespace tarn
