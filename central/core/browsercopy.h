#pragma once
// A browsed statement worked out on a private copy of what it reads, so that a statement that
// takes a while (an order or a grouping of millions of rows) never holds the file: the tables
// it reads are copied from the file a short read at a time (only the fields it reads, by rowid),
// and the statement then runs on the copy. The copy is a scratch file of the workstation's own,
// gone when the copy goes. Inside the browser only.
//
// Read in slices, the copy is not one moment of the file: a row written between two reads is
// copied as it was when its slice was read. No row is copied twice or left out by the walk (each
// slice goes on after the last rowid read), rows added later at the table's end are copied by
// the later slices, and rows added below the walk after their place was read are not there.

#include "central/core/browserauth.h"
#include "platform/result.h"

#include <QString>
#include <QTemporaryFile>
#include <QVariant>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace tarn::central::browsing {

// A private file of the browser in the workstation's scratch folder (the system's temporary
// folder when there is none), locked while it lives and given back to the disk on a thread of
// its own when it goes, emptied a little at a time first (EmptyGently): the user waits for none
// of it, nor does another workstation's save. One that no browser holds (left by a program that
// was killed) is removed at the program's next start (RemoveLeftScratch), and when the next one
// is made.
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    QFile& file() { return *file_; }
    QString path() const;
    // The room left on the disk it lies on (-1 when unknown; SetScratchRoom's figure, less what
    // the file takes, when set).
    qint64 room() const;
    // What the file takes of its disk now (its blocks written, not its length).
    qint64 taken() const;
    // The disk's free room as it is once the file is gone (room and taken): what the user finds
    // free after a copy refused for want of it.
    qint64 roomWithout() const;
    // What is written of it is sent on to the disk now, without waiting for it: a save's own
    // flush at a workstation of the same disk then never meets a gigabyte of it at once. Written
    // in order (up to `to`), what was sent the time before is also waited for, so that no more
    // than two sendings are ever on their way.
    void flush(qint64 to);

private:
    std::unique_ptr<QTemporaryFile> file_;
    QString error_;
    qint64 waited_ = 0, sent_ = 0;  // written in order: what went to the disk, what was sent
};

// Removes the scratch files no browser holds (left by a program that was killed) and their
// journals, each emptied a little at a time first. Run as the program starts, on a thread of its
// own.
void RemoveLeftScratch();
// The room the scratch files' disk has when no scratch file is on it, as
// ScratchFile::roomWithout gives it: a test's figure (-1: the disk's own).
void SetScratchRoom(qint64 bytes);

// The folder SQLite puts a connection's temporary files in (a sort's runs once they outgrow its
// memory, a grouping's or a join's passing tables), found in SQLite's own order: the folder set
// in the program, SQLITE_TMPDIR, TMPDIR, /var/tmp, /usr/tmp, /tmp, the current folder.
QString SortFolder();
// The room the disk of the sort folder has (-1 when unknown). A test's figure when one is set
// (-1: the disk's own): that disk is then one of its own, not the scratch files'.
qint64 SortRoom();
void SetSortRoom(qint64 bytes);

// The words for a copy a disk has no room for: "<what> could not be <done>: the workstation's
// disk has no room for its copy: it needs N MB free, and has M MB." (needed rounded up, the room
// down).
QString NoRoomForCopy(const QString& refused, qint64 needed, qint64 room);

// What a copy of the workstation's own writes goes to the disk a little at a time, so that
// another workstation's save, whose sync of its journal writes out what the file system holds
// unwritten of every file, never waits for more than a few megabytes of it: SendGently sends
// (send: SendOnToDisk, ScratchFile::flush) every kSentBytes written, after what it sent the time
// before is written, and then pauses as long as that took (no more than twice that much is ever
// waiting for the disk, and a disk the copy keeps busy is left idle as long again). A copy is
// emptied a few megabytes at a time before it is removed: the file system frees a gigabyte at
// once in one long write of its own, which that save would wait for.
inline constexpr qint64 kSentBytes = qint64(2) << 20;
void SendGently(const std::function<void()>& send);
void EmptyGently(QFile& copy);

// ScratchFile::flush for any file written in order: fd's bytes up to `to` sent on to the disk
// without waiting for them, what was sent the time before (from waited to sent) waited for.
void SendOnToDisk(int fd, qint64& waited, qint64& sent, qint64 to);

// How a file is copied as it is at one moment (CopyAsOfOneMoment).
struct MomentCopy {
    int sliceMs = 100;  // the longest one read of the file holds it
    int passes = 4;     // at most, the first one included
    // When above 0: no pass begins once this long has gone by since the first one ended (a file
    // written all the while is then given up on at a bounded time).
    qint64 withinMs = 0;
    const std::atomic<bool>* stop = nullptr;  // set: the copy ends between two slices, refused
    std::function<void(int percent, int pass)> copying;  // between two slices
    std::function<void(qint64 to)> written;  // the copy is written up to there (to send it to the disk)
    qint64 sendEvery = qint64(16) << 20;      // written is called after at least that much was written
    bool again = false;  // the copy holds what an earlier call made: only what differs is written
    // A pass that compares and sees the file changed ends there, and the next begins at once
    // (else every pass runs to the file's end).
    bool restartOnChange = false;
    // Set when the copy failed because its disk had no room for it.
    bool* noRoom = nullptr;
};
// The file whose main database h reads, copied into out (opened for reading and writing) as it
// is at one moment, a slice at a time under the file's shared lock (browsercheck.cpp): true when
// the last pass saw the file unchanged from its first slice to its last, false when every pass
// saw it change (each slice is then of its own moment). Stopped: a refusal without a text; a
// lock that cannot be had: SQLite's refusal on h.
Result<bool> CopyAsOfOneMoment(sqlite3* h, QFile& out, const MomentCopy& how);

