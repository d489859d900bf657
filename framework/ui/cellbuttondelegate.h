#pragma once
// CellButtonDelegate: the button a grid cell carries, drawn at the cell's right edge: a Yes/No
// cell's as a tick box in its state, any other as a "..." push button. Only a click on the
// button presses it (pressed and released on it); a click elsewhere on the cell only makes it
// current, so picking a row never presses anything (the screen's keys press the current
// cell's), and a double click on the button is one press, never the view's double click as
// well. Which cells carry which button is the screen's to say: a grid whose button shows only
// in the current cell asks for the current index in buttonOf. In a grid that wraps its long
// texts, the text wraps beside the button as in every other cell.

#include "framework/ui/wrappedtext.h"

#include <QPersistentModelIndex>
#include <functional>

class QAbstractItemView;
class QTableView;

namespace tarn::ui {

class CellButtonDelegate : public WrappedTextDelegate {
    Q_OBJECT
public:
    enum class Button { None, Push, Toggle };
    using ButtonOf = std::function<Button(const QModelIndex&)>;
    // Becomes the view's delegate; buttonOf tells which cells carry which button.
    CellButtonDelegate(QAbstractItemView* view, ButtonOf buttonOf);
    // Becomes the delegate of one column, the others keeping the view's own delegate.
    CellButtonDelegate(QAbstractItemView* view, int column, ButtonOf buttonOf);

    // Where the button of a cell drawn in `cell` lies: as tall as the row, but never taller
    // than `tallest` (a row grown for wrapped text keeps a one-line row's button), nor than
    // LargestSide().
    static QRect ButtonRect(const QRect& cell, int tallest = LargestSide());
    static int LargestSide();
    // How wide a column of the grid must be to show `text` whole beside its cells' button.
    static int WidthBeside(const QTableView* grid, const QString& text);

    // The button the cell shows: none where another delegate draws it.
    Button buttonOf(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A cell with a button is as wide as its text and the button beside it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // A click on the button of the cell (pressed and released on it).
    void pressed(const QModelIndex& index);

protected:
    // A cell's text stands left of its button.
    QRect textCell(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A click on a button opens no cell editor.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QModelIndex buttonAt(const QPoint& pos) const;
    // The button in a cell of this view: a table's as tall as its one-line rows at most.
    QRect buttonIn(const QRect& cell) const;

    QAbstractItemView* view_;
    ButtonOf buttonOf_;
    QPersistentModelIndex down_;  // the button held down
    bool passing_ = false;  // a release handed on to the grid
};

}  // namespace tarn::ui
