#pragma once
// The main screen's drawn pieces: icon tiles of the strip and the side menu, panels painted
// with the screen's gradients, and the chat's bubble view.

#include "framework/chat.h"

#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollBar;

namespace tarn::cashier {

// An icon that looks raised at rest, bordered under the mouse and flat while pressed; it acts
// on release (MouseUp).
class IconButton : public QWidget {
    Q_OBJECT
public:
    IconButton(const QIcon& icon, QWidget* parent);
    void setIcon(const QIcon& icon);
    QIcon icon() const { return icon_; }
    void rest();  // back to the rest look
    bool hot() const { return hot_; }

signals:
    void released();
    void hovered();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QIcon icon_;
    bool hot_ = false;
    bool down_ = false;
};

// A panel painted with a vertical gradient. framed: the colours follow the gradient of the
// whole screen height at the panel's place, with a light edge (the side and record panels).
class GradientPanel : public QWidget {
public:
    explicit GradientPanel(QWidget* parent);
    void setGradient(const QColor& top, const QColor& bottom, bool framed = false);
    void setRadius(int r) { radius_ = r; update(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor top_ = Qt::black;
    QColor bottom_ = Qt::black;
    bool framed_ = false;
    int radius_ = 0;
};

// A label that reports clicks (the screen's clickable labels).
class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
    void rightClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The chat's message area: bubbles stacked upwards from the newest, a scroll bar at the right.
class ChatView : public QWidget {
    Q_OBJECT
public:
    explicit ChatView(QWidget* parent);
    void setBubbles(const std::vector<ChatBubble>& bubbles);
    void scrollToNewest();
    int contentHeight() const { return contentHeight_; }

signals:
    void nameClicked(const QString& nameLine);
    void messageClicked(const QString& text);
    void hoveredArea();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    struct Placed {
        QRect bubble;
        QRect text;
        QRect name;
        int index;
    };
    void relayout();
    std::vector<Placed> placed() const;

    std::vector<ChatBubble> bubbles_;
    std::vector<int> heights_;
    int contentHeight_ = 0;
    QScrollBar* bar_ = nullptr;
    int hoverTutor_ = -1;
};

}  // namespace tarn::cashier
