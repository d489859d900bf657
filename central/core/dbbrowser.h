#pragma once
// The administrator's database browser: any database file of the clinic but the system
// database (users and their password hashes) and the log book (the audit trail, which no
// one may change), its tables and their fields, the rows of one
// statement the user types, and edits of those rows. Only a single statement that reads runs
// (SQLite itself decides that, on a connection opened read-only); edits go through bound
// statements by row identity, and only when every column shown comes from one table.

#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace tarn::central {

// True for the system database (by path, or by holding the user tables).
bool IsSystemDatabase(const QString& path);
// True for the log book (by path, or by holding its table).
bool IsLogBook(const QString& path);
// Why the browser refuses the file (the system database, the log book); empty otherwise.
// Every function below refuses such a file with this text.
QString BrowserRefusal(const QString& path);

// The tables the browser lists (not the engine's own): "  name\n" each, and the first.
struct BrowserTables {
    QString listing;
    QString first;
};
Result<BrowserTables> GetTableNames(const QString& path);
// The same when the user opens the file, which is also refused when it is damaged (SQLite's
// integrity check finds a fault): the whole file is read once.
Result<BrowserTables> OpenBrowserFile(const QString& path);

struct BrowserColumn {
    QString name;      // as the statement names it
    QString declared;  // the declared type of its origin, or ""
    QString field;     // the origin column ("" when computed)
    bool decimal = false;  // a column of decimal numbers, shown "#,###,##0.00"
};
struct BrowserRows {
    std::vector<BrowserColumn> columns;
    std::vector<std::vector<QVariant>> rows;
    // Editable: the one table every column comes from, and each row's rowid.
    QString table;
    std::vector<qint64> rowids;
    bool editable() const { return !table.isEmpty(); }
};
// Runs the statement; refused with answer + "\n\n...is an invalid SQL command." when it is
// not one statement that reads and returns rows.
Result<BrowserRows> RunBrowserQuery(const QString& path, const QString& sql);
QString InvalidSqlMessage(const QString& answer);

// What a typed cell stores: its cleaned text, or in a decimal column the amount it shows
// ("1,234.50" as 1234.5), which the file would otherwise keep as text.
QVariant BrowserTypedValue(bool decimal, const QString& typed);

// Edits of a shown row, by the rowid of the table the rows come from.
Result<void> BrowserUpdate(const QString& path, const QString& table, qint64 rowid, const QString& field, const QVariant& value);
Result<qint64> BrowserInsert(const QString& path, const QString& table, const QStringList& fields, const QVariantList& values);
Result<void> BrowserDelete(const QString& path, const QString& table, qint64 rowid);

// The properties panel's text: every table, its fields, their types and sizes.
Result<QString> DatabaseProperties(const QString& path);

}  // namespace tarn::central
