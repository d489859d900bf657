/*
 * Sets up the database browser's read-only SQLite connections and the guards around them. A
 * connection is opened read-only and hardened: defensive mode is on, the FTS3 tokenizer is off,
 * and an authorizer refuses the system's own tables and notes the first one refused. With a stop
 * flag, a StopWatch ends running work through a progress handler, a busy handler and a watcher
 * thread, once the flag is set or a deadline passes. ReadOfFile brackets one transaction, and
 * refusalOf turns away the system database and the log book by their path or by the tables they
 * hold. A thread-local chain of BrowserWaitSaid tells the caller when a wait for a lock grows
 * long.
 */
#include "central/core/browserauth.h"
#include "platform/asshown.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/searchkey.h"
#include "platform/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <chrono>

namespace tarn::central::browsing {

namespace {

const QString kSystemRefused = QStringLiteral("The system database cannot be opened here.");
const QString kLogBookRefused = QStringLiteral("The log book cannot be opened here.");

// Denies the FTS3 tokenizer function whatever its arguments: with one it answers with the
// address of the tokenizer in memory, with two it installs one from an address.
bool isTokenizer(int action, const char* function)
{
    // sqlite3_stricmp ignores case, so any spelling of the function name is caught; actions other
    // than a function call pass.
    return action == SQLITE_FUNCTION && function && sqlite3_stricmp(function, "fts3_tokenizer") == 0;
}

int denyTokenizer(void*, int action, const char*, const char* function, const char*, const char*)
{
    // Installed when no slot for a denied name is given, and by ownReads(true).
    return isTokenizer(action, function) ? SQLITE_DENY : SQLITE_OK;
}

// On a reading connection also every read of a table the system keeps for itself, whatever
// reads it: the statement itself, a subquery, a WITH or a view of the file; the first one denied
// is noted in *denied.
int denyReading(void* denied, int action, const char* first, const char* second, const char*, const char*)
{
    // For SQLITE_FUNCTION the function's name comes in the fourth argument, which is `second`
    // here.
    if (isTokenizer(action, second))
        return SQLITE_DENY;
    // Denied whatever column is read, and for every way the table is reached, because SQLite asks
    // for each read.
    if (action == SQLITE_READ && first && search::IsKeptBySchema(QString::fromUtf8(first))) {
        auto* name = static_cast<QString*>(denied);
        // Only the first name is kept: a later denial in the same statement does not overwrite it.
        if (name && name->isEmpty())
            *name = QString::fromUtf8(first);
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

bool samePath(const QString& path, const QString& other)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing file never matches;
    // symbolic links are resolved on both sides.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !other.isEmpty() && !canonical.isEmpty() && canonical == QFileInfo(other).canonicalFilePath();
}

// Whether the file holds one of the tables (lower-case names): a copy under another name
// is known by what it holds.
bool holdsTable(const QString& path, const char* tablesSql, const std::atomic<bool>* stop)
{
    // An unopenable file counts as holding none of the tables.
    ReadOnlyDb d(path, stop);
    if (!d.ok())
        return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(d.h(), tablesSql, -1, &st, nullptr) == SQLITE_OK) {
        // One row is enough, since the query yields a row for each matching table.
        found = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
    }
    return found;
}

}  // namespace

QString ownTableRefused(const QString& table)
{
    return QStringLiteral("The table %1 is kept by the system itself: it cannot be opened here.").arg(table);
}

QString quoted(QString name)
{
    // Example: a"b becomes "a""b".
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool isUserTable(const QString& name)
{
    // The prefix test ignores case, so both msysObjects and SQLITE_SEQUENCE are left out.
    return !name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive) && !name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

void harden(sqlite3* h, QString* denied)
{
    if (!h)
        return;
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    // denyReading also denies the tokenizer, so either authorizer keeps that refusal.
    if (denied)
        sqlite3_set_authorizer(h, denyReading, denied);
    else
        sqlite3_set_authorizer(h, denyTokenizer, nullptr);
}

namespace {

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// A wait of the lock is said once it lasts longer than a save of another workstation's takes.
constexpr int kWaitSaidMs = 200;

StopWatch::StopWatch(sqlite3* h, const std::atomic<bool>* stop) : h_(h), stop_(stop)
{
    if (!h_)
        return;
    // Every 1000 virtual-machine steps; a nonzero return interrupts the statement.
    sqlite3_progress_handler(
        h_, 1000, [](void* w) { return static_cast<StopWatch*>(w)->ended() ? 1 : 0; }, this);
    if (stop_)
        sqlite3_busy_handler(
            h_,
            [](void* f, int tries) {
                constexpr int kStepMs = 10;
                // tries counts from 0, so with a 5000 ms busy timeout it gives up after 500 sleeps
                // of 10 ms, or at once when the flag is set.
                if (static_cast<const std::atomic<bool>*>(f)->load() || tries * kStepMs >= db::busyTimeoutMs())
                    return 0;
                // At 200 ms the count is 20, so the wait is reported exactly once per lock wait.
                if (tries == kWaitSaidMs / kStepMs)
                    BrowserWaitSaid::Waiting();
                sqlite3_sleep(kStepMs);
                return 1;
            },
            const_cast<std::atomic<bool>*>(stop_));
    // The thread wakes every 20 ms, or at once when the destructor sets done_.
    watcher_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!cv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; }))
            if (ended())
                sqlite3_interrupt(h_);  // again each time: a statement begun later stops too
    });
}

