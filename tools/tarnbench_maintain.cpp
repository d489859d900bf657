// tarnbench maintain: the maintenance console's backup (a copy under each file's read lock)
// beside a plain file copy of the same files and beside the page-by-page online backup it
// replaced, all synced to disk, and the integrity check beside the quick check, in MB/s, over
// a server folder's branch and accounting databases.
//
// tarnbench console: the console's compaction (F4), backup (F1) and scan (F2) of the whole server
// folder as the console runs them, while a front desk posts a cash sale and types a receipt search into
// its search bar, each every second: how long each sale and each search took, file by file, and
// the sales refused and the searches that answered "busy", beside the console's longest hold of
// each file (a step of its compaction, a slice of its copy). First the same compaction on a quiet
// server: what each file gave back. The larger files get free pages in their middle first (a
// table written, another after it, the first dropped), as a clinic's deletions leave them.
#include "tarnbench.h"

#include "cashier/core/search.h"
#include "central/core/maintenance.h"
#include "central/core/sqlfile.h"
#include "framework/globals.h"
#include "platform/os.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <unistd.h>

namespace tarn::bench {

namespace {

QStringList databasesOf(const QString& dir)
{
    QStringList out;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (f.fileName().toUpper().endsWith(QStringLiteral(".MDB")))
            out << f.absoluteFilePath();
    return out;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int Maintain(const QString& dir, int repeat)
{
    const QString server = WithSlash(dir);
    QStringList files = databasesOf(BranchDir(server));
    files += databasesOf(BooksDir(server));
    if (files.isEmpty())
        throw BenchError("no databases under " + server.toStdString() + " (make-data first)");
    qint64 bytes = 0;
    for (const QString& f : files)
        bytes += QFileInfo(f).size();
    const double mb = double(bytes) / (1024.0 * 1024.0);
    std::printf("maintain: %lld files, %.1f MB (branch and accounting folders)\n", qlonglong(files.size()), mb);

    // Each copy is synced to disk, the plain one too, so that the figures compare like with like.
    auto plainCopy = [](const QString& from, const QString& to) {
        QFile in(from), out(to);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw BenchError("copy failed: " + from.toStdString());
        QByteArray buffer(4 << 20, Qt::Uninitialized);
        for (qint64 n; (n = in.read(buffer.data(), buffer.size())) > 0;)
            if (out.write(buffer.constData(), n) != n)
                throw BenchError("copy failed: " + to.toStdString());
        if (!out.flush() || ::fsync(out.handle()) != 0)
            throw BenchError("sync failed: " + to.toStdString());
    };
    std::vector<double> copyS, backupS, pagesS, checkS, quickS;
    int plainCopies = 0;
    for (int r = 0; r < repeat; ++r) {
        QTemporaryDir out(server + QStringLiteral("bench-maintain-XXXXXX"));
        if (!out.isValid())
            throw BenchError("cannot make a folder under the server folder");
        // The three copies of each file are taken one after the other, so that the machine's
        // other load weighs on each alike.
        QElapsedTimer t;
        double copy = 0, backup = 0, pages = 0;
        for (const QString& f : files) {
            t.start();
            plainCopy(f, out.filePath(QFileInfo(f).fileName() + QStringLiteral(".copy")));
            copy += t.nsecsElapsed() / 1e9;
            t.restart();
            central::sqlfile::CopyStats stats;
            QString e = central::sqlfile::Backup(f, out.filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".bak")), &stats).error();
            if (!e.isEmpty())
                throw BenchError("backup failed: " + f.toStdString() + ": " + e.toStdString());
            plainCopies += stats.oneMoment && stats.passes == 1 ? 1 : 0;
            backup += t.nsecsElapsed() / 1e9;
            t.restart();
            e = central::sqlfile::BackupByPages(f, out.filePath(QFileInfo(f).completeBaseName() + QStringLiteral(".pages"))).error();
            if (!e.isEmpty())
                throw BenchError("page-by-page backup failed: " + f.toStdString() + ": " + e.toStdString());
            pages += t.nsecsElapsed() / 1e9;
        }
        copyS.push_back(copy);
        backupS.push_back(backup);
        pagesS.push_back(pages);
        t.start();
        for (const QString& f : files) {
            const QString e = central::sqlfile::Check(f, true).error();
            if (!e.isEmpty())
                throw BenchError("integrity check failed: " + f.toStdString() + ": " + e.toStdString());
        }
        checkS.push_back(t.nsecsElapsed() / 1e9);
        t.restart();
        for (const QString& f : files) {
            const QString e = central::sqlfile::QuickCheck(f).error();
            if (!e.isEmpty())
                throw BenchError("quick check failed: " + f.toStdString() + ": " + e.toStdString());
        }
        quickS.push_back(t.nsecsElapsed() / 1e9);
    }
    const double c = median(copyS), b = median(backupS), p = median(pagesS), k = median(checkS), q = median(quickS);
    std::printf("  plain file copy, synced           %8.2f s  %8.1f MB/s\n", c, mb / c);
    std::printf(
        "  backup (copy under the read lock) %8.2f s  %8.1f MB/s  %.2fx the copy's speed (%d of %lld files in one pass)\n", b,
        mb / b, c / b, plainCopies, qlonglong(files.size()) * repeat);
    std::printf("  backup page by page (old way)     %8.2f s  %8.1f MB/s  %.2fx the copy's speed\n", p, mb / p, c / p);
    std::printf("  integrity check                   %8.2f s  %8.1f MB/s\n", k, mb / k);
    std::printf("  quick check (no index-to-table)   %8.2f s  %8.1f MB/s\n", q, mb / q);
    std::printf("  (median of %d runs)\n", repeat);
    return 0;
}

namespace {

// One wait of the front desk: when it began (QElapsedTimer::msecsSinceReference), how long it
// took, and whether it was refused (a sale not posted, a search that answered "busy" or failed).
struct Wait {
    qint64 began = 0;
    double ms = 0;
    bool refused = false;
};

// The search bar of a front desk: a receipt search typed every `every` ms on a thread of its own.
class Searches {
public:
    explicit Searches(int every)
        : every_(every), thread_([this] {
              while (!done_) {
                  QElapsedTimer t;
                  t.start();
                  const cashier::SuggestionList found = cashier::LoadSearch(cashier::SearchReceipts, QStringLiteral("SANTOS"));
                  const Wait w{t.msecsSinceReference(), double(t.nsecsElapsed()) / 1e6, found.busy || !found.problem.isEmpty()};
                  {
                      const std::lock_guard lock(mutex_);
                      waits_.push_back(w);
                  }
                  for (int i = 0; i < every_ / 20 && !done_; ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~Searches() { end(); }
    Searches(const Searches&) = delete;
    Searches& operator=(const Searches&) = delete;
    std::vector<Wait> end()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return waits_;
    }

private:
    int every_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::vector<Wait> waits_;
    std::thread thread_;
};

// The longest hold of a file by the console (a step of its compaction, a slice of a copy, a
// small file's rewrite whole), and how many there were.
struct LongestHold {
    int count = 0;
    qint64 ms = 0;
    central::sqlfile::Hold what = central::sqlfile::Hold::Step;
    void add(central::sqlfile::Hold w, qint64 took)
    {
        ++count;
        if (took >= ms)
            ms = took, what = w;
    }
    void add(const LongestHold& h)
    {
        count += h.count;
        if (h.count > 0 && h.ms >= ms)
            ms = h.ms, what = h.what;
    }
};

QString holdText(const LongestHold& h)
{
    if (h.count == 0)
        return QStringLiteral("none");
    static const char* const kinds[] = {"step", "rewrite", "slice"};
    return QStringLiteral("%1 ms (%2 of %3)").arg(h.ms, 5).arg(QLatin1String(kinds[int(h.what)])).arg(h.count);
}

// When the console ended each file (its line: copied, compacted, failed), and where a pass
// began (an empty name): a file's time runs from the entry before its own. And how long the
// console held each file at a time, by the file's name.
struct ConsoleTimes {
    std::vector<std::pair<qint64, QString>> marks;
    QStringList lines;
    std::unique_ptr<std::mutex> holdsMutex = std::make_unique<std::mutex>();
    std::map<QString, LongestHold> holds;
    void held(const QString& path, central::sqlfile::Hold what, qint64 ms)
    {
        const std::lock_guard lock(*holdsMutex);
        holds[QFileInfo(path).completeBaseName()].add(what, ms);
    }
    void add(const QString& piece)
    {
        static const QRegularExpression fileEnd(
            QStringLiteral(R"(^(\S+)(?: copied\.| successfully shrinked| scanned/repaired\.| failed! ))"));
        static const QRegularExpression passBegins(QStringLiteral(R"(^Checking .* Files\.\.\.$)"));
        QElapsedTimer clock;
        clock.start();
        const qint64 now = clock.msecsSinceReference();
        for (const QString& line : piece.split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty())
                continue;
            lines << line;
            if (const QRegularExpressionMatch m = fileEnd.match(line); m.hasMatch()) {
                marks.emplace_back(now, m.captured(1));
                // As it goes: a command that never ends shows where it is.
                std::printf("      %8.1f s  %s\n", double(now - marks.front().first) / 1000.0, qPrintable(line));
                std::fflush(stdout);
            }
            else if (passBegins.match(line).hasMatch())
                marks.emplace_back(now, QString());
        }
    }
};

struct Worst {
    int count = 0, refused = 0;
    double longest = 0;
    void add(const Wait& w)
    {
        ++count;
        refused += w.refused ? 1 : 0;
        longest = std::max(longest, w.ms);
    }
};

QString figures(const Worst& w, const char* refused)
{
    return QStringLiteral("%1 %2 ms, %3 %4").arg(w.count, 4).arg(w.longest, 7, 'f', 0).arg(w.refused, 3).arg(QLatin1String(refused));
}

// What the front desk saw while the console ran a command, file by file.
void sayWaits(const char* what, double seconds, const ConsoleTimes& console, const std::vector<Wait>& sales,
              const std::vector<Wait>& searches)
{
    std::printf("\n  %s: %.1f s\n", what, seconds);
    std::printf("    %-22s %8s   %-26s %-26s %s\n", "file", "time", "sales: n, longest, refused", "searches: n, longest, busy",
                "the console's longest hold of the file");
    auto during = [](const std::vector<Wait>& waits, qint64 from, qint64 to) {
        Worst w;
        for (const Wait& x : waits)
            if (x.began >= from && x.began < to)
                w.add(x);
        return w;
    };
    qint64 from = console.marks.empty() ? 0 : console.marks.front().first;
    LongestHold all;
    int over = 0;
    for (const auto& [name, h] : console.holds) {
        all.add(h);
        over += h.ms > 500 ? 1 : 0;
    }
    for (const auto& [at, name] : console.marks) {
        if (!name.isEmpty()) {
            const Worst s = during(sales, from, at), r = during(searches, from, at);
            const auto held = console.holds.find(name);
            const LongestHold h = held == console.holds.end() ? LongestHold{} : held->second;
            if (at - from >= 500 || s.refused > 0 || r.refused > 0 || s.longest > 500 || r.longest > 500 || h.ms > 500)
                std::printf("    %-22s %7.1fs   %-26s %-26s %s\n", qPrintable(name), double(at - from) / 1000.0,
                            qPrintable(figures(s, "refused")), qPrintable(figures(r, "busy")), qPrintable(holdText(h)));
        }
        from = at;
    }
    Worst s, r;
    for (const Wait& x : sales)
        s.add(x);
    for (const Wait& x : searches)
        r.add(x);
    std::printf("    %-22s %7.1fs   %-26s %-26s %s\n", "the whole command", seconds, qPrintable(figures(s, "refused")),
                qPrintable(figures(r, "busy")), qPrintable(holdText(all)));
    std::printf("    (files of under 0.5 s with no wait or hold over 500 ms not listed; files held over 500 ms: %d)\n", over);
    std::fflush(stdout);
}

// Free pages in the middle of every file of 10 MB or more: a share of its size written into a
// table, as much again into another after it, and the first dropped.
void makeFreePages(const QStringList& files, int percent)
{
    if (percent <= 0)
        return;
    for (const QString& f : files) {
        const qint64 size = QFileInfo(f).size();
        if (size < (qint64(10) << 20))
            continue;
        const qint64 rows = size * percent / 100 / 3000;
        RawDb w(f);
        const std::string fill = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
                                 ") INSERT INTO %1 (x) SELECT randomblob(3000) FROM n";
        w.exec("BEGIN IMMEDIATE");
        w.exec("CREATE TABLE IF NOT EXISTS tarnbench_freed (x BLOB)");
        w.exec(QString::fromStdString(fill).arg(QStringLiteral("tarnbench_freed")).toStdString());
        w.exec("CREATE TABLE IF NOT EXISTS tarnbench_kept (x BLOB)");
        w.exec(QString::fromStdString(fill).arg(QStringLiteral("tarnbench_kept")).toStdString());
        w.exec("DROP TABLE tarnbench_freed");
        w.exec("COMMIT");
        std::printf("  %-22s %8.1f MB, %8.1f MB of it free pages\n", qPrintable(QFileInfo(f).fileName()),
                    double(QFileInfo(f).size()) / (1 << 20), double(rows) * 3000 / (1 << 20));
    }
    std::fflush(stdout);
}

std::map<QString, qint64> sizesOf(const QStringList& files)
{
    std::map<QString, qint64> out;
    for (const QString& f : files)
        out[f] = QFileInfo(f).size();
    return out;
}

}  // namespace

int ConsoleFigures(const QString& dir, int every, int freePercent, const QString& only)
{
    if (!UseServer(dir))
        throw BenchError("no server folder at " + dir.toStdString());
    const QString server = WithSlash(dir);
    QStringList files = databasesOf(BranchDir(server));
    files += databasesOf(BooksDir(server));
    QTemporaryDir drives(QDir::cleanPath(server + QStringLiteral("..")) + QStringLiteral("/tarnbench-drives-XXXXXX"));
    if (!drives.isValid() || !QDir(drives.path()).mkdir(QStringLiteral("D")))
        throw BenchError("cannot make a backup drive beside " + server.toStdString());
    central::MaintainPaths paths;
    paths.serverPath = server;
    paths.branchDir = BranchDir(server);
    paths.booksDir = BooksDir(server);
    paths.dummyDir = os::DummyDir();
    paths.tarnFileDb = G().TarnFileDb;
    paths.branchCode = QStringLiteral("BENCH");
    paths.backupRoot = drives.path();
    std::printf("console: %lld files; a cash sale and a receipt search every %d ms; resident memory %.0f MB\n",
                qlonglong(files.size()), every, ResidentMb());

    auto run = [&](const char* what, bool frontDesk, const std::function<void(central::Maintainer&)>& command) {
        ConsoleTimes console;
        central::Maintainer m(paths, [&console](const QString& piece) { console.add(piece); });
        central::sqlfile::WatchHolds(
            [&console](const QString& path, central::sqlfile::Hold what, qint64 ms) { console.held(path, what, ms); });
        std::vector<Wait> sales;
        std::mutex salesMutex;
        std::unique_ptr<CashSales> selling;
        std::unique_ptr<Searches> searching;
        if (frontDesk) {
            selling = std::make_unique<CashSales>(-1, every);
            selling->onEach([&](qint64 began, double took, bool posted, const QString&) {
                const std::lock_guard lock(salesMutex);
                sales.push_back({began, took, !posted});
            });
            searching = std::make_unique<Searches>(every);
            // The front desk's own first moments (files opened, the basket made) before the command.
            QThread::msleep(3000);
        }
        QElapsedTimer t;
        t.start();
        command(m);
        const double seconds = double(t.elapsed()) / 1000.0;
        central::sqlfile::WatchHolds({});
        std::vector<Wait> searches;
        if (frontDesk) {
            QThread::msleep(1500);
            const CashSales::Figures f = selling->end();
            searches = searching->end();
            if (!f.firstRefusal.isEmpty())
                std::printf("  a refused sale said: %s\n", qPrintable(f.firstRefusal));
        }
        if (frontDesk) {
            const std::lock_guard lock(salesMutex);
            sayWaits(what, seconds, console, sales, searches);
        }
        return console;
    };

    // What the front desk waits for with no command running, beside which the others read.
    run("no command (the front desk alone for 15 s)", true, [](central::Maintainer&) { QThread::sleep(15); });
    if (only.isEmpty() || only == QLatin1String("compact")) {
        std::printf("\n  free pages made:\n");
        makeFreePages(files, freePercent);
        const std::map<QString, qint64> before = sizesOf(files);
        const ConsoleTimes quiet = run("F4 on a quiet server", false, [](central::Maintainer& m) { m.Compact(); });
        std::printf("\n  F4 on a quiet server: what each file gave back\n");
        for (const QString& f : files) {
            const qint64 b = before.at(f), a = QFileInfo(f).size();
            std::printf("    %-22s %12s KB -> %12s KB  (%s KB less)\n", qPrintable(QFileInfo(f).fileName()),
                        qPrintable(central::KbText(b / 1024)), qPrintable(central::KbText(a / 1024)),
                        qPrintable(central::KbText((b - a) / 1024)));
        }
        LongestHold quietHolds;
        for (const auto& [name, h] : quiet.holds) {
            quietHolds.add(h);
            if (h.ms > 500)
                std::printf("    %-22s held %s\n", qPrintable(name), qPrintable(holdText(h)));
        }
        std::printf("    the console's longest hold of a file: %s\n", qPrintable(holdText(quietHolds)));
        std::printf("    the console said:\n");
        for (qsizetype i = 0; i < quiet.lines.size(); ++i) {
            const QString& line = quiet.lines[i];
            if (line.contains(QStringLiteral(" gave back ")) || line.contains(QStringLiteral(" grew by ")) ||
                line.startsWith(QStringLiteral("Found ")))
                std::printf("      %s\n", qPrintable(line));
            else if (line.contains(QStringLiteral(" failed! ")))
                std::printf("      %s %s\n", qPrintable(line), qPrintable(quiet.lines.value(i + 1)));
        }
        std::printf("\n  free pages made again:\n");
        makeFreePages(files, freePercent);
        run("F4 beside the front desk", true, [](central::Maintainer& m) { m.Compact(); });
    }
    if (only.isEmpty() || only == QLatin1String("backup")) {
        const ConsoleTimes console = run("F1 beside the front desk", true, [](central::Maintainer& m) { m.Backup(QStringLiteral("D")); });
        for (qsizetype i = 0; i < console.lines.size(); ++i)
            if (console.lines[i].contains(QStringLiteral(" failed! ")) || console.lines[i].startsWith(QStringLiteral("Copied ")))
                std::printf("      %s %s\n", qPrintable(console.lines[i]),
                            console.lines[i].contains(QStringLiteral(" failed! ")) ? qPrintable(console.lines.value(i + 1)) : "");
    }
    if (only.isEmpty() || only == QLatin1String("check")) {
        const ConsoleTimes console = run("F2 beside the front desk", true, [](central::Maintainer& m) { m.ScanAndRepair(); });
        for (qsizetype i = 0; i < console.lines.size(); ++i)
            if (console.lines[i].contains(QStringLiteral(" failed! ")) || console.lines[i].startsWith(QStringLiteral("Found ")))
                std::printf("      %s %s\n", qPrintable(console.lines[i]),
                            console.lines[i].contains(QStringLiteral(" failed! ")) ? qPrintable(console.lines.value(i + 1)) : "");
    }
    std::printf("\n  peak memory %ld MB\n", PeakResidentMb());
    return 0;
}

}  // namespace tarn::bench
