#pragma once
// A record as a screen showed it. Numbers that people read (an account, a receipt's number, a
// file and sequence, a code) move: a renumber gives a document a number another just left, a
// new client takes the highest number plus one. A screen that later changes what it showed
// therefore keeps the row's own identity (its row id) and the values it showed, and the change
// checks both inside its write transaction before it touches anything: still there, still as
// shown, or nothing is changed and the screen tells the user and shows the record as it is now.
// No lock is held while the screen is open.
//
//     auto shown = db::AsShown::Row(c, "officialreceipt", rowid, {"ornumber", "payor", "posted"});
//     ...
//     db::WriteTx tx(...);
//     if (auto stale = shown->check(tx, "b"); stale != db::AsShown::State::Same)
//         return Fail(db::AsShown::Text(stale, "OR# 0000005"));
//
// Row ids of a table without an INTEGER PRIMARY KEY could be renumbered when its file is
// compacted. The maintenance console's compaction keeps every row id and checks that it did;
// should a compaction ever move the row ids of a table, it moves the file's row-id generation
// on (RowIdsMoved) in the same change, and a record shown before it reads as Compacted, never
// as the row that took its row id.
//
// SQLite gives a new row the highest row id plus one: the row id of the highest row removed
// goes to the next row added. A file whose tables keep a log of their removed rows
// (LogRemovedRows) tells the row shown from a row added after it was read: the check reads a
// row removed since as Gone (a set as Changed), whatever now holds its row id. A row whose log
// no longer reaches back to its reading (pruned, or the file put back from a copy) is still the
// row shown only while it holds the values shown; otherwise it reads as Gone, never as a
// change of the record shown. A table whose removals were not logged when it was read is
// compared by its values alone.

#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

struct sqlite3;

namespace tarn::db {

// When rows of a table were read: the file's row-id generation and the last entry of its log of
// removed rows then (-1 when the table's removals were not logged), read in the same read as
// the rows. A screen that reads rows itself keeps it with them (AsShown::Held).
struct ReadMark {
    qint64 generation = 0;
    qint64 removed = -1;
};

class AsShown {
public:
    enum class State {
        Same,       // still there and as shown
        Changed,    // still there, but another workstation changed what was shown
        Gone,       // deleted since
        Compacted,  // its file was compacted since, moving row ids: its row id may name another row
    };

    AsShown() = default;

    // The row of `table` (in the connection's schema `schema`) with the row id, holding the
    // columns named (those the screen shows and those the change relies on). Nothing when the
    // row is not there.
    static std::optional<AsShown> Row(Connection& c, const QString& table, qint64 rowid, const QStringList& columns,
                                      const QString& schema = QStringLiteral("main"));
    static std::optional<AsShown> Row(WriteTx& tx, const QString& alias, const QString& table, qint64 rowid,
                                      const QStringList& columns);
    // The set of rows `where` selects (the caller's own condition, values bound), in row-id
    // order: for a record kept in several rows, such as a result's detail lines. An empty set
    // is a set as well; it changes when a row is added.
    static AsShown Rows(Connection& c, const QString& table, const QString& where, const QVariantList& values,
                        const QStringList& columns, const QString& schema = QStringLiteral("main"));
    static AsShown Rows(WriteTx& tx, const QString& alias, const QString& table, const QString& where,
                        const QVariantList& values, const QStringList& columns);
    // A row whose values the screen read itself (its own statement, its own handle), with the
    // mark read in the same read (MarkOf, or RowIdGenerationSql and RemovalMark on a handle).
    static AsShown Held(const QString& table, qint64 rowid, const QStringList& columns, const QVariantList& values,
                        const ReadMark& read);
    // The mark of a read of `table`, to be read in the same read (transaction) as its rows.
    static ReadMark MarkOf(Connection& c, const QString& table, const QString& schema = QStringLiteral("main"));

    // The same record, whose check compares only the columns named (of those held) with what
    // was shown: those the change writes or relies on, so that another workstation's change of
    // any other column refuses nothing and stays as it was made. The other columns held are
    // still shown, read again with the record (now), and tell the row shown from another row
    // under its row id where the log of removed rows cannot (a table whose removals were not
    // logged when it was read, or a log that no longer reaches back to the reading): there a
    // difference in any of them reads as before. No columns named: every column held.
    AsShown comparing(const QStringList& columns) const;

    // Reads the record again and compares it with what was shown. A read failure throws
    // DbError, as any read of the write does.
    State check(Connection& c, const QString& schema = QStringLiteral("main")) const;
    State check(WriteTx& tx, const QString& alias) const;
    // The single row as it is now, read in one read with the check under its own mark (`state`
    // tells the check's answer): nothing when the row id no longer names the record, so that a
    // record removed and replaced between a check and a read is never taken for the record.
    std::optional<AsShown> now(Connection& c, State& state, const QString& schema = QStringLiteral("main")) const;
    // The check of a row a list read and compares itself: `same` says whether the row of the row
    // id holds now what the list read (as the list compares it); `read` is the list's mark, which
    // tells a row added since from the row listed.
    static State CheckListed(Connection& c, const QString& table, qint64 rowid, const ReadMark& read, bool same,
                             const QString& schema = QStringLiteral("main"));
    // The same for a list that compares only some of the columns it read (`same`, as comparing
    // does), `held` saying whether the row holds every column the list read as it read it.
    static State CheckListed(Connection& c, const QString& table, qint64 rowid, const ReadMark& read, bool same,
                             bool held, const QString& schema = QStringLiteral("main"));
    // Of the row ids of `table` a list read under the mark `read`, those that no longer name the
    // rows it read: removed since, whatever row holds the id now; every one of them when the mark
    // cannot tell (the file's row ids moved since, or its log no longer reaches back to the read),
    // none when the table's removals were not logged then. For a list that reads the rows of the
    // ids it holds again later (a page at a time) with nothing of theirs to compare.
    static std::vector<qint64> GoneSince(Connection& c, const QString& table, const std::vector<qint64>& rowids,
                                         const ReadMark& read, const QString& schema = QStringLiteral("main"));

