// The bench's server folder holds books the posting could have written: every receipt and
// invoice of `tarnbench make-data` balances the way the posting's own documents do. The rules
// are checked first on documents the posting engine wrote, so that they are the posting's.
#include "support/testkit.h"

#include "cashier/core/basket.h"
#include "cashier/core/posting.h"
#include "cashier/core/pricing.h"
#include "framework/globals.h"
#include "platform/clock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;
using namespace tarn::cashier;
using money::Cents;

namespace {

// A NULL column counts as zero cents. This lets an empty debit, credit or overdisc cell add
// nothing.
Cents cents(const QVariant& v)
{
    return v.isNull() ? 0 : money::FromDouble(v.toDouble());
}

// What a document's item-ledger rows add up to.
struct Lines {
    // Item-ledger rows found for the document. Zero means the book has lines with no items behind
    // them.
    int rows = 0;
    Cents nets = 0;  // the rows' amounts
    Cents grosses = 0;  // what a receipt credits: a surcharged row's price and surcharge
    Cents discounts = 0;  // the rows' discounts above zero
    // A set, so rows that agree on one gross discount collapse into one value. More than one value
    // is a fault.
    QSet<Cents> overdiscs;  // of the rows that carry one
    // Holds only the last row-level fault seen; later rows overwrite earlier ones.
    QString fault;
};

// Every document of a server folder that its books could not hold as the posting writes
// them, with the reason.
QStringList offTheBooks(const QString& server)
{
    QStringList faults;
    auto open = [&](const QString& rel) { return db::Connection::open(server + rel, true); };
    // The three books read here are the journal, the code tables and the chart of accounts.
    db::Connection book = open(kBook), lib = open(kTarnFile), acct = open(kMainAcct);
    QList<double> rates;
    for (const db::Row& r : lib.rows(QStringLiteral("SELECT discount FROM xDiscount")))
        rates << std::fabs(r.real(QStringLiteral("discount")));
    QHash<QString, QString> companies, titles;
    for (const db::Row& r : lib.rows(QStringLiteral("SELECT code, description FROM xChargeTo")))
        companies.insert(r.text(QStringLiteral("code")), r.text(QStringLiteral("description")));
    for (const db::Row& r : acct.rows(QStringLiteral("SELECT code, description FROM fscodes")))
        titles.insert(r.text(QStringLiteral("code")), r.text(QStringLiteral("description")));

    QMap<QString, Lines> lines;
    // Item rows from the cashier, laboratory and radiology ledgers are summed under one key per
    // document. The key is OR or AR plus the refno, the same form the journal's refno takes.
    for (const QString& ledger : {kCashierLedger, kLabInv, kRadInv}) {
        db::Connection c = open(ledger);
        for (const db::Row& r : c.rows(QStringLiteral("SELECT ref, refno, qty, price, discount, amount, overdisc FROM ledger"))) {
            const QString doc =
                (r.text(QStringLiteral("ref")) == QLatin1String("OR") ? QStringLiteral("OR") : QStringLiteral("AR")) +
                r.text(QStringLiteral("refno"));
            Lines& l = lines[doc];
            // Example: CBC 2 × 300.00 gives a full of 600.00. With a 60.00 discount the amount
            // must be exactly 540.00 to the cent.
            const Cents full = money::Times(cents(r[QStringLiteral("price")]), r.real(QStringLiteral("qty")));
            const Cents discount = cents(r[QStringLiteral("discount")]), amount = cents(r[QStringLiteral("amount")]);
            if (amount != full - discount)
                l.fault = QStringLiteral("a line's amount is not its price less its discount");
            ++l.rows;
            l.nets += amount;
            // A negative discount is a surcharge, and the receipt credits it on top of the price.
            // A 100.00 row with a -10.00 discount adds 110.00.
            l.grosses += discount < 0 ? full - discount : full;
            l.discounts += std::max<Cents>(0, discount);
            // Only cashier-ledger rows may carry the gross discount. A nonzero value on a
            // laboratory or radiology row is a fault.
            if (ledger == kCashierLedger)
                l.overdiscs.insert(cents(r[QStringLiteral("overdisc")]));
            else if (cents(r[QStringLiteral("overdisc")]) != 0)
                l.fault = QStringLiteral("a laboratory or radiology line carries the gross discount");
        }
    }
    // The gross discount of a sale is a rate of the discount table of the sale after its item
    // discounts, as the sale screen computes it.
    auto ofTheTable = [&](Cents discount, Cents base) {
        // The amount must equal DiscountAmount of the base at some rate of the table, compared
        // without sign. An empty table matches nothing.
        for (double rate : rates)
            if (DiscountAmount(base, rate, false) == std::llabs(discount))
                return true;
        return false;
    };

    // Book lines are grouped by refno in rowid order. Only documents that have book lines are
    // checked.
    QMap<QString, std::vector<db::Row>> journal;
    for (const db::Row& r :
         book.rows(QStringLiteral("SELECT refno, idcode, fscode, description, debit, credit FROM ledger ORDER BY rowid")))
        journal[r.text(QStringLiteral("refno"))].push_back(r);
    QHash<QString, QString> explanations;
    // Joins each document's explanation, check date and the date part of its own date with '|'.
    // Invoices have no check date, so that part is empty.
    for (const db::Row& r :
         book.rows(QStringLiteral("SELECT orno AS doc, explanation, checkdate, ordate AS dates FROM officialreceipt "
                                  "UNION ALL SELECT arno, explanation, NULL, ardate FROM arvoucher")))
        explanations.insert(r.text(QStringLiteral("doc")), r.text(QStringLiteral("explanation")) + QLatin1Char('|') +
                                                               r.text(QStringLiteral("checkdate")) + QLatin1Char('|') +
                                                               r.text(QStringLiteral("dates")).left(10));

    for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
        const QString& doc = it.key();
        const bool invoice = doc.startsWith(QLatin1String("AR"));
        const Lines l = lines.value(doc);
        auto fault = [&](const QString& why) { faults << doc + QStringLiteral(": ") + why; };
        if (!l.fault.isEmpty())
            fault(l.fault);
        // Without item rows the sums below mean nothing, so the document is reported once and
        // skipped.
        if (l.rows == 0) {
            fault(QStringLiteral("no item-ledger line"));
            continue;
        }
        Cents debits = 0, credits = 0, income = 0, discount = 0, settlement = 0;
        int settlements = 0;
        QString settlementAccount, idcode, description;
        for (const db::Row& r : it.value()) {
            const Cents d = cents(r[QStringLiteral("debit")]), c = cents(r[QStringLiteral("credit")]);
            const QString fscode = r.text(QStringLiteral("fscode"));
            debits += d;
            credits += c;
            // On an invoice, any line with an id code is the receivable. On a receipt, a line to
            // 1101, 1102 or 1103 is the payment.
            const bool settles =
                invoice ? !r.text(QStringLiteral("idcode")).isEmpty()
                        : QStringList{QStringLiteral("1101"), QStringLiteral("1102"), QStringLiteral("1103")}.contains(fscode);
            // The 4102 and 4103 lines are netted as debits, so a surcharge credited there makes
            // the total negative.
            if (fscode == QLatin1String("4102") || fscode == QLatin1String("4103")) {
                discount += d - c;
            } else if (!settles) {
                income += c - d;
            } else {
                settlement += d - c;
                ++settlements;
                settlementAccount = fscode;
                idcode = r.text(QStringLiteral("idcode"));
                description = r.text(QStringLiteral("description"));
            }
        }
        if (debits != credits)
            fault(QStringLiteral("debits %1, credits %2").arg(debits).arg(credits));
        // A document must have exactly one payment or receivable line. None, or two, is a fault.
        if (settlements != 1)
            fault(QStringLiteral("%1 payment or receivable lines").arg(settlements));
        if (l.overdiscs.size() > 1)
            fault(QStringLiteral("its lines carry different gross discounts"));
        // The single agreed gross discount. It is 0 when the document has no cashier-ledger rows,
        // as on an invoice of laboratory items alone.
        const Cents gross = l.overdiscs.isEmpty() ? 0 : *l.overdiscs.cbegin();
        const QStringList doc3 = explanations.value(doc).split(QLatin1Char('|'));
        if (invoice) {
            // Credited net of the item discounts; the gross discount on the other-charge lines,
            // to the discount account and off the receivable.
            if (income != l.nets)
                fault(QStringLiteral("income %1, its lines %2").arg(income).arg(l.nets));
            if (!l.overdiscs.isEmpty() && gross != discount)
                fault(QStringLiteral("gross discount %1 on its lines, %2 in the books").arg(gross).arg(discount));
            if (settlement != l.nets - discount)
                fault(QStringLiteral("receivable %1, its lines less the discount %2").arg(settlement).arg(l.nets - discount));
            if (discount != 0 && !ofTheTable(discount, l.nets))
                fault(QStringLiteral("a gross discount of %1 is no rate of the discount table of %2").arg(discount).arg(l.nets));
            const QString title = titles.value(settlementAccount);
            // An invoice's explanation ends with the client's seven-character code. A receivable
            // under that code is the client's own, and any other code must be a company.
            const QString client = doc3.value(0).right(7);
            if (idcode == client) {
                if (description != title)
                    fault(QStringLiteral("the client's receivable reads '%1'").arg(description));
            } else if (!companies.contains(idcode) || description != title + QStringLiteral(" - ") + companies.value(idcode)) {
                fault(QStringLiteral("the company's receivable reads '%1' for %2").arg(description, idcode));
            }
        } else {
            // Credited whole; the item discounts and the gross discount debited together, a
            // gross surcharge credited; paid to the account of its way of payment.
            if (income != l.grosses)
                fault(QStringLiteral("income %1, its lines %2").arg(income).arg(l.grosses));
            if (discount != l.discounts + gross)
                fault(QStringLiteral("discounts %1 in the books, %2 on its lines").arg(discount).arg(l.discounts + gross));
            if (settlement != l.nets - gross)
                fault(QStringLiteral("paid %1, its lines less the gross discount %2").arg(settlement).arg(l.nets - gross));
            if (gross != 0 && !ofTheTable(gross, l.nets))
                fault(QStringLiteral("a gross discount of %1 is no rate of the discount table of %2").arg(gross).arg(l.nets));
            const QString way = doc3.value(0);
            // The payment account depends on the explanation. A card goes to 1102. A check goes to
            // 1103 when it is dated after the receipt's date, else to 1102. Anything else is cash,
            // 1101.
            QString account = QStringLiteral("1101");
            if (way.contains(QLatin1String("CARD")))
                account = QStringLiteral("1102");
            else if (way.contains(QLatin1String("CHECK")))
                account = QDate::fromString(doc3.value(1), QStringLiteral("MMMM d, yyyy")) >
                                  QDate::fromString(doc3.value(2), Qt::ISODate)
                              ? QStringLiteral("1103")
                              : QStringLiteral("1102");
            if (settlementAccount != account)
                fault(QStringLiteral("a %1 paid to %2").arg(way, settlementAccount));
        }
    }
    return faults;
}

