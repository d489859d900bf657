// The maintenance console's engine on a temporary server: backup (layout, counts), restore
// (row back, safety copy as it was, a damaged backup never restored), compaction, repair of a
// file that is not a database, file sizes and their threshold, the drive answers, and a
// backup taken while another process writes. Compaction keeps every row id a screen may hold,
// leaves working searches wherever a process doing it is killed, and mends the search indexes
// an interrupted compaction of an older version left short, as the upgrade does.
#include "central/core/maintenance.h"
#include "central/core/sqlfile.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/os.h"
#include "support/systemcalls.h"
#include "support/testkit.h"
#include "tools/serversetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tarn;
using namespace tarn::central;

namespace {

const QString kProbe = QStringLiteral("CREATE TABLE IF NOT EXISTS probe (id INTEGER PRIMARY KEY, batch INTEGER, note TEXT)");

// Worker: program --writer FILE MILLISECONDS; writes batches of 50 rows, each batch in one
// transaction, until the time is up, and prints how many it committed.
int runWriter(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    QElapsedTimer t;
    t.start();
    int batch = 0;
    try {
        while (t.elapsed() < a[3].toInt()) {
            db::WriteTx tx(QStringLiteral("f"), a[2]);
            ++batch;
            for (int i = 0; i < 50; ++i)
                tx.exec(QStringLiteral("INSERT INTO {f}.probe (batch, note) VALUES (?, ?)"), {batch, QString(200, QLatin1Char('x'))});
            tx.commit();
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%d\n", batch);
    return 0;
}

// Worker: program --front-desk FILE STOPFILE; another workstation that saves a row into the file
// and reads it back every 30 ms until STOPFILE exists, each with the system's lock wait; prints
// "ready" after its first save, then at its end the saves made, the longest save and read (ms)
// and the failures.
int runFrontDesk(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    qint64 longestSave = 0, longestRead = 0;
    int saves = 0, failures = 0;
    while (!QFileInfo::exists(a[3])) {
        QElapsedTimer t;
        t.start();
        try {
            db::WriteTx tx(QStringLiteral("f"), a[2]);
            tx.exec(QStringLiteral("INSERT INTO {f}.probe (batch, note) VALUES (-2, 'front desk')"));
            tx.commit();
            longestSave = std::max(longestSave, t.elapsed());
            t.restart();
            db::Connection c = db::Connection::open(a[2], true);
            c.value(QStringLiteral("SELECT count(*) FROM probe WHERE batch = -2"));
            longestRead = std::max(longestRead, t.elapsed());
            if (++saves == 1)
                std::printf("ready\n"), std::fflush(stdout);
        } catch (const db::DbError& e) {
            ++failures;
            std::fprintf(stderr, "%s\n", e.what());
        }
        QThread::msleep(30);
    }
    std::printf("%d %lld %lld %d\n", saves, longestSave, longestRead, failures);
    return 0;
}

// That workstation beside a test: started at once, ended by end().
struct FrontDesk {
    struct Figures {
        int saves = 0;
        qint64 longestSave = 0, longestRead = 0;
        int failures = 0;
    };
    QProcess child;
    QString stopFile;
    FrontDesk(const QString& file, const QTemporaryDir& dir) : stopFile(dir.filePath(QStringLiteral("stop")))
    {
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--front-desk"), file, stopFile});
        child.waitForStarted();
        while (child.state() == QProcess::Running && !child.canReadLine())
            child.waitForReadyRead(100);
        child.readLine();
    }
    Figures end()
    {
        QFile(stopFile).open(QIODevice::WriteOnly);
        if (!test::WaitForEnd(child))
            return {};
        const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
        return f.size() == 4 ? Figures{f[0].toInt(), f[1].toLongLong(), f[2].toLongLong(), f[3].toInt()} : Figures{};
    }
};

// A file made large, with free pages in its middle: a table written, another after it, the
// first dropped (as deletions leave them).
void makeLarge(const QString& path, int freeMb, int keptMb)
{
    db::Connection c = db::Connection::open(path);
    auto fill = [&](const char* table, int mb) {
        c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (x BLOB)").arg(QLatin1String(table)));
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO %2 (x) SELECT randomblob(4000) FROM n")
                   .arg(mb * 256)
                   .arg(QLatin1String(table)));
    };
    fill("freed", freeMb);
    fill("kept", keptMb);
    c.exec(QStringLiteral("DROP TABLE freed"));
}

struct Console {
    Console(const test::Sandbox& sb, const QString& root) : m(paths(sb, root), {}) {}
    static MaintainPaths paths(const test::Sandbox& sb, const QString& root)
    {
        MaintainPaths p;
        p.serverPath = sb.server();
        p.branchDir = sb.server() + QStringLiteral("DataServOff/BRANCH/");
        p.booksDir = p.branchDir + QStringLiteral("Books/");
        p.dummyDir = os::DummyDir();
        p.tarnFileDb = sb.path(test::kTarnFile);
        p.branchCode = QStringLiteral("MAIN");
        p.backupRoot = root;
        return p;
    }
    // compact, backup (to drive D) or the scan (any other name).
    void run(const QString& command)
    {
        if (command == QLatin1String("compact"))
            m.Compact();
        else if (command == QLatin1String("backup"))
            m.Backup(QStringLiteral("D"));
        else
            m.ScanAndRepair();
    }
    Maintainer m;
};

QStringList mdbNames(const QString& dir)
{
    QStringList out;
    for (const QString& f : QDir(dir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (f.toUpper().endsWith(QStringLiteral(".MDB")))
            out << f.left(f.size() - 4);
    return out;
}

// Child: program --compact-killed FILE N compacts FILE and kills itself just before the N-th
// commit of any file ends (a commit ends when SQLite deletes its journal: killed there, the
// commit is rolled back by the next reader). Exits normally when the compaction made fewer
// commits.
int commitsLeft = 0;
sqlite3_syscall_ptr realUnlink = nullptr;

int unlinkOrDie(const char* path)
{
    if (QByteArray(path).endsWith("-journal") && --commitsLeft == 0)
        ::kill(::getpid(), SIGKILL);
    return reinterpret_cast<int (*)(const char*)>(realUnlink)(path);
}

int runKilledCompaction(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    commitsLeft = QByteArray(argv[3]).toInt();
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    realUnlink = vfs->xGetSystemCall(vfs, "unlink");
    vfs->xSetSystemCall(vfs, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&unlinkOrDie));
    // "in steps": as the console compacts a server file too large to be rewritten whole.
    const bool inSteps = argc > 4 && qstrcmp(argv[4], "in steps") == 0;
    if (inSteps)
        sqlfile::SetWholeRewriteLimit(0);
    const QString path = QString::fromLocal8Bit(argv[2]);
    const QString error = inSteps ? sqlfile::CompactInUse(path).error() : sqlfile::Compact(path).error();
    std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? QStringLiteral("compacted") : error));
    return error.isEmpty() ? 0 : 1;
}

// A disk of about 10 MB/s (or as many as given) under the book's files (the book, a
// compaction's copy of it, their journals) for SQLite's reads and writes in this process while it
// lives: what a test machine's disk does in a moment then takes as long as on a slow server share.
class SlowBookDisk {
public:
    explicit SlowBookDisk(int mbPerSecond = 10)
    {
        mbPerSecond_ = mbPerSecond;
        real_[0] = calls_.replace("pread64", &read64);
        real_[1] = calls_.replace("pread", &read);
        real_[2] = calls_.replace("pwrite64", &write64);
        real_[3] = calls_.replace("pwrite", &write);
    }
    SlowBookDisk(const SlowBookDisk&) = delete;
    SlowBookDisk& operator=(const SlowBookDisk&) = delete;

private:
    static inline sqlite3_syscall_ptr real_[4] = {};
    static inline int mbPerSecond_ = 10;

