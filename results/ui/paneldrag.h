#pragma once
// Lets a panel be dragged inside its window: a mouse button pressed on the panel's own
// background starts the drag, moving with the left button moves the panel, releasing ends it.
// Like the program's windows, a panel is never moved above 3 pixels from the window's top or
// past its left edge: in that direction it stays where it was.

#include <QObject>
#include <QPoint>

class QWidget;

namespace tarn::results {

class PanelDrag : public QObject {
public:
    explicit PanelDrag(QWidget* panel);
    bool dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_;
    QPoint grab_;
    bool dragging_ = false;
};

}  // namespace tarn::results
