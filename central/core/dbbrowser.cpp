#include "central/core/dbbrowser.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/money.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tarn::central {

namespace {

const QString kSystemRefused = QStringLiteral("The system database cannot be opened here.");
const QString kLogBookRefused = QStringLiteral("The log book cannot be opened here.");

QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool isUserTable(const QString& name)
{
    return !name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive) && !name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

// Denies the FTS3 tokenizer function whatever its arguments: with one it answers with the
// address of the tokenizer in memory, with two it installs one from an address.
int denyTokenizer(void*, int action, const char*, const char* function, const char*, const char*)
{
    if (action == SQLITE_FUNCTION && function && sqlite3_stricmp(function, "fts3_tokenizer") == 0)
        return SQLITE_DENY;
    return SQLITE_OK;
}

// What a browser of foreign files never needs is switched off on each of its connections: the
// tokenizer function above, and (SQLite's defensive setting) writes to the schema, to the pages
// and to the shadow tables of full-text indexes, which would damage the file.
void harden(sqlite3* h)
{
    if (!h)
        return;
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_set_authorizer(h, denyTokenizer, nullptr);
}

// A read-only connection: whatever a statement is, the file cannot change through it.
class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const QString& path)
    {
        if (!QFileInfo(path).isFile()) {
            error_ = QStringLiteral("%1 is not a database file.").arg(path);
            return;
        }
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            error_ = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QStringLiteral("cannot open %1").arg(path);
        else {
            sqlite3_busy_timeout(h_, db::busyTimeoutMs());
            harden(h_);
        }
    }
    ~ReadOnlyDb()
    {
        if (h_)
            sqlite3_close_v2(h_);
    }
    ReadOnlyDb(const ReadOnlyDb&) = delete;
    ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    sqlite3* h() const { return h_; }

private:
    sqlite3* h_ = nullptr;
    QString error_;
};

QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

// Prepares exactly one statement that reads and returns rows; nullptr otherwise.
sqlite3_stmt* prepareReading(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK || !st)
        return nullptr;
    const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    static const QRegularExpression onlySemicolons(QStringLiteral("^[;\\s]*$"));
    if (!onlySemicolons.match(rest).hasMatch() || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

// The declared types SQLite stores as decimal numbers (Single, Double, Currency); whole numbers
// are left as they stand, since Yes/No fields are whole numbers in these files.
bool isDecimalType(const QString& declared)
{
    const QString t = declared.toUpper();
    for (const char* word : {"REAL", "FLOA", "DOUB", "DEC", "NUM", "CURR", "MONEY"})
        if (t.contains(QLatin1String(word)))
            return true;
    return false;
}

QString originTable(sqlite3_stmt* st)
{
    QString table;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const char* t = sqlite3_column_table_name(st, i);
        if (!t)
            return {};
        const QString name = QString::fromUtf8(t);
        if (table.isEmpty())
            table = name;
        else if (table != name)
            return {};
    }
    return table;
}

Result<void> refuseGuarded(const QString& path)
{
    const QString why = BrowserRefusal(path);
    if (!why.isEmpty())
        return Fail(why);
    return Ok();
}

bool samePath(const QString& path, const QString& other)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !other.isEmpty() && !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

// Whether the file holds one of the tables (lower-case names): a copy under another name
// is known by what it holds.
bool holdsTable(const QString& path, const char* tablesSql)
{
    ReadOnlyDb d(path);
    if (!d.ok())
        return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(d.h(), tablesSql, -1, &st, nullptr) == SQLITE_OK) {
        found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
    }
    return found;
}

}  // namespace

bool IsSystemDatabase(const QString& path)
{
    return samePath(path, G().SystemDb) ||
           holdsTable(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) IN ('xphilhealth', 'xpersonnel')");
}

