// The sale's data logic without a screen: the client's room and rates, the item search, the
// basket with packages and clinic orders, discounts, and the chooser's lists.
#include "sale_fixture.h"

#include "cashier/core/basket.h"
#include "cashier/core/books.h"
#include "cashier/core/clientlist.h"
#include "cashier/core/itemsearch.h"
#include "cashier/core/payment.h"
#include "cashier/core/pricing.h"
#include "cashier/core/viewer.h"
#include "cashier/core/cashierglobals.h"
#include "framework/globals.h"
#include "framework/roomrates.h"

#include <QFile>
#include <functional>
#include <limits>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

namespace {

// Flattens the codes of every hit into one list, keeping the search's order, so a case can compare
// against a flat list of codes.
QStringList codesOf(const std::vector<ItemHit>& hits)
{
    QStringList out;
    for (const ItemHit& h : hits)
        out << h.codes;
    return out;
}

}  // namespace

class SaleDataTest : public QObject {
    Q_OBJECT
private slots:
    void clientRoom()
    {
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        struct Case {
            const char* name;
            QString accno;
            int mode;
            QString room, suffix;
        };
        // Mode 200 is the only case with an empty suffix. The client with an open case keeps room
        // 98, and every other case falls back to room 200.
        const Case cases[] = {
            {"current stay of an open case", kWardClient, 0, "98", " - OPD"},
            {"discharged case, sale", kCashClient, 0, "200", " - Cash"},
            {"discharged case, client on main screen", kCashClient, 200, "200", ""},
            {"no case at all", kOrdersClient, 0, "200", " - Cash"},
            {"apostrophe in the number", "X'1", 0, "200", " - Cash"},
        };
        for (const Case& c : cases) {
            // Each case is a separate lookup; the apostrophe number expects the same fallback as a
            // client with no case.
            const ClientRoom r = GetRoomTypes(c.accno, c.mode);
            QVERIFY2(r.room == c.room && r.suffix == c.suffix, c.name);
        }
    }

    void rates()
    {
        Sandbox box;
        saleLibrary(box);
        // The same code gets a different rate in room 98 and room 200. A room without a rate gives
        // 0.0 rather than a failure.
        QCOMPARE(GetRoomRates("100001", 1, "98").value(), 300.0);
        QCOMPARE(GetRoomRates("100001", 1, "200").value(), 250.0);
        QCOMPARE(GetRoomRates("100001", 1, "05").value(), 0.0);       // no rate for the room
        QCOMPARE(GetRoomRates("200001", 2, "98").value(), 500.0);
        QCOMPARE(GetRoomRates("300003", 3, "200").value(), 15.25);
        QCOMPARE(GetRoomRates("100001", 2, "200").value(), 0.0);      // looked up in the wrong library
        QCOMPARE(GetRoomRates("100001", 4, "200").value(), 0.0);
        // L is 1, r in lower case is 2, O is 3, and an unknown prefix is 0. These are the kinds
        // the rate lookups above pass.
        QCOMPARE(KindOfCode("L100001"), 1);
        QCOMPARE(KindOfCode("r200001"), 2);
        QCOMPARE(KindOfCode("O300001"), 3);
        QCOMPARE(KindOfCode("X1"), 0);
    }

    void roomChooser()
    {
        Sandbox box;
        saleLibrary(box);
        const auto rooms = PutRoom().value();
        QStringList texts;
        for (const auto& r : rooms)
            texts << r.text;
        // The list starts with an empty choice, and the codes show padded to three digits.
        QCOMPARE(texts, QStringList({"", "CASH - 200", "OPD - 098", "WARD - 005"}));
        // Stored code "98" finds the entry shown as "098" at index 2. A room not offered gives -1.
        QCOMPARE(RoomChoiceOf(rooms, "98"), 2);
        QCOMPARE(RoomChoiceOf(rooms, "200"), 1);
        QCOMPARE(RoomChoiceOf(rooms, "77"), -1);
        // The reverse direction: "098" gives "98", "005" keeps "05", "200" stays, and the empty
        // choice gives "00".
        QCOMPARE(RoomCodeOfChoice("OPD - 098"), QString("98"));
        QCOMPARE(RoomCodeOfChoice("CASH - 200"), QString("200"));
        QCOMPARE(RoomCodeOfChoice("WARD - 005"), QString("05"));
        QCOMPARE(RoomCodeOfChoice(""), QString("00"));
    }

