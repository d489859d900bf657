#include "central/core/sqlfile.h"

#include "central/core/browsercopy.h"

#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/journalformat.h"
#include "platform/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <vector>

namespace tarn::central::sqlfile {

namespace {

std::mutex g_holdsMutex;
std::shared_ptr<const HoldSeen> g_holdSeen;

}  // namespace

void WatchHolds(HoldSeen seen)
{
    const std::lock_guard lock(g_holdsMutex);
    g_holdSeen = seen ? std::make_shared<const HoldSeen>(std::move(seen)) : nullptr;
}

void TellHold(const QString& path, Hold what, qint64 ms)
{
    std::shared_ptr<const HoldSeen> seen;
    {
        const std::lock_guard lock(g_holdsMutex);
        seen = g_holdSeen;
    }
    if (seen)
        (*seen)(path, what, ms);
}

RawDb::RawDb(const QString& path, int flags) : path_(path)
{
    rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags, nullptr);
    if (h_)
        sqlite3_busy_timeout(h_, db::busyTimeoutMs());
}

RawDb::~RawDb()
{
    if (h_)
        sqlite3_close_v2(h_);
}

QString RawDb::error() const
{
    return h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString::fromUtf8(sqlite3_errstr(rc_));
}

QString RawDb::run(const char* sql, QStringList* rows)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK)
        return error();
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        if (rows)
            rows->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    const QString e = rc == SQLITE_DONE ? QString() : error();
    sqlite3_finalize(st);
    return e;
}

sqlite3_file* FileOf(sqlite3* h)
{
    sqlite3_file* f = nullptr;
    if (h && sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK)
        return nullptr;
    return f && f->pMethods ? f : nullptr;
}

sqlite3_file* RawDb::file() const
{
    return FileOf(h_);
}

void RawDb::setBusyTimeout(int ms) const
{
    if (h_)
        sqlite3_busy_timeout(h_, ms);
}

QString ReadAt(sqlite3_file* f, char* buffer, int size, qint64 offset)
{
    const int rc = f->pMethods->xRead(f, buffer, size, offset);
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)
        return {};
    return QString::fromUtf8(sqlite3_errstr(rc));
}

QString LockedText(int waitedMs)
{
    return QStringLiteral("database is locked: another workstation holds the file (waited %1 s)")
        .arg(QLocale(QLocale::English).toString(waitedMs / 1000.0, 'f', 1));
}

bool SyncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

// Copies every page of from's main database into to's, a slice at a time: the source's shared
// lock is held for one slice only, so writers get in between; a change made meanwhile by
// another connection makes the copy start again. The target is written under its own lock and
// journal, so a failure leaves it as it was. A lock held elsewhere longer than the system's
// lock wait ends the copy with SQLite's "database is locked".
QString copyPages(RawDb& from, RawDb& to)
{
    sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!b)
        return to.error();
    QElapsedTimer busySince;
    int rc;
    for (;;) {
        rc = sqlite3_backup_step(b, 4096);
        if (rc == SQLITE_OK) {
            busySince.invalidate();
            continue;
        }
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        if (!busySince.isValid())
            busySince.start();
        else if (busySince.elapsed() >= db::busyTimeoutMs()) {
            sqlite3_backup_finish(b);
            return LockedText(db::busyTimeoutMs());
        }
        sqlite3_sleep(50);
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    return {};
}

}  // namespace

namespace {

// The engine's failure texts inside this file are empty on success; the functions below hand
// them on as results.
Result<void> done(const QString& error)
{
    return error.isEmpty() ? Ok() : Result<void>(Fail(error));
}

QString byPages(const QString& source, const QString& target)
{
    if (!QFileInfo::exists(source))
        return QStringLiteral("File not found");
    // Opened for writing (never created): a journal left by a crashed writer is rolled back
    // first, so the copy never holds a half-written state.
    RawDb from(source, SQLITE_OPEN_READWRITE);
    if (!from.ok())
        return from.error();
    RawDb to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.ok())
        return to.error();
    return copyPages(from, to);
}

}  // namespace

Result<void> BackupByPages(const QString& source, const QString& target)
{
    return done(byPages(source, target));
}

