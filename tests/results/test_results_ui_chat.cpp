// The result editor's chat panel as a user meets it: a click on another user's name starts an
// answer to them, the pointer over the panel hands the keyboard to the sequence box (over the
// input: to the input, but over its cover text to the sequence box), presses on the scroll
// track, the input's focus looks, the alert of a new message and the panel
// opening by itself for a message to this user.
#include "editor_fixture.h"
#include "results_fixture.h"

#include "framework/chat.h"
#include "framework/ui/popupform.h"
#include "results/ui/chatpanel.h"
#include "results/ui/resultform.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// A laboratory user's editor, shown and active, with the chat panel open.
struct ChatEditor : test::ResultsSandbox {
    ChatEditor()
    {
        addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("IJ"));
        if (Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind != LoginAnswer::Accepted)
            qFatal("no login");
        RS().ResultKind = KindLab;
    }
    void say(const QString& user, const QString& text, const QString& when = QStringLiteral("2026-03-14 08:00:00"))
    {
        exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES (?, ?, ?)"), {when, user, text});
    }
    ResultForm& open()
    {
        form = std::make_unique<ResultForm>();
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qFatal("no window");
        chat()->open();
        QApplication::processEvents();
        return *form;
    }
    ChatPanel* chat() const { return form->chatPanel(); }
    int rowOf(const QString& text) const
    {
        const auto* m = chat()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == text)
                return r;
        return -1;
    }
    std::unique_ptr<ResultForm> form;
};

}  // namespace

