// Crash recovery of the database layer: a writer killed mid-write leaves journals that every
// later read rolls back at once; a refused write names the file that refused and SQLite's own
// reason (locked, read-only, full) and leaves no journal behind.
#include "tests/support/testkit.h"

#include "platform/journalformat.h"
#include "platform/leftjournals.h"

#include "framework/credentials.h"
#include "framework/globals.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtTest>
#include <sqlite3.h>
#include <sys/mount.h>

using namespace tarn;
using namespace tarn::test;

namespace {

// Enough rows that the killed writer's small cache spills pages into the file itself.
QString fill(const QString& alias, const QString& table, const QString& column)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                          "INSERT INTO {%1}.%2 (%3) SELECT 'FILLER ' || i || ' ' || hex(randomblob(40)) FROM n")
        .arg(alias, table, column);
}

void makeFile(const QString& path)
{
    db::Connection c = db::Connection::create(path);
    c.exec(QStringLiteral("CREATE TABLE t (x TEXT)"));
    c.exec(QStringLiteral("INSERT INTO t (x) VALUES ('kept')"));
}

// A small file system of its own (root only): a full disk or a read-only folder for real.
class Mount {
public:
    Mount(const QString& dir, const QByteArray& options) : dir_(dir)
    {
        QDir().mkpath(dir);
        ok_ = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~Mount()
    {
        if (ok_)
            ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
    }
    bool ok() const { return ok_; }
    bool remountReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(dir_).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QString dir_;
    bool ok_ = false;
};

}  // namespace

class DbRecoveryTest : public QObject {
    Q_OBJECT
private slots:
    void loginWithHotSystemDatabase()
    {
        Sandbox sb;
        const qint64 users = sb.value(kSystem, QStringLiteral("SELECT count(*) FROM xPersonnel")).toLongLong();
        QVERIFY(KillWriterMidWrite({{sb.path(kSystem), fill("f1", "xPersonnel", "description")},
                                    {sb.path(kSystem), QStringLiteral("UPDATE {f1}.xPhilhealth SET roomcode = 'torn'")}}));
        QVERIFY(!JournalsUnder(sb.server()).isEmpty());
        // The cashier never writes the system database: its login read rolls the journal back.
        const LoginResult r = CheckLogin(G().SystemDb, Sandbox::adminName(), Sandbox::adminPassword());
        QCOMPARE(int(r.status), int(LoginResult::Ok));
        QVERIFY(JournalsUnder(sb.server()).isEmpty());
        QCOMPARE(sb.value(kSystem, QStringLiteral("SELECT count(*) FROM xPersonnel")).toLongLong(), users);
    }