StopWatch::~StopWatch()
{
    if (!watcher_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    cv_.notify_all();
    watcher_.join();
    // The handlers are removed only after the watcher is joined; the busy timeout replaces the
    // handler that points at stop_.
    sqlite3_progress_handler(h_, 0, nullptr, nullptr);
    sqlite3_busy_timeout(h_, db::busyTimeoutMs());
}

void StopWatch::endAfter(int ms)
{
    // Atomic, because the progress handler and the watcher read it without the mutex.
    deadline_ = steadyMs() + ms;
}

void StopWatch::noLimit()
{
    // The watcher asks under the lock: once it is taken here, it interrupts nothing for the
    // time limit any more.
    const std::lock_guard lock(mutex_);
    deadline_ = 0;
    expired_ = false;
}

bool StopWatch::ended()
{
    // The stop flag is checked first, so a stop does not set expired_.
    if (stop_ && stop_->load())
        return true;
    const qint64 deadline = deadline_.load();
    if (deadline != 0 && steadyMs() >= deadline) {
        expired_ = true;
        return true;
    }
    return false;
}

ReadOnlyDb::ReadOnlyDb(const QString& path, const std::atomic<bool>* stop)
{
    if (!QFileInfo(path).isFile()) {
        error_ = QStringLiteral("%1 is not a database file.").arg(path);
        return;
    }
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        error_ = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QStringLiteral("cannot open %1").arg(path);
    else {
        sqlite3_busy_timeout(h_, db::busyTimeoutMs());
        harden(h_, &denied_);
        if (stop)
            watch_ = std::make_unique<StopWatch>(h_, stop);
    }
}

void ReadOnlyDb::ownReads(bool own)
{
    if (!h_)
        return;
    // With own true, only the tokenizer stays denied; harden restores the denial of system tables.
    if (own)
        sqlite3_set_authorizer(h_, denyTokenizer, nullptr);
    else
        harden(h_, &denied_);
}

ReadOnlyDb::~ReadOnlyDb()
{
    // The watcher calls sqlite3_interrupt on h_, so it must end before the handle closes.
    watch_.reset();
    if (h_)
        sqlite3_close_v2(h_);
}

QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
    case SQLITE_BLOB:
        // An empty blob gives a null pointer and size 0, which makes an empty QByteArray.
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default: return QVariant();
    }
}

