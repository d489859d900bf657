#pragma once
// The staff chat's message area, shared by the cashier's main screen and the result editor:
// the bubbles of a ChatModel as rows of a list model, drawn by a delegate as rounded bubbles
// under their name lines (text drawn as text, never as markup), in a list view that frames a
// tutorial message under the pointer and reports clicks on a name line and on a tutorial
// message. Each program gives its own look (ChatLook); the colours of the kinds are the same.

#include "framework/chat.h"

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QMargins>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <vector>

namespace tarn::ui {

// How a program draws its bubbles. A row is, from its top: rowTop, the name line
// (nameHeight), the bubble (the text with padding around it) and rowGap.
struct ChatLook {
    QFont font;  // the bubble text
    QFont nameFont;  // the name line
    QColor nameColour;
    QMargins padding;  // from the bubble's edge to its text
    int leftMargin = 12;  // from the area's left to a left-hand bubble
    int rightMargin = 14;  // from a right-hand bubble to the area's right
    int rowTop = 0;
    int nameHeight = 16;
    int rowGap = 12;
    int nameIndent = 4;  // from the bubble's edge to its name line
    // A bubble at least as wide as its name line, whose name ends at a right-hand bubble's
    // right edge; otherwise the name starts at the text and stays inside the area.
    bool bubbleHoldsName = false;
    qreal radius = 8;
    bool outline = false;  // a darker edge around the bubble
    QMargins frameMargin;  // the tutorial frame, from the text outwards
    qreal frameRadius = 0;
    int minTextWidth = 80;  // the text wraps at 65 % of the area, never narrower than this
    int wheelPixels = 0;  // pixels per wheel notch; 0: the list view's own step
};

// The bubbles as list rows: display = text, the name line and the kind under their own roles.
class ChatBubbleModel : public QAbstractListModel {
public:
    enum Roles { NameLineRole = Qt::UserRole + 1, KindRole };
    explicit ChatBubbleModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setBubbles(const std::vector<ChatBubble>& bubbles);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<ChatBubble> bubbles_;
};

// The message area's scroll bar: a press on the track moves the thumb a twentieth of the
// track's length towards the press (not a page), never past the ends, and the track shows
// the scroll-bar colour while it is held (the area's colour otherwise). The thumb drags as usual.
class ChatScrollBar : public QScrollBar {
public:
    explicit ChatScrollBar(QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent) {}
    QColor trackColour() const;
    // How far one press on the track moves the thumb, in pixels.
    int trackStep() const;
    // Where a part of the bar (track, thumb, the track above or below the thumb) stands.
    QRect part(QStyle::SubControl control) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool trackPressed_ = false;
};

// Where the parts of one row stand, in the view's coordinates.
struct BubblePlace {
    QRect text;
    QRect bubble;
    QRect name;
    QRect frame;  // the tutorial frame
};

// Draws a row as a rounded bubble with its name line above it; the framed row gets the red
// frame of a tutorial message.
class BubbleDelegate : public QStyledItemDelegate {
public:
    BubbleDelegate(const ChatLook& look, QListView* view);
    // row: the row's rectangle (visualRect).
    BubblePlace place(const QRect& row, const QModelIndex& index) const;
    void setFramedRow(int row) { framedRow_ = row; }
    int framedRow() const { return framedRow_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ChatLook& look_;
    QListView* view_;
    int framedRow_ = -1;
};

class ChatView : public QListView {
    Q_OBJECT
public:
    ChatView(ChatLook look, QWidget* parent);

    void setBubbles(const std::vector<ChatBubble>& bubbles);
    void scrollToNewest();
    ChatBubbleModel* bubbleModel() const { return model_; }
    ChatScrollBar* bar() const { return bar_; }
    // A short chat sits at the bottom of the area instead of its top.
    void setStackFromBottom(bool on);

    // The tutorial message framed red under the pointer (its row), -1 for none.
    int framedTutorial() const { return delegate_->framedRow(); }
    void frameTutorial(int row);
    // The tutorial message whose frame holds pos (viewport coordinates), -1 for none.
    int tutorialRowAt(const QPoint& pos) const;
    // A row's name line, in viewport coordinates.
    QRect nameRect(int row) const;

signals:
    // A click on a row's name line.
    void nameClicked(int row);
    // A click on a tutorial message: its topic.
    void tutorialClicked(int topic);
    // The pointer moved over the messages.
    void pointerMoved();

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void updateGeometries() override;

private:
    ChatLook look_;
    ChatBubbleModel* model_;
    BubbleDelegate* delegate_;
    ChatScrollBar* bar_;
    bool fromBottom_ = false;
};

}  // namespace tarn::ui
