#pragma once
// One write on a connection the caller already holds (the schema code's ALTERs, triggers and
// fills): BEGIN IMMEDIATE, the work, COMMIT; any failure rolls back and is thrown on. Deferred,
// each file is locked as the work first reads or writes it: an attached file the work only
// reads is never locked for writing, and is read as of one moment to the end.

#include "platform/db.h"
#include "platform/log.h"

#include <QVariant>
#include <limits>

namespace tarn::framework {

template <class Work>
void InImmediateWrite(db::Connection& c, Work&& work, bool deferred = false)
{
    c.exec(deferred ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            if (c.inTransaction())
                c.exec(QStringLiteral("ROLLBACK"));
        } catch (const db::DbError& e) {
            // The first failure is the one to report; closing the file rolls back anyway.
            qCWarning(lcDb) << "rollback failed:" << e.message;
        }
        throw;
    }
}

// The rows of a table of an attached file read a part at a time in rowid order (about `rows`
// rows a part), each part a read of its own (deferred) on c, so that a writer of that file
// waits for one part at most, never for the whole table. first runs in the first part's read,
// before its rows, and says whether the rest may come in parts (false: every row is read in
// that part, as of one moment); part(from, to) reads the rows whose rowid is above from and at
// most to. Parts are of several moments: the caller catches up afterwards on what was written
// meanwhile.
template <class First, class Part> void ReadInParts(db::Connection& c, const QString& table, int rows, First&& first, Part&& part)
{
    QVariant from = QVariant(qint64(std::numeric_limits<qint64>::min()));
    bool inParts = true;
    for (bool firstPart = true;; firstPart = false) {
        QVariant to;
        InImmediateWrite(
            c,
            [&] {
                if (firstPart)
                    inParts = first();
                to = inParts ? c.value(QStringLiteral("SELECT max(rowid) FROM (SELECT rowid FROM %1 WHERE rowid > ? ORDER BY "
                                                      "rowid LIMIT ?)")
                                           .arg(table),
                                       {from, rows})
                             : QVariant(qint64(std::numeric_limits<qint64>::max()));
                if (!to.isNull())
                    part(from, to);
            },
            true);
        if (to.isNull() || !inParts)
            return;
        from = to;
    }
}

}  // namespace tarn::framework
