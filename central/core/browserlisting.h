#pragma once
// The rows of a browsed statement, kept for the grid that reads them a page at a time.

#include "central/core/dbbrowser.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tarn::central {

// The rows of a statement that RunBrowserQuery checked, in its order, for a grid that reads what
// it shows. The statement runs once, to its end; its order is kept in a temporary table of the
// listing's own connection, on disk: the rows' identities when they are editable (each page
// then reads the table's rows as they are now), else the rows themselves. A page then reads as
// fast wherever it lies, and memory stays the same whatever the statement gives.
// A statement with an order of its own (a sort of millions of rows takes a while) runs whole
// in start (on any thread). One that reads its table as it stands, in no order of its own,
// is read a piece of the table at a time, each piece in a short read of its own so that the
// file's writers are not kept waiting: start keeps the first page, keepRest (or the pass
// keepRestMeanwhile runs on a thread of its own) the rest, while the pages kept are read.
class BrowserListing {
public:
    BrowserListing(const QString& path, const BrowserRows& shown);
    ~BrowserListing();  // ends the pass on its thread
    BrowserListing(const BrowserListing&) = delete;
    BrowserListing& operator=(const BrowserListing&) = delete;

    // Runs the statement, at least to its first page; progress(rows read so far) now and then.
    // Setting *stop ends it within moments (refused "stopped"); a statement that fails as it
    // runs is refused as invalid.
    Result<void> start(const std::atomic<bool>* stop = nullptr, const std::function<void(qint64)>& progress = {});
    // The rest after start, the same way.
    Result<void> keepRest(const std::atomic<bool>* stop = nullptr, const std::function<void(qint64)>& progress = {});
    // start and keepRest: every row kept when it returns.
    Result<void> prepare(const std::atomic<bool>* stop = nullptr, const std::function<void(qint64)>& progress = {});
    // keepRest on a thread of the listing's own, ended when the listing goes; restFailure then
    // says why it failed.
    void keepRestMeanwhile();
    // Whether every row the statement gives is kept.
    bool complete() const { return complete_.load(); }
    QString restFailure() const;
    // The rows kept so far (all the statement gave, once complete).
    qint64 count() const { return count_.load(); }
    // The file's row-id generation when the statement ran (db::RowIdGenerationSql).
    qint64 generation() const { return generation_; }
    // From the first'th (0 the first) on, at most count of them. A row deleted since the
    // statement ran keeps its place, empty.
    Result<std::vector<BrowserRow>> rows(qint64 first, int count) const;
    // An editable statement's row by its identity, as it is stored now (nothing when it is not
    // there).
    Result<std::optional<BrowserRow>> row(qint64 rowid) const;
    const BrowserRows& shown() const { return shown_; }

private:
    Result<void> begin(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress);
    Result<bool> keepPiece(const std::atomic<bool>* stop, qint64 tableRows);
    void endRest();

    QString path_;
    BrowserRows shown_;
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
    QString restFailure_;  // under Db's lock
};

}  // namespace tarn::central
