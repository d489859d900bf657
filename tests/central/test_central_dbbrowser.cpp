// The database browser: only one statement that reads runs, whatever its text; the system
// database is refused by path and by content; rows are edited by identity, only when they
// come from one table; the table list and the properties text.
#include "central/core/dbbrowser.h"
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

// A file whose table lost its rows: it reads as if whole, the table empty.
QString makeDamagedFile(const QString& dir)
{
    const QString path = dir + QStringLiteral("/damaged.mdb");
    {
        db::Connection c = db::Connection::create(path);
        c.exec(QStringLiteral("CREATE TABLE items (code TEXT, price REAL)"));
        c.exec(QStringLiteral("CREATE INDEX items_code ON items (code)"));
        c.exec(QStringLiteral("INSERT INTO items VALUES ('A', 20), ('B', 30)"));
    }
    if (!test::LoseTableRows(path, QStringLiteral("items")))
        qFatal("damaged copy not made");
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

    // A damaged file is refused when it is opened, with the reason, even where its rows read
    // as if nothing were wrong; a sound one opens with its tables.
    void damagedFileRefusedOnOpening()
    {
        QTemporaryDir dir;
        const QString damaged = makeDamagedFile(dir.path());
        const Result<BrowserRows> rows = RunBrowserQuery(damaged, QStringLiteral("select * from items"));
        QVERIFY(rows.ok());
        QCOMPARE(rows->rows.size(), size_t(0));
        const Result<BrowserTables> opened = OpenBrowserFile(damaged);
        QVERIFY(!opened.ok());
        QCOMPARE(opened.error(), QDir::toNativeSeparators(damaged) +
                                     QStringLiteral(" could not be read: the file is damaged (wrong # of entries in index items_code)."));

        // A table's page written over with zeros, behind a first table that reads well.
        QTemporaryDir other;
        const QString zeroed = makeFile(other.path());
        {
            const int root = db::Connection::open(zeroed, true)
                                 .value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'notes'"))
                                 .toInt();
            const int pageSize = db::Connection::open(zeroed, true).value(QStringLiteral("PRAGMA page_size")).toInt();
            QFile f(zeroed);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(qint64(root - 1) * pageSize));
            f.write(QByteArray(pageSize, '\0'));
        }
        QVERIFY(RunBrowserQuery(zeroed, QStringLiteral("select * from items")).ok());
        const QString said = OpenBrowserFile(zeroed).error();
        QVERIFY2(said.startsWith(QDir::toNativeSeparators(zeroed) + QStringLiteral(" could not be read: the file is damaged (")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("***")), qPrintable(said));

        const QString good = makeFile(dir.path());
        const Result<BrowserTables> sound = OpenBrowserFile(good);
        QVERIFY2(sound.ok(), qPrintable(sound.error()));
        QCOMPARE(sound->first, QStringLiteral("items"));
        QVERIFY(!OpenBrowserFile(dir.path() + QStringLiteral("/none.mdb")).ok());
    }

    // What a browser never needs is off on its connections: the FTS3 tokenizer function (its
    // answer is an address in memory, or it installs one), and writes into the tables a
    // full-text index keeps its words in.
    void connectionsNeedNoMore_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("tokenizer address") << "select fts3_tokenizer('simple')";
        QTest::newRow("tokenizer address in a column") << "select code, hex(fts3_tokenizer('porter')) from items";
        QTest::newRow("tokenizer installed") << "select fts3_tokenizer('mine', x'0100000000000000')";
        QTest::newRow("tokenizer by another case") << "select FTS3_Tokenizer('simple')";
    }
    void connectionsNeedNoMore()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        QCOMPARE(RunBrowserQuery(path, sql).error(), InvalidSqlMessage(sql));
    }

    void fullTextIndexKeptWhole()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        db::Connection::open(path).exec(QStringLiteral("CREATE VIRTUAL TABLE words USING fts5(body)"));
        db::Connection::open(path).exec(QStringLiteral("INSERT INTO words (body) VALUES ('blood count')"));
        const Result<BrowserRows> shadow = RunBrowserQuery(path, QStringLiteral("select * from words_content"));
        QVERIFY2(shadow.ok(), qPrintable(shadow.error()));
        QVERIFY(shadow->editable());
        QVERIFY(!BrowserUpdate(path, QStringLiteral("words_content"), shadow->rowids[0], QStringLiteral("c0"), QStringLiteral("urine")).ok());
        QVERIFY(!BrowserDelete(path, QStringLiteral("words_data"), 1).ok());
        QVERIFY(!BrowserInsert(path, QStringLiteral("words_content"), {QStringLiteral("c0")}, {QStringLiteral("x")}).ok());
        db::Connection c = db::Connection::open(path, true);
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM words WHERE words MATCH 'blood'")).toInt(), 1);
        QCOMPARE(c.value(QStringLiteral("SELECT body FROM words")).toString(), QStringLiteral("blood count"));
        // The table itself is edited as any other.
        const Result<BrowserRows> words = RunBrowserQuery(path, QStringLiteral("select body from words"));
        QVERIFY(words->editable());
        QVERIFY(BrowserUpdate(path, QStringLiteral("words"), words->rowids[0], QStringLiteral("body"), QStringLiteral("urine")).ok());
        QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT count(*) FROM words WHERE words MATCH 'urine'")).toInt(), 1);
    }

    // Decimal columns are known by their declared type; a typed amount is stored as the
    // number it shows.
    void decimalColumns()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select code, price, qty, price * 2 from items"));
        QVERIFY(r.ok());
        QCOMPARE(r->columns[0].decimal, false);
        QCOMPARE(r->columns[1].decimal, true);
        QCOMPARE(r->columns[2].decimal, false);
        QCOMPARE(r->columns[3].decimal, false);

        const struct {
            bool decimal;
            const char* typed;
            QVariant stored;
        } cases[] = {
            {true, "1,234.50", 1234.5},
            {true, " 20 ", 20.0},
            {true, "-3.25", -3.25},
            {true, "n/a", QStringLiteral("n/a")},
            {true, "1.234", QStringLiteral("1.234")},
            {false, "1,234.50", QStringLiteral("1,234.50")},
            {false, "it's", QStringLiteral("it`s")},
        };
        for (const auto& c : cases) {
            const QVariant v = BrowserTypedValue(c.decimal, QString::fromUtf8(c.typed));
            QVERIFY2(v == c.stored && v.typeId() == c.stored.typeId(), c.typed);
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
