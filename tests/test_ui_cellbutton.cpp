// The grids' cell buttons: drawn where a cell carries one, pressed only by a click on the
// button itself, once for a double click; a button shown in the current cell only; a column of
// its own beside the view's delegate; a click on a button opens no cell editor.
#include "framework/ui/cellbuttondelegate.h"
#include "test_ui_support.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using namespace tarn;
using Button = ui::CellButtonDelegate::Button;

namespace {

// A three by three grid whose second column carries push buttons and third tick boxes.
struct Grid {
    QStandardItemModel model{3, 3};
    QTableView view;
    ui::CellButtonDelegate* buttons = nullptr;
    std::vector<QModelIndex> pressed;
    int doubleClicks = 0;
    explicit Grid(std::function<Button(const QModelIndex&)> buttonOf = {})
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(c == 2 ? QStringLiteral("Yes") : QStringLiteral("R%1C%2").arg(r).arg(c)));
        view.setModel(&model);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        if (!buttonOf)
            buttonOf = [](const QModelIndex& i) { return i.column() == 1 ? Button::Push : i.column() == 2 ? Button::Toggle : Button::None; };
        buttons = new ui::CellButtonDelegate(&view, std::move(buttonOf));
        QObject::connect(buttons, &ui::CellButtonDelegate::pressed, [this](const QModelIndex& i) { pressed.push_back(i); });
        QObject::connect(&view, &QTableView::doubleClicked, [this] { ++doubleClicks; });
        for (int c = 0; c < 3; ++c)
            view.setColumnWidth(c, 120);
        view.resize(460, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    QPoint onButton(const QModelIndex& i) const { return ui::CellButtonDelegate::ButtonRect(view.visualRect(i)).center(); }
    QPoint beside(const QModelIndex& i) const { return view.visualRect(i).topLeft() + QPoint(4, view.visualRect(i).height() / 2); }
    void press(const QPoint& at) { QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at); }
    void release(const QPoint& at) { QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at); }
    void doubleClick(const QPoint& at)
    {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &twice);
        release(at);
    }
};

}  // namespace

class CellButtonTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::uiInit(); }

    // A push button and a tick box are drawn inside their cells; a cell without one is plain.
    void drawnWhereACellCarriesOne()
    {
        Grid g;
        QVERIFY(!test::cellButtonDrawn(&g.view, g.model.index(0, 0)));
        QVERIFY(test::cellButtonDrawn(&g.view, g.model.index(0, 1)));
        QVERIFY(test::cellButtonDrawn(&g.view, g.model.index(1, 2)));
        QVERIFY(test::textBesideCellButton(&g.view, g.model.index(0, 1)));
        QCOMPARE(g.buttons->buttonOf(g.model.index(0, 1)), Button::Push);
        QCOMPARE(g.buttons->buttonOf(g.model.index(0, 0)), Button::None);
    }

    // Only a press and a release on the same button press it; the press makes its cell current
    // first, so the screen acts on the row clicked.
    void pressedOnlyOnTheButton_data()
    {
        QTest::addColumn<bool>("pressOnButton");
        QTest::addColumn<bool>("releaseOnButton");
        QTest::addColumn<int>("presses");
        QTest::newRow("click on the button") << true << true << 1;
        QTest::newRow("click beside it") << false << false << 0;
        QTest::newRow("pressed beside, released on it") << false << true << 0;
        QTest::newRow("pressed on it, released beside") << true << false << 0;
    }
    void pressedOnlyOnTheButton()
    {
        QFETCH(bool, pressOnButton);
        QFETCH(bool, releaseOnButton);
        QFETCH(int, presses);
        Grid g;
        const QModelIndex cell = g.model.index(2, 1);
        g.press(pressOnButton ? g.onButton(cell) : g.beside(cell));
        QCOMPARE(g.view.currentIndex(), cell);
        g.release(releaseOnButton ? g.onButton(cell) : g.beside(cell));
        QCOMPARE(int(g.pressed.size()), presses);
        if (presses)
            QCOMPARE(g.pressed.front(), cell);
    }

    // A double click on a button is one press and not the view's double click (a row's choice
    // in a chooser); elsewhere it is the view's double click and presses nothing.
    void doubleClickIsOnePress()
    {
        Grid g;
        g.doubleClick(g.onButton(g.model.index(1, 1)));
        QCOMPARE(int(g.pressed.size()), 1);
        QCOMPARE(g.doubleClicks, 0);
        g.doubleClick(g.beside(g.model.index(1, 1)));
        QCOMPARE(int(g.pressed.size()), 1);
        QCOMPARE(g.doubleClicks, 1);
    }

    // A button shown in the current cell only: the first click on another cell makes it current
    // and shows its button without pressing it, the next click on the button presses it.
    void buttonOfTheCurrentCell()
    {
        QTableView* view = nullptr;
        Grid g([&view](const QModelIndex& i) { return view && i.column() == 1 && i == view->currentIndex() ? Button::Push : Button::None; });
        view = &g.view;
        g.view.setCurrentIndex(g.model.index(0, 1));
        QVERIFY(test::cellButtonDrawn(&g.view, g.model.index(0, 1)));
        const QModelIndex other = g.model.index(2, 1);
        QVERIFY(!test::cellButtonDrawn(&g.view, other));
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.onButton(other));
        QCOMPARE(g.view.currentIndex(), other);
        QVERIFY(g.pressed.empty());
        QVERIFY(test::cellButtonDrawn(&g.view, other));
        QVERIFY(!test::cellButtonDrawn(&g.view, g.model.index(0, 1)));
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.onButton(other));
        QCOMPARE(int(g.pressed.size()), 1);
    }

    // A column of its own keeps the view's delegate for the others; a column whose delegate
    // another replaced shows no button and presses none there.
    void oneColumnBesideTheViewsDelegate()
    {
        QStandardItemModel model(2, 3);
        QTableView view;
        view.setModel(&model);
        QStyledItemDelegate own;
        view.setItemDelegate(&own);
        auto* buttons = new ui::CellButtonDelegate(&view, 2, [](const QModelIndex&) { return Button::Push; });
        int presses = 0;
        connect(buttons, &ui::CellButtonDelegate::pressed, [&presses] { ++presses; });
        view.resize(460, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.itemDelegate(), &own);
        QCOMPARE(buttons->buttonOf(model.index(0, 0)), Button::None);
        QVERIFY(!test::cellButtonDrawn(&view, model.index(0, 0)));
        QVERIFY(test::cellButtonDrawn(&view, model.index(0, 2)));
        test::clickCellButton(&view, model.index(0, 0));
        QCOMPARE(presses, 0);
        test::clickCellButton(&view, model.index(0, 2));
        QCOMPARE(presses, 1);
        QStyledItemDelegate other;
        view.setItemDelegateForColumn(2, &other);
        test::clickCellButton(&view, model.index(1, 2));
        QCOMPARE(presses, 1);
        view.setItemDelegateForColumn(2, nullptr);
    }

    // In a grid whose current cell opens its editor when clicked again, a click on the button
    // presses it and opens no editor; a click beside it opens the editor as before.
    void noEditorFromTheButton()
    {
        Grid g;
        g.view.setEditTriggers(QAbstractItemView::SelectedClicked);
        const QModelIndex cell = g.model.index(0, 1);
        g.view.setCurrentIndex(cell);
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.onButton(cell));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QCOMPARE(int(g.pressed.size()), 1);
        QVERIFY(!g.view.indexWidget(cell) && !g.view.findChild<QLineEdit*>());
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.beside(cell));
        QTRY_VERIFY(g.view.findChild<QLineEdit*>());
        QCOMPARE(int(g.pressed.size()), 1);
    }

    // A button whose action reloads the grid and moves it to another row (a list returning to
    // a renumbered document): the release that pressed it ends in the grid as it was, and the
    // highlight stays on the row the action made current, whichever row was clicked.
    void actionThatReloadsKeepsItsRow_data()
    {
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("alreadyCurrent");
        QTest::newRow("the current row's button") << 2 << true;
        QTest::newRow("another row's button") << 2 << false;
        QTest::newRow("the button of the row it returns to") << 0 << true;
    }
    void actionThatReloadsKeepsItsRow()
    {
        QFETCH(int, clicked);
        QFETCH(bool, alreadyCurrent);
        Grid g;
        g.view.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.view.setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(g.buttons, &ui::CellButtonDelegate::pressed, &g.view, [&g] {
            // The list read again, its rows in another order, and the row of the document.
            g.model.setRowCount(0);
            g.model.setRowCount(3);
            for (int r = 0; r < 3; ++r)
                g.model.setItem(r, 1, new QStandardItem(QStringLiteral("N%1").arg(r)));
            g.view.setCurrentIndex(g.model.index(0, 0));
        });
        g.view.setCurrentIndex(alreadyCurrent ? g.model.index(clicked, 1) : g.model.index(1, 0));
        QTest::mouseClick(g.view.viewport(), Qt::LeftButton, {}, g.onButton(g.model.index(clicked, 1)));
        QCOMPARE(int(g.pressed.size()), 1);
        QCOMPARE(g.view.currentIndex().row(), 0);
        const QModelIndexList highlighted = g.view.selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted.front().row(), 0);
    }

    // The width a column needs to show its text whole beside its button, asked for a text or
    // sized to the cells' contents.
    void widthBesideTheButton()
    {
        Grid g;
        const QString text = QStringLiteral("<Click Button>");
        g.model.item(0, 1)->setText(text);
        g.view.setColumnWidth(1, ui::CellButtonDelegate::WidthBeside(&g.view, text));
        QVERIFY(test::textBesideCellButton(&g.view, g.model.index(0, 1)));
        g.view.setColumnWidth(1, 10);
        g.view.resizeColumnToContents(1);
        QVERIFY(test::textBesideCellButton(&g.view, g.model.index(0, 1)));
    }
};

QTEST_MAIN(CellButtonTest)
#include "test_ui_cellbutton.moc"
