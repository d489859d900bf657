#pragma once
// tarnbench: a busy clinic's server folder, many workstations posting at once, and the time
// the posting engine takes against the same statements run bare.

#include "tools/serversetup.h"
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarn::cashier {
struct SaleContext;
}

namespace tarn::bench {

struct BenchError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A plain SQLite handle, for bulk loading and for the bare side of the timings.
class RawDb {
public:
    explicit RawDb(const QString& path, bool readOnly = false);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    void exec(const char* sql);
    void exec(const std::string& sql) { exec(sql.c_str()); }
    // Runs a statement and reads every value of every row as text, as a program that shows
    // the rows does; returns the number of rows.
    size_t read(const std::string& sql);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class RawStmt {
public:
    RawStmt(RawDb& db, const char* sql);
    ~RawStmt();
    RawStmt(const RawStmt&) = delete;
    RawStmt& operator=(const RawStmt&) = delete;
    RawStmt& text(int i, const std::string& v);
    RawStmt& real(int i, double v);
    RawStmt& integer(int i, long long v);
    RawStmt& null(int i);
    // Runs it to the end and resets it for the next row.
    void run();
    sqlite3_stmt* handle() const { return st_; }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// The branch folders of a server folder (ends with '/').
QString BranchDir(const QString& server);
QString BooksDir(const QString& server);
using setup::WithSlash;

// The processor time this process has used so far (every thread, user and system), in
// seconds: beside the wall-clock time it tells waiting for a busy machine from work.
double CpuSeconds();

// Nanoseconds in milliseconds; the p-th fraction (0 to 1) of the times, in milliseconds.
double ms(qint64 ns);
double percentile(std::vector<qint64> v, double p);
// The wall-clock time work takes, in nanoseconds.
qint64 Timed(const std::function<void()>& work);
// How long each of a writer's statements (sql on file, one every 20 ms) took while work ran on a
// thread of its own: what a front desk's write waits for a long read or write of that file.
// Unsynced, the writer does not wait for the disk: its time is then mostly its wait for locks.
std::vector<qint64> WritesDuring(const QString& file, const QString& sql, const std::function<void()>& work, bool synced = true);
// This process's resident memory now, and the most it has held, in MB.
double ResidentMb();
long PeakResidentMb();

// Points the program's paths at a server folder; false when it is not one.
bool UseServer(const QString& dir);

int MakeData(const QString& dir, double scale);
// killEvery > 0: about every killEvery seconds one worker is killed (SIGKILL) at a random
// moment and started again; the books check then counts partial documents and the journals
// left behind, which must all read back.
int Stress(const QString& dir, int workers, int sales, const QString& self, double killEvery = 0);
int StressWorker(const QString& dir, int sales, quint64 seed, const QString& tag);
int Run(const QString& dir, int repeat);
// A grouped report of `lines` lines laid out and written to PDF, repeat times; prints the median.
int Render(const QString& dir, int lines, int repeat);
// The maintenance console's backup and integrity check of the branch and accounting files,
// in MB/s against a plain copy of the same files; prints the medians.
int Maintain(const QString& dir, int repeat);
// The client chooser's opening and keystrokes (tarnbench_lists.cpp); with randomOpenings, that
// many openings after clients written at random (which changes the folder's clients for good).
int ChooserFigures(const QString& dir, int repeat, const QString& workstation = {}, int randomOpenings = 0);
// The search index built by an upgrade of a server that predates it, and by a compact of the
// book, on a copy of the folder.
int Upgrade(const QString& dir);
// Every cashier report from the button to the laid-out document for a day, a month and a year
// of the bench data, against the bare SELECT of the same rows; with pdfDir each report's PDF.
// only: the reports whose name holds the text (every report when empty).
// layouts: how many times each report is laid out from one build of its scratch tables.
int Reports(const QString& dir, const QString& pdfDir, int repeat, const QStringList& ranges, const QString& only = {}, int layouts = 1);
// The statements (with their values, less the engine's own pragmas) every SQLite connection
// of this process runs while work runs: the bare side of a timing replays them.
std::vector<std::string> TracedStatements(const std::function<void()>& work);
// Parts of run: the search bar keystroke by keystroke, and the login to a ready screen.
void SearchFigures(int repeat);
// The sale screen's administration lists and the payment panel's referrer list (adminlists).
int AdminLists(const QStringList& args);
void LoginFigures(int repeat);
// The requesting doctors' pick lists, the client editor's completion per key and the search
// bar's one-letter keys (picklists); the control module's log book listing (logbook).
int PickLists(const QString& dir, int repeat);
int LogBookFigures(const QString& dir, int repeat);
// The result program's client list: its opening and each key of its type-ahead.
// wholeOnly: only the front desk's waits while the copy is made whole.
int ResultLists(const QString& dir, int repeat, const QString& workstation = {}, bool wholeOnly = false);
// The control module's database browser: the file's check and its statements over the books,
// what a second workstation waits for meanwhile, and Esc (tarnbench_browser.cpp). BrowserSales:
// only the second workstation, posting a cash sale every `every` ms for that long. groupedOnly:
// only a grouped statement run on its copy, the copy let go and a few seconds after, while cash
// sales are posted every `every` ms.
int BrowserFigures(const QString& dir, int repeat, bool groupedOnly = false, int every = 200);
// A bench cash sale of the basket's lines: a client from the middle of the clients, paid in
// cash, posted by "bench" (tarnbench_run.cpp).
cashier::SaleContext BenchCashSale(const QString& basket);
int BrowserSales(const QString& dir, int seconds, int every);

// A front desk posting a bench cash sale of a few lines every `every` ms on a thread of its own
// (its own connections) while it lives, at most `sales` of them (all the while when negative).
class CashSales {
public:
    explicit CashSales(int sales = -1, int every = 200);
    ~CashSales();
    CashSales(const CashSales&) = delete;
    CashSales& operator=(const CashSales&) = delete;
    struct Figures {
        int posted = 0, refused = 0;
        double longestMs = 0;
        QString firstRefusal;
    };
    Figures end();
    // Each sale's time as it is posted.
    void sayEach() { sayEach_ = true; }
    // Each sale handed on as it is posted: when it began (QElapsedTimer::msecsSinceReference),
    // how long it took, and its refusal.
    using Each = std::function<void(qint64 beganMs, double tookMs, bool posted, const QString& refusal)>;
    void onEach(Each each)
    {
        const std::lock_guard lock(mutex_);
        each_ = std::move(each);
    }

private:
    void run();

    std::atomic<bool> done_{false};
    int sales_;
    int every_;
    std::atomic<bool> sayEach_{false};
    std::mutex mutex_;
    Each each_;
    Figures figures_;
    std::thread thread_;
};

// tarnbench console: the maintenance console's compaction (F4), backup (F1) and scan (F2) of a
// server folder beside a front desk posting a cash sale and searching its receipts, each every `every`
// ms (tarnbench_maintain.cpp); freePercent: the larger files first get that share of their size
// as free pages in their middle.
int ConsoleFigures(const QString& dir, int every, int freePercent, const QString& only);

}  // namespace tarn::bench