    void discountList()
    {
        Sandbox box;
        saleLibrary(box);
        const auto d = PutSeniorDisc().value();
        // Index 3 is a surcharge row, so the list mixes discounts and surcharges, told apart by
        // the surcharge flag.
        QCOMPARE(int(d.size()), 5);  // none, senior, employee, rush fee, full; the promo row is no discount
        QCOMPARE(d[0].text, QString("<NO DISCOUNT> -   0.00"));
        QCOMPARE(d[kSeniorChoice].text, QString("DISCOUNT SENIOR CITIZEN -   20.00"));
        QCOMPARE(d[3].text, QString("ADD RUSH FEE -   10.00"));
        QVERIFY(d[3].surcharge);
        QVERIFY(!d[1].surcharge);
        // 10% of 123,450 cents is 12,345. The surcharge form is the same amount negated.
        QCOMPARE(DiscountAmount(123450, 10, false), money::Cents(12345));
        QCOMPARE(DiscountAmount(123450, 10, true), money::Cents(-12345));
        // 20% of 33,333 cents is 6,666.6, rounded to 6,667.
        QCOMPARE(DiscountAmount(33333, 20, false), money::Cents(6667));  // 66.666 to the cent
        // 10,000 of 50,000 is 20%. With a zero base the third argument, 7, comes back unchanged.
        QCOMPARE(DiscountPercent(50000, 10000, 7), 20.0);
        QCOMPARE(DiscountPercent(0, 10000, 7), 7.0);
    }

    // Typed text is taken literally: no wildcard, an apostrophe matches the stored backtick.
    void itemSearch()
    {
        Sandbox box;
        saleLibrary(box);
        // The order in which SearchItems returns every offered item; the multi-match cases below
        // keep that order.
        const QStringList all{"L100006", "L100001", "R200001", "O300002", "L100007", "O300001",
                              "L100002", "O300003", "L100003", "R200002"};
        struct Case {
            const char* name;
            QString text;
            QStringList codes;
        };
        const Case cases[] = {
            {"empty lists every offered item", "", all},
            {"blanks list everything", "   ", all},
            {"lower case description", "cbc", {"L100001"}},
            {"type matches", "x-ray", {"R200001"}},
            {"type of several", "hematology", {"L100006", "L100001", "L100002"}},
            {"percent is a percent sign", "100%", {"L100006"}},
            {"percent alone", "%", {"L100006"}},
            {"underscore is an underscore", "E_T", {"L100006"}},
            {"apostrophe as stored", "o'neil", {"L100006"}},
            {"quote and semicolon stay text", "'; DROP TABLE xLabCode; --", {}},
            {"runs of spaces collapse", "whole    abdomen", {"R200002"}},
            {"inactive and unbooked not offered", "test", {"L100006"}},
        };
        // Each case compares codes in order, so the search's sort is part of the rule.
        for (const Case& c : cases)
            QVERIFY2(codesOf(SearchItems(c.text).value()) == c.codes, c.name);
        // The table still has its seven rows after the search with quotes and a semicolon.
        QCOMPARE(box.value(kTarnFile, "SELECT count(*) FROM xLabCode").toInt(), 7);
    }

