// The supervisor login: the rights text, the mode table with the branch rule, its three
// messages and the rights warning, its keys and its texts per mode.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/ui/iconmenu.h"
#include "framework/ui/superform.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace tarn;

// Each test builds its own Sandbox and sets the globals it needs before it builds a form.
class UiSuperTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }
    void getAccess();
    void rightsText_data();
    void rightsText();
    void modeTable_data();
    void modeTable();
    void messages();
    void rightsWarningKeepsWindowOpen();
    void keys();
    void escLeavesRefused();
    void textsPerMode();
};

void UiSuperTest::getAccess()
{
    // The expected numbers match the letter's place in the first string, counted from 1: O is
    // fourth in ABDO and A first; a letter that is absent gives 0.
    QCOMPARE(ui::SuperForm::GetAccess("ABDO", "O"), 4);
    QCOMPARE(ui::SuperForm::GetAccess("ABDO", "A"), 1);
    QCOMPARE(ui::SuperForm::GetAccess("abdo", "O"), 0);  // letters are compared with their case
    // An empty rights string gives 0.
    QCOMPARE(ui::SuperForm::GetAccess("", "A"), 0);
}

void UiSuperTest::rightsText_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("text");
    // GoodPass returns the logged branch code, " - ", then the names of the rights the user's
    // letters give.
    QTest::newRow("admin") << "O" << "pw1" << "MAIN - Admin";
    // The letters are stored as G, L, O, D, B, A, yet the names come out in one fixed order that
    // does not follow the letters.
    QTest::newRow("all six, fixed order") << "GLODBA" << "pw1"
                                          << "MAIN - Secretary, Billing, Cashier, Admin, Library, Disbursement";
    // Letters that give none of the six rights read as "Cashier Only".
    QTest::newRow("none of the six") << "CIJ" << "pw1" << "MAIN - Cashier Only";
    QTest::newRow("wrong password") << "O" << "other" << "";
}

void UiSuperTest::rightsText()
{
    QFETCH(QString, letters);
    QFETCH(QString, password);
    QFETCH(QString, text);
    test::Sandbox box;
    G().BranchCode = QStringLiteral("MAIN");
    // Every row stores the user with password "pw1"; only the row's password is varied.
    box.addUser("sup", "pw1", letters);
    ui::SuperRights r;
    QCOMPARE(ui::GoodPass("sup", password, r), text);
    // An unknown user also gets an empty text, as a wrong password does.
    QCOMPARE(ui::GoodPass("nobody", "pw1", r), QString());
    // With the system database at a path inside a missing folder, even the right password gives
    // "SAFEMODE".
    G().SystemDb = box.root() + QStringLiteral("gone/tarnholt.mdb");
    QCOMPARE(ui::GoodPass("sup", "pw1", r), QStringLiteral("SAFEMODE"));
}

void UiSuperTest::modeTable_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("userBranch");
    QTest::addColumn<QString>("loggedBranch");
    QTest::addColumn<bool>("granted");

    // Mode 0 grants D or O but not B alone; modes 1, 5 and 9 grant B, A and L; mode 4 and mode 101
    // grant O.
    QTest::newRow("0 cashier") << 0 << "D" << "MAIN" << "MAIN" << true;
    QTest::newRow("0 admin") << 0 << "O" << "MAIN" << "MAIN" << true;
    QTest::newRow("0 billing only") << 0 << "B" << "MAIN" << "MAIN" << false;
    QTest::newRow("1 billing") << 1 << "B" << "MAIN" << "MAIN" << true;
    QTest::newRow("2 cashier") << 2 << "D" << "MAIN" << "MAIN" << false;
    QTest::newRow("5 secretary") << 5 << "A" << "MAIN" << "MAIN" << true;
    QTest::newRow("6 billing") << 6 << "B" << "MAIN" << "MAIN" << false;
    QTest::newRow("9 library") << 9 << "L" << "MAIN" << "MAIN" << true;
    QTest::newRow("101 admin") << 101 << "O" << "MAIN" << "MAIN" << true;
    QTest::newRow("102 cashier") << 102 << "D" << "MAIN" << "MAIN" << false;
    QTest::newRow("4 cashier: admin only") << 4 << "D" << "MAIN" << "MAIN" << false;
    QTest::newRow("4 admin") << 4 << "O" << "MAIN" << "MAIN" << true;
    // The branch check ignores case: "main" and "Main" match.
    QTest::newRow("branch letter case") << 4 << "O" << "main" << "Main" << true;
    // NORTH is a real branch, added below, yet its admin is refused while MAIN is logged in.
    QTest::newRow("admin of another branch") << 4 << "O" << "NORTH" << "MAIN" << false;
    QTest::newRow("letters outside the six") << 0 << "CIJKMNP" << "MAIN" << "MAIN" << false;
    // The chooser's placeholder is no branch: nobody is granted there, not even a user
    // whose own branch reads the same.
    QTest::newRow("placeholder branch") << 4 << "O" << "VANTORO" << "VANTORO" << false;
}

