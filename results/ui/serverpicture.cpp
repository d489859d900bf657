#include "serverpicture.h"

#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "results/core/state.h"

#include <QMouseEvent>

namespace tarn::results {

QPoint ClampServerPicture(QPoint at, QSize pic, QSize area)
{
    int x = std::max(at.x(), 0);
    int y = std::max(at.y(), 0);
    if (x + pic.width() + ui::Px(500) > area.width())
        x = area.width() - (pic.width() + ui::Px(500));
    if (y + pic.height() + ui::Px(60) > area.height())
        y = area.height() - (pic.height() + ui::Px(60));
    return {x, y};
}

ServerPicture::ServerPicture(QWidget* textBox) : ui::PlainLabel(textBox)
{
    setObjectName(QStringLiteral("LANPic"));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::SizeAllCursor);
    resize(56, 56);
}

void ServerPicture::showServer(int server)
{
    setPixmap(ui::ThemePixmap(server == ServerOffline ? QStringLiteral("network-server") : QStringLiteral("network-workgroup"),
                              48));
}

void ServerPicture::PutLanPic(int mode, int serverInUse)
{
    QWidget* box = parentWidget();
    if (!box)
        return;
    if (mode == 0 || mode == 1) {
        hide();
        if (mode == 0)
            move(box->width() - (width() + ui::Px(450)), box->height() - (height() + ui::Px(150)));
        else
            move(ui::Px(400), serverInUse == ServerOffline ? ui::Px(2100) : ui::Px(600));
        setFrameShape(QFrame::NoFrame);
    }
    show();
    raise();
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
    if (QWidget* box = parentWidget())
        move(ClampServerPicture(pos(), size(), box->size()));
    event->accept();
}

}  // namespace tarn::results
