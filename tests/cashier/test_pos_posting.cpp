// Cash and charge posting, numbering, unposting and re-dating, checked row by row in every
// file a document writes; and a posting that fails half-way leaves nothing behind.
#include "client_fixture.h"
#include "support/testkit.h"

#include "cashier/core/basket.h"
#include "cashier/core/clientlist.h"
#include "cashier/core/clients.h"
#include "cashier/core/docadmin.h"
#include "cashier/core/documents.h"
#include "cashier/core/posting.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <deque>
#include <future>
#include <thread>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;

namespace {

// Receivable account that every sale() carries; charge tests expect the single receivable debit on
// this code, with the client's number or the company code as idcode.
const QString kReceivable = QStringLiteral("1111");  // the fixture branch's receivable account

// One basket row as basket() writes it into the items table. Brace-initialised in declaration
// order, so {"L100001","CBC","HEMATOLOGY",2,300,120,100,"PROC",1} reads as code, description,
// type, quantity 2, price 300, item discount 120, gross discount 100, units PROC and clinic order
// 1.
struct Line {
    QString code, description, genericdesc;
    double qty;
    double price;
    // Item discount in money for the whole line; a negative value is a surcharge, which
    // receiptBalances expects to be booked as income.
    double discount = 0;
    // Gross discount. The cash sale stores it on every cashier ledger row yet takes it off the
    // total once: 3510 in line amounts less 100 gives the 3410 net. Negative values are
    // surcharges.
    double overdisc = 0;
    QString units = QStringLiteral("PROC");
    qint64 orderId = 0;  // the clinic order the line was loaded from
};

// Seeds the item library and one charge-to company. A basket code is a type letter before the
// library code, so L100001 is lab code 100001 and R200003 radiology code 200003; the posting takes
// each line's income account from fscode.
void library(const test::Sandbox& box)
{
    // CBC has no account code of its own: laboratory income by default. URINALYSIS is not in
    // the library at all.
    box.exec(kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                   "('100001','CBC','HEMATOLOGY',1,''), ('100002','PLATELET COUNT','HEMATOLOGY',1,'5101')");
    // Radiology codes with their own income accounts; the mammogram's 5108 is the credit checked
    // in chargeRowByRow.
    box.exec(kTarnFile, "INSERT INTO xRadioCode (code, description, typedesc, active, fscode) VALUES "
                   "('200001','CHEST PA','X-RAY',1,'5103'), ('200002','WHOLE ABDOMEN','ULTRASOUND',1,'5104'), "
                   "('200003','BREAST','MAMMOGRAM',1,'5108')");
    box.exec(kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                   "('300001','MEDICAL CERTIFICATE','CERTIFICATES',1,'5111')");
    // The company code that charge tests pass as ChargeMode; its description is the name expected
    // at the end of the receivable line's title.
    box.exec(kTarnFile, "INSERT INTO xChargeTo (code, description, description2) VALUES ('C000123','ACME MINING','COMPANY')");
}

// Inserts one client under accno into main data. landline starts as OLD DOCTOR: a posting writes
// the sale's requesting doctor there, so tests compare against this value to tell whether the
// client row was written.
void patient(const test::Sandbox& box, const QString& accno)
{
    box.exec(kMainData,
             "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, streetno, "
             "barangay, muncity, province, zipno, cellno, landline, encoder) VALUES (?, 'DELA CRUZ', 'JUAN', '.', "
             "'1950-06-01', 'MARRIED', 'MALE', '12', 'POBLACION', 'TOWN', 'PROVINCE', 'SC-0042', '0917', 'OLD DOCTOR', "
             "'admin')",
             {accno});
}

// Replaces the whole default basket, the items table in G().Temp3Db, with the given lines;
// PostSales and PostCharge read this basket unless SaleContext.BasketDb points elsewhere.
void basket(const std::vector<Line>& lines)
{
    db::Connection c = db::Connection::open(G().Temp3Db);
    c.exec(QStringLiteral("DELETE FROM items"));
    for (const Line& l : lines)
        c.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, overdisc, "
                              "orderid) VALUES (?,?,?,?,?,?,?,?,?)"),
               {l.code, l.description, l.genericdesc, l.qty, l.units, l.price, l.discount, l.overdisc, l.orderId});
}

// The SaleContext every test starts from: the given client, cashier1 as user, cash on hand 1101 as
// payment account, kReceivable as receivable, charged to the client. The doctor's apostrophe and
// the referrer's double space are there to be cleaned: the records expect a backtick and a single
// space.
SaleContext sale(const QString& accno = QStringLiteral("H000001"))
{
    SaleContext s;
    s.CurrentClientNo = accno;
    s.CurrentClientName = QStringLiteral("DELA CRUZ, JUAN (.)");
    s.CurrentUser = QStringLiteral("cashier1");
    s.CustomerName = s.CurrentClientName;
    s.RequestingDoctor = QStringLiteral("DR. O'BRIEN");
    s.Referrer = QStringLiteral("AGENT  SMITH");
    s.SaleDate = clock::Today();
    s.PaymentAccount = QStringLiteral("1101");
    s.ReceivableAccount = kReceivable;
    s.ChargeMode = kChargeToClient;
    return s;
}

// A sale of one CBC to the client `last` (accno), chosen as the chooser shows him.
SaleContext chosenClientSale(const test::Sandbox& box, const QString& accno, const QString& last)
{
    // Callers check s.Client: it stays empty when ReadClientAsShown fails or finds no row, and
    // without it the posting has no chosen client to compare with the file.
    patient(box, accno);
    box.exec(kMainData, "UPDATE patient SET lastname=? WHERE accno=?", {last, accno});
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300}});
    SaleContext s = sale(accno);
    // The name as the chooser builds it from last, first and middle name, so a refusal can quote
    // it.
    s.CurrentClientName = last + QStringLiteral(", JUAN (.)");
    if (const Result<std::optional<db::AsShown>> chosen = ReadClientAsShown(accno))
        s.Client = chosen.value();
    return s;
}

// Every table a posting writes, row counts per file: nothing else may appear.
// A cash sale of one CBC to H000001: the receipt a change then acts on.
PostResult postedCbc(const test::Sandbox& box)
{
    // Used by the lock tests as a first, successful receipt numbered 0000001 that re-dates and
    // cancels then act upon; the library must be seeded so the CBC line resolves.
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300}});
    return PostSales(PayCash, sale());
}

// Snapshot of row counts in every table a posting writes, keyed by table or by database:table. A
// refused posting must leave an equal map; "orders" drops when a posting settles clinic orders.
QMap<QString, int> rowCounts(const test::Sandbox& box)
{
    QMap<QString, int> n;
    n["officialreceipt"] = box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt();
    n["arvoucher"] = box.value(kBook, "SELECT count(*) FROM arvoucher").toInt();
    n["ledger"] = box.value(kBook, "SELECT count(*) FROM ledger").toInt();
    n["cashier"] = box.value(kCashierLedger, "SELECT count(*) FROM ledger").toInt();
    n["labinv"] = box.value(kLabInv, "SELECT count(*) FROM ledger").toInt();
    n["radinv"] = box.value(kRadInv, "SELECT count(*) FROM ledger").toInt();
    // Each result database contributes two keys, one for its examination records and one for its
    // client copies.
    for (const QString& r : kResultDbs) {
        n[r + ":xRecords"] = box.value(r, "SELECT count(*) FROM xRecords").toInt();
        n[r + ":xControls"] = box.value(r, "SELECT count(*) FROM xControls").toInt();
    }
    n["orders"] = box.value(kTarnCharge, "SELECT count(*) FROM items").toInt();
    return n;
}

// Debits and credits of one document, in cents.
std::pair<qint64, qint64> sides(const test::Sandbox& box, const QString& refno)
{
    // Sums one document's book ledger lines and converts to cents, so balance checks compare
    // integers; coalesce turns a document without lines into 0 and 0.
    auto r = box.rows(kBook, "SELECT coalesce(sum(debit),0) AS d, coalesce(sum(credit),0) AS c FROM ledger WHERE refno=?",
                      {refno});
    return {money::FromDouble(r[0].real("d")), money::FromDouble(r[0].real("c"))};
}

double ledgerAmount(const test::Sandbox& box, const QString& refno, const QString& fscode, const char* side)
{
    // side is pasted into the SQL as a column name, so callers pass only "debit" or "credit"; an
    // account with no line on the document gives 0.
    return box.value(kBook, QStringLiteral("SELECT coalesce(sum(%1),0) FROM ledger WHERE refno=? AND fscode=?").arg(side),
                     {refno, fscode})
        .toDouble();
}

int ledgerLines(const test::Sandbox& box, const QString& refno, const QString& fscode)
{
    return box.value(kBook, "SELECT count(*) FROM ledger WHERE refno=? AND fscode=?", {refno, fscode}).toInt();
}

// How many files this process has open on the file at path: each connection that opened it
// holds one.
int openedTimes(const QString& path)
{
    // Canonical form, because the /proc/self/fd links point at resolved absolute paths; a relative
    // or symlinked path would never match. This reading of /proc works on Linux only.
    const QString target = QFileInfo(path).canonicalFilePath();
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // System is needed to list the fd entries; each link whose target equals the file adds one
    // through the bool-to-int conversion.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        n += QFile::symLinkTarget(fds.filePath(fd)) == target;
    return n;
}

// True while a write holds the file's lock (another connection's BEGIN IMMEDIATE would wait).
bool heldByAWrite(const QString& path)
{
    // Tries to take the write lock from a fresh connection: success means no writer holds it, so
    // the probe rolls straight back. A busy error means a write holds it; any other DbError yields
    // false.
    try {
        db::Connection probe = db::Connection::open(path, false, 0);
        probe.exec(QStringLiteral("BEGIN IMMEDIATE"));
        probe.exec(QStringLiteral("ROLLBACK"));
        return false;
    } catch (const db::DbError& e) {
        return e.busy();
    }
}

}  // namespace

