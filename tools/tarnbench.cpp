// tarnbench: benchmark data, many workstations posting at once, and timings of the posting
// engine. A program for people, never a test.
#include "tarnbench.h"

#include "cli.h"

#include "framework/globals.h"
#include "platform/boxes.h"
#include "platform/db.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>
#include <QFileInfo>
#include <cstdio>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace tarn::bench {

// Opens an existing database file only: neither flag asks SQLite to create one, so a missing path
// fails here. A constructor that throws gets no destructor call, so the handle is closed before
// throwing.
RawDb::RawDb(const QString& path, bool readOnly)
{
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when the open fails, and that handle carries the
        // error text. A null handle means SQLite could not allocate one.
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw BenchError("cannot open " + path.toStdString() + ": " + msg);
    }
    // While another connection holds the lock, statements retry for up to 15000 ms before failing
    // as busy, so workers that post at once wait instead of erroring.
    sqlite3_busy_timeout(db_, 15000);
}

RawDb::~RawDb()
{
    // sqlite3_close_v2 lets the connection linger until its last prepared statement is finalized,
    // so a RawStmt that outlives its RawDb does not make the close fail.
    sqlite3_close_v2(db_);
}

// sqlite3_exec runs every statement in sql in turn and discards any rows. Its error text is
// allocated by SQLite, so it is copied into msg before being freed, and the failing SQL is
// appended to the thrown message.
void RawDb::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw BenchError(msg + " [" + sql + "]");
    }
}

// Only the first statement in sql is prepared. Each value is fetched as text and then discarded,
// so the timing includes the number-to-text conversion a screen would pay; only the row count
// comes back.
size_t RawDb::read(const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        throw BenchError(std::string(sqlite3_errmsg(db_)) + " [" + sql + "]");
    size_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int i = 0, n = sqlite3_column_count(st); i < n; ++i) {
            // Calling sqlite3_column_text before sqlite3_column_bytes makes the byte count that of
            // the converted text, which is the order SQLite recommends.
            sqlite3_column_text(st, i);
            sqlite3_column_bytes(st, i);
        }
    }
    sqlite3_finalize(st);
    // The loop ends on the first non-row result: SQLITE_DONE means every row was read, and
    // anything else is an error thrown after the statement is finalized.
    if (rc != SQLITE_DONE)
        throw BenchError(std::string(sqlite3_errmsg(db_)) + " [" + sql + "]");
    return rows;
}

// The statement is prepared once with the persistent hint and reused for row after row: bind, run,
// bind again. db_ is the raw handle of db, so that RawDb must stay open while this statement is
// used.
RawStmt::RawStmt(RawDb& db, const char* sql) : db_(db.handle())
{
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
        throw BenchError(std::string(sqlite3_errmsg(db_)) + " [" + sql + "]");
}

RawStmt::~RawStmt()
{
    sqlite3_finalize(st_);
}

// Parameter indices start at 1, as SQLite numbers them. SQLITE_TRANSIENT makes SQLite copy the
// bytes, so v may die once this returns. Binders return *this so calls chain, as in s.text(1,
// a).real(2, x).run().
RawStmt& RawStmt::text(int i, const std::string& v)
{
    sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}
RawStmt& RawStmt::real(int i, double v)
{
    sqlite3_bind_double(st_, i, v);
    return *this;
}
RawStmt& RawStmt::integer(int i, long long v)
{
    sqlite3_bind_int64(st_, i, v);
    return *this;
}
RawStmt& RawStmt::null(int i)
{
    sqlite3_bind_null(st_, i);
    return *this;
}

// Any result rows are stepped through and dropped. The error text is captured before the reset, so
// the message is the step's. Both paths reset the statement so it can run again; a reset keeps the
// bound values, so a later row needs to rebind only what changes.
void RawStmt::run()
{
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const std::string msg = sqlite3_errmsg(db_);
        sqlite3_reset(st_);
        throw BenchError(msg + " [" + sqlite3_sql(st_) + "]");
    }
    sqlite3_reset(st_);
}

