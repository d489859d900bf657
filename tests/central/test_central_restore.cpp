// The restore as one change and the console's lock waits: an unfit backup among good ones
// refuses the whole restore with nothing changed; a restore stopped at each of its steps, by a
// failure or by killing the process, leaves every file old or every file new as any other
// process sees them; a file another workstation holds ends backup, restore and compaction with
// the failure line within the system's lock wait; Esc stops a command between two files.
#include "central/core/maintenance.h"
#include "central/core/restoreset.h"
#include "central/core/sqlfile.h"
#include "framework/files.h"
#include "framework/startup.h"
#include "platform/db.h"
#include "platform/os.h"
#include "support/testkit.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace tarn;
using namespace tarn::central;

namespace {

// `server` must end with a separator, because every path is built by plain concatenation.
// backupRoot is the folder in which drive letters such as "D" are subfolders.
MaintainPaths pathsOf(const QString& server, const QString& backupRoot)
{
    MaintainPaths p;
    p.serverPath = server;
    p.branchDir = server + QStringLiteral("DataServOff/BRANCH/");
    p.booksDir = p.branchDir + QStringLiteral("Books/");
    p.dummyDir = os::DummyDir();
    p.tarnFileDb = server + test::kTarnFile;
    p.branchCode = QStringLiteral("MAIN");
    p.backupRoot = backupRoot;
    return p;
}

// Lists the branch files and then the accounting files in Books, each group sorted by name, as
// full paths.
QStringList databases(const QString& server)
{
    QStringList out;
    for (const QString& rel : {QStringLiteral("DataServOff/BRANCH/"), QStringLiteral("DataServOff/BRANCH/Books/")})
        for (const QString& f : QDir(server + rel).entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name))
            out << server + rel + f;
    return out;
}

// Every branch and accounting file gets a mark; book.mdb also gets enough rows that the two
// states differ in size. Returns the files.
QStringList markAll(const QString& server, const QString& mark, int bookRows)
{
    // CREATE IF NOT EXISTS lets the fixture mark the same files twice, once before the backup and
    // once after it.
    const QStringList files = databases(server);
    for (const QString& f : files) {
        // Each file is marked in its own transaction under the alias "f", so a file is either
        // fully marked or left as it was.
        db::WriteTx tx(QStringLiteral("f"), f);
        tx.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS {f}.restoremark (v TEXT)"));
        tx.exec(QStringLiteral("DELETE FROM {f}.restoremark"));
        tx.exec(QStringLiteral("INSERT INTO {f}.restoremark VALUES (?)"), {mark});
        // The backup state gets 10 filler rows of 300 characters and the live state gets 2000. The
        // sizes of book.mdb then differ, so a partly written file could not pass as either state.
        if (f.endsWith(QStringLiteral("/book.mdb")))
            for (int i = 0; i < bookRows; ++i)
                tx.exec(QStringLiteral("INSERT INTO {f}.restoremark VALUES (?)"), {QString(300, QLatin1Char('r'))});
        tx.commit();
    }
    return files;
}

// The marks every file holds, read as another process would: opening a file rolls back a
// journal left hot.
QStringList marks(const QStringList& files)
{
    QStringList out;
    for (const QString& f : files) {
        // Each file gets a fresh connection, so any hot journal a killed restore left is dealt
        // with as another process would see it. The first row by rowid is the mark, because it is
        // inserted right after the DELETE.
        db::Connection c = db::Connection::open(f, true);
        out << c.value(QStringLiteral("SELECT v FROM restoremark ORDER BY rowid LIMIT 1")).toString();
    }
    return out;
}

