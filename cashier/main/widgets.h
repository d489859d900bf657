#pragma once
// The cashier main screen's drawn pieces: the chat's bubble view (the icon tiles, gradient
// panels and clickable labels are the shared ones of framework/ui/widgets.h).

#include "framework/chat.h"
#include "framework/ui/widgets.h"

#include <QIcon>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollBar;
class QToolButton;

namespace tarn::cashier {

// The screen pieces every main screen shares.
using ui::ClickLabel;
using ui::GradientPanel;
using ui::IconButton;

// A small button of the main screen's panels: a theme icon, a hint, a pointing hand, no focus.
QToolButton* PanelButton(QWidget* parent, const char* name, int index, const QString& icon, const QString& tip);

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
