/*
 * Places the server picture over the found-record text and keeps it off the text's words.
 * PutLanPic or a drop sets the place asked for (mode_ and lower_, or dropped_), wanted() turns
 * that into a point, and settle() moves the picture there, first pushing it below the last line
 * that holds words, or else into a band RecordText keeps free along its bottom. A resize of the
 * text box settles the picture again once the text has been laid out. Dragging sets mode_ to -1,
 * so from then on the dropped place is the one asked for.
 */
#include "serverpicture.h"

#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "results/core/state.h"

#include <QMouseEvent>
#include <QTextBlock>

#include <cmath>

namespace tarn::results {

QPoint ClampServerPicture(QPoint at, QSize pic, QSize area)
{
    // The zero floor comes first, so when the area is narrower or shorter than the picture plus
    // its margin, the right or bottom pull wins.
    int x = std::max(at.x(), 0);
    int y = std::max(at.y(), 0);
    if (x + pic.width() + ui::Px(500) > area.width())
        x = area.width() - (pic.width() + ui::Px(500));
    if (y + pic.height() + ui::Px(60) > area.height())
        y = area.height() - (pic.height() + ui::Px(60));
    return {x, y};
}

// ---- RecordText ------------------------------------------------------------------------------

RecordText::RecordText(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
}

void RecordText::keepBottomFree(int height)
{
    // Equal heights are skipped so the margins, and with them the viewport, are not set again for
    // nothing.
    if (height != bottomKeptFree())
        setViewportMargins(0, 0, 0, height);
}

int RecordText::bottomKeptFree() const
{
    return viewportMargins().bottom();
}

int RecordText::textBottom() const
{
    QTextBlock block = document()->lastBlock();
    // Trailing blank or space-only lines count as no text, so a picture may stand over them.
    while (block.isValid() && block.text().trimmed().isEmpty())
        block = block.previous();
    const QRect room = viewport()->geometry();
    // All lines are blank: the words end at the top of the room, so any place counts as clear of
    // them.
    if (!block.isValid())
        return room.top();
    const QRectF shown = blockBoundingGeometry(block).translated(contentOffset());
    // Capped at one past the room's bottom, so text running on below the view reads as reaching
    // the very bottom.
    return std::min(room.bottom() + 1, room.top() + int(std::ceil(shown.bottom())));
}

// ---- ServerPicture ---------------------------------------------------------------------------

ServerPicture::ServerPicture(RecordText* textBox) : ui::PlainLabel(textBox)
{
    setObjectName(QStringLiteral("LANPic"));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::SizeAllCursor);
    resize(56, 56);
    // A new width lays the text out on other lines.
    textBox->installEventFilter(this);
}

RecordText* ServerPicture::box() const
{
    return static_cast<RecordText*>(parentWidget());
}

void ServerPicture::showServer(int server)
{
    setPixmap(ui::ThemePixmap(server == ServerOffline ? QStringLiteral("network-server") : QStringLiteral("network-workgroup"),
                              48));
}

void ServerPicture::PutLanPic(int mode, int serverInUse)
{
    // Any other mode keeps the last mode or dropped place and the frame, and only settles and
    // shows the picture again.
    if (mode == 0 || mode == 1) {
        hide();
        mode_ = mode;
        lower_ = serverInUse == ServerOffline;
        setFrameShape(QFrame::NoFrame);
    }
    settle();
    show();
    raise();
}

QPoint ServerPicture::wanted() const
{
    const RecordText* text = box();
    if (mode_ == 0)
        return {text->width() - (width() + ui::Px(450)), text->height() - (height() + ui::Px(150))};
    if (mode_ == 1)
        return {ui::Px(400), lower_ ? ui::Px(2100) : ui::Px(600)};
    return dropped_;
}

void ServerPicture::settle()
{
    RecordText* text = box();
    // Measured with the text over the whole box: a band kept free before may no longer be needed.
    text->keepBottomFree(0);
    QPoint at = wanted();
    const int words = text->textBottom();
    // Example: words end at 300, picture 56 high, box 400 high: 300 + 60 + 56 + 60 = 476 does not
    // fit, so the band becomes 56 + 300 and the picture sits 150 above the box's bottom, inside
    // it.
    if (at.y() < words) {
        const int below = words + ui::Px(60);
        if (below + height() + ui::Px(60) <= text->height()) {
            at.setY(below);
        } else {
            text->keepBottomFree(height() + 2 * ui::Px(150));
            at.setY(text->height() - (height() + ui::Px(150)));
        }
    }
    move(at);
}

bool ServerPicture::eventFilter(QObject* watched, QEvent* event)
{
    // Once the text has been laid out at the box's new size.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A drag in progress is left alone; the release settles the picture itself.
                if (!dragging_)
                    settle();
            },
            Qt::QueuedConnection);
    return ui::PlainLabel::eventFilter(watched, event);
}

void ServerPicture::mousePressEvent(QMouseEvent* event)
{
    setFrameShape(QFrame::Box);
    grab_ = event->position().toPoint();
    dragging_ = true;
    event->accept();
}

void ServerPicture::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    move(mapToParent(event->position().toPoint()) - grab_);
}

void ServerPicture::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    dragging_ = false;
    mode_ = -1;
    // mode_ -1 makes wanted() return dropped_, and settle() may still move it below the words.
    dropped_ = ClampServerPicture(pos(), size(), box()->size());
    settle();
    event->accept();
}

}  // namespace tarn::results
