#pragma once
// A restore of many database files as one change: at every moment, for this process and for
// every other one that opens the server's files, each file holds either all of its live data
// or all of its backup, never some files of each.
//
// One SQLite transaction cannot span the branch's files (SQLite attaches at most ten), so the
// restore does what SQLite does for a write over several files, over all of them: it locks
// every live file exclusively, writes each file's rollback journal (SQLite's own format, each
// naming one super-journal), writes the super-journal, puts the backups' pages in place, and
// commits by deleting the super-journal. Until that deletion, any process that opens one of the
// files finds its journal hot and rolls the file back, as it would after a crashed writer;
// after it, the journals are spent and every file holds its backup.
//
// A live file that is missing is made empty for its lock, after a mark beside it
// (db::MissingMarkOf): a restore that never commits leaves the file empty, which no journal
// tells from a live file that was empty, and the mark makes the next start remove it, so the
// file is missing again as it was.
//
// What a crash (or a failure) leaves, step by step (a missing file: made, and removed again by
// the next start before the commit point):
//   checking the backups          nothing changed
//   locking the live files        nothing changed (the system drops the locks of a dead process)
//   safety copies                 nothing changed; the safety folder holds the copies made so far
//   writing the journals          nothing changed; the journals name a super-journal that does
//                                 not exist yet, so SQLite deletes them as spent
//   super-journal written         every file rolls back to its live data on its next opening
//   backups' pages put in place   the same: all live data
//   super-journal deleted         every file holds its backup (the spent journals are deleted by
//                                 whoever opens the file next)

#include "platform/result.h"

#include <QString>
#include <functional>
#include <vector>

namespace tarn::central {

struct RestoreFile {
    QString backup;  // the backup file (.bak)
    QString live;  // the database it replaces; made when missing
    QString safety;  // where the live file is copied before it is replaced; empty: no copy
};

// A backup fit to replace live: a SQLite file with a rollback journal whose integrity check
// passes and that holds every table live has (live may be missing); the failure says why not.
Result<void> CheckBackup(const QString& backup, const QString& live);

enum class RestoreStep {
    Locked,  // every live file locked exclusively
    SafetyCopied,  // every safety copy made and synced
    Journalled,  // every rollback journal written and synced
    Armed,  // the super-journal written and synced: from here a stop rolls back
    Written,  // one file's backup pages in place (once per file)
    Committed,  // the super-journal deleted: the restore holds
};

struct RestoreHooks {
    // Called at each step; false stops the restore there as a failure of the disk would (tests).
    std::function<bool(RestoreStep, int fileIndex)> reached;
};

struct RestoreOutcome {
    bool restored = false;
    int failedIndex = -1;  // the file the failure is about (-1: none)
    QString error;  // why, when not restored
};

// Replaces every live file by its backup, all or nothing. The backups must have passed
// CheckBackup. Waits at most the system's lock wait for the locks, then fails naming the file
// another process holds. Safety copies are made under the locks, so they hold exactly what was
// replaced.
RestoreOutcome RestoreAll(const std::vector<RestoreFile>& files, const RestoreHooks& hooks = {});

}  // namespace tarn::central
