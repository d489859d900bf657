/*
 * The browser's work on a chosen file: it lists tables, runs a statement the user typed, edits,
 * adds and deletes rows, and describes each table's fields. Reads call refuseGuarded (itself or
 * through GetTableNames) and then open a ReadOnlyDb. Each write opens a db::WriteTx under the
 * alias "b", reads the file's refusal inside it, and hardens its connection. An update or delete
 * then checks the row against what the grid showed before it changes anything and commits only at
 * the end; a thrown db::DbError is turned into words by notWritten. RunBrowserQuery makes rows
 * editable only when a rowid can be put in front of the statement.
 */
#include "central/core/dbbrowser.h"

#include "central/core/browserauth.h"
#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/readfailure.h"
#include "platform/sqlitehandle.h"

#include <QRegularExpression>
#include <map>
#include <sqlite3.h>


namespace tarn::central {

using namespace browsing;

namespace {

// The declared type of each field of a table, by name (lower case).
std::map<QString, QString> declaredTypes(db::WriteTx& tx, const QString& alias, const QString& table)
{
    // Keys are lower-cased so a field typed in any case is found. The schema comes from
    // tx.schemaOf(alias), so the table is looked up in the file the write opened under that alias.
    // An unknown table gives an empty map.
    std::map<QString, QString> out;
    for (const db::Row& r : tx.rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {table, tx.schemaOf(alias)}))
        out[r.at(0).toString().toLower()] = r.at(1).toString();
    return out;
}


// The one table of the file every column of the statement comes from; empty when there is none
// (a table-valued pragma or function gives rows of its own, which are no table's of the file).
QString originTable(sqlite3* h, sqlite3_stmt* st)
{
    // Any column with no origin table (an expression such as count(*)) or from a schema other than
    // main makes the answer empty, as does a second table: SELECT a.x, b.y FROM a JOIN b gives
    // empty.
    QString table;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* t = sqlite3_column_table_name(st, i);
        const char* schema = sqlite3_column_database_name(st, i);
        if (!t || !schema || qstrcmp(schema, "main") != 0)
            return {};
        const QString name = QString::fromUtf8(t);
        if (table.isEmpty())
            table = name;
        else if (table != name)
            return {};
    }
    // A statement with no columns also lands here, empty.
    if (table.isEmpty())
        return table;
    // The name SQLite reports must still be a table listed in main's schema. When this check
    // cannot be prepared, inFile stays false and the rows are shown read-only.
    sqlite3_stmt* listed = nullptr;
    bool inFile = false;
    if (sqlite3_prepare_v2(h, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?1", -1, &listed, nullptr) ==
        SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(listed, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        inFile = sqlite3_step(listed) == SQLITE_ROW;
    }
    sqlite3_finalize(listed);
    return inFile ? table : QString();
}

// Whether the field is one the table stores (not its row's own number, which a column of a
// table without an INTEGER PRIMARY KEY names as "rowid").
bool isStoredField(sqlite3* h, const QString& table, const QString& field)
{
    const OwnStatement info(h, QStringLiteral("SELECT 1 FROM pragma_table_xinfo(?1, 'main') WHERE name = ?2 COLLATE NOCASE"));
    if (!info.st)
        return true;  // the write that changes it says what it finds
    const QByteArray t = table.toUtf8(), f = field.toUtf8();
    sqlite3_bind_text(info.st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(info.st, 2, f.constData(), int(f.size()), SQLITE_TRANSIENT);
    return sqlite3_step(info.st) == SQLITE_ROW;
}

// Why a field the write does not find among the table's fields is not changed.
QString notAField(const QString& table, const QString& field)
{
    // The three names SQLite accepts for a row's own number, matched in any case.
    static const QStringList rowNumber{QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")};
    if (rowNumber.contains(field, Qt::CaseInsensitive))
        return QStringLiteral("%1 is the number the file itself gives each row of %2, not one of its fields: it cannot "
                              "be changed here.\nNothing was changed.")
            .arg(field, table);
    return QStringLiteral("%1 has no field %2 (any more): it cannot be changed here.\nNothing was changed.").arg(table, field);
}

// A write of the browser that failed, in words: given up after the system's wait for another
// workstation, stopped by the user, or SQLite's reason.
QString notWritten(const QString& what, const QString& path, const db::DbError& e, const std::atomic<bool>* stop)
{
    // The user's stop is checked first, so it is reported as a stop even when the error was also a
    // busy file.
    if (stop && stop->load())
        return QStringLiteral("Stopped: nothing was changed.");
    if (e.busy())
        return QStringLiteral("%1: %2.\nNothing was changed: try again in a moment.").arg(what, heldElsewhere(path));
    return QStringLiteral("%1: %2").arg(what, db::FailureReason(e));
}

}  // namespace

namespace browsing {

Result<BrowserTables> tableNames(const QString& path, const std::atomic<bool>* stop)
{
    if (Result<void> r = refuseGuarded(path, {}, stop); !r)
        return Fail(r.error());
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    sqlite3_stmt* st = nullptr;
    // Ordered by rowid so the list follows the order of the schema table, and the same file always
    // lists the same way.
    if (sqlite3_prepare_v2(d.h(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &st, nullptr) != SQLITE_OK)
        return Fail(QStringLiteral("The tables could not be read: %1").arg(whyNotRead(d.h(), path, stop)));
    BrowserTables out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Names that are not user tables, or that the search schema keeps, are left out of both
        // the first name and the listing.
        if (!isUserTable(name) || search::IsKeptBySchema(name))
            continue;
        if (out.first.isEmpty())
            out.first = name;
        // Each name is indented two spaces and ends in a newline; DatabaseProperties splits and
        // trims this text again.
        out.listing += QStringLiteral("  ") + name + QLatin1Char('\n');
    }
    sqlite3_finalize(st);
    // A step that ended in an error rather than at the end fails the whole call, so a partial list
    // is never returned.
    if (rc != SQLITE_DONE)
        return Fail(QStringLiteral("The tables could not be read: %1").arg(whyNotRead(d.h(), path, stop)));
    return out;
}

}  // namespace browsing

bool IsSystemDatabase(const QString& path)
{
    return isSystemDatabase(path, nullptr);
}

bool IsLogBook(const QString& path)
{
    return isLogBook(path, nullptr);
}

QString BrowserRefusal(const QString& path)
{
    return refusalOf(path, nullptr);
}

QString InvalidSqlMessage(const QString& answer)
{
    return answer + QStringLiteral("\n\n...is an invalid SQL command.");
}

Result<BrowserTables> GetTableNames(const QString& path, const std::atomic<bool>* stop)
{
    return tableNames(path, stop);
}

Result<BrowserRows> RunBrowserQuery(const QString& path, const QString& sql, int firstRows, const std::atomic<bool>* stop)
{
    if (Result<void> r = refuseGuarded(path, {}, stop); !r)
        return Fail(r.error());
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    // When preparing fails, the order of the checks below picks the message: a denied own table,
    // then another workstation's lock, else invalid SQL.
    sqlite3_stmt* st = prepareReading(d.h(), sql);
    if (!st && !d.deniedTable().isEmpty())
        return Fail(ownTableRefused(d.deniedTable()));
    // The file's schema not read for another workstation's lock: no word about the statement.
    if (!st && heldWhenFailed(d.h()))
        return Fail(QStringLiteral("The statement could not be run: %1.").arg(whyNotRead(d.h(), path, stop)));
    if (!st)
        return Fail(InvalidSqlMessage(sql));
    BrowserRows out;
    out.sql = sql;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        BrowserColumn c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (const char* t = sqlite3_column_decltype(st, i))
            c.declared = QString::fromUtf8(t);
        if (const char* o = sqlite3_column_origin_name(st, i))
            c.field = QString::fromUtf8(o);
        const char* origin = sqlite3_column_table_name(st, i);
        // An expression column has no origin, so its kind is judged from its declared type with an
        // empty table and field.
        c.kind = BrowserFieldKind(origin ? QString::fromUtf8(origin) : QString(), c.field, c.declared);
        out.columns.push_back(c);
    }
    const QString table = originTable(d.h(), st);
    sqlite3_finalize(st);
    // stored is set only when one table of the file gives every column; otherwise each column
    // keeps its default.
    if (!table.isEmpty())
        for (BrowserColumn& c : out.columns)
            c.stored = isStoredField(d.h(), table, c.field);

    // Edits need each row's identity: the same statement with the table's rowid in front.
    // When that does not make one reading statement over the same table, the rows are shown
    // read-only.
    sqlite3_stmt* keyed = nullptr;
    // Matches a leading SELECT that is not followed by DISTINCT or ALL; such statements are never
    // keyed and stay read-only. "SELECT name FROM t" becomes SELECT, then quoted(t) with .rowid AS
    // "tarn rowid", then "name FROM t".
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+(?!distinct\\b|all\\b)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!table.isEmpty() && m.hasMatch()) {
        const QString withKey = sql.left(m.capturedEnd()) + quoted(table) + QStringLiteral(".rowid AS \"tarn rowid\", ") + sql.mid(m.capturedEnd());
        keyed = prepareReading(d.h(), withKey);
        // The keyed form is kept only if it has exactly one more column and that first column
        // comes from the same table; otherwise it is dropped and the plain statement is read.
        if (keyed && (sqlite3_column_count(keyed) != n + 1 || !sqlite3_column_table_name(keyed, 0) ||
                      QString::fromUtf8(sqlite3_column_table_name(keyed, 0)) != table)) {
            sqlite3_finalize(keyed);
            keyed = nullptr;
        }
    }
    if (keyed) {
        out.table = table;
        // reading holds the text of the statement actually stepped below, keyed or plain.
        out.reading = QString::fromUtf8(sqlite3_sql(keyed));
    } else {
        out.reading = sql;
    }
    // The plain statement is prepared again because the first one was finalized once its column
    // facts were read.
    st = keyed ? keyed : prepareReading(d.h(), sql);
    const int offset = keyed ? 1 : 0;
    int rc = SQLITE_DONE;
    // A negative firstRows reads to the end. Otherwise the loop stops after that many rows and rc
    // stays SQLITE_ROW, which counts as success. With firstRows 0 nothing is stepped, rc stays
    // SQLITE_DONE, and only the columns are returned.
    while ((firstRows < 0 || int(out.rows.size()) < firstRows) && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (keyed)
            out.rowids.push_back(sqlite3_column_int64(st, 0));
        std::vector<QVariant> row;
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(st, i + offset));
        out.rows.push_back(std::move(row));
    }
    // The lock question is asked while the failed statement still exists, before it is finalized.
    const QString held = heldWhenFailed(d.h()) ? whyNotRead(d.h(), path, stop) : QString();
    sqlite3_finalize(st);
    // A step that failed on another workstation's lock says so; any other failure is reported as
    // invalid SQL.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW && !held.isEmpty())
        return Fail(QStringLiteral("The statement could not be run: %1.").arg(held));
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return Fail(InvalidSqlMessage(sql));
    return out;
}

