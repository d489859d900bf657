#include "db.h"
#include "dbwaits.h"
#include "sqlitehandle.h"

#include "log.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <sys/stat.h>
#include <sqlite3.h>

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

// SQLite's own words for the failure (not the driver's "Unable to fetch row") and its code.
DbError failure(const QSqlDatabase& db, const QSqlError& err, const QString& path, const QString& sql)
{
    sqlite3* h = NativeHandle(db);
    int code = h ? sqlite3_extended_errcode(h) : 0;
    if (code == SQLITE_OK)
        code = err.nativeErrorCode().toInt();
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text();
    if (!sql.isEmpty())
        text += QStringLiteral(" [") + sql + QStringLiteral("]");
    return DbError(text, path, code);
}

QSqlQuery run(QSqlDatabase db, const QString& path, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(db, q.lastError(), path, sql);
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        throw failure(db, q.lastError(), path, sql);
    return q;
}

int primary(int code)
{
    return code & 0xff;
}

}  // namespace

DbError::DbError(const QString& m, const QString& p, int c)
    : std::runtime_error((p.isEmpty() ? m : p + QStringLiteral(": ") + m).toStdString()), message(m), path(p), code(c)
{
}

bool DbError::busy() const
{
    return primary(code) == SQLITE_BUSY || primary(code) == SQLITE_LOCKED;
}
bool DbError::readOnly() const
{
    return primary(code) == SQLITE_READONLY || primary(code) == SQLITE_PERM || primary(code) == SQLITE_CANTOPEN;
}
bool DbError::full() const
{
    return primary(code) == SQLITE_FULL;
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

// What a connection's busy handler counts and tells. SQLite's own handler sleeps as this does
// but says nothing of how long it waited, nor for which of the files.
struct WaitState {
    sqlite3* h = nullptr;
    int timeoutMs = 0;  // one wait at most
    qint64 budgetUs = -1;  // all the connection's waits together; -1: unbounded
    const std::atomic<bool>* stop = nullptr;
    qint64 waitedUs = 0;  // all its waits together
    qint64 episodeUs = 0;  // the wait under way
    std::vector<std::pair<QByteArray, QString>> files;  // schema, path: the main file and the attached
    QString opening;  // the file being opened or attached
    bool locking = false;  // taking a write's locks (BEGIN IMMEDIATE)
    QString waitedFile;  // the file of the last wait
    bool waitedReaders = false;  // that wait was for readers to let go of it
};

namespace {

thread_local SaveWaits* t_saveWaits = nullptr;
thread_local const std::atomic<bool>* t_waitStop = nullptr;

// A save's count of its waits, which the threads that do parts of it (JoinedWaits) add to side
// by side: the time one of them or more waited, each save's up to the end of the last wait
// counted.
std::mutex g_saveCount;
std::unordered_map<const SaveWaits*, qint64> g_countedUntilNs;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The lock this connection holds on one of its files (SQLite's NONE 0 ... EXCLUSIVE 4); -1 when
// it cannot tell.
int lockOf(sqlite3* h, const QByteArray& schema)
{
    int lock = -1;
    if (sqlite3_file_control(h, schema.constData(), SQLITE_FCNTL_LOCKSTATE, &lock) != SQLITE_OK)
        return -1;
    return lock;
}

// Which file a wait that begins is for, by the locks the connection holds: the one it holds
// PENDING on waits for readers (a commit, or pages spilled); taking a write's locks, the first
// in the order they are taken that it has no RESERVED lock on yet; reading, the first it holds
// no lock on.
void whichFile(WaitState& w)
{
    w.waitedReaders = false;
    if (!w.opening.isEmpty() || !w.h || w.files.empty()) {
        w.waitedFile = w.opening;
        return;
    }
    const QString* firstUnlocked = nullptr;
    const QString* firstUnreserved = nullptr;
    for (const auto& [schema, path] : w.files) {
        const int lock = lockOf(w.h, schema);
        if (lock == SQLITE_LOCK_PENDING) {
            w.waitedFile = path;
            w.waitedReaders = true;
            return;
        }
        if (lock >= 0 && lock < SQLITE_LOCK_RESERVED && !firstUnreserved)
            firstUnreserved = &path;
        if (lock == SQLITE_LOCK_NONE && !firstUnlocked)
            firstUnlocked = &path;
    }
    const QString* file = w.locking ? firstUnreserved : firstUnlocked;
    w.waitedFile = file ? *file : w.files.size() == 1 ? w.files.front().second : QString();
}

}  // namespace

struct WaitAccess {
    // What a failure tells as waited: the save's waits, or outside one the connection's.
    static qint64 waitedUs(const WaitState& w)
    {
        if (!t_saveWaits)
            return w.waitedUs;
        const std::lock_guard lock(g_saveCount);
        return t_saveWaits->waitedUs_;
    }
    // SQLite's busy handler: sleeps a little and tries again until the wait's time, the
    // connection's or the save's is up, or the owner stops the work.
    static int onBusy(void* state, int tries)
    {
        auto* w = static_cast<WaitState*>(state);
        SaveWaits* save = t_saveWaits;
        if (tries == 0) {
            w->episodeUs = 0;
            whichFile(*w);
            if (save && save->waiting_)
                save->waiting_(w->waitedFile);
        }
        // The connection's owner, or the work's, ended it.
        const std::atomic<bool>* workStop = t_waitStop;
        if ((w->stop && w->stop->load()) || (workStop && workStop->load()))
            return 0;
        // SQLite's own steps; a stop is seen within 10 ms.
        static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
        qint64 stepUs = 1000 * qint64(tries < int(std::size(kDelays)) ? kDelays[tries] : 100);
        if (w->stop || workStop)
            stepUs = std::min<qint64>(stepUs, 10000);
        qint64 leftUs = 1000 * qint64(w->timeoutMs) - w->episodeUs;
        if (w->budgetUs >= 0)
            leftUs = std::min(leftUs, w->budgetUs - w->waitedUs);
        if (save) {
            const std::lock_guard lock(g_saveCount);
            leftUs = std::min(leftUs, save->budgetUs_ - save->waitedUs_);
        }
        if (leftUs <= 0)
            return 0;
        const qint64 fromNs = nowNs();
        sqlite3_sleep(int(std::max<qint64>(1, std::min(stepUs, leftUs) / 1000)));
        const qint64 toNs = nowNs();
        const qint64 us = (toNs - fromNs) / 1000;
        w->episodeUs += us;
        w->waitedUs += us;
        if (save) {
            const std::lock_guard lock(g_saveCount);
            qint64& counted = g_countedUntilNs[save];
            save->waitedUs_ += std::max<qint64>(0, toNs - std::max(fromNs, counted)) / 1000;
            counted = std::max(counted, toNs);
        }
        return 1;
    }
};

SaveWaits::SaveWaits(std::function<void(const QString& file)> waiting, int atMostMs)
    : waiting_(std::move(waiting)), budgetUs_(1000 * qint64(atMostMs < 0 ? g_busyMs.load() : atMostMs)), outer_(t_saveWaits)
{
    t_saveWaits = this;
}

SaveWaits::~SaveWaits()
{
    t_saveWaits = outer_;
    const std::lock_guard lock(g_saveCount);
    g_countedUntilNs.erase(this);
}

WaitsStopWhen::WaitsStopWhen(const std::atomic<bool>* stop) : outer_(t_waitStop)
{
    t_waitStop = stop;
}

WaitsStopWhen::~WaitsStopWhen()
{
    t_waitStop = outer_;
}

ThreadWaits CurrentWaits()
{
    return {t_saveWaits, t_waitStop};
}

JoinedWaits::JoinedWaits(const ThreadWaits& work) : outer_(CurrentWaits())
{
    t_saveWaits = work.save;
    t_waitStop = work.stop;
}

JoinedWaits::~JoinedWaits()
{
    t_saveWaits = outer_.save;
    t_waitStop = outer_.stop;
}

int busyTimeoutMs()
{
    return g_busyMs.load();
}
void setBusyTimeoutMs(int ms)
{
    g_busyMs.store(ms);
}

static Connection makeConnection(const QString& path, bool mustExist, bool readOnly, int busyMs,
                                 const std::atomic<bool>* stop = nullptr);

Connection Connection::open(const QString& path, bool readOnly)
{
    return makeConnection(path, true, readOnly, g_busyMs.load());
}

Connection Connection::open(const QString& path, bool readOnly, int busyMs)
{
    return makeConnection(path, true, readOnly, busyMs);
}

Connection Connection::open(const QString& path, bool readOnly, const std::atomic<bool>* stop)
{
    return makeConnection(path, true, readOnly, g_busyMs.load(), stop);
}

Connection Connection::create(const QString& path)
{
    return makeConnection(path, false, false, g_busyMs.load());
}

void Connection::setBusyTimeout(int ms)
{
    if (waits_)
        waits_->timeoutMs = ms;
}

void Connection::stopWhen(const std::atomic<bool>* stop)
{
    sqlite3* h = NativeHandle(handle());
    if (!h || !waits_)
        return;
    waits_->stop = stop;
    waits_->timeoutMs = g_busyMs.load();
    if (!stop) {
        sqlite3_progress_handler(h, 0, nullptr, nullptr);
        return;
    }
    // Asked every few thousand steps of SQLite's machine: a stop comes within a millisecond or so.
    // The machine does not run while it waits for another process's lock: the busy handler looks
    // at the flag between short sleeps.
    sqlite3_progress_handler(
        h, 4000, [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(stop));
}

DbError Connection::waitedFor(DbError e) const
{
    if (e.busy() && waits_)
        e.waitedMs = WaitAccess::waitedUs(*waits_) / 1000;
    return e;
}

bool Connection::inTransaction() const
{
    sqlite3* h = NativeHandle(handle());
    return h && sqlite3_get_autocommit(h) == 0;
}

// Friend-free construction: build through a lambda that can reach the private members.
Connection::Connection() = default;

struct ConnectionAccess {
    static Connection make() { return Connection(); }
    // Waits through WaitAccess::onBusy from here on (SQLite's own handler is replaced).
    static void countWaits(Connection& c, int busyMs)
    {
        c.waits_ = std::make_unique<WaitState>();
        c.waits_->h = NativeHandle(c.handle());
        c.waits_->timeoutMs = busyMs;
        c.waits_->opening = c.path_;
        if (c.waits_->h)
            sqlite3_busy_handler(c.waits_->h, &WaitAccess::onBusy, c.waits_.get());
    }
    static void opened(Connection& c)
    {
        if (!c.waits_)
            return;
        c.waits_->opening.clear();
        c.waits_->files.push_back({QByteArrayLiteral("main"), c.path_});
    }
    static DbError waitedFor(const Connection& c, const DbError& e) { return c.waitedFor(e); }
    static void set(Connection& c, const QString& name, const QString& path)
    {
        c.name_ = name;
        c.path_ = path;
    }
};

// A statement of the opening, run on SQLite's own handle: through the driver's query object
// the two of every opening cost as much as a short read itself.
static void setUp(Connection& c, const char* sql)
{
    sqlite3* h = NativeHandle(c.handle());
    if (!h) {
        c.exec(QString::fromLatin1(sql));
        return;
    }
    if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" [") + QString::fromLatin1(sql) + QLatin1Char(']'),
                      c.path(), sqlite3_extended_errcode(h));
}

// The opening read: the file's schema, read once here for every statement after it (which
// then take the shared lock once each, not once more to read it), under the lock where a left
// journal is rolled back.
static void readSchema(Connection& c)
{
    sqlite3* h = NativeHandle(c.handle());
    if (!h) {
        c.exec(QStringLiteral("PRAGMA schema_version"));
        return;
    }
    static const char* sql = "SELECT 1 FROM sqlite_master";
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    sqlite3_finalize(st);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(" [") + QString::fromLatin1(sql) + QLatin1Char(']'),
                      c.path(), sqlite3_extended_errcode(h));
}

