// Money, dates, settings and the database layer's transaction rules.
#include "tests/support/testkit.h"

#include "platform/asshown.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/money.h"
#include "platform/settings.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <sqlite3.h>
#include <QtTest>

using namespace tarn;

class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void moneyRoundsAndFormats_data();
    void moneyRoundsAndFormats();
    void moneyParse_data();
    void moneyParse();
    void moneyRead_data();
    void moneyRead();
    void moneySumsAreChecked();
    void centsNeverDrift();
    void dateForms();
    void parseAnyDateTime_data();
    void parseAnyDateTime();
    void parseShortDate_data();
    void parseShortDate();
    void settingsDefaultsAndForms();
    void writeSpansFilesAllOrNothing();
    void writeNeedsExistingFiles();
    void likeTextIsLiteral();
    void statementReadsAsRowDoes_data();
    void statementReadsAsRowDoes();
    void statementValueAsQueryReads_data();
    void statementValueAsQueryReads();
    void statementBindsAsExecDoes_data();
    void statementBindsAsExecDoes();
    void statementRebindsTexts();
    void statementFailsWithReasonAndSharesTheWrite();
    void recordAsShown_data();
    void recordAsShown();
    void rowsAsShown();
    void recordComparedInSomeColumns_data();
    void recordComparedInSomeColumns();
    void removedRowsLogKeepsItsLast();
    void listedRowsGone_data();
    void listedRowsGone();
};

void PlatformTest::moneyRoundsAndFormats_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("shown");
    QTest::newRow("zero") << 0.0 << "0.00";
    QTest::newRow("half cent up") << 1.005 << "1.01";
    QTest::newRow("thousands") << 1234567.891 << "1,234,567.89";
    QTest::newRow("negative") << -12.5 << "-12.50";
    QTest::newRow("negative half") << -0.125 << "-0.13";
    QTest::newRow("exact thousand") << 1000.0 << "1,000.00";
    QTest::newRow("centavos only") << 0.05 << "0.05";
    QTest::newRow("just under a thousand") << 999.99 << "999.99";
    QTest::newRow("negative thousands") << -1234.5 << "-1,234.50";
    QTest::newRow("hundred millions") << 100000000.0 << "100,000,000.00";
}

void PlatformTest::moneyRoundsAndFormats()
{
    QFETCH(double, amount);
    QFETCH(QString, shown);
    QCOMPARE(money::Format(amount), shown);
}

void PlatformTest::moneyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("cents");  // -1: not an amount
    QTest::newRow("plain") << "12" << 1200LL;
    QTest::newRow("commas") << "1,234.5" << 123450LL;
    QTest::newRow("peso prefix") << "P 1,234.50" << 123450LL;
    QTest::newRow("spaces") << "  7.25 " << 725LL;
    QTest::newRow("empty") << "" << -1LL;
    QTest::newRow("letters") << "12abc" << -1LL;
}

void PlatformTest::moneyParse()
{
    QFETCH(QString, text);
    QFETCH(qlonglong, cents);
    const auto v = money::Parse(text);
    if (cents < 0)
        QVERIFY(!v);
    else
        QCOMPARE(*v, cents);
}

// The one reading of every money field: what it takes, what it refuses and why, and the
// message naming the field. Before, "1e15" was read as an amount and overflowed a sale's sum,
// and "1e30" or "2,5O0" in some fields became 0.
void PlatformTest::moneyRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("problem");
    QTest::addColumn<qlonglong>("cents");
    const int none = money::Typed::None, not_ = money::Typed::NotAnAmount;
    QTest::newRow("1e30") << "1e30" << not_ << 0LL;
    QTest::newRow("2,5O0") << "2,5O0" << not_ << 0LL;
    QTest::newRow("1e15") << "1e15" << not_ << 0LL;
    QTest::newRow("-5") << "-5" << int(money::Typed::Negative) << 0LL;
    QTest::newRow("empty") << "" << int(money::Typed::Empty) << 0LL;
    QTest::newRow("blanks") << "   " << int(money::Typed::Empty) << 0LL;
    QTest::newRow("1,234.50") << "1,234.50" << none << 123450LL;
    QTest::newRow("0.005") << "0.005" << int(money::Typed::Decimals) << 0LL;
    QTest::newRow("cap") << "99,999,999.99" << none << 9999999999LL;
    QTest::newRow("cap plain") << "99999999.99" << none << 9999999999LL;
    QTest::newRow("cap + 0.01") << "100,000,000.00" << int(money::Typed::TooLarge) << 0LL;
    QTest::newRow("fifteen digits") << "1000000000000000" << int(money::Typed::TooLarge) << 0LL;
    QTest::newRow("leading zeros") << "000000000012.50" << none << 1250LL;
    QTest::newRow("peso, point cents") << "P .75" << none << 75LL;
    QTest::newRow("misplaced comma") << "1,00" << not_ << 0LL;
    QTest::newRow("infinity") << "inf" << not_ << 0LL;
    QTest::newRow("nan") << "nan" << not_ << 0LL;
    QTest::newRow("hex") << "0x10" << not_ << 0LL;
}