namespace {

// Whether the row is still there and as the grid showed it, read inside the write.
db::AsShown::State browsedRowState(db::WriteTx& tx, const QString& table, qint64 rowid, const BrowserAsShown& shown)
{
    // A row whose values are being read again holds none yet: then only its being there counts.
    const QVariantList values(shown.values.begin(), shown.values.end());
    // Only as many fields as the grid holds values for are compared. A row whose values are being
    // read again has none, so only its presence is checked, by the generation and removed-mark it
    // was read with.
    return db::AsShown::Held(table, rowid, shown.fields.mid(0, int(values.size())), values,
                                 db::ReadMark{shown.generation, shown.removedMark})
        .check(tx, QStringLiteral("b"));
}

QString browsedRowName(const QString& table)
{
    return QStringLiteral("this row of %1").arg(table);
}

}  // namespace

QString BrowserRowGone(const QString& table)
{
    return db::AsShown::Text(db::AsShown::State::Gone, browsedRowName(table));
}

Result<BrowserStored> BrowserUpdate(const QString& path, const QString& table, qint64 rowid, const QString& field,
                                    const QString& typed, const BrowserAsShown* shown, const std::atomic<bool>* stop, bool* gone)
{
    // An own table of the search schema is refused before any write is opened.
    if (search::IsKeptBySchema(table))
        return Fail(ownTableRefused(table));
    const QString notStored = QStringLiteral("The row was NOT stored");
    try {
        // The file's refusal is read inside the write, which holds the file: one wait for
        // another workstation, and the file cannot become another meanwhile.
        db::WriteTx tx(QStringLiteral("b"), path, stop);
        if (const QString why = refusalOf(path, stop); !why.isEmpty())
            return Fail(why);
        harden(db::NativeHandle(tx.connection().handle()));
        // A row that changed or went since the grid read it is refused before anything is written.
        // *gone is set so the caller can tell a vanished row from a changed one.
        if (shown)
            if (const db::AsShown::State state = browsedRowState(tx, table, rowid, *shown); state != db::AsShown::State::Same) {
                if (gone)
                    *gone = state == db::AsShown::State::Gone;
                return Fail(db::AsShown::Text(state, browsedRowName(table)));
            }
        // The field is looked up lower-cased; an unknown field is refused with notAField before
        // the row is read.
        const std::map<QString, QString> types = declaredTypes(tx, QStringLiteral("b"), table);
        const auto declared = types.find(field.toLower());
        if (declared == types.end())
            return Fail(notAField(table, field));
        // The field's current value goes to BrowserStoredValue together with the typed text.
        const std::optional<db::Row> old =
            tx.first(QStringLiteral("SELECT %1 FROM {b}.%2 WHERE rowid = ?").arg(quoted(field), quoted(table)), {rowid});
        if (!old)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        const Result<QVariant> value = BrowserStoredValue(BrowserFieldKind(table, field, declared->second), field, typed, old->at(0));
        if (!value)
            return Fail(value.error());
        const db::ExecResult r = tx.exec(QStringLiteral("UPDATE {b}.%1 SET %2 = ? WHERE rowid = ?").arg(quoted(table), quoted(field)),
                                         {value.value(), rowid});
        // Any count other than one returns before the commit.
        if (r.rowsAffected != 1)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        // The row as the update leaves it: a field that is the table's rowid gives it a new one.
        const QString stored = QStringLiteral("SELECT %1, rowid FROM {b}.%2 WHERE rowid = ?").arg(quoted(field), quoted(table));
        // If the field is the table's rowid, the row now lives under the new value: when rowid 7
        // gets id 12, the lookup by 7 finds nothing and the lookup by 12 finds it, so the result
        // carries 12.
        std::optional<db::Row> now = tx.first(stored, {rowid});
        if (!now)
            now = tx.first(stored, {value.value()});
        if (!now)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        // The commit comes only after the stored row has been read back, so a failure to find it
        // leaves nothing committed.
        tx.commit();
        return BrowserStored{now->at(0), now->at(1).toLongLong()};
    } catch (const db::DbError& e) {
        return Fail(notWritten(notStored, path, e, stop));
    }
}

