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

namespace tarn::cashier {

namespace {

const QString kBookA = QStringLiteral("book");
const QString kCashA = QStringLiteral("cash");
const QString kLabInvA = QStringLiteral("labinv");
const QString kRadInvA = QStringLiteral("radinv");

QString resAlias(int i)
{
    return QStringLiteral("res") + QString::number(i + 1);
}

const QString kBillPayment = QStringLiteral("BILL PAYMENT");

// The charge invoices the list shows: the cashier's own, by their explanation. The book's
// partial indexes of the list hold the same condition, which is how a query reaches them.
const QString kInvoiceKinds = QStringLiteral("(substr(explanation, 1, 20) = 'CLINICAL CHARGES of ' OR substr(explanation, 1, 22) = "
                                             "'LABORATORY CHARGES of ' OR substr(explanation, 1, 21) = 'RADIOLOGY CHARGES of ')");

// What the list reads of each kind, and its number column, in the order adminRow() takes them.
QString listColumns(bool receipts)
{
    return receipts ? QStringLiteral("SELECT orno AS number, ordate AS date, explanation, payor, checkno, checkdate, checkbank, "
                                     "creditno, creditcard, encoder, '' AS caseno FROM officialreceipt")
                    : QStringLiteral("SELECT arno AS number, ardate AS date, explanation, '' AS payor, '' AS checkno, '' AS "
                                     "checkdate, '' AS checkbank, '' AS creditno, '' AS creditcard, encoder, caseno FROM arvoucher");
}

// A row of listColumns(), by position: a page is read on the lean path, each of its rows as it
// comes, not as a record of named values.
AdminRow adminRow(const db::Statement& r)
{
    AdminRow a;
    a.number = r.text(0);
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

QString joined(const QStringList& terms)
{
    QStringList t;
    for (const QString& term : terms)
        if (!term.isEmpty())
            t << term;
    return t.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.join(QStringLiteral(" AND "));
}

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
    return {g.BookDb,
            g.CashierDb,
            g.LabInvDb,
            g.RadInvDb,
            g.MainDataDb,
            g.MainAcctDb,
            {g.LabResDb, g.XrayResDb, g.UltResDb, g.EchoResDb, g.CtResDb, g.MamResDb}};
}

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
    const Result<DocNo> no = DocNo::FromDigits(DocKind::Receipt, receipt.nums);
    return Fail((no ? no->shownJoined() : receipt.number) + QStringLiteral(" got Deposit Entry.") + kCrLf + kCrLf +
                QStringLiteral("But Case No. ") + caseNo + QStringLiteral(" is already") + kCrLf +
                QStringLiteral("Locked by Billing Department."));
}

DocRenumberOutcome DocAdmin::Renumber(const DocNo& from, const DocNo& to) const
{
    const DocKind kind = from.kind();
    const bool receipt = kind == DocKind::Receipt;
    DocRenumberOutcome o;
    const QString oldNo = from.stored();
    const QString newNo = to.stored();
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
        const QString header = receipt ? QStringLiteral("{book}.officialreceipt SET orno = ? WHERE orno = ?")
                                       : QStringLiteral("{book}.arvoucher SET arno = ? WHERE arno = ?");
        const QString lookup = receipt ? QStringLiteral("SELECT 1 FROM {book}.officialreceipt WHERE orno = ?")
                                       : QStringLiteral("SELECT 1 FROM {book}.arvoucher WHERE arno = ?");
        if (tx.first(lookup, {newNo})) {
            o.status = DocRenumberOutcome::Taken;
            o.message = taken;
            return o;
        }
        if (tx.exec(QStringLiteral("UPDATE ") + header, {newNo, oldNo}).rowsAffected == 0) {
            // Named as the administration list names it: invoices "AR#".
            o.message = DocNo::PrefixOf(kind) + QStringLiteral("# ") + from.digits() + QStringLiteral(" is no longer recorded.");
            return o;
        }
        tx.exec(QStringLiteral("UPDATE {book}.ledger SET refno = ? WHERE refno = ?"), {newNo, oldNo});
        QStringList ledgers{kCashA};
        if (!receipt)
            ledgers << kLabInvA << kRadInvA;
        for (const QString& l : ledgers)
            tx.exec(QStringLiteral("UPDATE {%1}.ledger SET refno = ? WHERE ref = ? AND refno = ?").arg(l), {to.digits(), from.ref(), from.digits()});
        const QString column = receipt ? QStringLiteral("orno") : QStringLiteral("csno");
        for (int i = 0; i < files_.results.size(); ++i)
            tx.exec(QStringLiteral("UPDATE {%1}.xRecords SET caseno = ?, %2 = ? WHERE %2 = ?").arg(resAlias(i), column),
                    {newNo, newNo, oldNo});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << oldNo << "not renumbered to" << newNo << ":" << e.message;
        if (e.code == 2067 || e.code == 1555) {  // a unique index: the number was taken meanwhile
            o.status = DocRenumberOutcome::Taken;
            o.message = taken;
        } else {
            o.message = QStringLiteral("The document was not renumbered: ") + e.message;
        }
        return o;
    }
    o.status = DocRenumberOutcome::Renumbered;
    return o;
}