namespace {

// The longest one read of a copy holds a file other workstations use.
constexpr int kSliceMs = 100;

// A file saved into all the while is passed over again and again, for a minute at most after
// its first pass (a pass that sees a save ends there, and the next begins at once).
constexpr int kPasses = 50;
constexpr qint64 kWithinMs = 60000;

// A copy of a file other workstations use, as of one moment (CopyAsOfOneMoment).
browsing::MomentCopy momentCopy(const std::atomic<bool>* stop)
{
    browsing::MomentCopy how;
    how.sliceMs = kSliceMs;
    how.passes = kPasses;
    how.withinMs = kWithinMs;
    how.stop = stop;
    how.restartOnChange = true;
    return how;
}

// The refusal of a copy as the console says it: a lock another workstation kept past the
// system's lock wait, or Esc (stopped: the words for it).
QString copyRefusal(sqlite3* h, const Result<bool>& copied, const std::atomic<bool>* stop, const QString& stopped)
{
    if (copied.error().isEmpty() || (stop && stop->load()))
        return stopped;
    // The copy's read ended before its refusal was asked for: SQLite's own words tell it.
    if ((sqlite3_errcode(h) & 0xff) == SQLITE_BUSY || copied.error() == QLatin1String(sqlite3_errstr(SQLITE_BUSY)))
        return LockedText(db::busyTimeoutMs());
    return copied.error();
}

}  // namespace

namespace {

// What a copy writes goes to the disk a little at a time, and a copy of the workstation's own is
// emptied a little at a time before it goes, as the browser's copies are (browsercopy.h).
using browsing::kSentBytes;

QString copyStopped()
{
    return QStringLiteral("Stopped by Esc before it was copied whole");
}

// Copies a file of the workstation's own into target as it lies, synced to disk. Setting *stop
// ends it between two pieces (a slow drive writes one within a second). Empty text on success.
QString plainCopy(QFile& from, QFile& to, const std::atomic<bool>* stop)
{
    std::vector<char> buffer(kSentBytes);
    qint64 waited = 0, sent = 0, at = 0;
    for (;;) {
        if (stop && stop->load())
            return copyStopped();
        const ssize_t n = ::pread(from.handle(), buffer.data(), buffer.size(), at);
        if (n < 0)
            return QStringLiteral("cannot read %1").arg(from.fileName());
        if (n == 0)
            break;
        if (::pwrite(to.handle(), buffer.data(), size_t(n), at) != n)
            return QStringLiteral("cannot write %1").arg(to.fileName());
        at += n;
        browsing::SendGently([&] { browsing::SendOnToDisk(to.handle(), waited, sent, at); });
    }
    if (::fsync(to.handle()) != 0)
        return QStringLiteral("cannot sync %1").arg(to.fileName());
    return {};
}

}  // namespace

Result<void> Backup(const QString& source, const QString& target, CopyStats* stats, const std::atomic<bool>* stop)
{
    if (!QFileInfo::exists(source))
        return Fail(QStringLiteral("File not found"));
    QString e;
    {
        // The copy of one moment is made on this workstation's own disk when it has room, and
        // then written to the backup drive: a slow drive (a remote-desktop client's) then holds
        // no slice of the file longer, and the passes that compare never read it back.
        browsing::ScratchFile scratch;
        const qint64 size = QFileInfo(source).size();
        const bool staged = scratch.ok() && scratch.room() >= size + (qint64(64) << 20);
        // Opened for writing (never created): the first read rolls back a journal a crashed
        // writer left, so the copy never holds a half-written state.
        RawDb from(source, SQLITE_OPEN_READWRITE);
        if (!from.ok())
            return Fail(from.error());
        const browsing::StopWatch watch(from.handle(), stop);
        QFile out(target);
        if (!out.open((staged ? QIODevice::WriteOnly : QIODevice::ReadWrite) | QIODevice::Truncate))
            return Fail(out.errorString());
        QFile& copy = staged ? scratch.file() : out;
        qint64 waited = 0, sent = 0;
        browsing::MomentCopy how = momentCopy(stop);
        how.sendEvery = kSentBytes;
        int passes = 0;
        how.copying = [&passes](int, int pass) { passes = pass + 1; };
        how.written = [&](qint64 to) {
            browsing::SendGently([&] {
                if (staged)
                    scratch.flush(to);
                else
                    browsing::SendOnToDisk(out.handle(), waited, sent, to);
            });
        };
        const Result<bool> copied = browsing::CopyAsOfOneMoment(from.handle(), copy, how);
        if (!copied)
            e = copyRefusal(from.handle(), copied, stop, copyStopped());
        else if (!copied.value())
            e = QStringLiteral("Not copied: another workstation saved into it all the while it was copied (%1 times over), "
                               "so no copy of it as it was at one moment could be made. Try again when fewer sales are "
                               "being posted")
                    .arg(passes);
        else if (staged)
            e = plainCopy(copy, out, stop);
        if (staged)
            browsing::EmptyGently(copy);
        else if (e.isEmpty() && (!out.flush() || ::fsync(out.handle()) != 0))
            e = out.errorString().isEmpty() ? QStringLiteral("cannot sync %1").arg(out.fileName()) : out.errorString();
        if (stats)
            *stats = {e.isEmpty(), passes};
    }
    if (!e.isEmpty())
        QFile::remove(target);
    return done(e);
}

