/*
 * Wraps one prepared SQLite statement on a connection's native handle. The constructor prepares
 * the SQL, refuses a text holding a second statement, and sizes `texts_` to one slot per
 * parameter. The bind calls set values by zero-based index and `next` steps through rows,
 * resetting the statement once rows run out or a step fails. The readers convert each column by
 * the type SQLite stored it as. Every SQLite failure goes through `fail`, which throws a DbError
 * carrying the connection's message and code, the SQL and the path.
 */
#include "dbstatement.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <sqlite3.h>
#include <utility>

namespace tarn::db {

namespace {

// Whether the text after a prepared statement holds no other statement (only spaces,
// semicolons and comments): SQLite prepares each of those as nothing.
bool trailingIsEmpty(sqlite3* db, const char* from, const char* end)
{
    // Each round prepares the next piece of text. A piece holding only spaces, semicolons or
    // comments yields no statement and moves `rest` past itself.
    while (from < end) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(db, from, int(end - from), &next, &rest);
        if (next)
            sqlite3_finalize(next);
        // A prepare error or a real statement means a second statement was found, so the result is
        // false. When a piece consumes nothing and yields nothing, the scan ends as empty.
        if (rc != SQLITE_OK || next || !rest || rest <= from)
            return rc == SQLITE_OK && !next && rest == from;
        from = rest;
    }
    return true;
}

}  // namespace

Statement::Statement(const Connection& c, const QString& sql) : Statement(c.handle(), sql, c.path()) {}

Statement::Statement(const QSqlDatabase& db, const QString& sql, const QString& path) : db_(NativeHandle(db)), sql_(sql), path_(path)
{
    if (!db_)
        throw DbError(QStringLiteral("not an open SQLite connection [") + sql + QStringLiteral("]"), path);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // Only the first statement is prepared, and `tail` points just past it.
    const int rc = sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &st_, &tail);
    if (rc != SQLITE_OK)
        fail(rc);
    // SQLite prepares the first statement and leaves the rest unrun: a text of two statements
    // is refused (as Qt's driver does) rather than done in part.
    if (tail && !trailingIsEmpty(db_, tail, utf8.constData() + utf8.size())) {
        // A throwing constructor never runs the destructor, so the prepared statement is finalized
        // here or it would be left open.
        finalize();
        throw DbError(QStringLiteral("more than one statement in one query [") + sql + QStringLiteral("]"), path);
    }
    // For example, `VALUES(?,?,?)` gives three slots, indexed from 0 like `bind`.
    texts_.resize(size_t(sqlite3_bind_parameter_count(st_)));
}

// The moved-from object keeps null handles, so its destructor and its `finalize` do nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), st_(std::exchange(other.st_, nullptr)), texts_(std::move(other.texts_)),
      sql_(std::move(other.sql_)), path_(std::move(other.path_))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement this object held is finalized before it takes over the other's.
        finalize();
        db_ = std::exchange(other.db_, nullptr);
        st_ = std::exchange(other.st_, nullptr);
        texts_ = std::move(other.texts_);
        sql_ = std::move(other.sql_);
        path_ = std::move(other.path_);
    }
    return *this;
}

Statement::~Statement()
{
    finalize();
}

void Statement::finalize()
{
    if (st_)
        sqlite3_finalize(st_);
    st_ = nullptr;
}

void Statement::fail(int rc) const
{
    // Prefers the connection's extended code, which is more detailed than `rc`. When the
    // connection reports OK, it falls back to `rc`.
    int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    if (code == SQLITE_OK)
        code = rc;
    const QString text = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw DbError(text + QStringLiteral(" [") + sql_ + QStringLiteral("]"), path_, code);
}