// Every file below the folder, as full paths.
QSet<QString> filesIn(const QString& server, const QString& folder)
{
    QSet<QString> out;
    // Hidden and system files are included, so journals and any other leftovers under the folder
    // are counted too.
    QDirIterator it(server + folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.insert(it.next());
    return out;
}

// A server with a backup taken while every file held "backup", then changed to "live".
struct Fixture {
    test::Sandbox sb;
    // A temporary folder whose subfolders stand for drive letters; "D" is the backup drive.
    QTemporaryDir drives;
    QString backupFolder;
    QStringList files;
    // The backup taken at 2026-02-03 10:00:00 lands in Backup-020326-100000, the name built below.
    // The clock is then moved to 11:00, so anything made later carries a different time in its
    // name.
    Fixture()
    {
        QDir(drives.path()).mkdir(QStringLiteral("D"));
        markAll(sb.server(), QStringLiteral("backup"), 10);
        sb.setNow(QDateTime(QDate(2026, 2, 3), QTime(10, 0, 0)));
        Maintainer m(pathsOf(sb.server(), drives.path()), {});
        m.Backup(QStringLiteral("D"));
        backupFolder = drives.path() + QStringLiteral("/D/Backup-020326-100000/");
        files = markAll(sb.server(), QStringLiteral("live"), 2000);
        sb.setNow(QDateTime(QDate(2026, 2, 3), QTime(11, 0, 0)));
    }
    // The expected result of marks(): one copy of `mark` per file.
    QStringList all(const QString& mark) const { return QStringList(files.size(), mark); }
};

// Worker: program --restore-kill SERVER BACKUPFOLDER STEP ORDINAL: restores and kills itself
// with SIGKILL the ORDINAL-th time the restore reaches STEP.
int runKilledRestore(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // a[2] is the server, a[3] the backup folder, a[4] the step and a[5] the ordinal.
    const int step = a[4].toInt();
    int left = a[5].toInt();
    Maintainer m(pathsOf(a[2], a[3]), {});
    // The hook is called at each step of the restore. Returning true lets the restore go on.
    // SIGKILL ends the process with no cleanup, which is what the parent checks as a crash exit.
    m.setRestoreHooks({[&](RestoreStep s, int) {
        if (int(s) == step && --left == 0)
            ::raise(SIGKILL);
        return true;
    }});
    // The folder chooser returns the backup folder passed on the command line.
    m.Restore([&] { return a[3]; });
    return 3;  // not killed: the step was never reached
}

}  // namespace