namespace {

// One of SQLite's checks over the file d reads: a single row "ok" passes.
QString checkOf(RawDb& d, const char* pragma, const QString& failed)
{
    if (!d.ok())
        return d.error();
    QStringList rows;
    const QString e = d.run(pragma, &rows);
    if (!e.isEmpty())
        return e;
    if (rows.size() == 1 && rows.first() == QLatin1String("ok"))
        return {};
    return failed + QStringLiteral(": ") + rows.mid(0, 3).join(QStringLiteral("; "));
}

QString runCheck(const QString& path, int flags, const char* pragma, const QString& failed)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    RawDb d(path, flags);
    return checkOf(d, pragma, failed);
}

// The integrity check of a private copy of a file in use (CheckCopy).
QString checkCopy(const QString& path, const std::atomic<bool>* stop)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    browsing::ScratchFile copy;
    if (!copy.ok())
        return QStringLiteral("Not checked: no room for its copy on this workstation (%1)").arg(copy.error());
    const qint64 size = QFileInfo(path).size();
    if (const qint64 room = copy.room(); room >= 0 && room < size + (qint64(64) << 20))
        return QStringLiteral("Not checked: this workstation's disk has no room for its copy (%1 MB needed)")
            .arg(((size + (qint64(64) << 20)) >> 20) + 1);
    // Opened for writing (never created, never written): the first read rolls back a journal a
    // crashed writer left, as every program's first read does.
    RawDb from(path, SQLITE_OPEN_READWRITE);
    if (!from.ok())
        return from.error();
    const browsing::StopWatch watch(from.handle(), stop);
    // A fault in a copy of no one moment may be no more than two moments met (a save between
    // two slices): the copy is brought up to date, which writes only what changed, and checked
    // again; a busy front desk leaves a true fault where it is.
    constexpr int kCopies = 4;
    for (int copies = 0;; ++copies) {
        browsing::MomentCopy how = momentCopy(stop);
        how.written = [&copy](qint64 to) { browsing::SendGently([&] { copy.flush(to); }); };
        how.sendEvery = kSentBytes;
        how.again = copies > 0;
        const Result<bool> settled = browsing::CopyAsOfOneMoment(from.handle(), copy.file(), how);
        if (!settled)
            return copyRefusal(from.handle(), settled, stop, QStringLiteral("Stopped by Esc before it was checked"));
        // The copy is the workstation's own: nothing changes it while it is checked.
        RawDb mine(QString::fromUtf8(QUrl::fromLocalFile(copy.path()).toEncoded() + "?immutable=1"),
                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        QString fault;
        {
            const browsing::StopWatch checking(mine.handle(), stop);
            fault = checkOf(mine, "PRAGMA integrity_check", QStringLiteral("Integrity check failed"));
        }
        if (stop && stop->load())
            return QStringLiteral("Stopped by Esc before it was checked");
        if (fault.isEmpty() || settled.value()) {
            browsing::EmptyGently(copy.file());
            return fault;
        }
        qCInfo(lcDb) << "check of a copy of no one moment of" << path << "found" << fault;
        if (copies + 1 == kCopies)
            return QStringLiteral("Not checked: another workstation saved into it all the while it was copied for the "
                                  "check. Try again when fewer sales are being posted");
    }
}

