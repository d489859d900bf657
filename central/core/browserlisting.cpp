#include "central/core/browserlisting.h"

#include "central/core/browserauth.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/log.h"

#include <QRegularExpression>
#include <limits>

namespace tarn::central {

using namespace browsing;

struct BrowserListing::Db {
    explicit Db(const QString& path) : conn(path) {}
    ReadOnlyDb conn;
    // One user of the connection at a time: the pass on its thread, and the screen's pages.
    std::mutex use;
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

// A statement of the listing's own, run to its end; false when it fails.
bool execOwn(sqlite3* h, const QString& sql)
{
    return sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Prepared on the handle itself (nullptr when it fails); finalized when it goes.
struct OwnStatement {
    OwnStatement(sqlite3* h, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            st = nullptr;
    }
    ~OwnStatement() { sqlite3_finalize(st); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;
    sqlite3_stmt* st = nullptr;
};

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
    piece_.clear();
    from_ = std::numeric_limits<qint64>::min();
    restFailure_.clear();
    db_.reset();
    const QString stopped = QStringLiteral("The statement was stopped.");
    if (Result<void> r = refuseGuarded(path_, shown_.table, stop); !r)
        return stop && stop->load() ? Fail(stopped) : r;
    db_ = std::make_unique<Db>(path_);
    if (!db_->conn.ok()) {
        const QString why = db_->conn.error();
        db_.reset();
        return Fail(why);
    }
    Result<void> r = Ok();
    {
        const StopWatch watch(db_->conn.h(), stop);
        r = begin(stop, progress);
    }
    // What fails once the user stopped it was stopped.
    if (!r) {
        db_.reset();
        return Fail(stop && stop->load() ? stopped : r.error());
    }
    return Ok();
}

Result<void> BrowserListing::begin(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    sqlite3* h = db_->conn.h();
    const bool editable = shown_.editable();
    const int n = int(shown_.columns.size());
    // Editable rows are kept by their identity alone, and read as they are when shown; the
    // others whole, their values as the statement gave them (columns without a type, so that
    // none is converted). On disk, so that millions of them take no memory.
    QStringList kept;
    for (int i = 0; i < (editable ? 1 : n); ++i)
        kept << QStringLiteral("c%1").arg(i);
    if (!execOwn(h, QStringLiteral("PRAGMA temp_store = FILE")) ||
        !execOwn(h, QStringLiteral("CREATE TEMP TABLE listed (%1)").arg(kept.join(QStringLiteral(", ")))))
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    // The statement as a part of one that gives only what is kept: a sort then carries the
    // rows' identities, not whole rows. What cannot be a part of another statement runs as it
    // stands. The statement's own end (a last semicolon, a comment) stays inside.
    static const QRegularExpression lastSemicolons(QStringLiteral("[;\\s]*$"));
    QString inner = shown_.reading;
    inner.remove(lastSemicolons);
    // Read in no order of its own, straight from its table: a piece of the table at a time.
    if (editable && !ordersItself(shown_.sql)) {
        const QString piece =
            QStringLiteral("SELECT \"tarn rowid\" FROM (\n%1\n) WHERE \"tarn rowid\" >= ?1 AND \"tarn rowid\" <= ?2 "
                           "ORDER BY \"tarn rowid\"")
                .arg(inner);
        if (readByRowids(h, piece)) {
            piece_ = piece;
            if (progress)
                progress(0);
            for (qint64 size = kFirstPieceRows; !complete_ && count_ < kFirstRows; size = std::min(size * 2, kPieceRows)) {
                const Result<bool> last = keepPiece(stop, size);
                if (!last)
                    return Fail(last.error());
                complete_ = last.value();
            }
            return Ok();
        }
    }
    const QString part = editable ? QStringLiteral("SELECT \"tarn rowid\" FROM (\n%1\n)").arg(inner)
                                  : QStringLiteral("SELECT * FROM (\n%1\n)").arg(inner);
    sqlite3_stmt* source = prepareReading(h, part);
    if (source && sqlite3_column_count(source) != kept.size()) {
        sqlite3_finalize(source);
        source = nullptr;
    }
    if (!source)
        source = prepareReading(h, shown_.reading);
    if (!source)
        return Fail(InvalidSqlMessage(shown_.sql));
    QStringList marks;
    for (int i = 0; i < int(kept.size()); ++i)
        marks << QStringLiteral("?");
    auto insert = std::make_unique<OwnStatement>(h, QStringLiteral("INSERT INTO temp.listed VALUES (%1)").arg(marks.join(QStringLiteral(", "))));
    // One transaction for the whole run (the statement reads in one anyway).
    if (!insert->st || !execOwn(h, QStringLiteral("BEGIN"))) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(source);
        return Fail(why);
    }
    if (progress)
        progress(0);
    int rc;
    qint64 rows = 0;
    bool written = true;
    while ((rc = sqlite3_step(source)) == SQLITE_ROW) {
        for (int i = 0; i < int(kept.size()); ++i)
            sqlite3_bind_value(insert->st, i + 1, sqlite3_column_value(source, i));
        written = sqlite3_step(insert->st) == SQLITE_DONE;
        sqlite3_reset(insert->st);
        if (!written)
            break;
        if (++rows % 20000 == 0 && progress)
            progress(rows);
    }
    const QString failure = QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(source);
    insert.reset();
    if (!written || (rc != SQLITE_DONE && rc != SQLITE_ROW) || (stop && stop->load())) {
        execOwn(h, QStringLiteral("ROLLBACK"));
        return Fail(!written ? QStringLiteral("The rows could not be kept for the grid: %1").arg(failure)
                             : InvalidSqlMessage(shown_.sql));
    }
    // Read in the statement's own read: the rowids kept name the rows they named then.
    {
        const OwnStatement generation(h, db::RowIdGenerationSql());
        if (!generation.st || sqlite3_step(generation.st) != SQLITE_ROW) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(h));
            execOwn(h, QStringLiteral("ROLLBACK"));
            return Fail(why);
        }
        generation_ = sqlite3_column_int64(generation.st, 0);
    }
    if (!execOwn(h, QStringLiteral("COMMIT")))
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    count_ = rows;
    complete_ = true;
    return Ok();
}

