// The administration's changes to issued receipts and invoices: cancel and activate, new
// numbers, new dates, corrected payments, the billing lock. Each all or nothing.
#include "client_fixture.h"
#include "test_main_fixture.h"

#include "cashier/core/docadmin.h"
#include "cashier/core/documents.h"
#include "cashier/core/posting.h"
#include "framework/globals.h"
#include "platform/dates.h"

#include <QtTest>
#include <atomic>
#include <functional>
#include <limits>
#include <set>
#include <sqlite3.h>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Tests DocumentStore and DocAdmin on sandbox files. Fixtures write a receipt or invoice with its
// lines and one examination record per result database, all stamped kStamp, and each test then
// cancels, activates, renumbers, re-dates or corrects the payment and checks the book, the ledgers
// and the result databases. Another group checks AdminList, the list read a page at a time, for
// order, bounded memory and work, absence of locks, and stability while other writers act. stepsOf
// measures that work by counting SQLite virtual-machine steps. The last group captures a document
// with store.shown, simulates another workstation's change, and expects refusals worded from the
// difference, with no file touched.
const QString kStamp = QStringLiteral("2026-03-01 10:15:30");

// Writes receipt OR + no7 with two lines, a lab item and an O item, stamped kStamp. The payor ends
// with " - T000001", the client's account.
void receipt(const test::Sandbox& sb, const QString& no7 = QStringLiteral("0000005"),
             const QString& payor = QStringLiteral("CRUZ, JUAN SANTOS - T000001"))
{
    test::addReceipt(sb, no7, payor, kStamp,
                     {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("LAB"), 2, 150, 20},
                      {QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}});
}

// Writes invoice AR + no7 for account T000001 with three lines (lab, radiology, O item), so all
// three side ledgers get rows.
void invoice(const test::Sandbox& sb, const QString& no7 = QStringLiteral("0000009"),
             const QString& client = QStringLiteral("CRUZ, JUAN SANTOS"))
{
    test::addInvoice(sb, no7, client, QStringLiteral("T000001"), kStamp,
                     {{QStringLiteral("L000001"), QStringLiteral("CBC"), QStringLiteral("LAB"), 1, 150},
                      {QStringLiteral("R000002"), QStringLiteral("CHEST"), QStringLiteral("XRAY"), 1, 400},
                      {QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}},
                     QStringLiteral("1201"), QStringLiteral("C000001"));
}

// An examination record of the document in every result database.
void records(const test::Sandbox& sb, const QString& docNo, bool receipt)
{
    // Writes one row per result database under file 1, sequence 1. Both caseno and the orno or
    // csno column hold the stored document number, so renumber tests can check that both move.
    for (const QString& f : test::kResultDbs)
        sb.exec(f, QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, caseno, %1, datetaken) VALUES (1, 1, 2026, ?, ?, "
                                  "'2026-03-01')")
                       .arg(receipt ? QStringLiteral("orno") : QStringLiteral("csno")),
                {docNo, docNo});
}

// Truncates the single value to int; used only for small counts.
int count(const test::Sandbox& sb, const QString& file, const QString& sql, const QVariantList& p = {})
{
    return sb.value(file, sql, p).toInt();
}

// Reads the explanation of the receipt that the receipt() fixture writes by default.
QString explanation(const test::Sandbox& sb, const QString& orno = QStringLiteral("OR0000005"))
{
    return sb.value(test::kBook, QStringLiteral("SELECT explanation FROM officialreceipt WHERE orno = ?"), {orno}).toString();
}

// The steps of SQLite's virtual machine taken on every connection while `work` runs: the work
// a read does, however quick the machine.
std::atomic<qint64>* g_steps = nullptr;
// SQLite calls the progress handler once every 16 virtual-machine instructions, so each call adds
// 16. The total is therefore a multiple of 16 and can be up to 15 steps short per statement run.
constexpr int kStepsPerCall = 16;

// Counts only while stepsOf has set g_steps. Returning 0 lets SQLite continue, because a nonzero
// return would interrupt the statement.
int countSteps(void*)
{
    if (g_steps)
        *g_steps += kStepsPerCall;
    return 0;
}

// Registered as an auto-extension, SQLite runs this for each connection it opens afterwards. It
// installs the counting progress handler on that connection.
int watchConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_progress_handler(db, kStepsPerCall, countSteps, nullptr);
    return SQLITE_OK;
}

qint64 stepsOf(const std::function<void()>& work)
{
    // The static initialiser registers the hook once per process, however many times stepsOf is
    // called.
    static const bool registered = [] {
        // sqlite3_auto_extension takes a function of type void(void), so the entry point is cast
        // to that type.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
        return true;
    }();
    (void)registered;
    // A fresh counter for each call. g_steps points to it only while work runs, so statements
    // before and after are not counted.
    std::atomic<qint64> steps = 0;
    g_steps = &steps;
    work();
    g_steps = nullptr;
    return steps;
}

// The change of the list named by `action` on the document as shown: cancel, cancel-unpost,
// activate, renumber (to 7), redate, note, payment (by check).
Result<> changeShown(const DocumentAsShown& doc, const QString& action)
{
    const DocumentStore store;
    const DocAdmin admin;
    const bool isReceipt = doc.no.isReceipt();
    // "cancel" and "cancel-unpost" both take this branch. Only the second asks cancelReceipt to
    // unpost, and invoices are set to not posted either way.
    if (action.startsWith(QLatin1String("cancel")))
        return isReceipt ? store.cancelReceipt(doc, action.endsWith(QLatin1String("unpost"))) : store.setInvoiceState(doc, false);
    if (action == QLatin1String("activate"))
        return isReceipt ? store.activateReceipt(doc) : store.setInvoiceState(doc, true);
    if (action == QLatin1String("renumber")) {
        const DocRenumberOutcome o = admin.Renumber(doc, DocNo(doc.no.kind(), 7));
        // Renumber returns an outcome rather than a Result. Any status other than Renumbered
        // becomes a Fail carrying the outcome's message, which the callers match against.
        return o.status == DocRenumberOutcome::Renumbered ? Result<>(Ok()) : Result<>(Fail(o.message));
    }
    if (action == QLatin1String("redate"))
        return admin.Redate(doc, QDate(2026, 1, 5), QTime(9, 0, 0));
    if (action == QLatin1String("note"))
        return admin.PutNote(doc, QStringLiteral("DR. A"), false);
    // Every other action name, "payment" included, falls through to a check correction numbered
    // 123 and dated 2026-03-01.
    return admin.CorrectPayment(doc, {PaymentCorrection::Check, QStringLiteral("123"), QDate(2026, 3, 1), QStringLiteral("BPI")});
}

}  // namespace