// One statement of a raw connection, finalized when it goes out of scope.
class RawStatement {
public:
    RawStatement(const RawDb& d, const QString& sql)
    {
        rc_ = sqlite3_prepare_v2(d.handle(), sql.toUtf8().constData(), -1, &st_, nullptr);
    }
    ~RawStatement() { sqlite3_finalize(st_); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && st_; }
    sqlite3_stmt* get() const { return st_; }

private:
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The file's change counter (bytes 24 to 27 of its header), which every commit moves on, read
// through the connection's own handle while it holds a lock that keeps writers out.
QString changeCounter(const RawDb& d, quint32* counter)
{
    sqlite3_file* f = d.file();
    if (!f)
        return QStringLiteral("the file handle of %1 cannot be reached").arg(d.path());
    char b[4] = {};
    if (const QString e = ReadAt(f, b, 4, 24); !e.isEmpty())
        return e;
    *counter = db::journal::Get32(b);
    return {};
}

// The tables whose row ids are their own (no INTEGER PRIMARY KEY names them): the only ones a
// compaction could renumber.
QString ownRowIdTables(RawDb& d, QStringList* out)
{
    QStringList names;
    if (const QString e = d.run("SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'shadow') "
                                "AND wr = 0 AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                &names);
        !e.isEmpty())
        return e;
    for (const QString& name : names) {
        RawStatement st(d, QStringLiteral("SELECT rowid FROM %1").arg(quotedName(name)));
        if (!st.ok())
            return d.error();
        // An INTEGER PRIMARY KEY answers for the row id under its own name.
        if (QString::fromUtf8(sqlite3_column_name(st.get(), 0)).compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            *out << name;
    }
    return {};
}

// Whether the current rows of two statements hold the same stored values, type and bytes.
bool sameRow(sqlite3_stmt* a, sqlite3_stmt* b)
{
    const int n = sqlite3_column_count(a);
    if (n != sqlite3_column_count(b))
        return false;
    for (int i = 0; i < n; ++i) {
        const int type = sqlite3_column_type(a, i);
        if (type != sqlite3_column_type(b, i))
            return false;
        switch (type) {
        case SQLITE_INTEGER:
            if (sqlite3_column_int64(a, i) != sqlite3_column_int64(b, i))
                return false;
            break;
        case SQLITE_FLOAT: {
            const double x = sqlite3_column_double(a, i), y = sqlite3_column_double(b, i);
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return false;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* x = sqlite3_column_blob(a, i);
            const void* y = sqlite3_column_blob(b, i);
            const int nx = sqlite3_column_bytes(a, i), ny = sqlite3_column_bytes(b, i);
            if (nx != ny || (nx > 0 && std::memcmp(x, y, size_t(nx)) != 0))
                return false;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// The tables whose rows the copy does not hold under the same row ids as the file, each row
// read from both in row-id order and compared value by value.
QString renumberedTables(RawDb& live, RawDb& copy, const QStringList& tables, QStringList* moved)
{
    for (const QString& table : tables) {
        const QString sql = QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(quotedName(table));
        RawStatement a(live, sql);
        if (!a.ok())
            return live.error();
        RawStatement b(copy, sql);
        if (!b.ok())
            return copy.error();
        for (;;) {
            const int ra = sqlite3_step(a.get());
            const int rb = sqlite3_step(b.get());
            if (ra != SQLITE_ROW && ra != SQLITE_DONE)
                return live.error();
            if (rb != SQLITE_ROW && rb != SQLITE_DONE)
                return copy.error();
            if (ra == SQLITE_DONE && rb == SQLITE_DONE)
                break;
            if (ra != rb || !sameRow(a.get(), b.get())) {
                *moved << table;
                break;
            }
        }
    }
    return {};
}

// What the copy needs besides the rows: where a table's rows moved, the row-id generation
// moved on (records shown before read as Compacted), the logs of written rows told, and the
// text indexes of those rows made whole; and every full-text index that does not answer as its
// table says (a refill an older version left half-way) made whole again.
QString finishCopy(const QString& copyPath, const QStringList& moved)
{
    try {
        db::Connection c = db::Connection::open(copyPath);
        c.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!moved.isEmpty()) {
            qCWarning(lcDb) << "compaction of" << copyPath << "moved the row ids of" << moved;
            c.exec(db::RowIdsMovedSql(c.value(db::RowIdGenerationSql()).toLongLong()));
            QStringList tables;
            for (const db::Row& r : c.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
                tables << r.text(QStringLiteral("name"));
            for (const QString& sql : search::LogsRenumbered(tables))
                c.exec(sql);
        }
        if (const QStringList mended = search::MendTextIndexes(c, moved); !mended.isEmpty())
            qCInfo(lcDb) << "compaction of" << copyPath << "made whole:" << mended;
        c.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        return e.message;
    }
    return {};
}

bool removeWithJournal(const QString& path)
{
    QFile::remove(path + QStringLiteral("-journal"));
    return !QFileInfo::exists(path) || QFile::remove(path);
}

// Ends the write transaction of a connection that only held writers off.
struct EndHold {
    RawDb& d;
    ~EndHold()
    {
        if (!sqlite3_get_autocommit(d.handle()))
            d.run("ROLLBACK");
    }
};

// A hold of a file, told to the watcher (WatchHolds) when it ends.
class Holding {
public:
    Holding(const QString& path, Hold what) : path_(path), what_(what) { t_.start(); }
    ~Holding() { TellHold(path_, what_, t_.elapsed()); }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;

private:
    QString path_;
    Hold what_;
    QElapsedTimer t_;
};

// One try of the compaction: the copy is made and checked while other writers wait, then put
// in place of the file's pages unless the file changed in between (changedMeanwhile: try again).
QString compactOnce(const QString& path, const QString& copyPath, bool* changedMeanwhile)
{
    *changedMeanwhile = false;
    quint32 counter = 0;
    {
        // Writers wait from here until the copy is made and checked; readers go on reading.
        RawDb hold(path, SQLITE_OPEN_READWRITE);
        if (!hold.ok())
            return hold.error();
        EndHold end{hold};
        if (const QString e = hold.run("BEGIN IMMEDIATE"); !e.isEmpty())
            return (sqlite3_errcode(hold.handle()) & 0xff) == SQLITE_BUSY ? LockedText(db::busyTimeoutMs()) : e;
        const Holding held(path, Hold::Rewrite);
        if (const QString e = changeCounter(hold, &counter); !e.isEmpty())
            return e;
        RawDb live(path, SQLITE_OPEN_READWRITE);
        if (!live.ok())
            return live.error();
        // The copy gives its free pages back while in use (CompactInUse). A file without the
        // setting only takes it for its next VACUUM, here the copy's; one that has a mode of
        // it keeps it (it would be written into the file at once, past the writers held off).
        QStringList mode;
        if (const QString e = live.run("PRAGMA auto_vacuum", &mode); !e.isEmpty())
            return e;
        if (mode.value(0) == QLatin1String("0"))
            if (const QString e = live.run("PRAGMA auto_vacuum = INCREMENTAL"); !e.isEmpty())
                return e;
        {
            // VACUUM INTO keeps every row id; the in-place VACUUM renumbers a table that has no
            // index and no INTEGER PRIMARY KEY.
            RawStatement into(live, QStringLiteral("VACUUM INTO ?"));
            if (!into.ok())
                return live.error();
            const QByteArray target = copyPath.toUtf8();
            sqlite3_bind_text(into.get(), 1, target.constData(), int(target.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(into.get()) != SQLITE_DONE)
                return live.error();
        }
        RawDb copy(copyPath, SQLITE_OPEN_READONLY);
        if (!copy.ok())
            return copy.error();
        QStringList tables, moved;
        QString e = live.run("BEGIN");
        if (e.isEmpty())
            e = ownRowIdTables(live, &tables);
        if (e.isEmpty())
            e = renumberedTables(live, copy, tables, &moved);
        live.run("COMMIT");
        if (e.isEmpty())
            e = finishCopy(copyPath, moved);
        if (!e.isEmpty())
            return e;
    }
    // The copy's pages replace the file's in one write under its exclusive lock, journalled as
    // every write is: a process killed meanwhile leaves the file as it was, or as the copy.
    RawDb dest(path, SQLITE_OPEN_READWRITE);
    if (!dest.ok())
        return dest.error();
    RawDb src(copyPath, SQLITE_OPEN_READONLY);
    if (!src.ok())
        return src.error();
    sqlite3_backup* b = sqlite3_backup_init(dest.handle(), "main", src.handle(), "main");
    if (!b)
        return dest.error();
    // No page is copied by the first step: it takes the file's lock.
    int rc = sqlite3_backup_step(b, 0);
    QString e;
    std::optional<Holding> held;
    if (rc == SQLITE_OK)
        held.emplace(path, Hold::Rewrite);
    if (rc == SQLITE_OK) {
        quint32 now = 0;
        e = changeCounter(dest, &now);
        if (e.isEmpty() && now != counter)
            *changedMeanwhile = true;
        else if (e.isEmpty())
            rc = sqlite3_backup_step(b, -1);
    }
    const int finished = sqlite3_backup_finish(b);
    held.reset();
    if (!e.isEmpty() || *changedMeanwhile)
        return e;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return LockedText(db::busyTimeoutMs());
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    if (finished != SQLITE_OK)
        return dest.error();
    return {};
}

// The compaction goes through a copy beside the file (its name without the extension, and
// "com.mdb"), which no other process knows: the file itself changes only once, when the
// copy's pages are written over its own.
QString compact(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    const QString copyPath = path.left(path.size() - 4) + QStringLiteral("com.mdb");
    QString e;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A copy an interrupted compaction left goes first.
        if (!removeWithJournal(copyPath))
            return QStringLiteral("the copy %1 a compaction left cannot be removed").arg(QFileInfo(copyPath).fileName());
        bool changedMeanwhile = false;
        e = compactOnce(path, copyPath, &changedMeanwhile);
        removeWithJournal(copyPath);
        if (!changedMeanwhile)
            return e;
    }
    return QStringLiteral("the file was written at another workstation at every try, between its copy and its "
                          "compaction; it was left as it was");
}

}  // namespace

Result<void> Check(const QString& path, bool readOnly)
{
    return done(runCheck(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, "PRAGMA integrity_check",
                         QStringLiteral("Integrity check failed")));
}

Result<void> QuickCheck(const QString& path)
{
    return done(runCheck(path, SQLITE_OPEN_READONLY, "PRAGMA quick_check", QStringLiteral("Quick check failed")));
}

Result<void> Compact(const QString& path)
{
    return done(compact(path));
}

Result<void> CheckCopy(const QString& path, const std::atomic<bool>* stop)
{
    return done(checkCopy(path, stop));
}

namespace {

// A file this small is rewritten whole within about one step of the compaction in use.
std::atomic<qint64> g_wholeRewriteLimit{qint64(8) << 20};

// What the moves of one step of the compaction in use may cost, were every one of its pages to
// be moved, at what a moved page costs (a save waits that long for them, and for the step's
// commit, as it would for another workstation's save), the pause after it
// (a save that waits for the file asks again at least every 100 ms), and its wait for the lock
// (a longer one is waited for between tries, holding nothing).
constexpr int kStepMs = 120;
constexpr int kPauseMs = 120;
constexpr int kStepWaitMs = 200;

// What a moved page is reckoned to cost before any step is seen (dear: a slow disk, a server's
// share, holds the others no longer for it), and at the least.
constexpr double kFirstMsPerMove = 4.0;
constexpr double kCheapestMsPerMove = 0.01;
// The steps a page's cost and a commit's are learnt from: enough for one slow sync among them to
// be outweighed, few enough for a disk that got busy or quiet to be followed within a few steps.
constexpr size_t kStepsLearntFrom = 8;
// However few pages the last steps moved, the next may move this many.
constexpr qint64 kMovesAnyway = 16;
// The most pages one step takes off the file's end, and moves: however cheap the moves of the
// steps before were, a disk that gets busy must write these again in the journal, the file and
// their syncs. On a quiet disk a step's 120 ms of moves are fewer than these; a lower bound would
// make the steps many, each with its commit and its pause, and the file's compaction slower.
constexpr qint64 kMostStepPages = qint64(1) << 14;

// The figures of one read of the file: its free pages, its auto_vacuum mode (2: incremental)
// and its pages.
struct Pages {
    qint64 free = 0;
    int autoVacuum = 0;
    qint64 count = 0;
};

QString pagesOf(RawDb& d, Pages* p)
{
    RawStatement st(d, QStringLiteral("SELECT (SELECT freelist_count FROM pragma_freelist_count), "
                                      "(SELECT auto_vacuum FROM pragma_auto_vacuum), "
                                      "(SELECT page_count FROM pragma_page_count)"));
    if (!st.ok() || sqlite3_step(st.get()) != SQLITE_ROW)
        return d.error();
    *p = {sqlite3_column_int64(st.get(), 0), sqlite3_column_int(st.get(), 1), sqlite3_column_int64(st.get(), 2)};
    return {};
}

bool busy(const RawDb& d)
{
    return (sqlite3_errcode(d.handle()) & 0xff) == SQLITE_BUSY;
}

// How many of the file's `count` pages a step may take off its end when it may move no more
// than `moves` of them (*moved: how many it will): a free page is cut off for nothing, one in
// use must be moved into a free one below. The free pages are read from the file's free list
// (under the write lock the step holds, so that no one changes it meanwhile).
QString pagesForMoves(RawDb& d, qint64 count, qint64 moves, qint64 most, qint64* pages, qint64* moved)
{
    sqlite3_file* const f = d.file();
    if (!f)
        return QStringLiteral("the file handle of %1 cannot be reached").arg(d.path());
    QByteArray header(100, '\0');
    if (QString e = ReadAt(f, header.data(), int(header.size()), 0); !e.isEmpty())
        return e;
    auto number = [](const char* at) {
        return qint64(quint32(quint8(at[0])) << 24 | quint32(quint8(at[1])) << 16 | quint32(quint8(at[2])) << 8 |
                      quint32(quint8(at[3])));
    };
    const int raw = (quint8(header[16]) << 8) | quint8(header[17]);
    const qint64 pageSize = raw == 1 ? 65536 : raw;
    if (pageSize < 512 || count <= 0)
        return QStringLiteral("the header of %1 is not a database's").arg(d.path());
    // Which of the last `most` pages are free (the trunk pages of the list are free too).
    const qint64 lowest = std::max<qint64>(1, count - most + 1);
    std::vector<char> free(size_t(count - lowest + 1), 0);
    auto mark = [&](qint64 page) {
        if (page >= lowest && page <= count)
            free[size_t(page - lowest)] = 1;
    };
    QByteArray trunk(int(pageSize), '\0');
    qint64 walked = 0;
    for (qint64 page = number(header.constData() + 32); page > 0; page = number(trunk.constData())) {
        // A list that loops is a damaged file's: what was read so far is enough for a bound.
        if (page > count || ++walked > count)
            break;
        if (QString e = ReadAt(f, trunk.data(), int(pageSize), (page - 1) * pageSize); !e.isEmpty())
            return e;
        mark(page);
        const qint64 leaves = std::min(number(trunk.constData() + 4), pageSize / 4 - 2);
        for (qint64 i = 0; i < leaves; ++i)
            mark(number(trunk.constData() + 8 + 4 * i));
    }
    qint64 n = 0;
    *moved = 0;
    for (; n < qint64(free.size()); ++n) {
        if (free[free.size() - 1 - size_t(n)])
            continue;
        if (*moved == moves)
            break;
        ++*moved;
    }
    *pages = std::max<qint64>(n, 1);
    return {};
}

}  // namespace

StepPlan::StepPlan() : msPerMove_(kFirstMsPerMove)
{
    plan();
}

void StepPlan::plan()
{
    // Never more than twice the moves of a last step whose time beyond the fastest commit was
    // within kStepMs, nor more than the moves of one that took longer: a page's cost is known no
    // further, and on a disk whose syncs are uneven the estimate alone can be far too low.
    qint64 most = kMostStepPages;
    if (!last_.empty()) {
        qint64 known = 0;
        for (const Step& s : last_)
            known = std::max(known, s.ms - fastestCommitMs_ <= kStepMs ? 2 * s.moved : s.moved);
        most = std::min(most, std::max<qint64>(known, kMovesAnyway));
    }
    moves_ = std::clamp<qint64>(qint64(kStepMs / msPerMove_ * shrunk_), 1, most);
}

namespace {

double median(std::vector<double> v)
{
    const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

}  // namespace

void StepPlan::done(qint64 moved, qint64 ms)
{
    last_.push_back({moved, double(ms)});
    if (last_.size() > kStepsLearntFrom)
        last_.erase(last_.begin());
    // A page's cost: the median of what each two steps of clearly different moves tell (a slow
    // sync in one of them sways few of those); when the last steps moved about as many pages,
    // what each cost beyond the commit's time as it was known.
    std::vector<double> perMove;
    for (const Step& a : last_)
        for (const Step& b : last_)
            if (b.moved - a.moved >= std::max<qint64>(8, a.moved / 2))
                perMove.push_back((b.ms - a.ms) / double(b.moved - a.moved));
    if (perMove.empty())
        for (const Step& s : last_)
            if (s.moved > 0)
                perMove.push_back((s.ms - commitMs_) / double(s.moved));
    if (!perMove.empty())
        msPerMove_ = std::max(kCheapestMsPerMove, median(std::move(perMove)));
    // A page costs no more than the whole of the step just done took for each of its moves: a
    // quick step beside the front desk (whose readers make some commits wait, and sway the
    // pairs) plans the next as large as it shows pages cost now.
    if (moved >= kMovesAnyway)
        msPerMove_ = std::max(kCheapestMsPerMove, std::min(msPerMove_, double(ms) / double(moved)));
    std::vector<double> commit;
    for (const Step& s : last_)
        commit.push_back(s.ms - msPerMove_ * double(s.moved));
    fastestCommitMs_ = std::max(0.0, *std::min_element(commit.begin(), commit.end()));
    commitMs_ = std::max(0.0, median(std::move(commit)));
    shrunk_ = std::min(1.0, shrunk_ * 2);
    plan();
}

void StepPlan::refused()
{
    shrunk_ = std::max(shrunk_ / 2, 1.0 / double(kMostStepPages));
    plan();
}

namespace {

// The free pages of a file set up for it given back a few at a time (CompactInUse): each step a
// write of its own that moves the last pages in use into free ones and cuts the file's end off.
// A step takes no more pages than it could move within kStepMs (StepPlan); the free pages among
// them cost nothing.
QString giveBack(const QString& path, const std::atomic<bool>* stop, bool* stopped)
{
    RawDb d(path, SQLITE_OPEN_READWRITE);
    if (!d.ok())
        return d.error();
    // A step's pages stay in memory until it commits: a spill in the middle of it would hold the
    // file's readers out sooner and longer.
    d.run("PRAGMA cache_size = -262144");
    d.setBusyTimeout(kStepWaitMs);
    StepPlan steps;
    QElapsedTimer lockedOut;  // since the file's write lock was last had
    lockedOut.start();
    for (;;) {
        if (stop && stop->load()) {
            *stopped = true;
            return {};
        }
        if (QString e = d.run("BEGIN IMMEDIATE"); !e.isEmpty()) {
            if (!busy(d))
                return e;
            if (lockedOut.elapsed() >= db::busyTimeoutMs())
                return LockedText(int(lockedOut.elapsed()));
            sqlite3_sleep(kPauseMs);
            continue;
        }
        QElapsedTimer step;
        step.start();
        std::optional<Holding> held(std::in_place, path, Hold::Step);
        EndHold end{d};
        Pages p;
        if (QString e = pagesOf(d, &p); !e.isEmpty())
            return e;
        if (p.free == 0)
            return {};
        qint64 pages = 0, moved = 0;
        if (QString e = pagesForMoves(d, p.count, steps.moves(), std::min(kMostStepPages, p.free), &pages, &moved); !e.isEmpty())
            return e;
        if (QString e = d.run(QStringLiteral("PRAGMA incremental_vacuum(%1)").arg(pages).toUtf8().constData()); !e.isEmpty())
            return e;
        if (QString e = d.run("COMMIT"); !e.isEmpty()) {
            // Readers kept the file past the step's wait: the step is undone, and the next one
            // is smaller.
            if (!busy(d))
                return e;
            d.run("ROLLBACK");
            held.reset();
            steps.refused();
            if (lockedOut.elapsed() >= db::busyTimeoutMs())
                return LockedText(int(lockedOut.elapsed()));
            sqlite3_sleep(kPauseMs);
            continue;
        }
        held.reset();
        lockedOut.restart();
        steps.done(moved, step.elapsed());
        sqlite3_sleep(kPauseMs);
    }
}

QString notSetUp()
{
    return QStringLiteral("Not shrunk: another workstation may be using it, and this file can only be shrunk by "
                          "rewriting it whole, which would hold every workstation's saves until it is done. It was left "
                          "as it was. Run the server's upgrade (tarnsetup upgrade) once when the front desk is closed: "
                          "from then on it is shrunk while in use");
}

}  // namespace

qint64 WholeRewriteLimit()
{
    return g_wholeRewriteLimit.load();
}

void SetWholeRewriteLimit(qint64 bytes)
{
    g_wholeRewriteLimit.store(bytes);
}

Result<Shrunk> CompactInUse(const QString& path, const std::atomic<bool>* stop)
{
    if (!QFileInfo::exists(path))
        return Fail(QStringLiteral("File not found"));
    Shrunk s;
    s.before = QFileInfo(path).size();
    if (s.before <= WholeRewriteLimit()) {
        if (const QString e = compact(path); !e.isEmpty())
            return Fail(e);
        s.after = QFileInfo(path).size();
        return s;
    }
    // A copy a killed compaction left goes, as it does before a compaction whole.
    const QString copyPath = path.left(path.size() - 4) + QStringLiteral("com.mdb");
    if (!removeWithJournal(copyPath))
        return Fail(QStringLiteral("the copy %1 a compaction left cannot be removed").arg(QFileInfo(copyPath).fileName()));
    Pages p;
    {
        RawDb d(path, SQLITE_OPEN_READWRITE);
        if (!d.ok())
            return Fail(d.error());
        if (const QString e = pagesOf(d, &p); !e.isEmpty())
            return Fail(busy(d) ? LockedText(db::busyTimeoutMs()) : e);
    }
    if (p.free > 0) {
        if (p.autoVacuum != 2)
            return Fail(notSetUp());
        if (const QString e = giveBack(path, stop, &s.stopped); !e.isEmpty())
            return Fail(e);
    }
    s.after = QFileInfo(path).size();
    return s;
}

Result<bool> SetUpForCompactionInUse(const QString& path)
{
    Pages p;
    {
        RawDb d(path, SQLITE_OPEN_READWRITE);
        if (!d.ok())
            return Fail(d.error());
        if (const QString e = pagesOf(d, &p); !e.isEmpty())
            return Fail(e);
    }
    if (p.autoVacuum == 2)
        return false;
    if (const QString e = compact(path); !e.isEmpty())
        return Fail(e);
    return true;
}

}  // namespace tarn::central::sqlfile
