#pragma once
// The launch menu's items: the nine icons with their two-line captions in a 3 x 3 grid, the
// online check's countdown over item 0, and the hidden buttons and boxes that carry the
// keyboard. It lights the item under the pointer or in focus (border, orange wrapped caption),
// moves the focus with the arrow keys, and tells the frame which item was clicked, which one
// lit up and which hint the line under the grid shows. While the notice panel shows a check
// the items neither light nor click.

#include "launcher/core/launch.h"
#include "launcher/core/online.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

class QLabel;

namespace tarn::launcher {

class HoverLabel;

// An item's button: never seen, it carries the item's focus and keys.
class ItemButton : public QPushButton {
    Q_OBJECT
public:
    explicit ItemButton(QWidget* parent) : QPushButton(parent) {}

signals:
    void focused();
    void unfocused();
    void stepped(int delta);  // Up: -1, Down: +1
    void activated();  // Enter or Space

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The box the focus rests in when it leaves the items by Tab: no item lit, the idle hint.
class RestBox : public QLineEdit {
    Q_OBJECT
public:
    explicit RestBox(QWidget* parent);

signals:
    void focused();
    void toFirst();  // Down or Right
    void toLast();  // Up or Left

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class ItemPanel : public QWidget {
    Q_OBJECT
public:
    // The panel places itself over the window's grid.
    ItemPanel(const QString& windowsUser, const NoticePanel& notice, const OnlineCheck& online, QWidget* parent);

    QPushButton* button(int item) const { return buttons_[size_t(item)]; }
    QLabel* caption(int item) const;
    QLabel* icon(int item) const;
    int hovered() const { return hovered_; }
    // Every icon but the hovered item's loses its border.
    void restIcons();
    // No item lit: every caption back at rest, the idle hint.
    void rest();

signals:
    void itemClicked(int item);
    // An item lit up under the pointer or in focus.
    void itemLit(int item);
    void hintChanged(const QString& hint);

private:
    void hover(int item);
    void focusItem(int item);
    void restoreCaptions(int except);
    void showServerItem();
    QString hintOf(int item) const;

    const NoticePanel& notice_;
    const OnlineCheck& online_;
    int hovered_ = 0;
    std::array<HoverLabel*, ItemCount> icons_{};
    std::array<HoverLabel*, ItemCount> captions_{};
    std::array<ItemButton*, ItemCount> buttons_{};
    QLabel* checkCountdown_ = nullptr;  // the online check's seconds over item 0
    RestBox* restBox_ = nullptr;
    RestBox* tabOutBox_ = nullptr;  // next after the last item; hands the focus to restBox_
};

}  // namespace tarn::launcher