// Each _data slot supplies the rows for the slot of the same name, which reads them with QFETCH.
class PostingTest : public QObject {
    Q_OBJECT
private slots:
    void cashSaleRowByRow();
    void receiptBalances_data();
    void receiptBalances();
    void cardAndCheck_data();
    void cardAndCheck();
    void chargeRowByRow_data();
    void chargeRowByRow();
    void chargeGrossDiscount();
    void chargeSequenceNumbersInStoredOrder();
    void wholeUnitsOnly_data();
    void wholeUnitsOnly();
    void automaticNumbers();
    void automaticSeriesUsedUp();
    void manualNumber();
    void unpostReceipt();
    void redateReceipt();
    void redateCharge();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void settlesOnlyThePostedOrders_data();
    void settlesOnlyThePostedOrders();
    void fileNumberGivenToRowWithout();
    void clientNumberNoLongerRecorded_data();
    void clientNumberNoLongerRecorded();
    void chosenClientReplaced_data();
    void chosenClientReplaced();
    void doctorWrittenOnlyWhenChanged_data();
    void doctorWrittenOnlyWhenChanged();
    void chosenCompanyChanged_data();
    void chosenCompanyChanged();
    void clientDeleteWaitingWhileASaleIsPosted();
    void saveThatGaveUpWaitingSaysSo_data();
    void saveThatGaveUpWaitingSaysSo();
    void waitsOfOneSaveAreTheLockWaitTogether_data();
    void waitsOfOneSaveAreTheLockWaitTogether();
};

// A cash sale of six lines covering laboratory, radiology, ultrasound, an item missing from the
// library and other charges, with a senior discount and loaded clinic orders, checked in every
// file it writes.
void PostingTest::cashSaleRowByRow()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    // An admitted clinic client: the basket carries the prices of his room.
    box.exec(kMainData, "INSERT INTO ClinicRecords (CaseNo, AccNo, Discharged) VALUES ('IP-0000012', 'H000001', 0)");
    box.exec(kMainData, "INSERT INTO ClinicRooms (CaseNo, RoomCode, RoomDesc, \"Current\") VALUES ('IP-0000012', '301', "
                    "'PRIVATE', 1)");
    // The clinic's orders 1 and 2 were loaded into this basket; order 3 came in meanwhile.
    box.exec(kTarnCharge, "INSERT INTO items (id, accno, code, description, qty, price) VALUES "
                      "(1,'H000001','L100001','CBC',2,300), (2,'H000001','R200001','CHEST PA',2,500), "
                      "(3,'H000001','L100002','PLATELET COUNT',1,200)");
    // The certificate has item discount 20 and the CBC 120, the senior 20% of 600; every line
    // carries the same gross discount of 100.
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 2, 100, 20, 100},
            {"L100001", "CBC", "HEMATOLOGY", 2, 300, 120, 100, "PROC", 1},  // senior 20%
            {"R200001", "CHEST PA", "X-RAY", 2, 500, 0, 100, "PROC", 2},
            {"L100003", "URINALYSIS ROUTINE", "URINALYSIS", 1, 150, 0, 100},
            {"R200002", "WHOLE ABDOMEN", "ULTRASOUND", 1, 1500, 0, 100},
            {"L100002", "PLATELET COUNT", "HEMATOLOGY", 1, 200, 0, 100}});
    // Worked: line amounts 180 + 480 + 1000 + 150 + 1500 + 200 = 3510, less the gross discount of
    // 100 taken once, give 3410.00.
    const Totals shown = GetBasketTotals();
    QCOMPARE(shown.net(), money::Cents(341000));

    SaleContext s = sale();
    // Sends the discount debit to 4103 instead of 4102.
    s.SeniorDiscount = true;
    s.OrdersLoaded = true;
    s.LoadedOrderIds = {1, 2};
    const PostResult r = PostSales(PayCash, s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));
    // An empty book gives the first automatic number; PostedDocNo carries seven digits without the
    // OR prefix.
    QCOMPARE(r.PostedDocNo, QString("0000001"));

    // Receipt header.
    auto hdr = box.rows(kBook, "SELECT * FROM officialreceipt");
    QCOMPARE(hdr.size(), size_t(1));
    // The header and the book ledger use the prefixed number; the cashier ledger keeps the bare
    // digits with ref OR.
    QCOMPARE(hdr[0].text("orno"), QString("OR0000001"));
    QCOMPARE(hdr[0].text("ordate"), QString("2026-03-14 09:30:00"));
    QCOMPARE(hdr[0].text("payor"), QString("DELA CRUZ, JUAN (.) - H000001"));
    QCOMPARE(hdr[0].text("explanation"), QString("CASH PAYMENT"));
    QCOMPARE(hdr[0].text("encoder"), QString("cashier1"));
    QCOMPARE(hdr[0].text("creditno"), QString());
    QCOMPARE(hdr[0].text("checkno"), QString());

    // Cashier item ledger: one row per laboratory or radiology unit, one per other line.
    auto items = box.rows(kCashierLedger, "SELECT * FROM ledger ORDER BY rowid");
    // Eight rows: CBC and chest PA split into two unit rows each, the other four lines one row
    // each, the certificate keeping quantity 2.
    QCOMPARE(items.size(), size_t(8));
    for (const auto& row : items) {
        QCOMPARE(row.text("ref"), QString("OR"));
        QCOMPARE(row.text("refno"), QString("0000001"));
        QCOMPARE(row.text("dates"), QString("2026-03-14 09:30:00"));
        QCOMPARE(row.text("expirydate"), QString("2000-12-31"));
        QCOMPARE(row.text("remarks"), QString("CASHIER INCOME"));
        QCOMPARE(row.integer("posted"), 1);
        QCOMPARE(row.integer("cancelled"), 0);
        QCOMPARE(row.text("encoder"), QString("cashier1 - H000001"));
        QCOMPARE(row.text("times"), QString("09:30:00 AM"));
        QCOMPARE(row.real("overdisc"), 100.0);
    }
    // Receipt order: by type, then description.
    QStringList order;
    for (const auto& row : items)
        order << row.text("itemcode") + "/" + row.text("transno");
    // Sorted by type, then description: CERTIFICATES, HEMATOLOGY (CBC before PLATELET COUNT),
    // ULTRASOUND, URINALYSIS, X-RAY; transno numbers the units of one line.
    QCOMPARE(order, QStringList({"O300001/1", "L100001/1", "L100001/2", "L100002/1", "R200002/1", "L100003/1",
                                 "R200001/1", "R200001/2"}));
    QCOMPARE(items[0].real("qty"), 2.0);
    QCOMPARE(items[0].real("discount"), 20.0);
    // 2 x 100 less the item discount of 20.
    QCOMPARE(items[0].real("amount"), 180.0);
    QCOMPARE(items[0].text("units"), QString("CERTIFICATES"));
    // Each CBC unit carries half the line: price 300, discount 120 / 2 = 60, amount 240. units
    // hold the type, not the line's PROC.
    for (int i : {1, 2}) {
        QCOMPARE(items[i].real("qty"), 1.0);
        QCOMPARE(items[i].real("price"), 300.0);
        QCOMPARE(items[i].real("discount"), 60.0);
        QCOMPARE(items[i].real("amount"), 240.0);
        QCOMPARE(items[i].text("units"), QString("HEMATOLOGY"));
        QCOMPARE(items[i].text("itemdesc"), QString("CBC"));
    }

    // Examination records: the laboratory draws one number per run of one type; every
    // radiology unit draws its own.
    auto lab = box.rows(kLabRes, "SELECT * FROM xRecords ORDER BY rowid");
    // CBC and PLATELET COUNT are both HEMATOLOGY and adjacent in receipt order, so they share
    // seqno 1; URINALYSIS starts a new run with 2. Each unit gets a Take of its own.
    QCOMPARE(lab.size(), size_t(4));
    QStringList labDesc;
    for (const auto& row : lab)
        labDesc << row.text("medlabdesc") + "#" + row.text("seqno");
    QCOMPARE(labDesc, QStringList({"CBC (Take 1)#1", "CBC (Take 2)#1", "PLATELET COUNT (Take 1)#1",
                                   "URINALYSIS ROUTINE (Take 1)#2"}));
    // Both CBC takes carry 2 x 300 = 600, the line's gross amount, not half of it.
    QCOMPARE(lab[0].real("chargeamount"), 600.0);  // the line's amount on each unit
    QCOMPARE(lab[0].real("oramount"), 600.0);
    QCOMPARE(lab[0].text("medlabcode"), QString("100001"));
    // caseno and orno hold the prefixed receipt number; csno is filled only for invoices.
    QCOMPARE(lab[0].text("caseno"), QString("OR0000001"));
    QCOMPARE(lab[0].text("orno"), QString("OR0000001"));
    QCOMPARE(lab[0].text("csno"), QString());
    QCOMPARE(lab[0].text("datetaken"), QString("2026-03-14"));
    QCOMPARE(lab[0].text("orcsdate"), QString("2026-03-14"));
    QCOMPARE(lab[0].text("timetaken"), QString("09:30:00 AM"));
    QCOMPARE(lab[0].integer("years"), 2026);
    QCOMPARE(lab[0].integer("paid"), 1);
    // The cleaned doctor, apostrophe turned to a backtick; diagnosis holds the referrer with its
    // double space collapsed.
    QCOMPARE(lab[0].text("referredby"), QString("DR. O`BRIEN"));
    QCOMPARE(lab[0].text("diagnosis"), QString("AGENT SMITH"));
    QCOMPARE(lab[0].integer("fileno"), 1);
    // Radiology draws a number per unit: the two chest PA units get seqno 1 and 2, each with the
    // line's 1000.
    auto xray = box.rows(kXrayRes, "SELECT medlabdesc, seqno, chargeamount FROM xRecords ORDER BY rowid");
    QCOMPARE(xray.size(), size_t(2));
    QCOMPARE(xray[0].text("medlabdesc"), QString("CHEST PA"));
    QCOMPARE(xray[0].integer("seqno"), 1);
    QCOMPARE(xray[1].integer("seqno"), 2);
    QCOMPARE(xray[1].real("chargeamount"), 1000.0);
    QCOMPARE(box.value(kUltRes, "SELECT count(*) FROM xRecords WHERE caseno='OR0000001'").toInt(), 1);

    // Client copies in each result database the sale used, with this sale's requesting doctor.
    for (const QString& res : {kLabRes, kXrayRes, kUltRes}) {
        // One client copy per result database that received a record, with fileno 1 and the sale's
        // doctor in landline.
        auto ctl = box.rows(res, "SELECT * FROM xControls");
        QCOMPARE(ctl.size(), size_t(1));
        QCOMPARE(ctl[0].text("accno"), QString("H000001"));
        QCOMPARE(ctl[0].integer("fileno"), 1);
        QCOMPARE(ctl[0].text("landline"), QString("DR. O`BRIEN"));
    }
    // No mammogram line, so that database gets no client copy.
    QCOMPARE(box.value(kMamRes, "SELECT count(*) FROM xControls").toInt(), 0);
    // The client's own landline takes the new doctor as well.
    QCOMPARE(box.value(kMainData, "SELECT landline FROM patient WHERE accno='H000001'").toString(), QString("DR. O`BRIEN"));

    // Accounting journal: income credits per line, discounts to 4103, cash debit of the net.
    auto gl = box.rows(kBook, "SELECT * FROM ledger WHERE refno='OR0000001' ORDER BY rowid");
    // Six income credits in receipt order, then the discount debit, with the cash debit last.
    QCOMPARE(gl.size(), size_t(8));
    for (const auto& row : gl) {
        QCOMPARE(row.text("dates"), QString("2026-03-14"));
        QCOMPARE(row.text("idcode"), QString());
        QCOMPARE(row.integer("posted"), 1);
        // Every journal line is one-sided: a debit or a credit, never both.
        QVERIFY(row.real("debit") == 0 || row.real("credit") == 0);
    }
    // Income is credited gross: the certificate's 2 x 100 = 200, before its discount of 20.
    QCOMPARE(gl[0].text("fscode"), QString("5111"));
    QCOMPARE(gl[0].text("description"), QString("MEDICAL CERTIFICATE INCOME (MEDICAL CERTIFICATE)"));
    QCOMPARE(gl[0].real("credit"), 200.0);
    QCOMPARE(gl[1].text("fscode"), QString("5101"));
    QCOMPARE(gl[1].text("description"), QString("LABORATORY INCOME (CBC)"));
    QCOMPARE(gl[1].real("credit"), 600.0);
    // URINALYSIS is not in the library: an empty account and a placeholder title, with the item
    // name kept in brackets.
    QCOMPARE(gl[4].text("fscode"), QString());
    QCOMPARE(gl[4].text("description"), QString("UNKNOWN ACCOUNT TITLE (URINALYSIS ROUTINE)"));
    QCOMPARE(gl[6].text("fscode"), QString("4103"));
    QCOMPARE(gl[6].text("description"), QString("SENIOR CITIZEN DISCOUNT"));
    // 4103 takes all discounts in one line: item discounts 20 + 120 plus the gross 100 = 240.
    QCOMPARE(gl[6].real("debit"), 240.0);
    QCOMPARE(gl[7].text("fscode"), QString("1101"));
    QCOMPARE(gl[7].text("description"), QString("CASH ON HAND"));
    QCOMPARE(money::FromDouble(gl[7].real("debit")), shown.net());
    // Worked: credits of 3650, the gross of all lines, equal debits of 240 + 3410.
    const auto [debit, credit] = sides(box, "OR0000001");
    QCOMPARE(debit, credit);
    QCOMPARE(credit, money::Cents(365000));

    // Exactly the loaded orders are settled.
    QCOMPARE(box.value(kTarnCharge, "SELECT group_concat(id) FROM items").toString(), QString("3"));
    // Nothing in the charge ledgers.
    QCOMPARE(box.value(kLabInv, "SELECT count(*) FROM ledger").toInt(), 0);
    // Order 3 alone remains because only 1 and 2 were loaded; a cash sale writes no invoice and
    // nothing to the charge ledgers.
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM arvoucher").toInt(), 0);
}

