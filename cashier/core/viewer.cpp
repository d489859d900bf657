/*
 * The logic of the receipt and invoice viewer. PutLedgerDetails reads a document's lines through
 * DocumentStore, derives the banner and copies the lines into the Temp3Db items table for the
 * grid; SortForGrid and PutTotalPanel then work on those lines. The rest gives the price-edit
 * check and texts, the 90-day lock, the referral and company chooser read from the data and
 * accounting databases, and the rates glyph stored in the HideRates setting.
 */
#include "viewer.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/payment.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "framework/settingkeys.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QCollator>
#include <algorithm>
#include <cmath>
#include <optional>

namespace tarn::cashier {

namespace {

using money::Cents;


}  // namespace

QString BannerCaption(DocBanner b)
{
    switch (b) {
    case DocBanner::Posted: return QStringLiteral("P O S T E D");
    case DocBanner::Cancelled: return QStringLiteral("C A N C E L L E D");
    case DocBanner::Unposted: break;
    }
    // Unposted falls through to this return, so any value not listed reads as unposted.
    return QStringLiteral("U N P O S T E D");
}

std::optional<DocNo> ShownDocument(bool receipt)
{
    // If ShownDocNo does not read as a document number of that kind (for example when nothing is
    // shown), the result is none.
    const Result<DocNo> no = DocNo::FromDigits(receipt ? DocKind::Receipt : DocKind::Invoice, CG().ShownDocNo);
    if (!no)
        return std::nullopt;
    return no.value();
}

LedgerDetails PutLedgerDetails(const DocNo& doc)
{
    LedgerDetails d;
    DocumentLines read = DocumentStore().lines(doc);
    // On a read problem no lines are returned and the items table is left untouched.
    if (!read.problem.isEmpty()) {
        d.problem = read.problem;
        return d;
    }
    d.lines = std::move(read.lines);
    const bool anyPosted = read.anyPosted, anyCancelled = read.anyCancelled;
    // Posted wins over cancelled: lines with both flags give the Posted banner.
    d.banner = anyPosted ? DocBanner::Posted : anyCancelled ? DocBanner::Cancelled : DocBanner::Unposted;
    try {
        // The delete and the inserts run in one transaction; the units are always 'PROC'. A
        // failure is only logged, so the returned lines stand even when the table does not hold
        // them.
        db::WriteTx tx(QStringLiteral("t"), G().Temp3Db);
        tx.exec(QStringLiteral("DELETE FROM {t}.items"));
        for (const DocumentLine& l : d.lines)
            tx.exec(QStringLiteral("INSERT INTO {t}.items (code, description, genericdesc, qty, units, price, discount, overdisc) "
                                   "VALUES (?, ?, ?, ?, 'PROC', ?, ?, ?)"),
                    {l.code, l.description, l.genericdesc, l.qty, money::ToDouble(l.price), money::ToDouble(l.discount),
                     money::ToDouble(l.overdisc)});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
    }
    return d;
}

void SortForGrid(std::vector<DocumentLine>& lines)
{
    QCollator col(QLocale::c());
    col.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so lines equal in every key keep the order they were read in. Text keys
    // compare without case in the C locale.
    std::stable_sort(lines.begin(), lines.end(), [&](const DocumentLine& a, const DocumentLine& b) {
        if (int c = col.compare(a.description, b.description))
            return c < 0;
        if (int c = col.compare(a.genericdesc, b.genericdesc))
            return c < 0;
        if (a.price != b.price)
            return a.price < b.price;
        return a.qty < b.qty;
    });
}

Totals PutTotalPanel(const LedgerDetails& d)
{
    Totals t;
    t.lines = int(d.lines.size());
    for (const DocumentLine& l : d.lines) {
        t.qty += l.qty;
        t.itemDiscounts += l.discount;
        t.gross += l.amount();
    }
    // Only the first line's overdisc is taken as the whole-sale discount; a document with no lines
    // has none.
    if (!d.lines.empty())
        t.grossDiscount = d.lines.front().overdisc;
    return t;
}

bool ParsePriceAnswer(const QString& answer, money::Cents& value)
{
    const money::Typed t = money::Read(answer);
    // Amounts above 99999999 (that bound times 100 in cents) are refused. value is written only
    // when the answer is accepted.
    if (!t.ok() || *t.value > Cents(99999999) * 100)
        return false;
    value = *t.value;
    return true;
}

QString PricePrompt(money::Cents price)
{
    return QStringLiteral("Please enter Amount for:") + kCrLf + kCrLf + QStringLiteral("P") +
           QString::number(money::ToDouble(price), 'f', 2);
}

QString PriceRangeWarning()
{
    return QStringLiteral("Only numeric values [0 to 99999999] are allowed here.");
}

bool NinetyDayLocked(const QString& storedDocDate, bool powerUser)
{
    if (powerUser)
        return false;
    const QDateTime doc = dates::ParseAnyDateTime(storedDocDate);
    // An unreadable date, or a document dated after today, is never locked.
    if (!doc.isValid())
        return false;
    const QDate today = clock::Today();
    if (doc.date() > today)
        return false;
    const double days = double(doc.secsTo(QDateTime(today, QTime(0, 0)))) / 86400.0;
    // Days run from the document's time to today at midnight and are rounded. For example, 90 days
    // and 13 hours give 90.54, which rounds to 91 and locks.
    return std::nearbyint(days) >= 91;
}

QString NinetyDayMessage(const DocNo& number)
{
    const bool receipt = number.isReceipt();
    // The date named in the message is today minus 91 days.
    const QDate limit = clock::Today().addDays(-91);
    return kCrLf + QStringLiteral("Sorry, ") + number.stored() +
           QStringLiteral(" cannot be") + kCrLf + QStringLiteral("updated. Only Administrators can") + kCrLf +
           (receipt ? QStringLiteral("update receipts created on or before") : QStringLiteral("update invoices created on or before")) +
           kCrLf + dates::LongDate(limit) + QStringLiteral(" because of the") + kCrLf +
           QStringLiteral("90-Days Only Locking Rule.");
}

Result<QStringList> PutHMOs(bool receipt, int& selected)
{
    QStringList list;
    selected = 0;
    const CashierGlobals& cg = CG();
    try {
        if (receipt) {
            db::Connection c = db::Connection::open(G().MainDataDb, true);
            // The empty first entry lets index 0 stand for no referral. The loop keeps the last
            // entry equal to ReferralCode.
            list << QString();
            for (const db::Row& r : c.rows(RequestingDoctorsSql()))
                list << r.at(0).toString();
            for (int i = 0; i < list.size(); ++i)
                if (list[i] == cg.ReferralCode)
                    selected = i;
        } else {
            db::Connection c = db::Connection::open(G().MainAcctDb, true);
            for (const db::Row& r : c.rows(QStringLiteral("SELECT description || ' - ' || code AS temps FROM idcodes WHERE "
                                                          "upper(substr(code, 1, 1)) = 'C' ORDER BY description")))
                list << r.text(QStringLiteral("temps"));
            // Invoice entries read "description - code". The last 7 characters are compared with
            // ReferralCode and the first match wins; no match keeps 0.
            for (int i = 0; i < list.size(); ++i)
                if (list[i].right(7) == cg.ReferralCode) {
                    selected = i;
                    break;
                }
        }
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        // On a failure the preselection goes back to 0 and the error is returned instead of a
        // list.
        selected = 0;
        return Fail(db::CannotReadText(e));
    }
    return list;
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

QString CheckerGlyph()
{
    return keys::HideRates.get() ? QStringLiteral("$")
                                                                                             : QStringLiteral("7");
}

QString ToggleChecker(const QString& current)
{
    // The setting is written and the new glyph returned. Any text other than "$" switches the
    // rates to hidden.
    if (current == QLatin1String("$")) {
        keys::HideRates.set(false);
        return QStringLiteral("7");
    }
    keys::HideRates.set(true);
    return QStringLiteral("$");
}

}  // namespace tarn::cashier
