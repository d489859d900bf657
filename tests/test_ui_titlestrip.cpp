// The main screens' title strip: paging the icon strip with its arrows (how far it moves,
// where it stops, which arrow shows), the arrows' hover and press colours, and the window
// buttons' hover colours and captions.
#include "framework/ui/popupform.h"
#include "framework/ui/titlestrip.h"
#include "framework/ui/widgets.h"

#include <QEnterEvent>
#include <QLabel>
#include <QtTest>
#include <numeric>

using namespace tarn;

namespace {

ui::ClickLabel* arrow(ui::IconStrip& s, int a)
{
    for (auto* l : s.findChildren<ui::ClickLabel*>(QStringLiteral("ARLab")))
        if (l->property("ctlIndex").toInt() == a)
            return l;
    return nullptr;
}

void hover(QWidget* w)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

}  // namespace

class TitleStripTest : public QObject {
    Q_OBJECT

private slots:
    void scrollStrip_data()
    {
        QTest::addColumn<int>("arrow");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("strip");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("right");
        // Panel 400 wide, steps of 57.
        QTest::newRow("strip narrower than the panel: left arrow hides, no move") << 0 << 0 << 250 << 0 << false << true;
        QTest::newRow("wide strip: one step left") << 0 << 0 << 1000 << -57 << true << true;
        QTest::newRow("one pixel still hidden: moves") << 0 << -599 << 1000 << -656 << true << true;
        QTest::newRow("end reached: left arrow hides") << 0 << -600 << 1000 << -600 << false << true;
        QTest::newRow("back one step") << 1 << -57 << 1000 << 0 << true << true;
        QTest::newRow("at the start: right arrow hides") << 1 << 0 << 1000 << 0 << true << false;
    }
    void scrollStrip()
    {
        QFETCH(int, arrow);
        QFETCH(int, offset);
        QFETCH(int, strip);
        QFETCH(int, expected);
        QFETCH(bool, left);
        QFETCH(bool, right);
        const ui::StripMove m = ui::ScrollStrip(arrow, offset, strip, 400, 57);
        QCOMPARE(m.offset, expected);
        QCOMPARE(m.leftArrow, left);
        QCOMPARE(m.rightArrow, right);
    }