void PlatformTest::moneyRead()
{
    QFETCH(QString, text);
    QFETCH(int, problem);
    QFETCH(qlonglong, cents);
    const money::Typed t = money::Read(text);
    QCOMPARE(int(t.problem), problem);
    QCOMPARE(t.value.has_value(), problem == money::Typed::None);
    if (t.value)
        QCOMPARE(*t.value, cents);
    // The signed reading differs only for a minus sign; Parse is that reading.
    const money::Typed any = money::Read(text, money::Sign::Any);
    if (problem == money::Typed::Negative)
        QCOMPARE(*any.value, -500LL);
    else
        QCOMPARE(int(any.problem), problem);
    QCOMPARE(money::Parse(text), any.value);
    if (problem != money::Typed::None) {
        const QString why = money::Refusal(QStringLiteral("WARD rate"), money::Typed::Problem(problem));
        QVERIFY2(why.startsWith(QStringLiteral("WARD rate: ")), qPrintable(why));
    }
}

void PlatformTest::moneySumsAreChecked()
{
    const money::Cents cap = money::kMaxAmount;
    QCOMPARE(money::Add(cap - 1, 1), std::optional<money::Cents>(cap));
    QVERIFY(!money::Add(cap, 1));
    QVERIFY(!money::Add(-cap, -1));
    QVERIFY(!money::Add(std::numeric_limits<money::Cents>::max(), 1));  // no wrap-round
    QCOMPARE(money::CheckedTimes(1525, 3), std::optional<money::Cents>(4575));
    QVERIFY(!money::CheckedTimes(cap, 2));
    QVERIFY(!money::CheckedTimes(money::FromDouble(1e13), 1e9));
    QVERIFY(!money::CheckedTimes(100, std::numeric_limits<double>::infinity()));
    // A stored value no field lets through saturates instead of wrapping to a negative amount.
    QVERIFY(money::FromDouble(1e30) > cap);
    QVERIFY(money::FromDouble(-1e30) < -cap);
    QCOMPARE(money::FromDouble(std::nan("")), money::Cents(0));
}

void PlatformTest::centsNeverDrift()
{
    // Ten lines of 0.10 summed as doubles is 0.9999999999999999; in cents it is exactly 1.00.
    money::Cents total = 0;
    double drift = 0;
    for (int i = 0; i < 10; ++i) {
        total += money::FromDouble(0.1);
        drift += 0.1;
    }
    QVERIFY(drift != 1.0);
    QCOMPARE(total, money::Cents(100));
    QCOMPARE(money::Round2(drift), 1.0);
}

void PlatformTest::dateForms()
{
    QLocale::setDefault(QLocale(QLocale::German));
    const QDate d(2026, 3, 4);
    QCOMPARE(dates::LongDate(d), QStringLiteral("March 4, 2026"));
    QCOMPARE(dates::ShortDate(d), QStringLiteral("03/04/2026"));
    QCOMPARE(dates::Time12(QTime(0, 5, 9)), QStringLiteral("12:05:09 AM"));
    QCOMPARE(dates::Time12(QTime(18, 5, 9)), QStringLiteral("06:05:09 PM"));
    QCOMPARE(dates::Iso(d), QStringLiteral("2026-03-04"));
    // Stored documents may carry either form; both read back as the same day.
    QCOMPARE(dates::ParseAny(QStringLiteral("March 4, 2026")), d);
    QCOMPARE(dates::ParseAny(QStringLiteral("2026-03-04 10:00:00")), d);
    QCOMPARE(dates::ParseAnyDateTime(QStringLiteral("March 4, 2026 06:05:09 PM")).time(), QTime(18, 5, 9));
    QLocale::setDefault(QLocale::c());
}

// The stored forms read by the quick path and the others read by the general one give the same
// moments and days; an impossible day is no moment.
void PlatformTest::parseAnyDateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDate d(2026, 3, 4);
    QTest::newRow("iso day") << QStringLiteral("2026-03-04") << QDateTime(d, QTime(0, 0));
    QTest::newRow("iso moment") << QStringLiteral("2026-03-04 18:05:09") << QDateTime(d, QTime(18, 5, 9));
    QTest::newRow("iso with T") << QStringLiteral("2026-03-04T18:05:09") << QDateTime(d, QTime(18, 5, 9));
    QTest::newRow("spaces and fraction") << QStringLiteral(" 2026-03-04 18:05:09.250 ") << QDateTime(d, QTime(18, 5, 9));
    QTest::newRow("no seconds") << QStringLiteral("2026-03-04 18:05") << QDateTime(d, QTime(18, 5));
    QTest::newRow("leap day") << QStringLiteral("2028-02-29") << QDateTime(QDate(2028, 2, 29), QTime(0, 0));
    QTest::newRow("no such day") << QStringLiteral("2026-02-29") << QDateTime();
    QTest::newRow("an impossible hour keeps the day") << QStringLiteral("2026-03-04 25:05:09") << QDateTime(d, QTime(0, 0));
    QTest::newRow("short form") << QStringLiteral("03/04/2026") << QDateTime(d, QTime(0, 0));
    QTest::newRow("long form") << QStringLiteral("March 4, 2026") << QDateTime(d, QTime(0, 0));
    QTest::newRow("letters in the year") << QStringLiteral("2O26-03-04") << QDateTime();
}