static Connection makeConnection(const QString& path, bool mustExist, bool readOnly, int busyMs, const std::atomic<bool>* stop)
{
    if (path.isEmpty())
        throw DbError(QStringLiteral("no database path"), path);
    QFileInfo fi(path);
    if (mustExist && !fi.isFile())
        throw DbError(QStringLiteral("database file not found"), path);
    const bool made = !mustExist && !fi.exists();
    // SQLite counts its memory under one lock of the whole process unless told not to before
    // its first use: the reports' readers on several threads would take turns at that lock
    // for every allocation. Nothing here reads the counts.
    static const int unCounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(unCounted);
    const QString name = QStringLiteral("tarn-%1").arg(++g_counter);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Never opened read-only at the file level: a read-only connection cannot roll back
        // the journal a killed writer left, and would fail on every read until some writer
        // happened to open the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs));
        if (!db.open()) {
            const DbError e = failure(db, db.lastError(), path, {});
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(QStringLiteral("cannot open database: ") + e.message, path, e.code);
        }
    }
    // A new file is the clinic's: every account of its group writes it (SQLite's own mode
    // leaves the group read-only), no other account reads it. Its journals take this mode.
    if (made && ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) != 0)
        qCWarning(lcDb) << "cannot set the mode of" << path << ::strerror(errno);
    Connection c = ConnectionAccess::make();
    ConnectionAccess::set(c, name, path);
    ConnectionAccess::countWaits(c, busyMs);
    if (readOnly)
        setUp(c, "PRAGMA query_only = 1");
    if (stop)
        c.stopWhen(stop);
    if (mustExist) {
        // The first read takes the shared lock, and that is where a left journal is rolled
        // back: done here, so a file that cannot be brought back fails at its open.
        try {
            readSchema(c);
        } catch (const DbError& e) {
            throw ConnectionAccess::waitedFor(
                c, DbError(QStringLiteral("the file cannot be read: ") + e.message.left(e.message.indexOf(QStringLiteral(" ["))),
                           path, e.code));
        }
    }
    ConnectionAccess::opened(c);
    return c;
}

