#include "central/core/sqlfile.h"

#include "platform/asshown.h"

#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/db.h"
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

sqlite3_file* RawDb::file() const
{
    sqlite3_file* f = nullptr;
    if (h_ && sqlite3_file_control(h_, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK)
        return nullptr;
    return f && f->pMethods ? f : nullptr;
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

QString compact(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    RawDb d(path, SQLITE_OPEN_READWRITE);
    if (!d.ok())
        return d.error();
    // Moved on before the VACUUM, which keeps it: a screen's record read by its row id is
    // refused from here on, never matched with the row that takes its row id.
    QStringList generation;
    QString e = d.run(db::RowIdGenerationSql().toUtf8().constData(), &generation);
    if (e.isEmpty())
        e = d.run(db::RowIdsMovedSql(generation.value(0).toLongLong()).toUtf8().constData());
    if (e.isEmpty())
        e = d.run("VACUUM");
    if (!e.isEmpty())
        return e;
    QStringList tables;
    e = d.run("SELECT name FROM sqlite_master WHERE type = 'table'", &tables);
    for (const QString& sql : search::LogsRenumbered(tables))
        if (e.isEmpty())
            e = d.run(sql.toUtf8().constData());
    if (!e.isEmpty())
        return e;
    QStringList fts;
    e = d.run("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%fts5%content=%'", &fts);
    for (const QString& t : fts) {
        if (!e.isEmpty())
            break;
        QStringList statements = search::RebuildTextIndex(t);
        if (statements.isEmpty()) {
            QString quoted = t;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            statements << QStringLiteral("INSERT INTO \"%1\"(\"%1\") VALUES('rebuild')").arg(quoted);
        }
        for (const QString& sql : statements) {
            if (e.isEmpty())
                e = d.run(sql.toUtf8().constData());
        }
    }
    return e;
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
