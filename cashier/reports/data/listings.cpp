/*
 * Fills the reqrep listing table in one scratch transaction, reading the charge ledgers, the
 * cashier's receipt lines, or both, through a single connection with the books, the chart and each
 * ledger attached. Each ledger is one pass: its lines come in rowid order joined to their invoice
 * or receipt and filtered by the document's encoder. Each line's share of its document's overall
 * discount comes from OverallShares, and the line is then written in the layout of the chosen
 * kind. QuantityText, PriceText and AdjustedAmount turn a line's figures into the listing's text
 * and amount, and the last two agree on when the overall discount applies.
 */
#include "cashier/reports/data/listings.h"

#include "cashier/pos/booklookups.h"
#include "framework/docno.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/dates.h"
#include "platform/log.h"

#include <QHash>
#include <algorithm>
#include <functional>
#include <QLocale>
#include <cmath>
#include <cstdlib>

namespace tarn::cashier::reports {

namespace {

// Mode1 and Mode2 read the three charge passes only, Mode5 the receipt pass only, and Total and
// CancelledOnly read all four. CancelledOnly also keeps only cancelled or unposted lines.
enum class Kind { Mode1, Mode2, Mode5, Total, CancelledOnly };

struct Pass {
    QString path;    // the item ledger
    QString alias;   // the name it is attached under
    bool charge;     // CH lines (else OR lines)
};

// Rounds to a whole number and groups digits the US English way: 1234.6 gives "1,235".
QString quantity(double qty)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(std::round(qty), 'f', 0);
}

// The overall discount of a document shared over its lines in proportion to their nets, to
// the cent: the shares of a document add up to its overall discount exactly.
// Few documents carry one: their lines' nets are read when the first of their lines comes.
class OverallShares {
public:
    // The sum of the nets and the count of a document's lines that carry an overall discount.
    using Totals = std::function<std::pair<money::Cents, qint64>(const QString& doc)>;
    explicit OverallShares(Totals totalsOf) : totalsOf_(std::move(totalsOf)) {}
    // Lines without an overall discount return 0 and never enter the state. Each share is the
    // rounded overall times the running fraction, less what was already given, so the last line
    // takes up the rounding. For an overall of 100 cents over nets of 1 and 2, the shares are 33
    // and then 100 - 33 = 67.
    money::Cents next(const QString& doc, money::Cents overall, money::Cents amount)
    {
        if (overall == 0)
            return 0;
        auto it = state_.find(doc);
        if (it == state_.end()) {
            const auto [nets, count] = totalsOf_(doc);
            it = state_.insert(doc, State{nets, count});
        }
        State& s = *it;
        const money::Cents total = s.total;
        const qint64 lines = s.count;
        s.amount += amount;
        s.lines += 1;
        // Equal parts when the lines carry no net to weigh them by.
        const double part = total != 0 ? double(s.amount) / double(total) : double(s.lines) / double(std::max<qint64>(1, lines));
        const money::Cents upTo = std::llround(double(overall) * part);
        const money::Cents share = upTo - s.given;
        s.given = upTo;
        return share;
    }

private:
    // total and count come once from totalsOf_; amount, lines and given are running sums over the
    // lines seen so far.
    struct State {
        money::Cents total = 0;
        qint64 count = 0;
        money::Cents amount = 0;
        qint64 lines = 0;
        money::Cents given = 0;
    };
    Totals totalsOf_;
    // Keyed by the document number; each pass builds its own OverallShares, so the state never
    // crosses ledgers.
    QHash<QString, State> state_;
};

Result<BuildOutcome> listing(const RunContext& ctx, Kind kind)
{
    BuildOutcome out;
    std::vector<Pass> passes;
    if (kind != Kind::Mode5) {
        passes.push_back({G().LabInvDb, QStringLiteral("lab"), true});
        passes.push_back({G().RadInvDb, QStringLiteral("rad"), true});
        passes.push_back({G().CashierDb, QStringLiteral("cash"), true});
    }
    // The cashier's ledger takes part twice under the one alias, once for its CH lines and once
    // for its OR lines.
    if (kind == Kind::Mode5 || kind == Kind::Total || kind == Kind::CancelledOnly)
        passes.push_back({G().CashierDb, QStringLiteral("cash"), false});
    // The item ledgers, the books and the chart (the charge invoices' companies) are read in
    // the write of the listing: one connection.
    ScratchTx::Sources sources = {{QStringLiteral("book"), G().BookDb}};
    // The chart is needed only for the charge invoices' companies, which Mode5 never looks up.
    if (kind != Kind::Mode5)
        sources.emplace_back(QStringLiteral("acct"), G().MainAcctDb);
    // An alias already present is not added again, so the cashier's ledger is attached once.
    for (const Pass& pass : passes)
        if (std::none_of(sources.begin(), sources.end(), [&](const auto& s) { return s.first == pass.alias; }))
            sources.emplace_back(pass.alias, pass.path);
    // An empty filter keeps every line.
    const QString encoderFilter = ctx.encoder.trimmed();
    const QString date1 = dates::LongDate(ctx.start), date2 = dates::LongDate(ctx.end);
    try {
        ScratchTx tx(files::Path(files::Db::Temp6), sources);
        // The table is emptied first, so each listing replaces the last one.
        tx.exec(QStringLiteral("DELETE FROM {s}.reqrep"));
        db::Statement insert = tx.prepare(QStringLiteral("INSERT INTO {s}.reqrep (dates, controlno, caseno, patient, [procedure], amount, "
                                                         "date1, date2, rems, qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.bind(6, date1).bind(7, date2);  // the same on every row
        std::optional<ChargeCompanyLookup> companies;
        // The lookup reads the books and the chart through the transaction's own connection.
        if (kind != Kind::Mode5)
            companies.emplace(tx.connection());
        const QVariantList range = DayBounds(ctx.start, ctx.end);
        for (const Pass& pass : passes) {
            if (out.cancelled)
                break;
            const QString ledger = pass.alias + QStringLiteral(".ledger");
            // For example, only lines whose ref in upper case equals the invoice's ref, or the
            // receipt's ref in a receipt pass.
            QString lineFilter = QStringLiteral("upper(l.ref) = '") +
                                 DocNo::RefOf(pass.charge ? DocKind::Invoice : DocKind::Receipt) + QStringLiteral("'");
            if (kind == Kind::CancelledOnly)
                lineFilter += QStringLiteral(" AND (l.cancelled = 1 OR l.posted = 0)");
            const QString docJoin = pass.charge
                                        ? QStringLiteral("LEFT JOIN book.arvoucher d ON d.arno = 'AR' || l.refno")
                                        : QStringLiteral("LEFT JOIN book.officialreceipt d ON d.orno = 'OR' || l.refno");
            const QString docText = pass.charge ? QStringLiteral("d.explanation") : QStringLiteral("d.payor");
            const QString docNo = pass.charge ? QStringLiteral("d.arno") : QStringLiteral("d.orno");

            // The progress counts the range's lines of the file from the date index alone.
            db::Statement count = tx.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE dates >= ?1 AND dates < ?2").arg(ledger));
            count.bindAll(range);
            const qint64 total = count.next() ? count.integer(0) : 0;
            count.reset();
            // The first refno comparison can use ledger_refno under the column's collation, and
            // the COLLATE BINARY one keeps only exact matches. The sums cover the same filtered
            // lines that later reach shares.next with a nonzero overall.
            db::Statement docNets = tx.prepare(
                QStringLiteral("SELECT COALESCE(SUM(CAST(ROUND(COALESCE(l.amount, 0) * 100) AS INTEGER)), 0), count(*) FROM %1 l "
                               "INDEXED BY ledger_refno WHERE l.refno = ?3 AND l.refno = ?3 COLLATE BINARY AND l.dates >= ?1 AND "
                               "l.dates < ?2 AND COALESCE(l.overdisc, 0) <> 0 AND %2")
                    .arg(ledger, lineFilter));
            OverallShares shares([&](const QString& doc) {
                // Index 2 is the third parameter, ?3.
                docNets.bindAll(range).bind(2, doc);
                std::pair<money::Cents, qint64> nets{0, 0};
                if (docNets.next())
                    nets = {docNets.integer(0), docNets.integer(1)};
                // Reset so that the next document can bind and run the statement again.
                docNets.reset();
                return nets;
            });
            // The receipts' lines are most of the range's lines of the cashier's ledger: they are
            // found through the date index alone and read in the ledger's order, so no sort
            // carries their columns.
            const QString range12 = !pass.charge
                                        ? QStringLiteral("l.rowid IN (SELECT rowid FROM %1 WHERE dates >= ?1 AND dates < ?2)").arg(ledger)
                                        : QStringLiteral("l.dates >= ?1 AND l.dates < ?2");
            qint64 done = 0;
            db::Statement read = tx.prepare(
                               QStringLiteral("SELECT l.ref, l.refno, l.dates, l.itemdesc, l.qty, l.cancelled, l.posted, l.encoder AS lineuser, "
                                              "CAST(ROUND(COALESCE(l.price, 0) * 100) AS INTEGER) AS price, "
                                              "CAST(ROUND(COALESCE(l.discount, 0) * 100) AS INTEGER) AS discount, "
                                              "CAST(ROUND(COALESCE(l.amount, 0) * 100) AS INTEGER) AS amount, "
                                              "CAST(ROUND(COALESCE(l.overdisc, 0) * 100) AS INTEGER) AS overdisc, "
                                              "%1 AS doctext, %2 AS docno, d.encoder AS docencoder FROM %3 l %4 WHERE %5 AND %6 ORDER BY l.rowid")
                                   .arg(docText, docNo, ledger, docJoin, range12, lineFilter));
            // The order of these names follows the SELECT's columns.
            enum { Ref, Refno, Dates, Itemdesc, Qty, Cancelled, Posted, LineUser, Price, Discount, Amount, Overdisc, DocText, DocNo, DocEncoder };
            read.bindAll(range);
            while (read.next()) {
                if (ctx.cancelled()) {
                    out.cancelled = true;
                    read.reset();
                    break;
                }
                ctx.progress(Percent(++done, total));
                // Only the document's number tells a matched document from a line whose left join
                // found none.
                const bool found = !read.isNull(DocNo);
                const QString docEncoder = found ? read.text(DocEncoder).trimmed() : QString();
                // A line without a document has an empty encoder, so it is dropped whenever a
                // filter is set.
                if (!encoderFilter.isEmpty() && docEncoder.compare(encoderFilter, Qt::CaseInsensitive) != 0)
                    continue;
                const QString refno = read.text(Refno);
                const QString lineEncoder = read.text(LineUser);
                // Drops the field's last ten characters and then trims; a field of ten characters
                // or fewer gives an empty user.
                const QString lineUser = lineEncoder.left(std::max<qsizetype>(0, lineEncoder.size() - 10)).trimmed();
                const bool sameUser = docEncoder.compare(lineUser, Qt::CaseInsensitive) == 0;
                // When the document and the line have different users, both names are kept, the
                // document's first.
                const QString rems = sameUser ? docEncoder : docEncoder + QStringLiteral(", ") + lineUser;
                QString client = QStringLiteral("UNKNOWN");
                if (found)
                    client = pass.charge ? ListingChargeClient(read.text(DocText)) : WithoutClientNumber(read.text(DocText));
                LineFigures f;
                f.qty = read.real(Qty);
                f.price = read.integer(Price);
                f.discount = read.integer(Discount);
                f.amount = read.integer(Amount);
                // Computed for every line that passes the filter, whether live or not, so that a
                // document's shares still add up to its overall discount.
                f.overall = shares.next(refno, read.integer(Overdisc), f.amount);
                f.description = read.text(Itemdesc);
                const bool live = read.integer(Posted) != 0 && read.integer(Cancelled) == 0;
                // Lines whose description starts with "A/R OF", in any case, are listed as
                // payments.
                const bool payment = f.description.left(6).compare(QLatin1String("A/R OF"), Qt::CaseInsensitive) == 0;

                QString caseno, patient, procedure;
                money::Cents amount = 0;
                double qty = 0;
                QString remarks = rems;
                if (kind == Kind::Mode1 || kind == Kind::Mode2) {
                    const QString company = companies->findInvoice(refno).name;
                    procedure = QuantityText(f);
                    // In a charge layout a dead line is still listed but adds no amount or
                    // quantity.
                    amount = live ? f.amount : 0;
                    qty = live ? f.qty : 0;
                    if (kind == Kind::Mode1) {
                        caseno = QStringLiteral("CHARGE");
                        // The company and the client are on two lines within one cell.
                        patient = company + QStringLiteral(":\r\n") + client;
                    } else {
                        caseno = company + QStringLiteral(":");
                        patient = client + (sameUser ? QStringLiteral(" - encoded by ") + docEncoder
                                                     : QStringLiteral(" - encoded by ") + lineUser + QStringLiteral(", edited by ") + docEncoder);
                        // Remarks are cleared here because the patient text already names the
                        // encoders.
                        remarks.clear();
                    }
                } else {
                    procedure = PriceText(f);
                    const money::Cents adjusted = AdjustedAmount(f);
                    // CancelledOnly keeps the figures of the lines it selects; Total and Mode5
                    // zero the dead lines.
                    amount = kind == Kind::CancelledOnly || live ? adjusted : 0;
                    qty = kind == Kind::CancelledOnly || live ? f.qty : 0;
                    if (kind == Kind::Mode5)
                        caseno = payment ? QStringLiteral("PAYMENTS") : QStringLiteral("CASH SALES");
                    else
                        caseno = payment ? QStringLiteral("PAYMENTS") : QStringLiteral("CASH/CHARGE SALES");
                    // A charge line in Total or CancelledOnly puts its invoice's company before
                    // the client.
                    patient = pass.charge ? companies->findInvoice(refno).name + QStringLiteral(":\r\n") + client : client;
                }
                insert.bind(0, read.text(Dates))
                    .bind(1, read.text(Ref) + refno)
                    .bind(2, caseno)
                    .bind(3, patient)
                    .bind(4, procedure)
                    .bind(5, money::ToDouble(amount))
                    .bind(8, remarks)
                    .bind(9, qty)
                    .run();
                out.recordsFound = true;
            }
        }
        // Committed after every pass, so a cancelled run keeps the rows it has already written.
        tx.commit();
        ctx.progress(100);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "listing not built:" << e.message;
        return Fail(QStringLiteral("The sales listing could not be built: ") + e.message);
    }
    return out;
}

}  // namespace

QString QuantityText(const LineFigures& f)
{
    // With a quantity of 2, this gives "2 x P" and the formatted price, then " less discount P"
    // and the discount only when the discount is not zero, then "  -  " and the description.
    QString t = quantity(f.qty) + QStringLiteral(" x P") + money::Format(f.price);
    if (f.discount != 0)
        t += QStringLiteral(" less discount P") + money::Format(f.discount);
    return t + QStringLiteral("  -  ") + f.description;
}

QString PriceText(const LineFigures& f)
{
    QString t = QStringLiteral("P") + money::Format(f.price);
    if (f.discount != 0 || f.overall != 0) {
        // When either figure is negative, the text reads " add stat fee " with no peso sign.
        t += f.discount < 0 || f.overall < 0 ? QStringLiteral(" add stat fee ") : QStringLiteral(" less discount P");
        const money::Cents both = f.discount + f.overall;
        // With a price of 1000, a discount of 100 and an overall of 50, it shows 150. With a price
        // of 100, a discount of 80 and an overall of 50, both together exceed the price, so it
        // shows only 80.
        t += money::Format(std::llabs(f.price >= both ? both : f.discount));
    }
    return t + QStringLiteral("  -  ") + f.description;
}

money::Cents AdjustedAmount(const LineFigures& f)
{
    // The overall share is taken off only under the same test PriceText uses to show it: an amount
    // of 850 with an overall of 50 gives 800.
    if (f.overall != 0 && f.price >= f.discount + f.overall)
        return f.amount - f.overall;
    return f.amount;
}

QString ListingChargeClient(const QString& explanation)
{
    QString t = WithoutClientNumber(explanation);
    // The test is case-sensitive and runs after WithoutClientNumber; the twenty characters it
    // drops are exactly the prefix.
    if (t.startsWith(QLatin1String("CLINICAL CHARGES of "), Qt::CaseSensitive))
        t = t.mid(20);
    return t;
}

Result<BuildOutcome> PutMorvastRep(const RunContext& ctx, ListingMode mode)
{
    switch (mode) {
    case ListingMode::ChargeByControlNo: return listing(ctx, Kind::Mode1);
    case ListingMode::ChargeByCompany: return listing(ctx, Kind::Mode2);
    // Receipts breaks out of the switch, so it, and any value the switch does not name, builds the
    // Mode5 listing.
    case ListingMode::Receipts: break;
    }
    return listing(ctx, Kind::Mode5);
}

Result<BuildOutcome> PutMorvastRepAll(const RunContext& ctx, bool cancelledOnly)
{
    // Total reads all four passes, keeping only live lines' figures.
    return listing(ctx, cancelledOnly ? Kind::CancelledOnly : Kind::Total);
}

}  // namespace tarn::cashier::reports
