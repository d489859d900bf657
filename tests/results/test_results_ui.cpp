// The result program's screens driven offscreen: the editor's search, refresh and the
// question for the other copy; an editor without any copy; the kind chooser; the main
// window's login into the editor and its quit and lock boxes.
#include "results_fixture.h"

#include "framework/settingkeys.h"
#include "results/core/search.h"
#include "results/ui/chatpanel.h"
#include "results/ui/mainform.h"
#include "results/ui/resoptform.h"
#include "results/ui/resultform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// Adds one user to the sandbox and logs in through Login, then sets the result kind. Every
// ResultForm built afterwards starts with a logged-in user and that kind. A failing QCOMPARE here
// returns from this helper only, so the calling test records the failure and carries on.
void loginState(test::ResultsSandbox& sb, int kind)
{
    sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, QStringLiteral("ANA REYES, RMT"));
    QCOMPARE(int(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
    RS().ResultKind = kind;
}

// Puts the number in the sequence box, gives the box the focus and presses Return on it. The
// search then runs through the form's own key handling rather than through a direct call.
void typeSeq(ResultForm& f, const QString& seq)
{
    f.seqBox()->setText(seq);
    f.seqBox()->setFocus();
    QTest::keyClick(f.seqBox(), Qt::Key_Return);
}

}  // namespace

