/*
 * Turns a DbError into the words a screen shows. For a busy file the words are that another
 * workstation is using it, named by HeldFileName, with the wait added when it lasted 50 ms or
 * more. For any other error it is SQLite's message with the statement and known opening phrases
 * cut off. CannotReadText and FailureText put that reason after the file's native path, or after a
 * general subject when the error has no path.
 */
#include "platform/readfailure.h"

#include <QDir>

namespace tarn::db {

namespace {

// "another workstation is using <who> (waited 15 seconds)", the time as a save that gave up
// tells it; nothing of a wait too short to tell (a read that gave up at once).
QString usedElsewhere(const DbError& e, const QString& who)
{
    const QString used = QStringLiteral("another workstation is using ") + who;
    // A negative waitedMs is judged as the full busy timeout. Under 50 ms the time is left out, so
    // a read that gave up at once says only who holds the file.
    if ((e.waitedMs < 0 ? busyTimeoutMs() : e.waitedMs) < 50)
        return used;
    return used + QStringLiteral(" (waited ") + WaitedSeconds(e.waitedMs) + QLatin1Char(')');
}

}  // namespace

QString FailureReason(const DbError& e)
{
    if (e.busy())
        return usedElsewhere(e, HeldFileName(e.path));
    QString reason = e.message;
    // The statement starts at " [", and everything from there on is dropped: "file is not a
    // database [SELECT ...]" becomes "file is not a database".
    const qsizetype sql = reason.indexOf(QStringLiteral(" ["));
    if (sql >= 0)
        reason.truncate(sql);
    // Each prefix is tried once, in this order, so a message that starts with the first and then
    // the second loses both.
    for (const QString& prefix : {QStringLiteral("cannot open database: "), QStringLiteral("the file cannot be read: ")})
        if (reason.startsWith(prefix))
            reason = reason.mid(prefix.size());
    return reason.trimmed();
}

QString CannotReadText(const DbError& e)
{
    // With a path, the held file's name leads and the reason calls it "it"; without one, the
    // sentence opens with "The data" and names the holder inside the reason.
    if (e.busy())
        return (e.path.isEmpty() ? QStringLiteral("The data could not be read: ") + usedElsewhere(e, HeldFileName(e.path))
                                 : HeldFileName(e.path) + QStringLiteral(" could not be read: ") + usedElsewhere(e, QStringLiteral("it"))) +
               QStringLiteral(". Try again in a moment.");
    // A path is shown with the system's separators; a missing path falls back to "The data".
    const QString file = e.path.isEmpty() ? QStringLiteral("The data") : QDir::toNativeSeparators(e.path);
    return file + QStringLiteral(" could not be read: ") + FailureReason(e);
}

QString FailureText(const DbError& e)
{
    if (e.busy())
        return e.path.isEmpty() ? FailureReason(e) : HeldFileName(e.path) + QStringLiteral(": ") + usedElsewhere(e, QStringLiteral("it"));
    return e.path.isEmpty() ? FailureReason(e) : QDir::toNativeSeparators(e.path) + QStringLiteral(": ") + FailureReason(e);
}

}  // namespace tarn::db
