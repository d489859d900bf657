#include "startup.h"

#include "central/core/browsercopy.h"
#include "central/core/centralglobals.h"
#include "central/ui/adminform.h"
#include "central/ui/maintainform.h"
#include "central/ui/mainform.h"
#include "central/ui/userforms.h"
#include "framework/startup.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/startrefusal.h"
#include "platform/report/ui/preview.h"

#include <QApplication>
#include <thread>

namespace tarn::central {

int RunCentral(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Central"));
    app.setApplicationVersion(QStringLiteral("1.0"));
    startup::Begin start =
        startup::BeginProgram(QStringLiteral("Central"), startup::DamagedFiles::Warn, schema::LiveFiles::ServerAndOnline);
    if (start.verdict == startup::Verdict::Quit)
        return 0;  // another copy runs: end without a word
    ui::ApplyAppLook(app);
    if (start.verdict == startup::Verdict::Refuse) {
        ui::ShowStartRefusal(start);
        return 1;
    }
    // The database browser's copies a killed run left go, a little at a time, while the user
    // begins.
    std::thread(browsing::RemoveLeftScratch).detach();
    // A damaged server file is said first; the console that restores it stays reachable.
    if (!start.message.isEmpty())
        ui::ShowStartRefusal(start);
    CentralGlobals& c = CG();
    c.Mode = ModeFromArguments(app.arguments().mid(1));
    c.VersionText = QStringLiteral("v1.0");
    report::ui::Install();
    ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
    ui::ProgramLook& look = ui::Look();
    look.centreBelowHeader = false;
    look.swapGradientFromRight = true;
    look.translucency = false;
    RegisterAdminScreens();
    RegisterMaintainScreen();
    RegisterAdminLibrary();
    app.setQuitOnLastWindowClosed(false);
    MainForm form;
    form.showFullScreen();
    return app.exec();
}

}  // namespace tarn::central
