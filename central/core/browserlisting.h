#pragma once
// The rows of a browsed statement, kept for the grid that reads them a page at a time.

#include "central/core/dbbrowser.h"
#include "platform/asshown.h"

namespace tarn::central::browsing {
class StopWatch;
}

#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace tarn::central {

// The rows of a statement that RunBrowserQuery checked, in its order, for a grid that reads what
// it shows. The statement runs once, to its end; its order is kept in a temporary table of the
// listing's own connection, on disk: the rows' identities when they are editable (each page
// then reads the table's rows as they are now), else the rows themselves. A page then reads as
// fast wherever it lies, and memory stays the same whatever the statement gives.
//
// No read of the listing holds the file longer than a short slice, so that the file's writers
// (the front desk's sales) are not kept waiting:
// - a statement that reads its table as it stands, in no order of its own, is read a piece of
//   the table at a time, each piece a short read of its own: start keeps the first page,
//   keepRest (or the pass keepRestMeanwhile runs on a thread of its own) the rest, while the
//   pages kept are read;
// - any other runs whole in start: at once when it is done within a slice, else on a private
//   copy of what it reads, made a slice at a time (browsercopy.h says what it then shows of the
//   writes made meanwhile); only a statement a copy cannot hold (one that reads the file's
//   schema, a virtual table or a pragma) runs on the file in one read.
class BrowserListing {
public:
    BrowserListing(const QString& path, const BrowserRows& shown);
    ~BrowserListing();  // ends the pass on its thread
    BrowserListing(const BrowserListing&) = delete;
    BrowserListing& operator=(const BrowserListing&) = delete;

