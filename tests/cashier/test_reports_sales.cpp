// The sales reports: sales and count per test, the census by referral, company and HMO, and
// the item-line listings, asserted on their scratch rows and on the rendered text.
#include "reports_fixture.h"

#include "cashier/core/census.h"
#include "cashier/core/dispatch.h"
#include "cashier/core/listings.h"
#include "cashier/core/pertest.h"

#include <QtTest>
#include <functional>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::test::reports;
using namespace tarn::cashier;
using namespace tarn::cashier::reports;

namespace {

// Every fixture date and both ends of each run fall on this one day; the split-read test puts
// extra receipts on the days either side to check that they stay out.
const QDate kDay(2026, 3, 14);

// An empty encoder, the default, lists every encoder's lines in the tests below; agents set to
// true makes the census physician column show the unit's agent, as censusCash checks.
RunContext day(const QString& encoder = {}, bool agents = false)
{
    RunContext c;
    c.start = kDay;
    c.end = kDay;
    c.encoder = encoder;
    c.useAgents = agents;
    return c;
}

// Opens a scratch database by file name under the dummy directory, where the builders leave their
// rows for the assertions to read.
db::Connection scratch(const char* file)
{
    return db::Connection::open(os::DummyDir() + QString::fromLatin1(file));
}

// A cash day and a charge day of one clinic: a receipt of an HMO member with a senior
// discount, a walk-in receipt, a charge invoice to a company; radiology units of several
// kinds, a cancelled unit, and library names that differ from the ledger's.
void salesDay(const Sandbox& sb)
{
    // The company id matches Receipt a's company, so the census can name it. The library row gives
    // code 000001 the description the per-test report shows in place of the ledger's CBC.
    addCompany(sb, QStringLiteral("C000101"), QStringLiteral("ACME HEALTH"));
    sb.exec(kTarnFile, "INSERT INTO xLabCode (code, description) VALUES ('000001', 'COMPLETE BLOOD COUNT')");

    Receipt a;
    a.number = QStringLiteral("0000001");
    a.company = QStringLiteral("C000101");
    a.discountAccount = QStringLiteral("4103");
    // The lower-case ct-scan kind is expected to land in the ECG department, and HEAD CT in no
    // department. The last CBC line is posted cancelled, yet the per-test report still counts it.
    a.units = {{"L000001", "CBC", 300, 60, "PROC", "5101", 1, false, true, "DR. SANTOS", "AGENT X"},
               {"R000002", "CHEST PA", 500, 0, "X-RAY", "5103", 1, false, true, "DR. LIM"},
               {"R000005", "HEAD CT", 4000, 0, "CT", "5107"},            // in no department
               {"R000006", "CT ABDOMEN", 5000, 0, "ct-scan", "5107"},    // ECG in any case
               {"O000003", "MEDICAL CERTIFICATE", 150, 0, "PROC", "5000"},
               {"L000001", "CBC (OLD)", 300, 0, "PROC", "5101", 1, true}};  // cancelled
    addReceipt(sb, a);

    // The walk-in receipt has its own time, a payor and no company; the census lists it as CASH
    // with the payor as the client.
    Receipt b;
    b.number = QStringLiteral("0000002");
    b.date = QStringLiteral("2026-03-14 15:30:00");
    b.payor = QStringLiteral("WALK IN CLIENT");
    b.units = {{"L000001", "CBC", 300, 20}};  // a discount without a discount line
    addReceipt(sb, b);

    // This is the only charge document of the day; its CBC line, 300 less 50, is the 250.00 that
    // the charge rows and listings expect.
    Invoice v;
    v.number = QStringLiteral("0000007");
    v.units = {{"L000001", "CBC", 300, 50, "PROC", "5101", 1, false, true, "DR. TAN"},
               {"R000002", "CHEST PA", 500, 0, "X-RAY", "5103"},
               {"O000004", "ROOM USE", 200, 0, "PROC", "5000"}};
    addInvoice(sb, v);
}

// The census columns the tests compare, read by name; the four amounts should satisfy price -
// senior - nonsenior = cl on every row.
struct CensusRow {
    QString doctors, departments, patients, physician, procedures, orno;
    double price, senior, nonsenior, cl;
};

// Rows come back in rowid order, which is the order the builder wrote them, so index 0 is the
// first row written.
std::vector<CensusRow> censusRows()
{
    std::vector<CensusRow> out;
    db::Connection c = scratch("rep.mdb");
    for (const db::Row& r : c.rows("SELECT * FROM census ORDER BY rowid"))
        out.push_back({r.text("doctors"), r.text("departments"), r.text("patients"), r.text("physician"), r.text("procedures"),
                       r.text("orno"), r.real("price"), r.real("senior"), r.real("nonsenior"), r.real("cl")});
    return out;
}

// Every column of every census row, in order.
QList<QStringList> censusTable()
{
    QList<QStringList> out;
    db::Connection c = scratch("rep.mdb");
    // Every column is compared as text, so two runs match only when all columns agree, including
    // those CensusRow leaves out.
    for (const db::Row& r : c.rows("SELECT * FROM census ORDER BY rowid")) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << r.at(i).toString();
        out << values;
    }
    return out;
}

// The reqrep columns the listing tests check; amount is what a line lists after its own discount
// and its share of the document's discount.
struct ListRow {
    QString controlno, caseno, patient, procedure, rems;
    double amount, qty;
};

std::vector<ListRow> listRows()
{
    std::vector<ListRow> out;
    db::Connection c = scratch("temp6.mdb");
    for (const db::Row& r : c.rows("SELECT * FROM reqrep ORDER BY rowid"))
        out.push_back({r.text("controlno"), r.text("caseno"), r.text("patient"), r.text("procedure"), r.text("rems"),
                       r.real("amount"), r.real("qty")});
    return out;
}

// Every column of every row of a scratch table, in order.
QList<QStringList> scratchTable(const char* file, const char* table)
{
    QList<QStringList> out;
    db::Connection c = scratch(file);
    for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << r.at(i).toString();
        out << values;
    }
    return out;
}

}  // namespace

