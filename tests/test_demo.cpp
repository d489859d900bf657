// The demo data of `tarnsetup demo`: sound files, data that agrees with itself across the files
// the way the programs read it, the demo users, and no second helping.
#include "tests/support/testkit.h"

#include "framework/credentials.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/dates.h"
#include "platform/money.h"
#include "tools/serversetup.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;

namespace {


// True when v has no more than two decimal places: scaled by 100 it must land within 1e-6 of a
// whole number. For example, 12.5 gives 1250.0, which rounds to 1250 with a gap of 0, so it
// passes. 12.345 gives 1234.5, which qRound64 takes to 1235, leaving a gap of 0.5, so it fails.
bool isCents(double v)
{
    // The tolerance absorbs binary floating-point noise. A stored 0.1 times 100 need not be
    // exactly 10.0, and a strict equality would reject such genuine cent amounts.
    return qAbs(v * 100.0 - double(qRound64(v * 100.0))) < 1e-6;
}

// A sandbox server with the demo data on it.
struct Demo {
    // A fresh sandbox for each Demo, so every test slot starts from its own untouched server.
    test::Sandbox sb;
    // The demo data is added in the constructor, so a throw here fails the test before any of its
    // checks run.
    Demo() { setup::AddDemoData(sb.server()); }
};

// Row count of every table of every file, and the files of the server: what a refused or
// failed run must leave exactly as it was.
QMap<QString, qint64> snapshot(const test::Sandbox& sb)
{
    // Two kinds of keys: "file <relative path>" holds 1 or 0 for non-empty or empty, and
    // "<relative path>:<table>" holds a row count. Equal maps mean the same files exist, with the
    // same emptiness and the same row counts; rows changed in place are not seen.
    QMap<QString, qint64> counts;
    QDirIterator it(sb.server(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        // Keys are made relative to the server folder, so they do not depend on where the sandbox
        // was created.
        const QString rel = f.mid(sb.server().size());
        // Only empty versus non-empty is recorded. A file that merely changes size leaves its
        // entry alone, but a file that is made, removed or filled from empty changes it.
        counts[QStringLiteral("file ") + rel] = QFileInfo(f).size() > 0 ? 1 : 0;
        if (!f.endsWith(QLatin1String(".mdb")))
            continue;
        // Opened read-only, so taking the snapshot writes nothing to the files it measures.
        db::Connection c = db::Connection::open(f, true);
        // SQLite's own tables are skipped, as are tables whose SQL declares content='' (the
        // doubled quotes inside the literal make that pattern); every other table gets its
        // count(*).
        for (const db::Row& t : c.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                                     "LIKE 'sqlite%' AND sql NOT LIKE '%content=''''%'"))) {
            const QString table = t.text(QStringLiteral("name"));
            counts[rel + QLatin1Char(':') + table] =
                c.value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
        }
    }
    return counts;
}

// The client's room as the sale screen finds it: the current stay of a case not discharged,
// else cash.
QString roomOf(const test::Sandbox& sb, const QString& accno)
{
    // The WHERE on RoomCode turns the LEFT JOIN into a match on real stays only. A NULL Discharged
    // counts as not discharged, and only the stay flagged Current is taken, bound to the client's
    // account number.
    const QVariant room = sb.value(kMainData,
                                   "SELECT ClinicRooms.RoomCode FROM ClinicRecords LEFT JOIN ClinicRooms ON "
                                   "ClinicRecords.CaseNo = ClinicRooms.CaseNo WHERE ClinicRooms.RoomCode IS NOT NULL AND "
                                   "coalesce(ClinicRecords.Discharged, 0) = 0 AND ClinicRooms.\"Current\" = 1 AND "
                                   "ClinicRecords.AccNo = ?",
                                   {accno});
    // No current stay in an open case yields an invalid QVariant, and the client falls back to
    // room code 200, which the tests treat as cash.
    return room.isValid() ? room.toString() : QStringLiteral("200");
}

