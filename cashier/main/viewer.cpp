/*
 * Loads, totals and edits the lines of a shown cash receipt or charge invoice, and keeps its
 * referral or charge company in step with the books. PutLedgerDetails reads the item ledger, or
 * three ledgers for charges, copies the lines into a scratch items table and picks the banner, and
 * PutTotalPanel sums those lines. EditORARValues changes one line's price and, in one write
 * transaction over the item ledger and the book, rescales that line's discounts and moves the
 * matching income, discount, payment or receivable book lines so that debits and credits change by
 * the same total. The referral and company functions read and write CG().ReferralCode and
 * ReferralName, which PutHMOs uses to preselect a list entry and ChangeCompany uses to find the
 * book line to rewrite.
 */
#include "viewer.h"

#include "cashier/cashierglobals.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "framework/settingkeys.h"

#include <QCollator>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tarn::cashier {

namespace {

using money::Cents;

// The screen text uses CR LF line breaks throughout.
const QString kCrLf = QStringLiteral("\r\n");

Cents cents(double v)
{
    return money::FromDouble(v);
}

double amountValue(Cents c)
{
    return money::ToDouble(c);
}

// Rounds a * b / c to whole cents, half away from zero.
Cents scale(Cents a, Cents b, Cents c)
{
    // A zero divisor returns a unchanged, so callers get the old value instead of a division by
    // zero.
    if (c == 0)
        return a;
    // The product is taken in long double before dividing so that large cent values don't
    // overflow. For example scale(100, 1500, 1000) is 150: a 1.00 discount on a 10.00 price
    // becomes 1.50 at 15.00.
    const long double r = static_cast<long double>(a) * b / c;
    return Cents(std::llround(r));
}

QString ledgerPath(LedgerSource s)
{
    const Globals& g = G();
    switch (s) {
    case LedgerSource::LabInv: return g.LabInvDb;
    case LedgerSource::RadInv: return g.RadInvDb;
    case LedgerSource::Cashier: break;
    }
    return g.CashierDb;
}

// The income account of a library item, as the posting credits it.
QString incomeAccount(const QString& code7)
{
    // An empty code yields an empty account, which EditORARValues treats as matching no book line.
    if (code7.isEmpty())
        return {};
    // The first letter chooses the rate table and the account used when that table's fscode is
    // blank. The lookup uses the last six characters as the code.
    const QChar letter = code7.at(0).toUpper();
    QString table, fallback;
    if (letter == QLatin1Char('L')) {
        table = QStringLiteral("xLabCode");
        fallback = QStringLiteral("5101");
    } else if (letter == QLatin1Char('R')) {
        table = QStringLiteral("xRadioCode");
        fallback = QStringLiteral("5103");
    } else {
        table = QStringLiteral("xOtherCode");
        fallback = QStringLiteral("5000");
    }
    try {
        db::Connection c = db::Connection::open(G().TarnFileDb, true);
        auto row = c.first(QStringLiteral("SELECT fscode FROM %1 WHERE code = ?").arg(table), {code7.right(6)});
        // A missing item or a database error gives an empty account, while an item found with a
        // blank fscode gives the table's fallback.
        if (!row)
            return {};
        const QString fs = row->text(QStringLiteral("fscode")).trimmed();
        return fs.isEmpty() ? fallback : fs;
    } catch (const db::DbError&) {
        return {};
    }
}

// One row of the book ledger, kept with its rowid so that setBook can update it in place after it
// is matched.
struct BookLine {
    qint64 rowid = 0;
    QString fscode;
    QString idcode;
    QString description;
    Cents debit = 0;
    Cents credit = 0;
};

// Reads the lines in rowid order, so pick and the discount search see them in insertion order.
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
    // Returns an exact match on the old amount first, in candidate order. Otherwise it returns the
    // first line with the largest amount on the chosen side, because max_element keeps the
    // earliest of equal maxima.
    if (cands.empty())
        return nullptr;
    for (BookLine* b : cands)
        if ((credit ? b->credit : b->debit) == oldAmount)
            return b;
    return *std::max_element(cands.begin(), cands.end(), [credit](const BookLine* a, const BookLine* b) {
        return (credit ? a->credit : a->debit) < (credit ? b->credit : b->debit);
    });
}

