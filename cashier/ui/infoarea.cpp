/*
 * Supplies the cashier's default mission and vision to the shared info texts. It also opens the
 * help page, first copying the page out of the embedded resources into the program folder when no
 * file is there.
 */
#include "infoarea.h"

#include "framework/globals.h"
#include "framework/ui/platformhelpers.h"
#include "platform/os.h"

#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered by hand.
static void initCashierResources()
{
    // Q_INIT_RESOURCE must be called outside any namespace, which is why this wrapper sits at
    // global scope.
    Q_INIT_RESOURCE(cashiermain);
}

namespace tarn::cashier {

namespace {

const QString kDefaultMission = QStringLiteral(
    "To give every client accurate, timely and affordable laboratory and imaging services, "
    "delivered with courtesy and care.");
const QString kDefaultVision = QStringLiteral(
    "To be the diagnostic centre our community trusts first, through skilled people, sound "
    "equipment and honest service.");

}  // namespace

InfoTexts PutMissionVision(bool missionVision)
{
    return ReadInfoTexts(missionVision, kDefaultMission, kDefaultVision);
}

QString HelpFilePath()
{
    return os::ProgramDir() + QStringLiteral("/VantoroHelp.html");
}

bool OpenHelpFile()
{
    const QString path = HelpFilePath();
    // Only a missing file is replaced; an existing one is left as it is.
    if (!QFileInfo(path).isFile()) {
        initCashierResources();
        QFile src(QStringLiteral(":/cashier/VantoroHelp.html"));
        if (src.open(QIODevice::ReadOnly)) {
            QFile dst(path);
            if (dst.open(QIODevice::WriteOnly))
                dst.write(src.readAll());
        }
    }
    // Runs even when the copy could not be made, so the result is only ShellOpen's.
    return ShellOpen(QStringLiteral("Open"), QStringLiteral("VantoroHelp.html"), QString(), os::ProgramDir(), 1);
}

}  // namespace tarn::cashier