Result<> DocAdmin::RedateInvoice(const QString& digits, const QDate& date, const QTime& time) const
{
    const Result<DocNo> invoice = DocNo::FromDigits(DocKind::Invoice, digits);
    if (!invoice)
        return Fail(QStringLiteral("The invoice was not re-dated: ") + invoice.error());
    try {
        RedateCharge(date, time, invoice.value(), std::nullopt);
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The invoice was not re-dated: ") + e.message);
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
        return Fail(QStringLiteral("The receipt was not re-dated: ") + e.message);
    }
}

Result<QString> DocAdmin::ReferredBy(const QString& number) const
{
    try {
        return GetReferredBy(number);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "requesting doctor of" << number << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

Result<CaseNotes> DocAdmin::Notes(const QString& number) const
{
    try {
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
        return Fail(QStringLiteral("The examination records were not changed: ") + e.message);
    }
}

Result<> DocAdmin::CorrectPayment(const DocNo& receipt, const PaymentCorrection& c) const
{
    const QString orno = receipt.stored();
    QString explanation, checkno, checkbank, creditno, creditcard;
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
        const auto row = db::Connection::open(files_.book, true)
                             .first(QStringLiteral("SELECT ordate FROM officialreceipt WHERE orno = ?"), {orno});
        if (!row)
            return Fail(receipt.shown() + QStringLiteral(" is no longer recorded."));
        const QString account = PaymentAccountOf(c, dates::ParseAnyDateTime(row->text(QStringLiteral("ordate"))).date());
        title = a.value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {account}).toString();
        if (title.isEmpty())
            title = kUnknownAccountTitle;
        db::WriteTx tx(kBookA, files_.book);
        // A bill payment's explanation carries its case number, which the billing lock reads;
        // a cancelled receipt keeps its mark, which cancel and activate go by.
        tx.exec(QStringLiteral("UPDATE {book}.officialreceipt SET checkno = ?, checkdate = ?, checkbank = ?, creditno = ?, "
                               "creditcard = ?, explanation = CASE WHEN substr(explanation, -12) = ? THEN explanation "
                               "WHEN substr(explanation, 1, 12) = ? THEN ? || ? ELSE ? END WHERE orno = ?"),
                {checkno, checkdate, checkbank, creditno, creditcard, kBillPayment, kCancelledMark, kCancelledMark, explanation,
                 explanation, orno});
        const auto pay = tx.rows(QStringLiteral("SELECT rowid AS rid FROM {book}.ledger WHERE refno = ? AND fscode IN (?, ?, ?) "
                                                "AND debit > 0"),
                                 {orno, acct::Cash, acct::CardOrDatedCheck, acct::PostDatedCheck});
        if (pay.size() != 1)
            return Fail(QStringLiteral("The payment line of ") + receipt.shown() + QStringLiteral(" was not found in the books."));
        tx.exec(QStringLiteral("UPDATE {book}.ledger SET fscode = ?, description = ? WHERE rowid = ?"),
                {account, title, pay.front()[QStringLiteral("rid")]});
        tx.commit();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The payment was not corrected: ") + e.message);
    }
    return Ok();
}

