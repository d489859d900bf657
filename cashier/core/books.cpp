/*
 * Writes the rows a posting books, each with one INSERT inside a write transaction the caller
 * opened: the official receipt, the receivable voucher, ledger lines, item-ledger lines and exam
 * records. Each function takes the alias its target file has in that write and names the table as
 * {alias}.name for the transaction to expand. Nothing here commits, so the caller's commit or
 * rollback decides whether the rows stay. Money goes from money::Cents to the double the columns
 * hold, and dates to ISO text.
 */
#include "books.h"

#include "platform/dates.h"

namespace tarn::cashier {

namespace {

// For example, alias b and the name ledger give {b}.ledger.
QString table(const QString& alias, const char* name)
{
    return QStringLiteral("{") + alias + QStringLiteral("}.") + QLatin1String(name);
}

QVariant amount(money::Cents c)
{
    return money::ToDouble(c);
}

}  // namespace

void InsertOfficialReceipt(db::WriteTx& tx, const QString& bookAlias, const OfficialReceipt& r)
{
    // ordate keeps its time of day; the check date is bound as given.
    tx.exec(QStringLiteral("INSERT INTO %1 (orno, ordate, payor, explanation, encoder, creditno, creditcard, checkno, "
                           "checkdate, checkbank) VALUES (?,?,?,?,?,?,?,?,?,?)")
                .arg(table(bookAlias, "officialreceipt")),
            {r.orno, dates::IsoDateTime(r.ordate), r.payor, r.explanation, r.encoder, r.creditno, r.creditcard,
             r.checkno, r.checkdate, r.checkbank});
}

void InsertArVoucher(db::WriteTx& tx, const QString& bookAlias, const ArVoucher& v)
{
    tx.exec(QStringLiteral("INSERT INTO %1 (arno, ardate, caseno, source, explanation, encoder) VALUES (?,?,?,?,?,?)")
                .arg(table(bookAlias, "arvoucher")),
            {v.arno, dates::IsoDateTime(v.ardate), v.caseno, v.source, v.explanation, v.encoder});
}

void InsertLedgerEntry(db::WriteTx& tx, const QString& bookAlias, const LedgerEntry& e)
{
    // The other side's column is left to its default, so a line is a debit or a credit.
    tx.exec(QStringLiteral("INSERT INTO %1 (refno, dates, idcode, fscode, description, %2, posted) VALUES (?,?,?,?,?,?,?)")
                .arg(table(bookAlias, "ledger"), e.debit ? QStringLiteral("debit") : QStringLiteral("credit")),
            {e.refno, dates::Iso(e.dates), e.idcode, e.fscode, e.description, amount(e.amount), e.posted ? 1 : 0});
}

void InsertItemLedgerLine(db::WriteTx& tx, const QString& alias, const ItemLedgerLine& l)
{
    // Every item-ledger line gets this same expiry date, and cancelled is written as a literal 0.
    static const QString expiry = QStringLiteral("2000-12-31");
    // withOverdisc picks whether the overdisc column is written; without it the column takes the
    // table's default.
    if (l.withOverdisc) {
        tx.exec(QStringLiteral("INSERT INTO %1 (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, "
                               "expirydate, remarks, posted, cancelled, encoder, times, overdisc, transno) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?,?)")
                    .arg(table(alias, "ledger")),
                {l.ref, l.refno, l.dates, l.itemcode, l.itemdesc, l.qty, l.units, amount(l.price), amount(l.discount),
                 amount(l.amount), expiry, l.remarks, l.posted ? 1 : 0, l.encoder, l.times, amount(l.overdisc),
                 l.transno});
    } else {
        tx.exec(QStringLiteral("INSERT INTO %1 (ref, refno, dates, itemcode, itemdesc, qty, units, price, discount, amount, "
                               "expirydate, remarks, posted, cancelled, encoder, times, transno) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,0,?,?,?)")
                    .arg(table(alias, "ledger")),
                {l.ref, l.refno, l.dates, l.itemcode, l.itemdesc, l.qty, l.units, amount(l.price), amount(l.discount),
                 amount(l.amount), expiry, l.remarks, l.posted ? 1 : 0, l.encoder, l.times, l.transno});
    }
}

void InsertExamRecord(db::WriteTx& tx, const QString& alias, const ExamRecord& r)
{
    const QString d = dates::Iso(r.datetaken);
    // The ISO date d fills both datetaken and orcsdate, and chargeamount fills both chargeamount
    // and oramount; doctor and designation go in empty, statfee and vat as 0, paid as 1, and years
    // gets the year of datetaken.
    tx.exec(QStringLiteral("INSERT INTO %1 (fileno, seqno, caseno, datetaken, timetaken, medlabcode, medlabdesc, years, "
                           "doctor, designation, chargeamount, referredby, orno, csno, orcsdate, oramount, statfee, vat, "
                           "paid, diagnosis) VALUES (?,?,?,?,?,?,?,?,'','',?,?,?,?,?,?,0,0,1,?)")
                .arg(table(alias, "xRecords")),
            {r.fileno, r.seqno, r.caseno, d, r.timetaken, r.medlabcode, r.medlabdesc, r.datetaken.year(),
             amount(r.chargeamount), r.referredby, r.orno, r.csno, d, amount(r.chargeamount), r.diagnosis});
}

}  // namespace tarn::cashier
