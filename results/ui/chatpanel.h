#pragma once
// The editor's chat panel: the staff chat in the shared chat view (ui::ChatView), read
// every 10 seconds (60 while the user has hidden it), never written: typing a message only
// tells that this program views the chat. A click on another user's name starts an answer to them;
// the pointer over the panel (outside the input) hands the keyboard back to the search.

#include "framework/chat.h"
#include "framework/ui/chatview.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace tarn::results {

class HoverLooks;

class ChatPanel : public QWidget {
    Q_OBJECT
public:
    // title: the editor's title, named in the user's own join bubble.
    ChatPanel(const QString& title, QWidget* parent);

    // The first activation: everything read, the poll started, the panel shown.
    void start();
    // The chat button: shown again with everything read.
    void open();
    // The panel's own close button: hidden, the poll slowed to a minute.
    void hideByUser();
    void stop();
    // A poll tick; nothing while an edit panel of the editor is open.
    void poll();
    void setEditPanelOpen(bool open) { editPanelOpen_ = open; }
    // "Send" turns blue under the pointer; moves over the messages and the input reset the
    // editor's hover looks.
    void watchHovers(HoverLooks* hover);
    QPushButton* sendButton() const { return sendLab_; }
    QLabel* tutorialPicture() const { return tutorialPic_; }
    ui::ChatView* messages() const { return view_; }
    // The tutorial message framed red under the pointer (its row), -1 for none.
    int framedTutorial() const;

    const ChatModel& chat() const { return chat_; }
    ui::ChatBubbleModel* model() const { return view_->bubbleModel(); }
    QLineEdit* input() const { return input_; }
    QTimer& pollTimer() { return pollTimer_; }
    bool inputLocked() const { return lockTimer_.isActive(); }
    QString statusText() const;
    QLabel* statusLabel() const { return status_; }
    QFrame* statusStrip() const { return statusStrip_; }
    QFrame* inputStrip() const { return inputStrip_; }
    QPushButton* closeButton() const { return exit_; }
    // The "New message received" alert flashing the status caption.
    bool alerting() const { return alertTimer_.isActive(); }
    // The name line of a bubble as the view shows it (for a click on it).
    QRect nameRect(int row) const;
    // Where the empty input shows its caption ("Type Message Here", "Wait a second..."), in
    // the input's coordinates: a disabled cover, so the pointer there counts as outside the
    // input. Empty while the input holds text.
    QRect coverRect() const;

signals:
    // A message addressed to the user opened the panel.
    void shownByItself();
    // A click on a tutorial message (its topic) or on the tutorial picture (-1: the list).
    void tutorialRequested(int topic);
    // The pointer moved over the panel outside the input: the search takes the keyboard.
    void pointerOutsideInput();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void read(bool full);
    void send();
    // What the system calls posting a text: here it only empties the input and ends the alert.
    void PostMes();
    void startAlert();
    void stopAlert();
    void inputFocused(bool in);
    void watchPointer();
    void nameClicked(int row);

    QString title_;
    ChatModel chat_{ChatEvents::OnFullReload};
    ui::ChatView* view_ = nullptr;
    QFrame* statusStrip_ = nullptr;
    QFrame* inputStrip_ = nullptr;
    QPushButton* exit_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* online_ = nullptr;
    QLineEdit* input_ = nullptr;
    QPushButton* sendLab_ = nullptr;
    QLabel* tutorialPic_ = nullptr;
    QTimer pollTimer_;
    QTimer lockTimer_;
    QTimer alertTimer_;
    bool alertPhase_ = false;
    int lockTicks_ = 0;
    bool editPanelOpen_ = false;
};

}  // namespace tarn::results