Result<bool> BrowserListing::keepPiece(const std::atomic<bool>* stop, qint64 tableRows)
{
    const std::lock_guard lock(db_->use);
    sqlite3* h = db_->conn.h();
    const auto failed = [h](const QString& why) {
        execOwn(h, QStringLiteral("ROLLBACK"));
        return Result<bool>(Fail(why));
    };
    if (!execOwn(h, QStringLiteral("BEGIN")))
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    // The rowids kept name the rows they named when the first piece was read: a compaction
    // meanwhile would mix rows of before and after it.
    {
        const OwnStatement generation(h, db::RowIdGenerationSql());
        if (!generation.st || sqlite3_step(generation.st) != SQLITE_ROW)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
        const qint64 now = sqlite3_column_int64(generation.st, 0);
        if (count_ == 0 && from_ == std::numeric_limits<qint64>::min())
            generation_ = now;
        else if (now != generation_)
            return failed(QStringLiteral("The file was compacted while its rows were read: run the statement again (F4)."));
    }
    // This piece ends at the tableRows'th row of the table from where the last one ended; the
    // last piece reads to the table's end.
    qint64 to = std::numeric_limits<qint64>::max();
    {
        const OwnStatement end(h, QStringLiteral("SELECT rowid FROM main.%1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1 OFFSET ?2")
                                      .arg(quoted(shown_.table)));
        if (!end.st)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_bind_int64(end.st, 1, from_);
        sqlite3_bind_int64(end.st, 2, tableRows - 1);
        const int rc = sqlite3_step(end.st);
        if (rc == SQLITE_ROW)
            to = sqlite3_column_int64(end.st, 0);
        else if (rc != SQLITE_DONE)
            return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    const OwnStatement piece(h, piece_);
    const OwnStatement insert(h, QStringLiteral("INSERT INTO temp.listed VALUES (?)"));
    if (!piece.st || !insert.st)
        return failed(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(piece.st, 1, from_);
    sqlite3_bind_int64(piece.st, 2, to);
    int rc;
    qint64 rows = 0;
    while ((rc = sqlite3_step(piece.st)) == SQLITE_ROW) {
        sqlite3_bind_value(insert.st, 1, sqlite3_column_value(piece.st, 0));
        const bool written = sqlite3_step(insert.st) == SQLITE_DONE;
        sqlite3_reset(insert.st);
        if (!written)
            return failed(
                QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
        ++rows;
    }
    if (rc != SQLITE_DONE || (stop && stop->load()))
        return failed(InvalidSqlMessage(shown_.sql));
    if (!execOwn(h, QStringLiteral("COMMIT")))
        return failed(QStringLiteral("The rows could not be kept for the grid: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    count_ += rows;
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
    std::optional<StopWatch> watch;
    {
        const std::lock_guard lock(db_->use);
        watch.emplace(db_->conn.h(), stop);
    }
    while (r && !complete_) {
        const Result<bool> last = keepPiece(stop, kPieceRows);
        if (!last)
            r = Fail(last.error());
        else if (last.value())
            complete_ = true;
        if (r && progress)
            progress(count_);
    }
    {
        const std::lock_guard lock(db_->use);
        watch.reset();
    }
    if (!r && stop && stop->load())
        return Fail(QStringLiteral("The statement was stopped."));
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
    if (!db_ || complete_ || rest_.joinable())
        return;
    rest_ = std::thread([this] {
        const Result<void> r = keepRest(&stopRest_);
        if (!r && !stopRest_.load()) {
            qCWarning(lcDb) << "browsed rows not all kept:" << r.error();
            const std::lock_guard lock(db_->use);
            restFailure_ = r.error();
        }
    });
}

QString BrowserListing::restFailure() const
{
    if (!db_)
        return {};
    const std::lock_guard lock(db_->use);
    return restFailure_;
}

namespace {

// What an editable row shows, each column read from the table's own field (t).
QString fieldColumns(const BrowserRows& shown)
{
    QStringList out;
    for (const BrowserColumn& c : shown.columns)
        out << QStringLiteral("t.") + quoted(c.field);
    return out.join(QStringLiteral(", "));
}

std::vector<BrowserRow> readRows(sqlite3_stmt* st, int n, bool keyed, int& rc)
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

}  // namespace

Result<std::vector<BrowserRow>> BrowserListing::rows(qint64 first, int count) const
{
    if (!db_)
        return Fail(InvalidSqlMessage(shown_.sql));
    const std::lock_guard lock(db_->use);
    sqlite3* h = db_->conn.h();
    const bool editable = shown_.editable();
    // By their place in the statement's order: a page costs the same wherever it lies. The
    // identity of a row deleted since stays, with empty values.
    const QString sql = editable ? QStringLiteral("SELECT l.c0, %1 FROM temp.listed AS l LEFT JOIN main.%2 AS t ON t.rowid = l.c0 "
                                                  "WHERE l.rowid > ?1 AND l.rowid <= ?2 ORDER BY l.rowid")
                                       .arg(fieldColumns(shown_), quoted(shown_.table))
                                 : QStringLiteral("SELECT * FROM temp.listed WHERE rowid > ?1 AND rowid <= ?2 ORDER BY rowid");
    const OwnStatement page(h, sql);
    if (!page.st)
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(page.st, 1, first);
    sqlite3_bind_int64(page.st, 2, first + count);
    int rc = SQLITE_DONE;
    std::vector<BrowserRow> out = readRows(page.st, int(shown_.columns.size()), editable, rc);
    if (rc != SQLITE_DONE)
        return Fail(QStringLiteral("The rows could not be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    return out;
}

Result<std::optional<BrowserRow>> BrowserListing::row(qint64 rowid) const
{
    if (!db_ || !shown_.editable())
        return std::optional<BrowserRow>();
    const std::lock_guard lock(db_->use);
    sqlite3* h = db_->conn.h();
    const OwnStatement one(h, QStringLiteral("SELECT t.rowid, %1 FROM main.%2 AS t WHERE t.rowid = ?1")
                                  .arg(fieldColumns(shown_), quoted(shown_.table)));
    if (!one.st)
        return Fail(QString::fromUtf8(sqlite3_errmsg(h)));
    sqlite3_bind_int64(one.st, 1, rowid);
    int rc = SQLITE_DONE;
    std::vector<BrowserRow> found = readRows(one.st, int(shown_.columns.size()), true, rc);
    if (rc != SQLITE_DONE)
        return Fail(QStringLiteral("The row could not be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
    if (found.empty())
        return std::optional<BrowserRow>();
    return std::optional<BrowserRow>(std::move(found.front()));
}

}  // namespace tarn::central
