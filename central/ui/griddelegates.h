#pragma once
// What a cell of the control module's grids is besides its text:
//  - NumberCellDelegate: a cell that holds a number takes, as it is typed, only the digits,
//    the comma and the point (Backspace and the editing keys work as ever); any other
//    character is dropped, a paste that holds one as well. The rate grid, the discounts, the
//    chart's Order and the sale entry editor's amounts all use it.
//  - CellButtonDelegate: a cell that carries a button shows it at its right edge, a Yes/No
//    cell as a tick box in its state, any other as a "..." button. Only a click on the
//    button presses it; a click elsewhere on the cell only makes it current, so picking a
//    row never presses anything (the screen's Space or Insert presses the current cell's).

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>

class QAbstractItemView;

namespace tarn::central {

class NumberCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CellButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Button { None, Push, Toggle };
    // Becomes the view's delegate; buttonOf tells which cells carry which button.
    CellButtonDelegate(QAbstractItemView* view, std::function<Button(const QModelIndex&)> buttonOf);

    // Where the button of a cell drawn in `cell` lies.
    static QRect ButtonRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    // A click on the button of the cell (pressed and released on it).
    void pressed(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QModelIndex buttonAt(const QPoint& pos) const;

    QAbstractItemView* view_;
    std::function<Button(const QModelIndex&)> buttonOf_;
    QPersistentModelIndex down_;  // the button held down
};

}  // namespace tarn::central
