#pragma once
// The lean row path for bulk readers and writers: one statement prepared on a connection's own
// SQLite handle, its values bound and read by position. The general interface turns every row
// into a record of named variants and every write into a driver call; over thousands of rows
// that costs several times the reading itself. A Statement shares its connection's transaction
// and attached files, and must end before its connection closes.
//
// Values come out as db::Row gives them (a NULL is 0 or an empty text, a real read as text is
// its shortest form, a real read as an integer is rounded); values go in as the general
// interface binds them (a null QString is NULL). Failures surface as DbError with SQLite's own
// reason and code.

#include "platform/db.h"
#include "platform/sqlitehandle.h"

#include <QString>
#include <QByteArray>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace tarn::db {

class Statement {
public:
    Statement(const Connection& c, const QString& sql);
    // path: the file the statement's failures are reported against.
    Statement(const QSqlDatabase& db, const QString& sql, const QString& path);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // The index-th ? of the statement, from 0. A value stays bound until it is bound again: a
    // value the same for every row is bound once.
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, int value) { return bind(index, qint64(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);  // a null QString binds NULL
    // A UTF-8 text read where it is, not copied: the caller keeps it until the statement has
    // run with it (texts made beforehand, on other threads, go in as they are). A null data
    // binds NULL.
    Statement& bindUtf8(int index, const char* data, qsizetype size);
    Statement& bindNull(int index);
    Statement& bind(int index, const QVariant& value);
    // Binds the values in order.
    Statement& bindAll(const QVariantList& values);

    // Steps to the next row: false when there is none left (the statement is then ready to run
    // again with new values).
    bool next();
    // Runs a write to its end and readies it for the next values.
    void run();
    void run(const QVariantList& values) { bindAll(values).run(); }
    // Ends a read before its last row, so it holds no lock on the files.
    void reset();

    // The column-th value of the current row, from 0.
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column-th value as the UTF-8 of text(), appended to `out` (a stored text goes in as
    // its bytes, not made a QString first); false, and nothing appended, for NULL.
    bool appendUtf8(int column, QByteArray& out) const;
    // A yes/no column: "true" (any case) or a non-zero number.
    bool flag(int column) const;

    // The columns of the result, and their names as the general interface names them.
    int columnCount() const;
    QString columnName(int column) const;
    // The column-th value as the general interface reads it: an integer as qint64, a real as
    // double, a text as QString, a blob as QByteArray, a NULL as a null QString.
    QVariant value(int column) const;

private:
    [[noreturn]] void fail(int rc) const;
    Statement& bindCopy(int index, const QByteArray& utf8);
    void finalize();
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
    // The bound texts as UTF-8, kept until they are bound again: SQLite reads them in place
    // (a UTF-16 text would be converted by SQLite at each bind, more slowly).
    std::vector<QByteArray> texts_;
    QString sql_;
    QString path_;
};

}  // namespace tarn::db