// Each private slot is one test and each *_data slot feeds rows to the slot of the same name.
// Every test builds its own ResultsSandbox, so no database or setting carries over between rows.
class ResultsUiTest : public QObject {
    Q_OBJECT

private slots:
    void findAndRefresh()
    {
        // With no offline copy made, the form has only the local copy to use; the caption checks
        // below depend on that.
        test::ResultsSandbox sb;
        loginState(sb, KindLab);
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        // The exam ties sequence 41 to file 7 in 2026. That link lets the file box, later in this
        // test, turn 7 back into 41.
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        ResultForm f;
        // loaded() is already true before show(), so the form opens its copy while it is being
        // constructed.
        QVERIFY(f.loaded());
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.serverCaption(), QStringLiteral("#Using LOCAL Server#"));
        QVERIFY(f.recordText().startsWith(QStringLiteral("No record found in the latest LOCAL Database archive.")));
        typeSeq(f, QStringLiteral("41"));
        QVERIFY(f.recordShown());
        // The file number is not typed; it comes from the exam that sequence 41 found.
        QCOMPARE(f.fileBox()->text(), QStringLiteral("7"));
        QVERIFY(f.recordText().startsWith(QStringLiteral("Client: GARCIA, ANA (CRUZ)")));
        QCOMPARE(f.trayLabel(0), QStringLiteral("Update Information = F6"));
        // Action button 1 is enabled only while a record is shown; the steps below check that it
        // turns off again.
        QVERIFY(f.actionButton(1)->isEnabled());
        // Typing in a box drops the record at once; F9 puts both keys back to zero.
        f.seqBox()->setText(QStringLiteral("4"));
        // setText alone, with no key press, already drops the record. The form therefore reacts to
        // the text changing, not only to keystrokes.
        QVERIFY(!f.recordShown());
        QVERIFY(!f.actionButton(1)->isEnabled());
        QTest::keyClick(f.seqBox(), Qt::Key_F9);
        QCOMPARE(f.seqBox()->text(), QStringLiteral("0"));
        QCOMPARE(f.fileBox()->text(), QStringLiteral("0"));
        // Enter in the file box takes the file's latest sequence of the year.
        f.fileBox()->setText(QStringLiteral("7"));
        f.fileBox()->setFocus();
        QTest::keyClick(f.fileBox(), Qt::Key_Return);
        QCOMPARE(f.seqBox()->text(), QStringLiteral("41"));
        QVERIFY(f.recordShown());
        // None of these steps may raise a message box; a miss or a wrong copy would have shown up
        // here.
        QVERIFY(sb.boxesSeen.empty());
    }

    // The trays offer printing only for a record on display: at load no print button shows
    // (not even disabled), a found record shows those of its kind, F9 takes them away again.
    void printButtonsOnlyWithRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("offered");
        // The offered lists hold indices of printButton(0..3), as counted by the shown lambda.
        // Echo and ultrasound expect 0 and 3, x-ray expects 1 and 2.
        QTest::newRow("2D echo, nothing stored") << int(KindEcho) << QList<int>{0, 3};
        QTest::newRow("x-ray") << int(KindXray) << QList<int>{1, 2};
        QTest::newRow("ultrasound, nothing stored") << int(KindUltrasound) << QList<int>{0, 3};
    }
    void printButtonsOnlyWithRecord()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, offered);
        // The argument is 2 for the laboratory and 3 for the other kinds, as in loginOpensEditor's
        // rows. No row here is KindLab, so every row gets 3.
        test::ResultsSandbox sb(kind == KindLab ? 2 : 3);
        loginState(sb, kind);
        // ResultDbPath gives the full database path. Dropping as many leading characters as
        // server() has leaves the sandbox-relative form that addExam takes, like test::kLabRes.
        sb.addExam(tarn::ResultDbPath(kind).mid(sb.server().size()), 7, 41, 2026, QStringLiteral("EXAM"));
        ResultForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Visibility is tested, not isEnabled. A disabled but still visible button therefore
        // counts as offered, which the row expectations forbid at load. The form must already be
        // shown, or nothing would read as visible.
        auto shown = [&f] {
            QList<int> out;
            for (int i = 0; i < 4; ++i)
                if (f.printButton(i)->isVisible())
                    out << i;
            return out;
        };
        // At load no record is shown, so no print button of any kind may be visible.
        QCOMPARE(shown(), QList<int>{});
        typeSeq(f, QStringLiteral("41"));
        QVERIFY(f.recordShown());
        QCOMPARE(shown(), offered);
        // F9 goes to the sequence box, as in findAndRefresh, and must take away both the record
        // and its print buttons.
        QTest::keyClick(f.seqBox(), Qt::Key_F9);
        QVERIFY(!f.recordShown());
        QCOMPARE(shown(), QList<int>{});
    }

    // Missed on the offline copy: one question, Yes looks on the local copy and finds it there.
    void otherServer_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void otherServer()
    {
        QFETCH(bool, yes);
        test::ResultsSandbox sb;
        // With the offline copy made, the form opens on it. That explains the OFFLINE caption and
        // the unticked server box below.
        sb.makeOfflineCopy();
        loginState(sb, KindLab);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        ResultForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.serverCaption(), QStringLiteral("#Using OFFLINE Server#"));
        QVERIFY(!f.serverBox()->isChecked());
        // The reply is queued before the search so that the question raised inside typeSeq gets
        // it: 1 answers Yes, 2 answers No.
        sb.answer(yes ? 1 : 2);
        typeSeq(f, QStringLiteral("41"));
        // Exactly one box is raised, whatever the answer was, so neither reply leads to a second
        // question.
        QCOMPARE(int(sb.boxesSeen.size()), 1);
        QCOMPARE(sb.boxesSeen[0].kind, boxes::Request::Question);
        QVERIFY(sb.boxesSeen[0].text.contains(QStringLiteral("Sequence No. 41 not found in the OFFLINE Server.")));
        QCOMPARE(f.recordShown(), yes);
        // A ticked server box means the local copy, matching the LOCAL caption checked on the next
        // line.
        QCOMPARE(f.serverBox()->isChecked(), yes);
        QCOMPARE(f.serverCaption(), yes ? QStringLiteral("#Using LOCAL Server#") : QStringLiteral("#Using OFFLINE Server#"));
        // A miss on the local copy asks nothing more after the switch.
        typeSeq(f, QStringLiteral("99"));
        QCOMPARE(int(sb.boxesSeen.size()), yes ? 2 : 2);
    }

    // Ticking the local copy when only the offline one exists: it stays on offline and says so.
    void switchRefused()
    {
        test::ResultsSandbox sb;
        sb.makeOfflineCopy();
        loginState(sb, KindLab);
        // The local laboratory copy is removed after login but before the form exists. Only the
        // offline copy is left to open.
        sb.removeLocalLab();
        ResultForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // click() takes the same path as a user's click. The form turns the tick back off and
        // explains itself in a box.
        f.serverBox()->click();
        QVERIFY(!f.serverBox()->isChecked());
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Sorry, Local Server cannot be reached."));
        QCOMPARE(f.serverCaption(), QStringLiteral("#Using OFFLINE Server#"));
    }

    void unreadableDatabase()
    {
        test::ResultsSandbox sb;
        loginState(sb, KindLab);
        ResultForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The form has already opened on the intact file; only now is the file replaced. The
        // failure therefore comes from the search's read and not from loading.
        QFile db(sb.path(test::kLabRes));
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Truncate plus 4096 bytes of 'x' leaves the file present but holding no readable
        // database.
        db.write(QByteArray(4096, 'x'));
        db.close();
        typeSeq(f, QStringLiteral("41"));
        QVERIFY(!f.recordShown());
        QVERIFY(sb.lastBoxText().startsWith(QStringLiteral("The LOCAL result database could not be read.")));
    }

    void noCopyAtLoad()
    {
        test::ResultsSandbox sb;
        loginState(sb, KindLab);
        sb.removeLocalLab();
        // WorkDate is taken before construction to show that a failed load leaves this shared
        // setting as it was.
        const QDate before = RS().WorkDate;
        ResultForm f;
        // With neither copy present, construction itself fails and reports it in a box; show() is
        // never reached.
        QVERIFY(!f.loaded());
        QVERIFY(sb.lastBoxText().startsWith(QStringLiteral("MAIN Server Connection failure.")));
        QCOMPARE(RS().WorkDate, before);
    }

    void narrativeLayout_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("layout");
        QTest::newRow("x-ray") << int(KindXray) << 2;
        QTest::newRow("ultrasound") << int(KindUltrasound) << 1;
        QTest::newRow("2d echo") << int(KindEcho) << 1;
        QTest::newRow("ecg / ct") << int(KindCtEcg) << 2;
        QTest::newRow("mammogram") << int(KindMammogram) << 2;
    }
    void narrativeLayout()
    {
        QFETCH(int, kind);
        QFETCH(int, layout);
        test::ResultsSandbox sb(3);
        loginState(sb, kind);
        ResultForm f;
        QCOMPARE(f.layoutMode(), layout);
        // Action button 2 is hidden exactly in layout 2 and shown in layout 1.
        QCOMPARE(f.actionButton(2)->isHidden(), layout == 2);
    }

    void chooser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("kind");
        // The stored value is the option the chooser opens on. The confirmed kind follows the same
        // table as chooserDoubleClick: 0 gives 1, 1 gives 2, 3 gives 5, 4 gives 6. With nothing
        // stored, the first option is taken.
        QTest::newRow("first use, Enter") << "" << int(Qt::Key_Return) << 1;
        QTest::newRow("ultrasound kept, Enter") << "1" << int(Qt::Key_Return) << 2;
        QTest::newRow("any character confirms") << "4" << int(Qt::Key_A) << 6;
        QTest::newRow("Space confirms") << "3" << int(Qt::Key_Space) << 5;
        // A digit does not pick an option by its number: with option 1 stored, key 7 still
        // confirms kind 2.
        QTest::newRow("a digit confirms") << "1" << int(Qt::Key_7) << 2;
        // Esc writes kind 0 and still closes the chooser, as the later isVisible check requires in
        // every row.
        QTest::newRow("Esc") << "1" << int(Qt::Key_Escape) << 0;
    }
    void chooser()
    {
        QFETCH(QString, stored);
        QFETCH(int, key);
        QFETCH(int, kind);
        test::ResultsSandbox sb(3);
        // The setting is written only when the row has a value, so the first row meets the
        // chooser's own default.
        if (!stored.isEmpty())
            keys::ChooserOption.set(stored);
        // 99 is no kind any row expects, so each comparison proves the chooser wrote the kind,
        // Esc's 0 included.
        RS().ResultKind = 99;
        ResOptForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The key goes to whichever option holds the focus after showing, as a keyboard user's key
        // would.
        QTest::keyClick(f.focusWidget(), Qt::Key(key));
        QCOMPARE(RS().ResultKind, kind);
        QVERIFY(!f.isVisible());
    }

    // The focused option reads in yellow and the others in white, so a keyboard user sees
    // which option a key confirms; the colour follows the focus.
    void chooserShowsTheFocusedOption()
    {
        test::ResultsSandbox sb(3);
        keys::ChooserOption.set(QStringLiteral("1"));
        ResOptForm f;
        f.show();
        // The window is made active, not only exposed, because the test follows keyboard focus,
        // and Qt gives focus to widgets of the active window.
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // Checks all five options against their WindowText colour: yellow for the focused one,
        // white for each of the others.
        const auto yellowOnly = [&f](int focused) {
            for (int i = 0; i < 5; ++i) {
                const QColor want = i == focused ? QColor(Qt::yellow) : QColor(Qt::white);
                if (f.option(i)->palette().color(QPalette::WindowText) != want)
                    return false;
            }
            return true;
        };
        // The stored "1" makes option 1 the one focused at opening.
        QCOMPARE(f.focusWidget(), f.option(1));
        QVERIFY(yellowOnly(1));
        QTest::keyClick(f.option(1), Qt::Key_Down);
        QCOMPARE(f.focusWidget(), f.option(2));
        QVERIFY(yellowOnly(2));
        QTest::keyClick(f.option(2), Qt::Key_Up);
        // Two presses of Up take the focus from option 2 to option 0, one option per key.
        QTest::keyClick(f.option(1), Qt::Key_Up);
        QCOMPARE(f.focusWidget(), f.option(0));
        QVERIFY(yellowOnly(0));
        QVERIFY(f.isVisible());  // moving between the options confirms nothing
    }

    // A double-click on an option picks it and confirms it at once; the pick is kept for the
    // next opening.
    void chooserDoubleClick_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("kind");
        QTest::newRow("X-RAY") << 0 << 1;
        QTest::newRow("ULTRASOUND") << 1 << 2;
        QTest::newRow("ECG / CT-SCAN") << 3 << 5;
    }
    void chooserDoubleClick()
    {
        QFETCH(int, option);
        QFETCH(int, kind);
        test::ResultsSandbox sb(3);
        // The stored "2" differs from every row's option, so the final get() can only match if the
        // double click saved the pick.
        keys::ChooserOption.set(QStringLiteral("2"));
        RS().ResultKind = 99;
        ResOptForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QRadioButton* o = f.option(option);
        QTest::mouseClick(o, Qt::LeftButton);
        QTest::mouseDClick(o, Qt::LeftButton);
        QCOMPARE(RS().ResultKind, kind);
        QVERIFY(!f.isVisible());
        // The kept pick is the option index written as text, not the kind it maps to.
        QCOMPARE(keys::ChooserOption.get(), QString::number(option));
    }

    // Login by the panel goes straight into the editor of the program's area.
    void loginOpensEditor_data()
    {
        QTest::addColumn<int>("startArg");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("editorKind");
        QTest::newRow("laboratory") << 2 << 0 << int(KindLab);
        QTest::newRow("radiology, ultrasound chosen") << 3 << int(KindUltrasound) << int(KindUltrasound);
        // -1 is also the initial value of opened: the editor must never open when the hooked
        // chooser leaves the kind at 0.
        QTest::newRow("radiology, chooser cancelled") << 3 << 0 << -1;
    }
    void loginOpensEditor()
    {
        QFETCH(int, startArg);
        QFETCH(int, chosen);
        QFETCH(int, editorKind);
        test::ResultsSandbox sb(startArg);
        // The user is added directly rather than through loginState, because here the login has to
        // go through MainForm.
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"), {}, QStringLiteral("ANA REYES, RMT"));
        int opened = -1;
        Hooks().chooseKind = [&] { RS().ResultKind = chosen; };
        // Both hooks replace the real chooser and editor with lambdas that capture locals of this
        // test. Hooks() is reset at the end so that no later test calls into them.
        Hooks().openEditor = [&] { opened = RS().ResultKind; };
        MainForm m;
        QVERIFY(m.locked());
        m.userBox()->setText(QStringLiteral("medtech"));
        m.passwordBox()->setText(QStringLiteral("nope"));
        // The wrong password keeps the form locked and names the failure in a box. The same form
        // is then reused for the right password.
        m.login();
        QVERIFY(m.locked());
        QVERIFY(sb.lastBoxText().contains(QStringLiteral("is not recognized by the server.")));
        m.passwordBox()->setText(QStringLiteral("pw"));
        m.login();
        // The form unlocks even in the cancelled row, where no editor opens.
        QVERIFY(!m.locked());
        QCOMPARE(opened, editorKind);
        // Once login returns, the kind reads 0 in all three rows, whatever kind the editor was
        // opened with.
        QCOMPARE(RS().ResultKind, 0);
        QCOMPARE(m.userLine(), QStringLiteral("User: medtech (ANA REYES, RMT)"));
        QCOMPARE(m.titleLine(), QStringLiteral("Test Branch MAIN (MAIN Branch)  "));
        // A successful login clears the password box.
        QVERIFY(m.passwordBox()->text().isEmpty());
        Hooks() = MainHooks();
    }

    // Quit and lock: logged in, No locks and Cancel keeps the program; locked, No keeps it and
    // Esc closes it without starting the menu program.
    void quitAndLock_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("menuStarted");
        QTest::addColumn<bool>("lockedAfter");
        QTest::addColumn<bool>("menuThere");  // the workstation has its menu program
        QTest::newRow("logged in, yes") << true << 1 << true << true << false << true;
        QTest::newRow("logged in, no locks") << true << 2 << false << false << true << true;
        QTest::newRow("logged in, cancel") << true << 3 << false << false << false << true;
        QTest::newRow("locked, yes") << false << 1 << true << true << true << true;
        QTest::newRow("locked, no") << false << 2 << false << false << true << true;
        // Answer 3 is Cancel while logged in but acts as Esc while locked. It ends the program
        // there without starting the menu program.
        QTest::newRow("locked, Esc") << false << 3 << true << false << true << true;
        // Ends all the same, saying that no menu comes back.
        QTest::newRow("logged in, yes, no menu program") << true << 1 << true << false << false << false;
    }
    void quitAndLock()
    {
        QFETCH(bool, loggedIn);
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QFETCH(bool, menuStarted);
        QFETCH(bool, lockedAfter);
        QFETCH(bool, menuThere);
        test::ResultsSandbox sb;
        // This user has no full name; only name, password and the third value are given.
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("I"));
        if (!menuThere)
            QVERIFY(QFile::remove(sb.workstation() + QStringLiteral("tollgate")));
        QStringList started;
        bool ended = false;
        // The hooks replace the real effects. Login opens no editor, startProgram records the path
        // and reports success, and endProgram only sets a flag.
        Hooks().openEditor = [] {};
        Hooks().startProgram = [&](const QString& p) {
            started << p;
            return true;
        };
        Hooks().endProgram = [&] { ended = true; };
        MainForm m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        if (loggedIn) {
            m.userBox()->setText(QStringLiteral("medtech"));
            m.passwordBox()->setText(QStringLiteral("pw"));
            m.login();
            QVERIFY(!m.locked());
        }
        // The reply is queued before requestQuit so that the box raised inside it is answered at
        // once.
        sb.answer(answer);
        QCOMPARE(m.requestQuit(), ends);
        QCOMPARE(ended, ends);
        // In the no-menu row, startProgram is never called even though the hook would report
        // success. The form therefore gives up before calling it once the menu file is gone.
        QCOMPARE(started.size(), menuStarted ? 1 : 0);
        QCOMPARE(m.locked(), lockedAfter);
        // The failure box appears only when the program ends without its menu program; in every
        // other row the last box must say something else.
        QCOMPARE(sb.lastBoxText().startsWith(QStringLiteral("The menu program could not be started:\n") +
                                             sb.workstation() + QStringLiteral("tollgate")),
                 ends && !menuThere);
        // No while logged in locks the form and also clears the branch code and the user line.
        if (loggedIn && answer == 2) {
            QVERIFY(G().BranchCode.isEmpty());
            QVERIFY(m.userLine().isEmpty());
        }
        Hooks() = MainHooks();
    }

    // The search button ends before the option strip and shows its whole caption at the
    // default font, on whatever lines it needs; the caption follows the focused search box.
    // The option strip holds its boxes and a refresh button that shows its caption.
    void searchStripFits_data()
    {
        QTest::addColumn<int>("screenWidth");
        for (int w : {1024, 1280, 1366, 1920})
            QTest::newRow(qPrintable(QString::number(w))) << w;
    }
    void searchStripFits()
    {
        QFETCH(int, screenWidth);
        test::ResultsSandbox sb;
        loginState(sb, KindLab);
        ResultForm f;
        // The form takes nine tenths of the screen width and of 768. For 1024, for example,
        // integer maths gives 921 by 691.
        f.setFixedSize(screenWidth * 9 / 10, 768 * 9 / 10);
        QPushButton* b = f.searchButton();
        const QWidget* options = f.optionStrip();
        // The parts of the search strip that must not overlap; the labels with buddies are added
        // inside check.
        const QWidget* strip[] = {f.fileBox(), f.seqBox(), f.searchArrow(0), f.searchArrow(1), b};
        auto check = [&](const QString& caption) {
            QCOMPARE(f.searchCaption(), caption);
            // Broken onto lines, the caption loses only its spaces at the breaks.
            const bool broken = b->text().contains(QLatin1Char('\n'));
            // An unbroken caption must match exactly. A broken one, once its line breaks are
            // joined with spaces, must match the caption with its spaces collapsed, so " <--
            // Press..." loses its leading space.
            QCOMPARE(b->text().split(QLatin1Char('\n')).join(QLatin1Char(' ')), broken ? caption.simplified() : caption);
            QVERIFY2(b->geometry().right() < options->x(), qPrintable(QStringLiteral("%1 > %2").arg(b->geometry().right()).arg(options->x())));
            const QFontMetrics fm(b->font());
            const QStringList lines = b->text().split(QLatin1Char('\n'));
            for (const QString& line : lines)
                QVERIFY2(fm.horizontalAdvance(line) + 8 <= b->width(),
                         qPrintable(QStringLiteral("\"%1\" in %2 px").arg(line).arg(b->width())));
            QVERIFY(int(lines.size()) * fm.lineSpacing() + 4 <= b->height());
            // Nothing of the strip overlaps, its labels included.
            QList<const QWidget*> parts(std::begin(strip), std::end(strip));
            // Only direct children named "Label1" that have a buddy join the overlap check; labels
            // without a buddy are left out.
            for (QLabel* l : f.findChildren<QLabel*>(QStringLiteral("Label1"), Qt::FindDirectChildrenOnly))
                if (l->buddy())
                    parts << l;
            for (const QWidget* a : parts)
                for (const QWidget* c : parts)
                    QVERIFY2(a == c || !a->geometry().intersects(c->geometry()),
                             qPrintable(a->objectName() + QStringLiteral(" over ") + c->objectName()));
        };
        // Before show() no box holds the focus, so the caption is the general one, with its
        // leading space.
        check(QStringLiteral(" <-- Press Enter to Search Record"));
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        // After activation the sequence box holds the focus, so the caption speaks of the sequence
        // number.
        check(QStringLiteral("<-- Press Enter to Search Seq. No."));  // the sequence box has the focus
        f.fileBox()->setFocus();
        QApplication::processEvents();
        check(QStringLiteral("<-- Press Enter to Search File No."));
        f.seqBox()->setFocus();
        QApplication::processEvents();
        check(QStringLiteral("<-- Press Enter to Search Seq. No."));
        // Focus on the record text gives the fourth caption, asking the user to type rather than
        // press Enter.
        f.recordTextBox()->setFocus();
        QApplication::processEvents();
        check(QStringLiteral("<-- Type Here to Search Record"));
        // At the usual screen widths the caption stays on one line.
        if (screenWidth >= 1280)
            QVERIFY(!b->text().contains(QLatin1Char('\n')));

        // Only direct children of the option strip are checked, and hidden ones are skipped. Each
        // visible one must lie inside the strip and clear of the others.
        const QList<QWidget*> opts = options->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const QWidget* a : opts) {
            if (!a->isVisible())
                continue;
            QVERIFY2(options->rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (const QWidget* c : opts)
                QVERIFY2(a == c || !c->isVisible() || !a->geometry().intersects(c->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" over ") + c->objectName()));
        }
        // The refresh button is found by its object name. At any width its caption must fit with 8
        // px to spare.
        auto* refresh = options->findChild<QPushButton*>(QStringLiteral("RefButt"));
        QVERIFY2(refresh->fontMetrics().horizontalAdvance(refresh->text()) + 8 <= refresh->width(),
                 qPrintable(QStringLiteral("\"%1\" in %2 px").arg(refresh->text()).arg(refresh->width())));
        // The full caption is required only from 1366 up; narrower widths may shorten it but must
        // still fit it.
        if (screenWidth >= 1366)
            QCOMPARE(refresh->text(), QStringLiteral("Refresh Search = F9"));
        // The trays start below both strips.
        QVERIFY(f.actionButton(1)->parentWidget()->y() >= options->geometry().bottom());
    }

    // The chat panel only views: typing a message tells so, stores nothing, locks the input.
    void chatIsReadOnly()
    {
        test::ResultsSandbox sb;
        loginState(sb, KindLab);
        ResultForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        ChatPanel* chat = f.chatPanel();
        chat->open();
        QVERIFY(chat->isVisible());
        QCOMPARE(chat->model()->data(chat->model()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Vantoro Chat "));
        // The message count is taken before typing and compared after, to show that Return stored
        // nothing.
        const int rows = sb.value(test::kChat, QStringLiteral("SELECT count(*) FROM chatz")).toInt();
        chat->input()->setFocus();
        chat->input()->setText(QStringLiteral("hello"));
        QTest::keyClick(chat->input(), Qt::Key_Return);
        QCOMPARE(sb.lastBoxText(), QStringLiteral("Sorry, You can only VIEW messages during OFFLINE Mode."));
        // The typed text is cleared even though it was refused.
        QVERIFY(chat->input()->text().isEmpty());
        QVERIFY(chat->inputLocked());
        QCOMPARE(sb.value(test::kChat, QStringLiteral("SELECT count(*) FROM chatz")).toInt(), rows);
    }
};

// QTEST_MAIN builds the application and runs the slots in the order they are declared. The moc
// include is needed because this Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ResultsUiTest)
#include "test_results_ui.moc"
