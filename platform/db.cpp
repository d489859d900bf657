#include "db.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

namespace tarn::db {

namespace {
std::atomic<quint64> g_counter{0};
std::atomic<int> g_busyMs{15000};

QVariant bindable(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

QSqlQuery run(QSqlDatabase db, const QString& path, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QStringLiteral("]"), path);
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QStringLiteral("]"), path);
    return q;
}

}  // namespace

DbError::DbError(const QString& m, const QString& p)
    : std::runtime_error((p.isEmpty() ? m : p + QStringLiteral(": ") + m).toStdString()), message(m), path(p)
{
}

QVariant Row::operator[](const QString& column) const
{
    return rec_.value(column);
}
QString Row::text(const QString& column) const
{
    return rec_.value(column).toString();
}
double Row::real(const QString& column) const
{
    return rec_.value(column).toDouble();
}
qint64 Row::integer(const QString& column) const
{
    return rec_.value(column).toLongLong();
}
bool Row::flag(const QString& column) const
{
    const QVariant v = rec_.value(column);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toLongLong() != 0;
    }
    return v.toLongLong() != 0;
}

int busyTimeoutMs()
{
    return g_busyMs.load();
}
void setBusyTimeoutMs(int ms)
{
    g_busyMs.store(ms);
}

static Connection makeConnection(const QString& path, bool mustExist, bool readOnly);

Connection Connection::open(const QString& path, bool readOnly)
{
    return makeConnection(path, true, readOnly);
}

Connection Connection::create(const QString& path)
{
    return makeConnection(path, false, false);
}

// Friend-free construction: build through a lambda that can reach the private members.
struct ConnectionAccess {
    static Connection make() { return Connection(); }
    static void set(Connection& c, const QString& name, const QString& path)
    {
        c.name_ = name;
        c.path_ = path;
    }
};

static Connection makeConnection(const QString& path, bool mustExist, bool readOnly)
{
    if (path.isEmpty())
        throw DbError(QStringLiteral("no database path"), path);
    QFileInfo fi(path);
    if (mustExist && !fi.isFile())
        throw DbError(QStringLiteral("database file not found"), path);
    const QString name = QStringLiteral("tarn-%1").arg(++g_counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(g_busyMs.load());
        if (readOnly)
            opts += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(opts);
        if (!db.open()) {
            const QString err = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("cannot open database: ") + err, path);
        }
    }
    Connection c = ConnectionAccess::make();
    ConnectionAccess::set(c, name, path);
    return c;
}

Connection::Connection(Connection&& o) noexcept : name_(std::move(o.name_)), path_(std::move(o.path_))
{
    o.name_.clear();
}

Connection& Connection::operator=(Connection&& o) noexcept
{
    if (this != &o) {
        close();
        name_ = std::move(o.name_);
        path_ = std::move(o.path_);
        o.name_.clear();
    }
    return *this;
}

Connection::~Connection()
{
    close();
}

void Connection::close()
{
    if (name_.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

QSqlDatabase Connection::handle() const
{
    return QSqlDatabase::database(name_, false);
}

ExecResult Connection::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = run(handle(), path_, sql, params);
    ExecResult r;
    r.rowsAffected = q.numRowsAffected();
    r.lastInsertId = q.lastInsertId();
    return r;
}

std::vector<Row> Connection::rows(const QString& sql, const QVariantList& params)
{
    std::vector<Row> out;
    forEach(sql, params, [&](const Row& r) {
        out.push_back(r);
        return true;
    });
    return out;
}

std::optional<Row> Connection::first(const QString& sql, const QVariantList& params)
{
    std::optional<Row> out;
    forEach(sql, params, [&](const Row& r) {
        out = r;
        return false;
    });
    return out;
}

QVariant Connection::value(const QString& sql, const QVariantList& params)
{
    auto r = first(sql, params);
    return r ? r->at(0) : QVariant();
}

void Connection::forEach(const QString& sql, const QVariantList& params, const std::function<bool(const Row&)>& fn)
{
    QSqlQuery q = run(handle(), path_, sql, params);
    while (q.next()) {
        if (!fn(Row(q.record())))
            break;
    }
    if (q.lastError().isValid())
        throw DbError(q.lastError().text() + QStringLiteral(" [") + sql + QStringLiteral("]"), path_);
}

void Connection::attach(const QString& path, const QString& alias)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(alias).hasMatch())
        throw DbError(QStringLiteral("bad database alias ") + alias, path);
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("database file not found"), path);
    exec(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {path});
}

