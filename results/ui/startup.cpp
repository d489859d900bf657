#include "startup.h"

#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/os.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/mainform.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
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
    QDir().mkpath(os::DummyDir());
    QLockFile lock(os::DummyDir() + QStringLiteral("Morvast.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;
    const int arg = StartArgument(app.arguments());
    if (arg == 0)
        return 0;
    try {
        schema::EnsureDummy(os::DummyDir());
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "scratch files not made:" << e.message;
    }
    ui::ApplyAppLook(app);
    ui::MsgBoxLook() = ui::MsgBoxStyle::Results();
    ui::Look().centreBelowHeader = false;
    ui::Look().swapGradientFromRight = true;
    ResultState& s = RS();
    s.StartArg = arg;
    s.WorkDate = clock::Today();
    s.VersionText = MakeVersionText(kVersionMajor, kVersionMinor, kVersionRevision);
    PutMakerHeaders();
    if (!SetStartPaths()) {
        boxes::Critical(NoServerPathMessage());
        return 1;
    }
    Globals& g = G();
    g.GlassyForm = keys::Glass.get();
    g.FormAnimation = keys::FormAnimation.get();
    g.SlideStep = 2000;
    app.setQuitOnLastWindowClosed(false);
    MainForm form;
    // Sized to the screen by hand as well: without a window manager full screen is a wish.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->geometry());
    form.showFullScreen();
    return app.exec();
}

}  // namespace tarn::results