QString rateTableOf(QChar letter)
{
    // Picks the rate table by an item's type letter. Any letter other than L or R, including O,
    // lands on xOtherRate.
    return letter == QLatin1Char('L') ? QStringLiteral("xLabRate")
         : letter == QLatin1Char('R') ? QStringLiteral("xRadioRate")
                                      : QStringLiteral("xOtherRate");
}

QString libraryTableOf(QChar letter)
{
    // The same letter rule as rateTableOf, for the item library tables. For example, a clinic
    // order code 'R000003' looks up '000003' in xRadioCode.
    return letter == QLatin1Char('L') ? QStringLiteral("xLabCode")
         : letter == QLatin1Char('R') ? QStringLiteral("xRadioCode")
                                      : QStringLiteral("xOtherCode");
}

}  // namespace

// Each slot builds its own Demo or Sandbox, so no test sees another's writes. Slots ending in
// _data supply rows for the slot of the same name.
class DemoTest : public QObject {
    Q_OBJECT
private slots:
    void filesStaySound();
    void everyItemIsPricedForItsRooms_data();
    void everyItemIsPricedForItsRooms();
    void radiologyCoversEveryResultKind();
    void seniorDiscountComesFirst();
    void everyClientAndPartyHasItsId();
    void clinicCasesRoomsAndOrdersAgree();
    void packagesAreMadeOfLibraryItems();
    void chatPointsAtTutorialPages();
    void demoUsersCanLogIn_data();
    void demoUsersCanLogIn();
    void secondRunAddsNothing();
    void serverInUse_data();
    void serverInUse();
    void failedWriteLeavesNothingAndCanBeRepeated();
};