Connection::Connection(Connection&& o) noexcept
    : name_(std::move(o.name_)), path_(std::move(o.path_)), waits_(std::move(o.waits_))
{
    o.name_.clear();
}

Connection& Connection::operator=(Connection&& o) noexcept
{
    if (this != &o) {
        close();
        name_ = std::move(o.name_);
        path_ = std::move(o.path_);
        waits_ = std::move(o.waits_);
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
    waits_.reset();
}

QSqlDatabase Connection::handle() const
{
    return QSqlDatabase::database(name_, false);
}

ExecResult Connection::exec(const QString& sql, const QVariantList& params)
{
    try {
        QSqlQuery q = run(handle(), path_, sql, params);
        ExecResult r;
        r.rowsAffected = q.numRowsAffected();
        r.lastInsertId = q.lastInsertId();
        return r;
    } catch (const DbError& e) {
        throw waitedFor(e);
    }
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
    std::optional<QSqlQuery> q;
    try {
        q.emplace(run(handle(), path_, sql, params));
    } catch (const DbError& e) {
        throw waitedFor(e);
    }
    while (q->next()) {
        if (!fn(Row(q->record())))
            break;
    }
    if (q->lastError().isValid())
        throw waitedFor(failure(handle(), q->lastError(), path_, sql));
}

void Connection::attach(const QString& path, const QString& alias)
{
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(alias).hasMatch())
        throw DbError(QStringLiteral("bad database alias ") + alias, path);
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("database file not found"), path);
    if (waits_)
        waits_->opening = path;
    try {
        exec(QStringLiteral("ATTACH DATABASE ? AS ") + alias, {path});
    } catch (const DbError& e) {
        if (waits_)
            waits_->opening.clear();
        // The attach reads the attached file: a garbage or locked file is that file's failure,
        // not the main file's.
        DbError told(e.message, path, e.code);
        told.waitedMs = e.waitedMs;
        throw told;
    }
    if (waits_) {
        waits_->opening.clear();
        waits_->files.push_back({alias.toUtf8(), path});
    }
}