// ---------------------------------------------------------------------------

WriteTx::WriteTx(const Files& files)
{
    if (files.empty())
        throw DbError(QStringLiteral("a write needs at least one file"));
    struct F {
        QString alias, path, key;
    };
    std::vector<F> sorted;
    for (const auto& [alias, path] : files) {
        QFileInfo fi(path);
        QString key = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
        for (const F& f : sorted) {
            if (f.alias.compare(alias, Qt::CaseInsensitive) == 0)
                throw DbError(QStringLiteral("alias used twice: ") + alias, path);
            if (f.key == key)
                throw DbError(QStringLiteral("file named twice in one write"), path);
        }
        sorted.push_back({alias, path, key});
    }
    std::sort(sorted.begin(), sorted.end(), [](const F& a, const F& b) { return a.key < b.key; });

    conn_.emplace(Connection::open(sorted.front().path));
    schemas_.push_back({sorted.front().alias, QStringLiteral("main")});
    for (size_t i = 1; i < sorted.size(); ++i) {
        const QString schema = QStringLiteral("f_") + sorted[i].alias;
        conn_->attach(sorted[i].path, schema);
        schemas_.push_back({sorted[i].alias, schema});
    }
    conn_->exec(QStringLiteral("BEGIN IMMEDIATE"));
    open_ = true;
}

WriteTx::~WriteTx()
{
    if (open_) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

bool WriteTx::has(const QString& alias) const
{
    return std::any_of(schemas_.begin(), schemas_.end(),
                       [&](const auto& s) { return s.first.compare(alias, Qt::CaseInsensitive) == 0; });
}

QString WriteTx::schemaOf(const QString& alias) const
{
    for (const auto& [a, s] : schemas_)
        if (a.compare(alias, Qt::CaseInsensitive) == 0)
            return s;
    throw DbError(QStringLiteral("file not part of this write: ") + alias);
}

QString WriteTx::expand(const QString& sql) const
{
    QString out;
    out.reserve(sql.size() + 16);
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] == QLatin1Char('{')) {
            const qsizetype end = sql.indexOf(QLatin1Char('}'), i);
            if (end > i) {
                const QString alias = sql.mid(i + 1, end - i - 1);
                if (has(alias)) {
                    out += schemaOf(alias);
                    i = end;
                    continue;
                }
            }
        }
        out += sql[i];
    }
    return out;
}

ExecResult WriteTx::exec(const QString& sql, const QVariantList& params)
{
    return conn_->exec(expand(sql), params);
}
std::vector<Row> WriteTx::rows(const QString& sql, const QVariantList& params)
{
    return conn_->rows(expand(sql), params);
}
std::optional<Row> WriteTx::first(const QString& sql, const QVariantList& params)
{
    return conn_->first(expand(sql), params);
}
QVariant WriteTx::value(const QString& sql, const QVariantList& params)
{
    return conn_->value(expand(sql), params);
}

void WriteTx::commit()
{
    if (!open_)
        throw DbError(QStringLiteral("no open write to commit"));
    try {
        conn_->exec(QStringLiteral("COMMIT"));
    } catch (...) {
        rollback();
        throw;
    }
    open_ = false;
}

void WriteTx::rollback()
{
    if (!open_)
        return;
    open_ = false;
    conn_->exec(QStringLiteral("ROLLBACK"));
}

QString likeEscape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString likeContains(const QString& text)
{
    return QLatin1Char('%') + likeEscape(text) + QLatin1Char('%');
}

QString likeStartsWith(const QString& text)
{
    return likeEscape(text) + QLatin1Char('%');
}

}  // namespace tarn::db