// ---- the list ----

Result<AdminList> AdminList::Open(const QString& book, DocKind kind, bool all, const QString& clientNo)
{
    AdminList l;
    l.book_ = book;
    l.kind_ = kind;
    l.all_ = all;
    l.clientNo_ = clientNo;
    const bool receipts = kind == DocKind::Receipt;
    const QString table = receipts ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher");
    const QString key = receipts ? QStringLiteral("orno") : QStringLiteral("arno");
    try {
        db::Connection c = db::Connection::open(book, true);
        QVariantList p;
        const QString filter = l.where(p);
        const QVariant top = c.value(QStringLiteral("SELECT max(%1) FROM %2").arg(key, table) + joined({filter}), p);
        if (!top.isNull()) {
            // Each mark is found from the one before by skipping a block of the index, all in
            // one statement: no row is handed out but the marks.
            c.forEach(QStringLiteral("WITH RECURSIVE mark(k) AS (SELECT ? UNION ALL SELECT (SELECT %1 FROM %2").arg(key, table) +
                          joined({filter, key + QStringLiteral(" < mark.k")}) + QStringLiteral(" ORDER BY ") + key +
                          QStringLiteral(" DESC LIMIT 1 OFFSET ?) FROM mark WHERE mark.k IS NOT NULL) SELECT k FROM mark WHERE k IS "
                                         "NOT NULL"),
                      QVariantList{top} << p << (kBlockRows - 1), [&](const db::Row& r) {
                          l.marks_.push_back(r.at(0).toString());
                          return true;
                      });
            if (l.marks_.empty())
                return Fail(QStringLiteral("The documents could not be read: the list's numbers were not counted."));
            const qint64 last = c.value(QStringLiteral("SELECT count(*) FROM ") + table + joined({filter, key + QStringLiteral(" <= ?")}),
                                        QVariantList(p) << l.marks_.back())
                                    .toLongLong();
            l.nonNull_ = int(qint64(l.marks_.size() - 1) * kBlockRows + last);
        }
        l.nulls_ = int(c.value(QStringLiteral("SELECT count(*) FROM ") + table + joined({filter, key + QStringLiteral(" IS NULL")}), p)
                           .toLongLong());
        l.conn_.emplace(std::move(c));
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The documents could not be read: ") + e.message);
    }
    return l;
}

QString AdminList::where(QVariantList& params) const
{
    const bool receipts = kind_ == DocKind::Receipt;
    QStringList terms;
    if (!receipts)
        terms << kInvoiceKinds;
    if (!all_) {
        // Posting ends a receipt's payor and an invoice's explanation with the account number.
        terms << (receipts ? QStringLiteral("substr(payor, -7) = ?") : QStringLiteral("substr(explanation, -7) = ?"));
        params << clientNo_;
    }
    return terms.join(QStringLiteral(" AND "));
}

db::Connection& AdminList::connection()
{
    if (!conn_)
        conn_.emplace(db::Connection::open(book_, true));
    return *conn_;
}

std::vector<AdminRow> AdminList::read(const QString& sql, const QVariantList& params)
{
    std::vector<AdminRow> out;
    try {
        db::Statement st(connection(), sql);
        st.bindAll(params);
        while (st.next())
            out.push_back(adminRow(st));
    } catch (const db::DbError&) {
        conn_.reset();
        throw;
    }
    return out;
}