void UiSuperTest::modeTable()
{
    QFETCH(int, mode);
    QFETCH(QString, letters);
    QFETCH(QString, userBranch);
    QFETCH(QString, loggedBranch);
    QFETCH(bool, granted);
    test::Sandbox box;
    box.addBranch("NORTH", "North Branch");
    box.addUser("sup", "pw1", letters, userBranch);
    // Both globals are set before the form is built.
    G().BranchCode = loggedBranch;
    G().SupervisorMode = mode;
    ui::SuperForm f;
    // Building the form sets SupervisorMode to -1, so a refused or abandoned login leaves it at
    // -1; the row's mode returns only when access is granted.
    QCOMPARE(G().SupervisorMode, -1);
    f.show();
    f.userField()->setText("sup");
    f.passwordField()->setText("pw1");
    QTest::keyClick(&f, Qt::Key_F5);
    if (granted) {
        QVERIFY(!f.isVisible());
        QCOMPARE(G().SupervisorMode, mode);
        QVERIFY(box.boxesSeen.empty());
    } else {
        QVERIFY(f.isVisible());
        QCOMPARE(G().SupervisorMode, -1);
        // A refusal shows exactly one warning box and keeps the form open; reject() then closes it
        // for the next row.
        QCOMPARE(box.boxesSeen.size(), size_t(1));
        QCOMPARE(box.boxesSeen[0].kind, boxes::Request::Warning);
        f.reject();
    }
}

void UiSuperTest::messages()
{
    test::Sandbox box;
    G().BranchCode = QStringLiteral("MAIN");
    G().SupervisorMode = 0;
    ui::SuperForm f;
    f.show();
    // A: no user name.
    f.userField()->setText("   ");
    // A name made only of spaces counts as no name.
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(box.boxesSeen.size(), size_t(1));
    QCOMPARE(box.boxesSeen[0].text, QStringLiteral("\n\nYou must type a Username first\nbefore you can try to login."));
    QCOMPARE(box.boxesSeen[0].buttons, QStringList{"Okay, I will type my Username now."});
    QCOMPARE(G().MsgBoxButtonWidth, 5700);
    // B: not recognised; the name shows as cleaned.
    f.userField()->setText("o'neil  x ");
    f.passwordField()->setText("nothing");
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(box.boxesSeen.back().text, QStringLiteral("\nSorry o`neil x.\n\nYour Username or Password\nis not recognized by "
                                                       "the server."));
    QCOMPARE(box.boxesSeen.back().buttons, QStringList{"Okay, I will try again."});
    // The name is cleaned and written back into the field: the apostrophe becomes a backquote and
    // the spaces are collapsed and trimmed, so "o'neil  x " becomes "o`neil x".
    QCOMPARE(f.userField()->text(), QStringLiteral("o`neil x"));
    // C: the system database fails.
    G().SystemDb = box.root() + QStringLiteral("gone/tarnholt.mdb");
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(box.boxesSeen.back().text, QStringLiteral("\nData Server Connection failure.\nPlease contact system "
                                                       "administrator.\nUse kTul for diagnostics."));
    // This message has the plain OK button, not a caption of its own.
    QCOMPARE(box.boxesSeen.back().buttons, QStringList{"&OK"});
    QVERIFY(f.isVisible());
    // After the failure message the modal flag is clear again, and the form stays open for another
    // try.
    QVERIFY(!G().ModalOpen);
    f.reject();
}

void UiSuperTest::rightsWarningKeepsWindowOpen()
{
    test::Sandbox box;
    box.addBranch("NORTH", "North Branch");
    // The user has admin and library rights, but at NORTH while MAIN is logged in, so mode 4 is
    // refused; the warning lists the user's branch and rights in GoodPass's form.
    box.addUser("sup", "pw1", "OL", "NORTH");
    G().BranchCode = QStringLiteral("MAIN");
    G().SupervisorMode = 4;
    ui::SuperForm f;
    f.show();
    f.userField()->setText("sup ");  // a trailing space typed is cleaned away
    f.passwordField()->setText("pw1");
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(box.lastBoxText(), QStringLiteral("Sorry, sup.\n\nYou don't have rights for this module.\n\nYour Assigned "
                                               "Branch Access:\n\nNORTH - Admin, Library"));
    QVERIFY(f.isVisible());
    f.reject();
}