    // The order of twelve places from a stored text: what it names first, the rest after in
    // their natural order; a damaged text never hides or doubles a place.
    void stripOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");
        const QList<int> natural{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("missing: natural order") << QString() << natural;
        QTest::newRow("full order") << QStringLiteral("110908070605040302010010")
                                    << QList<int>{11, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10};
        QTest::newRow("partial: the rest follow") << QStringLiteral("0908") << QList<int>{9, 8, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11};
        QTest::newRow("garbled pairs passed over") << QStringLiteral("x9090-07 ") << QList<int>{9, 7, 0, 1, 2, 3, 4, 5, 6, 8, 10, 11};
        QTest::newRow("places past the strip and repeats") << QStringLiteral("99120808100")
                                                           << QList<int>{8, 10, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11};
        QTest::newRow("not a number at all") << QStringLiteral("garbage!") << natural;
    }
    void stripOrder()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        const std::vector<int> got = ui::StripOrder(text, 12);
        QCOMPARE(QList<int>(got.begin(), got.end()), expected);
    }

    // Twelve icons in a panel that shows about four: the left arrow pages until the last icon
    // is in sight, then hides; the right arrow pages back to the start and hides there.
    void pagingTheStrip()
    {
        QWidget band;
        band.resize(1200, 80);
        std::vector<QIcon> icons(12);
        ui::IconStrip s(icons, QStringList(), &band);
        s.place(10, ui::Px(4 * 855));
        const std::vector<int> order{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        s.putMenuPictures(std::vector<bool>(12, true), order);
        QVERIFY(s.arrowShown(0));
        QVERIFY(!s.arrowShown(1));
        QVERIFY(s.iconGeometry(11).x() < s.iconGeometry(0).x());
        const int step = ui::Px(855);
        int presses = 0;
        while (s.arrowShown(0) && presses < 30) {
            QTest::mouseClick(arrow(s, 0), Qt::LeftButton);
            ++presses;
            QVERIFY(s.offset() <= 0);
            QVERIFY(s.arrowShown(1));
        }
        QVERIFY(!s.arrowShown(0));
        // The last icon of the order is within the panel once the arrow has given up.
        const int lastRight = s.iconGeometry(0).right() + s.offset();
        QVERIFY2(lastRight <= s.panelWidth(), qPrintable(QString::number(lastRight)));
        QVERIFY(-s.offset() >= s.stripWidth() - s.panelWidth());
        QVERIFY(-s.offset() < s.stripWidth() - s.panelWidth() + step);
        while (s.arrowShown(1) && presses < 60) {
            QTest::mouseClick(arrow(s, 1), Qt::LeftButton);
            ++presses;
        }
        QCOMPARE(s.offset(), 0);
        QVERIFY(s.arrowShown(0));
        // Showing the pictures again starts at the beginning.
        QTest::mouseClick(arrow(s, 0), Qt::LeftButton);
        QVERIFY(s.offset() < 0);
        s.putMenuPictures(std::vector<bool>(12, true), order);
        QCOMPARE(s.offset(), 0);
        QVERIFY(!s.arrowShown(1));
    }

    // Whatever room the band gives the strip, its panel ends between two key captions, so
    // that every caption in sight shows whole, before and after paging.
    void captionsWholeAtTheEdge_data()
    {
        QTest::addColumn<int>("room");
        // A key caption is an icon's step wide, the first one starting 7 pixels in.
        QTest::newRow("the edge through the fourth caption") << 7 + 3 * 57 + 28;
        QTest::newRow("the edge through the eighth caption's end") << 7 + 7 * 57 + 40;
        QTest::newRow("the edge between two captions") << 7 + 5 * 57;
    }
    void captionsWholeAtTheEdge()
    {
        QFETCH(int, room);
        QWidget band;
        band.resize(1200, 80);
        std::vector<QIcon> icons(12);
        QStringList keys;
        for (int i = 0; i < 12; ++i)
            keys << QStringLiteral("Ctrl-F%1").arg(i + 1);
        ui::IconStrip s(icons, keys, &band);
        s.place(10, room);
        std::vector<int> order(12);
        std::iota(order.begin(), order.end(), 0);
        s.putMenuPictures(std::vector<bool>(12, true), order);
        QVERIFY(s.panelWidth() <= room);
        auto* panel = s.findChild<QWidget*>(QStringLiteral("MenuPanel"));
        QVERIFY(panel);
        const auto cutCaptions = [&] {
            QStringList cut;
            for (QLabel* k : panel->findChildren<QLabel*>()) {
                if (k->isHidden())
                    continue;
                // The caption's letters, centred in its label.
                const QRect box(k->mapTo(panel, QPoint(0, 0)), k->size());
                const int textW = k->fontMetrics().horizontalAdvance(k->text());
                const QRect r(box.center().x() - textW / 2, box.y(), textW, box.height());
                const bool inSight = r.right() >= 0 && r.left() < s.panelWidth();
                if (inSight && (r.left() < 0 || r.right() >= s.panelWidth()))
                    cut << k->text();
            }
            return cut;
        };
        for (int page = 0; page < 14; ++page) {
            const QStringList cut = cutCaptions();
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
            if (!s.arrowShown(0))
                break;
            QTest::mouseClick(arrow(s, 0), Qt::LeftButton);
        }
    }

    // Arrows: green at rest, yellow under the mouse, red while pressed; rest again when the
    // strip's hover looks go back.
    void arrowColours()
    {
        QWidget band;
        std::vector<QIcon> icons(3);
        ui::IconStrip s(icons, QStringList(), &band);
        s.place(0, 400);
        s.putMenuPictures(std::vector<bool>(3, true), {0, 1, 2});
        QCOMPARE(s.arrowColor(0), ui::Bgr(0xFF00));
        hover(arrow(s, 0));
        QCOMPARE(s.arrowColor(0), ui::Bgr(0xFFFF));
        QTest::mousePress(arrow(s, 0), Qt::LeftButton);
        QCOMPARE(s.arrowColor(0), ui::Bgr(0xFF));
        s.putBackMenus();
        QCOMPARE(s.arrowColor(0), ui::Bgr(0xFF00));
    }

    // Each window button: its highlight under the mouse, the others at rest, its caption.
    void titleButtonHover_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("visionShown");
        QTest::addColumn<qint64>("highlight");
        QTest::addColumn<QString>("caption");
        QTest::newRow("quit") << int(ui::TitleButtons::Quit) << true << qint64(0xFF)
                              << QStringLiteral("Click to Quit this system = ESC...");
        QTest::newRow("minimise") << int(ui::TitleButtons::Minimise) << true << qint64(0xFFC0C0)
                                  << QStringLiteral("Click to Miminize the Main Window = Shift-F8...");
        QTest::newRow("menu") << int(ui::TitleButtons::Menu) << true << qint64(0x808000)
                              << QStringLiteral("Click to Display the InterActive Menu = F2...");
        QTest::newRow("vision shown") << int(ui::TitleButtons::Vision) << true << qint64(0xC000C0)
                                      << QStringLiteral("Click to Hide the Mission and Vision = Shift-F9...");
        QTest::newRow("vision hidden") << int(ui::TitleButtons::Vision) << false << qint64(0xC000C0)
                                       << QStringLiteral("Click to Display the Mission and Vision = Shift-F9...");
    }
    void titleButtonHover()
    {
        QFETCH(int, button);
        QFETCH(bool, visionShown);
        QFETCH(qint64, highlight);
        QFETCH(QString, caption);
        const qint64 rest[4] = {0xFF0000, 0x404000, 0x800080, 0xC0};
        ui::TitleButtons b(nullptr);
        b.setVisionShown(visionShown);
        QString said;
        connect(&b, &ui::TitleButtons::hovered, this, [&](const QString& c) { said = c; });
        const QList<ui::ClickLabel*> labels = b.findChildren<ui::ClickLabel*>();
        QCOMPARE(labels.size(), 4);
        // Another button first: moving on gives that one its resting colour back.
        hover(labels[(button + 1) % 4]);
        hover(labels[button]);
        QCOMPARE(said, caption);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(b.buttonColor(ui::TitleButtons::Button(i)), ui::Bgr(i == button ? highlight : rest[i]));
        b.resetLooks();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(b.buttonColor(ui::TitleButtons::Button(i)), ui::Bgr(rest[i]));
        int clicked = -1;
        connect(&b, &ui::TitleButtons::clicked, this, [&](int c) { clicked = c; });
        QTest::mouseClick(labels[button], Qt::LeftButton);
        QCOMPARE(clicked, button);
    }
};

QTEST_MAIN(TitleStripTest)
#include "test_ui_titlestrip.moc"
