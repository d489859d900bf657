#pragma once
// Small writers of the rows the main screen reads: clients, receipts and invoices laid down
// as the posting lays them down (item-ledger unit rows, income credits, discount, payment
// and receivable lines), so each test states only what it is about.

#include "support/testkit.h"

#include "framework/globals.h"
#include "platform/boxes.h"
#include "platform/money.h"

#include <QString>
#include <cmath>
#include <functional>
#include <vector>

namespace tarn::test {

// Every row of the files documents live in, as text: the headers and the accounting ledger,
// the item ledgers and, when asked, the examination records. What a refused change leaves.
inline QString DocumentFilesText(const Sandbox& sb, bool examinations = false)
{
    QStringList out;
    const auto dump = [&](const QString& file, const QString& table) {
        for (const db::Row& r : sb.rows(file, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << r.at(i).toString();
            out << file + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    };
    for (const QString& t : {QStringLiteral("officialreceipt"), QStringLiteral("arvoucher"), QStringLiteral("ledger")})
        dump(kBook, t);
    for (const QString& f : {kCashierLedger, kLabInv, kRadInv})
        dump(f, QStringLiteral("ledger"));
    if (examinations)
        for (const QString& f : kResultDbs)
            dump(f, QStringLiteral("xRecords"));
    return out.join(QLatin1Char('\n'));
}

// Answers the boxes as the sandbox does, and lets another workstation write when the first box
// whose text holds the words comes up, before it is answered with `reply`.
inline void WriteDuringBox(Sandbox& sb, const QString& words, std::function<void()> elsewhere, boxes::Reply reply)
{
    boxes::SetScript([&sb, words, elsewhere, reply, done = false](const boxes::Request& r) mutable {
        sb.boxesSeen.push_back(r);
        if (!done && r.text.contains(words)) {
            done = true;
            elsewhere();
            return reply;
        }
        boxes::Reply neutral;
        neutral.answer = r.kind == boxes::Request::Question ? 2 : r.buttons.size() <= 1 ? 0 : r.defaultButton;
        neutral.accepted = r.kind != boxes::Request::Input;
        return neutral;
    });
}

struct ClientRow {
    QString accno;
    QString last;
    QString first = QStringLiteral("JUAN");
    QString middle = QStringLiteral("SANTOS");
    QString birth = QStringLiteral("1980-05-12");
    QString sex = QStringLiteral("MALE");
    QString civil = QStringLiteral("SINGLE");
    QString street;
    QString barangay;
    QString town;
    QString province;
    QString landline;
};

inline void addClient(const Sandbox& sb, const QString& accno, const QString& last,
                      const QString& first = QStringLiteral("JUAN"), const QString& middle = QStringLiteral("SANTOS"),
                      const QString& birth = QStringLiteral("1980-05-12"), const QString& sex = QStringLiteral("MALE"),
                      const QString& civil = QStringLiteral("SINGLE"), const QString& street = {},
                      const QString& barangay = {}, const QString& town = {}, const QString& province = {},
                      const QString& landline = {})
{
    const ClientRow c{accno, last, first, middle, birth, sex, civil, street, barangay, town, province, landline};
    sb.exec(kMainData,
            QStringLiteral("INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, sex, civilstatus, streetno, "
                           "barangay, muncity, province, landline, opdindex, encoder, zipno, cellno) VALUES (?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, '0000000', 'ANNA', '', '')"),
            {c.accno, c.last, c.first, c.middle, c.birth.isEmpty() ? QVariant() : QVariant(c.birth),
             c.sex.isEmpty() ? QVariant() : QVariant(c.sex), c.civil.isEmpty() ? QVariant() : QVariant(c.civil), c.street,
             c.barangay, c.town, c.province, c.landline});
}

struct DocLine {
    QString code;  // L/R/O + six digits
    QString desc;
    QString type;
    double qty = 1;
    double price = 0;
    double discount = 0;  // whole line
};

inline double r2(double v)
{
    return money::Round2(v);
}

inline QString accountTitle(const Sandbox& sb, const QString& code)
{
    const QString t = sb.value(kMainAcct, QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {code}).toString();
    return t.isEmpty() ? QStringLiteral("UNKNOWN ACCOUNT TITLE") : t;
}

inline void bookLine(const Sandbox& sb, const QString& refno, const QString& date, const QString& fscode, const QString& idcode,
                     const QString& desc, double debit, double credit)
{
    sb.exec(kBook,
            QStringLiteral("INSERT INTO ledger (refno, dates, idcode, fscode, description, debit, credit, posted) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, 1)"),
            {refno, date, idcode, fscode, desc, debit == 0 ? QVariant() : QVariant(r2(debit)),
             credit == 0 ? QVariant() : QVariant(r2(credit))});
}

inline QString incomeCode(const QString& code)
{
    return code.startsWith(QLatin1Char('L')) ? QStringLiteral("5101")
                                             : code.startsWith(QLatin1Char('R')) ? QStringLiteral("5103") : QStringLiteral("5000");
}

// A cash receipt: header, Cashier.mdb rows (one per laboratory or radiology unit), income
// credits per line, the discount debit and the cash debit.
inline void addReceipt(const Sandbox& sb, const QString& no7, const QString& payor, const QString& stamp,
                       const std::vector<DocLine>& lines, double grossDiscount = 0, const QString& encoder = QStringLiteral("ANNA"))
{
    const QString orno = QStringLiteral("OR") + no7;
    sb.exec(kBook, QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) VALUES (?, ?, ?, "
                                  "'CASH PAYMENT', ?)"),
            {orno, stamp, payor, encoder});
    const QString date = stamp.left(10);
    double gross = 0, itemDisc = 0;
    for (const DocLine& l : lines) {
        const bool units = !l.code.startsWith(QLatin1Char('O'));
        const int rows = units ? int(l.qty) : 1;
        for (int i = 1; i <= rows; ++i) {
            const double q = units ? 1 : l.qty;
            const double d = units ? l.discount / l.qty : l.discount;
            sb.exec(kCashierLedger,
                    QStringLiteral("INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, "
                                   "remarks, posted, cancelled, encoder, overdisc, transno) VALUES ('OR', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "'CASHIER INCOME', 1, 0, ?, ?, ?)"),
                    {no7, stamp, l.code, l.desc, q, l.type, l.price, d, l.price * q - d, encoder + QStringLiteral(" - T000001"),
                     grossDiscount, i});
        }
        const double income = l.discount >= 0 ? l.price * l.qty : l.price * l.qty - l.discount;
        bookLine(sb, orno, date, incomeCode(l.code), QString(),
                 accountTitle(sb, incomeCode(l.code)) + QStringLiteral(" (") + l.desc + QStringLiteral(")"), 0, income);
        gross += income;
        if (l.discount > 0)
            itemDisc += l.discount;
    }
    const double disc = itemDisc + grossDiscount;
    if (disc > 0)
        bookLine(sb, orno, date, QStringLiteral("4102"), QString(), accountTitle(sb, QStringLiteral("4102")), disc, 0);
    bookLine(sb, orno, date, QStringLiteral("1101"), QString(), accountTitle(sb, QStringLiteral("1101")), gross - disc, 0);
}

// A charge invoice: header, laboratory units in labinv.mdb, radiology units in radinv.mdb,
// other lines in Cashier.mdb, income credits net of item discounts and the receivable debit.
inline void addInvoice(const Sandbox& sb, const QString& no7, const QString& clientName, const QString& accno,
                       const QString& stamp, const std::vector<DocLine>& lines, const QString& receivable,
                       const QString& company)
{
    const QString arno = QStringLiteral("AR") + no7;
    sb.exec(kBook, QStringLiteral("INSERT INTO arvoucher (arno, ardate, caseno, source, explanation, encoder) VALUES (?, ?, "
                                  "'WALK-IN', '0000001', ?, 'ANNA')"),
            {arno, stamp, QStringLiteral("CLINICAL CHARGES of ") + clientName + QStringLiteral(" - ") + accno});
    const QString date = stamp.left(10);
    double total = 0;
    for (const DocLine& l : lines) {
        const QChar k = l.code.at(0);
        const double net = l.price * l.qty - l.discount;
        if (k == QLatin1Char('O')) {
            sb.exec(kCashierLedger,
                    QStringLiteral("INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, "
                                   "remarks, posted, cancelled, encoder, overdisc, transno) VALUES ('CH', ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "'MISCELLANEOUS CHARGES', 1, 0, 'ANNA', 0, 1)"),
                    {no7, stamp, l.code, l.desc, l.qty, l.type, l.price, l.discount, net});
            bookLine(sb, arno, date, incomeCode(l.code), QString(),
                     accountTitle(sb, incomeCode(l.code)) + QStringLiteral(" (") + l.desc + QStringLiteral(")"), 0, net);
        } else {
            const QString file = k == QLatin1Char('L') ? kLabInv : kRadInv;
            for (int i = 1; i <= int(l.qty); ++i)
                sb.exec(file,
                        QStringLiteral("INSERT INTO ledger (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, "
                                       "amount, remarks, posted, cancelled, encoder, transno) VALUES ('CH', ?, ?, ?, ?, 1, ?, ?, ?, "
                                       "?, 'CHARGES', 1, 0, 'ANNA', ?)"),
                        {no7, date, l.code.right(6), l.desc + QStringLiteral(" (") + l.type + QStringLiteral(")"),
                         k == QLatin1Char('L') ? QStringLiteral("PROC") : l.type, l.price, l.discount / l.qty,
                         l.price - l.discount / l.qty, i});
            bookLine(sb, arno, date, incomeCode(l.code), QString(), accountTitle(sb, incomeCode(l.code)), 0, net);
        }
        total += net;
    }
    bookLine(sb, arno, date, receivable, company, accountTitle(sb, receivable), total, 0);
}

// Workstation B removes the header of the document (the highest row of its table) and adds
// another document's, numbered no7 (the same number or another) and of another client: SQLite
// gives it the removed row's id. The new header's row id.
inline qint64 ReplaceDocument(const Sandbox& sb, bool receipt, const QString& was7, const QString& no7)
{
    const QString table = receipt ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher");
    const QString key = receipt ? QStringLiteral("orno") : QStringLiteral("arno");
    const QString prefix = receipt ? QStringLiteral("OR") : QStringLiteral("AR");
    sb.exec(kBook, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {prefix + was7});
    if (receipt)
        sb.exec(kBook,
                QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) VALUES (?, "
                               "'2026-03-03 09:00:00', 'MENDOZA, ANA REYES - T000002', 'CASH PAYMENT', 'BEN')"),
                {prefix + no7});
    else
        sb.exec(kBook,
                QStringLiteral("INSERT INTO arvoucher (arno, ardate, caseno, source, explanation, encoder) VALUES (?, "
                               "'2026-03-03 09:00:00', 'WALK-IN', '0000001', 'CLINICAL CHARGES of MENDOZA, ANA REYES - "
                               "T000002', 'BEN')"),
                {prefix + no7});
    return sb.value(kBook, QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(table, key), {prefix + no7}).toLongLong();
}

// Debits less credits of a document in the books, in cents.
inline qint64 bookImbalance(const Sandbox& sb, const QString& refno)
{
    qint64 d = 0;
    for (const db::Row& r : sb.rows(kBook, QStringLiteral("SELECT debit, credit FROM ledger WHERE refno = ?"), {refno}))
        d += money::FromDouble(r.real(QStringLiteral("debit"))) - money::FromDouble(r.real(QStringLiteral("credit")));
    return d;
}

inline double bookAmount(const Sandbox& sb, const QString& refno, const QString& fscode, const char* side)
{
    return sb.value(kBook, QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM ledger WHERE refno = ? AND fscode = ?")
                               .arg(QString::fromLatin1(side)),
                    {refno, fscode})
        .toDouble();
}

// A book with more documents than the list holds at once, entered out of their numbers'
// order: receipts of three clients, two without a number, one whose prefix is in small
// letters and one whose text is no document number; invoices of the cashier's three kinds
// and the pharmacy's, which the list leaves out.
inline void manyDocuments(const Sandbox& sb, int receipts, int invoices)
{
    const QString stamp = QStringLiteral("2026-03-01 10:15:30");
    db::Connection c = sb.open(kBook);
    c.exec(QStringLiteral("BEGIN"));
    // 37 and the count plus one share no factor: every number from 1 to the count, shuffled.
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                          "INSERT INTO officialreceipt (orno, ordate, payor, explanation, encoder) SELECT 'OR' || "
                          "substr('000000' || (i * 37 % (? + 1)), -7), ?, 'CRUZ, JUAN - T00000' || (i % 3 + 1), "
                          "'CASH PAYMENT', 'ANNA' FROM n"),
           {receipts, receipts, stamp});
    for (const char* odd : {"or0099999", "OR12AB"})
        c.exec(QStringLiteral("INSERT INTO officialreceipt (orno, ordate, payor, explanation) VALUES (?, ?, 'LIM, ANA - T000001', "
                              "'CASH PAYMENT')"),
               {QString::fromLatin1(odd), stamp});
    for (int i = 0; i < 2; ++i)
        c.exec(QStringLiteral("INSERT INTO officialreceipt (orno, payor) VALUES (NULL, 'LIM, ANA - T000001')"));
    if (invoices > 0)
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO arvoucher (arno, ardate, explanation, caseno) SELECT 'AR' || "
                              "substr('000000' || (i * 37 % (? + 1)), -7), ?, CASE i % 4 WHEN 0 THEN 'CLINICAL' WHEN 1 THEN "
                              "'LABORATORY' WHEN 2 THEN 'RADIOLOGY' ELSE 'PHARMACY' END || ' CHARGES of CRUZ, JUAN - T00000' || "
                              "(i % 3 + 1), 'WALK-IN' FROM n"),
               {invoices, invoices, stamp});
    c.exec(QStringLiteral("COMMIT"));
}

// The numbers the list showed when it was read whole: the statement of the list as it was.
inline QStringList wholeList(const Sandbox& sb, bool receipts, const QString& client)
{
    const QString sql =
        receipts ? QStringLiteral("SELECT orno FROM officialreceipt %1 ORDER BY orno DESC, rowid DESC")
                       .arg(client.isEmpty() ? QString() : QStringLiteral("WHERE substr(payor, -7) = ?"))
                 : QStringLiteral("SELECT arno FROM arvoucher WHERE (substr(explanation, 1, 20) = 'CLINICAL CHARGES of ' OR "
                                  "substr(explanation, 1, 22) = 'LABORATORY CHARGES of ' OR substr(explanation, 1, 21) = "
                                  "'RADIOLOGY CHARGES of ') %1 ORDER BY arno DESC")
                       .arg(client.isEmpty() ? QString() : QStringLiteral("AND substr(explanation, -7) = ?"));
    QStringList out;
    for (const db::Row& r : sb.rows(kBook, sql, client.isEmpty() ? QVariantList() : QVariantList{client}))
        out << r.at(0).toString();
    return out;
}

}  // namespace tarn::test
