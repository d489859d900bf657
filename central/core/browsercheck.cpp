#include "central/core/browserauth.h"

#include <QDir>

namespace tarn::central {

using namespace browsing;

namespace {

// The first fault SQLite's integrity check gives, without the heading that names the schema
// ("*** in database main ***"); empty when it finds none.
QString firstFault(sqlite3* h, const QByteArray& pragma)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, pragma.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(h));
    QString problem;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (first != QLatin1String("ok"))
            for (const QString& line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (problem.isEmpty() && !line.startsWith(QLatin1String("***")))
                    problem = line.trimmed();
        if (first != QLatin1String("ok") && problem.isEmpty())
            problem = first;
    } else {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
    }
    sqlite3_finalize(st);
    return problem;
}

}  // namespace

Result<BrowserTables> OpenBrowserFile(const QString& path, const std::atomic<bool>* stop,
                                      const std::function<void(int, int)>& progress)
{
    const QString stopped = QStringLiteral("The check of %1 was stopped.").arg(QDir::toNativeSeparators(path));
    Result<BrowserTables> tables = tableNames(path, stop);
    if (stop && stop->load())
        return Fail(stopped);
    if (!tables)
        return tables;
    // A damaged file can read as if whole (a table whose pages were lost reads empty), and its
    // rows must not be shown or added to as if they were all there. Each table is checked with
    // its indexes in a read of its own, so that the writers of a live file (the cashiers'
    // postings into the book) go on between two tables.
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    QStringList checked;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(d.h(), "SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0 ORDER BY rowid", -1,
                               &st, nullptr) != SQLITE_OK)
            return Fail(QStringLiteral("%1 could not be read: the file is damaged (%2).")
                            .arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errmsg(d.h()))));
        while (sqlite3_step(st) == SQLITE_ROW)
            checked << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (int i = 0; i < int(checked.size()); ++i) {
        if (progress)
            progress(i, int(checked.size()));
        // The table's name as an SQL text (quotes doubled): a pragma takes no bound value.
        QString literal = checked[i];
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString problem = firstFault(d.h(), QStringLiteral("PRAGMA integrity_check('%1')").arg(literal).toUtf8());
        if (stop && stop->load())
            return Fail(stopped);
        if (!problem.isEmpty())
            return Fail(
                QStringLiteral("%1 could not be read: the file is damaged (%2).").arg(QDir::toNativeSeparators(path), problem));
    }
    return tables;
}

}  // namespace tarn::central
