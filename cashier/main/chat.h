#pragma once
// The chat view without its window: reading the chat rows into bubbles, the join, leave and
// information-area markers, messages addressed to the logged-in user, tutor messages and the
// online-users line. The view only reads the chat tables; nothing typed is stored.

#include <QString>
#include <vector>

namespace tarn::cashier {

// The marker character that starts an event row.
inline const QChar kChatMarker = QChar(0x00BA);

struct ChatBubble {
    enum Kind { Header, DaySeparator, Join, Leave, Own, Other };
    Kind kind = Other;
    QString text;
    QString nameLine;
    bool tutor() const;
};

struct ChatPoll {
    bool ok = true;             // the chat database was read
    int added = 0;              // bubbles added by this run
    bool redraw = false;
    QString addressedBy;        // sender of a message addressed to the user (polls only)
    bool alert = false;         // an ordinary message arrived by a poll
    // Information-area switches in the order the rows came: true = the administrator's
    // message, false = back to mission and vision.
    std::vector<bool> infoSwitches;
};

class ChatModel {
public:
    // full: every row again (no join or leave notices); otherwise the rows after the last read.
    ChatPoll PutMessages(bool full, const QString& currentUser, const QString& title, const QString& versionText);
    void reset();

    const std::vector<ChatBubble>& bubbles() const { return bubbles_; }
    qint64 lastChatId() const { return lastChatId_; }
    QString lastChatDay() const { return lastChatDay_; }

private:
    std::vector<ChatBubble> bubbles_;
    qint64 lastChatId_ = 0;
    QString lastChatDay_;
};

// True when the message starts with "@" and the user's name (any letter case) followed by the
// end of the text or a character that cannot continue a name.
bool IsAddressedTo(const QString& message, const QString& user);
// The tutorial number of a tutor message, -1 for any other text.
int TutorNumber(const QString& text);
// "@" + sender + " " from another user's name line ("ANNA - 10:22:05 AM"); empty for an own
// message's name line (the time alone).
QString MentionFromNameLine(const QString& nameLine);
// "Online User(s): " and the distinct names of onlinez; the prefix alone when nobody is online
// or the table cannot be read.
QString OnlineUsersText();

// The texts the main screen "posts" (they are not stored anywhere).
QString JoinText(const QString& user);
QString LeaveText(const QString& user);
QString BusyText(const QString& user);

}  // namespace tarn::cashier
