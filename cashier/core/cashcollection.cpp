#include "cashier/core/cashcollection.h"

#include "cashier/core/inorder.h"
#include "framework/docno.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/money.h"

#include <QHash>
#include <algorithm>
#include <map>
#include <vector>

namespace tarn::cashier::reports {

namespace {

// A part of the range holds the receipts of a few days: about this many in a busy clinic's
// year, so that a year is read by every worker and a day by one.
constexpr size_t kReceiptsPerPart = 4096;

struct AccountSums {
    QString fscode;
    money::Cents credit = 0;
    money::Cents debit = 0;
};

std::map<QString, QString> accountTitles(ScratchTx& tx)
{
    std::map<QString, QString> titles;
    db::Statement chart = tx.prepare(QStringLiteral("SELECT code, description FROM acct.fscodes"));
    while (chart.next())
        titles[chart.text(0)] = chart.text(1);
    return titles;
}

// A receipt's non-payment amounts: its credits positive, its debits negative, per account.
// insert: "INSERT INTO dcprtemp (fscode, amount)", prepared once for the run; sums: the
// receipt's accounts, count of them.
void PutTempAmount(db::Statement& insert, const AccountSums* sums, size_t count, std::map<QString, money::Cents>& byAccount)
{
    for (const AccountSums* s = sums; s != sums + count; ++s) {
        if (s->credit != 0) {
            insert.bind(0, s->fscode).bind(1, money::ToDouble(s->credit)).run();
            byAccount[s->fscode] += s->credit;
        }
        if (s->debit != 0) {
            insert.bind(0, s->fscode).bind(1, money::ToDouble(-s->debit)).run();
            byAccount[s->fscode] -= s->debit;
        }
    }
}

}  // namespace

QString GetAccountTitles2(const QString& code)
{
    try {
        db::Connection c = db::Connection::open(G().MainAcctDb, true);
        return c.value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {code}).toString();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "account title of" << code << "not read:" << e.message;
        return {};
    }
}

QString DcprFormulaValue(const QDate& start, const QDate& end)
{
    if (start == end)
        return QStringLiteral("Date: ") + dates::LongDate(start);
    return QStringLiteral("Date Range: ") + RangeText(start, end);
}

namespace {

// How a receipt was paid.
enum class Way { Cash, Card, CheckOnDate, CheckPostDated };

// A kept receipt of the range (not cancelled, of the chosen encoder) as its part's reader
// leaves it, in the order of the books' date and number.
struct Collected {
    QString number;  // the digits of the receipt's number, or the number as stored
    bool paid = false;
    money::Cents payment = 0;
    Way way = Way::Cash;
    std::vector<AccountSums> sums;  // its accounts other than the cash ones
};

// The receipts of [from, to) of the books, with their accounts: the payment line of each is
// found through the journal's index on refno, not by reading every payment line of the books.
// Every receipt comes, a cancelled one marked, in the order its account sums come in: the two
// reads go side by side, and no receipt's sums wait in a table of all of them.
void readReceipts(const QString& bookDb, const QString& encoder, const QVariantList& bounds, PartEmitter<Collected>& put)
{
    db::Connection book = db::Connection::open(bookDb, true);
    db::Statement read(book, QStringLiteral("SELECT r.rowid, r.orno, r.ordate, r.encoder, r.creditno, r.checkno, r.checkdate, "
                                            "(SELECT CAST(ROUND(l.debit * 100) AS INTEGER) FROM ledger l INDEXED BY ledger_refno WHERE l.refno = r.orno "
                                            "AND l.posted = 1 AND l.fscode IN ('1101', '1102', '1103') ORDER BY l.rowid LIMIT 1) AS paid, "
                                            "upper(substr(COALESCE(r.explanation, ''), 1, 9)) = 'CANCELLED' AS cancelled "
                                            "FROM officialreceipt r WHERE r.ordate >= ? AND r.ordate < ? "
                                            "ORDER BY r.ordate, r.orno"));
    enum { Rowid, Orno, Ordate, Encoder, Creditno, Checkno, Checkdate, Paid, Cancelled };
    db::Statement sums(book, QStringLiteral("SELECT r.rowid, l.fscode, SUM(CAST(ROUND(COALESCE(l.credit, 0) * 100) AS INTEGER)) AS c, "
                                            "SUM(CAST(ROUND(COALESCE(l.debit, 0) * 100) AS INTEGER)) AS d "
                                            "FROM officialreceipt r JOIN ledger l ON l.refno = r.orno "
                                            "WHERE r.ordate >= ? AND r.ordate < ? AND l.posted = 1 AND l.fscode NOT IN ('1101', '1102', '1103') "
                                            "GROUP BY r.ordate, r.orno, l.fscode ORDER BY r.ordate, r.orno, l.fscode"));
    read.bindAll(bounds);
    sums.bindAll(bounds);
    // A check's date is written out ("January 5, 2025") and few dates recur: each is parsed once.
    QHash<QString, QDate> checkDates;
    bool moreSums = sums.next();
    while (read.next()) {
        const qint64 rowid = read.integer(Rowid);
        const bool kept = read.integer(Cancelled) == 0 &&
                          (encoder.isEmpty() || read.text(Encoder).trimmed().compare(encoder, Qt::CaseInsensitive) == 0);
        Collected rc;
        for (; moreSums && sums.integer(0) == rowid; moreSums = sums.next())
            if (kept)
                rc.sums.push_back({sums.text(1), sums.integer(2), sums.integer(3)});
        if (!kept)
            continue;
        // A number that is no document number is shown as it is stored.
        const QString orno = read.text(Orno);
        const Result<DocNo> no = DocNo::FromStored(orno);
        rc.number = no ? no->digits() : orno;
        rc.paid = !read.isNull(Paid);
        rc.payment = read.integer(Paid);
        if (!read.text(Creditno).isEmpty())
            rc.way = Way::Card;
        else if (!read.text(Checkno).isEmpty()) {
            const QString text = read.text(Checkdate);
            auto seen = checkDates.constFind(text);
            if (seen == checkDates.constEnd())
                seen = checkDates.insert(text, dates::ParseAny(text));
            const QDate checkDate = *seen, date = dates::ParseAny(read.text(Ordate));
            rc.way = checkDate.isValid() && date.isValid() && checkDate > date ? Way::CheckPostDated : Way::CheckOnDate;
        }
        if (!put(std::move(rc)))
            break;
    }
    read.reset();
    sums.reset();
}

}  // namespace