void PlatformTest::parseAnyDateTime()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(dates::ParseAnyDateTime(text), expected);
    QCOMPARE(dates::ParseAny(text), expected.date());
    const dates::DayAndTime parts = dates::ParseAnyDayAndTime(text);
    QCOMPARE(parts.day, expected.date());
    if (expected.isValid())
        QCOMPARE(parts.time, expected.time());
}

void PlatformTest::parseShortDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("full") << "12/31/2026" << QDate(2026, 12, 31);
    QTest::newRow("single digits") << "1/2/2026" << QDate(2026, 1, 2);
    QTest::newRow("not a day") << "02/30/2026" << QDate();
    QTest::newRow("day first") << "31/12/2026" << QDate();
    QTest::newRow("junk") << "yesterday" << QDate();
}

void PlatformTest::parseShortDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    const auto v = dates::ParseShortDate(text);
    QCOMPARE(v.value_or(QDate()), date);
}

void PlatformTest::settingsDefaultsAndForms()
{
    test::Sandbox box;
    QFile::remove(settings::ConfigFilePath());
    QCOMPARE(settings::GetSetting("Options", "RunForms", "0"), QStringLiteral("0"));
    QVERIFY(!QFile::exists(settings::ConfigFilePath()));  // a read never writes the default back
    settings::SaveSetting("Opacity", "Glass", settings::BoolText(false));
    QCOMPARE(settings::GetSetting("Opacity", "Glass", "True"), QStringLiteral("False"));
    QCOMPARE(settings::GetBool("Opacity", "Glass", true), false);
    settings::SaveSetting("Options", "TwiceOR", "1");
    QCOMPARE(settings::GetBool("Options", "TwiceOR", false), true);
    // &H800000 is navy: red 0, green 0, blue 128.
    QCOMPARE(settings::ColorFromBgr(8388608), QColor(0, 0, 128));
    QCOMPARE(settings::ColorToBgr(QColor(255, 128, 0)), qint64(0x0080FF));
    settings::SaveColor("Colors", "aMenu", QColor(1, 2, 3));
    QCOMPARE(settings::GetSetting("Colors", "aMenu"), QString::number(0x030201));
    // Sections named after users may hold characters the store would read as a path.
    settings::SaveSetting("FontNameAN/NA", "MainForm\\Label1", "Sans");
    QCOMPARE(settings::GetSetting("FontNameAN/NA", "MainForm\\Label1"), QStringLiteral("Sans"));
}

void PlatformTest::writeSpansFilesAllOrNothing()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mdb"), b = dir.filePath("b.mdb");
    db::Connection::create(a).exec("CREATE TABLE t (v INTEGER)");
    db::Connection::create(b).exec("CREATE TABLE u (v INTEGER UNIQUE)");
    db::Connection::open(b).exec("INSERT INTO u VALUES (7)");
    {
        db::WriteTx tx({{"one", a}, {"two", b}});
        tx.exec("INSERT INTO {one}.t VALUES (?)", {1});
        QVERIFY_THROWS_EXCEPTION(db::DbError, tx.exec("INSERT INTO {two}.u VALUES (?)", {7}));
        // Dropped without commit: nothing of it stays.
    }
    QCOMPARE(db::Connection::open(a).value("SELECT count(*) FROM t").toInt(), 0);
    {
        db::WriteTx tx({{"two", b}, {"one", a}});
        tx.exec("INSERT INTO {one}.t VALUES (?)", {1});
        tx.exec("INSERT INTO {two}.u VALUES (?)", {8});
        tx.commit();
    }
    QCOMPARE(db::Connection::open(a).value("SELECT count(*) FROM t").toInt(), 1);
    QCOMPARE(db::Connection::open(b).value("SELECT count(*) FROM u").toInt(), 2);
}

void PlatformTest::writeNeedsExistingFiles()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.mdb");
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::Connection::open(missing));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::WriteTx("x", missing));
    QVERIFY(!QFile::exists(missing));
}

void PlatformTest::likeTextIsLiteral()
{
    QTemporaryDir dir;
    db::Connection c = db::Connection::create(dir.filePath("l.mdb"));
    c.exec("CREATE TABLE n (s TEXT COLLATE NOCASE)");
    for (const char* s : {"100% CASH", "100 CASH", "A_B", "AXB"})
        c.exec("INSERT INTO n VALUES (?)", {QString::fromLatin1(s)});
    QCOMPARE(c.value("SELECT count(*) FROM n WHERE s LIKE ? ESCAPE '\\'", {db::likeContains("0% c")}).toInt(), 1);
    QCOMPARE(c.value("SELECT count(*) FROM n WHERE s LIKE ? ESCAPE '\\'", {db::likeStartsWith("a_")}).toInt(), 1);
}

