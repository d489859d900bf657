#pragma once
// One write on a connection the caller already holds (the schema code's ALTERs, triggers and
// fills): BEGIN IMMEDIATE, the work, COMMIT; any failure rolls back and is thrown on.

#include "platform/db.h"
#include "platform/log.h"

namespace tarn::framework {

template <class Work>
void InImmediateWrite(db::Connection& c, Work&& work)
{
    c.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            c.exec(QStringLiteral("ROLLBACK"));
        } catch (const db::DbError& e) {
            // The first failure is the one to report; closing the file rolls back anyway.
            qCWarning(lcDb) << "rollback failed:" << e.message;
        }
        throw;
    }
}

}  // namespace tarn::framework