// Each row posts one laboratory line of 1 x 500 and gives the expected discount-account debit and
// credit, the income credit and the examination record's amount.
void PostingTest::receiptBalances_data()
{
    QTest::addColumn<double>("lineDiscount");
    QTest::addColumn<double>("grossDiscount");
    QTest::addColumn<bool>("senior");
    QTest::addColumn<double>("discountDebit");   // on 4102 / 4103
    QTest::addColumn<double>("discountCredit");
    QTest::addColumn<double>("incomeCredit");
    QTest::addColumn<double>("examAmount");
    // 1 x 500.00 laboratory line
    QTest::newRow("no discount: no discount line") << 0.0 << 0.0 << false << 0.0 << 0.0 << 500.0 << 500.0;
    // A negative item discount raises both the income credit and the examination amount to 550,
    // and no discount line is written.
    QTest::newRow("item surcharge is income") << -50.0 << 0.0 << false << 0.0 << 0.0 << 550.0 << 550.0;
    // Worked: 50 item plus 45 gross make 95 debited to 4102; cash is 500 - 95 = 405; debits 405 +
    // 95 equal credits 500.
    QTest::newRow("regular item and gross discount") << 50.0 << 45.0 << false << 95.0 << 0.0 << 500.0 << 500.0;
    QTest::newRow("senior discount to 4103") << 100.0 << 0.0 << true << 100.0 << 0.0 << 500.0 << 500.0;
    // A negative gross discount is credited to 4102 as 50; cash is 550, so debits 550 equal
    // credits 500 + 50.
    QTest::newRow("gross surcharge is booked") << 0.0 << -50.0 << false << 0.0 << 50.0 << 500.0 << 500.0;
    // Worked: senior, so 4103 gets the item discount 100 as a debit and the gross surcharge 40 as
    // a credit; cash 500 - 100 + 40 = 440, debits 540 equal credits 540.
    QTest::newRow("item discount and gross surcharge") << 100.0 << -40.0 << true << 100.0 << 40.0 << 500.0 << 500.0;
}

void PostingTest::receiptBalances()
{
    QFETCH(double, lineDiscount);
    QFETCH(double, grossDiscount);
    QFETCH(bool, senior);
    QFETCH(double, discountDebit);
    QFETCH(double, discountCredit);
    QFETCH(double, incomeCredit);
    QFETCH(double, examAmount);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100002", "PLATELET COUNT", "HEMATOLOGY", 1, 500, lineDiscount, grossDiscount}});
    const Totals shown = GetBasketTotals();
    SaleContext s = sale();
    s.SeniorDiscount = senior;
    const PostResult r = PostSales(PayCash, s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));

    // Senior sends every discount line to 4103, otherwise 4102; the other account must get no line
    // at all.
    const QString used = senior ? "4103" : "4102";
    const QString other = senior ? "4102" : "4103";
    QCOMPARE(ledgerAmount(box, "OR0000001", used, "debit"), discountDebit);
    QCOMPARE(ledgerAmount(box, "OR0000001", used, "credit"), discountCredit);
    // One line per nonzero side, so a discount and a surcharge on one document give two lines.
    QCOMPARE(ledgerLines(box, "OR0000001", used), int(discountDebit > 0) + int(discountCredit > 0));
    QCOMPARE(ledgerLines(box, "OR0000001", other), 0);
    QCOMPARE(ledgerAmount(box, "OR0000001", "5101", "credit"), incomeCredit);
    // The client pays the net the screen showed, and the document balances.
    QCOMPARE(money::FromDouble(ledgerAmount(box, "OR0000001", "1101", "debit")), shown.net());
    const auto [debit, credit] = sides(box, "OR0000001");
    QCOMPARE(debit, credit);
    // Per the rows above, the examination amount ignores item discounts but includes surcharges.
    QCOMPARE(box.value(kLabRes, "SELECT chargeamount FROM xRecords").toDouble(), examAmount);
    // The gross discount is stored as entered, a negative surcharge included.
    QCOMPARE(box.value(kCashierLedger, "SELECT overdisc FROM ledger").toDouble(), grossDiscount);
}

// Each payment kind with the account it debits and the explanation written on the receipt header.
void PostingTest::cardAndCheck_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("card") << int(PayCard) << "1102" << "CREDIT CARD PAYMENT";
    QTest::newRow("post-dated check") << int(PayCheck) << "1103" << "CHECK PAYMENT";
}

void PostingTest::cardAndCheck()
{
    QFETCH(int, kind);
    QFETCH(QString, account);
    QFETCH(QString, explanation);
    test::Sandbox box;
    library(box);
    patient(box, "T000009");
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 250}});
    // Card and check details are all filled; only those of the chosen kind may reach the header,
    // the others stay empty.
    SaleContext s = sale("T000009");  // other charges only: no client copy
    s.PaymentAccount = account;
    s.CardType = "VISA";
    s.CardName = "BDO GOLD";
    s.CardNo = "4111-1111";
    s.CheckBank = "METROBANK";
    s.CheckNo = "CHK-00077";
    s.CheckDate = "March 20, 2026";
    const PostResult r = PostSales(kind, s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));
    auto hdr = box.rows(kBook, "SELECT * FROM officialreceipt")[0];
    QCOMPARE(hdr.text("explanation"), explanation);
    if (kind == PayCard) {
        QCOMPARE(hdr.text("creditno"), QString("4111-1111"));
        QCOMPARE(hdr.text("creditcard"), QString("VISA - BDO GOLD"));
        QCOMPARE(hdr.text("checkno"), QString());
        QCOMPARE(hdr.text("checkbank"), QString());
    } else {
        QCOMPARE(hdr.text("checkno"), QString("CHK-00077"));
        QCOMPARE(hdr.text("checkdate"), QString("March 20, 2026"));
        QCOMPARE(hdr.text("checkbank"), QString("METROBANK"));
        QCOMPARE(hdr.text("creditno"), QString());
    }
    // The payment account takes the whole 250 as a debit, and cash on hand 1101 gets no line.
    QCOMPARE(ledgerAmount(box, "OR0000001", account, "debit"), 250.0);
    QCOMPARE(ledgerLines(box, "OR0000001", "1101"), 0);
    // Nothing for the result databases: no client copy is made without examinations.
    for (const QString& res : kResultDbs)
        QCOMPARE(box.value(res, "SELECT count(*) FROM xControls").toInt(), 0);
}

// Charging to the client puts its number as idcode; charging to a company uses the company code
// and appends its name to the receivable title.
void PostingTest::chargeRowByRow_data()
{
    QTest::addColumn<QString>("chargeMode");
    QTest::addColumn<QString>("idcode");
    QTest::addColumn<QString>("receivableTitle");
    QTest::newRow("to the client") << kChargeToClient << "H000001" << "ACCOUNTS RECEIVABLE - MAIN";
    QTest::newRow("to a company") << "C000123" << "C000123" << "ACCOUNTS RECEIVABLE - MAIN - ACME MINING";
}

