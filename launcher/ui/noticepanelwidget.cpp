/*
 * Shows a NoticePanel as a raised frame with a bold caption, a countdown line, a red X label and
 * an OK button, and passes the X's release and the button's click back to that NoticePanel. Each
 * changed signal from the NoticePanel runs showState, which sets visibility, colour, texts and the
 * late-hide timer from it. The X lights up on its hovered signal and goes back to rest on any
 * mouse move over the frame.
 */
#include "noticepanelwidget.h"

#include "hoverlabel.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QMouseEvent>
#include <QPushButton>

namespace tarn::launcher {

namespace {
const QString kCloseRest = QStringLiteral("background-color: #c00000; color: white;");
const QString kCloseLit = QStringLiteral("background-color: #ff0000; color: white;");
}  // namespace

NoticePanelWidget::NoticePanelWidget(NoticePanel& notice, QWidget* parent) : QFrame(parent), notice_(notice)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // Without tracking, mouseMoveEvent would only arrive while a button is held, and a lit X would
    // stay lit.
    setMouseTracking(true);
    setAutoFillBackground(true);
    // Same size as the service panel: 7485/15 = 499 by 3330/15 = 222 pixels.
    resize(7485 / 15, 3330 / 15);
    caption_ = new ui::PlainLabel(this);
    caption_->setGeometry(10, 30, width() - 20, 100);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setWordWrap(true);
    QFont f = caption_->font();
    f.setPointSize(12);
    f.setBold(true);
    caption_->setFont(f);
    caption_->setStyleSheet(QStringLiteral("color: white;"));
    countdown_ = new ui::PlainLabel(this);
    countdown_->setGeometry(10, 136, width() - 20, 20);
    countdown_->setAlignment(Qt::AlignCenter);
    countdown_->setStyleSheet(QStringLiteral("color: yellow;"));
    close_ = new HoverLabel(QStringLiteral("X"), this);
    close_->setGeometry(width() - 30, 6, 22, 20);
    close_->setAlignment(Qt::AlignCenter);
    close_->setStyleSheet(kCloseRest);
    connect(close_, &HoverLabel::hovered, this, [this] { close_->setStyleSheet(kCloseLit); });
    connect(close_, &HoverLabel::released, &notice_, &NoticePanel::closeByX);
    ok_ = new QPushButton(QStringLiteral("OK, I GOT IT."), this);
    ok_->setGeometry((width() - 160) / 2, 166, 160, 34);
    connect(ok_, &QPushButton::clicked, &notice_, &NoticePanel::hide);
    lateHideTimer_.setInterval(3000);
    connect(&lateHideTimer_, &QTimer::timeout, &notice_, &NoticePanel::lateHideTick);
    connect(&notice_, &NoticePanel::changed, this, &NoticePanelWidget::showState);
    // The panel stays hidden until the NoticePanel's first changed signal runs showState.
    hide();
}

QLabel* NoticePanelWidget::closeLabel() const
{
    return close_;
}

void NoticePanelWidget::mouseMoveEvent(QMouseEvent* e)
{
    close_->setStyleSheet(kCloseRest);
    // Ignored so the parent window still gets the move.
    e->ignore();
}

void NoticePanelWidget::showState()
{
    setVisible(notice_.visible());
    if (notice_.visible())
        raise();
    QPalette pal = palette();
    // Only the low 24 bits of the background reach ui::Bgr.
    pal.setColor(QPalette::Window, ui::Bgr(notice_.background() & 0xFFFFFF));
    setPalette(pal);
    caption_->setText(notice_.caption().trimmed());
    countdown_->setText(notice_.countdownLine());
    // Only the Notice look can be closed; any other look shows neither the X nor the button.
    const bool closable = notice_.look() == NoticePanel::Notice;
    close_->setVisible(closable);
    ok_->setVisible(closable);
    // A lit X stays lit while the pointer is still on it.
    if (!close_->underMouse())
        close_->setStyleSheet(kCloseRest);
    // The timer is started only when idle, so repeated changed signals don't push back the next
    // three-second tick.
    if (notice_.lateHideOn() && !lateHideTimer_.isActive())
        lateHideTimer_.start();
    else if (!notice_.lateHideOn())
        lateHideTimer_.stop();
}

}  // namespace tarn::launcher