void UiSuperTest::keys()
{
    test::Sandbox box;
    G().BranchCode = QStringLiteral("MAIN");
    G().SupervisorMode = 4;
    ui::SuperForm f;
    f.show();
    // With the form active and the name field focused, the key clicks act as typing: Return moves
    // on and Up goes back.
    QApplication::setActiveWindow(&f);
    f.userField()->setFocus();
    QTest::keyClicks(f.userField(), test::Sandbox::adminName());
    // Typing the name adds it to the menu label.
    QCOMPARE(f.menuLabel()->text(), QStringLiteral("F5 = Login As admin"));
    QTest::keyClick(f.userField(), Qt::Key_Return);  // on to the password
    QVERIFY(f.passwordField()->hasFocus());
    QTest::keyClick(f.passwordField(), Qt::Key_Up);
    QVERIFY(f.userField()->hasFocus());
    QTest::keyClick(f.userField(), Qt::Key_Down);
    QTest::keyClicks(f.passwordField(), test::Sandbox::adminPassword());
    // Return in the password field runs the same check as F5; the sandbox's admin grants mode 4.
    QTest::keyClick(f.passwordField(), Qt::Key_Return);  // runs the check
    QVERIFY(!f.isVisible());
    QCOMPARE(G().SupervisorMode, 4);
    f.userField()->clear();
    // Clearing the name brings back the plain label.
    QCOMPARE(f.menuLabel()->text(), QStringLiteral("F5 = Login"));
}

void UiSuperTest::escLeavesRefused()
{
    test::Sandbox box;
    // With animation on, the form slides in after show(); an Esc during the slide is ignored, and
    // SlideOpening is still set afterwards.
    G().FormAnimation = true;
    G().SupervisorMode = 0;
    ui::SuperForm f;
    f.show();
    QTest::keyClick(f.userField(), Qt::Key_Escape);  // while sliding in: nothing
    QVERIFY(G().SlideOpening);
    // Waits up to three seconds for the slide to end before the Esc that counts.
    QTRY_VERIFY_WITH_TIMEOUT(!f.sliding(), 3000);
    G().FormAnimation = false;
    QTest::keyClick(f.userField(), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // Leaving with Esc keeps the mode refused at -1.
    QCOMPARE(G().SupervisorMode, -1);
}

void UiSuperTest::textsPerMode()
{
    test::Sandbox box;
    G().CurrentUser = QStringLiteral("Ana");
    // The captions are set after the current user, and each explanation below greets that user by
    // name.
    ui::PutMenuCaptions();
    {
        G().SupervisorMode = 0;
        ui::SuperForm f;
        QCOMPARE(f.titleLabel()->text(), QStringLiteral("Admin or Cashier Login  "));
        QCOMPARE(f.userLabel()->text(), QStringLiteral("&Username (Admin or Cashier Access)"));
        QCOMPARE(f.explanation()->text(),
                 QStringLiteral("Hello Ana.\n\nYou clicked the\nSupervisor Menu:\n\nCashier's POS\n- Point of Sale -\n(Record "
                                "Sales)\n\nEnter the right User\nand Password for this."));
        // Saves a picture of the form only when TARN_GALLERY is set.
        test::galleryShot(&f, "superform");
    }
    {
        // Mode 101 is the login of the library editor; its explanation names the library being
        // opened.
        G().SupervisorMode = 101;
        ui::SuperForm f;
        QCOMPARE(f.titleLabel()->text(), QStringLiteral("Admin or Data Library Login  "));
        QCOMPARE(f.explanation()->text(),
                 QStringLiteral("Hello Ana.\n\nYou are trying to open\nthe Library Editor for:\n\nRadiology "
                                "Procedures\n\nEnter the right User\nand Password for this."));
    }
    // Mode 4 asks for admin access only, and its explanation names the cashier's reports.
    G().SupervisorMode = 4;
    ui::SuperForm f;
    QCOMPARE(f.titleLabel()->text(), QStringLiteral("Administrator Login  "));
    QCOMPARE(f.userLabel()->text(), QStringLiteral("&Username (Admin Access)"));
    QVERIFY(f.explanation()->text().contains(QStringLiteral("Cashier's Reports\n(Cash/Charge Sales")));
}

QTEST_MAIN(UiSuperTest)
#include "test_ui_super.moc"
