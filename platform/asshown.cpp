/*
 * Records what a screen showed from an SQLite table, either one row by row id or a set of rows by
 * a condition, together with a ReadMark, so that before a change it can tell whether that data is
 * still as shown. The mark holds the schema's user_version, which RowIdsMoved raises when row ids
 * move, and the last sequence number of the removed-rows log that LogRemovedRows fills through
 * triggers. check compares the generation first, then re-reads and compares values, then asks
 * RemovedSince whether the log holds a removal of a shown row id since the mark, which tells a
 * reused row id apart from the row shown. LogReader lets that log logic run over a Connection or a
 * raw sqlite3 handle.
 */
#include "platform/asshown.h"

#include "platform/log.h"

#include <QMetaType>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace tarn::db {

namespace {

// Identifier quoting: each embedded double quote is doubled, so a"b becomes "a""b".
QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The row id comes first, so column j of the record sits at place j + 1 of each row, as value()
// and sameAs expect.
QString selectList(const QStringList& columns)
{
    QStringList out{QStringLiteral("rowid")};
    for (const QString& c : columns)
        out << quoted(c);
    return out.join(QStringLiteral(", "));
}

// A text literal with single quotes doubled: it's becomes 'it''s'.
QString literal(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// LogRemovedRows creates the trigger named here, and its presence is what loggedSql tests.
QString removedTrigger(const QString& table)
{
    return table + QStringLiteral("_removed");
}

// Whether the table's removals are logged: its trigger names the log, which came with it.
QString loggedSql(const QString& schema)
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1.sqlite_master WHERE type = 'trigger' AND name = ?1 COLLATE NOCASE)")
        .arg(quoted(schema));
}

// The log's last entry; AUTOINCREMENT keeps it in sqlite_sequence, which a pruned (or emptied)
// log does not lower.
QString lastRemovedSql(const QString& schema)
{
    // ifnull gives 0 while sqlite_sequence has no entry for the log.
    return QStringLiteral("SELECT ifnull((SELECT seq FROM %1.sqlite_sequence WHERE name = '%2'), 0)")
        .arg(quoted(schema), QLatin1String(kRemovedRowsLog));
}

// The rows of a record are compared value by value, row id first; `at`, when given, names the
// places of the row compared (the row id's always is).
bool sameRows(const std::vector<QVariantList>& a, const std::vector<QVariantList>& b, const std::vector<int>* at = nullptr)
{
    // Rows of different counts or lengths differ at once.
    if (a.size() != b.size())
        return false;
    for (size_t r = 0; r < a.size(); ++r) {
        if (a[r].size() != b[r].size())
            return false;
        // An empty row has no row id to compare.
        if (!a[r].isEmpty() && !SameStored(a[r][0], b[r][0]))
            return false;
        for (int i = 1; i < a[r].size(); ++i)
            if ((!at || std::find(at->begin(), at->end(), i) != at->end()) && !SameStored(a[r][i], b[r][i]))
                return false;
    }
    return true;
}

}  // namespace

// Two callbacks, so RemovedSince and GoneSince run the same SQL over a Connection or over a raw
// handle.
struct AsShown::LogReader {
    // The first column of the first row (null when none or NULL).
    std::function<QVariant(const QString& sql, const QVariantList& values)> value;
    // The first column of each row, as a whole number, until fn says no more.
    std::function<void(const QString& sql, const QVariantList& values, const std::function<bool(qint64)>& fn)> each;

    // The lambdas hold c by reference, so the reader must not outlive the connection.
    static LogReader Of(Connection& c)
    {
        return {[&c](const QString& sql, const QVariantList& values) { return c.value(sql, values); },
                [&c](const QString& sql, const QVariantList& values, const std::function<bool(qint64)>& fn) {
                    // Passing fn's result on lets it stop the statement early.
                    c.forEach(sql, values, [&fn](const db::Row& r) { return fn(r.at(0).toLongLong()); });
                }};
    }
};