Statement& Statement::bind(int index, qint64 value)
{
    // SQLite numbers parameters from 1, so `bind(0, …)` sets the first `?`.
    if (const int rc = sqlite3_bind_int64(st_, index + 1, value); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    if (const int rc = sqlite3_bind_double(st_, index + 1, value); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    if (value.isNull())
        return bindNull(index);
    // With no slot to keep the bytes in, they are handed to SQLite to copy.
    if (index < 0 || size_t(index) >= texts_.size())
        return bindCopy(index, value.toUtf8());
    QByteArray& text = texts_[size_t(index)];
    text = value.toUtf8();
    // With `SQLITE_STATIC`, SQLite reads the slot's bytes in place. The slot keeps them until the
    // same index is bound again or the statement is destroyed.
    if (const int rc = sqlite3_bind_text(st_, index + 1, text.constData(), int(text.size()), SQLITE_STATIC); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindUtf8(int index, const char* data, qsizetype size)
{
    if (!data)
        return bindNull(index);
    // Because SQLite does not copy here, `data` must stay valid through every step that uses it.
    if (const int rc = sqlite3_bind_text(st_, index + 1, data, int(size), SQLITE_STATIC); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindCopy(int index, const QByteArray& utf8)
{
    // An index out of range: SQLite refuses it with its own reason.
    if (const int rc = sqlite3_bind_text(st_, index + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(st_, index + 1); rc != SQLITE_OK)
        fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QVariant& v)
{
    // As the general interface stores them: dates as ISO text, flags as 0/1.
    if (v.isNull())
        return bindNull(index);
    switch (v.typeId()) {
    // True binds 1 and false binds 0.
    case QMetaType::Bool: return bind(index, qint64(v.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return bind(index, v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: return bind(index, qint64(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return bind(index, v.toDouble());
    case QMetaType::QDate: return bind(index, v.toDate().toString(Qt::ISODate));
    // Binds at seconds precision with no zone, and milliseconds are dropped.
    case QMetaType::QDateTime: return bind(index, v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::QTime: return bind(index, v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isNull())
            return bindNull(index);
        // `SQLITE_TRANSIENT` makes SQLite copy the bytes, because `b` dies at the end of this
        // block.
        if (const int rc = sqlite3_bind_blob(st_, index + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT); rc != SQLITE_OK)
            fail(rc);
        return *this;
    }
    // Any other type binds the text its `toString` gives.
    default: return bind(index, v.toString());
    }
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // `values[i]` binds parameter i. If fewer values are given, later parameters keep what was
    // bound before.
    for (int i = 0; i < values.size(); ++i)
        bind(i, values[i]);
    return *this;
}

bool Statement::next()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    // Resetting after the last row or an error readies the statement to run again. Bound values
    // are kept.
    sqlite3_reset(st_);
    if (rc != SQLITE_DONE)
        fail(rc);
    return false;
}

void Statement::run()
{
    // Steps to the end and discards any rows. The reset inside `next` readies the statement for
    // the next values.
    while (next()) {
    }
}

void Statement::reset()
{
    // Leaves bound values in place, so only the values that change need binding again.
    sqlite3_reset(st_);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(st_, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const
{
    switch (sqlite3_column_type(st_, column)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(st_, column);
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st_, column)).toLongLong();
    case SQLITE_NULL: return 0;
    // Text or blob is parsed through `text()`. For example, "42" gives 42, and "abc" gives 0
    // because `toLongLong` fails.
    default: return text(column).toLongLong();
    }
}

double Statement::real(int column) const
{
    switch (sqlite3_column_type(st_, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_column_double(st_, column);
    case SQLITE_NULL: return 0;
    default: return text(column).toDouble();
    }
}

QString Statement::text(int column) const
{
    switch (sqlite3_column_type(st_, column)) {
    case SQLITE_NULL: return {};
    // Shortest form that reads back to the same double: a stored 0.1 gives "0.1".
    case SQLITE_FLOAT: return QString::number(sqlite3_column_double(st_, column), 'g', QLocale::FloatingPointShortest);
    default: {
        // Integers and blobs come through `sqlite3_column_text`, which renders an integer as its
        // decimal digits.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(st_, column));
    }
    }
}

bool Statement::appendUtf8(int column, QByteArray& out) const
{
    switch (sqlite3_column_type(st_, column)) {
    case SQLITE_NULL: return false;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        out.append(p, sqlite3_column_bytes(st_, column));
        return true;
    }
    // Integers and reals append `text()`'s form, so a stored 1.5 appends "1.5".
    default: out += text(column).toUtf8(); return true;
    }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(st_);
}

QString Statement::columnName(int column) const
{
    // The double quotes in the name SQLite reports are removed.
    return QString::fromUtf8(sqlite3_column_name(st_, column)).remove(QLatin1Char('"'));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(st_, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st_, column));
    case SQLITE_FLOAT: return sqlite3_column_double(st_, column);
    // NULL comes back as a null QVariant of type QString rather than an invalid one.
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    // The blob's bytes are copied into the QByteArray, so the result outlives the next step.
    case SQLITE_BLOB: return QByteArray(static_cast<const char*>(sqlite3_column_blob(st_, column)), sqlite3_column_bytes(st_, column));
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, column));
        return QString::fromUtf8(p, sqlite3_column_bytes(st_, column));
    }
    }
}

bool Statement::flag(int column) const
{
    if (sqlite3_column_type(st_, column) == SQLITE_TEXT) {
        const QString s = text(column).trimmed();
        // " True " gives true after trimming, and "2" gives true. "yes" gives false, since it is
        // neither "true" nor a non-zero number.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
    }
    // Numbers and NULL go through `integer()`, so NULL reads as false.
    return integer(column) != 0;
}

}  // namespace tarn::db
