#include "central/ui/griddelegates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace tarn::central {

QWidget* NumberCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
    return w;
}

CellButtonDelegate::CellButtonDelegate(QAbstractItemView* view, std::function<Button(const QModelIndex&)> buttonOf)
    : QStyledItemDelegate(view), view_(view), buttonOf_(std::move(buttonOf))
{
    view_->setItemDelegate(this);
    view_->viewport()->installEventFilter(this);
}

QRect CellButtonDelegate::ButtonRect(const QRect& cell)
{
    const int side = std::max(0, std::min(cell.height() - 2, cell.width() / 2));
    return {cell.right() - side - 1, cell.top() + (cell.height() - side) / 2, side, side};
}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Button kind = buttonOf_(index);
    if (kind == Button::None) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect button = ButtonRect(option.rect);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The cell's background and focus across the whole cell, its text beside the button.
    const QString text = cell.text;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    cell.text = text;
    cell.rect.setRight(button.left() - 2);
    cell.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton b;
    b.palette = option.palette;
    b.fontMetrics = option.fontMetrics;
    b.direction = option.direction;
    b.state = option.state & QStyle::State_Enabled;
    const bool down = down_.isValid() && down_ == index;
    if (kind == Button::Toggle) {
        const bool on = text.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        b.state |= on ? QStyle::State_On : QStyle::State_Off;
        if (down)
            b.state |= QStyle::State_Sunken;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &b, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &b, widget);
        b.rect = QRect(0, 0, std::min(w, button.width()), std::min(h, button.height()));
        b.rect.moveCenter(button.center());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, painter, widget);
    } else {
        b.rect = button;
        b.text = QStringLiteral("...");
        b.state |= down ? QStyle::State_Sunken : QStyle::State_Raised;
        style->drawControl(QStyle::CE_PushButton, &b, painter, widget);
    }
}

QModelIndex CellButtonDelegate::buttonAt(const QPoint& pos) const
{
    const QModelIndex at = view_->indexAt(pos);
    if (!at.isValid() || buttonOf_(at) == Button::None || !ButtonRect(view_->visualRect(at)).contains(pos))
        return {};
    return at;
}

bool CellButtonDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_->viewport())
        return QStyledItemDelegate::eventFilter(watched, event);
    const auto repaint = [this](const QModelIndex& at) {
        if (at.isValid())
            view_->viewport()->update(view_->visualRect(at));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A double click is one press of the button, never two.
        auto* me = static_cast<QMouseEvent*>(event);
        const QModelIndex was = down_;
        down_ = event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton ? buttonAt(me->position().toPoint())
                                                                                            : QModelIndex();
        repaint(was);
        repaint(down_);
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        const QPersistentModelIndex was = down_;
        down_ = QModelIndex();
        repaint(was);
        if (was.isValid() && buttonAt(me->position().toPoint()) == was)
            emit pressed(was);
        break;
    }
    default:
        break;
    }
    // The viewport is no editor: the delegate's own editor handling stays out of it.
    return false;
}

}  // namespace tarn::central