class TestReportsSales : public QObject {
    Q_OBJECT
private slots:
    void perTestByKind_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("rows");  // itemcode|itemdesc|count|discounts|amounts
        QTest::newRow("cash") << 1
                              << QStringList{"L000001|COMPLETE BLOOD COUNT|2|80|520", "L000001|COMPLETE BLOOD COUNT|1|0|300",
                                             "O000003|MEDICAL CERTIFICATE|1|0|150", "R000002|CHEST PA|1|0|500",
                                             "R000005|HEAD CT|1|0|4000", "R000006|CT ABDOMEN|1|0|5000"};
        // The combined run keeps the six cash rows first and appends the three charge lines of
        // invoice 0000007 after them.
        QTest::newRow("both") << 3
                              << QStringList{"L000001|COMPLETE BLOOD COUNT|2|80|520", "L000001|COMPLETE BLOOD COUNT|1|0|300",
                                             "O000003|MEDICAL CERTIFICATE|1|0|150", "R000002|CHEST PA|1|0|500",
                                             "R000005|HEAD CT|1|0|4000", "R000006|CT ABDOMEN|1|0|5000",
                                             "O000004|ROOM USE|1|0|200", "L000001|COMPLETE BLOOD COUNT|1|50|250",
                                             "R000002|CHEST PA|1|0|500"};
    }
    // Every posted unit counts (the cancelled one too), per code and ledger description,
    // named by the library; charge units of the laboratory and radiology books get their letter.
    void perTestByKind()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, rows);
        Sandbox sb;
        salesDay(sb);
        // PutSpecialReport fills transacts3 in temp1.mdb; a day with posted units must report
        // recordsFound.
        const Result<BuildOutcome> r = PutSpecialReport(day(), SaleKind(mode));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r->recordsFound);
        QStringList got;
        db::Connection t1 = scratch("temp1.mdb");
        // Every row is tagged POSTED in refno. The prices column holds the unit count here and is
        // read as an integer.
        for (const db::Row& row : t1.rows("SELECT * FROM transacts3 ORDER BY rowid")) {
            QCOMPARE(row.text("refno"), QStringLiteral("POSTED"));
            got << QStringLiteral("%1|%2|%3|%4|%5").arg(row.text("itemcode"), row.text("itemdesc")).arg(row.integer("prices"))
                       .arg(row.real("discounts")).arg(row.real("amounts"));
        }
        QCOMPARE(got, rows);
        // rendered takes a report number and a formula. The title passed in the formula must show
        // upper-cased in the text, along with the period line.
        const QString text = rendered(23, QStringLiteral("aAqor='") + PerTestTitle(SaleKind(mode)) + QStringLiteral("'"));
        QVERIFY2(text.contains(PerTestTitle(SaleKind(mode)).toUpper()), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("March 14, 2026 to March 14, 2026")));
        QVERIFY(text.contains(QStringLiteral("COMPLETE BLOOD COUNT")));
        // The cash total is 520 + 300 + 150 + 500 + 4000 + 5000 = 10,470.00; both adds 200 + 250 +
        // 500 to reach 11,420.00.
        QVERIFY(text.contains(mode == 1 ? QStringLiteral("10,470.00") : QStringLiteral("11,420.00")));  // the grand total
    }

    void perTestFillerAndEmpty()
    {
        // A day with a single receipt line still gets a filler row coded XXXXXX, which the
        // rendered report hides. A later run that finds nothing empties the table and reports no
        // records.
        Sandbox sb;
        Receipt a;
        a.number = QStringLiteral("0000001");
        a.units = {{"O000003", "MEDICAL CERTIFICATE", 150, 0}};
        addReceipt(sb, a);
        Result<BuildOutcome> r = PutSpecialReport(day(), SaleKind::Cash);
        QVERIFY(r.ok() && r->recordsFound);
        db::Connection t1 = scratch("temp1.mdb");
        // group_concat joins the codes in the order they are read, so the filler row is expected
        // right after the one real row.
        QCOMPARE(t1.value("SELECT group_concat(itemcode) FROM transacts3").toString(), QStringLiteral("O000003,XXXXXX"));
        QVERIFY(!rendered(23, QStringLiteral("aAqor='x'")).contains(QStringLiteral("XXXXXX")));

        // A charge run on a day that has only receipts: it succeeds, finds nothing, and the cash
        // run's rows are gone from transacts3.
        r = PutSpecialReport(day(), SaleKind::Charge);
        QVERIFY(r.ok());
        QVERIFY(!r->recordsFound);
        QCOMPARE(t1.value("SELECT count(*) FROM transacts3").toInt(), 0);
    }

    // The names a report groups or lists by sort as the search folds them, without their
    // accents: Ñ with the N's, Ú with the U's, small letters with capitals; not by their bytes,
    // which put every accented and every small letter after Z.
    void reportsSortNamesAsTheSearchFolds_data()
    {
        // Each row pairs a report number with the text of the line that heads or totals a name's
        // group; the per-test report shows the name alone.
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("line");  // the text of a name's line, %1 the name
        QTest::newRow("sales by referral") << 22 << QStringLiteral("Total of %1:");
        QTest::newRow("per HMO per test") << 30 << QStringLiteral("Total of %1:");
        QTest::newRow("charge sales by company") << 160 << QStringLiteral("Total %1:");
        QTest::newRow("sales per test") << 23 << QStringLiteral("%1");
    }
    void reportsSortNamesAsTheSearchFolds()
    {
        QFETCH(int, report);
        QFETCH(QString, line);
        // This is the order expected after folding: NAVARRO before ÑUÑEZ (A before U once Ñ folds
        // to N), ocampo read as OCAMPO, and ZAMORA before ZÚÑIGA (A before U).
        const QStringList sorted = {QStringLiteral("NAVARRO"), QStringLiteral("\u00D1U\u00D1EZ"), QStringLiteral("ocampo"),
                                    QStringLiteral("ZAMORA"), QStringLiteral("Z\u00DA\u00D1IGA")};
        const QList<int> stored = {3, 1, 4, 0, 2};  // the order they are written in
        Sandbox sb;
        // Each name becomes a company, a library description and a referrer at once, so whichever
        // column a report groups by carries it. For k = 0 the number is 0000001, the company
        // C000100 and the code L000001, with library code 000001.
        for (int k = 0; k < int(stored.size()); ++k) {
            const QString name = sorted[stored[k]];
            const QString number = QStringLiteral("00000%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            const QString company = QStringLiteral("C0001%1").arg(k, 2, 10, QLatin1Char('0'));
            const QString code = QStringLiteral("L0000%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            addCompany(sb, company, name);
            sb.exec(kTarnFile, "INSERT INTO xLabCode (code, description) VALUES (?, ?)", {code.right(6), name});
            Unit unit{code, QStringLiteral("TEST"), 100, 0};
            unit.referrer = name;
            // The company-sales listing reads charge invoices; the other three reports read
            // receipts.
            if (report == 160) {
                Invoice v;
                v.number = number;
                v.company = company;
                v.units = {unit};
                addInvoice(sb, v);
            } else {
                Receipt r;
                r.number = number;
                r.company = company;
                r.units = {unit};
                addReceipt(sb, r);
            }
        }
        // The switch replaces this placeholder; reports 22 and 30 both render from the cash
        // census.
        Result<BuildOutcome> built = BuildOutcome{};
        switch (report) {
        case 160:
            built = PutMorvastRep(day(), ListingMode::ChargeByCompany);
            break;
        case 23:
            built = PutSpecialReport(day(), SaleKind::Cash);
            break;
        default:
            built = PutCensus(day(), true);
            break;
        }
        QVERIFY2(built.ok(), qPrintable(built.error()));
        const QString text = rendered(report, QStringLiteral("aAqor='Bench Clinic0'"));
        // last starts at -1, so a missing name (indexOf gives -1) fails the check just as a name
        // found before the previous one does.
        qsizetype last = -1;
        for (const QString& name : sorted) {
            const qsizetype at = text.indexOf(line.arg(name));
            QVERIFY2(at > last, qPrintable(name + QStringLiteral(" out of order:\n") + text));
            last = at;
        }
    }

    // Cash rows by department in their fixed order, with company, client, referrer and the
    // discount split; a discount without a discount line is a regular discount off the net.
    void censusCash()
    {
        Sandbox sb;
        salesDay(sb);
        const Result<BuildOutcome> r = PutCensus(day(), true);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r->recordsFound);
        const auto rows = censusRows();
        // The asserted order is X-Ray, ECG, z-Others, Laboratory, then the walk-in's row last.
        QCOMPARE(int(rows.size()), 5);
        QCOMPARE(rows[0].departments, QStringLiteral("X-Ray"));
        QCOMPARE(rows[0].physician, QStringLiteral("DR. LIM"));
        QCOMPARE(rows[0].doctors, QStringLiteral("ACME HEALTH"));
        QCOMPARE(rows[0].patients, QStringLiteral("DELA CRUZ, JUAN"));
        QCOMPARE(rows[0].orno, QStringLiteral("OR#0000001"));
        QCOMPARE(rows[1].departments, QStringLiteral("ECG"));
        // procedures holds the code without its kind letter: R000006 is listed as 000006.
        QCOMPARE(rows[1].procedures, QStringLiteral("000006"));
        QCOMPARE(rows[2].departments, QStringLiteral("z-Others"));
        QCOMPARE(rows[3].departments, QStringLiteral("Laboratory"));
        QCOMPARE(rows[3].physician, QStringLiteral("DR. SANTOS"));
        // This receipt has a discount account, so its 60 is a senior discount: 300 - 60 - 0 = 240.
        QCOMPARE(rows[3].price, 300.0);
        QCOMPARE(rows[3].senior, 60.0);
        QCOMPARE(rows[3].nonsenior, 0.0);
        QCOMPARE(rows[3].cl, 240.0);
        QCOMPARE(rows[4].doctors, QStringLiteral("CASH"));
        QCOMPARE(rows[4].patients, QStringLiteral("WALK IN CLIENT"));
        // The walk-in's 20 has no discount line, so it counts as a regular discount: 300 - 0 - 20
        // = 280.
        QCOMPARE(rows[4].senior, 0.0);
        QCOMPARE(rows[4].nonsenior, 20.0);
        QCOMPARE(rows[4].cl, 280.0);

        const QString text = rendered(24, QStringLiteral("aAqor='Bench Clinic0'"));
        QVERIFY2(text.contains(QStringLiteral("Referral Company/Physician: DR. LIM")), qPrintable(text));
        // (NO REFERRAL) is expected for rows without a referrer, and the grand total counts the
        // five census rows.
        QVERIFY(text.contains(QStringLiteral("(NO REFERRAL)")));
        QVERIFY(text.contains(QStringLiteral("Bench Clinic")));
        QVERIFY(text.contains(QStringLiteral("CASH SALES REPORT BY REFERRAL")));
        QVERIFY(text.contains(QStringLiteral("For the Period March 14, 2026 to March 14, 2026")));
        QVERIFY(text.contains(QStringLiteral("GRAND TOTAL: 5 item(s)")));
        // Rebuilding with agents on changes what the laboratory row's physician column holds,
        // checked on the fourth row.
        PutCensus(day({}, true), true).value();
        QCOMPARE(censusRows()[3].physician, QStringLiteral("AGENT X"));
    }

    // Charge rows name the company where the referrer is empty (or everywhere when asked),
    // net the line's discount, and come before the cash rows in a combined run.
    void censusChargeAndCombined()
    {
        Sandbox sb;
        salesDay(sb);
        // Every charge build in this test runs with the global receivable account taken from the
        // sandbox.
        CG().ReceivableAccount = receivable(sb);
        // With false, a row names the company only where the referrer is empty: the X-Ray line has
        // no referrer and shows the company, while the CBC line keeps its doctor.
        Result<BuildOutcome> r = PutCensusCharge(day(), false);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        auto rows = censusRows();
        QCOMPARE(int(rows.size()), 3);
        QCOMPARE(rows[0].departments, QStringLiteral("X-Ray"));
        QCOMPARE(rows[0].physician, QStringLiteral("ACME HEALTH"));
        QCOMPARE(rows[0].doctors, QStringLiteral("CHARGE SALES"));
        QCOMPARE(rows[0].patients, QStringLiteral("SANTOS, ANA"));
        // Charge rows put CH# before the invoice number, where cash rows put OR#.
        QCOMPARE(rows[0].orno, QStringLiteral("CH#0000007"));
        QCOMPARE(rows[1].departments, QStringLiteral("z-Others"));
        QCOMPARE(rows[2].physician, QStringLiteral("DR. TAN"));
        QCOMPARE(rows[2].price, 300.0);
        QCOMPARE(rows[2].cl, 250.0);

        // With true, every charge row names the company, whether or not it has a referrer.
        PutCensusCharge(day(), true).value();
        for (const CensusRow& c : censusRows())
            QCOMPARE(c.physician, QStringLiteral("ACME HEALTH"));

        ReportRequest q;
        q.button = ReportButton::ByReferral;
        q.kind = SaleKind::Both;
        q.ctx = day();
        q.companyName = QStringLiteral("St. Anne's");
        // A by-referral request of both kinds selects report 27 and writes the census, so the rows
        // are read right after. The company name enters the formula with its apostrophe doubled
        // and a 0 appended.
        const Result<ReportPlan> p = BuildReport(q);
        QVERIFY(p.ok());
        QCOMPARE(p->number, 27);
        QCOMPARE(p->formula, QStringLiteral("aAqor='St. Anne''s0'"));
        rows = censusRows();
        // Eight rows are the 3 charge rows followed by the 5 cash rows: the first is CH#0000007
        // and the last is the walk-in's OR#0000002.
        QCOMPARE(int(rows.size()), 8);
        QCOMPARE(rows[0].orno, QStringLiteral("CH#0000007"));
        QCOMPARE(rows[7].orno, QStringLiteral("OR#0000002"));
        for (const CensusRow& c : rows)
            QCOMPARE(c.doctors, QStringLiteral("CASH AND CHARGE"));
        // The combined write leaves the rows of the charge run followed by the cash run.
        const QList<QStringList> combined = censusTable();
        // The cash run, started second, must keep the charge rows; if it cleared the table, the
        // comparison with the eight combined rows would fail.
        PutCensusCharge(day(), false).value();
        PutCensus(day(), false).value();
        QCOMPARE(censusTable(), combined);
        const QString text = rendered(27, p->formula);
        QVERIFY2(text.contains(QStringLiteral("St. Anne's")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("GRAND TOTAL: 8 item(s)")));

        // Reports 31, 30, 22 and 26 render from the same rows; 22 and 26 are only checked for not
        // failing.
        QVERIFY(rendered(31, QStringLiteral("aAqor='St. Anne''s0'")).contains(QStringLiteral("Total of CASH AND CHARGE:")));
        const QString hmo = rendered(30, QStringLiteral("aAqor='Per HMO - Sales Per Test/Procedure'"));
        QVERIFY2(hmo.contains(QStringLiteral("PER HMO - SALES PER TEST/PROCEDURE")), qPrintable(hmo));
        QVERIFY(!rendered(22, p->formula).startsWith(QStringLiteral("REPORT FAILED")));
        QVERIFY(!rendered(26, p->formula).startsWith(QStringLiteral("REPORT FAILED")));
    }

    // Price - Senior - Discount = Net on every row and on the grand total, whatever the run:
    // a charge line discounted without a discount line (every charge invoice) shows its
    // discount as a regular discount, as the per-test reports do.
    void censusColumnsAddUp_data()
    {
        QTest::addColumn<int>("run");  // 0 cash, 1 charge, 2 charge by company, 3 both
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("total");  // price, senior, discount, net of the grand total
        // Cash: 300 + 300 = 600, senior 60 from the receipt that has a discount line, discount 20
        // from the other, net 520.
        QTest::newRow("cash") << 0 << 24 << "600.00 60.00 20.00 520.00";
        // Charge: 850 + 500 + 200 = 1,550; discounts 170 + 30 = 200, all regular because no charge
        // line has a discount line; net 1,350.
        QTest::newRow("charge") << 1 << 22 << "1,550.00 0.00 200.00 1,350.00";
        QTest::newRow("charge by company, referral format") << 2 << 26 << "1,550.00 0.00 200.00 1,350.00";
        // Both kinds sum the two runs: 600 + 1,550, 60 + 0, 20 + 200, 520 + 1,350.
        QTest::newRow("cash and charge") << 3 << 27 << "2,150.00 60.00 220.00 1,870.00";
    }
    void censusColumnsAddUp()
    {
        QFETCH(int, run);
        QFETCH(int, report);
        QFETCH(QString, total);
        Sandbox sb;
        addCompany(sb, QStringLiteral("C000101"), QStringLiteral("ACME HEALTH"));
        Receipt a;
        a.number = QStringLiteral("0000001");
        a.discountAccount = QStringLiteral("4103");
        // The discount account marks this receipt as having a discount line, so its 60 is senior;
        // receipt b's 20 stays a regular discount.
        a.units = {{"L000001", "CBC", 300, 60}};
        addReceipt(sb, a);
        Receipt b;
        b.number = QStringLiteral("0000002");
        b.units = {{"L000001", "CBC", 300, 20}};  // no discount line
        addReceipt(sb, b);
        Invoice v;
        v.number = QStringLiteral("0000007");
        v.units = {{"L000002", "LIPID PROFILE", 850, 170},
                   {"R000002", "CHEST PA", 500, 0, "X-RAY", "5103"},
                   {"O000004", "ROOM USE", 200, 30, "PROC", "5000"}};
        addInvoice(sb, v);
        CG().ReceivableAccount = receivable(sb);
        // Run 2 is the charge census with its flag on; the rendered format and the grand total
        // should match the plain charge run.
        const Result<BuildOutcome> r = run == 0   ? PutCensus(day(), true)
                                       : run == 3 ? PutCensusBoth(day())
                                                  : PutCensusCharge(day(), run == 2);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        double price = 0, senior = 0, nonsenior = 0, cl = 0;
        bool lipid = false;
        for (const CensusRow& c : censusRows()) {
            // The check rounds each column to whole cents first, so float error in the stored
            // reals cannot fail a row whose cents add up.
            QCOMPARE(qRound64(c.price * 100) - qRound64(c.senior * 100) - qRound64(c.nonsenior * 100), qRound64(c.cl * 100));
            price += c.price;
            senior += c.senior;
            nonsenior += c.nonsenior;
            cl += c.cl;
            // LIPID PROFILE appears only in runs that include charges, with 850 - 0 - 170 = 680.
            if (c.procedures == QStringLiteral("000002") && c.departments == QStringLiteral("Laboratory")) {
                lipid = true;
                QCOMPARE(c.price, 850.0);
                QCOMPARE(c.senior, 0.0);
                QCOMPARE(c.nonsenior, 170.0);
                QCOMPARE(c.cl, 680.0);
            }
        }
        QCOMPARE(lipid, run != 0);
        // The sums are formatted in the C locale with two decimals; commas are stripped from both
        // sides before comparing.
        const QStringList sums{QLocale::c().toString(price, 'f', 2), QLocale::c().toString(senior, 'f', 2),
                               QLocale::c().toString(nonsenior, 'f', 2), QLocale::c().toString(cl, 'f', 2)};
        QCOMPARE(sums.join(QLatin1Char(' ')).remove(QLatin1Char(',')), QString(total).remove(QLatin1Char(',')));
        const QString text = rendered(report, QStringLiteral("aAqor='Bench Clinic0'"));
        // The rendered grand total is the text after the last GRAND TOTAL up to the end of its
        // line; once whitespace is collapsed it must end with the four expected figures.
        const QString grand = text.section(QStringLiteral("GRAND TOTAL"), -1).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(grand.simplified().endsWith(total), qPrintable(text));
    }

    void censusClientTexts_data()
    {
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("census");
        QTest::addColumn<QString>("listing");
        // Point-of-sale text, CLINICAL CHARGES of the name followed by a dash and a number, gives
        // the bare name to both the census and the listing.
        QTest::newRow("point of sale") << "CLINICAL CHARGES of SANTOS, ANA - H000002" << "SANTOS, ANA" << "SANTOS, ANA";
        // With OF in capitals the census still takes the name, while the listing keeps the leading
        // words and drops only the dash and number.
        QTest::newRow("capitals") << "CLINICAL CHARGES OF SANTOS, ANA - H000002" << "SANTOS, ANA"
                                  << "CLINICAL CHARGES OF SANTOS, ANA";
        // With other leading words the census keeps the explanation whole, and the listing drops
        // only the trailing dash and number.
        QTest::newRow("other words") << "LABORATORY CHARGES of SANTOS - H000002" << "LABORATORY CHARGES of SANTOS - H000002"
                                     << "LABORATORY CHARGES of SANTOS";
        // Without a trailing number, both take the name after the leading words.
        QTest::newRow("no number") << "CLINICAL CHARGES of SANTOS" << "SANTOS" << "SANTOS";
    }
    void censusClientTexts()
    {
        QFETCH(QString, explanation);
        QFETCH(QString, census);
        QFETCH(QString, listing);
        QCOMPARE(CensusChargeClient(explanation), census);
        QCOMPARE(ListingChargeClient(explanation), listing);
    }

    // A cancel in the middle of a read ends the build cleanly: it says so and keeps the rows
    // written before it (the screen then shows nothing).
    void stopOnCancel_data()
    {
        QTest::addColumn<int>("builder");
        QTest::addColumn<QString>("table");
        QTest::newRow("receipt listing") << 0 << "temp6.mdb:reqrep";
        QTest::newRow("total sales") << 1 << "temp6.mdb:reqrep";
        QTest::newRow("cash census") << 2 << "rep.mdb:census";
        QTest::newRow("cash and charge census") << 3 << "rep.mdb:census";
    }

    void stopOnCancel()
    {
        QFETCH(int, builder);
        QFETCH(QString, table);
        Sandbox sb;
        salesDay(sb);
        CG().ReceivableAccount = receivable(sb);
        RunContext c = day();
        int asked = 0;
        // The first check returns false and every later check true, so each builder writes exactly
        // one row before it stops, as the count below requires.
        c.cancelCheck = [&] { return ++asked > 1; };
        Result<BuildOutcome> r = BuildOutcome{};
        switch (builder) {
        case 0: r = PutMorvastRep(c, ListingMode::Receipts); break;
        case 1: r = PutMorvastRepAll(c, false); break;
        case 2: r = PutCensus(c, true); break;
        default: r = PutCensusBoth(c); break;
        }
        QVERIFY2(r.ok(), qPrintable(r.error()));
        // A cancel is not an error: the result is ok and carries the cancelled flag.
        QVERIFY(r->cancelled);
        const QStringList where = table.split(QLatin1Char(':'));
        // The table column names a scratch file and a table joined by a colon.
        QCOMPARE(scratch(where[0].toLatin1().constData()).value("SELECT count(*) FROM " + where[1]).toInt(), 1);
    }

    void listingTexts_data()
    {
        // amount is what the line already nets; overall is the line's share of the whole-sale
        // discount, negative for a fee.
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("overall");
        QTest::addColumn<QString>("quantityText");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<double>("adjusted");
        // Two units at 1,250 less 100 net 2,400. The quantity text shows the count and the line
        // discount; the price text shows the unit price alone.
        QTest::newRow("two units with a discount") << 2.0 << 1250.0 << 100.0 << 2400.0 << 0.0
                                                  << "2 x P1,250.00 less discount P100.00  -  CBC"
                                                  << "P1,250.00 less discount P100.00  -  CBC" << 2400.0;
        QTest::newRow("plain") << 1.0 << 500.0 << 0.0 << 500.0 << 0.0 << "1 x P500.00  -  CBC" << "P500.00  -  CBC" << 500.0;
        // A negative overall share is a fee: 500 + 100 = 600, shown as add stat fee.
        QTest::newRow("added fee") << 1.0 << 500.0 << 0.0 << 500.0 << -100.0 << "1 x P500.00  -  CBC"
                                   << "P500.00 add stat fee 100.00  -  CBC" << 600.0;
        // the line's discount counts once: Amount already nets it
        QTest::newRow("line and overall discount") << 1.0 << 500.0 << 20.0 << 480.0 << 50.0
                                                   << "1 x P500.00 less discount P20.00  -  CBC"
                                                   << "P500.00 less discount P70.00  -  CBC" << 430.0;
        // three units: their discount and share are above the unit price, and still taken
        QTest::newRow("discounts above the unit price")
            << 3.0 << 100.0 << 60.0 << 240.0 << 72.0 << "3 x P100.00 less discount P60.00  -  CBC"
            << "P100.00 less discount P132.00  -  CBC" << 168.0;
        // A line discount of -50 nets 100 + 50 = 150. The quantity text prints the discount as it
        // is; the price text turns it into a stat fee of 50.
        QTest::newRow("negative line discount") << 1.0 << 100.0 << -50.0 << 150.0 << 0.0
                                                << "1 x P100.00 less discount P-50.00  -  CBC"
                                                << "P100.00 add stat fee 50.00  -  CBC" << 150.0;
    }
    void listingTexts()
    {
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(double, amount);
        QFETCH(double, overall);
        QFETCH(QString, quantityText);
        QFETCH(QString, priceText);
        QFETCH(double, adjusted);
        // Each amount is converted with money::FromDouble. AdjustedAmount is the amount less the
        // overall share, for example 480 - 50 = 430 and 240 - 72 = 168.
        LineFigures f{qty, money::FromDouble(price), money::FromDouble(discount), money::FromDouble(amount),
                      money::FromDouble(overall), QStringLiteral("CBC")};
        QCOMPARE(QuantityText(f), quantityText);
        QCOMPARE(PriceText(f), priceText);
        QCOMPARE(AdjustedAmount(f), money::FromDouble(adjusted));
    }

    // Charge lines of the three books: company and client, quantity text, cancelled lines
    // listed with nothing, the editor when another user entered the line.
    void listingCharges()
    {
        Sandbox sb;
        salesDay(sb);
        CG().ReceivableAccount = receivable(sb);
        // A second invoice from another encoder, with a company id that has no company row and one
        // cancelled line.
        Invoice w;
        w.number = QStringLiteral("0000008");
        w.encoder = QStringLiteral("ANABEL");
        w.company = QStringLiteral("C999999");  // not among the ids
        w.units = {{"L000009", "FBS", 100, 0, "PROC", "5101", 1, true}};
        addInvoice(sb, w);
        // The ledger's encoder becomes a name followed by a dash and a number; the listing is
        // expected to show only bob as the one who entered it, with ANABEL as the editor.
        sb.exec(kLabInv, "UPDATE ledger SET encoder = 'bob - H000002' WHERE refno = '0000008'");

        QVERIFY(PutMorvastRep(day(), ListingMode::ChargeByControlNo).ok());
        auto rows = listRows();
        // Four rows: the three lines of CH0000007 and the cancelled FBS line of CH0000008.
        QCOMPARE(int(rows.size()), 4);
        QCOMPARE(rows[0].controlno, QStringLiteral("CH0000007"));
        QCOMPARE(rows[0].caseno, QStringLiteral("CHARGE"));
        // In the by-control-number listing the company and the client share one field, separated
        // by CR LF.
        QCOMPARE(rows[0].patient, QStringLiteral("ACME HEALTH:\r\nSANTOS, ANA"));
        QCOMPARE(rows[0].procedure, QStringLiteral("1 x P300.00 less discount P50.00  -  CBC"));
        QCOMPARE(rows[0].amount, 250.0);
        QCOMPARE(rows[0].rems, QStringLiteral("cashier"));
        // A company id with no company row gets the placeholder text asserted here.
        QCOMPARE(rows[1].patient, QStringLiteral("UKNOWN COMPANY:\r\nSANTOS, ANA"));
        QCOMPARE(rows[1].amount, 0.0);  // cancelled
        QCOMPARE(rows[1].qty, 0.0);
        // rems names the encoder and then the one who entered the line when they differ; the
        // cashier's own lines show cashier alone.
        QCOMPARE(rows[1].rems, QStringLiteral("ANABEL, bob"));

        // By company, the company goes into caseno and the encoder and editor go into the patient
        // text, which leaves rems empty.
        QVERIFY(PutMorvastRep(day(), ListingMode::ChargeByCompany).ok());
        rows = listRows();
        QCOMPARE(rows[0].caseno, QStringLiteral("ACME HEALTH:"));
        QCOMPARE(rows[0].patient, QStringLiteral("SANTOS, ANA - encoded by cashier"));
        QCOMPARE(rows[1].patient, QStringLiteral("SANTOS, ANA - encoded by bob, edited by ANABEL"));
        QVERIFY(rows[1].rems.isEmpty());

        const QString text = rendered(160, QStringLiteral("aAqor='Recorded Charge Sales (By Company)'"));
        QVERIFY2(text.contains(QStringLiteral("RECORDED CHARGE SALES (BY COMPANY)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Total ACME HEALTH:")));
        QVERIFY(text.contains(QStringLiteral("950.00")));  // 250 + 500 + 200

        // the encoder filter: the whole name, any case
        QVERIFY(PutMorvastRep(day(QStringLiteral("anabel")), ListingMode::ChargeByControlNo).ok());
        // Only invoice 0000008 was entered as ANABEL, and the lower-case filter matches it, giving
        // its single line.
        QCOMPARE(int(listRows().size()), 1);
        // A prefix is not a match: ANA finds nothing, and the build reports no records.
        const Result<BuildOutcome> none = PutMorvastRep(day(QStringLiteral("ANA")), ListingMode::ChargeByControlNo);
        QVERIFY(none.ok());
        QVERIFY(!none->recordsFound);
    }

    // The charge sales by control number: a group for each control number holding its lines of
    // the three books, a subtotal for each, the grand total after them. The other listings keep
    // their groups by kind.
    void listingByControlNumber()
    {
        Sandbox sb;
        salesDay(sb);  // CH0000007: CBC 250.00 (laboratory), CHEST PA 500.00 (radiology), ROOM USE 200.00
        CG().ReceivableAccount = receivable(sb);
        Invoice w;
        w.number = QStringLiteral("0000008");
        // CH0000008 adds 100 + 150 = 250 over two lines, so the grand total is 950 + 250 = 1,200
        // over five lines.
        w.units = {{"L000009", "FBS", 100, 0}, {"O000004", "ROOM USE", 150, 0, "PROC", "5000"}};
        addInvoice(sb, w);
        QVERIFY(PutMorvastRep(day(), ListingMode::ChargeByControlNo).ok());
        const QString text = rendered(16, QStringLiteral("aAqor='Recorded Charge Sales (By Control #)'"));
        QStringList lines;
        // Each line is simplified so the expected texts match whole, with runs of spaces
        // collapsed.
        for (const QString& l : text.split(QLatin1Char('\n')))
            lines << l.simplified();
        // at returns -1 for a missing line and prints the whole text, so the order check below
        // fails along with it.
        const auto at = [&](const QString& line) {
            const qsizetype i = lines.indexOf(line);
            if (i < 0)
                qWarning().noquote() << "missing:" << line << "\n" << text;
            return i;
        };
        const qsizetype head7 = at(QStringLiteral("Control No. CH0000007")), sub7 = at(QStringLiteral("Subtotal CH0000007: 3 950.00"));
        const qsizetype head8 = at(QStringLiteral("Control No. CH0000008")), sub8 = at(QStringLiteral("Subtotal CH0000008: 2 250.00"));
        const qsizetype grand = at(QStringLiteral("GRAND TOTAL: 5 1,200.00"));
        // Each group's header must come before its subtotal, and the grand total last.
        QVERIFY(head7 >= 0 && head7 < sub7 && sub7 < head8 && head8 < sub8 && sub8 < grand);
        // Between a group's header and its subtotal there are exactly its own lines, each showing
        // its control number.
        QCOMPARE(lines.mid(head7 + 1, sub7 - head7 - 1).filter(QStringLiteral(" CH0000007 ")).size(), 3);
        QCOMPARE(lines.mid(head8 + 1, sub8 - head8 - 1).filter(QStringLiteral(" CH0000008 ")).size(), 2);
        QVERIFY(!text.contains(QStringLiteral("Total CHARGE")));

        // The total-sales listing of the same day has no control-number groups and no subtotals.
        QVERIFY(PutMorvastRepAll(day(), false).ok());
        const QString total = rendered(16, QStringLiteral("aAqor='Cash/Charge Sales (Total Sales)'"));
        QVERIFY2(total.contains(QStringLiteral("Total CASH/CHARGE SALES")), qPrintable(total));
        QVERIFY(!total.contains(QStringLiteral("Subtotal")));
        QVERIFY(!total.contains(QStringLiteral("Control No. CH")));
    }

    // A listing read in parts on several threads writes exactly the rows of one read, in
    // order: the lines of a document split between parts share its overall discount as one
    // read shares it, and the lines of another day inside a part's span of the ledger stay out.
    void listingSplitReadGivesOneReadsRows_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("partRows");
        // A part of one row splits every document across parts; eight threads over five-row parts
        // leave some threads idle.
        QTest::newRow("a line a part") << 3 << 1;
        QTest::newRow("documents across parts") << 2 << 3;
        QTest::newRow("one thread, many parts") << 1 << 2;
        QTest::newRow("more threads than parts") << 8 << 5;
    }
    void listingSplitReadGivesOneReadsRows()
    {
        QFETCH(int, threads);
        QFETCH(int, partRows);
        Sandbox sb;
        salesDay(sb);
        CG().ReceivableAccount = receivable(sb);
        Receipt shared;
        // An overall discount of 100 spread over five lines, one worth 0.01 and one cancelled;
        // their shares must come out the same however the ledger is split.
        shared.number = QStringLiteral("0000003");
        shared.date = QStringLiteral("2026-03-14 10:00:00");
        shared.overdisc = 100;
        shared.units = {{"L000001", "CBC", 200, 0}, {"L000002", "FBS", 100, 0}, {"R000003", "CHEST PA", 300, 20},
                        {"O000004", "ROOM USE", 0.01, 0, "PROC", "5000"}, {"L000005", "LIPID PROFILE", 650, 0, "PROC", "5101", 1, true}};
        addReceipt(sb, shared);
        for (const char* date : {"2026-03-13 17:00:00", "2026-03-15 08:00:00"}) {  // in the ledger between the day's lines
            Receipt otherDay;
            // date[9] is the last digit of the day: the 13th gets 0000004 and the 15th 0000006,
            // and both lie outside the run's day.
            otherDay.number = QString::fromLatin1(date[9] == '3' ? "0000004" : "0000006");
            otherDay.date = QString::fromLatin1(date);
            otherDay.overdisc = 10;
            otherDay.units = {{"L000001", "CBC", 300, 0}, {"L000002", "FBS", 100, 0}};
            addReceipt(sb, otherDay);
        }
        Receipt fee;
        fee.number = QStringLiteral("0000005");
        fee.date = QStringLiteral("2026-03-14 16:00:00");
        // The fee is spread over three lines, including an account payment.
        fee.overdisc = -33.33;  // a stat fee over three lines
        fee.units = {{"L000001", "CBC", 300, 0}, {"L000002", "FBS", 100, 0}, {"O000009", "A/R OF ACME HEALTH", 1000, 0}};
        addReceipt(sb, fee);
        Invoice w;
        w.number = QStringLiteral("0000008");
        w.overdisc = 40;  // shared over its lines of the three charge ledgers
        w.units = {{"L000009", "FBS", 100, 0}, {"R000002", "CHEST PA", 500, 0, "X-RAY", "5103"}, {"O000004", "ROOM USE", 150, 0, "PROC", "5000"},
                   {"L000001", "CBC", 300, 10, "PROC", "5101", 1, true}};
        addInvoice(sb, w);

        using Build = std::function<Result<BuildOutcome>(const RunContext&)>;
        const std::vector<std::pair<const char*, Build>> builders = {
            {"total sales", [](const RunContext& c) { return PutMorvastRepAll(c, false); }},
            {"cancelled only", [](const RunContext& c) { return PutMorvastRepAll(c, true); }},
            {"receipts", [](const RunContext& c) { return PutMorvastRep(c, ListingMode::Receipts); }},
            {"charges by control number", [](const RunContext& c) { return PutMorvastRep(c, ListingMode::ChargeByControlNo); }},
            {"charges by company", [](const RunContext& c) { return PutMorvastRep(c, ListingMode::ChargeByCompany); }},
        };
        for (const auto& [name, build] : builders) {
            // The reference read: one thread with parts larger than the ledger, so a single part
            // holds every row.
            RunContext one = day();
            one.readThreads = 1;
            one.partRows = 1000000;
            const Result<BuildOutcome> r1 = build(one);
            QVERIFY2(r1.ok(), qPrintable(r1.error()));
            const QList<QStringList> single = scratchTable("temp6.mdb", "reqrep");
            QVERIFY2(!single.isEmpty(), name);
            RunContext split = day();
            split.readThreads = threads;
            split.partRows = partRows;
            const Result<BuildOutcome> r2 = build(split);
            QVERIFY2(r2.ok(), qPrintable(r2.error()));
            QCOMPARE(r2->recordsFound, r1->recordsFound);
            const QList<QStringList> parts = scratchTable("temp6.mdb", "reqrep");
            // On a mismatch both tables are printed before the check fails, to show where the rows
            // differ.
            if (parts != single)
                qWarning().noquote() << name << "\\none read:" << single << "\\nin parts:" << parts;
            QVERIFY2(parts == single, name);
        }
    }

    // Receipt lines: the overall discount shared across the document's lines to the cent, so
    // the listed amounts add up to what was paid; payments of accounts; cancelled only.
    void listingReceiptsAndCancelled()
    {
        Sandbox sb;
        Receipt a;
        a.number = QStringLiteral("0000001");
        a.overdisc = 100;
        a.units = {{"L000001", "CBC", 200, 0}, {"L000002", "FBS", 100, 0}, {"R000003", "CHEST PA", 300, 20}};
        addReceipt(sb, a);  // paid 200 + 100 + 280 - 100 = 480
        Receipt b;
        b.number = QStringLiteral("0000002");
        b.payor = QStringLiteral("ACME HEALTH");
        b.units = {{"O000009", "A/R OF ACME HEALTH", 1000, 0}, {"O000003", "MEDICAL CERTIFICATE", 150, 0, "PROC", "5000", 1, true}};
        addReceipt(sb, b);

        QVERIFY(PutMorvastRep(day(), ListingMode::Receipts).ok());
        auto rows = listRows();
        QCOMPARE(int(rows.size()), 5);
        double paid = 0;
        // The first three rows are receipt a's lines, and their listed amounts add up to what was
        // paid.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(rows[i].caseno, QStringLiteral("CASH SALES"));
            QCOMPARE(rows[i].patient, QStringLiteral("DELA CRUZ, JUAN"));
            paid += rows[i].amount;
        }
        // Shares go by net: the nets are 200, 100 and 280, summing to 580, and 100 x 200 / 580 =
        // 34.48 for the first line. The three amounts sum to 580 - 100 = 480.
        QCOMPARE(paid, 480.0);
        QCOMPARE(rows[0].amount, 165.52);  // less 34.48, its part of the 100.00
        // An account payment lists under PAYMENTS with the payor as client; the cancelled
        // certificate lists at 0.
        QCOMPARE(rows[3].caseno, QStringLiteral("PAYMENTS"));
        QCOMPARE(rows[3].patient, QStringLiteral("ACME HEALTH"));
        QCOMPARE(rows[4].amount, 0.0);

        // The cancelled-only listing holds the one cancelled line, at its full amount and
        // quantity.
        QVERIFY(PutMorvastRepAll(day(), true).ok());
        rows = listRows();
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].procedure, QStringLiteral("P150.00  -  MEDICAL CERTIFICATE"));
        QCOMPARE(rows[0].amount, 150.0);
        QCOMPARE(rows[0].qty, 1.0);
        QCOMPARE(rows[0].caseno, QStringLiteral("CASH/CHARGE SALES"));

        QVERIFY(PutMorvastRepAll(day(), false).ok());
        // Total sales lists all five rows again: the three receipt lines, the payment and the
        // cancelled line at 0.
        QCOMPARE(int(listRows().size()), 5);
        const QString text = rendered(16, QStringLiteral("aAqor='Cash/Charge Sales (Total Sales)'"));
        QVERIFY2(text.contains(QStringLiteral("CASH/CHARGE SALES (TOTAL SALES)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1,480.00")));  // 480 + 1,000
    }

    // Total sales, the cancelled-only listing and the receipts listing add up to the books to
    // the cent, document by document: a line lists its net less its share of its document's
    // whole-sale discount, shared over the document's lines by their nets, whatever the share
    // is against the line's unit price. An invoice's discount is the one its books hold, shared
    // over its lines of the three charge ledgers: the charge posting writes it on the
    // other-charge lines only, and a sale of laboratory items alone has no line that holds it.
    void listingTotalSalesAddsUpToTheBooks()
    {
        Sandbox sb;
        Invoice a;  // a 125.00 other-charge line under a 168.75 discount
        a.number = QStringLiteral("0000011");
        // 168.75 over nets of 2,000 + 1,250 + 125 = 3,375 is 5%: ROOM USE loses 6.25 and lists
        // 118.75, CHEST PA loses 62.50 and lists 1,187.50.
        a.overdisc = 168.75;
        a.units = {{"L000001", "CBC", 2000, 0},
                   {"R000002", "CHEST PA", 1250, 0, "X-RAY", "5103"},
                   {"O000004", "ROOM USE", 125, 0, "PROC", "5000"}};
        addInvoice(sb, a);
        Invoice b;  // laboratory items alone, shares of odd cents
        b.number = QStringLiteral("0000012");
        b.overdisc = 33.33;
        b.discountAccount = QStringLiteral("4103");
        b.units = {{"L000001", "CBC", 100, 0}, {"L000002", "FBS", 100.01, 0}, {"L000003", "LIPID PROFILE", 99.99, 10}};
        addInvoice(sb, b);
        Invoice c;  // a whole-sale surcharge
        c.number = QStringLiteral("0000013");
        // A negative overdisc is a surcharge: 50 spread over 300 and 200 puts 20 on ROOM USE as a
        // stat fee.
        c.overdisc = -50;
        c.units = {{"L000001", "CBC", 300, 0}, {"O000004", "ROOM USE", 200, 0, "PROC", "5000"}};
        addInvoice(sb, c);
        Receipt d;  // three units of an other charge whose discounts pass their unit price
        d.number = QStringLiteral("0000021");
        d.overdisc = 102;
        d.discountAccount = QStringLiteral("4102");
        // Three consultations at 100 less 60 net 240, and CBC adds 100, for nets of 340. 102 gives
        // 72 to the consultation, which lists 168, with the discount shown as 60 + 72 = 132.
        d.units = {{"O000005", "CONSULTATION", 100, 60, "PROC", "5000", 3}, {"L000001", "CBC", 100, 0}};
        addReceipt(sb, d);
        Receipt e;
        e.number = QStringLiteral("0000022");
        // One cent over three equal lines: the listed amounts must still add up to the booked
        // total.
        e.overdisc = 0.01;
        e.discountAccount = QStringLiteral("4103");
        e.units = {{"L000001", "CBC", 100, 0}, {"L000002", "FBS", 100, 0}, {"L000003", "LIPID PROFILE", 100, 0}};
        addReceipt(sb, e);

        // The receipts listing first, while every line is live; then the same lines, all
        // cancelled, in the cancelled-only listing, each listed with what it came to.
        enum class Listing { Receipts, TotalSales, CancelledOnly };
        // The receipts listing runs first, while every line is still live; the cancelled-only pass
        // comes last.
        for (const Listing listing : {Listing::Receipts, Listing::TotalSales, Listing::CancelledOnly}) {
            if (listing == Listing::CancelledOnly) {
                // Every line in the three ledgers is marked cancelled, so the cancelled-only
                // listing must reproduce the same per-document totals.
                for (const QString& file : {kLabInv, kRadInv, kCashierLedger})
                    sb.exec(file, "UPDATE ledger SET cancelled = 1");
            }
            QVERIFY(listing == Listing::Receipts ? PutMorvastRep(day(), ListingMode::Receipts).ok()
                                                 : PutMorvastRepAll(day(), listing == Listing::CancelledOnly).ok());
            QMap<QString, qint64> listed;
            for (const ListRow& r : listRows())
                listed[r.controlno] += std::llround(r.amount * 100);
            QMap<QString, qint64> books;
            db::Connection book = db::Connection::open(G().BookDb, true);
            // The books side sums debits in cents per refno, on the sandbox's receivable account
            // and the three other account codes listed.
            for (const db::Row& r : book.rows(QStringLiteral("SELECT refno, CAST(ROUND(SUM(debit) * 100) AS INTEGER) FROM ledger "
                                                             "WHERE fscode IN (?, '1101', '1102', '1103') GROUP BY refno"),
                                              {receivable(sb)})) {
                const QString refno = r.at(0).toString();
                // For the receipts listing only OR refnos count. An AR refno maps to the CH
                // control number and any other to OR, keeping the last seven characters.
                if (listing != Listing::Receipts || refno.startsWith(QStringLiteral("OR")))
                    books[(refno.startsWith(QStringLiteral("AR")) ? QStringLiteral("CH") : QStringLiteral("OR")) + refno.right(7)] =
                        r.at(1).toLongLong();
            }
            QCOMPARE(listed, books);
        }

        // These rows come from the last pass, the cancelled-only listing, where each line is
        // listed with what it came to.
        const auto rows = listRows();
        const auto row = [&](const QString& controlno, const QString& desc) {
            for (const ListRow& r : rows)
                if (r.controlno == controlno && r.procedure.endsWith(desc))
                    return r;
            return ListRow{};
        };
        QCOMPARE(row("CH0000011", "ROOM USE").procedure, QStringLiteral("P125.00 less discount P6.25  -  ROOM USE"));
        QCOMPARE(row("CH0000011", "ROOM USE").amount, 118.75);
        QCOMPARE(row("CH0000011", "CHEST PA").amount, 1187.5);
        QCOMPARE(row("CH0000012", "FBS").amount, 88.51);
        QCOMPARE(row("CH0000013", "ROOM USE").procedure, QStringLiteral("P200.00 add stat fee 20.00  -  ROOM USE"));
        QCOMPARE(row("OR0000021", "CONSULTATION").procedure, QStringLiteral("P100.00 less discount P132.00  -  CONSULTATION"));
        QCOMPARE(row("OR0000021", "CONSULTATION").amount, 168.0);
    }
};

// Runs every private slot; a slot that has a _data twin runs once per data row.
QTEST_MAIN(TestReportsSales)
#include "test_reports_sales.moc"