bool SameStored(const QVariant& a, const QVariant& b)
{
    // Null equals only null.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    // A text equals only a text and a blob only a blob, so '1' and 1 differ; when either side is a
    // double both compare as doubles, so 2 and 2.0 agree; anything else compares as 64-bit
    // integers.
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return ta == tb && a.toString() == b.toString();
    if (ta == QMetaType::QByteArray || tb == QMetaType::QByteArray)
        return ta == tb && a.toByteArray() == b.toByteArray();
    if (ta == QMetaType::Double || tb == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a.toLongLong() == b.toLongLong();
}

qint64 AsShown::generation(Connection& c, const QString& schema)
{
    // The schema's user_version serves as the row-id generation that RowIdsMovedSql raises.
    return c.value(QStringLiteral("PRAGMA %1.user_version").arg(quoted(schema))).toLongLong();
}

ReadMark AsShown::MarkOf(Connection& c, const QString& table, const QString& schema)
{
    ReadMark m;
    m.generation = generation(c, schema);
    // The removal mark is read only while the table's trigger exists; otherwise removed keeps
    // ReadMark's default.
    if (c.value(loggedSql(schema), {removedTrigger(table)}).toBool())
        m.removed = c.value(lastRemovedSql(schema)).toLongLong();
    return m;
}

// A single row is looked up by its own row id, a set by the row ids of the rows it read.
AsShown::Since AsShown::removedSince(Connection& c, const QString& schema) const
{
    std::vector<qint64> ids;
    if (where_.isEmpty())
        ids.push_back(rowid_);
    for (const QVariantList& r : rows_)
        if (!where_.isEmpty())
            ids.push_back(r.value(0).toLongLong());
    return RemovedSince(LogReader::Of(c), schema, table_, removed_, ids, nullptr);
}

AsShown::Since AsShown::RemovedSince(const LogReader& c, const QString& schema, const QString& table, qint64 removed,
                                     const std::vector<qint64>& ids, std::vector<qint64>* which)
{
    // A negative mark was taken while removals were not logged.
    if (removed < 0)
        return Since::NotLogged;
    // The trigger is gone since the reading, so removals may have gone unrecorded.
    if (!c.value(loggedSql(schema), {removedTrigger(table)}).toBool())
        return Since::Lost;
    const QString log = quoted(schema) + QLatin1Char('.') + QLatin1String(kRemovedRowsLog);
    const qint64 last = c.value(lastRemovedSql(schema), {}).toLongLong();
    // No entry was added since the mark for any table, so none of these rows was removed.
    if (last == removed)
        return Since::Kept;
    // This is the oldest entry left after pruning, null when the log is empty; every entry from
    // removed + 1 on must remain, so a mark of 1200 needs min(seq) of at most 1201.
    const QVariant first = c.value(QStringLiteral("SELECT min(seq) FROM %1").arg(log), {});
    // Gone back (the file put back from a copy) or pruned past the reading: it cannot tell.
    if (last < removed || first.isNull() || first.toLongLong() > removed + 1)
        return Since::Lost;
    Since since = Since::Kept;
    // Batches bound the parameters per statement: 1200 ids are read as 500, 500 and 200, each
    // batch with the table and mark ahead of them.
    constexpr size_t kPerRead = 500;
    for (size_t from = 0; from < ids.size(); from += kPerRead) {
        const size_t n = std::min(kPerRead, ids.size() - from);
        QVariantList values{table, removed};
        QStringList marks;
        for (size_t i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            values << ids[from + i];
        }
        // Which of them only when asked: otherwise the first tells.
        const QString sql =
            which ? QStringLiteral("SELECT DISTINCT removed FROM %1 WHERE tablename = ? AND seq > ? AND removed IN (%2)")
                  : QStringLiteral("SELECT 1 FROM %1 WHERE tablename = ? AND seq > ? AND removed IN (%2) LIMIT 1");
        // Without which, returning false stops the statement after its first row; with which,
        // every distinct id is collected.
        c.each(sql.arg(log, marks.join(QLatin1Char(','))), values, [&](qint64 id) {
            since = Since::Removed;
            if (which)
                which->push_back(id);
            return which != nullptr;
        });
        // Without which, the first hit already decides, so the later batches are skipped.
        if (since == Since::Removed && !which)
            break;
    }
    return since;
}

std::vector<QVariantList> AsShown::read(Connection& c, const QString& schema) const
{
    const QString from = quoted(schema) + QLatin1Char('.') + quoted(table_);
    std::vector<QVariantList> out;
    auto take = [&](const db::Row& r) {
        QVariantList v;
        v.reserve(r.count());
        for (int i = 0; i < r.count(); ++i)
            v << r.at(i);
        out.push_back(std::move(v));
        return true;
    };
    // A set is read in row id order, so a later read lines up row by row with rows_ in sameRows.
    if (where_.isEmpty())
        c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(columns_), from), {rowid_}, take);
    else
        c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid").arg(selectList(columns_), from, where_), values_,
                  take);
    return out;
}

