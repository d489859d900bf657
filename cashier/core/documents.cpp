/*
 * Reads and changes cashier documents (receipts and invoices) held across a book database and
 * several item ledgers. DocumentStore is the entry point. It reads a document's header and ledger
 * lines into a DocumentAsShown snapshot. Its cancel, activate, invoice-state, price, referral and
 * company changes each run inside one WriteTx over the files they touch. Overloads that take a
 * shown document first call ChangedSinceShown inside that write: it re-reads what the change
 * relies on and describes any difference through DocumentChanges, and a difference refuses the
 * change before anything is written. The DocNo overloads skip that check.
 */
#include "documents.h"

#include "cashier/core/booklookups.h"
#include "cashier/core/changedelsewhere.h"
#include "cashier/core/posting.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarn::cashier {

namespace {

using money::Cents;

// Converts a stored floating amount to whole cents; every ledger value read here goes through it.
Cents cents(double v)
{
    return money::FromDouble(v);
}

// Inverse of cents(), used to bind a Cents value into an UPDATE.
double amountValue(Cents c)
{
    return money::ToDouble(c);
}

// Rounds a * b / c to whole cents, half away from zero.
Cents scale(Cents a, Cents b, Cents c)
{
    // A zero divisor leaves the value unscaled rather than dividing by zero. Example: scale(300,
    // 2000, 1000) gives 600, so a 3.00 discount on a 10.00 price becomes 6.00 on a 20.00 price.
    if (c == 0)
        return a;
    // Multiplying in long double before dividing keeps the product from overflowing the integer
    // cents type.
    const long double r = static_cast<long double>(a) * b / c;
    return Cents(std::llround(r));
}

// One row of the book ledger for a document. The rowid is what setBook writes back to, so a line
// picked here is updated in place.
struct BookLine {
    qint64 rowid = 0;
    QString fscode;
    QString idcode;
    QString description;
    Cents debit = 0;
    Cents credit = 0;
};

// Returns every book line whose refno is the document's stored number, in rowid order. The
// caller's pick and first-match choices depend on that order.
std::vector<BookLine> bookLines(db::WriteTx& tx, const QString& refno)
{
    std::vector<BookLine> v;
    for (const db::Row& r : tx.rows(QStringLiteral("SELECT rowid AS rid, fscode, idcode, description, debit, credit FROM "
                                                   "{book}.ledger WHERE refno = ? ORDER BY rowid"),
                                    {refno})) {
        BookLine b;
        b.rowid = r.integer(QStringLiteral("rid"));
        b.fscode = r.text(QStringLiteral("fscode"));
        b.idcode = r.text(QStringLiteral("idcode"));
        b.description = r.text(QStringLiteral("description"));
        b.debit = cents(r.real(QStringLiteral("debit")));
        b.credit = cents(r.real(QStringLiteral("credit")));
        v.push_back(b);
    }
    return v;
}

// Picks, among candidate lines, the one holding exactly the old amount, else the largest.
BookLine* pick(std::vector<BookLine*>& cands, Cents oldAmount, bool credit)
{
    // No candidates yields null; callers treat null as "line not found" only when the amount would
    // actually change.
    if (cands.empty())
        return nullptr;
    // An exact match with the old amount is preferred. When several lines match, the first in
    // rowid order wins.
    for (BookLine* b : cands)
        if ((credit ? b->credit : b->debit) == oldAmount)
            return b;
    // Otherwise the largest amount on the chosen side. Among equal maxima, max_element keeps the
    // first.
    return *std::max_element(cands.begin(), cands.end(), [credit](const BookLine* a, const BookLine* b) {
        return (credit ? a->credit : a->debit) < (credit ? b->credit : b->debit);
    });
}

// Writes one side of a book line. The column name comes from the flag and is never from input, so
// only the value and rowid are bound.
void setBook(db::WriteTx& tx, const BookLine& b, bool debitSide, Cents value)
{
    tx.exec(QStringLiteral("UPDATE {book}.ledger SET %1 = ? WHERE rowid = ?")
                .arg(debitSide ? QStringLiteral("debit") : QStringLiteral("credit")),
            {amountValue(value), b.rowid});
}

// One unit row of an item in the item ledger. Several rows can share an itemcode when a line is
// stored per unit.
struct ItemRow {
    qint64 rowid;
    double qty;
    Cents price;
    Cents discount;
    Cents amount;
};

// Reads all rows of one item in a document from the ledger aliased "led", whichever item ledger
// that alias is bound to in the current write.
std::vector<ItemRow> itemRows(db::WriteTx& tx, const QString& ref, const QString& number, const QString& itemcode)
{
    std::vector<ItemRow> v;
    for (const db::Row& r : tx.rows(QStringLiteral("SELECT rowid AS rid, qty, price, discount, amount FROM {led}.ledger WHERE "
                                                   "ref = ? AND refno = ? AND itemcode = ?"),
                                    {ref, number, itemcode}))
        v.push_back({r.integer(QStringLiteral("rid")), r.real(QStringLiteral("qty")), cents(r.real(QStringLiteral("price"))),
                     cents(r.real(QStringLiteral("discount"))), cents(r.real(QStringLiteral("amount")))});
    return v;
}

}  // namespace

Cents DocumentLine::amount() const
{
    // Net amount of a grouped line: price times quantity, less the summed item discount.
    return money::Times(price, qty) - discount;
}

DocumentFiles DocumentFiles::FromGlobals()
{
    // Fills the file paths positionally from the global settings, so this list must follow the
    // field order of DocumentFiles.
    const Globals& g = G();
    return {g.BookDb, g.CashierDb, g.LabInvDb, g.RadInvDb, g.TarnFileDb, g.MainAcctDb};
}

QString DocumentFiles::ledgerOf(LedgerSource s) const
{
    // Cashier, and any value not listed, falls through to the cashier ledger file.
    switch (s) {
    case LedgerSource::LabInv: return labInv;
    case LedgerSource::RadInv: return radInv;
    case LedgerSource::Cashier: break;
    }
    return cashierLedger;
}

DocumentStore::DocumentStore(DocumentFiles files) : files_(std::move(files)) {}

