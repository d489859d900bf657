#include "widgets.h"

#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

namespace tarn::cashier {

QToolButton* PanelButton(QWidget* parent, const char* name, int index, const QString& icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    ui::SetName(b, name, index);
    b->setIcon(ui::ThemeIcon(icon));
    b->setIconSize(QSize(18, 18));
    b->setAutoRaise(false);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// ---- ChatView -----------------------------------------------------------------------------

namespace {

struct BubbleLook {
    QColor fill;
    QColor text;
    bool right;
};

BubbleLook lookOf(ChatBubble::Kind k)
{
    switch (k) {
    case ChatBubble::Header: return {ui::Bgr(0xFF), Qt::white, false};
    case ChatBubble::DaySeparator: return {ui::Bgr(0x80FF), Qt::white, true};
    case ChatBubble::Join: return {ui::Bgr(0xFF00), Qt::black, true};
    case ChatBubble::Leave: return {ui::Bgr(0xFF), Qt::black, true};
    case ChatBubble::Own: return {ui::Bgr(0xEE7D33), Qt::white, true};
    case ChatBubble::Other: break;
    }
    return {ui::Bgr(0xE1D5D0), Qt::black, false};
}

constexpr int kPad = 7;
constexpr int kNameH = 16;
constexpr int kGap = 12;

}  // namespace

ChatView::ChatView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    bar_ = new QScrollBar(Qt::Vertical, this);
    connect(bar_, &QScrollBar::valueChanged, this, [this] { update(); });
    QFont f = font();
    f.setPointSizeF(9.5);
    setFont(f);
}

void ChatView::setBubbles(const std::vector<ChatBubble>& bubbles)
{
    bubbles_ = bubbles;
    relayout();
    update();
}

void ChatView::scrollToNewest()
{
    bar_->setValue(bar_->maximum());
}

void ChatView::relayout()
{
    const int textW = qMax(60, int((width() - bar_->width()) * 0.65));
    const QFontMetrics fm(font());
    heights_.clear();
    contentHeight_ = kGap;
    for (const ChatBubble& b : bubbles_) {
        const QRect br = fm.boundingRect(QRect(0, 0, textW, 100000), Qt::TextWordWrap, b.text);
        const int h = kNameH + br.height() + 2 * kPad + kGap;
        heights_.push_back(h);
        contentHeight_ += h;
    }
    const int view = height();
    const bool atEnd = bar_->value() >= bar_->maximum();
    bar_->setRange(0, qMax(0, contentHeight_ - view));
    bar_->setPageStep(view);
    bar_->setSingleStep(30);
    if (atEnd)
        bar_->setValue(bar_->maximum());
}

std::vector<ChatView::Placed> ChatView::placed() const
{
    std::vector<Placed> v;
    const int areaW = width() - bar_->width();
    const int textW = qMax(60, int(areaW * 0.65));
    const QFontMetrics fm(font());
    // Bubbles stack upwards from the newest; a short chat sits at the bottom.
    int bottom = qMax(height(), contentHeight_) - bar_->value() - kGap;
    if (contentHeight_ < height())
        bottom = height() - kGap;
    for (int i = int(bubbles_.size()) - 1; i >= 0; --i) {
        const ChatBubble& b = bubbles_[size_t(i)];
        const QRect br = fm.boundingRect(QRect(0, 0, textW, 100000), Qt::TextWordWrap, b.text);
        const int w = qMin(textW, qMax(br.width(), fm.horizontalAdvance(b.nameLine) - 2 * kPad)) + 2 * kPad;
        const int h = br.height() + 2 * kPad;
        const bool right = lookOf(b.kind).right;
        const int left = right ? areaW - w - 14 : 12;
        Placed pl;
        pl.bubble = QRect(left, bottom - h, w, h);
        pl.text = pl.bubble.adjusted(kPad, kPad, -kPad, -kPad);
        pl.name = QRect(right ? left + w - fm.horizontalAdvance(b.nameLine) - 4 : left + 4, bottom - h - kNameH,
                        fm.horizontalAdvance(b.nameLine) + 2, kNameH);
        pl.index = i;
        v.push_back(pl);
        bottom -= h + kNameH + kGap;
    }
    return v;
}

void ChatView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0xF7, 0xF8, 0xFB));
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() - 1.5);
    for (const Placed& pl : placed()) {
        if (pl.bubble.bottom() < 0 || pl.name.top() > height())
            continue;
        const ChatBubble& b = bubbles_[size_t(pl.index)];
        const BubbleLook look = lookOf(b.kind);
        if (pl.index == hoverTutor_) {
            p.setPen(QPen(ui::Bgr(0xFF), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(pl.bubble).adjusted(-5, -5, 5, 5), 12, 12);
        }
        p.setPen(QPen(look.fill.darker(125), 1));
        p.setBrush(look.fill);
        p.drawRoundedRect(QRectF(pl.bubble).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setPen(look.text);
        p.setFont(font());
        p.drawText(pl.text, Qt::TextWordWrap, b.text);
        p.setPen(QColor(0x50, 0x55, 0x60));
        p.setFont(small);
        p.drawText(pl.name, Qt::AlignVCenter | Qt::AlignLeft, b.nameLine);
    }
}

void ChatView::resizeEvent(QResizeEvent*)
{
    bar_->setGeometry(width() - 14, 2, 12, height() - 4);
    relayout();
}

void ChatView::wheelEvent(QWheelEvent* e)
{
    bar_->setValue(bar_->value() - e->angleDelta().y() / 2);
}

void ChatView::mouseMoveEvent(QMouseEvent* e)
{
    int tutor = -1;
    for (const Placed& pl : placed())
        if (pl.bubble.contains(e->position().toPoint()) && bubbles_[size_t(pl.index)].tutor())
            tutor = pl.index;
    if (tutor != hoverTutor_) {
        hoverTutor_ = tutor;
        update();
    }
    setCursor(tutor >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    emit hoveredArea();
}

void ChatView::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint at = e->position().toPoint();
    for (const Placed& pl : placed()) {
        if (pl.name.contains(at)) {
            emit nameClicked(bubbles_[size_t(pl.index)].nameLine);
            return;
        }
        if (pl.bubble.contains(at)) {
            emit messageClicked(bubbles_[size_t(pl.index)].text);
            return;
        }
    }
}

}  // namespace tarn::cashier