void DemoTest::filesStaySound()
{
    // Every .mdb under the server, subfolders included, must pass SQLite's integrity_check.
    Demo d;
    int files = 0;
    QDirIterator it(d.sb.server(), {"*.mdb"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        QCOMPARE(db::Connection::open(f, true).value("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
        ++files;
    }
    // At least as many files as the schema lists; extra files are allowed.
    QVERIFY(files >= int(schema::ServerFiles().size()));
}

void DemoTest::everyItemIsPricedForItsRooms_data()
{
    // The letter is turned into its library and rate tables by libraryTableOf and rateTableOf.
    QTest::addColumn<QString>("letter");
    QTest::newRow("laboratory") << "L";
    QTest::newRow("radiology") << "R";
    QTest::newRow("other charges and packages") << "O";
}

void DemoTest::everyItemIsPricedForItsRooms()
{
    QFETCH(QString, letter);
    Demo d;
    db::Connection lib = d.sb.open(kTarnFile);
    const QString table = libraryTableOf(letter[0]);
    const QString rates = rateTableOf(letter[0]);

    // The room types that take rates, and at least one ward besides cash and OPD.
    QMap<QString, QString> rooms;
    // Room types that take rates: codes below 99 as integers, plus cash code 200. For example,
    // '98' is kept because 98 < 99, '200' is kept by equality, and '150' is left out.
    for (const db::Row& r : lib.rows("SELECT code, description FROM xRoomType WHERE CAST(code AS INTEGER) < 99 OR "
                                     "code = '200'"))
        rooms[r.text("code")] = r.text("description");
    // 200 is cash and 98 is OPD; the next check requires a third room type, a ward.
    QVERIFY(rooms.contains("200") && rooms.contains("98"));
    QVERIFY2(rooms.size() >= 3, "a ward room type besides cash and OPD");

    // Every account code an item may sell to, gathered so each item's fscode can be checked
    // against it.
    QSet<QString> accounts;
    for (const db::Row& r : d.sb.rows(kMainAcct, "SELECT code FROM fscodes"))
        accounts << r.text("code");

    // Static, so the pattern is compiled once for all rows and data rows.
    static const QRegularExpression sixDigits("^\\d{6}$");
    const auto items = lib.rows("SELECT code, description, typedesc, active, fscode FROM " + table);
    QVERIFY(items.size() >= 5);
    for (const db::Row& item : items) {
        const QString code = item.text("code");
        QVERIFY2(sixDigits.match(code).hasMatch(), qPrintable(code));
        QVERIFY2(accounts.contains(item.text("fscode")), qPrintable(code + " sells to an account that does not exist"));
        // Packages are detected case-insensitively, so 'Package' and 'PACKAGE' are treated alike.
        const bool package = item.text("typedesc").compare("PACKAGE", Qt::CaseInsensitive) == 0;
        QMap<QString, double> byRoom;
        // Each rate row must name a new room whose description matches xRoomType, and carry a
        // positive price in whole cents.
        for (const db::Row& r : lib.rows("SELECT roomcode, roomdesc, rates FROM " + rates + " WHERE code = ?", {code})) {
            QVERIFY2(!byRoom.contains(r.text("roomcode")), qPrintable(code + " has two rates for one room"));
            QVERIFY2(rooms.value(r.text("roomcode")) == r.text("roomdesc"), qPrintable(code + " " + r.text("roomcode")));
            QVERIFY(r.real("rates") > 0);
            QVERIFY(isCents(r.real("rates")));
            byRoom[r.text("roomcode")] = r.real("rates");
        }
        QVERIFY2(byRoom.contains("200"), qPrintable(code + " has no cash rate"));
        // Packages are priced by the package maker for cash and OPD only; every other item
        // for every room type that takes rates.
        const QStringList expected = package ? QStringList{"200", "98"} : rooms.keys();
        QCOMPARE(QSet<QString>(byRoom.keyBegin(), byRoom.keyEnd()), QSet<QString>(expected.begin(), expected.end()));
    }
    // Something to sell: active items with an account code.
    QVERIFY(lib.value("SELECT count(*) FROM " + table + " WHERE active = 1 AND fscode <> ''").toInt() >= 5);
}

// Every active, sellable radiology item must be of one of these six kinds, and each kind must
// appear at least once.
void DemoTest::radiologyCoversEveryResultKind()
{
    Demo d;
    const QSet<QString> kinds = {"X-RAY", "ULTRASOUND", "2D ECHO", "CT-SCAN", "ECG", "MAMMOGRAM"};
    QSet<QString> seen;
    for (const db::Row& r : d.sb.rows(kTarnFile, "SELECT typedesc FROM xRadioCode WHERE active = 1 AND fscode <> ''")) {
        QVERIFY2(kinds.contains(r.text("typedesc")), qPrintable(r.text("typedesc")));
        seen << r.text("typedesc");
    }
    QCOMPARE(seen, kinds);
}

void DemoTest::seniorDiscountComesFirst()
{
    Demo d;
    // Discounts are rows whose description starts with DISCOUNT, surcharges rows starting with
    // ADD; the comparison ignores case.
    const QString where = "WHERE upper(substr(description, 1, 8)) = 'DISCOUNT' OR upper(substr(description, 1, 3)) = 'ADD'";
    // The cashier orders by the code's text, the library editor by its number: both put the
    // senior-citizen discount first.
    const auto byText = d.sb.rows(kTarnFile, "SELECT code, description, discount FROM xDiscount " + where + " ORDER BY code");
    // The two orders differ on codes such as '2' and '10': as text '10' sorts first, as numbers 2
    // does. So the senior-citizen code must sort first under both.
    const auto byNumber = d.sb.rows(kTarnFile, "SELECT code FROM xDiscount " + where + " ORDER BY CAST(code AS INTEGER)");
    QVERIFY(byText.size() >= 3);
    QVERIFY2(byText.front().text("description").contains("SENIOR"), qPrintable(byText.front().text("description")));
    QCOMPARE(byNumber.front().text("code"), byText.front().text("code"));
    int discounts = 0, surcharges = 0;
    for (const db::Row& r : byText) {
        (r.text("description").startsWith("ADD") ? surcharges : discounts)++;
        // A discount or surcharge is a percentage: above 0, at most 100, and in whole cents.
        QVERIFY(r.real("discount") > 0 && r.real("discount") <= 100);
        QVERIFY(isCents(r.real("discount")));
    }
    QVERIFY(discounts >= 2);
    QVERIFY(surcharges >= 1);
    // At least one card type and at least three cards.
    QVERIFY(d.sb.value(kTarnFile, "SELECT count(DISTINCT cardtype) FROM xCards").toInt() >= 1);
    QVERIFY(d.sb.value(kTarnFile, "SELECT count(*) FROM xCards").toInt() >= 3);
}

void DemoTest::everyClientAndPartyHasItsId()
{
    Demo d;
    // Id code to display name, from the account file. The loops below compare each owner's name
    // with its entry and gather the owners' codes into owners.
    QMap<QString, QString> ids;
    for (const db::Row& r : d.sb.rows(kMainAcct, "SELECT code, description FROM idcodes"))
        ids[r.text("code")] = r.text("description");
    QSet<QString> owners;

    // A client's account number is T or H followed by six digits.
    static const QRegularExpression client("^[TH]\\d{6}$");
    for (const db::Row& p : d.sb.rows(kMainData, "SELECT accno, lastname, firstname, middlename FROM Patient")) {
        const QString accno = p.text("accno");
        QVERIFY2(client.match(accno).hasMatch(), qPrintable(accno));
        // Clients are shown as "LAST, FIRST (MIDDLE)"; doctors below use "LAST, FIRST MIDDLE"
        // without parentheses.
        QCOMPARE(ids.value(accno), p.text("lastname") + ", " + p.text("firstname") + " (" + p.text("middlename") + ")");
        owners << accno;
    }
    // The cashier's numbering starts at T000000.
    QCOMPARE(d.sb.value(kMainData, "SELECT min(accno) FROM Patient WHERE accno LIKE 'T%'").toString(), QStringLiteral("T000000"));
    // At least one client numbered under H as well as the T series.
    QVERIFY(d.sb.value(kMainData, "SELECT count(*) FROM Patient WHERE accno LIKE 'H%'").toInt() >= 1);

    static const QRegularExpression doctor("^D\\d{6}$");
    for (const db::Row& r : d.sb.rows(kTarnFile, "SELECT code, lastname, firstname, middlename, typecode, typedesc FROM xDoctors")) {
        QVERIFY2(doctor.match(r.text("code")).hasMatch(), qPrintable(r.text("code")));
        QCOMPARE(ids.value(r.text("code")), r.text("lastname") + ", " + r.text("firstname") + " " + r.text("middlename"));
        // A doctor's type description must match the description of its typecode in xDoctorType.
        QCOMPARE(d.sb.value(kTarnFile, "SELECT description FROM xDoctorType WHERE code = ?", {r.text("typecode")}).toString(),
                 r.text("typedesc"));
        owners << r.text("code");
    }

    static const QRegularExpression party("^C\\d{6}$");
    QSet<QString> offered;
    for (const db::Row& r : d.sb.rows(kTarnFile, "SELECT code, description, code2, description2, hidden FROM xChargeTo")) {
        QVERIFY2(party.match(r.text("code")).hasMatch(), qPrintable(r.text("code")));
        // The two reserved parties count as owners without a check of their id's name.
        if (r.text("code") == "C000000" || r.text("code") == "C000001") {
            owners << r.text("code");  // the server's own reserved parties
            continue;
        }
        QCOMPARE(ids.value(r.text("code")), r.text("description"));
        QCOMPARE(d.sb.value(kTarnFile, "SELECT description FROM xChargeToType WHERE code = ?", {r.text("code2")}).toString(),
                 r.text("description2"));
        // Only parties not marked hidden go into offered, upper-cased so the checks below ignore
        // case.
        if (!r.flag("hidden"))
            offered << r.text("description2").toUpper();
        owners << r.text("code");
    }
    QVERIFY(offered.contains("COMPANY"));
    QVERIFY(offered.contains("INSURANCE"));

    // Suppliers have no code pattern checked; only their id name must match suppliername.
    for (const db::Row& r : d.sb.rows(kTarnFile, "SELECT code, suppliername FROM xSuppliers")) {
        QCOMPARE(ids.value(r.text("code")), r.text("suppliername"));
        owners << r.text("code");
    }
    // No id without its owner.
    QCOMPARE(QSet<QString>(ids.keyBegin(), ids.keyEnd()), owners);
}

void DemoTest::clinicCasesRoomsAndOrdersAgree()
{
    Demo d;
    QSet<QString> clients;
    for (const db::Row& r : d.sb.rows(kMainData, "SELECT accno FROM Patient"))
        clients << r.text("accno");

    // A case number is IP- or OP- followed by seven digits.
    static const QRegularExpression caseNo("^(IP|OP)-\\d{7}$");
    for (const db::Row& r : d.sb.rows(kMainData, "SELECT CaseNo, AccNo FROM ClinicRecords")) {
        QVERIFY2(caseNo.match(r.text("CaseNo")).hasMatch(), qPrintable(r.text("CaseNo")));
        QVERIFY(clients.contains(r.text("AccNo")));
    }
    for (const db::Row& r : d.sb.rows(kMainData, "SELECT RoomCode, RoomDesc FROM ClinicRooms")) {
        QCOMPARE(d.sb.value(kTarnFile, "SELECT description FROM xRoomType WHERE code = ?", {r.text("RoomCode")}).toString(),
                 r.text("RoomDesc"));
    }
    // At most one stay in progress per case.
    QCOMPARE(d.sb.value(kMainData, "SELECT count(*) FROM (SELECT CaseNo FROM ClinicRooms WHERE \"Current\" = 1 GROUP BY "
                               "CaseNo HAVING count(*) > 1)")
                 .toInt(),
             0);
    // Each doctor and charge party a case refers to must exist exactly once in the library file.
    for (const db::Row& r : d.sb.rows(kMainData, "SELECT doccode FROM clinicdoctors"))
        QCOMPARE(d.sb.value(kTarnFile, "SELECT count(*) FROM xDoctors WHERE code = ?", {r.text("doccode")}).toInt(), 1);
    for (const db::Row& r : d.sb.rows(kMainData, "SELECT agencycode FROM cliniccharge"))
        QCOMPARE(d.sb.value(kTarnFile, "SELECT count(*) FROM xChargeTo WHERE code = ?", {r.text("agencycode")}).toInt(), 1);

    // Clients in every situation the sale screen prices differently.
    QSet<QString> wardClients, opdClients, cashClients;
    // Each client is sorted by the room the sale screen would use: 200 goes to cash, 98 to OPD,
    // anything else to a ward.
    for (const QString& c : clients) {
        const QString room = roomOf(d.sb, c);
        (room == "200" ? cashClients : room == "98" ? opdClients : wardClients) << c;
    }
    QVERIFY(!wardClients.isEmpty());
    QVERIFY(!opdClients.isEmpty());
    // At least one client with no clinic case at all.
    QVERIFY(d.sb.value(kMainData, "SELECT count(*) FROM Patient WHERE accno NOT IN (SELECT AccNo FROM ClinicRecords)").toInt() >= 1);
    // A discharged case: its client buys at cash prices and has a discharge row.
    const QString discharged = d.sb.value(kMainData, "SELECT AccNo FROM ClinicRecords WHERE Discharged = 1").toString();
    // A discharged case must exist. Because roomOf skips discharged cases, its client should land
    // among the cash clients.
    QVERIFY(!discharged.isEmpty());
    QVERIFY(cashClients.contains(discharged));
    QVERIFY(d.sb.value(kMainData, "SELECT count(*) FROM ClinicDischarge d JOIN ClinicRecords r ON r.CaseNo = d.CaseNo WHERE "
                              "r.AccNo = ?",
                       {discharged})
                .toInt() >= 1);

    // Clinic orders are priced at the client's room rates.
    QSet<QString> ordered;
    // An order code is the type letter followed by the library code. For example, 'L000001' is
    // priced from xLabRate code '000001' at the client's room.
    for (const db::Row& o : d.sb.rows(kTarnCharge, "SELECT accno, code, description, qty, price, origprice, discount, overdisc "
                                               "FROM items")) {
        const QString accno = o.text("accno");
        const QString code = o.text("code");
        QVERIFY(clients.contains(accno));
        const QString room = roomOf(d.sb, accno);
        const QVariant rate = d.sb.value(kTarnFile, "SELECT rates FROM " + rateTableOf(code[0]) + " WHERE code = ? AND roomcode = ?",
                                         {code.mid(1), room});
        QVERIFY2(rate.isValid(), qPrintable(accno + " " + code + " " + room));
        // Prices are compared as money values rather than raw doubles, so float representation
        // does not decide the result.
        QCOMPARE(money::FromDouble(o.real("price")), money::FromDouble(rate.toDouble()));
        // Orders carry no price override: origprice equals price.
        QCOMPARE(o.real("origprice"), o.real("price"));
        QCOMPARE(d.sb.value(kTarnFile, "SELECT description FROM " + libraryTableOf(code[0]) + " WHERE code = ?", {code.mid(1)})
                     .toString(),
                 o.text("description"));
        QVERIFY(o.real("qty") > 0);
        for (const char* col : {"qty", "price", "origprice", "discount", "overdisc"})
            QVERIFY(isCents(o.real(col)));
        ordered << accno;
    }
    // At least one ordering client must also be a ward client, so ward-rate pricing is exercised.
    QVERIFY2(!(ordered & wardClients).isEmpty(), "an order for the admitted client in a ward room");
}

void DemoTest::packagesAreMadeOfLibraryItems()
{
    Demo d;
    const auto packs = d.sb.rows(kTarnFile, "SELECT code, fscode FROM xOtherCode WHERE upper(typedesc) = 'PACKAGE'");
    QVERIFY(!packs.empty());
    for (const db::Row& p : packs) {
        // Every package sells to account 5100.
        QCOMPARE(p.text("fscode"), QStringLiteral("5100"));
        const auto parts = d.sb.rows(kTarnPack, "SELECT code, description, typedesc, active, fscode, rates FROM packages WHERE "
                                            "packcode = ?",
                                     {p.text("code")});
        QVERIFY(parts.size() >= 2);
        money::Cents total = 0;
        for (const db::Row& c : parts) {
            const QString code = c.text("code");
            // A part code is a type letter L, R or O plus the six-digit library code, seven
            // characters in all.
            QVERIFY2(QStringLiteral("LRO").contains(code[0]) && code.size() == 7, qPrintable(code));
            // The part must exist in its library table and copy that item's description, type,
            // active flag and account.
            const auto item = d.sb.open(kTarnFile).first("SELECT description, typedesc, active, fscode FROM " +
                                                        libraryTableOf(code[0]) + " WHERE code = ?",
                                                    {code.mid(1)});
            QVERIFY2(item.has_value(), qPrintable(code));
            QCOMPARE(c.text("description"), item->text("description"));
            QCOMPARE(c.text("typedesc"), item->text("typedesc"));
            QCOMPARE(c.flag("active"), item->flag("active"));
            QCOMPARE(c.text("fscode"), item->text("fscode"));
            QVERIFY(isCents(c.real("rates")));
            total += money::FromDouble(c.real("rates"));
        }
        // The package's cash and OPD rates must each equal the sum of its parts' rates. For
        // example, parts of 150.00 and 250.50 require 400.50 in both rows.
        for (const char* room : {"200", "98"}) {
            QCOMPARE(money::FromDouble(d.sb.value(kTarnFile, "SELECT rates FROM xOtherRate WHERE code = ? AND roomcode = ?",
                                                  {p.text("code"), QString::fromLatin1(room)})
                                           .toDouble()),
                     total);
        }
    }
}

void DemoTest::chatPointsAtTutorialPages()
{
    Demo d;
    QSet<int> topics;
    for (const db::Row& t : d.sb.rows(kTutorial, "SELECT numz FROM topicz"))
        topics << int(t.integer("numz"));
    QVERIFY(topics.size() >= 2);
    // Every topic needs at least one page, and each page's picture must load as an image from the
    // sandbox's Tarnholt folder.
    for (int topic : topics) {
        const auto pages = d.sb.rows(kTutorial, "SELECT picz FROM contentz WHERE numz = ? ORDER BY ordz", {topic});
        QVERIFY2(!pages.empty(), "every topic has a page");
        for (const db::Row& p : pages) {
            const QString file = d.sb.path("Tarnholt/" + p.text("picz"));
            QVERIFY2(!QImage(file).isNull(), qPrintable(file));
        }
    }
    // Equal counts mean no two content rows share an ordz value.
    QCOMPARE(d.sb.value(kTutorial, "SELECT count(DISTINCT ordz) FROM contentz").toInt(),
             d.sb.value(kTutorial, "SELECT count(*) FROM contentz").toInt());

    // For example, "<Click this Message to View Online Tutorial No. 3>" captures 3, which must be
    // an existing topic number.
    static const QRegularExpression tutor("^<Click this Message to View Online Tutorial No\\. (\\d+)>$");
    int tutorMessages = 0, ordinary = 0, events = 0;
    for (const db::Row& m : d.sb.rows(kChat, "SELECT datez, userz, messagez FROM chatz ORDER BY autoid")) {
        QVERIFY(dates::ParseAnyDateTime(m.text("datez")).isValid());
        const QString text = m.text("messagez");
        const auto match = tutor.match(text);
        if (match.hasMatch()) {
            QVERIFY2(topics.contains(match.captured(1).toInt()), qPrintable(text));
            ++tutorMessages;
        } else if (text.startsWith(QChar(0x00BA))) {
            QVERIFY(QStringList({"JOIN", "QUIT"}).contains(text.mid(1, 4)));
            ++events;
        } else {
            ++ordinary;
        }
    }
    QVERIFY(tutorMessages >= 1);
    // The chat needs at least one tutorial link, two ordinary messages and one event, and every
    // message date must parse.
    QVERIFY(ordinary >= 2);
    QVERIFY(events >= 1);
}

void DemoTest::demoUsersCanLogIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("letters");
    // Each demo user's expected letters; the supervisor alone has two.
    QTest::newRow("cashier") << "cashier" << "D";
    QTest::newRow("supervisor") << "supervisor" << "DG";
    QTest::newRow("laboratory") << "labtech" << "I";
    QTest::newRow("radiology") << "radtech" << "J";
}

void DemoTest::demoUsersCanLogIn()
{
    QFETCH(QString, user);
    QFETCH(QString, letters);
    Demo d;
    // All demo users share one password.
    const LoginResult ok = CheckLogin(d.sb.path(kSystem), user, "demo123");
    QCOMPARE(ok.status, LoginResult::Ok);
    QCOMPARE(ok.letters, letters);
    QCOMPARE(ok.branch, d.sb.branch());
    QVERIFY(!UserFullName(d.sb.path(kSystem), user).isEmpty());
    // A longer password that begins with the right one is refused, as Unknown.
    QCOMPARE(CheckLogin(d.sb.path(kSystem), user, "demo1234").status, LoginResult::Unknown);
    // The administrator made by init is untouched.
    QCOMPARE(CheckLogin(d.sb.path(kSystem), test::Sandbox::adminName(), test::Sandbox::adminPassword()).status,
             LoginResult::Ok);
}

// A second run must throw SetupError and leave every file and row count exactly as the first run
// left them.
void DemoTest::secondRunAddsNothing()
{
    Demo d;
    const auto before = snapshot(d.sb);
    QVERIFY_THROWS_EXCEPTION(setup::SetupError, setup::AddDemoData(d.sb.server()));
    QCOMPARE(snapshot(d.sb), before);
}

void DemoTest::serverInUse_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    // Each row puts one row of its own onto a fresh server before the demo runs. Only an edit of a
    // reserved party is expected to let the demo go ahead.
    QTest::newRow("own laboratory item") << kTarnFile
                                         << "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                            "('000001', 'CBC', 'HEMATOLOGY', 1, '5101')"
                                         << true;
    QTest::newRow("own client") << kMainData << "INSERT INTO Patient (accno, lastname) VALUES ('T000000', 'OWN')" << true;
    QTest::newRow("own company") << kTarnFile << "INSERT INTO xChargeTo (code, description) VALUES ('C000002', 'OWN CO')" << true;
    QTest::newRow("own discount") << kTarnFile << "INSERT INTO xDiscount (code, description) VALUES ('01', 'DISCOUNT X')" << true;
    QTest::newRow("stray id") << kMainAcct << "INSERT INTO idcodes (code, description) VALUES ('D000001', 'X')" << true;
    QTest::newRow("clinic order") << kTarnCharge << "INSERT INTO items (accno, code) VALUES ('H000001', 'L000001')" << true;
    QTest::newRow("reserved companies only") << kTarnFile
                                             << "UPDATE xChargeTo SET description = 'R1' WHERE code = 'C000001'"
                                             << false;
}

void DemoTest::serverInUse()
{
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    test::Sandbox sb;
    // The prepared write runs before the snapshot, so the snapshot already includes it.
    sb.exec(file, sql);
    const auto before = snapshot(sb);
    if (refused) {
        QVERIFY_THROWS_EXCEPTION(setup::SetupError, setup::AddDemoData(sb.server()));
        // Nothing written, and above all no demo user with its known password.
        QCOMPARE(snapshot(sb), before);
        // The demo cashier must not exist, checked through the real login path.
        QCOMPARE(CheckLogin(sb.path(kSystem), "cashier", "demo123").status, LoginResult::Unknown);
    } else {
        setup::AddDemoData(sb.server());
        // More than the two reserved parties means the demo added its own, and the reserved
        // party's edited description is kept, not overwritten.
        QVERIFY(sb.value(kTarnFile, "SELECT count(*) FROM xChargeTo").toInt() > 2);
        QCOMPARE(sb.value(kTarnFile, "SELECT description FROM xChargeTo WHERE code = 'C000001'").toString(), QStringLiteral("R1"));
    }
}

void DemoTest::failedWriteLeavesNothingAndCanBeRepeated()
{
    // The demo is run against a server with a table missing, so its write fails after the earlier
    // files were written.
    test::Sandbox sb;
    // The last table the demo writes is gone: everything before it must be rolled back.
    sb.exec(kChat, "DROP TABLE onlinez");
    // Every table listed below, across six different files, must be back to empty. For idcodes,
    // the two reserved parties' ids are left out of the count.
    QVERIFY_THROWS_EXCEPTION(db::DbError, setup::AddDemoData(sb.server()));
    for (const auto& [file, table] : std::vector<std::pair<QString, QString>>{{kTarnFile, "xLabCode"},
                                                                              {kTarnFile, "xRoomType WHERE code = '01'"},
                                                                              {kTarnPack, "packages"},
                                                                              {kMainData, "Patient"},
                                                                              {kMainData, "ClinicRooms"},
                                                                              {kMainAcct, "idcodes WHERE code NOT IN ('C000000', 'C000001')"},
                                                                              {kTarnCharge, "items"},
                                                                              {kChat, "chatz"},
                                                                              {kTutorial, "topicz"}})
        QVERIFY2(sb.value(file, "SELECT count(*) FROM " + table).toInt() == 0, qPrintable(table));

    // Once the table is back, the demo goes on; the users made by the failed run stay single.
    schema::EnsureFile(sb.path(kChat), "chatter");
    // After EnsureFile rebuilds the chat file's tables, the demo must succeed on the same server.
    setup::AddDemoData(sb.server());
    QVERIFY(sb.value(kTarnFile, "SELECT count(*) FROM xLabCode").toInt() > 0);
    // Exactly one cashier in xPersonnel, and as many xPhilhealth rows as xPersonnel rows.
    QCOMPARE(sb.value(kSystem, "SELECT count(*) FROM xPersonnel WHERE description = 'cashier'").toInt(), 1);
    QCOMPARE(sb.value(kSystem, "SELECT count(*) FROM xPhilhealth").toInt(),
             sb.value(kSystem, "SELECT count(*) FROM xPersonnel").toInt());
    // The tutorial pictures written by the successful run must load as images.
    for (const db::Row& p : sb.rows(kTutorial, "SELECT picz FROM contentz"))
        QVERIFY(!QImage(sb.path("Tarnholt/" + p.text("picz"))).isNull());
}

// Builds main for the test; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(DemoTest)
#include "test_demo.moc"