void PostingTest::chargeRowByRow()
{
    QFETCH(QString, chargeMode);
    QFETCH(QString, idcode);
    QFETCH(QString, receivableTitle);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    // An invoice already holds AR0000041 from another source; the next charge number counts it and
    // becomes 42.
    box.exec(kBook, "INSERT INTO arvoucher (arno, explanation) VALUES ('AR0000041', 'PHARMACY CHARGES of X - H000009')");
    // Worked receivable: CBC 2 x 300 - 60 = 540, mammogram 800, certificate 3 x 100 - 30 = 270,
    // total 1610.
    basket({{"L100001", "CBC", "HEMATOLOGY", 2, 300, 60, 0, "TUBE"},
            {"R200003", "BREAST", "MAMMOGRAM", 1, 800, 0, 0},
            {"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 3, 100, 30, 0}});
    SaleContext s = sale();
    s.ChargeMode = chargeMode;
    s.ChargeToName = "ACME MINING";
    const PostResult r = PostCharge(s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));
    QCOMPARE(r.PostedDocNo, QString("0000042"));  // invoices written elsewhere count

    auto hdr = box.rows(kBook, "SELECT * FROM arvoucher WHERE arno='AR0000042'");
    QCOMPARE(hdr.size(), size_t(1));
    QCOMPARE(hdr[0].text("ardate"), QString("2026-03-14 09:30:00"));
    QCOMPARE(hdr[0].text("caseno"), QString("WALK-IN"));
    QCOMPARE(hdr[0].text("source"), QString("0000001"));
    QCOMPARE(hdr[0].text("explanation"), QString("CLINICAL CHARGES of DELA CRUZ, JUAN (.) - H000001"));
    QCOMPARE(hdr[0].text("encoder"), QString("cashier1"));

    // Laboratory inventory has a row per unit with half the line's discount, 300 - 30 = 270 each,
    // keeping the line's own units TUBE, the date without a time and transno 1 and 2.
    auto lab = box.rows(kLabInv, "SELECT * FROM ledger ORDER BY transno");
    QCOMPARE(lab.size(), size_t(2));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(lab[i].text("ref"), QString("CH"));
        QCOMPARE(lab[i].text("refno"), QString("0000042"));
        QCOMPARE(lab[i].text("dates"), QString("2026-03-14"));
        QCOMPARE(lab[i].text("itemcode"), QString("100001"));
        QCOMPARE(lab[i].text("itemdesc"), QString("CBC (HEMATOLOGY)"));
        QCOMPARE(lab[i].text("units"), QString("TUBE"));
        QCOMPARE(lab[i].real("qty"), 1.0);
        QCOMPARE(lab[i].real("discount"), 30.0);
        QCOMPARE(lab[i].real("amount"), 270.0);
        QCOMPARE(lab[i].real("overdisc"), 0.0);
        QCOMPARE(lab[i].text("remarks"), QString("LABORATORY CHARGES"));
        QCOMPARE(lab[i].integer("transno"), i + 1);
        QCOMPARE(lab[i].text("times"), QString("09:30:00 AM"));
    }
    // The radiology ledger row carries the type MAMMOGRAM as its units.
    auto rad = box.rows(kRadInv, "SELECT * FROM ledger");
    QCOMPARE(rad.size(), size_t(1));
    QCOMPARE(rad[0].text("units"), QString("MAMMOGRAM"));
    QCOMPARE(rad[0].text("remarks"), QString("RADIOLOGY CHARGES"));
    // The other charge stays one row of quantity 3 in the cashier ledger under ref CH, with date
    // and time.
    auto other = box.rows(kCashierLedger, "SELECT * FROM ledger");
    QCOMPARE(other.size(), size_t(1));
    QCOMPARE(other[0].text("ref"), QString("CH"));
    QCOMPARE(other[0].text("itemcode"), QString("O300001"));
    QCOMPARE(other[0].real("qty"), 3.0);
    QCOMPARE(other[0].real("amount"), 270.0);
    QCOMPARE(other[0].text("dates"), QString("2026-03-14 09:30:00"));
    QCOMPARE(other[0].text("remarks"), QString("MISCELLANEOUS CHARGES"));

    auto recs = box.rows(kLabRes, "SELECT * FROM xRecords ORDER BY rowid");
    QCOMPARE(recs.size(), size_t(2));
    // The record keeps the line's gross 600 and the invoice number in csno; orno is left empty for
    // charges.
    QCOMPARE(recs[0].real("chargeamount"), 600.0);
    QCOMPARE(recs[0].text("csno"), QString("AR0000042"));
    QCOMPARE(recs[0].text("orno"), QString());
    QCOMPARE(recs[1].text("medlabdesc"), QString("CBC (Take 2)"));
    QCOMPARE(box.value(kMamRes, "SELECT csno FROM xRecords").toString(), QString("AR0000042"));
    QCOMPARE(box.value(kMamRes, "SELECT count(*) FROM xControls").toInt(), 1);

    // Credits net of item discounts, no discount line, one receivable debit.
    QCOMPARE(ledgerAmount(box, "AR0000042", "5101", "credit"), 540.0);
    QCOMPARE(box.value(kBook, "SELECT description FROM ledger WHERE fscode='5101'").toString(),
             QString("LABORATORY INCOME"));
    QCOMPARE(ledgerAmount(box, "AR0000042", "5108", "credit"), 800.0);
    QCOMPARE(box.value(kBook, "SELECT description FROM ledger WHERE fscode='5111'").toString(),
             QString("MEDICAL CERTIFICATE INCOME (MEDICAL CERTIFICATE)"));
    // Charges credit income net of item discounts (600 - 60 = 540 on 5101 above), so neither 4102
    // nor 4103 gets a line.
    QCOMPARE(ledgerLines(box, "AR0000042", "4102") + ledgerLines(box, "AR0000042", "4103"), 0);
    auto ar = box.rows(kBook, "SELECT * FROM ledger WHERE refno='AR0000042' AND fscode=?", {kReceivable});
    QCOMPARE(ar.size(), size_t(1));
    // One receivable debit of 1610 balances the three credits 540 + 800 + 270.
    QCOMPARE(ar[0].real("debit"), 1610.0);
    QCOMPARE(ar[0].text("idcode"), idcode);
    QCOMPARE(ar[0].text("description"), receivableTitle);
    const auto [debit, credit] = sides(box, "AR0000042");
    QCOMPARE(debit, credit);
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM officialreceipt").toInt(), 0);
}

// A gross discount on a charge does get a discount line: 10 x 100 less 50 gives a receivable of
// 950, and debits 950 + 50 equal the credit of 1000.
void PostingTest::chargeGrossDiscount()
{
    test::Sandbox box;
    library(box);
    patient(box, "T000001");
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 10, 100, 0, 50}});
    const Totals shown = GetBasketTotals();
    QCOMPARE(shown.net(), money::Cents(95000));
    SaleContext s = sale("T000001");
    const PostResult r = PostCharge(s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));
    // The receivable is the charged amount shown; the gross discount is booked.
    QCOMPARE(money::FromDouble(ledgerAmount(box, "AR0000001", kReceivable, "debit")), shown.net());
    QCOMPARE(ledgerAmount(box, "AR0000001", "4102", "debit"), 50.0);
    const auto [debit, credit] = sides(box, "AR0000001");
    QCOMPARE(debit, credit);
    QCOMPARE(box.value(kCashierLedger, "SELECT overdisc FROM ledger").toDouble(), 50.0);
}

// Charges number examinations in stored order: the chest PA line between the two HEMATOLOGY lines
// breaks the run, so CBC gets 1 and PLATELET COUNT 2, unlike the cash sale's grouping by receipt
// order.
void PostingTest::chargeSequenceNumbersInStoredOrder()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300},
            {"R200001", "CHEST PA", "X-RAY", 1, 500},
            {"L100002", "PLATELET COUNT", "HEMATOLOGY", 1, 200}});
    QVERIFY(PostCharge(sale()).SalePosted);
    QCOMPARE(box.value(kLabRes, "SELECT group_concat(seqno) FROM (SELECT seqno FROM xRecords ORDER BY rowid)").toString(),
             QString("1,2"));
    QCOMPARE(box.value(kXrayRes, "SELECT count(DISTINCT seqno) FROM xRecords").toInt(), 1);
}

// Laboratory and radiology lines need a positive whole quantity: 1.5, 0.5 and 0 are each refused,
// in cash and in charge.
void PostingTest::wholeUnitsOnly_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("qty");
    QTest::addColumn<bool>("charge");
    QTest::newRow("laboratory 1.5, cash") << "L100001" << "HEMATOLOGY" << 1.5 << false;
    QTest::newRow("radiology 0.5, charge") << "R200001" << "X-RAY" << 0.5 << true;
    QTest::newRow("laboratory 0, charge") << "L100001" << "HEMATOLOGY" << 0.0 << true;
}

void PostingTest::wholeUnitsOnly()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(double, qty);
    QFETCH(bool, charge);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    // The fractional certificate alone would post, so the refusal must come from the examination
    // line the error names.
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 2.5, 100}, {code, "SOME EXAM", type, qty, 400}});
    const auto before = rowCounts(box);
    const PostResult r = charge ? PostCharge(sale()) : PostSales(PayCash, sale());
    QVERIFY(!r.SalePosted);
    QVERIFY2(r.Error.contains("whole units") && r.Error.contains("SOME EXAM"), qPrintable(r.Error));
    // The refusal comes before anything is written.
    QCOMPARE(rowCounts(box), before);
    // A fractional other charge alone posts.
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 2.5, 100}});
    // 2.5 x 100 = 250 posts for an other charge.
    QVERIFY(PostSales(PayCash, sale()).SalePosted);
    QCOMPARE(box.value(kCashierLedger, "SELECT amount FROM ledger").toDouble(), 250.0);
}