std::optional<AsShown> AsShown::Row(Connection& c, const QString& table, qint64 rowid, const QStringList& columns,
                                    const QString& schema)
{
    AsShown s;
    s.table_ = table;
    s.columns_ = columns;
    s.rowid_ = rowid;
    // The mark is taken before the rows are read, so a removal after the read always has a log
    // entry above the mark.
    const ReadMark m = MarkOf(c, table, schema);
    s.generation_ = m.generation;
    s.removed_ = m.removed;
    s.rows_ = s.read(c, schema);
    // There is no row with that id, so there is nothing to hold.
    if (s.rows_.empty())
        return std::nullopt;
    return s;
}

std::optional<AsShown> AsShown::Row(WriteTx& tx, const QString& alias, const QString& table, qint64 rowid,
                                    const QStringList& columns)
{
    // The alias is resolved to its schema through the transaction.
    return Row(tx.connection(), table, rowid, columns, tx.schemaOf(alias));
}

AsShown AsShown::Rows(Connection& c, const QString& table, const QString& where, const QVariantList& values,
                      const QStringList& columns, const QString& schema)
{
    AsShown s;
    s.table_ = table;
    s.columns_ = columns;
    s.where_ = where;
    s.values_ = values;
    const ReadMark m = MarkOf(c, table, schema);
    s.generation_ = m.generation;
    s.removed_ = m.removed;
    // An empty set is still returned, and a later check compares it like any other.
    s.rows_ = s.read(c, schema);
    return s;
}

AsShown AsShown::Rows(WriteTx& tx, const QString& alias, const QString& table, const QString& where,
                      const QVariantList& values, const QStringList& columns)
{
    return Rows(tx.connection(), table, where, values, columns, tx.schemaOf(alias));
}

// Builds the record from values shown elsewhere, without reading: the row is the row id followed
// by the values in the order of columns, under a mark the caller read before.
AsShown AsShown::Held(const QString& table, qint64 rowid, const QStringList& columns, const QVariantList& values,
                      const ReadMark& read)
{
    AsShown s;
    s.table_ = table;
    s.columns_ = columns;
    s.rowid_ = rowid;
    s.generation_ = read.generation;
    s.removed_ = read.removed;
    QVariantList row{rowid};
    row << values;
    s.rows_.push_back(std::move(row));
    return s;
}

AsShown AsShown::comparing(const QStringList& columns) const
{
    AsShown s = *this;
    // An empty list means every column is compared.
    s.compared_ = columns;
    return s;
}

bool AsShown::sameAs(const std::vector<QVariantList>& now, bool everyColumn) const
{
    if (everyColumn || compared_.isEmpty())
        return sameRows(now, rows_);
    std::vector<int> at;
    // Compared names map to places without regard to case: columns {name, price} with compared
    // {PRICE} give at = {2}.
    for (int j = 0; j < columns_.size(); ++j)
        if (compared_.contains(columns_[j], Qt::CaseInsensitive))
            at.push_back(j + 1);
    return sameRows(now, rows_, &at);
}