void PlatformTest::statementReadsAsRowDoes_data()
{
    QTest::addColumn<QString>("stored");  // an SQL literal
    QTest::newRow("null") << "NULL";
    QTest::newRow("empty text") << "''";
    QTest::newRow("text") << "'abc'";
    QTest::newRow("accented text") << "'Ni\u00f1o \u00c4'";
    QTest::newRow("integer") << "12";
    QTest::newRow("negative integer") << "-7";
    QTest::newRow("large integer") << "9007199254740993";
    QTest::newRow("whole real") << "12.0";
    QTest::newRow("real") << "2.5";
    QTest::newRow("real rounding up") << "2.7";
    QTest::newRow("negative real") << "-2.5";
    QTest::newRow("cents") << "1234.56";
    QTest::newRow("number as text") << "'12'";
    QTest::newRow("real as text") << "'12.5'";
    QTest::newRow("text then digits") << "'12abc'";
}

// A file whose table v holds one value x, stored as the SQL literal says.
static db::Connection oneValue(const QTemporaryDir& dir, const QString& stored)
{
    db::Connection c = db::Connection::create(dir.filePath("v.mdb"));
    c.exec("CREATE TABLE v (x)");
    c.exec("INSERT INTO v VALUES (" + stored + ")");
    return c;
}

// The lean path gives every value exactly as the general rows do (builders moved onto it
// write the same scratch rows).
void PlatformTest::statementReadsAsRowDoes()
{
    QFETCH(QString, stored);
    QTemporaryDir dir;
    db::Connection c = oneValue(dir, stored);
    const db::Row row = c.rows("SELECT x FROM v").at(0);
    db::Statement st(c, "SELECT x FROM v");
    QVERIFY(st.next());
    QCOMPARE(st.isNull(0), row.at(0).isNull());
    QCOMPARE(st.text(0), row.text("x"));
    QCOMPARE(st.text(0).isNull(), row.text("x").isNull());
    QCOMPARE(st.integer(0), row.integer("x"));
    QCOMPARE(st.real(0), row.real("x"));
    QCOMPARE(st.flag(0), row.flag("x"));
    QVERIFY(!st.next());
}

void PlatformTest::statementValueAsQueryReads_data()
{
    statementReadsAsRowDoes_data();
    QTest::newRow("blob") << "x'00ff41'";
    QTest::newRow("empty blob") << "x''";
    QTest::newRow("other script") << "'Ελλάδα 王'";
}

// A report reads its rows on the lean path: each value of the type, nullness and content the
// general query gives (a format, an empty test or a sum sees the same value), and each
// column under the same name.
void PlatformTest::statementValueAsQueryReads()
{
    QFETCH(QString, stored);
    QTemporaryDir dir;
    db::Connection c = oneValue(dir, stored);
    const QString sql = QStringLiteral(R"(SELECT x, x AS "two words", v.x AS [bracketed], x + 0 FROM v)");
    QSqlQuery q(c.handle());
    QVERIFY(q.exec(sql) && q.next());
    db::Statement st(c, sql);
    QVERIFY(st.next());
    QCOMPARE(st.columnCount(), q.record().count());
    for (int i = 0; i < st.columnCount(); ++i) {
        QCOMPARE(st.columnName(i), q.record().fieldName(i));
        const QVariant general = q.value(i), lean = st.value(i);
        QCOMPARE(lean.metaType(), general.metaType());
        QCOMPARE(lean.isNull(), general.isNull());
        QCOMPARE(lean, general);
        // A builder takes texts as UTF-8 straight from the statement: the text() a read gives.
        QByteArray utf8("before ");
        QCOMPARE(st.appendUtf8(i, utf8), !general.isNull());
        QCOMPARE(utf8, QByteArray("before ") + st.text(i).toUtf8());
    }
    QVERIFY(!st.next());
}

void PlatformTest::statementBindsAsExecDoes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("invalid") << QVariant();
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("text") << QVariant(QStringLiteral("Ni\u00f1o"));
    QTest::newRow("int") << QVariant(5);
    QTest::newRow("long long") << QVariant(qint64(9007199254740993LL));
    QTest::newRow("double") << QVariant(1234.56);
    QTest::newRow("whole double") << QVariant(12.0);
    QTest::newRow("flag") << QVariant(true);
    QTest::newRow("date") << QVariant(QDate(2026, 3, 11));
    QTest::newRow("moment") << QVariant(QDateTime(QDate(2026, 3, 11), QTime(14, 5, 9)));
}