// ---------------------------------------------------------------------------

WriteTx::WriteTx(const Files& files) : WriteTx(files, nullptr) {}

WriteTx::WriteTx(const Files& files, const std::atomic<bool>* stop)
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

    try {
        // Opening and attaching read each file: one that another workstation is writing out
        // holds the write back as its lock would.
        conn_.emplace(Connection::open(sorted.front().path, false, stop));
        // The opening's wait counts: every wait of the write together is the lock wait at most.
        if (conn_->waits_)
            conn_->waits_->budgetUs = 1000 * qint64(g_busyMs.load());
        schemas_.push_back({sorted.front().alias, QStringLiteral("main")});
        paths_.push_back(sorted.front().path);
        for (size_t i = 1; i < sorted.size(); ++i) {
            const QString schema = QStringLiteral("f_") + sorted[i].alias;
            conn_->attach(sorted[i].path, schema);
            schemas_.push_back({sorted[i].alias, schema});
            paths_.push_back(sorted[i].path);
        }
    } catch (const DbError& e) {
        throw e.busy() ? gaveUp(e, e.path) : e;
    }
    if (conn_->waits_)
        conn_->waits_->locking = true;
    try {
        conn_->exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const DbError& e) {
        if (conn_->waits_)
            conn_->waits_->locking = false;
        throw located(e);
    }
    if (conn_->waits_)
        conn_->waits_->locking = false;
    open_ = true;
}