ReceiptState DocumentStore::receiptState(const DocNo& receipt) const
{
    // Defaults to not found, not posted and not cancelled. That is also what is returned when no
    // line exists.
    ReceiptState s;
    try {
        // Opened read-only. The state is taken from the first line by rowid only, on the
        // assumption that all of a receipt's lines carry the same flags.
        db::Connection c = db::Connection::open(files_.cashierLedger, true);
        auto row = c.first(QStringLiteral("SELECT posted, cancelled FROM ledger WHERE ref = ? AND refno = ? ORDER BY rowid "
                                          "LIMIT 1"),
                           {receipt.ref(), receipt.digits()});
        if (!row)
            return s;
        s.found = true;
        s.posted = row->flag(QStringLiteral("posted"));
        s.cancelled = row->flag(QStringLiteral("cancelled"));
    } catch (const db::DbError& e) {
        // A read failure is logged and reported through problem rather than thrown, so callers
        // must check problem before trusting found.
        qCWarning(lcPos) << "receipt" << receipt.digits() << "not read:" << e.what();
        s.problem = db::CannotReadText(e);
    }
    return s;
}

namespace {

// Alias names under which WriteTx attaches the book and cashier files; SQL refers to them as
// {book} and {cash}.
const QString kBookAlias = QStringLiteral("book");
const QString kCashAlias = QStringLiteral("cash");

// What the list and the viewer show of a header, and what the changes rely on.
QStringList headerColumns(DocKind kind)
{
    // The first column of each list must be the document number: numberColumn and both shown()
    // overloads read the number from front().
    return kind == DocKind::Receipt
               ? QStringList{QStringLiteral("orno"),        QStringLiteral("ordate"),   QStringLiteral("payor"),
                             QStringLiteral("explanation"), QStringLiteral("checkno"),  QStringLiteral("checkdate"),
                             QStringLiteral("checkbank"),   QStringLiteral("creditno"), QStringLiteral("creditcard"),
                             QStringLiteral("encoder")}
               : QStringList{QStringLiteral("arno"), QStringLiteral("ardate"), QStringLiteral("explanation"),
                             QStringLiteral("caseno"), QStringLiteral("encoder")};
}

QString headerTable(DocKind kind)
{
    // Receipts live in officialreceipt and invoices in arvoucher in the book database.
    return kind == DocKind::Receipt ? QStringLiteral("officialreceipt") : QStringLiteral("arvoucher");
}

// Refused, with nothing written, when the shown document is not as shown any more in what the
// change relies on.
Result<> unlessChanged(db::WriteTx& tx, const DocumentAsShown* shown, const DocumentRelies& relies)
{
    // A null snapshot means the caller asked by number alone, so there is nothing to compare
    // against.
    if (!shown)
        return Ok();
    if (const std::optional<QString> changed = ChangedSinceShown(tx, *shown, relies))
        return Fail(*changed);
    return Ok();
}

Result<> cancelIn(const DocumentFiles& files, const DocNo& receipt, bool unpostFirst, const DocumentAsShown* shown)
{
    try {
        // Both files are attached to one write so the ledger flags and the header mark change
        // together or not at all.
        db::WriteTx tx({{kCashAlias, files.cashierLedger}, {kBookAlias, files.book}});
        // Cancelling relies on the receipt's explanation and its state, so a receipt already
        // cancelled or re-marked elsewhere is refused here.
        if (Result<> same = unlessChanged(tx, shown, DocumentRelies::Cancel(DocKind::Receipt)); !same)
            return same;
        // Unposting runs in the same write, so it is not committed if the cancel below fails.
        if (unpostFirst)
            UnpostReceipt(tx, receipt);
        const auto res = tx.exec(QStringLiteral("UPDATE {cash}.ledger SET cancelled = 1 WHERE ref = ? AND refno = ?"),
                                 {receipt.ref(), receipt.digits()});
        // No cashier line means there is no receipt to cancel. Returning before commit leaves the
        // unposting above uncommitted as well.
        if (res.rowsAffected == 0) {
            return Fail(QStringLiteral("The receipt has no lines in the cashier ledger."));
        }
        // Prefixes the cancelled mark to the header's explanation, unless the first 12 characters
        // already equal the mark, so cancelling twice does not stack the mark.
        tx.exec(QStringLiteral("UPDATE {book}.officialreceipt SET explanation = ? || COALESCE(explanation, '') WHERE orno = ? "
                               "AND substr(COALESCE(explanation, ''), 1, 12) <> ?"),
                {kCancelledMark, receipt.stored(), kCancelledMark});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The receipt was not cancelled: ") + db::SaveFailureReason(e));
    }
}

Result<> activateIn(const DocumentFiles& files, const DocNo& receipt, const DocumentAsShown* shown)
{
    try {
        db::WriteTx tx({{kCashAlias, files.cashierLedger}, {kBookAlias, files.book}});
        if (Result<> same = unlessChanged(tx, shown, DocumentRelies::Cancel(DocKind::Receipt)); !same)
            return same;
        // Reactivating both clears the cancel flag and marks every cashier line posted, whatever
        // its posted flag was before the cancel.
        const auto res = tx.exec(QStringLiteral("UPDATE {cash}.ledger SET posted = 1, cancelled = 0 WHERE ref = ? AND refno = ?"),
                                 {receipt.ref(), receipt.digits()});
        if (res.rowsAffected == 0) {
            return Fail(QStringLiteral("The receipt has no lines in the cashier ledger."));
        }
        // Strips the mark by keeping the text from its 13th character, only where the first 12
        // characters equal the mark; an unmarked explanation is left alone.
        tx.exec(QStringLiteral("UPDATE {book}.officialreceipt SET explanation = substr(explanation, 13) WHERE orno = ? AND "
                               "substr(explanation, 1, 12) = ?"),
                {receipt.stored(), kCancelledMark});
        // The book's lines for the receipt are posted again by its stored number.
        tx.exec(QStringLiteral("UPDATE {book}.ledger SET posted = 1 WHERE refno = ?"), {receipt.stored()});
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The receipt was not activated: ") + db::SaveFailureReason(e));
    }
}

Result<> invoiceStateIn(const DocNo& invoice, const QString& storedDate, bool post, const DocumentAsShown* shown)
{
    // The stored date must parse before any file is opened; an unreadable date fails without a
    // write.
    const QDateTime when = dates::ParseAnyDateTime(storedDate);
    if (!when.isValid()) {
        return Fail(QStringLiteral("The invoice's date cannot be read."));
    }
    try {
        db::WriteTx tx(RedateFiles(DocKind::Invoice));
        if (Result<> same = unlessChanged(tx, shown, DocumentRelies::Cancel(DocKind::Invoice)); !same)
            return same;
        // Rebuilds the time from hours, minutes and seconds only, dropping any fractional seconds.
        // The same RedateCharge call posts or cancels depending on post.
        RedateCharge(tx, when.date(), QTime(when.time().hour(), when.time().minute(), when.time().second()), invoice, post);
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        // The failure text says activated when post is true and cancelled otherwise, matching what
        // the caller asked for.
        return Fail(
            (post ? QStringLiteral("The invoice was not activated: ") : QStringLiteral("The invoice was not cancelled: ")) +
            db::SaveFailureReason(e));
    }
}

}  // namespace