// Worked: receipts 41, 500000 and 7 give 42, since 500000 lies above the automatic receipt series;
// invoices do count AR0500000 and give 0500001.
void PostingTest::automaticNumbers()
{
    test::Sandbox box;
    QCOMPARE(GetNewDocNo(DocKind::Receipt).digits(), QString("0000001"));
    QCOMPARE(GetNewDocNo(DocKind::Invoice).digits(), QString("0000001"));
    box.exec(kBook, "INSERT INTO officialreceipt (orno) VALUES ('OR0000041'), ('OR0500000'), ('OR0000007')");
    QCOMPARE(GetNewDocNo(DocKind::Receipt).digits(), QString("0000042"));
    // CheckORExist finds any recorded receipt, the high 500000 included.
    QVERIFY(CheckORExist(DocNo::Receipt(500000)));
    QVERIFY(!CheckORExist(DocNo::Receipt(500001)));
    box.exec(kBook, "INSERT INTO arvoucher (arno) VALUES ('AR0500000')");
    QCOMPARE(GetNewDocNo(DocKind::Invoice).digits(), QString("0500001"));
}

// The highest automatic receipt is 99999, so the next is 100000, which is already recorded; the
// posting stops with an empty Error and the notice in Warnings.
void PostingTest::automaticSeriesUsedUp()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    box.exec(kBook, "INSERT INTO officialreceipt (orno) VALUES ('OR0099999'), ('OR0100000')");
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    const PostResult r = PostSales(PayCash, sale());
    QVERIFY(!r.SalePosted);
    QVERIFY(r.Error.isEmpty());
    // The engine asks nothing: the notice comes back for the screen to show.
    QVERIFY(box.boxesSeen.empty());
    QCOMPARE(r.Warnings, QStringList({"OR#0100000 is already recorded. Try another."}));
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger").toInt(), 0);
    QCOMPARE(box.value(kCashierLedger, "SELECT count(*) FROM ledger").toInt(), 0);
}

void PostingTest::manualNumber()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    box.exec(kBook, "INSERT INTO officialreceipt (orno) VALUES ('OR0000500'), ('OR0000041')");
    basket({{"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    SaleContext s = sale();
    s.ManualSeries = true;
    // The screen's side of the question: answers in order, every prompt recorded.
    std::deque<std::optional<QString>> answers;
    std::vector<ManualNumberPrompt> prompts;
    // Plays the screen: records every prompt and hands back the queued answers. An empty queue
    // cancels, so a refused answer can never loop forever.
    s.AskManualNumber = [&](const ManualNumberPrompt& p) -> std::optional<QString> {
        prompts.push_back(p);
        if (answers.empty())
            return std::nullopt;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    };

    // Cancelled: nothing posted, nothing to report.
    answers = {std::nullopt};
    // A nullopt answer cancels: no posting and no error to show.
    PostResult r = PostSales(PayCash, s);
    QVERIFY(!r.SalePosted);
    QVERIFY(r.Error.isEmpty());
    QCOMPARE(prompts.size(), size_t(1));
    // The highest automatic receipt 500 plus one; 41 is lower and does not count.
    QCOMPARE(prompts[0].offered, QString("0000501"));  // the automatic number offered
    QVERIFY(prompts[0].warning.isEmpty());
    // An empty answer cancels too.
    answers = {QString("  ")};
    // A whitespace-only answer counts as empty and cancels.
    QVERIFY(!PostSales(PayCash, s).SalePosted);

    prompts.clear();
    // Every refused answer comes back with the question again, saying why.
    answers = {QString("12A"), QString("0"), QString("-5"), QString("10000000"), QString("500"), QString("1234567")};
    r = PostSales(PayCash, s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));
    QCOMPARE(r.PostedDocNo, QString("1234567"));
    QVERIFY(r.Warnings.isEmpty());
    QStringList seen;
    for (const auto& p : prompts)
        seen << p.warning;
    QCOMPARE(seen, QStringList({"", "Only numeric values are allowed here.",
                                "Only numeric values [1 to 9999999] are allowed here.",
                                "Only numeric values [1 to 9999999] are allowed here.",
                                "Only numeric values [1 to 9999999] are allowed here.",
                                "OR#0000500 is already recorded. Try another."}));
    QVERIFY(box.boxesSeen.empty());
    // Stored as OR1234567 in the header and as bare digits in the cashier ledger; nothing is
    // journalled under the refused 500.
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM officialreceipt WHERE orno='OR1234567'").toInt(), 1);
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger WHERE refno='OR0000500'").toInt(), 0);
    QCOMPARE(box.value(kCashierLedger, "SELECT refno FROM ledger").toString(), QString("1234567"));
    // A manual number above 99,999 never moves the automatic series.
    QCOMPARE(GetNewDocNo(DocKind::Receipt).digits(), QString("0000501"));
}

// A cash receipt and a charge both take number 1; unposting receipt 1 clears posted only on OR
// rows, leaving AR rows, the header's explanation and the records' paid flags alone.
void PostingTest::unpostReceipt()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 2, 300}, {"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    QVERIFY(PostSales(PayCash, sale()).SalePosted);
    // A charge with the same seven digits must stay as it is.
    QVERIFY(PostCharge(sale()).SalePosted);
    UnpostReceipt(DocNo::Receipt(1));
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger WHERE refno='OR0000001' AND posted=1").toInt(), 0);
    QCOMPARE(box.value(kCashierLedger, "SELECT count(*) FROM ledger WHERE ref='OR' AND posted=1").toInt(), 0);
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger WHERE refno='AR0000001' AND posted=0").toInt(), 0);
    QCOMPARE(box.value(kCashierLedger, "SELECT count(*) FROM ledger WHERE ref='CH' AND posted=0").toInt(), 0);
    QCOMPARE(box.value(kBook, "SELECT explanation FROM officialreceipt").toString(), QString("CASH PAYMENT"));
    // Four CBC records, two from each document, all still paid.
    QCOMPARE(box.value(kLabRes, "SELECT count(*) FROM xRecords WHERE paid=1").toInt(), 4);
    // A typed number holding a quote yields no DocNo, so it never reaches a query.
    QVERIFY(!DocNo::FromTyped(DocKind::Receipt, "OR'1"));  // no such number reaches the books
}

// A re-date moves the receipt's header, journal, cashier ledger, examination records and stored
// results to the new date and time.
void PostingTest::redateReceipt()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300}, {"R200001", "CHEST PA", "X-RAY", 1, 500}});
    QVERIFY(PostSales(PayCash, sale()).SalePosted);
    // The result row added below is filed under the record's year and must follow it to the new
    // year.
    const qint64 seq = box.value(kLabRes, "SELECT seqno FROM xRecords").toLongLong();
    // A result already stored under the record's year moves with it.
    box.exec(kLabRes, "INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) VALUES (1, ?, 1, 'HGB', '140', 2026)",
             {seq});
    const QString postedAt = box.value(kCashierLedger, "SELECT group_concat(DISTINCT times) FROM ledger").toString();
    // The posting time must differ from the new time, or the unchanged times column checked below
    // would prove nothing.
    QVERIFY(!postedAt.isEmpty() && postedAt != QString("02:05:09 PM"));
    // 14:05:09 appears as 02:05:09 PM in timetaken.
    RedateReceipt(QDate(2025, 12, 30), QTime(14, 5, 9), DocNo::Receipt(1));

    QCOMPARE(box.value(kBook, "SELECT ordate FROM officialreceipt").toString(), QString("2025-12-30 14:05:09"));
    QCOMPARE(box.value(kBook, "SELECT group_concat(DISTINCT dates) FROM ledger").toString(), QString("2025-12-30"));
    auto items = box.rows(kCashierLedger, "SELECT DISTINCT dates, times FROM ledger");
    QCOMPARE(items.size(), size_t(1));
    // The cashier ledger's dates take date and time; its times column keeps the time of posting.
    QCOMPARE(items[0].text("dates"), QString("2025-12-30 14:05:09"));
    QCOMPARE(items[0].text("times"), postedAt);  // the item ledger's time of posting stays
    for (const QString& res : {kLabRes, kXrayRes}) {
        auto rec = box.rows(res, "SELECT * FROM xRecords")[0];
        QCOMPARE(rec.text("datetaken"), QString("2025-12-30"));
        QCOMPARE(rec.text("orcsdate"), QString("2025-12-30"));
        QCOMPARE(rec.text("timetaken"), QString("02:05:09 PM"));
        QCOMPARE(rec.integer("years"), 2025);
    }
    QCOMPARE(box.value(kLabRes, "SELECT years FROM xDetails").toInt(), 2025);

    // A missing result database stops the re-date before anything changes.
    QFile::remove(box.path(kMamRes));
    // The sale used no mammogram results, yet removing that database makes the re-date throw
    // before any file changes; the header still shows the previous re-date.
    QVERIFY_THROWS_EXCEPTION(db::DbError, RedateReceipt(QDate(2026, 1, 2), QTime(8, 0, 0), DocNo::Receipt(1)));
    QCOMPARE(box.value(kBook, "SELECT ordate FROM officialreceipt").toString(), QString("2025-12-30 14:05:09"));
}

