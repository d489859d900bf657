// tarnbench browser: the control module's database browser over the bench books, and what it
// does to the front desk meanwhile. For the file's check and for each form of statement (plain,
// a column head's order, a grouping): how long it takes, a second workstation's longest wait
// for the file while it runs (a writer taking the file's lock again and again, and cash sales
// posted meanwhile: how many, how many refused, the longest), and how long after Esc the work
// stops; beside each, the same figures for the way the browser worked before (the check a table
// at a time on the file itself; an ordered or grouped statement run whole in one read). Then the
// pages of 200 read while the rest of a plain statement is kept, and a listing let go; and the
// screen's thread while another workstation holds the file.
//
// tarnbench browser DIR --sales S [--every MS]: a second workstation only, posting a cash sale
// every MS ms (200) for S seconds, each sale's time printed (for trying the browser's screen
// meanwhile).
#include "tarnbench.h"

#include "cashier/core/posting.h"
#include "central/core/browserlisting.h"
#include "central/core/dbbrowser.h"
#include "central/core/sqlfile.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

namespace tarn::bench {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// A second workstation that saves into the file every 20 ms while it lives (a row of a table
// of the bench's own, made beforehand: prepareSaves): the longest its commit took. A commit
// waits for every reader of the file to let it go; unsynced, it does not wait for the disk, so
// its time is its wait for the file (the front desk's own sales, which take the file's write
// lock first, are waited for before it, untimed).
void prepareSaves(const QString& path)
{
    RawDb w(path);
    w.exec("CREATE TABLE IF NOT EXISTS tarnbench_saves (n INTEGER)");
    w.exec("INSERT INTO tarnbench_saves SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM tarnbench_saves)");
}

class LockTaker {
public:
    explicit LockTaker(const QString& path)
        : thread_([this, path] {
              RawDb w(path);
              sqlite3_busy_timeout(w.handle(), 600000);
              w.exec("PRAGMA synchronous = OFF");
              while (!done_) {
                  w.exec("BEGIN IMMEDIATE");
                  w.exec("UPDATE tarnbench_saves SET n = n + 1");
                  longest_ = std::max<qint64>(longest_, Timed([&] { w.exec("COMMIT"); }));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~LockTaker() { end(); }
    LockTaker(const LockTaker&) = delete;
    LockTaker& operator=(const LockTaker&) = delete;
    // The longest commit, in ms, once it has ended.
    double end()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return double(longest_) / 1e6;
    }

private:
    std::atomic<bool> done_{false};
    qint64 longest_ = 0;
    std::thread thread_;
};

}  // namespace

CashSales::CashSales(int sales, int every)
    : sales_(sales), every_(every), thread_([this] {
          try {
              run();
          } catch (const std::exception& e) {
              std::fprintf(stderr, "    cash sales: %s\n", e.what());
          }
      })
{
}

CashSales::~CashSales()
{
    end();
}

CashSales::Figures CashSales::end()
{
    done_ = true;
    if (thread_.joinable())
        thread_.join();
    return figures_;
}

void CashSales::run()
{
    using namespace tarn::cashier;
    QTemporaryDir tmp;
    const QString basket = tmp.path() + QLatin1Char('/') + files::Rel(files::Db::Temp3);
    schema::EnsureFile(basket, files::Of(files::Db::Temp3).schema);
    {
        db::Connection lib = db::Connection::open(G().TarnFileDb, true);
        db::Connection b = db::Connection::open(basket);
        for (const db::Row& r : lib.rows("SELECT code, description, typedesc FROM xOtherCode WHERE active = 1 "
                                         "ORDER BY code LIMIT 3"))
            b.exec("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                   "VALUES (?,?,?,1,'PROC',150,0,0)",
                   {QStringLiteral("O") + r.text("code"), r.text("description"), r.text("typedesc")});
    }
    const SaleContext ctx = BenchCashSale(basket);
    QElapsedTimer since;
    since.start();
    while (!done_ && sales_ != 0) {
        if (sales_ > 0)
            --sales_;
        QElapsedTimer t;
        t.start();
        const qint64 began = t.msecsSinceReference();
        const PostResult r = PostSales(PayCash, ctx);
        const double took = double(t.nsecsElapsed()) / 1e6;
        {
            const std::lock_guard lock(mutex_);
            if (r.SalePosted) {
                ++figures_.posted;
            } else {
                ++figures_.refused;
                if (figures_.firstRefusal.isEmpty())
                    figures_.firstRefusal = r.Error;
            }
            figures_.longestMs = std::max(figures_.longestMs, took);
            if (each_)
                each_(began, took, r.SalePosted, r.Error);
        }
        if (sayEach_)
            std::printf("    %8.1f s: sale %s in %.0f ms%s%s\n", double(since.elapsed()) / 1000.0,
                        r.SalePosted ? "posted" : "REFUSED", took, r.SalePosted ? "" : ": ",
                        r.SalePosted ? "" : qPrintable(r.Error)),
                std::fflush(stdout);
        for (int i = 0; i < every_ / 20 && !done_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

namespace {

// What the front desk saw while work ran: the file's lock taken by one workstation, cash sales
// posted by another.
struct Meanwhile {
    double seconds = 0;
    double lockWaitMs = 0;
    CashSales::Figures sales;
    qint64 longestSliceMs = -1;  // the browser's longest read of the file (a slice of a copy); -1: none told
};

// The longest slice of a copy of the browser's (the check's or a statement's) told while it lives.
class SlicesWatched {
public:
    SlicesWatched()
    {
        central::sqlfile::WatchHolds([this](const QString&, central::sqlfile::Hold what, qint64 ms) {
            if (what == central::sqlfile::Hold::Slice)
                longest_ = std::max(longest_.load(), ms);
        });
    }
    ~SlicesWatched() { central::sqlfile::WatchHolds({}); }
    SlicesWatched(const SlicesWatched&) = delete;
    SlicesWatched& operator=(const SlicesWatched&) = delete;
    qint64 longest() const { return longest_.load(); }

private:
    std::atomic<qint64> longest_{-1};
};

Meanwhile whileRunning(const QString& file, const std::function<void()>& work, int sales = -1)
{
    Meanwhile m;
    LockTaker lock(file);
    CashSales selling(sales);
    const SlicesWatched slices;
    QElapsedTimer t;
    t.start();
    work();
    m.seconds = double(t.elapsed()) / 1000.0;
    m.lockWaitMs = lock.end();
    m.sales = selling.end();
    m.longestSliceMs = slices.longest();
    return m;
}

void sayMeanwhile(const char* what, const Meanwhile& m)
{
    std::printf("    %-38s %8.1f s; a save waited for at most %8.1f ms; cash sales %d posted, %d refused, "
                "longest %.0f ms\n",
                what, m.seconds, m.lockWaitMs, m.sales.posted, m.sales.refused, m.sales.longestMs);
    if (m.longestSliceMs >= 0)
        std::printf("      the copy's longest read of the file: %lld ms\n", static_cast<long long>(m.longestSliceMs));
    if (!m.sales.firstRefusal.isEmpty())
        std::printf("      refused: %s\n", qPrintable(m.sales.firstRefusal));
}

// How long after its stop flag is set, at after ms, work ends.
qint64 stopDelay(qint64 after, const std::function<void(const std::atomic<bool>& stop)>& work)
{
    std::atomic<bool> stop{false};
    QElapsedTimer t;
    t.start();
    qint64 ended = -1;
    std::thread working([&] {
        work(stop);
        ended = t.elapsed();
    });
    qint64 pressed = 0;
    while (ended < 0 && t.elapsed() < after)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pressed = t.elapsed();
    stop = true;
    working.join();
    return ended < pressed ? -1 : ended - pressed;  // -1: done before the stop
}

void sayStops(const char* what, const std::vector<qint64>& moments, const std::function<void(const std::atomic<bool>&)>& work)
{
    std::printf("    %-38s", what);
    for (const qint64 at : moments) {
        const qint64 d = stopDelay(at, work);
        if (d < 0)
            std::printf("  (done before %.1f s)", double(at) / 1000.0);
        else
            std::printf("  Esc at %.1f s: stopped %lld ms later", double(at) / 1000.0, d);
    }
    std::printf("\n");
}

// A connection of the browser as it was before: the system's lock wait, and the stop flag asked
// by SQLite's machine only.
void watchedAsBefore(RawDb& db, const std::atomic<bool>* stop)
{
    sqlite3_busy_timeout(db.handle(), db::busyTimeoutMs());
    if (stop)
        sqlite3_progress_handler(
            db.handle(), 1000, [](void* f) { return static_cast<const std::atomic<bool>*>(f)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(stop));
}

// The check as the browser made it before: each table checked with its indexes in one read of
// the file itself.
void oldCheck(const QString& path, const std::atomic<bool>* stop)
{
    RawDb db(path, true);
    watchedAsBefore(db, stop);
    QStringList tables;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db.handle(), "SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    for (const QString& t : tables) {
        if (stop && stop->load())
            return;
        try {
            db.read(text(QStringLiteral("PRAGMA integrity_check('%1')").arg(t)));
        } catch (const BenchError& e) {
            std::fprintf(stderr, "    before: the check of %s ended: %s\n", qPrintable(t), e.what());
        }
    }
}

void checkFigures(const QString& path)
{
    std::printf("\n  the check of %s (%.0f MB) as it is opened\n", qPrintable(QFileInfo(path).fileName()),
                double(QFileInfo(path).size()) / (1 << 20));
    // The front desk's sales come a dozen at a time, the other workstation's
    // saves all the while.
    int passes = 0;
    sayMeanwhile("the check (12 cash sales meanwhile)", whileRunning(
                                                            path,
                                                            [&] {
                                                                const Result<central::BrowserTables> r = central::OpenBrowserFile(
                                                                    path, nullptr, {}, [&passes](int, int pass) { passes = pass + 1; });
                                                                if (!r)
                                                                    std::printf("    the check: %s\n", qPrintable(r.error()));
                                                            },
                                                            12));
    std::printf("    the file copied in %d pass(es)\n", passes);
    sayStops("Esc during the copy, the tables' check", {1000, 12000}, [&](const std::atomic<bool>& stop) {
        (void)central::OpenBrowserFile(path, &stop);
    });
    sayMeanwhile("before: the check on the file", whileRunning(path, [&] { oldCheck(path, nullptr); }, 12));
    sayStops("before: Esc", {1000}, [&](const std::atomic<bool>& stop) { oldCheck(path, &stop); });
}

// The statement run whole in one read, as the browser ran an ordered or grouped one before.
void oldRun(const QString& path, const QString& reading, const std::atomic<bool>* stop)
{
    RawDb db(path, true);
    watchedAsBefore(db, stop);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = reading.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw BenchError(sqlite3_errmsg(db.handle()));
    while (sqlite3_step(st) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
}

const char* roadName(central::BrowserListing::Road road)
{
    using Road = central::BrowserListing::Road;
    switch (road) {
    case Road::Pieces: return "a piece of the table at a time";
    case Road::AtOnce: return "at once";
    case Road::Copy: return "on a copy made a slice at a time";
    case Road::Whole: return "whole on the file";
    case Road::None: break;
    }
    return "not run";
}

void statementFigures(const QString& path, const QString& sql, bool ordered)
{
    using namespace tarn::central;
    std::printf("\n  %s on %s\n", qPrintable(sql), qPrintable(QFileInfo(path).fileName()));
    const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
    if (!shown)
        throw BenchError(text(shown.error()));
    qint64 count = 0;
    double firstRows = 0;
    BrowserListing::Road road = BrowserListing::Road::None;
    const Meanwhile m = whileRunning(path, [&] {
        BrowserListing listing(path, shown.value());
        QElapsedTimer t;
        t.start();
        if (Result<void> r = listing.start(); !r)
            throw BenchError(text(r.error()));
        firstRows = double(t.elapsed()) / 1000.0;
        if (Result<void> r = listing.keepRest(); !r)
            throw BenchError(text(r.error()));
        count = listing.count();
        road = listing.road();
    });
    std::printf("    %lld rows, run %s; the first rows after %.1f s\n", count, roadName(road), firstRows);
    sayMeanwhile("every row kept", m);
    sayStops("Esc", {1000, 6000}, [&](const std::atomic<bool>& stop) {
        BrowserListing listing(path, shown.value());
        (void)listing.prepare(&stop);
    });
    if (ordered) {
        sayMeanwhile("before: run whole in one read", whileRunning(path, [&] { oldRun(path, shown->reading, nullptr); }));
        sayStops("before: Esc", {1000}, [&](const std::atomic<bool>& stop) { oldRun(path, shown->reading, &stop); });
    }
}

// The screen's side of a plain statement: pages of 200 read here while the rest of the rows are
// kept on the listing's own thread and a writer takes the file's lock; then the listing let go.
void screenFigures(const QString& path, const QString& sql)
{
    using namespace tarn::central;
    std::printf("\n  the screen's thread while the rest of %s is kept\n", qPrintable(sql));
    const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
    if (!shown)
        throw BenchError(text(shown.error()));
    std::vector<qint64> pages;
    qint64 letGo = 0;
    double lockWait = 0;
    {
        LockTaker lock(path);
        auto listing = std::make_unique<BrowserListing>(path, shown.value());
        if (Result<void> r = listing->start(); !r)
            throw BenchError(text(r.error()));
        listing->keepRestMeanwhile();
        quint32 seed = 4242;
        while (!listing->complete() && listing->restFailure().isEmpty()) {
            seed = seed * 1103515245u + 12345u;
            const qint64 first = qint64((seed >> 8) % quint32(std::max<qint64>(1, listing->count() / 200))) * 200;
            pages.push_back(Timed([&] {
                if (!listing->rows(first, 200))
                    throw BenchError("page not read");
            }));
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
        lockWait = lock.end();
        const qint64 kept = listing->count();
        letGo = Timed([&] { listing.reset(); });
        std::printf("    %lld rows kept; %zu pages read meanwhile: median %.1f ms, longest %.1f ms; a save waited for "
                    "at most %.1f ms\n",
                    kept, pages.size(), percentile(pages, 0.5), percentile(pages, 1.0), lockWait);
    }
    std::printf("    the listing let go (a new statement's rows replace it): %.1f ms\n", double(letGo) / 1e6);
}

// Another workstation holding the file (BEGIN EXCLUSIVE) for holdMs from when this is made.
class FileHeld {
public:
    FileHeld(const QString& path, int holdMs)
        : thread_([this, path, holdMs] {
              RawDb w(path);
              sqlite3_busy_timeout(w.handle(), 600000);
              w.exec("BEGIN EXCLUSIVE");
              held_ = true;
              std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
              w.exec("ROLLBACK");
          })
    {
        while (!held_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FileHeld() { thread_.join(); }
    FileHeld(const FileHeld&) = delete;
    FileHeld& operator=(const FileHeld&) = delete;

private:
    std::atomic<bool> held_{false};
    std::thread thread_;
};

// The screen's thread while another workstation holds the file (a compaction, a long write):
// how long a page of rows not yet read keeps it (the screen reads a page itself only when it is
// free at once, else on a thread of its own), and how long after Esc that read, a cell's store
// and the properties end; beside them, the screen as it was before, each read or write on its
// own thread, waiting out the system's lock wait (or the hold, when shorter).
void heldFileFigures(const QString& path, const QString& sql)
{
    using namespace tarn::central;
    constexpr int kHoldMs = 20000;
    std::printf("\n  the screen's thread while another workstation holds %s for %.0f s (the system waits %.0f s for a file)\n",
                qPrintable(QFileInfo(path).fileName()), kHoldMs / 1000.0, db::busyTimeoutMs() / 1000.0);
    const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
    if (!shown)
        throw BenchError(text(shown.error()));
    BrowserListing listing(path, shown.value());
    if (Result<void> r = listing.prepare(); !r)
        throw BenchError(text(r.error()));
    const qint64 first = listing.count() / 2 / 200 * 200;
    const QString table = QStringLiteral("tarnbench_saves");
    {
        const FileHeld held(path, kHoldMs);
        bool waited = false;
        const qint64 atOnce = Timed([&] {
            const Result<std::optional<std::vector<BrowserRow>>> page = listing.rowsAtOnce(first, 200);
            waited = page && !page->has_value();
        });
        std::printf("    a page not yet read: the screen's thread kept %.0f ms%s\n", double(atOnce) / 1e6,
                    waited ? " (then read on a thread of its own)" : "");
        sayStops("Esc during the page's wait", {300}, [&](const std::atomic<bool>& stop) { (void)listing.rows(first, 200, &stop); });
        sayStops("Esc during a cell's store", {300}, [&](const std::atomic<bool>& stop) {
            (void)BrowserUpdate(path, table, 1, QStringLiteral("n"), QStringLiteral("0"), nullptr, &stop);
        });
        sayStops("Esc during the properties", {300}, [&](const std::atomic<bool>& stop) { (void)DatabaseProperties(path, &stop); });
    }
    {
        const FileHeld held(path, kHoldMs);
        const qint64 page = Timed([&] { (void)listing.rows(first, 200); });
        std::printf("    before: a page not yet read kept the screen's thread %.1f s\n", double(page) / 1e9);
    }
    {
        const FileHeld held(path, kHoldMs);
        const qint64 store = Timed([&] {
            (void)BrowserRefusal(path);
            (void)BrowserUpdate(path, table, 1, QStringLiteral("n"), QStringLiteral("0"));
        });
        std::printf("    before: a cell's store (its file's refusal read first) kept the screen's thread %.1f s\n", double(store) / 1e9);
    }
}

// A grouped statement run on its copy while the front desk sells every `every` ms: each sale's
// longest time and the other workstation's longest wait for the file's lock, from the copy's first
// slice until a few seconds after the copy was let go (its removal runs on a thread of its own).
void groupedFigures(const QString& path, int every)
{
    using namespace tarn::central;
    const QString sql = QStringLiteral("select refno, count(*), sum(debit), sum(credit) from ledger group by refno order by 3 desc");
    std::printf("\n  %s on %s, a cash sale every %d ms\n", qPrintable(sql), qPrintable(QFileInfo(path).fileName()), every);
    const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
    if (!shown)
        throw BenchError(text(shown.error()));
    Meanwhile m;
    BrowserListing::Road road = BrowserListing::Road::None;
    double ran = 0;
    {
        LockTaker lock(path);
        CashSales selling(-1, every);
        const SlicesWatched slices;
        QElapsedTimer t;
        t.start();
        {
            BrowserListing listing(path, shown.value());
            if (Result<void> r = listing.prepare(); !r)
                throw BenchError(text(r.error()));
            road = listing.road();
            ran = double(t.elapsed()) / 1000.0;
        }
        QThread::sleep(3);
        m.seconds = double(t.elapsed()) / 1000.0;
        m.lockWaitMs = lock.end();
        m.sales = selling.end();
        m.longestSliceMs = slices.longest();
    }
    std::printf("    run %s in %.1f s\n", roadName(road), ran);
    sayMeanwhile("the run, its copy let go, 3 s more", m);
}

}  // namespace

int BrowserFigures(const QString& dir, int repeat, bool groupedOnly, int every)
{
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    const QString book = G().BookDb;
    const QString cashier = files::PathIn(WithSlash(dir), files::Db::CashierLedger);
    std::printf("database browser, %d run(s); resident memory at start %.0f MB\n", repeat, ResidentMb());
    prepareSaves(book);
    prepareSaves(cashier);
    if (groupedOnly) {
        for (int run = 0; run < repeat; ++run)
            groupedFigures(book, every);
        return 0;
    }
    for (int run = 0; run < repeat; ++run) {
        sayMeanwhile("the front desk with the browser idle", whileRunning(book, [] { QThread::sleep(15); }));
        checkFigures(book);
        statementFigures(book, QStringLiteral("select * from ledger"), false);
        statementFigures(book, QStringLiteral("select * from ledger order by [description]"), true);
        statementFigures(book, QStringLiteral("select refno, sum(debit) from ledger group by refno order by 2 desc"), true);
        statementFigures(cashier, QStringLiteral("select * from ledger order by [itemdesc]"), true);
        screenFigures(book, QStringLiteral("select * from ledger"));
        heldFileFigures(book, QStringLiteral("select * from ledger"));
    }
    std::printf("\n  peak memory %ld MB\n", PeakResidentMb());
    return 0;
}

int BrowserSales(const QString& dir, int seconds, int every)
{
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    // A sale's own time holds its disk writes: the saves beside it tell the wait for the files.
    const QString book = G().BookDb;
    const QString cashier = files::PathIn(WithSlash(dir), files::Db::CashierLedger);
    prepareSaves(book);
    prepareSaves(cashier);
    LockTaker bookSaves(book), cashierSaves(cashier);
    CashSales sales(-1, every);
    sales.sayEach();
    QThread::sleep(unsigned(seconds));
    const CashSales::Figures f = sales.end();
    std::printf("cash sales: %d posted, %d refused, longest %.0f ms\n", f.posted, f.refused, f.longestMs);
    std::printf("a save waited for at most %.1f ms (book), %.1f ms (cashier's ledger)\n", bookSaves.end(), cashierSaves.end());
    return f.refused == 0 ? 0 : 1;
}

}  // namespace tarn::bench
