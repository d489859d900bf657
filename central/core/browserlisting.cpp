#include "central/core/browserlisting.h"

#include "central/core/browserauth.h"
#include "central/core/browsercopy.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/log.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <limits>

namespace tarn::central {

using namespace browsing;

struct BrowserListing::Db {
    explicit Db(const QString& path) : conn(path), reader(path) {}
    // The kept rows (in its temporary table) and the pages read from them.
    ReadOnlyDb conn;
    // The pieces of the file read meanwhile, by start and then by the pass: a piece read never
    // keeps the screen's pages waiting.
    ReadOnlyDb reader;
    // A statement run on a copy keeps its rows there (the copy then lives as long as they do).
    std::unique_ptr<StatementCopy> copy;
    // One user of conn at a time: the pass keeping a piece it read, and the screen's pages (which
    // wait for it only a moment).
    std::timed_mutex use;
};

BrowserListing::BrowserListing(const QString& path, const BrowserRows& shown) : path_(path), shown_(shown) {}

BrowserListing::~BrowserListing()
{
    endRest();
}

namespace {

// The grid's page: what start keeps at least.
constexpr qint64 kFirstRows = 200;
// The table's rows a piece reads at most (a short read of its own), and the first piece: the
// first page comes at once, the later pieces cost little each.
constexpr qint64 kPieceRows = 16384;
constexpr qint64 kFirstPieceRows = 256;

const QString kStopped = QStringLiteral("The statement was stopped.");

QString notKept(sqlite3* h)
{
    return QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h)));
}