AsShown::State AsShown::check(Connection& c, const QString& schema) const
{
    // Compaction moves row ids, so nothing held by row id can be compared any more.
    if (generation(c, schema) != generation_)
        return State::Compacted;
    const std::vector<QVariantList> now = read(c, schema);
    // Only a single row can be gone; an empty set goes on to the comparison.
    if (where_.isEmpty() && now.empty())
        return State::Gone;
    const bool same = sameAs(now, false);
    if (!where_.isEmpty()) {
        // A set's identity is its condition: a row of it removed since makes it another set.
        if (!same)
            return State::Changed;
        return removedSince(c, schema) == Since::Removed ? State::Changed : State::Same;
    }
    // held is true only when every column matches, not just the compared ones.
    return rowState(c, schema, same, same && sameAs(now, true));
}

AsShown::State AsShown::rowState(Connection& c, const QString& schema, bool same, bool held) const
{
    // Kept lets the compared values decide; the other answers override them as below.
    switch (removedSince(c, schema)) {
    case Since::Removed:
        // The row id was removed since the reading, so a row now under it is another row even with
        // equal values.
        return State::Gone;
    case Since::Lost:
        // Not known to be the row shown: only the values shown make it so.
        return held ? State::Same : State::Gone;
    case Since::NotLogged:
        // Nothing tells a change of a column not compared from another row in its place.
        return held ? State::Same : State::Changed;
    case Since::Kept:
        break;
    }
    return same ? State::Same : State::Changed;
}

AsShown::State AsShown::CheckListed(Connection& c, const QString& table, qint64 rowid, const ReadMark& read, bool same,
                                    const QString& schema)
{
    // Without a separate full comparison, same stands for held too.
    return CheckListed(c, table, rowid, read, same, same, schema);
}

AsShown::State AsShown::CheckListed(Connection& c, const QString& table, qint64 rowid, const ReadMark& read, bool same,
                                    bool held, const QString& schema)
{
    // With no columns, read only tests whether the row id still exists.
    const AsShown s = Held(table, rowid, {}, {}, read);
    if (generation(c, schema) != read.generation)
        return State::Compacted;
    if (s.read(c, schema).empty())
        return State::Gone;
    return s.rowState(c, schema, same, same && held);
}

std::vector<qint64> AsShown::GoneSince(Connection& c, const QString& table, const std::vector<qint64>& rowids,
                                       const ReadMark& read, const QString& schema)
{
    return GoneSince(LogReader::Of(c), table, rowids, read, schema);
}

std::vector<qint64> AsShown::GoneSince(const LogReader& c, const QString& table, const std::vector<qint64>& rowids,
                                       const ReadMark& read, const QString& schema)
{
    // With no row ids asked, none is gone.
    if (rowids.empty())
        return {};
    std::vector<qint64> gone;
    // Read through the reader rather than generation(), which needs a Connection.
    if (c.value(QStringLiteral("PRAGMA %1.user_version").arg(quoted(schema)), {}).toLongLong() == read.generation) {
        switch (RemovedSince(c, schema, table, read.removed, rowids, &gone)) {
        case Since::NotLogged:
        case Since::Kept:
        case Since::Removed:
            // NotLogged and Kept leave the list empty, and Removed fills it with the ids found in
            // the log.
            return gone;
        case Since::Lost:
            break;
        }
    }
    // It cannot tell which: none of them is known to be the row read.
    return rowids;
}

AsShown::State AsShown::check(WriteTx& tx, const QString& alias) const
{
    return check(tx.connection(), tx.schemaOf(alias));
}

std::optional<AsShown> AsShown::now(Connection& c, State& state, const QString& schema) const
{
    // Gone is what a null record or a row id of 0 reports.
    state = State::Gone;
    if (isNull() || rowid_ == 0)
        return std::nullopt;
    std::optional<AsShown> out;
    const auto read = [&] {
        state = check(c, schema);
        if (StillNamed(state))
            out = Row(c, table_, rowid_, columns_, schema);
        // Read again, the record is compared as it was: in the columns its change relies on.
        if (out)
            out->compared_ = compared_;
    };
    if (c.inTransaction()) {
        // Already inside a transaction, the check and the read share it.
        read();
        return out;
    }
    // A read of its own (deferred: it takes no write lock), so the check and the read see one
    // moment of the file.
    c.exec(QStringLiteral("BEGIN"));
    try {
        read();
        c.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            // The rollback runs only while the transaction is open; if it fails, the failure is
            // logged and the first error is rethrown.
            if (c.inTransaction())
                c.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError& e) {
            qCWarning(lcDb) << "rollback of a read failed:" << e.message;
        }
        throw;
    }
    return out;
}