    // How the statement's rows were read.
    enum class Road { None, Pieces, AtOnce, Copy, Whole };
    // Runs the statement, at least to its first page; progress(rows read so far) now and then,
    // between two reads of the file. Setting *stop ends it within moments (refused "stopped");
    // a statement that fails as it runs is refused as invalid.
    Result<void> start(const std::atomic<bool>* stop = nullptr, const std::function<void(qint64)>& progress = {});
    // The rest after start, the same way.
    Result<void> keepRest(const std::atomic<bool>* stop = nullptr, const std::function<void(qint64)>& progress = {});
    // start and keepRest: every row kept when it returns.
    Result<void> prepare(const std::atomic<bool>* stop = nullptr, const std::function<void(qint64)>& progress = {});
    // keepRest on a thread of the listing's own, ended when the listing goes; restFailure then
    // says why it failed. Called again after it failed, it goes on from where it stopped.
    void keepRestMeanwhile();
    // Waits, on the caller's thread, for the pass keepRestMeanwhile began: until every row is
    // kept (Ok), the pass failed (why), or *stop is set (refused "stopped"; the pass goes on).
    // progress(rows kept so far) as they grow. The pass's thread has no one to tell when it waits
    // for another workstation that holds the file: such a wait is said here, on the caller's
    // thread (BrowserWaitSaid), as a wait of its own, and the progress is told again once the
    // pass reads on.
    Result<void> awaitRest(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress = {}) const;
    // Whether every row the statement gives is kept.
    bool complete() const { return complete_.load(); }
    QString restFailure() const;
    Road road() const { return road_; }
    // The rows kept so far (all the statement gave, once complete).
    qint64 count() const { return count_.load(); }
    // The file's row-id generation when the statement ran (db::RowIdGenerationSql).
    qint64 generation() const { return generation_; }
    // The mark of the statement's run (read before its first row): a row it gave is read, and
    // checked when changed, by this mark however often it is read again.
    const db::ReadMark& runMark() const { return mark_; }
    // From the first'th (0 the first) on, at most count of them, each with the mark it is checked
    // by (an editable row is read as it is stored now). A row deleted since the statement ran
    // keeps its place, marked removed and without values, also when a row added later took its
    // rowid (that row is none the statement gave, whoever added it: the user's own new row is
    // shown where he added it): a page read again, however late, is read by the mark of the
    // statement's run; a place whose row the user renumbered shows his own row. A wait for another workstation that holds the file is
    // the system's lock wait, ended once *stop is set.
    Result<std::vector<BrowserRow>> rows(qint64 first, int count, const std::atomic<bool>* stop = nullptr) const;
    // The same for the screen's own thread, which must not wait: nothing when another
    // workstation holds the file longer than a moment (or a read of this listing on another
    // thread holds it); the rows are then read by rows() on a thread of the screen's own. Once
    // one such read found the file held, those that follow within a second answer nothing at
    // once, without a moment's wait each (a grid asks for several pages as it is filled).
    Result<std::optional<std::vector<BrowserRow>>> rowsAtOnce(qint64 first, int count) const;
    // An editable statement's row by its identity, as it is stored now (nothing when it is not
    // there, or was read as removed), waiting as rows() does; the user's own row when he stored
    // one under the identity (added).
    Result<std::optional<BrowserRow>> row(qint64 rowid, const std::atomic<bool>* stop = nullptr) const;
    // The same at once: an outer nothing when the file is held longer than a moment.
    Result<std::optional<std::optional<BrowserRow>>> rowAtOnce(qint64 rowid) const;
    // The statement's row of that identity is no longer there (an edit of it was refused so): it
    // stays removed for the listing. The user's own row of that rowid is not touched.
    void removed(qint64 rowid);
    // The row of that identity was stored by the user after the statement ran (a new row, or one
    // whose rowid field was edited): it is the user's own, which row() reads and checks by the
    // mark of its first read, and never a row the statement gave. A row of the statement's that
    // had the rowid before (removed since, or renumbered by the user) stays what it was: its
    // place shows it removed, not the user's row, which is listed once.
    void added(qint64 rowid);
    // The row kept at place (0 the first) has a new identity: its rowid field was edited. The
    // place shows the user's own row from then on.
    Result<void> renumber(qint64 place, qint64 rowid);
    const BrowserRows& shown() const { return shown_; }

private:
    Result<void> begin(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress);
    // The statement (sql) run to its end in one read of the file, its rows kept; with a slice,
    // given up (false) once the read has held the file that long.
    Result<bool> runOnFile(const QString& sql, int kept, int slice, const std::atomic<bool>* stop, browsing::StopWatch& watch);
    Result<void> runOnCopy(const QString& sql, int kept, const std::atomic<bool>* stop,
                           const std::function<void(qint64)>& progress, bool& copied);
    Result<bool> keepPiece(const std::atomic<bool>* stop, qint64 tableRows);
    void endRest();
    // Whether a read for the screen's thread found the file held within the last second.
    bool heldLately() const;
    // The rows read (under Db's lock, in the read open on h), each given the mark it is checked
    // by: the statement's rows that of its run, the user's own rows (own, by row) that of their
    // first read (now, when this is it); a row removed since its mark is shown removed, and stays
    // so. False when the log could not be read.
    bool byRunMark(sqlite3* h, std::vector<BrowserRow>& rows, const std::vector<bool>& own, const db::ReadMark& now) const;
    // Whether a page read needs the mark of its read: a row the user renumbered has not been read
    // since he stored it. Under Db's lock.
    bool ownPlaceUnmarked() const;
    // rows and row, waiting for the file as told (atOnce: a moment; nothing when it is held).
    Result<std::optional<std::vector<BrowserRow>>> readRows(qint64 first, int count, const std::atomic<bool>* stop, bool atOnce) const;
    Result<std::optional<std::optional<BrowserRow>>> readRow(qint64 rowid, const std::atomic<bool>* stop, bool atOnce) const;

    QString path_;
    BrowserRows shown_;
    Road road_ = Road::None;
    struct Db;
    std::unique_ptr<Db> db_;
    std::atomic<qint64> count_{0};
    std::atomic<bool> complete_{false};
    qint64 generation_ = 0;
    // A statement read a piece at a time: each piece's statement, the last rowid read.
    QString piece_;
    qint64 from_ = 0;
    // The pass on its own thread.
    std::thread rest_;
    std::atomic<bool> stopRest_{false};
    QString restFailure_;  // under its lock
    // The pass has waited a moment for another workstation's hold of the file, and not yet read
    // since.
    std::atomic<bool> restWaits_{false};
    mutable std::mutex failureLock_;
    // When a read for the screen's thread last found the file held (steady ms; 0: the last read
    // found it free).
    mutable std::atomic<qint64> heldSeen_{0};
    // Under Db's lock: the statement's rows read as removed, by rowid; the user's own rows, by
    // rowid (the mark of their first read, and whether they were read as removed since); the
    // places (0 the first) of the statement's rows he renumbered, which show his own rows.
    mutable std::set<qint64> removed_;
    struct Own {
        std::optional<db::ReadMark> mark;
        bool gone = false;
    };
    mutable std::map<qint64, Own> own_;
    std::set<qint64> ownPlaces_;
    db::ReadMark mark_;  // of the statement's run
};

}  // namespace tarn::central
