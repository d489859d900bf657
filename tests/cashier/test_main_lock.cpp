// The main screen's start and its locked screen, driven as a person drives them: the start-up
// refusals, the login and its refusals, the vault line of the user logged in, quit from the
// first lock, switch user, and the branch change with the framework's branch chooser.
#include "main_screen.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;
using namespace tarn::test::mainscreen;

class MainLockTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { test::uiInit(); }
    void init()
    {
        ResetCashierGlobals();
        launches() = Launches();
    }

    void startRefusals()
    {
        test::Sandbox sb;
        const QString program = QStringLiteral("Cashier");
        for (const QStringList& args : {QStringList{program}, QStringList{program, QStringLiteral("2")},
                                        QStringList{program, QStringLiteral("1"), QStringLiteral("1")}}) {
            const startup::Begin start = startup::BeginProgram(program);
            QCOMPARE(CheckStart(args, start), StartRefusal::WrongArgument);
        }
        const startup::Begin first = startup::BeginProgram(program);
        QCOMPARE(CheckStart({program, QStringLiteral("1")}, first), StartRefusal::None);
        const startup::Begin second = startup::BeginProgram(program);
        QCOMPARE(CheckStart({program, QStringLiteral("1")}, second), StartRefusal::AnotherCopy);
        // A second copy with the wrong argument is still just a second copy: silent.
        QCOMPARE(CheckStart({program}, second), StartRefusal::AnotherCopy);
    }

    void startRefusedOnAnotherServerPath()
    {
        test::Sandbox sb;
        setup::RecordPath(sb.server(), QStringLiteral("/mnt/front-desk-server/"));
        const startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
        QCOMPARE(CheckStart({QStringLiteral("Cashier"), QStringLiteral("1")}, start), StartRefusal::Refused);
        QVERIFY(start.message.contains(QStringLiteral("/mnt/front-desk-server/")));
    }

    void lockedScreenAndLogin()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"), QString(), QStringLiteral("Anna Cruz"));
        MainForm f(testHooks());
        QVERIFY(f.locked());
        QVERIFY(f.neverLoggedIn());
        QVERIFY(G().CurrentUser.isEmpty());
        test::galleryShot(&f, QStringLiteral("cashier-locked"));
        QCOMPARE(f.titleCaption(0), QStringLiteral("  Cashiering System (Offline Mode) v1.0"));
        // Locked: strip icons and their keys do nothing.
        f.dispatch(1);
        key(f, Qt::Key_F4);
        QVERIFY(!f.chatOpen());
        QVERIFY(f.coverText().isEmpty());

        login(f, QStringLiteral("   "), QString());
        QVERIFY(boxSeen(sb, QStringLiteral("You must type a Username first")));
        login(f, QStringLiteral("anna"), QStringLiteral("wrong"));
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("is not recognized by the server.")));
        QVERIFY(f.locked());

        f.lockPanel()->userField()->setText(QStringLiteral("anna"));
        f.lockPanel()->passwordField()->setText(QStringLiteral("pw"));
        f.lockPanel()->passwordField()->setFocus();
        key(f, Qt::Key_F5);
        QVERIFY(!f.locked());
        QVERIFY(!f.neverLoggedIn());
        QCOMPARE(G().CurrentUser, QStringLiteral("anna"));
        QCOMPARE(f.titleCaption(1), QStringLiteral("Test Branch MAIN (MAIN Branch)  "));
        QCOMPARE(f.userCaption(), QStringLiteral("User: anna (Anna Cruz)"));
        QVERIFY(f.lockPanel()->passwordField()->text().isEmpty());
        QCOMPARE(f.searchBar()->modeCombo()->count(), 4);
        QVERIFY(f.searchBar()->vaultShown());
        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("P0.00"));
        // The chat is joined at login and polled every 10 seconds.
        QVERIFY(f.chatOpen());
        QCOMPARE(f.chatPanel()->pollInterval(), 10000);
        // The strip: messenger and the two display options.
        QVERIFY(f.menuStrip()->iconVisible(1) && f.menuStrip()->iconVisible(8) && f.menuStrip()->iconVisible(9));
        QVERIFY(!G().FormAnimation);
        test::galleryShot(&f, QStringLiteral("cashier-logged-in"));
        QCOMPARE(test::labelsWithoutBuddy(&f), QStringList());
    }

    // The vault line is as wide as its amount, also when the amount grows on an open screen.
    void vaultLineGrowsWithItsAmount()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("P0.00"));
        test::bookLine(sb, QStringLiteral("OR0000001"), dates::Iso(clock::Today()), QStringLiteral("1101"), QString(),
                       QStringLiteral("CASH ON HAND"), 1234567.89, 0);
        f.refreshVault();
        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("P1,234,567.89"));
        QLabel* amount = nullptr;
        for (QLabel* l : f.searchBar()->findChildren<QLabel*>(QStringLiteral("VLab1")))
            if (l->property("ctlIndex").toInt() == 1)
                amount = l;
        QVERIFY(amount);
        QVERIFY(amount->width() >= amount->sizeHint().width());
    }

    void databaseFailureAtLogin()
    {
        test::Sandbox sb;
        MainForm f(testHooks());
        QFile db(sb.path(rel::SystemDb));
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.write(QByteArray(4096, 'x'));
        db.close();
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Data Server Connection failure.")));
        QVERIFY(f.locked());
    }

    void quitFromTheFirstLock()
    {
        test::Sandbox sb;
        makeMenuProgram(sb);
        MainForm f(testHooks());
        f.requestClose();
        QVERIFY(sb.boxesSeen.empty());
        QCOMPARE(launches().started, QStringList{sb.workstation() + QStringLiteral("tollgate")});
        QCOMPARE(launches().ended, 1);
    }

    void switchUserThenQuit()
    {
        test::Sandbox sb;
        QVERIFY(QFile::remove(sb.workstation() + QStringLiteral("tollgate")));  // a workstation without the menu program
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        QVERIFY(!f.locked());
        sb.answer(3);  // Esc: nothing happens
        f.requestClose();
        QVERIFY(!f.locked());
        QCOMPARE(sb.boxesSeen.back().buttons,
                 (QStringList{QStringLiteral("I want to Quit this program."), QStringLiteral("I want to Switch User."),
                              QStringLiteral("ESC = Cancel")}));
        sb.answer(2);  // switch user
        f.requestClose();
        QVERIFY(f.locked());
        QVERIFY(!f.neverLoggedIn());
        QCOMPARE(f.lockPanel()->userField()->text(), QStringLiteral("anna"));
        QVERIFY(f.lockPanel()->passwordField()->text().isEmpty());
        QVERIFY(G().BranchCode.isEmpty());
        QVERIFY(!f.chatOpen());
        QCOMPARE(f.chatPanel()->pollInterval(), 0);
        QCOMPARE(launches().ended, 0);

        // Relocked: the close asks whether to quit.
        sb.answer(2);
        f.requestClose();
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Do you really want to QUIT")));
        QCOMPARE(launches().ended, 0);
        sb.answer(1);
        f.requestClose();
        QCOMPARE(launches().ended, 1);
        // No menu program in the parent folder: nothing is started, and the user is told so
        // (no menu will come back).
        QVERIFY(launches().started.isEmpty());
        QVERIFY2(sb.lastBoxText().startsWith(QStringLiteral("The menu program could not be started:\n") +
                                             sb.workstation() + QStringLiteral("tollgate")),
                 qPrintable(sb.lastBoxText()));
    }

    void changeBranch()
    {
        test::Sandbox sb;
        sb.addBranch(QStringLiteral("NORTH"), QStringLiteral("North Branch"));
        sb.addUser(QStringLiteral("nina"), QStringLiteral("pw"), QStringLiteral("DN"));
        MainForm f(testHooks());
        launches().branch = QStringLiteral("NORTH");
        login(f, QStringLiteral("nina"), QStringLiteral("pw"));
        QVERIFY(!f.locked());
        QCOMPARE(G().BranchCode, QStringLiteral("NORTH"));
        QCOMPARE(f.titleCaption(1), QStringLiteral("North Branch (NORTH Branch)      "));

        // The arrow logs the same user in again, asking only for the branch.
        launches().branch = QStringLiteral("MAIN");
        f.changeBranch();
        QVERIFY(!f.locked());
        QCOMPARE(launches().branchAsked, 2);
        QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));

        // Cancelling the chooser leaves the screen relocked with an empty password field.
        launches().branch.clear();
        f.changeBranch();
        QVERIFY(f.locked());
        QVERIFY(f.lockPanel()->passwordField()->text().isEmpty());
        QCOMPARE(f.lockPanel()->userField()->text(), QStringLiteral("nina"));
    }

    // The branch chooser of the framework, driven by its keys.
    void interBranchChooserAtLogin()
    {
        test::Sandbox sb;
        sb.addBranch(QStringLiteral("NORTH"), QStringLiteral("North Branch"));
        sb.addUser(QStringLiteral("nina"), QStringLiteral("pw"), QStringLiteral("DN"));
        MainHooks hooks = testHooks();
        hooks.chooseBranch = nullptr;  // the framework's own chooser
        MainForm f(hooks);
        test::ModalWatch watch([] {
            auto* form = qobject_cast<ui::InterBranchForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            const auto items = form->list()->findItems(QStringLiteral("NORTH"), Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            form->list()->setCurrentItem(items.front());
            QTest::keyClick(form->list(), Qt::Key_F2);
        });
        login(f, QStringLiteral("nina"), QStringLiteral("pw"));
        QVERIFY(!f.locked());
        QCOMPARE(G().BranchCode, QStringLiteral("NORTH"));
    }
};

QTEST_MAIN(MainLockTest)
#include "test_main_lock.moc"
