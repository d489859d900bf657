#pragma once
// The SQLite handle under a connection of the Qt driver, for the few calls the driver does not
// make (the real error code, the busy timeout, a statement prepared on the handle itself). The
// connection and the lean statement both read it.

struct sqlite3;
class QSqlDatabase;

namespace tarn::db {

// nullptr for any other driver.
sqlite3* NativeHandle(const QSqlDatabase& db);

}  // namespace tarn::db