    void hotJournalsOfAWriteOverTwoFiles()
    {
        Sandbox sb;
        sb.exec(kBook, QStringLiteral("INSERT INTO officialreceipt (orno, payor, explanation) VALUES ('OR0000007', 'CRUZ, ANA', 'LABORATORY')"));
        QVERIFY(KillWriterMidWrite(
            {{sb.path(kBook), fill("f1", "officialreceipt", "payor")},
             {sb.path(kBook), QStringLiteral("UPDATE {f1}.officialreceipt SET explanation = 'torn' WHERE orno = 'OR0000007'")},
             {sb.path(kCashierLedger), fill("f2", "ledger", "ref")}}));
        QVERIFY(!JournalsUnder(sb.server()).isEmpty());
        // What a screen reads: the receipt as it was, from a read-only open.
        {
            db::Connection c = db::Connection::open(sb.path(kBook), true);
            QCOMPARE(c.value(QStringLiteral("SELECT explanation FROM officialreceipt WHERE orno = 'OR0000007'")).toString(),
                     QStringLiteral("LABORATORY"));
            QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM officialreceipt")).toInt(), 1);
            QCOMPARE(c.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        {
            db::Connection c = db::Connection::open(sb.path(kCashierLedger), true);
            QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM ledger")).toInt(), 0);
        }
        QCOMPARE(JournalsUnder(sb.server()), QStringList());
    }

    void readOnlyConnectionWritesNothing()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath(QStringLiteral("a.mdb"));
        makeFile(f);
        db::Connection c = db::Connection::open(f, true);
        QVERIFY_THROWS_EXCEPTION(db::DbError, c.exec(QStringLiteral("INSERT INTO t (x) VALUES ('no')")));
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    }

    void lockedFileNamed()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.mdb")), b = dir.filePath(QStringLiteral("b.mdb")),
                      c = dir.filePath(QStringLiteral("c.mdb"));
        for (const QString& f : {a, b, c})
            makeFile(f);
        db::WriteTx other(QStringLiteral("x"), b);  // another workstation writing to b
        const ShortWait wait(200);
        try {
            db::WriteTx w({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}, {QStringLiteral("c"), c}});
            QFAIL("the write went through a locked file");
        } catch (const db::DbError& e) {
            QVERIFY(e.busy());
            QCOMPARE(e.path, b);
            // In the system's words, which a screen shows as they stand.
            QCOMPARE(e.message, QStringLiteral("Another workstation was saving into b.mdb, and this save waited 0.2 seconds for "
                                               "it. Nothing was stored: try again."));
        }
    }

    void readOnlyFileNamed()
    {
        QTemporaryDir dir;
        Mount ro(dir.filePath(QStringLiteral("ro")), "size=1m");
        if (!ro.ok())
            QSKIP("needs a file system of its own (root)");
        const QString a = dir.filePath(QStringLiteral("a.mdb")), b = dir.filePath(QStringLiteral("ro/b.mdb"));
        makeFile(a);
        makeFile(b);
        QVERIFY(ro.remountReadOnly());
        try {
            db::WriteTx w({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
            w.exec(QStringLiteral("INSERT INTO {a}.t (x) VALUES ('1')"));
            w.exec(QStringLiteral("INSERT INTO {b}.t (x) VALUES ('1')"));
            w.commit();
            QFAIL("a write into a read-only file went through");
        } catch (const db::DbError& e) {
            QVERIFY2(e.readOnly(), qPrintable(e.message));
            QCOMPARE(e.path, b);
        }
        db::Connection c = db::Connection::open(a, true);
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
    }

    void fullDiskReportedAndNothingLeft()
    {
        QTemporaryDir dir;
        Mount small(dir.filePath(QStringLiteral("small")), "size=256k");
        if (!small.ok())
            QSKIP("needs a file system of its own (root)");
        const QString a = dir.filePath(QStringLiteral("a.mdb")), b = dir.filePath(QStringLiteral("small/b.mdb"));
        makeFile(a);
        makeFile(b);
        for (int round = 0; round < 3; ++round) {
            try {
                db::WriteTx w({{QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
                w.exec(QStringLiteral("INSERT INTO {a}.t (x) VALUES ('1')"));
                w.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                      "INSERT INTO {b}.t (x) SELECT hex(randomblob(1000)) FROM n"));
                w.commit();
                QFAIL("the write did not fit and still went through");
            } catch (const db::DbError& e) {
                QVERIFY2(e.full(), qPrintable(e.message));
                QVERIFY2(!e.message.contains(QStringLiteral("rollback")), qPrintable(e.message));
                QVERIFY2(!e.message.contains(QStringLiteral("no transaction")), qPrintable(e.message));
            }
        }
        QCOMPARE(JournalsUnder(dir.path()), QStringList());
        for (const QString& f : {a, b}) {
            db::Connection c = db::Connection::open(f, true);
            QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM t")).toInt(), 1);
        }
    }

    void staleSuperJournalRemoved()
    {
        // Left by a commit that failed half-way: names journals that no longer exist.
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.mdb"));
        makeFile(a);
        QFile stale(a + QStringLiteral("-mj1A2B3C4D5"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QFile::encodeName(a + QStringLiteral("-journal")) + '\0' +
                    QFile::encodeName(dir.filePath(QStringLiteral("b.mdb-journal"))) + '\0');
        stale.close();
        // One whose journal is still there is kept: that write may still need rolling back.
        QFile needed(a + QStringLiteral("-mj0000000001"));
        QVERIFY(needed.open(QIODevice::WriteOnly));
        needed.write(QFile::encodeName(dir.filePath(QStringLiteral("c.mdb-journal"))) + '\0');
        needed.close();
        // It names the super-journal at its end, as SQLite's journals of such a write do.
        QFile child(dir.filePath(QStringLiteral("c.mdb-journal")));
        QVERIFY(child.open(QIODevice::WriteOnly));
        child.write(QByteArray(4096, '\x5a') + db::journal::SuperRecord(262145, QFile::encodeName(needed.fileName())));
        child.close();
        QCOMPARE(db::RemoveStaleSuperJournals(a), 1);
        QVERIFY(!stale.exists());
        QVERIFY(needed.exists());

        // What a killed writer leaves: a super-journal no journal names. Found by its folder,
        // as a program's start finds it; the one still needed stays.
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QFile::encodeName(a + QStringLiteral("-journal")) + '\0');
        stale.close();
        QCOMPARE(db::ClearLeftJournals({dir.path()}, true).cleared, 1);
        QVERIFY(!stale.exists());
        QVERIFY(needed.exists());
        QCOMPARE(db::ClearLeftJournals({dir.path()}, true).cleared, 0);
    }

    void leftJournalsJudgedAsSqliteDoes_data()
    {
        QTest::addColumn<bool>("playBack");
        QTest::newRow("a program's start") << true;
        QTest::newRow("recording a new path") << false;
    }
    void leftJournalsJudgedAsSqliteDoes()
    {
        QFETCH(bool, playBack);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.mdb")), b = dir.filePath(QStringLiteral("b.mdb")),
                      c = dir.filePath(QStringLiteral("c.mdb")), d = dir.filePath(QStringLiteral("d.mdb"));
        for (const QString& f : {a, b, c, d})
            makeFile(f);
        // Killed with its write open: journals whose header was never written.
        QVERIFY(KillWriterMidWrite({{a, QStringLiteral("INSERT INTO {f1}.t (x) VALUES ('torn')")},
                                    {b, QStringLiteral("INSERT INTO {f2}.t (x) VALUES ('torn')")}}));
        // Killed in its commit: the super-journal made, no journal naming it yet.
        QFile super(a + QStringLiteral("-mj0badc0de"));
        QVERIFY(super.open(QIODevice::WriteOnly));
        super.write(QFile::encodeName(a + QStringLiteral("-journal")) + '\0' + QFile::encodeName(b + QStringLiteral("-journal")) + '\0');
        super.close();
        // Killed with its pages in the file: a hot journal.
        QVERIFY(KillWriterMidWrite({{d, fill(QStringLiteral("f1"), QStringLiteral("t"), QStringLiteral("x"))}}));
        // A live writer: its journal is never touched.
        db::WriteTx live(QStringLiteral("c"), c);
        live.exec(QStringLiteral("INSERT INTO {c}.t (x) VALUES ('live')"));
        QVERIFY(QFileInfo::exists(c + QStringLiteral("-journal")));

        const db::LeftJournals left = db::ClearLeftJournals({dir.path()}, playBack);
        QCOMPARE(left.cleared, 3);
        for (const QString& gone : {a + QStringLiteral("-journal"), b + QStringLiteral("-journal"), super.fileName()})
            QVERIFY2(!QFileInfo::exists(gone), qPrintable(gone));
        QStringList pending{c + QStringLiteral("-journal")};
        if (!playBack)
            pending.append(d + QStringLiteral("-journal"));
        QCOMPARE(left.pending, pending);
        QCOMPARE(QFileInfo::exists(d + QStringLiteral("-journal")), !playBack);
        live.commit();
        for (const QString& f : {a, b, c, d}) {
            db::Connection conn = db::Connection::open(f, true);
            QCOMPARE(conn.value(QStringLiteral("SELECT group_concat(x) FROM t")).toString(),
                     f == c ? QStringLiteral("kept,live") : QStringLiteral("kept"));
        }
        QCOMPARE(JournalsUnder(dir.path()), QStringList());
    }

    // The mark a restore leaves beside a file it made because it was missing: judged under the
    // file's write lock once no journal is left. An empty file was never committed and goes with
    // its mark; a file with pages is the committed restore's and keeps; an empty file without a
    // mark is a live file (the start check names it), a mark without a file may be a restore's
    // about to make it, and a file a live write holds is not judged.
    void marksOfFilesARestoreMadeJudged()
    {
        QTemporaryDir dir;
        const QString neverCommitted = dir.filePath(QStringLiteral("a.mdb")), committed = dir.filePath(QStringLiteral("b.mdb")),
                      emptyLive = dir.filePath(QStringLiteral("c.mdb")), aboutToBeMade = dir.filePath(QStringLiteral("d.mdb")),
                      held = dir.filePath(QStringLiteral("e.mdb"));
        makeFile(committed);
        for (const QString& empty : {neverCommitted, emptyLive, held}) {
            QFile f(empty);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        for (const QString& marked : {neverCommitted, committed, aboutToBeMade, held}) {
            QFile f(db::MissingMarkOf(marked));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(held).constData(), &writer), SQLITE_OK);
        const auto closeWriter = qScopeGuard([&] { sqlite3_close(writer); });
        QCOMPARE(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

        QCOMPARE(db::ClearLeftJournals({dir.path()}, true).cleared, 3);
        QVERIFY(!QFileInfo::exists(neverCommitted));
        QVERIFY(!QFileInfo::exists(db::MissingMarkOf(neverCommitted)));
        QVERIFY(QFileInfo(committed).size() > 0);
        QVERIFY(!QFileInfo::exists(db::MissingMarkOf(committed)));
        QVERIFY(QFileInfo::exists(emptyLive));
        QVERIFY(QFileInfo::exists(db::MissingMarkOf(aboutToBeMade)));
        QVERIFY(QFileInfo::exists(held));
        QVERIFY(QFileInfo::exists(db::MissingMarkOf(held)));
    }
};

QTEST_MAIN(DbRecoveryTest)
#include "test_dbrecovery.moc"
