/*
 * Administers the book's receipts and charge invoices. It renumbers a document across the book,
 * the ledgers and the result files in one write, re-dates, reads and puts case notes, corrects a
 * receipt's payment and checks the billing lock. The overloads taking a DocumentAsShown run
 * ChangedSinceShown inside their write and refuse a document that no longer is as the screen
 * showed it. AdminList pages through one kind highest number first: Open reads the first row ids,
 * readOn walks on from where the last step stopped, page() fetches a page of rows by id into a
 * small cache, and placeMissed inserts documents that a concurrent write moved past the steps.
 * RowIdSet marks which row ids are listed.
 */
#include "docadmin.h"

#include "cashier/core/books.h"
#include "cashier/core/documents.h"
#include "cashier/core/posting.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/readfailure.h"
#include "platform/log.h"

#include <algorithm>
#include <unordered_map>

namespace tarn::cashier {

namespace {

// The aliases each file is attached under in a write; a query names its file as {book}, {cash} and
// so on.
const QString kBookA = QStringLiteral("book");
const QString kCashA = QStringLiteral("cash");
const QString kLabInvA = QStringLiteral("labinv");
const QString kRadInvA = QStringLiteral("radinv");

// Result file i, counted from 0, is attached as res1, res2 and so on, so results.at(0) is res1.
QString resAlias(int i)
{
    return QStringLiteral("res") + QString::number(i + 1);
}

// The last twelve characters of a bill payment receipt's explanation; such a receipt passes the
// billing lock without its case being read.
const QString kBillPayment = QStringLiteral("BILL PAYMENT");

// The charge invoices the list shows: the cashier's own, by their explanation. The book's
// partial indexes of the list hold the same condition, which is how a query reaches them.
const QString kInvoiceKinds = QStringLiteral("(substr(explanation, 1, 20) = 'CLINICAL CHARGES of ' OR substr(explanation, 1, 22) = "
                                             "'LABORATORY CHARGES of ' OR substr(explanation, 1, 21) = 'RADIOLOGY CHARGES of ')");

// What the list reads of each kind, in the order adminRow() takes them, and the row id.
QString listColumns(bool receipts)
{
    return receipts ? QStringLiteral("SELECT orno AS number, ordate AS date, explanation, payor, checkno, checkdate, checkbank, "
                                     "creditno, creditcard, encoder, '' AS caseno, rowid FROM officialreceipt")
                    : QStringLiteral(
                          "SELECT arno AS number, ardate AS date, explanation, '' AS payor, '' AS checkno, '' AS "
                          "checkdate, '' AS checkbank, '' AS creditno, '' AS creditcard, encoder, caseno, rowid FROM arvoucher");
}

// A row of listColumns(), by position: a page is read on the lean path, each of its rows as it
// comes, not as a record of named values.
AdminRow adminRow(const db::Statement& r)
{
    AdminRow a;
    // Column 11 is the rowid, the last column of listColumns().
    a.rowid = r.integer(11);
    a.number = r.text(0);
    // A number that does not parse leaves nums empty and is only logged: the row is still listed.
    if (const Result<DocNo> no = DocNo::FromStored(a.number))
        a.nums = no->digits();
    else
        qCWarning(lcPos) << "listed document not changeable:" << no.error();
    a.date = dates::ParseAnyDateTime(r.text(1));
    a.explanation = r.text(2);
    a.payor = r.text(3);
    a.checkno = r.text(4);
    a.checkdate = r.text(5);
    a.checkbank = r.text(6);
    a.creditno = r.text(7);
    a.creditcard = r.text(8);
    a.encoder = r.text(9);
    a.caseno = r.text(10);
    return a;
}

// Drops empty terms and gives no WHERE at all when none is left; {"", "a = ?"} gives " WHERE a =
// ?".
QString joined(const QStringList& terms)
{
    QStringList t;
    for (const QString& term : terms)
        if (!term.isEmpty())
            t << term;
    return t.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.join(QStringLiteral(" AND "));
}

// A failed lookup is logged and answered true, as if the number were recorded.
bool exists(const QString& file, const QString& sql, const QString& number)
{
    try {
        db::Connection c = db::Connection::open(file, true);
        return c.first(sql, {number}).has_value();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "document" << number << "not looked up:" << e.message;
        return true;
    }
}

}  // namespace

AdminFiles AdminFiles::FromGlobals()
{
    const Globals& g = G();
    // The six result files go in this order; resAlias numbers them res1 to res6 by it.
    return {g.BookDb,
            g.CashierDb,
            g.LabInvDb,
            g.RadInvDb,
            g.MainDataDb,
            g.MainAcctDb,
            {g.LabResDb, g.XrayResDb, g.UltResDb, g.EchoResDb, g.CtResDb, g.MamResDb}};
}

// Cash and card map to fixed accounts. A check counts as post-dated only when both dates are valid
// and its own date is later: a check of the 15th on a receipt of the 10th is post-dated. A check
// of the same day, or one missing either date, goes to the card-or-dated-check account.
QString PaymentAccountOf(const PaymentCorrection& c, const QDate& receiptDate)
{
    switch (c.kind) {
    case PaymentCorrection::Cash: return acct::Cash;
    case PaymentCorrection::Card: return acct::CardOrDatedCheck;
    case PaymentCorrection::Check: break;
    }
    if (!receiptDate.isValid() || !c.date.isValid())
        return acct::CardOrDatedCheck;
    return c.date > receiptDate ? acct::PostDatedCheck : acct::CardOrDatedCheck;
}

DocAdmin::DocAdmin(AdminFiles files) : files_(std::move(files)) {}

Result<AdminList> DocAdmin::list(DocKind kind, bool all, const QString& clientNo) const
{
    return AdminList::Open(files_.book, kind, all, clientNo);
}

// Throws DbError when the case cannot be read; a case not found (null) or with discharged 0 counts
// as not discharged.
bool DocAdmin::HasDischarged(const QString& caseNo) const
{
    db::Connection c = db::Connection::open(files_.mainData, true);
    const QVariant v = c.value(QStringLiteral("SELECT discharged FROM clinicrecords WHERE caseno = ?"), {caseNo});
    return !v.isNull() && v.toInt() != 0;
}

bool DocAdmin::Recorded(const DocNo& doc) const
{
    return exists(files_.book,
                  doc.isReceipt() ? QStringLiteral("SELECT 1 FROM officialreceipt WHERE orno = ?")
                                  : QStringLiteral("SELECT 1 FROM arvoucher WHERE arno = ?"),
                  doc.stored());
}

// The case number is the first ten characters of the explanation or, when it begins with CANCELLED
// in any case, characters 13 to 22. A bill payment passes before the case is read. A read failure
// refuses the change, and a discharged case refuses it with the lock message.
Result<> DocAdmin::CheckBillingLock(const AdminRow& receipt) const
{
    const QString& e = receipt.explanation;
    const QString caseNo = e.left(9).toUpper() == QLatin1String("CANCELLED") ? e.mid(12, 10) : e.left(10);
    if (e.right(12) == kBillPayment)
        return Ok();
    try {
        if (!HasDischarged(caseNo))
            return Ok();
    } catch (const db::DbError& err) {
        // A case whose state cannot be read may be locked: the change waits until it can be.
        qCWarning(lcPos) << "case" << caseNo << "not read:" << err.message;
        return Fail(QStringLiteral("Case No. ") + caseNo + QStringLiteral(" could not be checked for the billing lock.") + kCrLf +
                    db::CannotReadText(err));
    }
    // The message names the receipt by the number rebuilt from its digits, or by the listed number
    // when that fails.
    const Result<DocNo> no = DocNo::FromDigits(DocKind::Receipt, receipt.nums);
    return Fail((no ? no->shownJoined() : receipt.number) + QStringLiteral(" got Deposit Entry.") + kCrLf + kCrLf +
                QStringLiteral("But Case No. ") + caseNo + QStringLiteral(" is already") + kCrLf +
                QStringLiteral("Locked by Billing Department."));
}

DocRenumberOutcome DocAdmin::Renumber(const DocNo& from, const DocNo& to) const
{
    return renumber(from, to, nullptr);
}

DocRenumberOutcome DocAdmin::Renumber(const DocumentAsShown& from, const DocNo& to) const
{
    return renumber(from.no, to, &from);
}

// One write over the cashier ledger, the book, both inventories for an invoice, and every result
// file. An early return leaves without committing. The status is set here only on Taken and at the
// end, so the other early returns keep the outcome's default status and carry only a message.
DocRenumberOutcome DocAdmin::renumber(const DocNo& from, const DocNo& to, const DocumentAsShown* shown) const
{
    const DocKind kind = from.kind();
    const bool receipt = kind == DocKind::Receipt;
    DocRenumberOutcome o;
    const QString oldNo = from.stored();
    const QString newNo = to.stored();
    // One text for a taken number, used both by the lookup and by a unique index failure.
    const QString taken = kCrLf + (receipt ? QStringLiteral("O.R. No. ") : QStringLiteral("A.R. No. ")) + to.digits() +
                          QStringLiteral(" already existed.") + kCrLf +
                          (receipt ? QStringLiteral("Try another O.R. Number.") : QStringLiteral("Try another A.R. Number."));
    db::WriteTx::Files files{{kCashA, files_.cashierLedger}, {kBookA, files_.book}};
    if (!receipt)
        files.insert(files.end(), {{kLabInvA, files_.labInv}, {kRadInvA, files_.radInv}});
    for (int i = 0; i < files_.results.size(); ++i)
        files.push_back({resAlias(i), files_.results.at(i)});
    try {
        db::WriteTx tx(files);
        // A document changed since shown is refused with the check's own words before anything is
        // written.
        if (shown)
            if (const std::optional<QString> changed = ChangedSinceShown(tx, *shown, DocumentRelies::Renumber())) {
                o.message = *changed;
                return o;
            }
        const QString header = receipt ? QStringLiteral("{book}.officialreceipt SET orno = ? WHERE orno = ?")
                                       : QStringLiteral("{book}.arvoucher SET arno = ? WHERE arno = ?");
        const QString lookup = receipt ? QStringLiteral("SELECT 1 FROM {book}.officialreceipt WHERE orno = ?")
                                       : QStringLiteral("SELECT 1 FROM {book}.arvoucher WHERE arno = ?");
        // The target is looked up first, inside the write, so a taken number is told in words
        // rather than as an index failure.
        if (tx.first(lookup, {newNo})) {
            o.status = DocRenumberOutcome::Taken;
            o.message = taken;
            return o;
        }
        // No header renamed means the old number is gone from the book.
        if (tx.exec(QStringLiteral("UPDATE ") + header, {newNo, oldNo}).rowsAffected == 0) {
            // Named as the administration list names it: invoices "AR#".
            o.message = DocNo::PrefixOf(kind) + QStringLiteral("# ") + from.digits() + QStringLiteral(" is no longer recorded.");
            return o;
        }
        // The book's ledger holds the whole stored number. The cashier and inventory ledgers split
        // it into ref and digits, so they are matched on both.
        tx.exec(QStringLiteral("UPDATE {book}.ledger SET refno = ? WHERE refno = ?"), {newNo, oldNo});
        QStringList ledgers{kCashA};
        if (!receipt)
            ledgers << kLabInvA << kRadInvA;
        for (const QString& l : ledgers)
            tx.exec(QStringLiteral("UPDATE {%1}.ledger SET refno = ? WHERE ref = ? AND refno = ?").arg(l), {to.digits(), from.ref(), from.digits()});
        // Result records name a receipt in orno and an invoice in csno; caseno is set to the new
        // number on the same rows.
        const QString column = receipt ? QStringLiteral("orno") : QStringLiteral("csno");
        for (int i = 0; i < files_.results.size(); ++i)
            tx.exec(QStringLiteral("UPDATE {%1}.xRecords SET caseno = ?, %2 = ? WHERE %2 = ?").arg(resAlias(i), column),
                    {newNo, newNo, oldNo});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << oldNo << "not renumbered to" << newNo << ":" << e.message;
        // SQLite's extended codes for a unique index and a primary key constraint.
        if (e.code == 2067 || e.code == 1555) {  // a unique index: the number was taken meanwhile
            o.status = DocRenumberOutcome::Taken;
            o.message = taken;
        } else {
            o.message = QStringLiteral("The document was not renumbered: ") + db::SaveFailureReason(e);
        }
        return o;
    }
    o.status = DocRenumberOutcome::Renumbered;
    return o;
}

Result<> DocAdmin::RedateInvoice(const QString& digits, const QDate& date, const QTime& time) const
{
    // Only digits that form an invoice number are re-dated; a DbError from RedateCharge becomes
    // the failure text.
    const Result<DocNo> invoice = DocNo::FromDigits(DocKind::Invoice, digits);
    if (!invoice)
        return Fail(QStringLiteral("The invoice was not re-dated: ") + invoice.error());
    try {
        RedateCharge(date, time, invoice.value(), std::nullopt);
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The invoice was not re-dated: ") + db::SaveFailureReason(e));
    }
}

Result<> DocAdmin::RedateReceipt(const QString& digits, const QDate& date, const QTime& time) const
{
    const Result<DocNo> receipt = DocNo::FromDigits(DocKind::Receipt, digits);
    if (!receipt)
        return Fail(QStringLiteral("The receipt was not re-dated: ") + receipt.error());
    try {
        cashier::RedateReceipt(date, time, receipt.value());
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The receipt was not re-dated: ") + db::SaveFailureReason(e));
    }
}

Result<> DocAdmin::Redate(const DocumentAsShown& doc, const QDate& date, const QTime& time) const
{
    const bool receipt = doc.no.isReceipt();
    try {
        // The as-shown check and the re-date share one write, so a changed document is refused
        // before anything moves.
        db::WriteTx tx(RedateFiles(doc.no.kind()));
        if (const std::optional<QString> changed = ChangedSinceShown(tx, doc, DocumentRelies::Redate(doc.no.kind())))
            return Fail(*changed);
        if (receipt)
            cashier::RedateReceipt(tx, date, time, doc.no);
        else
            RedateCharge(tx, date, time, doc.no, std::nullopt);
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(
            (receipt ? QStringLiteral("The receipt was not re-dated: ") : QStringLiteral("The invoice was not re-dated: ")) +
            db::SaveFailureReason(e));
    }
}

Result<QString> DocAdmin::ReferredBy(const QString& number) const
{
    try {
        // A read failure is logged and turned into the can't-read text, never thrown to the
        // caller.
        return GetReferredBy(number);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "requesting doctor of" << number << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

Result<CaseNotes> DocAdmin::Notes(const QString& number) const
{
    try {
        // The note with the flag false first, then the one with true, the same flag PutNote takes
        // as referrer.
        return CaseNotes{GetCaseNote(number, false), GetCaseNote(number, true)};
    } catch (const db::DbError& e) {
        return Fail(db::CannotReadText(e));
    }
}

Result<> DocAdmin::PutNote(const QString& number, QString text, bool referrer) const
{
    try {
        PutCaseNote(text, number, referrer);
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The examination records were not changed: ") + db::SaveFailureReason(e));
    }
}

Result<> DocAdmin::PutNote(const DocumentAsShown& doc, QString text, bool referrer) const
{
    // A failure comes back in PutCaseNoteAsShown's own words; the text it returns on success is
    // dropped.
    const Result<QString> put = PutCaseNoteAsShown(files_.book, files_.results, doc, std::move(text), referrer);
    if (!put)
        return Fail(put.error());
    return Ok();
}

Result<> DocAdmin::CorrectPayment(const DocNo& receipt, const PaymentCorrection& c) const
{
    return correctPayment(receipt, c, nullptr);
}

Result<> DocAdmin::CorrectPayment(const DocumentAsShown& receipt, const PaymentCorrection& c) const
{
    return correctPayment(receipt.no, c, &receipt);
}

// Sets the receipt's payment fields for the new kind and blanks the fields of the other kinds: a
// cash correction clears the check and card fields. It then moves the receipt's single payment
// line in the book's ledger to the account PaymentAccountOf picks, with that account's title.
Result<> DocAdmin::correctPayment(const DocNo& receipt, const PaymentCorrection& c, const DocumentAsShown* shown) const
{
    const QString orno = receipt.stored();
    QString explanation, checkno, checkbank, creditno, creditcard;
    // A blank string for an invalid date; checkdate is written for every kind, cash included.
    const QString checkdate = c.date.isValid() ? dates::ShortDate(c.date) : QString();
    switch (c.kind) {
    case PaymentCorrection::Cash:
        explanation = QStringLiteral("CASH PAYMENT");
        break;
    case PaymentCorrection::Check:
        explanation = QStringLiteral("CHECK PAYMENT");
        checkno = c.number;
        checkbank = c.bankOrCard;
        break;
    case PaymentCorrection::Card:
        explanation = QStringLiteral("CREDIT CARD PAYMENT");
        creditno = c.number;
        creditcard = c.bankOrCard;
        break;
    }
    // Titles are read before the write opens.
    QString title;
    try {
        db::Connection a = db::Connection::open(files_.mainAcct, true);
        // The receipt as shown is found by its row, whatever number it has by now: a
        // renumbered one is refused by the check below, in the check's words.
        const auto row = db::Connection::open(files_.book, true)
                             .first(shown ? QStringLiteral("SELECT ordate FROM officialreceipt WHERE rowid = ?")
                                          : QStringLiteral("SELECT ordate FROM officialreceipt WHERE orno = ?"),
                                    {shown ? QVariant(shown->header.rowid()) : QVariant(orno)});
        if (!row)
            return Fail(shown ? db::AsShown::Text(db::AsShown::State::Gone, shown->what)
                              : receipt.shown() + QStringLiteral(" is no longer recorded."));
        // The receipt's own date decides whether a check is post-dated.
        const QString account = PaymentAccountOf(c, dates::ParseAnyDateTime(row->text(QStringLiteral("ordate"))).date());
        title = a.value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {account}).toString();
        // An account missing from fscodes, or one with an empty description, gets
        // kUnknownAccountTitle.
        if (title.isEmpty())
            title = kUnknownAccountTitle;
        // The header update and the ledger line share one write on the book. In the CASE, a bill
        // payment keeps its whole explanation. A cancelled receipt becomes the mark followed by
        // the new explanation, and any other receipt becomes the new explanation alone.
        db::WriteTx tx(kBookA, files_.book);
        if (shown)
            if (const std::optional<QString> changed = ChangedSinceShown(tx, *shown, DocumentRelies::Payment()))
                return Fail(*changed);
        // A bill payment's explanation carries its case number, which the billing lock reads;
        // a cancelled receipt keeps its mark, which cancel and activate go by.
        tx.exec(QStringLiteral("UPDATE {book}.officialreceipt SET checkno = ?, checkdate = ?, checkbank = ?, creditno = ?, "
                               "creditcard = ?, explanation = CASE WHEN substr(explanation, -12) = ? THEN explanation "
                               "WHEN substr(explanation, 1, 12) = ? THEN ? || ? ELSE ? END WHERE orno = ?"),
                {checkno, checkdate, checkbank, creditno, creditcard, kBillPayment, kCancelledMark, kCancelledMark, explanation,
                 explanation, orno});
        // The payment line is a debit on the cash, card or post-dated check account carrying the
        // receipt's number.
        const auto pay = tx.rows(QStringLiteral("SELECT rowid AS rid FROM {book}.ledger WHERE refno = ? AND fscode IN (?, ?, ?) "
                                                "AND debit > 0"),
                                 {orno, acct::Cash, acct::CardOrDatedCheck, acct::PostDatedCheck});
        // None or several such lines fail the correction before the commit.
        if (pay.size() != 1)
            return Fail(QStringLiteral("The payment line of ") + receipt.shown() + QStringLiteral(" was not found in the books."));
        tx.exec(QStringLiteral("UPDATE {book}.ledger SET fscode = ?, description = ? WHERE rowid = ?"),
                {account, title, pay.front()[QStringLiteral("rid")]});
        tx.commit();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The payment was not corrected: ") + db::SaveFailureReason(e));
    }
    return Ok();
}

// ---- the list ----

namespace {

QString tableOf(DocKind kind)
{
    return kind == DocKind::Receipt ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher");
}

QString keyOf(DocKind kind)
{
    return kind == DocKind::Receipt ? QStringLiteral("orno") : QStringLiteral("arno");
}

}  // namespace

// Invoices are limited to the cashier's charge kinds and, unless all is set, the list is limited
// to one client. In one read it takes the table's mark and the highest row id, which keeps later
// documents out, and then the first kFirstRows ids. The connection stays open for the steps that
// follow.
Result<AdminList> AdminList::Open(const QString& book, DocKind kind, bool all, const QString& clientNo)
{
    AdminList l;
    l.book_ = book;
    l.kind_ = kind;
    const bool receipts = kind == DocKind::Receipt;
    QStringList terms;
    if (!receipts)
        terms << kInvoiceKinds;
    if (!all) {
        // Posting ends a receipt's payor and an invoice's explanation with the account number.
        terms << (receipts ? QStringLiteral("substr(payor, -7) = ?") : QStringLiteral("substr(explanation, -7) = ?"));
        l.filterValues_ << clientNo;
    }
    l.filter_ = terms.join(QStringLiteral(" AND "));
    try {
        db::Connection c = db::Connection::open(book, true);
        // The mark, the highest row id and the first rows in one read.
        c.exec(QStringLiteral("BEGIN"));
        l.mark_ = db::AsShown::MarkOf(c, tableOf(kind));
        // max(rowid) of an empty table is null, read as 0, so every step after that finds nothing.
        l.lastId_ = c.value(QStringLiteral("SELECT max(rowid) FROM ") + tableOf(kind)).toLongLong();
        l.conn_.emplace(std::move(c));
        l.complete_ = false;
        l.readOn(kFirstRows);
        l.conn_->exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "the documents not read:" << e.message;
        return Fail(QStringLiteral("The documents could not be read: ") + db::FailureReason(e));
    }
    return l;
}

void AdminList::letGo()
{
    // connection() opens a fresh connection when one is next needed, and that counts as a possible
    // write meanwhile.
    conn_.reset();
}

// Walks by number, then rowid, both descending, starting below frontier_, the last number read.
// Rows with a null number come last and are walked by rowid below nullFrontier_. Returns how many
// new row ids this call added to keys_.
int AdminList::readOn(int rows)
{
    const QString key = keyOf(kind_);
    db::Connection& c = connection();
    // Another workstation that wrote while the list is read may have renumbered a document
    // across where the reads stand: one already listed comes again further down (it is
    // skipped) and one not yet read goes up past them (sought once the list is complete). The
    // book's version is read before and after each step: a write between two steps, or one
    // that lands during a step (a writer waiting for a step's read gets in as soon as that read
    // ends, before anything else the list reads), moves it on.
    const qint64 before = c.value(QStringLiteral("PRAGMA data_version")).toLongLong();
    // The book changed since the last step ended.
    if (dataVersion_ && before != *dataVersion_)
        writtenMeanwhile_ = true;
    std::vector<qint64> ids;
    // Through the index of the list's order, from where the last read stopped: the row ids
    // alone. A document issued since has a higher row id than any the list began with.
    while (int(ids.size()) < rows && !complete_) {
        QStringList terms;
        if (!filter_.isEmpty())
            terms << filter_;
        QVariantList p = filterValues_;
        terms << QStringLiteral("rowid <= ?");
        p << lastId_;
        if (!inNulls_) {
            terms << key + QStringLiteral(" IS NOT NULL");
            if (started_) {
                terms << key + QStringLiteral(" < ?");
                p << frontier_;
            }
        } else {
            terms << key + QStringLiteral(" IS NULL");
            if (nullFrontier_ > 0) {
                terms << QStringLiteral("rowid < ?");
                p << nullFrontier_;
            }
        }
        // What this step still lacks; LIMIT binds it last.
        const int wanted = rows - int(ids.size());
        p << wanted;
        int got = 0;
        db::Statement st(c, QStringLiteral("SELECT rowid, ") + key + QStringLiteral(" FROM ") + tableOf(kind_) + joined(terms) +
                                QStringLiteral(" ORDER BY ") + key + QStringLiteral(" DESC, rowid DESC LIMIT ?"));
        st.bindAll(p);
        while (st.next()) {
            const qint64 id = st.integer(0);
            if (inNulls_)
                nullFrontier_ = id;
            else
                frontier_ = st.text(1);
            started_ = true;
            ++got;
            // A row already listed, such as one renumbered below the frontier, still moves the
            // frontier and counts in got, but is not added again.
            if (listed_.insert(id))
                ids.push_back(id);
        }
        // Fewer rows than asked means the part is used up: asking 50 and getting 30 moves on to
        // the null numbers, and a short step there completes the list.
        if (got < wanted) {
            if (inNulls_)
                complete_ = true;
            inNulls_ = true;
        }
    }
    dataVersion_ = c.value(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (*dataVersion_ != before)
        writtenMeanwhile_ = true;
    keys_.insert(keys_.end(), ids.begin(), ids.end());
    // The documents the steps missed are sought only once the list is complete.
    if (complete_ && writtenMeanwhile_)
        placeMissed();
    return int(ids.size());
}

// Reads every row id the filter allows up to lastId_ and keeps those not yet listed, dropping ones
// that addedSince reports against the mark. Each of the rest is placed by a binary search against
// the numbers the book holds now for the listed rows, and its position is kept for takePlacedLate.
void AdminList::placeMissed()
{
    writtenMeanwhile_ = false;
    const QString key = keyOf(kind_);
    QStringList terms;
    if (!filter_.isEmpty())
        terms << filter_;
    terms << QStringLiteral("rowid <= ?");
    std::vector<std::pair<qint64, QString>> missed;
    {
        db::Statement st(connection(),
                         QStringLiteral("SELECT rowid, ") + key + QStringLiteral(" FROM ") + tableOf(kind_) + joined(terms));
        st.bindAll(QVariantList(filterValues_) << lastId_);
        while (st.next())
            if (!listed_.contains(st.integer(0)))
                missed.emplace_back(st.integer(0), st.text(1));
    }
    // Not one issued since under the row id of a document removed meanwhile.
    std::vector<qint64> ids;
    for (const auto& m : missed)
        ids.push_back(m.first);
    const std::vector<qint64> added = addedSince(ids);
    std::erase_if(missed, [&added](const auto& m) { return std::find(added.begin(), added.end(), m.first) != added.end(); });
    if (missed.empty())
        return;
    // Each at its place by its number now (the list is in number order, highest first), found
    // by halves over the numbers the book holds for the listed rows.
    db::Statement number(connection(), QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + tableOf(kind_) +
                                           QStringLiteral(" WHERE rowid = ?"));
    const auto numberOf = [&number](qint64 id) {
        number.reset();
        number.bind(0, id);
        return number.next() ? number.text(0) : QString();
    };
    for (const auto& [id, no] : missed) {
        // keys_ runs highest number first, and lo moves past every row whose number is greater.
        // With listed numbers 9, 7, 4, a missed 5 goes in at position 2.
        size_t lo = 0, hi = keys_.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (numberOf(keys_[mid]) > no)
                lo = mid + 1;
            else
                hi = mid;
        }
        keys_.insert(keys_.begin() + qsizetype(lo), id);
        listed_.insert(id);
        placedLate_.push_back(int(lo));
    }
    // The held pages stand on other rows now.
    pages_.clear();
    recent_.clear();
}

std::vector<int> AdminList::takePlacedLate()
{
    // Hands the positions over once; the next call gets none until more are placed.
    return std::exchange(placedLate_, {});
}

// Reads in steps of 8 * kStepRows until complete. A failure is logged, drops the connection and
// leaves the list as far as it got.
void AdminList::readAll()
{
    try {
        while (!complete_)
            readOn(8 * kStepRows);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "the rest of the list not read:" << e.message;
        conn_.reset();
    }
}

// Returns 0 without reading for a complete list or for rows of 0 or less. stepFailed_ tells a
// caller whether a 0 came from a failed read.
int AdminList::extend(int rows)
{
    if (complete_ || rows <= 0)
        return 0;
    stepFailed_ = false;
    try {
        return readOn(rows);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "the rest of the list not read:" << e.message;
        conn_.reset();
        stepFailed_ = true;
        return 0;
    }
}

std::vector<qint64> AdminList::addedSince(const std::vector<qint64>& ids)
{
    // Among ids, those GoneSince reports against the mark Open took.
    return db::AsShown::GoneSince(connection(), tableOf(kind_), ids, mark_);
}

db::Connection& AdminList::connection()
{
    if (!conn_) {
        // Another connection counts the book's versions afresh: what was written while there
        // was none cannot be told, so the documents the steps missed are sought at the end.
        if (dataVersion_)
            writtenMeanwhile_ = true;
        dataVersion_.reset();
        conn_.emplace(db::Connection::open(book_, true));
    }
    return *conn_;
}

// Page i covers keys from i * kPageRows. Up to kHeldPages pages are held, with recent_ keeping
// them most recently used first, so the least recently used page is dropped.
const AdminList::Page* AdminList::page(int index)
{
    if (auto held = pages_.find(index); held != pages_.end()) {
        recent_.remove(index);
        recent_.push_front(index);
        return &held->second;
    }
    const size_t first = size_t(index) * kPageRows;
    if (first >= keys_.size())
        return nullptr;
    // After a failed read no page is read again for kGlanceWaitMs.
    if (pagesUnreadableUntilMs_ > QDateTime::currentMSecsSinceEpoch())
        return nullptr;
    const size_t n = std::min(keys_.size() - first, size_t(kPageRows));
    const bool receipts = kind_ == DocKind::Receipt;
    QVariantList ids;
    for (size_t i = first; i < first + n; ++i)
        ids << keys_[i];
    // One query for the whole page by row id; the list's order is restored from keys_ below.
    const QString sql = listColumns(receipts) + QStringLiteral(" WHERE rowid IN (") +
                        QStringList(int(n), QStringLiteral("?")).join(u',') + QStringLiteral(")");
    Page fresh;
    fresh.rows.resize(n);
    try {
        std::unordered_map<qint64, AdminRow> byId;
        {
            db::Statement st(connection(), sql);
            st.bindAll(ids);
            while (st.next())
                byId.emplace(st.integer(11), adminRow(st));
        }
        // Checked after the rows are read: a document removed before or after the read is gone.
        for (const qint64 id : addedSince({keys_.begin() + qsizetype(first), keys_.begin() + qsizetype(first + n)}))
            byId.erase(id);
        // A document gone since the mark leaves an empty row at its place rather than shifting the
        // rest.
        for (size_t i = 0; i < n; ++i)
            if (auto r = byId.find(keys_[first + i]); r != byId.end())
                fresh.rows[i] = std::move(r->second);
    } catch (const db::DbError& e) {
        conn_.reset();
        qCWarning(lcPos) << "documents" << index << "of the list not read:" << e.message;
        pagesUnreadableUntilMs_ = QDateTime::currentMSecsSinceEpoch() + kGlanceWaitMs;
        return nullptr;
    }
    pagesUnreadableUntilMs_ = 0;
    while (pages_.size() >= kHeldPages) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(index);
    return &pages_.emplace(index, std::move(fresh)).first->second;
}

std::optional<AdminRow> AdminList::row(int index)
{
    // Empty for an index out of range, for a page that cannot be read now, or for a document gone
    // since.
    if (index < 0 || index >= count())
        return std::nullopt;
    const Page* p = page(index / kPageRows);
    if (!p)
        return std::nullopt;
    return p->rows[size_t(index % kPageRows)];
}

Result<std::optional<AdminRow>> AdminList::reread(int index, int atMostMs)
{
    // Reads one row afresh, waiting at most atMostMs, and writes it into its page when that page
    // is held. A document that is gone comes back empty, not as a failure.
    if (index < 0 || index >= count())
        return std::optional<AdminRow>();
    Page* held = nullptr;
    if (auto p = pages_.find(index / kPageRows); p != pages_.end())
        held = &p->second;
    std::optional<AdminRow> now;
    const db::SaveWaits brief({}, atMostMs);
    try {
        {
            db::Statement st(connection(), listColumns(kind_ == DocKind::Receipt) + QStringLiteral(" WHERE rowid = ?"));
            st.bind(0, keys_[size_t(index)]);
            if (st.next())
                now = adminRow(st);
        }
        if (now && !addedSince({now->rowid}).empty())
            now.reset();
    } catch (const db::DbError& e) {
        conn_.reset();
        qCWarning(lcPos) << "document" << index << "of the list not read again:" << e.message;
        return Fail(db::CannotReadText(e));
    }
    if (held)
        held->rows[size_t(index % kPageRows)] = now;
    return now;
}

int AdminList::indexOf(qint64 rowid)
{
    // Reads on until the row is listed; -1 when it never is.
    return firstOf({rowid});
}

int AdminList::find(qint64 number)
{
    // Gives the list index of the document with this number, reading on until it is listed. It
    // gives -1 for no match, a failed lookup, or a rest that cannot be read.
    const QString key = keyOf(kind_);
    std::vector<qint64> candidates;
    try {
        // Through the numbers' index: the few documents whose last seven characters read as
        // the number, the true document numbers of them that the list can hold. The list's
        // condition is only looked at, never searched by: a client's own index would walk all
        // of the client's documents.
        db::Statement st(connection(),
                         QStringLiteral("SELECT rowid, %1, %2 FROM %3 WHERE CAST(substr(%1, -7) AS INTEGER) = ? AND "
                                        "rowid <= ?")
                             .arg(key, filter_.isEmpty() ? QStringLiteral("1") : filter_, tableOf(kind_)));
        // The filter's placeholders stand in the select list, before the WHERE's, so filterValues_
        // are bound first.
        st.bindAll(QVariantList(filterValues_) << number << lastId_);
        while (st.next()) {
            const Result<DocNo> no = DocNo::FromStored(st.text(1));
            // Column 2 is the list's condition as a value: a row that fails it is skipped. The row
            // must also be of the list's kind and carry the exact number, so digits 0000123 match
            // 123.
            if (st.integer(2) != 0 && no && no->kind() == kind_ && no->digits().toLongLong() == number)
                candidates.push_back(st.integer(0));
        }
        const std::vector<qint64> added = addedSince(candidates);
        std::erase_if(candidates, [&added](qint64 id) { return std::find(added.begin(), added.end(), id) != added.end(); });
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "document" << number << "not looked up in the list:" << e.message;
        conn_.reset();
        return -1;
    }
    return firstOf(candidates);
}

// Extends kStepRows at a time until a candidate is listed or the list is complete. Then it gives
// the position of the first candidate in keys_, or -1.
int AdminList::firstOf(const std::vector<qint64>& candidates)
{
    const auto listed = [this, &candidates] {
        return std::any_of(candidates.begin(), candidates.end(), [this](qint64 id) { return listed_.contains(id); });
    };
    // One the list has not read yet lies further down.
    while (!candidates.empty() && !listed() && !complete_)
        if (extend(kStepRows) == 0 && !conn_)
            return -1;  // the rest cannot be read (logged)
    // The first of them in the list's order.
    const auto first = std::find_if(keys_.begin(), keys_.end(), [&candidates](qint64 id) {
        return std::find(candidates.begin(), candidates.end(), id) != candidates.end();
    });
    return first == keys_.end() ? -1 : int(first - keys_.begin());
}

bool RowIdSet::insert(qint64 id)
{
    // Ids are grouped in blocks keyed by id >> kBlockShift, and each block is an array of 64-bit
    // words. Id 130 is bit 2 of word 2 when kBlockBits is at least 256. Indexing creates a missing
    // block.
    quint64& word = blocks_[id >> kBlockShift][size_t(id & (kBlockBits - 1)) / 64];
    const quint64 bit = quint64(1) << (id & 63);
    // True only when the bit was not set before.
    const bool added = !(word & bit);
    word |= bit;
    return added;
}

bool RowIdSet::contains(qint64 id) const
{
    // Looked up with find, so asking about an id never creates a block.
    const auto block = blocks_.find(id >> kBlockShift);
    return block != blocks_.end() && (block->second[size_t(id & (kBlockBits - 1)) / 64] >> (id & 63) & 1);
}

size_t AdminList::heldRows() const
{
    // The rows of the held pages, counting empty entries for gone documents.
    size_t n = 0;
    for (const auto& [i, p] : pages_)
        n += p.rows.size();
    return n;
}

}  // namespace tarn::cashier
