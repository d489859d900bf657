/*
 * Turns chat rows into bubbles and answers the small chat questions the views ask. ChatModel keeps
 * the bubbles, the last row id and the last day shown between calls: a full read starts again with
 * a header, while a poll reads only the rows after lastChatId_. Event rows start with kChatMarker
 * and four letters, which JoinText, LeaveText and BusyText write and PutMessages reads back by
 * their first five characters.
 */
#include "chat.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"


namespace tarn {

namespace {

const QString kTutorPrefix = QStringLiteral("<Click this Message to View Online Tutorial No. ");

QString marker(const char* kind)
{
    return kChatMarker + QString::fromLatin1(kind);
}

}  // namespace

bool ChatBubble::tutor() const
{
    return TutorNumber(text) >= 0;
}

// Forgets everything read, so the next poll reads again from the first row, without a header.
void ChatModel::reset()
{
    bubbles_.clear();
    lastChatId_ = 0;
    lastChatDay_.clear();
}

ChatPoll ChatModel::PutMessages(bool full, const QString& currentUser, const QString& title, const QString& versionText)
{
    ChatPoll p;
    std::vector<db::Row> rows;
    try {
        db::Connection c = db::Connection::open(G().ChatDb, true);
        if (full)
            rows = c.rows(QStringLiteral("SELECT autoid, datez, userz, messagez FROM chatz ORDER BY autoid"));
        else
            rows = c.rows(QStringLiteral("SELECT autoid, datez, userz, messagez FROM chatz WHERE autoid > ? ORDER BY autoid"),
                          {lastChatId_});
    } catch (const db::DbError& e) {
        // On a read error the rows are dropped and the model is left unchanged, so the next call
        // asks again from the same row.
        qCWarning(lcChat) << Q_FUNC_INFO << e.message;
        p.ok = false;
        return p;
    }
    if (full) {
        bubbles_.clear();
        lastChatDay_.clear();
        ChatBubble header;
        header.kind = ChatBubble::Header;
        header.text = QStringLiteral("Vantoro Chat ") + versionText;
        bubbles_.push_back(header);
        p.redraw = true;
    }
    const QString userUp = currentUser.toUpper();
    const QString shownTitle = title.trimmed();
    for (const db::Row& r : rows) {
        const QDateTime when = dates::ParseAnyDateTime(r.text(QStringLiteral("datez")));
        const QString day = dates::ShortDate(when.date());
        const QString msg = r.text(QStringLiteral("messagez"));
        const QString from = r.text(QStringLiteral("userz"));
        // The separator is decided before the row's kind, so any row of a new day, including an
        // event row skipped below, opens that day.
        if (day != lastChatDay_) {
            lastChatDay_ = day;
            ChatBubble b;
            b.kind = ChatBubble::DaySeparator;
            b.nameLine = QStringLiteral("Date of Conversation");
            b.text = dates::LongDate(when.date());
            bubbles_.push_back(b);
            ++p.added;
        }
        // This is set before any row is skipped, so skipped event rows are not read again by the
        // next poll.
        lastChatId_ = r.integer(QStringLiteral("autoid"));
        const QString head = msg.left(5);
        // Events show on polls for OnPolls and on full reads for OnFullReload. With full true and
        // OnPolls this gives false, and join and leave rows are skipped.
        const bool showEvents = full == (events_ == ChatEvents::OnFullReload);
        if (head == marker("JOIN")) {
            if (!showEvents)
                continue;
            ChatBubble b;
            b.kind = ChatBubble::Join;
            const QString own = marker("JOIN") + userUp + QLatin1Char(' ');
            // The marker and JOIN make five characters, followed by the name and the space
            // JoinText puts after it. For user ANNA the first ten characters must read the marker,
            // JOIN and "ANNA ".
            if (msg.left(int(currentUser.size()) + 6).toUpper() == own) {
                b.text = QStringLiteral("You are using ") + shownTitle + QLatin1Char('.');
                // Drops the marker, JOIN and the name, leaving "You joined the chatroom...".
                b.nameLine = QStringLiteral("You ") + msg.mid(5 + currentUser.size()).trimmed();
            } else {
                b.text = QStringLiteral("He/She is using ") + shownTitle + QLatin1Char('.');
                b.nameLine = msg.mid(5);
            }
            bubbles_.push_back(b);
            ++p.added;
            p.redraw = true;
        } else if (head == marker("QUIT")) {
            if (!showEvents)
                continue;
            ChatBubble b;
            b.kind = ChatBubble::Leave;
            // LeaveText ends this way; a BusyText row is shown as busy.
            b.text = msg.endsWith(QLatin1String("left the chatroom...")) ? QStringLiteral("Goodbye...")
                                                                          : QStringLiteral("He/She is busy...");
            b.nameLine = msg.mid(5);
            bubbles_.push_back(b);
            ++p.added;
            p.redraw = true;
        } else if (head == marker("MESS")) {
            // Information-area switches make no bubble and add nothing to added; the caller gets
            // them in row order.
            p.infoSwitches.push_back(true);
        } else if (head == marker("MISS")) {
            p.infoSwitches.push_back(false);
        } else {
            // Only polls report who addressed the user; with several such rows in one poll, the
            // last sender is kept.
            if (!full && IsAddressedTo(msg, currentUser))
                p.addressedBy = from;
            ChatBubble b;
            b.text = msg;
            const QString time = dates::Time12(when.time());
            if (from.compare(currentUser, Qt::CaseInsensitive) == 0) {
                b.kind = ChatBubble::Own;
                b.nameLine = time;
            } else {
                b.kind = ChatBubble::Other;
                b.nameLine = from + QStringLiteral(" - ") + time;
            }
            bubbles_.push_back(b);
            ++p.added;
            p.redraw = true;
            if (!full)
                p.alert = true;
        }
    }
    return p;
}

bool IsAddressedTo(const QString& message, const QString& user)
{
    // For user ANNA, "@anna hi" and "@ANNA" match and "@annabel" does not. When the name part
    // matches, the text is at least one character longer than the name, so after the equal-size
    // case below, at() is in range.
    if (user.isEmpty() || !message.startsWith(QLatin1Char('@')))
        return false;
    if (message.mid(1, user.size()).compare(user, Qt::CaseInsensitive) != 0)
        return false;
    if (message.size() == user.size() + 1)
        return true;
    const QChar next = message.at(user.size() + 1);
    return !(next.isLetterOrNumber() || next == QLatin1Char('_'));
}

int TutorNumber(const QString& text)
{
    if (!text.startsWith(kTutorPrefix) || !text.endsWith(QLatin1Char('>')))
        return -1;
    // The text between the prefix and the closing '>' must be a number: "...No. 12>" gives 12,
    // while a non-number or a negative number gives -1.
    const QString n = text.mid(kTutorPrefix.size(), text.size() - kTutorPrefix.size() - 1).trimmed();
    bool ok = false;
    const int v = n.toInt(&ok);
    return ok && v >= 0 ? v : -1;
}

QString MentionFromNameLine(const QString& nameLine)
{
    // The last eleven characters must be a 12-hour time, and 14 is those eleven plus " - ". So
    // "ANNA - 10:22:05 AM" gives "@ANNA ", and an own name line, the time alone at eleven
    // characters, gives nothing.
    const QString tail = nameLine.right(11);
    const QTime t = QLocale::c().toTime(tail, QStringLiteral("hh:mm:ss AP"));
    if (!t.isValid() || nameLine.size() < 14)
        return {};
    return QLatin1Char('@') + nameLine.left(nameLine.size() - 14) + QLatin1Char(' ');
}

QString OnlineUsersText()
{
    QStringList names;
    try {
        db::Connection c = db::Connection::open(G().ChatDb, true);
        // DISTINCT and sorted, so a user with several rows is listed once.
        for (const db::Row& r : c.rows(QStringLiteral("SELECT DISTINCT userz FROM onlinez ORDER BY userz")))
            names << r.text(QStringLiteral("userz"));
    } catch (const db::DbError& e) {
        // Not "nobody online": the list could not be read.
        qCWarning(lcChat) << "online users not read:" << e.what();
        return QStringLiteral("Online User(s): (cannot be read)");
    }
    // Names other programs wrote are shown without the controls that would reorder them.
    return QStringLiteral("Online User(s): ") + WithoutReorderControls(names.join(QStringLiteral(", ")));
}

std::optional<bool> LastBoardMarker()
{
    std::optional<bool> board;
    try {
        db::Connection c = db::Connection::open(G().ChatDb, true);
        // Every row up to the limit is looked at, since the callback never stops early, so the
        // last marker among them wins.
        c.forEach(QStringLiteral("SELECT substr(messagez, 1, 5) FROM chatz ORDER BY autoid LIMIT 5001"), {},
                  [&](const db::Row& r) {
                      const QString head = r.at(0).toString();
                      if (head == marker("MESS"))
                          board = true;
                      else if (head == marker("MISS"))
                          board = false;
                      return true;
                  });
    } catch (const db::DbError& e) {
        qCWarning(lcChat) << "chat markers not read:" << e.message;
    }
    return board;
}

QString JoinText(const QString& user)
{
    // PutMessages recognises its own user's join by this marker, JOIN, the name and the space that
    // follows it.
    return kChatMarker + QStringLiteral("JOIN") + user + QStringLiteral(" joined the chatroom...");
}

QString LeaveText(const QString& user)
{
    return kChatMarker + QStringLiteral("QUIT") + user + QStringLiteral(" left the chatroom...");
}

QString BusyText(const QString& user)
{
    return kChatMarker + QStringLiteral("QUIT") + user + QStringLiteral(" hide his/her messenger...");
}

}  // namespace tarn
