// The control module's screens driven as a user would: the locked main screen, the login by
// its keys, the icons and the dispatcher, locking and quitting; user administration's
// commands and boxes; the password editor.
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/ui/adminform.h"
#include "central/ui/loginpanel.h"
#include "central/ui/mainform.h"
#include "central/ui/titleband.h"
#include "central/ui/userforms.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/msgbox.h"
#include "platform/settings.h"
#include "support/testkit.h"
#include "test_ui_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

struct Screen {
    test::Sandbox sb;
    QStringList started;
    int ended = 0;
    QList<int> opened;
    std::unique_ptr<MainForm> form;

    explicit Screen(int mode = 3)
    {
        ResetCentralGlobals();
        CG().Mode = mode;
        ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
        Screens() = ScreenTable();
        for (int icon : {13, 19, 8})
            Screens().add(icon, [this, icon] { opened << icon; });
        CentralHooks h;
        h.startProgram = [this](const QString& p) {
            started << p;
            return true;
        };
        h.endProgram = [this] { ++ended; };
        h.interactiveMenu = [] { return -1; };
        h.chooseBranch = [] { return QStringLiteral("MAIN"); };
        form = std::make_unique<MainForm>(h);
        form->show();
        form->lock();
    }
    ~Screen() { Screens() = ScreenTable(); }

    void type(const QString& user, const QString& password)
    {
        form->loginPanel()->userField()->setText(user);
        form->loginPanel()->passwordField()->setText(password);
        QTest::keyClick(form.get(), Qt::Key_F5);
    }
    QList<int> icons() const
    {
        QList<int> out;
        for (int i = 0; i < kIconCount; ++i)
            if (form->titleBand()->iconVisible(i))
                out << i;
        return out;
    }
};

// User administration as the administrator works it at the branch MAIN, with the cashier
// Worker ("Juan Worker") chosen in its list.
struct WorkerShown {
    test::Sandbox sb;
    std::unique_ptr<UserForm> form;

    WorkerShown()
    {
        ResetCentralGlobals();
        CG().Mode = 3;
        G().CurrentUser = test::Sandbox::adminName();
        G().BranchCode = QStringLiteral("MAIN");
        sb.addUser("Worker", "pw1234", "D", {}, "Juan Worker");
        form = std::make_unique<UserForm>();
    }
    // Shows the window and chooses Worker as a click in the list does.
    bool choose()
    {
        form->QWidget::show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            return false;
        form->LoadUsers(QStringLiteral("Worker"));
        form->chooseUser();
        return true;
    }
};

}  // namespace

class TestCentralScreen : public QObject {
    Q_OBJECT
private slots:
    void loginByKeysAndTheIcons()
    {
        Screen s;
        QVERIFY(s.form->locked());
        QCOMPARE(test::labelsWithoutBuddy(s.form.get()), QStringList());
        QCOMPARE(s.icons(), QList<int>{19});
        // Locked: the icon keys do nothing, F2 does nothing.
        QTest::keyClick(s.form.get(), Qt::Key_F12, Qt::ControlModifier);
        QTest::keyClick(s.form.get(), Qt::Key_F2);
        QVERIFY(s.opened.isEmpty());

        s.type(test::Sandbox::adminName(), "wrong");
        QVERIFY(s.form->locked());
        QVERIFY(s.sb.lastBoxText().contains("is not recognized by the server."));

        s.type(test::Sandbox::adminName(), test::Sandbox::adminPassword());
        QVERIFY(!s.form->locked());
        QCOMPARE(s.icons(), (QList<int>{13, 19}));
        QCOMPARE(s.form->titleBand()->branchLine(), QStringLiteral("Test Branch MAIN (MAIN Branch)  "));
        QCOMPARE(s.form->userCaption(), QStringLiteral("User: admin (Test Administrator)"));
        QVERIFY(s.form->loginPanel()->password().isEmpty());

        // Ctrl-F6 opens user administration and moves it to the front of the strip.
        QTest::keyClick(s.form.get(), Qt::Key_F6, Qt::ControlModifier);
        QCOMPARE(s.opened, QList<int>{13});
        QVERIFY(settings::GetSetting("MenuOrder", "CentralOrder").startsWith("13"));
        QVERIFY(s.form->titleBand()->iconGeometry(13).x() < s.form->titleBand()->iconGeometry(19).x());
        // A hidden icon's key is swallowed and opens nothing.
        QTest::keyClick(s.form.get(), Qt::Key_F11);
        QCOMPARE(s.opened, QList<int>{13});
    }