bool IsLogBook(const QString& path)
{
    return samePath(path, files::Path(files::Db::Logger)) ||
           holdsTable(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'logbook'");
}

QString BrowserRefusal(const QString& path)
{
    if (IsSystemDatabase(path))
        return kSystemRefused;
    if (IsLogBook(path))
        return kLogBookRefused;
    return {};
}

QString InvalidSqlMessage(const QString& answer)
{
    return answer + QStringLiteral("\n\n...is an invalid SQL command.");
}

Result<BrowserTables> GetTableNames(const QString& path)
{
    if (Result<void> r = refuseGuarded(path); !r)
        return Fail(r.error());
    ReadOnlyDb d(path);
    if (!d.ok())
        return Fail(d.error());
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.h(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &st, nullptr) != SQLITE_OK)
        return Fail(QString::fromUtf8(sqlite3_errmsg(d.h())));
    BrowserTables out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (!isUserTable(name))
            continue;
        if (out.first.isEmpty())
            out.first = name;
        out.listing += QStringLiteral("  ") + name + QLatin1Char('\n');
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return Fail(QString::fromUtf8(sqlite3_errmsg(d.h())));
    return out;
}

Result<BrowserTables> OpenBrowserFile(const QString& path)
{
    Result<BrowserTables> tables = GetTableNames(path);
    if (!tables)
        return tables;
    // A damaged file can read as if whole (a table whose pages were lost reads empty), and its
    // rows must not be shown or added to as if they were all there.
    ReadOnlyDb d(path);
    if (!d.ok())
        return Fail(d.error());
    sqlite3_stmt* st = nullptr;
    QString problem;
    if (sqlite3_prepare_v2(d.h(), "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(d.h()));
    } else {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // The first fault, without the heading that names the schema ("*** in database main ***").
            const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (first != QLatin1String("ok"))
                for (const QString& line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    if (problem.isEmpty() && !line.startsWith(QLatin1String("***")))
                        problem = line.trimmed();
            if (first != QLatin1String("ok") && problem.isEmpty())
                problem = first;
        } else {
            problem = QString::fromUtf8(sqlite3_errmsg(d.h()));
        }
        sqlite3_finalize(st);
    }
    if (!problem.isEmpty())
        return Fail(QStringLiteral("%1 could not be read: the file is damaged (%2).").arg(QDir::toNativeSeparators(path), problem));
    return tables;
}

Result<BrowserRows> RunBrowserQuery(const QString& path, const QString& sql)
{
    if (Result<void> r = refuseGuarded(path); !r)
        return Fail(r.error());
    ReadOnlyDb d(path);
    if (!d.ok())
        return Fail(d.error());
    sqlite3_stmt* st = prepareReading(d.h(), sql);
    if (!st)
        return Fail(InvalidSqlMessage(sql));
    BrowserRows out;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        BrowserColumn c;
        c.name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (const char* t = sqlite3_column_decltype(st, i))
            c.declared = QString::fromUtf8(t);
        c.decimal = isDecimalType(c.declared);
        if (const char* o = sqlite3_column_origin_name(st, i))
            c.field = QString::fromUtf8(o);
        out.columns.push_back(c);
    }
    const QString table = originTable(st);
    sqlite3_finalize(st);

    // Edits need each row's identity: the same statement with the table's rowid in front.
    // When that does not make one reading statement over the same table, the rows are shown
    // read-only.
    sqlite3_stmt* keyed = nullptr;
    static const QRegularExpression head(QStringLiteral("^\\s*select\\s+(?!distinct\\b|all\\b)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!table.isEmpty() && m.hasMatch()) {
        const QString withKey = sql.left(m.capturedEnd()) + quoted(table) + QStringLiteral(".rowid AS \"tarn rowid\", ") + sql.mid(m.capturedEnd());
        keyed = prepareReading(d.h(), withKey);
        if (keyed && (sqlite3_column_count(keyed) != n + 1 || !sqlite3_column_table_name(keyed, 0) ||
                      QString::fromUtf8(sqlite3_column_table_name(keyed, 0)) != table)) {
            sqlite3_finalize(keyed);
            keyed = nullptr;
        }
    }
    if (keyed)
        out.table = table;
    st = keyed ? keyed : prepareReading(d.h(), sql);
    const int offset = keyed ? 1 : 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (keyed)
            out.rowids.push_back(sqlite3_column_int64(st, 0));
        std::vector<QVariant> row;
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(st, i + offset));
        out.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return Fail(InvalidSqlMessage(sql));
    return out;
}

QVariant BrowserTypedValue(bool decimal, const QString& typed)
{
    const QString text = CleanText(typed);
    if (decimal)
        if (const std::optional<money::Cents> amount = money::Parse(text))
            return money::ToDouble(*amount);
    return text;
}