DbError WriteTx::gaveUp(const DbError& e, const QString& file) const
{
    // Before its locks are held a write waits for another write; once it holds them, only for
    // readers to let go of the file (its commit, or pages spilled while it writes).
    // The file the wait was for, as the busy handler saw it by the locks held, is the surest.
    const WaitState* w = conn_ ? conn_->waits_.get() : nullptr;
    const bool known = w && !w->waitedFile.isEmpty();
    const QString held = known ? w->waitedFile : file;
    DbError told(WaitedText(held, known ? w->waitedReaders : open_, e.waitedMs), held, e.code);
    told.waited = true;
    told.waitedMs = e.waitedMs;
    return told;
}

QString SaveFailureReason(const DbError& e)
{
    if (!e.busy() || e.waited)
        return e.message;
    return WaitedText(e.path, false, e.waitedMs);
}

QString HeldFileName(const QString& file)
{
    return file.isEmpty() ? QStringLiteral("one of the files") : QFileInfo(file).fileName();
}

QString WaitedSeconds(qint64 waitedMs)
{
    // Tenths of a second under ten seconds, whole seconds above.
    const double ms = double(waitedMs < 0 ? busyTimeoutMs() : waitedMs);
    QString waited = ms >= 9950 ? QString::number(std::llround(ms / 1000)) : QString::number(std::round(ms / 100) / 10);
    return waited + (waited == QLatin1String("1") ? QStringLiteral(" second") : QStringLiteral(" seconds"));
}

QString WaitedText(const QString& file, bool readers, qint64 waitedMs)
{
    const QString name = HeldFileName(file);
    const QString waited = WaitedSeconds(waitedMs);
    return (readers ? QStringLiteral("Another workstation was reading %1, and this save waited %2 for it to finish")
                    : QStringLiteral("Another workstation was saving into %1, and this save waited %2 for it"))
               .arg(name, waited) +
           QStringLiteral(". Nothing was stored: try again.");
}

WriteTx::~WriteTx()
{
    rollbackQuietly();
}