// A charge and a receipt share number 1; re-dating the charge must leave the receipt's rows as
// they were.
void PostingTest::redateCharge()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300},
            {"R200001", "CHEST PA", "X-RAY", 1, 500},
            {"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    QVERIFY(PostCharge(sale()).SalePosted);
    QVERIFY(PostSales(PayCash, sale()).SalePosted);  // OR0000001 must not move

    const QString postedAt = box.value(kLabInv, "SELECT group_concat(DISTINCT times) FROM ledger").toString();
    QVERIFY(!postedAt.isEmpty() && postedAt != QString("04:00:01 PM"));
    // With false, the charge's rows end up with posted 0, and its inventory and cashier rows with
    // cancelled 1.
    RedateCharge(QDate(2026, 3, 10), QTime(16, 0, 1), DocNo::Invoice(1), false);
    QCOMPARE(box.value(kBook, "SELECT ardate FROM arvoucher").toString(), QString("2026-03-10 16:00:01"));
    auto gl = box.rows(kBook, "SELECT DISTINCT dates, posted FROM ledger WHERE refno='AR0000001'");
    QCOMPARE(gl.size(), size_t(1));
    QCOMPARE(gl[0].text("dates"), QString("2026-03-10"));
    QCOMPARE(gl[0].integer("posted"), 0);
    for (const QString& f : {kLabInv, kRadInv}) {
        auto row = box.rows(f, "SELECT * FROM ledger")[0];
        // Inventory ledgers take only the date.
        QCOMPARE(row.text("dates"), QString("2026-03-10"));  // the date only: the time of posting stays
        QCOMPARE(row.text("times"), postedAt);
        QCOMPARE(row.integer("posted"), 0);
        QCOMPARE(row.integer("cancelled"), 1);
    }
    auto other = box.rows(kCashierLedger, "SELECT * FROM ledger WHERE ref='CH'")[0];
    QCOMPARE(other.text("dates"), QString("2026-03-10 16:00:01"));
    QCOMPARE(other.text("times"), postedAt);
    QCOMPARE(other.integer("cancelled"), 1);
    // Examination records take the new time: 16:00:01 as 04:00:01 PM.
    QCOMPARE(box.value(kLabRes, "SELECT timetaken FROM xRecords WHERE csno='AR0000001'").toString(),
             QString("04:00:01 PM"));
    // The receipt of the same digits is untouched.
    QCOMPARE(box.value(kCashierLedger, "SELECT count(*) FROM ledger WHERE ref='OR' AND posted=1 AND cancelled=0").toInt(), 3);
    // The receipt of the same digits keeps its three posted rows (one CBC unit, one chest PA unit,
    // one certificate) and its record's original date.
    QCOMPARE(box.value(kLabRes, "SELECT datetaken FROM xRecords WHERE orno='OR0000001'").toString(), QString("2026-03-14"));

    // The same call with true leaves every row of the charge posted and none cancelled.
    RedateCharge(QDate(2026, 3, 10), QTime(16, 0, 1), DocNo::Invoice(1), true);
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger WHERE refno='AR0000001' AND posted=0").toInt(), 0);
    for (const QString& f : {kLabInv, kRadInv, kCashierLedger})
        QCOMPARE(box.value(f, "SELECT count(*) FROM ledger WHERE posted=0 OR cancelled=1").toInt(), 0);
}

// Each row makes one file refuse a write at a different point of the posting, through a trigger
// raising ABORT; the 1101 row refuses only the cash debit, the last journal line.
void PostingTest::failureLeavesNothing_data()
{
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("receipt: ultrasound records refused")
        << false << kUltRes << "CREATE TRIGGER refuse BEFORE INSERT ON xRecords BEGIN SELECT RAISE(ABORT, 'disk full'); END";
    QTest::newRow("receipt: the last journal line refused")
        << false << kBook
        << "CREATE TRIGGER refuse BEFORE INSERT ON ledger WHEN NEW.fscode = '1101' BEGIN SELECT RAISE(ABORT, 'no'); END";
    QTest::newRow("charge: radiology ledger refused")
        << true << kRadInv << "CREATE TRIGGER refuse BEFORE INSERT ON ledger BEGIN SELECT RAISE(ABORT, 'locked'); END";
    QTest::newRow("charge: clinic orders refused")
        << true << kTarnCharge << "CREATE TRIGGER refuse BEFORE DELETE ON items BEGIN SELECT RAISE(ABORT, 'locked'); END";
}

void PostingTest::failureLeavesNothing()
{
    QFETCH(bool, charge);
    QFETCH(QString, file);
    QFETCH(QString, trigger);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    // Clinic order 7, loaded below; a refused posting must leave it in place.
    box.exec(kTarnCharge, "INSERT INTO items (id, accno, code, qty, price) VALUES (7, 'H000001', 'L100001', 1, 300)");
    basket({{"L100001", "CBC", "HEMATOLOGY", 2, 300, 0, 0, "PROC", 7},
            {"R200001", "CHEST PA", "X-RAY", 1, 500},
            {"R200002", "WHOLE ABDOMEN", "ULTRASOUND", 1, 1500},
            {"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    box.exec(file, trigger);
    const auto before = rowCounts(box);
    SaleContext s = sale();
    // A doctor other than OLD DOCTOR, so a client write kept from a failed posting would show in
    // landline.
    s.RequestingDoctor = "DR. NEW";
    s.OrdersLoaded = true;
    s.LoadedOrderIds = {7};
    const PostResult r = charge ? PostCharge(s) : PostSales(PayCash, s);
    QVERIFY(!r.SalePosted);
    QVERIFY(r.PostedDocNo.isEmpty());
    QVERIFY2(r.Error.contains("NOT posted"), qPrintable(r.Error));
    QCOMPARE(rowCounts(box), before);
    QCOMPARE(box.value(kMainData, "SELECT landline FROM patient").toString(), QString("OLD DOCTOR"));
    // No number was consumed.
    QCOMPARE(GetNewDocNo(charge ? DocKind::Invoice : DocKind::Receipt).digits(), QString("0000001"));

    // Once the file takes writes again, the same basket posts under the first number.
    box.exec(file, "DROP TRIGGER refuse");
    // With the trigger gone, the same SaleContext posts as number 1 and settles order 7.
    const PostResult again = charge ? PostCharge(s) : PostSales(PayCash, s);
    QVERIFY2(again.SalePosted, qPrintable(again.Error));
    QCOMPARE(again.PostedDocNo, QString("0000001"));
    QCOMPARE(box.value(kTarnCharge, "SELECT count(*) FROM items").toInt(), 0);
}

void PostingTest::settlesOnlyThePostedOrders_data()
{
    QTest::addColumn<bool>("charge");
    QTest::addColumn<bool>("refused");  // the clinic's file refuses the delete
    QTest::newRow("receipt") << false << false;
    QTest::newRow("charge") << true << false;
    QTest::newRow("receipt, orders file refused") << false << true;
}

// Two clinic orders are loaded; the cashier takes the syringe out before paying. The posting
// settles the blood count's order only, in its one write: the syringe's order waits for the
// client's next visit, and a refused delete leaves both orders and no document.
void PostingTest::settlesOnlyThePostedOrders()
{
    QFETCH(bool, charge);
    QFETCH(bool, refused);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    box.exec(kTarnCharge, "INSERT INTO items (id, accno, code, description, genericdesc, qty, units, price) VALUES "
                          "(11, 'H000001', 'L100001', 'CBC', 'HEMATOLOGY', 1, 'PROC', 250), "
                          "(12, 'H000001', 'O300002', 'SYRINGE', 'SUPPLIES', 3, 'PCS', 15.25)");
    // Loads the client's clinic orders into a Basket of its own instead of using basket().
    Basket b;
    const OrderLoad o = b.OrderTempItems("H000001", true).value();
    QCOMPARE(o.outcome, OrderLoad::Loaded);
    const std::vector<BasketLine> lines = b.Rows().value();
    for (const BasketLine& r : lines)
        if (r.description == "SYRINGE")
            QVERIFY(b.Remove(r.rowid).ok());
    // Only the CBC line is left, while order 12 still stands in the LoadedOrderIds passed below.
    QCOMPARE(b.Rows().value().size(), size_t(1));
    if (refused)
        box.exec(kTarnCharge, "CREATE TRIGGER refuse BEFORE DELETE ON items BEGIN SELECT RAISE(ABORT, 'locked'); END");

    SaleContext s = sale();
    // Points the posting at this basket's file instead of the default one.
    s.BasketDb = b.path();
    s.OrdersLoaded = true;
    s.LoadedOrderIds = o.orderIds;
    const PostResult r = charge ? PostCharge(s) : PostSales(PayCash, s);
    QCOMPARE(r.SalePosted, !refused);
    // On success only order 11 is settled; when refused, both stay and no journal line is written.
    QCOMPARE(box.value(kTarnCharge, "SELECT group_concat(id) FROM (SELECT id FROM items ORDER BY id)").toString(),
             refused ? QString("11,12") : QString("12"));
    QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger").toInt() > 0, !refused);
}

// A client copy for H000001 exists without a fileno while the highest is 5: the posting gives the
// row 6 and puts 6 on the record.
void PostingTest::fileNumberGivenToRowWithout()
{
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    box.exec(kXrayRes, "INSERT INTO xControls (fileno, accno) VALUES (5, 'H000002'), (NULL, 'H000001')");
    basket({{"R200001", "CHEST PA", "X-RAY", 1, 500}});
    QVERIFY(PostSales(PayCash, sale()).SalePosted);
    QCOMPARE(box.value(kXrayRes, "SELECT fileno FROM xControls WHERE accno='H000001'").toInt(), 6);
    QCOMPARE(box.value(kXrayRes, "SELECT fileno FROM xRecords").toInt(), 6);
    // The next sale keeps it.
    QVERIFY(PostSales(PayCash, sale()).SalePosted);
    // The second sale finds 6 already set and reuses it.
    QCOMPARE(box.value(kXrayRes, "SELECT group_concat(fileno) FROM xRecords").toString(), QString("6,6"));
}


void PostingTest::clientNumberNoLongerRecorded_data()
{
    QTest::addColumn<bool>("charge");
    QTest::newRow("receipt") << false;
    QTest::newRow("charge") << true;
}

// A sale for a client whose number was changed (or who was deleted) since the sale began is
// refused whole: no payor, invoice or examination record under a number no client has. Under
// the client's number as it now is, the same basket posts.
void PostingTest::clientNumberNoLongerRecorded()
{
    QFETCH(bool, charge);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    // The client is renumbered between the start of the sale and its posting.
    box.exec(kMainData, "UPDATE patient SET accno='T000001' WHERE accno='H000001'");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300}, {"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    const auto before = rowCounts(box);
    // Posting under the old number is refused, and the error names that number.
    const PostResult r = charge ? PostCharge(sale("H000001")) : PostSales(PayCash, sale("H000001"));
    QVERIFY(!r.SalePosted);
    QVERIFY(r.PostedDocNo.isEmpty());
    QVERIFY2(r.Error.contains("H000001") && r.Error.contains("NOT posted"), qPrintable(r.Error));
    QCOMPARE(rowCounts(box), before);
    // No document number is consumed.
    QCOMPARE(GetNewDocNo(charge ? DocKind::Invoice : DocKind::Receipt).digits(), QString("0000001"));

    // Under the new number the sale posts, and that number lands in the client copy and in the
    // receipt's payor.
    const PostResult again = charge ? PostCharge(sale("T000001")) : PostSales(PayCash, sale("T000001"));
    QVERIFY2(again.SalePosted, qPrintable(again.Error));
    QCOMPARE(box.value(kLabRes, "SELECT accno FROM xControls").toString(), QString("T000001"));
    if (!charge)
        QVERIFY(box.value(kBook, "SELECT payor FROM officialreceipt").toString().endsWith(" - T000001"));
}

void PostingTest::chosenClientReplaced_data()
{
    // meanwhile tells what happens to the chosen client before posting: empty leaves it, replaced
    // reuses its number for a new client, compacted moves the rows' ids.
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("receipt, number given to a new client") << false << "replaced";
    QTest::newRow("charge, number given to a new client") << true << "replaced";
    QTest::newRow("receipt, still the one chosen") << false << "";
    QTest::newRow("charge, still the one chosen") << true << "";
    QTest::newRow("receipt, the clients' rows moved by a compaction") << false << "compacted";
}

// The sale was begun for WHISKEY (T000003). Another workstation deletes him and gives his
// number to XRAY before the sale is posted: nothing is posted, and XRAY gets no laboratory
// file holding WHISKEY's examinations. Still the one chosen, the sale posts and hands back the
// document's header row.
void PostingTest::chosenClientReplaced()
{
    QFETCH(bool, charge);
    QFETCH(QString, meanwhile);
    test::Sandbox box;
    library(box);
    // The client is read as shown when chosen; the posting checks it again inside its write.
    const SaleContext s = chosenClientSale(box, "T000003", "WHISKEY");
    QVERIFY(s.Client);
    // Deleted and re-inserted under the same number with another last name.
    if (meanwhile == QLatin1String("replaced")) {
        box.exec(kMainData, "DELETE FROM patient WHERE accno='T000003'");
        patient(box, "T000003");
        box.exec(kMainData, "UPDATE patient SET lastname='XRAY' WHERE accno='T000003'");
    } else if (meanwhile == QLatin1String("compacted")) {
        db::Connection c = box.open(kMainData);
        // Moves the rows' ids the way a compaction would, leaving the client's data as it was.
        db::RowIdsMoved(c);
    }
    const auto before = rowCounts(box);
    const PostResult r = charge ? PostCharge(s) : PostSales(PayCash, s);
    if (meanwhile.isEmpty()) {
        QVERIFY2(r.SalePosted, qPrintable(r.Error));
        QVERIFY(r.Posted);
        // Posted names the header table of the document written.
        QCOMPARE(r.Posted->table(), charge ? QString("arvoucher") : QString("officialreceipt"));
        QCOMPARE(box.value(kLabRes, "SELECT lastname FROM xControls").toString(), QString("WHISKEY"));
        return;
    }
    QVERIFY(!r.SalePosted);
    QVERIFY(r.ClientStale);
    QVERIFY2(r.Error.contains("NOT posted") && r.Error.contains("WHISKEY, JUAN (.)"), qPrintable(r.Error));
    // The refusal tells what happened: a compaction, not a removal at another workstation.
    QCOMPARE(r.Error.contains("its file was compacted at another workstation"), meanwhile == QLatin1String("compacted"));
    if (meanwhile == QLatin1String("compacted"))
        QVERIFY2(!r.Error.contains("removed") && !r.Error.contains("changed"), qPrintable(r.Error));
    QCOMPARE(rowCounts(box), before);
    // No client copy was written to the laboratory results.
    QCOMPARE(box.value(kLabRes, "SELECT count(*) FROM xControls").toInt(), 0);
}

void PostingTest::doctorWrittenOnlyWhenChanged_data()
{
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<bool>("chosen");  // the client as the chooser showed it, checked inside the write
    QTest::addColumn<bool>("written");
    QTest::newRow("receipt, the same doctor") << false << "OLD DOCTOR" << false << false;
    QTest::newRow("charge, the same doctor") << true << "OLD DOCTOR" << false << false;
    // Cleaning trims and collapses spaces, so this equals OLD DOCTOR and nothing is written.
    QTest::newRow("receipt, the same doctor to be cleaned") << false << " OLD  DOCTOR " << false << false;
    QTest::newRow("receipt, the same doctor, client as chosen") << false << "OLD DOCTOR" << true << false;
    QTest::newRow("charge, the same doctor, client as chosen") << true << "OLD DOCTOR" << true << false;
    QTest::newRow("receipt, another doctor") << false << "DR. NEW" << false << true;
    QTest::newRow("charge, another doctor, client as chosen") << true << "DR. NEW" << true << true;
    // The comparison is case-sensitive, so a lower-case name counts as another doctor.
    QTest::newRow("receipt, the doctor in small letters") << false << "old doctor" << false << true;
    QTest::newRow("charge, no doctor") << true << "" << false << true;
}

// A sale that names the client's requesting doctor again leaves the client file as it was: not
// written at all (its change counter and time stay), nothing logged for the copies. Another
// doctor is written and logged once.
void PostingTest::doctorWrittenOnlyWhenChanged()
{
    QFETCH(bool, charge);
    QFETCH(QString, doctor);
    QFETCH(bool, chosen);
    QFETCH(bool, written);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300}, {"O300001", "MEDICAL CERTIFICATE", "CERTIFICATES", 1, 100}});
    const QString mainData = box.path(kMainData);
    // The file change counter of the database header (bytes 24 to 27), which every write moves.
    auto changeCounter = [&] {
        QFile f(mainData);
        if (!f.open(QIODevice::ReadOnly))
            return qint64(-1);
        const QByteArray header = f.read(28);
        // Read as a big-endian 32-bit value; -1 when the file cannot be opened or is shorter than
        // 28 bytes, which the QVERIFY below rejects.
        return header.size() < 28 ? qint64(-1) : qint64(qFromBigEndian<quint32>(header.constData() + 24));
    };
    // Rows in clientlog, one more for each client change that gets logged.
    auto logged = [&] { return box.value(kMainData, "SELECT count(*) FROM clientlog").toInt(); };
    const qint64 counter = changeCounter();
    const QDateTime modified = QFileInfo(mainData).lastModified();
    const int log = logged();
    QVERIFY(counter >= 0);
    SaleContext s = sale();
    s.RequestingDoctor = doctor;
    if (chosen) {
        const Result<std::optional<db::AsShown>> client = ReadClientAsShown("H000001");
        // In the chosen rows the client as read is handed to the posting, which checks it inside
        // the write.
        QVERIFY(client && client->has_value());
        s.Client = client.value();
    }
    const PostResult r = charge ? PostCharge(s) : PostSales(PayCash, s);
    QVERIFY2(r.SalePosted, qPrintable(r.Error));
    // landline holds the cleaned doctor when written, and OLD DOCTOR otherwise.
    QCOMPARE(box.value(kMainData, "SELECT landline FROM patient").toString(),
             written ? CleanText(doctor) : QString("OLD DOCTOR"));
    QCOMPARE(logged(), log + (written ? 1 : 0));
    // The counter moves exactly when the row is written; when it is not, the modification time
    // must match too.
    QCOMPARE(changeCounter() != counter, written);
    if (!written)
        QCOMPARE(QFileInfo(mainData).lastModified(), modified);
}

