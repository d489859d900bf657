/*
 * Builds the cash collection report into the scratch database's dcpr table, with dcprtemp holding
 * each paid receipt's non-payment amounts. PutDCPR reads the range's receipts and their
 * per-account ledger sums in one ScratchTx that also attaches the books and the account chart. It
 * keeps receipts that are not cancelled and match the encoder, then sorts each paid receipt's
 * payment into cash, card, on-date check or post-dated check and nets its account sums per
 * account. Rows carry a section number and an order within it: fixed headings first, then income
 * accounts, then discounts. A database error returns a failure before the commit.
 */
#include "cashier/reports/data/cashcollection.h"

#include "framework/docno.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/money.h"

#include <map>
#include <vector>

namespace tarn::cashier::reports {

namespace {

struct AccountSums {
    QString fscode;
    money::Cents credit = 0;
    money::Cents debit = 0;
};

// Loads the whole account chart once, so each report line's title is a map look-up rather than a
// query.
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
    // Credits and debits of one account go in as separate rows, so dcprtemp keeps both signs while
    // byAccount nets them: a credit of 500.00 and a debit of 20.00 on one account add 48000 cents.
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

// Reads one account's description from the account database; a database error is logged and gives
// an empty title.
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

// A single day shows as one long date, a longer span as the range text.
QString DcprFormulaValue(const QDate& start, const QDate& end)
{
    if (start == end)
        return QStringLiteral("Date: ") + dates::LongDate(start);
    return QStringLiteral("Date Range: ") + RangeText(start, end);
}

Result<BuildOutcome> PutDCPR(const RunContext& ctx)
{
    BuildOutcome out;
    try {
        // sums and sumCount mark the receipt's slice of allSums, so the account sums of every
        // receipt live in a single vector.
        struct Receipt {
            QString orno;
            QString date;  // as the books have it: read only for a check's date
            QString creditno, checkno, checkdate;
            bool paid = false;
            money::Cents payment = 0;
            size_t sums = 0, sumCount = 0;  // its accounts in allSums
        };
        std::vector<Receipt> receipts;
        std::vector<AccountSums> allSums;
        // The books are read in the same connection that writes the report's tables.
        ScratchTx tx(files::Path(files::Db::Temp3), {{QStringLiteral("book"), G().BookDb}, {QStringLiteral("acct"), G().MainAcctDb}});
        {
            const QString encoder = ctx.encoder.trimmed();
            const QVariantList range = DayBounds(ctx.start, ctx.end);
            // The payment line of each receipt is found through the journal's index on refno,
            // not by reading every payment line of the books. Every receipt of the range comes,
            // a cancelled one marked, in the order its account sums come in below: the two reads
            // go side by side, and no receipt's sums wait in a table of all of them.
            db::Statement read = tx.prepare(
                QStringLiteral("SELECT r.rowid, r.orno, r.ordate, r.encoder, r.creditno, r.checkno, r.checkdate, "
                               "(SELECT CAST(ROUND(l.debit * 100) AS INTEGER) FROM book.ledger l INDEXED BY ledger_refno WHERE l.refno = r.orno "
                               "AND l.posted = 1 AND l.fscode IN ('1101', '1102', '1103') ORDER BY l.rowid LIMIT 1) AS paid, "
                               "upper(substr(COALESCE(r.explanation, ''), 1, 9)) = 'CANCELLED' AS cancelled "
                               "FROM book.officialreceipt r WHERE r.ordate >= ? AND r.ordate < ? "
                               "ORDER BY r.ordate, r.orno"));
            enum { Rowid, Orno, Ordate, Encoder, Creditno, Checkno, Checkdate, Paid, Cancelled };
            db::Statement sums = tx.prepare(
                QStringLiteral("SELECT r.rowid, l.fscode, SUM(CAST(ROUND(COALESCE(l.credit, 0) * 100) AS INTEGER)) AS c, "
                               "SUM(CAST(ROUND(COALESCE(l.debit, 0) * 100) AS INTEGER)) AS d "
                               "FROM book.officialreceipt r JOIN book.ledger l ON l.refno = r.orno "
                               "WHERE r.ordate >= ? AND r.ordate < ? AND l.posted = 1 AND l.fscode NOT IN ('1101', '1102', '1103') "
                               "GROUP BY r.ordate, r.orno, l.fscode ORDER BY r.ordate, r.orno, l.fscode"));
            // Both statements are bound to the same day bounds and ordered by date, then number,
            // which lets the loop below walk them side by side.
            read.bindAll(range);
            sums.bindAll(range);
            // moreSums stays true while sums still has a current row.
            bool moreSums = sums.next();
            while (read.next()) {
                const qint64 rowid = read.integer(Rowid);
                // A receipt is kept when it is not cancelled and, if an encoder was given, that
                // encoder entered it, ignoring case and surrounding spaces.
                const bool kept = read.integer(Cancelled) == 0 &&
                                  (encoder.isEmpty() || read.text(Encoder).trimmed().compare(encoder, Qt::CaseInsensitive) == 0);
                const size_t first = allSums.size();
                // Every sums row of this receipt is consumed even when the receipt is dropped, so
                // the next receipt starts on its own rows; a receipt with no non-payment lines
                // takes none.
                for (; moreSums && sums.integer(0) == rowid; moreSums = sums.next())
                    if (kept)
                        allSums.push_back({sums.text(1), sums.integer(2), sums.integer(3)});
                if (!kept)
                    continue;
                Receipt rc;
                rc.orno = read.text(Orno);
                rc.date = read.text(Ordate);
                rc.creditno = read.text(Creditno);
                rc.checkno = read.text(Checkno);
                rc.checkdate = read.text(Checkdate);
                // paid is NULL when the receipt has no posted debit on 1101, 1102 or 1103; such a
                // receipt still counts toward the number range but adds no amounts.
                rc.paid = !read.isNull(Paid);
                rc.payment = read.integer(Paid);
                rc.sums = first;
                rc.sumCount = allSums.size() - first;
                receipts.push_back(rc);
            }
            sums.reset();
        }
        const std::map<QString, QString> titles = accountTitles(tx);
        auto title = [&](const QString& code) {
            auto it = titles.find(code);
            return it == titles.end() ? QString() : it->second;
        };

        // Both scratch tables are emptied first, so each run replaces the previous report.
        tx.exec(QStringLiteral("DELETE FROM {s}.dcpr"));
        tx.exec(QStringLiteral("DELETE FROM {s}.dcprtemp"));
        db::Statement tempAmount = tx.prepare(QStringLiteral("INSERT INTO {s}.dcprtemp (fscode, amount) VALUES (?, ?)"));
        db::Statement dcprRow = tx.prepare(QStringLiteral("INSERT INTO {s}.dcpr (num, head1, head2, amount, orders) VALUES (?, ?, ?, ?, ?)"));
        auto row = [&](int num, const QString& head1, const QString& head2, money::Cents amount, int orders) {
            dcprRow.bind(0, num).bind(1, head1).bind(2, head2).bind(3, money::ToDouble(amount)).bind(4, orders).run();
        };

        money::Cents total = 0, cash = 0, card = 0, onDate = 0, postDated = 0;
        QString firstNo, lastNo;
        std::map<QString, money::Cents> byAccount;
        qint64 done = 0;
        for (const Receipt& rc : receipts) {
            // A cancel only stops the loop: the headings and the sums gathered so far are still
            // written and committed, with out.cancelled set.
            if (ctx.cancelled()) {
                out.cancelled = true;
                break;
            }
            ctx.progress(Percent(++done, qint64(receipts.size())));
            // A number that is no document number is shown as it is stored.
            const Result<DocNo> no = DocNo::FromStored(rc.orno);
            // First and last numbers come from every kept receipt, paid or not, in date and number
            // order.
            if (firstNo.isEmpty())
                firstNo = no ? no->digits() : rc.orno;
            lastNo = no ? no->digits() : rc.orno;
            if (!rc.paid)
                continue;
            total += rc.payment;
            PutTempAmount(tempAmount, allSums.data() + rc.sums, rc.sumCount, byAccount);
            // A card number takes precedence over a check number. A check dated after its receipt
            // counts as post-dated, and an unreadable date counts as on-date, so a receipt of the
            // 3rd paid by a check dated the 10th goes to postDated.
            if (!rc.creditno.isEmpty())
                card += rc.payment;
            else if (!rc.checkno.isEmpty()) {
                const QDate checkDate = dates::ParseAny(rc.checkdate), date = dates::ParseAny(rc.date);
                if (checkDate.isValid() && date.isValid() && checkDate > date)
                    postDated += rc.payment;
                else
                    onDate += rc.payment;
            } else
                cash += rc.payment;
            // recordsFound is set only once a paid receipt has been counted.
            out.recordsFound = true;
        }
        ctx.progress(100);

        QString range;
        if (!firstNo.isEmpty()) {
            // The range is shown lower number first: a first of 0001234 and a last of 0001200
            // compare as 1234 > 1200 and read "0001200 to 0001234".
            const bool ordered = firstNo.toLongLong() <= lastNo.toLongLong();
            range = ordered ? firstNo + QStringLiteral(" to ") + lastNo : lastNo + QStringLiteral(" to ") + firstNo;
        }
        // Each row is section, heading, sub-heading, amount and order within the section; section
        // 1 holds the total and a blank line.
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
        // byAccount is ordered by code, so income lines come in code order, with the three special
        // codes held back.
        for (const auto& [code, sum] : byAccount) {
            if (special.contains(code))
                continue;
            row(3, {}, title(code), sum, ++k);
        }
        // Account 5100 comes after all other income lines.
        if (auto p = byAccount.find(QStringLiteral("5100")); p != byAccount.end())
            row(3, {}, title(p->first), p->second, ++k);
        // last is the order number of the final income line; discounts are numbered after it.
        const int last = k;
        int j = k + 1;
        bool discounts = false;
        // The two discount accounts come in this fixed order, indented under the heading.
        for (const QString& code : {QStringLiteral("4102"), QStringLiteral("4103")}) {
            auto d = byAccount.find(code);
            if (d == byAccount.end())
                continue;
            row(3, {}, QStringLiteral("     ") + title(code), d->second, ++j);
            discounts = true;
        }
        // "  Less:" is written only when there is a discount, and it takes the last income line's
        // order number.
        if (discounts)
            row(3, {}, QStringLiteral("  Less:"), 0, last);
        // Only this commit keeps the report's rows; an error thrown before it skips it.
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "cash collection report not built:" << e.message;
        return Fail(QStringLiteral("The cash collection report could not be built: ") + e.message);
    }
    return out;
}

}  // namespace tarn::cashier::reports
