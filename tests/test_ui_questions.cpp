// The platform's question box: Enter gives the answer the question names (never Yes by
// default where the safe answer is No), Esc the safe one, the letters their button; and the
// framework's own questions, each asked with the answer its Enter gives.
#include "tests/support/testkit.h"
#include "test_ui_support.h"

#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/keptinput.h"
#include "framework/ui/tutorial.h"
#include "framework/ui/wallpaper.h"

#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace tarn;
using namespace tarn::test;

namespace {

// What askAndPress records from one real box: the answer the ask function returned (-1 until it
// returns), the box's sign and the caption of its default button as the box shows it, which may
// still carry the '&' of its mnemonic.
struct Seen {
    int answer = -1;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultCaption;
};

// Asks with the real box and presses key in it as the user does: on the widget that has the
// box's focus.
Seen askAndPress(const std::function<int()>& ask, int key)
{
    Seen seen;
    // The watcher is built before ask() runs because ask() blocks in the box's modal loop;
    // WhenModal's 10 ms look finds the box from inside that loop, records what it shows and
    // presses the key.
    const WhenModal<QMessageBox> press([&seen, key](QMessageBox* box) {
        seen.icon = box->icon();
        if (box->defaultButton())
            seen.defaultCaption = box->defaultButton()->text();
        // Enter presses the button that has the focus, so the key goes there; a box with no focus
        // widget gets the key itself.
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key(key));
        // A key that answers nothing leaves the box open: it is closed for the next case (after
        // the animated click of a letter key has answered).
        QTimer::singleShot(1500, box, [box] {
            if (box->isVisible())
                box->reject();
        });
    });
    // With an empty function only the watchdog matters: it hides a box still open after five
    // seconds and fails the case instead of leaving it waiting.
    ModalWatch watch([] {}, 4000);
    // ask() returns only after the box has closed, so by this line the watcher has already filled
    // seen.
    seen.answer = ask();
    return seen;
}

// Writes a 300×200 dark-green PNG into dir and returns its path; the file lasts only as long as
// dir, so the caller keeps dir alive while the picture is loaded.
QString picture(QTemporaryDir& dir)
{
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QString file = dir.filePath(QStringLiteral("wall.png"));
    img.save(file);
    return file;
}

// Gives the tutorial one topic, "Receipts" numbered 1, with one page whose picture 1_1.jpg is
// written into the sandbox's Tarnholt folder; the topic's name is what the delete question shows.
void addTopicWithPage(const Sandbox& box)
{
    box.exec(kTutorial, "INSERT INTO topicz (namez, numz) VALUES ('Receipts', 1)");
    box.exec(kTutorial, "INSERT INTO contentz (picz, numz, ordz) VALUES ('1_1.jpg', 1, 1)");
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(box.path("Tarnholt/1_1.jpg"), "JPG");
}

}  // namespace

class UiQuestionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { uiInit(); }

    void realBoxAnswersByItsDefault_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::addColumn<int>("enterAnswers");  // 1 Yes, 2 No
        QTest::addColumn<bool>("warning");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        const int enter = Qt::Key_Return;
        QTest::newRow("yes/no, No named: Enter answers No") << false << 2 << false << enter << 2;
        QTest::newRow("yes/no, Yes named: Enter answers Yes") << false << 1 << false << enter << 1;
        QTest::newRow("yes/no, warning sign, No named: Enter answers No") << false << 2 << true << enter << 2;
        QTest::newRow("yes/no, keypad Enter on No") << false << 2 << false << int(Qt::Key_Enter) << 2;
        // Esc answers No even where Yes is named: it gives the safe answer, not the default one.
        QTest::newRow("yes/no: Esc answers No") << false << 1 << false << int(Qt::Key_Escape) << 2;
        QTest::newRow("yes/no, No named: Y answers Yes") << false << 2 << false << int(Qt::Key_Y) << 1;
        QTest::newRow("yes/no, Yes named: N answers No") << false << 1 << false << int(Qt::Key_N) << 2;
        QTest::newRow("with cancel, No named: Enter answers No") << true << 2 << false << enter << 2;
        QTest::newRow("with cancel, Yes named: Enter answers Yes") << true << 1 << false << enter << 1;
        // With a Cancel button, Esc answers 3, Cancel, rather than No.
        QTest::newRow("with cancel: Esc answers Cancel") << true << 1 << false << int(Qt::Key_Escape) << 3;
        QTest::newRow("with cancel: N answers No") << true << 1 << false << int(Qt::Key_N) << 2;
    }
    void realBoxAnswersByItsDefault()
    {
        QFETCH(bool, withCancel);
        QFETCH(int, enterAnswers);
        QFETCH(bool, warning);
        QFETCH(int, key);
        QFETCH(int, answer);
        // Clears any script left by an earlier case, so the question reaches the real QMessageBox
        // instead of a scripted reply.
        boxes::ClearScript();
        // The data column is converted straight to boxes::Default, so its 1 and 2 must match
        // Default::Yes and Default::No.
        const auto preset = boxes::Default(enterAnswers);
        const Seen seen = askAndPress(
            [&] {
                if (withCancel)
                    return boxes::QuestionWithCancel(QStringLiteral("Proceed?"), preset);
                // Question returns a bool; true becomes 1 and false 2, so both kinds share the
                // answer column, e.g. key Y gives true and so 1.
                return boxes::Question(QStringLiteral("Proceed?"), preset, nullptr,
                                       warning ? boxes::Sign::Warning : boxes::Sign::Question)
                           ? 1
                           : 2;
            },
            key);
        QCOMPARE(seen.answer, answer);
        QCOMPARE(seen.icon, warning ? QMessageBox::Warning : QMessageBox::Question);
        // The '&' is removed before comparing, so "&Yes" and "Yes" match; the default caption
        // follows the named answer whatever key the row presses.
        QCOMPARE(QString(seen.defaultCaption).remove(QLatin1Char('&')),
                 enterAnswers == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
    }

    // What a test's script sees: the answer Enter gives, the sign, Cancel among the buttons.
    void scriptSeesTheDefault()
    {
        Sandbox box;
        // The scripted reply stands in for the user; the box is not shown, and its request is kept
        // in boxesSeen.
        box.answer(1);
        QVERIFY(boxes::Question(QStringLiteral("Remove?"), boxes::Default::No, nullptr, boxes::Sign::Warning));
        QCOMPARE(box.boxesSeen.back().kind, boxes::Request::Question);
        // Default::No is recorded as button 2, and Default::Yes below as button 1.
        QCOMPARE(box.boxesSeen.back().defaultButton, 2);
        QVERIFY(box.boxesSeen.back().warningSign);
        // A plain yes/no question records no button list, while a question with Cancel lists its
        // three captions with their '&'.
        QVERIFY(box.boxesSeen.back().buttons.isEmpty());
        // One answer() serves one question: the second QuestionWithCancel below gets no reply.
        box.answer(3);
        QCOMPARE(boxes::QuestionWithCancel(QStringLiteral("Which?"), boxes::Default::Yes), 3);
        QCOMPARE(box.boxesSeen.back().defaultButton, 1);
        QVERIFY(!box.boxesSeen.back().warningSign);
        QCOMPARE(box.boxesSeen.back().buttons, (QStringList{"&Yes", "&No", "&Cancel"}));
        QCOMPARE(boxes::QuestionWithCancel(QStringLiteral("Which?"), boxes::Default::Yes), 2);  // unanswered: No
    }

    // Every question of the framework's screens, driven to its box: the answer Enter gives.
    void questionsOfTheFramework_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("enterAnswers");
        QTest::newRow("tutorial: delete topic") << "delete"
                                                << "Do you really want to Delete...\n\nReceipts?" << 1;
        QTest::newRow("tutorial: paste page") << "paste"
                                              << "Do you want to Paste Clipboard Picture to Topic?" << 1;
        QTest::newRow("tutorial: remove page") << "remove"
                                               << "Do you really want to Remove Current Picture?" << 1;
        QTest::newRow("wallpaper: stretch") << "stretch"
                                            << "Set Wallpaper setting to STRETCH ON?" << 1;
    }
    void questionsOfTheFramework()
    {
        QFETCH(QString, screen);
        QFETCH(QString, question);
        QFETCH(int, enterAnswers);
        Sandbox box;
        // The stretch question comes from the wallpaper, which needs a picture named in the
        // settings and a window to cover; the other three come from the tutorial screen.
        if (screen == QLatin1String("stretch")) {
            QTemporaryDir dir;
            keys::WallpaperPath.set(picture(dir));
            QWidget window;
            window.resize(1000, 800);
            ui::Wallpaper wall(&window);
            QVERIFY(wall.load());
            wall.askStretch();
        } else {
            addTopicWithPage(box);
            G().CurrentUser = QStringLiteral("Melvadev");
            G().UserRights.PowerUser = true;
            G().TutorialNo = -1;
            ui::TutorForm f;
            f.show();
            // Topic 1 is the one addTopicWithPage inserted, so delete, paste and remove act on it.
            f.selectTopic(1);
            // "delete" clicks editor button 2, "paste" button 3, and the one screen left,
            // "remove", button 4.
            const int button = screen == QLatin1String("delete") ? 2 : screen == QLatin1String("paste") ? 3 : 4;
            f.editorButton(button)->click();
            // The form is closed after the click; what the click asked is already recorded in
            // boxesSeen.
            f.reject();
        }
        // A screen may show other boxes along the way, so the question is found by its kind and
        // the start of its text, not by its place in the list.
        const auto asked = std::find_if(box.boxesSeen.begin(), box.boxesSeen.end(), [&](const boxes::Request& r) {
            return r.kind == boxes::Request::Question && r.text.startsWith(question);
        });
        // If no such question was asked, the failure message shows the last box's text, to tell
        // what the screen asked instead.
        QVERIFY2(asked != box.boxesSeen.end(), qPrintable(box.lastBoxText()));
        QCOMPARE(asked->defaultButton, enterAnswers);
        QVERIFY(!asked->warningSign);
    }

    // A real box takes the activation while it is up. When it closes, the window that had it
    // takes it back, so that keys reach that window without a click (some window managers give
    // the activation to no window then).
    void realBoxGivesTheActivationBack_data()
    {
        QTest::addColumn<QString>("box");
        for (const char* b : {"warning", "question", "input", "message", "copy offer"})
            QTest::newRow(b) << b;
    }
    void realBoxGivesTheActivationBack()
    {
        QFETCH(QString, box);
        // Without a script each box is the real modal one, so the activation really moves to it.
        boxes::ClearScript();
        QWidget window;
        window.resize(400, 300);
        window.show();
        // The window must be active before the box opens; otherwise the final check would prove
        // nothing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        bool seen = false;
        // Catches any QDialog, QMessageBox included, and rejects it as soon as it is up; seen
        // proves that a real box opened.
        const WhenModal<QDialog> reject([&seen](QDialog* shown) {
            seen = true;
            shown->reject();
        });
        ModalWatch watch([] {}, 4000);
        const QString text = QStringLiteral("Sorry, the record was changed at another workstation.");
        if (box == QLatin1String("warning")) {
            boxes::Warning(text, &window);
        } else if (box == QLatin1String("question")) {
            boxes::Question(text, boxes::Default::No, &window);
        } else if (box == QLatin1String("input")) {
            QString answer = QStringLiteral("70");
            boxes::InputBox(text, answer, &window);
        } else if (box == QLatin1String("message")) {
            ui::ShowMessage(text);
        } else {
            ui::OfferKeptText(text, QStringLiteral("NORMAL CHEST."), &window);
        }
        QVERIFY(seen);
        // Polls for up to five seconds, because the activation comes back through the window
        // system after the box has closed.
        QTRY_VERIFY(window.isActiveWindow());
    }

    // An input box whose prompt is taller than the screen (a list of 60 tables) scrolls the
    // prompt: the box, its answer and its buttons stay on the screen; a short prompt does not.
    void tallPromptScrolls_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("sixty lines") << 60 << true;
        QTest::newRow("three lines") << 3 << false;
    }
    void tallPromptScrolls()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        // The prompt is "Table(s):", one line per table, a blank line and the question, so lines =
        // 60 makes it taller than the screen.
        QStringList prompt{QStringLiteral("Table(s):")};
        for (int i = 0; i < lines; ++i)
            prompt << QStringLiteral("  clinic_table_%1").arg(i);
        prompt << QString() << QStringLiteral("Enter SQL Query:");
        bool seen = false, scrolled = false, fits = false;
        // The box is measured from inside its own modal loop: any QScrollArea among its children
        // counts as scrolled, and its outer frame must fit the screen's available height.
        const WhenModal<QDialog> measure([&](QDialog* box) {
            seen = true;
            scrolled = box->findChild<QScrollArea*>() != nullptr;
            fits = box->frameGeometry().height() <= box->screen()->availableGeometry().height();
            box->reject();
        });
        ModalWatch watch([] {}, 4000);
        QString answer = QStringLiteral("select * from clinic_table_0");
        // The watcher rejects the box, so InputBox returns false.
        QVERIFY(!boxes::InputBox(prompt.join(QLatin1Char('\n')), answer, nullptr));
        QVERIFY(seen);
        QCOMPARE(scrolled, scrolls);
        // Both rows must fit: the short prompt without a scroll area, the long one because of it.
        QVERIFY(fits);
    }
};

QTEST_MAIN(UiQuestionsTest)
#include "test_ui_questions.moc"
