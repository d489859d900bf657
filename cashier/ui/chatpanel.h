#pragma once
// The main screen's chat: the header (its notice and the close label), the shared chat view, the
// input with the tutorial icon and "Send", and the line of users online. It reads the chat
// rows through its ChatModel when the frame asks (readMessages) and polls on its own timer
// (pollDue). Sending stores nothing (the other modules' chat writes the rows): the input is
// emptied and locked for a moment. It asks the frame for a tutorial (tutorialRequested) and
// to be hidden (closeRequested).

#include "framework/chat.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace tarn::ui {
class ChatView;
}

namespace tarn::cashier {

class ChatPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChatPanel(QWidget* parent);

    // Reads the rows (full: all of them again) and shows what changed; the outcome tells the
    // frame about information-area switches and messages addressed to the user.
    ChatPoll readMessages(bool full, const QString& user, const QString& programTitle, const QString& version);
    void forget();  // a new session reads everything again

    // The poll: 0 stops it.
    void setPollInterval(int ms);
    int pollInterval() const;

    void startAlert();
    void stopAlert();
    bool alerting() const { return alertTimer_.isActive(); }
    QString headerText() const;

    QLineEdit* input() const { return input_; }
    void clearInput();
    // Back to an open input: the "Wait a second..." lock released.
    void unlockInput();
    bool inputLocked() const;
    QString placeholder() const;
    QString onlineText() const;

    void setColor(const QColor& c);  // the input's colour while it has the focus
    void send();                                  // Enter in the input, "Send"
    void nameClicked(const QString& nameLine);    // a name line puts "@name " into the input

signals:
    void pollDue();
    void closeRequested();
    void tutorialRequested(int topic);  // -1: the topic list
    void inputFocused();                // the search bar's suggestions close

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alertTick();
    void lockTick();

    ChatModel chat_;
    QWidget* header_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* closeLabel_ = nullptr;
    ui::ChatView* view_ = nullptr;
    QWidget* inputBar_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* sendLabel_ = nullptr;
    QLabel* tutorialIcon_ = nullptr;
    QLabel* online_ = nullptr;
    QTimer pollTimer_;
    QTimer alertTimer_;
    QTimer inputLockTimer_;
    QColor color_;
    bool alertPhase_ = false;
    int lockTicks_ = 0;
};

}  // namespace tarn::cashier