    bool isNull() const { return table_.isEmpty(); }
    const QString& table() const { return table_; }
    // The row id of a single row.
    qint64 rowid() const { return rowid_; }
    // A column's value as shown (of the first row of a set); invalid when it was not held.
    QVariant value(const QString& column) const;
    QString text(const QString& column) const { return value(column).toString(); }
    // The rows as shown: row id first, then the columns in the order named.
    const std::vector<QVariantList>& rows() const { return rows_; }
    const QStringList& columns() const { return columns_; }

    // What the user reads when a change was refused: `what` names the record as the screen
    // showed it ("OR# 0000005 of DELA CRUZ, JUAN").
    static QString Text(State state, const QString& what);
    // Whether the row id still names the record (Same, Changed), so that a screen may read it
    // again by its row id to show it as it is now; never after a removal or a compaction that
    // moved row ids.
    static bool StillNamed(State state) { return state == State::Same || state == State::Changed; }

    // The mark of the read the record was read in.
    ReadMark mark() const { return {generation_, removed_}; }

private:
    friend bool GoneSince(sqlite3* h, const QString& table, const std::vector<qint64>& rowids, const ReadMark& read,
                          std::vector<qint64>& gone);
    // What the log's rules read: a connection, or the handle of a screen that reads its rows itself.
    struct LogReader;
    enum class Since { NotLogged, Kept, Removed, Lost };
    std::vector<QVariantList> read(Connection& c, const QString& schema) const;
    Since removedSince(Connection& c, const QString& schema) const;
    // Whether any of the row ids was removed from the table since the log's entry `removed`;
    // which of them, when asked.
    static Since RemovedSince(const LogReader& c, const QString& schema, const QString& table, qint64 removed,
                              const std::vector<qint64>& ids, std::vector<qint64>* which);
    static std::vector<qint64> GoneSince(const LogReader& c, const QString& table, const std::vector<qint64>& rowids,
                                         const ReadMark& read, const QString& schema);
    // same: the columns compared are as shown; held: every column held is.
    State rowState(Connection& c, const QString& schema, bool same, bool held) const;
    // Whether the rows read now hold what was shown, in the columns compared or in all.
    bool sameAs(const std::vector<QVariantList>& now, bool everyColumn) const;
    static qint64 generation(Connection& c, const QString& schema);

    QString table_;
    QStringList columns_;
    QStringList compared_;  // the columns the check compares; empty: all of columns_
    qint64 rowid_ = 0;   // single row; 0 for a set
    QString where_;      // a set's condition
    QVariantList values_;
    qint64 generation_ = 0;
    qint64 removed_ = -1;  // the log of removed rows when read; -1: not logged
    std::vector<QVariantList> rows_;
};

// Whether two values read from SQLite are the same stored value: a NULL equals only a NULL,
// text compares exactly (case included), numbers by value.
bool SameStored(const QVariant& a, const QVariant& b);

// After row ids of the connection's file (its main schema) moved: records shown before are no
// longer found by their row ids, and read as Compacted. Runs on a raw handle's statement text
// as well: the returned statements, in order, given the generation read before.
QString RowIdGenerationSql();                        // reads it
QString RowIdsMovedSql(qint64 generationReadBefore);  // moves it on
void RowIdsMoved(Connection& c);

// The log of removed rows: a row (seq, tablename, removed) for every row deleted from a table
// that keeps it, or moved to another row id, by any writer (triggers of built-in functions
// only, as the search keys'). seq only grows, whatever is pruned; the log keeps its last
// kRemovedRowsKept entries (pruned a thousand at a time).
inline constexpr const char* kRemovedRowsLog = "removedrows";
inline constexpr int kRemovedRowsKept = 50000;
// Makes the log in the connection's main schema and its triggers on each of the tables named
// (a trigger an earlier version made otherwise is made again). Run inside a write.
void LogRemovedRows(Connection& c, const QStringList& tables);
// ReadMark::removed of the table on the handle of a screen that reads its rows itself, read in
// the same read as the rows (main schema). False when it could not be read.
bool RemovalMark(sqlite3* h, const QString& table, qint64& mark);
// AsShown::GoneSince on the handle of a screen that reads its rows itself, read in the read that
// is open on it (main schema): into gone. False when it could not be read.
bool GoneSince(sqlite3* h, const QString& table, const std::vector<qint64>& rowids, const ReadMark& read,
               std::vector<qint64>& gone);

}  // namespace tarn::db