QVariant AsShown::value(const QString& column) const
{
    // Column names are read without case, as everywhere in the database layer.
    for (int j = 0; j < columns_.size(); ++j)
        if (columns_[j].compare(column, Qt::CaseInsensitive) == 0)
            return rows_.empty() ? QVariant() : rows_.front().value(j + 1);
    return {};
}

QString AsShown::Text(State state, const QString& what)
{
    switch (state) {
    case State::Same:
        // Same has no message, so an empty text means there is nothing to report.
        return {};
    case State::Changed:
        return QStringLiteral("Sorry, %1 was changed at another workstation while it was shown here.\n"
                              "Nothing was changed: it is shown again as it is now.")
            .arg(what);
    case State::Gone:
        return QStringLiteral("Sorry, %1 is no longer there: it was removed at another workstation while it was "
                              "shown here.\nNothing was changed.")
            .arg(what);
    case State::Compacted:
        return QStringLiteral("Sorry, %1 cannot be changed from what is shown here: its file was compacted at another "
                              "workstation while it was shown, and the compaction moved its rows.\nNothing was "
                              "changed: look it up again.")
            .arg(what);
    }
    return {};
}

QString RowIdGenerationSql()
{
    // With no schema name, this reads the main schema's generation.
    return QStringLiteral("PRAGMA user_version");
}

QString RowIdsMovedSql(qint64 generationReadBefore)
{
    // user_version is a signed 32-bit field of the file's header: wrap rather than overflow.
    const qint64 next = generationReadBefore >= 0x7fffffff ? 1 : generationReadBefore + 1;
    return QStringLiteral("PRAGMA user_version = %1").arg(next);
}

void RowIdsMoved(Connection& c)
{
    // After this, every mark read before the call reports Compacted.
    c.exec(RowIdsMovedSql(c.value(RowIdGenerationSql()).toLongLong()));
}

