/*
 * Reads the small text files of the server's Tarnholt folder into what the main screens show: the
 * mission and vision or the admin's message, an event countdown, and the wallpaper setting. The
 * file readers share readLines, which trims each line and reports whether the file opened.
 */
#include "infoarea.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "framework/settingkeys.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace tarn {

namespace {

// Blank lines are kept as empty entries; exists is false only when the file cannot be opened.
QStringList readLines(const QString& path, bool* exists)
{
    QStringList lines;
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!*exists)
        return lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine().trimmed();
    return lines;
}

}  // namespace

InfoTexts ReadInfoTexts(bool missionVision, const QString& defaultMission, const QString& defaultVision)
{
    InfoTexts t;
    const QString dir = G().ServerPath + QStringLiteral("Tarnholt/");
    QString file;
    if (missionVision) {
        t.firstHeading = QStringLiteral("Mission");
        t.secondHeading = QStringLiteral("Vision");
        file = dir + QStringLiteral("misvispexil.txt");
    } else {
        t.firstHeading = QStringLiteral("Message from the Admin:");
        file = dir + QStringLiteral("textpexil.txt");
    }
    bool exists = false;
    const QStringList lines = readLines(file, &exists);
    // With no file both defaults are returned, even for the admin's message, whose second heading
    // then stays empty.
    if (!exists) {
        t.firstText = defaultMission;
        t.secondText = defaultVision;
        return t;
    }
    if (missionVision) {
        // value() gives empty text when the file has fewer lines.
        t.firstText = lines.value(0);
        t.secondText = lines.value(1);
    } else {
        // Every line, the last included, is followed by a CrLf.
        for (const QString& l : lines)
            t.firstText += l + kCrLf;
    }
    return t;
}

Countdown PutAdText()
{
    Countdown c;
    bool exists = false;
    const QString dir = G().ServerPath + QStringLiteral("Tarnholt/");
    const QStringList lines = readLines(dir + QStringLiteral("adtext.txt"), &exists);
    const QString dateText = lines.value(0);
    const QString name = lines.value(1);
    QDate d;
    // The short date form is tried first, then any form ParseAny accepts; a missing file gives no
    // date and so no countdown.
    if (auto s = dates::ParseShortDate(dateText))
        d = *s;
    else
        d = dates::ParseAny(dateText);
    if (!d.isValid() || name.isEmpty())
        return c;
    const QDate today = clock::Today();
    const qint64 n = today.daysTo(d);
    // A past date gives no countdown; today gives the greeting, tomorrow "1 day to ...", five days
    // ahead "5 days to ...".
    if (n < 0)
        return c;
    if (n == 0)
        c.text = QStringLiteral("Happy ") + name + QStringLiteral("!!!");
    else if (n == 1)
        c.text = QStringLiteral("1 day to ") + name + QStringLiteral("...");
    else
        c.text = QString::number(n) + QStringLiteral(" days to ") + name + QStringLiteral("...");
    // The picture is shown whenever there is text; picturePath stays empty unless the logo file
    // exists.
    c.showPicture = true;
    const QString logo = dir + QStringLiteral("adlogo.gif");
    if (QFileInfo(logo).isFile())
        c.picturePath = logo;
    return c;
}

QString WallpaperPath()
{
    const QString p = keys::WallpaperPath.get();
    // An empty setting, or one not naming a regular file, gives empty.
    if (p.isEmpty() || !QFileInfo(p).isFile())
        return {};
    return p;
}

}  // namespace tarn
