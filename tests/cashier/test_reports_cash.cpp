// The cash reports: the cash collection report (its bands, the receipt number range, the
// encoder filter) and the cash on hand ledger (forwarded balances equal to the vault cash,
// petty cash, the empty-ledger message), each down to the rendered text.
#include "reports_fixture.h"

#include "cashier/core/booklookups.h"
#include "cashier/core/cashcollection.h"
#include "cashier/core/cashledger.h"
#include "cashier/core/dispatch.h"
#include "platform/settings.h"

#include <QFile>
#include <QElapsedTimer>
#include <QtTest>
#include <optional>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::test::reports;
using namespace tarn::cashier;
using namespace tarn::cashier::reports;

namespace {

// Builds the run context for one report run from the first to the last date. An empty encoder
// leaves the filter off, which the "all" row of the encoder test relies on.
RunContext range(QDate from, QDate to, const QString& encoder = {})
{
    RunContext c;
    c.start = from;
    c.end = to;
    c.encoder = encoder;
    return c;
}

// The day every receipt of collectionDay is dated on. The split-read test adds receipts on days
// around it but never on it.
const QDate kDay(2026, 3, 14);

// Four receipts of one day: cash with a senior discount, card, a post-dated check by
// another encoder, a check dated on the day; one cancelled receipt and one without a
// payment line. Numbered out of date order.
void collectionDay(const Sandbox& sb)
{
    // Receipt a nets 800 less the 60 senior discount on its CBC line, giving 740. With no payment
    // account set it lands under Cash. Its encoder is never set, so only the unfiltered run counts
    // it.
    Receipt a;
    a.number = QStringLiteral("0000005");
    a.date = QStringLiteral("2026-03-14 08:00:00");
    a.discountAccount = QStringLiteral("4103");
    a.units = {{QStringLiteral("L000001"), QStringLiteral("CBC"), 300, 60, QStringLiteral("PROC"), QStringLiteral("5101")},
               {QStringLiteral("R000002"), QStringLiteral("CHEST PA"), 500, 0, QStringLiteral("X-RAY"), QStringLiteral("5103")}};
    addReceipt(sb, a);  // 740.00 cash

    // b carries both a card and a check number on account 1102. The expected rows put its 150
    // under Credit Card and under no check band.
    Receipt b;
    b.number = QStringLiteral("0000006");
    b.date = QStringLiteral("2026-03-14 09:00:00");
    b.encoder = QStringLiteral("ANA");
    b.payAccount = QStringLiteral("1102");
    b.creditno = QStringLiteral("4111-1111");
    b.checkno = QStringLiteral("99");  // the card number wins
    b.units = {{QStringLiteral("O000003"), QStringLiteral("MEDICAL CERTIFICATE"), 150, 0, QStringLiteral("PROC"), QStringLiteral("5000")}};
    addReceipt(sb, b);  // 150.00 card

    // c is numbered lowest but dated third. Its check date, March 20, falls after the day, so its
    // 1000 less 100 lands under the post-dated check band. Its discount account 4102 feeds SALES
    // DISCOUNT.
    Receipt c;
    c.number = QStringLiteral("0000003");
    c.date = QStringLiteral("2026-03-14 10:00:00");
    c.encoder = QStringLiteral("ANABEL");
    c.payAccount = QStringLiteral("1103");
    c.checkno = QStringLiteral("123456");
    c.checkdate = QStringLiteral("March 20, 2026");
    c.units = {{QStringLiteral("L000004"), QStringLiteral("PACKAGE A"), 1000, 100, QStringLiteral("PROC"), QStringLiteral("5100")}};
    c.discountAccount = QStringLiteral("4102");
    addReceipt(sb, c);  // 900.00 post-dated check

    // d's check is dated on the day itself, in a different date format from c's. Its encoder is
    // lower-case ana, so the "Ana" filter row sums b and d to 150 + 300 = 450.
    Receipt d;
    d.number = QStringLiteral("0000004");
    d.date = QStringLiteral("2026-03-14 11:00:00");
    d.encoder = QStringLiteral("ana");
    d.payAccount = QStringLiteral("1102");
    d.checkno = QStringLiteral("654321");
    d.checkdate = QStringLiteral("03/14/2026");
    d.units = {{QStringLiteral("L000001"), QStringLiteral("CBC"), 300, 0, QStringLiteral("PROC"), QStringLiteral("5101")}};
    addReceipt(sb, d);  // 300.00 on-date check

    // Its explanation starts with CANCELLED, so its priced unit stays out of every total: 740 +
    // 150 + 900 + 300 = 2090 has no share of it.
    Receipt cancelled;
    cancelled.number = QStringLiteral("0000007");
    cancelled.date = QStringLiteral("2026-03-14 12:00:00");
    cancelled.explanation = QStringLiteral("CANCELLED - CASH PAYMENT");
    cancelled.units = {{QStringLiteral("L000001"), QStringLiteral("CBC"), 300, 0}};
    addReceipt(sb, cancelled);

    // Not cancelled although the word comes later; it has no payment line (a free sale).
    Receipt unpaid;
    // Dated last in the day, so its number 0000008 closes the receipt number range although it
    // adds nothing to any sum.
    unpaid.number = QStringLiteral("0000008");
    unpaid.date = QStringLiteral("2026-03-14 13:00:00");
    unpaid.explanation = QStringLiteral("CASH PAYMENT (CANCELLED LATER?)");
    addReceipt(sb, unpaid);
}

// One row of the dcpr table. num is the band (1 total, 2 receipts, 3 accounts, 4 cash breakdown,
// as the expected rows show) and orders is the place inside that band.
struct DcprRow {
    int num;
    QString head1, head2;
    double amount;
    int orders;
    bool operator==(const DcprRow& o) const
    {
        // qFuzzyCompare cannot compare a value against zero, so both sides are shifted by 1. This
        // lets the many 0 amounts of heading and blank rows compare equal.
        return num == o.num && head1 == o.head1 && head2 == o.head2 && qFuzzyCompare(1 + amount, 1 + o.amount) && orders == o.orders;
    }
};

std::vector<DcprRow> dcprRows(const Sandbox& sb)
{
    // The sandbox is not read. The rows come from the scratch file temp3.mdb in the dummy
    // directory, which PutDCPR writes.
    Q_UNUSED(sb);
    std::vector<DcprRow> out;
    db::Connection c = db::Connection::open(os::DummyDir() + QStringLiteral("temp3.mdb"));
    // Several rows share a band and order, such as the blank row and OTHER INCOME in band 3 (both
    // order 2), so rowid keeps them in write order.
    for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM dcpr ORDER BY num, orders, rowid")))
        out.push_back({int(r.integer("num")), r.text("head1"), r.text("head2"), r.real("amount"), int(r.integer("orders"))});
    return out;
}

}  // namespace