class TestCentralRestore : public QObject {
    Q_OBJECT
private slots:
    // "damage" gives an empty reason, so for that row only the failure header for book.bak is
    // checked.
    void unfitBackupRefusesTheWholeRestore_data()
    {
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("reason");
        QTest::newRow("damaged pages") << "damage"
                                       << "";
        QTest::newRow("not a database") << "garbage"
                                        << "file is not a database";
        QTest::newRow("a table of the live file missing") << "table"
                                                          << "the backup lacks the table(s) restoremark of book.mdb";
    }
    // Spoils only book.bak in the backup's Books folder, while every other backup file stays good.
    void unfitBackupRefusesTheWholeRestore()
    {
        QFETCH(QString, spoil);
        QFETCH(QString, reason);
        Fixture fx;
        const QString bad = fx.backupFolder + QStringLiteral("Books/book.bak");
        if (spoil == QLatin1String("table")) {
            // Removes a table the live book.mdb has, so the backup no longer matches the live
            // file's tables.
            db::Connection c = db::Connection::open(bad);
            c.exec(QStringLiteral("DROP TABLE restoremark"));
        } else {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::ReadWrite));
            if (spoil == QLatin1String("garbage")) {
                // The file is cut to nothing and refilled with 9000 bytes, so it lacks any
                // database header.
                QVERIFY(f.resize(0));
                f.write(QByteArray(9000, 'z'));
            } else {
                // Keep the header, wreck the pages behind it.
                f.seek(4096);
                f.write(QByteArray(4 * 4096, '\x5a'));
            }
        }
        // The live book.mdb is read byte for byte before the restore, to prove afterwards that not
        // a single byte changed.
        const QByteArray liveBook = [&] {
            QFile f(fx.sb.path(test::kBook));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        Maintainer m(pathsOf(fx.sb.server(), fx.drives.path()), {});
        m.Restore([&] { return fx.backupFolder; });
        // One unfit file keeps every file live, the branch files included, although only an
        // accounting file was bad.
        QCOMPARE(marks(fx.files), fx.all(QStringLiteral("live")));
        QFile after(fx.sb.path(test::kBook));
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() == liveBook);
        const QString t = m.text();
        // The report names the bad file, gives zero copied, says no database changed, never says "
        // restored." and ends with the same closing text as every command here.
        QVERIFY2(t.contains(QStringLiteral("\n\nbook.bak failed! \n") + reason), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral(
            "\nMAIN Accounting Restore Report:\nCopied 0 files (1 not copied)...\nFile(s) that not copied: book.bak\n")));
        QVERIFY(t.contains(QStringLiteral("\nMAIN Branch Restore Report:\nCopied 0 files (0 not copied)...")));
        QVERIFY(t.contains(QStringLiteral("no database was changed.")));
        QVERIFY(!t.contains(QStringLiteral(" restored.")));
        QVERIFY(t.endsWith(QStringLiteral("\nkTul> ")));
        // Not even the safety folder was made.
        QVERIFY(QDir(fx.sb.server()).entryList({QStringLiteral("Backup-*")}, QDir::Dirs).isEmpty());
        // Neither a journal nor a safety folder is left behind, so the refusal came before any
        // write.
        QVERIFY(test::JournalsUnder(fx.sb.server()).isEmpty());
    }

    void notWholeBackupRefusesTheWholeRestore_data()
    {
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("line");
        QTest::newRow("the branch files alone, no Books folder")
            << "Books" << "Restore procedure is cancelled... the backup is not whole, it lacks Books/";
        QTest::newRow("one branch file missing")
            << "maindata.bak" << "Restore procedure is cancelled... the backup is not whole, it lacks maindata.bak: no database was changed.\n";
        QTest::newRow("a backup stopped by Esc")
            << "esc" << " folder, holds a backup that was stopped before every file was copied (BACKUP-NOT-WHOLE.txt): no database was changed.\n";
    }
    // A restore is refused when its backup is not whole. Three cases are tried: the Books folder
    // is gone, one branch file is missing, or the backup carries the marker an Esc-stopped backup
    // leaves.
    void notWholeBackupRefusesTheWholeRestore()
    {
        QFETCH(QString, cut);
        QFETCH(QString, line);
        Fixture fx;
        QString folder = fx.backupFolder;
        if (cut == QLatin1String("esc")) {
            // The progress callback needs the Maintainer it is given to. The pointer is filled in
            // after construction and used only once a piece arrives.
            Maintainer* engine = nullptr;
            Maintainer b(pathsOf(fx.sb.server(), fx.drives.path()), [&](const QString& piece) {
                if (piece.endsWith(QStringLiteral(" copied.")))
                    engine->RequestStop();
            });
            engine = &b;
            // The second backup runs at 10:30, so its folder Backup-020326-103000 does not clash
            // with the fixture's 10:00 backup. It stops after its first copied file.
            fx.sb.setNow(QDateTime(QDate(2026, 2, 3), QTime(10, 30, 0)));
            b.Backup(QStringLiteral("D"));
            folder = fx.drives.path() + QStringLiteral("/D/Backup-020326-103000/");
            QVERIFY2(b.text().contains(QStringLiteral("\nD:\\Backup-020326-103000 is not a whole backup (BACKUP-NOT-WHOLE.txt): "
                                                      "it cannot be restored.\n")),
                     qPrintable(b.text()));
            // The clock goes back to 11:00 for the restore that follows, as in the fixture.
            fx.sb.setNow(QDateTime(QDate(2026, 2, 3), QTime(11, 0, 0)));
        } else if (QFileInfo(folder + cut).isDir()) {
            QVERIFY(QDir(folder + cut).removeRecursively());
        } else {
            QVERIFY(QFile::remove(folder + cut));
        }
        Maintainer m(pathsOf(fx.sb.server(), fx.drives.path()), {});
        m.Restore([&] { return folder; });
        const QString t = m.text();
        QVERIFY2(t.contains(line), qPrintable(t));
        // Without the Books folder, the report also names Books/book.bak as the file not found in
        // the backup folder.
        if (cut == QLatin1String("Books"))
            QVERIFY2(t.contains(QStringLiteral("Books/book.bak")) && t.contains(QStringLiteral("\n\nbook.bak failed! \nNot in the backup folder")),
                     qPrintable(t));
        QCOMPARE(marks(fx.files), fx.all(QStringLiteral("live")));
        QVERIFY(!t.contains(QStringLiteral(" restored.")));
        QVERIFY(t.endsWith(QStringLiteral("\nkTul> ")));
        QVERIFY(QDir(fx.sb.server()).entryList({QStringLiteral("Backup-*")}, QDir::Dirs).isEmpty());
        QVERIFY(test::JournalsUnder(fx.sb.server()).isEmpty());
    }

    // The steps run in this order: Locked, SafetyCopied, Journalled, Armed, Written, Committed. A
    // stop before Committed must leave every file live; a stop at Committed must leave every file
    // holding the backup. The ordinal picks which occurrence of a step triggers, here the tenth
    // write.
    void restoreStoppedAtEachStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("files locked") << int(RestoreStep::Locked) << 1 << "live";
        QTest::newRow("safety copies made") << int(RestoreStep::SafetyCopied) << 1 << "live";
        QTest::newRow("journals written") << int(RestoreStep::Journalled) << 1 << "live";
        QTest::newRow("super-journal written") << int(RestoreStep::Armed) << 1 << "live";
        QTest::newRow("first file written") << int(RestoreStep::Written) << 1 << "live";
        QTest::newRow("tenth file written") << int(RestoreStep::Written) << 10 << "live";
        QTest::newRow("committed") << int(RestoreStep::Committed) << 1 << "backup";
    }
    // The same step is tried twice: first as a failure the restore itself handles, then as a
    // SIGKILL of a separate process.
    void restoreStoppedAtEachStep()
    {
        QFETCH(int, step);
        QFETCH(int, ordinal);
        QFETCH(QString, expected);
        // A failure at the step: the restore undoes itself and says so.
        {
            Fixture fx;
            int left = ordinal;
            Maintainer m(pathsOf(fx.sb.server(), fx.drives.path()), {});
            // Only occurrences of the chosen step count down `left`. At zero the hook returns
            // false, which the restore treats as a failure at that point.
            m.setRestoreHooks({[&](RestoreStep s, int) { return !(int(s) == step && --left == 0); }});
            m.Restore([&] { return fx.backupFolder; });
            QCOMPARE(marks(fx.files), fx.all(expected));
            for (const QString& f : fx.files)
                QCOMPARE(sqlfile::Check(f).error(), QString());
            if (expected == QLatin1String("live"))
                QVERIFY2(m.text().contains(QStringLiteral("no database was changed.")), qPrintable(m.text()));
            // Journals may remain only when the stop came at the commit.
            QVERIFY2(test::JournalsUnder(fx.sb.server()).isEmpty() || expected == QLatin1String("backup"),
                     qPrintable(test::JournalsUnder(fx.sb.server()).join(QLatin1Char(' '))));
        }
        // The process killed at the step: every other process sees one state.
        {
            Fixture fx;
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore-kill"), fx.sb.server(), fx.backupFolder,
                                                              QString::number(step), QString::number(ordinal)});
            QVERIFY(p.waitForFinished(60000));
            // A crash exit proves the kill happened. If the step were never reached, the worker
            // would return 3 with a normal exit.
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
            QCOMPARE(marks(fx.files), fx.all(expected));
            for (const QString& f : fx.files)
                QCOMPARE(sqlfile::Check(f).error(), QString());
            // The safety copies hold the live files as they were.
            if (step >= int(RestoreStep::SafetyCopied)) {
                const QStringList made = QDir(fx.sb.server()).entryList({QStringLiteral("Backup-*")}, QDir::Dirs);
                QCOMPARE(made.size(), 1);
                // The safety folder mirrors the server's layout, so book.mdb inside it sits at the
                // same relative path.
                const QString safety = fx.sb.server() + made.first() + QStringLiteral("/DataServOff/BRANCH/Books/book.mdb");
                QCOMPARE(marks({safety}), QStringList{QStringLiteral("live")});
            }
        }
    }

    void restoreKilledWithALiveFileMissing_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("ordinal");  // 0: every file (the last one written)
        QTest::addColumn<QString>("expected");
        QTest::newRow("files locked") << int(RestoreStep::Locked) << 1 << "live";
        QTest::newRow("journals written") << int(RestoreStep::Journalled) << 1 << "live";
        QTest::newRow("super-journal written") << int(RestoreStep::Armed) << 1 << "live";
        QTest::newRow("every file written") << int(RestoreStep::Written) << 0 << "live";
        QTest::newRow("committed") << int(RestoreStep::Committed) << 1 << "backup";
    }
    // Each step is tried twice, once stopped by the hook and once killed, with the misc database
    // missing from the live side.
    void restoreKilledWithALiveFileMissing()
    {
        // The backup of a file the branch has lost restores it. A restore that never commits,
        // stopped by a failure or killed, leaves the live state as it was: the lost file missing
        // again (made empty it would stop every program's start), and every program starts.
        QFETCH(int, step);
        QFETCH(int, ordinal);
        QFETCH(QString, expected);
        for (const bool killed : {false, true}) {
            Fixture fx;
            // The lost file is taken out of fx.files, so marks() skips it, and is deleted from
            // disk, while its backup copy stays.
            const QString lost = fx.sb.path(files::Rel(files::Db::Misc));
            QVERIFY(fx.files.removeAll(lost) == 1);
            QVERIFY(QFile::remove(lost));
            // A snapshot of the branch folders before the restore, which the leftover check below
            // compares against.
            const QSet<QString> before = filesIn(fx.sb.server(), QStringLiteral("DataServOff"));
            // Ordinal 0 means the last write. The restore writes every file in fx.files plus the
            // lost one, so with 12 files left `at` is 13, the write of the lost file included.
            const int at = ordinal > 0 ? ordinal : int(fx.files.size()) + 1;
            if (killed) {
                QProcess p;
                p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--restore-kill"), fx.sb.server(),
                                                                  fx.backupFolder, QString::number(step), QString::number(at)});
                QVERIFY(p.waitForFinished(60000));
                QCOMPARE(p.exitStatus(), QProcess::CrashExit);
                // Made as every database file is: its group writes it.
                struct stat st {};
                // After the kill, the lost file exists again and carries mode 0660.
                QCOMPARE(::stat(QFile::encodeName(lost).constData(), &st), 0);
                QCOMPARE(st.st_mode & 0777, mode_t(0660));
                // A program's start clears what the killed restore left.
                QVERIFY(startup::ClearLeftWrites(fx.sb.server()) > 0);
            } else {
                int left = at;
                Maintainer m(pathsOf(fx.sb.server(), fx.drives.path()), {});
                m.setRestoreHooks({[&](RestoreStep s, int) { return !(int(s) == step && --left == 0); }});
                m.Restore([&] { return fx.backupFolder; });
            }
            const QString how = killed ? QStringLiteral("killed") : QStringLiteral("stopped");
            // In every case the surviving files must all hold one state, never a mix.
            QCOMPARE(marks(fx.files), fx.all(expected));
            // Only a committed restore brings the lost file back, holding the backup mark.
            if (expected == QLatin1String("backup"))
                QCOMPARE(marks({lost}), QStringList{expected});
            // Nothing else is left in the branch's folders: the lost file is missing again
            // (or restored), and no journal or other leftover of the restore stays. A restore
            // stopped at its commit by the test leaves its spent leftovers to the next start.
            if (killed || expected == QLatin1String("live")) {
                QSet<QString> want = before;
                if (expected == QLatin1String("backup"))
                    want << lost;
                QCOMPARE(filesIn(fx.sb.server(), QStringLiteral("DataServOff")), want);
            }
            // Every program starts on the folder, the control module without a warning.
            const struct {
                const char* program;
                startup::DamagedFiles damaged;
            } programs[] = {{"Cashier", startup::DamagedFiles::Refuse},
                            {"Morvast", startup::DamagedFiles::Refuse},
                            {"Central", startup::DamagedFiles::Warn}};
            for (const auto& program : programs) {
                const startup::Begin start = startup::BeginProgram(QString::fromLatin1(program.program), program.damaged,
                                                                   schema::LiveFiles::ServerAndOnline);
                QVERIFY2(
                    start.verdict == startup::Verdict::Run && start.message.isEmpty(),
                    qPrintable(how + QLatin1Char(' ') + QLatin1String(program.program) + QStringLiteral(": ") + start.message));
            }
        }
    }

    void restoreKilledOnANonAsciiPath_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("super-journal written") << int(RestoreStep::Armed) << "live";
        QTest::newRow("committed") << int(RestoreStep::Committed) << "backup";
    }
    // The restore is killed just after the super-journal is written, and just after the commit, on
    // a server folder whose name has non-ASCII characters.
    void restoreKilledOnANonAsciiPath()
    {
        // The journals name the super-journal by a path with bytes above 127: SQLite must read
        // the name back, or a file would roll back after the commit.
        QFETCH(int, step);
        QFETCH(QString, expected);
        Fixture fx;
        // The name mixes accented Latin and CJK characters, so its UTF-8 bytes run above 127. The
        // sandbox's server folder is renamed to it.
        const QString server = fx.sb.root() + QStringLiteral("Clínica Señora 診療所/");
        QVERIFY(QDir().rename(QDir::cleanPath(fx.sb.server()), QDir::cleanPath(server)));
        QStringList files;
        // The file list is rebuilt under the renamed folder by swapping its prefix.
        for (const QString& f : fx.files)
            files << server + f.mid(fx.sb.server().size());
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--restore-kill"), server, fx.backupFolder, QString::number(step), QStringLiteral("1")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QCOMPARE(marks(files), QStringList(files.size(), expected));
        // In both cases no journal may remain in the renamed folder.
        QCOMPARE(test::JournalsUnder(server), QStringList());
    }

    void superJournalPathLongerThanSqliteReadsRefused()
    {
        Fixture fx;
        // A folder whose file SQLite opens, but whose super-journal's name (11 bytes longer)
        // it would not read from a journal.
        QString dir = QDir::cleanPath(fx.sb.root());
        // mxPathname is the longest path, in bytes, the default SQLite VFS accepts.
        const int longest = sqlite3_vfs_find(nullptr)->mxPathname;
        // Adds 199-byte folders until the path is within about 220 bytes of the limit, so no
        // single folder name grows long.
        while (QFile::encodeName(dir).size() + 200 < longest - 20)
            dir += QLatin1Char('/') + QString(199, QLatin1Char('d'));
        // The last folder brings the path to longest - 15 bytes. Adding "/book.mdb" (9 bytes) puts
        // the live file at longest - 6, which is accepted. A name 11 bytes longer is longest + 5,
        // which the next two checks confirm.
        dir += QLatin1Char('/') + QString(longest - 6 - int(QFile::encodeName(dir).size()) - 10, QLatin1Char('e'));
        QVERIFY(QDir().mkpath(dir));
        const QString live = dir + QStringLiteral("/book.mdb");
        QVERIFY(QFile::copy(fx.sb.path(test::kBook), live));
        QVERIFY(QFile::encodeName(live).size() <= longest);
        QVERIFY(QFile::encodeName(live).size() + 11 > longest);
        const QByteArray before = [&] {
            QFile f(live);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        // RestoreAll is called directly with a single pairing of backup file and live file. It
        // must refuse up front, naming the limit, rather than write a journal whose super-journal
        // name would later be unreadable.
        const RestoreOutcome out = RestoreAll({{fx.backupFolder + QStringLiteral("Books/book.bak"), live, {}}});
        QVERIFY(!out.restored);
        QVERIFY2(out.error.contains(QStringLiteral("SQLite reads at most %1").arg(longest)), qPrintable(out.error));
        QFile after(live);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The live file is unchanged byte for byte, and no journal is left anywhere under the
        // root.
        QVERIFY(after.readAll() == before);
        QCOMPARE(test::JournalsUnder(fx.sb.root()), QStringList());
    }

    // The lock wait is shortened to 400 ms, so each failure line reports "waited 0.4 s". Backup
    // fails only when another connection holds the file EXCLUSIVE, while restore fails under both
    // IMMEDIATE and EXCLUSIVE. Compact fails under IMMEDIATE with the plain locked text.
    void lockHeldElsewhereEndsWithinTheLockWait_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("line");
        // Each says how long it waited.
        const QString locked = QStringLiteral("database is locked: another workstation holds the file (waited 0.4 s).\n");
        QTest::newRow("backup, file written") << "backup"
                                              << "BEGIN EXCLUSIVE"
                                              << "\n\nmaindata failed! \n" + locked;
        QTest::newRow("restore, write open") << "restore"
                                             << "BEGIN IMMEDIATE"
                                             << "\n\nmaindata.bak failed! \nmaindata.mdb: " + locked;
        QTest::newRow("restore, file written") << "restore"
                                               << "BEGIN EXCLUSIVE"
                                               << "\n\nmaindata.bak failed! \nmaindata.mdb: " + locked;
        QTest::newRow("compact, write open") << "compact"
                                             << "BEGIN IMMEDIATE"
                                             << "\n\nmaindata failed! \ndatabase is locked";
    }
    void lockHeldElsewhereEndsWithinTheLockWait()
    {
        QFETCH(QString, command);
        QFETCH(QString, hold);
        QFETCH(QString, line);
        Fixture fx;
        // test::ShortWait(400) sets the 400 ms lock wait that the "waited 0.4 s" lines and the
        // time bound below depend on.
        const test::ShortWait wait(400);
        db::Connection other = db::Connection::open(fx.sb.path(test::kMainData));
        other.exec(hold);
        // The insert makes the other connection's open transaction actually write, so it keeps
        // holding maindata.mdb while the command runs.
        other.exec(QStringLiteral("INSERT INTO restoremark VALUES ('elsewhere')"));
        Maintainer m(pathsOf(fx.sb.server(), fx.drives.path()), {});
        // At 12:00 the backup folder is named Backup-020326-120000, the name checked further down.
        fx.sb.setNow(QDateTime(QDate(2026, 2, 3), QTime(12, 0, 0)));
        QElapsedTimer t;
        t.start();
        if (command == QLatin1String("backup"))
            m.Backup(QStringLiteral("D"));
        else if (command == QLatin1String("restore"))
            m.Restore([&] { return fx.backupFolder; });
        else
            m.Compact();
        const qint64 took = t.elapsed();
        const QString text = m.text();
        QVERIFY2(text.contains(line), qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral("\nkTul> ")));
        // One wait for the held file, not one without end (the rest is the work itself).
        QVERIFY2(took < 400 + 8000, qPrintable(QString::number(took)));
        // Releases the other connection's transaction and its write before the files are
        // inspected.
        other.exec(QStringLiteral("ROLLBACK"));
        if (command == QLatin1String("backup")) {
            // A backup goes on past the locked file: Books/book.bak was still written, while
            // maindata.bak was not.
            QVERIFY(QFileInfo::exists(fx.drives.path() + QStringLiteral("/D/Backup-020326-120000/Books/book.bak")));
            QVERIFY(!QFileInfo::exists(fx.drives.path() + QStringLiteral("/D/Backup-020326-120000/maindata.bak")));
        }
        // A restore that met the lock left every file live.
        if (command == QLatin1String("restore"))
            QCOMPARE(marks(fx.files), fx.all(QStringLiteral("live")));
    }

    // Esc is simulated by asking for a stop when the first file's " copied." line arrives.
    void escStopsBetweenFiles()
    {
        Fixture fx;
        Maintainer* engine = nullptr;
        QString first;
        Maintainer m(pathsOf(fx.sb.server(), fx.drives.path()), [&](const QString& piece) {
            if (first.isEmpty() && piece.endsWith(QStringLiteral(" copied."))) {
                // Keeps the file name: the first character and the trailing " copied." (8
                // characters) are dropped. A 17-character piece ending in " copied." gives the 8
                // characters after its first one.
                first = piece.mid(1, piece.size() - 9);
                engine->RequestStop();
            }
        });
        engine = &m;
        fx.sb.setNow(QDateTime(QDate(2026, 2, 3), QTime(12, 0, 0)));
        m.Backup(QStringLiteral("D"));
        const QString folder = fx.drives.path() + QStringLiteral("/D/Backup-020326-120000/");
        // The file under way was finished; none after it was begun.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files), QStringList{first + QStringLiteral(".bak")});
        QCOMPARE(sqlfile::Check(folder + first + QStringLiteral(".bak"), true).error(), QString());
        // The Books folder is empty, so the accounting files were never begun.
        QVERIFY(QDir(folder + QStringLiteral("Books")).entryList(QDir::Files).isEmpty());
        const QString t = m.text();
        // The count is of the files found, as in every pass; the folder says it is not whole.
        const int found = int(QDir(fx.sb.server() + QStringLiteral("DataServOff/BRANCH/")).entryList({QStringLiteral("*.mdb")}, QDir::Files).size());
        QVERIFY2(t.contains(QStringLiteral("\nMAIN Branch Backup Report:\nCopied %1 files (0 not copied)...").arg(found)), qPrintable(t));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("BACKUP-NOT-WHOLE.txt")));
        QVERIFY(t.contains(QStringLiteral("Stopped by Esc: the remaining files were not touched.")));
        QVERIFY(!t.contains(QStringLiteral("Accounting Backup Report")));
        QVERIFY(t.endsWith(QStringLiteral("\nkTul> ")));
        // CommandRunning is false once Backup has returned.
        QVERIFY(!m.CommandRunning());
    }
};

int main(int argc, char** argv)
{
    // The worker needs five arguments after the program name, so anything shorter runs the tests.
    if (argc >= 6 && qstrcmp(argv[1], "--restore-kill") == 0)
        return runKilledRestore(argc, argv);
    QCoreApplication app(argc, argv);
    TestCentralRestore t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_central_restore.moc"