// User and system time are summed, seconds and microseconds separately. For example, 1 s 600000 µs
// plus 0 s 500000 µs gives 1 + 1.1 = 2.1 s. The microsecond sum may pass one million, which the
// division absorbs.
double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// QElapsedTimer uses a monotonic clock where one is available, so changes to the wall clock do not
// distort the result.
qint64 Timed(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed();
}

// work runs on its own thread while this thread writes through a connection of its own. done is
// atomic because the worker sets it and this loop reads it. If work ends before the first check,
// no write is timed and the vector comes back empty.
std::vector<qint64> WritesDuring(const QString& file, const QString& sql, const std::function<void()>& work, bool synced)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    std::vector<qint64> writes;
    db::Connection w = db::Connection::open(file);
    // With synchronous off, a write does not wait for the disk, so its time is mostly the wait for
    // the lock that work holds.
    if (!synced)
        w.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    while (!done) {
        writes.push_back(Timed([&] { w.exec(sql); }));
        QThread::msleep(20);
    }
    worker.join();
    return writes;
}

// The second field of /proc/self/statm is the resident size in pages. For example, 25600 pages ×
// 4096 bytes is 100 MB. The result is 0 when the file cannot be read or has fewer than two fields.
double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? double(parts[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives whole megabytes, rounded down:
// 150000 KB gives 146.
long PeakResidentMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// rel::Branch is appended to server exactly as given, with no separator added between them.
QString BranchDir(const QString& server)
{
    return server + rel::Branch;
}

QString BooksDir(const QString& server)
{
    return server + rel::Books;
}

// ServerPath is set first because SystemDb is built from it, and SetDataPaths then judges the
// folder. The globals stay changed even when it returns false.
bool UseServer(const QString& dir)
{
    Globals& g = G();
    g.ServerPath = WithSlash(dir);
    g.SystemDb = g.ServerPath + rel::SystemDb;
    return SetDataPaths();
}

}  // namespace tarn::bench

namespace {

// Exit status 2 marks bad arguments, the same status the option checks in main return.
int usage()
{
    std::fputs("usage:\n"
               "  tarnbench make-data DIR [--scale S]\n"
               "  tarnbench stress DIR --workers W --sales N [--kill-every S]\n"
               "  tarnbench run DIR [--repeat R]\n"
               "  tarnbench render DIR [--lines N] [--repeat R]\n"
               "  tarnbench maintain DIR [--repeat R]\n"
               "  tarnbench upgrade DIR\n"
               "  tarnbench chooser DIR [--repeat R] [--workstation WSDIR] [--random-openings N]\n"
               "                  (N openings after clients written at random: changes the folder's clients)\n"
               "  tarnbench reports DIR [--pdf OUTDIR] [--repeat R] [--ranges day,month,year] [--only TEXT]\n"
               "                  [--layouts L]\n"
               "  tarnbench adminlists DIR [--repeat R]\n"
               "  tarnbench result-lists DIR [--repeat R] [--workstation WSDIR] [--only whole-copy]\n"
               "  tarnbench picklists DIR [--repeat R]\n"
               "  tarnbench logbook DIR [--repeat R]   (fills an empty log book with 2,000,000 entries first)\n"
               "  tarnbench browser DIR [--repeat R] [--sales SECONDS [--every MS]] [--only grouped [--every MS]]\n"
               "  tarnbench console DIR [--every MS] [--free-percent P] [--only compact|backup|check]\n"
               "                  (the larger files first get P% of their size as free pages: changes the folder)\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Called before the application object exists and before any verb opens or creates a file.
    tarn::startup::KeepNewFilesFromOthers();
    // Rendering measures text, which needs the font database of a GUI application (on the
    // offscreen platform when nothing else is asked for).
    const bool render = argc > 1 && (std::strcmp(argv[1], "render") == 0 || std::strcmp(argv[1], "reports") == 0);
    if (render && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only render and reports build a QGuiApplication, because they need its font database. Every
    // other verb runs without a display.
    std::unique_ptr<QCoreApplication> app(render ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    const QStringList args = app->arguments();
    // At least a verb and a folder are needed: args[0] is the program itself.
    if (args.size() < 3)
        return usage();
    const QString cmd = args[1];
    const QString dir = args[2];
    // Nobody answers boxes here: every box gets its neutral answer and is told on stderr.
    tarn::boxes::SetScript([](const tarn::boxes::Request& r) {
        std::fprintf(stderr, "tarnbench: box: %s\n", qPrintable(r.text));
        tarn::boxes::Reply reply;
        reply.accepted = false;
        reply.answer = r.kind == tarn::boxes::Request::Question ? 2 : 0;
        return reply;
    });
    // Every verb is given a folder that is, or is to become, a server folder.
    if (!tarn::cli::ServerPathAccepted("tarnbench", dir))
        return 1;
    try {
        QMap<QString, QString> o;
        if (cmd == QLatin1String("make-data")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"scale"}, {}, o))
                return usage();
            bool ok = true;
            // Text that is not a number leaves ok false, so "--scale x" is refused like "--scale
            // 0" or "--scale 4".
            const double scale = o.value("scale", "1").toDouble(&ok);
            if (!ok || scale <= 0 || scale > 3) {
                std::fprintf(stderr, "tarnbench: --scale takes a number above 0, up to 3\n");
                return 2;
            }
            return tarn::bench::MakeData(dir, scale);
        }
        if (cmd == QLatin1String("stress")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"workers", "sales", "kill-every"}, {}, o))
                return usage();
            // toInt turns text that is not a number into 0, which the range check below refuses.
            const int workers = o.value("workers", "4").toInt();
            const int sales = o.value("sales", "50").toInt();
            const double killEvery = o.value("kill-every", "0").toDouble();
            if (workers < 1 || workers > 64 || sales < 1 || killEvery < 0) {
                std::fprintf(stderr, "tarnbench: --workers 1..64, --sales 1 or more, --kill-every seconds\n");
                return 2;
            }
            // The path of this executable is passed as self; the stress-worker verb below is what
            // a worker started from it runs.
            return tarn::bench::Stress(dir, workers, sales, QCoreApplication::applicationFilePath(), killEvery);
        }
        // Absent from usage(). Its values are taken unchecked: a missing --seed becomes 0 and a
        // missing --sales becomes 0.
        if (cmd == QLatin1String("stress-worker")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"sales", "seed", "tag"}, {}, o))
                return usage();
            return tarn::bench::StressWorker(dir, o.value("sales").toInt(), o.value("seed").toULongLong(),
                                             o.value("tag"));
        }
        if (cmd == QLatin1String("render")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"lines", "repeat"}, {}, o))
                return usage();
            const int lines = o.value("lines", "2000").toInt();
            const int repeat = o.value("repeat", "9").toInt();
            if (lines < 1 || repeat < 1) {
                std::fprintf(stderr, "tarnbench: --lines and --repeat take 1 or more\n");
                return 2;
            }
            return tarn::bench::Render(dir, lines, repeat);
        }
        if (cmd == QLatin1String("maintain")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"repeat"}, {}, o))
                return usage();
            const int repeat = o.value("repeat", "3").toInt();
            if (repeat < 1) {
                std::fprintf(stderr, "tarnbench: --repeat 1 or more\n");
                return 2;
            }
            return tarn::bench::Maintain(dir, repeat);
        }
        // When Options rejects the arguments, this verb and the other && checks below fall through
        // to usage() at the end of main. Repeat here is raised to at least 3, and random openings
        // to at least 0.
        if (cmd == QLatin1String("chooser") &&
            tarn::cli::Options("tarnbench", args, 3, {"repeat", "workstation", "random-openings"}, {}, o))
            return tarn::bench::ChooserFigures(dir, std::max(3, o.value("repeat", "20").toInt()), o.value("workstation"),
                                               std::max(0, o.value("random-openings", "0").toInt()));
        if (cmd == QLatin1String("upgrade")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {}, {}, o))
                return usage();
            return tarn::bench::Upgrade(dir);
        }
        if (cmd == QLatin1String("reports")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"pdf", "repeat", "ranges", "only", "layouts"}, {}, o))
                return usage();
            const int repeat = o.value("repeat", "5").toInt();
            const int layouts = o.value("layouts", "1").toInt();
            if (repeat < 1 || layouts < 1) {
                std::fprintf(stderr, "tarnbench: --repeat and --layouts take 1 or more\n");
                return 2;
            }
            const QStringList ranges = o.value("ranges", "day,month,year").split(u',', Qt::SkipEmptyParts);
            for (const QString& r : ranges)
                if (r != QLatin1String("day") && r != QLatin1String("month") && r != QLatin1String("year")) {
                    std::fprintf(stderr, "tarnbench: --ranges takes day, month and year\n");
                    return 2;
                }
            return tarn::bench::Reports(dir, o.value("pdf"), repeat, ranges, o.value("only"), layouts);
        }
        // The whole argument list is handed over, so AdminLists reads its own options.
        if (cmd == QLatin1String("adminlists"))
            return tarn::bench::AdminLists(args);
        // Repeat is passed here without a lower bound. Any --only other than whole-copy simply
        // means false.
        if (cmd == QLatin1String("result-lists") &&
            tarn::cli::Options("tarnbench", args, 3, {"repeat", "workstation", "only"}, {}, o))
            return tarn::bench::ResultLists(dir, o.value("repeat", "20").toInt(), o.value("workstation"),
                                            o.value("only") == QLatin1String("whole-copy"));
        if (cmd == QLatin1String("picklists") && tarn::cli::Options("tarnbench", args, 3, {"repeat"}, {}, o))
            return tarn::bench::PickLists(dir, std::max(1, o.value("repeat", "10").toInt()));
        if (cmd == QLatin1String("logbook") && tarn::cli::Options("tarnbench", args, 3, {"repeat"}, {}, o))
            return tarn::bench::LogBookFigures(dir, std::max(1, o.value("repeat", "3").toInt()));
        if (cmd == QLatin1String("browser") && tarn::cli::Options("tarnbench", args, 3, {"repeat", "sales", "every", "only"}, {}, o)) {
            // --sales takes precedence: --repeat and --only are then ignored, and every may be 0
            // here, while the grouped run below raises it to at least 50.
            if (o.contains("sales"))
                return tarn::bench::BrowserSales(dir, std::max(1, o.value("sales").toInt()), std::max(0, o.value("every", "200").toInt()));
            if (o.contains("only") && o.value("only") != QLatin1String("grouped"))
                return usage();
            return tarn::bench::BrowserFigures(dir, std::max(1, o.value("repeat", "1").toInt()), o.contains("only"),
                                               std::max(50, o.value("every", "200").toInt()));
        }
        if (cmd == QLatin1String("console") &&
            tarn::cli::Options("tarnbench", args, 3, {"every", "free-percent", "only"}, {}, o)) {
            const QString only = o.value("only");
            if (!only.isEmpty() && only != QLatin1String("compact") && only != QLatin1String("backup") &&
                only != QLatin1String("check"))
                return usage();
            // Every is raised to at least 100 ms, and free-percent is held to 0–50, so 80 becomes
            // 50.
            return tarn::bench::ConsoleFigures(dir, std::max(100, o.value("every", "1000").toInt()),
                                               std::clamp(o.value("free-percent", "10").toInt(), 0, 50), only);
        }
        if (cmd == QLatin1String("run")) {
            if (!tarn::cli::Options("tarnbench", args, 3, {"repeat"}, {}, o))
                return usage();
            const int repeat = o.value("repeat", "30").toInt();
            if (repeat < 3) {
                std::fprintf(stderr, "tarnbench: --repeat 3 or more\n");
                return 2;
            }
            return tarn::bench::Run(dir, repeat);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnbench: %s\n", e.what());
        return 1;
    }
    // An unknown verb, or a && verb whose options were rejected, ends here.
    return usage();
}
