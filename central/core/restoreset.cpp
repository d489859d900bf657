#include "central/core/restoreset.h"

#include "platform/journalformat.h"
#include "central/core/sqlfile.h"
#include "platform/db.h"
#include "platform/leftjournals.h"
#include "platform/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <memory>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::central {

using sqlfile::RawDb;

namespace {

// SQLite's rollback journal: the byte whose page is never a database page, and the sector
// the header fills.
constexpr qint64 kPendingByte = 0x40000000;
constexpr int kSector = 4096;
namespace journal = db::journal;
using journal::Get32;
using journal::Put32;

// The page size a database header states (bytes 16-17; 1 stands for 65536), 0 when invalid.
int headerPageSize(const char* header)
{
    const auto* u = reinterpret_cast<const unsigned char*>(header);
    const int v = (u[16] << 8) | u[17];
    const int size = v == 1 ? 65536 : v;
    return size >= 512 && (size & (size - 1)) == 0 ? size : 0;
}

bool isDatabaseHeader(const QByteArray& h)
{
    return h.size() >= 100 && h.startsWith(QByteArray("SQLite format 3", 16)) && headerPageSize(h.constData()) != 0;
}

Result<QStringList> tablesOf(RawDb& d)
{
    QStringList rows;
    const QString e = d.run("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", &rows);
    if (!e.isEmpty())
        return Fail(e);
    return rows;
}

// One live file while the restore holds it.
struct Held {
    const RestoreFile* file = nullptr;
    int index = 0;  // in the caller's list
    QString key;  // lock order: the canonical path
    std::unique_ptr<RawDb> db;
    bool existed = false;
    qint64 oldSize = 0;
    int oldPageSize = 0;
    QString journal;
    bool journalWritten = false;
};

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

// The mark of a live file the restore is about to make, on disk before the file is.
QString markMissing(const QString& live)
{
    const QString path = db::MissingMarkOf(live);
    QFile mark(path);
    const QByteArray note = QFile::encodeName(QFileInfo(live).fileName()) +
                            " was missing when a restore began: if the restore never completes, the next program to "
                            "start removes the file it made.\n";
    if (!mark.open(QIODevice::WriteOnly | QIODevice::Truncate) || mark.write(note) != note.size() || !mark.flush() ||
        ::fsync(mark.handle()) != 0 || !sqlfile::SyncPath(QFileInfo(live).absolutePath()))
        return QStringLiteral("the mark %1 cannot be written: %2").arg(path, mark.errorString());
    return {};
}

// Removes the marks of the files the restore made: after the commit, and after an undo that
// removed the file again. A file still there after an undo (its rollback is left to its next
// opening) keeps its mark for the next start to judge.
void removeMarks(const std::vector<Held>& held, bool committed)
{
    for (const Held& h : held) {
        if (h.existed || (!committed && QFileInfo::exists(h.file->live)))
            continue;
        const QString mark = db::MissingMarkOf(h.file->live);
        if (!QFile::remove(mark) && QFileInfo::exists(mark))
            qCWarning(lcFiles) << "restore: mark left for the next start:" << mark;
    }
}

// Locks every live file exclusively, in path order (the order every write takes its files
// in), within the system's lock wait. Another process's lock makes it let go of all of them
// and try again, so a reader that holds one file and waits for another is never starved.
RestoreOutcome lockAll(std::vector<Held>& held)
{
    QElapsedTimer waited;
    waited.start();
    const int wait = db::busyTimeoutMs();
    // Lets go of every file; a file this attempt made (it was missing) goes again, then its mark.
    auto letGo = [&held] {
        for (Held& h : held) {
            h.db.reset();
            if (h.existed)
                continue;
            if (QFileInfo::exists(h.file->live) && QFileInfo(h.file->live).size() == 0)
                QFile::remove(h.file->live);
            if (!QFileInfo::exists(h.file->live))
                QFile::remove(db::MissingMarkOf(h.file->live));
        }
    };
    for (;;) {
        int busyAt = -1;
        for (Held& h : held)
            h.existed = QFileInfo::exists(h.file->live);
        for (Held& h : held) {
            // A file made here is marked first: if the restore dies before it commits, the next
            // start removes the file again (leftjournals.h) instead of leaving it empty.
            if (!h.existed) {
                if (const QString e = markMissing(h.file->live); !e.isEmpty()) {
                    letGo();
                    return {false, h.index, e};
                }
            }
            h.db = std::make_unique<RawDb>(h.file->live, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            if (!h.db->ok()) {
                const RestoreOutcome out{false, h.index, h.db->error()};
                letGo();
                return out;
            }
            // A file made here is the clinic's like every database file: its group writes it.
            if (!h.existed && ::chmod(QFile::encodeName(h.file->live).constData(), 0660) != 0)
                qCWarning(lcFiles) << "restore: cannot set the mode of" << h.file->live << ::strerror(errno);
            // The first transaction on an empty file opens SQLite's own journal, on the path the
            // restore writes the file's journal to, and its end deletes that journal without
            // rolling the file back. The lock's transaction writes nothing: it needs none.
            if (!h.existed) {
                if (const QString e = h.db->run("PRAGMA journal_mode = OFF"); !e.isEmpty()) {
                    letGo();
                    return {false, h.index, e};
                }
            }
            h.db->setBusyTimeout(int(std::clamp<qint64>(wait - waited.elapsed(), 0, 200)));
            const QString e = h.db->run("BEGIN EXCLUSIVE");
            // Another program's start may have judged the file made here and its mark between
            // the making and the lock (an empty file beside its mark): then both are made again.
            const bool judged = e.isEmpty() && !h.existed &&
                                (!QFileInfo::exists(h.file->live) || !QFileInfo::exists(db::MissingMarkOf(h.file->live)));
            if (e.isEmpty() && !judged)
                continue;
            const int code = judged ? SQLITE_BUSY : sqlite3_errcode(h.db->handle()) & 0xff;
            if (code != SQLITE_BUSY && code != SQLITE_LOCKED) {
                letGo();
                return {false, h.index, e};
            }
            busyAt = int(&h - held.data());
            break;
        }
        if (busyAt < 0)
            return {true, -1, {}};
        letGo();
        if (waited.elapsed() >= wait)
            return {false, held[size_t(busyAt)].index,
                    QFileInfo(held[size_t(busyAt)].file->live).fileName() + QStringLiteral(": ") + sqlfile::LockedText(wait)};
        QThread::msleep(20);
    }
}

QString copyOut(const Held& h, const QString& target)
{
    sqlite3_file* f = h.db->file();
    QFile out(target);
    if (!f)
        return QStringLiteral("the file handle cannot be reached");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    constexpr int kChunk = 4 << 20;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (qint64 at = 0; at < h.oldSize; at += kChunk) {
        const int n = int(std::min<qint64>(kChunk, h.oldSize - at));
        const QString e = sqlfile::ReadAt(f, buffer.data(), n, at);
        if (!e.isEmpty())
            return e;
        if (out.write(buffer.constData(), n) != n)
            return out.errorString();
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return QStringLiteral("cannot sync %1").arg(target);
    return {};
}

// The locked live file's handle and the backup, opened for reading.
QString openBoth(const Held& h, QFile& backup, sqlite3_file** live)
{
    *live = h.db->file();
    if (!*live)
        return QStringLiteral("the file handle cannot be reached");
    if (!backup.open(QIODevice::ReadOnly))
        return backup.errorString();
    return {};
}

// The pages of the live file that the restore overwrites or cuts off, in SQLite's rollback
// journal format, ending with the super-journal's name: SQLite rolls the file back from it
// while the super-journal exists and takes it as spent once it is gone.
QString writeJournal(Held& h, const QByteArray& superName)
{
    sqlite3_file* f = nullptr;
    QFile backup(h.file->backup);
    if (const QString e = openBoth(h, backup, &f); !e.isEmpty())
        return e;
    const qint64 newSize = backup.size();
    const int pageSize = h.oldPageSize;
    const bool samePages = pageSize == headerPageSize(backup.peek(100).constData()) && backup.peek(100).size() == 100;
    const quint32 oldPages = quint32((h.oldSize + pageSize - 1) / pageSize);
    const quint32 lockPage = quint32(kPendingByte / pageSize) + 1;
    const quint32 nonce = QRandomGenerator::global()->generate();

    QFile j(h.journal);
    if (!j.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return j.errorString();
    QByteArray header(kSector, '\0');
    std::memcpy(header.data(), journal::kMagic, 8);
    // nRec (8) is filled in once the records are counted.
    Put32(header.data() + 12, nonce);
    Put32(header.data() + 16, oldPages);
    Put32(header.data() + 20, kSector);
    Put32(header.data() + 24, quint32(pageSize));
    if (j.write(header) != header.size())
        return j.errorString();
    QByteArray oldPage(pageSize, '\0'), newPage(pageSize, '\0'), record(pageSize + 8, '\0');
    quint32 records = 0;
    for (quint32 p = 1; p <= oldPages; ++p) {
        if (p == lockPage)
            continue;
        QString e = sqlfile::ReadAt(f, oldPage.data(), pageSize, qint64(p - 1) * pageSize);
        if (!e.isEmpty())
            return e;
        const qint64 at = qint64(p - 1) * pageSize;
        bool keep = p == 1 || !samePages || at + pageSize > newSize;
        if (!keep) {
            if (!backup.seek(at) || backup.read(newPage.data(), pageSize) != pageSize)
                return backup.errorString();
            keep = oldPage != newPage;
        }
        if (!keep)
            continue;
        Put32(record.data(), p);
        std::memcpy(record.data() + 4, oldPage.constData(), size_t(pageSize));
        quint32 sum = nonce;
        for (int i = pageSize - 200; i > 0; i -= 200)
            sum += quint32(static_cast<unsigned char>(oldPage[i]));
        Put32(record.data() + 4 + pageSize, sum);
        if (j.write(record) != record.size())
            return j.errorString();
        ++records;
    }
    // The super-journal record starts on a sector boundary, as SQLite's own full-sync write does.
    const qint64 end = kSector + qint64(records) * (pageSize + 8);
    const qint64 superAt = (end + kSector - 1) / kSector * kSector;
    QByteArray tail(int(superAt - end), '\0');
    tail += journal::SuperRecord(lockPage, superName);
    if (j.write(tail) != tail.size())
        return j.errorString();
    char nRec[4];
    Put32(nRec, records);
    if (!j.seek(8) || j.write(nRec, 4) != 4 || !j.flush() || ::fsync(j.handle()) != 0)
        return QStringLiteral("cannot write %1").arg(h.journal);
    h.journalWritten = true;
    return {};
}

// Puts the backup's pages in place of the live file's, through SQLite's own handle of the
// locked file. Page 1 gets a change counter the live file never had, so every process that
// kept pages of the live file in memory reads the file again.
QString writeBackupPages(Held& h)
{
    sqlite3_file* f = nullptr;
    QFile backup(h.file->backup);
    if (const QString e = openBoth(h, backup, &f); !e.isEmpty())
        return e;
    const qint64 newSize = backup.size();
    quint32 oldCounter = 0;
    if (h.oldSize >= 100) {
        char head[100];
        const QString e = sqlfile::ReadAt(f, head, 100, 0);
        if (!e.isEmpty())
            return e;
        oldCounter = Get32(head + 24);
    }
    constexpr int kChunk = 4 << 20;
    QByteArray chunk(kChunk, Qt::Uninitialized), current(kChunk, Qt::Uninitialized);
    for (qint64 at = 0; at < newSize; at += kChunk) {
        const int n = int(std::min<qint64>(kChunk, newSize - at));
        if (!backup.seek(at) || backup.read(chunk.data(), n) != n)
            return backup.errorString();
        if (at == 0 && n >= 100) {
            const bool versionValid = Get32(chunk.constData() + 92) == Get32(chunk.constData() + 24);
            const quint32 counter = std::max(oldCounter, Get32(chunk.constData() + 24)) + 1;
            Put32(chunk.data() + 24, counter);
            if (versionValid)
                Put32(chunk.data() + 92, counter);
        }
        // Unchanged stretches are left alone: the journal holds only the pages that change.
        if (at > 0 && at + n <= h.oldSize) {
            const QString e = sqlfile::ReadAt(f, current.data(), n, at);
            if (!e.isEmpty())
                return e;
            if (std::memcmp(current.constData(), chunk.constData(), size_t(n)) == 0)
                continue;
        }
        // SQLite's file layer writes at most a page (64 KiB) per call.
        for (int done = 0; done < n; done += 65536) {
            const int rc = f->pMethods->xWrite(f, chunk.constData() + done, std::min(65536, n - done), at + done);
            if (rc != SQLITE_OK)
                return QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    int rc = SQLITE_OK;
    if (newSize < h.oldSize)
        rc = f->pMethods->xTruncate(f, newSize);
    if (rc == SQLITE_OK)
        rc = f->pMethods->xSync(f, SQLITE_SYNC_NORMAL);
    return rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
}

void syncFolders(const std::vector<Held>& held)
{
    QSet<QString> folders;
    for (const Held& h : held)
        folders.insert(QFileInfo(h.file->live).absolutePath());
    for (const QString& f : folders)
        if (!sqlfile::SyncPath(f))
            qCWarning(lcFiles) << "restore: folder not synced:" << f;
}

// Lets go of every file without touching it further.
void release(std::vector<Held>& held)
{
    for (Held& h : held) {
        if (h.db) {
            const QString e = h.db->run("ROLLBACK");
            if (!e.isEmpty())
                qCWarning(lcDb) << "restore: lock of" << h.file->live << "not ended:" << e;
        }
        h.db.reset();
    }
}

// After a failure before the commit point: every file back to its live data, by SQLite's own
// rollback of the journals, and the files the restore made removed again.
void undo(std::vector<Held>& held, bool armed, const QString& superPath)
{
    if (!armed) {
        // No super-journal: the live files were never written; the journals go.
        for (Held& h : held)
            if (h.journalWritten)
                QFile::remove(h.journal);
    }
    release(held);
    for (Held& h : held) {
        if (armed) {
            RawDb d(h.file->live, SQLITE_OPEN_READWRITE);
            const QString e = d.ok() ? d.run("SELECT count(*) FROM sqlite_master") : d.error();
            if (!e.isEmpty())
                qCWarning(lcDb) << "restore: rollback of" << h.file->live << "left to the next opening:" << e;
        }
        if (!h.existed && QFileInfo(h.file->live).size() == 0 && !QFileInfo::exists(h.journal))
            QFile::remove(h.file->live);
    }
    removeMarks(held, false);
    if (armed && QFileInfo::exists(superPath)) {
        bool needed = false;
        for (const Held& h : held)
            needed = needed || QFileInfo::exists(h.journal);
        if (!needed)
            QFile::remove(superPath);
    }
    syncFolders(held);
}

}  // namespace

Result<void> CheckBackup(const QString& backup, const QString& live)
{
    QFile f(backup);
    if (!f.open(QIODevice::ReadOnly))
        return Fail(f.errorString());
    const QByteArray header = f.read(100);
    f.close();
    if (!isDatabaseHeader(header))
        return Fail(QStringLiteral("file is not a database"));
    if (header[18] != 1 || header[19] != 1)
        return Fail(QStringLiteral("the backup is kept in write-ahead-log form, not as one file"));
    if (Result<void> checked = sqlfile::Check(backup, true); !checked || !QFileInfo::exists(live))
        return checked;
    QStringList have;
    {
        RawDb b(backup, SQLITE_OPEN_READONLY);
        Result<QStringList> tables = tablesOf(b);
        if (!tables)
            return Fail(tables.error());
        have = std::move(tables).value();
    }
    RawDb l(live, SQLITE_OPEN_READWRITE);
    if (!l.ok())
        return Fail(l.error());
    const Result<QStringList> need = tablesOf(l);
    if (!need) {
        const QString e = (sqlite3_errcode(l.handle()) & 0xff) == SQLITE_BUSY ? sqlfile::LockedText(db::busyTimeoutMs()) : need.error();
        return Fail(QFileInfo(live).fileName() + QStringLiteral(": ") + e);
    }
    QStringList missing;
    for (const QString& t : need.value())
        if (!have.contains(t, Qt::CaseInsensitive))
            missing << t;
    if (!missing.isEmpty())
        return Fail(QStringLiteral("the backup lacks the table(s) %1 of %2")
                        .arg(missing.join(QStringLiteral(", ")), QFileInfo(live).fileName()));
    return Ok();
}

RestoreOutcome RestoreAll(const std::vector<RestoreFile>& files, const RestoreHooks& hooks)
{
    if (files.empty())
        return {true, -1, {}};
    std::vector<Held> held(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const QFileInfo fi(files[i].live);
        held[i].file = &files[i];
        held[i].index = int(i);
        held[i].key = fi.exists() ? fi.canonicalFilePath() : fi.absoluteFilePath();
        held[i].journal = journalOf(files[i].live);
    }
    std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.key < b.key; });
    // The super-journal sits beside the first file, named as SQLite names its own, so the
    // start of every program finds it if it is ever left behind. SQLite reads no longer name
    // from a journal: the journals would roll back even after the commit.
    const QFileInfo first(held.front().key);
    const QString superPath =
        first.absoluteFilePath() + QStringLiteral("-mj%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QByteArray superName = QFile::encodeName(superPath);
    if (const int longest = sqlite3_vfs_find(nullptr)->mxPathname; superName.size() > longest)
        return {false, held.front().index,
                QStringLiteral("the path of the restore's super-journal %1 is %2 bytes long; SQLite reads at most %3")
                    .arg(superPath)
                    .arg(superName.size())
                    .arg(longest)};
    auto stopAt = [&](RestoreStep step, int index) { return hooks.reached && !hooks.reached(step, index); };
    const QString stopped = QStringLiteral("stopped");

    const RestoreOutcome locked = lockAll(held);
    if (!locked.restored)
        return locked;
    if (stopAt(RestoreStep::Locked, -1)) {
        undo(held, false, {});
        return {false, -1, stopped};
    }

    // What each live file is now, read under its lock.
    for (Held& h : held) {
        sqlite3_file* f = h.db->file();
        sqlite3_int64 size = 0;
        if (!f || f->pMethods->xFileSize(f, &size) != SQLITE_OK) {
            undo(held, false, {});
            return {false, h.index, QStringLiteral("the size of the live file cannot be read")};
        }
        h.oldSize = size;
        QByteArray head(100, '\0');
        if (size >= 100 && sqlfile::ReadAt(f, head.data(), 100, 0).isEmpty() && isDatabaseHeader(head)) {
            if (head[18] != 1 || head[19] != 1) {
                undo(held, false, {});
                return {false, h.index, QStringLiteral("the live file is kept in write-ahead-log form")};
            }
            h.oldPageSize = headerPageSize(head.constData());
        } else if (size > 0) {
            undo(held, false, {});
            return {false, h.index, QStringLiteral("the live file is not a database")};
        } else {
            h.oldPageSize = 4096;
        }
    }

    for (const Held& h : held) {
        if (h.file->safety.isEmpty() || h.oldSize == 0)
            continue;
        const QString e = copyOut(h, h.file->safety);
        if (!e.isEmpty()) {
            undo(held, false, {});
            return {false, h.index, QStringLiteral("safety copy %1 not made: %2").arg(h.file->safety, e)};
        }
    }
    if (stopAt(RestoreStep::SafetyCopied, -1)) {
        undo(held, false, {});
        return {false, -1, stopped};
    }

    for (Held& h : held) {
        const QString e = writeJournal(h, superName);
        if (!e.isEmpty()) {
            undo(held, false, {});
            return {false, h.index, QStringLiteral("journal not written: ") + e};
        }
    }
    syncFolders(held);
    if (stopAt(RestoreStep::Journalled, -1)) {
        undo(held, false, {});
        return {false, -1, stopped};
    }

    {
        QByteArray children;
        for (const Held& h : held)
            children += QFile::encodeName(QFileInfo(h.journal).absoluteFilePath()) + '\0';
        QFile sj(superPath);
        if (!sj.open(QIODevice::WriteOnly | QIODevice::NewOnly) || sj.write(children) != children.size() || !sj.flush() ||
            ::fsync(sj.handle()) != 0) {
            sj.remove();
            undo(held, false, {});
            return {false, -1, QStringLiteral("super-journal %1 not written").arg(superPath)};
        }
    }
    if (!sqlfile::SyncPath(first.absolutePath())) {
        undo(held, true, superPath);
        return {false, -1, QStringLiteral("the folder of %1 cannot be synced").arg(superPath)};
    }
    if (stopAt(RestoreStep::Armed, -1)) {
        undo(held, true, superPath);
        return {false, -1, stopped};
    }

    for (Held& h : held) {
        const QString e = writeBackupPages(h);
        if (!e.isEmpty()) {
            undo(held, true, superPath);
            return {false, h.index, e};
        }
        if (stopAt(RestoreStep::Written, h.index)) {
            undo(held, true, superPath);
            return {false, h.index, stopped};
        }
    }

    // The commit point.
    if (!QFile::remove(superPath) || !sqlfile::SyncPath(first.absolutePath())) {
        if (QFileInfo::exists(superPath)) {
            undo(held, true, superPath);
            return {false, -1, QStringLiteral("super-journal %1 cannot be removed").arg(superPath)};
        }
        qCWarning(lcFiles) << "restore: folder not synced after the commit:" << first.absolutePath();
    }
    if (stopAt(RestoreStep::Committed, -1)) {
        // Committed: only the spent journals are left, and whoever opens a file removes them
        // (and the marks of the files it made, which the next start removes).
        release(held);
        return {true, -1, {}};
    }
    for (const Held& h : held)
        if (!QFile::remove(h.journal))
            qCWarning(lcFiles) << "restore: spent journal left for the next opening:" << h.journal;
    removeMarks(held, true);
    syncFolders(held);
    release(held);
    return {true, -1, {}};
}

}  // namespace tarn::central
