/*
 * Labels that report the pointer's entry and movement as hovered() and a left-button release
 * inside them as released(). They accept their own mouse events so the parent window does not
 * handle them too.
 */
#include "hoverlabel.h"

#include <QMouseEvent>

namespace tarn::launcher {

HoverLabel::HoverLabel(QWidget* parent) : ui::PlainLabel(parent)
{
    // Needed for mouseMoveEvent to arrive while no button is pressed.
    setMouseTracking(true);
}

HoverLabel::HoverLabel(const QString& text, QWidget* parent) : ui::PlainLabel(text, parent)
{
    setMouseTracking(true);
}

void HoverLabel::enterEvent(QEnterEvent* e)
{
    ui::PlainLabel::enterEvent(e);
    emit hovered();
}

void HoverLabel::mouseMoveEvent(QMouseEvent* e)
{
    e->accept();
    emit hovered();
}

void HoverLabel::mousePressEvent(QMouseEvent* e)
{
    e->accept();
}

void HoverLabel::mouseReleaseEvent(QMouseEvent* e)
{
    e->accept();
    // A release after dragging outside the label emits nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit released();
}

}  // namespace tarn::launcher