Result<BuildOutcome> PutDCPR(const RunContext& ctx)
{
    BuildOutcome out;
    try {
        // The chart is read in the same connection that writes the report's tables.
        ScratchTx tx(files::Path(files::Db::Temp3), {{QStringLiteral("acct"), G().MainAcctDb}});
        tx.exec(QStringLiteral("DELETE FROM {s}.dcpr"));
        tx.exec(QStringLiteral("DELETE FROM {s}.dcprtemp"));
        db::Statement tempAmount = tx.prepare(QStringLiteral("INSERT INTO {s}.dcprtemp (fscode, amount) VALUES (?, ?)"));

        money::Cents total = 0, cash = 0, card = 0, onDate = 0, postDated = 0;
        QString firstNo, lastNo;
        std::map<QString, money::Cents> byAccount;
        {
            const QString encoder = ctx.encoder.trimmed(), bookDb = G().BookDb;
            qint64 receipts = 0;
            {
                // The progress counts the range's receipts from the date index alone.
                db::Connection book = db::Connection::open(bookDb, true);
                receipts = book.value(QStringLiteral("SELECT count(*) FROM officialreceipt WHERE ordate >= ? AND ordate < ?"),
                                      DayBounds(ctx.start, ctx.end))
                               .toLongLong();
            }
            // Parts of a few days each, read side by side; the sums are made here in the
            // books' order, so they are those of one read whatever the parts.
            const int threads = ReadThreads(ctx);
            const qint64 perPart = ctx.partRows > 0 ? ctx.partRows : qint64(kReceiptsPerPart);
            const std::vector<QVariantList> spans =
                DaySpans(ctx.start, ctx.end, int(std::min<qint64>(8 * threads, (receipts + perPart - 1) / perPart)));
            qint64 done = 0;
            int shown = -1;
            const bool completed = ReadInOrder<Collected>(
                int(spans.size()), threads,
                [&](int part, PartEmitter<Collected>& put) { readReceipts(bookDb, encoder, spans[size_t(part)], put); },
                [&](Collected& rc) {
                    if (ctx.cancelled())
                        return false;
                    if (const int percent = Percent(++done, receipts); percent != shown) {
                        shown = percent;
                        ctx.progress(percent);
                    }
                    if (firstNo.isEmpty())
                        firstNo = rc.number;
                    lastNo = rc.number;
                    if (!rc.paid)
                        return true;
                    total += rc.payment;
                    PutTempAmount(tempAmount, rc.sums.data(), rc.sums.size(), byAccount);
                    switch (rc.way) {
                    case Way::Card: card += rc.payment; break;
                    case Way::CheckPostDated: postDated += rc.payment; break;
                    case Way::CheckOnDate: onDate += rc.payment; break;
                    case Way::Cash: cash += rc.payment; break;
                    }
                    out.recordsFound = true;
                    return true;
                },
                size_t(perPart));
            out.cancelled = !completed;
        }
        ctx.progress(100);

        const std::map<QString, QString> titles = accountTitles(tx);
        auto title = [&](const QString& code) {
            auto it = titles.find(code);
            return it == titles.end() ? QString() : it->second;
        };

        db::Statement dcprRow = tx.prepare(QStringLiteral("INSERT INTO {s}.dcpr (num, head1, head2, amount, orders) VALUES (?, ?, ?, ?, ?)"));
        auto row = [&](int num, const QString& head1, const QString& head2, money::Cents amount, int orders) {
            dcprRow.bind(0, num).bind(1, head1).bind(2, head2).bind(3, money::ToDouble(amount)).bind(4, orders).run();
        };

        QString range;
        if (!firstNo.isEmpty()) {
            const bool ordered = firstNo.toLongLong() <= lastNo.toLongLong();
            range = ordered ? firstNo + QStringLiteral(" to ") + lastNo : lastNo + QStringLiteral(" to ") + firstNo;
        }
        row(1, QStringLiteral("Total Cash/COCI Collection"), {}, total, 1);
        row(1, {}, {}, 0, 2);
        if (ctx.oneDay())
            row(2, QStringLiteral("Receipts During the Day:"), {}, 0, 1);
        else
            row(2, QStringLiteral("Receipts From ") + dates::ShortDate(ctx.start) + QStringLiteral(" to ") +
                           dates::ShortDate(ctx.end) + QStringLiteral(":"), {}, 0, 1);
        row(2, {}, {}, 0, 2);
        row(2, {}, ctx.encoder.trimmed().isEmpty() ? QStringLiteral("Receipts/Slips Issued:")
                                                        : QStringLiteral("Receipts/Slips Encoded by: ") + ctx.encoder.trimmed(),
            0, 3);
        row(2, {}, QStringLiteral("OR No. From ") + range, total, 4);
        row(2, {}, {}, 0, 7);
        row(3, QStringLiteral("ACCOUNTED AS FOLLOWS:"), {}, 0, 1);
        row(3, {}, {}, 0, 2);
        row(4, QStringLiteral("CASH BREAKDOWN:"), {}, 0, 1);
        row(4, {}, {}, 0, 2);
        row(4, {}, QStringLiteral("Cash"), cash, 3);
        row(4, {}, QStringLiteral("Credit Card (COCI-On Date)"), card, 4);
        row(4, {}, QStringLiteral("Check (COCI-On Date)"), onDate, 5);
        row(4, {}, QStringLiteral("Check (COCI-Post Dated)"), postDated, 6);
        row(4, {}, QStringLiteral("Encashment"), 0, 7);

        // Income accounts in code order, the package income after them, then the discounts
        // under "  Less:" (which takes the last income line's place number).
        int k = 1;
        const QStringList special = {QStringLiteral("4102"), QStringLiteral("4103"), QStringLiteral("5100")};
        for (const auto& [code, sum] : byAccount) {
            if (special.contains(code))
                continue;
            row(3, {}, title(code), sum, ++k);
        }
        if (auto p = byAccount.find(QStringLiteral("5100")); p != byAccount.end())
            row(3, {}, title(p->first), p->second, ++k);
        const int last = k;
        int j = k + 1;
        bool discounts = false;
        for (const QString& code : {QStringLiteral("4102"), QStringLiteral("4103")}) {
            auto d = byAccount.find(code);
            if (d == byAccount.end())
                continue;
            row(3, {}, QStringLiteral("     ") + title(code), d->second, ++j);
            discounts = true;
        }
        if (discounts)
            row(3, {}, QStringLiteral("  Less:"), 0, last);
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "cash collection report not built:" << e.message;
        return Fail(QStringLiteral("The cash collection report could not be built: ") + BuildFailureReason(e));
    }
    return out;
}

}  // namespace tarn::cashier::reports
