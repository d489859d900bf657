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
#include <atomic>
#include <functional>
#include <vector>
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

// The figures of one backup copy (tarnbench shows them).
struct CopyStats {
    bool oneMoment = false;  // the copy is the file as it was at one moment
    int passes = 0;          // over the file, the first one included
};

// A consistent copy of a live file into target (made or replaced), synced to disk. The file is
// copied as it lies, a short slice at a time under its shared lock (no other process commits
// into it meanwhile; a journal a crashed writer left is rolled back first), so that another
// workstation's save or read waits one slice at most; a file that changed between slices is
// passed over again, and only what differs is written, until one pass sees it unchanged from
// its first slice to its last. The copy is made in the workstation's scratch folder when its
// disk has room, and then written to target, which a slice then never waits for. A file that
// changes under every pass is given up on after a bounded number of passes and time, in words.
// A lock held elsewhere is waited for at most the system's lock wait. Setting *stop ends the
// copy between two slices. A failed copy leaves no target behind.
Result<void> Backup(const QString& source, const QString& target, CopyStats* stats = nullptr,
                    const std::atomic<bool>* stop = nullptr);
// The copy page by page through SQLite's online backup interface, which starts again whenever
// another process writes (tarnbench compares with it).
Result<void> BackupByPages(const QString& source, const QString& target);
// PRAGMA integrity_check on the file: "ok" passes; anything else, a file that is not a
// database included, is the failure. readOnly opens it without write access. It holds the
// file's shared lock all the while: for files no other workstation uses.
Result<void> Check(const QString& path, bool readOnly = false);
// The same check of a file other workstations use, made on a private copy of it in the
// workstation's scratch folder, taken a slice at a time as Backup takes its copy: no save waits
// for the check. A copy of no one moment (the file saved into all the while) that shows a fault
// is brought up to date and checked again, a few times. Setting *stop ends it.
Result<void> CheckCopy(const QString& path, const std::atomic<bool>* stop = nullptr);
// PRAGMA quick_check: the same walk of every page and record, without comparing each index
// with its table (tarnbench measures it beside the full check).
Result<void> QuickCheck(const QString& path);
// Compacts the file through a copy made by VACUUM INTO beside it, which keeps every row id
// (a screen's record held by its row id stays valid), checked row by row against the file
// while other writers wait; the copy's pages then replace the file's in one journalled write, so
// a process killed at any point leaves the file whole, as it was or compacted. Full-text
// indexes that do not answer as their tables say are made whole in the copy. Should a table's
// row ids have moved after all, the copy gets a new row-id generation and its indexes are made
// whole from the moved rows, in the same write. The compacted file gives its free pages back
// while in use from then on (SQLite's incremental vacuum, CompactInUse). Every other process
// waits for the file meanwhile: for the workstation's own files, and for a server whose front
// desk is closed.
Result<void> Compact(const QString& path);

// What the compaction of a file in use did: the file's length before and after.
struct Shrunk {
    qint64 before = 0;
    qint64 after = 0;
    bool stopped = false;  // by *stop, between two steps: the file is whole, partly shrunk
};
// Compacts a file that other workstations use without holding them: a file no larger than
// WholeRewriteLimit() is compacted whole (Compact); a larger one gives its free pages back in
// many short writes (SQLite's incremental vacuum, which moves pages, never rows), each taking
// the file's write lock for a short time, with a pause between them for the others' saves. A
// larger file that cannot give its pages back so (one made before the server's upgrade) and
// holds free pages fails, in words, and is left as it is; one without free pages passes at
// once. Row ids stay as they are, and a process killed at any point leaves the file whole
// (every step is journalled). A copy a killed compaction left beside the file goes first.
// Setting *stop ends it between two steps.
Result<Shrunk> CompactInUse(const QString& path, const std::atomic<bool>* stop = nullptr);
// The largest file CompactInUse rewrites whole: one whose rewrite holds the others no longer
// than one of its steps. Tests make it 0.
qint64 WholeRewriteLimit();
void SetWholeRewriteLimit(qint64 bytes);
// How many pages the next step of a compaction in use may move. A step holds the file for what
// its commit costs (the journal's and the file's syncs, which every save at a workstation pays
// too, slow on a busy disk) and for what its moved pages cost; the moves are to take about 120 ms
// of it. Both are learnt from the last steps (a page's cost from how their times differ with
// their moves), so that one slow sync, which a step's time cannot tell from dear pages, moves no
// figure, and what pages cost now is followed down as well as up.
class StepPlan {
public:
    StepPlan();
    qint64 moves() const { return moves_; }
    // A step that moved `moved` pages held the file ms milliseconds, its commit included.
    void done(qint64 moved, qint64 ms);
    // Readers kept the file past the step's wait: the step was undone, and the next is smaller.
    void refused();

private:
    struct Step {
        qint64 moved;
        double ms;
    };
    void plan();
    std::vector<Step> last_;  // the latest steps, the oldest first
    double commitMs_ = 0;       // what a step's commit costs, by the median
    double fastestCommitMs_ = 0; // and the least of the last steps'
    double msPerMove_;
    double shrunk_ = 1;  // by readers that kept the file
    qint64 moves_ = 1;
};

// Sets a file up to give its free pages back while in use, by compacting it whole (Compact)
// when it is not. True when it had to be. For a server whose front desk is closed.
Result<bool> SetUpForCompactionInUse(const QString& path);

// What kept other workstations out of a file they use, and for how long: a step of a
// compaction in use and a small file's rewrite whole hold their saves, a slice of a copy holds
// their saves and, through a save that waits for it, their reads.
enum class Hold { Step, Rewrite, Slice };
using HoldSeen = std::function<void(const QString& path, Hold what, qint64 ms)>;
// Every hold of this process is told to seen from now on (tarnbench and the tests watch them);
// an empty one tells none.
void WatchHolds(HoldSeen seen);
// Tells the watcher a hold ended (a copy of the browser's slices tells its own).
void TellHold(const QString& path, Hold what, qint64 ms);

// The failure text of a file another process kept locked for the whole wait.
QString LockedText(int waitedMs);

// Syncs a file or a folder to disk. False when the system refuses.
bool SyncPath(const QString& path);

}  // namespace tarn::central::sqlfile