    void modeTitles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("inventory") << 1 << "  Inventory System v1.0";
        QTest::newRow("library") << 2 << "  Data Library Editor v1.0";
        QTest::newRow("administration") << 3 << "  System Administration v1.0";
        QTest::newRow("none") << 0 << "  Central Control System";
    }
    void modeTitles()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        ResetCentralGlobals();
        CG().VersionText = "v1.0";
        CG().Mode = mode;
        test::Sandbox sb;
        MainForm f(CentralHooks{{}, {}, [] { return -1; }, [] {}, {}});
        QCOMPARE(f.titleBand()->title(), title);
        ResetCentralGlobals();
    }

    void quitAndLock()
    {
        Screen s;
        QFile menu(s.sb.workstation() + "tollgate");
        QVERIFY(menu.open(QIODevice::WriteOnly));
        menu.close();
        menu.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        s.type(test::Sandbox::adminName(), test::Sandbox::adminPassword());
        // Esc: No = just lock.
        s.sb.answer(2);
        QTest::keyClick(s.form.get(), Qt::Key_Escape);
        QVERIFY(s.form->locked());
        QVERIFY(G().BranchCode.isEmpty());
        QCOMPARE(s.icons(), QList<int>{19});
        QCOMPARE(s.ended, 0);
        // Locked after a login: a Yes/No question; No keeps running.
        s.sb.answer(2);
        QTest::keyClick(s.form.get(), Qt::Key_Escape);
        QCOMPARE(s.ended, 0);
        QCOMPARE(s.sb.boxesSeen.back().buttons.size(), 2);
        s.sb.answer(1);
        QTest::keyClick(s.form.get(), Qt::Key_Escape);
        QCOMPARE(s.ended, 1);
        QCOMPARE(s.started, QStringList{s.sb.workstation() + "tollgate"});
    }

    void closingBeforeAnyLoginEndsAtOnce()
    {
        Screen s;
        QTest::keyClick(s.form.get(), Qt::Key_Escape);
        QCOMPARE(s.ended, 1);
        QVERIFY(s.sb.boxesSeen.empty());
        // Without the menu program the program ends all the same, saying that no menu comes back.
        Screen bare;
        QVERIFY(QFile::remove(bare.sb.workstation() + "tollgate"));
        QTest::keyClick(bare.form.get(), Qt::Key_Escape);
        QCOMPARE(bare.ended, 1);
        QVERIFY(bare.started.isEmpty());
        QVERIFY2(bare.sb.lastBoxText().startsWith("The menu program could not be started:\n" + bare.sb.workstation() +
                                                  "tollgate"),
                 qPrintable(bare.sb.lastBoxText()));
    }

    void userAdministrationCreatesAndLocks()
    {
        test::Sandbox sb;
        ResetCentralGlobals();
        CG().Mode = 3;
        G().CurrentUser = test::Sandbox::adminName();
        G().BranchCode = QStringLiteral("MAIN");
        UserForm f;
        QVERIFY(!f.commandVisible(1));
        // A refused name asks again; the second is made and selected.
        sb.answerInput("abc");
        sb.answer(0);
        sb.answerInput("Newcomer");
        f.createUser();
        QCOMPARE(f.userCombo()->currentText(), QStringLiteral("Newcomer"));
        QCOMPARE(f.fullNameField()->text(), QStringLiteral("New User"));
        QVERIFY(f.commandVisible(1) && f.commandVisible(2) && f.commandVisible(3));
        bool sawNotice = false;
        for (const auto& r : sb.boxesSeen)
            if (r.kind == boxes::Request::Information && r.text.contains("Your temporary password is:"))
                sawNotice = true;
        QVERIFY(sawNotice);
        // admin holds every letter but is not the master: only P is locked.
        QVERIFY(f.box(12)->isEnabled());
        QVERIFY(f.box(14)->isEnabled());
        QVERIFY(!f.box(15)->isEnabled());
        // Administrator checks every box but P.
        f.box(14)->setChecked(true);
        f.boxClicked(14);
        QCOMPARE(f.checkedLetters(), QStringLiteral("ABCDEFGHIJKLMNO"));
        f.fullNameField()->setText("Nora Lim");
        f.updateUser();
        QCOMPARE(sb.value(test::kSystem, "SELECT hospno FROM xPhilhealth WHERE caseno = ?",
                          {HashCredentialText("Newcomer")}).toString(),
                 QStringLiteral("ABCDEFGHIJKLMNO"));
        // Delete asks first; Yes removes him.
        sb.answer(1);
        f.deleteUser();
        QCOMPARE(sb.value(test::kSystem, "SELECT count(*) FROM xPersonnel WHERE description = 'Newcomer'").toInt(), 0);
        QCOMPARE(f.userCombo()->currentIndex(), 0);
    }

    // A's window shows Worker; workstation B renames him or changes his letters, or deletes
    // him. A's F2 stores nothing and says why. Worker is shown as B left him, with what A
    // changed (a box ticked, the full name) kept over him and marked, and the next F2 stores
    // A's change over B's; a marked box and field then look as those never marked, for the next
    // user chosen too. Deleted, A's input is offered to copy.
    void userAdministrationKeepsWhatWasChanged_data()
    {
        QTest::addColumn<QString>("atA");  // "box" ticks K, "name" types a full name
        QTest::addColumn<QString>("atB");
        QTest::addColumn<QString>("nameAfter");     // the full name shown after the refusal
        QTest::addColumn<QString>("lettersAfter");  // the boxes ticked after the refusal
        QTest::addColumn<QString>("storedName");    // after A's next F2
        QTest::addColumn<QString>("storedLetters");
        QTest::newRow("A ticks a box, B renames him")
            << "box" << "UPDATE xPersonnel SET description2 = 'Pedro Worker' WHERE description = 'Worker'"
            << "Pedro Worker" << "DK" << "Pedro Worker" << "DK";
        QTest::newRow("A renames him, B changes his letters")
            << "name" << "UPDATE xPhilhealth SET hospno = 'AD' WHERE hospno = 'D'" << "Juan P. Worker" << "AD" << "Juan P. Worker" << "AD";
        QTest::newRow("B deletes him") << "box" << "DELETE FROM xPersonnel WHERE description = 'Worker'" << "" << "" << "" << "";
        // Made again, his new rows take the row ids his left: another account all the same.
        QTest::newRow("B deletes him and makes him again") << "name" << "made again" << "" << "" << "" << "";
    }
    void userAdministrationKeepsWhatWasChanged()
    {
        QFETCH(QString, atA);
        QFETCH(QString, atB);
        QFETCH(QString, nameAfter);
        QFETCH(QString, lettersAfter);
        QFETCH(QString, storedName);
        QFETCH(QString, storedLetters);
        WorkerShown shown;
        QVERIFY(shown.choose());
        test::Sandbox& sb = shown.sb;
        UserForm& f = *shown.form;
        QCOMPARE(f.fullNameField()->text(), QStringLiteral("Juan Worker"));
        // How a box or the field is drawn: a box's caption on the window's own paint.
        const auto look = [](const QWidget* w) {
            const QPalette p = w->palette();
            return QStringList{w->autoFillBackground() ? "fills" : "window's paint", p.color(w->backgroundRole()).name(),
                               p.color(w->foregroundRole()).name(), p.color(QPalette::Base).name(), p.color(QPalette::Text).name()};
        };
        const QStringList nameLook = look(f.fullNameField());
        QCOMPARE(look(f.box(10)).first(), QStringLiteral("window's paint"));
        if (atA == "box")
            f.box(10)->setChecked(true);
        else
            f.fullNameField()->setText("Juan P. Worker");
        if (atB == "made again") {
            const qint64 person = sb.value(test::kSystem, "SELECT rowid FROM xPersonnel WHERE description = 'Worker'").toLongLong();
            sb.exec(test::kSystem, "DELETE FROM xPersonnel WHERE description = 'Worker'");
            sb.exec(test::kSystem, "DELETE FROM xPhilhealth WHERE caseno = ?", {HashCredentialText("Worker")});
            sb.addUser("Worker", "pw5678", "D", {}, "Juan Worker");
            QCOMPARE(sb.value(test::kSystem, "SELECT rowid FROM xPersonnel WHERE description = 'Worker'").toLongLong(), person);
        } else {
            sb.exec(test::kSystem, atB);
        }
        const QStringList before = test::TableText(sb.path(test::kSystem), "xPersonnel") +
                                   test::TableText(sb.path(test::kSystem), "xPhilhealth");
        f.updateUser();
        QCOMPARE(test::TableText(sb.path(test::kSystem), "xPersonnel") + test::TableText(sb.path(test::kSystem), "xPhilhealth"),
                 before);
        if (storedName.isEmpty()) {
            QVERIFY2(sb.lastBoxText().contains("the account of Worker is no longer there"), qPrintable(sb.lastBoxText()));
            QCOMPARE(int(sb.boxesSeen.back().kind), int(boxes::Request::Information));
            QVERIFY2(sb.boxesSeen.back().input.contains(atA == "box" ? "Full Name: Juan Worker" : "Full Name: Juan P. Worker"),
                     qPrintable(sb.boxesSeen.back().input));
            QCOMPARE(sb.boxesSeen.back().input.contains("Inventory System Access"), atA == "box");
            // No account is shown, and none takes A's input by a next F2.
            QCOMPARE(f.userCombo()->currentIndex(), 0);
            QVERIFY(f.fullNameField()->text().isEmpty() && f.checkedLetters().isEmpty());
            QVERIFY(!f.commandVisible(1));
            f.updateUser();
            QCOMPARE(test::TableText(sb.path(test::kSystem), "xPersonnel") + test::TableText(sb.path(test::kSystem), "xPhilhealth"),
                     before);
            return;
        }
        QVERIFY2(sb.lastBoxText().contains("the account of Worker was changed at another workstation"),
                 qPrintable(sb.lastBoxText()));
        QVERIFY(sb.lastBoxText().contains(ui::KeptInputSentence()));
        QCOMPARE(f.userCombo()->currentText(), QStringLiteral("Worker"));
        QCOMPARE(f.fullNameField()->text(), nameAfter);
        QCOMPARE(f.checkedLetters(), lettersAfter);
        QCOMPARE(ui::IsKept(f.box(10)), atA == "box");
        if (atA == "box")  // the mark shows behind the box as it is drawn
            QCOMPARE(f.box(10)->palette().color(f.box(10)->backgroundRole()), ui::KeptColour());
        QCOMPARE(ui::IsKept(f.fullNameField()), atA == "name");
        QVERIFY(!ui::IsKept(f.box(0)) && !ui::IsKept(f.box(3)));
        if (atA == "box") {
            // A white window (black captions) chosen meanwhile leaves the mark where it is.
            test::answerChooser(boxes::Request::Color, QStringLiteral("16777215"));
            QTest::mouseClick(f.swatch(), Qt::LeftButton);
            QCOMPARE(f.box(0)->palette().color(QPalette::WindowText), QColor(Qt::black));
            QVERIFY(f.box(10)->autoFillBackground());
            QCOMPARE(f.box(10)->palette().color(f.box(10)->backgroundRole()), ui::KeptColour());
        }
        f.updateUser();
        QCOMPARE(
            sb.value(test::kSystem, "SELECT hospno FROM xPhilhealth WHERE caseno = ?", {HashCredentialText("Worker")}).toString(),
            storedLetters);
        QCOMPARE(sb.value(test::kSystem, "SELECT description2 FROM xPersonnel WHERE description = 'Worker'").toString(),
                 storedName);
        QVERIFY(!ui::IsKept(f.box(10)) && !ui::IsKept(f.fullNameField()));
        // Saved, the box and the field that were marked look as those never marked, and so
        // for the next user chosen.
        QCOMPARE(look(f.box(10)), look(f.box(0)));
        QCOMPARE(look(f.fullNameField()), nameLook);
        f.userCombo()->setCurrentIndex(f.userCombo()->findText(test::Sandbox::adminName()));
        f.chooseUser();
        QCOMPARE(f.fullNameField()->text(), sb.value(test::kSystem, "SELECT description2 FROM xPersonnel WHERE description = ?",
                                                     {test::Sandbox::adminName()}).toString());
        QCOMPARE(look(f.box(10)), look(f.box(0)));
        QCOMPARE(look(f.fullNameField()), nameLook);
    }

    // A reset renews the password's string the window holds: a later command of the same
    // window acts on him, not refused as changed elsewhere.
    void userAdministrationUpdatesAfterAReset()
    {
        WorkerShown shown;
        QVERIFY(shown.choose());
        test::Sandbox& sb = shown.sb;
        UserForm& f = *shown.form;
        sb.answer(1);
        f.resetUser();
        QVERIFY2(sb.lastBoxText().contains("His/Her new password now is the word:"), qPrintable(sb.lastBoxText()));
        f.box(10)->setChecked(true);
        f.updateUser();
        QVERIFY2(sb.lastBoxText().contains("was successfully Updated."), qPrintable(sb.lastBoxText()));
        QCOMPARE(
            sb.value(test::kSystem, "SELECT hospno FROM xPhilhealth WHERE caseno = ?", {HashCredentialText("Worker")}).toString(),
            QStringLiteral("DK"));
    }

    // The temporary password shows apart: alone in a read-only field in a fixed-pitch font,
    // selected to copy; the words around it are the notice's own, and none holds it.
    void temporaryPasswordShowsApart()
    {
        test::uiInit();
        for (const PasswordNotice& notice : {CreatedNotice(QStringLiteral("Nora"), QStringLiteral("3CUivWQm7e")),
                                             ResetNotice(QStringLiteral("Nora"), QStringLiteral("l1IO0o.x"))}) {
            const std::unique_ptr<QDialog> box = PasswordNoticeBox(notice);
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("password"));
            QVERIFY(field);
            QCOMPARE(field->text(), notice.password);
            QVERIFY(field->isReadOnly());
            QVERIFY(field->font().fixedPitch());  // what the screen asks for (offscreen has no such font)
            QCOMPARE(field->selectedText(), notice.password);
            QStringList words;
            for (const QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty()) {
                    QVERIFY2(!l->text().contains(notice.password), qPrintable(l->text()));
                    words << l->text();
                }
            QVERIFY(words.join(QLatin1Char('\n')).contains(notice.before.split(kCrLf).last()));
        }
    }

    // A wheel turned over a drop-down while the focus is elsewhere changes no entry and takes
    // no focus: user administration's user chooser, and the library's table chooser (whose
    // change opens another table, or asks for a receipt number).
    void wheelChangesNoChooser()
    {
        test::uiInit();
        test::Sandbox sb;
        ResetCentralGlobals();
        ui::MsgBoxLook() = ui::MsgBoxStyle::Control();
        CG().Mode = 3;
        G().CurrentUser = test::Sandbox::adminName();
        G().BranchCode = QStringLiteral("MAIN");
        sb.addUser("Pat", "pw", "D");
        {
            UserForm users;
            users.QWidget::show();
            QApplication::setActiveWindow(&users);
            QVERIFY(QTest::qWaitForWindowActive(&users));
            users.fullNameField()->setFocus();
            QVERIFY(users.userCombo()->count() >= 2);
            const QString shown = users.userCombo()->currentText();
            const QString fullName = users.fullNameField()->text();
            test::turnWheel(users.userCombo(), 1);
            test::turnWheel(users.userCombo(), -1);
            QCOMPARE(users.userCombo()->currentText(), shown);
            QCOMPARE(users.fullNameField()->text(), fullName);
            QVERIFY(users.fullNameField()->hasFocus());
            QCOMPARE(test::combosTakingTheWheel(&users), QStringList());
        }
        central::SetDataPaths();
        CG().UserRights[15] = true;
        CG().UserRights[16] = true;
        AdminForm library;
        library.show();
        QApplication::setActiveWindow(&library);
        QVERIFY(QTest::qWaitForWindowActive(&library));
        const int before = library.entries()->currentIndex();
        const size_t asked = sb.boxesSeen.size();
        QCOMPARE(test::combosTakingTheWheel(&library), QStringList());
        QCOMPARE(library.entries()->currentIndex(), before);
        QCOMPARE(sb.boxesSeen.size(), asked);
    }

    void passwordEditorClearsAfterAChange()
    {
        test::Sandbox sb;
        ResetCentralGlobals();
        sb.addUser("Pat", "old-pw", "D");
        G().CurrentUser = "Pat";
        MyUserForm f;
        f.field(0)->setText("old-pw");
        f.field(1)->setText("new-pw");
        f.field(2)->setText("new-pw");
        f.apply();
        QVERIFY(sb.lastBoxText().contains("successfully changed."));
        for (int i = 0; i < 3; ++i)
            QVERIFY(f.field(i)->text().isEmpty());
        QCOMPARE(CheckLogin(sb.path(test::kSystem), "Pat", "new-pw").status, LoginResult::Ok);
        // A wrong current password keeps the typed texts.
        f.field(0)->setText("nope");
        f.field(1)->setText("other-pw");
        f.field(2)->setText("other-pw");
        f.apply();
        QVERIFY(sb.lastBoxText().contains("is not recognized by the server."));
        QCOMPARE(f.field(1)->text(), QStringLiteral("other-pw"));
    }
};

QTEST_MAIN(TestCentralScreen)
#include "test_central_screen.moc"