void setBook(db::WriteTx& tx, const BookLine& b, bool debitSide, Cents value)
{
    // Writes only the chosen side of one line by rowid; the other side keeps its value.
    tx.exec(QStringLiteral("UPDATE {book}.ledger SET %1 = ? WHERE rowid = ?")
                .arg(debitSide ? QStringLiteral("debit") : QStringLiteral("credit")),
            {amountValue(value), b.rowid});
}

// One item-ledger row of the edited line, with money already converted to cents.
struct ItemRow {
    qint64 rowid;
    double qty;
    Cents price;
    Cents discount;
    Cents amount;
};

// The item ledger's refno is the bare number, while the book's refno carries the OR or AR prefix.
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

EditResult refused(const QString& why)
{
    return {false, why};
}

}  // namespace

// Price times quantity, less the item discount.
Cents ViewerLine::amount() const
{
    return money::Times(price, qty) - discount;
}

QString BannerCaption(DocBanner b)
{
    switch (b) {
    case DocBanner::Posted: return QStringLiteral("P O S T E D");
    case DocBanner::Cancelled: return QStringLiteral("C A N C E L L E D");
    case DocBanner::Unposted: break;
    }
    return QStringLiteral("U N P O S T E D");
}

LedgerDetails PutLedgerDetails(const QString& ref, const QString& number)
{
    LedgerDetails d;
    // The ref is upper-cased so that "ch" also reads all three ledgers. Other refs read only the
    // cashier ledger.
    const QString r = ref.toUpper();
    std::vector<LedgerSource> sources{LedgerSource::Cashier};
    if (r == QLatin1String("CH"))
        sources = {LedgerSource::Cashier, LedgerSource::LabInv, LedgerSource::RadInv};
    bool anyPosted = false, anyCancelled = false;
    for (LedgerSource s : sources) {
        try {
            db::Connection c = db::Connection::open(ledgerPath(s), true);
            // Discount is in the GROUP BY as well as summed, so rows are merged only when each
            // row's discount is the same, and the sum then adds those equal discounts.
            const auto rows = c.rows(
                QStringLiteral("SELECT SUM(qty) AS sumqty, itemcode, itemdesc, units, price, SUM(discount) AS disc, overdisc, "
                               "cancelled, posted, dates FROM ledger WHERE ref = ? AND refno = ? GROUP BY itemcode, itemdesc, "
                               "units, price, discount, overdisc, cancelled, posted, dates ORDER BY itemcode"),
                {r, number});
            for (const db::Row& row : rows) {
                ViewerLine l;
                l.source = s;
                l.ledgerCode = row.text(QStringLiteral("itemcode"));
                // Lab and radiology lines get an L or R in front of the item code. incomeAccount
                // later reads that letter to pick the rate table, and ledgerCode keeps the
                // unprefixed code for ledger queries.
                l.code = (s == LedgerSource::LabInv ? QStringLiteral("L") : s == LedgerSource::RadInv ? QStringLiteral("R")
                                                                                                       : QString()) +
                         l.ledgerCode;
                l.storedDesc = row.text(QStringLiteral("itemdesc"));
                const QString units = GetUnits(l.storedDesc);
                // When GetUnits finds units, the units text and two more characters are cut from
                // the end: a 12-character description with 3-character units keeps its first 7
                // characters, trimmed.
                l.description = units.isEmpty() ? l.storedDesc
                                                : l.storedDesc.left(l.storedDesc.size() - units.size() - 2).trimmed();
                const QString storedUnits = row.text(QStringLiteral("units"));
                // The stored units are used unless empty or PROC, in which case the units found in
                // the description are used.
                l.genericdesc = (!storedUnits.isEmpty() && storedUnits.toUpper() != QLatin1String("PROC")) ? storedUnits : units;
                l.qty = row.real(QStringLiteral("sumqty"));
                l.price = cents(row.real(QStringLiteral("price")));
                l.discount = cents(row.real(QStringLiteral("disc")));
                l.overdisc = cents(row.real(QStringLiteral("overdisc")));
                const QVariant posted = row[QStringLiteral("posted")];
                const QVariant cancelled = row[QStringLiteral("cancelled")];
                // A null flag counts as set, so a row with no posted value still marks the
                // document posted.
                anyPosted = anyPosted || posted.isNull() || posted.toInt() != 0;
                anyCancelled = anyCancelled || cancelled.isNull() || cancelled.toInt() != 0;
                d.lines.push_back(l);
            }
        } catch (const db::DbError&) {
        }
    }
    // Posted outranks Cancelled, which outranks Unposted.
    d.banner = anyPosted ? DocBanner::Posted : anyCancelled ? DocBanner::Cancelled : DocBanner::Unposted;
    try {
        db::WriteTx tx(QStringLiteral("t"), G().Temp3Db);
        // The scratch table is emptied before the copy, so it always holds only this document's
        // lines. A database error leaves it however far the transaction got and is not reported.
        tx.exec(QStringLiteral("DELETE FROM {t}.items"));
        for (const ViewerLine& l : d.lines)
            tx.exec(QStringLiteral("INSERT INTO {t}.items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                                   "VALUES (?, ?, ?, ?, 'PROC', ?, ?, ?)"),
                    {l.code, l.description, l.genericdesc, l.qty, amountValue(l.price), amountValue(l.discount),
                     amountValue(l.overdisc)});
        tx.commit();
    } catch (const db::DbError&) {
    }
    return d;
}

void SortForGrid(std::vector<ViewerLine>& lines)
{
    QCollator col(QLocale::c());
    col.setCaseSensitivity(Qt::CaseInsensitive);
    // Orders by description, then generic description (both case-insensitive), then price, then
    // quantity; stable for full ties.
    std::stable_sort(lines.begin(), lines.end(), [&](const ViewerLine& a, const ViewerLine& b) {
        if (int c = col.compare(a.description, b.description))
            return c < 0;
        if (int c = col.compare(a.genericdesc, b.genericdesc))
            return c < 0;
        if (a.price != b.price)
            return a.price < b.price;
        return a.qty < b.qty;
    });
}

QString Totals::totLabText() const
{
    // The total quantity is passed through cents and money formatting, so it shows with two
    // decimals.
    QString t = QStringLiteral("Item Count: ") + QLocale::c().toString(count) + QStringLiteral("   Total QTY: ") +
                money::Format(cents(totalQty));
    // The discount part appears only when the summed item discount is non-zero.
    if (itemDiscount != 0)
        t += QStringLiteral("   Total Item Discount: ") + money::Format(itemDiscount);
    return t;
}

Totals PutTotalPanel(const LedgerDetails& d)
{
    Totals t;
    t.count = int(d.lines.size());
    for (const ViewerLine& l : d.lines) {
        t.totalQty += l.qty;
        t.itemDiscount += l.discount;
        t.gross += l.amount();
    }
    if (!d.lines.empty())
        t.grossDiscount = d.lines.front().overdisc;
    return t;
}

bool ParsePriceAnswer(const QString& answer, money::Cents& value)
{
    const auto v = money::Parse(answer);
    // The bound is 99999999 whole pesos expressed in cents. Unparsable or negative answers also
    // fail, and value is left unchanged.
    if (!v || *v < 0 || *v > Cents(99999999) * 100)
        return false;
    value = *v;
    return true;
}

QString PricePrompt(money::Cents price)
{
    return QStringLiteral("Please enter Amount for:") + kCrLf + kCrLf + QStringLiteral("P") +
           QString::number(amountValue(price), 'f', 2);
}

QString PriceRangeWarning()
{
    return QStringLiteral("Only numeric values [0 to 99999999] are allowed here.");
}

EditResult EditORARValues(bool receipt, const QString& number, const ViewerLine& line, money::Cents v,
                          const LedgerDetails& shown)
{
    Q_UNUSED(shown);
    const Globals& g = G();
    const QString ref = receipt ? QStringLiteral("OR") : QStringLiteral("CH");
    // The book refers to an invoice as AR plus the number, while its item-ledger rows use ref CH.
    const QString refno = (receipt ? QStringLiteral("OR") : QStringLiteral("AR")) + number;
    // Read before the write opens: the item's income account (only needed where the income
    // line carries no description).
    const QString acct = (!receipt && line.source != LedgerSource::Cashier) ? incomeAccount(line.code) : QString();
    try {
        db::WriteTx tx({{QStringLiteral("led"), ledgerPath(line.source)}, {QStringLiteral("book"), g.BookDb}});
        // Every item-ledger row of the line is rescaled, since PutLedgerDetails may have merged
        // several rows into one shown line.
        const std::vector<ItemRow> rows = itemRows(tx, ref, number, line.ledgerCode);
        if (rows.empty())
            return refused(QStringLiteral("The line is no longer in the item ledger."));

        // New values of the line's rows: the item discount keeps its share of the price.
        struct NewRow {
            qint64 rowid;
            Cents discount;
            Cents amount;
        };
        std::vector<NewRow> updates;
        Cents grossContribOld = 0, grossContribNew = 0, itemDiscOld = 0, itemDiscNew = 0, amountOld = 0, amountNew = 0;
        for (const ItemRow& r : rows) {
            // A positive discount keeps its share of the price: with price 10.00, discount 1.00,
            // quantity 2 and new price 15.00, the discount becomes 1.50 and the amount becomes
            // 28.50. A zero or negative discount becomes 0.
            const Cents disc = (r.discount > 0 && r.price > 0) ? scale(r.discount, v, r.price) : 0;
            const Cents amt = money::Times(v, r.qty) - disc;
            // A negative discount is counted on the income side and a positive one on the discount
            // side. This split feeds the income and discount changes that are applied to the book
            // below.
            grossContribOld += money::Times(r.price, r.qty) + std::max<Cents>(0, -r.discount);
            grossContribNew += money::Times(v, r.qty) + std::max<Cents>(0, -disc);
            itemDiscOld += std::max<Cents>(0, r.discount);
            itemDiscNew += std::max<Cents>(0, disc);
            amountOld += money::Times(r.price, r.qty) - r.discount;
            amountNew += amt;
            updates.push_back({r.rowid, disc, amt});
        }

        std::vector<BookLine> book = bookLines(tx, refno);
        if (book.empty())
            return refused(QStringLiteral("The document has no lines in the books."));

        if (receipt) {
            // Gross (after item discounts) of the whole receipt before and after, and the gross
            // discount kept in the same proportion to it.
            Cents grossOld = 0;
            Cents grossDiscOld = 0;
            bool first = true;
            for (const db::Row& r : tx.rows(QStringLiteral("SELECT qty, price, discount, overdisc FROM {led}.ledger WHERE ref = ? "
                                                           "AND refno = ? ORDER BY rowid"),
                                            {ref, number})) {
                grossOld += money::Times(cents(r.real(QStringLiteral("price"))), r.real(QStringLiteral("qty"))) -
                            cents(r.real(QStringLiteral("discount")));
                // The gross discount is read from the first row only, because every row carries
                // the same value.
                if (first)
                    grossDiscOld = cents(r.real(QStringLiteral("overdisc")));
                first = false;
            }
            const Cents grossNew = grossOld - amountOld + amountNew;
            // The gross discount follows the receipt's gross: if the gross goes from 1000.00 to
            // 1100.00, a 100.00 discount becomes 110.00.
            const Cents grossDiscNew = (grossDiscOld != 0 && grossOld != 0) ? scale(grossDiscOld, grossNew, grossOld)
                                                                            : grossDiscOld;
            const Cents dIncome = grossContribNew - grossContribOld;
            const Cents dDiscount = (itemDiscNew - itemDiscOld) + (grossDiscNew - grossDiscOld);
            // Income is a credit, and discount and payment are debits. Moving the payment by
            // dIncome minus dDiscount makes both sides change by dIncome.
            const Cents dNet = dIncome - dDiscount;

            const QString suffix = QStringLiteral(" (") + line.storedDesc + QStringLiteral(")");
            std::vector<BookLine*> income, discount, payment;
            // One book line can fall into more than one list; each list is tested on its own.
            for (BookLine& b : book) {
                if (b.credit > 0 && b.description.endsWith(suffix))
                    income.push_back(&b);
                if (b.fscode == QLatin1String("4102") || b.fscode == QLatin1String("4103"))
                    discount.push_back(&b);
                if (b.debit > 0 && (b.fscode == QLatin1String("1101") || b.fscode == QLatin1String("1102") ||
                                    b.fscode == QLatin1String("1103")))
                    payment.push_back(&b);
            }
            BookLine* inc = pick(income, grossContribOld, true);
            if (dIncome != 0 && !inc)
                return refused(QStringLiteral("The income line of this item was not found in the books."));
            // The payment must be a single line, because an edit split across several payment
            // lines has no rule here.
            if (payment.size() != 1)
                return refused(QStringLiteral("The payment line of this receipt was not found in the books."));
            BookLine* pay = payment.front();
            BookLine* dis = nullptr;
            // The last discount line with a debit is used, or else the first discount line found.
            for (BookLine* b : discount)
                if (b->debit > 0)
                    dis = b;
            if (!dis && !discount.empty())
                dis = discount.front();
            if (dDiscount != 0 && !dis)
                return refused(QStringLiteral("The discount line of this receipt was not found in the books."));

            if (inc && dIncome != 0) {
                // Each refusal returns before tx.commit(), including those after earlier setBook
                // calls in this branch.
                if (inc->credit + dIncome < 0)
                    return refused(QStringLiteral("The new price would leave a negative income line."));
                setBook(tx, *inc, false, inc->credit + dIncome);
            }
            if (dis && dDiscount != 0) {
                // A line with no amount on either side is treated as a debit. On a credit-side
                // discount line the change is subtracted.
                const bool debitSide = dis->debit > 0 || dis->credit == 0;
                const Cents nv = debitSide ? dis->debit + dDiscount : dis->credit - dDiscount;
                if (nv < 0)
                    return refused(QStringLiteral("The new price would leave a negative discount line."));
                setBook(tx, *dis, debitSide, nv);
            }
            if (pay->debit + dNet < 0)
                return refused(QStringLiteral("The new price would leave a negative payment line."));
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
            const QString recv = CG().ReceivableAccount;
            for (BookLine& b : book) {
                if (b.credit > 0) {
                    // Lines from the lab or radiology ledgers are matched by the income account
                    // read before the transaction, and an empty account matches none.
                    if (line.source == LedgerSource::Cashier ? b.description.endsWith(suffix)
                                                             : (!acct.isEmpty() && b.fscode == acct))
                        income.push_back(&b);
                }
                // With no receivable account set, any debit line with an ID code qualifies.
                // Exactly one such line must be found.
                if (b.debit > 0 && !b.idcode.isEmpty() && (recv.isEmpty() || b.fscode == recv))
                    receivable.push_back(&b);
            }
            // Invoice income lines are matched on the old net amount, while receipt income lines
            // are matched on the old gross contribution.
            BookLine* inc = pick(income, amountOld, true);
            if (d != 0 && !inc)
                return refused(QStringLiteral("The income line of this item was not found in the books."));
            if (receivable.size() != 1)
                return refused(QStringLiteral("The receivable line of this invoice was not found in the books."));
            BookLine* rec = receivable.front();
            if (inc && d != 0) {
                if (inc->credit + d < 0)
                    return refused(QStringLiteral("The new price would leave a negative income line."));
                setBook(tx, *inc, false, inc->credit + d);
            }
            // Income and receivable both move by d, so the invoice stays balanced.
            if (rec->debit + d < 0)
                return refused(QStringLiteral("The new price would leave a negative receivable line."));
            setBook(tx, *rec, true, rec->debit + d);
            for (const NewRow& u : updates)
                tx.exec(QStringLiteral("UPDATE {led}.ledger SET price = ?, discount = ?, amount = ? WHERE rowid = ?"),
                        {amountValue(v), amountValue(u.discount), amountValue(u.amount), u.rowid});
        }
        tx.commit();
        return {true, {}};
    } catch (const db::DbError& e) {
        // Database errors come back as a refusal carrying the error text, not as an exception.
        return refused(QStringLiteral("The books could not be written: ") + e.message);
    }
}

bool NinetyDayLocked(const QString& storedDocDate, bool powerUser)
{
    // Power users are never locked. An unreadable or future document date also leaves the document
    // open.
    if (powerUser)
        return false;
    const QDateTime doc = dates::ParseAnyDateTime(storedDocDate);
    if (!doc.isValid())
        return false;
    const QDate today = clock::Today();
    if (doc.date() > today)
        return false;
    // Days are counted from the document time to today's midnight and rounded to the nearest whole
    // number. A document stamped at 18:00 ninety-one calendar days ago counts 90.25 days, which
    // rounds to 90 and is not locked.
    const double days = double(doc.secsTo(QDateTime(today, QTime(0, 0)))) / 86400.0;
    return std::nearbyint(days) >= 91;
}

QString NinetyDayMessage(bool receipt, const QString& number)
{
    // The limit date shown is 91 days before today, matching the threshold used by
    // NinetyDayLocked.
    const QDate limit = clock::Today().addDays(-91);
    return kCrLf + QStringLiteral("Sorry, ") + (receipt ? QStringLiteral("OR") : QStringLiteral("AR")) + number +
           QStringLiteral(" cannot be") + kCrLf + QStringLiteral("updated. Only Administrators can") + kCrLf +
           (receipt ? QStringLiteral("update receipts created on or before") : QStringLiteral("update invoices created on or before")) +
           kCrLf + dates::LongDate(limit) + QStringLiteral(" because of the") + kCrLf +
           QStringLiteral("90-Days Only Locking Rule.");
}

QStringList PutHMOs(bool receipt, int& selected)
{
    QStringList list;
    selected = 0;
    const CashierGlobals& cg = CG();
    try {
        if (receipt) {
            db::Connection c = db::Connection::open(G().MainDataDb, true);
            // The receipt list starts with a blank entry for "no referral", so an empty
            // ReferralCode selects index 0.
            list << QString();
            for (const db::Row& r : c.rows(QStringLiteral("SELECT DISTINCT landline AS valuez FROM patient WHERE landline <> '' "
                                                          "ORDER BY landline")))
                list << r.text(QStringLiteral("valuez"));
            for (int i = 0; i < list.size(); ++i)
                if (list[i] == cg.ReferralCode)
                    selected = i;
        } else {
            db::Connection c = db::Connection::open(G().MainAcctDb, true);
            for (const db::Row& r : c.rows(QStringLiteral("SELECT description || ' - ' || code AS temps FROM idcodes WHERE "
                                                          "upper(substr(code, 1, 1)) = 'C' ORDER BY description")))
                list << r.text(QStringLiteral("temps"));
            for (int i = 0; i < list.size(); ++i)
                if (list[i].right(7) == cg.ReferralCode) {
                    selected = i;
                    break;
                }
        }
    } catch (const db::DbError&) {
        // After an error a receipt list still has its blank entry, while an invoice list may come
        // back empty.
        if (receipt && list.isEmpty())
            list << QString();
    }
    return list;
}

bool ChangeReferral(const QString& number, const QString& value)
{
    QString v = value;
    try {
        // On a database error the globals keep their old values and false is returned.
        PutCaseNote(v, QStringLiteral("OR") + number, false);
    } catch (const db::DbError&) {
        return false;
    }
    CashierGlobals& cg = CG();
    cg.ReferralCode = v;
    cg.ReferralName = v;
    return true;
}

QString ReferralCaption(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("<Click to Edit Referral>") : value + QStringLiteral("  <Click to Edit>");
}

QString ReferralChangedMessage(const QString& oldName, const QString& value)
{
    if (value.isEmpty())
        return oldName + QStringLiteral(" successfully changed to No Referral.");
    return oldName + QStringLiteral(" successfully changed to ") + value + QStringLiteral(".");
}

CompanyChange ChangeCompany(const QString& number, const QString& entry)
{
    CompanyChange r;
    CashierGlobals& cg = CG();
    r.code = entry.right(7);
    // The entry follows PutHMOs' "description - code" form: the last seven characters are the
    // code, and the text before the three-character separator is the name.
    r.name = entry.left(std::max<qsizetype>(0, entry.size() - 10));
    const QString title = GetAccountText(cg.ReceivableAccount, r.code);
    // The particulars use the current ReferralName, read before it is replaced below.
    const QString particulars = QStringLiteral("Changed from ") + cg.ReferralName + QStringLiteral(" by ") + G().CurrentUser +
                                QStringLiteral(" on ") + dates::ShortDate(clock::Today());
    try {
        db::WriteTx tx(QStringLiteral("book"), G().BookDb);
        // Only the receivable line that still carries the old company code is rewritten.
        const auto res = tx.exec(QStringLiteral("UPDATE {book}.ledger SET idcode = ?, description = ?, particulars = ? "
                                                "WHERE refno = ? AND fscode = ? AND idcode = ?"),
                                 {r.code, title, particulars, QStringLiteral("AR") + number, cg.ReceivableAccount,
                                  cg.ReferralCode});
        // No matching line means nothing is committed and the globals keep the old company.
        if (res.rowsAffected == 0) {
            r.status = CompanyChange::NoReceivableLine;
            return r;
        }
        tx.commit();
    } catch (const db::DbError&) {
        r.status = CompanyChange::Failed;
        return r;
    }
    // The globals change only after the commit succeeds.
    cg.ReferralCode = r.code;
    cg.ReferralName = r.name;
    r.status = CompanyChange::Changed;
    return r;
}

QString GetAccountText(const QString& accountCode, const QString& idCode)
{
    QString a, b;
    try {
        db::Connection c = db::Connection::open(G().MainAcctDb, true);
        // A database error keeps whichever description was already read.
        a = c.value(QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {accountCode}).toString();
        b = c.value(QStringLiteral("SELECT description FROM idcodes WHERE code = ?"), {idCode}).toString();
    } catch (const db::DbError&) {
    }
    // Both descriptions give "account - id". With one missing, the other is returned alone, and an
    // empty string if both are missing.
    if (!a.isEmpty() && !b.isEmpty())
        return a + QStringLiteral(" - ") + b;
    return a.isEmpty() ? b : a;
}

QString GetChargeCompany(const QString& reference)
{
    CashierGlobals& cg = CG();
    // Cleared first so that every failure path leaves no stale company in the globals.
    cg.ReferralCode.clear();
    cg.ReferralName.clear();
    const QString unknown = QStringLiteral("UKNOWN COMPANY");
    try {
        QString idcode;
        {
            db::Connection c = db::Connection::open(G().BookDb, true);
            auto row = c.first(QStringLiteral("SELECT idcode FROM ledger WHERE refno = ? AND fscode = ? ORDER BY rowid LIMIT 1"),
                               {reference, cg.ReceivableAccount});
            // When no line uses the receivable account, the first debit line that has an ID code
            // is used.
            if (!row)
                row = c.first(QStringLiteral("SELECT idcode FROM ledger WHERE refno = ? AND idcode <> '' AND debit > 0 "
                                             "ORDER BY rowid LIMIT 1"),
                              {reference});
            if (!row)
                return unknown;
            idcode = row->text(QStringLiteral("idcode"));
        }
        db::Connection a = db::Connection::open(G().MainAcctDb, true);
        auto co = a.first(QStringLiteral("SELECT code, description FROM idcodes WHERE code = ?"), {idcode});
        if (!co)
            return unknown;
        cg.ReferralCode = co->text(QStringLiteral("code"));
        cg.ReferralName = co->text(QStringLiteral("description"));
        return cg.ReferralName;
    } catch (const db::DbError&) {
        return unknown;
    }
}

QString CheckerGlyph()
{
    // The glyph mirrors the stored HideRates setting: "$" while it is set, "7" otherwise.
    return keys::HideRates.get() ? QStringLiteral("$")
                                                                                             : QStringLiteral("7");
}

QString ToggleChecker(const QString& current)
{
    // The toggle is driven by the glyph passed in, not by rereading the setting, and the new
    // setting is stored before the new glyph is returned.
    if (current == QLatin1String("$")) {
        keys::HideRates.set(false);
        return QStringLiteral("7");
    }
    keys::HideRates.set(true);
    return QStringLiteral("$");
}

}  // namespace tarn::cashier
