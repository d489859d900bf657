/*
 * Shows chat messages as a scrolling list. ChatBubbleModel holds the bubbles as rows,
 * BubbleDelegate places and draws each row from the view's ChatLook, and ChatView joins both with
 * ChatScrollBar in one list view. BubbleDelegate::place is the single layout routine: sizeHint,
 * paint and the view's hit tests for tutorial frames and name lines all call it, so they always
 * agree on where each part stands. The delegate's framed row is state shared with the view: the
 * view sets it as the pointer moves and clears it when new bubbles arrive. Scrolling is per pixel,
 * with its own track step and wheel step.
 */
#include "chatview.h"

#include "framework/helpers.h"
#include "framework/ui/popupform.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>

namespace tarn::ui {

namespace {

// Colours and side of one bubble kind; right puts the bubble against the area's right edge,
// otherwise against its left.
struct KindLook {
    QColor fill;
    QColor text;
    bool right;
};

KindLook lookOf(int kind)
{
    // DaySeparator, Join, Leave and Own sit on the right; Header and every kind not listed fall to
    // the default, on the left.
    switch (kind) {
    case ChatBubble::Header:
        return {Bgr(0xFF), Qt::white, false};
    case ChatBubble::DaySeparator:
        return {Bgr(0x80FF), Qt::white, true};
    case ChatBubble::Join:
        return {Bgr(0xFF00), Qt::black, true};
    case ChatBubble::Leave:
        return {Bgr(0xFF), Qt::black, true};
    case ChatBubble::Own:
        return {Bgr(0xEE7D33), Qt::white, true};
    default:
        return {Bgr(0xE1D5D0), Qt::black, false};
    }
}

}  // namespace

// ---- model --------------------------------------------------------------------------------

void ChatBubbleModel::setBubbles(const std::vector<ChatBubble>& bubbles)
{
    // A full reset, so the view drops its row sizes and asks sizeHint again for every row.
    beginResetModel();
    bubbles_ = bubbles;
    // The chat rows come from other programs, uncleaned: an override would draw a message
    // or a name backwards.
    for (ChatBubble& b : bubbles_) {
        b.text = WithoutReorderControls(b.text);
        b.nameLine = WithoutReorderControls(b.nameLine);
    }
    endResetModel();
}

int ChatBubbleModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(bubbles_.size());
}

QVariant ChatBubbleModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index from before a reset that now points past the end.
    if (!index.isValid() || index.row() >= int(bubbles_.size()))
        return {};
    const ChatBubble& b = bubbles_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return b.text;
    case NameLineRole:
        return b.nameLine;
    case KindRole:
        return int(b.kind);
    default:
        return {};
    }
}

// ---- scroll bar ---------------------------------------------------------------------------

QRect ChatScrollBar::part(QStyle::SubControl control) const
{
    // The options are rebuilt on each call, so the rectangle follows the bar's current value,
    // range and size.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, this);
}

QColor ChatScrollBar::trackColour() const
{
    // The usual grey of a scroll bar while held; the area's colour at rest.
    return trackPressed_ ? Bgr(0xC8C8C8) : palette().color(QPalette::Base);
}

int ChatScrollBar::trackStep() const
{
    // Five percent of the groove, rounded: a 300-pixel groove gives a 15-pixel step.
    return qRound(part(QStyle::SC_ScrollBarGroove).height() * 0.05);
}

void ChatScrollBar::mousePressEvent(QMouseEvent* e)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QStyle::SubControl hit = style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, e->position().toPoint(), this);
    // Only a left press on the track above or below the thumb is handled here; the thumb, the
    // arrows and other buttons keep the default behaviour.
    if (e->button() != Qt::LeftButton || (hit != QStyle::SC_ScrollBarSubPage && hit != QStyle::SC_ScrollBarAddPage)) {
        QScrollBar::mousePressEvent(e);
        return;
    }
    e->accept();
    // Set before the span check, so the track shows as held even when there is nothing to scroll.
    trackPressed_ = true;
    update();
    // Pixels the thumb can travel; the value is moved in that pixel space and converted back.
    const int span = part(QStyle::SC_ScrollBarGroove).height() - part(QStyle::SC_ScrollBarSlider).height();
    if (span <= 0 || maximum() <= minimum())
        return;
    const int at = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span);
    // Example: range 0 to 1000, span 200, value 500 puts the thumb at 100; a press below with a
    // 15-pixel step moves it to 115, giving value 575. Clamping to 0..span keeps the thumb at the
    // ends.
    const int to = std::clamp(at + (hit == QStyle::SC_ScrollBarAddPage ? trackStep() : -trackStep()), 0, span);
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), to, span));
}

void ChatScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    // The base class never got the press that started a track hold, so the matching release is
    // kept from it as well.
    if (trackPressed_) {
        trackPressed_ = false;
        update();
        e->accept();
        return;
    }
    QScrollBar::mouseReleaseEvent(e);
}