bool execOwn(sqlite3* h, const QString& sql)
{
    return sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

ReadOfFile::ReadOfFile(sqlite3* h) : h_(h)
{
    open_ = execOwn(h_, QStringLiteral("BEGIN"));
}

ReadOfFile::~ReadOfFile()
{
    // A transaction this object did not begin is left alone; a failed COMMIT is rolled back so the
    // lock is let go.
    if (open_ && !execOwn(h_, QStringLiteral("COMMIT")))
        execOwn(h_, QStringLiteral("ROLLBACK"));
}

bool readGeneration(sqlite3* h, qint64& generation)
{
    const OwnStatement now(h, db::RowIdGenerationSql());
    if (!now.st || sqlite3_step(now.st) != SQLITE_ROW)
        return false;
    generation = sqlite3_column_int64(now.st, 0);
    return true;
}

QString compactedWhileRead()
{
    return QStringLiteral("The file was compacted while its rows were read: run the statement again (F4).");
}

QString heldElsewhere(const QString& path)
{
    return QStringLiteral("another workstation was using %1 for longer than the system waits for it")
        .arg(QDir::toNativeSeparators(path));
}

bool heldWhenFailed(sqlite3* h)
{
    // The low byte of the extended code is the primary code, so every SQLITE_BUSY variant counts.
    return (sqlite3_extended_errcode(h) & 0xff) == SQLITE_BUSY;
}

QString whyNotRead(sqlite3* h, const QString& path, const std::atomic<bool>* stop)
{
    // A stop also ends the busy wait with SQLITE_BUSY; then SQLite's own message is given rather
    // than blaming another workstation.
    if (heldWhenFailed(h) && !(stop && stop->load()))
        return heldElsewhere(path);
    return QString::fromUtf8(sqlite3_errmsg(h));
}

OwnStatement::OwnStatement(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        st = nullptr;
}

sqlite3_stmt* prepareReading(sqlite3* h, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK || !st)
        return nullptr;
    const QString rest = tail ? QString::fromUtf8(tail).trimmed() : QString();
    static const QRegularExpression onlySemicolons(QStringLiteral("^[;\\s]*$"));
    // Example: "SELECT 1; ;" is accepted. "SELECT 1; DELETE …" is refused for its rest, and a
    // write is refused as not read-only.
    if (!onlySemicolons.match(rest).hasMatch() || !sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

bool isSystemDatabase(const QString& path, const std::atomic<bool>* stop)
{
    // The path is compared first; the check of the tables then also catches a copy under another
    // name.
    return samePath(path, G().SystemDb) ||
           holdsTable(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) IN ('xphilhealth', 'xpersonnel')",
                      stop);
}

bool isLogBook(const QString& path, const std::atomic<bool>* stop)
{
    return samePath(path, files::Path(files::Db::Logger)) ||
           holdsTable(path, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = 'logbook'", stop);
}

QString refusalOf(const QString& path, const std::atomic<bool>* stop)
{
    // The system database is tested first, so a file that looks like both gets its refusal.
    if (isSystemDatabase(path, stop))
        return kSystemRefused;
    if (isLogBook(path, stop))
        return kLogBookRefused;
    return {};
}

Result<void> refuseGuarded(const QString& path, const QString& table, const std::atomic<bool>* stop)
{
    const QString why = refusalOf(path, stop);
    if (!why.isEmpty())
        return Fail(why);
    // An empty table name skips this test.
    if (!table.isEmpty() && search::IsKeptBySchema(table))
        return Fail(ownTableRefused(table));
    return Ok();
}

}  // namespace tarn::central::browsing

namespace tarn::central {

namespace {

// The innermost listener of each thread; the busy handler runs on the thread that runs the
// statement.
thread_local BrowserWaitSaid* waitSaid = nullptr;

}  // namespace

// Each listener is pushed on the chain and restored on destruction, so listeners must end in
// reverse order on their own thread.
BrowserWaitSaid::BrowserWaitSaid(std::function<void()> said) : said_(std::move(said)), outer_(waitSaid)
{
    waitSaid = this;
}

BrowserWaitSaid::~BrowserWaitSaid()
{
    waitSaid = outer_;
}

void BrowserWaitSaid::Waiting()
{
    if (waitSaid && waitSaid->said_)
        waitSaid->said_();
}


namespace {
// Shared by every thread, in milliseconds, with a default of 100.
std::atomic<int> g_sliceMs{100};
}

int BrowserReadSliceMs()
{
    return g_sliceMs.load();
}

void SetBrowserReadSliceMs(int ms)
{
    g_sliceMs.store(ms);
}

}  // namespace tarn::central
