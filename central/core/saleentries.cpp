/*
 * Maps each chooser entry to its file and kind, then reads and corrects one document's lines
 * there. whereOf picks the table and filter for a document by kind, and SaleColumns gives the
 * columns in the order that SaleEdit::column indexes. LoadSaleLines holds the lines as shown,
 * compared only in correctedFields. SaveSaleEdits then checks them again under the same fields
 * inside one write, and updates each line by row id and document filter. For the accounting ledger
 * it also checks the balances before committing.
 */
#include "central/core/saleentries.h"

#include "central/core/rowagain.h"
#include "framework/docno.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/db.h"
#include "platform/money.h"

namespace tarn::central {

namespace {

// shown is the chooser's text, file resolves to the path through files::Path, and kind selects the
// filter and the columns.
struct SaleDb {
    const char* shown;
    files::Db file;
    SaleDbKind kind;
};

// An entry's position here is the chooser index that SaleDatabasePath and SaleDatabaseKind take,
// so this order and the chooser's must match.
const SaleDb kDbs[] = {
    {"Books\\Book.mdb", files::Db::Book, SaleDbKind::Book},
    {"Books\\Cashier.mdb", files::Db::CashierLedger, SaleDbKind::ItemLedger},
    {"Books\\LabInv.mdb", files::Db::LabInv, SaleDbKind::ItemLedger},
    {"Books\\RadInv.mdb", files::Db::RadInv, SaleDbKind::ItemLedger},
    {"TarnLabRes.mdb", files::Db::LabRes, SaleDbKind::Results},
    {"TarnXRayRes.mdb", files::Db::XrayRes, SaleDbKind::Results},
    {"TarnUltRes.mdb", files::Db::UltRes, SaleDbKind::Results},
    {"TarnCTRes.mdb", files::Db::CtRes, SaleDbKind::Results},
    {"Tarn2DRes.mdb", files::Db::EchoRes, SaleDbKind::Results},
    {"TarnMamRes.mdb", files::Db::MamRes, SaleDbKind::Results},
};

// sql holds ? placeholders that params fill in order; SaveSaleEdits appends these params after its
// own value and row id.
struct Where {
    QString table;
    QString sql;
    QVariantList params;
};

Where whereOf(SaleDbKind kind, const DocNo& document)
{
    switch (kind) {
    // The accounting ledger matches the document's stored form exactly.
    case SaleDbKind::Book:
        return {QStringLiteral("ledger"), QStringLiteral("refno = ?"), {document.stored()}};
    // The item ledgers compare the last seven characters of refno with the document's digits, and
    // upper(ref) with document.ref().
    case SaleDbKind::ItemLedger:
        return {QStringLiteral("ledger"), QStringLiteral("substr(refno, -7) = ? AND upper(ref) = ?"),
                {document.digits(), document.ref()}};
    // The result databases compare upper(caseno) with the stored form.
    case SaleDbKind::Results:
        return {QStringLiteral("xRecords"), QStringLiteral("upper(caseno) = ?"), {document.stored()}};
    }
    // Only an enum value outside the three cases gets here; it gives an empty Where.
    return {};
}

// What the corrections of a document's lines write or rely on, which their check compares:
// the amounts and flags the user may change (the balance of the document is theirs). The
// texts of its lines are no conflict: another workstation may rewrite them (a supplier's name
// in the book) while the lines are shown.
QStringList correctedFields(SaleDbKind kind)
{
    // For example, Book gives debit, credit and posted; ItemLedger gives qty, price, discount,
    // amount, overdisc and posted; Results gives oramount and chargeamount.
    QStringList out;
    for (const SaleColumn& c : SaleColumns(kind))
        if (c.editable || c.flag)
            out << c.field;
    return out;
}

}  // namespace

Result<QString> SaleDocumentNumber(bool charge, const QString& typed)
{
    // charge reads the typed text as an invoice (AR#), otherwise as a receipt (OR#); the refusal
    // text names the same kind.
    const Result<DocNo> no = DocNo::FromTyped(charge ? DocKind::Invoice : DocKind::Receipt, typed);
    if (!no)
        return Fail(charge ? QStringLiteral("Sorry, you entered an Invalid AR#.") : QStringLiteral("Sorry, you entered an Invalid OR#."));
    return no->stored();
}

QString SaleDocumentQuestion(bool charge)
{
    return charge ? QStringLiteral("Please Enter a valid AR# you want to EDIT:\n\neg: 0000652 or 652")
                  : QStringLiteral("Please Enter a valid OR# you want to EDIT:\n\neg: 0000385 or 385");
}

QStringList SaleDatabases()
{
    QStringList out;
    for (const SaleDb& d : kDbs)
        out << QString::fromLatin1(d.shown);
    return out;
}

QString SaleDatabasePath(int index)
{
    // An index outside the ten entries gives an empty path.
    if (index < 0 || index >= int(std::size(kDbs)))
        return {};
    return files::Path(kDbs[index].file);
}

SaleDbKind SaleDatabaseKind(int index)
{
    // An index outside the ten entries falls back to Book.
    if (index < 0 || index >= int(std::size(kDbs)))
        return SaleDbKind::Book;
    return kDbs[index].kind;
}

std::vector<SaleColumn> SaleColumns(SaleDbKind kind)
{
    switch (kind) {
    case SaleDbKind::Book:
        // Each entry is field, caption, number, flag, editable and width. Posted is a flag that is
        // not editable, yet SaveSaleEdits accepts it because of its flag.
        return {{"description", " Description", false, false, false, {0, 0.75}},
                {"particulars", " Particulars", false, false, false, {0, 0.25}},
                {"debit", "Debit ", true, false, true, {1500}},
                {"credit", "Credit ", true, false, true, {1500}},
                {"posted", "Posted", false, true, false, {1000, 0, true}}};
    case SaleDbKind::ItemLedger:
        return {{"itemdesc", " Procedure / Service", false, false, false, {0, 1}},
                {"qty", "QTY", true, false, true, {750, 0, true}},
                {"units", " Unit", false, false, false, {2200}},
                {"price", "Price ", true, false, true, {1100}},
                {"discount", "Discount ", true, false, true, {1000}},
                {"amount", "Amount ", true, false, true, {1300}},
                {"overdisc", "Overall \nDiscount ", true, false, true, {1000}},
                {"posted", "Posted", false, true, false, {1000, 0, true}}};
    case SaleDbKind::Results:
        return {{"medlabdesc", " Procedure / Service", false, false, false, {0, 1}},
                {"oramount", "Cash Price ", true, false, true, {1500}},
                {"chargeamount", "Charge Price", true, false, true, {1500}}};
    }
    return {};
}

int SaleFirstEditColumn(SaleDbKind kind)
{
    // Book's first two columns are texts, so F2 starts at debit (2); in the other kinds it starts
    // right after the description.
    return kind == SaleDbKind::Book ? 2 : 1;
}

RowsById ReadRowsById(const QString& path, const QString& sql, const QVariantList& params, int columns, const QString& table)
{
    // The mark is taken before the rows are read, so a row added under a reused row id after it
    // counts as not the one read.
    db::Connection c = db::Connection::open(path, true);
    RowsById out;
    if (!table.isEmpty())
        out.read = db::AsShown::MarkOf(c, table);
    c.forEach(sql, params, [&](const db::Row& r) {
        // Column 0 of the SQL must be the row id; the next `columns` values go into values.
        out.rowids.push_back(r.at(0).toLongLong());
        std::vector<QVariant> v;
        for (int i = 0; i < columns; ++i)
            v.push_back(r.at(i + 1));
        out.values.push_back(std::move(v));
        return true;
    });
    return out;
}

Result<SaleLines> LoadSaleLines(const QString& path, SaleDbKind kind, const QString& document)
{
    const std::vector<SaleColumn> cols = SaleColumns(kind);
    QStringList fields;
    for (const SaleColumn& c : cols)
        fields << c.field;
    const Result<DocNo> no = DocNo::FromStored(document);
    // The document must be in its stored form; otherwise DocNo's own refusal text is returned.
    if (!no)
        return Fail(no.error());
    const Where w = whereOf(kind, no.value());
    try {
        db::Connection c = db::Connection::open(path, true);
        SaleLines lines;
        // The held rows carry the row id first and then the SaleColumns fields in order. Only the
        // corrected fields are compared, so a rewritten description does not refuse a later save.
        lines.shown = db::AsShown::Rows(c, w.table, w.sql, w.params, fields).comparing(correctedFields(kind));
        for (const QVariantList& r : lines.shown.rows()) {
            lines.rowids.push_back(r.value(0).toLongLong());
            // values drops the row id, leaving indices in SaleColumns order.
            lines.values.emplace_back(r.begin() + 1, r.end());
        }
        return lines;
    } catch (const db::DbError& e) {
        return Fail(e.message);
    }
}

Result<std::vector<qint64>> SaleLinesGoneSince(const QString& path, const db::AsShown& lines)
{
    std::vector<qint64> ids;
    for (const QVariantList& r : lines.rows())
        ids.push_back(r.value(0).toLongLong());
    // With no lines held, nothing can be gone, and no file is opened.
    if (ids.empty())
        return ids;
    try {
        db::Connection c = db::Connection::open(path, true);
        return db::AsShown::GoneSince(c, lines.table(), ids, lines.mark());
    } catch (const db::DbError& e) {
        return Fail(e.message);
    }
}

Result<double> ParseSaleAmount(const QString& column, const QString& typed)
{
    const money::Typed t = money::Read(typed);
    if (!t.ok())
        return Fail(money::Refusal(column, t.problem));
    return money::ToDouble(*t.value);
}

Result<void> SaveSaleEdits(const QString& path, SaleDbKind kind, const QString& document, const db::AsShown& lines,
                           const std::vector<SaleEdit>& edits)
{
    const std::vector<SaleColumn> cols = SaleColumns(kind);
    const Result<DocNo> no = DocNo::FromStored(document);
    if (!no)
        return Fail(no.error());
    const Where w = whereOf(kind, no.value());
    try {
        // The write attaches the file as alias "s"; each {s} in the SQL below names it.
        db::WriteTx tx(QStringLiteral("s"), path);
        // The same correctedFields as at load are compared, so the check ignores text rewritten
        // elsewhere, as the load did.
        if (const QString stale = StaleText(tx, QStringLiteral("s"), lines.comparing(correctedFields(kind)), document);
            !stale.isEmpty())
            return Fail(stale);
        for (const SaleEdit& e : edits) {
            // Every refusal in this loop returns before tx.commit() is reached.
            if (e.column < 0 || e.column >= int(cols.size()))
                return Fail(QStringLiteral("There is no such column."));
            const SaleColumn& c = cols[size_t(e.column)];
            if (!c.editable && !c.flag)
                return Fail(QStringLiteral("%1 cannot be changed here.").arg(c.caption.trimmed()));
            // Amounts must be within money's cap; flags skip this check.
            if (!c.flag && !money::WithinCap(money::FromDouble(e.value.toDouble())))
                return Fail(money::Refusal(c.caption.trimmed(), money::Typed::TooLarge));
            // A flag is stored as 1 or 0, and an amount as rounded by money::Round2.
            const QVariant v = c.flag ? QVariant(e.value.toBool() ? 1 : 0) : QVariant(money::Round2(e.value.toDouble()));
            QVariantList params{v, e.rowid};
            params += w.params;
            // Params run as value, row id, then the document filter. A row id that is not a line
            // of this document matches no row.
            const db::ExecResult r =
                tx.exec(QStringLiteral("UPDATE {s}.%1 SET %2 = ? WHERE rowid = ? AND %3").arg(w.table, c.field, w.sql), params);
            // Any count but one means the line is gone or no longer belongs to the document.
            if (r.rowsAffected != 1)
                return Fail(QStringLiteral("A line of %1 is no longer there; nothing was changed.").arg(document));
        }
        if (kind == SaleDbKind::Book) {
            // The books read only the posted lines: a Posted toggle that leaves one side of the
            // document posted alone unbalances them as much as a changed amount does.
            QVariantList params = w.params;
            // The sums run inside the same write, after the updates, so they see the edits.
            // Amounts are summed in whole cents: lines of 0.10 and 0.20 give 10 + 20 = 30, which
            // equals a credit of 0.30 exactly.
            const std::optional<db::Row> sums = tx.first(
                QStringLiteral("SELECT sum(CAST(round(debit * 100) AS INTEGER)), sum(CAST(round(credit * 100) AS INTEGER)), "
                               "sum(CASE WHEN coalesce(posted, 0) <> 0 THEN CAST(round(debit * 100) AS INTEGER) ELSE 0 END), "
                               "sum(CASE WHEN coalesce(posted, 0) <> 0 THEN CAST(round(credit * 100) AS INTEGER) ELSE 0 END) "
                               "FROM {s}.ledger WHERE %1")
                    .arg(w.sql),
                params);
            // A missing row gives 0, and so does a sum over no lines, since its NULL converts to
            // 0.
            const qint64 debit = sums ? sums->at(0).toLongLong() : 0;
            const qint64 credit = sums ? sums->at(1).toLongLong() : 0;
            if (debit != credit)
                return Fail(QStringLiteral("Sorry, the debits (%1) of %2 would not equal its credits (%3).\nNothing was changed.")
                                .arg(money::Format(debit), document, money::Format(credit)));
            const qint64 postedDebit = sums ? sums->at(2).toLongLong() : 0;
            // coalesce treats a NULL posted as not posted.
            const qint64 postedCredit = sums ? sums->at(3).toLongLong() : 0;
            if (postedDebit != postedCredit)
                return Fail(QStringLiteral("Sorry, the posted debits (%1) of %2 would not equal its posted credits (%3).\nNothing was changed.")
                                .arg(money::Format(postedDebit), document, money::Format(postedCredit)));
        }
        // The write commits only after every edit and both balance checks have passed.
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        // Any database error, the commit's included, ends here with the document named.
        return Fail(QStringLiteral("The changes of %1 were NOT stored; nothing was changed.\n%2").arg(document, e.message));
    }
}

}  // namespace tarn::central