QString StandardLedgerAlias(LedgerSource s)
{
    // Returns the alias each ledger is attached under in a write that uses the standard names; the
    // cashier ledger shares kCashAlias with cancelIn and activateIn.
    switch (s) {
    case LedgerSource::LabInv: return QStringLiteral("labinv");
    case LedgerSource::RadInv: return QStringLiteral("radinv");
    case LedgerSource::Cashier: break;
    }
    return kCashAlias;
}

namespace {

// The state its line flags give: any line posted, or none posted and any cancelled (a missing
// flag counts as set).
struct DocumentState {
    // Each flag follows the rule above: posted wins over cancelled, so at most one of the two is
    // true.
    bool posted = false;
    bool cancelled = false;
    bool operator==(const DocumentState&) const = default;
};
DocumentState StateOf(const DocumentAsShown& doc)
{
    bool anyPosted = false, anyCancelled = false;
    // Walks every ledger's rows. A null flag counts as set, so a line with an unknown flag makes
    // the document count as posted, or as cancelled when nothing is posted.
    for (const auto& [source, lines] : doc.lines)
        for (const QVariantList& r : lines.rows()) {
            // Row id first, then posted and cancelled.
            anyPosted = anyPosted || r.value(1).isNull() || r.value(1).toInt() != 0;
            anyCancelled = anyCancelled || r.value(2).isNull() || r.value(2).toInt() != 0;
        }
    // Cancelled only when no line is posted. Example: one posted line and one cancelled line give
    // posted=true, cancelled=false.
    return {anyPosted, !anyPosted && anyCancelled};
}

QString numberColumn(DocKind kind)
{
    // Relies on headerColumns listing the number first.
    return headerColumns(kind).front();
}

QString dateColumn(DocKind kind)
{
    return kind == DocKind::Receipt ? QStringLiteral("ordate") : QStringLiteral("ardate");
}

// The document's lines in one item ledger (the connection's schema), as a screen holds them: the
// state its questions name, and the prices the viewer shows and edits.
db::AsShown ledgerLines(db::Connection& c, const DocNo& no, const QString& schema = QStringLiteral("main"))
{
    // Selects by prefix and digits within the given schema. The column order matters:
    // DocumentChanges compares only from the fourth value on, and StateOf reads the second and
    // third.
    return db::AsShown::Rows(c, QStringLiteral("ledger"), QStringLiteral("ref = ? AND refno = ?"), {no.ref(), no.digits()},
                             {QStringLiteral("posted"), QStringLiteral("cancelled"), QStringLiteral("itemcode"),
                              QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("discount")},
                             schema);
}

// A party text ends with " - " and the client's account number: rewritten with the same number,
// it is the same client's name as his record now writes it (the client's save rewrites it at
// every save, "(MIDDLE)" becoming "MIDDLE"), not another person.
bool sameClient(const QString& was, const QString& is)
{
    // Two party texts count as the same client when both are longer than 10 characters, end with
    // the same 7 characters, and have " - " just before them. Example: "P Q (R) - 0012345" and "P
    // Q R - 0012345" match; a different trailing number does not.
    static const QString dash = QStringLiteral(" - ");
    return was.size() > 10 && is.size() > 10 && was.right(7) == is.right(7) && was.mid(was.size() - 10, 3) == dash &&
           is.mid(is.size() - 10, 3) == dash;
}

// An invoice's explanation names its kind of charge, then the client: "LABORATORY CHARGES of ...".
QString chargeKind(const QString& explanation)
{
    // Everything before the first " of "; an explanation without it gives an empty kind, which
    // still compares equal to another empty kind.
    const qsizetype of = explanation.indexOf(QStringLiteral(" of "));
    return of < 0 ? QString() : explanation.left(of);
}

const QString kClientRenamed = QStringLiteral("given its client's name as now recorded");

}  // namespace

DocumentRelies DocumentRelies::Cancel(DocKind kind)
{
    // A receipt's cancel is seen in its explanation mark, an invoice's in its date column. Both
    // rely on the state, neither on the line contents.
    return {{kind == DocKind::Receipt ? QStringLiteral("explanation") : dateColumn(kind)}, true, false};
}

DocumentRelies DocumentRelies::Renumber()
{
    // Renumbering relies on the number, which DocumentChanges always checks, and on the state.
    return {{}, true, false};
}

DocumentRelies DocumentRelies::Redate(DocKind kind)
{
    return {{dateColumn(kind)}, true, false};
}

DocumentRelies DocumentRelies::Note()
{
    // A note relies on nothing beyond the number.
    return {};
}

DocumentRelies DocumentRelies::Referral(DocKind kind)
{
    // A referral relies on the date and the number only, not the state, so posting or cancelling
    // elsewhere does not block it.
    return {{dateColumn(kind)}, false, false};
}

DocumentRelies DocumentRelies::Payment()
{
    // Payment changes rely on the date, the explanation and all check and card columns, and on the
    // state.
    return {{QStringLiteral("ordate"), QStringLiteral("explanation"), QStringLiteral("checkno"), QStringLiteral("checkdate"),
             QStringLiteral("checkbank"), QStringLiteral("creditno"), QStringLiteral("creditcard")},
            true,
            false};
}

DocumentRelies DocumentRelies::Price()
{
    // Price edits rely on the state and on the line contents, but on no header column beyond the
    // number.
    return {{}, true, true};
}

DocumentRelies DocumentRelies::operator|(const DocumentRelies& other) const
{
    DocumentRelies both = *this;
    // Columns are merged without duplicates, compared case-insensitively; the flags are ORed, so
    // combining never relies on less than either side.
    for (const QString& c : other.header)
        if (!both.header.contains(c, Qt::CaseInsensitive))
            both.header << c;
    both.state = state || other.state;
    both.lines = lines || other.lines;
    return both;
}