    static void slow(int fd, size_t bytes)
    {
        if (test::FileOf(fd).contains("/Books/book"))
            ::usleep(useconds_t(bytes / size_t(mbPerSecond_)));
    }
    static ssize_t read64(int fd, void* b, size_t n, off64_t at)
    {
        slow(fd, n);
        return reinterpret_cast<ssize_t (*)(int, void*, size_t, off64_t)>(real_[0])(fd, b, n, at);
    }
    static ssize_t read(int fd, void* b, size_t n, off_t at)
    {
        slow(fd, n);
        return reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(real_[1])(fd, b, n, at);
    }
    static ssize_t write64(int fd, const void* b, size_t n, off64_t at)
    {
        slow(fd, n);
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(real_[2])(fd, b, n, at);
    }
    static ssize_t write(int fd, const void* b, size_t n, off_t at)
    {
        slow(fd, n);
        return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(real_[3])(fd, b, n, at);
    }

    test::SystemCalls calls_;
};

// The longest hold of a file of each kind (a compaction's step, a copy's slice…) while it lives.
class Holds {
public:
    Holds()
    {
        sqlfile::WatchHolds([this](const QString&, sqlfile::Hold what, qint64 ms) {
            const std::lock_guard lock(mutex_);
            qint64& longest = longest_[int(what)];
            longest = std::max(longest, ms);
            ++count_[int(what)];
        });
    }
    ~Holds() { sqlfile::WatchHolds({}); }
    Holds(const Holds&) = delete;
    Holds& operator=(const Holds&) = delete;
    qint64 longest(sqlfile::Hold what)
    {
        const std::lock_guard lock(mutex_);
        return longest_[int(what)];
    }
    int count(sqlfile::Hold what)
    {
        const std::lock_guard lock(mutex_);
        return count_[int(what)];
    }

private:
    std::mutex mutex_;
    qint64 longest_[3] = {};
    int count_[3] = {};
};

// A book whose receipts are searched by every road: names in and out of their order, a name
// that found no label between its neighbours (each inserted just before the next, till the
// labels' gaps ran out), and receipts taken out, so that later ones sit after a gap.
QString searchedBook(const test::Sandbox& sb)
{
    db::WriteTx tx(QStringLiteral("b"), sb.path(test::kBook));
    int n = 0;
    auto receipt = [&](const QString& payor) {
        ++n;
        tx.exec(QStringLiteral("INSERT INTO {b}.officialreceipt (orno, payor) VALUES (?, ?)"),
                {QStringLiteral("OR%1").arg(n, 7, 10, QLatin1Char('0')), payor});
        tx.exec(QStringLiteral("INSERT INTO {b}.arvoucher (arno, explanation) VALUES (?, ?)"),
                {QStringLiteral("AR%1").arg(n, 7, 10, QLatin1Char('0')), QStringLiteral("CLINICAL CHARGES of ") + payor});
    };
    for (const char* name : {"REYES, ANA", "DELA CRUZ, JUAN", "MUÑOZ, LIZA", "SANTOS, PEDRO", "ABAD, LEO", "CRUZ, QUINN"})
        for (int i = 0; i < 3; ++i)
            receipt(QString::fromUtf8(name) + QStringLiteral(" - T%1").arg(n, 6, 10, QLatin1Char('0')));
    for (int i = 1; i <= 40; ++i)
        receipt(QStringLiteral("A") + QString(i, QLatin1Char('Z')));
    tx.exec(QStringLiteral("DELETE FROM {b}.officialreceipt WHERE orno IN ('OR0000002', 'OR0000007')"));
    tx.exec(QStringLiteral("DELETE FROM {b}.arvoucher WHERE arno IN ('AR0000002', 'AR0000007')"));
    tx.commit();
    return sb.path(test::kBook);
}

QString triggersOf(db::Connection& c);

// That book, made once for the tests that take copies of it, with its triggers.
struct SearchedBook {
    QTemporaryDir dir;
    QString pristine;
    QString triggers;
    SearchedBook()
    {
        test::Sandbox sb;
        pristine = dir.filePath(QStringLiteral("pristine.mdb"));
        QFile::copy(searchedBook(sb), pristine);
        db::Connection c = db::Connection::open(pristine, true);
        triggers = triggersOf(c);
    }
    // A copy under the name of a book, in a folder of its own.
    QString copy(const QString& folder) const
    {
        QDir(dir.path()).mkpath(folder);
        const QString path = dir.filePath(folder + QStringLiteral("/book.mdb"));
        QFile::remove(path);
        QFile::copy(pristine, path);
        return path;
    }
};

const SearchedBook& TheSearchedBook()
{
    static const SearchedBook book;
    return book;
}

QString triggersOf(db::Connection& c)
{
    return c
        .value(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'trigger' "
                              "ORDER BY name)"))
        .toString();
}

// What a search of the book would get wrong, if anything: FTS5's own check of the text
// indexes against their tables, a search of two letters through the pairs, and a search of the names, each against
// what the stored keys hold; and the triggers that keep them (as the book had them).
QString searchFault(const QString& book, const QString& triggers)
{
    db::Connection c = db::Connection::open(book);
    for (const QString& t : {QStringLiteral("officialreceipt_text"), QStringLiteral("arvoucher_text")}) {
        try {
            c.exec(QStringLiteral("INSERT INTO %1 (%1, rank) VALUES ('integrity-check', 1)").arg(t));
        } catch (const db::DbError& e) {
            return t + QStringLiteral(": ") + e.message;
        }
    }
    const QString viaPairs = c.value(QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM officialreceipt_grams "
                                                    "WHERE officialreceipt_grams MATCH '\"uz\"' ORDER BY rowid)"))
                                 .toString();
    const QString pairsHeld = c.value(QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM officialreceipt "
                                                     "WHERE instr(substr(payorkey, 2), 'uz') > 0 ORDER BY rowid)"))
                                  .toString();
    if (pairsHeld.isEmpty() || viaPairs != pairsHeld)
        return QStringLiteral("pairs find %1 for %2").arg(viaPairs, pairsHeld);
    for (const QString& key : {QStringLiteral("ruz"), QStringLiteral("azzzz")}) {
        QStringList viaNames;
        for (const db::Row& r : c.rows(search::NamesHolding(QStringLiteral("officialreceipt")),
                                       {search::NameMatch(key), key, search::NameMatch(key), key}))
            viaNames << r.text(QStringLiteral("key"));
        viaNames.sort();
        QStringList namesHeld;
        for (const db::Row& r :
             c.rows(QStringLiteral("SELECT DISTINCT payorkey FROM officialreceipt WHERE instr(payorkey, ?) > 0 "
                                   "ORDER BY payorkey"),
                    {key}))
            namesHeld << r.text(QStringLiteral("payorkey"));
        if (namesHeld.isEmpty() || viaNames.mid(0, 30) != namesHeld.mid(0, 30))
            return QStringLiteral("names holding %1: %2 for %3")
                .arg(key, viaNames.join(QLatin1Char('|')), namesHeld.join(QLatin1Char('|')));
    }
    if (const QString now = triggersOf(c); now != triggers)
        return QStringLiteral("triggers %1 for %2").arg(now, triggers);
    return {};
}

