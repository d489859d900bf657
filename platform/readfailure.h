#pragma once
// What a screen says when a database file could not be read: the file and the reason, never
// the SQL. A read that fails is never shown as an empty list, a zero or "not found". A file
// another workstation holds is said as that, by the file's name and how long this waited for
// it, never in SQLite's words ("database is locked") nor by its full path.

#include "platform/db.h"

#include <QString>

namespace tarn::db {

// SQLite's reason without the statement that met it ("file is not a database"); for a file
// another workstation holds, "another workstation is using book.mdb (waited 15 seconds)".
QString FailureReason(const DbError& e);

// "<file> could not be read: <reason>" (the file as the system writes paths); for a file another
// workstation holds, "book.mdb could not be read: another workstation is using it (waited 15
// seconds). Try again in a moment."
QString CannotReadText(const DbError& e);

// "<file>: <reason>", for work that both reads and writes.
QString FailureText(const DbError& e);

}  // namespace tarn::db