Result<qint64> BrowserInsert(const QString& path, const QString& table, const QStringList& fields, const QStringList& typed,
                             const std::atomic<bool>* stop)
{
    if (search::IsKeptBySchema(table))
        return Fail(ownTableRefused(table));
    try {
        db::WriteTx tx(QStringLiteral("b"), path, stop);
        if (const QString why = refusalOf(path, stop); !why.isEmpty())
            return Fail(why);
        harden(db::NativeHandle(tx.connection().handle()));
        // A field not among the table's gets an empty declared type for BrowserFieldKind and is
        // still named in the INSERT.
        const std::map<QString, QString> types = declaredTypes(tx, QStringLiteral("b"), table);
        QStringList names, marks;
        QVariantList values;
        for (int i = 0; i < int(fields.size()); ++i) {
            const auto declared = types.find(fields[i].toLower());
            const FieldKind kind = BrowserFieldKind(table, fields[i], declared == types.end() ? QString() : declared->second);
            // typed.value(i) gives an empty string where fewer texts than fields were given.
            const Result<QVariant> value = BrowserStoredValue(kind, fields[i], typed.value(i));
            if (!value)
                return Fail(value.error());
            names << quoted(fields[i]);
            marks << QStringLiteral("?");
            values << value.value();
        }
        // With no fields, DEFAULT VALUES is used, because an empty column list is not valid SQL.
        const QString sql = fields.isEmpty() ? QStringLiteral("INSERT INTO {b}.%1 DEFAULT VALUES").arg(quoted(table))
                                             : QStringLiteral("INSERT INTO {b}.%1 (%2) VALUES (%3)")
                                                   .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const db::ExecResult r = tx.exec(sql, values);
        tx.commit();
        // The new row's rowid, as the insert reports it.
        return r.lastInsertId.toLongLong();
    } catch (const db::DbError& e) {
        return Fail(notWritten(QStringLiteral("The row was NOT stored"), path, e, stop));
    }
}