void ChatScrollBar::paintEvent(QPaintEvent* e)
{
    QScrollBar::paintEvent(e);
    // The track's two parts, above and below the thumb, in the track's own colour; the thumb
    // again on top in grey, since the style's own would not show on white.
    QPainter p(this);
    // Painted over the style's own bar after it has drawn.
    for (const QStyle::SubControl c : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage})
        p.fillRect(part(c), trackColour());
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // Only the thumb is drawn in this second pass, so the freshly filled track stays as it is.
    opt.subControls = QStyle::SC_ScrollBarSlider;
    if (isSliderDown()) {
        opt.activeSubControls = QStyle::SC_ScrollBarSlider;
        opt.state |= QStyle::State_Sunken;
    }
    opt.palette.setColor(QPalette::Button, Bgr(0xA0A0A0));
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
}

// ---- delegate -----------------------------------------------------------------------------

BubbleDelegate::BubbleDelegate(const ChatLook& look, QListView* view) : QStyledItemDelegate(view), look_(look), view_(view)
{
}

BubblePlace BubbleDelegate::place(const QRect& row, const QModelIndex& index) const
{
    // The row's text colour and side come from its kind; everything else comes from look_.
    const KindLook kind = lookOf(index.data(ChatBubbleModel::KindRole).toInt());
    const QString nameLine = index.data(ChatBubbleModel::NameLineRole).toString();
    const QMargins& pad = look_.padding;
    const int area = row.width();
    // Example: a 400-pixel area wraps at 260; a very narrow area still wraps at minTextWidth.
    const int wrapWidth = std::max(look_.minTextWidth, int(area * 0.65));
    // The tall height only keeps the measurement from being cut short; the real height is the
    // wrapped text's.
    const QRect wrapped =
        QFontMetrics(look_.font)
            .boundingRect(QRect(0, 0, wrapWidth, 100000), Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
    const int nameAdvance = QFontMetrics(look_.nameFont).horizontalAdvance(nameLine);
    int textWidth = wrapped.width();
    if (look_.bubbleHoldsName)
        textWidth = std::min(wrapWidth, std::max(textWidth, nameAdvance - pad.left() - pad.right()));
    const int textTop = row.top() + look_.rowTop + look_.nameHeight + pad.top();
    // A right-hand bubble is placed from the area's right edge inward by rightMargin, padding and
    // text width.
    const int textLeft =
        kind.right ? row.left() + area - look_.rightMargin - pad.right() - textWidth : row.left() + look_.leftMargin + pad.left();
    BubblePlace at;
    at.text = QRect(textLeft, textTop, textWidth, wrapped.height());
    at.bubble = at.text.marginsAdded(pad);
    at.frame = at.text.marginsAdded(look_.frameMargin);
    // The name rectangle is capped at 20 pixels short of the area's width.
    const int nameWidth = std::min(nameAdvance + 2, area - 20);
    int nameLeft = at.bubble.left() + look_.nameIndent;
    if (look_.bubbleHoldsName && kind.right) {
        // The name ends nameIndent inside the bubble's right edge.
        nameLeft = at.bubble.right() + 1 - look_.nameIndent - nameAdvance;
    } else if (!look_.bubbleHoldsName) {
        // Over a right-hand bubble a name longer than the bubble ends at the area's edge
        // instead of running out of it.
        nameLeft = std::max(row.left() + look_.leftMargin + look_.nameIndent, std::min(nameLeft, row.right() - 8 - nameWidth));
    }
    // The name line always sits at rowTop, above the bubble.
    at.name = QRect(nameLeft, row.top() + look_.rowTop, nameWidth, look_.nameHeight);
    return at;
}

QSize BubbleDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Laid out at the viewport's width from a top of 0, so the bubble's bottom is the row's height
    // before the gap; the option's rectangle is not used.
    const int width = view_->viewport()->width();
    const BubblePlace at = place(QRect(0, 0, width, 0), index);
    return {width, at.bubble.bottom() + 1 + look_.rowGap};
}

void BubbleDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const KindLook kind = lookOf(index.data(ChatBubbleModel::KindRole).toInt());
    const BubblePlace at = place(option.rect, index);
    // The painter is restored at the end, so pen, brush, font and hints do not leak to other rows.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The frame is drawn first and the bubble over it.
    if (index.row() == framedRow_) {
        p->setPen(QPen(Bgr(0xFF), 2));
        p->setBrush(Qt::NoBrush);
        if (look_.frameRadius > 0)
            p->drawRoundedRect(QRectF(at.frame), look_.frameRadius, look_.frameRadius);
        else
            p->drawRect(at.frame);
    }
    if (look_.outline) {
        p->setPen(QPen(kind.fill.darker(125), 1));
        p->setBrush(kind.fill);
        // The half-pixel inset puts the one-pixel outline on pixel centres inside the bubble.
        p->drawRoundedRect(QRectF(at.bubble).adjusted(0.5, 0.5, -0.5, -0.5), look_.radius, look_.radius);
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(at.bubble), look_.radius, look_.radius);
        p->fillPath(path, kind.fill);
    }
    p->setPen(kind.text);
    p->setFont(look_.font);
    p->drawText(at.text, Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
    p->setFont(look_.nameFont);
    p->setPen(look_.nameColour);
    p->drawText(at.name, Qt::AlignLeft | Qt::AlignVCenter, index.data(ChatBubbleModel::NameLineRole).toString());
    p->restore();
}

// ---- view ---------------------------------------------------------------------------------

ChatView::ChatView(ChatLook look, QWidget* parent) : QListView(parent), look_(std::move(look))
{
    // The delegate keeps a reference to this view's look_, which lives as long as the view itself.
    model_ = new ChatBubbleModel(this);
    bar_ = new ChatScrollBar(this);
    setVerticalScrollBar(bar_);
    setModel(model_);
    delegate_ = new BubbleDelegate(look_, this);
    setItemDelegate(delegate_);
    setFont(look_.font);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust together with non-uniform sizes makes a width change lay the rows out again and ask
    // each row's height anew.
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    // The rows wrap at the area's width: a new width lays them out again.
    setWordWrap(true);
}

void ChatView::setBubbles(const std::vector<ChatBubble>& bubbles)
{
    // Row numbers change with the new bubbles, so any frame is dropped before the reset.
    delegate_->setFramedRow(-1);
    model_->setBubbles(bubbles);
}

void ChatView::scrollToNewest()
{
    scrollToBottom();
}

void ChatView::setStackFromBottom(bool on)
{
    fromBottom_ = on;
    // Turning the mode off removes the top margin it left behind.
    if (!on)
        setViewportMargins(0, 0, 0, 0);
    updateGeometries();
}

void ChatView::updateGeometries()
{
    QListView::updateGeometries();
    if (!fromBottom_)
        return;
    // The room the rows leave above them when they are fewer than the area holds.
    const int area = viewport()->height() + viewportMargins().top();
    // Example: a 500-pixel area holding 320 pixels of rows gets a 180-pixel top margin; rows
    // taller than the area give 0.
    const int spare = std::max(0, area - contentsSize().height());
    // Only a change is applied, so a repeated pass with the same result goes no further.
    if (spare != viewportMargins().top())
        setViewportMargins(0, spare, 0, 0);
}

void ChatView::frameTutorial(int row)
{
    // Repaints only when the framed row changes, since this runs on every pointer move.
    if (delegate_->framedRow() == row)
        return;
    delegate_->setFramedRow(row);
    viewport()->update();
}

int ChatView::tutorialRowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    // A negative TutorNumber marks a message that is no tutorial.
    if (!index.isValid() || TutorNumber(index.data(Qt::DisplayRole).toString()) < 0)
        return -1;
    // A hit counts only inside the frame, not anywhere in the row.
    return delegate_->place(visualRect(index), index).frame.contains(pos) ? index.row() : -1;
}

QRect ChatView::nameRect(int row) const
{
    const QModelIndex index = model_->index(row);
    return delegate_->place(visualRect(index), index).name;
}

void ChatView::mouseMoveEvent(QMouseEvent* e)
{
    const int tutor = tutorialRowAt(e->position().toPoint());
    frameTutorial(tutor);
    // The pointing hand shows exactly while a tutorial frame is under the pointer.
    viewport()->setCursor(tutor >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    emit pointerMoved();
    QListView::mouseMoveEvent(e);
}

void ChatView::mouseReleaseEvent(QMouseEvent* e)
{
    // The list view handles the release first; the signals follow.
    QListView::mouseReleaseEvent(e);
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (e->button() != Qt::LeftButton || !index.isValid())
        return;
    // A tutorial message takes the click before its name line.
    if (const int row = tutorialRowAt(pos); row >= 0)
        emit tutorialClicked(TutorNumber(model_->index(row).data(Qt::DisplayRole).toString()));
    else if (nameRect(index.row()).contains(pos))
        emit nameClicked(index.row());
}

void ChatView::wheelEvent(QWheelEvent* e)
{
    // With no step set, the list view scrolls by its own rules.
    if (look_.wheelPixels <= 0) {
        QListView::wheelEvent(e);
        return;
    }
    // One notch is 120 units of angle delta; with 40 pixels per notch, one notch away from the
    // user lowers the value by 40, scrolling up.
    bar_->setValue(bar_->value() - e->angleDelta().y() * look_.wheelPixels / 120);
    e->accept();
}

}  // namespace tarn::ui