const AdminList::Page* AdminList::page(int index)
{
    if (auto held = pages_.find(index); held != pages_.end()) {
        recent_.remove(index);
        recent_.push_front(index);
        return &held->second;
    }
    const bool receipts = kind_ == DocKind::Receipt;
    const QString key = receipts ? QStringLiteral("orno") : QStringLiteral("arno");
    QVariantList p;
    const QString filter = where(p);
    // Documents without a number come last, as the number's order leaves them; the others are
    // read from the mark of their block.
    QString from;
    qint64 skip = 0, limit = kPageRows;
    if (index < 0) {
        from = key + QStringLiteral(" IS NULL");
        skip = qint64(-1 - index) * kPageRows;
    } else {
        const qint64 first = qint64(index) * kPageRows;
        const size_t block = size_t(first / kBlockRows);
        if (block >= marks_.size())
            return nullptr;
        from = key + QStringLiteral(" <= ?");
        p << marks_[block];
        skip = first - qint64(block) * kBlockRows;
        limit = std::min<qint64>(kPageRows, nonNull_ - first);
    }
    const QString sql = listColumns(receipts) + joined({filter, from}) + QStringLiteral(" ORDER BY ") + key +
                        (index < 0 ? QStringLiteral(" DESC, rowid DESC") : QStringLiteral(" DESC")) + QStringLiteral(" LIMIT ? OFFSET ?");
    p << limit << skip;
    Page fresh;
    try {
        fresh.rows = read(sql, p);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "documents" << index << "of the list not read:" << e.message;
        return nullptr;
    }
    while (pages_.size() >= kHeldPages) {
        pages_.erase(recent_.back());
        recent_.pop_back();
    }
    recent_.push_front(index);
    return &pages_.emplace(index, std::move(fresh)).first->second;
}

std::optional<AdminRow> AdminList::row(int index)
{
    if (index < 0 || index >= count())
        return std::nullopt;
    const int at = index < nonNull_ ? index / kPageRows : -1 - (index - nonNull_) / kPageRows;
    const int in = index < nonNull_ ? index % kPageRows : (index - nonNull_) % kPageRows;
    const Page* p = page(at);
    if (!p || in >= int(p->rows.size()))
        return std::nullopt;
    return p->rows[size_t(in)];
}

int AdminList::find(qint64 number)
{
    if (marks_.empty())
        return -1;
    const bool receipts = kind_ == DocKind::Receipt;
    const QString table = receipts ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher");
    const QString key = receipts ? QStringLiteral("orno") : QStringLiteral("arno");
    QVariantList p;
    const QString filter = where(p);
    try {
        db::Connection& c = connection();
        // Through the numbers' index: the few documents whose last seven characters read as
        // the number, the first true document number of them in the list's order. The list's
        // condition is only looked at, never searched by: a client's own index would walk all
        // of the client's documents.
        QString found;
        c.forEach(QStringLiteral("SELECT %1, %2 FROM %3 WHERE CAST(substr(%1, -7) AS INTEGER) = ? AND %1 <= ? ORDER BY %1 DESC")
                      .arg(key, filter.isEmpty() ? QStringLiteral("1") : filter, table),
                  QVariantList(p) << number << marks_.front(), [&](const db::Row& r) {
                      const QString stored = r.at(0).toString();
                      const Result<DocNo> no = DocNo::FromStored(stored);
                      if (r.at(1).toInt() != 0 && no && no->kind() == kind_ && no->digits().toLongLong() == number)
                          found = stored;
                      return found.isEmpty();
                  });
        if (found.isEmpty())
            return -1;
        // Its place: its block's first row, and the rows of the block above it.
        const int block = blockOf(found);
        const qint64 above = c.value(QStringLiteral("SELECT count(*) FROM ") + table +
                                         joined({filter, key + QStringLiteral(" > ?"), key + QStringLiteral(" <= ?")}),
                                     QVariantList(p) << found << marks_[size_t(block)])
                                 .toLongLong();
        return int(qint64(block) * kBlockRows + above);
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "document" << number << "not looked up in the list:" << e.message;
        conn_.reset();
        return -1;
    }
}

int AdminList::blockOf(const QString& number) const
{
    // SQLite's order of the number column (NOCASE): the UTF-8 bytes, with A to Z as a to z.
    const auto before = [](const QByteArray& a, const QByteArray& b) {
        const auto fold = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [&](char x, char y) { return uchar(fold(x)) < uchar(fold(y)); });
    };
    const QByteArray n = number.toUtf8();
    // The marks fall from the first to the last: the first mark below the number closes its block.
    const auto below = std::partition_point(marks_.begin(), marks_.end(), [&](const QString& m) { return !before(m.toUtf8(), n); });
    return std::max(0, int(below - marks_.begin()) - 1);
}

size_t AdminList::heldRows() const
{
    size_t n = 0;
    for (const auto& [i, p] : pages_)
        n += p.rows.size();
    return n;
}

}  // namespace tarn::cashier