Result<void> BrowserDelete(const QString& path, const QString& table, qint64 rowid, const BrowserAsShown* shown,
                           const std::atomic<bool>* stop, bool* gone)
{
    if (search::IsKeptBySchema(table))
        return Fail(ownTableRefused(table));
    try {
        db::WriteTx tx(QStringLiteral("b"), path, stop);
        if (const QString why = refusalOf(path, stop); !why.isEmpty())
            return Fail(why);
        harden(db::NativeHandle(tx.connection().handle()));
        // As in BrowserUpdate, the row must still be as shown; without shown, the delete goes by
        // rowid alone.
        if (shown)
            if (const db::AsShown::State state = browsedRowState(tx, table, rowid, *shown); state != db::AsShown::State::Same) {
                if (gone)
                    *gone = state == db::AsShown::State::Gone;
                return Fail(db::AsShown::Text(state, browsedRowName(table)));
            }
        tx.exec(QStringLiteral("DELETE FROM {b}.%1 WHERE rowid = ?").arg(quoted(table)), {rowid});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(notWritten(QStringLiteral("The row was NOT deleted"), path, e, stop));
    }
}

Result<QString> DatabaseProperties(const QString& path, const std::atomic<bool>* stop)
{
    // GetTableNames applies the browser's refusal and gives the listing the loop below walks.
    const Result<BrowserTables> tables = GetTableNames(path, stop);
    if (!tables)
        return Fail(tables.error());
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return Fail(d.error());
    // Every table's fields in one read of the file: none is left out for a save that came
    // between two of them.
    const ReadOfFile read(d.h());
    const auto failed = [&]() -> Result<QString> {
        return Fail(QStringLiteral("The properties could not be read: %1").arg(whyNotRead(d.h(), path, stop)));
    };
    if (!read.open())
        return failed();
    QString out = QStringLiteral("Database Properties of ") + path + QStringLiteral(".\n\n");
    const QString gap(10, QLatin1Char(' '));
    // The listing's lines are split and their two-space indent trimmed to get back each table's
    // name.
    for (QString name : tables->listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        out += name.toUpper() + QLatin1Char('\n');
        // A new statement for each table, bound to that table's name.
        const OwnStatement info(d.h(), QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        if (!info.st)
            return failed();
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(info.st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(info.st)) == SQLITE_ROW) {
            const QString field = info.text(0);
            const QString type = info.text(1);
            const FieldKind kind = BrowserFieldKind(name, field, type);
            int size = 0;
            // The size shown follows the kind: Integer 2, Long 8. Kinds not listed, Text and
            // Binary among them, start at 0.
            switch (kind) {
            case FieldKind::YesNo:
            case FieldKind::Byte: size = 1; break;
            case FieldKind::Integer: size = 2; break;
            case FieldKind::Single: size = 4; break;
            case FieldKind::Long:
            case FieldKind::Currency:
            case FieldKind::Double:
            case FieldKind::Date: size = 8; break;
            default: break;
            }
            // A Text or Binary field declared with a size in brackets shows that number, e.g.
            // VARCHAR(40) gives 40.
            static const QRegularExpression declaredSize(QStringLiteral("\\((\\d+)\\)"));
            const QRegularExpressionMatch m = declaredSize.match(type);
            if (m.hasMatch() && (kind == FieldKind::Text || kind == FieldKind::Binary))
                size = m.captured(1).toInt();
            // Each field is one line: six spaces, its name, ten spaces, its kind's word, ten
            // spaces, its size.
            out += QString(6, QLatin1Char(' ')) + field + gap + FieldKindWord(kind) + gap + QString::number(size) + QLatin1Char('\n');
        }
        if (rc != SQLITE_DONE)
            return failed();
    }
    return out;
}

}  // namespace tarn::central
