#pragma once
// One write on a connection the caller already holds (the schema code's ALTERs, triggers and
// fills): BEGIN IMMEDIATE, the work, COMMIT; any failure rolls back and is thrown on. Deferred,
// each file is locked as the work first reads or writes it: an attached file the work only
// reads is never locked for writing, and is read as of one moment to the end.

#include "platform/db.h"
#include "platform/log.h"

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

}  // namespace tarn::framework