// One basket row: prices and the item discount in currency units, quantity in units.
struct Line {
    QString code, description, genericdesc;
    double qty, price, discount;
};

void basket(const std::vector<Line>& lines, double grossRate, bool surcharge)
{
    db::Connection c = db::Connection::open(G().Temp3Db);
    // Clears the items table first, so each basket replaces the one before it.
    c.exec(QStringLiteral("DELETE FROM items"));
    for (const Line& l : lines)
        c.exec(QStringLiteral("INSERT INTO items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                              "VALUES (?, ?, ?, ?, 'PROC', ?, ?, 0)"),
               {l.code, l.description, l.genericdesc, l.qty, l.price, l.discount});
    // The gross discount as the sale screen puts it: the chosen rate of the sale's net.
    const Cents gross = DiscountAmount(GetBasketTotals().gross, grossRate, surcharge);
    c.exec(QStringLiteral("UPDATE items SET overdisc = ?"), {money::ToDouble(gross)});
}

}  // namespace

class TestPosBenchBooks : public QObject {
    Q_OBJECT
private slots:
    // The rules hold for what the posting writes: charges to a company and to the client,
    // with and without a gross discount, laboratory items alone; receipts paid cash, by card
    // and by a post-dated check, with item discounts, a gross discount and a gross surcharge.
    void theRulesAreThePostings()
    {
        Sandbox box;
        // CBC and CHEST PA have income accounts. FBS has none.
        box.exec(kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                            "('100001','CBC','HEMATOLOGY',1,'5101'), ('100002','FBS','CLINICAL CHEMISTRY',1,'')");
        box.exec(kTarnFile, "INSERT INTO xRadioCode (code, description, typedesc, active, fscode) VALUES "
                            "('200001','CHEST PA','X-RAY',1,'5103')");
        box.exec(kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES "
                            "('300001','ROOM USE','PROCEDURES',1,'5114')");
        box.exec(kTarnFile, "INSERT INTO xChargeTo (code, description, description2) VALUES ('C000123','ACME MINING','COMPANY')");
        // The discount table is replaced with exactly these rates. The 20 % and 10 % gross rates
        // used below must be found in it.
        box.exec(kTarnFile, "DELETE FROM xDiscount");
        box.exec(kTarnFile, "INSERT INTO xDiscount (code, description, discount) VALUES ('01','DISCOUNT SENIOR CITIZEN',20), "
                            "('02','DISCOUNT EMPLOYEE',10), ('03','ADD RUSH FEE',10)");
        box.exec(kMainData,
                 "INSERT INTO patient (accno, lastname, firstname, middlename) VALUES ('H000001','DELA CRUZ','JUAN','.')");
        // Uses the first receivable account in code order, leaving out 1157.
        const QString receivable =
            box.value(kMainAcct, "SELECT code FROM fscodes WHERE group3 = 'RECEIVABLES' AND code <> '1157' "
                                 "ORDER BY code LIMIT 1")
                .toString();
        QVERIFY(!receivable.isEmpty());
        SaleContext s;
        s.CurrentClientNo = QStringLiteral("H000001");
        s.CurrentClientName = QStringLiteral("DELA CRUZ, JUAN (.)");
        s.CurrentUser = QStringLiteral("cashier1");
        s.CustomerName = s.CurrentClientName;
        s.SaleDate = clock::Today();
        s.ReceivableAccount = receivable;
        const std::vector<Line> mixed = {{"L100001", "CBC", "HEMATOLOGY", 2, 300, 60},
                                         {"R200001", "CHEST PA", "X-RAY", 1, 500, 0},
                                         {"O300001", "ROOM USE", "PROCEDURES", 3, 125, 75}};
        // Prices with odd cents: FBS is 3 × 99.99, so rounding on the way to the books also gets
        // checked.
        const std::vector<Line> lab = {{"L100001", "CBC", "HEMATOLOGY", 1, 300.01, 0},
                                       {"L100002", "FBS", "CLINICAL CHEMISTRY", 3, 99.99, 0}};

        // The first charge goes to a company with a 20 % gross discount. The next three charge the
        // client, with 10 %, with none, and with a 10 % surcharge.
        s.ChargeMode = QStringLiteral("C000123");
        s.ChargeToName = QStringLiteral("ACME MINING");
        s.SeniorDiscount = true;
        basket(mixed, 20, false);
        QVERIFY(PostCharge(s).SalePosted);
        s.ChargeMode = kChargeToClient;
        s.SeniorDiscount = false;
        basket(lab, 10, false);
        QVERIFY(PostCharge(s).SalePosted);
        basket(lab, 0, false);
        QVERIFY(PostCharge(s).SalePosted);
        basket(mixed, 10, true);
        QVERIFY(PostCharge(s).SalePosted);

        // The three receipts are cash with 20 %, card with a 10 % surcharge, and a check dated 30
        // days ahead with no gross discount. By the payment rule, the check has to land in 1103.
        s.PaymentAccount = QStringLiteral("1101");
        s.SeniorDiscount = true;
        basket(mixed, 20, false);
        QVERIFY(PostSales(PayCash, s).SalePosted);
        s.SeniorDiscount = false;
        s.PaymentAccount = QStringLiteral("1102");
        s.CardNo = QStringLiteral("4111");
        basket(lab, 10, true);
        QVERIFY(PostSales(PayCard, s).SalePosted);
        s.PaymentAccount = QStringLiteral("1103");
        // The check date uses the same month-name form that offTheBooks parses.
        s.CheckDate = s.SaleDate.addDays(30).toString(QStringLiteral("MMMM d, yyyy"));
        basket(mixed, 0, false);
        QVERIFY(PostSales(PayCheck, s).SalePosted);

        // Seven postings must give seven separate documents in the book.
        QCOMPARE(box.value(kBook, "SELECT count(DISTINCT refno) FROM ledger").toInt(), 7);
        const QStringList faults = offTheBooks(box.server());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A small bench folder: every document keeps the same rules, gross discounts included.
    void benchFolderKeepsThem()
    {
        QTemporaryDir dir;
        QProcess bench;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the bench's config at the temporary folder, so its settings are written and
        // removed there.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        bench.setProcessEnvironment(env);
        // Merges stderr into stdout, so a failure message shows all of the bench's output.
        bench.setProcessChannelMode(QProcess::MergedChannels);
        // The trailing slash matters because offTheBooks builds each book's path as server plus a
        // relative path.
        const QString server = dir.filePath(QStringLiteral("server")) + QLatin1Char('/');
        bench.start(QStringLiteral(TARN_BIN_DIR "/tarnbench"),
                    {QStringLiteral("make-data"), server, QStringLiteral("--scale"), QStringLiteral("0.001")});
        // Waits up to five minutes for the bench to finish.
        QVERIFY(bench.waitForFinished(300000));
        QVERIFY2(bench.exitStatus() == QProcess::NormalExit && bench.exitCode() == 0, bench.readAll().constData());

        const QStringList faults = offTheBooks(server);
        // On failure, shows the number of faulty documents and at most the first 20.
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 documents, e.g.\n").arg(faults.size()) +
                                              faults.mid(0, 20).join(QLatin1Char('\n'))));
        // Not a vacuous pass: gross discounts and surcharges on receipts and invoices, charges
        // to companies, cards and checks.
        db::Connection book = db::Connection::open(server + kBook, true);
        // Gross discounts were posted on invoices.
        QVERIFY(book.value("SELECT count(*) FROM ledger WHERE refno LIKE 'AR%' AND fscode IN ('4102', '4103')").toInt() > 0);
        // A credit to a discount account on a receipt means a gross surcharge was posted.
        QVERIFY(book.value("SELECT count(*) FROM ledger WHERE refno LIKE 'OR%' AND fscode IN ('4102', '4103') AND credit > 0")
                    .toInt() > 0);
        // At least one invoice is charged to a company code.
        QVERIFY(book.value("SELECT count(*) FROM ledger WHERE refno LIKE 'AR%' AND idcode LIKE 'C%'").toInt() > 0);
        // Card payments, or checks not dated ahead, were posted.
        QVERIFY(book.value("SELECT count(*) FROM ledger WHERE fscode = '1102'").toInt() > 0);
    }
};

// Supplies main() for this QtTest class. The moc include below is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_MAIN(TestPosBenchBooks)
#include "test_pos_benchbooks.moc"
