#include "central/core/sqlfile.h"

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
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace tarn::central::sqlfile {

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

// Copies the source file as it lies into out, in slices: each slice is read under the shared
// lock of one read transaction, so no writer commits into the file meanwhile, and the lock is
// let go between slices, so a writer waits one slice at most (a writer about to commit holds
// the lock that keeps the next slice waiting until it is done). A file whose header (with the
// change counter every commit raises) or size changed between slices is copied again from the
// start; after a few such starts the copy gives way ("busy file").
QString copyBySlices(RawDb& from, QFile& out, qint64 sliceMs)
{
    sqlite3_file* f = from.file();
    if (!f)
        return QStringLiteral("the file handle of %1 cannot be reached").arg(from.path());
    constexpr int kChunk = 4 << 20;
    std::vector<char> buffer(kChunk);
    QByteArray firstHeader;
    qint64 firstSize = -1, at = 0;
    int starts = 0;
    for (;;) {
        QString e = from.run("BEGIN");
        if (e.isEmpty())
            e = from.run("SELECT count(*) FROM sqlite_master");
        if (!e.isEmpty()) {
            if ((sqlite3_errcode(from.handle()) & 0xff) == SQLITE_BUSY)
                e = LockedText(db::busyTimeoutMs());
            from.run("ROLLBACK");
            return e;
        }
        sqlite3_int64 size = 0;
        QByteArray header(100, '\0');
        int rc = f->pMethods->xFileSize(f, &size);
        if (rc == SQLITE_OK)
            e = ReadAt(f, header.data(), 100, 0);
        else
            e = QString::fromUtf8(sqlite3_errstr(rc));
        if (e.isEmpty() && (header != firstHeader || size != firstSize)) {
            // First slice, or the file changed since the last one: from the start.
            if (++starts > 3)
                e = QStringLiteral("busy file");
            else if (!out.resize(0) || !out.seek(0))
                e = out.errorString();
            firstHeader = header;
            firstSize = size;
            at = 0;
        }
        QElapsedTimer held;
        held.start();
        while (e.isEmpty() && at < size && held.elapsed() < sliceMs) {
            const int n = int(std::min<qint64>(kChunk, size - at));
            e = ReadAt(f, buffer.data(), n, at);
            if (e.isEmpty() && out.write(buffer.data(), n) != n)
                e = out.errorString();
            at += n;
        }
        const QString end = from.run("COMMIT");
        if (!end.isEmpty())
            qCWarning(lcDb) << "backup: read lock of" << from.path() << "not ended:" << end;
        if (!e.isEmpty())
            return e;
        if (at >= size)
            break;
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return out.errorString().isEmpty() ? QStringLiteral("cannot sync %1").arg(out.fileName()) : out.errorString();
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

Result<void> Backup(const QString& source, const QString& target, CopyStats* stats)
{
    if (!QFileInfo::exists(source))
        return Fail(QStringLiteral("File not found"));
    QString e;
    {
        // Opened for writing (never created): the first read rolls back a journal a crashed
        // writer left, so the copy never holds a half-written state.
        RawDb from(source, SQLITE_OPEN_READWRITE);
        if (!from.ok())
            return Fail(from.error());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(out.errorString());
        // A slice keeps writers waiting a fraction of the system's lock wait.
        e = copyBySlices(from, out, std::max(100, db::busyTimeoutMs() / 8));
        if (stats)
            stats->plainCopy = e.isEmpty();
    }
    if (e == QLatin1String("busy file")) {
        QFile::remove(target);
        qCInfo(lcDb) << "backup:" << source << "copied page by page (it changed under every plain copy)";
        e = byPages(source, target);
    }
    if (!e.isEmpty())
        QFile::remove(target);
    return done(e);
}

namespace {

// One of SQLite's checks over the file: a single row "ok" passes.
QString runCheck(const QString& path, int flags, const char* pragma, const QString& failed)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    RawDb d(path, flags);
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
        if (const QString e = changeCounter(hold, &counter); !e.isEmpty())
            return e;
        RawDb live(path, SQLITE_OPEN_READWRITE);
        if (!live.ok())
            return live.error();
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
    if (rc == SQLITE_OK) {
        quint32 now = 0;
        e = changeCounter(dest, &now);
        if (e.isEmpty() && now != counter)
            *changedMeanwhile = true;
        else if (e.isEmpty())
            rc = sqlite3_backup_step(b, -1);
    }
    const int finished = sqlite3_backup_finish(b);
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

}  // namespace tarn::central::sqlfile
