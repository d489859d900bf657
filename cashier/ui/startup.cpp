// The cashier program's start: the shared start of every program, exactly one argument "1",
// the main screen.
#include "mainform.h"

#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/startrefusal.h"
#include "platform/report/ui/preview.h"
#include "platform/log.h"

#include <QApplication>

namespace tarn::cashier {

StartRefusal CheckStart(const QStringList& args, const startup::Begin& start)
{
    // A live copy and a wrong argument end the program without a word; everything else that
    // keeps it from starting is said.
    if (start.verdict == startup::Verdict::Quit)
        return StartRefusal::AnotherCopy;
    if (args.size() != 2 || args.at(1) != QLatin1String("1"))
        return StartRefusal::WrongArgument;
    if (start.verdict == startup::Verdict::Refuse)
        return StartRefusal::Refused;
    return StartRefusal::None;
}

int RunCashier(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Cashier"));
    startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
    switch (CheckStart(app.arguments(), start)) {
    case StartRefusal::AnotherCopy:
    case StartRefusal::WrongArgument: return 0;
    case StartRefusal::Refused:
        ui::ApplyAppLook(app);
        ui::ShowStartRefusal(start);
        return 1;
    case StartRefusal::None: break;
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
