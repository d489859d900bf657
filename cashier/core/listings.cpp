#include "cashier/core/listings.h"

#include "cashier/core/booklookups.h"
#include "cashier/core/inorder.h"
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
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace tarn::cashier::reports {

namespace {

enum class Kind { ChargeByControlNo, ChargeByCompany, Receipts, Total, CancelledOnly };

struct Pass {
    QString path;    // the item ledger
    QString alias;   // the name it is attached under
    bool charge;     // CH lines (else OR lines)
};

QString quantity(double qty)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(std::round(qty), 'f', 0);
}

// The whole-sale discount of a document shared over its lines in proportion to their nets,
// to the cent: the shares of a document add up to its discount exactly, so its lines add up
// to what the books hold for it. Few documents carry one: their lines' nets are read when the
// first of their lines comes.
class OverallShares {
public:
    // The sum of the nets and the count of the lines a document's discount is shared over.
    using Totals = std::function<std::pair<money::Cents, qint64>(const QString& doc)>;
    explicit OverallShares(Totals totalsOf) : totalsOf_(std::move(totalsOf)) {}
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
    struct State {
        money::Cents total = 0;
        qint64 count = 0;
        money::Cents amount = 0;
        qint64 lines = 0;
        money::Cents given = 0;
    };
    Totals totalsOf_;
    QHash<QString, State> state_;
};

// A pass's lines are read in parts of about this many lines, each part by a worker with its
// own connections, and handed to the write in the ledger's order: a part is small enough that
// its reader rarely waits for the write, and the parts read ahead hold a bounded number of rows.
constexpr qint64 kPartLines = 4096;

// One part of a pass: the lines of the range in [from, to) of the ledger's rowids, or, when
// the pass is not split, every line of the range (through the date index, as for one day).
struct PartJob {
    size_t pass = 0;
    bool split = false;
    qint64 from = 0, to = 0;
};

// A listing row's texts, in the order they are set.
struct LineText {
    enum { Dates, Controlno, Caseno, Patient, Procedure, Rems, CaseKey, Count };
};

// A line of a document with a whole-sale discount: its share depends on the document's lines
// before it, which may lie in an earlier part (or, for an invoice, in another ledger), so the
// write gives it in the listing's order from these.
struct SharedLine {
    QString refno;
    money::Cents whole = 0;  // the document's whole-sale discount
    std::pair<money::Cents, qint64> docNets;  // the nets and count of the document's lines it is shared over
    LineFigures f;
};

// A line as its part's reader leaves it.
struct Line {
    size_t pass = 0;
    bool kept = false;  // passes the encoder filter; a line that fails still counts for the progress
    bool live = false;
    RowTexts<LineText::Count> texts;
    money::Cents amount = 0;
    double qty = 0;
    std::unique_ptr<SharedLine> shared;
};

struct Setup {
    Kind kind;
    QString encoderFilter;
    QString bookDb, chartDb;
    QVariantList range;
    std::vector<Pass> passes;
};

// The whole-sale discount of a line's document, in cents. A receipt's lines carry it in
// overdisc, every one of them; an invoice's is in its books.
QString wholeDiscountSql(const Pass& pass)
{
    if (!pass.charge)
        return QStringLiteral("CAST(ROUND(COALESCE(l.overdisc, 0) * 100) AS INTEGER)");
    return InvoiceWholeDiscountSql(QStringLiteral("book"), DocNo::StoredSql(DocKind::Invoice, QStringLiteral("l.refno")));
}

// The lines a pass lists of its ledger l.
QString lineFilter(const Pass& pass, Kind kind)
{
    QString filter = QStringLiteral("upper(l.ref) = '") + DocNo::RefOf(pass.charge ? DocKind::Invoice : DocKind::Receipt) + QStringLiteral("'");
    if (kind == Kind::CancelledOnly)
        filter += QStringLiteral(" AND (l.cancelled = 1 OR l.posted = 0)");
    return filter;
}

// Reads the lines of one part on the calling (worker) thread and makes their rows.
void readPart(const Setup& s, const PartJob& job, PartEmitter<Line>& put)
{
    const Pass& pass = s.passes[job.pass];
    db::Connection conn = db::Connection::open(pass.path, true);
    conn.attach(s.bookDb, QStringLiteral("book"));
    std::optional<ChargeCompanyLookup> companies;
    // An invoice's lines lie in the three charge ledgers: its whole-sale discount is shared
    // over all of them.
    QStringList ledgers{QStringLiteral("main")};
    if (pass.charge) {
        conn.attach(s.chartDb, QStringLiteral("acct"));
        companies.emplace(conn);
        for (const Pass& other : s.passes)
            if (other.charge && other.path != pass.path && !ledgers.contains(other.alias)) {
                conn.attach(other.path, other.alias);
                ledgers << other.alias;
            }
    }
    const QString docJoin = (pass.charge ? QStringLiteral("LEFT JOIN book.arvoucher d ON d.arno = ")
                                         : QStringLiteral("LEFT JOIN book.officialreceipt d ON d.orno = ")) +
                            DocNo::StoredSql(pass.charge ? DocKind::Invoice : DocKind::Receipt, QStringLiteral("l.refno"));
    const QString docText = pass.charge ? QStringLiteral("d.explanation") : QStringLiteral("d.payor");
    const QString docNo = pass.charge ? QStringLiteral("d.arno") : QStringLiteral("d.orno");
    // A part is a span of rowids read in their order (the date test then only drops the lines
    // of other days within it). Unsplit, the receipts' lines, most of the range's lines of the
    // cashier's ledger, are found through the date index alone and read in the ledger's order,
    // so no sort carries their columns.
    QString range;
    if (job.split)
        range = QStringLiteral("l.rowid >= ?3 AND l.rowid < ?4 AND +l.dates >= ?1 AND +l.dates < ?2");
    else if (!pass.charge)
        range = QStringLiteral("l.rowid IN (SELECT rowid FROM ledger WHERE dates >= ?1 AND dates < ?2)");
    else
        range = QStringLiteral("l.dates >= ?1 AND l.dates < ?2");
    db::Statement read(
        conn,
        QStringLiteral("SELECT l.ref, l.refno, l.dates, l.itemdesc, l.qty, l.cancelled, l.posted, l.encoder AS lineuser, "
                       "CAST(ROUND(COALESCE(l.price, 0) * 100) AS INTEGER) AS price, "
                       "CAST(ROUND(COALESCE(l.discount, 0) * 100) AS INTEGER) AS discount, "
                       "CAST(ROUND(COALESCE(l.amount, 0) * 100) AS INTEGER) AS amount, "
                       "%6 AS whole, "
                       "%1 AS doctext, %2 AS docno, d.encoder AS docencoder FROM ledger l %3 WHERE %4 AND %5 ORDER BY l.rowid")
            .arg(docText, docNo, docJoin, range, lineFilter(pass, s.kind), wholeDiscountSql(pass)));
    enum {
        Ref,
        Refno,
        Dates,
        Itemdesc,
        Qty,
        Cancelled,
        Posted,
        LineUser,
        Price,
        Discount,
        Amount,
        Whole,
        DocText,
        DocNo,
        DocEncoder
    };
    read.bindAll(s.range);
    if (job.split)
        read.bind(2, job.from).bind(3, job.to);
    const Kind kind = s.kind;
    NameOrderKeys keys;  // the captions' (the companies of a listing by company)
    std::optional<db::Statement> docNets;
    QHash<QString, std::pair<money::Cents, qint64>> netsOf;
    auto nets = [&](const QString& doc) {
        if (auto it = netsOf.constFind(doc); it != netsOf.constEnd())
            return *it;
        if (!docNets) {
            // A receipt's lines that carry its discount (all of them); an invoice's lines in
            // every charge ledger.
            QStringList parts;
            for (const QString& ledger : ledgers)
                parts << QStringLiteral(
                             "SELECT CAST(ROUND(COALESCE(l.amount, 0) * 100) AS INTEGER) AS net FROM %1.ledger l INDEXED BY "
                             "ledger_refno WHERE l.refno = ?3 AND l.refno = ?3 COLLATE BINARY AND l.dates >= ?1 AND l.dates < ?2 "
                             "AND %2%3")
                             .arg(ledger, lineFilter(pass, kind),
                                  pass.charge ? QString() : QStringLiteral(" AND COALESCE(l.overdisc, 0) <> 0"));
            docNets.emplace(conn, QStringLiteral("SELECT COALESCE(SUM(net), 0), count(*) FROM (") +
                                      parts.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')'));
        }
        docNets->bindAll(s.range).bind(2, doc);
        std::pair<money::Cents, qint64> found{0, 0};
        if (docNets->next())
            found = {docNets->integer(0), docNets->integer(1)};
        docNets->reset();
        netsOf.insert(doc, found);
        return found;
    };
    while (read.next()) {
        Line out;
        out.pass = job.pass;
        const bool found = !read.isNull(DocNo);
        const QString docEncoder = found ? read.text(DocEncoder).trimmed() : QString();
        if (!s.encoderFilter.isEmpty() && docEncoder.compare(s.encoderFilter, Qt::CaseInsensitive) != 0) {
            if (!put(std::move(out)))
                break;
            continue;
        }
        out.kept = true;
        const QString refno = read.text(Refno);
        const QString lineEncoder = read.text(LineUser);
        const QString lineUser = lineEncoder.left(std::max<qsizetype>(0, lineEncoder.size() - 10)).trimmed();
        const bool sameUser = docEncoder.compare(lineUser, Qt::CaseInsensitive) == 0;
        QString rems = sameUser ? docEncoder : docEncoder + QStringLiteral(", ") + lineUser;
        QString client = QStringLiteral("UNKNOWN");
        if (found)
            client = pass.charge ? ListingChargeClient(read.text(DocText)) : WithoutClientNumber(read.text(DocText));
        LineFigures f;
        f.qty = read.real(Qty);
        f.price = read.integer(Price);
        f.discount = read.integer(Discount);
        f.amount = read.integer(Amount);
        f.description = read.text(Itemdesc);
        out.live = read.integer(Posted) != 0 && read.integer(Cancelled) == 0;
        const bool payment = f.description.left(6).compare(QLatin1String("A/R OF"), Qt::CaseInsensitive) == 0;

        QString caseno, patient, procedure;
        if (kind == Kind::ChargeByControlNo || kind == Kind::ChargeByCompany) {
            const QString company = companies->findInvoice(refno).name;
            procedure = QuantityText(f);
            out.amount = out.live ? f.amount : 0;
            out.qty = out.live ? f.qty : 0;
            if (kind == Kind::ChargeByControlNo) {
                caseno = QStringLiteral("CHARGE");
                patient = company + QStringLiteral(":\r\n") + client;
            } else {
                caseno = company + QStringLiteral(":");
                patient = client + (sameUser ? QStringLiteral(" - encoded by ") + docEncoder
                                             : QStringLiteral(" - encoded by ") + lineUser + QStringLiteral(", edited by ") + docEncoder);
                rems.clear();
            }
        } else {
            const bool listed = kind == Kind::CancelledOnly || out.live;
            if (const money::Cents whole = read.integer(Whole); whole != 0) {
                out.shared = std::make_unique<SharedLine>(SharedLine{refno, whole, nets(refno), f});
            } else {
                procedure = PriceText(f);
                out.amount = listed ? AdjustedAmount(f) : 0;
            }
            out.qty = listed ? f.qty : 0;
            if (kind == Kind::Receipts)
                caseno = payment ? QStringLiteral("PAYMENTS") : QStringLiteral("CASH SALES");
            else
                caseno = payment ? QStringLiteral("PAYMENTS") : QStringLiteral("CASH/CHARGE SALES");
            patient = pass.charge ? companies->findInvoice(refno).name + QStringLiteral(":\r\n") + client : client;
        }
        out.texts.set(LineText::Dates, read.text(Dates));
        out.texts.set(LineText::Controlno, read.text(Ref) + refno);
        out.texts.set(LineText::Caseno, caseno);
        out.texts.set(LineText::Patient, patient);
        out.texts.set(LineText::Procedure, procedure);  // a shared line's is made by the write
        out.texts.set(LineText::Rems, rems);
        out.texts.set(LineText::CaseKey, keys.of(caseno));
        if (!put(std::move(out)))
            break;
    }
    read.reset();
}