void PlatformTest::statementBindsAsExecDoes()
{
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    db::Connection c = db::Connection::create(dir.filePath("b.mdb"));
    c.exec("CREATE TABLE v (k INTEGER, x)");
    c.exec("INSERT INTO v VALUES (1, ?)", {value});
    db::Statement insert(c, "INSERT INTO v VALUES (?, ?)");
    insert.bind(0, 2).bind(1, value).run();
    // The typed binds store what the variant of their type stores.
    switch (value.typeId()) {
    case QMetaType::QString: insert.bind(0, 3).bind(1, value.toString()).run(); break;
    case QMetaType::Int:
    case QMetaType::LongLong: insert.bind(0, 3).bind(1, value.toLongLong()).run(); break;
    case QMetaType::Double: insert.bind(0, 3).bind(1, value.toDouble()).run(); break;
    default: insert.bind(0, 3).bind(1, value).run(); break;
    }
    const QString sql = "SELECT typeof(x) || ':' || quote(x) FROM v WHERE k = ?";
    const QString general = c.value(sql, {1}).toString();
    QCOMPARE(c.value(sql, {2}).toString(), general);
    QCOMPARE(c.value(sql, {3}).toString(), general);
}

// Each run stores the texts bound for it, however the texts before it were; a text bound once
// stays for every run.
void PlatformTest::statementRebindsTexts()
{
    QTemporaryDir dir;
    db::Connection c = db::Connection::create(dir.filePath("t.mdb"));
    c.exec("CREATE TABLE v (k INTEGER, a, b, c)");
    db::Statement insert(c, "INSERT INTO v VALUES (?, ?, ?, ?)");
    insert.bind(3, QStringLiteral("same"));
    const QStringList texts = {"a much longer text, Ni\u00f1o", "", "b", QString(), "short"};
    for (int i = 0; i < texts.size(); ++i)
        insert.bind(0, i).bind(1, texts[i]).bind(2, texts[(i + 1) % texts.size()]).run();
    db::Statement read(c, "SELECT a, b, c FROM v ORDER BY k");
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY(read.next());
        QCOMPARE(read.text(0), texts[i]);
        QCOMPARE(read.isNull(0), texts[i].isNull());
        QCOMPARE(read.text(1), texts[(i + 1) % texts.size()]);
        QCOMPARE(read.text(2), QStringLiteral("same"));
    }
    QVERIFY(!read.next());
}

void PlatformTest::statementFailsWithReasonAndSharesTheWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.mdb");
    db::Connection c = db::Connection::create(path);
    c.exec("CREATE TABLE u (v INTEGER UNIQUE)");
    try {
        db::Statement bad(c, "SELECT v FROM nowhere");
        QFAIL("a statement on a missing table was prepared");
    } catch (const db::DbError& e) {
        QVERIFY2(e.message.contains("no such table: nowhere"), qPrintable(e.message));
        QCOMPARE(e.path, path);
    }
    // A second statement after the first is refused, not left unrun: a template's query or a
    // caller's text that says more than one statement would otherwise be done in part.
    for (const char* two : {"SELECT v FROM u; DELETE FROM u", "SELECT v FROM u;;SELECT 1"}) {
        try {
            db::Statement both(c, two);
            QFAIL(qPrintable(QStringLiteral("prepared as one statement: ") + QString::fromLatin1(two)));
        } catch (const db::DbError& e) {
            QVERIFY2(e.message.contains("one statement"), qPrintable(e.message));
        }
    }
    db::Statement ended(c, "SELECT v FROM u; \n -- the end\n");  // a closing semicolon, spaces and a comment
    QVERIFY(!ended.next());
    db::Statement insert(c, "INSERT INTO u VALUES (?)");
    insert.run({7});
    try {
        insert.run({7});
        QFAIL("a duplicate was written");
    } catch (const db::DbError& e) {
        QCOMPARE(e.code, SQLITE_CONSTRAINT_UNIQUE);
        QVERIFY2(e.message.contains("UNIQUE"), qPrintable(e.message));
    }
    // The failed run leaves the statement ready for the next values.
    insert.run({8});
    // Rows written through it belong to the connection's open write.
    c.exec("BEGIN");
    insert.run({9});
    c.exec("ROLLBACK");
    QCOMPARE(c.value("SELECT group_concat(v) FROM (SELECT v FROM u ORDER BY v)").toString(), QStringLiteral("7,8"));
}


