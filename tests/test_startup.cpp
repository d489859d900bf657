// The start every program shares: the one-running-copy lock (what a crash, a power cut or a
// renamed computer leaves in it never blocks a start; a live copy does; a lock that cannot
// be made is reported with its reason) and the one server path.
#include "tests/support/testkit.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/startup.h"
#include "platform/db.h"
#include "platform/os.h"
#include "platform/settings.h"
#include "tools/serversetup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace tarn;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT
private slots:
    void leftoverLockFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty (power cut)") << QByteArray();
        QTest::newRow("garbage (full disk)") << QByteArray("\x01\xff\x00zz", 5);
        QTest::newRow("other computer") << QByteArray("4242\nfront-desk-2\n");
        QTest::newRow("dead process here") << (QByteArray("2147483000\n") + os::ComputerName().toUtf8() + '\n');
        QTest::newRow("live pid holding no lock (pid reused)") << (QByteArray::number(qint64(QCoreApplication::applicationPid())) +
                                             "\nCashier\n" + os::ComputerName().toUtf8() + '\n');
    }
    void leftoverLockFiles()
    {
        QFETCH(QByteArray, content);
        test::Sandbox sb;
        writeFile(os::DummyDir() + QStringLiteral("Cashier.lock"), content);
        startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
        QVERIFY2(start.message.isEmpty(), qPrintable(start.message));
        QCOMPARE(int(start.verdict), int(startup::Verdict::Run));
        QFile f(os::DummyDir() + QStringLiteral("Cashier.lock"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readLine().trimmed(), QByteArray::number(qint64(QCoreApplication::applicationPid())));
    }

    void liveCopyRefusedSilently()
    {
        test::Sandbox sb;
        const QString lockPath = os::DummyDir() + QStringLiteral("Morvast.lock");
        {
            startup::Begin first = startup::BeginProgram(QStringLiteral("Morvast"));
            QCOMPARE(int(first.verdict), int(startup::Verdict::Run));
            startup::Begin second = startup::BeginProgram(QStringLiteral("Morvast"));
            QCOMPARE(int(second.verdict), int(startup::Verdict::Quit));
            QVERIFY(second.message.isEmpty());
            // Another program of the same folder has its own lock.
            startup::Begin other = startup::BeginProgram(QStringLiteral("Central"));
            QCOMPARE(int(other.verdict), int(startup::Verdict::Run));
        }
        // The first copy ended: the next start runs.
        QCOMPARE(int(startup::BeginProgram(QStringLiteral("Morvast")).verdict), int(startup::Verdict::Run));

        // A copy in another process, alive while it holds the lock.
        const QString flock = QStandardPaths::findExecutable(QStringLiteral("flock"));
        if (flock.isEmpty())
            QSKIP("no flock(1) to hold a lock from another process");
        QProcess holder;
        holder.start(flock, {QStringLiteral("-o"), lockPath, QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo held; sleep 30")});
        QVERIFY(test::WaitForOutput(holder));
        QCOMPARE(int(startup::BeginProgram(QStringLiteral("Morvast")).verdict), int(startup::Verdict::Quit));
        holder.kill();
        holder.waitForFinished();
        QCOMPARE(int(startup::BeginProgram(QStringLiteral("Morvast")).verdict), int(startup::Verdict::Run));
    }

    void unwritableLockReported()
    {
        test::Sandbox sb;
        // The program folder's Dummy is a file: neither the folder nor the lock can be made.
        QDir(os::DummyDir()).removeRecursively();
        writeFile(os::ProgramDir() + QStringLiteral("/Dummy"), "x");
        startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
        QCOMPARE(int(start.verdict), int(startup::Verdict::Refuse));
        QVERIFY2(start.message.contains(QStringLiteral("Dummy")), qPrintable(start.message));

        // A lock file that cannot be made: the file and the system's reason are named.
        startup::SingleCopy lock(QStringLiteral("/proc/tarn-none/Cashier.lock"));
        QCOMPARE(int(lock.state()), int(startup::SingleCopy::State::Failed));
        QVERIFY2(lock.error().contains(QStringLiteral("/proc/tarn-none/Cashier.lock")), qPrintable(lock.error()));
        QVERIFY2(lock.error().contains(QStringLiteral("No such file")), qPrintable(lock.error()));
    }

    void serverPath_data()
    {
        QTest::addColumn<QString>("recordedAs");  // "" = the folder's own path, "-" = no record
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("mentioned");
        QTest::newRow("same path") << QString() << true << QString();
        QTest::newRow("another mount point") << QStringLiteral("/mnt/clinic-server/") << false
                                             << QStringLiteral("/mnt/clinic-server/");
        QTest::newRow("no record") << QStringLiteral("-") << false << QStringLiteral("tarnsetup serverpath");
    }
    void serverPath()
    {
        QFETCH(QString, recordedAs);
        QFETCH(bool, ok);
        QFETCH(QString, mentioned);
        test::Sandbox sb;
        if (recordedAs == QLatin1String("-"))
            QVERIFY(QFile::remove(startup::RecordedPathFile(sb.server())));
        else if (!recordedAs.isEmpty())
            setup::RecordPath(sb.server(), recordedAs);
        ResetGlobals();
        startup::Begin start = startup::BeginProgram(QStringLiteral("Quayside"));
        QCOMPARE(start.verdict == startup::Verdict::Run, ok);
        QVERIFY2(start.message.contains(mentioned), qPrintable(start.message));
        // Refused before any database file of the server was opened: none has a journal,
        // and the paths of the branch were never built.
        QVERIFY(G().MainDataDb.isEmpty());
    }

    // A live file that is empty, no database or lacks a table every version had reads as a file
    // without rows (a server without users, books without receipts): the start says which file
    // and why, and leaves it as it is; the control module, whose console restores it, says it and
    // runs. The result program's online copy is checked as the server's own files are, by the
    // programs that read it (and the control module); the cashier never opens it.
    void damagedServerFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("damage");  // "empty", "bytes", or the table dropped
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("mends");  // what the message names as putting the file back
        const QString onlineResults = files::Rel(files::Db::OnlineLabRes);
        const QString notADatabase = QStringLiteral(" could not be read: file is not a database");
        const QString console =
            QStringLiteral("Database Maintenance (Ctrl-F7 of System Admin, Central 3) restores them from a backup");
        const QString byHand = QStringLiteral("an administrator puts the file back from a copy of the server folder");
        const QString download = QStringLiteral("the offline service downloads it again from the Online Servers");
        QTest::newRow("system database emptied") << test::kSystem << "empty" << " is empty (0 bytes)" << byHand;
        QTest::newRow("books emptied") << test::kBook << "empty" << " is empty (0 bytes)" << console;
        QTest::newRow("library emptied") << files::Rel(files::Db::Library) << "empty" << " is empty (0 bytes)" << console;
        QTest::newRow("users table missing") << test::kSystem << "xPhilhealth" << " has no table xPhilhealth" << byHand;
        QTest::newRow("receipts table missing") << test::kBook << "officialreceipt" << " has no table officialreceipt"
                                                << console;
        QTest::newRow("books of random bytes") << test::kBook << "bytes" << notADatabase << console;
        QTest::newRow("online results emptied") << onlineResults << "empty" << " is empty (0 bytes)" << download;
        QTest::newRow("online results of random bytes") << onlineResults << "bytes" << notADatabase << download;
        QTest::newRow("online library emptied") << files::Rel(files::Db::OnlineLibrary) << "empty"
                                                << " is empty (0 bytes)" << download;
        QTest::newRow("online results table missing") << onlineResults << "xRecords" << " has no table xRecords"
                                                      << download;
    }
    void damagedServerFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, damage);
        QFETCH(QString, says);
        QFETCH(QString, mends);
        test::Sandbox sb;
        const bool online = file.startsWith(QString::fromLatin1(files::kOnlineDir));
        if (online)
            schema::EnsureOnline(sb.server());  // as the download service leaves it
        if (damage == QLatin1String("empty")) {
            writeFile(sb.path(file), QByteArray());
        } else if (damage == QLatin1String("bytes")) {
            QRandomGenerator random(44);
            QByteArray bytes(8192, '\0');
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            writeFile(sb.path(file), bytes);
        } else {
            sb.exec(file, QStringLiteral("DROP TABLE ") + damage);
        }
        QFile f(sb.path(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        ResetGlobals();
        {
            startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
            if (online) {
                QCOMPARE(int(start.verdict), int(startup::Verdict::Run));
                QVERIFY2(start.message.isEmpty(), qPrintable(start.message));
            } else {
                QCOMPARE(int(start.verdict), int(startup::Verdict::Refuse));
                QVERIFY2(start.message.startsWith(QStringLiteral("Cashier cannot start")), qPrintable(start.message));
                QVERIFY2(start.message.contains(sb.path(file) + says), qPrintable(start.message));
            }
        }
        {
            startup::Begin start = startup::BeginProgram(QStringLiteral("Morvast"), startup::DamagedFiles::Refuse,
                                                         schema::LiveFiles::ServerAndOnline);
            QCOMPARE(int(start.verdict), int(startup::Verdict::Refuse));
            QVERIFY2(start.message.startsWith(QStringLiteral("Morvast cannot start")), qPrintable(start.message));
            QVERIFY2(start.message.contains(sb.path(file) + says), qPrintable(start.message));
            QVERIFY2(start.message.contains(mends), qPrintable(start.message));
        }
        {
            // The console's backup holds the branch's data and books, nothing else: the message
            // names that only for them.
            startup::Begin start =
                startup::BeginProgram(QStringLiteral("Central"), startup::DamagedFiles::Warn, schema::LiveFiles::ServerAndOnline);
            QCOMPARE(int(start.verdict), int(startup::Verdict::Run));
            QVERIFY2(start.message.contains(sb.path(file) + says), qPrintable(start.message));
            QVERIFY2(start.message.contains(mends), qPrintable(start.message));
            QCOMPARE(start.message.contains(QStringLiteral("Database Maintenance (Ctrl-F7 of System Admin, Central 3) restores")),
                     file.startsWith(QString::fromLatin1(files::kBranchDir)));
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void serverSeenThroughALink()
    {
        // A symbolic link resolves to the recorded folder, which is what the database engine
        // writes into its journals: the same path.
        test::Sandbox sb;
        const QString link = sb.root() + QStringLiteral("link");
        QVERIFY(QFile::link(QDir::cleanPath(sb.server()), link));
        QVERIFY(startup::CheckServerPath(link + QLatin1Char('/')).ok);
        // The folder's copy somewhere else is another path.
        QDir().mkpath(sb.root() + QStringLiteral("copy/Tarnholt"));
        QFile::copy(sb.path(test::kSystem), sb.root() + QStringLiteral("copy/") + test::kSystem);
        QFile::copy(startup::RecordedPathFile(sb.server()), startup::RecordedPathFile(sb.root() + QStringLiteral("copy")));
        const startup::PathCheck moved = startup::CheckServerPath(sb.root() + QStringLiteral("copy/"));
        QVERIFY(!moved.ok);
        QVERIFY2(moved.message.contains(startup::CanonicalServerPath(sb.server())), qPrintable(moved.message));
        // No server at all: nothing to protect, the login reports it.
        QVERIFY(startup::CheckServerPath(sb.root() + QStringLiteral("nothing/")).ok);
    }

    void newFilesCarryNoRightsForOthers()
    {
        // The umask of a usual account: without the start-up's own, everything made below
        // would be readable by every account of the computer.
        const mode_t old = ::umask(022);
        const auto restore = qScopeGuard([old] { ::umask(old); });
        test::Sandbox sb;
        startup::Begin start = startup::BeginProgram(QStringLiteral("Cashier"));
        QCOMPARE(int(start.verdict), int(startup::Verdict::Run));

        const QString dir = sb.root() + QStringLiteral("made/");
        QVERIFY(QDir().mkpath(dir));
        // Each file's mode as it is while the file exists (a journal goes with its write).
        QMap<QString, mode_t> modes;
        const auto seen = [&modes](const QString& f) {
            struct stat st {};
            QVERIFY2(::stat(QFile::encodeName(f).constData(), &st) == 0, qPrintable(f));
            modes.insert(QFileInfo(QDir::cleanPath(f)).fileName(), st.st_mode);
        };
        seen(dir);
        {
            // A database, and its rollback journal while a write is open.
            const QString db = dir + QStringLiteral("data.mdb");
            db::Connection c = db::Connection::create(db);
            c.exec(QStringLiteral("CREATE TABLE t (x)"));
            db::WriteTx tx(QStringLiteral("d"), db);
            tx.exec(QStringLiteral("INSERT INTO {d}.t VALUES (1)"));
            seen(db);
            seen(db + QStringLiteral("-journal"));
        }
        {
            // A database in WAL mode: its log and shared-memory file.
            const QString db = dir + QStringLiteral("wal.mdb");
            db::Connection c = db::Connection::create(db);
            c.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            c.exec(QStringLiteral("CREATE TABLE t (x)"));
            seen(db);
            seen(db + QStringLiteral("-wal"));
            seen(db + QStringLiteral("-shm"));
        }
        {
            // A copy made the way the backup and the restore's safety copy make theirs: the
            // engine creating the target file.
            const QString copy = dir + QStringLiteral("copy.bak");
            sqlite3* from = nullptr;
            sqlite3* to = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(dir + QStringLiteral("data.mdb")).constData(), &from,
                                     SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(copy).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                     nullptr), SQLITE_OK);
            sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
            QVERIFY(b);
            QCOMPARE(sqlite3_backup_step(b, -1), SQLITE_DONE);
            sqlite3_backup_finish(b);
            sqlite3_close(to);
            sqlite3_close(from);
            seen(copy);
        }
        {
            QFile plain(dir + QStringLiteral("param.txt"));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            seen(plain.fileName());
        }
        seen(os::DummyDir() + QStringLiteral("Cashier.lock"));
        QCOMPARE(modes.size(), 9);
        for (auto it = modes.cbegin(); it != modes.cend(); ++it)
            QVERIFY2((it.value() & S_IRWXO) == 0, qPrintable(it.key() + QStringLiteral(": mode %1").arg(it.value() & 07777, 0, 8)));
        // The clinic's group writes the databases and their journals, not only reads them.
        for (const char* f : {"data.mdb", "data.mdb-journal", "wal.mdb", "wal.mdb-wal"})
            QVERIFY2((modes.value(QString::fromLatin1(f)) & S_IWGRP) != 0, f);
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
