#pragma once
// What a screen says when a database file could not be read: the file and the reason, never
// the SQL. A read that fails is never shown as an empty list, a zero or "not found".

#include "platform/db.h"

#include <QString>

namespace tarn::db {

// SQLite's reason without the statement that met it ("file is not a database").
QString FailureReason(const DbError& e);

// "<file> could not be read: <reason>" (the file as the system writes paths).
QString CannotReadText(const DbError& e);

// "<file>: <reason>", for work that both reads and writes.
QString FailureText(const DbError& e);

}  // namespace tarn::db