// What another workstation does between a screen's reading a record and its change; the
// change sees its record as it was shown, or changed, or gone, never another record that took
// its number or its row id. The record is held as one row, and as the set of rows of its number
// (a set is never gone: it changes).
void PlatformTest::recordAsShown_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("words");  // what the refusal tells
    using S = db::AsShown::State;
    QTest::newRow("nothing") << "" << int(S::Same) << "";
    QTest::newRow("a column not shown") << "UPDATE doc SET note = 'x' WHERE num = 5" << int(S::Same) << "";
    QTest::newRow("another row") << "UPDATE doc SET payor = 'X' WHERE num = 6" << int(S::Same) << "";
    QTest::newRow("renumbered away") << "UPDATE doc SET num = 9 WHERE num = 5" << int(S::Changed)
                                     << "was changed at another workstation";
    QTest::newRow("case of a name") << "UPDATE doc SET payor = 'lopez' WHERE num = 5" << int(S::Changed)
                                    << "was changed at another workstation";
    QTest::newRow("amount to a cent") << "UPDATE doc SET amount = 10.01 WHERE num = 5" << int(S::Changed)
                                      << "was changed at another workstation";
    QTest::newRow("NULL") << "UPDATE doc SET payor = NULL WHERE num = 5" << int(S::Changed)
                          << "was changed at another workstation";
    // Another document renumbered onto the number just left: still not the row shown.
    QTest::newRow("number taken over") << "UPDATE doc SET num = 9 WHERE num = 5; UPDATE doc SET num = 5 WHERE num = 6"
                                       << int(S::Changed) << "was changed at another workstation";
    QTest::newRow("deleted") << "DELETE FROM doc WHERE num = 5" << int(S::Gone) << "removed at another workstation";
    // SQLite gives the next row the row id of the highest one removed: another record.
    QTest::newRow("row id taken by another") << "DELETE FROM doc WHERE num = 5; INSERT INTO doc VALUES (7, 'CRUZ', 30, NULL)"
                                             << int(S::Gone) << "removed at another workstation";
    QTest::newRow("row id taken by the same values")
        << "DELETE FROM doc WHERE num = 5; INSERT INTO doc VALUES (5, 'LOPEZ', 10, NULL)" << int(S::Gone)
        << "removed at another workstation";
    QTest::newRow("moved to another row id, its own taken")
        << "UPDATE doc SET rowid = 100 WHERE num = 5; INSERT INTO doc (rowid, num, payor, amount) VALUES (2, 5, 'LOPEZ', 10)"
        << int(S::Gone) << "removed at another workstation";
    // The log no longer reaches back to the reading: only the values shown keep it the record.
    QTest::newRow("log pruned, row id taken") << "DELETE FROM doc WHERE num = 5; INSERT INTO doc VALUES (7, 'CRUZ', 30, NULL); "
                                                 "DELETE FROM removedrows"
                                              << int(S::Gone) << "removed at another workstation";
    QTest::newRow("log pruned, changed") << "UPDATE doc SET payor = 'X' WHERE num = 5; DELETE FROM doc WHERE num = 6; "
                                            "DELETE FROM removedrows"
                                         << int(S::Gone) << "removed at another workstation";
    QTest::newRow("log pruned, as shown") << "DELETE FROM doc WHERE num = 6; DELETE FROM removedrows" << int(S::Same) << "";
    // A compaction that moved row ids: the refusal says so, and says nothing of a removal.
    QTest::newRow("compacted") << "VACUUM" << int(S::Compacted) << "its file was compacted at another workstation";
}

void PlatformTest::recordAsShown()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, state);
    QTemporaryDir dir;
    const QString path = dir.filePath("book.mdb");
    {
        db::Connection c = db::Connection::create(path);
        c.exec("CREATE TABLE doc (num INTEGER, payor TEXT COLLATE NOCASE, amount REAL, note TEXT)");
        db::LogRemovedRows(c, {"doc"});
        c.exec("INSERT INTO doc VALUES (6, 'REYES', 20, NULL)");
        c.exec("INSERT INTO doc VALUES (5, 'LOPEZ', 10, NULL)");
    }
    std::optional<db::AsShown> shown;
    db::AsShown set;
    {
        db::Connection c = db::Connection::open(path);
        const qint64 rowid = c.value("SELECT rowid FROM doc WHERE num = 5").toLongLong();
        shown = db::AsShown::Row(c, "doc", rowid, {"num", "payor", "amount"});
        QVERIFY(shown);
        QCOMPARE(shown->text("PAYOR"), QStringLiteral("LOPEZ"));
        set = db::AsShown::Rows(c, "doc", "num = ?", {5}, {"num", "payor", "amount"});
        QCOMPARE(int(set.rows().size()), 1);
    }
    {
        db::Connection c = db::Connection::open(path);
        if (meanwhile == QLatin1String("VACUUM"))
            db::RowIdsMoved(c);
        for (const QString& sql : meanwhile.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            c.exec(sql);
    }
    db::WriteTx tx("b", path);
    QFETCH(QString, words);
    QCOMPARE(int(shown->check(tx, "b")), state);
    QCOMPARE(int(set.check(tx, "b")), state == int(db::AsShown::State::Gone) ? int(db::AsShown::State::Changed) : state);
    const QString text = db::AsShown::Text(db::AsShown::State(state), "OR# 5");
    QCOMPARE(text.isEmpty(), state == int(db::AsShown::State::Same));
    QVERIFY2(text.contains(words), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("removed")), state == int(db::AsShown::State::Gone));
}