// Each slot builds its own Sandbox, so tests share no files. Data-driven slots run once per row of
// their _data function.
class PosDocAdminTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is a sequence of receipt changes with the explanation and flags expected at the
    // end. Repeats must succeed without stacking marks or flipping state back.
    void cancelAndActivate_data()
    {
        QTest::addColumn<QStringList>("steps");  // cancel, cancel-unpost, activate
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<int>("posted");
        QTest::addColumn<int>("cancelled");
        // Cancelling twice leaves a single "CANCELLED - " mark. Activating a receipt that is
        // already live succeeds and changes nothing.
        QTest::newRow("cancel a posted receipt") << QStringList{"cancel-unpost"} << "CANCELLED - CASH PAYMENT" << 0 << 1;
        QTest::newRow("cancel twice") << QStringList{"cancel-unpost", "cancel"} << "CANCELLED - CASH PAYMENT" << 0 << 1;
        QTest::newRow("cancel then activate") << QStringList{"cancel-unpost", "activate"} << "CASH PAYMENT" << 1 << 0;
        QTest::newRow("activate twice") << QStringList{"cancel", "activate", "activate"} << "CASH PAYMENT" << 1 << 0;
        QTest::newRow("activate a live receipt") << QStringList{"activate"} << "CASH PAYMENT" << 1 << 0;
    }
    void cancelAndActivate()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, explanation);
        QFETCH(int, posted);
        QFETCH(int, cancelled);
        test::Sandbox sb;
        receipt(sb);
        const DocumentStore store;
        for (const QString& s : steps) {
            // Calls the store with the plain number (no shown document), so no other-workstation
            // check applies. Every step, repeats included, must return ok.
            const Result<> r = s == QLatin1String("activate") ? store.activateReceipt(DocNo::Receipt(5))
                                                              : store.cancelReceipt(DocNo::Receipt(5), s.endsWith(QLatin1String("unpost")));
            QVERIFY2(r.ok(), qPrintable(r.error()));
        }
        QCOMPARE(::explanation(sb), explanation);
        const ReceiptState st = store.receiptState(DocNo::Receipt(5));
        QCOMPARE(int(st.posted), posted);
        QCOMPARE(int(st.cancelled), cancelled);
        // Posted ledger rows for OR0000005 exist in the book exactly when the receipt reads as
        // posted.
        QCOMPARE(count(sb, test::kBook, QStringLiteral("SELECT count(*) FROM ledger WHERE refno = 'OR0000005' AND posted = 1")) > 0,
                 posted == 1);
    }

    // Setting an invoice's state passes kStamp explicitly. Cancelling twice and then posting must
    // keep ardate at that moment and keep the side ledgers' flags in step.
    void invoiceStateKeepsItsMoment()
    {
        test::Sandbox sb;
        invoice(sb);
        records(sb, QStringLiteral("AR0000009"), false);
        const DocumentStore store;
        // The cancelled state is applied twice first, so a repeat must not move the date or fail.
        for (const bool post : {false, false, true}) {
            QVERIFY(store.setInvoiceState(DocNo::Invoice(9), kStamp, post).ok());
            // The cashier, lab and radiology ledgers store ref 'CH' with the seven digits and no
            // AR prefix. Each must hold a row whose cancelled flag is the opposite of post.
            for (const QString& f : {test::kCashierLedger, test::kLabInv, test::kRadInv})
                QCOMPARE(count(sb, f, QStringLiteral("SELECT count(*) FROM ledger WHERE ref = 'CH' AND refno = '0000009' AND "
                                                     "cancelled = ?"),
                               {post ? 0 : 1}) > 0,
                         true);
            QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT ardate FROM arvoucher WHERE arno = 'AR0000009'")).toString(), kStamp);
        }
    }

    void renumber_data()
    {
        QTest::addColumn<bool>("isReceipt");
        QTest::newRow("receipt") << true;
        QTest::newRow("invoice") << false;
    }
    // Renumbers the fixture document (receipt 5 or invoice 9) to 120 and checks every file that
    // carries its number.
    void renumber()
    {
        QFETCH(bool, isReceipt);
        test::Sandbox sb;
        const QString p = isReceipt ? QStringLiteral("OR") : QStringLiteral("AR");
        const QString old = isReceipt ? QStringLiteral("0000005") : QStringLiteral("0000009");
        if (isReceipt)
            receipt(sb);
        else
            invoice(sb);
        records(sb, p + old, isReceipt);
        const DocAdmin admin;
        const DocKind kind = isReceipt ? DocKind::Receipt : DocKind::Invoice;
        const DocRenumberOutcome o = admin.Renumber(DocNo(kind, old.toLongLong()), DocNo(kind, 120));
        QCOMPARE(o.status, DocRenumberOutcome::Renumbered);
        const QString n = p + QStringLiteral("0000120");
        QCOMPARE(count(sb, test::kBook, QStringLiteral("SELECT count(*) FROM ledger WHERE refno = ?"), {p + old}), 0);
        // At least two book rows, a debit and a credit, now carry the new number and none carry
        // the old one.
        QVERIFY(count(sb, test::kBook, QStringLiteral("SELECT count(*) FROM ledger WHERE refno = ?"), {n}) >= 2);
        QCOMPARE(admin.Recorded(DocNo(kind, 120)), true);
        QCOMPARE(admin.Recorded(DocNo(kind, old.toLongLong())), false);
        // A receipt's lines reach only the cashier ledger. An invoice's lines also reach the lab
        // and radiology inventory ledgers.
        const QStringList ledgers = isReceipt ? QStringList{test::kCashierLedger}
                                              : QStringList{test::kCashierLedger, test::kLabInv, test::kRadInv};
        // These ledgers store the bare digits, so the check is for '0000120' rather than the
        // prefixed form.
        for (const QString& f : ledgers) {
            QCOMPARE(count(sb, f, QStringLiteral("SELECT count(*) FROM ledger WHERE refno = ?"), {old}), 0);
            QVERIFY(count(sb, f, QStringLiteral("SELECT count(*) FROM ledger WHERE refno = '0000120'")) > 0);
        }
        // Exactly one record has both caseno and the orno or csno column set to the new stored
        // number.
        for (const QString& f : test::kResultDbs)
            QCOMPARE(count(sb, f, QStringLiteral("SELECT count(*) FROM xRecords WHERE caseno = ? AND %1 = ?")
                                      .arg(isReceipt ? QStringLiteral("orno") : QStringLiteral("csno")),
                           {n, n}),
                     1);
        // The next automatic number follows the highest.
        QCOMPARE(GetNewDocNo(isReceipt ? DocKind::Receipt : DocKind::Invoice).digits(), QStringLiteral("0000121"));
    }

    // A refused renumber must leave every file as it was, both when the target number is taken and
    // when a later write fails partway.
    void renumberToATakenNumberChangesNothing()
    {
        test::Sandbox sb;
        receipt(sb);
        receipt(sb, QStringLiteral("0000006"));
        records(sb, QStringLiteral("OR0000005"), true);
        // Collects ledger refnos in row order from the book and the cashier ledger, plus each
        // result database's list of casenos. Any partial change therefore shows up as a
        // difference.
        const auto snapshot = [&] {
            QStringList s;
            for (const db::Row& r : sb.rows(test::kBook, QStringLiteral("SELECT refno FROM ledger ORDER BY rowid")))
                s << r.text(QStringLiteral("refno"));
            for (const db::Row& r : sb.rows(test::kCashierLedger, QStringLiteral("SELECT refno FROM ledger ORDER BY rowid")))
                s << r.text(QStringLiteral("refno"));
            for (const QString& f : test::kResultDbs)
                s << sb.value(f, QStringLiteral("SELECT group_concat(caseno) FROM xRecords")).toString();
            return s;
        };
        const QStringList before = snapshot();
        const DocRenumberOutcome o = DocAdmin().Renumber(DocNo::Receipt(5), DocNo::Receipt(6));
        QCOMPARE(o.status, DocRenumberOutcome::Taken);
        QVERIFY(o.message.contains(QStringLiteral("O.R. No. 0000006 already existed.")));
        QCOMPARE(snapshot(), before);
        // A failure in the last result database leaves every file as it was.
        sb.exec(test::kMamRes, QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON xRecords BEGIN SELECT RAISE(ABORT, 'gone'); END"));
        QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(5), DocNo::Receipt(300)).status,
                 DocRenumberOutcome::Failed);
        QCOMPARE(snapshot(), before);
    }

    // Cancels invoice 9, then re-dates it to 2026-04-02 14:05. The new date must reach every file
    // without reviving the invoice.
    void redateInvoiceKeepsItsState()
    {
        test::Sandbox sb;
        invoice(sb);
        records(sb, QStringLiteral("AR0000009"), false);
        QVERIFY(DocumentStore().setInvoiceState(DocNo::Invoice(9), kStamp, false).ok());
        QVERIFY(DocAdmin().RedateInvoice(QStringLiteral("0000009"), QDate(2026, 4, 2), QTime(14, 5, 0)).ok());
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT ardate FROM arvoucher")).toString(), QStringLiteral("2026-04-02 14:05:00"));
        // The cashier ledger keeps the full date and time and stays cancelled and unposted. There
        // is exactly one row because the invoice's single lab line is the only match.
        QCOMPARE(count(sb, test::kCashierLedger, QStringLiteral("SELECT count(*) FROM ledger WHERE cancelled = 1 AND posted = 0 "
                                                                "AND dates = '2026-04-02 14:05:00'")),
                 1);
        // The lab ledger holds the date alone. Its one row, the single lab line, stays cancelled.
        QCOMPARE(count(sb, test::kLabInv, QStringLiteral("SELECT count(*) FROM ledger WHERE cancelled = 1 AND dates = '2026-04-02'")), 1);
        for (const QString& f : test::kResultDbs)
            QCOMPARE(sb.value(f, QStringLiteral("SELECT datetaken FROM xRecords")).toString(), QStringLiteral("2026-04-02"));
    }

    // Each row gives the final correction and the debit account expected. A check dated on the
    // receipt's day (2026-03-01) goes to 1102, a later date to 1103, a card to 1102, and cash to
    // 1101.
    void paymentCorrections_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("account");
        QTest::newRow("check dated on the receipt's day") << int(PaymentCorrection::Check) << QDate(2026, 3, 1) << "CHECK PAYMENT"
                                                          << "1102";
        QTest::newRow("post-dated check") << int(PaymentCorrection::Check) << QDate(2026, 3, 20) << "CHECK PAYMENT" << "1103";
        QTest::newRow("card") << int(PaymentCorrection::Card) << QDate(2026, 3, 1) << "CREDIT CARD PAYMENT" << "1102";
        // Cleared back to cash, the check-date column takes the sale date.
        QTest::newRow("cleared back to cash") << int(PaymentCorrection::Cash) << QDate(2026, 3, 9) << "CASH PAYMENT" << "1101";
    }
    void paymentCorrections()
    {
        QFETCH(int, kind);
        QFETCH(QDate, date);
        QFETCH(QString, explanation);
        QFETCH(QString, account);
        test::Sandbox sb;
        receipt(sb);
        // First made a post-dated check, then corrected as the row says.
        PaymentCorrection first{PaymentCorrection::Check, QStringLiteral("CHK-1"), QDate(2026, 5, 1), QStringLiteral("BPI")};
        QVERIFY(DocAdmin().CorrectPayment(DocNo::Receipt(5), first).ok());
        PaymentCorrection c{PaymentCorrection::Kind(kind), QStringLiteral("NO-7"), date, QStringLiteral("METROBANK")};
        const Result<> r = DocAdmin().CorrectPayment(DocNo::Receipt(5), c);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(::explanation(sb), explanation);
        // The receipt's book entries still balance after two corrections.
        QCOMPARE(test::bookImbalance(sb, QStringLiteral("OR0000005")), qint64(0));
        // Of the three payment accounts, only the expected one carries a debit, so the earlier one
        // was fully replaced.
        for (const QString& a : {QStringLiteral("1101"), QStringLiteral("1102"), QStringLiteral("1103")})
            QCOMPARE(test::bookAmount(sb, QStringLiteral("OR0000005"), a, "debit") > 0, a == account);
        const auto row = sb.rows(test::kBook, QStringLiteral("SELECT * FROM officialreceipt"))[0];
        // Stored as MM/dd/yyyy, so 2026-03-20 reads "03/20/2026".
        QCOMPARE(row.text(QStringLiteral("checkdate")), date.toString(QStringLiteral("MM/dd/yyyy")));
        // Cash empties all four instrument columns. Otherwise the number goes to creditno for a
        // card or checkno for a check, and the other column stays empty.
        if (kind == PaymentCorrection::Cash) {
            for (const char* col : {"checkno", "checkbank", "creditno", "creditcard"})
                QVERIFY2(row.text(QLatin1String(col)).isEmpty(), col);
        } else {
            QCOMPARE(row.text(kind == PaymentCorrection::Card ? QStringLiteral("creditno") : QStringLiteral("checkno")),
                     QStringLiteral("NO-7"));
            QVERIFY(row.text(kind == PaymentCorrection::Card ? QStringLiteral("checkno") : QStringLiteral("creditno")).isEmpty());
        }
        // The book line on the new account carries that account's title as its description.
        QCOMPARE(sb.value(test::kBook, QStringLiteral("SELECT description FROM ledger WHERE refno = 'OR0000005' AND fscode = ?"),
                          {account})
                     .toString(),
                 test::accountTitle(sb, account));
    }

    // A correction on a cancelled receipt keeps "CANCELLED - " in front, so that activating it
    // still takes the mark off and leaves the new kind of payment.
    void cancelledReceiptKeepsItsMark_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("check") << int(PaymentCorrection::Check) << "CHECK PAYMENT";
        QTest::newRow("card") << int(PaymentCorrection::Card) << "CREDIT CARD PAYMENT";
        QTest::newRow("cleared to cash") << int(PaymentCorrection::Cash) << "CASH PAYMENT";
    }
    // Cancels with unpost, corrects the payment, then activates. Each step must keep the mark and
    // the state in step with the explanation.
    void cancelledReceiptKeepsItsMark()
    {
        QFETCH(int, kind);
        QFETCH(QString, explanation);
        test::Sandbox sb;
        receipt(sb);
        const DocumentStore store;
        // The receipt is cancelled and unposted before the correction, so the correction runs on a
        // cancelled receipt.
        QVERIFY(store.cancelReceipt(DocNo::Receipt(5), true).ok());
        PaymentCorrection c{PaymentCorrection::Kind(kind), QStringLiteral("NO-7"), QDate(2026, 3, 1), QStringLiteral("BPI")};
        const Result<> r = DocAdmin().CorrectPayment(DocNo::Receipt(5), c);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(::explanation(sb), QStringLiteral("CANCELLED - ") + explanation);
        QVERIFY(store.receiptState(DocNo::Receipt(5)).cancelled);

        // Activation removes only the prefix, reposts the receipt and clears the cancelled flag.
        QVERIFY(store.activateReceipt(DocNo::Receipt(5)).ok());
        QCOMPARE(::explanation(sb), explanation);
        const ReceiptState st = store.receiptState(DocNo::Receipt(5));
        QVERIFY(st.posted);
        QVERIFY(!st.cancelled);
    }

    // An explanation that names a case and a bill payment is not replaced by the payment-kind text
    // when corrected to cash, even with empty number, date and bank.
    void billPaymentKeepsItsExplanationAndLock()
    {
        test::Sandbox sb;
        receipt(sb);
        sb.exec(test::kBook, QStringLiteral("UPDATE officialreceipt SET explanation = 'IP-0000001 DEPOSIT BILL PAYMENT'"));
        QVERIFY(DocAdmin().CorrectPayment(DocNo::Receipt(5), {PaymentCorrection::Cash, {}, {}, {}}).ok());
        QCOMPARE(::explanation(sb), QStringLiteral("IP-0000001 DEPOSIT BILL PAYMENT"));
    }

    // A receipt is locked only when it is a deposit (with or without the cancel mark) on a case
    // that is discharged. Bill payments, undischarged cases and ordinary sales are not locked.
    void billingLock_data()
    {
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<bool>("discharged");
        QTest::addColumn<bool>("locked");
        QTest::newRow("deposit of a discharged case") << "IP-0000001 DEPOSIT" << true << true;
        QTest::newRow("cancelled deposit of a discharged case") << "CANCELLED - IP-0000001 DEPOSIT" << true << true;
        QTest::newRow("bill payment") << "IP-0000001 BILL PAYMENT" << true << false;
        QTest::newRow("case not discharged") << "IP-0000001 DEPOSIT" << false << false;
        QTest::newRow("ordinary sale") << "CASH PAYMENT" << true << false;
    }
    // Seeds one case, IP-0000001, with the row's discharged flag. Only the receipt number and
    // explanation are filled in the AdminRow, so the case number is read from the explanation.
    void billingLock()
    {
        QFETCH(QString, explanation);
        QFETCH(bool, discharged);
        QFETCH(bool, locked);
        test::Sandbox sb;
        sb.exec(test::kMainData, QStringLiteral("INSERT INTO clinicrecords (caseno, accno, discharged) VALUES ('IP-0000001', "
                                                "'H000001', ?)"),
                {discharged ? 1 : 0});
        AdminRow r;
        r.nums = QStringLiteral("0000005");
        r.explanation = explanation;
        // The Result converts to bool. A lock shows as a failure whose message names the case.
        const Result<> unlocked = DocAdmin().CheckBillingLock(r);
        const QString m = unlocked ? QString() : unlocked.error();
        QCOMPARE(!m.isEmpty(), locked);
        if (locked)
            QVERIFY(m.contains(QStringLiteral("But Case No. IP-0000001 is already")));
    }

    // A case file that cannot be read may hide a lock: the change is refused, naming the file.
    void billingLockUnreadable()
    {
        test::Sandbox sb;
        // Dropping the table makes the case lookup fail.
        sb.exec(test::kMainData, QStringLiteral("DROP TABLE clinicrecords"));
        AdminRow r;
        r.nums = QStringLiteral("0000005");
        r.explanation = QStringLiteral("IP-0000001 DEPOSIT");
        const Result<> unlocked = DocAdmin().CheckBillingLock(r);
        const QString m = unlocked ? QString() : unlocked.error();
        QVERIFY2(m.contains(QStringLiteral("could not be checked")) && m.contains(QStringLiteral("maindata")), qPrintable(m));
        // A bill payment is not subject to the lock, so it passes even while the case file cannot
        // be read.
        r.explanation = QStringLiteral("IP-0000001 BILL PAYMENT");
        QVERIFY(DocAdmin().CheckBillingLock(r).ok());
    }

    // The list read a page at a time shows the rows of the whole statement, in its order,
    // however it is walked: down, up from the end, and in jumps as a dragged scroll bar does;
    // it never holds them all. A client's list is read through the client's index.
    void listReadAsItIsShown_data()
    {
        QTest::addColumn<bool>("receipts");
        QTest::addColumn<QString>("client");
        QTest::newRow("all receipts") << true << "";
        QTest::newRow("a client's receipts") << true << "T000001";
        QTest::newRow("all invoices") << false << "";
        QTest::newRow("a client's invoices") << false << "T000002";
    }
    // Builds thousands of documents, takes wholeList as the reference order, then walks an
    // AdminList and records every SQL statement it runs to check the query plans.
    void listReadAsItIsShown()
    {
        QFETCH(bool, receipts);
        QFETCH(QString, client);
        test::Sandbox sb;
        test::manyDocuments(sb, 4000, 1200);
        const QStringList whole = test::wholeList(sb, receipts, client);
        const DocKind kind = receipts ? DocKind::Receipt : DocKind::Invoice;
        std::optional<AdminList> list;
        // StatementsOf runs the lambda and returns the SQL statements executed meanwhile. Their
        // plans are checked after the walk.
        const std::vector<QString> statements = test::StatementsOf([&] {
            Result<AdminList> opened = DocAdmin().list(kind, client.isEmpty(), client);
            QVERIFY(opened.ok());
            list = std::move(opened.value());
            // Opening reads no more than kFirstRows, or fewer when the whole list is shorter.
            QCOMPARE(list->count(), std::min(int(whole.size()), AdminList::kFirstRows));
            // Extending by the largest int reads to the end, after which count equals the whole
            // list.
            list->extend(std::numeric_limits<int>::max());
            QVERIFY(list->complete());
            QCOMPARE(list->count(), int(whole.size()));
            // The walk goes forward over every row, then backward, then makes 200 jumps given by
            // at = (at × 7919 + 13) mod n from 17. With n = 4000, for example, the second jump is
            // 134636 mod 4000 = 2636.
            std::vector<int> walk;
            for (int i = 0; i < whole.size(); ++i)
                walk.push_back(i);
            for (int i = int(whole.size()) - 1; i >= 0; --i)
                walk.push_back(i);
            for (int i = 0, at = 17; i < 200; ++i, at = (at * 7919 + 13) % int(whole.size()))
                walk.push_back(at);
            for (int i : walk) {
                const std::optional<AdminRow> r = list->row(i);
                QVERIFY2(r && r->number == whole.at(i), qPrintable(QStringLiteral("row %1").arg(i)));
                // After any access the list holds at most kHeldPages pages of kPageRows rows.
                QVERIFY(list->heldRows() <= AdminList::kHeldPages * AdminList::kPageRows);
            }
            // Indexes past either end return no row rather than failing.
            QVERIFY(!list->row(list->count()));
            QVERIFY(!list->row(-1));
            // The number search finds the first row whose number reads as the one typed.
            for (int i : {0, 1, int(whole.size()) / 2, int(whole.size()) - 3}) {
                const Result<DocNo> no = DocNo::FromStored(whole.at(i));
                if (no)
                    QCOMPARE(list->find(no->digits().toLongLong()), i);
            }
            // A number beyond every document gives -1.
            QCOMPARE(list->find(5000000), -1);
        });
        // For the largest list, even a full walk leaves fewer rows held than exist.
        if (receipts && client.isEmpty())
            QVERIFY(list->heldRows() < size_t(whole.size()));
        if (receipts)
            QCOMPARE(list->find(99999), whole.indexOf(QStringLiteral("or0099999")));
        // Every read goes through an index or by row id; the list comes in the index's order,
        // never sorted.
        QStringList plans;
        // Statements reading max(rowid) are skipped. Every other statement is passed through
        // PlansOf for its query plan lines.
        for (const QString& sql : statements) {
            if (sql.contains(QLatin1String("max(rowid)")))
                continue;  // the table's last entry
            const QStringList plan = test::PlansOf(sb, test::kBook, {sql});
            plans << plan;
            for (const QString& p : plan) {
                // A statement with LIMIT must not sort into a temporary b-tree; it has to take
                // rows in index order.
                QVERIFY2(!sql.contains(QLatin1String(" LIMIT ")) || !p.contains(QLatin1String("TEMP B-TREE")), qPrintable(p));
                if (!p.contains(QLatin1String("officialreceipt")) && !p.contains(QLatin1String("arvoucher")))
                    continue;  // the opening's own look at the file
                // Plan lines on the document tables must go through an index or the row id. A
                // client list must never start with a scan.
                QVERIFY2(p.contains(QLatin1String(" INDEX ")) || p.contains(QLatin1String(" INTEGER PRIMARY KEY ")),
                         qPrintable(p));
                if (!client.isEmpty())
                    QVERIFY2(!p.startsWith(QLatin1String("SCAN")), qPrintable(p));
            }
        }
        QVERIFY(!plans.isEmpty());
        // The per-client index for the kind appears in at least one plan.
        if (!client.isEmpty())
            QVERIFY(plans.join(u'|').contains(receipts ? QLatin1String("officialreceipt_client") : QLatin1String("arvoucher_client")));
    }

    // A move to any place of a long list, however far from the rows read before, and the number
    // search read about a page of it, not the rows between: their work does not grow with the
    // list. The rows and the row found are those of the whole statement.
    void listJumpsReadAPage()
    {
        // Builds lists of tens of thousands of rows so that reading the rows between jumps would
        // far exceed the bound.
        test::Sandbox sb;
        test::manyDocuments(sb, 45000, 30000);
        struct Case {
            const char* what;
            bool receipts;
            QString client;
        };
        for (const Case& k : {Case{"all receipts", true, {}}, Case{"a client's receipts", true, QStringLiteral("T000002")},
                              Case{"all invoices", false, {}}}) {
            const QStringList whole = test::wholeList(sb, k.receipts, k.client);
            const int n = int(whole.size());
            Result<AdminList> opened = DocAdmin().list(k.receipts ? DocKind::Receipt : DocKind::Invoice, k.client.isEmpty(), k.client);
            QVERIFY(opened.ok());
            AdminList& list = opened.value();
            list.extend(std::numeric_limits<int>::max());
            QCOMPARE(list.count(), n);
            // A page's worth of reading, and some.
            const int block = 8 * AdminList::kPageRows;
            const qint64 bound = 12 * block;
            // The jumps go out of order to both ends, the middle and near a block from the end, so
            // no two consecutive reads are close.
            const int jumps[] = {n - 1,          n / 2,        5,
                                 n * 3 / 4 + 77, n / 4 + 1000, n - 2 * block - 3,
                                 n / 3,          130,          n * 2 / 3 + AdminList::kPageRows,
                                 n - 1 - block};
            for (const int at : jumps) {
                const QString where = QStringLiteral("%1, row %2 of %3").arg(QLatin1String(k.what)).arg(at).arg(n);
                std::optional<AdminRow> r;
                // Only the row read inside the lambda is counted, not the extend done earlier.
                const qint64 steps = stepsOf([&] { r = list.row(at); });
                QVERIFY2(r && r->number == whole.at(at), qPrintable(where));
                QVERIFY2(steps <= bound, qPrintable(where + QStringLiteral(": %1 steps").arg(steps)));
                // The neighbours of each jump must also read correctly once the page around it is
                // loaded.
                for (const int near : {at - 1, at + 1})
                    if (near >= 0 && near < n)
                        QCOMPARE(list.row(near)->number, whole.at(near));
            }
            // A number search for each jumped row must land on that row within the same bound.
            for (const int at : jumps) {
                const Result<DocNo> no = DocNo::FromStored(whole.at(at));
                if (!no)
                    continue;  // a document without a number, last in the list
                int found = -1;
                const qint64 steps = stepsOf([&] { found = list.find(no->digits().toLongLong()); });
                const QString where = QStringLiteral("%1, number of row %2 of %3").arg(QLatin1String(k.what)).arg(at).arg(n);
                QVERIFY2(found == at, qPrintable(where + QStringLiteral(": found at %1").arg(found)));
                QVERIFY2(steps <= bound, qPrintable(where + QStringLiteral(": %1 steps").arg(steps)));
            }
        }
    }

    // The list keeps its connection to the book while it is shown, but no lock between reads:
    // another workstation posts and the administration writes meanwhile, after a number search
    // that stopped at the first match as after a page read.
    void listHoldsNoLock()
    {
        test::Sandbox sb;
        test::manyDocuments(sb, 3000, 0);
        Result<AdminList> list = DocAdmin().list(DocKind::Receipt, true, {});
        QVERIFY(list.ok());
        QVERIFY(list.value().row(2000));
        QCOMPARE(list.value().find(1500), test::wholeList(sb, true, {}).indexOf(QStringLiteral("OR0001500")));
        db::Connection writer = sb.open(test::kBook);
        // With no busy wait, any lock the list still held would make the following statements fail
        // at once instead of waiting.
        writer.setBusyTimeout(0);
        writer.exec(QStringLiteral("BEGIN IMMEDIATE"));
        writer.exec(QStringLiteral("UPDATE officialreceipt SET encoder = 'BEA' WHERE orno = 'OR0001500'"));
        writer.exec(QStringLiteral("COMMIT"));
        QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(1500), DocNo::Receipt(9500)).status, DocRenumberOutcome::Renumbered);
        // The search finds the new number 9500, and the row read shows the encoder written after
        // the list opened.
        QCOMPARE(list.value().row(list.value().find(9500))->encoder, QStringLiteral("BEA"));
    }

    // Another workstation issues documents whose numbers fall inside an open list (unused
    // numbers between used ones) and renumbers one of its documents: every row still holds the
    // document it held when the list was opened, in the same place, and the number search
    // lands on the number typed.
    void listHoldsItsDocumentsWhileOthersWrite_data()
    {
        QTest::addColumn<bool>("receipts");
        QTest::addColumn<QString>("client");
        QTest::newRow("all receipts") << true << "";
        QTest::newRow("a client's receipts") << true << "T000002";
        QTest::newRow("all invoices") << false << "";
    }
    // Leaves a gap in the numbers, opens a list, then inserts documents into the gap and renumbers
    // one listed document into it.
    void listHoldsItsDocumentsWhileOthersWrite()
    {
        QFETCH(bool, receipts);
        QFETCH(QString, client);
        test::Sandbox sb;
        test::manyDocuments(sb, 3000, 3000);
        const DocKind kind = receipts ? DocKind::Receipt : DocKind::Invoice;
        const QString table = receipts ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher");
        const QString key = receipts ? QStringLiteral("orno") : QStringLiteral("arno");
        const QString prefix = DocNo::PrefixOf(kind);
        // Numbers 1501 to 1560 unused, as a renumbered range leaves them.
        sb.exec(test::kBook, QStringLiteral("DELETE FROM %1 WHERE %2 BETWEEN ? AND ?").arg(table, key),
                {prefix + QStringLiteral("0001501"), prefix + QStringLiteral("0001560")});
        const QStringList whole = test::wholeList(sb, receipts, client);
        Result<AdminList> opened = DocAdmin().list(kind, client.isEmpty(), client);
        QVERIFY(opened.ok());
        AdminList& list = opened.value();
        // Reading row 0 puts the list in use before the other writes happen.
        QCOMPARE(list.row(0)->number, whole.first());
        // Writes 30 documents numbered 1501 to 1530 for T000002 after the list opened; none of
        // them may join the list.
        for (int n = 1501; n <= 1530; ++n)
            sb.exec(test::kBook,
                    QStringLiteral("INSERT INTO %1 (%2, %3, explanation) VALUES (?, ?, ?)")
                        .arg(table, key, receipts ? QStringLiteral("payor") : QStringLiteral("encoder")),
                    {prefix + DocNo(kind, n).digits(), QStringLiteral("CRUZ, JUAN - T000002"),
                     receipts ? QStringLiteral("CASH PAYMENT") : QStringLiteral("LABORATORY CHARGES of CRUZ, JUAN - T000002")});
        // The document at a fifth of the way down moves to 1550, a number still unused in the gap.
        const int moved = int(whole.size()) / 5;
        const Result<DocNo> was = DocNo::FromStored(whole.at(moved));
        QVERIFY(was.ok());
        QCOMPARE(DocAdmin().Renumber(was.value(), DocNo(kind, 1550)).status, DocRenumberOutcome::Renumbered);
        list.extend(std::numeric_limits<int>::max());
        // The count stays as opened. Only the moved row shows its new number, still in its old
        // place.
        QCOMPARE(list.count(), int(whole.size()));
        for (int i = 0; i < whole.size(); ++i) {
            const std::optional<AdminRow> r = list.row(i);
            QVERIFY2(r, qPrintable(QString::number(i)));
            QCOMPARE(r->number, i == moved ? prefix + QStringLiteral("0001550") : whole.at(i));
        }
        // Numbers that exist in the opening list are found at their reference index. For a client
        // list, a number outside that client's list gives -1 both ways.
        for (const int n : {1500, 1561, 1400, 2400, 2402, 5})
            if (n != was->digits().toLongLong())
                QCOMPARE(list.find(n), whole.indexOf(prefix + DocNo(kind, n).digits()));
        // 1520 was issued after opening, so it is not found. The moved document's old number is
        // gone, and 1550 finds it at its old place.
        QCOMPARE(list.find(1520), -1);  // issued after the list was opened
        QCOMPARE(list.find(was->digits().toLongLong()), -1);
        QCOMPARE(list.find(1550), moved);
    }

    // The list is the books as they stood when it was opened: a document issued meanwhile
    // neither shows nor moves the rows down.
    void listKeepsItsOpening()
    {
        // Opens a client's list before taking the reference, then issues receipt 9000 for the same
        // client.
        test::Sandbox sb;
        test::manyDocuments(sb, 300, 0);
        Result<AdminList> list = DocAdmin().list(DocKind::Receipt, false, QStringLiteral("T000001"));
        QVERIFY(list.ok());
        const QStringList whole = test::wholeList(sb, true, QStringLiteral("T000001"));
        receipt(sb, QStringLiteral("0009000"), QStringLiteral("CRUZ, JUAN - T000001"));
        // The count, first row and last row all match the opening.
        QCOMPARE(list.value().count(), int(whole.size()));
        QCOMPARE(list.value().row(0)->number, whole.first());
        QCOMPARE(list.value().row(list.value().count() - 1)->number, whole.last());
    }

    // Checks filtering and kind on a small book, then how lookups behave when the book cannot be
    // opened.
    void listsAndLookups()
    {
        test::Sandbox sb;
        receipt(sb, QStringLiteral("0000005"));
        receipt(sb, QStringLiteral("0000007"), QStringLiteral("LIM, ANA . - T000002"));
        invoice(sb, QStringLiteral("0000009"));
        sb.exec(test::kBook, QStringLiteral("INSERT INTO arvoucher (arno, explanation) VALUES ('AR0000010', 'PHARMACY CHARGES of X - "
                                            "T000001')"));
        const DocAdmin admin;
        auto all = admin.list(DocKind::Receipt, true, {});
        QVERIFY(all.ok());
        QCOMPARE(all.value().count(), 2);
        // Row 0 is 0000007, the higher number, so the list runs from high to low.
        QCOMPARE(all.value().row(0)->nums, QStringLiteral("0000007"));
        const auto mine = admin.list(DocKind::Receipt, false, QStringLiteral("T000001"));
        QCOMPARE(mine.value().count(), 1);
        // A % in the client argument is not treated as a pattern, so it matches no account.
        QCOMPARE(admin.list(DocKind::Receipt, false, QStringLiteral("T00000%")).value().count(), 0);
        const auto invoices = admin.list(DocKind::Invoice, true, {});
        QCOMPARE(invoices.value().count(), 1);  // pharmacy charges are not the cashier's
        QCOMPARE(admin.list(DocKind::Invoice, false, QStringLiteral("T000002")).value().count(), 0);
        // A lookup that fails counts as taken.
        AdminFiles gone = AdminFiles::FromGlobals();
        gone.book = sb.root() + QStringLiteral("gone/book.mdb");
        // A failed lookup reports the number as recorded, so that number would be treated as
        // taken.
        QVERIFY(DocAdmin(gone).Recorded(DocNo::Receipt(99)));
        QVERIFY(DocAdmin(gone).Recorded(DocNo::Invoice(99)));
        QVERIFY(!DocAdmin(gone).list(DocKind::Receipt, true, {}).ok());
        // With the real files, receipt 99 reads as free.
        QVERIFY(!admin.Recorded(DocNo::Receipt(99)));
    }

    // Workstation A shows a document; B renumbers it away (and gives its number to another
    // document), or cancels it; A's change then acts on the document it showed, never on the
    // one that took its number: refused, nothing written anywhere, and the user told why in the
    // words of the check.
    void changeOfAShownDocument_data()
    {
        QTest::addColumn<bool>("isReceipt");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("meanwhile");  // nothing, renumbered, renumbered away, cancelled
        for (const char* meanwhile : {"nothing", "renumbered", "renumbered away", "cancelled"}) {
            for (const char* action : {"cancel", "cancel-unpost", "activate", "renumber", "redate", "note", "payment"})
                QTest::addRow("receipt %s, %s", action, meanwhile) << true << action << meanwhile;
            for (const char* action : {"cancel", "activate", "renumber", "redate", "note"})
                QTest::addRow("invoice %s, %s", action, meanwhile) << false << action << meanwhile;
        }
    }
    // Captures document 1 with store.shown, applies the simulated change directly to the files,
    // then makes the change through the captured document and compares the files before and after.
    void changeOfAShownDocument()
    {
        QFETCH(bool, isReceipt);
        QFETCH(QString, action);
        QFETCH(QString, meanwhile);
        test::Sandbox sb;
        const DocKind kind = isReceipt ? DocKind::Receipt : DocKind::Invoice;
        const QString prefix = isReceipt ? QStringLiteral("OR") : QStringLiteral("AR");
        if (isReceipt) {
            receipt(sb, QStringLiteral("0000001"), QStringLiteral("LOPEZ, JOSE - T000001"));
            receipt(sb, QStringLiteral("0000002"), QStringLiteral("MENDOZA, ANA - T000002"));
        } else {
            invoice(sb, QStringLiteral("0000001"));
            test::addInvoice(sb, QStringLiteral("0000002"), QStringLiteral("REYES, ROSA"), QStringLiteral("T000002"),
                             QStringLiteral("2026-02-11 08:01:02"),
                             {{QStringLiteral("O000001"), QStringLiteral("CONSULT"), QStringLiteral("FEE"), 1, 300}},
                             QStringLiteral("1201"), QStringLiteral("C000001"));
        }
        records(sb, prefix + QStringLiteral("0000001"), isReceipt);
        records(sb, prefix + QStringLiteral("0000002"), isReceipt);
        const DocumentStore store;
        const DocAdmin admin;
        const auto shown = store.shown(DocNo(kind, 1));
        QVERIFY(shown.ok() && shown.value());
        const DocumentAsShown& doc = *shown.value();
        // The shown form is the document number followed by " of " and the receipt's payor or the
        // invoice's explanation, which the refusal repeats.
        QCOMPARE(doc.what,
                 DocNo(kind, 1).shown() + (isReceipt ? QStringLiteral(" of LOPEZ, JOSE - T000001")
                                                     : QStringLiteral(" of CLINICAL CHARGES of CRUZ, JUAN SANTOS - T000001")));
        // Workstation B.
        if (meanwhile.startsWith(QLatin1String("renumbered"))) {
            QCOMPARE(admin.Renumber(DocNo(kind, 1), DocNo(kind, 9)).status, DocRenumberOutcome::Renumbered);
            if (meanwhile == QLatin1String("renumbered"))
                QCOMPARE(admin.Renumber(DocNo(kind, 2), DocNo(kind, 1)).status, DocRenumberOutcome::Renumbered);
        } else if (meanwhile == QLatin1String("cancelled")) {
            QVERIFY(isReceipt ? store.cancelReceipt(DocNo(kind, 1), true).ok()
                              : store.setInvoiceState(DocNo(kind, 1), kStamp, false).ok());
        }
        // A text of every document file, taken after B's change and before A's, to compare
        // against.
        const QString before = test::DocumentFilesText(sb, true);
        const Result<> done = changeShown(doc, action);
        if (meanwhile == QLatin1String("nothing")) {
            QVERIFY2(done.ok(), qPrintable(done.error()));
            // Activating a posted receipt has nothing to change.
            QCOMPARE(test::DocumentFilesText(sb, true) != before, action != QLatin1String("activate") || !isReceipt);
            return;
        }
        // The notes go by the document alone, whatever its state.
        if (meanwhile == QLatin1String("cancelled") && action == QLatin1String("note")) {
            QVERIFY2(done.ok(), qPrintable(done.error()));
            return;
        }
        QVERIFY(!done.ok());
        // Said as B left it.
        const QString now = meanwhile == QLatin1String("cancelled") ? QStringLiteral("cancelled")
                                                                    : QStringLiteral("renumbered to ") + DocNo(kind, 9).shown();
        QVERIFY2(done.error().startsWith(QStringLiteral("Sorry, ") + doc.what + QStringLiteral(" was ") + now +
                                         QStringLiteral(" at another workstation")),
                 qPrintable(done.error()));
        QCOMPARE(test::DocumentFilesText(sb, true), before);
    }

    // Each change of a shown document is refused only for what it writes or relies on. B saves
    // the client with only his phone changed (the save rewrites the payor of every receipt of
    // his, "(SANTOS)" becoming "SANTOS", and the particulars of his invoices), pays a receipt by
    // check, or re-dates the document; A's change then goes through unless it relies on what B
    // changed, and a refusal says what B changed that it relies on, naming the client once.
    void changeOfWhatAnActionDoesNotRelyOnRefusesNothing_data()
    {
        QTest::addColumn<bool>("isReceipt");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("told");  // empty: done
        for (const char* action : {"cancel", "cancel-unpost", "activate", "renumber", "redate", "note", "payment"})
            QTest::addRow("receipt %s, client saved", action) << true << "client saved" << action << "";
        for (const char* action : {"cancel", "activate", "renumber", "redate", "note"})
            QTest::addRow("invoice %s, client saved", action) << false << "client saved" << action << "";
        for (const char* action : {"renumber", "redate", "note"})
            QTest::addRow("receipt %s, paid by check", action) << true << "paid by check" << action << "";
        // Cancel and activate go by the explanation (its mark, the billing lock), which the
        // check's correction rewrites.
        QTest::newRow("receipt cancel, paid by check") << true << "paid by check"
                                                       << "cancel"
                                                       << "was changed to CHECK PAYMENT at another";
        QTest::newRow("receipt payment, paid by check")
            << true << "paid by check"
            << "payment"
            << "was changed to CHECK PAYMENT and given other check or card data at another";
        for (const char* action : {"cancel", "renumber", "note"})
            QTest::addRow("receipt %s, re-dated", action) << true << "re-dated" << action << "";
        QTest::newRow("receipt redate, re-dated") << true << "re-dated"
                                                  << "redate"
                                                  << "was re-dated to January 7, 2026 07:00:00 AM at another";
        QTest::newRow("receipt payment, re-dated") << true << "re-dated"
                                                   << "payment"
                                                   << "was re-dated to January 7, 2026 07:00:00 AM at another";
        for (const char* action : {"renumber", "note"})
            QTest::addRow("invoice %s, re-dated", action) << false << "re-dated" << action << "";
        // An invoice's cancel and activate write its dates again as they stand.
        for (const char* action : {"cancel", "redate"})
            QTest::addRow("invoice %s, re-dated", action)
                << false << "re-dated" << action << "was re-dated to January 7, 2026 07:00:00 AM at another";
    }
    // Seeds client T000001 and a document whose party reads "(SANTOS)" as the sale writes it,
    // applies B's change, then makes A's change through the document shown before it.
    void changeOfWhatAnActionDoesNotRelyOnRefusesNothing()
    {
        QFETCH(bool, isReceipt);
        QFETCH(QString, meanwhile);
        QFETCH(QString, action);
        QFETCH(QString, told);
        test::Sandbox sb;
        const DocKind kind = isReceipt ? DocKind::Receipt : DocKind::Invoice;
        test::addClient(sb, QStringLiteral("T000001"), QStringLiteral("CRUZ"), QStringLiteral("JUAN"), QStringLiteral("SANTOS"));
        // As the sale wrote them.
        if (isReceipt)
            receipt(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ, JUAN (SANTOS) - T000001"));
        else
            invoice(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ, JUAN (SANTOS)"));
        const QString no = DocNo(kind, 1).stored();
        records(sb, no, isReceipt);
        // For the activate rows the document is cancelled first, without unposting, so that
        // activating has something to do.
        if (action == QLatin1String("activate")) {
            const DocumentStore store;
            QVERIFY(isReceipt ? store.cancelReceipt(DocNo(kind, 1), false).ok()
                              : store.setInvoiceState(DocNo(kind, 1), kStamp, false).ok());
        }
        // The document is captured after any cancel above, so that the cancel is part of what A
        // saw.
        const DocumentStore store;
        const DocAdmin admin;
        const auto shown = store.shown(DocNo(kind, 1));
        QVERIFY(shown.ok() && shown.value());
        const DocumentAsShown& doc = *shown.value();
        // Workstation B.
        const QString party =
            isReceipt ? QStringLiteral("SELECT payor FROM officialreceipt") : QStringLiteral("SELECT explanation FROM arvoucher");
        // Saving only a phone number still rewrites the party text, which the check below confirms
        // before A acts.
        if (meanwhile == QLatin1String("client saved")) {
            const QString before = sb.value(test::kBook, party).toString();
            QCOMPARE(test::SaveClientPhone(QStringLiteral("T000001"), QStringLiteral("(917) 123-4567")).status,
                     ClientSaveOutcome::Saved);
            QVERIFY2(sb.value(test::kBook, party).toString() != before, qPrintable(before));
        } else if (meanwhile == QLatin1String("paid by check")) {
            QVERIFY(admin
                        .CorrectPayment(DocNo(kind, 1), {PaymentCorrection::Check, QStringLiteral("55"), QDate(2026, 3, 1),
                                                         QStringLiteral("BDO")})
                        .ok());
        } else {
            QVERIFY(isReceipt ? admin.RedateReceipt(DocNo(kind, 1).digits(), QDate(2026, 1, 7), QTime(7, 0)).ok()
                              : admin.RedateInvoice(DocNo(kind, 1).digits(), QDate(2026, 1, 7), QTime(7, 0)).ok());
        }
        const QString before = test::DocumentFilesText(sb, true);
        const Result<> done = changeShown(doc, action);
        if (told.isEmpty()) {
            QVERIFY2(done.ok(), qPrintable(done.error()));
            // A change that goes through must write something, so success is not a no-op.
            QVERIFY(test::DocumentFilesText(sb, true) != before);
            return;
        }
        QVERIFY(!done.ok());
        // The refusal begins with the shown form followed by a space and contains the row's
        // phrase.
        QVERIFY2(done.error().startsWith(QStringLiteral("Sorry, ") + doc.what + QLatin1Char(' ')) && done.error().contains(told),
                 qPrintable(done.error()));
        QCOMPARE(test::DocumentFilesText(sb, true), before);
    }

    // What another workstation changed of the party, to a change that went by it, is said naming
    // the client once: his own name rewritten by his save (the same account) is no other person;
    // another account is named.
    void changedPartyNamesTheClientOnce_data()
    {
        QTest::addColumn<bool>("isReceipt");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("told");
        QTest::newRow("receipt, name rewritten") << true << "CRUZ, JUAN SANTOS - T000001"
                                                 << "given its client's name as now recorded";
        QTest::newRow("receipt, another account") << true << "CRUZ, JUAN SANTOS - T000009"
                                                  << "made out to CRUZ, JUAN SANTOS - T000009";
        QTest::newRow("invoice, name rewritten") << false << "CLINICAL CHARGES of CRUZ, JUANITO SANTOS - T000001"
                                                 << "given its client's name as now recorded";
        QTest::newRow("invoice, another kind") << false << "LABORATORY CHARGES of CRUZ, JUAN S. - T000001"
                                               << "changed to LABORATORY CHARGES of CRUZ, JUAN S. - T000001";
    }
    // Compares two snapshots of the same document taken before and after a direct update of the
    // party column.
    void changedPartyNamesTheClientOnce()
    {
        QFETCH(bool, isReceipt);
        QFETCH(QString, now);
        QFETCH(QString, told);
        test::Sandbox sb;
        const DocKind kind = isReceipt ? DocKind::Receipt : DocKind::Invoice;
        if (isReceipt)
            receipt(sb, QStringLiteral("0000001"), QStringLiteral("CRUZ, JUAN (SANTOS) - T000001"));
        else
            invoice(sb, QStringLiteral("0000001"));
        const DocumentStore store;
        const auto shown = store.shown(DocNo(kind, 1));
        QVERIFY(shown.ok() && shown.value());
        sb.exec(test::kBook,
                isReceipt ? QStringLiteral("UPDATE officialreceipt SET payor = ?")
                          : QStringLiteral("UPDATE arvoucher SET explanation = ?"),
                {now});
        const auto again = store.shown(DocNo(kind, 1));
        QVERIFY(again.ok() && again.value());
        // Only the payor or explanation column is marked as relied on; the other two flags are
        // false.
        const DocumentRelies party{{isReceipt ? QStringLiteral("payor") : QStringLiteral("explanation")}, false, false};
        // Exactly one phrase is produced for the single changed field.
        QCOMPARE(DocumentChanges(*shown.value(), *again.value(), party), QStringList{told});
    }

    // The document as shown is gone when its header was removed, or when the book was
    // compacted (its row ids may name other documents then).
    void shownDocumentGone()
    {
        test::Sandbox sb;
        receipt(sb, QStringLiteral("0000001"));
        receipt(sb, QStringLiteral("0000002"));
        const DocumentStore store;
        const auto first = store.shown(DocNo::Receipt(1));
        const auto second = store.shown(DocNo::Receipt(2));
        QVERIFY(first.ok() && first.value() && second.ok() && second.value());
        sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE orno = 'OR0000001'"));
        // The change fails with "is no longer there", the state is unchanged, and a fresh shown
        // returns nothing.
        const Result<> r = store.cancelReceipt(*first.value(), false);
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(QStringLiteral("is no longer there")), qPrintable(r.error()));
        QVERIFY(!store.receiptState(DocNo::Receipt(1)).cancelled);
        QVERIFY(!store.shown(DocNo::Receipt(1)).value());
        db::Connection c = sb.open(test::kBook);
        // Marks the book's row ids as possibly reused. The second receipt's row still exists, yet
        // a change through its old capture is refused.
        db::RowIdsMoved(c);
        QVERIFY(!store.cancelReceipt(*second.value(), false).ok());
        QVERIFY(!store.receiptState(DocNo::Receipt(2)).cancelled);
    }
    // B removes the list's first document and adds another, of another client, under the same
    // number or another: SQLite gives it the removed row's id. The list holds that row id, but
    // the document is gone for it, read a page at a time or again on its own, and the number
    // search does not find the new one; nor is the new one read as the document the list
    // showed. A list opened afterwards holds it.
    void listedDocumentReplacedUnderItsRowId_data()
    {
        QTest::addColumn<bool>("receipts");
        QTest::addColumn<int>("number");  // the new document's
        QTest::newRow("receipt, its number given again") << true << 2;
        QTest::newRow("receipt, another number") << true << 7;
        QTest::newRow("invoice, its number given again") << false << 2;
        QTest::newRow("invoice, another number") << false << 7;
    }
    // Replaces the document a list holds with a new one under the same row id, then checks the old
    // list, a fresh capture and a new list.
    void listedDocumentReplacedUnderItsRowId()
    {
        QFETCH(bool, receipts);
        QFETCH(int, number);
        test::Sandbox sb;
        const DocKind kind = receipts ? DocKind::Receipt : DocKind::Invoice;
        for (const QString& no : {QStringLiteral("0000001"), QStringLiteral("0000002")})
            receipts ? receipt(sb, no) : invoice(sb, no);
        Result<AdminList> opened = DocAdmin().list(kind, true, {});
        QVERIFY(opened.ok());
        AdminList& list = opened.value();
        QCOMPARE(list.count(), 2);
        // The highest row id belongs to 0000002, the document written last and row 0 of the list.
        const qint64 listed =
            sb.value(test::kBook, QStringLiteral("SELECT max(rowid) FROM %1")
                                      .arg(receipts ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher")))
                .toLongLong();
        // ReplaceDocument deletes 0000002 and inserts the new document, which receives the same
        // row id.
        QCOMPARE(test::ReplaceDocument(sb, receipts, QStringLiteral("0000002"), DocNo(kind, number).digits()), listed);
        // The list treats its row 0 as gone, both when read as part of a page and when reread on
        // its own.
        QVERIFY(!list.row(0));
        QVERIFY(list.reread(0).ok() && !list.reread(0).value());
        QCOMPARE(list.row(1)->number, DocNo(kind, 1).stored());
        // The new number is not found even when it is 2 again, while document 1 stays at index 1.
        QCOMPARE(list.find(number), -1);
        QCOMPARE(list.find(1), 1);
        // Read through the list's mark, the row id no longer yields a document. Read by number, it
        // yields the new one under that same row id.
        QVERIFY(!DocumentStore().shown(kind, listed, list.mark()).value());
        const auto now = DocumentStore().shown(DocNo(kind, number));
        QVERIFY(now.ok() && now.value());
        QCOMPARE(now.value()->header.rowid(), listed);
        Result<AdminList> again = DocAdmin().list(kind, true, {});
        // A list opened now holds the new document at row 0.
        QCOMPARE(again.value().row(0)->rowid, listed);
    }

    // Another workstation renumbers a document across where the list's reading in steps
    // stands: down (it would come again further on) or up (it would be passed over). Each
    // document is in the list exactly once, the renumbered one under its new number.
    void listHoldsEachDocumentOnce_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // For example, "read, moved down" expects the document just below 4001, the place 4000
        // held before it moved to 5. "Moved up" expects it just below 5000, where 4995 falls now
        // that 4990 to 4999 are free.
        QTest::addColumn<int>("place");  // where the list shows it, by the number that stands above it
        QTest::newRow("read, moved down") << 4000 << 5 << 4001;
        QTest::newRow("not read yet, moved up") << 100 << 4995 << 5000;
    }
    // Opens the list partway, renumbers a document across the point reached, then reads to the end
    // and checks that each row id and the new number appear once.
    void listHoldsEachDocumentOnce()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, place);
        test::Sandbox sb;
        test::manyDocuments(sb, 5000, 0);
        // Free numbers to move to.
        sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE orno BETWEEN 'OR0000001' AND 'OR0000010' OR orno "
                                            "BETWEEN 'OR0004990' AND 'OR0004999'"));
        const QStringList whole = test::wholeList(sb, true, {});
        Result<AdminList> opened = DocAdmin().list(DocKind::Receipt, true, {});
        QVERIFY(opened.ok());
        AdminList& list = opened.value();
        // The opening read stops between 4000 and 100, so the first case moves a document already
        // read and the second moves one not read yet.
        QVERIFY(!list.complete());
        QVERIFY(list.count() > whole.indexOf(QStringLiteral("OR0004000")));
        QVERIFY(list.count() < whole.indexOf(QStringLiteral("OR0000100")));
        QCOMPARE(DocAdmin().Renumber(DocNo::Receipt(from), DocNo::Receipt(to)).status, DocRenumberOutcome::Renumbered);
        list.extend(std::numeric_limits<int>::max());
        QVERIFY(list.complete());
        QCOMPARE(list.count(), int(whole.size()));
        std::set<qint64> ids;
        QStringList numbers;
        for (int i = 0; i < list.count(); ++i) {
            const std::optional<AdminRow> r = list.row(i);
            QVERIFY2(r, qPrintable(QString::number(i)));
            ids.insert(r->rowid);
            numbers << r->number;
        }
        // Distinct row ids equal the count, so no document appears twice and, with the count
        // check, none is missing.
        QCOMPARE(int(ids.size()), list.count());
        QCOMPARE(numbers.count(DocNo::Receipt(to).stored()), 1);
        QCOMPARE(numbers.count(DocNo::Receipt(from).stored()), 0);
        const int at = list.find(to);
        QCOMPARE(at, numbers.indexOf(DocNo::Receipt(place).stored()) + 1);
        QCOMPARE(list.row(at)->number, DocNo::Receipt(to).stored());
    }

    // The same renumber up, landing while the list reads a step: a writer waiting for the
    // step's read gets in the moment that read ends, before the list reads anything else.
    // The document is still listed once, at its new number's place.
    void listSeesARenumberDuringAStep()
    {
        // Does the same upward move as the second case of the previous test, but triggered inside
        // a page read rather than between reads.
        test::Sandbox sb;
        test::manyDocuments(sb, 5000, 0);
        sb.exec(test::kBook, QStringLiteral("DELETE FROM officialreceipt WHERE orno BETWEEN 'OR0004990' AND 'OR0004999'"));
        const QStringList whole = test::wholeList(sb, true, {});
        // Enables the statement hooks that AfterStatement relies on.
        test::WatchStatements();
        Result<AdminList> opened = DocAdmin().list(DocKind::Receipt, true, {});
        QVERIFY(opened.ok());
        AdminList& list = opened.value();
        QVERIFY(list.count() < whole.indexOf(QStringLiteral("OR0000100")));
        bool renumbered = false;
        // The renumber runs right after the list's step statement ("ORDER BY orno DESC") ends,
        // before the list's next read.
        const test::AfterStatement renumber(QStringLiteral("ORDER BY orno DESC"), [&renumbered] {
            renumbered = DocAdmin().Renumber(DocNo::Receipt(100), DocNo::Receipt(4995)).status == DocRenumberOutcome::Renumbered;
        });
        // Reading 100 more rows runs the step statement and so fires the hook.
        list.extend(100);
        QVERIFY(renumbered);
        list.extend(std::numeric_limits<int>::max());
        QVERIFY(list.complete());
        QCOMPARE(list.count(), int(whole.size()));
        const int at = list.find(4995);
        // The document is listed once, just below OR0005000, where 4995 falls with 4990 to 4999
        // free.
        QCOMPARE(at, whole.indexOf(QStringLiteral("OR0005000")) + 1);
        QCOMPARE(list.row(at)->number, QStringLiteral("OR0004995"));
    }
};

// Expands to a main that runs every slot of PosDocAdminTest with a non-GUI application object.
QTEST_GUILESS_MAIN(PosDocAdminTest)
#include "test_pos_docadmin.moc"