    void basketLinesAndTotals()
    {
        Sandbox box;
        saleLibrary(box);
        Basket b;
        QCOMPARE(b.path(), G().BasketDb);
        QVERIFY(b.IsEmpty().value());
        // Add returns the new line's id, which the Set, Row and Remove calls below take.
        const qint64 cbc = b.Add("L100001", "CBC", "HEMATOLOGY", 2, 30000, 0).value();
        const qint64 syr = b.Add("O300003", "SYRINGE", "SUPPLIES", 2.5, 1525, 0).value();
        // 20% of the line's 2 × 300.00 is 120.00, given in cents.
        QVERIFY(b.SetDiscount(cbc, DiscountAmount(60000, 20, false)).ok());
        auto t = b.SaleTotals().value();
        QCOMPARE(t.lines, 2);
        // The gross is already net of item discounts: 60,000 − 12,000 for CBC plus 2.5 × 1,525 =
        // 3,812.5, rounded to 3,813.
        QCOMPARE(t.gross, money::Cents(60000 - 12000 + 3813));  // 2.5 x 15.25 = 38.125 -> 38.13
        QCOMPARE(t.itemDiscounts, money::Cents(12000));
        QVERIFY(b.SetGrossDiscount(-5000).ok());  // a surcharge raises the net
        t = b.SaleTotals().value();
        // The negative figure is a surcharge, so the net is 50.00 above the gross.
        QCOMPARE(t.net(), t.gross + 5000);
        const auto rows = b.Rows().value();
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].description, QString("CBC"));
        QCOMPARE(rows[0].amount(), money::Cents(48000));
        // The sale-wide figure appears in the overdisc column of the second row.
        QCOMPARE(rows[1].overdisc, money::Cents(-5000));
        QVERIFY(b.SetQty(syr, 4).ok());
        QVERIFY(b.SetPrice(syr, 2000).ok());
        // 4 × 20.00 = 80.00: quantity and price changes both recompute the amount.
        QCOMPARE(b.Row(syr).value()->amount(), money::Cents(8000));
        QVERIFY(b.Remove(cbc).ok());
        QCOMPARE(b.SaleTotals().value().lines, 1);
        // Clean empties the basket, which IsEmpty then reports.
        QVERIFY(b.Clean().ok());
        QVERIFY(b.IsEmpty().value());
    }

    // No change may take a line or the sale past 99,999,999.99: the change is refused with
    // why and the basket stays as it was, so no sum of the sale can overflow (a rate of 1e15
    // once showed a gross of -92,233,720,368,547,758.08).
    void basketRefusesPastTheCap()
    {
        Sandbox box;
        saleLibrary(box);
        Basket b;
        const money::Cents cap = money::kMaxAmount;
        // The line sits 1.00 below the cap, so each change below only needs a small push to cross
        // it.
        const qint64 big = b.Add("O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, cap - 100, 0).value();
        const auto before = [&] { return b.SaleTotals().value().net(); };
        QCOMPARE(before(), cap - 100);

        struct Case {
            const char* what;
            std::function<Result<>()> change;
            const char* says;
        };
        const std::vector<Case> cases{
            {"a line that takes the sale past the cap",
             [&]() -> Result<> {
                 // 101 cents more would bring the sale to cap + 1, so the add must fail and no row
                 // be added.
                 const Result<qint64> added = b.Add("O300003", "SYRINGE", "SUPPLIES", 1, 101, 0);
                 return added ? Ok() : Fail(added.error());
             },
             "The sale"},
            {"price times quantity past the cap", [&] { return b.SetQty(big, 2); }, "MEDICAL CERTIFICATE: the line"},
            {"a price past the cap", [&] { return b.SetPrice(big, cap + 1); }, "MEDICAL CERTIFICATE: the line"},
            {"a quantity that is no number", [&] { return b.SetQty(big, std::numeric_limits<double>::infinity()); },
             "MEDICAL CERTIFICATE: the line"},
            {"a surcharge past the cap", [&] { return b.SetDiscount(big, -101); }, "MEDICAL CERTIFICATE: the line"},
            {"a gross surcharge past the cap", [&] { return b.SetGrossDiscount(-101); }, "The sale"},
        };
        for (const Case& c : cases) {
            const Result<> r = c.change();
            // Each change is tried on the same basket, so a refused change must leave nothing
            // behind for the next case.
            QVERIFY2(!r, c.what);
            QVERIFY2(r.error().contains(QLatin1String(c.says)), qPrintable(QLatin1String(c.what) + ": " + r.error()));
            // After every refusal the basket still has one row and the same net.
            QCOMPARE(b.Rows().value().size(), size_t(1));
            QCOMPARE(before(), cap - 100);
        }
        // Up to the cap itself is a sale.
        QVERIFY(b.Add("O300003", "SYRINGE", "SUPPLIES", 1, 100, 0).ok());
        QCOMPARE(b.SaleTotals().value().net(), cap);
    }

    // Orders and packages carry their own prices: a load past the cap is refused whole.
    void loadsPastTheCapRefused()
    {
        // Both loads bring prices from other files, not from the cashier, so the cap is checked as
        // they load.
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        // A syringe in the clinic's orders is priced at 1e15.
        box.exec(kTarnCharge, "UPDATE items SET price = 1e15 WHERE description = 'SYRINGE'");
        Basket b;
        const qint64 mine = b.Add("O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 10000, 0).value();
        // Called with overwrite set, so the refusal comes from the price and not from the
        // cashier's line already being there.
        const OrderLoad o = b.OrderTempItems(kOrdersClient, true).value();
        QCOMPARE(o.outcome, OrderLoad::Refused);
        QVERIFY2(o.refusal.startsWith("SYRINGE: the line"), qPrintable(o.refusal));
        QVERIFY(o.orderIds.empty());
        // The refused load leaves the cashier's existing line in place.
        QCOMPARE(b.Rows().value().size(), size_t(1));
        QVERIFY(b.Row(mine).value());

        // One package component is priced at 1e30.
        box.exec(kTarnPack, "UPDATE packages SET rates = 1e30 WHERE packcode = '300002' AND code = 'L100001'");
        const Result<int> p = b.PutPackage("300002", "EXECUTIVE CHECK-UP");
        QVERIFY(!p);
        QCOMPARE(b.Rows().value().size(), size_t(1));
    }

    void basketIsNotThePackageMakersTable()
    {
        // Plants a row in the scratch items table before the basket exists.
        Sandbox box;
        {
            db::Connection c = db::Connection::open(G().Temp3Db);
            c.exec("INSERT INTO items (code, description, qty, price) VALUES ('O300001','PACKAGE MAKER LINE',1,5)");
        }
        Basket b;
        QVERIFY(b.Add("L100001", "CBC", "HEMATOLOGY", 1, 25000, 0).ok());
        // Cleaning the basket must not touch that row: it is still there, and the basket lives in
        // a different file.
        QVERIFY(b.Clean().ok());
        db::Connection c = db::Connection::open(G().Temp3Db);
        QCOMPARE(c.value("SELECT count(*) FROM items").toInt(), 1);
        QVERIFY(G().BasketDb != G().Temp3Db);
    }

    void packageDescriptions_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("expected");
        // "component -pack" is used while it fits in 50 characters; otherwise " -PACKAGE" replaces
        // the name.
        QTest::newRow("fits with the name") << "CBC" << "EXECUTIVE CHECK-UP" << "CBC -EXECUTIVE CHECK-UP";
        const QString c40 = QString(40, 'C');
        QTest::newRow("too long: the word PACKAGE") << c40 << "EXECUTIVE CHECK-UP" << c40 + " -PACKAGE";
        const QString c45 = QString(45, 'C');
        QTest::newRow("short name fits a long component") << c45 << "X" << c45 + " -X";
        // 46 + 4 = 50 is still within the limit.
        QTest::newRow("exactly 50 with the name") << QString(46, 'A') << "XY" << QString(46, 'A') + " -XY";
        // 41 + 2 + 8 = 51 is too long; 41 + 9 = 50 fits with the word.
        QTest::newRow("51 with the name, 50 with the word") << QString(41, 'B') << QString(8, 'N')
                                                           << QString(41, 'B') + " -PACKAGE";
        // 48 + 3 = 51 and 48 + 9 = 57 both exceed 50, so the component stands alone.
        QTest::newRow("nothing fits") << QString(48, 'D') << "N" << QString(48, 'D');
    }
    void packageDescriptions()
    {
        QFETCH(QString, component);
        QFETCH(QString, pack);
        QFETCH(QString, expected);
        QCOMPARE(PackageLineDescription(component, pack), expected);
    }

    void packageWithInactiveComponent()
    {
        Sandbox box;
        saleLibrary(box);
        Basket b;
        // The package adds three lines, including an inactive component. An unknown code and an
        // empty code each add none and report 0.
        QCOMPARE(b.PutPackage("300002", "EXECUTIVE CHECK-UP").value(), 3);
        QCOMPARE(b.PutPackage("999999", "NONE").value(), 0);
        QCOMPARE(b.PutPackage("", "EMPTY CODE").value(), 0);
        const auto rows = b.Rows().value();
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].description, QString("CBC -EXECUTIVE CHECK-UP"));
        QCOMPARE(rows[0].price, money::Cents(20000));
        QCOMPARE(rows[0].units, kUnitsProc);
        // An inactive component is marked in both descriptions, locked, and priced at 0.
        QCOMPARE(rows[2].description, QString("OLD TEST -EXECUTIVE CHECK-UP (InActive)"));
        QCOMPARE(rows[2].genericdesc, QString("HEMATOLOGY (InActive)"));
        QVERIFY(rows[2].locked());
        QCOMPARE(rows[2].price, money::Cents(0));
        // The 600.00 gross comes only from the two priced lines, since the inactive one adds
        // nothing.
        QCOMPARE(b.SaleTotals().value().gross, money::Cents(60000));
    }

    void clinicOrders()
    {
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        Basket b;
        // A client without orders is told apart from a refusal by its own outcome.
        QCOMPARE(b.OrderTempItems(kCashClient, false).value().outcome, OrderLoad::NoOrders);
        const qint64 mine = b.Add("O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 10000, 0).value();
        OrderLoad o = b.OrderTempItems(kOrdersClient, false).value();
        // Without overwrite, a basket that already has lines answers NeedsOverwrite and changes
        // nothing.
        QCOMPARE(o.outcome, OrderLoad::NeedsOverwrite);
        QVERIFY(b.Row(mine).value());  // the cashier's lines stay until the cashier agrees
        o = b.OrderTempItems(kOrdersClient, true).value();
        QCOMPARE(o.outcome, OrderLoad::Loaded);
        QCOMPARE(o.remarks, QString("FROM DR. LIM"));
        QCOMPARE(o.orderIds.size(), size_t(2));
        const auto rows = b.Rows().value();
        // Only the two orders remain, so the cashier's own line was replaced by the load.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[1].units, QString("PCS"));  // orders bring their own units and quantities
        QCOMPARE(rows[1].qty, 3.0);
        // The orders stay in the clinic's file until the sale is posted.
        QCOMPARE(box.value(kTarnCharge, "SELECT count(*) FROM items").toInt(), 2);
    }

    void chooserLists()
    {
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        // Stores the name with a backtick; the search for "o'brien" below must find it.
        saleClient(box, "T000009", "O`BRIEN", "MARY");
        // Builds the local client copy that ClientRows searches.
        QVERIFY(PutClients());
        auto all = ClientRows(QString()).value();
        QCOMPARE(all.size(), size_t(4));
        // nems shows the senior number after the name, while nems2 puts the middle initial in
        // parentheses.
        QCOMPARE(all[0].nems, QString("DELA CRUZ, JUAN M. - SC-0042"));  // senior number behind the name
        QCOMPARE(all[0].nems2, QString("DELA CRUZ, JUAN (M.)"));
        QCOMPARE(all[0].landline, QString("DR. REYES"));
        QCOMPARE(all[2].accno, kOrdersClient);
        // The client with orders carries kOrdersMarker as its case number; the others have an
        // empty one.
        QCOMPARE(all[2].caseno, kOrdersMarker);
        QVERIFY(all[0].caseno.isEmpty());
        // The search is a case-insensitive prefix match, and works on either name form.
        QCOMPARE(ClientRows("dela cruz, ju")->size(), size_t(1));
        QCOMPARE(ClientRows("DELA CRUZ, JUAN (M")->size(), size_t(1));
        QCOMPARE(ClientRows("DELA CRUZ, JUAN M")->size(), size_t(1));
        QCOMPARE(ClientRows("o'brien")->size(), size_t(1));
        // "%" and "_" are matched as literal characters, so neither matches anything.
        QCOMPARE(ClientRows("%")->size(), size_t(0));
        QCOMPARE(ClientRows("_ELA")->size(), size_t(0));
        QVERIFY(HasOrders(kOrdersClient).value());
        QVERIFY(!HasOrders(kWardClient).value());
        // The copy is rebuilt from the server every time: a client deleted there goes.
        box.exec(kMainData, "DELETE FROM patient WHERE accno = 'T000009'");
        QVERIFY(PutClients());
        QCOMPARE(ClientRows(QString())->size(), size_t(3));

        const auto companies = CompanyRows(QString()).value();
        // The company list offers three rows, sorted so that the first row's description and the
        // second row's code are as shown.
        QCOMPARE(companies.size(), size_t(3));  // hidden and non-company rows are not offered
        QCOMPARE(companies[0].nems, QString("ACME MINING"));
        QCOMPARE(companies[1].code, QString("C000124"));
        QCOMPARE(CompanyRows("blue")->size(), size_t(1));
        QCOMPARE(CompanyRows("%")->size(), size_t(0));
    }

    void cardsAndPickLists()
    {
        Sandbox box;
        saleLibrary(box);
        saleClients(box);
        QCOMPARE(PutCardTypes().value(), QStringList({"MASTERCARD", "VISA"}));
        QCOMPARE(PutCardNames("VISA").value(), QStringList({"BDO", "BPI"}));
        // A lone apostrophe gives an empty list rather than an error.
        QCOMPARE(PutCardNames("'").value(), QStringList());
        // List 2 draws from patients' landline values and list 3 from the laboratory records'
        // diagnosis column. The one blank diagnosis inserted below is left out of the list.
        QCOMPARE(PickListValues(2).value(), QStringList({"DR. REYES"}));
        QVERIFY(PickListValues(3).value().isEmpty());
        box.exec(kLabRes, "INSERT INTO xRecords (diagnosis) VALUES ('AGENT B'), ('AGENT A'), ('AGENT B'), ('')");
        // Duplicates fold into one and the values come back sorted.
        QCOMPARE(PickListValues(3).value(), QStringList({"AGENT A", "AGENT B"}));
        // For kChargeToClient the question shows <CLIENT> and the client's name; the third
        // argument is not shown.
        QCOMPARE(ChargeQuestion(kChargeToClient, "SANTOS, ANA (M.)", "1ORDERCHARGE1"),
                 QString("Do you want to Charge this Order to:\r\n\r\n<CLIENT>\r\n\r\nSANTOS, ANA (M.)?"));
        // For a company code the question shows <COMPANY/INSURANCE> and the third argument
        // instead.
        QCOMPARE(ChargeQuestion("C000123", "SANTOS, ANA (M.)", "ACME MINING"),
                 QString("Do you want to Charge this Order to:\r\n\r\n<COMPANY/INSURANCE>\r\n\r\nACME MINING?"));
    }

    // The referrers and agents: the names, their spelling and their order are those of a
    // distinct over every examination, read through the names' index one name at a time.
    void referrersThroughTheirIndex()
    {
        Sandbox box;
        saleLibrary(box);
        // The values mix case variants, accented capitals, a symbol, leading spaces and numbered
        // names, so both the spelling and the order are tested.
        box.exec(kLabRes, "INSERT INTO xRecords (diagnosis) VALUES ('dr. b'), ('DR. A'), ('Dr. a'), (''), (NULL), ('DR. B'), "
                          "('zeta'), ('\u00D1ONO'), ('\u00F1ono'), ('\u00B0'), ('  LEADING'), ('AGENT 1'), ('AGENT 10'), ('AGENT 2')");
        // 300 more rows, two in three "DR. A" and the rest blank, give the table enough rows for
        // an index to matter.
        for (int i = 0; i < 300; ++i)
            box.exec(kLabRes, "INSERT INTO xRecords (diagnosis) VALUES (?)", {i % 3 ? QStringLiteral("DR. A") : QString()});
        QStringList distinct;
        // The reference list is the plain distinct, without empty and NULL values, in the
        // database's own order.
        for (const db::Row& r : box.rows(kLabRes, "SELECT DISTINCT diagnosis FROM xRecords WHERE coalesce(diagnosis, '') <> '' "
                                                  "ORDER BY diagnosis"))
            distinct << r.at(0).toString();
        QStringList shown;
        // Records the statements the pick list runs, so their query plans can be checked below.
        const std::vector<QString> statements = StatementsOf([&] { shown = PickListValues(3).value(); });
        QCOMPARE(shown, distinct);
        QCOMPARE(shown.first(), QStringLiteral("  LEADING"));
        // "DR. A" is kept and "Dr. a" is not, because the reference distinct, which folds case,
        // kept that spelling.
        QVERIFY(shown.contains(QStringLiteral("DR. A")) && !shown.contains(QStringLiteral("Dr. a")));
        const QStringList plans = PlansOf(box, kLabRes, statements);
        // At least one plan uses the diagnosis index, and none scans the whole table.
        QVERIFY2(plans.join(u'|').contains(QLatin1String("xRecords_diagnosis")), qPrintable(plans.join(u'|')));
        for (const QString& p : plans)
            QVERIFY2(!p.startsWith(QLatin1String("SCAN xRecords")), qPrintable(p));
    }

    // The requesting doctors of the pick list and of the receipt viewer: the values, their
    // spelling and their order are those of a distinct over every client, read through the
    // column's index one value at a time.
    void requestingDoctorsThroughTheirIndex()
    {
        Sandbox box;
        saleLibrary(box);
        const QStringList values = {"dr. b",     "DR. A",     "Dr. a",     "",       QString(), "DR. B", "zeta",
                                    "\u00D1ONO", "\u00F1ono", "  LEADING", "ACME 1", "ACME 10", "ACME 2"};
        // The first 13 rows take each listed value once. Later rows repeat the first three values,
        // so duplicates outnumber distinct values.
        for (int i = 0; i < 300; ++i)
            box.exec(kMainData, "INSERT INTO Patient (accno, lastname, landline) VALUES (?, 'X', ?)",
                     {QStringLiteral("T%1").arg(i, 6, 10, QLatin1Char('0')), i < values.size() ? values[i] : values[i % 3]});
        QStringList distinct;
        // NOT INDEXED makes the reference distinct scan the table, so it cannot share the index
        // path it is checked against.
        for (const db::Row& r : box.rows(kMainData, "SELECT DISTINCT landline FROM Patient NOT INDEXED WHERE "
                                                    "coalesce(landline, '') <> '' ORDER BY landline"))
            distinct << r.at(0).toString();
        // Both "dr. b" and "DR. B" are inserted, yet the distinct keeps only "dr. b". The lists
        // must therefore fold spelling the same way the column does.
        QVERIFY(distinct.contains(QStringLiteral("dr. b")) && !distinct.contains(QStringLiteral("DR. B")));
        QStringList picked, viewed;
        int selected = -1;
        // The referral code to preselect in the viewer's list.
        CG().ReferralCode = QStringLiteral("ACME 10");
        const std::vector<QString> statements = StatementsOf([&] {
            picked = PickListValues(2).value();
            // The viewer's list is expected to start with an empty entry. It reports the index of
            // the preselected value through selected.
            viewed = PutHMOs(true, selected).value();
        });
        QCOMPARE(picked, distinct);
        QCOMPARE(viewed, QStringList(QString()) + distinct);
        // The selected index points at the value held in the referral code.
        QCOMPARE(viewed.value(selected), QStringLiteral("ACME 10"));
        const QStringList plans = PlansOf(box, kMainData, statements);
        // The plans must use the landline index and never scan the Patient table.
        QVERIFY2(plans.join(u'|').contains(QLatin1String("Patient_landline")), qPrintable(plans.join(u'|')));
        for (const QString& p : plans)
            QVERIFY2(!p.startsWith(QLatin1String("SCAN Patient")), qPrintable(p));
    }
};

QTEST_GUILESS_MAIN(SaleDataTest)
#include "test_pos_sale.moc"