QStringList DocumentChanges(const DocumentAsShown& shown, const DocumentAsShown& now, const DocumentRelies& relies)
{
    QStringList changes;
    const db::AsShown& a = shown.header;
    const db::AsShown& b = now.header;
    const DocKind kind = shown.no.kind();
    const bool receipt = kind == DocKind::Receipt;
    // The number is the document's identity: every change relies on it.
    QStringList rest = relies.header;
    rest.removeAll(numberColumn(kind));
    rest.prepend(numberColumn(kind));
    const auto differs = [&](const QString& column) {
        const bool relied = rest.removeAll(column) > 0;
        // Removes the column even when its value is unchanged. A column that was not relied on
        // reports no difference.
        return relied && !db::SameStored(a.value(column), b.value(column));
    };
    if (differs(numberColumn(kind))) {
        const Result<DocNo> no = DocNo::FromStored(b.text(numberColumn(kind)));
        // Shows the new number in display form when it parses, else the raw stored text.
        changes << QStringLiteral("renumbered to ") + (no ? no->shown() : b.text(numberColumn(kind)));
    }
    if (relies.state) {
        const DocumentState was = StateOf(shown), is = StateOf(now);
        // A receipt's cancel writes its mark with its lines: a change of the header alone,
        // which holds no ledger, sees the state by the mark.
        const auto marked = [](const db::AsShown& h) { return h.text(QStringLiteral("explanation")).startsWith(kCancelledMark); };
        // A state change is named by its result: cancelled first, then activated (leaving
        // cancelled), then posted or un-posted.
        if (was != is)
            changes << (is.cancelled    ? QStringLiteral("cancelled")
                        : was.cancelled ? QStringLiteral("activated")
                        : is.posted     ? QStringLiteral("posted")
                                        : QStringLiteral("un-posted"));
        else if (receipt && marked(a) != marked(b))
            changes << (marked(b) ? QStringLiteral("cancelled") : QStringLiteral("activated"));
    }
    const QString date = dateColumn(kind);
    // Reports the new date as a long date with a 12-hour time; an unparsable date is shown as
    // stored.
    if (differs(date)) {
        const QDateTime t = dates::ParseAnyDateTime(b.text(date));
        changes << QStringLiteral("re-dated to ") +
                       (t.isValid() ? dates::LongDate(t.date()) + QLatin1Char(' ') + dates::Time12(t.time()) : b.text(date));
    }
    // The payor and an invoice's explanation name the client the screen named already: the
    // same client's name rewritten is said without naming him a second time.
    if (receipt && differs(QStringLiteral("payor"))) {
        const QString was = a.text(QStringLiteral("payor")), is = b.text(QStringLiteral("payor"));
        // A receipt rewritten for the same client is reported with the fixed wording, without
        // repeating the name.
        changes << (sameClient(was, is) ? kClientRenamed : QStringLiteral("made out to ") + is);
    }
    // A receipt's cancelled mark is its state, told above.
    const auto unmarked = [receipt](QString e) {
        // Only a receipt's explanation carries the mark; an invoice's is compared as stored.
        return receipt && e.startsWith(kCancelledMark) ? e.mid(kCancelledMark.size()) : e;
    };
    if (differs(QStringLiteral("explanation"))) {
        const QString was = unmarked(a.text(QStringLiteral("explanation"))), is = unmarked(b.text(QStringLiteral("explanation")));
        // Compared after the mark is removed, so a cancel alone adds no "changed to" entry here.
        // For invoices, the renamed wording also needs the same kind of charge.
        if (was != is)
            changes << (!receipt && sameClient(was, is) && chargeKind(was) == chargeKind(is)
                            ? kClientRenamed
                            : QStringLiteral("changed to ") + is);
    }
    bool payment = false;
    // The check and card columns are tested only if still relied on; all differences fold into one
    // entry.
    for (const char* c : {"checkno", "checkdate", "checkbank", "creditno", "creditcard"})
        if (rest.contains(QLatin1String(c)))
            payment = differs(QString::fromLatin1(c)) || payment;
    if (payment)
        changes << QStringLiteral("given other check or card data");
    bool other = false;
    // Iterates a copy because differs() removes from rest while the loop runs. Each remaining
    // relied-on column sets other when it differs.
    for (const QString& c : QStringList(rest))
        other = differs(c) || other;
    if (relies.lines) {
        // A different number of ledgers, or of rows in any ledger, counts as changed. Otherwise
        // rows are compared in order, from the fourth value on, so flag and rowid changes are left
        // to the state check.
        bool linesDiffer = shown.lines.size() != now.lines.size();
        for (size_t i = 0; !linesDiffer && i < shown.lines.size(); ++i) {
            const std::vector<QVariantList>& x = shown.lines[i].second.rows();
            const std::vector<QVariantList>& y = now.lines[i].second.rows();
            linesDiffer = x.size() != y.size();
            // Row id, posted and cancelled come first; the rest is the line itself.
            for (size_t r = 0; !linesDiffer && r < x.size(); ++r)
                for (qsizetype c = 3; !linesDiffer && c < x[r].size(); ++c)
                    linesDiffer = !db::SameStored(x[r].value(c), y[r].value(c));
        }
        if (linesDiffer)
            changes << QStringLiteral("changed in its lines");
    }
    // A change in relied-on columns with no specific wording still refuses, as a plain "changed".
    if (other && changes.isEmpty())
        changes << QStringLiteral("changed");
    return changes;
}

std::optional<QString> ChangedSinceShown(db::WriteTx& tx, const DocumentAsShown& shown, const DocumentRelies& relies,
                                         const LedgerAliases& aliases)
{
    // Checks the shown header row against the book attached in this write.
    const db::AsShown::State header = shown.header.check(tx, kBookAlias);
    // A header that is gone, or whose table was compacted so the row can no longer be trusted,
    // refuses at once with that state's own text.
    if (header == db::AsShown::State::Gone || header == db::AsShown::State::Compacted)
        return db::AsShown::Text(header, shown.what);
    // The document as it is now, read inside the write, where it may differ from what was shown.
    DocumentAsShown now = shown;
    if (header == db::AsShown::State::Changed) {
        // Re-reads the header row with the shown columns so DocumentChanges compares like with
        // like; a row that vanished between the check and this read counts as gone.
        std::optional<db::AsShown> h =
            db::AsShown::Row(tx, kBookAlias, shown.header.table(), shown.header.rowid(), shown.header.columns());
        if (!h)
            return db::AsShown::Text(db::AsShown::State::Gone, shown.what);
        now.header = std::move(*h);
    }
    // Its lines are under the number it has now.
    if (const Result<DocNo> no = DocNo::FromStored(now.header.text(numberColumn(shown.no.kind())));
        no && no->kind() == shown.no.kind())
        now.no = no.value();
    // Lines are read again only for changes that rely on state or lines.
    if (relies.state || relies.lines)
        for (auto& [source, lines] : now.lines) {
            const QString alias = aliases(source);
            // Ledgers whose alias is empty or not attached to this write are left as shown, so
            // they can never report a difference.
            if (alias.isEmpty() || !tx.has(alias))
                continue;
            const db::AsShown::State state = lines.check(tx, alias);
            // A compacted ledger refuses outright. Any other state that is not Same re-reads the
            // lines under the current number in that alias's schema.
            if (state == db::AsShown::State::Compacted)
                return db::AsShown::Text(state, shown.what);
            if (state != db::AsShown::State::Same)
                lines = ledgerLines(tx.connection(), now.no, tx.schemaOf(alias));
        }
    const QStringList changes = DocumentChanges(shown, now, relies);
    if (changes.isEmpty())
        return std::nullopt;
    return ChangedElsewhereText(shown.what, changes);
}

