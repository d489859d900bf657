/*
 * Unwraps the raw SQLite handle that a Qt connection's driver holds, or gives nullptr.
 */
#include "platform/sqlitehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

namespace tarn::db {

sqlite3* NativeHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only a handle typed sqlite3* is taken, and its data is a pointer to that pointer.
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

}  // namespace tarn::db
