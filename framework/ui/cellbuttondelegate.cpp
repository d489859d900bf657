#include "framework/ui/cellbuttondelegate.h"

#include "framework/ui/popupform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTableView>
#include <algorithm>
#include <memory>

namespace tarn::ui {

CellButtonDelegate::CellButtonDelegate(QAbstractItemView* view, ButtonOf buttonOf)
    : WrappedTextDelegate(view), view_(view), buttonOf_(std::move(buttonOf))
{
    view_->setItemDelegate(this);
    view_->viewport()->installEventFilter(this);
}

CellButtonDelegate::CellButtonDelegate(QAbstractItemView* view, int column, ButtonOf buttonOf)
    : WrappedTextDelegate(view), view_(view), buttonOf_(std::move(buttonOf))
{
    view_->setItemDelegateForColumn(column, this);
    view_->viewport()->installEventFilter(this);
}

int CellButtonDelegate::LargestSide()
{
    return Px(450);
}

QRect CellButtonDelegate::ButtonRect(const QRect& cell, int tallest)
{
    const int side = std::max(0, std::min({cell.height() - 2, cell.width() / 2, tallest - 2, LargestSide()}));
    return {cell.right() - side - 1, cell.top() + (cell.height() - side) / 2, side, side};
}

QRect CellButtonDelegate::buttonIn(const QRect& cell) const
{
    const auto* table = qobject_cast<const QTableView*>(view_);
    return table ? ButtonRect(cell, table->verticalHeader()->defaultSectionSize()) : ButtonRect(cell);
}

int CellButtonDelegate::WidthBeside(const QTableView* grid, const QString& text)
{
    // The text's own margins on both sides, the button as tall as the row and the gap between.
    return grid->fontMetrics().horizontalAdvance(text) + grid->verticalHeader()->defaultSectionSize() +
           2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 4;
}

CellButtonDelegate::Button CellButtonDelegate::buttonOf(const QModelIndex& index) const
{
    if (!index.isValid() || view_->itemDelegateForIndex(index) != this)
        return Button::None;
    return buttonOf_(index);
}

void CellButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Button kind = buttonOf_(index);
    if (kind == Button::None) {
        WrappedTextDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect button = buttonIn(option.rect);
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The cell's background and focus across the whole cell, its text beside the button.
    const QString text = cell.text;
    cell.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    cell.text = text;
    cell.rect = textCell(option, index);
    cell.state &= ~QStyle::State_HasFocus;
    drawText(painter, cell);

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

QSize CellButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The text is measured in its room beside the button (textCell): wrapped text wraps there.
    QSize size = WrappedTextDelegate::sizeHint(option, index);
    if (buttonOf_(index) == Button::None)
        return size;
    // The button is as tall as a one-line row, with a gap before it (as WidthBeside counts).
    const auto* table = qobject_cast<const QTableView*>(view_);
    size.rwidth() += (table ? std::min(table->rowHeight(index.row()), table->verticalHeader()->defaultSectionSize())
                            : QStyledItemDelegate::sizeHint(option, index).height()) +
                     2;
    return size;
}

QRect CellButtonDelegate::textCell(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QRect cell = option.rect;
    if (buttonOf_(index) != Button::None)
        cell.setRight(buttonIn(option.rect).left() - 2);
    return cell;
}

QModelIndex CellButtonDelegate::buttonAt(const QPoint& pos) const
{
    const QModelIndex at = view_->indexAt(pos);
    if (buttonOf(at) == Button::None || !buttonIn(view_->visualRect(at)).contains(pos))
        return {};
    return at;
}

bool CellButtonDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != view_->viewport() || passing_)
        return QStyledItemDelegate::eventFilter(watched, event);
    const auto repaint = [this](const QModelIndex& at) {
        if (at.isValid())
            view_->viewport()->update(view_->visualRect(at));
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // The press goes on to the view, which makes the cell current before the button acts.
        auto* me = static_cast<QMouseEvent*>(event);
        const QModelIndex was = down_;
        down_ = me->button() == Qt::LeftButton ? buttonAt(me->position().toPoint()) : QModelIndex();
        repaint(was);
        repaint(down_);
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click is one press of the button, never two, and not the view's double
        // click (a row's choice) as well.
        auto* me = static_cast<QMouseEvent*>(event);
        const QModelIndex was = down_;
        down_ = QModelIndex();
        repaint(was);
        return me->button() == Qt::LeftButton && buttonAt(me->position().toPoint()).isValid();
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            break;
        const QPersistentModelIndex was = down_;
        down_ = QModelIndex();
        repaint(was);
        if (was.isValid() && buttonAt(me->position().toPoint()) == was) {
            // The grid ends its click first: what the button does may read the list again and
            // make another row current, and a release the grid took afterwards would put its
            // highlight on whatever row then lies under the pointer.
            const QPointer<QWidget> viewport = view_->viewport();
            {
                const QScopedValueRollback<bool> through(passing_, true);
                const std::unique_ptr<QEvent> release(me->clone());
                QCoreApplication::sendEvent(viewport, release.get());
            }
            if (!viewport.isNull())
                emit pressed(was);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // The viewport is no editor: the delegate's own editor handling stays out of it.
    return false;
}

bool CellButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease && buttonOf_(index) != Button::None &&
        buttonIn(option.rect).contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        return true;
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

}  // namespace tarn::ui