// Every row of the receipts with its row id, as a screen holding them would compare them.
QString receiptRows(const QString& book)
{
    db::Connection c = db::Connection::open(book, true);
    return c
        .value(QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT rowid || ' ' || orno || ' ' || payor AS r FROM "
                              "officialreceipt ORDER BY rowid)"))
        .toString();
}
}  // namespace

class TestCentralMaintenance : public QObject {
    Q_OBJECT
private slots:
    void backupDeleteRestore()
    {
        test::Sandbox sb;
        QTemporaryDir drives;
        QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        sb.exec(test::kBook, kProbe);
        sb.exec(test::kBook, QStringLiteral("INSERT INTO probe (batch, note) VALUES (1, 'keep me')"));
        sb.setNow(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 9)));
        Console c(sb, drives.path());

        c.m.Backup(QStringLiteral("d"));
        QVERIFY(!c.m.CommandRunning());
        const QString folder = drives.path() + QStringLiteral("/D/Backup-030426-170509/");
        QCOMPARE(c.m.backupFolderName(), QStringLiteral("Backup-030426-170509"));
        const QString branchDir = sb.server() + QStringLiteral("DataServOff/BRANCH/");
        const QStringList branch = mdbNames(branchDir);
        const QStringList books = mdbNames(branchDir + QStringLiteral("Books"));
        QVERIFY(branch.size() > 3 && books.size() > 3);
        for (const QString& n : branch)
            QVERIFY2(QFileInfo::exists(folder + n + QStringLiteral(".bak")), qPrintable(n));
        for (const QString& n : books)
            QVERIFY2(QFileInfo::exists(folder + QStringLiteral("Books/") + n + QStringLiteral(".bak")), qPrintable(n));
        const QString t = c.m.text();
        QVERIFY(t.contains(QStringLiteral("Initiating backup procedure...\nCreating folder Backup-030426-170509 in your "
                                          "choosen backup Drive D...\nSaving Backup to folder D:\\Backup-030426-170509...\n")));
        QVERIFY(t.contains(QStringLiteral("\nMAIN Branch Backup Report:\nCopied %1 files (0 not copied)...").arg(branch.size())));
        QVERIFY(t.contains(QStringLiteral("\nMAIN Accounting Backup Report:\nCopied %1 files (0 not copied)...").arg(books.size())));
        QVERIFY(t.contains(QStringLiteral("\nbook copied.")));
        QVERIFY(t.endsWith(QStringLiteral("\nkTul> ")));
        // A whole backup keeps no mark of a stopped one.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("BACKUP-NOT-WHOLE.txt")));

        sb.exec(test::kBook, QStringLiteral("DELETE FROM probe"));
        sb.setNow(QDateTime(QDate(2026, 3, 4), QTime(18, 0, 0)));
        c.m.clear();
        c.m.Restore([&] { return folder; });
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT note FROM probe")).toString(), QStringLiteral("keep me"));
        const QString safety = sb.server() + QStringLiteral("Backup-030426-180000/DataServOff/BRANCH/Books/book.mdb");
        QVERIFY(QFileInfo::exists(safety));
        db::Connection s = db::Connection::open(safety, true);
        QCOMPARE(s.value(QStringLiteral("SELECT count(*) FROM probe")).toInt(), 0);
        const QString r = c.m.text();
        QVERIFY(r.contains(QStringLiteral("\nbook.bak restored.")));
        QVERIFY(r.contains(QStringLiteral("\nMAIN Accounting Restore Report:\nCopied %1 files (0 not copied)...").arg(books.size())));
        QVERIFY(r.contains(QStringLiteral("\nMAIN Branch Restore Report:\nCopied %1 files (0 not copied)...").arg(branch.size())));
        QVERIFY(r.contains(QStringLiteral("Creating ") + sb.server() + QStringLiteral("Backup-030426-180000...\n")));
        // The system database is never part of any pass.
        QVERIFY(!r.contains(QStringLiteral("tarnholt")) && !t.contains(QStringLiteral("tarnholt")));
    }

    void damagedBackupIsNeverRestored()
    {
        test::Sandbox sb;
        QTemporaryDir backup;
        sb.exec(test::kBook, kProbe);
        sb.exec(test::kBook, QStringLiteral("INSERT INTO probe (batch, note) VALUES (1, 'live')"));
        QVERIFY(QDir(backup.path()).mkdir(QStringLiteral("Books")));
        // A whole backup but for one damaged file.
        for (const QString& dir : {QStringLiteral("DataServOff/BRANCH/"), QStringLiteral("DataServOff/BRANCH/Books/")})
            for (const QString& n : mdbNames(sb.server() + dir))
                QCOMPARE(sqlfile::Backup(sb.server() + dir + n + QStringLiteral(".mdb"),
                                         backup.path() + (dir.endsWith(QStringLiteral("Books/")) ? QStringLiteral("/Books/") : QStringLiteral("/")) +
                                             n + QStringLiteral(".bak"))
                             .error(),
                         QString());
        QFile bad(backup.path() + QStringLiteral("/Books/book.bak"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray("SQLite format 3") + QByteArray(8000, '\x5a'));
        bad.close();
        Console c(sb, backup.path());
        c.m.Restore([&] { return backup.path(); });
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT note FROM probe")).toString(), QStringLiteral("live"));
        const QString t = c.m.text();
        QVERIFY2(t.contains(QStringLiteral("\n\nbook.bak failed! \n")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("\nMAIN Accounting Restore Report:\nCopied 0 files (1 not copied)...\nFile(s) that not copied: book.bak\n")));
        // One unfit backup refuses the whole restore: the good one is not put in place either.
        QVERIFY(!t.contains(QStringLiteral("\ntarnfile.bak restored.")));
        QVERIFY(t.contains(QStringLiteral("\nMAIN Branch Restore Report:\nCopied 0 files (0 not copied)...")));
    }

    void restoreStopsBeforeAnyChange_data()
    {
        QTest::addColumn<bool>("pickNothing");
        QTest::addColumn<QString>("line");
        QTest::newRow("cancelled picker") << true << "kTul> Initiating restore procedure...\nRestore procedure is cancelled...\n\nkTul> ";
        QTest::newRow("no backup files") << false << "folder, does not contain Accounting or MAIN Branch files...\n\nkTul> ";
    }
    void restoreStopsBeforeAnyChange()
    {
        QFETCH(bool, pickNothing);
        QFETCH(QString, line);
        test::Sandbox sb;
        QTemporaryDir empty;
        Console c(sb, empty.path());
        c.m.PutKTul(QStringLiteral("kTul> "));
        c.m.Restore([&] { return pickNothing ? QString() : empty.path(); });
        QVERIFY2(c.m.text().endsWith(line), qPrintable(c.m.text()));
        QVERIFY(!c.m.CommandRunning());
        QVERIFY(QDir(sb.server()).entryList({QStringLiteral("Backup-*")}, QDir::Dirs).isEmpty());
    }

    void driveAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("makeDrive");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("ending");
        QTest::newRow("empty answer: nothing") << "" << true << 1 << "";
        QTest::newRow("two letters") << "DE" << true << 1 << "Drive DE is invalid.\n\nkTul> ";
        QTest::newRow("drive not shared") << "G" << false << 1
                                          << "does not exist; make it, or mount the drive there (Options\\BackupRoot is %1).\n"
                                             "G:\\Backup-010226-090000 is not accessible.\n\nkTul> ";
        QTest::newRow("second backup in the same second") << "d" << true << 2
                                                           << "\nThe folder Backup-010226-090000 already exists (another backup was started "
                                                              "in the same second); nothing in it was overwritten.\n"
                                                              "D:\\Backup-010226-090000 is not accessible.\n\nkTul> ";
    }
    void driveAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, makeDrive);
        QFETCH(int, runs);
        QFETCH(QString, ending);
        test::Sandbox sb;
        sb.setNow(QDateTime(QDate(2026, 1, 2), QTime(9, 0, 0)));
        QTemporaryDir drives;
        if (makeDrive)
            QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        Console c(sb, drives.path());
        for (int i = 0; i < runs; ++i)
            c.m.Backup(answer);
        ending.replace(QStringLiteral("%1"), QDir::cleanPath(drives.path()));
        if (!makeDrive)
            // The folder the administrator must make or mount is named.
            QVERIFY2(c.m.text().contains(
                         QStringLiteral("\nPath not found: the folder %1/G for drive G ").arg(QDir::cleanPath(drives.path()))),
                     qPrintable(c.m.text()));
        if (ending.isEmpty())
            QVERIFY(c.m.text().isEmpty());
        else
            QVERIFY2(c.m.text().endsWith(ending), qPrintable(c.m.text()));
        QVERIFY(!c.m.CommandRunning());
    }

    void compactShrinksAndKeepsData()
    {
        test::Sandbox sb;
        sb.exec(test::kBook, kProbe);
        {
            db::WriteTx tx(QStringLiteral("b"), sb.path(test::kBook));
            for (int i = 0; i < 5000; ++i)
                tx.exec(QStringLiteral("INSERT INTO {b}.probe (batch, note) VALUES (?, ?)"), {i, QString(300, QLatin1Char('y'))});
            tx.exec(QStringLiteral("INSERT INTO {b}.probe (batch, note) VALUES (-1, 'stays')"));
            tx.exec(QStringLiteral("DELETE FROM {b}.probe WHERE batch >= 0"));
            tx.commit();
        }
        // The receipt after a deleted one keeps its row id, which the text indexes name.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000001', 'ABAD, LEO'), "
                                            "('OR0000002', 'CRUZ, QUINN')"));
        sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE orno = 'OR0000001'"));
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xControls (fileno, lastname) VALUES (1, 'ABAD')"));
        const qint64 before = QFileInfo(sb.path(test::kBook)).size();
        Console c(sb, {});
        c.m.Compact();
        for (const char* index : {"officialreceipt_text", "officialreceipt_grams"})
            QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT group_concat(orno) FROM officialreceipt WHERE rowid IN (SELECT "
                                                          "rowid FROM %1 WHERE %1 MATCH '\"qu\"' OR %1 MATCH '\"quinn\"')")
                                               .arg(QLatin1String(index)))
                         .toString(),
                     QStringLiteral("OR0000002"));
        const qint64 after = QFileInfo(sb.path(test::kBook)).size();
        QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(sqlfile::Check(sb.path(test::kBook)).ok());
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT note FROM probe")).toString(), QStringLiteral("stays"));
        // A result file's clients keep their row ids: its log tells no renumbering, so the result
        // program's copy of them (which keeps their row ids) is not made whole again for nothing.
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT fileno IS NULL AND seq > 1 FROM xcontrolslog ORDER BY seq DESC "
                                                        "LIMIT 1"))
                     .toInt(),
                 0);
        const QString t = c.m.text();
        QVERIFY(t.contains(QStringLiteral("\nbook successfully shrinked/compacted to %1 KB.").arg(KbText(qRound64(after / 1024.0)))));
        QVERIFY(t.contains(QStringLiteral("\nDummy Scan Report:\nFound ")));
        QVERIFY(!t.contains(QStringLiteral("failed!")));
        QCOMPARE(c.m.lastPass().failed, 0);
    }

    // Every row of every table of every file the console compacts stays under its row id, so
    // a record a screen holds (the whole table held here, as a set) is still the same record
    // as shown: a client open in a basket, a physician open for update, a receipt's lines.
    void compactionKeepsEveryRecordAsShown()
    {
        test::Sandbox sb;
        setup::AddDemoData(sb.server());
        Console c(sb, {});
        // Rows taken out before the last ones of every table (in the tables without an index
        // and without an INTEGER PRIMARY KEY too), and one such table of the clinic's own.
        sb.exec(test::kBook, QStringLiteral("CREATE TABLE noted (note TEXT)"));
        sb.exec(test::kBook, QStringLiteral("INSERT INTO noted VALUES ('first'), ('taken out'), ('kept')"));
        // Every table of every file the console compacts, by its file's path.
        std::vector<std::pair<QString, QString>> tables;
        for (const QString& dir : {c.m.paths().branchDir, c.m.paths().booksDir, c.m.paths().dummyDir})
            for (const QString& name : QDir(dir).entryList({QStringLiteral("*.mdb")}, QDir::Files))
                for (const db::Row& r :
                     db::Connection::open(dir + name)
                         .rows(QStringLiteral(
                             "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table' AND wr = 0 "
                             "AND name NOT LIKE 'sqlite%'")))
                    tables.emplace_back(dir + name, r.text(QStringLiteral("name")));
        int gaps = 0;
        for (const auto& [path, table] : tables) {
            db::Connection conn = db::Connection::open(path);
            if (conn.value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt() >= 3) {
                conn.exec(QStringLiteral("DELETE FROM \"%1\" WHERE rowid = (SELECT rowid FROM \"%1\" ORDER BY rowid LIMIT 1 "
                                         "OFFSET 1)")
                              .arg(table));
                ++gaps;
            }
        }
        QVERIFY2(gaps > 10, qPrintable(QString::number(gaps)));
        // Held after every removal (a removal's triggers write other tables).
        std::vector<db::AsShown> held;
        for (const auto& [path, table] : tables) {
            db::Connection conn = db::Connection::open(path);
            QStringList columns;
            for (const db::Row& r : conn.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
                columns << r.text(QStringLiteral("name"));
            held.push_back(db::AsShown::Rows(conn, table, QStringLiteral("1"), {}, columns));
        }
        c.m.Compact();
        QCOMPARE(c.m.lastPass().failed, 0);
        QVERIFY(!c.m.text().contains(QStringLiteral("failed!")));
        for (size_t i = 0; i < tables.size(); ++i) {
            db::Connection conn = db::Connection::open(tables[i].first);
            QVERIFY2(held[i].check(conn) == db::AsShown::State::Same,
                     qPrintable(tables[i].first + QLatin1Char(' ') + tables[i].second));
        }
        // Nothing left beside the files.
        QCOMPARE(QDir(c.m.paths().booksDir).entryList({QStringLiteral("*com.mdb*")}, QDir::Files), QStringList());
    }

    // Compactions while another workstation keeps writing: each compaction either puts its
    // copy in place or leaves the file as it is; no batch written meanwhile is lost or split.
    void compactionWhileAnotherProcessWrites()
    {
        test::Sandbox sb;
        sb.exec(test::kBook, kProbe);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), sb.path(test::kBook), QStringLiteral("3000")});
        QVERIFY(writer.waitForStarted());
        int compacted = 0;
        while (!writer.waitForFinished(10)) {
            const Result<void> done = sqlfile::Compact(sb.path(test::kBook));
            if (done.ok())
                ++compacted;
            else
                QVERIFY2(done.error().contains(QStringLiteral("locked")) ||
                             done.error().contains(QStringLiteral("written at another workstation")),
                         qPrintable(done.error()));
            // The writer deletes none of its rows: keep gaps coming from elsewhere.
            sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE rowid IN (SELECT rowid FROM officialreceipt "
                                                "LIMIT 1)"));
        }
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        const int batches = writer.readAllStandardOutput().trimmed().toInt();
        QVERIFY(batches > 0);
        QVERIFY(compacted > 0);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT count(DISTINCT batch) FROM probe")).toInt(), batches);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT count(*) FROM probe")).toInt(), batches * 50);
        QVERIFY(sqlfile::Check(sb.path(test::kBook)).ok());
    }

    // A compaction killed at any of its commits leaves the file whole and its searches
    // working: the full-text indexes as their tables say, the pairs' and the names' indexes
    // finding what the keys hold, the triggers in place, every receipt under its row id.
    void killedCompactionLeavesWorkingSearches_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten whole") << QString();
        QTest::newRow("in steps") << QStringLiteral("in steps");
    }
    void killedCompactionLeavesWorkingSearches()
    {
        QFETCH(QString, how);
        const SearchedBook& searched = TheSearchedBook();
        const QString triggers = searched.triggers;
        const QString rows = receiptRows(searched.pristine);
        QCOMPARE(searchFault(searched.pristine, triggers), QString());
        QString book;
        int kills = 0;
        const auto compact = [&how](const QString& path) {
            if (how.isEmpty())
                return sqlfile::Compact(path).error();
            sqlfile::SetWholeRewriteLimit(0);
            const QString error = sqlfile::CompactInUse(path).error();
            sqlfile::SetWholeRewriteLimit(8 << 20);
            return error;
        };
        for (int commit = 1; commit < 100; ++commit) {
            book = searched.copy(QStringLiteral("killed"));
            if (!how.isEmpty())
                makeLarge(book, 8, 8);  // free pages before the pages in use, which the steps move down
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--compact-killed"), book, QString::number(commit), how});
            QVERIFY(test::WaitForEnd(child));
            if (child.exitStatus() == QProcess::NormalExit) {
                QCOMPARE(child.exitCode(), 0);
                break;
            }
            ++kills;
            const QString at = QStringLiteral("killed before commit %1 ended: ").arg(commit);
            QVERIFY2(sqlfile::Check(book).ok(), qPrintable(at + sqlfile::Check(book).error()));
            const QString fault = searchFault(book, triggers);
            QVERIFY2(fault.isEmpty(), qPrintable(at + fault));
            QCOMPARE(receiptRows(book), rows);
            // A compaction after the killed one finishes, and leaves no copy behind.
            QCOMPARE(compact(book), QString());
            QCOMPARE(searchFault(book, triggers), QString());
            QVERIFY(!QFileInfo::exists(QFileInfo(book).path() + QStringLiteral("/bookcom.mdb")));
        }
        QVERIFY(kills > 0);
        QCOMPARE(searchFault(book, triggers), QString());
        QCOMPARE(receiptRows(book), rows);
        if (!how.isEmpty())
            QCOMPARE(db::Connection::open(book, true).value(QStringLiteral("PRAGMA freelist_count")).toInt(), 0);
    }

    // A file too large to be rewritten whole while others use it gives its free pages back in
    // steps when it is set up for it (as every new file is), every row under its row id; one
    // that is not set up fails in words and is left as it is, and the pass goes on; one without
    // free pages passes at once.
    void compactionOfAFileInUse_data()
    {
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<bool>("freePages");
        QTest::addColumn<QString>("says");
        QTest::newRow("set up, free pages") << true << true << "\nbook gave back ";
        QTest::newRow("not set up, free pages") << false << true
                                                << "\n\nbook failed! \nNot shrunk: another workstation may be using it, and "
                                                   "this file can only be shrunk by rewriting it whole";
        QTest::newRow("not set up, no free pages") << false << false << "\nbook gave back 0 KB.";
    }
    void compactionOfAFileInUse()
    {
        QFETCH(bool, setUp);
        QFETCH(bool, freePages);
        QFETCH(QString, says);
        test::Sandbox sb;
        sb.exec(test::kBook, kProbe);
        if (!setUp) {
            // As a file made before the server's upgrade is.
            db::Connection book = db::Connection::open(sb.path(test::kBook));
            book.exec(QStringLiteral("PRAGMA auto_vacuum = NONE"));
            book.exec(QStringLiteral("VACUUM"));
            QCOMPARE(book.value(QStringLiteral("PRAGMA auto_vacuum")).toInt(), 0);
        }
        if (freePages)
            makeLarge(sb.path(test::kBook), 2, 2);
        sb.exec(test::kBook, QStringLiteral("INSERT INTO probe (batch, note) VALUES (1, 'first'), (2, 'taken out'), (3, 'kept')"));
        sb.exec(test::kBook, QStringLiteral("DELETE FROM probe WHERE batch = 2"));
        const QString rows = sb.value(test::kBook, QStringLiteral("SELECT group_concat(rowid || note) FROM probe")).toString();
        const QByteArray before = [&] {
            QFile f(sb.path(test::kBook));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        sqlfile::SetWholeRewriteLimit(0);
        Console c(sb, {});
        c.m.Compact();
        sqlfile::SetWholeRewriteLimit(8 << 20);
        const QString t = c.m.text();
        QVERIFY2(t.contains(says), qPrintable(t));
        const int books = int(mdbNames(c.m.paths().booksDir).size());
        QVERIFY(t.contains(QStringLiteral("\nMAIN Accounting Scan Report:\nFound %1 files (%2 passed, %3 failed)...")
                               .arg(books)
                               .arg(setUp || !freePages ? books : books - 1)
                               .arg(setUp || !freePages ? 0 : 1)));
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT group_concat(rowid || note) FROM probe")).toString(), rows);
        QCOMPARE(sqlfile::Check(sb.path(test::kBook)).error(), QString());
        QFile after(sb.path(test::kBook));
        QVERIFY(after.open(QIODevice::ReadOnly));
        if (setUp)
            QVERIFY(after.size() < before.size() - (1 << 20));
        else
            QVERIFY(after.readAll() == before);
    }

    // The copy a killed compaction left beside its file is no database of the folder: no pass
    // lists, checks, copies or asks a backup of it, and the next compaction of its file removes
    // it. A file whose name merely ends so, without its namesake, is one.
    void compactionCopyIsNotListed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("counts");
        // %1: the files of the folder, %2: those passed.
        const QString found = QStringLiteral("\nMAIN Accounting Scan Report:\nFound %1 files (%2");
        QTest::newRow("compact") << "compact" << found;
        QTest::newRow("repair") << "repair" << found;
        QTest::newRow("sizes") << "sizes" << QStringLiteral("\nMAIN Accounting Scan Report:\nFound %1 files (0 need(s)");
        QTest::newRow("backup") << "backup" << QStringLiteral("\nMAIN Accounting Backup Report:\nCopied %1 files (0 not copied)...");
        QTest::newRow("restore") << "restore" << QStringLiteral("\nMAIN Accounting Restore Report:\nCopied %1 files (0 not copied)...");
    }
    void compactionCopyIsNotListed()
    {
        QFETCH(QString, command);
        QFETCH(QString, counts);
        test::Sandbox sb;
        QTemporaryDir drives;
        QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        const QString books = sb.server() + QStringLiteral("DataServOff/BRANCH/Books/");
        QVERIFY(QFile::copy(books + QStringLiteral("logger.mdb"), books + QStringLiteral("telecom.mdb")));
        const int n = int(mdbNames(books).size());
        sb.setNow(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 9)));
        Console c(sb, drives.path());
        if (command == QLatin1String("restore"))
            c.m.Backup(QStringLiteral("D"));
        // What a compaction killed part way leaves.
        QVERIFY(QFile::copy(books + QStringLiteral("book.mdb"), books + QStringLiteral("bookcom.mdb")));
        c.m.clear();
        if (command == QLatin1String("compact"))
            c.m.Compact();
        else if (command == QLatin1String("repair"))
            c.m.ScanAndRepair();
        else if (command == QLatin1String("sizes"))
            c.m.FileSizes();
        else if (command == QLatin1String("backup"))
            c.m.Backup(QStringLiteral("D"));
        else
            c.m.Restore([&] { return drives.path() + QStringLiteral("/D/Backup-030426-170509"); });
        const QString t = c.m.text();
        QVERIFY2(!t.contains(QStringLiteral("bookcom")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("\ntelecom ")) || t.contains(QStringLiteral("\ntelecom.bak ")), qPrintable(t));
        const QString said = counts.contains(QStringLiteral("%2")) ? counts.arg(n).arg(n) : counts.arg(n);
        QVERIFY2(t.contains(said), qPrintable(said + QStringLiteral(" in:\n") + t));
        QVERIFY(!t.contains(QStringLiteral("failed!")));
        QCOMPARE(QFileInfo::exists(books + QStringLiteral("bookcom.mdb")), command != QLatin1String("compact"));
        QVERIFY(QDir(drives.path()).entryList({QStringLiteral("bookcom*")}, QDir::Files).isEmpty());
        if (command == QLatin1String("backup"))
            QVERIFY(!QFileInfo::exists(drives.path() + QStringLiteral("/D/Backup-030426-170509/Books/bookcom.bak")));
    }

    // A file saved into every moment while the backup passes over it (a slow disk, a front desk
    // saving every 30 ms, slices of 100 ms) gives no copy of one moment: the backup says so
    // within a bounded time, holding no save meanwhile, and leaves no copy of it; the next
    // files are copied.
    void backupOfAFileSavedIntoAllTheWhileEndsInWords()
    {
        test::Sandbox sb;
        QTemporaryDir drives;
        QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        sb.exec(test::kBook, kProbe);
        makeLarge(sb.path(test::kBook), 1, 12);
        sb.setNow(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 9)));
        Console c(sb, drives.path());
        // Slices as short whatever the system's lock wait is.
        const test::ShortWait wait(800);
        FrontDesk desk(sb.path(test::kBook), drives);
        {
            const SlowBookDisk slow;
            c.m.Backup(QStringLiteral("D"));
        }
        const FrontDesk::Figures f = desk.end();
        const QString t = c.m.text();
        QVERIFY2(t.contains(QStringLiteral("\n\nbook failed! \nNot copied: another workstation saved into it all the while it "
                                           "was copied")),
                 qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("\nCashier copied.")));
        QVERIFY(!QFileInfo::exists(drives.path() + QStringLiteral("/D/Backup-030426-170509/Books/book.bak")));
        QVERIFY2(f.failures == 0 && f.longestSave < 3000,
                 qPrintable(QStringLiteral("%1 saves, the longest %2 ms, %3 failed").arg(f.saves).arg(f.longestSave).arg(f.failures)));
    }

    // Another workstation saves into the file and reads it all the while the console compacts,
    // backs up or checks a file of many megabytes: no save or read waits for more than a short
    // while, and none fails. (A generous bound: tarnbench console measures the waits.)
    void workstationNotHeldByTheConsole_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("done");
        QTest::addColumn<int>("freeMb");
        QTest::addColumn<int>("keptMb");
        QTest::addColumn<bool>("slowDisk");
        QTest::newRow("compaction") << "compact"
                                    << "\nbook gave back " << 40 << 120 << false;
        // Rewritten whole, the book would hold the saves for seconds on such a disk.
        QTest::newRow("compaction, slow disk") << "compact"
                                               << "\nbook gave back " << 3 << 9 << true;
        QTest::newRow("backup") << "backup"
                                << "\nbook copied." << 40 << 120 << false;
        QTest::newRow("check") << "repair"
                               << "\nbook scanned/repaired." << 40 << 120 << false;
    }
    void workstationNotHeldByTheConsole()
    {
        QFETCH(QString, command);
        QFETCH(QString, done);
        QFETCH(int, freeMb);
        QFETCH(int, keptMb);
        QFETCH(bool, slowDisk);
        test::Sandbox sb;
        QTemporaryDir drives;
        QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        sb.exec(test::kBook, kProbe);
        makeLarge(sb.path(test::kBook), freeMb, keptMb);
        const qint64 before = QFileInfo(sb.path(test::kBook)).size();
        Console c(sb, drives.path());
        FrontDesk desk(sb.path(test::kBook), drives);
        std::optional<SlowBookDisk> slow;
        if (slowDisk)
            slow.emplace();
        QVERIFY(desk.child.state() == QProcess::Running);
        QElapsedTimer t;
        t.start();
        c.run(command);
        const qint64 took = t.elapsed();
        slow.reset();
        QTest::qWait(200);
        const FrontDesk::Figures f = desk.end();
        const QString figures = QStringLiteral("%1 saves in %2 ms, the longest %3 ms, the longest read %4 ms, %5 failed")
                                    .arg(f.saves)
                                    .arg(took)
                                    .arg(f.longestSave)
                                    .arg(f.longestRead)
                                    .arg(f.failures);
        QVERIFY2(f.saves > 2 && f.failures == 0, qPrintable(figures));
        QVERIFY2(f.longestSave < 3000 && f.longestRead < 3000, qPrintable(figures));
        const QString said = c.m.text();
        QVERIFY2(said.contains(done), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("failed!")), qPrintable(said));
        if (command == QLatin1String("compact"))
            QVERIFY(QFileInfo(sb.path(test::kBook)).size() < before - qint64(freeMb - 1) * (1 << 20));
    }

    // On a slow disk no step of a compaction in use holds the file past half a second, even the
    // one after steps that only cut free pages off the file's end, which must move every page;
    // and no slice of a copy outlasts a search's wait (300 ms), even a disk's first read.
    void noHoldOutlastsItsBound_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("mbPerSecond");
        QTest::addColumn<int>("hold");
        QTest::addColumn<qint64>("bound");
        QTest::newRow("compaction") << "compact" << 10 << int(sqlfile::Hold::Step) << qint64(500);
        QTest::newRow("backup") << "backup" << 2 << int(sqlfile::Hold::Slice) << qint64(300);
        QTest::newRow("check") << "repair" << 2 << int(sqlfile::Hold::Slice) << qint64(300);
    }
    void noHoldOutlastsItsBound()
    {
        QFETCH(QString, command);
        QFETCH(int, mbPerSecond);
        QFETCH(int, hold);
        QFETCH(qint64, bound);
        test::Sandbox sb;
        QTemporaryDir drives;
        QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        const QString book = sb.path(test::kBook);
        // 3 MB of free pages in the middle, 6 MB of rows after them, and 6 MB of free pages at the
        // end (the second table freed fills the middle first): the steps that cut the end off
        // cost nothing, the next ones must move the rows.
        makeLarge(book, command == QLatin1String("compact") ? 3 : 0, 6);
        if (command == QLatin1String("compact"))
            makeLarge(book, 9, 0);
        const qint64 before = QFileInfo(book).size();
        sqlfile::SetWholeRewriteLimit(0);
        Console c(sb, drives.path());
        Holds holds;
        {
            const SlowBookDisk slow(mbPerSecond);
            c.run(command);
        }
        sqlfile::SetWholeRewriteLimit(8 << 20);
        const QString said = c.m.text();
        QVERIFY2(!said.contains(QStringLiteral("failed!")), qPrintable(said));
        const auto what = sqlfile::Hold(hold);
        QVERIFY(holds.count(what) > 3);
        QVERIFY2(holds.longest(what) < bound, qPrintable(QStringLiteral("held %1 ms in %2 holds")
                                                              .arg(holds.longest(what))
                                                              .arg(holds.count(what))));
        if (command == QLatin1String("compact"))
            QVERIFY(QFileInfo(book).size() < before - (qint64(8) << 20));
    }

    // The moves a step of a compaction in use plans follow what a moved page costs now, down as
    // well as up, apart from what its commit costs: a disk whose syncs are slow (once, or all the
    // while) is no reason to move fewer pages, dearer pages are, and cheaper ones again make the
    // steps large. A disk is played here: each step holds the file its commit's time (`sync`,
    // `slowSync` at step `slowAt`) and `perMove` for each page it moves (`laterPerMove` from
    // step 20 on); the last steps must plan between `least` and `most` moves.
    void stepsFollowWhatAPageCostsNow_data()
    {
        QTest::addColumn<QList<int>>("sync");  // ms, step by step over again
        QTest::addColumn<double>("perMove");
        QTest::addColumn<double>("laterPerMove");
        QTest::addColumn<int>("slowAt");
        QTest::addColumn<int>("slowSync");
        QTest::addColumn<int>("refusedAt");
        QTest::addColumn<qint64>("least");
        QTest::addColumn<qint64>("most");
        // 120 ms of moves at 0.05 ms a page: 2,400 pages a step.
        QTest::newRow("quiet disk") << QList<int>{3} << 0.05 << 0.05 << -1 << 0 << -1 << qint64(2000) << qint64(2600);
        QTest::newRow("one slow sync at the start") << QList<int>{3} << 0.05 << 0.05 << 1 << 900 << -1 << qint64(2000) << qint64(2600);
        QTest::newRow("one slow sync later") << QList<int>{3} << 0.05 << 0.05 << 12 << 2000 << -1 << qint64(2000) << qint64(2600);
        QTest::newRow("one slow sync, dear pages") << QList<int>{5} << 1.0 << 1.0 << 8 << 1500 << -1 << qint64(90) << qint64(160);
        QTest::newRow("every sync slow") << QList<int>{400} << 0.2 << 0.2 << -1 << 0 << -1 << qint64(450) << qint64(800);
        // Syncs this uneven make a page's cost told from step to step swing: the steps swing
        // with it, around 600 pages, and none holds much past its 120 ms of moves.
        QTest::newRow("syncs slow and uneven") << QList<int>{150, 700, 300, 1100, 250, 500} << 0.2 << 0.2 << -1 << 0 << -1
                                               << qint64(150) << qint64(1500);
        QTest::newRow("pages dearer later") << QList<int>{3} << 0.05 << 2.0 << -1 << 0 << -1 << qint64(45) << qint64(80);
        QTest::newRow("pages cheaper later") << QList<int>{3} << 2.0 << 0.05 << -1 << 0 << -1 << qint64(2000) << qint64(2600);
        QTest::newRow("pages cheaper later, slow syncs") << QList<int>{300} << 2.0 << 0.1 << -1 << 0 << -1 << qint64(1000)
                                                         << qint64(1300);
        QTest::newRow("readers kept the file once") << QList<int>{3} << 0.05 << 0.05 << -1 << 0 << 10 << qint64(2000)
                                                    << qint64(2600);
    }
    void stepsFollowWhatAPageCostsNow()
    {
        QFETCH(QList<int>, sync);
        QFETCH(double, perMove);
        QFETCH(double, laterPerMove);
        QFETCH(int, slowAt);
        QFETCH(int, slowSync);
        QFETCH(int, refusedAt);
        QFETCH(qint64, least);
        QFETCH(qint64, most);
        sqlfile::StepPlan plan;
        QStringList steps;
        for (int i = 0; i < 45; ++i) {
            if (i == refusedAt) {
                plan.refused();
                steps << QStringLiteral("refused");
            }
            const qint64 moved = plan.moves();
            const double page = i < 20 ? perMove : laterPerMove;
            const qint64 ms = qRound64((i == slowAt ? slowSync : sync[i % sync.size()]) + page * double(moved));
            plan.done(moved, ms);
            steps << QStringLiteral("%1 in %2 ms").arg(moved).arg(ms);
            // Past the first steps, no step's moves take much more than 120 ms, whatever the sync.
            if (i >= 25)
                QVERIFY2(page * double(moved) < 300, qPrintable(steps.join(QStringLiteral(", "))));
        }
        for (int i = 0; i < 5; ++i) {
            const qint64 moved = plan.moves();
            QVERIFY2(moved >= least && moved <= most, qPrintable(steps.join(QStringLiteral(", "))));
            plan.done(moved, qRound64(sync[i % sync.size()] + laterPerMove * double(moved)));
            steps << QStringLiteral("%1").arg(moved);
        }
    }

    // Esc while the backup's copy of one moment is being written from the scratch folder to the
    // drive stops that write within a second: the file fails, no part of it stays on the drive,
    // and the backup is marked not whole.
    void escStopsTheWriteToTheDrive()
    {
        test::Sandbox sb;
        QTemporaryDir drives;
        QVERIFY(QDir(drives.path()).mkdir(QStringLiteral("D")));
        const QString book = sb.path(test::kBook);
        makeLarge(book, 0, 96);
        sb.setNow(QDateTime(QDate(2026, 3, 4), QTime(17, 5, 9)));
        const QString folder = drives.path() + QStringLiteral("/D/Backup-030426-170509/");
        const QByteArray target = QFile::encodeName(folder + QStringLiteral("Books/book.bak"));
        Console c(sb, drives.path());
        std::atomic<bool> over{false};
        QElapsedTimer sinceEsc;
        // Esc as soon as the drive's copy of the book has its first bytes (the copy of one
        // moment is made in the scratch folder, and only then written to the drive).
        std::thread esc([&] {
            struct stat st {};
            while (!over) {
                if (::stat(target.constData(), &st) == 0 && st.st_size > 0) {
                    sinceEsc.start();
                    c.m.RequestStop();
                    return;
                }
                QThread::usleep(500);
            }
        });
        c.m.Backup(QStringLiteral("D"));
        const qint64 afterEsc = sinceEsc.isValid() ? sinceEsc.elapsed() : -1;
        over = true;
        esc.join();
        const QString t = c.m.text();
        QVERIFY2(afterEsc >= 0, qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("\n\nbook failed! \nStopped by Esc before it was copied whole.")), qPrintable(t));
        QVERIFY2(afterEsc < 1000, qPrintable(QStringLiteral("the backup ended %1 ms after Esc").arg(afterEsc)));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(target)));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("BACKUP-NOT-WHOLE.txt")));
        QVERIFY(t.contains(QStringLiteral("is not a whole backup (BACKUP-NOT-WHOLE.txt): it cannot be restored.")));
    }

    // What an interrupted compaction of an older version left (an index emptied, its names or
    // their triggers gone) is made whole again by the next compaction and by the upgrade.
    void searchIndexesLeftShortAreMended_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("upgrade");
        const std::vector<std::pair<const char*, const char*>> damages = {
            {"text index emptied", "INSERT INTO officialreceipt_text (officialreceipt_text) VALUES ('delete-all')"},
            {"second text index emptied", "INSERT INTO arvoucher_text (arvoucher_text) VALUES ('delete-all')"},
            {"pairs emptied", "INSERT INTO officialreceipt_grams (officialreceipt_grams) VALUES ('delete-all')"},
            {"names' letters emptied", "INSERT INTO officialreceipt_namegrams (officialreceipt_namegrams) VALUES ('delete-all')"},
            {"names taken out", "DROP TRIGGER officialreceipt_names_new; DROP TRIGGER officialreceipt_names_gone; "
                                "INSERT INTO officialreceipt_namegrams (officialreceipt_namegrams) VALUES ('delete-all'); "
                                "DELETE FROM officialreceipt_names"},
            {"names' triggers dropped", "DROP TRIGGER officialreceipt_names_new; DROP TRIGGER officialreceipt_names_gone"},
        };
        for (const auto& [name, sql] : damages) {
            QTest::addRow("%s, compaction", name) << QString::fromLatin1(sql) << false;
            QTest::addRow("%s, upgrade", name) << QString::fromLatin1(sql) << true;
        }
    }
    void searchIndexesLeftShortAreMended()
    {
        QFETCH(QString, damage);
        QFETCH(bool, upgrade);
        const QString triggers = TheSearchedBook().triggers;
        const QString book = TheSearchedBook().copy(QStringLiteral("mended"));
        {
            db::Connection c = db::Connection::open(book);
            for (const QString& sql : damage.split(QStringLiteral("; ")))
                c.exec(sql);
        }
        QVERIFY(!searchFault(book, triggers).isEmpty());
        const QString rows = receiptRows(book);
        if (upgrade)
            schema::EnsureFile(book, QStringLiteral("book"));  // what the upgrade does to each file
        else
            QCOMPARE(sqlfile::Compact(book).error(), QString());
        QCOMPARE(searchFault(book, triggers), QString());
        QCOMPARE(receiptRows(book), rows);
    }

    void repairFailsOnRandomBytes()
    {
        test::Sandbox sb;
        const QString branchDir = sb.server() + QStringLiteral("DataServOff/BRANCH/");
        QFile bad(branchDir + QStringLiteral("bad.MDB"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        QByteArray noise(64 * 1024, '\0');
        for (char& ch : noise)
            ch = char(QRandomGenerator::global()->bounded(256));
        bad.write(noise);
        bad.close();
        const QByteArray kept = noise;
        const int n = int(mdbNames(branchDir).size());
        Console c(sb, {});
        c.m.ScanAndRepair();
        const QString t = c.m.text();
        QVERIFY2(t.contains(QStringLiteral("\n\nbad failed! \nfile is not a database.\n")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("\nMAIN Branch Scan Report:\nFound %1 files (%2 passed, 1 failed)...\nFailed file(s): bad\n")
                               .arg(n).arg(n - 1)));
        QVERIFY(t.contains(QStringLiteral("\nbook scanned/repaired.")));
        QVERIFY(t.startsWith(QStringLiteral("Initiating Scan and Repair on ")));
        // Never rewritten in place.
        QFile again(branchDir + QStringLiteral("bad.MDB"));
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), kept);
    }

    void fileSizesFlagFromSevenHundredThousandKb_data()
    {
        QTest::addColumn<qint64>("kb");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("699,999 KB passes") << qint64(699999) << false;
        QTest::newRow("700,000 KB is flagged") << qint64(700000) << true;
    }
    void fileSizesFlagFromSevenHundredThousandKb()
    {
        QFETCH(qint64, kb);
        QFETCH(bool, flagged);
        test::Sandbox sb;
        QFile big(sb.server() + QStringLiteral("DataServOff/BRANCH/Books/zbig.mdb"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(kb * 1024));  // sparse: takes no room
        big.close();
        Console c(sb, {});
        c.m.FileSizes();
        const QString t = c.m.text();
        const QString line = QStringLiteral("zbig") + QString(21, QLatin1Char(' ')) +
                             (KbText(kb) + QStringLiteral(" KB.")).rightJustified(15, QLatin1Char(' '));
        QVERIFY2(t.contains(QStringLiteral("\n") + line + QStringLiteral("\n")), qPrintable(t));
        QCOMPARE(line.size(), 40);
        QCOMPARE(t.contains(QStringLiteral("File(s) that need(s) shrinking/compacting: zbig\n")), flagged);
        QVERIFY(t.contains(QStringLiteral("\n Name") + QString(30, QLatin1Char(' ')) + QStringLiteral("Size")));
        QVERIFY(t.contains(QStringLiteral("\n") + QString(26, QLatin1Char(' ')) + QStringLiteral("--------------\n")));
        QVERIFY(t.contains(QStringLiteral("(%1 need(s) shrinking/compacting)...").arg(flagged ? 1 : 0)));
    }

    void openingTellsTheServerState()
    {
        test::Sandbox sb;
        Console c(sb, {});
        QVERIFY(c.m.Opening(QStringLiteral("v1.0")));
        QCOMPARE(c.m.text(), QStringLiteral("\nWelcome to kTul by Vantoro v1.0...\n\nkTul> Checking Server Connection...\n"
                                            "\nSuccess. System is connected to MAIN server.\n\nkTul> "));
        MaintainPaths none = Console::paths(sb, {});
        none.serverPath.clear();
        none.tarnFileDb.clear();
        Maintainer m(none, {});
        QVERIFY(!m.Opening(QStringLiteral("v1.0")));
        QVERIFY(m.text().contains(QStringLiteral("Failed. No server connection detected. Check cables and network configuration.\n")));
        m.FileSizes();
        QVERIFY(m.text().contains(QStringLiteral("\nMAIN Branch Scan Report:\nFound 0 files (0 need(s) shrinking/compacting)...\n")));
        QVERIFY(m.text().endsWith(QStringLiteral("\nMAIN Accounting Scan Report:\nFound 0 files (0 need(s) shrinking/compacting)...\n\nkTul> ")));
    }

    void backupWhileAnotherProcessWrites()
    {
        test::Sandbox sb;
        QTemporaryDir out;
        sb.exec(test::kBook, kProbe);
        QProcess writer;
        writer.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--writer"), sb.path(test::kBook), QStringLiteral("4000")});
        QVERIFY(writer.waitForStarted());
        int copies = 0, withRows = 0;
        QElapsedTimer t;
        t.start();
        while (writer.state() == QProcess::Running && t.elapsed() < 12000) {
            const QString target = out.path() + QStringLiteral("/copy%1.bak").arg(copies++);
            QCOMPARE(sqlfile::Backup(sb.path(test::kBook), target).error(), QString());
            QCOMPARE(sqlfile::Check(target, true).error(), QString());
            db::Connection conn = db::Connection::open(target, true);
            // Every batch is whole: a copy never holds half of a write.
            QCOMPARE(conn.value(QStringLiteral("SELECT count(*) FROM (SELECT batch FROM probe GROUP BY batch HAVING count(*) <> 50)")).toInt(), 0);
            if (conn.value(QStringLiteral("SELECT count(*) FROM probe")).toInt() > 0)
                ++withRows;
            QTest::qWait(20);
        }
        if (writer.state() != QProcess::NotRunning)
            QVERIFY(test::WaitForEnd(writer));
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY2(withRows >= 2, qPrintable(QStringLiteral("%1 copies, %2 with rows").arg(copies).arg(withRows)));
    }
};

int main(int argc, char** argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--writer") == 0)
        return runWriter(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--compact-killed") == 0)
        return runKilledCompaction(argc, argv);
    if (argc >= 4 && qstrcmp(argv[1], "--front-desk") == 0)
        return runFrontDesk(argc, argv);
    QCoreApplication app(argc, argv);
    TestCentralMaintenance t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_central_maintenance.moc"
