// The database browser: only one statement that reads runs, whatever its text; the system
// database is refused by path and by content; rows are edited by identity, only when they
// come from one table; the table list and the properties text.
#include "central/admin/dbbrowser.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "support/testkit.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

QString makeFile(const QString& dir)
{
    const QString path = dir + QStringLiteral("/browse.mdb");
    db::Connection c = db::Connection::create(path);
    c.exec(QStringLiteral("CREATE TABLE items (code TEXT, price REAL, qty INTEGER)"));
    c.exec(QStringLiteral("CREATE TABLE MSysObjects (x)"));
    c.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)"));
    c.exec(QStringLiteral("INSERT INTO items VALUES ('A', 1.5, 2), ('B', 3, 4)"));
    c.exec(QStringLiteral("INSERT INTO notes (body) VALUES ('n1')"));
    return path;
}

int itemCount(const QString& path)
{
    return db::Connection::open(path, true).value(QStringLiteral("SELECT count(*) FROM items")).toInt();
}

}  // namespace

class TestCentralDbBrowser : public QObject {
    Q_OBJECT
private slots:
    void onlyOneReadingStatementRuns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("runs");
        QTest::newRow("select") << "select * from items" << true;
        QTest::newRow("select with a closing semicolon") << "select * from items;  " << true;
        QTest::newRow("with ... select") << "with x as (select code from items) select * from x" << true;
        QTest::newRow("update") << "update items set price = 0" << false;
        QTest::newRow("delete") << "DELETE FROM items" << false;
        QTest::newRow("insert") << "insert into items values ('C', 1, 1)" << false;
        QTest::newRow("a second statement after a select") << "select 1; delete from items" << false;
        QTest::newRow("with ... delete") << "with x as (select 1) delete from items" << false;
        QTest::newRow("drop") << "drop table items" << false;
        QTest::newRow("attach") << "attach 'other.mdb' as o" << false;
        QTest::newRow("begin") << "begin" << false;
        QTest::newRow("not sql") << "hello" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyOneReadingStatementRuns()
    {
        QFETCH(QString, sql);
        QFETCH(bool, runs);
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const Result<BrowserRows> r = RunBrowserQuery(path, sql);
        QCOMPARE(r.ok(), runs);
        if (!runs)
            QCOMPARE(r.error(), sql + QStringLiteral("\n\n...is an invalid SQL command."));
        QCOMPARE(itemCount(path), 2);
    }

    void systemDatabaseRefused()
    {
        test::Sandbox sb;
        const QString system = sb.path(test::kSystem);
        QVERIFY(IsSystemDatabase(system));
        QVERIFY(!RunBrowserQuery(system, QStringLiteral("select * from xPersonnel")).ok());
        QVERIFY(!GetTableNames(system).ok());
        QVERIFY(!DatabaseProperties(system).ok());
        // A copy under another name holds the same hashes.
        const QString copy = sb.root() + QStringLiteral("copy.mdb");
        QVERIFY(QFile::copy(system, copy));
        QCOMPARE(RunBrowserQuery(copy, QStringLiteral("select * from xPhilhealth")).error(),
                 QStringLiteral("The system database cannot be opened here."));
        QVERIFY(!BrowserDelete(copy, QStringLiteral("xPersonnel"), 1).ok());
        QVERIFY(!IsSystemDatabase(sb.path(test::kBook)));
    }

