#include "platform/readfailure.h"

#include <QDir>

namespace tarn::db {

QString FailureReason(const DbError& e)
{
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
    const QString file = e.path.isEmpty() ? QStringLiteral("The data") : QDir::toNativeSeparators(e.path);
    return file + QStringLiteral(" could not be read: ") + FailureReason(e);
}

QString FailureText(const DbError& e)
{
    return e.path.isEmpty() ? FailureReason(e) : QDir::toNativeSeparators(e.path) + QStringLiteral(": ") + FailureReason(e);
}

}  // namespace tarn::db