Result<BuildOutcome> listing(const RunContext& ctx, Kind kind)
{
    BuildOutcome out;
    Setup s{kind, ctx.encoder.trimmed(), G().BookDb, G().MainAcctDb, DayBounds(ctx.start, ctx.end), {}};
    std::vector<Pass>& passes = s.passes;
    if (kind != Kind::Receipts) {
        passes.push_back({G().LabInvDb, QStringLiteral("lab"), true});
        passes.push_back({G().RadInvDb, QStringLiteral("rad"), true});
        passes.push_back({G().CashierDb, QStringLiteral("cash"), true});
    }
    if (kind == Kind::Receipts || kind == Kind::Total || kind == Kind::CancelledOnly)
        passes.push_back({G().CashierDb, QStringLiteral("cash"), false});
    const QString date1 = dates::LongDate(ctx.start), date2 = dates::LongDate(ctx.end);
    try {
        // The range's lines of each ledger (the progress counts them) and the span of their
        // rowids, from the date index alone: the range is cut at day boundaries and the parts'
        // counts and spans are read side by side.
        const int threads = ReadThreads(ctx);
        struct Ledger {
            QString path;
            qint64 total = 0;
            qint64 first = std::numeric_limits<qint64>::max(), end = 0;
        };
        std::map<QString, Ledger> ledgers;
        for (const Pass& pass : passes)
            ledgers.emplace(pass.alias, Ledger{pass.path});
        struct Counted {
            Ledger* ledger;
            qint64 lines, first, last;
        };
        std::vector<std::pair<Ledger*, QVariantList>> counts;
        for (auto& [alias, ledger] : ledgers)
            for (const QVariantList& days : DaySpans(ctx.start, ctx.end, threads))
                counts.emplace_back(&ledger, days);
        ReadInOrder<Counted>(
            int(counts.size()), threads,
            [&](int part, PartEmitter<Counted>& put) {
                const auto& [ledger, days] = counts[size_t(part)];
                db::Connection conn = db::Connection::open(ledger->path, true);
                db::Statement count(conn, QStringLiteral("SELECT count(*), min(rowid), max(rowid) FROM ledger WHERE dates >= ?1 AND dates < ?2"));
                count.bindAll(days);
                if (count.next() && count.integer(0) > 0)
                    put(Counted{ledger, count.integer(0), count.integer(1), count.integer(2)});
                count.reset();
            },
            [](Counted& c) {
                c.ledger->total += c.lines;
                c.ledger->first = std::min(c.ledger->first, c.first);
                c.ledger->end = std::max(c.ledger->end, c.last + 1);
                return true;
            });

        ScratchTx tx(files::Path(files::Db::Temp6));
        tx.exec(QStringLiteral("DELETE FROM {s}.reqrep"));
        db::Statement insert =
            tx.prepare(QStringLiteral("INSERT INTO {s}.reqrep (dates, controlno, caseno, patient, [procedure], amount, "
                                      "date1, date2, rems, qty, casekey) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.bind(6, date1).bind(7, date2);  // the same on every row

        // The document's nets come with its first line of a document with a whole-sale
        // discount. An invoice's shares run over its lines of the three charge passes.
        const SharedLine* current = nullptr;
        auto netsOfCurrent = [&current](const QString&) { return current->docNets; };
        OverallShares receiptShares(netsOfCurrent), invoiceShares(netsOfCurrent);
        struct PassState {
            qint64 total = 0;
            OverallShares* shares = nullptr;
        };
        std::vector<PassState> state(passes.size());
        std::vector<PartJob> jobs;
        const qint64 partLines = ctx.partRows > 0 ? ctx.partRows : kPartLines;
        for (size_t p = 0; p < passes.size(); ++p) {
            const Ledger& ledger = ledgers.at(passes[p].alias);
            PassState& ps = state[p];
            ps.total = ledger.total;
            // Split only where the range's lines fill most of their span of rowids: a few
            // back-dated lines far from the others would make a part read every line between.
            if (ps.total > partLines && ledger.end - ledger.first <= 2 * ps.total) {
                for (const auto& [from, to] : RowidSpans(ledger.first, ledger.end, int((ps.total + partLines - 1) / partLines)))
                    jobs.push_back({p, true, from, to});
            } else if (ps.total > 0) {
                jobs.push_back({p, false, 0, 0});
            }
            ps.shares = passes[p].charge ? &invoiceShares : &receiptShares;
        }

        size_t pass = 0;
        qint64 done = 0;
        int shown = -1;
        const bool completed = ReadInOrder<Line>(
            int(jobs.size()), threads, [&](int part, PartEmitter<Line>& put) { readPart(s, jobs[size_t(part)], put); },
            [&](Line& line) {
                if (ctx.cancelled())
                    return false;
                if (line.pass != pass) {
                    pass = line.pass;
                    done = 0;
                }
                if (const int percent = Percent(++done, state[pass].total); percent != shown) {
                    shown = percent;
                    ctx.progress(percent);
                }
                if (!line.kept)
                    return true;
                money::Cents amount = line.amount;
                if (SharedLine* sl = line.shared.get()) {
                    current = sl;
                    sl->f.overall = state[pass].shares->next(sl->refno, sl->whole, sl->f.amount);
                    insert.bind(4, PriceText(sl->f));
                    amount = kind == Kind::CancelledOnly || line.live ? AdjustedAmount(sl->f) : 0;
                } else {
                    line.texts.bind(insert, 4, LineText::Procedure);
                }
                line.texts.bind(insert, 0, LineText::Dates);
                line.texts.bind(insert, 1, LineText::Controlno);
                line.texts.bind(insert, 2, LineText::Caseno);
                line.texts.bind(insert, 3, LineText::Patient);
                line.texts.bind(insert, 8, LineText::Rems);
                line.texts.bind(insert, 10, LineText::CaseKey);
                insert.bind(5, money::ToDouble(amount)).bind(9, line.qty).run();
                out.recordsFound = true;
                return true;
            },
            size_t(partLines));
        out.cancelled = !completed;
        tx.commit();
        ctx.progress(100);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "listing not built:" << e.message;
        return Fail(QStringLiteral("The sales listing could not be built: ") + BuildFailureReason(e));
    }
    return out;
}

}  // namespace

QString QuantityText(const LineFigures& f)
{
    QString t = quantity(f.qty) + QStringLiteral(" x P") + money::Format(f.price);
    if (f.discount != 0)
        t += QStringLiteral(" less discount P") + money::Format(f.discount);
    return t + QStringLiteral("  -  ") + f.description;
}

QString PriceText(const LineFigures& f)
{
    QString t = QStringLiteral("P") + money::Format(f.price);
    if (f.discount != 0 || f.overall != 0) {
        t += f.discount < 0 || f.overall < 0 ? QStringLiteral(" add stat fee ") : QStringLiteral(" less discount P");
        t += money::Format(std::llabs(f.discount + f.overall));
    }
    return t + QStringLiteral("  -  ") + f.description;
}

// Whatever the line's price: the shares of a document are what its books took off the sale,
// and a line of several units may well take a share above its unit price.
money::Cents AdjustedAmount(const LineFigures& f)
{
    return f.amount - f.overall;
}

QString ListingChargeClient(const QString& explanation)
{
    QString t = WithoutClientNumber(explanation);
    if (t.startsWith(QLatin1String("CLINICAL CHARGES of "), Qt::CaseSensitive))
        t = t.mid(20);
    return t;
}

Result<BuildOutcome> PutMorvastRep(const RunContext& ctx, ListingMode mode)
{
    switch (mode) {
    case ListingMode::ChargeByControlNo: return listing(ctx, Kind::ChargeByControlNo);
    case ListingMode::ChargeByCompany: return listing(ctx, Kind::ChargeByCompany);
    case ListingMode::Receipts: break;
    }
    return listing(ctx, Kind::Receipts);
}

Result<BuildOutcome> PutMorvastRepAll(const RunContext& ctx, bool cancelledOnly)
{
    return listing(ctx, cancelledOnly ? Kind::CancelledOnly : Kind::Total);
}

}  // namespace tarn::cashier::reports