class TestReportsCash : public QObject {
    Q_OBJECT
private slots:
    // Traces one day end to end: first the rows PutDCPR writes, then the text of the rendered
    // report.
    void collectionBandsOfADay()
    {
        Sandbox sb;
        collectionDay(sb);
        const Result<BuildOutcome> r = PutDCPR(range(kDay, kDay));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r->recordsFound);
        // Laboratory 600 is the CBC of a and d at 300 each. Discounts are negative, so the account
        // lines sum to 150 + 600 + 500 + 1000 - 100 - 60 = 2090, matching the cash breakdown 740 +
        // 150 + 300 + 900.
        const std::vector<DcprRow> expected = {
            {1, "Total Cash/COCI Collection", "", 2090, 1},
            {1, "", "", 0, 2},
            {2, "Receipts During the Day:", "", 0, 1},
            {2, "", "", 0, 2},
            {2, "", "Receipts/Slips Issued:", 0, 3},
            // the first and last receipt in date order, the smaller first
            {2, "", "OR No. From 0000005 to 0000008", 2090, 4},
            {2, "", "", 0, 7},
            {3, "ACCOUNTED AS FOLLOWS:", "", 0, 1},
            {3, "", "", 0, 2},
            {3, "", "OTHER INCOME", 150, 2},
            {3, "", "LABORATORY INCOME", 600, 3},
            {3, "", "RADIOLOGY INCOME", 500, 4},
            {3, "", "PACKAGE INCOME", 1000, 5},
            {3, "", "  Less:", 0, 5},
            {3, "", "     SALES DISCOUNT", -100, 7},
            {3, "", "     SENIOR CITIZEN DISCOUNT", -60, 8},
            {4, "CASH BREAKDOWN:", "", 0, 1},
            {4, "", "", 0, 2},
            {4, "", "Cash", 740, 3},
            {4, "", "Credit Card (COCI-On Date)", 150, 4},
            {4, "", "Check (COCI-On Date)", 300, 5},
            {4, "", "Check (COCI-Post Dated)", 900, 6},
            {4, "", "Encashment", 0, 7},
        };
        const auto rows = dcprRows(sb);
        // Sizes are compared first so the loop below cannot index past the end of expected.
        QCOMPARE(int(rows.size()), int(expected.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            QVERIFY2(rows[i] == expected[i], qPrintable(QStringLiteral("row %1: %2 %3").arg(i).arg(rows[i].head2).arg(rows[i].amount)));

        // Report 2 is rendered with the text DcprFormulaValue gives. For a single day that text
        // carries the "Date:" heading; the range test checks the "Date Range:" form.
        const QString text = rendered(2, QStringLiteral("aAqor='") + DcprFormulaValue(kDay, kDay) + QStringLiteral("'"));
        QVERIFY2(text.contains(QStringLiteral("Date: March 14, 2026")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Total Cash/COCI Collection")));
        QVERIFY(text.contains(QStringLiteral("2,090.00")));
        QVERIFY(text.contains(QStringLiteral("OR No. From 0000005 to 0000008")));
        QVERIFY(text.contains(QStringLiteral("SENIOR CITIZEN DISCOUNT")));
        // PACKAGE INCOME and Less: both have order 5 in band 3, so only rowid sets their order.
        // These checks hold that order in the printed text too.
        QVERIFY(text.indexOf(QStringLiteral("PACKAGE INCOME")) < text.indexOf(QStringLiteral("Less:")));
        QVERIFY(text.indexOf(QStringLiteral("Less:")) < text.indexOf(QStringLiteral("SALES DISCOUNT")));
    }

    // The encoder filter takes the whole name, letter case ignored; never a longer name.
    void collectionEncoderFilter_data()
    {
        // Each row gives the filter, the expected band 1 total and the caption the receipts row
        // then carries. "AN" shows the match is on the whole name, since every named encoder of
        // the day starts with it.
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all") << QString() << 2090.0 << QStringLiteral("Receipts/Slips Issued:");
        QTest::newRow("ana, any case") << QStringLiteral("Ana") << 450.0 << QStringLiteral("Receipts/Slips Encoded by: Ana");
        QTest::newRow("anabel alone") << QStringLiteral("ANABEL") << 900.0 << QStringLiteral("Receipts/Slips Encoded by: ANABEL");
        QTest::newRow("a prefix matches nobody") << QStringLiteral("AN") << 0.0 << QStringLiteral("Receipts/Slips Encoded by: AN");
    }
    void collectionEncoderFilter()
    {
        QFETCH(QString, encoder);
        QFETCH(double, total);
        QFETCH(QString, caption);
        Sandbox sb;
        collectionDay(sb);
        const Result<BuildOutcome> r = PutDCPR(range(kDay, kDay, encoder));
        QVERIFY(r.ok());
        // An encoder with no receipts still builds rows, with recordsFound false and a zero total.
        QCOMPARE(r->recordsFound, total != 0);
        const auto rows = dcprRows(sb);
        // rows[0] is the band 1 total row, and rows[4] is the caption row under the receipts
        // heading.
        QCOMPARE(rows[0].amount, total);
        QCOMPARE(rows[4].head2, caption);
    }

    void collectionRangeHeadingAndEmptyRange()
    {
        Sandbox sb;
        collectionDay(sb);
        const Result<BuildOutcome> r = PutDCPR(range(QDate(2026, 3, 1), kDay));
        QVERIFY(r.ok());
        // A range longer than one day turns "Receipts During the Day:" into a From/To heading with
        // MM/dd/yyyy dates.
        QCOMPARE(dcprRows(sb)[2].head1, QStringLiteral("Receipts From 03/01/2026 to 03/14/2026:"));
        QCOMPARE(DcprFormulaValue(QDate(2026, 3, 1), kDay), QStringLiteral("Date Range: March 1, 2026 to March 14, 2026"));

        // The 15th has no receipts. The run still succeeds and reports nothing found, and it
        // rewrites the total row as 0 over the earlier run's 2090.
        const Result<BuildOutcome> none = PutDCPR(range(QDate(2026, 3, 15), QDate(2026, 3, 15)));
        QVERIFY(none.ok());
        QVERIFY(!none->recordsFound);
        QCOMPARE(dcprRows(sb)[0].amount, 0.0);
    }

    // The collection of several days read in parts of a few days on several threads writes the
    // rows of one read: the same sums, the same receipt number range (first and last in the
    // books' order, across the parts), the account lines in the same order.
    void collectionSplitReadGivesOneReadsRows_data()
    {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("partRows");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("a day a part") << 3 << 1 << QString();
        QTest::newRow("two days a part") << 2 << 5 << QString();
        QTest::newRow("one thread, a day a part") << 1 << 1 << QString();
        QTest::newRow("one encoder") << 4 << 1 << QStringLiteral("ana");
    }
    void collectionSplitReadGivesOneReadsRows()
    {
        QFETCH(int, threads);
        QFETCH(int, partRows);
        QFETCH(QString, encoder);
        Sandbox sb;
        collectionDay(sb);
        // Numbers 0000011 to 0000018 go to two receipts a day, on three days before kDay and one
        // after. The first of each day is ANA's cash; the second is a cashier's check on 1103.
        int n = 10;
        for (const QDate& d : {kDay.addDays(-3), kDay.addDays(-2), kDay.addDays(-1), kDay.addDays(1)}) {
            for (int i = 0; i < 2; ++i) {
                Receipt r;
                r.number = QStringLiteral("%1").arg(++n, 7, 10, QLatin1Char('0'));
                r.date = d.toString(Qt::ISODate) + (i == 0 ? QStringLiteral(" 08:30:00") : QStringLiteral(" 15:45:00"));
                r.encoder = i == 0 ? QStringLiteral("ANA") : QStringLiteral("cashier");
                r.discountAccount = QStringLiteral("4103");
                if (i == 1) {
                    r.payAccount = QStringLiteral("1103");
                    r.checkno = QStringLiteral("77%1").arg(n);
                    // n % 3 - 1 shifts the check date by -1, 0 or +1 day. n = 12 gives the day
                    // before, 14 the day after, 16 the same day and 18 the day before, so both
                    // check bands and earlier dates are fed.
                    r.checkdate = d.addDays(n % 3 - 1).toString(QStringLiteral("MMMM d, yyyy"));
                }
                // Price 300 + n less discount n keeps every CBC line at 300 net, so each receipt
                // is 800 whatever n is, while the senior discount lines still differ.
                r.units = {{QStringLiteral("L000001"), QStringLiteral("CBC"), 300.0 + n, double(n), QStringLiteral("PROC"), QStringLiteral("5101")},
                           {QStringLiteral("R000002"), QStringLiteral("CHEST PA"), 500, 0, QStringLiteral("X-RAY"), QStringLiteral("5103")}};
                addReceipt(sb, r);
            }
        }
        // Reads dcpr and dcprtemp in write order, with the table name first in each list, so one
        // comparison covers every column of both tables.
        const auto rows = [] {
            QList<QStringList> out;
            db::Connection c = db::Connection::open(os::DummyDir() + QStringLiteral("temp3.mdb"));
            for (const char* table : {"dcpr", "dcprtemp"})
                for (const db::Row& r : c.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
                    QStringList values{QLatin1String(table)};
                    for (int i = 0; i < r.count(); ++i)
                        values << r.at(i).toString();
                    out << values;
                }
            return out;
        };
        // The baseline reads on one thread with a part size far above the row count.
        RunContext one = range(kDay.addDays(-3), kDay.addDays(1), encoder);
        one.readThreads = 1;
        one.partRows = 1000000;
        const Result<BuildOutcome> r1 = PutDCPR(one);
        QVERIFY2(r1.ok(), qPrintable(r1.error()));
        const QList<QStringList> single = rows();
        RunContext split = range(kDay.addDays(-3), kDay.addDays(1), encoder);
        split.readThreads = threads;
        split.partRows = partRows;
        const Result<BuildOutcome> r2 = PutDCPR(split);
        QVERIFY2(r2.ok(), qPrintable(r2.error()));
        QCOMPARE(r2->recordsFound, r1->recordsFound);
        // Equal lists mean the split read wrote the same rows, in the same order, to both tables.
        QCOMPARE(rows(), single);
    }

    void collectionStopsOnCancel()
    {
        Sandbox sb;
        collectionDay(sb);
        RunContext c = range(kDay, kDay);
        int asked = 0;
        // The first call lets the run go on and every later call asks it to stop. The expected 740
        // is receipt a's cash alone.
        c.cancelCheck = [&] { return ++asked > 1; };
        const Result<BuildOutcome> r = PutDCPR(c);
        QVERIFY(r.ok());
        QVERIFY(r->cancelled);
        QCOMPARE(dcprRows(sb)[0].amount, 740.0);  // only the first receipt was counted
    }

    // A scratch file found damaged (a power cut while it was written) fails that one run with
    // its reason and is made anew, so the next run works.
    void damagedScratchFileIsMadeAnew()
    {
        Sandbox sb;
        collectionDay(sb);
        {
            // 8192 'x' bytes leave no valid database in the scratch file. The inner scope closes
            // the file so the bytes are on disk before the run.
            QFile f(os::DummyDir() + QStringLiteral("temp3.mdb"));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'x'));
        }
        const Result<BuildOutcome> broken = PutDCPR(range(kDay, kDay));
        // The damaged file fails this run only. The next run must rebuild the file and give the
        // full 2090.
        QVERIFY(!broken.ok());
        const Result<BuildOutcome> again = PutDCPR(range(kDay, kDay));
        QVERIFY2(again.ok(), qPrintable(again.error()));
        QCOMPARE(dcprRows(sb)[0].amount, 2090.0);
    }

    // The main screen reads the vault cash each time it comes back: while another workstation
    // writes the book out, the figure is said to be unreadable after a moment, not after the
    // whole lock wait with the screen still; free again, it reads.
    void vaultCashWaitsAMomentForTheBook()
    {
        Sandbox sb;
        // One posted 1101 line of 1000 is the whole vault cash, read back as P1,000.00 once the
        // lock is released.
        addLedger(sb, QStringLiteral("OR0000002"), QStringLiteral("2026-02-01"), QStringLiteral("1101"), 1000, 0);
        const ShortWait lockWait(4000);
        // Held in std::optional so reset() can close this connection, and with it the exclusive
        // transaction, partway through the test.
        std::optional<db::Connection> other(sb.open(kBook));
        // BEGIN EXCLUSIVE on a second connection keeps every other connection from reading the
        // book until it closes.
        other->exec(QStringLiteral("BEGIN EXCLUSIVE"));
        QElapsedTimer took;
        took.start();
        const Result<QString> held = cashier::ReadVaultCashText();
        QVERIFY(!held.ok());
        // The 2000 ms bound is half the 4000 handed to ShortWait, so a read that sat out that
        // whole wait fails here.
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(held.error().contains(QStringLiteral("book.mdb could not be read")), qPrintable(held.error()));
        other.reset();
        const Result<QString> free = cashier::ReadVaultCashText();
        QVERIFY2(free.ok(), qPrintable(free.error()));
        QCOMPARE(free.value(), QStringLiteral("P1,000.00"));
    }

    // The forwarded cash on hand and petty cash fund equal the vault cash of the day before;
    // card and check lines show as 1101; income lines do not show.
    void ledgerForwardsTheVaultCash()
    {
        Sandbox sb;  // the cut-off is January 1 of this year
        addLedger(sb, QStringLiteral("OR0000001"), QStringLiteral("2025-12-31"), QStringLiteral("1101"), 9999, 0);  // before the cut-off
        addLedger(sb, QStringLiteral("OR0000002"), QStringLiteral("2026-02-01"), QStringLiteral("1101"), 1000, 0);
        // Account 1301 lines make the petty cash fund: 500 in and 120 out forwards 380.
        addLedger(sb, QStringLiteral("CV0000001"), QStringLiteral("2026-02-02"), QStringLiteral("1301"), 500, 0);
        addLedger(sb, QStringLiteral("CV0000002"), QStringLiteral("2026-03-01"), QStringLiteral("1301"), 0, 120);
        addLedger(sb, QStringLiteral("OR0000003"), QStringLiteral("2026-03-01"), QStringLiteral("1102"), 200, 0);
        addLedger(sb, QStringLiteral("DS0000001"), QStringLiteral("2026-03-02"), QStringLiteral("1101"), 0, 100);
        // The 1102 and 1103 lines count as cash on hand too, so 1000 + 200 - 100 = 1100 is
        // forwarded. This unposted 70 and the 9999 dated before the cut-off are left out.
        addLedger(sb, QStringLiteral("OR0000004"), QStringLiteral("2026-03-10"), QStringLiteral("1103"), 70, 0, {}, 0);  // unposted
        // The receipt sets no date, yet GetVaultCash of the 14th counts its 250, so it is booked
        // on kDay.
        Receipt today;
        today.number = QStringLiteral("0000009");
        today.payAccount = QStringLiteral("1103");
        today.units = {{QStringLiteral("L000001"), QStringLiteral("CBC"), 250, 0}};
        addReceipt(sb, today);
        addLedger(sb, QStringLiteral("CV0000003"), QStringLiteral("2026-03-14"), QStringLiteral("1301"), 0, 50);
        sb.exec(kBook, "INSERT INTO cdvoucher (cvno, cvdate, explanation, encoder) VALUES ('CV0000003', '2026-03-14 08:00:00', "
                       "'SNACKS FOR STAFF', 'cashier')");

        // The subsidiary ids copied are those the range's cash lines name, not the whole chart.
        sb.exec(kBook, "UPDATE ledger SET idcode = 'S0001' WHERE refno = 'OR0000009' AND fscode = '1103'");
        sb.exec(kMainAcct, "INSERT INTO idcodes (code, description) VALUES ('S0001', 'SUPPLIER ONE'), ('S0002', 'SUPPLIER TWO')");
        const Result<BuildOutcome> r = PutTransaction(range(kDay, kDay));
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QVERIFY(r->recordsFound);
        QVERIFY(r->message.isEmpty());

        db::Connection t1 = db::Connection::open(os::DummyDir() + QStringLiteral("temp1.mdb"));
        const auto rows = t1.rows(QStringLiteral("SELECT refno, dates, fscode, debit, credit, particulars, refno2, idcode FROM transacts "
                                                 "ORDER BY rowid"));
        // Two forwarded rows, then the petty voucher and the receipt of the day.
        QCOMPARE(int(rows.size()), 4);
        money::Cents forwarded = 0;
        for (const db::Row& row : rows) {
            // Every row shows as 1101 with an empty id, whatever account or id its ledger line
            // had.
            QCOMPARE(row.text("fscode"), QStringLiteral("1101"));
            QCOMPARE(row.text("refno2"), QStringLiteral("POSTED"));
            QVERIFY(row.text("idcode").isEmpty());
            if (row.text("refno") == QLatin1String("BEGBAL") || row.text("refno") == QLatin1String("PETTY")) {
                // Forwarded rows are dated the day before the range starts.
                QCOMPARE(row.text("dates"), QStringLiteral("2026-03-13"));
                forwarded += money::FromDouble(row.real("debit")) - money::FromDouble(row.real("credit"));
            }
        }
        // 110000 cents of cash on hand plus 38000 cents of petty cash.
        QCOMPARE(forwarded, money::Cents(148000));
        QCOMPARE(rows[1].text("refno"), QStringLiteral("PETTY"));
        QCOMPARE(rows[1].real("debit"), 380.0);
        QCOMPARE(rows[2].text("particulars"), QStringLiteral("--PETTY--"));
        // Besides the three cash accounts, the chart copy holds an XXXX code described as
        // Beginning Balance.
        QCOMPARE(t1.value("SELECT description FROM fscodes WHERE code = 'XXXX'").toString(), QStringLiteral("Beginning Balance"));
        QCOMPARE(t1.value("SELECT count(*) FROM fscodes WHERE code IN ('1101', '1102', '1103')").toInt(), 3);
        QCOMPARE(t1.value("SELECT group_concat(code || '=' || description) FROM idcodes").toString(), QStringLiteral("S0001=SUPPLIER ONE"));
        QCOMPARE(t1.value("SELECT rangers FROM headers").toString(), QStringLiteral("March 14, 2026 to March 14, 2026"));

        // Report 20 is the cash on hand ledger and is rendered with no formula.
        const QString text = rendered(20, QString());
        QVERIFY2(text.contains(QStringLiteral("Forwarded Cash On Hand...")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Forwarded Petty Cash Fund...")));
        QVERIFY(text.contains(QStringLiteral("SNACKS FOR STAFF  --PETTY--")));
        QVERIFY(text.contains(QStringLiteral("DELA CRUZ, JUAN - H000001")));
        // 1,100.00 forwarded + 380.00 petty + 250.00 - 50.00 = 1,680.00
        QVERIFY(text.contains(QStringLiteral("1,680.00")));

        // The vault cash the forwarded rows equal; reading it refills the local ledger table
        // with the posted cash lines of that one date (the 14th: the receipt's payment only).
        QCOMPARE(forwarded, cashier::GetVaultCash(QDate(2026, 3, 13)));
        // The 14th's vault cash is the forwarded 1480.00 plus the 250 receipt less the 50 voucher,
        // in cents.
        QCOMPARE(cashier::GetVaultCash(kDay), money::Cents(148000 + 25000 - 5000));
        // The table is read after the kDay call, so it holds the 14th's posted cash lines and the
        // report rows are gone.
        const auto refilled = t1.rows(QStringLiteral("SELECT refno, fscode, debit FROM transacts ORDER BY rowid"));
        QCOMPARE(int(refilled.size()), 1);
        QCOMPARE(refilled[0].text("refno"), QStringLiteral("OR0000009"));
        QCOMPARE(refilled[0].text("fscode"), QStringLiteral("1103"));
        QCOMPARE(refilled[0].real("debit"), 250.0);
    }

    // An overdrawn petty cash fund forwards a negative debit; nothing before the range and a
    // start on the cut-off forward nothing.
    void ledgerEdges()
    {
        Sandbox sb;
        // A lone 75 credit on 1301 overdraws the petty cash fund. With no 1101 line there is no
        // cash on hand to forward.
        addLedger(sb, QStringLiteral("CV0000001"), QStringLiteral("2026-02-02"), QStringLiteral("1301"), 0, 75);
        Result<BuildOutcome> r = PutTransaction(range(kDay, kDay));
        QVERIFY(r.ok());
        db::Connection t1 = db::Connection::open(os::DummyDir() + QStringLiteral("temp1.mdb"));
        QCOMPARE(t1.value("SELECT debit FROM transacts WHERE refno = 'PETTY'").toDouble(), -75.0);
        QCOMPARE(t1.value("SELECT count(*) FROM transacts WHERE refno = 'BEGBAL'").toInt(), 0);

        // A range starting on the cut-off has nothing before it to forward and no entry inside it,
        // so nothing is found and the message names that day.
        r = PutTransaction(range(QDate(2026, 1, 1), QDate(2026, 1, 1)));
        QVERIFY(r.ok());
        QVERIFY(!r->recordsFound);
        QCOMPARE(r->message, QStringLiteral("\nCash On Hand has no entry on Jan. 1, 2026."));
        // With a range of several days the message names both ends instead of one day.
        r = PutTransaction(range(QDate(2026, 1, 1), QDate(2026, 1, 5)));
        QCOMPARE(r->message, QStringLiteral("Cash On Hand has no entry on...\n\nJan. 1, 2026\n up to \nJan. 5, 2026."));
    }

    // The dispatch of the cash on hand button copies the chart first and prints with an empty formula.
    void cashOnHandDispatch()
    {
        Sandbox sb;
        // A single 1101 line on the day is enough for recordsFound.
        addLedger(sb, QStringLiteral("OR0000002"), QStringLiteral("2026-03-14"), QStringLiteral("1101"), 10, 0);
        ReportRequest q;
        q.button = ReportButton::CashOnHand;
        q.ctx = range(kDay, kDay);
        q.versionText = QStringLiteral("v1.0");
        // BuildReport runs the build and returns the plan to print: the report number, formula,
        // window title and build outcome.
        const Result<ReportPlan> p = BuildReport(q);
        QVERIFY2(p.ok(), qPrintable(p.error()));
        QCOMPARE(p->number, 20);
        QVERIFY(p->formula.isEmpty());
        // The window title embeds the version text given in the request.
        QCOMPARE(p->title, QStringLiteral(" Subsidiary Ledger    v1.0         Alt-F4 to Exit window..."));
        QVERIFY(p->outcome.recordsFound);
    }
};

QTEST_MAIN(TestReportsCash)
#include "test_reports_cash.moc"
