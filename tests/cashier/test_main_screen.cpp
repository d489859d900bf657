// The main screen driven as a person drives it: start-up refusals, the locked screen and its
// login, switch user, branch change and quit, the menu and its keys, the search bar, the
// record buttons by state and right, the viewer's price edit, and the chat poll.
#include "test_main_fixture.h"
#include "test_ui_support.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/chatpanel.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/lockpanel.h"
#include "cashier/ui/mainform.h"
#include "cashier/ui/menustrip.h"
#include "cashier/ui/infopanel.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/sidemenu.h"
#include "cashier/ui/windowbuttons.h"
#include "cashier/ui/addform.h"
#include "cashier/ui/adminpanel.h"
#include "cashier/ui/posform.h"
#include "framework/ui/interbranch.h"
#include "framework/ui/popupform.h"
#include "framework/globals.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/os.h"
#include "platform/report/report.h"
#include "platform/settings.h"
#include "tools/serversetup.h"

#include <QComboBox>
#include <QTimer>
#include <QPointer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolTip>
#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Drives MainForm as a person would, with its outside actions replaced by testHooks, which record
// started programs, program ends and branch requests in one static Launches that init() resets
// with the cashier globals before each test. Each test builds a test::Sandbox holding users,
// clients, receipts and the message boxes, queues the answers its boxes will get with answer or
// answerInput, then logs in, types, clicks or sends keys. Results are read from the screen, the
// globals G() and CG(), stored settings and database rows. Screens opened modally are answered
// from 20 ms timers, because the call that opens them does not return while they are up.
struct Launches {
    QStringList started;
    int ended = 0;
    QString branch;
    int branchAsked = 0;
};

Launches& launches()
{
    // A function-local static lets the hooks, which capture nothing, write here; it lasts for the
    // whole run, so init() must reset it between tests.
    static Launches l;
    return l;
}

// The main screen's outside world, recorded instead of done.
MainHooks testHooks()
{
    MainHooks h;
    // Returns true, so each launch looks successful to the form.
    h.startProgram = [](const QString& p) {
        launches().started << p;
        return true;
    };
    h.endProgram = [] { ++launches().ended; };
    // Answers with the branch the test has set; changeBranch clears it to have the chooser
    // cancelled.
    h.chooseBranch = [] {
        ++launches().branchAsked;
        return launches().branch;
    };
    h.openHelp = [] { return false; };
    h.showTutorial = [](int) {};
    // Every supervisor request is refused in these tests.
    h.supervisor = [](int) { return false; };
    return h;
}

// Fills both fields and calls logIn directly, without key presses; the password is sent as given,
// so blank or wrong values reach the form's own checks.
void login(MainForm& f, const QString& user, const QString& password)
{
    f.lockPanel()->userField()->setText(user);
    f.lockPanel()->passwordField()->setText(password);
    f.logIn();
}

void key(MainForm& f, int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Keys go where a real key press would: the focused widget, or the form itself when nothing
    // has focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
    QTest::keyClick(target, Qt::Key(k), mods);
}

// Shown and logged in as anna, the search kind chosen and text typed into the search bar.
void searchFor(MainForm& f, int mode, const QString& text)
{
    f.show();
    login(f, QStringLiteral("anna"), QStringLiteral("pw"));
    f.setSearchMode(mode);
    f.searchBar()->field()->setFocus();
    // An empty text leaves the field focused and blank, which the add case of
    // recordButtonsOpenTheSale starts from.
    if (text.isEmpty())
        return;
    // The text is set first and type() then runs the search on it, so the field and the
    // suggestions agree.
    f.searchBar()->field()->setText(text);
    f.searchBar()->type(text);
}

bool boxSeen(const test::Sandbox& sb, const QString& fragment)
{
    // Looks through every box shown so far, not only the last one, because later boxes can follow
    // the one searched for.
    for (const boxes::Request& r : sb.boxesSeen)
        if (r.text.contains(fragment))
            return true;
    return false;
}

void makeMenuProgram(const test::Sandbox& sb)
{
    // A shell script called tollgate in the workstation folder; quitFromTheFirstLock expects
    // exactly this path among the started programs.
    QFile f(sb.workstation() + QStringLiteral("tollgate"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Made executable for its owner, in addition to the permissions the new file already has.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}


// The screens the main screen opens modally, in order, each with the hand-over it was opened
// with; each is answered by onOpen (when set) once it has the keyboard, then closed.
struct ModalScreens {
    // Class names without their namespace, in the order the screens appeared.
    QStringList opened;
    // CG().PosMode as it stood when each screen appeared, one entry per screen.
    std::vector<int> posModes;
    QStringList clients;
    std::function<void(QDialog*)> onOpen;
    QTimer poll;
    // The last dialog handled, so a dialog still up at the next tick is not counted or answered
    // twice; QPointer turns null once it is deleted.
    QPointer<QWidget> last;
    ModalScreens()
    {
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            // Only a visible modal dialog that has become the active window is taken, so keys
            // typed by onOpen reach it.
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d == last || !d->isVisible() || !d->isActiveWindow())
                return;
            last = d;
            // For example "tarn::cashier::POSForm" becomes "POSForm", the last part after "::".
            opened << QString::fromLatin1(d->metaObject()->className()).section(QStringLiteral("::"), -1);
            posModes.push_back(CG().PosMode);
            clients << CG().CurrentClientNo;
            if (onOpen)
                onOpen(d);
            // Rejected only if onOpen has not closed it already, so the waiting call can return.
            if (d->isVisible())
                d->reject();
        });
        poll.start();
    }
};

// A user with the given rights, client T000123 CRUZ, ANA and its receipt 0000012.
void withClientAndReceipt(test::Sandbox& sb, const QString& rights)
{
    // The rights letters are passed through, so each test chooses what anna may do.
    sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), rights);
    test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
    test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000123"), QStringLiteral("2026-03-02 14:05:09"),
                     {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
}

}  // namespace

class MainScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase() { test::uiInit(); }
    void init()
    {
        // Globals and recorded launches are cleared before each test, so no test sees another's
        // user, branch or launches.
        ResetCashierGlobals();
        launches() = Launches();
    }

    void startRefusals()
    {
        test::Sandbox sb;
        const QString program = QStringLiteral("Cashier");
        // Each Begin taken in the loop goes out of scope at the end of its iteration, before first
        // is taken.
        for (const QStringList& args : {QStringList{program}, QStringList{program, QStringLiteral("2")},
                                        QStringList{program, QStringLiteral("1"), QStringLiteral("1")}}) {
            const startup::Begin start = startup::BeginProgram(program);
            // No argument, "2", and "1" followed by a further argument are all refused as a wrong
            // argument.
            QCOMPARE(CheckStart(args, start), StartRefusal::WrongArgument);
        }
        // First stays in scope for the rest of the test, so every later Begin finds a running
        // copy.
        const startup::Begin first = startup::BeginProgram(program);
        QCOMPARE(CheckStart({program, QStringLiteral("1")}, first), StartRefusal::None);
        // Second is refused as another copy even with the right argument.
        const startup::Begin second = startup::BeginProgram(program);
        QCOMPARE(CheckStart({program, QStringLiteral("1")}, second), StartRefusal::AnotherCopy);
        // A second copy with the wrong argument is still just a second copy: silent.
        QCOMPARE(CheckStart({program}, second), StartRefusal::AnotherCopy);
    }

    void startRefusedOnAnotherServerPath()
    {
        test::Sandbox sb;
        // The sandbox server is recorded under another path, so starting is refused and the
        // message names that path.
        setup::RecordPath(sb.server(), QStringLiteral("/mnt/front-desk-server/"));
        const startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
        QCOMPARE(CheckStart({QStringLiteral("Cashier"), QStringLiteral("1")}, start), StartRefusal::Refused);
        QVERIFY(start.message.contains(QStringLiteral("/mnt/front-desk-server/")));
    }

    void lockedScreenAndLogin()
    {
        test::Sandbox sb;
        // The last argument is the full name shown in the user caption after login.
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"), QString(), QStringLiteral("Anna Cruz"));
        MainForm f(testHooks());
        QVERIFY(f.locked());
        QVERIFY(f.neverLoggedIn());
        QVERIFY(G().CurrentUser.isEmpty());
        test::galleryShot(&f, QStringLiteral("cashier-locked"));
        // Before login the title names no branch, only the program and its offline mode.
        QCOMPARE(f.titleCaption(0), QStringLiteral("  Cashiering System (Offline Mode) v1.0"));
        // Locked: strip icons and their keys do nothing.
        f.dispatch(1);
        // F4 is the chat key, the same slot that dispatch(1) selects.
        key(f, Qt::Key_F4);
        QVERIFY(!f.chatOpen());
        QVERIFY(f.coverText().isEmpty());

        // A name of three spaces counts as no name at all.
        login(f, QStringLiteral("   "), QString());
        QVERIFY(boxSeen(sb, QStringLiteral("You must type a Username first")));
        login(f, QStringLiteral("anna"), QStringLiteral("wrong"));
        // A wrong password gets the same box as an unknown user and leaves the screen locked.
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("is not recognized by the server.")));
        QVERIFY(f.locked());

        f.lockPanel()->userField()->setText(QStringLiteral("anna"));
        f.lockPanel()->passwordField()->setText(QStringLiteral("pw"));
        f.lockPanel()->passwordField()->setFocus();
        // F5 pressed in the password field logs in as logIn does.
        key(f, Qt::Key_F5);
        QVERIFY(!f.locked());
        QVERIFY(!f.neverLoggedIn());
        QCOMPARE(G().CurrentUser, QStringLiteral("anna"));
        // The branch caption is padded with trailing spaces.
        QCOMPARE(f.titleCaption(1), QStringLiteral("Test Branch MAIN (MAIN Branch)  "));
        QCOMPARE(f.userCaption(), QStringLiteral("User: anna (Anna Cruz)"));
        // The password field is emptied once the login succeeds.
        QVERIFY(f.lockPanel()->passwordField()->text().isEmpty());
        // With rights D all four search kinds are offered; makerAccountOnlyLooks shows an account
        // that gets only one.
        QCOMPARE(f.searchBar()->modeCombo()->count(), 4);
        QVERIFY(f.searchBar()->vaultShown());
        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("P0.00"));
        // The chat is joined at login and polled every 10 seconds.
        QVERIFY(f.chatOpen());
        // 10000 ms while the chat is open; chatPollAndAddressedMessage shows 60000 once it is
        // closed.
        QCOMPARE(f.chatPanel()->pollInterval(), 10000);
        // The strip: messenger and the two display options.
        QVERIFY(f.menuStrip()->iconVisible(1) && f.menuStrip()->iconVisible(8) && f.menuStrip()->iconVisible(9));
        // Animation stays off after login until displayToggles switches it on with F11.
        QVERIFY(!G().FormAnimation);
        test::galleryShot(&f, QStringLiteral("cashier-logged-in"));
        // Every label on the logged-in screen has a buddy, so the list of labels without one is
        // empty.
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
        // One book line dated today for account 1101 with an amount of 1234567.89, which the vault
        // reads back as P1,234,567.89.
        test::bookLine(sb, QStringLiteral("OR0000001"), dates::Iso(clock::Today()), QStringLiteral("1101"), QString(),
                       QStringLiteral("CASH ON HAND"), 1234567.89, 0);
        // The vault is read only when asked; the book line alone does not change the text on the
        // screen.
        f.refreshVault();
        QCOMPARE(f.searchBar()->vaultText(), QStringLiteral("P1,234,567.89"));
        QLabel* amount = nullptr;
        // The amount is the VLab1 label with ctlIndex 1.
        for (QLabel* l : f.searchBar()->findChildren<QLabel*>(QStringLiteral("VLab1")))
            if (l->property("ctlIndex").toInt() == 1)
                amount = l;
        QVERIFY(amount);
        // The label is at least as wide as its size hint, so the longer amount is shown whole.
        QVERIFY(amount->width() >= amount->sizeHint().width());
    }

    void databaseFailureAtLogin()
    {
        test::Sandbox sb;
        MainForm f(testHooks());
        QFile db(sb.path(rel::SystemDb));
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' leave the system database unreadable, so the login reports a
        // connection failure and the screen stays locked.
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
        // Closing from the first lock asks nothing: no box is shown, tollgate is started and the
        // program ends once.
        f.requestClose();
        QVERIFY(sb.boxesSeen.empty());
        QCOMPARE(launches().started, QStringList{sb.workstation() + QStringLiteral("tollgate")});
        QCOMPARE(launches().ended, 1);
    }

    void switchUserThenQuit()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        QVERIFY(!f.locked());
        // Button 3 is ESC = Cancel in the box checked below, so the first close changes nothing.
        sb.answer(3);  // Esc: nothing happens
        f.requestClose();
        QVERIFY(!f.locked());
        QCOMPARE(sb.boxesSeen.back().buttons,
                 (QStringList{QStringLiteral("I want to Quit this program."), QStringLiteral("I want to Switch User."),
                              QStringLiteral("ESC = Cancel")}));
        // Button 2 switches user: the screen relocks with the user name kept, the password, branch
        // and chat cleared, the chat poll stopped and the program not ended.
        sb.answer(2);  // switch user
        f.requestClose();
        QVERIFY(f.locked());
        QVERIFY(!f.neverLoggedIn());
        // The user name stays in the field, so only the password has to be typed again.
        QCOMPARE(f.lockPanel()->userField()->text(), QStringLiteral("anna"));
        QVERIFY(f.lockPanel()->passwordField()->text().isEmpty());
        QVERIFY(G().BranchCode.isEmpty());
        QVERIFY(!f.chatOpen());
        QCOMPARE(f.chatPanel()->pollInterval(), 0);
        QCOMPARE(launches().ended, 0);

        // Relocked: the close asks whether to quit.
        sb.answer(2);
        // Once relocked, the close asks whether to quit; answer 2 keeps the program running and
        // answer 1 ends it.
        f.requestClose();
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Do you really want to QUIT")));
        QCOMPARE(launches().ended, 0);
        sb.answer(1);
        f.requestClose();
        QCOMPARE(launches().ended, 1);
        // No menu program in the parent folder: nothing is started.
        QVERIFY(launches().started.isEmpty());
    }

    void changeBranch()
    {
        test::Sandbox sb;
        sb.addBranch(QStringLiteral("NORTH"), QStringLiteral("North Branch"));
        sb.addUser(QStringLiteral("nina"), QStringLiteral("pw"), QStringLiteral("DN"));
        MainForm f(testHooks());
        // Nina's login asks for the branch, and the hook answers NORTH.
        launches().branch = QStringLiteral("NORTH");
        login(f, QStringLiteral("nina"), QStringLiteral("pw"));
        QVERIFY(!f.locked());
        QCOMPARE(G().BranchCode, QStringLiteral("NORTH"));
        QCOMPARE(f.titleCaption(1), QStringLiteral("North Branch (NORTH Branch)      "));

        // The arrow logs the same user in again, asking only for the branch.
        launches().branch = QStringLiteral("MAIN");
        // The second branch request of this test; only the branch is asked, not the password.
        f.changeBranch();
        QVERIFY(!f.locked());
        QCOMPARE(launches().branchAsked, 2);
        QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));

        // Cancelling the chooser leaves the screen relocked with an empty password field.
        launches().branch.clear();
        // An empty answer from the chooser relocks the screen with the user name kept and the
        // password empty.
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
        // With no hook set, the form opens the framework's InterBranchForm, which the ModalWatch
        // answers while login is waiting.
        hooks.chooseBranch = nullptr;  // the framework's own chooser
        MainForm f(hooks);
        // Picks the NORTH row, which must appear exactly once, and confirms it with F2 from the
        // list.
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

    void displayToggles()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        // Yes to enabling animation: the global turns on and Options/RunForms is stored as "1".
        sb.answer(1);
        key(f, Qt::Key_F11);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Enable Form Animation?")));
        QVERIFY(G().FormAnimation);
        QCOMPARE(settings::GetSetting(QStringLiteral("Options"), QStringLiteral("RunForms")), QStringLiteral("1"));
        QVERIFY(G().GlassyForm);
        sb.answer(2);
        // Answer 2 to the glassy form question leaves it on.
        key(f, Qt::Key_F12);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("Disable Glassy Form?")));
        QVERIFY(G().GlassyForm);
        sb.answer(1);
        // Slot 9 asks the same question as F12; answered yes, the glassy form turns off and
        // Opacity/Glass is stored as "False".
        f.dispatch(9);
        QVERIFY(!G().GlassyForm);
        QCOMPARE(settings::GetSetting(QStringLiteral("Opacity"), QStringLiteral("Glass")), QStringLiteral("False"));
        QVERIFY(f.coverText().isEmpty());
    }

    void makerAccountOnlyLooks()
    {
        test::Sandbox sb;
        // Logging in under this account name gives a screen that can only look, as the checks
        // below show.
        sb.addUser(QStringLiteral("Vantoro"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"));
        MainForm f(testHooks());
        login(f, QStringLiteral("Vantoro"), QStringLiteral("pw"));
        QVERIFY(!f.locked());
        // One search kind only, and the field cannot be typed into.
        QCOMPARE(f.searchBar()->modeCombo()->count(), 1);
        QVERIFY(f.searchBar()->field()->isReadOnly());
        const size_t seen = sb.boxesSeen.size();
        // Slot 8 shows no box at all for this account.
        f.dispatch(8);
        QCOMPARE(sb.boxesSeen.size(), seen);
        // Record button 2 is refused with the access message.
        f.recordPanel()->press(2);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("You have no enought access to use this command."));
        // The chat panel cannot be closed for this account.
        f.closeChatPanel();
        QVERIFY(f.chatOpen());
    }

    void searchAndEscapeChain()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
        test::addClient(sb, QStringLiteral("T000124"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));

        // Nothing matches: Enter shows the quoted text and " not found.".
        f.searchBar()->field()->setText(QStringLiteral("zzz"));
        // Nothing matches "zzz", so no list is shown and Enter reports the quoted text as not
        // found.
        f.searchBar()->type(QStringLiteral("zzz"));
        QVERIFY(!f.searchBar()->suggestionsShown());
        f.searchBar()->enter();
        QVERIFY(f.searchBar()->foundShown());
        QCOMPARE(f.searchBar()->foundText(), QStringLiteral("\"zzz\" not found."));

        // "123" matches T000123 but not T000124, so a single suggestion is shown.
        f.searchBar()->field()->setText(QStringLiteral("123"));
        f.searchBar()->type(QStringLiteral("123"));
        QVERIFY(f.searchBar()->suggestionsShown());
        QCOMPARE(f.searchBar()->suggestionTexts(), QStringList{QStringLiteral("CRUZ, ANA (REYES)")});
        // Enter twice: the first selects the first match, the second opens it.
        f.searchBar()->enter();
        QVERIFY(!f.recordPanel()->isOpen());
        f.searchBar()->enter();
        QVERIFY(f.recordPanel()->isOpen());
        QCOMPARE(f.recordPanel()->shownField(0), QStringLiteral("T000123"));
        QVERIFY(f.recordPanel()->buttonShown(1) && f.recordPanel()->buttonShown(2));

        // The second client of the same name opens by its own number.
        f.searchBar()->field()->setText(QStringLiteral("cruz"));
        // "cruz" matches both clients; pick(2) opens the second one by its own number, T000124.
        f.searchBar()->type(QStringLiteral("cruz"));
        QCOMPARE(f.searchBar()->suggestionTexts().size(), 2);
        f.searchBar()->pick(2);
        QCOMPARE(f.recordPanel()->shownField(0), QStringLiteral("T000124"));
        test::galleryShot(&f, QStringLiteral("cashier-client"));

        // Esc closes the list, then the record; the next Esc asks to quit.
        f.searchBar()->type(QStringLiteral("cruz"));
        // Typing again reopens the list over the record that is already open.
        QVERIFY(f.searchBar()->suggestionsShown());
        f.searchBar()->field()->setFocus();
        // The first Esc closes only the list and leaves the record open.
        key(f, Qt::Key_Escape);
        QVERIFY(!f.searchBar()->suggestionsShown());
        QVERIFY(f.recordPanel()->isOpen());
        key(f, Qt::Key_Escape);
        QVERIFY(!f.recordPanel()->isOpen());
        // Answer 3 cancels the quit question asked by the third Esc, so the screen stays unlocked.
        sb.answer(3);
        key(f, Qt::Key_Escape);
        QVERIFY(sb.boxesSeen.back().buttons.contains(QStringLiteral("I want to Switch User.")));
        QVERIFY(!f.locked());
    }

    // A suggestion opened through the marked open button ("R") presses the record's fifth
    // button as well: for a receipt, the reprint to the preview.
    void followUpPressOfTheFifthButton_data()
    {
        // How is a comma-separated list of steps run in order on the search field; opened is
        // whether a document is shown; reprinted is whether exactly one preview was made.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("reprinted");
        // Enter alone opens the receipt without a reprint.
        QTest::newRow("Enter, button at rest") << "enter" << int(SearchReceipts) << true << false;
        QTest::newRow("Ctrl marks it, then Enter") << "ctrl,enter" << int(SearchReceipts) << true << true;
        // Holding Ctrl down marks it before Enter comes (the key clicks press Ctrl first).
        QTest::newRow("Ctrl+Enter") << "ctrl+enter" << int(SearchReceipts) << true << true;
        // The first Ctrl marks the button and Ctrl+Enter unmarks it again before Enter, so no
        // reprint follows.
        QTest::newRow("Ctrl+Enter after Ctrl unmarks it") << "ctrl,ctrl+enter" << int(SearchReceipts) << true << false;
        QTest::newRow("Ctrl twice, then Enter") << "ctrl,ctrl,enter" << int(SearchReceipts) << true << false;
        QTest::newRow("mouse resting on it, Enter") << "hover,enter" << int(SearchReceipts) << true << true;
        QTest::newRow("mouse left it again") << "hover,leave,enter" << int(SearchReceipts) << true << false;
        QTest::newRow("released on it") << "click" << int(SearchReceipts) << true << true;
        // For rates the search matches the xOtherCode row, but the open button opens no document.
        QTest::newRow("rates open nothing") << "click" << int(SearchRates) << false << false;
    }
    void followUpPressOfTheFifthButton()
    {
        QFETCH(QString, how);
        QFETCH(int, mode);
        QFETCH(bool, opened);
        QFETCH(bool, reprinted);
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
        // A code 000012 row, so the rates search for "12" also has a suggestion.
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xOtherCode (code, description, active, fscode) VALUES ('000012', "
                                                "'CONSULT 12', 1, '5100')"));
        QStringList previews;
        // Previews are collected by job title here instead of being shown; the presenter is
        // cleared again at the end of the test.
        report::SetPresenter(report::Destination::Preview, [&](const report::Document&, const report::Job& j) {
            previews << j.title;
            return report::Outcome{};
        });
        MainForm f(testHooks());
        searchFor(f, mode, QStringLiteral("12"));
        SearchBar* bar = f.searchBar();
        QVERIFY(bar->suggestionsShown());
        // Down selects the first suggestion, which shows the open button with its glyph at rest.
        QTest::keyClick(bar->field(), Qt::Key_Down);
        QVERIFY(bar->openButtonShown());
        QCOMPARE(bar->openGlyph(), QStringLiteral("\u00A3"));
        // The open button is the SCombosButt label on the form.
        auto* open = f.findChild<QLabel*>(QStringLiteral("SCombosButt"));
        QVERIFY(open);
        for (const QString& step : how.split(QLatin1Char(','))) {
            if (step == QLatin1String("enter"))
                QTest::keyClick(bar->field(), Qt::Key_Return);
            else if (step == QLatin1String("ctrl"))
                QTest::keyClick(bar->field(), Qt::Key_Control, Qt::ControlModifier);
            else if (step == QLatin1String("ctrl+enter"))
                QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ControlModifier);
            else if (step == QLatin1String("hover") || step == QLatin1String("leave")) {
                // Hover events are sent straight to the open button; hovering shows R and leaving
                // brings back the glyph at rest.
                QHoverEvent e(step == QLatin1String("hover") ? QEvent::HoverEnter : QEvent::HoverLeave, QPointF(4, 4), QPointF(4, 4),
                              QPointF(-1, -1));
                QApplication::sendEvent(open, &e);
                QCOMPARE(bar->openGlyph(), step == QLatin1String("hover") ? QStringLiteral("R") : QStringLiteral("\u00A3"));
            } else if (step == QLatin1String("click")) {
                // Pressing shows P, and the release on the button opens the receipt and presses
                // its fifth button.
                QTest::mousePress(open, Qt::LeftButton);
                QCOMPARE(bar->openGlyph(), QStringLiteral("P"));
                QTest::mouseRelease(open, Qt::LeftButton);
            }
        }
        QCOMPARE(f.recordPanel()->documentShown(), opened);
        QCOMPARE(previews.size(), reprinted ? 1 : 0);
        // The reprint goes through without a warning box or a missing template box.
        QCOMPARE(sb.boxesSeen.size(), size_t(0));  // neither a warning nor a missing template
        report::ClearPresenter(report::Destination::Preview);
    }

    // Record buttons 3 and 4 open the sale: 4 for the client shown, 3 over a document as the
    // side menu's sale entry; an added client goes on to its sale.
    void recordButtonsOpenTheSale_data()
    {
        // Rights of the user; search kind; how the sale is asked for; class names of the screens
        // opened; PosMode when the last of them opened; client number at that moment.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("opened");
        // Rows with -1 open no screen and skip the PosMode and client checks.
        QTest::addColumn<int>("posMode");  // of the last screen opened
        QTest::addColumn<QString>("client");
        const QStringList sale{QStringLiteral("POSForm")};
        // Button 4, Shift+F4 and Enter with the open button marked all open the sale for T000123
        // with PosMode 200.
        QTest::newRow("client, button 4") << "D" << int(SearchClients) << "button4" << sale << 200 << "T000123";
        QTest::newRow("client, Shift+F4") << "D" << int(SearchClients) << "shift+f4" << sale << 200 << "T000123";
        QTest::newRow("client, Enter with the open button marked") << "D" << int(SearchClients) << "marked" << sale << 200
                                                                     << "T000123";
        // Over a receipt, button 3 first opens the client chooser, with PosMode 0 and no client
        // yet.
        QTest::newRow("receipt, button 3: the chooser first")
            << "D" << int(SearchReceipts) << "button3" << QStringList{QStringLiteral("PatientForm")} << 0 << "";
        // With rights G only, Shift+F2 over a receipt opens nothing.
        QTest::newRow("receipt, Shift+F2 without the side menu's sale") << "G" << int(SearchReceipts) << "shift+f2" << QStringList{}
                                                                       << -1 << "";
        // The editor renames the client, and the panel shows the client again under the new name.
        QTest::newRow("edited under another name: shown again")
            << "D" << int(SearchClients) << "edit" << QStringList{QStringLiteral("AddForm")} << 200 << "T000123";
        // The added client gets the next number, T000124, and its sale opens right after the
        // editor closes.
        QTest::newRow("added client, then its sale")
            << "D" << int(SearchClients) << "add" << QStringList{QStringLiteral("AddForm"), QStringLiteral("POSForm")} << 200
            << "T000124";
    }
    // Over record button 4 of a client, or the add button over a receipt, the side menu's
    // sale entry is framed; over any other button the frame goes.
    void hoverFramesTheSaleEntry_data()
    {
        // Rights, search kind, the button hovered (record0 to record4, or the search bar's add
        // button) and whether side menu slot 0 is framed.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("framed");
        QTest::newRow("client, button 4") << "D" << int(SearchClients) << "record4" << true;
        QTest::newRow("client, button 0") << "D" << int(SearchClients) << "record0" << false;
        QTest::newRow("receipt, add button") << "D" << int(SearchReceipts) << "add" << true;
        QTest::newRow("receipt, button 4 (reprint)") << "D" << int(SearchReceipts) << "record4" << false;
        QTest::newRow("client, add button") << "D" << int(SearchClients) << "add" << false;
        // With rights G, record button 4 frames nothing.
        QTest::newRow("no sale entry at the side") << "G" << int(SearchClients) << "record4" << false;
    }
    void hoverFramesTheSaleEntry()
    {
        QFETCH(QString, rights);
        QFETCH(int, mode);
        QFETCH(QString, over);
        QFETCH(bool, framed);
        test::Sandbox sb;
        withClientAndReceipt(sb, rights);
        MainForm f(testHooks());
        // "12" finds the receipt and "123" the client; Down and Return then open the match.
        searchFor(f, mode, mode == SearchReceipts ? QStringLiteral("12") : QStringLiteral("123"));
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Down);
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Return);
        QVERIFY(f.recordPanel()->isOpen());
        // Finds the OptButt widget with the given ctlIndex inside one panel, or null when there is
        // none.
        auto button = [](QWidget* in, int index) -> QWidget* {
            for (QWidget* w : in->findChildren<QWidget*>(QStringLiteral("OptButt")))
                if (w->property("ctlIndex").toInt() == index)
                    return w;
            return nullptr;
        };
        auto hover = [](QWidget* w) {
            QHoverEvent e(QEvent::HoverEnter, QPointF(4, 4), QPointF(4, 4), QPointF(-1, -1));
            QApplication::sendEvent(w, &e);
        };
        // The add button is search bar button 3; for a record button the last character of over
        // gives the index, for example "record4" gives 4.
        QWidget* target = over == QLatin1String("add") ? button(f.searchBar(), 3) : button(f.recordPanel(), over.right(1).toInt());
        QVERIFY(target);
        hover(target);
        QCOMPARE(f.sideMenu()->framed(0), framed);
        // Hovering record button 0 always clears the frame, whatever set it.
        hover(button(f.recordPanel(), 0));
        QVERIFY(!f.sideMenu()->framed(0));
        // Only where the frame appeared: leaving the button clears it as well.
        if (over == QLatin1String("record4") && framed) {
            hover(target);
            QHoverEvent off(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(4, 4));
            QApplication::sendEvent(target, &off);
            QVERIFY(!f.sideMenu()->framed(0));
        }
    }

    void recordButtonsOpenTheSale()
    {
        QFETCH(QString, rights);
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(QStringList, opened);
        QFETCH(int, posMode);
        QFETCH(QString, client);
        test::Sandbox sb;
        withClientAndReceipt(sb, rights);
        MainForm f(testHooks());
        // The add case starts from an empty search, so no record is open when Shift+F2 is pressed.
        const QString text = how == QLatin1String("add") ? QString() : mode == SearchReceipts ? QStringLiteral("12") : QStringLiteral("123");
        searchFor(f, mode, text);
        SearchBar* bar = f.searchBar();
        // Down selects the first suggestion, so the Return below opens it.
        if (!text.isEmpty())
            QTest::keyClick(bar->field(), Qt::Key_Down);
        // Created here, after the search, so only screens opened from now on are counted.
        ModalScreens screens;
        screens.onOpen = [](QDialog* d) {
            // The editor gets a client typed in and saved.
            auto* add = qobject_cast<AddForm*>(d);
            // AddMode 0 is the edit case: field 1 is replaced by "anna" and F2 saves it, so the
            // shown name becomes CRUZ, ANNA (REYES).
            if (add && CG().AddMode == 0) {
                add->field(1)->setFocus();
                add->field(1)->selectAll();
                QTest::keyClicks(add->field(1), QStringLiteral("anna"));
                QTest::keyClick(add->field(1), Qt::Key_F2);
            } else if (add) {
                add->field(0)->setFocus();
                QTest::keyClicks(add->field(0), QStringLiteral("tan"));
                QTest::keyClick(add->field(0), Qt::Key_Return);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("leo"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            }
        };
        // Ctrl marks the open button, and Enter then opens the client and presses its button 4.
        if (how == QLatin1String("marked")) {
            QTest::keyClick(bar->field(), Qt::Key_Control, Qt::ControlModifier);
            QTest::keyClick(bar->field(), Qt::Key_Return);
        } else if (how == QLatin1String("add")) {
            // Shift+F2 with no record open adds a client.
            key(f, Qt::Key_F2, Qt::ShiftModifier);
        } else {
            // In every remaining case Enter opens the selected match before a button or key is
            // used.
            QTest::keyClick(bar->field(), Qt::Key_Return);  // opens the match
            QVERIFY(f.recordPanel()->isOpen());
            if (how == QLatin1String("button4"))
                f.optButtClick(4);
            else if (how == QLatin1String("button3"))
                f.optButtClick(3);
            else if (how == QLatin1String("shift+f4"))
                key(f, Qt::Key_F4, Qt::ShiftModifier);
            else if (how == QLatin1String("shift+f2"))
                key(f, Qt::Key_F2, Qt::ShiftModifier);
            else if (how == QLatin1String("edit"))
                key(f, Qt::Key_F3, Qt::ShiftModifier);
        }
        // The class names must match in number and order.
        QCOMPARE(screens.opened, opened);
        if (posMode >= 0) {
            QCOMPARE(screens.posModes.back(), posMode);
            QCOMPARE(screens.clients.back(), client);
        }
        if (how == QLatin1String("edit")) {
            QVERIFY(f.recordPanel()->isOpen());
            QCOMPARE(f.recordPanel()->shownField(0), client);
            QCOMPARE(f.recordPanel()->shownField(5), QStringLiteral("CRUZ, ANNA (REYES)"));
        }
        if (how == QLatin1String("add")) {
            // The new client is the one shown, and the one sold to.
            QCOMPARE(f.recordPanel()->shownField(0), client);
            // The new client's last name is stored in upper case.
            QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT lastname FROM patient WHERE accno = ?"), {client}).toString(),
                     QStringLiteral("TAN"));
        }
        // Every screen was closed, so no modal dialog is left behind.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // After the administration list opened on the shown receipt has renumbered it, the panel
    // shows the receipt under its new number, and its buttons act on it.
    void documentListLeavesTheDocumentAsItNowIs()
    {
        test::Sandbox sb;
        // Rights DG, so the administration list can renumber the receipt.
        withClientAndReceipt(sb, QStringLiteral("DG"));
        MainForm f(testHooks());
        searchFor(f, SearchReceipts, QStringLiteral("12"));
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Down);
        QTest::keyClick(f.searchBar()->field(), Qt::Key_Return);
        QVERIFY(f.recordPanel()->documentShown());
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000012"));
        ModalScreens screens;
        // Answers the sale screen opened by button 0 over the receipt once its administration
        // panel is open.
        screens.onOpen = [&sb](QDialog* d) {
            if (auto* sale = qobject_cast<POSForm*>(d)) {
                QTRY_VERIFY(sale->openPanel() == POSForm::Panel::Admin);  // the list opens on the receipt
                // The first answer confirms the renumbering and the input answer gives the new
                // number, 77.
                sb.answer(1);  // Yes = Edit O.R. Number
                sb.answerInput(QStringLiteral("77"));
                // Column 2 of the administration panel runs the renumbering, which asks the two
                // queued questions.
                sale->adminPanel()->runColumn(2);
            }
        };
        f.optButtClick(0);
        QCOMPARE(screens.opened, QStringList{QStringLiteral("POSForm")});
        // The stored number becomes OR0000077, and the panel's shown number becomes 0000077.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT orno FROM officialreceipt")).toString(), QStringLiteral("OR0000077"));
        QVERIFY(f.recordPanel()->documentShown());
        QCOMPARE(CG().ShownDocNo, QStringLiteral("0000077"));
        // Answer 2 declines the cancellation, so only the text of its question is checked.
        sb.answer(2);  // the cancel button asks about the receipt it shows; no
        f.recordPanel()->press(1);
        QVERIFY2(sb.lastBoxText().contains(QStringLiteral("0000077")), qPrintable(sb.lastBoxText()));
    }

    void deleteClientFromThePanel()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // H000001 is refused as a Secretary Account when deleted; T000002 is the client that can
        // be deleted.
        test::addClient(sb, QStringLiteral("H000001"), QStringLiteral("CLINIC"));
        test::addClient(sb, QStringLiteral("T000002"), QStringLiteral("FRESH"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        // "000001" matches the H000001 client only, which pick(1) opens.
        f.searchBar()->type(QStringLiteral("000001"));
        f.searchBar()->pick(1);
        sb.answer(1);
        f.recordPanel()->press(1);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("is a Secretary Account.")));
        QVERIFY(f.recordPanel()->isOpen());

        f.searchBar()->type(QStringLiteral("fresh"));
        f.searchBar()->pick(1);
        // Answer 2 declines the deletion and the row stays.
        sb.answer(2);  // no
        f.recordPanel()->press(1);
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000002'")).toInt(), 1);
        // Yes this time, with Delete pressed from the search field instead of the panel's button.
        sb.answer(1);
        f.searchBar()->field()->setFocus();
        key(f, Qt::Key_Delete);
        QCOMPARE(sb.value(test::kMainData, QStringLiteral("SELECT count(*) FROM patient WHERE accno = 'T000002'")).toInt(), 0);
        // After the deletion the record closes and the search field is cleared.
        QVERIFY(!f.recordPanel()->isOpen());
        QVERIFY(f.searchBar()->field()->text().isEmpty());
    }

    void receiptButtonsByRight()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // Anna has no G and gina has G, so only gina may cancel the posted receipt.
        sb.addUser(QStringLiteral("gina"), QStringLiteral("pw"), QStringLiteral("DG"));
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 3, 100, 30}}, 27);
        {
            // The block ends anna's form before gina's is built.
            MainForm f(testHooks());
            login(f, QStringLiteral("anna"), QStringLiteral("pw"));
            f.setSearchMode(SearchReceipts);
            f.searchBar()->type(QStringLiteral("12"));
            f.searchBar()->pick(1);
            QVERIFY(f.recordPanel()->documentShown());
            QCOMPARE(f.viewer()->banner(), DocBanner::Posted);
            // The three totals read 270.00, 27.00 and 243.00; the last is the first less the
            // second, 270 − 27 = 243.
            QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("270.00"));
            QCOMPARE(f.viewer()->totalsText(2), QStringLiteral("27.00"));
            QCOMPARE(f.viewer()->totalsText(3), QStringLiteral("243.00"));
            test::galleryShot(&f, QStringLiteral("cashier-receipt"));
            // Without letter G a posted receipt cannot be cancelled.
            f.recordPanel()->press(1);
            // Without G the cancel button shows only the refusal, and the receipt stays posted.
            QVERIFY(sb.lastBoxText().contains(QStringLiteral("You are not authorize to Un-Post this.")));
            QCOMPARE(f.viewer()->banner(), DocBanner::Posted);
            // Without letter O the price cell does nothing.
            const size_t seen = sb.boxesSeen.size();
            // Editing a price shows no box at all without O.
            f.editPrice(0);
            QCOMPARE(sb.boxesSeen.size(), seen);
        }
        // Cleared between the two forms, so gina's session starts without anna's globals.
        ResetCashierGlobals();
        MainForm f(testHooks());
        login(f, QStringLiteral("gina"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("12"));
        f.searchBar()->pick(1);
        // Gina confirms: the posted receipt is cancelled, and confirming again activates it.
        sb.answer(1);
        f.recordPanel()->press(1);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("...was already Posted. Do you really want to Cancel it?")));
        QCOMPARE(f.viewer()->banner(), DocBanner::Cancelled);
        sb.answer(1);
        f.recordPanel()->press(1);
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("...was Cancelled. Do you want to Activate it?")));
        QCOMPARE(f.viewer()->banner(), DocBanner::Posted);
        // Cancelling and activating leave the receipt's explanation as it was.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt")).toString(),
                 QStringLiteral("CASH PAYMENT"));
    }

    void powerUserPriceEdit()
    {
        test::Sandbox sb;
        // Rights DO include O, so the price cell can be edited.
        sb.addUser(QStringLiteral("olga"), QStringLiteral("pw"), QStringLiteral("DO"));
        test::addReceipt(sb, QStringLiteral("0000012"), QStringLiteral("CRUZ, ANA - T000001"), QStringLiteral("2026-03-02 14:05:09"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}});
        MainForm f(testHooks());
        login(f, QStringLiteral("olga"), QStringLiteral("pw"));
        f.setSearchMode(SearchReceipts);
        f.searchBar()->type(QStringLiteral("12"));
        f.searchBar()->pick(1);
        // "12A" is refused with the numeric range message and the price stays unchanged.
        sb.answerInput(QStringLiteral("12A"));
        f.editPrice(0);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Only numeric values [0 to 99999999] are allowed here."));
        // 300 replaces the price of 250, so the first total reads 300.00.
        sb.answerInput(QStringLiteral("300"));
        f.editPrice(0);
        QCOMPARE(f.viewer()->totalsText(1), QStringLiteral("300.00"));
        // The book entry stays balanced, with 300 debited to 1101.
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000012")), 0);
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000012"), QStringLiteral("1101"), "debit"), 300.0);
    }

    void chatPollAndAddressedMessage()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        // A closed chat is hidden and polled every 60000 ms.
        f.closeChatPanel();
        QVERIFY(!f.chatOpen());
        QVERIFY(f.chatHidden());
        QCOMPARE(f.chatPanel()->pollInterval(), 60000);

        // A row addressed to @ANNA, the logged-in user.
        sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 09:00:00', 'bert', "
                                            "'@ANNA call me')"));
        {
            // Nothing is read while a modal screen is open.
            ui::ModalScope modal;
            // Inside a ModalScope the poll reads nothing, so the chat stays closed.
            f.pollChat();
            QVERIFY(!f.chatOpen());
        }
        // Outside it the poll finds the message, opens the chat and polls every 10000 ms again.
        f.pollChat();
        QVERIFY(f.chatOpen());
        QCOMPARE(f.chatPanel()->pollInterval(), 10000);
        // The header changes after the poll returns, so it is waited for.
        QTRY_COMPARE(f.chatPanel()->headerText(), QStringLiteral("New message received...  "));

        // Sending stores nothing and locks the input for a moment.
        const int rows = sb.value(test::kChat, QStringLiteral("SELECT count(*) FROM chatz")).toInt();
        f.chatPanel()->input()->setText(QStringLiteral("on my way"));
        // Send clears the input, shows the waiting placeholder and locks the input, but adds no
        // row to chatz.
        f.chatPanel()->send();
        QVERIFY(f.chatPanel()->input()->text().isEmpty());
        QCOMPARE(f.chatPanel()->placeholder(), QStringLiteral("Wait a second..."));
        QVERIFY(f.chatPanel()->inputLocked());
        QCOMPARE(sb.value(test::kChat, QStringLiteral("SELECT count(*) FROM chatz")).toInt(), rows);
        // The input unlocks within five seconds and the usual placeholder returns.
        QTRY_VERIFY_WITH_TIMEOUT(!f.chatPanel()->inputLocked(), 5000);
        QCOMPARE(f.chatPanel()->placeholder(), QStringLiteral("Type Message Here"));

        // A name line puts the sender into the input.
        f.chatPanel()->nameClicked(QStringLiteral("bert - 09:00:00 AM"));
        // The name before " - " is put into the input as "@bert ".
        QCOMPARE(f.chatPanel()->input()->text(), QStringLiteral("@bert "));
    }

    // The chat input in focus stops the alert, closes the search suggestions and invites to
    // chat; out of focus it says so and drops blanks.
    void chatInputFocus()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        test::addClient(sb, QStringLiteral("T000123"), QStringLiteral("CRUZ"));
        MainForm f(testHooks());
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        f.searchBar()->type(QStringLiteral("cruz"));
        QVERIFY(f.searchBar()->suggestionsShown());
        ChatPanel* chat = f.chatPanel();
        // The alert is started, so the focus can be seen to stop it.
        chat->startAlert();
        // Focus events are sent straight to the input, so the test does not depend on the window
        // being active.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(chat->input(), &in);
        QVERIFY(!f.searchBar()->suggestionsShown());
        QVERIFY(!chat->alerting());
        QCOMPARE(chat->headerText(), QStringLiteral("Chat, Tutorial, Queries, Suggestions, Etc.  "));
        // Blanks only; leaving the field empties it.
        chat->input()->setText(QStringLiteral("   "));
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(chat->input(), &out);
        QCOMPARE(chat->headerText(), QStringLiteral("Chatroom currently not in focus.  "));
        QVERIFY(chat->input()->text().isEmpty());
    }

    // A name longer than its room ends in an ellipsis, the whole name in its tooltip; a name
    // that fits is shown as it is, without one.
    void longNameElided()
    {
        test::Sandbox sb;
        // A long name that does not fit and a short one that does.
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("VILLAFUERTE-MACARAEG"), QStringLiteral("MARIA CONCEPCION"),
                        QStringLiteral("BUENAVENTURA"));
        test::addClient(sb, QStringLiteral("T000002"), QStringLiteral("CRUZ"), QStringLiteral("ANA"), QStringLiteral("REYES"));
        // A stand-alone panel of 700 by 600, so the room for the name does not depend on the main
        // screen.
        RecordPanel panel(nullptr);
        panel.resize(700, 600);
        panel.show();
        QLabel* name = nullptr;
        // The name is the PLab label with ctlIndex 5.
        for (QLabel* l : panel.findChildren<QLabel*>(QStringLiteral("PLab")))
            if (l->property("ctlIndex").toInt() == 5)
                name = l;
        QVERIFY(name);
        // Each case pairs a client number, its full shown name, and whether the name is expected
        // not to fit.
        for (const auto& [accno, whole, cut] : {std::tuple{"T000002", "CRUZ, ANA (REYES)", false},
                                                std::tuple{"T000001", "VILLAFUERTE-MACARAEG, MARIA CONCEPCION (BUENAVENTURA)", true}}) {
            panel.showClient(ShowRecords(QString::fromLatin1(accno)));
            QCOMPARE(panel.shownField(5), QString::fromLatin1(whole));
            // Cut means the whole text is wider than the label's contents.
            QCOMPARE(name->fontMetrics().horizontalAdvance(name->text()) > name->contentsRect().width(), cut);
            // The tooltip appears only for a cut name, and then it holds the whole name.
            QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), name->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(name, &tip);
            QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), cut ? QString::fromLatin1(whole) : QString());
        }
    }

    // The record's keys press the buttons the panel shows, whatever has the focus; a hidden
    // button's key does nothing, Esc asks to close only while the close button shows.
    void recordKeys_data()
    {
        // Whether a document or a client is shown; the key and modifiers; the button index
        // pressed, or -1; whether close is asked; what recordKey returns.
        QTest::addColumn<bool>("document");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<bool>("closeAsked");
        QTest::addColumn<bool>("taken");
        // Modifiers are stored as int so they fit in the data table.
        const int shift = int(Qt::ShiftModifier), none = int(Qt::NoModifier);
        QTest::newRow("Shift+F3 edit / list") << true << int(Qt::Key_F3) << shift << 0 << false << true;
        QTest::newRow("Shift+F4 reprint") << true << int(Qt::Key_F4) << shift << 4 << false << true;
        QTest::newRow("Shift+F4 the client's sale") << false << int(Qt::Key_F4) << shift << 4 << false << true;
        QTest::newRow("Shift+F5 delete / cancel") << false << int(Qt::Key_F5) << shift << 1 << false << true;
        QTest::newRow("Delete") << true << int(Qt::Key_Delete) << none << 1 << false << true;
        QTest::newRow("Esc") << false << int(Qt::Key_Escape) << none << -1 << true << true;
        // Shift+F6 is not one of the record's keys, so recordKey returns false and nothing is
        // pressed.
        QTest::newRow("Shift+F6 not the record's") << true << int(Qt::Key_F6) << shift << -1 << false << false;
    }

    void recordKeys()
    {
        QFETCH(bool, document);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, pressed);
        QFETCH(bool, closeAsked);
        QFETCH(bool, taken);
        RecordPanel panel(nullptr);
        panel.resize(600, 400);
        QSignalSpy buttons(&panel, &RecordPanel::buttonClicked);
        QSignalSpy close(&panel, &RecordPanel::closeRequested);
        // The same event is used for every call below.
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods));

        // Closed: none of the keys presses anything.
        panel.recordKey(&e);
        // Closed, the panel neither presses a button nor asks to close.
        QCOMPARE(buttons.size() + close.size(), 0);

        if (document) {
            // A document is shown with no data; for a client only the account number is set.
            panel.showDocument(true);
        } else {
            ClientView client;
            client.field[0] = QStringLiteral("T000001");
            panel.showClient(client);
            QCOMPARE(panel.shownField(0), QStringLiteral("T000001"));
        }
        // Whether the key was taken is what the panel returns.
        QCOMPARE(panel.recordKey(&e), taken);
        QCOMPARE(buttons.size(), pressed < 0 ? 0 : 1);
        if (pressed >= 0)
            QCOMPARE(buttons.first().first().toInt(), pressed);
        QCOMPARE(close.size(), closeAsked ? 1 : 0);

        // A disabled button's key does nothing either.
        if (pressed >= 0) {
            // With its button disabled, the key no longer presses it; the count stays at one.
            panel.setButtonEnabled(pressed, false);
            panel.recordKey(&e);
            QCOMPARE(buttons.size(), 1);
        }
        // Closing leaves the panel no longer open.
        panel.close();
        QVERIFY(!panel.isOpen());
    }

    // Each window button lights up under the mouse by itself and hands the hover to the frame.
    void windowButtonsLightThemselves()
    {
        WindowButtons buttons(nullptr);
        // The first flag shows Minimize and Quit, the second Menu and Info.
        buttons.showButtons(true, false);
        QVERIFY(!buttons.shown(WindowButtons::Menu) && !buttons.shown(WindowButtons::Info));
        QVERIFY(buttons.shown(WindowButtons::Minimize) && buttons.shown(WindowButtons::Quit));
        buttons.showButtons(true, true);
        QVERIFY(buttons.shown(WindowButtons::Menu) && buttons.shown(WindowButtons::Info));
        QSignalSpy hovered(&buttons, &WindowButtons::hovered);
        // The four button labels, with Minimize at index 2.
        const QList<QLabel*> labels = buttons.findChildren<QLabel*>();
        QCOMPARE(labels.size(), 4);
        // The background colour of each label, kept at rest for comparison.
        auto back = [](QLabel* l) { return l->palette().color(QPalette::Window); };
        QList<QColor> rest;
        for (QLabel* l : labels)
            rest << back(l);
        QEvent enter(QEvent::HoverEnter);
        // A hover on Minimize emits hovered once with Minimize and lights only that label.
        QApplication::sendEvent(labels[2], &enter);
        QCOMPARE(hovered.size(), 1);
        QCOMPARE(hovered.first().first().toInt(), int(WindowButtons::Minimize));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(back(labels[i]) != rest[i], i == 2);
        // resetHover brings back every resting colour.
        buttons.resetHover();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(back(labels[i]), rest[i]);
    }

    // The side menu shows the entries it is given, in order from the top, and a click on an
    // icon's caption chooses its slot.
    void sideMenuEntries()
    {
        SideMenu menu(nullptr);
        // Default entries are not shown; only slots 1 and 4 are filled.
        std::array<SideMenu::Entry, SideMenu::kSlots> entries;
        entries[1] = {QIcon(), QStringLiteral("F4"), QStringLiteral("Chat"), true};
        entries[4] = {QIcon(), QStringLiteral("F7"),
                      QStringLiteral("Cashier's Reports\n(Cash/Charge Sales\nand Other Reports)"), true};
        // After setEntries exactly slots 1 and 4 show.
        menu.setEntries(entries);
        menu.show();
        QVERIFY(menu.anyShown());
        for (int i = 0; i < SideMenu::kSlots; ++i)
            QCOMPARE(menu.entryShown(i), i == 1 || i == 4);
        QSignalSpy chosen(&menu, &SideMenu::chosen);
        // The caption of a slot is the FuncLab3 label with that ctlIndex.
        auto caption = [&](int slot) -> QLabel* {
            for (QLabel* l : menu.findChildren<QLabel*>(QStringLiteral("FuncLab3")))
                if (l->property("ctlIndex").toInt() == slot)
                    return l;
            return nullptr;
        };
        QVERIFY(caption(4) && caption(1));
        // Slot 4 is placed below slot 1.
        QVERIFY(caption(4)->y() > caption(1)->y());
        // A caption written in three lines shows those three lines, each whole.
        const QFontMetrics fm(caption(4)->font());
        // Each of the three lines fits the caption's width.
        for (const QString& line : caption(4)->text().split(QLatin1Char('\n')))
            QVERIFY2(fm.horizontalAdvance(line) <= caption(4)->contentsRect().width(), qPrintable(line));
        // The height holds three lines at the font's line spacing.
        QVERIFY(3 * fm.lineSpacing() <= caption(4)->contentsRect().height());
        // The two captions do not overlap.
        QVERIFY(caption(4)->geometry().bottom() < caption(1)->y() || caption(4)->y() > caption(1)->geometry().bottom());
        // A click on the caption emits chosen once with its slot.
        QTest::mouseClick(caption(4), Qt::LeftButton);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), 4);
        // Empty entries hide every slot.
        menu.setEntries({});
        QVERIFY(!menu.anyShown());
    }

    void informationArea()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // The file gives a date and a name for the countdown, shown before login.
        QFile ad(sb.server() + QStringLiteral("Tarnholt/adtext.txt"));
        QVERIFY(ad.open(QIODevice::WriteOnly));
        ad.write("03/17/2026\nFoundation Day\n");
        ad.close();
        MainForm f(testHooks());
        // The countdown text comes from this file before anyone logs in.
        QCOMPARE(f.infoArea()->countdownText(), QStringLiteral("3 days to Foundation Day..."));
        login(f, QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(f.infoArea()->heading(0), QStringLiteral("Mission"));
        // Toggling stores DataPath/MatrixPicVisible as "False" and clears the global; toggling
        // again sets it back.
        f.toggleInfoArea();
        QCOMPARE(settings::GetSetting(QStringLiteral("DataPath"), QStringLiteral("MatrixPicVisible")), QStringLiteral("False"));
        QVERIFY(!CG().MatrixPicVisible);
        f.toggleInfoArea();
        QVERIFY(CG().MatrixPicVisible);

        // The administrator's message arrives through a chat row and cannot be hidden.
        sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 09:00:00', 'admin', ?)"),
                {QString(kChatMarker) + QStringLiteral("MESS")});
        // An admin row starting with kChatMarker followed by MESS puts the admin's message into
        // the information area.
        f.pollChat();
        QCOMPARE(f.infoArea()->heading(0), QStringLiteral("Message from the Admin:"));
        // While the admin message is shown, the toggle leaves the area visible.
        f.toggleInfoArea();
        QVERIFY(CG().MatrixPicVisible);
        sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES ('2026-03-14 09:01:00', 'admin', ?)"),
                {QString(kChatMarker) + QStringLiteral("MISS")});
        // A later row with MISS brings back the Mission heading.
        f.pollChat();
        QCOMPARE(f.infoArea()->heading(0), QStringLiteral("Mission"));
    }
};

QTEST_MAIN(MainScreenTest)
#include "test_main_screen.moc"
