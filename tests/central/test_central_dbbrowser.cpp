// The database browser: only one statement that reads runs, whatever its text; the system
// database is refused by path and by content; rows are edited by identity, only when they
// come from one table; the table list and the properties text.
#include "central/core/browsercopy.h"
#include "central/core/browserlisting.h"
#include "central/core/dbbrowser.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "framework/searchkey.h"
#include "platform/asshown.h"
#include "support/systemcalls.h"
#include "support/testkit.h"

#include <QtTest>
#include <sqlite3.h>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <unistd.h>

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

// A table of 1000 rows: n from 1, label "row n".
QString makeCounted(const QString& dir)
{
    const QString path = dir + QStringLiteral("/paged.mdb");
    db::Connection c = db::Connection::create(path);
    c.exec(QStringLiteral("CREATE TABLE counted (n INTEGER, label TEXT)"));
    c.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 1000) "
                          "INSERT INTO counted SELECT i, 'row ' || i FROM k"));
    return path;
}

// A table of more rows than a few pieces of a pass read.
constexpr int kManyRows = 50000;
QString makeMany(const QString& dir)
{
    const QString path = dir + QStringLiteral("/many.mdb");
    db::Connection c = db::Connection::create(path);
    c.exec(QStringLiteral("CREATE TABLE many (n INTEGER, label TEXT)"));
    c.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                          "INSERT INTO many SELECT i, 'row ' || i FROM k")
               .arg(kManyRows));
    return path;
}

// People of mixed-case names whose text field takes no case in its order, keyed by an INTEGER
// PRIMARY KEY, and a view of the even rows of many (the file of makeMany); a table "saves" that
// another workstation writes while the browser reads.
void addPeopleAndAView(const QString& path)
{
    db::Connection c = db::Connection::open(path);
    c.exec(QStringLiteral("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, amount REAL)"));
    c.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 3000) "
                          "INSERT INTO people (id, name, amount) SELECT i * 3, "
                          "CASE i % 3 WHEN 0 THEN 'alma ' WHEN 1 THEN 'BETO ' ELSE 'Cora ' END || (i % 50), i * 1.25 FROM k"));
    c.exec(QStringLiteral("CREATE VIEW evens AS SELECT n, label FROM many WHERE n % 2 = 0"));
    c.exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
}

// Every row a listing keeps, in its order, as texts.
std::vector<QStringList> allRows(const BrowserListing& listing)
{
    std::vector<QStringList> out;
    const Result<std::vector<BrowserRow>> rows = listing.rows(0, int(listing.count()));
    for (const BrowserRow& r : rows.value()) {
        QStringList texts;
        for (const QVariant& v : r.values)
            texts << v.toString();
        out.push_back(texts);
    }
    return out;
}

// The rows of the statement run straight on the file, as texts.
std::vector<QStringList> straight(const QString& path, const QString& sql)
{
    std::vector<QStringList> out;
    db::Connection c = db::Connection::open(path, true);
    for (const db::Row& r : c.rows(sql)) {
        QStringList texts;
        for (int i = 0; i < r.count(); ++i)
            texts << r.at(i).toString();
        out.push_back(texts);
    }
    return out;
}

// The rows of counted (makeCounted) in the order of their labels, checked, not yet run.
struct CountedByLabel {
    QTemporaryDir dir;
    QString path = makeCounted(dir.path());
    QString sql = QStringLiteral("select * from counted order by label");
    BrowserListing listing{path, RunBrowserQuery(path, sql, 0).value()};
};

// The browser's reads end at once while a test runs.
struct ShortestReads {
    ShortestReads() : saved(BrowserReadSliceMs()) { SetBrowserReadSliceMs(0); }
    ~ShortestReads() { SetBrowserReadSliceMs(saved); }
    int saved;
};

