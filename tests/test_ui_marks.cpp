// Ticks and option dots read at a glance: every check box, option, item view tick and grid tick
// button of the programs draws its mark in a colour that stands out from the box it is drawn
// in, whatever colour the screen gave the box's caption, and a disabled box that is ticked still
// reads as ticked. Measured on the drawn pixels: what a tick changes in the picture of the box.
#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/popupform.h"
#include "test_ui_support.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace tarn;

namespace {

double luminance(QRgb c)
{
    const auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixels of `area` where the mark changed the picture by at least `ratio` of contrast.
int markPixels(const QImage& off, const QImage& on, const QRect& area, double ratio)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(off.pixel(x, y), on.pixel(x, y)) >= ratio)
                ++n;
    return n;
}

// A control that can be drawn ticked and unticked, and the part of its picture the mark is in.
struct Marked {
    std::unique_ptr<QWidget> widget;
    std::function<void(bool)> tick;
    std::function<QRect()> area;
};

Marked checkBox(const QColor& back, const QColor& caption, bool enabled)
{
    auto* b = new QCheckBox(QStringLiteral("Administrator Access"));
    ui::SetColors(b, back, caption);
    b->setEnabled(enabled);
    return {std::unique_ptr<QWidget>(b), [b](bool on) { b->setChecked(on); }, [b] { return b->rect(); }};
}

Marked option(const QColor& back, const QColor& caption, bool enabled)
{
    auto* b = new QRadioButton(QStringLiteral("Supplier"));
    ui::SetColors(b, {}, caption);
    if (back.isValid()) {
        // A form that fills its options with its own colour, as the kind chooser does.
        QPalette pal = b->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Window, back);
        b->setPalette(pal);
        b->setAutoFillBackground(true);
    }
    b->setEnabled(enabled);
    return {std::unique_ptr<QWidget>(b), [b](bool on) { b->setChecked(on); }, [b] { return b->rect(); }};
}

// A grid whose one cell carries a tick: the model's check state, or the grids' tick button.
struct TickGrid : QTableView {
    QStandardItemModel model{1, 1};
};

Marked itemTick(const QColor& text, bool enabled)
{
    auto* g = new TickGrid;
    auto* item = new QStandardItem(QStringLiteral("CBC"));
    item->setCheckable(true);
    item->setForeground(text);
    g->model.setItem(0, 0, item);
    g->setModel(&g->model);
    g->setColumnWidth(0, 160);
    g->setEnabled(enabled);
    return {std::unique_ptr<QWidget>(g),
            [item](bool on) { item->setCheckState(on ? Qt::Checked : Qt::Unchecked); },
            [g] { return g->visualRect(g->model.index(0, 0)).translated(g->viewport()->pos()); }};
}

Marked tickButton(const QColor& text, bool enabled)
{
    auto* g = new TickGrid;
    g->model.setItem(0, 0, new QStandardItem(QStringLiteral("No")));
    g->setModel(&g->model);
    g->setColumnWidth(0, 160);
    QPalette pal = g->palette();
    pal.setColor(QPalette::Text, text);
    g->setPalette(pal);
    g->setEnabled(enabled);
    new ui::CellButtonDelegate(g, [](const QModelIndex&) { return ui::CellButtonDelegate::Button::Toggle; });
    return {std::unique_ptr<QWidget>(g),
            [g](bool on) { g->model.item(0, 0)->setText(on ? QStringLiteral("Yes") : QStringLiteral("No")); },
            // The button alone: the cell's caption beside it changes with the tick too.
            [g] {
                return ui::CellButtonDelegate::ButtonRect(g->visualRect(g->model.index(0, 0)))
                    .translated(g->viewport()->pos());
            }};
}

}  // namespace

class MarksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }

    void marksStandOut_data()
    {
        QTest::addColumn<int>("kind");  // 0 check box, 1 option, 2 item view tick, 3 grid tick button
        QTest::addColumn<QColor>("back");  // the box's own fill (invalid: the programs' white)
        QTest::addColumn<QColor>("caption");  // the colour the screen gives the caption or the text
        QTest::addColumn<bool>("enabled");
        const QColor none;
        // User administration: white captions on the form's colour, the boxes white.
        QTest::newRow("check box, white caption") << 0 << none << QColor(Qt::white) << true;
        QTest::newRow("check box, white caption, read-only") << 0 << none << QColor(Qt::white) << false;
        QTest::newRow("check box, black caption") << 0 << none << QColor(Qt::black) << true;
        QTest::newRow("check box, yellow caption") << 0 << none << QColor(Qt::yellow) << true;
        QTest::newRow("check box on a dark panel's colour") << 0 << QColor(0, 0, 0x80) << QColor(Qt::white) << true;
        QTest::newRow("option on a dark panel's colour") << 1 << QColor(0, 0, 0x80) << QColor(Qt::white) << true;
        QTest::newRow("option, white caption") << 1 << none << QColor(Qt::white) << true;
        QTest::newRow("option, white caption, read-only") << 1 << none << QColor(Qt::white) << false;
        QTest::newRow("option, black caption") << 1 << none << QColor(Qt::black) << true;
        QTest::newRow("item view tick, white text") << 2 << none << QColor(Qt::white) << true;
        QTest::newRow("item view tick, read-only") << 2 << none << QColor(Qt::white) << false;
        QTest::newRow("grid tick button, white text") << 3 << none << QColor(Qt::white) << true;
        QTest::newRow("grid tick button, read-only") << 3 << none << QColor(Qt::black) << false;
    }
    void marksStandOut()
    {
        QFETCH(int, kind);
        QFETCH(QColor, back);
        QFETCH(QColor, caption);
        QFETCH(bool, enabled);
        Marked m = kind == 0   ? checkBox(back, caption, enabled)
                   : kind == 1 ? option(back, caption, enabled)
                   : kind == 2 ? itemTick(caption, enabled)
                               : tickButton(caption, enabled);
        m.widget->resize(m.widget->sizeHint().expandedTo(QSize(200, 40)));
        m.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.widget.get()));
        m.tick(false);
        const QImage off = m.widget->grab().toImage();
        m.tick(true);
        const QImage on = m.widget->grab().toImage();
        QCOMPARE(on.size(), off.size());
        const QRect area = m.area() & QRect(QPoint(0, 0), on.size() / on.devicePixelRatio());
        QVERIFY(!area.isEmpty());
        // A mark of at least 4 x 4 pixels' worth (a speck of a dot is not read at a glance) that
        // stands out as text must from its background: at least 7:1 when the box can be used,
        // 4.5:1 when it is shown read-only.
        const double ratio = enabled ? 7.0 : 4.5;
        const int strong = markPixels(off, on, area, ratio);
        QVERIFY2(strong >= 16, qPrintable(QStringLiteral("%1 pixels of the mark reach %2:1 against the box")
                                              .arg(strong)
                                              .arg(ratio)));
    }
};

QTEST_MAIN(MarksTest)
#include "test_ui_marks.moc"
