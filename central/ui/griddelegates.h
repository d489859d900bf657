#pragma once
// What a cell of the control module's grids is besides its text (the cells that carry a
// button are the shared ui::CellButtonDelegate's):
//  - NumberCellDelegate: a cell that holds a number takes, as it is typed, only the digits,
//    the comma and the point (Backspace and the editing keys work as ever); any other
//    character is dropped, a paste that holds one as well. The rate grid, the discounts, the
//    chart's Order and the sale entry editor's amounts all use it.

#include <QStyledItemDelegate>

namespace tarn::central {

class NumberCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tarn::central
