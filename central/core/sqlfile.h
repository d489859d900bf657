#pragma once
// One database file of the maintenance console, SQLite's own way: the backup copy, the checks,
// compaction, and the raw connection they share with the restore (restoreset.h).
//
// A file is never read or written behind SQLite's locks: a copy reads the file through the
// handle of a connection that holds the file's shared lock, so no other process commits into
// it meanwhile, and no second descriptor of ours is ever closed on it (closing one would drop
// the process's locks on the file).

#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace tarn::central::sqlfile {

// The file handle SQLite reads and writes a connection's main database through (nullptr when
// it has none).
sqlite3_file* FileOf(sqlite3* h);

// One raw SQLite connection with the system's lock wait, closed when it goes out of scope.
class RawDb {
public:
    RawDb(const QString& path, int flags);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* handle() const { return h_; }
    bool ok() const { return rc_ == SQLITE_OK; }
    const QString& path() const { return path_; }
    QString error() const;
    // Runs a statement; the first column of every row goes to rows. Empty text on success.
    QString run(const char* sql, QStringList* rows = nullptr);
    // The file handle SQLite reads and writes the database through.
    sqlite3_file* file() const;
    void setBusyTimeout(int ms) const;

private:
    sqlite3* h_ = nullptr;
    int rc_ = SQLITE_OK;
    QString path_;
};

// Reads size bytes at offset of a database file through SQLite's handle; bytes past the end
// come back as zeros. Empty text on success.
QString ReadAt(sqlite3_file* f, char* buffer, int size, qint64 offset);

// The figures of one copy (tarnbench shows them).
struct CopyStats {
    bool plainCopy = false;  // copied as it lies, under the shared lock (else page by page)
};

// A consistent copy of a live file into target (made or replaced), synced to disk. The file is
// copied as it lies on disk, in slices, each under the file's shared lock (no other process
// commits into it meanwhile; a journal a crashed writer left is rolled back first); between
// slices writers get in, and a file that changed meanwhile is copied again. A file that keeps
// changing under the copy is copied page by page through the online backup interface. A lock
// held elsewhere is waited for at most the system's lock wait. A failed copy leaves no target
// behind.
Result<void> Backup(const QString& source, const QString& target, CopyStats* stats = nullptr);
// The copy page by page through the online backup interface (the fallback above; tarnbench
// compares with it).
Result<void> BackupByPages(const QString& source, const QString& target);
// PRAGMA integrity_check on the file: "ok" passes; anything else, a file that is not a
// database included, is the failure. readOnly opens it without write access.
Result<void> Check(const QString& path, bool readOnly = false);
// PRAGMA quick_check: the same walk of every page and record, without comparing each index
// with its table (tarnbench measures it beside the full check).
Result<void> QuickCheck(const QString& path);
// Compacts the file through a copy made by VACUUM INTO beside it, which keeps every row id
// (a screen's record held by its row id stays valid), checked row by row against the file
// while other writers wait; the copy's pages then replace the file's in one journalled write, so
// a process killed at any point leaves the file whole, as it was or compacted. Full-text
// indexes that do not answer as their tables say are made whole in the copy. Should a table's
// row ids have moved after all, the copy gets a new row-id generation and its indexes are made
// whole from the moved rows, in the same write.
Result<void> Compact(const QString& path);

// The failure text of a file another process kept locked for the whole wait.
QString LockedText(int waitedMs);

// Syncs a file or a folder to disk. False when the system refuses.
bool SyncPath(const QString& path);

}  // namespace tarn::central::sqlfile
