/*
 * Builds small books for report tests by inserting rows straight into the sandbox's databases.
 * addReceipt and addInvoice each write a document header, one item-ledger row per unit and journal
 * lines through addLedger, and call addRecord for every unit, which writes an examination record
 * only for units with a referrer or an agent. Unit, Receipt and Invoice are plain descriptions
 * whose defaults let a test set only the fields it checks. addInvoice reads its receivable account
 * from the sandbox's chart through receivable, so that account has to be there before an invoice
 * is added. rendered builds a numbered report from its template and data file and returns its
 * text, or a line starting "REPORT FAILED: ".
 */
#pragma once
// Small books for the report tests: receipts and charge invoices written the way the posting
// engine writes them (document header, journal lines, item-ledger units, examination
// records), and the rendered text of a report.

#include "support/testkit.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/reporttable.h"
#include "framework/globals.h"
#include "platform/os.h"
#include "platform/report/report.h"

#include <QDate>
#include <QString>
#include <vector>

namespace tarn::test::reports {

// One item line of a document. Its amount is price times qty minus discount. Only a unit that is
// posted and not cancelled reaches the journal and the document's net; every unit still gets its
// item-ledger row.
struct Unit {
    QString itemcode;  // with its letter: L000001, R000002, O000003
    QString desc;
    double price = 0;
    double discount = 0;  // of this unit
    QString units = QStringLiteral("PROC");
    QString income = QStringLiteral("5101");
    int qty = 1;
    bool cancelled = false;
    bool posted = true;
    QString referrer;     // written into the examination record
    QString agent;        // its diagnosis column
};

// Written by addReceipt as an "OR" plus number document, with the bare number on its item-ledger
// rows.
struct Receipt {
    QString number;  // seven digits
    QString date = QStringLiteral("2026-03-14 09:00:00");
    QString payor = QStringLiteral("DELA CRUZ, JUAN - H000001");
    QString encoder = QStringLiteral("cashier");
    QString lineUser;  // the item lines' user; the encoder when empty
    QString payAccount = QStringLiteral("1101");
    QString explanation = QStringLiteral("CASH PAYMENT");
    QString creditno, checkno, checkdate;
    QString discountAccount;  // 4102 or 4103 when the units carry discounts
    QString company;          // an idcode on a journal line (the receipt's company)
    double overdisc = 0;
    std::vector<Unit> units;
};

// Written by addInvoice as an "AR" plus number document; its journal lines all carry that prefixed
// number.
struct Invoice {
    QString number;  // seven digits
    QString date = QStringLiteral("2026-03-14 10:00:00");
    QString client = QStringLiteral("SANTOS, ANA - H000002");
    QString explanation;  // "CLINICAL CHARGES of " + client when empty
    QString encoder = QStringLiteral("cashier");
    QString company = QStringLiteral("C000101");
    // The whole-sale discount (negative: a surcharge): on the other-charge lines, to the
    // discount account and off the receivable.
    double overdisc = 0;
    QString discountAccount = QStringLiteral("4102");
    std::vector<Unit> units;
};

// The lowest-coded account of the RECEIVABLES group, leaving out 1157, which addReceipt uses for
// its company line.
inline QString receivable(const Sandbox& sb)
{
    return sb.value(kMainAcct, QStringLiteral("SELECT code FROM fscodes WHERE group3 = 'RECEIVABLES' AND code <> '1157' "
                                              "ORDER BY code LIMIT 1"))
        .toString();
}

// Chooses the result database of an examination record. An L code goes to lab results whatever its
// units. Otherwise the upper-cased units decide: exact X-RAY, ULTRASOUND or MAMMOGRAM, any units
// containing ECHO, and everything else, including the default PROC, falls to CT results.
inline QString resultDbOf(const Unit& u)
{
    if (u.itemcode.startsWith(u'L'))
        return kLabRes;
    const QString t = u.units.toUpper();
    if (t == QLatin1String("X-RAY"))
        return kXrayRes;
    if (t == QLatin1String("ULTRASOUND"))
        return kUltRes;
    if (t.contains(QLatin1String("ECHO")))
        return kEchoRes;
    if (t == QLatin1String("MAMMOGRAM"))
        return kMamRes;
    return kCtRes;
}

inline void addRecord(const Sandbox& sb, const QString& doc, const Unit& u, const QString& date)
{
    // A unit with neither a referrer nor an agent gets no record.
    if (u.referrer.isEmpty() && u.agent.isEmpty())
        return;
    // medlabcode drops the code's letter (L000001 gives 000001), datetaken keeps only the day, and
    // years is always 2026.
    sb.exec(resultDbOf(u), QStringLiteral("INSERT INTO xRecords (caseno, medlabcode, referredby, diagnosis, datetaken, years) "
                                          "VALUES (?, ?, ?, ?, ?, 2026)"),
            {doc, u.itemcode.right(6), u.referrer, u.agent, date.left(10)});
}

// One journal line in the book. Its date is cut to the day, and idcode is empty and posted is 1
// unless given.
inline void addLedger(const Sandbox& sb, const QString& refno, const QString& date, const QString& fscode, double debit,
                      double credit, const QString& idcode = {}, int posted = 1)
{
    sb.exec(kBook, QStringLiteral("INSERT INTO ledger (refno, dates, idcode, fscode, debit, credit, posted) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {refno, date.left(10), idcode, fscode, debit, credit, posted});
}

inline void addReceipt(const Sandbox& sb, const Receipt& r)
{
    const QString orno = QStringLiteral("OR") + r.number;
    sb.exec(kBook, QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder, creditno, checkno, checkdate) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {orno, r.date, r.payor, r.explanation, r.encoder, r.creditno, r.checkno, r.checkdate});
    double net = 0, discounts = 0;
    int transno = 0;
    // transno counts from 1 for each receipt and numbers cancelled and unposted units too.
    for (const Unit& u : r.units) {
        // Example: price 300, qty 2, discount 50 gives 550.
        const double amount = u.price * u.qty - u.discount;
        // The line's encoder is the line user, or the receipt's encoder when that is empty,
        // followed by " - H000001".
        sb.exec(kCashierLedger,
                QStringLiteral("INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, posted, "
                               "cancelled, encoder, overdisc, transno) VALUES ('OR', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {r.number, r.date, u.itemcode, u.desc, u.qty, u.units, u.price, u.discount, amount, u.posted ? 1 : 0,
                 u.cancelled ? 1 : 0, (r.lineUser.isEmpty() ? r.encoder : r.lineUser) + QStringLiteral(" - H000001"), r.overdisc,
                 ++transno});
        if (!u.cancelled && u.posted) {
            // Income is credited with the gross price times qty, not the amount; the discounts are
            // debited apart. With the example above: credit 600, net 550, discounts 50.
            addLedger(sb, orno, r.date, u.income, 0, u.price * u.qty);
            net += amount;
            discounts += u.discount;
        }
        addRecord(sb, orno, u, r.date);
    }
    // The whole-sale discount comes off the net only after every unit is summed.
    net -= r.overdisc;
    // Debits the unit discounts plus overdisc, but only when some unit carries a discount and an
    // account is given. With discounts 50 and overdisc 20: debit 70, payment 530, matching the 600
    // credited.
    if (discounts != 0 && !r.discountAccount.isEmpty())
        addLedger(sb, orno, r.date, r.discountAccount, discounts + r.overdisc, 0);
    // A zero-amount line under 1157 that only carries the company's idcode.
    if (!r.company.isEmpty())
        addLedger(sb, orno, r.date, QStringLiteral("1157"), 0, 0, r.company);
    // A receipt whose net is zero, for example one with every unit cancelled, gets no payment
    // line.
    if (net != 0)
        addLedger(sb, orno, r.date, r.payAccount, net, 0);
}

inline void addInvoice(const Sandbox& sb, const Invoice& v)
{
    const QString arno = QStringLiteral("AR") + v.number;
    const QString explanation = v.explanation.isEmpty() ? QStringLiteral("CLINICAL CHARGES of ") + v.client : v.explanation;
    // The case number is always WALK-IN.
    sb.exec(kBook, QStringLiteral("INSERT INTO arvoucher (arno, ardate, caseno, explanation, encoder) VALUES (?, ?, 'WALK-IN', ?, ?)"),
            {arno, v.date, explanation, v.encoder});
    double net = 0;
    int transno = 0;
    for (const Unit& u : v.units) {
        const double amount = u.price * u.qty - u.discount;
        const bool lab = u.itemcode.startsWith(u'L'), rad = u.itemcode.startsWith(u'R');
        // L units go to the lab inventory, R units to the radiology inventory, and the rest to the
        // cashier ledger.
        const QString file = lab ? kLabInv : rad ? kRadInv : kCashierLedger;
        // Lab and radiology rows store only the day, the code without its letter and a null
        // overdisc. Other rows keep the full date and time, the whole code and the invoice's
        // overdisc.
        sb.exec(file,
                QStringLiteral(
                    "INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, "
                    "posted, cancelled, encoder, transno, overdisc) VALUES ('CH', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {v.number, (lab || rad) ? v.date.left(10) : v.date, (lab || rad) ? u.itemcode.right(6) : u.itemcode, u.desc,
                 u.qty, u.units, u.price, u.discount, amount, u.posted ? 1 : 0, u.cancelled ? 1 : 0,
                 v.encoder + QStringLiteral(" - H000002"), ++transno, (lab || rad) ? QVariant() : QVariant(v.overdisc)});
        if (!u.cancelled && u.posted) {
            // Unlike a receipt, an invoice credits income with the discounted amount.
            addLedger(sb, arno, v.date, u.income, 0, amount);
            net += amount;
        }
        addRecord(sb, arno, u, v.date);
    }
    // A positive overdisc debits the discount account, a negative one credits it by its size, and
    // zero writes no line.
    if (v.overdisc > 0)
        addLedger(sb, arno, v.date, v.discountAccount, v.overdisc, 0);
    else if (v.overdisc < 0)
        addLedger(sb, arno, v.date, v.discountAccount, 0, -v.overdisc);
    // Always written, even for a zero net. Example: net 1000 with overdisc -50 debits 1050 to the
    // receivable under the company, against a 50 credit to the discount account.
    addLedger(sb, arno, v.date, receivable(sb), net - v.overdisc, 0, v.company);
}

// A company code and name in the main accounts' idcodes table.
inline void addCompany(const Sandbox& sb, const QString& code, const QString& name)
{
    sb.exec(kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES (?, ?)"), {code, name});
}

// The report as plain text, laid out from its real template and scratch file.
inline QString rendered(int number, const QString& formula)
{
    const auto entry = cashier::ReportFor(number);
    report::Job job;
    // Both the template and the data file are looked for under os::DummyDir().
    job.templatePath = os::DummyDir() + entry->templateFile;
    job.dataPath = os::DummyDir() + entry->dataFile;
    job.formula = formula;
    const Result<report::Document> built = report::Build(job);
    return built ? report::ToPlainText(built.value()) : QStringLiteral("REPORT FAILED: ") + built.error();
}

}  // namespace tarn::test::reports