DbError WriteTx::located(const DbError& e) const
{
    QString file = e.path;
    sqlite3* h = conn_ ? NativeHandle(conn_->handle()) : nullptr;
    if (e.busy()) {
        // The busy handler saw which file the wait was for.
        if (conn_ && conn_->waits_ && !conn_->waits_->waitedFile.isEmpty())
            return gaveUp(e, conn_->waits_->waitedFile);
        // Its locks held, readers hold it back, which no probe tells apart from its own locks.
        if (open_)
            return gaveUp(e, paths_.size() == 1 ? paths_.front() : QString());
        // Which file another process holds: each alone, without waiting.
        for (const QString& p : paths_) {
            try {
                Connection probe = makeConnection(p, true, false, 0);
                probe.exec(QStringLiteral("BEGIN IMMEDIATE"));
                probe.exec(QStringLiteral("ROLLBACK"));
            } catch (const DbError& pe) {
                if (pe.busy()) {
                    file = p;
                    break;
                }
            }
        }
        return gaveUp(e, file);
    }
    if (e.readOnly()) {
        for (size_t i = 0; i < paths_.size(); ++i) {
            const QFileInfo fi(paths_[i]);
            const bool engineReadOnly = h && sqlite3_db_readonly(h, schemas_[i].second.toUtf8().constData()) == 1;
            if (engineReadOnly || !fi.isWritable() || !QFileInfo(fi.absolutePath()).isWritable()) {
                file = paths_[i];
                break;
            }
        }
    }
    return DbError(e.message, file, e.code);
}

void WriteTx::rollbackQuietly()
{
    if (!open_)
        return;
    open_ = false;
    sqlite3* h = conn_ ? NativeHandle(conn_->handle()) : nullptr;
    if (h && sqlite3_get_autocommit(h))
        return;  // SQLite rolled the write back itself (a full disk, an I/O error)
    try {
        conn_->exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        qCWarning(lcDb) << "rollback failed after an error:" << e.what();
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
    try {
        return conn_->exec(expand(sql), params);
    } catch (const DbError& e) {
        throw located(e);
    }
}
std::vector<Row> WriteTx::rows(const QString& sql, const QVariantList& params)
{
    try {
        return conn_->rows(expand(sql), params);
    } catch (const DbError& e) {
        throw located(e);
    }
}
std::optional<Row> WriteTx::first(const QString& sql, const QVariantList& params)
{
    try {
        return conn_->first(expand(sql), params);
    } catch (const DbError& e) {
        throw located(e);
    }
}
QVariant WriteTx::value(const QString& sql, const QVariantList& params)
{
    try {
        return conn_->value(expand(sql), params);
    } catch (const DbError& e) {
        throw located(e);
    }
}

void WriteTx::commit()
{
    if (!open_)
        throw DbError(QStringLiteral("no open write to commit"));
    try {
        conn_->exec(QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        // The commit's own error is the one reported; a rollback after SQLite's own would
        // only say that no write is open any more.
        const DbError real = located(e);
        rollbackQuietly();
        if (paths_.size() > 1)
            RemoveStaleSuperJournals(paths_.front());
        throw real;
    }
    open_ = false;
}

void WriteTx::rollback()
{
    if (!open_)
        return;
    open_ = false;
    sqlite3* h = NativeHandle(conn_->handle());
    if (h && sqlite3_get_autocommit(h))
        return;
    conn_->exec(QStringLiteral("ROLLBACK"));
}

int RemoveStaleSuperJournals(const QString& mainPath)
{
    const QFileInfo fi(mainPath);
    QDir dir = fi.absoluteDir();
    const QStringList supers = dir.entryList({fi.fileName() + QStringLiteral("-mj*")}, QDir::Files | QDir::Hidden);
    if (supers.isEmpty())
        return 0;
    int removed = 0;
    try {
        // A super-journal is made by a commit that holds the write lock of its main file:
        // holding that lock, none of these belongs to a write under way.
        Connection c = makeConnection(mainPath, true, false, 2000);
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        for (const QString& name : supers) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // The names of the journals of the write's files, each ended by a NUL. While one
            // of them exists it may still need this file to be rolled back.
            const QList<QByteArray> children = f.readAll().split('\0');
            f.close();
            bool needed = false;
            for (const QByteArray& child : children)
                if (!child.isEmpty() && QFileInfo::exists(QFile::decodeName(child)))
                    needed = true;
            if (!needed && f.remove())
                ++removed;
        }
        c.exec(QStringLiteral("ROLLBACK"));
    } catch (const DbError& e) {
        qCWarning(lcDb) << "left super-journals not checked:" << e.what();
    }
    return removed;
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
