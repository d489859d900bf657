#include "platform/readfailure.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace tarn::db {

namespace {

QString fileName(const DbError& e)
{
    return e.path.isEmpty() ? QStringLiteral("one of the files") : QFileInfo(e.path).fileName();
}

// "another workstation is using <who> (waited 15 seconds)": tenths of a second under ten
// seconds, whole seconds above, as a save that gave up says it; nothing of a wait too short to
// tell (a read that gave up at once).
QString usedElsewhere(const DbError& e, const QString& who)
{
    const QString used = QStringLiteral("another workstation is using ") + who;
    const double ms = double(e.waitedMs < 0 ? busyTimeoutMs() : e.waitedMs);
    if (ms < 50)
        return used;
    QString waited = ms >= 9950 ? QString::number(std::llround(ms / 1000)) : QString::number(std::round(ms / 100) / 10);
    waited += waited == QLatin1String("1") ? QStringLiteral(" second") : QStringLiteral(" seconds");
    return used + QStringLiteral(" (waited ") + waited + QLatin1Char(')');
}

}  // namespace

QString FailureReason(const DbError& e)
{
    if (e.busy())
        return usedElsewhere(e, fileName(e));
    QString reason = e.message;
    const qsizetype sql = reason.indexOf(QStringLiteral(" ["));
    if (sql >= 0)
        reason.truncate(sql);
    for (const QString& prefix : {QStringLiteral("cannot open database: "), QStringLiteral("the file cannot be read: ")})
        if (reason.startsWith(prefix))
            reason = reason.mid(prefix.size());
    return reason.trimmed();
}

QString CannotReadText(const DbError& e)
{
    if (e.busy())
        return (e.path.isEmpty() ? QStringLiteral("The data could not be read: ") + usedElsewhere(e, fileName(e))
                                 : fileName(e) + QStringLiteral(" could not be read: ") + usedElsewhere(e, QStringLiteral("it"))) +
               QStringLiteral(". Try again in a moment.");
    const QString file = e.path.isEmpty() ? QStringLiteral("The data") : QDir::toNativeSeparators(e.path);
    return file + QStringLiteral(" could not be read: ") + FailureReason(e);
}

QString FailureText(const DbError& e)
{
    if (e.busy())
        return e.path.isEmpty() ? FailureReason(e) : fileName(e) + QStringLiteral(": ") + usedElsewhere(e, QStringLiteral("it"));
    return e.path.isEmpty() ? FailureReason(e) : QDir::toNativeSeparators(e.path) + QStringLiteral(": ") + FailureReason(e);
}

}  // namespace tarn::db