void PostingTest::chosenCompanyChanged_data()
{
    // Each change the chosen company can undergo elsewhere before the charge is posted; empty for
    // none.
    QTest::addColumn<QString>("change");
    QTest::newRow("removed, its code given to another party") << "replaced";
    QTest::newRow("renamed") << "renamed";
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("still the one chosen") << "";
}

// The charge goes to ACME MINING (C000123), chosen from the company list. Another workstation
// removes it and gives its code to another party, renames or hides it before the charge is
// posted: nothing is posted, so no receivable is booked to a code that names another party.
void PostingTest::chosenCompanyChanged()
{
    QFETCH(QString, change);
    test::Sandbox box;
    library(box);
    patient(box, "H000001");
    basket({{"L100001", "CBC", "HEMATOLOGY", 1, 300}});
    // The search returns the seeded company only; ReadCompanyAsShown captures its row as chosen.
    const Result<std::vector<CompanyRow>> listed = CompanyRows("acme");
    QVERIFY(listed && listed->size() == 1);
    const CompanyNow chosen = ReadCompanyAsShown(listed->front());
    QVERIFY(chosen.row);
    SaleContext s = sale();
    s.ChargeMode = listed->front().code;
    s.ChargeToName = listed->front().nems;
    // ChargeTo holds the row as shown, which PostCharge compares with the file.
    s.ChargeTo = chosen.row;
    if (change == "replaced") {
        box.exec(kTarnFile, "DELETE FROM xChargeTo WHERE code='C000123'");
        box.exec(kTarnFile, "INSERT INTO xChargeTo (code, description, description2) VALUES ('C000123','ZETA CORP','COMPANY')");
    } else if (change == "renamed") {
        box.exec(kTarnFile, "UPDATE xChargeTo SET description='ACME MINERALS' WHERE code='C000123'");
    } else if (change == "hidden") {
        box.exec(kTarnFile, "UPDATE xChargeTo SET hidden=1 WHERE code='C000123'");
    }
    const auto before = rowCounts(box);
    const PostResult r = PostCharge(s);
    if (change.isEmpty()) {
        QVERIFY2(r.SalePosted, qPrintable(r.Error));
        // On success the receivable debit is the one line with the company code as idcode.
        QCOMPARE(box.value(kBook, "SELECT count(*) FROM ledger WHERE idcode='C000123'").toInt(), 1);
        return;
    }
    QVERIFY(!r.SalePosted);
    // A changed company is reported as such, not as a stale client.
    QVERIFY(!r.ClientStale);
    QVERIFY2(r.Error.contains("NOT posted") && r.Error.contains("ACME MINING") && r.Error.contains("Choose the company again."),
             qPrintable(r.Error));
    QCOMPARE(rowCounts(box), before);
}