class ResultsUiChatTest : public QObject {
    Q_OBJECT

private slots:
    // Only the name line of another user's message answers: "@" + the name + " " replaces
    // what the input held.
    void nameClickAddresses_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("onName");
        QTest::addColumn<QString>("expected");
        const QString join = kChatMarker + QStringLiteral("JOINcashier joined the chatroom...");
        QTest::newRow("another user's name") << "cashier" << "Good morning" << true << "@cashier ";
        QTest::newRow("a name with a space") << "Ana Cruz" << "Good morning" << true << "@Ana Cruz ";
        QTest::newRow("another user's text") << "cashier" << "Good morning" << false << "draft";
        QTest::newRow("own name line (the time)") << "medtech" << "Good morning" << true << "draft";
        QTest::newRow("a join row's name") << "cashier" << join << true << "draft";
    }
    void nameClickAddresses()
    {
        QFETCH(QString, sender);
        QFETCH(QString, message);
        QFETCH(bool, onName);
        QFETCH(QString, expected);
        ChatEditor e;
        e.say(sender, message);
        e.open();
        int row = e.rowOf(message);
        for (int r = 0; message.startsWith(kChatMarker) && r < e.chat()->model()->rowCount(); ++r)
            if (e.chat()->model()->index(r, 0).data(ui::ChatBubbleModel::KindRole).toInt() == ChatBubble::Join)
                row = r;
        QVERIFY2(row >= 0, qPrintable(message));
        QListView* view = e.chat()->messages();
        view->scrollTo(view->model()->index(row, 0));
        const QRect name = e.chat()->nameRect(row);
        const QPoint at = onName ? name.center() : QPoint(name.left() + 8, name.bottom() + 14);
        QVERIFY(view->viewport()->rect().contains(at));
        e.chat()->input()->setText(QStringLiteral("draft"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(e.chat()->input()->text(), expected);
    }

    // Every name line stands inside the message area, the long one over a right-hand leave
    // bubble too.
    void nameLinesStayInsideTheArea()
    {
        ChatEditor e;
        e.say(QStringLiteral("cashier"), kChatMarker + QStringLiteral("QUITcashier left the chatroom..."));
        e.say(QStringLiteral("radiology-supervisor"), QStringLiteral("Hi"));
        e.say(QStringLiteral("medtech"), QStringLiteral("Noted"));
        e.open();
        const int width = e.chat()->messages()->viewport()->width();
        QVERIFY(e.chat()->model()->rowCount() >= 3);
        for (int r = 0; r < e.chat()->model()->rowCount(); ++r) {
            const QRect name = e.chat()->nameRect(r);
            QVERIFY2(name.left() >= 0 && name.right() < width,
                     qPrintable(e.chat()->model()->index(r, 0).data(ui::ChatBubbleModel::NameLineRole).toString()));
        }
    }

    // Over the panel the sequence box takes the keyboard, when it can; over the input the
    // input does; the online line leaves the focus alone.
    void pointerMovesFocus_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("searchEnabled");
        for (const char* w : {"messages", "status strip", "status caption", "input strip", "tutorial picture", "Send",
                              "scroll bar", "close button"})
            QTest::newRow(w) << w << "sequence box" << true;
        QTest::newRow("messages, search disabled") << "messages" << "input" << false;
        QTest::newRow("online line") << "online line" << "input" << true;
        // The empty input's caption is a disabled cover: over it the search takes the keyboard,
        // past it (or once the input holds text) the input does.
        QTest::newRow("input past its cover text") << "input" << "input" << true;
        QTest::newRow("input holding text") << "input holding text" << "input" << true;
        QTest::newRow("cover text") << "cover text" << "sequence box" << true;
        QTest::newRow("cover text, search disabled") << "cover text" << "input" << false;
    }
    void pointerMovesFocus()
    {
        QFETCH(QString, over);
        QFETCH(QString, focus);
        QFETCH(bool, searchEnabled);
        ChatEditor e;
        ResultForm& f = e.open();
        ChatPanel* chat = e.chat();
        QWidget* target = nullptr;
        if (over == QLatin1String("messages"))
            target = chat->messages()->viewport();
        else if (over == QLatin1String("status strip"))
            target = chat->statusStrip();
        else if (over == QLatin1String("status caption"))
            target = chat->statusLabel();
        else if (over == QLatin1String("input strip"))
            target = chat->inputStrip();
        else if (over == QLatin1String("tutorial picture"))
            target = chat->tutorialPicture();
        else if (over == QLatin1String("Send"))
            target = chat->sendButton();
        else if (over == QLatin1String("scroll bar"))
            target = chat->messages()->verticalScrollBar();
        else if (over == QLatin1String("close button"))
            target = chat->closeButton();
        else if (over == QLatin1String("online line"))
            target = chat->findChild<QLabel*>(QStringLiteral("ChatLab"));
        else
            target = chat->input();
        QVERIFY(target);
        QPoint at(3, 3);
        if (over == QLatin1String("input holding text"))
            chat->input()->setText(QStringLiteral("hi"));
        else if (over == QLatin1String("input"))
            at = QPoint(chat->coverRect().right() + 10, 3);
        else if (over == QLatin1String("cover text"))
            at = chat->coverRect().center();
        QVERIFY(target->rect().contains(at));
        f.setSearchControlsEnabled(searchEnabled);
        // Start where the move must take the focus away from.
        if (focus == QLatin1String("input") && over.startsWith(QLatin1String("input")))
            f.seqBox()->setFocus();
        else
            chat->input()->setFocus();
        QApplication::processEvents();
        test::MoveOver(target, at);
        QWidget* expected = focus == QLatin1String("input") ? static_cast<QWidget*>(chat->input()) : f.seqBox();
        QVERIFY2(QApplication::focusWidget() == expected,
                 qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")));
    }

    // The cover over the empty input is disabled: a click on it leaves the keyboard where it
    // was, a click past it or on the input holding text focuses the input. The cover spans
    // the caption whatever it reads and is gone while the input holds text.
    void coverTakesNoClick()
    {
        ChatEditor e;
        ResultForm& f = e.open();
        ChatPanel* chat = e.chat();
        QLineEdit* input = chat->input();
        const QRect cover = chat->coverRect();
        QVERIFY(cover.width() > input->fontMetrics().horizontalAdvance(QStringLiteral("Type Message Here")));
        QVERIFY(cover.right() + 10 < input->width());
        input->setPlaceholderText(QStringLiteral("Wait a second..."));
        QVERIFY(chat->coverRect().width() < cover.width());
        input->setPlaceholderText(QStringLiteral("Type Message Here"));
        struct Case {
            const char* typed;
            QPoint at;
            bool focusesInput;
        };
        for (const Case& c : {Case{"", cover.center(), false}, Case{"", QPoint(cover.right() + 10, cover.center().y()), true},
                              Case{"hi", cover.center(), true}}) {
            input->setText(QString::fromLatin1(c.typed));
            f.seqBox()->setFocus();
            QApplication::processEvents();
            QTest::mouseMove(input, c.at);
            QTest::mouseClick(input, Qt::LeftButton, {}, c.at);
            QCOMPARE(input->hasFocus(), c.focusesInput);
        }
        QCOMPARE(chat->coverRect(), QRect());
    }

    // A press on the track above or below the thumb moves it a twentieth of the track that
    // way and never past the ends; the track is grey while held and white again after. The
    // thumb still drags.
    void scrollTrackSteps()
    {
        ChatEditor e;
        for (int i = 0; i < 40; ++i)
            e.say(QStringLiteral("cashier"), QStringLiteral("Message %1").arg(i));
        e.open();
        auto* bar = dynamic_cast<ui::ChatScrollBar*>(e.chat()->messages()->verticalScrollBar());
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), bar->maximum());
        const QRect track = bar->part(QStyle::SC_ScrollBarGroove);
        const int step = bar->trackStep();
        QVERIFY(std::abs(step - track.height() / 20) <= 1);
        const QColor rest = bar->trackColour();
        QCOMPARE(rest, QColor(Qt::white));
        for (const QStyle::SubControl side : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage}) {
            const bool up = side == QStyle::SC_ScrollBarSubPage;
            const int end = up ? bar->minimum() : bar->maximum();
            int presses = 0;
            while (bar->value() != end) {
                QVERIFY2(++presses <= 25, "the thumb never reached the end");
                const int thumbBefore = bar->part(QStyle::SC_ScrollBarSlider).top();
                const int room = up ? thumbBefore - track.top() : track.bottom() - bar->part(QStyle::SC_ScrollBarSlider).bottom();
                const int valueBefore = bar->value();
                const QPoint at = bar->part(side).center();
                QTest::mousePress(bar, Qt::LeftButton, {}, at);
                QCOMPARE(bar->trackColour(), ui::Bgr(0xC8C8C8));
                QCOMPARE(bar->grab().toImage().pixelColor(up ? bar->part(QStyle::SC_ScrollBarAddPage).center()
                                                             : bar->part(QStyle::SC_ScrollBarSubPage).center()),
                         ui::Bgr(0xC8C8C8));
                QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
                QCOMPARE(bar->trackColour(), rest);
                const int moved = std::abs(bar->part(QStyle::SC_ScrollBarSlider).top() - thumbBefore);
                QVERIFY2(std::abs(moved - std::min(step, room)) <= 1,
                         qPrintable(QStringLiteral("moved %1 of %2 (room %3)").arg(moved).arg(step).arg(room)));
                QVERIFY(up ? bar->value() < valueBefore : bar->value() > valueBefore);
            }
            QVERIFY(presses >= 10);
            const QRect thumb = bar->part(QStyle::SC_ScrollBarSlider);
            QCOMPARE(up ? thumb.top() : thumb.bottom(), up ? track.top() : track.bottom());
        }
        QCOMPARE(bar->grab().toImage().pixelColor(bar->part(QStyle::SC_ScrollBarSubPage).center()), QColor(Qt::white));
        // Dragging the thumb up a quarter of the track.
        const QPoint grip = bar->part(QStyle::SC_ScrollBarSlider).center();
        const auto mouse = [bar](QEvent::Type t, QPoint at, Qt::MouseButtons held) {
            QMouseEvent ev(t, QPointF(at), bar->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(bar, &ev);
        };
        mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
        QCOMPARE(bar->trackColour(), rest);
        mouse(QEvent::MouseMove, grip - QPoint(0, track.height() / 4), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, grip - QPoint(0, track.height() / 4), Qt::NoButton);
        QVERIFY(std::abs(grip.y() - track.height() / 4 - bar->part(QStyle::SC_ScrollBarSlider).center().y()) <= 1);
        QVERIFY(bar->value() < bar->maximum());
    }

    // The input in focus takes the window colour and the caption invites to chat; leaving it
    // puts both back and drops a blank entry (a typed one stays).
    void inputFocusLooks()
    {
        ChatEditor e;
        ResultForm& f = e.open();
        ChatPanel* chat = e.chat();
        QLineEdit* input = chat->input();
        QCOMPARE(ui::BackColor(input), ui::Bgr(0xFFC0C0));
        input->setFocus();
        QApplication::processEvents();
        QCOMPARE(chat->statusText(), QStringLiteral("Chat, Tutorial, Queries, Suggestions, Etc.  "));
        QCOMPARE(ui::BackColor(chat->statusLabel()), ui::Bgr(0x8000));
        QCOMPARE(ui::BackColor(input), QApplication::palette().color(QPalette::Base));
        for (const auto& [typed, kept] : {std::pair{QStringLiteral("   "), QString()},
                                          std::pair{QStringLiteral(" hi "), QStringLiteral(" hi ")}}) {
            input->setFocus();
            QApplication::processEvents();
            input->setText(typed);
            f.seqBox()->setFocus();
            QApplication::processEvents();
            QCOMPARE(input->text(), kept);
            QCOMPARE(chat->statusText(), QStringLiteral("Chatroom currently not in focus.  "));
            QCOMPARE(ui::BackColor(chat->statusLabel()), ui::Bgr(0x404040));
            QCOMPARE(ui::BackColor(input), ui::Bgr(0xFFC0C0));
        }
    }

    // A new message read by a poll flashes the caption red and white until the user turns to
    // the input; typing stops it too.
    void newMessageAlert()
    {
        ChatEditor e;
        e.open();
        ChatPanel* chat = e.chat();
        QVERIFY(!chat->alerting());
        e.say(QStringLiteral("cashier"), QStringLiteral("Results for Garcia?"));
        chat->poll();
        QVERIFY(chat->alerting());
        QTRY_COMPARE(chat->statusText(), QStringLiteral("New message received...  "));
        const QColor first = ui::ForeColor(chat->statusLabel());
        QTRY_VERIFY(ui::ForeColor(chat->statusLabel()) != first);
        QVERIFY(first == ui::Bgr(0xFF) || first == QColor(Qt::white));
        chat->input()->setFocus();
        QApplication::processEvents();
        QVERIFY(!chat->alerting());

        e.say(QStringLiteral("cashier"), QStringLiteral("Still there?"));
        chat->poll();
        QVERIFY(chat->alerting());
        QTest::keyClicks(chat->input(), QStringLiteral("y"));
        QVERIFY(!chat->alerting());
        // An edit panel open: the tick reads nothing, the next one catches up.
        e.form->setEditPanelOpen(true);
        e.say(QStringLiteral("cashier"), QStringLiteral("Hello?"));
        chat->poll();
        QCOMPARE(e.rowOf(QStringLiteral("Hello?")), -1);
        e.form->setEditPanelOpen(false);
        chat->poll();
        QVERIFY(e.rowOf(QStringLiteral("Hello?")) > 0);
    }

    // A message to this user while the user has hidden the panel: it opens by itself with
    // the alert on, and a minimised editor comes back.
    void messageToUserOpensPanel()
    {
        ChatEditor e;
        ResultForm& f = e.open();
        ChatPanel* chat = e.chat();
        QSignalSpy opened(chat, &ChatPanel::shownByItself);
        chat->hideByUser();
        QCOMPARE(chat->pollTimer().interval(), 60000);
        f.showMinimized();
        e.say(QStringLiteral("cashier"), QStringLiteral("@medtech please check seq 41"));
        chat->poll();
        QCOMPARE(opened.count(), 1);
        QVERIFY(chat->isVisible());
        QVERIFY(chat->alerting());
        QCOMPARE(chat->pollTimer().interval(), 10000);
        QVERIFY(!f.isMinimized());
        QVERIFY(e.rowOf(QStringLiteral("@medtech please check seq 41")) > 0);
        // Another user's message to someone else leaves a hidden panel hidden.
        chat->hideByUser();
        e.say(QStringLiteral("cashier"), QStringLiteral("@medtechnologist hi"));
        chat->poll();
        QVERIFY(!chat->isVisible());
        QCOMPARE(opened.count(), 1);
    }
};

QTEST_MAIN(ResultsUiChatTest)
#include "test_results_ui_chat.moc"
