// The receipt and invoice viewer: lines and banner, totals, the price edit keeping the books
// balanced, the referral and company change with the 90-day rule, and the shared look-ups.
#include "test_main_fixture.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/session.h"
#include "cashier/core/viewer.h"
#include "framework/globals.h"
#include "platform/settings.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Returns the first line whose code matches exactly, or nullptr when none does. The pointer points
// into d.lines, so it is only good while that LedgerDetails lives; each test calls this again
// after it re-reads d.
const DocumentLine* lineOf(const LedgerDetails& d, const QString& code)
{
    for (const DocumentLine& l : d.lines)
        if (l.code == code)
            return &l;
    return nullptr;
}

}  // namespace

class MainViewerTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so cashier globals that one test sets, such as
    // ReceivableAccount or ReferralCode, start fresh in the next.
    void init() { ResetCashierGlobals(); }

    void linesBannerAndTotals()
    {
        test::Sandbox sb;
        // CBC is 3 units at 100.00 with a 30.00 item discount, CONSULT is 2 at 250.00, and the
        // receipt has a 50.00 gross discount.
        test::addReceipt(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 3, 100, 30},
                          {QStringLiteral("O000002"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 2, 250}},
                         50);
        const LedgerDetails d = PutLedgerDetails(DocNo::Receipt(1));
        QCOMPARE(d.lines.size(), size_t(2));
        QCOMPARE(d.banner, DocBanner::Posted);
        const DocumentLine* cbc = lineOf(d, QStringLiteral("L000001"));
        QVERIFY(cbc);
        // Three unit rows show as one line of quantity 3 at the unit price, with the line's
        // whole item discount, so that the amount is what the receipt charged.
        QCOMPARE(cbc->qty, 3.0);
        QCOMPARE(cbc->price, money::Cents(10000));
        QCOMPARE(cbc->discount, money::Cents(3000));
        QCOMPARE(cbc->amount(), money::Cents(27000));
        // The panel's gross is taken after the item discounts: 300 - 30 + 500 = 770.00. Taking off
        // the 50.00 gross discount leaves a net of 720.00. Total QTY is 3 + 2, and only the 30.00
        // item discount counts as item discount.
        const Totals t = PutTotalPanel(d);
        QCOMPARE(t.lines, 2);
        QCOMPARE(t.gross, money::Cents(77000));
        QCOMPARE(t.grossDiscount, money::Cents(5000));
        QCOMPARE(t.net(), money::Cents(72000));
        QCOMPARE(TotalsLine(t), QStringLiteral("Item Count: 2   Total QTY: 5.00   Total Item Discount: 30.00"));
        // The net shown is the cash the books hold.
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000001"), QStringLiteral("1101"), "debit"), 720.0);
        // The grid's table holds the lines.
        db::Connection c = db::Connection::open(G().Temp3Db);
        // Reading the details also fills the items table in Temp3Db. It holds 2 rows, the same as
        // d.lines, not one row per CBC unit.
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM items")).toInt(), 2);

        // Partly posted shows posted; none posted but cancelled shows cancelled.
        sb.exec(test::kCashierLedger, QStringLiteral("UPDATE ledger SET posted = 0, cancelled = 1 WHERE itemcode = 'O000002'"));
        // Only the CONSULT rows are unposted and cancelled. The CBC rows are still posted, and one
        // posted row is enough for Posted.
        QCOMPARE(PutLedgerDetails(DocNo::Receipt(1)).banner, DocBanner::Posted);
        sb.exec(test::kCashierLedger, QStringLiteral("UPDATE ledger SET posted = 0"));
        // Now no row is posted and the CONSULT rows are still cancelled. The CBC rows are not
        // cancelled, so one cancelled row is enough for the banner.
        QCOMPARE(PutLedgerDetails(DocNo::Receipt(1)).banner, DocBanner::Cancelled);
        sb.exec(test::kCashierLedger, QStringLiteral("UPDATE ledger SET cancelled = 0"));
        // With no row posted and none cancelled, the banner falls back to Unposted.
        QCOMPARE(PutLedgerDetails(DocNo::Receipt(1)).banner, DocBanner::Unposted);
        // The caption spaces the letters out; the banner value itself carries no text.
        QCOMPARE(BannerCaption(DocBanner::Cancelled), QStringLiteral("C A N C E L L E D"));
    }

    // A line's discount shared unevenly among its units (10.00 over three is 3.34, 3.33 and
    // 3.33) is still one line.
    void unevenUnitDiscountsStayOneLine()
    {
        test::Sandbox sb;
        test::addReceipt(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 3, 100, 10}});
        // Gives the row with transno 1 a discount of 3.34 and the other rows 3.33. Each row's
        // amount is its price less its own discount, so the three unit rows no longer look alike.
        sb.exec(test::kCashierLedger, QStringLiteral("UPDATE ledger SET discount = CASE transno WHEN 1 THEN 3.34 ELSE 3.33 END, "
                                                     "amount = price - CASE transno WHEN 1 THEN 3.34 ELSE 3.33 END"));
        const LedgerDetails d = PutLedgerDetails(DocNo::Receipt(1));
        QCOMPARE(d.lines.size(), size_t(1));
        QCOMPARE(d.lines.front().qty, 3.0);
        // The line discount is the sum of the unit discounts, 3.34 + 3.33 + 3.33 = 10.00, and not
        // one row's share times three.
        QCOMPARE(d.lines.front().discount, money::Cents(1000));
        QCOMPARE(TotalsLine(PutTotalPanel(d)), QStringLiteral("Item Count: 1   Total QTY: 3.00   Total Item Discount: 10.00"));
    }

    void invoiceLinesFromThreeLedgers()
    {
        test::Sandbox sb;
        // The lines go to three ledgers by code prefix: the L item to the laboratory ledger, the R
        // item to the radiology ledger, and the O item to the cashier ledger. All three must come
        // back under invoice 2.
        test::addInvoice(sb, QStringLiteral("0000002"), QStringLiteral("CRUZ"), QStringLiteral("T000001"),
                         QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 2, 100},
                          {QStringLiteral("R000003"), QStringLiteral("CHEST PA"), QStringLiteral("X-RAY"), 1, 400},
                          {QStringLiteral("O000002"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}},
                         QStringLiteral("1111"), QStringLiteral("T000001"));
        const LedgerDetails d = PutLedgerDetails(DocNo::Invoice(2));
        QCOMPARE(d.lines.size(), size_t(3));
        const DocumentLine* lab = lineOf(d, QStringLiteral("L000001"));
        QVERIFY(lab && lineOf(d, QStringLiteral("R000003")) && lineOf(d, QStringLiteral("O000002")));
        // A line shows the item's description, CBC, not its generic description.
        QCOMPARE(lab->description, QStringLiteral("CBC"));
        QCOMPARE(lab->qty, 2.0);
        // There are no discounts here, so gross is 2 × 100 + 400 + 250 = 850.00.
        QCOMPARE(PutTotalPanel(d).gross, money::Cents(85000));
    }

    void priceInput_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        // Zero is a valid answer.
        QTest::newRow("zero") << "0" << true;
        // A comma between thousands and two decimals are accepted.
        QTest::newRow("amount") << "1,250.50" << true;
        // This is the largest accepted value; one more, on the next row, is refused.
        QTest::newRow("largest") << "99999999" << true;
        QTest::newRow("too large") << "100000000" << false;
        // Negative answers and answers with letters are refused.
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("letters") << "12A" << false;
    }

    void priceInput()
    {
        QFETCH(QString, answer);
        money::Cents v = 0;
        // QTEST compares the bool from ParsePriceAnswer with the row's ok column. The parsed
        // amount in v is not checked here.
        QTEST(ParsePriceAnswer(answer, v), "ok");
    }

    // The power user's price edit of a receipt line: the item ledger, the gross discount and
    // every accounting line move together, and the books stay balanced.
    void receiptPriceEditKeepsBooksBalanced()
    {
        test::Sandbox sb;
        // CBC is 3 × 100.00 less a 30.00 item discount, which is 10 % of its price. CONSULT is 2 ×
        // 250.00. The receipt has a 77.00 gross discount.
        test::addReceipt(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 3, 100, 30},
                          {QStringLiteral("O000002"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 2, 250}},
                         77);
        // Checks that the receipt balances before the edit, so a balance afterwards shows the edit
        // kept it.
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000001")), 0);
        LedgerDetails d = PutLedgerDetails(DocNo::Receipt(1));
        // The new price is per unit, in cents. The line passed in is the one as read, so the edit
        // knows the old price, quantity and discount.
        const Result<> r = DocumentStore().editPrice(DocNo::Receipt(1), *lineOf(d, QStringLiteral("L000001")), 20000, CG().ReceivableAccount);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        d = PutLedgerDetails(DocNo::Receipt(1));
        const DocumentLine* cbc = lineOf(d, QStringLiteral("L000001"));
        QCOMPARE(cbc->price, money::Cents(20000));
        QCOMPARE(cbc->discount, money::Cents(6000));  // the item discount keeps its 10 %
        const Totals t = PutTotalPanel(d);
        // CBC is now 600 - 60 = 540 and CONSULT is still 500, so the gross is 1040.00.
        QCOMPARE(t.gross, money::Cents(104000));
        // The gross discount keeps its share of the gross: 77 of 770 becomes 104 of 1040.
        QCOMPARE(t.grossDiscount, money::Cents(10400));
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000001")), 0);
        // Cash is 1040 - 104 = 936.00. The discount account gets the 60 item discount plus the 104
        // gross discount, 164.00. A receipt credits income whole: CBC credits 3 × 200 = 600.00.
        // The books balance: 936 + 164 = 600 + 500.
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000001"), QStringLiteral("1101"), "debit"), 936.0);
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000001"), QStringLiteral("4102"), "debit"), 164.0);
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000001"), QStringLiteral("5101"), "credit"), 600.0);
        // Every row of the receipt carries the one gross discount.
        QCOMPARE(sb.value(test::kCashierLedger, QStringLiteral("SELECT count(DISTINCT overdisc) FROM ledger WHERE refno = "
                                                               "'0000001'")).toInt(), 1);
    }

    // An other-charge line of quantity 2 without any discount: the amount uses the quantity,
    // and a receipt without a gross discount divides by nothing.
    void receiptPriceEditWithoutGrossDiscount()
    {
        test::Sandbox sb;
        test::addReceipt(sb, QStringLiteral("0000002"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("O000002"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 2, 250}});
        LedgerDetails d = PutLedgerDetails(DocNo::Receipt(2));
        QVERIFY(DocumentStore().editPrice(DocNo::Receipt(2), d.lines.front(), 30000, CG().ReceivableAccount).ok());
        d = PutLedgerDetails(DocNo::Receipt(2));
        // 2 × 300.00 = 600.00.
        QCOMPARE(PutTotalPanel(d).gross, money::Cents(60000));
        // The old gross discount was 0 of 500, so the new gross discount stays 0.
        QCOMPARE(PutTotalPanel(d).grossDiscount, money::Cents(0));
        // The one row's amount is the new price times its quantity of 2.
        QCOMPARE(sb.value(test::kCashierLedger, QStringLiteral("SELECT amount FROM ledger WHERE refno = '0000002'")).toDouble(),
                 600.0);
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000002")), 0);
        QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000002"), QStringLiteral("1101"), "debit"), 600.0);
        // Price 0 is accepted.
        QVERIFY(DocumentStore().editPrice(DocNo::Receipt(2), d.lines.front(), 0, CG().ReceivableAccount).ok());
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000002")), 0);
    }

    // When the accounting lines cannot be matched, the edit is refused and nothing changes.
    void priceEditRefusedWithoutBooks()
    {
        test::Sandbox sb;
        test::addReceipt(sb, QStringLiteral("0000003"), QStringLiteral("CRUZ - T000001"), QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("O000002"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}});
        // Removes the receipt's cash line from the books, so the edit has no accounting line to
        // adjust.
        sb.exec(test::kBook, QStringLiteral("DELETE FROM ledger WHERE fscode = '1101'"));
        LedgerDetails d = PutLedgerDetails(DocNo::Receipt(3));
        const Result<> r = DocumentStore().editPrice(DocNo::Receipt(3), d.lines.front(), 30000, CG().ReceivableAccount);
        QVERIFY(!r.ok());
        QVERIFY(!r.error().isEmpty());
        // The item ledger still has the old 250.00, so the refusal happens before anything is
        // written.
        QCOMPARE(sb.value(test::kCashierLedger, QStringLiteral("SELECT price FROM ledger WHERE refno = '0000003'")).toDouble(),
                 250.0);
    }

    // An invoice line changes only the ledger it lives in, with its quantity; the income
    // line and the receivable follow.
    void invoicePriceEdit()
    {
        test::Sandbox sb;
        G().BranchCode = QStringLiteral("MAIN");
        // The receivable account is looked up after the branch is set and before the invoice is
        // added, so the invoice's receivable line uses the same account that the edit is given.
        CG().ReceivableAccount = GetReceivableAccount().value();
        test::addInvoice(sb, QStringLiteral("0000004"), QStringLiteral("CRUZ"), QStringLiteral("T000001"),
                         QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("HEMATOLOGY"), 2, 100, 20},
                          {QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}},
                         CG().ReceivableAccount, QStringLiteral("C000101"));
        // An other-charge row of the same six digits in the cashier ledger must not change.
        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xLabCode (code, description, active, fscode) VALUES ('000001', "
                                                "'CBC', 1, '')"));
        LedgerDetails d = PutLedgerDetails(DocNo::Invoice(4));
        const Result<> r = DocumentStore().editPrice(DocNo::Invoice(4), *lineOf(d, QStringLiteral("L000001")), 15000, CG().ReceivableAccount);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        d = PutLedgerDetails(DocNo::Invoice(4));
        const DocumentLine* lab = lineOf(d, QStringLiteral("L000001"));
        QCOMPARE(lab->price, money::Cents(15000));
        // The item discount keeps its 10 % of the new 2 × 150 = 300, so it is 30.00 and the line
        // is 270.00.
        QCOMPARE(lab->discount, money::Cents(3000));
        QCOMPARE(lab->amount(), money::Cents(27000));
        QCOMPARE(lineOf(d, QStringLiteral("O000001"))->price, money::Cents(25000));
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("AR0000004")), 0);
        // The receivable is both lines after their item discounts, 270 + 250 = 520.00. The invoice
        // credits CBC's income net of its discount, 270.00, not the 300 full price.
        QCOMPARE(test::bookAmount(sb, QStringLiteral("AR0000004"), CG().ReceivableAccount, "debit"), 520.0);
        QCOMPARE(test::bookAmount(sb, QStringLiteral("AR0000004"), QStringLiteral("5101"), "credit"), 270.0);
    }

    void ninetyDayRule_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("power");
        QTest::addColumn<bool>("locked");
        // Today is March 14, 2026; 91 days before is December 13, 2025.
        QTest::newRow("92 days") << "2025-12-12 15:00:00" << false << true;
        QTest::newRow("90 days") << "2025-12-14 09:00:00" << false << false;
        // The same day is locked in the morning and open in the afternoon. The boundary falls
        // within that day, so the rule compares the full stored time and not only its date.
        QTest::newRow("91 days, morning") << "2025-12-13 09:00:00" << false << true;
        QTest::newRow("91 days, afternoon") << "2025-12-13 15:00:00" << false << false;
        // A stored time after today is never locked.
        QTest::newRow("future") << "2026-04-01 09:00:00" << false << false;
        // A power user is not locked even by a time years old.
        QTest::newRow("power user") << "2020-01-01 09:00:00" << true << false;
    }

    void ninetyDayRule()
    {
        test::Sandbox sb;
        QFETCH(QString, stored);
        QFETCH(bool, power);
        QTEST(NinetyDayLocked(stored, power), "locked");
    }

    void referralChange()
    {
        test::Sandbox sb;
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"), QStringLiteral("A"), QStringLiteral("B"),
                             QStringLiteral("1990-01-01"), QStringLiteral("MALE"), QStringLiteral("SINGLE"), QString(), QString(), QString(), QString(),
                             QStringLiteral("DR. LIM"));
        // The case has two result rows, both referred by DR. SANTOS. The change must rewrite both.
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xRecords (caseno, referredby) VALUES ('OR0000001', 'DR. SANTOS'), "
                                              "('OR0000001', 'DR. SANTOS')"));
        CG().ReferralCode = CG().ReferralName = QStringLiteral("DR. SANTOS");
        int sel = -1;
        const QStringList entries = PutHMOs(true, sel).value();
        // The list begins with an empty entry for no referral, followed by the client's referral
        // name.
        QCOMPARE(entries, (QStringList{QString(), QStringLiteral("DR. LIM")}));
        // The current referral, DR. SANTOS, is not among the entries, and the selection comes back
        // as 0, the empty entry.
        QCOMPARE(sel, 0);
        const Result<QString> written = DocumentStore().changeReferral(DocNo::Receipt(1), QStringLiteral(" DR.  LIM "));
        QVERIFY(written.ok());
        // The outer spaces are trimmed and the double space inside is cut to one.
        QCOMPARE(written.value(), QStringLiteral("DR. LIM"));  // cleaned as it is stored
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE referredby = 'DR. LIM'")).toInt(), 2);
        QCOMPARE(ReferralChangedMessage(QStringLiteral("DR. SANTOS"), QStringLiteral("DR. LIM")),
                 QStringLiteral("DR. SANTOS successfully changed to DR. LIM."));
        // An empty referral is accepted as a change to no referral.
        QVERIFY(DocumentStore().changeReferral(DocNo::Receipt(1), QString()).ok());
        QCOMPARE(ReferralCaption(QString()), QStringLiteral("<Click to Edit Referral>"));
        QCOMPARE(ReferralChangedMessage(QStringLiteral("DR. LIM"), QString()),
                 QStringLiteral("DR. LIM successfully changed to No Referral."));
    }

    void companyChange()
    {
        test::Sandbox sb;
        G().BranchCode = QStringLiteral("MAIN");
        G().CurrentUser = QStringLiteral("anna");
        CG().ReceivableAccount = GetReceivableAccount().value();
        // These codes give the company and client names that the look-ups below show.
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('C000101', 'ACME HEALTH'), "
                                                "('C000102', 'BETA CARE'), ('T000001', 'CRUZ')"));
        test::addInvoice(sb, QStringLiteral("0000005"), QStringLiteral("CRUZ"), QStringLiteral("T000001"),
                         QStringLiteral("2026-03-01 10:00:00"),
                         {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 250}},
                         CG().ReceivableAccount, QStringLiteral("C000101"));
        // The company name comes from the idcodes row of the code on the invoice's receivable
        // line.
        QCOMPARE(GetChargeCompany(QStringLiteral("AR0000005")), QStringLiteral("ACME HEALTH"));
        int sel = -1;
        const QStringList entries = PutHMOs(false, sel).value();
        // Company entries read name, dash, code. The two inserted companies come first.
        QCOMPARE(entries.mid(0, 2), (QStringList{QStringLiteral("ACME HEALTH - C000101"), QStringLiteral("BETA CARE - C000102")}));
        QVERIFY(entries.contains(QStringLiteral("IN-HOUSE CHARGES - C000001")));
        // The selection is 0, the invoice's own company ACME HEALTH.
        QCOMPARE(sel, 0);

        // Builds the request from the current globals at each call. Changing CG().ReferralCode at
        // the end of the test therefore changes what the next call asks for.
        const auto change = [&](const QString& entry) {
            return DocumentStore().changeCompany(DocNo::Invoice(5),
                                                 {.entry = entry, .receivableAccount = CG().ReceivableAccount,
                                                  .currentCode = CG().ReferralCode, .currentName = CG().ReferralName,
                                                  .user = G().CurrentUser});
        };
        const CompanyChange c = change(entries.at(1));
        QCOMPARE(c.status, CompanyChange::Changed);
        QCOMPARE(c.name, QStringLiteral("BETA CARE"));
        const auto rows = sb.rows(test::kBook, QStringLiteral("SELECT idcode, description, particulars FROM ledger WHERE refno = "
                                                              "'AR0000005' AND debit > 0"));
        // Only the receivable line is a debit on this invoice, and it alone is rewritten.
        QCOMPARE(rows.size(), size_t(1));
        QCOMPARE(rows[0].text(QStringLiteral("idcode")), QStringLiteral("C000102"));
        // The description joins the account title, the branch set above and the new company's
        // name.
        QCOMPARE(rows[0].text(QStringLiteral("description")), QStringLiteral("ACCOUNTS RECEIVABLE - MAIN - BETA CARE"));
        // The particulars name the old company, the current user and the date of the change.
        QCOMPARE(rows[0].text(QStringLiteral("particulars")), QStringLiteral("Changed from ACME HEALTH by anna on 03/14/2026"));
        QCOMPARE(c.code, QStringLiteral("C000102"));

        // The shown company is not on any receivable line (found through another line):
        // nothing changes and it is said so.
        CG().ReferralCode = QStringLiteral("C000109");
        // C000109 is on no receivable line of the invoice, so the change is refused with this
        // status.
        QCOMPARE(change(entries.at(0)).status, CompanyChange::NoReceivableLine);
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT idcode FROM ledger WHERE refno = 'AR0000005' AND debit > 0"))
                     .toString(),
                 QStringLiteral("C000102"));
        // The refusal leaves the current code as it was.
        QCOMPARE(CG().ReferralCode, QStringLiteral("C000109"));

        // A document with no receivable line gives this fixed text, spelled as it stands, and
        // empties the current code.
        QCOMPARE(GetChargeCompany(QStringLiteral("AR0000099")), QStringLiteral("UKNOWN COMPANY"));
        QVERIFY(CG().ReferralCode.isEmpty());
    }

    void accountText()
    {
        test::Sandbox sb;
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('C000101', 'ACME HEALTH')"));
        // When both the account and the id code are found, the title and the company name are
        // joined with a dash.
        QCOMPARE(GetAccountText(QStringLiteral("1101"), QStringLiteral("C000101")), QStringLiteral("CASH ON HAND - ACME HEALTH"));
        // An unknown id code gives the account title alone.
        QCOMPARE(GetAccountText(QStringLiteral("1101"), QStringLiteral("C999999")), QStringLiteral("CASH ON HAND"));
        // An unknown account gives the company name alone.
        QCOMPARE(GetAccountText(QStringLiteral("9999"), QStringLiteral("C000101")), QStringLiteral("ACME HEALTH"));
        // When neither is found, the text is empty.
        QVERIFY(GetAccountText(QStringLiteral("9999"), QStringLiteral("X")).isEmpty());
    }

    void ratesToggle()
    {
        test::Sandbox sb;
        // With the setting not yet written, the glyph starts as 7.
        QCOMPARE(CheckerGlyph(), QStringLiteral("7"));
        // Each toggle returns the other glyph and stores the new state under Options. A True
        // setting matches $ and False matches 7, and CheckerGlyph reads the stored state back.
        QCOMPARE(ToggleChecker(QStringLiteral("7")), QStringLiteral("$"));
        QCOMPARE(settings::GetSetting(QStringLiteral("Options"), QStringLiteral("xCashHideRate")), QStringLiteral("True"));
        QCOMPARE(CheckerGlyph(), QStringLiteral("$"));
        QCOMPARE(ToggleChecker(QStringLiteral("$")), QStringLiteral("7"));
        QCOMPARE(settings::GetSetting(QStringLiteral("Options"), QStringLiteral("xCashHideRate")), QStringLiteral("False"));
    }
};

// Supplies main() for this QtTest class. The moc include below is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(MainViewerTest)
#include "test_main_viewer.moc"