    void logBookRefused()
    {
        // The audit trail: refused by its path and, under any other name, by its table; no
        // row of it can be read, changed or deleted here.
        test::Sandbox sb;
        const QString logger = sb.path(files::Rel(files::Db::Logger));
        db::Connection::open(logger).exec(QStringLiteral("INSERT INTO logbook (Dates, encoder, Action) VALUES "
                                                         "('2026-01-02 10:00:00', 'ADMIN', 'delete OR0000001')"));
        const QString copy = sb.root() + QStringLiteral("audit.mdb");
        QVERIFY(QFile::copy(logger, copy));
        const QString refused = QStringLiteral("The log book cannot be opened here.");
        for (const QString& path : {logger, copy}) {
            QVERIFY(IsLogBook(path));
            QCOMPARE(BrowserRefusal(path), refused);
            QCOMPARE(GetTableNames(path).error(), refused);
            QCOMPARE(RunBrowserQuery(path, QStringLiteral("select * from logbook")).error(), refused);
            QCOMPARE(BrowserDelete(path, QStringLiteral("logbook"), 1).error(), refused);
            QCOMPARE(BrowserUpdate(path, QStringLiteral("logbook"), 1, QStringLiteral("Action"), QStringLiteral("x")).error(), refused);
            QCOMPARE(BrowserInsert(path, QStringLiteral("logbook"), {QStringLiteral("Action")}, {QStringLiteral("x")}).error(), refused);
            QVERIFY(!DatabaseProperties(path).ok());
            QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT Action FROM logbook")).toString(),
                     QStringLiteral("delete OR0000001"));
            QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT count(*) FROM logbook")).toInt(), 1);
        }
        QVERIFY(BrowserRefusal(sb.path(test::kBook)).isEmpty());
    }

    void editsByRowIdentity()
    {
        test::Sandbox sb;
        const QString path = makeFile(sb.root());
        Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select code, price from items order by code desc"));
        QVERIFY(r.ok());
        QVERIFY(r->editable());
        QCOMPARE(r->table, QStringLiteral("items"));
        QCOMPARE(r->rows.size(), size_t(2));
        QCOMPARE(r->rows[0][0].toString(), QStringLiteral("B"));
        QCOMPARE(r->columns[1].field, QStringLiteral("price"));
        QVERIFY(BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("price"), QStringLiteral("x'); drop table items; --")).ok());
        QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT price FROM items WHERE code = 'B'")).toString(),
                 QStringLiteral("x'); drop table items; --"));
        const Result<qint64> added = BrowserInsert(path, r->table, {QStringLiteral("code")}, {QStringLiteral("C")});
        QVERIFY(added.ok());
        QCOMPARE(itemCount(path), 3);
        QVERIFY(BrowserDelete(path, r->table, added.value()).ok());
        QCOMPARE(itemCount(path), 2);

        const Result<BrowserRows> keyed = RunBrowserQuery(path, QStringLiteral("select * from notes"));
        QVERIFY(keyed->editable());
        QCOMPARE(keyed->rowids, std::vector<qint64>{1});

        for (const char* readOnly : {"select count(*) from items", "select i.code, n.body from items i, notes n",
                                     "select distinct code from items", "select code || 'x' from items"}) {
            const Result<BrowserRows> v = RunBrowserQuery(path, QString::fromLatin1(readOnly));
            QVERIFY2(v.ok(), readOnly);
            QVERIFY2(!v->editable(), readOnly);
        }
    }

    void tablesAndProperties()
    {
        test::Sandbox sb;
        const QString path = makeFile(sb.root());
        const Result<BrowserTables> t = GetTableNames(path);
        QVERIFY(t.ok());
        QCOMPARE(t->listing, QStringLiteral("  items\n  notes\n"));
        QCOMPARE(t->first, QStringLiteral("items"));
        const Result<QString> p = DatabaseProperties(path);
        QVERIFY(p.ok());
        QVERIFY(p->startsWith(QStringLiteral("Database Properties of ") + path + QStringLiteral(".\n\nITEMS\n")));
        QVERIFY(p->contains(QStringLiteral("      price          Double          8\n")));
        QVERIFY(p->contains(QStringLiteral("      body          Text          0\n")));
        QVERIFY(!p->contains(QStringLiteral("MSYS")));
        QVERIFY(!GetTableNames(sb.root() + QStringLiteral("none.mdb")).ok());
    }
};

QTEST_GUILESS_MAIN(TestCentralDbBrowser)
#include "test_central_dbbrowser.moc"
