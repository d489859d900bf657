#pragma once
// The cash on hand by day: one row a day with the cents the cash accounts moved that day,
// kept by triggers on the ledger in the same statement as each ledger line, so that the
// vault cash at login reads a few hundred rows, however many lines a year brings. Every
// writer of the ledger keeps it current (the triggers use SQLite's own functions only).

#include <QString>

namespace tarn::db {
class Connection;
}

namespace tarn::cashdays {

// The table is book.cashday: day (yyyy-MM-dd), cents (debits less credits of posted cash
// lines that day).

// Adds the table and its triggers to a books file, filling it once from the ledger when it
// is new. Called by the schema code for every books file it ensures.
void Ensure(db::Connection& c);

}  // namespace tarn::cashdays
