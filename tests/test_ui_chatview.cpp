// The shared chat view under both ways of drawing it (the name line held by the bubble or
// starting at the text): where a short chat stands, that every name line stays inside the
// area, and which click reports what.
#include "framework/ui/chatview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace tarn;

namespace {

ui::ChatLook LookOf(bool bubbleHoldsName)
{
    ui::ChatLook look;
    look.font = QApplication::font();
    look.nameFont = look.font;
    look.nameFont.setPointSizeF(look.font.pointSizeF() * 0.8);
    look.padding = QMargins(6, 4, 6, 4);
    look.bubbleHoldsName = bubbleHoldsName;
    look.frameMargin = QMargins(10, 5, 10, 5);
    return look;
}

ChatBubble Bubble(ChatBubble::Kind kind, const QString& text, const QString& name)
{
    ChatBubble b;
    b.kind = kind;
    b.text = text;
    b.nameLine = name;
    return b;
}

std::vector<ChatBubble> ShortChat()
{
    return {Bubble(ChatBubble::Header, QStringLiteral("Vantoro Chat v1.0"), QString()),
            Bubble(ChatBubble::Other, QStringLiteral("Good morning"), QStringLiteral("bert - 09:00:00 AM")),
            Bubble(ChatBubble::Leave, QStringLiteral("Goodbye..."), QStringLiteral("a-very-long-user-name left the chatroom...")),
            Bubble(ChatBubble::Other, QStringLiteral("<Click this Message to View Online Tutorial No. 7>"),
                   QStringLiteral("admin - 09:01:00 AM"))};
}

}  // namespace

class ChatViewTest : public QObject {
    Q_OBJECT

private slots:
    void looks_data()
    {
        QTest::addColumn<bool>("bubbleHoldsName");
        QTest::addColumn<bool>("fromBottom");
        QTest::newRow("name held by the bubble, from the bottom") << true << true;
        QTest::newRow("name at the text, from the top") << false << false;
    }

    // A short chat sits at the bottom or the top of the area as asked; a long one shows its
    // newest row at the bottom either way. Every name line stays inside the area.
    void looks()
    {
        QFETCH(bool, bubbleHoldsName);
        QFETCH(bool, fromBottom);
        ui::ChatView view(LookOf(bubbleHoldsName), nullptr);
        view.setStackFromBottom(fromBottom);
        view.resize(320, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setBubbles(ShortChat());
        view.scrollToNewest();
        const int last = int(ShortChat().size()) - 1;
        // Where a row stands in the view itself (the area above a short chat is no viewport).
        const auto inView = [&view](int row) {
            const QRect r = view.visualRect(view.bubbleModel()->index(row));
            return QRect(view.viewport()->mapTo(&view, r.topLeft()), r.size());
        };
        QTRY_COMPARE(inView(0).top() > 100, fromBottom);
        QVERIFY(view.viewport()->rect().contains(view.visualRect(view.bubbleModel()->index(last))));
        QCOMPARE(view.height() - inView(last).bottom() < 40, fromBottom);
        for (int r = 0; r <= last; ++r) {
            const QRect name = view.nameRect(r);
            QVERIFY2(name.left() >= 0 && name.right() < view.viewport()->width(), qPrintable(QString::number(r)));
        }

        std::vector<ChatBubble> many;
        for (int i = 0; i < 40; ++i)
            many.push_back(Bubble(ChatBubble::Other, QStringLiteral("Message %1").arg(i), QStringLiteral("bert - 09:00:00 AM")));
        view.setBubbles(many);
        view.scrollToNewest();
        QTRY_VERIFY(view.bar()->value() == view.bar()->maximum() && view.bar()->maximum() > 0);
        QTRY_VERIFY(view.height() - inView(39).bottom() < 40);
    }

    // A click on a name line reports its row, on a tutorial message its topic (and frames it
    // under the pointer), on any other message nothing.
    void clicks()
    {
        for (const bool holds : {true, false}) {
            ui::ChatView view(LookOf(holds), nullptr);
            view.resize(320, 600);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.setBubbles(ShortChat());
            QApplication::processEvents();
            QSignalSpy names(&view, &ui::ChatView::nameClicked);
            QSignalSpy topics(&view, &ui::ChatView::tutorialClicked);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.nameRect(1).center());
            QCOMPARE(names.count(), 1);
            QCOMPARE(names.at(0).at(0).toInt(), 1);
            const QRect plain = view.visualRect(view.bubbleModel()->index(1));
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(view.nameRect(1).left() + 4, plain.bottom() - 14));
            QCOMPARE(names.count(), 1);
            QCOMPARE(topics.count(), 0);
            const QRect tutor = view.visualRect(view.bubbleModel()->index(3));
            const QPoint onTutor(view.nameRect(3).left() + 8, tutor.bottom() - 14);
            QMouseEvent move(QEvent::MouseMove, onTutor, view.viewport()->mapToGlobal(onTutor), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(view.viewport(), &move);
            QCOMPARE(view.framedTutorial(), 3);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onTutor);
            QCOMPARE(topics.count(), 1);
            QCOMPARE(topics.at(0).at(0).toInt(), 7);
        }
    }
};

QTEST_MAIN(ChatViewTest)
#include "test_ui_chatview.moc"