class StatementCopy {
public:
    // sliceMs: the longest one read of the file lasts (rows are read in it at least 256 at a
    // time, so that a copy always goes on).
    StatementCopy(const QString& path, int sliceMs);
    ~StatementCopy();
    StatementCopy(const StatementCopy&) = delete;
    StatementCopy& operator=(const StatementCopy&) = delete;

    // Makes the copy's tables (empty) and prepares the statement on them. False when the
    // statement cannot run on a copy: it reads what a copy does not hold (the file's schema, a
    // virtual table, a table-valued function or pragma, a table without rowid).
    Result<bool> prepare(const QString& sql, const std::atomic<bool>* stop);
    // Copies what the statement reads; progress(rows read so far) between two reads of the
    // file. Gives the file's row-id generation, the same for every read (a compaction in
    // between refuses the copy). Setting *stop ends it. A copy the workstation's disk has no
    // room for (its copy and its rows in the statement's order, by what the rows read so far
    // take) is refused as soon as that is seen, with what it needs (noRoom).
    Result<qint64> copy(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress);
    // Runs the prepared statement on the copy, keeping its rows (their first `kept` columns) in
    // its order in a table of the copy; gives how many. Setting *stop ends it.
    Result<qint64> keep(int kept, const std::atomic<bool>* stop);
    // The rows kept from place first (0 the first) on, at most count of them.
    Result<std::vector<std::vector<QVariant>>> kept(qint64 first, int count) const;
    // The row kept at place has another first value (an edited rowid).
    Result<void> renumber(qint64 place, qint64 rowid);
    // After copy or keep failed: the words when the workstation's disk had no room for the copy
    // ("…it needs N MB free, and has M MB."), or the sort folder none for the statement's
    // temporary files (SortFolder), else empty. The room is the disk's as it is without the
    // copy; what is needed is what the copy, its rows in order and the sort take by the rows
    // read.
    QString noRoom() const { return noRoom_; }
    // The most pages of the file one of copy's reads went through: a read holds the file about as
    // long as its pages take, and each is bounded by its slice's rows, whatever the table's size.
    qint64 mostPagesInOneRead() const { return mostPages_; }

private:
    struct Table {
        QString name;
        QStringList columns;     // in the table's order
        int rowidColumn = -1;    // an INTEGER PRIMARY KEY: the rowid itself
    };
    Result<void> makeTables(const std::atomic<bool>* stop);
    // The tables and their fields the prepared statement reads; false when it reads more.
    bool readsOnlyTables();
    Result<void> copyTable(const Table& table, const std::set<int>& fields, const std::atomic<bool>* stop,
                           const std::function<void(qint64)>& progress, std::optional<qint64>& generation);

    QString path_;
    int sliceMs_;
    ScratchFile scratch_;
    qint64 flushed_ = 0;  // the copy's size when it last went to the disk
    sqlite3* copy_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::map<QString, Table> tables_;  // by name
    std::map<QString, std::set<int>> read_;  // the fields read, by table
    qint64 copied_ = 0;
    qint64 mostPages_ = 0;
    // Whether the statement keeps temporary files of SQLite's (a sort, a passing table), and
    // where: the sort folder, on a disk of its own or the scratch file's.
    bool sorts_ = false;
    QString sortFolder_;
    bool sortOwnDisk_ = false;
    // What the copy needs on the scratch file's disk and the sort on the sort folder's, by the
    // rows read so far (0 until a row was read), and the words when one had no room.
    qint64 needed_ = 0, sortNeeded_ = 0;
    QString noRoom_;
    // The needs of the copy when whole (its size) set from it.
    void need(qint64 whole);
    // The copy when whole, by what it takes now (done: the part of the table being copied read
    // so far, from 0 to 1; before: what the copy took when that table began).
    qint64 wholeBy(double done, qint64 before) const;
    // Whether both disks have room for what the copy needs; noRoom_ says why not.
    bool roomFor();
    // SQLite found a disk full while the copy was written or its statement ran: noRoom_ for the
    // disk that was, which needs more than what was written into it (wrote).
    enum class Full { Scratch, Sort };
    void sayFull(Full full, qint64 wrote);
    // The words for the sort folder, for the scratch file's disk.
    void sayNoRoom(Full disk);
    // What the copy takes of the disk, or will once written.
    qint64 taken() const;
};

}  // namespace tarn::central::browsing