void LogRemovedRows(Connection& c, const QStringList& tables)
{
    const QString log = QLatin1String(kRemovedRowsLog);
    // Each entry holds a table's name and a row id that was removed or moved away from.
    c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (seq INTEGER PRIMARY KEY AUTOINCREMENT, tablename TEXT NOT NULL "
                          "COLLATE NOCASE, removed INTEGER NOT NULL)")
               .arg(log));
    // The check looks a row up by its table and row id, entries after the reading (seq, the
    // index's own last column).
    c.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_row ON %1 (tablename, removed)").arg(log));
    // ensure compares the stored trigger text with the wanted one, so a repeated call changes
    // nothing and a changed body replaces the old trigger.
    const auto ensure = [&](const QString& name, const QString& body) {
        const QString sql = QStringLiteral("CREATE TRIGGER %1 ").arg(quoted(name)) + body;
        if (c.value(QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = 'trigger' AND name = ?"), {name}).toString() == sql)
            return;
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(name)));
        c.exec(sql);
    };
    // Every 1000th entry prunes all entries at or below seq - kRemovedRowsKept; a mark older than
    // what is left then reads as Lost.
    ensure(log + QStringLiteral("_prune"),
           QStringLiteral("AFTER INSERT ON %1 WHEN NEW.seq % 1000 = 0 BEGIN DELETE FROM %1 WHERE seq <= NEW.seq - %2; END")
               .arg(log)
               .arg(kRemovedRowsKept));
    for (const QString& table : tables) {
        // Trigger bodies take no bound parameters, so the table name goes in as a literal.
        const QString entry = QStringLiteral("INSERT INTO %1 (tablename, removed) VALUES (%2, OLD.rowid); ").arg(log, literal(table));
        ensure(removedTrigger(table), QStringLiteral("AFTER DELETE ON %1 BEGIN ").arg(quoted(table)) + entry + QStringLiteral("END"));
        // A row given another row id leaves its own to the next row added as well. Only an
        // update that names the row id (under any of its names) runs the trigger.
        QStringList names{QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")};
        // The declared primary-key columns of main are added so an update through an INTEGER
        // PRIMARY KEY alias of rowid fires the trigger too; the WHEN leaves out updates that keep
        // the row id.
        for (const Row& col : c.rows(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main') WHERE pk > 0"), {table}))
            names << quoted(col.text(QStringLiteral("name")));
        ensure(table + QStringLiteral("_moved"),
               QStringLiteral("AFTER UPDATE OF %1 ON %2 WHEN OLD.rowid IS NOT NEW.rowid BEGIN ")
                       .arg(names.join(QStringLiteral(", ")), quoted(table)) +
                   entry + QStringLiteral("END"));
    }
}

namespace {

// A statement of a screen's own handle failed: what it was asked cannot be told.
struct HandleFailed {};

// The rows of a statement of the handle's own, values bound in order (texts and whole numbers).
void handleRows(sqlite3* h, const QString& sql, const QVariantList& values, const std::function<bool(sqlite3_stmt*)>& fn)
{
    sqlite3_stmt* st = nullptr;
    // A failed prepare throws after finalizing, which accepts a null statement.
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw HandleFailed{};
    }
    for (int i = 0; i < values.size(); ++i) {
        // Text is bound as UTF-8 and copied with SQLITE_TRANSIENT because b ends with the
        // iteration; anything else is bound as a 64-bit integer, so true becomes 1.
        if (values[i].metaType().id() == QMetaType::QString) {
            const QByteArray b = values[i].toString().toUtf8();
            sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, values[i].toLongLong());
        }
    }
    int rc = SQLITE_ROW;
    // When fn returns false, the loop stops with rc still at SQLITE_ROW, which counts as success.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (!fn(st))
            break;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw HandleFailed{};
}

QVariant handleValue(sqlite3* h, const QString& sql, const QVariantList& values)
{
    QVariant out;
    handleRows(h, sql, values, [&out](sqlite3_stmt* st) {
        // Only integers are read, because the log queries return row ids, sequence numbers and
        // flags.
        out = sqlite3_column_type(st, 0) == SQLITE_NULL ? QVariant() : QVariant(qint64(sqlite3_column_int64(st, 0)));
        return false;
    });
    return out;
}

}  // namespace

bool RemovalMark(sqlite3* h, const QString& table, qint64& mark)
{
    const QString main = QStringLiteral("main");
    try {
        // -1 stands for not logged, which RemovedSince reports as NotLogged.
        mark = -1;
        if (handleValue(h, loggedSql(main), {removedTrigger(table)}).toBool())
            mark = handleValue(h, lastRemovedSql(main), {}).toLongLong();
        return true;
    } catch (const HandleFailed&) {
        return false;
    }
}

bool GoneSince(sqlite3* h, const QString& table, const std::vector<qint64>& rowids, const ReadMark& read,
               std::vector<qint64>& gone)
{
    // Runs the same log logic as over a Connection, with failures signalled by HandleFailed
    // instead.
    const AsShown::LogReader reader{
        [h](const QString& sql, const QVariantList& values) { return handleValue(h, sql, values); },
        [h](const QString& sql, const QVariantList& values, const std::function<bool(qint64)>& fn) {
            handleRows(h, sql, values, [&fn](sqlite3_stmt* st) { return fn(sqlite3_column_int64(st, 0)); });
        }};
    try {
        gone = AsShown::GoneSince(reader, table, rowids, read, QStringLiteral("main"));
        return true;
    } catch (const HandleFailed&) {
        // A failed read reports no row as gone and returns false.
        gone.clear();
        return false;
    }
}

}  // namespace tarn::db
