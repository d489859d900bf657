// tarnbench browser: the control module's database browser over the bench books. For each
// statement: the time and processor time to its first rows and per page of 200, Ctrl+End (the
// last page), the longest the screen's thread waits, and the memory the listing holds; against
// the statements the browser ran before on the screen's thread (the first row stepped to check
// the statement, then every page as the statement wrapped in LIMIT/OFFSET, which sorts again).
// Then Esc during the file's check while a writer holds the book's lock (the check waiting for it): how long after
// Esc the check ends, against the bare check that watched its flag only while SQLite's machine ran.
#include "tarnbench.h"

#include "central/core/browserlisting.h"
#include "central/core/dbbrowser.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/db.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <cstdio>
#include <thread>

namespace tarn::bench {

namespace {

struct Figure {
    std::vector<qint64> wall, cpu;
};

void timed(Figure& into, const std::function<void()>& work)
{
    const double cpu = CpuSeconds();
    into.wall.push_back(Timed(work));
    into.cpu.push_back(qint64((CpuSeconds() - cpu) * 1e9));
}

void line(const char* what, const Figure& f)
{
    std::printf("    %-40s median %9.1f  max %9.1f ms;  CPU median %8.1f  max %8.1f ms\n", what, percentile(f.wall, 0.5),
                percentile(f.wall, 1.0), percentile(f.cpu, 0.5), percentile(f.cpu, 1.0));
}

// The page the browser read before: the statement wrapped, skipping to the page.
size_t oldPage(RawDb& db, const QString& reading, qint64 first)
{
    static const QRegularExpression lastSemicolons(QStringLiteral("[;\\s]*$"));
    QString inner = reading;
    inner.remove(lastSemicolons);
    return db.read(QStringLiteral("SELECT * FROM (\n%1\n) LIMIT 200 OFFSET %2").arg(inner).arg(first).toStdString());
}

// The first row of the statement, as the question's check read it before.
void oldFirstRow(RawDb& db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw BenchError(sqlite3_errmsg(db.handle()));
    sqlite3_step(st);
    sqlite3_finalize(st);
}

// The longest a writer waits for the file (BEGIN EXCLUSIVE, which a commit needs, again and
// again) while a listing runs its statement to its end.
double writerWait(const QString& path, const central::BrowserRows& shown)
{
    std::atomic<bool> done{false};
    qint64 longest = 0;
    std::thread writer([&] {
        RawDb w(path);
        sqlite3_busy_timeout(w.handle(), 120000);
        while (!done) {
            const qint64 waited = Timed([&] { w.exec("BEGIN EXCLUSIVE"); });
            w.exec("COMMIT");
            longest = std::max(longest, waited);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    central::BrowserListing listing(path, shown);
    const Result<void> r = listing.prepare();
    done = true;
    writer.join();
    if (!r)
        throw BenchError(r.error().toStdString());
    return double(longest) / 1e6;
}

void statementFigures(const QString& path, const QString& sql, int repeat)
{
    using namespace tarn::central;
    std::printf("\n  %s on %s\n", qPrintable(sql), qPrintable(QFileInfo(path).fileName()));
    const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
    if (!shown)
        throw BenchError(shown.error().toStdString());
    Figure firstRows, rest, pages, last, oldFirst, oldPages, screen;
    qint64 count = 0;
    double held = 0;
    for (int i = 0; i < repeat; ++i) {
        const double before = ResidentMb();
        BrowserListing listing(path, shown.value());
        // On its own thread in the screen (the rest on the listing's own, meanwhile); the
        // screen's thread reads the pages.
        timed(firstRows, [&] {
            if (Result<void> r = listing.start(); !r)
                throw BenchError(r.error().toStdString());
        });
        timed(rest, [&] {
            if (Result<void> r = listing.keepRest(); !r)
                throw BenchError(r.error().toStdString());
        });
        count = listing.count();
        const auto page = [&](qint64 first) {
            timed(pages, [&] {
                if (!listing.rows(first, 200))
                    throw BenchError("page not read");
            });
            screen.wall.push_back(pages.wall.back());
        };
        page(0);
        quint32 seed = 4242;
        for (int k = 0; k < 20; ++k) {
            seed = seed * 1103515245u + 12345u;
            page(qint64((seed >> 8) % quint32(std::max<qint64>(1, count / 200))) * 200);
        }
        timed(last, [&] {
            if (!listing.rows(std::max<qint64>(0, count - 200), 200))
                throw BenchError("last page not read");
        });
        screen.wall.push_back(last.wall.back());
        held = std::max(held, ResidentMb() - before);
    }
    // Before: on the screen's thread, the check's first row and the first page; then each page.
    RawDb db(path, true);
    for (int i = 0; i < std::min(repeat, 2); ++i) {
        timed(oldFirst, [&] {
            oldFirstRow(db, sql);
            oldPage(db, shown->reading, 0);
        });
        for (qint64 first : {qint64(200), qint64(400), count / 2})
            timed(oldPages, [&] { oldPage(db, shown->reading, first); });
    }
    std::printf("    %lld rows\n", count);
    line("to the first rows (its own thread)", firstRows);
    line("the rest kept (meanwhile)", rest);
    std::printf("    a writer's commit waits at most %.1f ms while the rows are kept\n", writerWait(path, shown.value()));
    line("a page of 200 anywhere", pages);
    line("Ctrl+End: the last page", last);
    std::printf("    the screen's thread waits at most %.1f ms; memory held by the listing at most %.1f MB (peak %ld MB)\n",
                percentile(screen.wall, 1.0), held, PeakResidentMb());
    line("before: to the first rows (screen frozen)", oldFirst);
    line("before: a later page (screen frozen)", oldPages);
    std::printf("    before: Ctrl+End read 200 rows more a press: %lld presses to the last row\n", count / 200);
}

// A writer that takes the book's lock for a while, again and again, until told to stop.
std::thread lockTaker(const QString& path, std::atomic<bool>& done)
{
    return std::thread([path, &done] {
        RawDb w(path);
        while (!done) {
            w.exec("BEGIN EXCLUSIVE");
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
            w.exec("COMMIT");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

// How long after Esc, one second into it, a check ends while a writer holds the file's lock.
qint64 escDelay(const QString& path, const std::function<void(const std::atomic<bool>& stop)>& check)
{
    std::atomic<bool> done{false}, stop{false};
    std::thread writer = lockTaker(path, done);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QElapsedTimer t;
    t.start();
    qint64 ended = 0;
    std::thread checking([&] {
        check(stop);
        ended = t.elapsed();
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const qint64 pressed = t.elapsed();
    stop = true;
    checking.join();
    done = true;
    writer.join();
    return std::max<qint64>(0, ended - pressed);
}

void escFigures(const QString& path)
{
    using namespace tarn::central;
    std::printf("\n  Esc one second into the check of %s while a writer holds its lock for 3 s at a time\n",
                qPrintable(QFileInfo(path).fileName()));
    for (int run = 0; run < 3; ++run)
        std::printf("    the check ended %lld ms after Esc\n", escDelay(path, [&path](const std::atomic<bool>& stop) {
                        (void)OpenBrowserFile(path, &stop);  // stopped: its refusal says only that
                    }));
    // Before: the flag asked by SQLite's machine only; a wait for the lock ran its whole timeout.
    const qint64 before = escDelay(path, [&path](const std::atomic<bool>& stop) {
        RawDb db(path, true);
        sqlite3_busy_timeout(db.handle(), db::busyTimeoutMs());
        sqlite3_progress_handler(
            db.handle(), 10000, [](void* f) { return static_cast<const std::atomic<bool>*>(f)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(&stop));
        for (const char* table : {"ledger", "officialreceipt", "arvoucher", "cashinvoice"}) {
            if (stop)
                break;
            try {
                db.read(std::string("PRAGMA integrity_check('") + table + "')");
            } catch (const BenchError& e) {
                std::fprintf(stderr, "    before: the check of %s ended: %s\n", table, e.what());  // stopped or locked
            }
        }
    });
    std::printf("    before: the check ended %lld ms after Esc\n", before);
}

}  // namespace

int BrowserFigures(const QString& dir, int repeat)
{
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    const QString book = G().BookDb;
    const QString cashier = files::PathIn(WithSlash(dir), files::Db::CashierLedger);
    std::printf("database browser, %d runs each; resident memory at start %.0f MB\n", repeat, ResidentMb());
    statementFigures(book, QStringLiteral("select * from ledger order by [description]"), repeat);
    statementFigures(cashier, QStringLiteral("select * from ledger order by [itemdesc]"), repeat);
    statementFigures(book, QStringLiteral("select * from ledger"), repeat);
    statementFigures(book, QStringLiteral("select refno, sum(debit) from ledger group by refno order by 2 desc"), repeat);
    escFigures(book);
    return 0;
}

}  // namespace tarn::bench
