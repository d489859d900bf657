#pragma once
// The launcher window's labels that answer the pointer: a hover look while the pointer is on
// them and an action on release. They keep the pointer's moves and presses to themselves, so
// that the window's own hover reset and its dragging leave them alone while they are lit.

#include "framework/ui/widgets.h"

namespace tarn::launcher {

class HoverLabel : public ui::PlainLabel {
    Q_OBJECT
public:
    explicit HoverLabel(QWidget* parent = nullptr);
    explicit HoverLabel(const QString& text, QWidget* parent = nullptr);

signals:
    // The pointer came onto the label or moved over it.
    void hovered();
    // The left button was released over the label.
    void released();

protected:
    void enterEvent(QEnterEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

}  // namespace tarn::launcher
