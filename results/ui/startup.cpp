#include "startup.h"

#include "framework/startup.h"
#include "framework/ui/boxes.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/startrefusal.h"
#include "platform/clock.h"
#include "platform/report/ui/preview.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/mainform.h"

#include <QApplication>
#include <QScreen>

namespace tarn::results {

namespace {
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;
}  // namespace

int RunMorvast(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Morvast"));
    // The program reads the online copy as well as the branch's own files: both are checked.
    startup::Begin start =
        startup::BeginProgram(QStringLiteral("Morvast"), startup::DamagedFiles::Refuse, schema::LiveFiles::ServerAndOnline);
    // A live copy and a wrong argument end the program without a word.
    if (start.verdict == startup::Verdict::Quit)
        return 0;
    const int arg = StartArgument(app.arguments());
    if (arg == 0)
        return 0;
    ui::ApplyAppLook(app);
    report::ui::Install();
    if (start.verdict == startup::Verdict::Refuse) {
        ui::ShowStartRefusal(start);
        return 1;
    }
    // No server folder set: said, never replaced by a guessed share.
    if (const Result<> paths = SetStartPaths(); !paths) {
        boxes::Critical(paths.error());
        return 1;
    }
    ui::MsgBoxLook() = ui::MsgBoxStyle::Results();
    ui::Look().centreBelowHeader = false;
    ui::Look().swapGradientFromRight = true;
    ResultState& s = RS();
    s.StartArg = arg;
    s.WorkDate = clock::Today();
    s.VersionText = MakeVersionText(kVersionMajor, kVersionMinor, kVersionRevision);
    PutMakerHeaders();
    ReadWindowLook();
    app.setQuitOnLastWindowClosed(false);
    MainForm form;
    // Sized to the screen by hand as well: without a window manager full screen is a wish.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->geometry());
    form.showFullScreen();
    return app.exec();
}

}  // namespace tarn::results