// Whether the statement names an order of its own: ORDER BY outside its texts, quoted names
// and comments.
bool ordersItself(const QString& sql)
{
    static const QRegularExpression quotedOrComment(
        QStringLiteral(R"('(?:[^']|'')*'|"(?:[^"]|"")*"|\[[^\]]*\]|`(?:[^`]|``)*`|--[^\n]*|/\*.*?(?:\*/|$))"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    QString bare = sql;
    bare.replace(quotedOrComment, QStringLiteral(" "));
    return orderBy.match(bare).hasMatch();
}

// Whether SQLite reads a piece of the statement straight from its table by a range of rowids,
// and does nothing more: no sort, no part of the statement run whole for every piece, no
// other table or index read.
bool readByRowids(sqlite3* h, const QString& piece)
{
    const OwnStatement plan(h, QStringLiteral("EXPLAIN QUERY PLAN ") + piece);
    if (!plan.st)
        return false;
    int steps = 0;
    bool byRowid = false;
    while (sqlite3_step(plan.st) == SQLITE_ROW) {
        const QString detail = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(plan.st, 3)));
        ++steps;
        byRowid = detail.startsWith(QLatin1String("SEARCH ")) && detail.contains(QLatin1String("rowid>?")) &&
                  detail.contains(QLatin1String("rowid<?"));
    }
    return steps == 1 && byRowid;
}

}  // namespace

void BrowserListing::endRest()
{
    stopRest_ = true;
    if (rest_.joinable())
        rest_.join();
    stopRest_ = false;
}

Result<void> BrowserListing::start(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    endRest();
    count_ = 0;
    complete_ = false;
    road_ = Road::None;
    piece_.clear();
    from_ = std::numeric_limits<qint64>::min();
    {
        const std::lock_guard lock(failureLock_);
        restFailure_.clear();
    }
    removed_.clear();
    own_.clear();
    ownPlaces_.clear();
    mark_ = {};
    db_.reset();
    if (Result<void> r = refuseGuarded(path_, shown_.table, stop); !r)
        return stop && stop->load() ? Fail(kStopped) : r;
    db_ = std::make_unique<Db>(path_);
    if (!db_->conn.ok() || !db_->reader.ok()) {
        const QString why = db_->conn.ok() ? db_->reader.error() : db_->conn.error();
        db_.reset();
        return Fail(why);
    }
    const Result<void> r = begin(stop, progress);
    // What fails once the user stopped it was stopped.
    if (!r) {
        db_.reset();
        return Fail(stop && stop->load() ? kStopped : r.error());
    }
    return Ok();
}

Result<void> BrowserListing::begin(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    sqlite3* h = db_->conn.h();
    StopWatch watch(h, stop);
    const bool editable = shown_.editable();
    const int n = int(shown_.columns.size());
    // Editable rows are kept by their identity alone, and read as they are when shown; the
    // others whole, their values as the statement gave them (columns without a type, so that
    // none is converted). On disk, so that millions of them take no memory.
    QStringList kept;
    for (int i = 0; i < (editable ? 1 : n); ++i)
        kept << QStringLiteral("c%1").arg(i);
    if (!execOwn(h, QStringLiteral("PRAGMA temp_store = FILE")) ||
        !execOwn(h, QStringLiteral("CREATE TEMP TABLE listed (%1)").arg(kept.join(QStringLiteral(", ")))) ||
        !execOwn(h, QStringLiteral("CREATE TEMP TABLE pagekeys (c0)")))
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    // The statement as a part of one that gives only what is kept: a sort then carries the
    // rows' identities, not whole rows. What cannot be a part of another statement runs as it
    // stands. The statement's own end (a last semicolon, a comment) stays inside.
    static const QRegularExpression lastSemicolons(QStringLiteral("[;\\s]*$"));
    QString inner = shown_.reading;
    inner.remove(lastSemicolons);
    // The mark the rows it gives are read by from now on, read before the first of them: a row
    // removed and another added in its rowid meanwhile is then shown removed, never the other.
    if (editable) {
        const ReadOfFile read(h);
        if (!read.open() || !readGeneration(h, mark_.generation) || !db::RemovalMark(h, shown_.table, mark_.removed))
            return Fail(QStringLiteral("The statement could not be run: %1").arg(whyNotRead(h, path_, stop)));
    }
    if (progress)
        progress(0);
    // Read in no order of its own, straight from its table: a piece of the table at a time.
    if (editable && !ordersItself(shown_.sql)) {
        const QString piece =
            QStringLiteral("SELECT \"tarn rowid\" FROM (\n%1\n) WHERE \"tarn rowid\" >= ?1 AND \"tarn rowid\" <= ?2 "
                           "ORDER BY \"tarn rowid\"")
                .arg(inner);
        if (readByRowids(h, piece)) {
            road_ = Road::Pieces;
            piece_ = piece;
            const StopWatch reading(db_->reader.h(), stop);
            for (qint64 size = kFirstPieceRows; !complete_ && count_ < kFirstRows; size = std::min(size * 2, kPieceRows)) {
                const Result<bool> last = keepPiece(stop, size);
                if (!last)
                    return Fail(last.error());
                complete_ = last.value();
            }
            return Ok();
        }
    }
    QString sql = editable ? QStringLiteral("SELECT \"tarn rowid\" FROM (\n%1\n)").arg(inner)
                           : QStringLiteral("SELECT * FROM (\n%1\n)").arg(inner);
    if (sqlite3_stmt* part = prepareReading(h, sql); !part || sqlite3_column_count(part) != kept.size()) {
        sqlite3_finalize(part);
        sql = shown_.reading;
    } else {
        sqlite3_finalize(part);
    }
    // At once, when it takes no longer than a slice; else on a copy of what it reads, made a
    // slice at a time; a statement a copy does not hold runs on the file, whole.
    const Result<bool> atOnce = runOnFile(sql, int(kept.size()), BrowserReadSliceMs(), stop, watch);
    if (!atOnce)
        return Fail(atOnce.error());
    if (atOnce.value()) {
        road_ = Road::AtOnce;
        return Ok();
    }
    bool copied = false;
    if (Result<void> r = runOnCopy(sql, int(kept.size()), stop, progress, copied); !r)
        return r;
    if (copied) {
        road_ = Road::Copy;
        return Ok();
    }
    road_ = Road::Whole;
    const Result<bool> whole = runOnFile(sql, int(kept.size()), -1, stop, watch);
    if (!whole)
        return Fail(whole.error());
    return Ok();
}

Result<bool> BrowserListing::runOnFile(const QString& sql, int kept, int slice, const std::atomic<bool>* stop, StopWatch& watch)
{
    sqlite3* h = db_->conn.h();
    QStringList marks;
    for (int i = 0; i < kept; ++i)
        marks << QStringLiteral("?");
    const OwnStatement insert(h, QStringLiteral("INSERT INTO temp.listed VALUES (%1)").arg(marks.join(QStringLiteral(", "))));
    sqlite3_stmt* source = prepareReading(h, sql);
    if (!insert.st || !source) {
        sqlite3_finalize(source);
        return Fail(InvalidSqlMessage(shown_.sql));
    }
    // One read for the whole run; the lock is taken first (a wait for another workstation's
    // save is no part of the slice), with the generation the rowids kept are of.
    const bool begun = execOwn(h, QStringLiteral("BEGIN")) && readGeneration(h, generation_);
    if (!begun) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(source);
        execOwn(h, QStringLiteral("ROLLBACK"));
        return Fail(why);
    }
    if (slice >= 0)
        watch.endAfter(slice);
    int rc;
    qint64 rows = 0;
    bool written = true;
    while ((rc = sqlite3_step(source)) == SQLITE_ROW) {
        for (int i = 0; i < kept; ++i)
            sqlite3_bind_value(insert.st, i + 1, sqlite3_column_value(source, i));
        written = sqlite3_step(insert.st) == SQLITE_DONE;
        sqlite3_reset(insert.st);
        if (!written)
            break;
        ++rows;
    }
    const QString failure = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(source);
    const bool expired = watch.expired() && !(stop && stop->load());
    // The connection goes on (with the rows' copy): nothing more is ended by the time limit.
    watch.noLimit();
    if (!written || (rc != SQLITE_DONE && rc != SQLITE_ROW) || (stop && stop->load())) {
        execOwn(h, QStringLiteral("ROLLBACK"));
        // Ended by the time limit, whichever of its statements it met: the run is given up.
        if (expired)
            return false;
        return Fail(!written ? QStringLiteral("The rows could not be kept for the grid: %1").arg(failure)
                             : InvalidSqlMessage(shown_.sql));
    }
    if (!execOwn(h, QStringLiteral("COMMIT")))
        return Fail(notKept(h));
    count_ = rows;
    complete_ = true;
    return true;
}

Result<void> BrowserListing::runOnCopy(const QString& sql, int kept, const std::atomic<bool>* stop,
                                       const std::function<void(qint64)>& progress, bool& copied)
{
    copied = false;
    auto copy = std::make_unique<StatementCopy>(path_, BrowserReadSliceMs());
    const Result<bool> held = copy->prepare(sql, stop);
    if (!held)
        return Fail(held.error());
    if (!held.value())
        return Ok();
    const Result<qint64> generation = copy->copy(stop, progress);
    if (!generation)
        return Fail(generation.error());
    const Result<qint64> rows = copy->keep(kept, stop);
    if (!rows && !copy->noRoom().isEmpty())
        return Fail(copy->noRoom());
    if (!rows || (stop && stop->load()))
        return Fail(InvalidSqlMessage(shown_.sql));
    db_->copy = std::move(copy);
    generation_ = generation.value();
    count_ = rows.value();
    complete_ = true;
    copied = true;
    return Ok();
}

Result<bool> BrowserListing::keepPiece(const std::atomic<bool>* stop, qint64 tableRows)
{
    // The piece is read on the reader's own connection; the screen's pages wait only for its
    // rows to be written to the listing's table.
    sqlite3* r = db_->reader.h();
    std::vector<qint64> rowids;
    qint64 to = std::numeric_limits<qint64>::max();
    {
        const auto failed = [&]() {
            const QString why = QStringLiteral("The rest of the rows could not be read: %1").arg(whyNotRead(r, path_, stop));
            execOwn(r, QStringLiteral("ROLLBACK"));
            return Result<bool>(Fail(why));
        };
        if (!execOwn(r, QStringLiteral("BEGIN")))
            return Fail(QString::fromUtf8(sqlite3_errmsg(r)));
        // The rowids kept name the rows they named when the first piece was read: a
        // compaction meanwhile would mix rows of before and after it.
        {
            qint64 now = 0;
            if (!readGeneration(r, now))
                return failed();
            if (count_ == 0 && from_ == std::numeric_limits<qint64>::min())
                generation_ = now;
            else if (now != generation_) {
                execOwn(r, QStringLiteral("ROLLBACK"));
                return Fail(compactedWhileRead());
            }
        }
        // This piece ends at the tableRows'th row of the table from where the last one ended;
        // the last piece reads to the table's end.
        {
            const OwnStatement end(r, QStringLiteral("SELECT rowid FROM main.%1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1 OFFSET ?2")
                                          .arg(quoted(shown_.table)));
            if (!end.st)
                return failed();
            sqlite3_bind_int64(end.st, 1, from_);
            sqlite3_bind_int64(end.st, 2, tableRows - 1);
            const int rc = sqlite3_step(end.st);
            if (rc == SQLITE_ROW)
                to = sqlite3_column_int64(end.st, 0);
            else if (rc != SQLITE_DONE)
                return failed();
        }
        const OwnStatement piece(r, piece_);
        if (!piece.st)
            return failed();
        sqlite3_bind_int64(piece.st, 1, from_);
        sqlite3_bind_int64(piece.st, 2, to);
        int rc;
        while ((rc = sqlite3_step(piece.st)) == SQLITE_ROW)
            rowids.push_back(sqlite3_column_int64(piece.st, 0));
        if (rc != SQLITE_DONE || (stop && stop->load())) {
            execOwn(r, QStringLiteral("ROLLBACK"));
            return Fail(InvalidSqlMessage(shown_.sql));
        }
        execOwn(r, QStringLiteral("COMMIT"));
    }
    {
        const std::lock_guard lock(db_->use);
        sqlite3* h = db_->conn.h();
        const OwnStatement insert(h, QStringLiteral("INSERT INTO temp.listed VALUES (?)"));
        if (!insert.st || !execOwn(h, QStringLiteral("BEGIN")))
            return Fail(notKept(h));
        for (const qint64 id : rowids) {
            sqlite3_bind_int64(insert.st, 1, id);
            const bool written = sqlite3_step(insert.st) == SQLITE_DONE;
            sqlite3_reset(insert.st);
            if (!written) {
                const QString why = notKept(h);
                execOwn(h, QStringLiteral("ROLLBACK"));
                return Fail(why);
            }
        }
        if (!execOwn(h, QStringLiteral("COMMIT"))) {
            const QString why = notKept(h);
            execOwn(h, QStringLiteral("ROLLBACK"));
            return Fail(why);
        }
    }
    count_ += qint64(rowids.size());
    const bool last = to == std::numeric_limits<qint64>::max();
    if (!last)
        from_ = to + 1;
    return last;
}

Result<void> BrowserListing::keepRest(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    if (!db_)
        return Fail(InvalidSqlMessage(shown_.sql));
    Result<void> r = Ok();
    {
        const StopWatch watch(db_->reader.h(), stop);
        while (r && !complete_) {
            const Result<bool> last = keepPiece(stop, kPieceRows);
            if (!last)
                r = Fail(last.error());
            else if (last.value())
                complete_ = true;
            if (r && progress)
                progress(count_);
        }
    }
    if (!r && stop && stop->load())
        return Fail(kStopped);
    return r;
}

Result<void> BrowserListing::prepare(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    if (Result<void> r = start(stop, progress); !r)
        return r;
    return keepRest(stop, progress);
}

void BrowserListing::keepRestMeanwhile()
{
    if (!db_ || complete_)
        return;
    if (rest_.joinable()) {
        // A pass that gave up (another workstation held the file longer than the system waits
        // for it) goes on from the piece it could not read.
        if (restFailure().isEmpty())
            return;
        rest_.join();
        const std::lock_guard lock(failureLock_);
        restFailure_.clear();
    }
    rest_ = std::thread([this] {
        // Its waits for another workstation are said by whoever waits for the pass (awaitRest),
        // until it reads on.
        const BrowserWaitSaid held([this] { restWaits_ = true; });
        const Result<void> r = keepRest(&stopRest_, [this](qint64) { restWaits_ = false; });
        restWaits_ = false;
        if (!r && !stopRest_.load()) {
            qCWarning(lcDb) << "browsed rows not all kept:" << r.error();
            const std::lock_guard lock(failureLock_);
            restFailure_ = r.error();
        }
    });
}

QString BrowserListing::restFailure() const
{
    // Not under the connection's lock, which a read waiting for another workstation may hold:
    // the screen asks this all the while.
    const std::lock_guard lock(failureLock_);
    return restFailure_;
}

Result<void> BrowserListing::awaitRest(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress) const
{
    if (!db_)
        return Fail(InvalidSqlMessage(shown_.sql));
    qint64 told = -1;
    bool waitSaid = false;
    while (!complete_ && !(stop && stop->load())) {
        if (const QString failure = restFailure(); !failure.isEmpty())
            return Fail(failure);
        const bool waits = restWaits_.load();
        const qint64 rows = count_.load();
        if (waits && !waitSaid)
            BrowserWaitSaid::Waiting();
        else if (!waits && progress && (rows != told || waitSaid))
            progress(rows);
        told = rows;
        waitSaid = waits;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return complete_ ? Ok() : Fail(kStopped);
}

namespace {

// The longest the screen's own thread waits for a page or a row: for the listing's connection,
// and then for the file (another workstation's save holds it a few milliseconds).
constexpr int kMomentMs = 150;
// How long after a read for the screen's thread found the file held the next ones do not wait.
constexpr qint64 kHeldLatelyMs = 1000;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What an editable row shows, each column read from the table's own field (t).
QString fieldColumns(const BrowserRows& shown)
{
    QStringList out;
    for (const BrowserColumn& c : shown.columns)
        out << QStringLiteral("t.") + quoted(c.field);
    return out.join(QStringLiteral(", "));
}

std::vector<BrowserRow> stepRows(sqlite3_stmt* st, int n, bool keyed, int& rc)
{
    std::vector<BrowserRow> out;
    const int offset = keyed ? 1 : 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        BrowserRow row;
        if (keyed)
            row.rowid = sqlite3_column_int64(st, 0);
        row.values.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.values.push_back(columnValue(st, i + offset));
        out.push_back(std::move(row));
    }
    return out;
}

// The wait of the listing's connection for the file while one read of it runs: a moment (the
// screen's own thread), or the system's lock wait ended once *stop is set.
class FileWait {
public:
    FileWait(sqlite3* h, const std::atomic<bool>* stop, bool atOnce) : h_(h)
    {
        sqlite3_busy_timeout(h_, atOnce ? kMomentMs : db::busyTimeoutMs());
        if (!atOnce && stop)
            watch_.emplace(h_, stop);
    }
    ~FileWait()
    {
        watch_.reset();
        sqlite3_busy_timeout(h_, db::busyTimeoutMs());
    }
    FileWait(const FileWait&) = delete;
    FileWait& operator=(const FileWait&) = delete;

private:
    sqlite3* h_;
    std::optional<StopWatch> watch_;
};

// The use of the listing's connection: waited for a moment only by the screen's own thread.
std::unique_lock<std::timed_mutex> useOf(std::timed_mutex& use, bool atOnce)
{
    if (atOnce)
        return std::unique_lock<std::timed_mutex>(use, std::chrono::milliseconds(kMomentMs));
    return std::unique_lock<std::timed_mutex>(use);
}

}  // namespace

Result<std::vector<BrowserRow>> BrowserListing::rows(qint64 first, int count, const std::atomic<bool>* stop) const
{
    Result<std::optional<std::vector<BrowserRow>>> r = readRows(first, count, stop, false);
    if (!r)
        return Fail(r.error());
    return std::move(*r.value());
}

Result<std::optional<std::vector<BrowserRow>>> BrowserListing::rowsAtOnce(qint64 first, int count) const
{
    return readRows(first, count, nullptr, true);
}

Result<std::optional<BrowserRow>> BrowserListing::row(qint64 rowid, const std::atomic<bool>* stop) const
{
    Result<std::optional<std::optional<BrowserRow>>> r = readRow(rowid, stop, false);
    if (!r)
        return Fail(r.error());
    return std::move(*r.value());
}

Result<std::optional<std::optional<BrowserRow>>> BrowserListing::rowAtOnce(qint64 rowid) const
{
    return readRow(rowid, nullptr, true);
}

bool BrowserListing::heldLately() const
{
    const qint64 seen = heldSeen_.load();
    return seen != 0 && steadyMs() - seen < kHeldLatelyMs;
}

void BrowserListing::removed(qint64 rowid)
{
    if (!db_)
        return;
    const std::lock_guard lock(db_->use);
    removed_.insert(rowid);
}

Result<std::optional<std::vector<BrowserRow>>> BrowserListing::readRows(qint64 first, int count, const std::atomic<bool>* stop,
                                                                       bool atOnce) const
{
    using Page = std::optional<std::vector<BrowserRow>>;
    if (!db_)
        return Fail(InvalidSqlMessage(shown_.sql));
    if (atOnce && heldLately())
        return Page();
    const std::unique_lock lock = useOf(db_->use, atOnce);
    if (!lock.owns_lock())
        return Page();
    sqlite3* h = db_->conn.h();
    const bool editable = shown_.editable();
    const FileWait wait(h, stop, atOnce);
    const auto failed = [&](const QString& why) -> Result<Page> {
        if (atOnce && heldWhenFailed(h)) {
            heldSeen_ = steadyMs();
            return Page();
        }
        return Fail(QStringLiteral("The rows could not be read: %1").arg(heldWhenFailed(h) ? whyNotRead(h, path_, stop) : why));
    };
    // The rows read, and the mark of the read for the user's own rows, in one read.
    const ReadOfFile read(h);
    db::ReadMark now;
    if (editable && ownPlaceUnmarked() && (!readGeneration(h, now.generation) || !db::RemovalMark(h, shown_.table, now.removed)))
        return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    // By their place in the statement's order: a page costs the same wherever it lies. The
    // identity of a row deleted since stays, with empty values. Rows a copy keeps are read from
    // it, an editable one's identities first.
    QString keys = QStringLiteral("temp.listed");
    if (db_->copy) {
        const Result<std::vector<std::vector<QVariant>>> kept = db_->copy->kept(first, count);
        if (!kept)
            return Fail(QStringLiteral("The rows could not be read: %1").arg(kept.error()));
        if (!editable) {
            std::vector<BrowserRow> out;
            for (const std::vector<QVariant>& values : kept.value())
                out.push_back({0, values, 0});
            return Page(std::move(out));
        }
        const OwnStatement clear(h, QStringLiteral("DELETE FROM temp.pagekeys"));
        const OwnStatement insert(h, QStringLiteral("INSERT INTO temp.pagekeys (rowid, c0) VALUES (?1, ?2)"));
        if (!clear.st || !insert.st || sqlite3_step(clear.st) != SQLITE_DONE)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
        qint64 place = first;
        for (const std::vector<QVariant>& key : kept.value()) {
            sqlite3_bind_int64(insert.st, 1, ++place);
            sqlite3_bind_int64(insert.st, 2, key.at(0).toLongLong());
            const bool done = sqlite3_step(insert.st) == SQLITE_DONE;
            sqlite3_reset(insert.st);
            if (!done)
                return failed(QString::fromUtf8(sqlite3_errmsg(h)));
        }
        keys = QStringLiteral("temp.pagekeys");
    }
    // An editable row says whether it is still there (its values are then all empty).
    const QString sql = editable ? QStringLiteral("SELECT l.c0, t.rowid IS NULL, %1 FROM %3 AS l LEFT JOIN main.%2 AS t "
                                                  "ON t.rowid = l.c0 WHERE l.rowid > ?1 AND l.rowid <= ?2 ORDER BY l.rowid")
                                       .arg(fieldColumns(shown_), quoted(shown_.table), keys)
                                 : QStringLiteral("SELECT * FROM temp.listed WHERE rowid > ?1 AND rowid <= ?2 ORDER BY rowid");
    const OwnStatement page(h, sql);
    if (!page.st)
        return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(page.st, 1, first);
    sqlite3_bind_int64(page.st, 2, first + count);
    const int n = int(shown_.columns.size());
    std::vector<BrowserRow> out;
    // Which of them are the user's own: the kept rows are numbered by their place from 1, one
    // after another, so that the n'th read is at first + n.
    std::vector<bool> own;
    int rc;
    while ((rc = sqlite3_step(page.st)) == SQLITE_ROW) {
        BrowserRow row;
        if (editable) {
            row.rowid = sqlite3_column_int64(page.st, 0);
            own.push_back(ownPlaces_.count(first + qint64(out.size())) > 0);
            // A rowid the statement's row read removed had may name the user's own row since.
            row.removed = sqlite3_column_int(page.st, 1) != 0 || (!own.back() && removed_.count(row.rowid) > 0);
        }
        const int offset = editable ? 2 : 0;
        row.values.resize(size_t(n));
        if (!row.removed)
            for (int i = 0; i < n; ++i)
                row.values[size_t(i)] = columnValue(page.st, i + offset);
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    if (editable && !byRunMark(h, out, own, now))
        return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    heldSeen_ = 0;
    return Page(std::move(out));
}

Result<std::optional<std::optional<BrowserRow>>> BrowserListing::readRow(qint64 rowid, const std::atomic<bool>* stop,
                                                                         bool atOnce) const
{
    using Found = std::optional<std::optional<BrowserRow>>;
    if (!db_ || !shown_.editable())
        return Found(std::optional<BrowserRow>());
    if (atOnce && heldLately())
        return Found();
    const std::unique_lock lock = useOf(db_->use, atOnce);
    if (!lock.owns_lock())
        return Found();
    // The user's own row, when he stored one under the rowid; else the statement's.
    const auto mine = own_.find(rowid);
    const bool own = mine != own_.end();
    if (own ? mine->second.gone : removed_.count(rowid) > 0)
        return Found(std::optional<BrowserRow>());
    sqlite3* h = db_->conn.h();
    const FileWait wait(h, stop, atOnce);
    const auto failed = [&]() -> Result<Found> {
        if (atOnce && heldWhenFailed(h)) {
            heldSeen_ = steadyMs();
            return Found();
        }
        return Fail(QStringLiteral("The row could not be read: %1").arg(whyNotRead(h, path_, stop)));
    };
    const ReadOfFile read(h);
    db::ReadMark now;
    if (own && !mine->second.mark && (!readGeneration(h, now.generation) || !db::RemovalMark(h, shown_.table, now.removed)))
        return failed();
    const OwnStatement one(h, QStringLiteral("SELECT t.rowid, %1 FROM main.%2 AS t WHERE t.rowid = ?1")
                                  .arg(fieldColumns(shown_), quoted(shown_.table)));
    if (!one.st)
        return failed();
    sqlite3_bind_int64(one.st, 1, rowid);
    int rc = SQLITE_DONE;
    std::vector<BrowserRow> found = stepRows(one.st, int(shown_.columns.size()), true, rc);
    if (rc != SQLITE_DONE)
        return failed();
    if (!found.empty() && !byRunMark(h, found, {own}, now))
        return failed();
    heldSeen_ = 0;
    if (found.empty() || found.front().removed) {
        if (own)
            mine->second.gone = true;
        else
            removed_.insert(rowid);
        return Found(std::optional<BrowserRow>());
    }
    return Found(std::move(found.front()));
}

bool BrowserListing::ownPlaceUnmarked() const
{
    return !ownPlaces_.empty() && std::any_of(own_.begin(), own_.end(), [](const auto& o) { return !o.second.mark; });
}

bool BrowserListing::byRunMark(sqlite3* h, std::vector<BrowserRow>& rows, const std::vector<bool>& own, const db::ReadMark& now) const
{
    // The statement's rows are told at once by the mark of its run; each of the user's own rows
    // by the mark of its own first read (this read, the first time: it is then as read).
    std::vector<qint64> given;
    bool told = true;
    db_->conn.ownReads(true);
    for (size_t i = 0; i < rows.size() && told; ++i) {
        BrowserRow& r = rows[i];
        if (!own[i]) {
            r.generation = mark_.generation;
            r.removedMark = mark_.removed;
            if (!r.removed)
                given.push_back(r.rowid);
            continue;
        }
        Own& mine = own_[r.rowid];
        const bool first = !mine.mark;
        if (first)
            mine.mark = now;
        r.generation = mine.mark->generation;
        r.removedMark = mine.mark->removed;
        std::vector<qint64> since;
        if (!r.removed && !mine.gone && !first)
            told = db::GoneSince(h, shown_.table, {r.rowid}, *mine.mark, since);
        if (r.removed || mine.gone || !since.empty()) {
            mine.gone = true;
            r.removed = true;
            r.values.assign(r.values.size(), QVariant());
        }
    }
    std::vector<qint64> since;
    if (told)
        told = db::GoneSince(h, shown_.table, given, mark_, since);
    db_->conn.ownReads(false);
    if (!told)
        return false;
    const std::set<qint64> removed(since.begin(), since.end());
    for (size_t i = 0; i < rows.size(); ++i)
        if (!own[i] && (rows[i].removed || removed.count(rows[i].rowid))) {
            BrowserRow& r = rows[i];
            r.removed = true;
            r.values.assign(r.values.size(), QVariant());
            removed_.insert(r.rowid);
        }
    return true;
}

void BrowserListing::added(qint64 rowid)
{
    if (!db_)
        return;
    const std::lock_guard lock(db_->use);
    // Another row of his under a rowid he had before (his own removed since) is read anew.
    own_[rowid] = Own{};
}

Result<void> BrowserListing::renumber(qint64 place, qint64 rowid)
{
    if (!db_ || !shown_.editable())
        return Ok();
    const std::lock_guard lock(db_->use);
    // The place shows the user's own row from now on (the screen told added first, whose mark
    // stays); a new row of his is at none of the statement's places.
    own_.try_emplace(rowid);
    if (place < 0 || place >= count_)
        return Ok();
    ownPlaces_.insert(place);
    if (db_->copy)
        return db_->copy->renumber(place, rowid);
    sqlite3* h = db_->conn.h();
    // The kept rows are numbered by their place, from 1.
    const OwnStatement update(h, QStringLiteral("UPDATE temp.listed SET c0 = ?1 WHERE rowid = ?2"));
    if (!update.st)
        return Fail(notKept(h));
    sqlite3_bind_int64(update.st, 1, rowid);
    sqlite3_bind_int64(update.st, 2, place + 1);
    if (sqlite3_step(update.st) != SQLITE_DONE)
        return Fail(notKept(h));
    return Ok();
}

}  // namespace tarn::central