Result<void> BrowserUpdate(const QString& path, const QString& table, qint64 rowid, const QString& field, const QVariant& value)
{
    if (Result<void> r = refuseGuarded(path); !r)
        return r;
    try {
        db::WriteTx tx(QStringLiteral("b"), path);
        harden(db::NativeHandle(tx.connection().handle()));
        const db::ExecResult r = tx.exec(QStringLiteral("UPDATE {b}.%1 SET %2 = ? WHERE rowid = ?").arg(quoted(table), quoted(field)),
                                         {value, rowid});
        if (r.rowsAffected != 1)
            return Fail(QStringLiteral("The row is no longer there; nothing was changed."));
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT stored: %1").arg(e.message));
    }
}

Result<qint64> BrowserInsert(const QString& path, const QString& table, const QStringList& fields, const QVariantList& values)
{
    if (Result<void> r = refuseGuarded(path); !r)
        return Fail(r.error());
    try {
        db::WriteTx tx(QStringLiteral("b"), path);
        harden(db::NativeHandle(tx.connection().handle()));
        QStringList names, marks;
        for (const QString& f : fields) {
            names << quoted(f);
            marks << QStringLiteral("?");
        }
        const QString sql = fields.isEmpty() ? QStringLiteral("INSERT INTO {b}.%1 DEFAULT VALUES").arg(quoted(table))
                                             : QStringLiteral("INSERT INTO {b}.%1 (%2) VALUES (%3)")
                                                   .arg(quoted(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        const db::ExecResult r = tx.exec(sql, values);
        tx.commit();
        return r.lastInsertId.toLongLong();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT stored: %1").arg(e.message));
    }
}

Result<void> BrowserDelete(const QString& path, const QString& table, qint64 rowid)
{
    if (Result<void> r = refuseGuarded(path); !r)
        return r;
    try {
        db::WriteTx tx(QStringLiteral("b"), path);
        harden(db::NativeHandle(tx.connection().handle()));
        tx.exec(QStringLiteral("DELETE FROM {b}.%1 WHERE rowid = ?").arg(quoted(table)), {rowid});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The row was NOT deleted: %1").arg(e.message));
    }
}

Result<QString> DatabaseProperties(const QString& path)
{
    const Result<BrowserTables> tables = GetTableNames(path);
    if (!tables)
        return Fail(tables.error());
    ReadOnlyDb d(path);
    if (!d.ok())
        return Fail(d.error());
    QString out = QStringLiteral("Database Properties of ") + path + QStringLiteral(".\n\n");
    const QString gap(10, QLatin1Char(' '));
    for (QString name : tables->listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        name = name.trimmed();
        out += name.toUpper() + QLatin1Char('\n');
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT name, type FROM pragma_table_info(?)").toUtf8();
        if (sqlite3_prepare_v2(d.h(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString field = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
            QString word = QStringLiteral("Unknown");
            int size = 0;
            if (type.contains(QStringLiteral("INT"))) { word = QStringLiteral("Long"); size = 8; }
            else if (type.contains(QStringLiteral("REAL")) || type.contains(QStringLiteral("FLOA")) || type.contains(QStringLiteral("DOUB"))) { word = QStringLiteral("Double"); size = 8; }
            else if (type.contains(QStringLiteral("CHAR")) || type.contains(QStringLiteral("TEXT")) || type.contains(QStringLiteral("CLOB"))) { word = QStringLiteral("Text"); }
            else if (type.contains(QStringLiteral("BLOB"))) { word = QStringLiteral("Binary"); }
            else if (type.contains(QStringLiteral("DATE"))) { word = QStringLiteral("Date"); size = 8; }
            static const QRegularExpression declaredSize(QStringLiteral("\\((\\d+)\\)"));
            const QRegularExpressionMatch m = declaredSize.match(type);
            if (m.hasMatch())
                size = m.captured(1).toInt();
            out += QString(6, QLatin1Char(' ')) + field + gap + word + gap + QString::number(size) + QLatin1Char('\n');
        }
        sqlite3_finalize(st);
    }
    return out;
}

}  // namespace tarn::central
