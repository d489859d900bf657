/*
 * Builds the default cell editor and, when it is a line edit, attaches a validator that refuses
 * any text not made only of digits, commas and points.
 */
#include "central/ui/griddelegates.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace tarn::central {

QWidget* NumberCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
    return w;
}

}  // namespace tarn::central
