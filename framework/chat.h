#pragma once
// The chat view without its window, shared by the cashier and the result program: reading the
// chat rows into bubbles, the join, leave and information-area markers, messages addressed to
// the logged-in user, tutor messages and the online-users line. The views only read the chat
// tables.

#include <QString>
#include <optional>
#include <vector>

namespace tarn {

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

// Which reads draw the join and leave rows: the cashier shows them as they arrive, the result
// program when it reads everything again.
enum class ChatEvents { OnPolls, OnFullReload };

class ChatModel {
public:
    explicit ChatModel(ChatEvents events = ChatEvents::OnPolls) : events_(events) {}
    // full: every row again; otherwise the rows after the last read.
    ChatPoll PutMessages(bool full, const QString& currentUser, const QString& title, const QString& versionText);
    void reset();

    const std::vector<ChatBubble>& bubbles() const { return bubbles_; }
    qint64 lastChatId() const { return lastChatId_; }
    QString lastChatDay() const { return lastChatDay_; }

private:
    ChatEvents events_;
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
// "Online User(s): " and the distinct names of onlinez; the prefix alone when nobody is online,
// "(cannot be read)" after it when the table cannot be read.
QString OnlineUsersText();

// The last information-area switch among the chat rows: true the administrator's message,
// false mission and vision; nothing when no row carries one or the chat cannot be read.
// Looks at the first 5001 rows only.
std::optional<bool> LastBoardMarker();

// The texts the main screen "posts" (they are not stored anywhere).
QString JoinText(const QString& user);
QString LeaveText(const QString& user);
QString BusyText(const QString& user);

}  // namespace tarn
