// The main screen's reports entry: menu slot 4 opens the reports screen, and the vault line follows the box the cashier ticked there.
#include "test_main_fixture.h"

#include "cashier/ui/mainform.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/lockpanel.h"
#include "cashier/ui/repform.h"
#include "cashier/ui/reportpanels.h"
#include "framework/globals.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Checks that menu slot 4 of the logged-in main screen opens the reports screen, and that its
// vault box decides the main screen's vault line. The hooks stub every outside action; the
// supervisor hook records each slot it is asked about and answers with whatever granted holds when
// it is called. A 20 ms timer finds the visible RepForm while dispatch runs, checks its title,
// clicks its vault box and rejects it; the main screen is checked once dispatch returns.
MainHooks hooks(bool& granted, QList<int>& asked)
{
    MainHooks h;
    h.startProgram = [](const QString&) { return true; };
    h.endProgram = [] {};
    h.chooseBranch = [] { return QString(); };
    h.openHelp = [] { return false; };
    h.showTutorial = [](int) {};
    // The lambda holds granted and asked by reference, so both must outlive the MainForm built
    // from these hooks; the test's locals do.
    h.supervisor = [&granted, &asked](int slot) {
        asked << slot;
        return granted;
    };
    return h;
}

}  // namespace

class TestMainReports : public QObject {
    Q_OBJECT
private slots:
    void slotFourOpensTheReports()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        bool granted = false;
        QList<int> asked;
        MainForm f(hooks(granted, asked));
        f.lockPanel()->userField()->setText(QStringLiteral("anna"));
        f.lockPanel()->passwordField()->setText(QStringLiteral("pw"));
        f.logIn();
        QVERIFY(!f.locked());
        QVERIFY(f.searchBar()->vaultShown());

        bool opened = false;
        // Set before the dispatch, so any supervisor check made for the slot is passed.
        granted = true;
        QString cover;
        QTimer poll;
        poll.setInterval(20);
        // Opened is checked right after dispatch(4) returns, so the reports screen must be found
        // and closed by this timer while dispatch is still running.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            RepForm* reports = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* r = qobject_cast<RepForm*>(w); r && r->isVisible())
                    reports = r;
            if (!reports)
                return;
            // Stopped before anything else, so a later tick cannot click the vault box a second
            // time on the same screen.
            poll.stop();
            opened = true;
            cover = f.coverText();
            QVERIFY(!reports->runCancelled());
            QCOMPARE(reports->titleLabel()->text(), QStringLiteral("Cashier's Reports  "));
            reports->buttonPanel()->vaultCheck()->click();  // no vault line on the main screen
            reports->reject();
        });
        poll.start();
        f.dispatch(4);
        QVERIFY(opened);
        // The cover text is the one read at the start of this test, not any text left behind by
        // the reports screen.
        QVERIFY(f.coverText().isEmpty());
        QVERIFY(!f.searchBar()->vaultShown());
    }
};

QTEST_MAIN(TestMainReports)
#include "test_main_reports.moc"
