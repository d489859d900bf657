// The cashier program's start: exactly one argument "1", one running copy per program
// folder, the scratch files, the main screen.
#include "mainform.h"

#include "cashier/cashierglobals.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "platform/db.h"
#include "platform/os.h"
#include "platform/report/ui/preview.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

namespace tarn::cashier {

StartRefusal CheckStart(const QStringList& args, QLockFile& lock)
{
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return StartRefusal::AnotherCopy;
    if (args.size() != 2 || args.at(1) != QLatin1String("1")) {
        lock.unlock();
        return StartRefusal::WrongArgument;
    }
    return StartRefusal::None;
}

int RunCashier(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Cashier"));
    QDir().mkpath(os::DummyDir());
    QLockFile lock(os::DummyDir() + QStringLiteral("Cashier.lock"));
    if (CheckStart(app.arguments(), lock) != StartRefusal::None)
        return 0;
    try {
        schema::EnsureDummy(os::DummyDir());
    } catch (const db::DbError&) {
        // The operations that use a missing scratch file fail quietly, as they would anyway.
    }
    ui::ApplyAppLook(app);
    report::ui::Install();
    ui::MsgBoxLook() = ui::MsgBoxStyle::Cashier();
    app.setQuitOnLastWindowClosed(false);
    MainForm form;
    form.show();
    return app.exec();
}

}  // namespace tarn::cashier