// A change that writes or relies on only some of the columns shown (the amount) is refused for
// a change of those alone; another column changed meanwhile (the payor) is no conflict, as long
// as the row is known to be the row shown. Where the log of removed rows cannot tell (pruned
// past the reading, or a table whose removals are not logged), every column shown still makes
// it the row shown.
void PlatformTest::recordComparedInSomeColumns_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<int>("row");  // the single row's state
    QTest::addColumn<int>("set");  // the set's
    using S = db::AsShown::State;
    QTest::newRow("nothing") << "" << true << int(S::Same) << int(S::Same);
    QTest::newRow("a column compared") << "UPDATE doc SET amount = 11 WHERE num = 5" << true << int(S::Changed)
                                       << int(S::Changed);
    QTest::newRow("a column not compared") << "UPDATE doc SET payor = 'LOPEZ JR' WHERE num = 5" << true << int(S::Same)
                                           << int(S::Same);
    QTest::newRow("row id taken by the same amount")
        << "DELETE FROM doc WHERE num = 5; INSERT INTO doc VALUES (5, 'CRUZ', 10, NULL)" << true << int(S::Gone)
        << int(S::Changed);
    QTest::newRow("log pruned, a column not compared")
        << "UPDATE doc SET payor = 'LOPEZ JR' WHERE num = 5; DELETE FROM doc WHERE num = 6; DELETE FROM removedrows" << true
        << int(S::Gone) << int(S::Same);
    QTest::newRow("log pruned, as shown") << "DELETE FROM doc WHERE num = 6; DELETE FROM removedrows" << true << int(S::Same)
                                          << int(S::Same);
    QTest::newRow("not logged, a column not compared") << "UPDATE doc SET payor = 'LOPEZ JR' WHERE num = 5" << false
                                                       << int(S::Changed) << int(S::Same);
    QTest::newRow("not logged, as shown") << "UPDATE doc SET note = 'x' WHERE num = 5" << false << int(S::Same) << int(S::Same);
}

void PlatformTest::recordComparedInSomeColumns()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, logged);
    QFETCH(int, row);
    QFETCH(int, set);
    QTemporaryDir dir;
    const QString path = dir.filePath("book.mdb");
    {
        db::Connection c = db::Connection::create(path);
        c.exec("CREATE TABLE doc (num INTEGER, payor TEXT, amount REAL, note TEXT)");
        if (logged)
            db::LogRemovedRows(c, {"doc"});
        c.exec("INSERT INTO doc VALUES (6, 'REYES', 20, NULL)");
        c.exec("INSERT INTO doc VALUES (5, 'LOPEZ', 10, NULL)");
    }
    db::AsShown shown, lines;
    {
        db::Connection c = db::Connection::open(path);
        const qint64 rowid = c.value("SELECT rowid FROM doc WHERE num = 5").toLongLong();
        shown = db::AsShown::Row(c, "doc", rowid, {"num", "payor", "amount"})->comparing({"AMOUNT"});
        lines = db::AsShown::Rows(c, "doc", "num = ?", {5}, {"num", "payor", "amount"}).comparing({"amount"});
    }
    {
        db::Connection c = db::Connection::open(path);
        for (const QString& sql : meanwhile.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            c.exec(sql);
    }
    db::Connection c = db::Connection::open(path);
    QCOMPARE(int(shown.check(c)), row);
    QCOMPARE(int(lines.check(c)), set);
    // Read again, the record shows every column as it is now and is compared as before.
    db::AsShown::State state = db::AsShown::State::Gone;
    const std::optional<db::AsShown> now = shown.now(c, state);
    QCOMPARE(int(state), row);
    QCOMPARE(now.has_value(), db::AsShown::StillNamed(db::AsShown::State(row)));
    if (now) {
        QCOMPARE(now->text("payor"), c.value("SELECT payor FROM doc WHERE num = 5").toString());
        c.exec("UPDATE doc SET payor = 'SANTOS' WHERE num = 5");
        QCOMPARE(int(now->check(c)), logged ? int(db::AsShown::State::Same) : int(db::AsShown::State::Changed));
        c.exec("UPDATE doc SET amount = 12 WHERE num = 5");
        QCOMPARE(now->check(c), db::AsShown::State::Changed);
    }
}

// A record kept in several rows (a result's lines): any line added, removed or changed.
void PlatformTest::rowsAsShown()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("res.mdb");
    db::Connection c = db::Connection::create(path);
    c.exec("CREATE TABLE line (file INTEGER, seq INTEGER, name TEXT, value TEXT)");
    c.exec("INSERT INTO line VALUES (1, 5, 'HEMOGLOBIN', NULL), (1, 5, 'HEMATOCRIT', NULL), (1, 6, 'FBS', NULL)");
    const auto lines = [&] {
        return db::AsShown::Rows(c, "line", "file = ? AND seq = ?", {1, 5}, {"name", "value"});
    };
    db::AsShown shown = lines();
    QCOMPARE(int(shown.rows().size()), 2);
    QCOMPARE(shown.check(c), db::AsShown::State::Same);
    c.exec("UPDATE line SET value = '5.0' WHERE seq = 6");
    QCOMPARE(shown.check(c), db::AsShown::State::Same);
    c.exec("UPDATE line SET value = '0.45' WHERE name = 'HEMATOCRIT'");
    QCOMPARE(shown.check(c), db::AsShown::State::Changed);
    shown = lines();
    c.exec("INSERT INTO line VALUES (1, 5, 'WBC', NULL)");
    QCOMPARE(shown.check(c), db::AsShown::State::Changed);
    db::AsShown none = db::AsShown::Rows(c, "line", "file = ? AND seq = ?", {2, 1}, {"name"});
    QCOMPARE(none.check(c), db::AsShown::State::Same);
    c.exec("INSERT INTO line VALUES (2, 1, 'CBC', NULL)");
    QCOMPARE(none.check(c), db::AsShown::State::Changed);
    // Its last line removed and written again as it was: under the same row id, another row.
    db::LogRemovedRows(c, {"line"});
    const db::AsShown cbc = db::AsShown::Rows(c, "line", "file = ? AND seq = ?", {2, 1}, {"name", "value"});
    c.exec("DELETE FROM line WHERE file = 2");
    c.exec("INSERT INTO line VALUES (2, 1, 'CBC', NULL)");
    QCOMPARE(db::AsShown::Rows(c, "line", "file = ? AND seq = ?", {2, 1}, {"name", "value"}).rows(), cbc.rows());
    QCOMPARE(cbc.check(c), db::AsShown::State::Changed);
}