// A small disk under the files SQLite writes in this process while it lives, of those whose
// names begin with `under` (a folder, or a folder and the start of a name): writes past `room`
// bytes in all of them are refused as a full disk refuses them. Told as the sort folder's room
// (SetSortRoom) when asked, as a file's end grows and as a file is closed.
class SmallDisk {
public:
    SmallDisk(const QString& under, qint64 room, bool sortFolder)
    {
        under_ = QFile::encodeName(under);
        room_ = room;
        sortFolder_ = sortFolder;
        ends_.clear();
        tell();
        real_[0] = calls_.replace("pwrite64", &write64);
        real_[1] = calls_.replace("pwrite", &write);
        real_[2] = calls_.replace("close", &close);
    }
    ~SmallDisk()
    {
        if (sortFolder_)
            browsing::SetSortRoom(-1);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    static inline sqlite3_syscall_ptr real_[3] = {};
    static inline QByteArray under_;
    static inline qint64 room_ = 0;
    static inline bool sortFolder_ = false;
    static inline std::map<int, qint64> ends_;  // by file descriptor: the end written

    static qint64 used()
    {
        qint64 n = 0;
        for (const auto& [fd, end] : ends_)
            n += end;
        return n;
    }
    static void tell()
    {
        if (sortFolder_)
            browsing::SetSortRoom(room_ - used());
    }
    static bool onDisk(int fd)
    {
        const QByteArray file = test::FileOf(fd);
        return !file.isEmpty() && file.startsWith(under_);
    }
    // Whether the write fits; its end kept when it does.
    static bool fits(int fd, size_t n, qint64 at)
    {
        if (!onDisk(fd))
            return true;
        const qint64 end = std::max(ends_[fd], at + qint64(n));
        if (used() - ends_[fd] + end > room_) {
            errno = ENOSPC;
            return false;
        }
        ends_[fd] = end;
        tell();
        return true;
    }
    static ssize_t write64(int fd, const void* b, size_t n, off64_t at)
    {
        return fits(fd, n, at) ? reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(real_[0])(fd, b, n, at) : -1;
    }
    static ssize_t write(int fd, const void* b, size_t n, off_t at)
    {
        return fits(fd, n, at) ? reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(real_[1])(fd, b, n, at) : -1;
    }
    static int close(int fd)
    {
        if (ends_.erase(fd))
            tell();
        return reinterpret_cast<int (*)(int)>(real_[2])(fd);
    }

    test::SystemCalls calls_;
};

// SQLite's temporary files in a folder of the test's own while it lives.
struct SortFolderOfItsOwn {
    SortFolderOfItsOwn() : saved(sqlite3_temp_directory)
    {
        sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(dir.path()).constData());
    }
    ~SortFolderOfItsOwn()
    {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = saved;
    }
    QTemporaryDir dir;
    char* saved;
};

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
        QVERIFY(BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("code"), QStringLiteral("x\"); drop table items; --")).ok());
        QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT code FROM items WHERE price = 3")).toString(),
                 QStringLiteral("x\"); drop table items; --"));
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

    // A field's kind: a foreign file's by the type it declares, in the words of the clinic's
    // files; the system's own whole-number flags and ISO-text dates by their schema.
    void fieldKinds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("number");
        QTest::newRow("BOOLEAN") << "t" << "f" << "BOOLEAN" << "Boolean" << false;
        QTest::newRow("BIT") << "t" << "f" << "BIT" << "Boolean" << false;
        QTest::newRow("BYTE") << "t" << "f" << "BYTE" << "Byte" << true;
        QTest::newRow("TINYINT") << "t" << "f" << "TINYINT" << "Byte" << true;
        QTest::newRow("SMALLINT") << "t" << "f" << "SMALLINT" << "Integer" << true;
        QTest::newRow("INTEGER") << "t" << "f" << "INTEGER" << "Long" << true;
        QTest::newRow("CURRENCY") << "t" << "f" << "CURRENCY" << "Currency" << true;
        QTest::newRow("SINGLE") << "t" << "f" << "SINGLE" << "Single" << true;
        QTest::newRow("REAL") << "t" << "f" << "REAL" << "Double" << true;
        QTest::newRow("DATETIME") << "t" << "f" << "DATETIME" << "Date" << false;
        QTest::newRow("MEMO") << "t" << "f" << "MEMO" << "Memo" << false;
        QTest::newRow("LONGTEXT") << "t" << "f" << "LONGTEXT" << "Memo" << false;
        QTest::newRow("VARCHAR(50)") << "t" << "f" << "VARCHAR(50)" << "Text" << false;
        QTest::newRow("BLOB") << "t" << "f" << "BLOB" << "Binary" << true;
        QTest::newRow("OLEOBJECT") << "t" << "f" << "OLEOBJECT" << "OLE Object" << false;
        QTest::newRow("no type") << "t" << "f" << "" << "Unknown" << false;
        QTest::newRow("a procedure's Active flag") << "xLabCode" << "active" << "INTEGER" << "Boolean" << false;
        QTest::newRow("a ledger line's Posted flag") << "ledger" << "Posted" << "INTEGER" << "Boolean" << false;
        QTest::newRow("an account's order") << "fscodes" << "sortorder" << "INTEGER" << "Long" << true;
        QTest::newRow("a rate") << "xLabRate" << "rates" << "REAL" << "Double" << true;
        QTest::newRow("a ledger line's date") << "ledger" << "dates" << "TEXT" << "Date" << false;
        QTest::newRow("a receipt's date") << "officialreceipt" << "ordate" << "TEXT" << "Date" << false;
        QTest::newRow("a check date, kept in two forms") << "officialreceipt" << "checkdate" << "TEXT" << "Text" << false;
        QTest::newRow("a procedure's name") << "xLabCode" << "description" << "TEXT" << "Text" << false;
        QTest::newRow("a flag's name in another file's table") << "mine" << "active" << "INTEGER" << "Long" << true;
    }
    void fieldKinds()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, declared);
        QFETCH(QString, word);
        QFETCH(bool, number);
        const FieldKind kind = BrowserFieldKind(table, field, declared);
        QCOMPARE(FieldKindWord(kind), word);
        QCOMPARE(IsNumberKind(kind) || kind == FieldKind::Binary, number);
    }

    // What a field shows: numbers of every size "#,###,##0.00" (a Byte too), Yes/No fields by
    // their words, dates with seconds and AM/PM; what the kind cannot read as it stands.
    void shownValues()
    {
        const struct {
            FieldKind kind;
            QVariant stored;
            const char* shown;
        } cases[] = {
            {FieldKind::Long, qlonglong(1101), "1,101.00"},
            {FieldKind::Byte, qlonglong(7), "7.00"},
            {FieldKind::Double, 1234567.5, "1,234,567.50"},
            {FieldKind::Double, -0.25, "-0.25"},
            {FieldKind::Double, QStringLiteral("free"), "free"},
            // Written by another program past what the system's amounts hold: shown whole.
            {FieldKind::Double, 1.0e20, "100,000,000,000,000,000,000.00"},
            // A whole number past 2^53 digit for digit.
            {FieldKind::Long, qlonglong(-1767041595363276652LL), "-1,767,041,595,363,276,652.00"},
            {FieldKind::Double, qlonglong(9007199254740993LL), "9,007,199,254,740,993.00"},
            {FieldKind::YesNo, qlonglong(1), "Yes"},
            {FieldKind::YesNo, qlonglong(0), "No"},
            {FieldKind::Date, QStringLiteral("2026-12-01"), "12/01/2026 12:00:00 AM"},
            {FieldKind::Date, QStringLiteral("2026-12-01 14:05:09"), "12/01/2026 02:05:09 PM"},
            {FieldKind::Date, QStringLiteral("soon"), "soon"},
            {FieldKind::Text, QStringLiteral("1101"), "1101"},
            {FieldKind::Long, QVariant(), ""},
        };
        for (const auto& c : cases)
            QCOMPARE(BrowserShownValue(c.kind, c.stored), QString::fromUtf8(c.shown));
    }

    // A typed cell stores what its field holds, read as the grid shows it; anything else is
    // refused with the field named.
    void typedValues()
    {
        const QString refused = QStringLiteral("refused");
        const struct {
            FieldKind kind;
            const char* typed;
            QVariant replaced;
            QVariant stored;  // refused: the refusal
        } cases[] = {
            {FieldKind::Double, "1,234.50", {}, 1234.5},
            {FieldKind::Double, " 20 ", {}, 20.0},
            {FieldKind::Double, "-3.25", {}, -3.25},
            {FieldKind::Double, "0.125", {}, 0.125},
            {FieldKind::Double, "", {}, QVariant()},
            {FieldKind::Double, "1x50", {}, refused},
            {FieldKind::Double, "n/a", {}, refused},
            {FieldKind::Double, "1,23", {}, refused},
            {FieldKind::Currency, "P 50", {}, refused},
            // Nothing past the system's largest amount, nor past what a Long holds.
            {FieldKind::Double, "99,999,999.99", {}, 99999999.99},
            {FieldKind::Double, "-99999999.99", {}, -99999999.99},
            {FieldKind::Double, "99999999999999999999", {}, refused},
            {FieldKind::Double, "100,000,000", {}, refused},
            {FieldKind::Currency, "-100000000", {}, refused},
            {FieldKind::Single,
             "1"
             "000000000000",
             {},
             refused},
            {FieldKind::Long, "2,147,483,647", {}, qlonglong(2147483647)},
            {FieldKind::Long, "2147483648", {}, refused},
            {FieldKind::Long, "99999999999999999999", {}, refused},
            {FieldKind::Long, "1,101.00", {}, qlonglong(1101)},
            {FieldKind::Long, "12.5", {}, refused},
            {FieldKind::Long, "12a", {}, refused},
            {FieldKind::Byte, "255", {}, qlonglong(255)},
            {FieldKind::Byte, "256", {}, refused},
            {FieldKind::Byte, "-1", {}, refused},
            {FieldKind::Integer, "40000", {}, refused},
            {FieldKind::YesNo, "Yes", {}, qlonglong(1)},
            {FieldKind::YesNo, "no", {}, qlonglong(0)},
            {FieldKind::YesNo, "maybe", {}, refused},
            {FieldKind::Date, "12/01/2026", {}, QStringLiteral("2026-12-01")},
            {FieldKind::Date, "12/01/2026 02:05:09 PM", {}, QStringLiteral("2026-12-01 14:05:09")},
            // The form of the value replaced stays: a field of days keeps days.
            {FieldKind::Date, "12/02/2026 12:00:00 AM", QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02")},
            {FieldKind::Date, "12/02/2026", QStringLiteral("2026-12-01 08:00:00"), QStringLiteral("2026-12-02 00:00:00")},
            {FieldKind::Date, "2026-12-03", {}, QStringLiteral("2026-12-03")},
            {FieldKind::Date, "13/45/2026", {}, refused},
            {FieldKind::Date, "12/01/2026x", {}, refused},
            {FieldKind::Text, "it's", {}, QStringLiteral("it`s")},
            {FieldKind::Text, "1,234.50", {}, QStringLiteral("1,234.50")},
        };
        for (const auto& c : cases) {
            const Result<QVariant> v = BrowserStoredValue(c.kind, QStringLiteral("rates"), QString::fromUtf8(c.typed), c.replaced);
            if (c.stored == refused) {
                QVERIFY2(!v.ok(), c.typed);
                QVERIFY2(v.error().startsWith(QStringLiteral("Sorry, rates holds ")), qPrintable(v.error()));
                continue;
            }
            QVERIFY2(v.ok(), qPrintable(v.error()));
            QVERIFY2(v.value() == c.stored && v.value().typeId() == c.stored.typeId(), c.typed);
        }
    }

    // The library's rate of FASTING BLOOD SUGAR edited in the browser: text is refused with the
    // column named and nothing is written, in an update and in a new row; a number is stored as
    // a number. The system files' flags and dates keep their kinds through the query.
    void wrongTypeRefused()
    {
        test::Sandbox sb;
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000006', '200', 'CASH', 80)"));
        const QString path = sb.path(test::kTarnFile);
        const Result<BrowserRows> r =
            RunBrowserQuery(path, QStringLiteral("select rates from xLabRate where code='000006' and roomcode='200'"));
        QVERIFY(r.ok() && r->editable());
        QCOMPARE(r->columns[0].kind, FieldKind::Double);
        const auto rate = [&] {
            return sb.value(test::kTarnFile, QStringLiteral("SELECT typeof(rates) || ' ' || rates FROM xLabRate WHERE code = '000006'")).toString();
        };
        const Result<BrowserStored> text = BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("rates"), QStringLiteral("1x50"));
        QCOMPARE(text.error(), QStringLiteral("Sorry, rates holds numbers: \"1x50\" cannot be stored in it.\nNothing was changed."));
        QCOMPARE(rate(), QStringLiteral("real 80.0"));
        const Result<qint64> added = BrowserInsert(path, QStringLiteral("xLabRate"), {QStringLiteral("code"), QStringLiteral("rates")},
                                                   {QStringLiteral("000007"), QStringLiteral("12a")});
        QVERIFY(!added.ok());
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT count(*) FROM xLabRate")).toInt(), 1);
        const Result<BrowserStored> number = BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("rates"), QStringLiteral("1,150.50"));
        QVERIFY2(number.ok(), qPrintable(number.error()));
        QCOMPARE(number->value, QVariant(1150.5));
        QCOMPARE(number->rowid, r->rowids[0]);
        QCOMPARE(rate(), QStringLiteral("real 1150.5"));

        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, active) VALUES ('000006', 'FBS', 1)"));
        const Result<BrowserRows> codes = RunBrowserQuery(path, QStringLiteral("select code, active from xLabCode"));
        QCOMPARE(codes->columns[1].kind, FieldKind::YesNo);
        QVERIFY(!BrowserUpdate(path, codes->table, codes->rowids[0], QStringLiteral("active"), QStringLiteral("2")).ok());
        QCOMPARE(BrowserUpdate(path, codes->table, codes->rowids[0], QStringLiteral("active"), QStringLiteral("No"))->value, QVariant(qlonglong(0)));
    }

    // The rate of the issue's example: refused with the field named, the rate kept.
    void numberPastTheSystemsAmountsRefused()
    {
        test::Sandbox sb;
        sb.exec(test::kTarnFile,
                QStringLiteral("INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 80)"));
        const QString path = sb.path(test::kTarnFile);
        const Result<BrowserRows> r =
            RunBrowserQuery(path, QStringLiteral("select * from xLabRate where code in ('000001','000002')"));
        QVERIFY(r.ok() && r->editable());
        const Result<BrowserStored> v =
            BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("rates"), QStringLiteral("99999999999999999999"));
        QCOMPARE(v.error(),
                 QStringLiteral("Sorry, rates holds numbers from -99,999,999.99 to 99,999,999.99: \"99999999999999999999\" "
                                "cannot be stored in it.\nNothing was changed."));
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT rates FROM xLabRate")).toDouble(), 80.0);
        QVERIFY(!BrowserInsert(path, r->table, {QStringLiteral("code"), QStringLiteral("rates")},
                               {QStringLiteral("000002"), QStringLiteral("1e3")})
                     .ok());
        QVERIFY(!BrowserInsert(path, r->table, {QStringLiteral("code"), QStringLiteral("rates")},
                               {QStringLiteral("000002"), QStringLiteral("100000000")})
                     .ok());
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT count(*) FROM xLabRate")).toInt(), 1);
    }

    // The tables the system keeps beside the clinic's rows (search indexes and their fold
    // tables, the logs of written clients, change stamps, the book's cash days) are neither
    // listed nor read nor edited; the clinic's tables whose triggers keep them still are.
    void systemTablesRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::newRow("fold") << test::kTarnFile << "searchfold";
        QTest::newRow("fold hits") << test::kTarnFile << "searchfold_hit";
        QTest::newRow("fold map") << test::kTarnFile << "searchfold_map";
        QTest::newRow("letter positions") << test::kBook << "searchgram_n";
        QTest::newRow("receipts' text index") << test::kBook << "officialreceipt_text";
        QTest::newRow("a table of the text index") << test::kBook << "officialreceipt_text_data";
        QTest::newRow("receipts' pairs") << test::kBook << "officialreceipt_grams";
        QTest::newRow("invoices' names") << test::kBook << "arvoucher_names";
        QTest::newRow("invoices' name letters") << test::kBook << "arvoucher_namegrams";
        QTest::newRow("cash days") << test::kBook << "cashday";
        QTest::newRow("client log") << test::kMainData << "clientlog";
        QTest::newRow("result file's client log") << test::kLabRes << "xcontrolslog";
        QTest::newRow("change stamp") << test::kLabRes << "changestamp";
    }
    void systemTablesRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        test::Sandbox sb;
        const QString path = sb.path(file);
        QVERIFY2(sb.value(file, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), {table}).toInt() == 1,
                 "the sandbox's file keeps the table");
        const QString refused = QStringLiteral("The table %1 is kept by the system itself: it cannot be opened here.");
        // A statement names the table it was refused (the full-text engine reads its own
        // tables first).
        const auto namesATable = [](const QString& said) {
            static const QRegularExpression form(
                QStringLiteral("^The table (\\w+) is kept by the system itself: it cannot be opened here\\.$"));
            const QRegularExpressionMatch m = form.match(said);
            return m.hasMatch() && search::IsKeptBySchema(m.captured(1));
        };
        const Result<BrowserTables> listed = GetTableNames(path);
        QVERIFY(listed.ok());
        QVERIFY(!listed->listing.contains(QStringLiteral("  ") + table + QLatin1Char('\n')));
        QVERIFY(!DatabaseProperties(path)->contains(table.toUpper() + QLatin1Char('\n')));
        // Whatever form of statement reads it: a WITH, a subquery with a name, a view of the file.
        sb.exec(file, QStringLiteral("CREATE VIEW seen AS SELECT * FROM %1").arg(table));
        for (const QString& sql :
             {QStringLiteral("select * from ") + table, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.toUpper()),
              QStringLiteral("select 1 where exists (select 1 from %1)").arg(table),
              QStringLiteral("with t as (select * from %1) select * from t").arg(table),
              QStringLiteral("select * from (select * from %1) as x").arg(table),
              QStringLiteral("select * from seen")})
            QVERIFY2(namesATable(RunBrowserQuery(path, sql).error()), qPrintable(sql));
        QCOMPARE(BrowserUpdate(path, table, 1, QStringLiteral("x"), QStringLiteral("1")).error(), refused.arg(table));
        QCOMPARE(BrowserInsert(path, table, {}, {}).error(), refused.arg(table));
        QCOMPARE(BrowserDelete(path, table.toUpper(), 1).error(), refused.arg(table.toUpper()));
    }
    void tablesKeptByTriggersStillEdited()
    {
        test::Sandbox sb;
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, active) VALUES ('000006', 'FBS', 1)"));
        const QString path = sb.path(test::kTarnFile);
        const Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select code, description from xLabCode"));
        QVERIFY(r.ok() && r->editable());
        const Result<BrowserStored> v =
            BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("description"), QStringLiteral("ÑUÑEZ TEST"));
        QVERIFY2(v.ok(), qPrintable(v.error()));
        QCOMPARE(sb.value(test::kTarnFile, QStringLiteral("SELECT desckey FROM xLabCode")).toString(),
                 search::FoldKey(QStringLiteral("ÑUÑEZ TEST")));
        QVERIFY(BrowserInsert(path, r->table, {QStringLiteral("code"), QStringLiteral("description")},
                              {QStringLiteral("000007"), QStringLiteral("Urine")})
                    .ok());
    }

    // Rows read a page at a time: from any row on, in the statement's order, with their
    // identity when editable; a statement's own ending stays inside.
    void rowsReadByPages_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("editable");
        QTest::newRow("a table") << "select * from counted order by n desc" << true;
        QTest::newRow("with a semicolon") << "select n, label from counted order by n desc;" << true;
        QTest::newRow("with a last comment") << "select n, label from counted order by n desc -- by n" << true;
        QTest::newRow("computed") << "select n, 'x' || label from counted order by n desc" << false;
        QTest::newRow("its own limit") << "select n, label from counted order by n desc limit 1000" << true;
        QTest::newRow("with ... select") << "with c as (select * from counted) select * from c order by n desc" << false;
    }
    void rowsReadByPages()
    {
        QFETCH(QString, sql);
        QFETCH(bool, editable);
        QTemporaryDir dir;
        const QString path = makeCounted(dir.path());
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY2(shown.ok(), qPrintable(shown.error()));
        QCOMPARE(shown->rows.size(), size_t(0));
        QCOMPARE(shown->editable(), editable);
        BrowserListing listing(path, shown.value());
        std::vector<qint64> said;
        QVERIFY(listing.prepare(nullptr, [&said](qint64 rows) { said.push_back(rows); }).ok());
        QCOMPARE(listing.count(), 1000);
        QCOMPARE(said.front(), 0);
        const Result<std::vector<BrowserRow>> page = listing.rows(500, 10);
        QVERIFY2(page.ok(), qPrintable(page.error()));
        QCOMPARE(page->size(), size_t(10));
        QCOMPARE(page->front().values[0].toLongLong(), 500);
        QCOMPARE(page->back().values[0].toLongLong(), 491);
        QVERIFY(page->front().values[1].toString().endsWith(QStringLiteral("row 500")));
        if (editable)
            QCOMPARE(page->front().rowid, 500);
        QCOMPARE(listing.rows(995, 10)->size(), size_t(5));
        QCOMPARE(listing.rows(1000, 10)->size(), size_t(0));
    }

    // An ordered statement runs once: the pages read afterwards keep the order it gave (they do
    // not sort again) and show each row as it is stored now; a row deleted since keeps its
    // place, empty, and the rows after it stay where they were.
    void orderKeptOnceRun()
    {
        QTemporaryDir dir;
        const QString path = makeCounted(dir.path());
        const Result<BrowserRows> shown = RunBrowserQuery(path, QStringLiteral("select label, n from counted order by [n] desc"), 0);
        QVERIFY(shown.ok() && shown->editable());
        BrowserListing listing(path, shown.value());
        QVERIFY(listing.prepare().ok());
        {
            db::Connection c = db::Connection::open(path);
            c.exec(QStringLiteral("UPDATE counted SET n = 2000 - n"));  // sorted again, the order would turn round
            c.exec(QStringLiteral("DELETE FROM counted WHERE label = 'row 999'"));
        }
        const Result<std::vector<BrowserRow>> first = listing.rows(0, 3);
        QVERIFY(first.ok());
        QCOMPARE(first->at(0).values[0].toString(), QStringLiteral("row 1000"));
        QCOMPARE(first->at(0).values[1].toLongLong(), 1000);  // as stored now
        QCOMPARE(first->at(1).rowid, 999);
        QVERIFY(first->at(1).values[0].isNull());
        QCOMPARE(first->at(2).values[0].toString(), QStringLiteral("row 998"));
        const Result<std::vector<BrowserRow>> last = listing.rows(listing.count() - 1, 200);
        QCOMPARE(last->size(), size_t(1));
        QCOMPARE(last->front().values[0].toString(), QStringLiteral("row 1"));
        // A row by its identity, as stored now.
        QCOMPARE(listing.row(998)->value().values[1].toLongLong(), 1002);
        QVERIFY(!listing.row(999)->has_value());
    }

    // A row removed at another workstation stays removed for the listing that showed it, also
    // once a row added since took its rowid (SQLite gives the highest rowid again): that row is
    // another, which the statement never gave, and no change of the removed one lands on it.
    void removedRowStaysRemoved_data()
    {
        QTest::addColumn<bool>("byItsEdit");
        QTest::newRow("read removed by a page") << false;
        QTest::newRow("an edit refused as removed") << true;
    }
    void removedRowStaysRemoved()
    {
        QFETCH(bool, byItsEdit);
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select code, qty from items"), 0);
        QVERIFY(r.ok() && r->editable());
        BrowserListing listing(path, r.value());
        QVERIFY(listing.prepare().ok());
        const BrowserRow b = listing.rows(1, 1)->front();
        QCOMPARE(b.rowid, 2);
        const BrowserAsShown shown{{QStringLiteral("code"), QStringLiteral("qty")}, b.values, listing.generation()};
        db::Connection other = db::Connection::open(path);
        other.exec(QStringLiteral("DELETE FROM items WHERE rowid = 2"));
        if (byItsEdit) {
            bool gone = false;
            const Result<BrowserStored> refused =
                BrowserUpdate(path, QStringLiteral("items"), 2, QStringLiteral("qty"), QStringLiteral("5"), &shown, nullptr, &gone);
            QCOMPARE(refused.error(), BrowserRowGone(QStringLiteral("items")));
            QVERIFY(gone);
            listing.removed(2);
        } else {
            QVERIFY(listing.rows(1, 1)->front().removed);
        }
        other.exec(QStringLiteral("INSERT INTO items (code, qty) VALUES ('NEW', 9)"));
        QCOMPARE(other.value(QStringLiteral("SELECT rowid FROM items WHERE code = 'NEW'")).toLongLong(), 2);
        const BrowserRow now = listing.rows(1, 1)->front();
        QCOMPARE(now.rowid, 2);
        QVERIFY(now.removed);
        QVERIFY(now.values[0].isNull() && now.values[1].isNull());
        QVERIFY(!listing.row(2)->has_value());
        QCOMPARE(listing.rows(0, 1)->front().values[0].toString(), QStringLiteral("A"));
    }

    // A page read again (it left the grid's cache) belongs to the statement's run: a row removed
    // since the statement ran stays removed, also when another workstation added a row under its
    // rowid before the page was read again, and an edit of what the page shows is refused as
    // removed, the other row left as it is. A row the user added himself since is his own.
    void pageReadAgainBelongsToTheRun_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("road");
        QTest::newRow("in no order, by pieces") << "select rowid, * from counted" << int(BrowserListing::Road::Pieces);
        QTest::newRow("in an order, at once") << "select n, label from counted order by n" << int(BrowserListing::Road::AtOnce);
        QTest::newRow("in an order, on a copy") << "select n, label from counted order by label" << int(BrowserListing::Road::Copy);
    }
    void pageReadAgainBelongsToTheRun()
    {
        QFETCH(QString, sql);
        QFETCH(int, road);
        QTemporaryDir dir;
        const QString path = makeCounted(dir.path());
        {
            db::Connection c = db::Connection::open(path);
            db::LogRemovedRows(c, {QStringLiteral("counted")});
        }
        std::optional<ShortestReads> shortest;
        if (road == int(BrowserListing::Road::Copy))
            shortest.emplace();
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY(shown.ok() && shown->editable());
        BrowserListing listing(path, shown.value());
        QVERIFY(listing.prepare().ok());
        QCOMPARE(int(listing.road()), road);
        const auto seventh = [&] {
            const Result<std::vector<BrowserRow>> all = listing.rows(0, int(listing.count()));
            for (const BrowserRow& r : all.value())
                if (r.rowid == 7)
                    return r;
            return BrowserRow{};
        };
        QCOMPARE(seventh().values.back().toString(), QStringLiteral("row 7"));
        db::Connection other = db::Connection::open(path);
        other.exec(QStringLiteral("DELETE FROM counted WHERE rowid = 7"));
        other.exec(QStringLiteral("INSERT INTO counted (rowid, n, label) VALUES (7, 7, 'BNEW0007')"));
        const BrowserRow again = seventh();
        QVERIFY(again.removed);
        QVERIFY(again.values.back().isNull());
        QVERIFY(!listing.row(7)->has_value());
        const BrowserAsShown asShown{{QStringLiteral("n"), QStringLiteral("label")}, {7, QStringLiteral("BNEW0007")},
                                     again.generation, again.removedMark};
        bool gone = false;
        const Result<BrowserStored> refused =
            BrowserUpdate(path, QStringLiteral("counted"), 7, QStringLiteral("label"), QStringLiteral("A's"), &asShown, nullptr, &gone);
        QCOMPARE(refused.error(), BrowserRowGone(QStringLiteral("counted")));
        QVERIFY(gone);
        QCOMPARE(other.value(QStringLiteral("SELECT label FROM counted WHERE rowid = 7")).toString(), QStringLiteral("BNEW0007"));
        // The highest row removed, the user's new row takes its rowid: his own, read as it is.
        other.exec(QStringLiteral("DELETE FROM counted WHERE rowid = 1000"));
        const Result<qint64> mine = BrowserInsert(path, QStringLiteral("counted"), {QStringLiteral("label")}, {QStringLiteral("MINE")});
        QCOMPARE(mine.value(), 1000);
        listing.added(mine.value());
        const Result<std::optional<BrowserRow>> read = listing.row(mine.value());
        QVERIFY(read.ok() && read->has_value());
        const BrowserRow& own = *read.value();
        QCOMPARE(own.values.back().toString(), QStringLiteral("MINE"));
        const BrowserAsShown ownShown{{QStringLiteral("label")}, {QStringLiteral("MINE")}, own.generation, own.removedMark};
        QVERIFY(BrowserUpdate(path, QStringLiteral("counted"), 1000, QStringLiteral("label"), QStringLiteral("MINE 2"), &ownShown).ok());
    }

    // The user's own row beside the statement's rows, by the screen's calls: a new row (or one
    // of the statement's he renumbers) that takes the rowid of a row removed since the statement
    // ran is his own row only; the statement's removed row stays removed on a page read again
    // (no place of the statement shows his row, which is listed once), his edits of his own row
    // are stored, and only another workstation's change of it refuses one.
    void ownRowBesideTheRun_data()
    {
        QTest::addColumn<QString>("before");  // another workstation's change before the row is stored
        QTest::addColumn<QString>("stored");  // who stores a row, and how
        QTest::addColumn<qint64>("id");       // the id it is stored as
        QTest::addColumn<QString>("after");   // another workstation's change of it afterwards
        QTest::addColumn<QString>("refused"); // what the user's edit of his row after that is refused with
        const QString freed = QStringLiteral("DELETE FROM items WHERE id = 9");
        const QString changed = QStringLiteral("Sorry, this row of items was changed at another workstation while it was shown "
                                               "here.\nNothing was changed: it is shown again as it is now.");
        const QString gone = QStringLiteral("Sorry, this row of items is no longer there: it was removed at another workstation "
                                            "while it was shown here.\nNothing was changed.");
        QTest::newRow("the user's new row in the freed id") << freed << "user's new row" << qint64(9) << "" << "";
        QTest::newRow("another workstation's new row in the freed id") << freed << "other's new row" << qint64(9) << "" << "";
        QTest::newRow("the user's new row in a fresh id") << "" << "user's new row" << qint64(10) << "" << "";
        QTest::newRow("the user's row renumbered into the freed id") << freed << "user's renumbered row" << qint64(9) << "" << "";
        QTest::newRow("another workstation edits the user's row")
            << freed << "user's new row" << qint64(9) << "UPDATE items SET description = 'B''s' WHERE id = 9" << changed;
        QTest::newRow("another workstation removes the user's row and adds one in its id")
            << freed << "user's new row" << qint64(9)
            << "DELETE FROM items WHERE id = 9; INSERT INTO items (id, accno, description) VALUES (9, 'B', 'B''s')" << gone;
    }
    void ownRowBesideTheRun()
    {
        QFETCH(QString, before);
        QFETCH(QString, stored);
        QFETCH(qint64, id);
        QFETCH(QString, after);
        QFETCH(QString, refused);
        // tarncharge.mdb's items, ids 1 to 9; its removed rows logged as on every server file.
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/tarncharge.mdb");
        schema::EnsureFile(path, QStringLiteral("tarncharge"));
        db::Connection::open(path).exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 9) "
                                                       "INSERT INTO items (id, accno, description) SELECT i, 'A' || i, 'row ' || i FROM k"));
        const Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select rowid, * from items"), 0);
        QVERIFY(r.ok() && r->editable());
        QStringList fields;
        for (const BrowserColumn& c : r->columns)
            fields << c.field;
        const int description = int(fields.indexOf(QStringLiteral("description")));
        QVERIFY(description > 0);
        const auto asShown = [&](const BrowserRow& row) {
            return BrowserAsShown{fields, row.values, row.generation, row.removedMark};
        };
        BrowserListing listing(path, r.value());
        QVERIFY(listing.prepare().ok());
        QCOMPARE(listing.count(), 9);
        const std::vector<BrowserRow> first = listing.rows(0, 9).value();  // the grid's first look
        db::Connection other = db::Connection::open(path);
        if (!before.isEmpty())
            other.exec(before);
        // Stored as the screen stores it: the listing told, the row read again for the grid.
        std::optional<BrowserRow> own;
        if (stored == QLatin1String("other's new row")) {
            other.exec(QStringLiteral("INSERT INTO items (accno, description) VALUES ('B', 'B''s')"));
            QCOMPARE(other.value(QStringLiteral("SELECT max(id) FROM items")).toLongLong(), id);
        } else {
            qint64 rowid = 0;
            if (stored == QLatin1String("user's new row")) {
                const Result<qint64> added = BrowserInsert(path, QStringLiteral("items"), {QStringLiteral("accno"), QStringLiteral("description")},
                                                           {QStringLiteral("MINE"), QStringLiteral("mine")});
                QVERIFY2(added.ok(), qPrintable(added.error()));
                rowid = added.value();
                listing.added(rowid);
            } else {
                const Result<BrowserStored> moved =
                    BrowserUpdate(path, QStringLiteral("items"), 1, QStringLiteral("id"), QString::number(id), nullptr);
                QVERIFY2(moved.ok(), qPrintable(moved.error()));
                rowid = moved->rowid;
                listing.added(rowid);
            }
            QCOMPARE(rowid, id);
            const Result<std::optional<BrowserRow>> read = listing.row(rowid);
            QVERIFY(read.ok() && read->has_value());
            own = *read.value();
            if (stored == QLatin1String("user's renumbered row"))
                QVERIFY(listing.renumber(0, rowid).ok());
            // His edit of his own row, as it was read for the grid: stored, and read again.
            const BrowserAsShown shown = asShown(*own);
            const Result<BrowserStored> edit =
                BrowserUpdate(path, QStringLiteral("items"), id, QStringLiteral("description"), QStringLiteral("mine 2"), &shown);
            QVERIFY2(edit.ok(), qPrintable(edit.error()));
            own = listing.row(id)->value();
            QCOMPARE(own->values[size_t(description)].toString(), QStringLiteral("mine 2"));
        }
        // Scrolled away and back: the statement's rows read again.
        const std::vector<BrowserRow> again = listing.rows(0, 9).value();
        QCOMPARE(again.size(), size_t(9));
        const bool freedId = !before.isEmpty();
        QCOMPARE(again[8].rowid, 9);
        QCOMPARE(again[8].removed, freedId);
        QCOMPARE(again[8].values[size_t(description)].toString(), freedId ? QString() : QStringLiteral("row 9"));
        const bool renumbered = stored == QLatin1String("user's renumbered row");
        QCOMPARE(again[0].rowid, renumbered ? id : 1);
        QCOMPARE(again[0].values[size_t(description)].toString(), renumbered ? QStringLiteral("mine 2") : QStringLiteral("row 1"));
        // The row the user stored shows once: in the statement's rows only where it was one of them.
        int shownOwn = 0;
        for (const BrowserRow& row : again)
            shownOwn += !row.removed && row.values[size_t(description)].toString().startsWith(QLatin1String("mine"));
        QCOMPARE(shownOwn, renumbered ? 1 : 0);
        // An edit of the statement's removed row, as the grid showed it first, changes no other row.
        if (freedId) {
            const BrowserAsShown shown = asShown(first[8]);
            bool gone = false;
            const Result<BrowserStored> edit = BrowserUpdate(path, QStringLiteral("items"), 9, QStringLiteral("description"),
                                                             QStringLiteral("over"), &shown, nullptr, &gone);
            QVERIFY(!edit.ok() && gone);
            listing.removed(9);
            QVERIFY(listing.rows(8, 1)->front().removed);
        }
        if (!own)
            return;
        // His own row is still his after the statement's row of its id was refused.
        const Result<std::optional<BrowserRow>> still = listing.row(id);
        QVERIFY(still.ok() && still->has_value());
        QCOMPARE(still->value().values[size_t(description)].toString(), QStringLiteral("mine 2"));
        if (!after.isEmpty())
            for (const QString& sql : after.split(QStringLiteral("; ")))
                other.exec(sql);
        const BrowserAsShown shown = asShown(still->value());
        const Result<BrowserStored> edit =
            BrowserUpdate(path, QStringLiteral("items"), id, QStringLiteral("description"), QStringLiteral("mine 3"), &shown);
        QCOMPARE(edit.ok() ? QString() : edit.error(), refused);
        // Removed and replaced at another workstation, his row is no longer there for him.
        if (after.startsWith(QLatin1String("DELETE")))
            QVERIFY(!listing.row(id)->has_value());
    }

    // A statement in no order of its own shows its first page at once: only a piece of the
    // table is read before it, the rest afterwards. One with an order of its own, or that a
    // piece of the table would not give cheaply, runs whole first. Either way the rows kept
    // are all the statement gives.
    void firstPageBeforeTheRest_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("firstPageFirst");
        QTest::addColumn<int>("rows");
        QTest::newRow("a table") << "select * from many" << true << kManyRows;
        QTest::newRow("some fields, a condition") << "select label, n from many where n % 2 = 0;" << true << kManyRows / 2;
        QTest::newRow("order by in a text") << "select * from many where label <> 'order by n'" << true << kManyRows;
        QTest::newRow("ordered") << "select * from many order by [n] desc" << false << kManyRows;
        QTest::newRow("ordered by rowid") << "select * from many order by rowid desc" << false << kManyRows;
        QTest::newRow("grouped") << "select * from many group by n % 10" << false << 10;
        QTest::newRow("its own limit") << "select * from many limit 30000" << false << 30000;
        QTest::newRow("computed") << "select n * 2 from many" << false << kManyRows;
    }
    void firstPageBeforeTheRest()
    {
        QFETCH(QString, sql);
        QFETCH(bool, firstPageFirst);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY2(shown.ok(), qPrintable(shown.error()));
        BrowserListing listing(path, shown.value());
        QVERIFY(listing.start().ok());
        QCOMPARE(listing.complete(), !firstPageFirst);
        if (firstPageFirst) {
            QVERIFY(listing.count() >= 200);
            QVERIFY(listing.count() < rows / 2);
        }
        const Result<std::vector<BrowserRow>> first = listing.rows(0, 200);
        QVERIFY(first.ok());
        QCOMPARE(first->size(), size_t(std::min(rows, 200)));
        QVERIFY(listing.keepRest().ok());
        QVERIFY(listing.complete());
        QCOMPARE(listing.count(), rows);
        const Result<std::vector<BrowserRow>> again = listing.rows(0, 200);
        QCOMPARE(again->front().values, first->front().values);
        if (firstPageFirst) {
            // In the table's order, none twice or left out between two pieces.
            const Result<std::vector<BrowserRow>> last = listing.rows(rows - 2, 200);
            QCOMPARE(last->size(), size_t(2));
            QCOMPARE(last->back().rowid, kManyRows);
            qint64 before = 0;
            for (qint64 at = 0; at < rows; at += 5000) {
                const Result<std::vector<BrowserRow>> page = listing.rows(at, 5000);
                QVERIFY(page.ok());
                for (const BrowserRow& r : page.value()) {
                    QVERIFY(r.rowid > before);
                    before = r.rowid;
                }
            }
        }
    }

    // The rows of a statement in no order of its own are kept in short reads: another
    // workstation's save goes through between two of them, however long the whole pass takes.
    void writerSavesWhileTheRowsAreKept()
    {
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        const Result<BrowserRows> shown = RunBrowserQuery(path, QStringLiteral("select * from many"), 0);
        QVERIFY(shown.ok());
        BrowserListing listing(path, shown.value());
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
        sqlite3_busy_timeout(writer, 0);  // not waiting: the file is free, or the save fails
        int saves = 0;
        QString refused;
        const Result<void> kept = listing.prepare(nullptr, [&](qint64 rows) {
            if (rows == 0 || rows == kManyRows)
                return;
            if (sqlite3_exec(writer, "UPDATE many SET label = 'saved' WHERE n = 1", nullptr, nullptr, nullptr) == SQLITE_OK)
                ++saves;
            else
                refused = QString::fromUtf8(sqlite3_errmsg(writer));
        });
        sqlite3_close(writer);
        QVERIFY2(kept.ok(), qPrintable(kept.error()));
        QCOMPARE(refused, QString());
        QVERIFY(saves > 0);
        QCOMPARE(listing.count(), kManyRows);
        QCOMPARE(listing.rows(0, 1)->front().values[1].toString(), QStringLiteral("saved"));  // as stored now
    }

    // A statement that fails as it runs (not when it is prepared) is an invalid command.
    void statementFailingAsItRunsRefused()
    {
        QTemporaryDir dir;
        const QString path = makeCounted(dir.path());
        const QString sql = QStringLiteral("select sum(9223372036854775807) from counted");
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY(shown.ok());
        BrowserListing listing(path, shown.value());
        QCOMPARE(listing.prepare().error(), InvalidSqlMessage(sql));
    }

    // The table's rowid as a field: the update gives the row's new identity, by which it is
    // then found and edited again.
    void rowidFieldEdited()
    {
        test::Sandbox sb;
        sb.exec(test::kTarnCharge, QStringLiteral("INSERT INTO items (id, accno, code) VALUES (7, 'A1', 'L000001')"));
        const QString path = sb.path(test::kTarnCharge);
        const Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select * from items"));
        QVERIFY(r.ok() && r->editable());
        const Result<BrowserStored> id = BrowserUpdate(path, r->table, r->rowids[0], QStringLiteral("id"), QStringLiteral("70"));
        QVERIFY2(id.ok(), qPrintable(id.error()));
        QCOMPARE(id->value, QVariant(qlonglong(70)));
        QCOMPARE(id->rowid, 70);
        const Result<BrowserStored> next = BrowserUpdate(path, r->table, id->rowid, QStringLiteral("accno"), QStringLiteral("B2"));
        QVERIFY2(next.ok(), qPrintable(next.error()));
        QCOMPARE(sb.value(test::kTarnCharge, QStringLiteral("SELECT id || ' ' || accno FROM items")).toString(), QStringLiteral("70 B2"));
    }

    // The rowid of a table without an INTEGER PRIMARY KEY is the row's own number, which the file
    // keeps itself: it shows, no edit changes it, and an edit of it says so. One that names an
    // INTEGER PRIMARY KEY is that field.
    void rowNumberIsNoField()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const Result<BrowserRows> plain = RunBrowserQuery(path, QStringLiteral("select rowid, * from items"));
        QVERIFY(plain.ok() && plain->editable());
        QCOMPARE(plain->columns[0].field, QStringLiteral("rowid"));
        QVERIFY(!plain->columns[0].stored);
        QVERIFY(plain->columns[1].stored);
        QCOMPARE(BrowserUpdate(path, plain->table, 2, QStringLiteral("rowid"), QStringLiteral("20")).error(),
                 QStringLiteral("rowid is the number the file itself gives each row of items, not one of its fields: it "
                                "cannot be changed here.\nNothing was changed."));
        QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT group_concat(rowid) FROM items")).toString(),
                 QStringLiteral("1,2"));
        const Result<BrowserRows> keyed = RunBrowserQuery(path, QStringLiteral("select rowid, * from notes"));
        QVERIFY(keyed.ok() && keyed->editable());
        QCOMPARE(keyed->columns[0].field, QStringLiteral("id"));
        QVERIFY(keyed->columns[0].stored);
    }

    // A row is changed or deleted only while it is still there and as the grid showed it:
    // changed or removed at another workstation meanwhile (or its rowid moved by a compaction),
    // nothing is changed and the user is told.
    void editsCheckTheRowAsShown_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("said");
        const QString changed = QStringLiteral("Sorry, this row of items was changed at another workstation while it was shown "
                                               "here.\nNothing was changed: it is shown again as it is now.");
        const QString gone = QStringLiteral("Sorry, this row of items is no longer there: it was removed at another workstation "
                                            "while it was shown here.\nNothing was changed.");
        const QString compacted =
            QStringLiteral("Sorry, this row of items cannot be changed from what is shown here: its file was "
                           "compacted at another workstation while it was shown, and the compaction moved "
                           "its rows.\nNothing was changed: look it up again.");
        for (const bool deleting : {false, true}) {
            const char* what = deleting ? "delete" : "edit";
            QTest::addRow("%s, the row as shown", what) << deleting << "" << "";
            QTest::addRow("%s, a field changed", what) << deleting << "UPDATE items SET price = 9 WHERE code = 'A'" << changed;
            QTest::addRow("%s, the field written the same", what) << deleting << "UPDATE items SET qty = 2 WHERE code = 'A'" << "";
            QTest::addRow("%s, the row removed", what) << deleting << "DELETE FROM items WHERE code = 'A'" << gone;
            QTest::addRow("%s, the file compacted, its rows moved", what) << deleting << "compacted" << compacted;
        }
    }
    void editsCheckTheRowAsShown()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, elsewhere);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const Result<BrowserRows> r = RunBrowserQuery(path, QStringLiteral("select code, price, qty from items order by code"), 0);
        QVERIFY(r.ok() && r->editable());
        BrowserListing listing(path, r.value());
        QVERIFY(listing.prepare().ok());
        const BrowserRow row = listing.rows(0, 1)->front();
        const BrowserAsShown shown{{QStringLiteral("code"), QStringLiteral("price"), QStringLiteral("qty")}, row.values,
                                   listing.generation()};
        {
            db::Connection other = db::Connection::open(path);
            if (elsewhere == QLatin1String("compacted"))
                db::RowIdsMoved(other);
            else if (!elsewhere.isEmpty())
                other.exec(elsewhere);
        }
        const QString before = db::Connection::open(path, true).value(QStringLiteral("SELECT group_concat(code) FROM items")).toString();
        const QString error = deleting ? BrowserDelete(path, QStringLiteral("items"), row.rowid, &shown).error()
                                       : BrowserUpdate(path, QStringLiteral("items"), row.rowid, QStringLiteral("code"),
                                                       QStringLiteral("Z"), &shown)
                                             .error();
        QCOMPARE(error, said);
        const QString after = db::Connection::open(path, true).value(QStringLiteral("SELECT group_concat(code) FROM items")).toString();
        QCOMPARE(after, !said.isEmpty() ? before : deleting ? QStringLiteral("B") : QStringLiteral("Z,B"));
    }

    // The check of an opened file goes a table at a time and ends when asked to.
    void checkStopsWhenAsked()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        std::vector<std::pair<int, int>> steps;
        QVERIFY(OpenBrowserFile(path, nullptr, [&steps](int done, int tables) { steps.emplace_back(done, tables); }).ok());
        QCOMPARE(steps, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
        std::atomic<bool> stop{true};
        const Result<BrowserTables> stopped = OpenBrowserFile(path, &stop);
        QVERIFY(!stopped.ok());
        QCOMPARE(stopped.error(), QStringLiteral("The check of %1 was stopped.").arg(QDir::toNativeSeparators(path)));
    }

    // Every wait of the browser for a file another workstation holds (the file's check, a
    // statement's run, a page of its rows, a row read again, a change of a row, the properties)
    // ends within moments when the user stops it (it would otherwise wait out the whole busy
    // timeout), and one that waited all the while the system waits for a file says so in words.
    // The screen's own reads do not wait for it at all. Nothing is changed.
    void heldFileWaitedFor_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("said");  // %1 the file; empty: only refused (stopped), nothing read (at once)
        const QString stopped = QStringLiteral("Stopped: nothing was changed.");
        QTest::newRow("the file's check, stopped") << "check" << true << "The check of %1 was stopped.";
        QTest::newRow("a statement, stopped") << "statement" << true << "The statement was stopped.";
        QTest::newRow("a page of its rows, stopped") << "page" << true << "";
        QTest::newRow("a row read again, stopped") << "row" << true << "";
        QTest::newRow("a cell stored, stopped") << "update" << true << stopped;
        QTest::newRow("a new row stored, stopped") << "insert" << true << stopped;
        QTest::newRow("a row deleted, stopped") << "delete" << true << stopped;
        QTest::newRow("the properties, stopped") << "properties" << true << "";
        const QString held = QStringLiteral("another workstation was using %1 for longer than the system waits for it");
        const QString tryAgain = QStringLiteral(".\nNothing was changed: try again in a moment.");
        QTest::newRow("a statement, held") << "statement" << false << "The statement could not be run: " + held + ".";
        QTest::newRow("a page of its rows, held") << "page" << false << "The rows could not be read: " + held;
        QTest::newRow("a row read again, held") << "row" << false << "The row could not be read: " + held;
        QTest::newRow("a cell stored, held") << "update" << false << "The row was NOT stored: " + held + tryAgain;
        QTest::newRow("a row deleted, held") << "delete" << false << "The row was NOT deleted: " + held + tryAgain;
        QTest::newRow("the properties, held") << "properties" << false << "The tables could not be read: " + held;
        QTest::newRow("a page at once") << "page at once" << false << "";
        QTest::newRow("a row at once") << "row at once" << false << "";
    }
    void heldFileWaitedFor()
    {
        QFETCH(QString, what);
        QFETCH(bool, stopped);
        QFETCH(QString, said);
        CountedByLabel byLabel;
        const QString& path = byLabel.path;
        const QString& sql = byLabel.sql;
        BrowserListing& listing = byLabel.listing;
        QVERIFY(listing.prepare().ok());
        const auto stored = [&path] {
            return db::Connection::open(path, true).value(QStringLiteral("SELECT count(*) || ' ' || sum(label = 'row ' || n) FROM counted")).toString();
        };
        const QString before = stored();
        const test::ShortWait wait(stopped ? db::busyTimeoutMs() : 300);
        db::Connection holder = db::Connection::open(path);
        holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        std::atomic<bool> stop{false};
        std::thread esc([&stop, stopped] {
            if (!stopped)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            stop = true;
        });
        const std::atomic<bool>* const stopping = stopped ? &stop : nullptr;
        const QString counted = QStringLiteral("counted");
        const std::map<QString, std::function<QString()>> waits{
            {QStringLiteral("check"), [&] { return OpenBrowserFile(path, stopping).error(); }},
            {QStringLiteral("statement"),
             [&] { return stopped ? listing.prepare(stopping).error() : RunBrowserQuery(path, sql, 0).error(); }},
            {QStringLiteral("page"), [&] { return listing.rows(0, 200, stopping).error(); }},
            {QStringLiteral("row"), [&] { return listing.row(1, stopping).error(); }},
            {QStringLiteral("update"),
             [&] { return BrowserUpdate(path, counted, 1, QStringLiteral("label"), QStringLiteral("x"), nullptr, stopping).error(); }},
            {QStringLiteral("insert"),
             [&] { return BrowserInsert(path, counted, {QStringLiteral("label")}, {QStringLiteral("x")}, stopping).error(); }},
            {QStringLiteral("delete"), [&] { return BrowserDelete(path, counted, 1, nullptr, stopping).error(); }},
            {QStringLiteral("properties"), [&] { return DatabaseProperties(path, stopping).error(); }},
            {QStringLiteral("page at once"),
             [&] {
                 const Result<std::optional<std::vector<BrowserRow>>> page = listing.rowsAtOnce(0, 200);
                 return page.ok() && !page->has_value() ? QString() : QStringLiteral("read");
             }},
            {QStringLiteral("row at once"),
             [&] {
                 const Result<std::optional<std::optional<BrowserRow>>> row = listing.rowAtOnce(1);
                 return row.ok() && !row->has_value() ? QString() : QStringLiteral("read");
             }},
        };
        QElapsedTimer t;
        t.start();
        const QString error = waits.at(what)();
        const qint64 took = t.elapsed();
        esc.join();
        holder.exec(QStringLiteral("ROLLBACK"));
        if (stopped)
            QVERIFY2(took < 1200, qPrintable(QString::number(took)));
        if (said.isEmpty() && !stopped)
            QVERIFY2(took < 290, qPrintable(QString::number(took)));  // not the system's wait
        QCOMPARE(error.isEmpty(), said.isEmpty() && !stopped);
        if (!said.isEmpty())
            QCOMPARE(error, said.arg(QDir::toNativeSeparators(path)));
        QCOMPARE(stored(), before);
    }

    // The file's check, a statement's run and the wait for the rest of its rows (kept by the pass
    // on the listing's own thread) say when they wait for another workstation that holds the
    // file (the screen then shows what it waits for), and only then.
    void waitsForTheFileAreSaid_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("held");
        for (const char* what : {"check", "statement", "rows", "the rest"}) {
            QTest::addRow("%s, the file held", what) << what << true;
            QTest::addRow("%s, the file free", what) << what << false;
        }
    }
    void waitsForTheFileAreSaid()
    {
        QFETCH(QString, what);
        QFETCH(bool, held);
        CountedByLabel byLabel;
        const QString& path = byLabel.path;
        const QString& sql = byLabel.sql;
        BrowserListing& listing = byLabel.listing;
        // The rest: the first page of a table's rows is kept before the file is held.
        QTemporaryDir manyDir;
        const QString many = what == QLatin1String("the rest") ? makeMany(manyDir.path()) : QString();
        std::unique_ptr<BrowserListing> rest;
        if (!many.isEmpty()) {
            rest = std::make_unique<BrowserListing>(many, RunBrowserQuery(many, QStringLiteral("select * from many"), 0).value());
            QVERIFY(rest->start().ok());
            QVERIFY(!rest->complete());
        }
        sqlite3* holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(many.isEmpty() ? path : many).constData(), &holder), SQLITE_OK);
        if (held)
            QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::thread letGo([holder, held] {
            if (held) {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            sqlite3_close(holder);
        });
        std::atomic<bool> stop{false};
        int said = 0;
        Result<void> done = Ok();
        {
            const BrowserWaitSaid waiting([&said] { ++said; });
            if (what == QLatin1String("check")) {
                if (const Result<BrowserTables> r = OpenBrowserFile(path, &stop); !r)
                    done = Fail(r.error());
            } else if (what == QLatin1String("statement")) {
                if (const Result<BrowserRows> r = RunBrowserQuery(path, sql, 0, &stop); !r)
                    done = Fail(r.error());
            } else if (what == QLatin1String("rows")) {
                done = listing.prepare(&stop);
            } else {
                rest->keepRestMeanwhile();
                done = rest->awaitRest(&stop);
            }
        }
        letGo.join();
        QVERIFY2(done.ok(), qPrintable(done.error()));
        QCOMPARE(said > 0, held);
        if (rest)
            QCOMPARE(rest->count(), kManyRows);
    }

    // The pass keeping the rest of a statement's rows gives up, in words, when another
    // workstation holds the file longer than the system waits for it; asked again once the file
    // is free, it goes on from where it stopped, no row kept twice or left out.
    void restGivenUpGoesOnWhenAskedAgain()
    {
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        BrowserListing listing(path, RunBrowserQuery(path, QStringLiteral("select * from many"), 0).value());
        QVERIFY(listing.start().ok());
        const qint64 first = listing.count();
        {
            const test::ShortWait wait(300);
            db::Connection holder = db::Connection::open(path);
            holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            listing.keepRestMeanwhile();
            const Result<void> held = listing.awaitRest(nullptr);
            holder.exec(QStringLiteral("ROLLBACK"));
            QCOMPARE(held.error(), QStringLiteral("The rest of the rows could not be read: another workstation was using %1 for longer "
                                                  "than the system waits for it")
                                       .arg(QDir::toNativeSeparators(path)));
            QCOMPARE(listing.count(), first);
        }
        listing.keepRestMeanwhile();
        const Result<void> rest = listing.awaitRest(nullptr);
        QVERIFY2(rest.ok(), qPrintable(rest.error()));
        QCOMPARE(listing.count(), kManyRows);
        qint64 before = 0;
        for (qint64 at = 0; at < kManyRows; at += 10000) {
            const Result<std::vector<BrowserRow>> page = listing.rows(at, 10000);
            QVERIFY(page.ok());
            for (const BrowserRow& r : page.value()) {
                QCOMPARE(r.rowid, before + 1);
                before = r.rowid;
            }
        }
        QCOMPARE(before, qint64(kManyRows));
    }

    // An ordered or grouped statement that takes longer than a short read runs on a private
    // copy of what it reads, made a slice at a time: another workstation saves between two
    // slices without waiting, and the rows are those the statement gives on the file. One that
    // reads what a copy does not hold (the schema, a pragma) runs on the file.
    void longStatementsRunOnACopy_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("copied");
        QTest::newRow("a column head's order") << "select * from many order by [label] desc" << true;
        QTest::newRow("a grouping") << "select n % 7 as k, count(*), sum(n) from many group by k order by k" << true;
        QTest::newRow("a text in no case, by its key") << "select id, name, amount from people order by name, id" << true;
        QTest::newRow("a view") << "select * from evens order by label" << true;
        QTest::newRow("a subquery") << "select * from many where n in (select n * 1000 from many) order by n desc" << true;
        QTest::newRow("its own limit") << "select label from many order by n desc limit 30000" << true;
        QTest::newRow("the schema") << "select name, type from sqlite_master order by name" << false;
        QTest::newRow("a pragma") << "select name from pragma_table_info('people') order by name" << false;
    }
    void longStatementsRunOnACopy()
    {
        QFETCH(QString, sql);
        QFETCH(bool, copied);
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        addPeopleAndAView(path);
        const ShortestReads shortest;
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY2(shown.ok(), qPrintable(shown.error()));
        BrowserListing listing(path, shown.value());
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
        sqlite3_busy_timeout(writer, 0);  // not waiting: the file is free, or the save fails
        int saves = 0;
        QString refused;
        const Result<void> kept = listing.prepare(nullptr, [&](qint64) {
            if (sqlite3_exec(writer, "INSERT INTO saves VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK)
                ++saves;
            else
                refused = QString::fromUtf8(sqlite3_errmsg(writer));
        });
        sqlite3_close(writer);
        QVERIFY2(kept.ok(), qPrintable(kept.error()));
        QCOMPARE(refused, QString());
        QCOMPARE(listing.road() == BrowserListing::Road::Copy, copied);
        if (copied)
            QVERIFY2(saves > 2, qPrintable(QString::number(saves)));
        const std::vector<QStringList> rows = allRows(listing);
        QVERIFY(!rows.empty());
        QCOMPARE(rows, straight(path, sql));
    }

    // The copy's tables and views are made from the file's schema one CREATE statement each:
    // whatever more a file made elsewhere holds there runs nowhere.
    void schemaTextRunsNothingMore()
    {
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        addPeopleAndAView(path);
        {
            db::Connection c = db::Connection::open(path);
            QString file = path;
            file.replace(QLatin1Char('\''), QStringLiteral("''"));
            c.exec(QStringLiteral("PRAGMA writable_schema = ON"));
            c.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE VIEW evens AS SELECT n, label FROM many WHERE n % 2 = 0; "
                                  "ATTACH ''%1'' AS live; INSERT INTO live.saves VALUES (42)' WHERE name = 'evens'")
                       .arg(file));
        }
        const ShortestReads shortest;
        const QString sql = QStringLiteral("select * from many order by [label]");
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY2(shown.ok(), qPrintable(shown.error()));
        BrowserListing listing(path, shown.value());
        QVERIFY(listing.prepare().ok());
        QCOMPARE(listing.road(), BrowserListing::Road::Copy);
        QCOMPARE(listing.count(), kManyRows);
        QCOMPARE(db::Connection::open(path, true).value(QStringLiteral("SELECT count(*) FROM saves")).toInt(), 0);
    }

    // The rows of a copy are read a slice at a time: a row changed between two slices shows as
    // it was when its slice read it, none shows twice and none is left out, rows added at the
    // table's end are there.
    void copyReadBySlicesLosesNoRow()
    {
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        const ShortestReads shortest;
        const QString sql = QStringLiteral("select n, label from many order by label");
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY(shown.ok() && shown->editable());
        BrowserListing listing(path, shown.value());
        db::Connection other = db::Connection::open(path);
        int slices = 0;
        QVERIFY(listing.prepare(nullptr, [&](qint64 read) {
                           if (read == 0 || ++slices != 3)
                               return;
                           // Between two slices: the first row (read already) and a row not read
                           // yet are changed, and a row is added at the end.
                           other.exec(QStringLiteral("UPDATE many SET n = -1 WHERE n = 1"));
                           other.exec(QStringLiteral("UPDATE many SET n = -2 WHERE n = 49000"));
                           other.exec(QStringLiteral("INSERT INTO many (n, label) VALUES (50001, 'row 50001')"));
                       })
                    .ok());
        QCOMPARE(listing.road(), BrowserListing::Road::Copy);
        QCOMPARE(listing.count(), kManyRows + 1);
        std::set<qint64> rowids;
        const Result<std::vector<BrowserRow>> rows = listing.rows(0, int(listing.count()));
        for (const BrowserRow& r : rows.value())
            rowids.insert(r.rowid);
        QCOMPARE(int(rowids.size()), kManyRows + 1);
    }

    // Each read of a statement's copy goes through the pages of its own slice of rows, whatever
    // the table's size: a save at another workstation waits for one slice, never for a read of
    // a whole table (the first read of each table included, which learns how far its rowids go).
    void copyReadsGoThroughTheirSliceOnly_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a column head's order") << "select * from many order by [label] desc";
        QTest::newRow("a grouping") << "select n % 7 as k, count(*), sum(n) from many group by k order by k";
        QTest::newRow("a view") << "select * from evens order by label";
        QTest::newRow("two tables") << "select p.name, count(*) from people p join many m on m.n = p.id group by p.name";
    }
    void copyReadsGoThroughTheirSliceOnly()
    {
        QFETCH(QString, sql);
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        addPeopleAndAView(path);
        const qint64 filePages = db::Connection::open(path, true).value(QStringLiteral("PRAGMA page_count")).toLongLong();
        // Each read its least: 256 rows, which lie on a few pages.
        browsing::StatementCopy copy(path, 0);
        const Result<bool> prepared = copy.prepare(sql, nullptr);
        QVERIFY2(prepared.ok() && prepared.value(), qPrintable(prepared.ok() ? QStringLiteral("not on a copy") : prepared.error()));
        int reads = 0;
        const Result<qint64> copied = copy.copy(nullptr, [&reads](qint64) { ++reads; });
        QVERIFY2(copied.ok(), qPrintable(copied.error()));
        QVERIFY2(reads > kManyRows / 256, qPrintable(QString::number(reads)));
        constexpr qint64 kSlicePages = 16;
        QVERIFY2(filePages > 10 * kSlicePages, qPrintable(QString::number(filePages)));
        QVERIFY2(copy.mostPagesInOneRead() > 0 && copy.mostPagesInOneRead() <= kSlicePages,
                 qPrintable(QStringLiteral("%1 of the file's %2 pages in one read").arg(copy.mostPagesInOneRead()).arg(filePages)));
    }

    // The check of a file being opened holds none of its locks while it checks: the file is
    // copied first a slice at a time (another workstation saves between two slices), and a
    // workstation that then holds the file for as long as it likes keeps the check waiting for
    // nothing.
    void checkHoldsNoLockWhileItChecks()
    {
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        addPeopleAndAView(path);
        // Megabytes more, so that the copy takes several slices.
        db::Connection::open(path).exec(QStringLiteral("CREATE TABLE padding AS SELECT zeroblob(1048576) AS b FROM many LIMIT 4"));
        const test::ShortWait wait(300);
        const ShortestReads shortest;
        sqlite3* writer = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
        sqlite3_busy_timeout(writer, 0);
        int saves = 0, passes = 0;
        QString refused;
        bool holding = false;
        const Result<BrowserTables> checked = OpenBrowserFile(
            path, nullptr,
            [&](int done, int) {
                if (done == 0 && sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
                    holding = true;
            },
            [&](int, int pass) {
                passes = std::max(passes, pass + 1);
                // Saves during the first pass only: the second then copies what they changed.
                if (pass > 0)
                    return;
                if (sqlite3_exec(writer, "INSERT INTO saves VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK)
                    ++saves;
                else
                    refused = QString::fromUtf8(sqlite3_errmsg(writer));
            });
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        QVERIFY2(checked.ok(), qPrintable(checked.error()));
        QVERIFY(holding);
        QCOMPARE(refused, QString());
        QVERIFY(saves > 0);
        QCOMPARE(passes, 2);
        QCOMPARE(checked->first, QStringLiteral("many"));
    }

    // A front desk that saves all the time leaves no pass of the copy unchanged, and a save
    // between two slices can leave the copy's rows of one moment and their index of another: a
    // fault of the copy alone. The file opens once the copy brought up to date checks whole; a
    // true fault is still found (damagedFileRefusedOnOpening).
    void checkOfACopyMadeWhileSavingLooksAgain()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        {
            // A table's rows at the file's start, its index (made later) at its end.
            db::Connection c = db::Connection::open(path);
            c.exec(QStringLiteral("CREATE TABLE keyed (k INTEGER, pad TEXT)"));
            c.exec(QStringLiteral("WITH RECURSIVE i(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM i WHERE n < 20000) "
                                  "INSERT INTO keyed SELECT n, printf('%.100c', 'x') FROM i"));
            c.exec(QStringLiteral("CREATE INDEX keyed_k ON keyed (k, pad)"));
            c.exec(QStringLiteral("CREATE TABLE saves (n INTEGER)"));
            c.exec(QStringLiteral("INSERT INTO saves VALUES (0)"));
        }
        const ShortestReads shortest;
        db::Connection other = db::Connection::open(path);
        bool moved = false;
        int passes = 0;
        const Result<BrowserTables> checked = OpenBrowserFile(path, nullptr, {}, [&](int percent, int pass) {
            passes = std::max(passes, pass + 1);
            // In the copy's last pass, once some rows were copied and before their index is: every
            // key changes.
            if (!moved && pass == 3 && percent >= 30) {
                other.exec(QStringLiteral("UPDATE keyed SET k = k + 1000000"));
                moved = true;
                return;
            }
            other.exec(QStringLiteral("UPDATE saves SET n = n + 1"));
        });
        QVERIFY(moved);
        QVERIFY2(checked.ok(), qPrintable(checked.error()));
        QVERIFY2(passes > 4, qPrintable(QString::number(passes)));  // a first copy of no one moment was found wanting, and copied again
    }

    // A table-valued pragma or function gives rows of its own, not of a table of the file: they
    // are shown as it gives them, and not offered for editing.
    void pragmaRowsShownAsGiven()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const QString sql = QStringLiteral("select * from pragma_table_info('items')");
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY2(shown.ok(), qPrintable(shown.error()));
        QVERIFY(!shown->editable());
        BrowserListing listing(path, shown.value());
        QVERIFY(listing.prepare().ok());
        const std::vector<QStringList> rows = allRows(listing);
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[1][1], QStringLiteral("price"));
        QCOMPARE(rows[1][2], QStringLiteral("REAL"));
        QCOMPARE(rows, straight(path, sql));
    }

    // The browser's private copies keep no journal, and a journal another program left beside
    // one no browser holds (killed, or refused for a full disk) goes with the copies left; one
    // beside a copy a browser holds stays.
    void scratchJournalsRemoved()
    {
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        const ShortestReads shortest;
        auto held = std::make_unique<browsing::ScratchFile>();
        QVERIFY(held->ok());
        const QString folder = QFileInfo(held->path()).absolutePath() + QLatin1Char('/');
        const auto journals = [&folder] {
            return QDir(folder).entryList({QStringLiteral("tarnbrowse-*.tmp-journal")}, QDir::Files);
        };
        // A copy made for a statement: no journal while it is written.
        const Result<BrowserRows> shown = RunBrowserQuery(path, QStringLiteral("select * from many order by label"), 0);
        QVERIFY(shown.ok());
        BrowserListing listing(path, shown.value());
        QStringList seen;
        QVERIFY(listing.prepare(nullptr, [&](qint64) { seen << journals(); }).ok());
        QCOMPARE(listing.road(), BrowserListing::Road::Copy);
        QCOMPARE(seen, QStringList());
        // Left: a copy and its journal, a journal alone; beside the copy held, one more.
        const auto make = [&folder](const QString& name) {
            QFile f(folder + name);
            return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
        };
        QVERIFY(make(QStringLiteral("tarnbrowse-LEFT01.tmp")));
        QVERIFY(make(QStringLiteral("tarnbrowse-LEFT01.tmp-journal")));
        QVERIFY(make(QStringLiteral("tarnbrowse-LEFT02.tmp-journal")));
        const QString heldJournal = QFileInfo(held->path()).fileName() + QStringLiteral("-journal");
        QVERIFY(make(heldJournal));
        {
            const browsing::ScratchFile next;
            QVERIFY(next.ok());
        }
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("tarnbrowse-LEFT01.tmp")));
        QCOMPARE(journals(), QStringList{heldJournal});
        held.reset();
        QTRY_COMPARE(journals(), QStringList());
    }

    // A statement whose copy the workstation's disk has no room for is refused with what the
    // copy needs, as soon as the rows read show it, never as an invalid statement; one whose sort
    // (SQLite's temporary files) the sort folder has no room for names that folder. The room told
    // is the disk's free room as it is (the copy gone), what is needed more than that; with room,
    // the same statement runs.
    void statementSaysTheRoomItNeeds_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("scratchMb");  // the scratch files' disk: its room, -1 the disk's own
        QTest::addColumn<bool>("scratchFills");  // its writes past that room refused
        QTest::addColumn<int>("sortMb");     // the sort folder on a disk of its own: its room, or -1
        QTest::addColumn<bool>("sortFills");
        QTest::addColumn<QString>("full");   // "copy", "sort" or "" (it runs)
        // 1 MB of rows read, a million in the statement's rows (and its sort).
        const QString joined = QStringLiteral("select a.label, b.label from many a join twenty t join many b on b.n = a.n + t.k");
        QTest::newRow("the copy's disk too small") << QStringLiteral("select * from many order by [label]") << 3 << false << -1
                                                   << false << "copy";
        QTest::newRow("the copy's disk fills with the statement's rows") << joined << 20 << true << -1 << false << "copy";
        QTest::newRow("the sort folder too small for the sort") << QStringLiteral("select * from wide order by label") << -1 << false
                                                                << 5 << false << "sort";
        QTest::newRow("the sort folder fills with its runs") << joined + QStringLiteral(" order by b.label, a.label") << -1 << false
                                                             << 20 << true << "sort";
        QTest::newRow("room for all") << QStringLiteral("select * from wide order by label") << -1 << false << 500 << false << "";
    }
    void statementSaysTheRoomItNeeds()
    {
        QFETCH(QString, sql);
        QFETCH(int, scratchMb);
        QFETCH(bool, scratchFills);
        QFETCH(int, sortMb);
        QFETCH(bool, sortFills);
        QFETCH(QString, full);
        QTemporaryDir dir;
        const QString path = makeMany(dir.path());
        {
            // 12 MB of rows: their sort outgrows the copy's memory.
            db::Connection c = db::Connection::open(path);
            c.exec(QStringLiteral("CREATE TABLE twenty (k INTEGER)"));
            c.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 19) "
                                  "INSERT INTO twenty SELECT i FROM k"));
            c.exec(QStringLiteral("CREATE TABLE wide (n INTEGER, label TEXT)"));
            c.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 40000) "
                                  "INSERT INTO wide SELECT i, 'row ' || (40000 - i) || ' ' || hex(zeroblob(150)) FROM k"));
        }
        const ShortestReads shortest;
        const Result<BrowserRows> shown = RunBrowserQuery(path, sql, 0);
        QVERIFY2(shown.ok(), qPrintable(shown.error()));
        const SortFolderOfItsOwn sortFolder;
        struct Rooms {
            Rooms(int scratch, int sort)
            {
                browsing::SetScratchRoom(scratch < 0 ? -1 : qint64(scratch) << 20);
                browsing::SetSortRoom(sort < 0 ? -1 : qint64(sort) << 20);
            }
            ~Rooms()
            {
                browsing::SetScratchRoom(-1);
                browsing::SetSortRoom(-1);
            }
        } rooms(scratchMb, sortMb);
        const browsing::ScratchFile probe;
        std::optional<SmallDisk> small;
        if (scratchFills)
            small.emplace(QFileInfo(probe.path()).absolutePath() + QStringLiteral("/tarnbrowse-"), qint64(scratchMb) << 20, false);
        if (sortFills)
            small.emplace(sortFolder.dir.path() + QLatin1Char('/'), qint64(sortMb) << 20, true);
        BrowserListing listing(path, shown.value());
        const Result<void> run = listing.prepare();
        if (full.isEmpty()) {
            QVERIFY2(run.ok(), qPrintable(run.error()));
            QCOMPARE(listing.road(), BrowserListing::Road::Copy);
            QCOMPARE(listing.count(), qint64(straight(path, sql).size()));
            return;
        }
        const QString said = run.error();
        const QString disk = full == QLatin1String("copy")
                                 ? QStringLiteral("the workstation's disk has no room for its copy")
                                 : QStringLiteral("the temporary folder %1 has no room for its sort")
                                       .arg(QRegularExpression::escape(QDir::toNativeSeparators(sortFolder.dir.path())));
        const QRegularExpression words(QStringLiteral("^The statement could not be run: %1: it needs ([0-9,]+) MB free, and has "
                                                      "([0-9,]+) MB\\.$")
                                           .arg(disk));
        const QRegularExpressionMatch m = words.match(said);
        QVERIFY2(m.hasMatch(), qPrintable(said));
        const qint64 needs = m.captured(1).remove(QLatin1Char(',')).toLongLong(), has = m.captured(2).toLongLong();
        QCOMPARE(has, qint64(full == QLatin1String("copy") ? scratchMb : sortMb));
        // Not what it has and a megabyte: what the copy and its statement take, by what was read
        // and written.
        QVERIFY2(needs > has + 1, qPrintable(said));
    }

    // A copy the browser lets go is emptied a little at a time before it is removed (the file
    // system would free it all at once, in one long write a save at another workstation waits
    // for): it is seen shrinking, not only gone.
    void copyEmptiedBeforeItGoes()
    {
        auto copy = std::make_unique<browsing::ScratchFile>();
        QVERIFY(copy->ok());
        QVERIFY(copy->file().resize(qint64(256) << 20));
        const QString path = copy->path();
        std::set<qint64> sizes;
        std::thread watch([&path, &sizes] {
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 10000) {
                const QFileInfo now(path);
                if (!now.exists())
                    return;
                sizes.insert(now.size());
            }
        });
        copy.reset();
        watch.join();
        QVERIFY(!QFileInfo::exists(path));
        const auto between = std::count_if(sizes.begin(), sizes.end(), [](qint64 n) { return n > 0 && n < (qint64(256) << 20); });
        QVERIFY2(between >= 3, qPrintable(QString::number(between)));
    }

    // A copy a killed program left (no browser holds it) goes as the program starts, emptied
    // first; one a browser holds stays.
    void leftCopiesRemovedAtStart()
    {
        auto held = std::make_unique<browsing::ScratchFile>();
        QVERIFY(held->ok());
        const QString folder = QFileInfo(held->path()).absolutePath() + QLatin1Char('/');
        const QString left = folder + QStringLiteral("tarnbrowse-KILLED.tmp");
        {
            QFile f(left);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(40) << 20));
        }
        browsing::RemoveLeftScratch();
        QVERIFY(!QFileInfo::exists(left));
        QVERIFY(QFileInfo::exists(held->path()));
    }

    // A file the workstation's disk has no room to copy for its check is refused with what the
    // copy needs: the file and room to spare beside it.
    void checkSaysTheRoomItNeeds()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir.path());
        const browsing::ScratchFile probe;
        QVERIFY(probe.ok());
        const qint64 size = probe.room() + (qint64(1) << 30);
        if (!QFile(path).resize(size))
            QSKIP("this disk takes no file as large as its free room");
        const qint64 needed = (size + (qint64(64) << 20) + (1 << 20) - 1) >> 20;
        const QString said = OpenBrowserFile(path).error();
        QVERIFY2(said.startsWith(QStringLiteral("%1 could not be checked: the workstation's disk has no room for its copy: it "
                                                "needs %2 MB free, and has ")
                                     .arg(QDir::toNativeSeparators(path), QLocale(QLocale::English).toString(needed))),
                 qPrintable(said));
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
        // Boolean, Byte, Memo and Currency fields of a foreign file, and the system files' Yes/No
        // and date fields, by their words.
        db::Connection::open(path).exec(QStringLiteral("CREATE TABLE kinds (paid BOOLEAN, age BYTE, notes MEMO, fee CURRENCY)"));
        const QString kinds = DatabaseProperties(path).value();
        for (const char* line : {"      paid          Boolean          1\n", "      age          Byte          1\n",
                                 "      notes          Memo          0\n", "      fee          Currency          8\n"})
            QVERIFY2(kinds.contains(QString::fromLatin1(line)), line);
        const QString library = DatabaseProperties(sb.path(test::kTarnFile)).value();
        QVERIFY(library.contains(QStringLiteral("      active          Boolean          1\n")));
        const QString book = DatabaseProperties(sb.path(test::kBook)).value();
        QVERIFY(book.contains(QStringLiteral("      ordate          Date          8\n")));
        QVERIFY(book.contains(QStringLiteral("      posted          Boolean          1\n")));
        QVERIFY(!GetTableNames(sb.root() + QStringLiteral("none.mdb")).ok());
    }
};

QTEST_GUILESS_MAIN(TestCentralDbBrowser)
#include "test_central_dbbrowser.moc"