// A writer holds the subsidiary ids (mainacct.mdb) while SANTOS is deleted: the delete waits
// for the lock. Meanwhile another workstation posts a sale for him, and then the writer lets
// go. The sale and the delete never both go through: either the delete finds the receipt and
// refuses, or the sale finds him gone and posts nothing. No receipt names a client who is gone.
void PostingTest::clientDeleteWaitingWhileASaleIsPosted()
{
    test::Sandbox box;
    library(box);
    const SaleContext s = chosenClientSale(box, "T000011", "SANTOS");
    QVERIFY(s.Client);
    const db::AsShown shown = *s.Client;

    // Holds a write on the main account file so the delete queues behind it.
    std::optional<db::WriteTx> writer;
    writer.emplace(QStringLiteral("acct"), G().MainAcctDb);
    std::vector<std::thread> workstations;
    // Runs on any early return from a failing QTRY: releases the writer so the waiting delete can
    // finish, then joins, since destroying a joinable std::thread terminates the program.
    const auto done = qScopeGuard([&] {
        writer.reset();
        for (std::thread& t : workstations)
            t.join();
    });
    ClientStore::ShownDelete removed;
    workstations.emplace_back([&] { removed = ClientStore().removeShown(shown); });
    // The delete has opened its write on the subsidiary ids and waits for the writer.
    QTRY_COMPARE(openedTimes(G().MainAcctDb), 2);
    PostResult posted;
    std::atomic<bool> saleDone = false;
    // Started only once the main account file is open twice, the writer's and the delete's, so the
    // delete is already waiting.
    workstations.emplace_back([&] {
        posted = PostSales(PayCash, s);
        saleDone = true;
    });
    // Posted, or waiting for the books the delete's write holds.
    QTRY_VERIFY(saleDone || heldByAWrite(G().BookDb));
    // Releasing the writer lets the delete and the sale run to their end in whichever order the
    // locks give.
    writer.reset();
    for (std::thread& t : workstations)
        t.join();
    // Emptied so the guard joins nothing twice; joining an already joined thread throws.
    workstations.clear();

    // Either outcome passes, but the two must agree: client still there means the delete reported
    // InUse and the receipt posted; gone means the sale was refused as stale, with no receipt and
    // no client copy.
    const bool clientThere = box.value(kMainData, "SELECT count(*) FROM patient WHERE accno='T000011'").toInt() == 1;
    const int receipts = box.value(kBook, "SELECT count(*) FROM officialreceipt WHERE payor LIKE '%T000011'").toInt();
    if (clientThere) {
        QCOMPARE(removed.outcome, DeleteOutcome::InUse);
        QVERIFY2(posted.SalePosted, qPrintable(posted.Error));
        QCOMPARE(receipts, 1);
    } else {
        QCOMPARE(removed.outcome, DeleteOutcome::Deleted);
        QVERIFY2(!posted.SalePosted, "a receipt was posted for a client who is gone");
        QVERIFY(posted.ClientStale);
        QCOMPARE(receipts, 0);
        QCOMPARE(box.value(kLabRes, "SELECT count(*) FROM xControls").toInt(), 0);
    }
}

void PostingTest::saveThatGaveUpWaitingSaysSo_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<bool>("reader");  // another workstation reads the books at length (else it saves into them)
    QTest::addColumn<QString>("notDone");  // what the words say was not done, before why
    const std::pair<const char*, const char*> saves[] = {
        {"cash sale", "The sale was NOT posted.\n\n"},
        {"charge", "The charge was NOT posted.\n\n"},
        {"after-sale re-date", ""},
        {"list re-date", "The receipt was not re-dated: "},
        {"cancel", "The receipt was not cancelled: "},
        {"client save", "The client was not saved: "},
    };
    // addRow builds the row name from the save's label.
    for (const auto& [save, notDone] : saves)
        QTest::addRow("%s, another save", save) << save << false << notDone;
    // The cash sale alone is also run against a long read instead of a write.
    QTest::newRow("cash sale, a long read") << "cash sale" << true << "The sale was NOT posted.\n\n";
}

// Another workstation holds the books past the lock wait, saving into them or reading them: each
// save of the Cashier gives up and says so in the system's words (which file, that nothing was
// stored, to try again), never SQLite's ("database is locked [BEGIN IMMEDIATE]"); nothing of it
// is stored.
void PostingTest::saveThatGaveUpWaitingSaysSo()
{
    QFETCH(QString, save);
    QFETCH(bool, reader);
    QFETCH(QString, notDone);
    test::Sandbox box;
    // A first receipt for the re-dates and the cancel to act upon.
    const PostResult first = postedCbc(box);
    QVERIFY2(first.SalePosted && first.Posted, qPrintable(first.Error));
    const auto shown = DocumentStore().shown(DocNo::Receipt(1));
    QVERIFY(shown.ok() && shown.value());
    const auto before = rowCounts(box);
    // Header fields concatenated now and compared at the end to show nothing changed.
    const QString books = box.value(kBook, "SELECT group_concat(ordate || payor || explanation) FROM officialreceipt").toString();
    const QString client = box.value(kMainData, "SELECT group_concat(cellno) FROM patient").toString();

    db::Connection other = box.open(kBook);
    // reader: a plain BEGIN followed by a read keeps a read transaction open on the book;
    // otherwise BEGIN IMMEDIATE takes the write lock.
    if (reader) {
        other.exec("BEGIN");
        QVERIFY(other.value("SELECT count(*) FROM ledger").toInt() > 0);
    } else {
        other.exec("BEGIN IMMEDIATE");
    }
    // The words below expect 0.3 seconds, matching the 300 given here.
    const test::ShortWait wait(300);
    QString said;
    if (save == QLatin1String("cash sale")) {
        const PostResult r = PostSales(PayCash, sale());
        QVERIFY(!r.SalePosted);
        said = r.Error;
    } else if (save == QLatin1String("charge")) {
        const PostResult r = PostCharge(sale());
        QVERIFY(!r.SalePosted);
        said = r.Error;
    } else if (save == QLatin1String("after-sale re-date")) {
        // The after-sale re-date reports through PostedNow: no number and an error.
        const PostedNow r = RedatePosted(*first.Posted, QDate(2026, 3, 1), QTime(9, 0));
        QVERIFY(!r.number);
        said = r.error;
    } else if (save == QLatin1String("list re-date")) {
        const Result<> r = DocAdmin().Redate(*shown.value(), QDate(2026, 3, 1), QTime(9, 0));
        QVERIFY(!r.ok());
        said = r.error();
    } else if (save == QLatin1String("cancel")) {
        const Result<> r = DocumentStore().cancelReceipt(*shown.value(), false);
        QVERIFY(!r.ok());
        said = r.error();
    } else {
        // Expected to fail too while the book is held.
        const ClientSaveOutcome o = SaveClientPhone("H000001", "(917) 123-4567");
        QCOMPARE(o.status, ClientSaveOutcome::Failed);
        said = o.message;
    }
    // Released before the checks that read the books back.
    other.exec("ROLLBACK");
    // A reader is told apart from the write's own locks by the lock the write holds on the file.
    const QString words = reader
                              ? QStringLiteral("Another workstation was reading book.mdb, and this save waited 0.3 "
                                               "seconds for it to finish. Nothing was stored: try again.")
                              : QStringLiteral("Another workstation was saving into book.mdb, and this save waited 0.3 seconds "
                                               "for it. Nothing was stored: try again.");
    // The prefix and the words together, so each save says what was not done before why.
    QVERIFY2(said.contains(notDone + words), qPrintable(said));
    QVERIFY2(!said.contains("database is locked") && !said.contains('['), qPrintable(said));
    QCOMPARE(rowCounts(box), before);
    QCOMPARE(box.value(kBook, "SELECT group_concat(ordate || payor || explanation) FROM officialreceipt").toString(), books);
    QCOMPARE(box.value(kMainData, "SELECT group_concat(cellno) FROM patient").toString(), client);
}

void PostingTest::waitsOfOneSaveAreTheLockWaitTogether_data()
{
    QTest::addColumn<bool>("saveScope");  // the save runs as a screen runs it (its reads and write waiting together)
    QTest::newRow("a write alone") << false;
    QTest::newRow("a save of a screen") << true;
}

// Another workstation writes book.mdb out for most of the lock wait, and holds the laboratory
// results for longer: the re-date waits for the book as it opens, then for the results as it
// takes its locks. The two waits together are the lock wait, and the words tell the seconds
// it waited in all, not those of one wait.
void PostingTest::waitsOfOneSaveAreTheLockWaitTogether()
{
    QFETCH(bool, saveScope);
    test::Sandbox box;
    const PostResult first = postedCbc(box);
    QVERIFY2(first.SalePosted && first.Posted, qPrintable(first.Error));
    const QString book = G().BookDb;
    // The laboratory results file, named tarnlabres.mdb in the expected words.
    const QString results = files::Path(files::Db::LabRes);
    constexpr int kWaitMs = 1000;
    const test::ShortWait wait(kWaitMs);

    // The re-date starts only once the other thread holds both locks.
    std::promise<void> holding;
    std::atomic<bool> done{false};
    std::thread other([&] {
        db::Connection writingOut = db::Connection::open(book);
        db::Connection saving = db::Connection::open(results);
        // EXCLUSIVE on the book makes even the re-date's opening wait; IMMEDIATE on the results
        // holds their write lock.
        writingOut.exec("BEGIN EXCLUSIVE");
        saving.exec("BEGIN IMMEDIATE");
        holding.set_value();
        // The book is released after 700 ms, 70% of the wait; the results stay held until done.
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitMs * 7 / 10));
        writingOut.exec("ROLLBACK");
        // Loops until the guard sets done; without it the join would never return.
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        saving.exec("ROLLBACK");
    });
    const auto joined = qScopeGuard([&] {
        done = true;
        other.join();
    });
    holding.get_future().wait();
    QElapsedTimer waited;
    waited.start();
    std::optional<db::SaveWaits> scope;
    // With saveScope, a SaveWaits lives across the re-date, as a screen's save would.
    if (saveScope)
        scope.emplace();
    const PostedNow r = RedatePosted(*first.Posted, QDate(2026, 3, 1), QTime(9, 0));
    const qint64 elapsed = waited.elapsed();
    scope.reset();
    QVERIFY(!r.number);
    // Worked: waiting 700 ms for the book, then the 300 ms left for the results, stays near 1000;
    // a full wait for each lock would take about 1700, past the 1300 bound.
    QVERIFY2(elapsed < kWaitMs * 13 / 10, qPrintable(QString::number(elapsed)));
    const QRegularExpression told(QStringLiteral("Another workstation was saving into tarnlabres.mdb, and this save waited "
                                                 "([0-9.]+) seconds? for it. Nothing was stored: try again."));
    const QRegularExpressionMatch m = told.match(r.error);
    QVERIFY2(m.hasMatch(), qPrintable(r.error));
    // The seconds given in the message lie within 100 ms of the time measured here.
    QVERIFY2(std::abs(m.captured(1).toDouble() * 1000 - double(elapsed)) <= 100, qPrintable(r.error));
}

// Runs the slots without creating a GUI application.
QTEST_GUILESS_MAIN(PostingTest)
#include "test_pos_posting.moc"