Result<std::optional<DocumentAsShown>> DocumentStore::shown(DocKind kind, qint64 headerRowId, const db::ReadMark& read) const
{
    try {
        // The header read and the gone-since check share one BEGIN/COMMIT, so a row deleted and a
        // row added since the mark are told apart in a single snapshot.
        db::Connection book = db::Connection::open(files_.book, true);
        // The header is read in the read that tells it from a document added since.
        book.exec(QStringLiteral("BEGIN"));
        std::optional<db::AsShown> header;
        // A header gone since the mark yields no document rather than a different row reusing the
        // rowid.
        if (db::AsShown::GoneSince(book, headerTable(kind), {headerRowId}, read).empty())
            header = db::AsShown::Row(book, headerTable(kind), headerRowId, headerColumns(kind));
        book.exec(QStringLiteral("COMMIT"));
        // A missing header is an empty optional, not a failure.
        if (!header)
            return std::optional<DocumentAsShown>();
        const Result<DocNo> no = DocNo::FromStored(header->text(headerColumns(kind).front()));
        // A header whose number does not parse as this kind is treated as absent, so it cannot be
        // changed through this snapshot.
        if (!no || no->kind() != kind) {
            qCWarning(lcPos) << "shown document not changeable:" << header->text(headerColumns(kind).front());
            return std::optional<DocumentAsShown>();
        }
        DocumentAsShown d;
        d.no = no.value();
        d.header = std::move(*header);
        const bool receipt = kind == DocKind::Receipt;
        // The label used in refusal texts: the shown number, then the payor for receipts or the
        // explanation for invoices.
        d.what = d.no.shown() + QStringLiteral(" of ") +
                 (receipt ? d.header.text(QStringLiteral("payor")) : d.header.text(QStringLiteral("explanation")));
        // Receipts have lines only in the cashier ledger; invoices may also have them in both item
        // ledgers. The order here is the order DocumentChanges compares in.
        std::vector<LedgerSource> ledgers{LedgerSource::Cashier};
        if (!receipt)
            ledgers.insert(ledgers.end(), {LedgerSource::LabInv, LedgerSource::RadInv});
        for (const LedgerSource source : ledgers) {
            // Each ledger is read on its own connection, outside the header's transaction.
            db::Connection c = db::Connection::open(files_.ledgerOf(source), true);
            d.lines.emplace_back(source, ledgerLines(c, d.no));
        }
        return std::optional<DocumentAsShown>(std::move(d));
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "document" << headerRowId << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

Result<std::optional<DocumentAsShown>> DocumentStore::shown(const DocNo& doc) const
{
    QVariant id;
    db::ReadMark read;
    try {
        db::Connection book = db::Connection::open(files_.book, true);
        book.exec(QStringLiteral("BEGIN"));
        // The read mark and the rowid are taken in one transaction, so the later read can tell
        // whether this row is gone since.
        read = db::AsShown::MarkOf(book, headerTable(doc.kind()));
        id = book.value(
            QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(headerTable(doc.kind()), headerColumns(doc.kind()).front()),
            {doc.stored()});
        book.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "document" << doc.stored() << "not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
    // No header row for the number yields an empty optional.
    if (!id.isValid() || id.isNull())
        return std::optional<DocumentAsShown>();
    return shown(doc.kind(), id.toLongLong(), read);
}

Result<> DocumentStore::cancelReceipt(const DocNo& receipt, bool unpostFirst) const
{
    // By number alone, without the as-shown check; the shown overload below refuses if the receipt
    // changed since it was displayed.
    return cancelIn(files_, receipt, unpostFirst, nullptr);
}

Result<> DocumentStore::cancelReceipt(const DocumentAsShown& receipt, bool unpostFirst) const
{
    return cancelIn(files_, receipt.no, unpostFirst, &receipt);
}

Result<> DocumentStore::activateReceipt(const DocNo& receipt) const
{
    return activateIn(files_, receipt, nullptr);
}

Result<> DocumentStore::activateReceipt(const DocumentAsShown& receipt) const
{
    return activateIn(files_, receipt.no, &receipt);
}

Result<> DocumentStore::setInvoiceState(const DocNo& invoice, const QString& storedDate, bool post) const
{
    return invoiceStateIn(invoice, storedDate, post, nullptr);
}

Result<> DocumentStore::setInvoiceState(const DocumentAsShown& invoice, bool post) const
{
    // The date passed is the shown header's date; DocumentRelies::Cancel for invoices also relies
    // on that column, so a re-dated invoice is refused before it is used.
    return invoiceStateIn(invoice.no, invoice.header.text(QStringLiteral("ardate")), post, &invoice);
}

Result<> DocumentStore::editPrice(const DocNo& doc, const DocumentLine& line, money::Cents v, const QString& receivableAccount) const
{
    return editPrice(doc, line, v, receivableAccount, nullptr);
}

Result<> DocumentStore::editPrice(const DocumentAsShown& doc, const DocumentLine& line, money::Cents v,
                                  const QString& receivableAccount) const
{
    return editPrice(doc.no, line, v, receivableAccount, &doc);
}

Result<> DocumentStore::editPrice(const DocNo& doc, const DocumentLine& line, money::Cents v, const QString& receivableAccount,
                                  const DocumentAsShown* shown) const
{
    // The item ledger stores the prefix and digits apart (ref, refno), while the book stores the
    // whole number as refno.
    const bool receipt = doc.isReceipt();
    const QString number = doc.digits();
    const QString ref = doc.ref();
    const QString refno = doc.stored();
    // Read before the write opens: the item's income account (only needed where the income
    // line carries no description).
    QString acct;
    // Only invoice lines from the item ledgers need the account: their income lines are matched by
    // account code, not by description.
    if (!receipt && line.source != LedgerSource::Cashier) {
        try {
            // A failed read only logs. acct stays empty, no income line matches, and the edit then
            // fails if the amount changes.
            acct = ItemIncomeAccount(line.code, files_.library);
        } catch (const db::DbError& e) {
            qCWarning(lcPos) << "income account of" << line.code << "not read:" << e.message;
        }
    }
    try {
        // "led" is bound to the ledger that holds this line, and every item-ledger query below
        // goes through it.
        db::WriteTx tx({{QStringLiteral("led"), files_.ledgerOf(line.source)}, {QStringLiteral("book"), files_.book}});
        if (shown) {
            // The line's own ledger is "led" here.
            const auto led = [&line](LedgerSource s) { return s == line.source ? QStringLiteral("led") : QString(); };
            if (const std::optional<QString> changed = ChangedSinceShown(tx, *shown, DocumentRelies::Price(), led))
                return Fail(*changed);
        }
        const std::vector<ItemRow> rows = itemRows(tx, ref, number, line.ledgerCode);
        if (rows.empty())
            return Fail(QStringLiteral("The line is no longer in the item ledger."));

        // New values of the line's rows: the item discount keeps its share of the price.
        struct NewRow {
            qint64 rowid;
            Cents discount;
            Cents amount;
        };
        std::vector<NewRow> updates;
        Cents grossContribOld = 0, grossContribNew = 0, itemDiscOld = 0, itemDiscNew = 0, amountOld = 0, amountNew = 0;
        const QString pastCap = QStringLiteral("The new price would take the document past ") + money::Format(money::kMaxAmount) +
                                QStringLiteral("; nothing was changed.");
        for (const ItemRow& r : rows) {
            // Both the new price and its product with each row's quantity must stay within the
            // money cap before anything is computed.
            if (!money::WithinCap(v) || !money::CheckedTimes(v, r.qty))
                return Fail(pastCap);
            // The discount keeps its ratio to the price. Example: price 10.00, discount 1.00, new
            // price 15.00 gives 1.50. A row whose discount or price is not positive gets a new
            // discount of zero.
            const Cents disc = (r.discount > 0 && r.price > 0) ? scale(r.discount, v, r.price) : 0;
            const Cents amt = money::Times(v, r.qty) - disc;
            // A negative discount adds to gross and a positive one counts as item discount. Old
            // and new amounts are recomputed from price and quantity rather than read from the
            // amount column.
            grossContribOld += money::Times(r.price, r.qty) + std::max<Cents>(0, -r.discount);
            grossContribNew += money::Times(v, r.qty) + std::max<Cents>(0, -disc);
            itemDiscOld += std::max<Cents>(0, r.discount);
            itemDiscNew += std::max<Cents>(0, disc);
            amountOld += money::Times(r.price, r.qty) - r.discount;
            amountNew += amt;
            updates.push_back({r.rowid, disc, amt});
        }
        // The summed totals are capped as well, since many rows can pass the per-row check yet
        // exceed the cap together.
        if (!money::WithinCap(amountNew) || !money::WithinCap(grossContribNew))
            return Fail(pastCap);

        std::vector<BookLine> book = bookLines(tx, refno);
        if (book.empty())
            return Fail(QStringLiteral("The document has no lines in the books."));

        if (receipt) {
            // Gross (after item discounts) of the whole receipt before and after, and the gross
            // discount kept in the same proportion to it.
            Cents grossOld = 0;
            Cents grossDiscOld = 0;
            bool first = true;
            // The receipt's gross after item discounts, over all its rows. The gross discount is
            // read from the first row by rowid, since every row carries the same value.
            for (const db::Row& r : tx.rows(QStringLiteral("SELECT qty, price, discount, overdisc FROM {led}.ledger WHERE ref = ? "
                                                           "AND refno = ? ORDER BY rowid"),
                                            {ref, number})) {
                grossOld += money::Times(cents(r.real(QStringLiteral("price"))), r.real(QStringLiteral("qty"))) -
                            cents(r.real(QStringLiteral("discount")));
                if (first)
                    grossDiscOld = cents(r.real(QStringLiteral("overdisc")));
                first = false;
            }
            const Cents grossNew = grossOld - amountOld + amountNew;
            if (!money::WithinCap(grossNew))
                return Fail(pastCap);
            // The gross discount is scaled with the gross. Example: gross 100.00 with discount
            // 5.00, rising to 120.00, gives 6.00. A zero discount or zero old gross leaves it
            // unchanged.
            const Cents grossDiscNew = (grossDiscOld != 0 && grossOld != 0) ? scale(grossDiscOld, grossNew, grossOld)
                                                                            : grossDiscOld;
            // Income moves by the gross change; discount by both discount changes; the payment by
            // their difference. Example: dIncome 5.00 and dDiscount 0.50 give dNet 4.50.
            const Cents dIncome = grossContribNew - grossContribOld;
            const Cents dDiscount = (itemDiscNew - itemDiscOld) + (grossDiscNew - grossDiscOld);
            const Cents dNet = dIncome - dDiscount;

            const QString suffix = QStringLiteral(" (") + line.storedDesc + QStringLiteral(")");
            std::vector<BookLine*> income, discount, payment;
            for (BookLine& b : book) {
                // Income lines are credits whose description ends with " (" plus the item's stored
                // description and ")".
                if (b.credit > 0 && b.description.endsWith(suffix))
                    income.push_back(&b);
                if (b.fscode == QLatin1String("4102") || b.fscode == QLatin1String("4103"))
                    discount.push_back(&b);
                // The payment line is a debit on one of these three account codes, and exactly one
                // must exist.
                if (b.debit > 0 && (b.fscode == QLatin1String("1101") || b.fscode == QLatin1String("1102") ||
                                    b.fscode == QLatin1String("1103")))
                    payment.push_back(&b);
            }
            BookLine* inc = pick(income, grossContribOld, true);
            if (dIncome != 0 && !inc)
                return Fail(QStringLiteral("The income line of this item was not found in the books."));
            if (payment.size() != 1)
                return Fail(QStringLiteral("The payment line of this receipt was not found in the books."));
            BookLine* pay = payment.front();
            BookLine* dis = nullptr;
            // Prefers the last discount line on the debit side; if none, the first discount line
            // of either side.
            for (BookLine* b : discount)
                if (b->debit > 0)
                    dis = b;
            if (!dis && !discount.empty())
                dis = discount.front();
            if (dDiscount != 0 && !dis)
                return Fail(QStringLiteral("The discount line of this receipt was not found in the books."));

            // Each book line is checked for going negative just before its write. A later refusal
            // returns before commit, so earlier writes in this edit are not kept.
            if (inc && dIncome != 0) {
                if (inc->credit + dIncome < 0)
                    return Fail(QStringLiteral("The new price would leave a negative income line."));
                setBook(tx, *inc, false, inc->credit + dIncome);
            }
            if (dis && dDiscount != 0) {
                // A discount kept on the debit side grows with dDiscount; one on the credit side
                // shrinks by it.
                const bool debitSide = dis->debit > 0 || dis->credit == 0;
                const Cents nv = debitSide ? dis->debit + dDiscount : dis->credit - dDiscount;
                if (nv < 0)
                    return Fail(QStringLiteral("The new price would leave a negative discount line."));
                setBook(tx, *dis, debitSide, nv);
            }
            if (pay->debit + dNet < 0)
                return Fail(QStringLiteral("The new price would leave a negative payment line."));
            setBook(tx, *pay, true, pay->debit + dNet);

            for (const NewRow& u : updates)
                tx.exec(QStringLiteral("UPDATE {led}.ledger SET price = ?, discount = ?, amount = ? WHERE rowid = ?"),
                        {amountValue(v), amountValue(u.discount), amountValue(u.amount), u.rowid});
            // One gross discount for the whole receipt, on every row.
            tx.exec(QStringLiteral("UPDATE {led}.ledger SET overdisc = ? WHERE ref = ? AND refno = ?"),
                    {amountValue(grossDiscNew), ref, number});
        } else {
            // An invoice's income lines are net of the item discounts; its receivable carries
            // their sum. The gross discount stays what it was.
            const Cents d = amountNew - amountOld;
            std::vector<BookLine*> income, receivable;
            const QString suffix = QStringLiteral(" (") + line.storedDesc + QStringLiteral(")");
            const QString& recv = receivableAccount;
            for (BookLine& b : book) {
                if (b.credit > 0) {
                    // Cashier lines are matched by description suffix; lab and radiology lines by
                    // the item's income account code.
                    if (line.source == LedgerSource::Cashier ? b.description.endsWith(suffix)
                                                             : (!acct.isEmpty() && b.fscode == acct))
                        income.push_back(&b);
                }
                // The receivable is a debit with an idcode; when no receivable account is given,
                // any such debit qualifies, and exactly one is required.
                if (b.debit > 0 && !b.idcode.isEmpty() && (recv.isEmpty() || b.fscode == recv))
                    receivable.push_back(&b);
            }
            // The income line is chosen by the item's old net amount, since invoice income lines
            // carry amounts net of item discounts.
            BookLine* inc = pick(income, amountOld, true);
            if (d != 0 && !inc)
                return Fail(QStringLiteral("The income line of this item was not found in the books."));
            if (receivable.size() != 1)
                return Fail(QStringLiteral("The receivable line of this invoice was not found in the books."));
            BookLine* rec = receivable.front();
            if (inc && d != 0) {
                if (inc->credit + d < 0)
                    return Fail(QStringLiteral("The new price would leave a negative income line."));
                setBook(tx, *inc, false, inc->credit + d);
            }
            if (rec->debit + d < 0)
                return Fail(QStringLiteral("The new price would leave a negative receivable line."));
            setBook(tx, *rec, true, rec->debit + d);
            for (const NewRow& u : updates)
                tx.exec(QStringLiteral("UPDATE {led}.ledger SET price = ?, discount = ?, amount = ? WHERE rowid = ?"),
                        {amountValue(v), amountValue(u.discount), amountValue(u.amount), u.rowid});
        }
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The books could not be written: ") + db::SaveFailureReason(e));
    }
}

Result<QString> DocumentStore::changeReferral(const DocNo& receipt, const QString& value) const
{
    QString v = value;
    try {
        // Writes the note by stored receipt number without an as-shown check. The returned text is
        // v as PutCaseNote leaves it.
        PutCaseNote(v, receipt.stored(), false);
    } catch (const db::DbError& e) {
        return Fail(db::SaveFailureReason(e));
    }
    return v;
}

Result<QString> DocumentStore::changeReferral(const DocumentAsShown& receipt, const QString& value) const
{
    return PutCaseNoteAsShown(files_.book, ResultDbsInSearchOrder(), receipt, value, false,
                              DocumentRelies::Referral(DocKind::Receipt));
}

Result<QString> PutCaseNoteAsShown(const QString& book, const QStringList& resultFiles, const DocumentAsShown& doc, QString text,
                                   bool diagnosis, const DocumentRelies& relies)
{
    // The text is cleaned first, so the cleaned form is both written and returned.
    CleanText(text);
    db::WriteTx::Files files{{kBookAlias, book}};
    // Each result file is attached as res1, res2 and so on, in the order given, so one write
    // covers the book and all result files.
    for (int i = 0; i < resultFiles.size(); ++i)
        files.push_back({QStringLiteral("res%1").arg(i + 1), resultFiles.at(i)});
    try {
        db::WriteTx tx(files);
        if (const std::optional<QString> changed = ChangedSinceShown(tx, doc, relies))
            return Fail(*changed);
        const QString column = diagnosis ? QStringLiteral("diagnosis") : QStringLiteral("referredby");
        // The same case number is updated in every result file. A file without that case changes
        // nothing, and that is not treated as failure.
        for (int i = 0; i < resultFiles.size(); ++i)
            tx.exec(QStringLiteral("UPDATE {res%1}.xRecords SET %2 = ? WHERE caseno = ?").arg(i + 1).arg(column),
                    {text, doc.no.stored()});
        tx.commit();
        return text;
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The examination records were not changed: ") + db::SaveFailureReason(e));
    }
}

CompanyChange DocumentStore::changeCompany(const DocNo& invoice, const CompanyChangeRequest& request) const
{
    return changeCompany(invoice, request, nullptr);
}

CompanyChange DocumentStore::changeCompany(const DocumentAsShown& invoice, const CompanyChangeRequest& request) const
{
    return changeCompany(invoice.no, request, &invoice);
}

CompanyChange DocumentStore::changeCompany(const DocNo& invoice, const CompanyChangeRequest& request,
                                           const DocumentAsShown* shown) const
{
    CompanyChange r;
    const QString& entry = request.entry;
    // The entry ends with the 7-character account code preceded by " - ". Example: "NAME -
    // 1234567" gives code "1234567" and name "NAME"; an entry of 10 characters or fewer gives an
    // empty name.
    r.code = entry.right(7);
    r.name = entry.left(std::max<qsizetype>(0, entry.size() - 10));
    // The particulars record the previous name, the user and today's date on the changed line.
    const QString particulars = QStringLiteral("Changed from ") + request.currentName + QStringLiteral(" by ") + request.user +
                                QStringLiteral(" on ") + dates::ShortDate(clock::Today());
    try {
        // The title is read before the write opens; a chart that cannot be read stops the
        // change rather than writing an empty title into the books.
        const QString title = accountText(request.receivableAccount, r.code);
        // Only the book is attached; a company change touches no ledger, so ChangedSinceShown
        // re-checks only the header.
        db::WriteTx tx(QStringLiteral("book"), files_.book);
        if (shown)
            if (const std::optional<QString> changed =
                    ChangedSinceShown(tx, *shown, DocumentRelies::Referral(DocKind::Invoice))) {
                r.status = CompanyChange::Failed;
                r.error = *changed;
                return r;
            }
        // Only the receivable line still on the current company is rewritten; zero rows means it
        // was not found, and nothing is committed.
        const auto res = tx.exec(QStringLiteral("UPDATE {book}.ledger SET idcode = ?, description = ?, particulars = ? "
                                                "WHERE refno = ? AND fscode = ? AND idcode = ?"),
                                 {r.code, title, particulars, invoice.stored(), request.receivableAccount,
                                  request.currentCode});
        if (res.rowsAffected == 0) {
            r.status = CompanyChange::NoReceivableLine;
            return r;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "company of" << invoice.stored() << "not changed:" << e.what();
        r.status = CompanyChange::Failed;
        // A busy database gets the save-failure wording; other errors get the general failure
        // text.
        r.error = e.busy() ? db::SaveFailureReason(e) : db::FailureText(e);
        return r;
    }
    r.status = CompanyChange::Changed;
    return r;
}

namespace {

// A document whose lines cannot all be read shows none (never a part that looks whole).
DocumentLines unreadable(const db::DbError& e)
{
    // Lines stay empty and flags false; only problem is set.
    DocumentLines failed;
    failed.problem = db::CannotReadText(e);
    return failed;
}

}  // namespace

DocumentLines DocumentStore::lines(const DocNo& doc) const
{
    DocumentLines d;
    const QString r = doc.ref();
    const QString number = doc.digits();
    std::vector<LedgerSource> sources{LedgerSource::Cashier};
    // Invoices gather lines from all three ledgers in this order; receipts only from the cashier
    // ledger.
    if (!doc.isReceipt())
        sources = {LedgerSource::Cashier, LedgerSource::LabInv, LedgerSource::RadInv};
    for (LedgerSource s : sources) {
        try {
            db::Connection c = db::Connection::open(files_.ledgerOf(s), true);
            const auto rows = c.rows(
                // One line per posted line: its unit rows differ only in their share of the
                // line's discount (10.00 over three units is 3.34, 3.33 and 3.33).
                QStringLiteral("SELECT SUM(qty) AS sumqty, itemcode, itemdesc, units, price, SUM(discount) AS disc, overdisc, "
                               "cancelled, posted, dates FROM ledger WHERE ref = ? AND refno = ? GROUP BY itemcode, itemdesc, "
                               "units, price, overdisc, cancelled, posted, dates ORDER BY itemcode"),
                {r, number});
            // A ledger that fails partway discards every line gathered so far, through
            // unreadable().
            for (const db::Row& row : rows) {
                DocumentLine l;
                l.source = s;
                l.ledgerCode = row.text(QStringLiteral("itemcode"));
                // Item-ledger codes are prefixed L or R so the code says which ledger the line
                // came from; cashier codes are kept as stored.
                l.code = (s == LedgerSource::LabInv ? QStringLiteral("L") : s == LedgerSource::RadInv ? QStringLiteral("R")
                                                                                                       : QString()) +
                         l.ledgerCode;
                l.storedDesc = row.text(QStringLiteral("itemdesc"));
                const QString units = GetUnits(l.storedDesc);
                // When units are found in the description, the last units length plus two
                // characters are dropped and the rest trimmed. Example: a 12-character description
                // with 3-character units keeps its first 7 characters.
                l.description = units.isEmpty() ? l.storedDesc
                                                : l.storedDesc.left(l.storedDesc.size() - units.size() - 2).trimmed();
                const QString storedUnits = row.text(QStringLiteral("units"));
                l.units = storedUnits;
                // The stored units win unless empty or "PROC" in any case, in which case the units
                // read from the description are used.
                l.genericdesc = (!storedUnits.isEmpty() && storedUnits.toUpper() != QLatin1String("PROC")) ? storedUnits : units;
                l.qty = row.real(QStringLiteral("sumqty"));
                l.price = money::FromDouble(row.real(QStringLiteral("price")));
                l.discount = money::FromDouble(row.real(QStringLiteral("disc")));
                l.overdisc = money::FromDouble(row.real(QStringLiteral("overdisc")));
                const QVariant posted = row[QStringLiteral("posted")];
                const QVariant cancelled = row[QStringLiteral("cancelled")];
                // As in StateOf, a null flag counts as set.
                d.anyPosted = d.anyPosted || posted.isNull() || posted.toInt() != 0;
                d.anyCancelled = d.anyCancelled || cancelled.isNull() || cancelled.toInt() != 0;
                d.lines.push_back(l);
            }
        } catch (const db::DbError& e) {
            qCWarning(lcPos) << "lines of" << r << number << "not read:" << e.what();
            return unreadable(e);
        }
    }
    if (!doc.isReceipt()) {
        try {
            // Every invoice line is given the invoice's whole-sale discount from the book,
            // replacing the per-row value read above.
            const money::Cents whole = InvoiceWholeDiscount(files_.book, doc);
            for (DocumentLine& l : d.lines)
                l.overdisc = whole;
        } catch (const db::DbError& e) {
            qCWarning(lcPos) << "whole-sale discount of" << doc.stored() << "not read:" << e.what();
            return unreadable(e);
        }
    }
    return d;
}

QString DocumentStore::accountText(const QString& accountCode, const QString& idCode) const
{
    db::Connection c = db::Connection::open(files_.mainAcct, true);
    // A code with no row gives an invalid value, whose text is empty.
    const QString a = c.value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {accountCode}).toString();
    const QString b = c.value(QStringLiteral("SELECT description FROM idcodes WHERE code = ?"), {idCode}).toString();
    // Both descriptions present join as "account - id"; otherwise whichever exists is returned,
    // and the result is empty when neither does.
    if (!a.isEmpty() && !b.isEmpty())
        return a + QStringLiteral(" - ") + b;
    return a.isEmpty() ? b : a;
}

}  // namespace tarn::cashier
