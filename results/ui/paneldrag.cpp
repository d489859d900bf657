/*
 * Installs itself as the panel's event filter on construction. A press on the panel records the
 * grab point and consumes the event; each move with the left button shifts the panel by the
 * pointer's offset from that point. A release, or the panel hiding, ends the drag.
 */
#include "paneldrag.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace tarn::results {

PanelDrag::PanelDrag(QWidget* panel) : QObject(panel), panel_(panel)
{
    panel->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != panel_)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragging_ = true;
        grab_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!dragging_ || !(m->buttons() & Qt::LeftButton))
            return false;
        // The panel follows the pointer, so the offset from grab_ is the step since the last move.
        // For example, a grab at (10,10) and a move reported at (15,8) shift the panel by (5,-2).
        const QPoint by = m->position().toPoint() - grab_;
        QPoint at = panel_->pos();
        // Each axis is checked on its own, so a blocked upward step still lets the sideways step
        // through.
        if (at.y() + by.y() > 3)
            at.setY(at.y() + by.y());
        if (at.x() + by.x() > 0)
            at.setX(at.x() + by.x());
        panel_->move(at);
        return true;
    }
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return false;
    case QEvent::Hide:
        dragging_ = false;
        return false;
    default: return false;
    }
}

}  // namespace tarn::results