// The log of removed rows keeps its last entries, whatever a bulk delete removes at once; its
// numbering goes on from the highest ever written.
void PlatformTest::removedRowsLogKeepsItsLast()
{
    QTemporaryDir dir;
    db::Connection c = db::Connection::create(dir.filePath("res.mdb"));
    c.exec("CREATE TABLE line (v INTEGER)");
    db::LogRemovedRows(c, {"line"});
    const int n = db::kRemovedRowsKept + 1500;
    c.exec("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?) INSERT INTO line SELECT i FROM k", {n});
    c.exec("DELETE FROM line");
    const qint64 kept = c.value("SELECT count(*) FROM removedrows").toLongLong();
    QVERIFY2(kept >= db::kRemovedRowsKept && kept < db::kRemovedRowsKept + 1000, qPrintable(QString::number(kept)));
    QCOMPARE(c.value("SELECT max(seq) FROM removedrows").toLongLong(), qint64(n));
    c.exec("DELETE FROM removedrows");
    c.exec("INSERT INTO line VALUES (1)");
    c.exec("DELETE FROM line");
    QCOMPARE(c.value("SELECT max(seq) FROM removedrows").toLongLong(), qint64(n) + 1);
}

void PlatformTest::listedRowsGone_data()
{
    QTest::addColumn<bool>("logged");  // when the list was read
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("gone");  // the listed rows no longer the rows read, by num
    QTest::newRow("nothing") << true << ""
                             << "";
    QTest::newRow("changed") << true << "UPDATE doc SET payor = 'X' WHERE num = 5"
                             << "";
    QTest::newRow("removed") << true << "DELETE FROM doc WHERE num = 5"
                             << "5";
    // SQLite gives the highest row's id to the next row added.
    QTest::newRow("removed, its row id taken") << true << "DELETE FROM doc WHERE num = 7; INSERT INTO doc VALUES (7, 'REYES')"
                                               << "7";
    QTest::newRow("another table's row removed") << true << "DELETE FROM other"
                                                 << "";
    // The mark cannot tell which: none is known to be the row read.
    QTest::newRow("log pruned") << true << "DELETE FROM other; DELETE FROM removedrows"
                                << "5,6,7";
    QTest::newRow("compacted") << true << "VACUUM"
                               << "5,6,7";
    // Compared by their values alone, as the rows of a file of an older version.
    QTest::newRow("not logged when read") << false << "DELETE FROM doc WHERE num = 7; INSERT INTO doc VALUES (7, 'REYES')"
                                          << "";
}

// Of the rows a list read, those that no longer name what it read, with the mark of its read.
void PlatformTest::listedRowsGone()
{
    QFETCH(bool, logged);
    QFETCH(QString, meanwhile);
    QFETCH(QString, gone);
    QTemporaryDir dir;
    const QString path = dir.filePath("book.mdb");
    db::Connection c = db::Connection::create(path);
    c.exec("CREATE TABLE doc (num INTEGER, payor TEXT)");
    c.exec("CREATE TABLE other (v INTEGER)");
    c.exec("INSERT INTO doc VALUES (5, 'LOPEZ'), (6, 'CRUZ'), (7, 'SANTOS')");
    c.exec("INSERT INTO other VALUES (1)");
    if (logged)
        db::LogRemovedRows(c, {"doc", "other"});
    c.exec("BEGIN");
    const db::ReadMark read = db::AsShown::MarkOf(c, "doc");
    std::map<qint64, QString> listed;
    for (const db::Row& r : c.rows("SELECT rowid, num FROM doc"))
        listed[r.at(0).toLongLong()] = r.text("num");
    c.exec("COMMIT");
    if (!logged)
        db::LogRemovedRows(c, {"doc", "other"});
    if (meanwhile == QLatin1String("VACUUM"))
        db::RowIdsMoved(c);
    else
        for (const QString& sql : meanwhile.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            c.exec(sql);
    std::vector<qint64> ids;
    for (const auto& [id, num] : listed)
        ids.push_back(id);
    QStringList nums;
    for (const qint64 id : db::AsShown::GoneSince(c, "doc", ids, read))
        nums << listed.at(id);
    nums.sort();
    QCOMPARE(nums.join(QLatin1Char(',')), gone);
}

QTEST_GUILESS_MAIN(PlatformTest)
#include "test_platform.moc"
