/*
 * Starts the central admin program: one copy at a time through a lock file in the scratch folder,
 * then the mode from the arguments and the scratch databases made. After that it sets the look and
 * shows the main form full screen.
 */
#include "startup.h"

#include "central/admin/centralglobals.h"
#include "central/admin/mainform.h"
#include "central/admin/userforms.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/os.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

namespace tarn::central {

int RunCentral(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Central"));
    app.setApplicationVersion(QStringLiteral("1.0"));
    QDir().mkpath(os::DummyDir());
    QLockFile lock(os::DummyDir() + QStringLiteral("Central.lock"));
    // With a stale time of zero, an existing lock is not given up because of its age, and
    // tryLock(0) fails at once rather than waiting.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return 0;  // another copy runs: end without a word
    CentralGlobals& c = CG();
    c.Mode = ModeFromArguments(app.arguments().mid(1));
    c.VersionText = QStringLiteral("v1.0");
    // A failure to make the scratch files is only logged, and the start goes on.
    try {
        schema::EnsureDummy(os::DummyDir());
    } catch (const db::DbError& e) {
        qCWarning(lcFiles) << "scratch files not made:" << e.what();
    }
    SetStartPaths();
    ui::ApplyAppLook(app);
    ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
    ui::ProgramLook& look = ui::Look();
    look.centreBelowHeader = false;
    look.swapGradientFromRight = true;
    look.translucency = false;
    RegisterAdminScreens();
    app.setQuitOnLastWindowClosed(false);
    MainForm form;
    form.showFullScreen();
    return app.exec();
}

}  // namespace tarn::central
