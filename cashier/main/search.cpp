/*
 * Builds the suggestion lists and single-record lookups behind the cashier's search box, for
 * clients, cash receipts, charge invoices and service rates. ClassifyKey first sorts a typed key
 * into a date, a number or text, and that kind picks the SQL filter: clientWhere for patients,
 * documentWhere for receipts and invoices, and a description match for rates. LoadSearch runs the
 * query on a read-only connection, caps the results at thirty, re-sorts them by display text and
 * adds a header. ExecSearch then resolves one chosen key to a single record and copies the shown
 * document's number, date, referral and invoice details into the shared CashierGlobals that the
 * viewer code reads.
 */
#include "search.h"

#include "cashier/cashierglobals.h"
#include "cashier/main/session.h"
#include "cashier/main/viewer.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/money.h"
#include "platform/log.h"

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tarn::cashier {

namespace {

// Upper bound on suggestions. LoadSearch trims to it even though each query already ends in LIMIT
// 30.
constexpr int kMaxRows = 30;

// An empty string counts as not all digits, so encoderShown never strips a name whose tail is
// empty.
bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// Accepts an optional sign, then digits with an optional point, or a point followed by digits,
// with surrounding spaces allowed. For example "+3", "12." and " .5 " pass, while "1e3" and
// "1,000" do not. The value is written only on a match.
bool isNumberText(const QString& s, double* value)
{
    // Static, so the pattern is compiled once and reused on later calls.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)\s*$)"));
    if (!re.match(s).hasMatch())
        return false;
    if (value)
        *value = s.trimmed().toDouble();
    return true;
}

// Yields "Last, First (Middle)". This is the same shape as the first name pattern in clientWhere,
// so a typed prefix of the shown text matches the row that produced it.
QString fullDisplayName(const db::Row& r)
{
    return r.text(QStringLiteral("lastname")) + QStringLiteral(", ") + r.text(QStringLiteral("firstname")) +
           QStringLiteral(" (") + r.text(QStringLiteral("middlename")) + QStringLiteral(")");
}

// Stable and case-insensitive under the C locale, so entries that compare equal keep the order the
// query returned them in.
void sortEntries(std::vector<Suggestion>& v)
{
    QCollator col(QLocale::c());
    col.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(v.begin(), v.end(),
                     [&](const Suggestion& a, const Suggestion& b) { return col.compare(a.text, b.text) < 0; });
}

// Takes a start position counted from 1, plus a length. It returns an empty string for a
// non-positive length or a start outside 1..size; for example mid("ABCDE", 2, 3) is "BCD".
QString mid(const QString& s, int start1, int length)
{
    if (length <= 0 || start1 < 1 || start1 > s.size())
        return {};
    return s.mid(start1 - 1, length);
}

QString shortDateOf(const QString& stored)
{
    return dates::ShortDate(dates::ParseAny(stored));
}

QString encoderShown(const QString& encoder)
{
    // When the last seven characters are digits and the text is longer than seven, the last ten
    // characters are dropped. A 15-character encoder ending in seven digits shows only its first 5
    // characters.
    if (encoder.size() > 7 && allDigits(encoder.right(7)))
        return encoder.left(encoder.size() - 10);
    return encoder;
}

QString gridCaption(const QString& stored, const QString& encoder)
{
    const QDateTime dt = dates::ParseAnyDateTime(stored);
    // The caption reads as the long date, a 12-hour time, a gap of spaces, and then the shortened
    // encoder name.
    return QStringLiteral("Date: ") + dates::LongDate(dt.date()) + QLatin1Char(' ') + dates::Time12(dt.time()) +
           QStringLiteral("     (Encoded by: ") + encoderShown(encoder) + QStringLiteral(")");
}

// The WHERE part of the client queries for one typed key.
QString clientWhere(const QString& k, QVariantList& params)
{
    // Only the Date kind writes into d, and the other two branches ignore it.
    QDate d;
    switch (ClassifyKey(k, &d)) {
    case KeyKind::Date:
        params << dates::Iso(d);
        return QStringLiteral("birthdate = ?");
    case KeyKind::Number:
        // The leading % with an escaped key makes this a suffix match: typing "123" finds every
        // account number ending in 123.
        params << QStringLiteral("%") + db::likeEscape(k);
        return QStringLiteral("accno LIKE ? ESCAPE '\\'");
    case KeyKind::Text:
        break;
    }
    // The params must follow the eleven placeholders below in order. They are five prefix patterns
    // for the name forms, the exact key for sex and civil status, two prefix patterns for
    // municipality and province, and the exact key for barangay and street number.
    const QString starts = db::likeStartsWith(k);
    params << starts << starts << starts << starts << starts << k << k << starts << starts << k << k;
    return QStringLiteral(
        "(lastname || ', ' || firstname || ' (' || middlename || ')' LIKE ? ESCAPE '\\' "
        "OR lastname || ', ' || firstname || ' ' || middlename LIKE ? ESCAPE '\\' "
        "OR lastname LIKE ? ESCAPE '\\' OR firstname LIKE ? ESCAPE '\\' OR middlename LIKE ? ESCAPE '\\' "
        "OR sex = ? OR civilstatus = ? OR muncity LIKE ? ESCAPE '\\' OR province LIKE ? ESCAPE '\\' "
        "OR barangay = ? OR streetno = ?)");
}

// The WHERE/ORDER part of the receipt and invoice queries.
QString documentWhere(const QString& k, const QString& numberCol, const QString& dateCol, const QString& textCol,
                      const QString& prefix, QVariantList& params, bool& impossible)
{
    // Reset first so the caller can read it on every path, not only on the Number path.
    impossible = false;
    QDate d;
    switch (ClassifyKey(k, &d)) {
    case KeyKind::Date:
        // A half-open range from the day to the next day catches every time stamp on that date
        // whatever its clock time.
        params << dates::Iso(d) << dates::Iso(d.addDays(1));
        return QStringLiteral("%1 >= ? AND %1 < ? ORDER BY %1 DESC, %2").arg(dateCol, numberCol);
    case KeyKind::Number: {
        const QString no = DocumentNumber(prefix, k);
        // A number that can't become a document number (negative, fractional or over seven digits)
        // marks the query as unable to match, and LoadSearch then skips it. The empty parameter is
        // still pushed to keep the placeholder count right.
        if (no.isEmpty())
            impossible = true;
        params << no;
        return QStringLiteral("%1 = ? ORDER BY %1 DESC").arg(numberCol);
    }
    case KeyKind::Text:
        break;
    }
    params << db::likeContains(k);
    // Each branch returns its own ORDER BY, so callers may add only a LIMIT after it.
    return QStringLiteral("%1 LIKE ? ESCAPE '\\' ORDER BY %1, %2").arg(textCol, numberCol);
}

}  // namespace

QStringList SearchModeEntries(bool loggedIn, const QString& currentUser)
{
    // Client search is always offered. The other three modes are added only for a logged-in user
    // who isn't a maker account.
    QStringList e{QStringLiteral(" I want to Search Existing Clients.")};
    if (loggedIn && !IsMakerAccount(currentUser)) {
        e << QStringLiteral(" I want to Search Cash Receipts.") << QStringLiteral(" I want to Search Charge Sales Invoices.")
          << QStringLiteral(" I want to Search Our Service Rates.");
    }
    return e;
}

KeyKind ClassifyKey(const QString& text, QDate* date, double* number)
{
    const QString t = text.trimmed();
    QDate d;
    // A short date is tried first. Any other parse is attempted only for text of eight or more
    // characters with a dash or a comma, so a bare number such as "1234" stays a Number.
    if (auto s = dates::ParseShortDate(t))
        d = *s;
    else if (t.size() >= 8 && (t.contains(QLatin1Char('-')) || t.contains(QLatin1Char(','))))
        d = dates::ParseAny(t);
    if (d.isValid()) {
        if (date)
            *date = d;
        return KeyKind::Date;
    }
    // The number output is filled only by this test, so it is left untouched when the key is a
    // date or text.
    if (isNumberText(t, number))
        return KeyKind::Number;
    return KeyKind::Text;
}

QString SuggestionHeader(int count, const QString& text)
{
    // The key is shown upper-cased, cut to 20 characters and wrapped in quotes. A count of 1
    // switches the sentence to "the only possible match".
    const QString quoted = QLatin1Char('"') + text.trimmed().toUpper().left(20) + QLatin1Char('"');
    if (count == 1)
        return QStringLiteral("       Displaying the only possible match of ") + quoted + QStringLiteral("...");
    return QStringLiteral("       Displaying Top ") + QString::number(count) + QStringLiteral(" possible matches of ") +
           quoted + QStringLiteral("...");
}

QString PayorName(const QString& payor)
{
    bool numeric = false;
    // The trailing six characters are checked for a number. For a 25-character payor ending that
    // way, only the first 15 characters are returned; shorter payors come back whole.
    payor.right(6).trimmed().toDouble(&numeric);
    if (numeric && payor.size() >= 10)
        return payor.left(payor.size() - 10);
    return payor;
}

QString InvoiceClientName(const QString& explanation)
{
    const int len = int(explanation.size());
    // Positions count from 1 through mid. For a 50-character explanation with this opening,
    // characters 23..40 are returned; any other explanation gives characters 21..40, trimmed.
    if (explanation.left(20) == QLatin1String("LABORATORY CHARGES o"))
        return mid(explanation, 23, len - 32);
    return mid(explanation, 21, len - 30).trimmed();
}

QString DocumentNumber(const QString& prefix, const QString& text)
{
    double v = 0;
    if (!isNumberText(text, &v))
        return {};
    // Values outside 0..9999999, or with a fraction, yield an empty string, which callers treat as
    // "no such document".
    if (v < 0 || v > 9999999 || v != std::floor(v))
        return {};
    // Zero-padded to seven digits: prefix "OR" and text "42" give "OR0000042".
    return prefix + QStringLiteral("%1").arg(qint64(v), 7, 10, QLatin1Char('0'));
}

SuggestionList LoadSearch(int mode, const QString& text)
{
    SuggestionList list;
    const QString k = text.trimmed();
    // A blank key runs no query and returns an empty list with no header.
    if (k.isEmpty())
        return list;
    const Globals& g = G();
    try {
        switch (mode) {
        case SearchClients: {
            QVariantList params;
            const QString where = clientWhere(k, params);
            db::Connection c = db::Connection::open(g.MainDataDb, true);
            for (const db::Row& r : c.rows(QStringLiteral("SELECT accno, lastname, firstname, middlename FROM patient WHERE ") +
                                               where + QStringLiteral(" ORDER BY lastname, firstname, middlename LIMIT 30"),
                                           params))
                list.entries.push_back({fullDisplayName(r), r.text(QStringLiteral("accno"))});
            break;
        }
        case SearchReceipts:
        case SearchInvoices: {
            const bool receipts = mode == SearchReceipts;
            QVariantList params;
            bool impossible = false;
            const QString where =
                receipts ? documentWhere(k, QStringLiteral("orno"), QStringLiteral("ordate"), QStringLiteral("payor"),
                                         QStringLiteral("OR"), params, impossible)
                         : documentWhere(k, QStringLiteral("arno"), QStringLiteral("ardate"), QStringLiteral("explanation"),
                                         QStringLiteral("AR"), params, impossible);
            // Leaves the list empty for a number that can never be a document number, so the
            // database is not opened.
            if (impossible)
                break;
            db::Connection c = db::Connection::open(g.BookDb, true);
            const QString sql = receipts ? QStringLiteral("SELECT orno AS no, ordate AS dt, payor AS who FROM officialreceipt WHERE ")
                                         : QStringLiteral("SELECT arno AS no, ardate AS dt, explanation AS who FROM arvoucher WHERE ");
            for (const db::Row& r : c.rows(sql + where + QStringLiteral(" LIMIT 30"), params)) {
                const QString no = r.text(QStringLiteral("no"));
                const QString who = receipts ? PayorName(r.text(QStringLiteral("who")))
                                             : InvoiceClientName(r.text(QStringLiteral("who")));
                // Shown as "who (short date) - full number". The stored value is the last seven
                // characters, which is the same digit part that DocumentNumber rebuilds in
                // ExecSearch.
                list.entries.push_back({who + QStringLiteral(" (") + shortDateOf(r.text(QStringLiteral("dt"))) +
                                            QStringLiteral(") - ") + no,
                                        no.right(7)});
            }
            break;
        }
        case SearchRates: {
            const QString like = db::likeContains(k);
            db::Connection c = db::Connection::open(g.TarnFileDb, true);
            // Each name ends in " - " plus a letter and the code, where the letter tells which of
            // the three tables the row came from. UNION also drops duplicate names across the
            // tables.
            const QString part = QStringLiteral("SELECT description || ' - %1' || code AS names FROM %2 WHERE description "
                                                "LIKE ? ESCAPE '\\' AND active = 1 AND fscode <> ''");
            const QString sql = part.arg(QStringLiteral("L"), QStringLiteral("xLabCode")) + QStringLiteral(" UNION ") +
                                part.arg(QStringLiteral("R"), QStringLiteral("xRadioCode")) + QStringLiteral(" UNION ") +
                                part.arg(QStringLiteral("O"), QStringLiteral("xOtherCode")) +
                                QStringLiteral(" ORDER BY names LIMIT 30");
            const auto rows = c.rows(sql, {like, like, like});
            for (const db::Row& r : rows) {
                const QString names = r.text(QStringLiteral("names"));
                // The parse below needs at least ten characters: six for the code, the letter just
                // before it, and the three-character separator before that.
                if (names.size() < 10)
                    continue;
                const QString code = names.right(6);
                const QChar letter = names.at(names.size() - 7);
                // The letter picks the kind passed to GetRoomRates: L gives 1, R gives 2, and
                // anything else gives 3.
                const int kind = letter == QLatin1Char('L') ? 1 : letter == QLatin1Char('R') ? 2 : 3;
                const double rate = GetRoomRates(code, kind, QStringLiteral("200"));
                // Rate entries carry no stored value, and the text replaces the letter and code
                // with the formatted price.
                list.entries.push_back({names.left(names.size() - 10) + QStringLiteral(" - P") + money::Format(rate), {}});
            }
            break;
        }
        default:
            break;
        }
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
        // Any database error drops partial results, so the caller sees the same empty list as for
        // no matches.
        list.entries.clear();
    }
    if (list.entries.size() > kMaxRows)
        list.entries.resize(kMaxRows);
    // Sorting after the cap means the thirty rows kept are chosen by the query's ORDER BY, while
    // the display order comes from the collator.
    sortEntries(list.entries);
    if (!list.entries.empty())
        list.header = SuggestionHeader(int(list.entries.size()), k);
    return list;
}

QString NotFoundText(const QString& key)
{
    if (key.trimmed().isEmpty())
        return QStringLiteral("There's no record to display as of the moment.");
    return QLatin1Char('"') + CleanText(key) + QStringLiteral("\" not found.");
}

FoundRecord ExecSearch(int mode, const QString& key)
{
    FoundRecord f;
    f.mode = mode;
    // Rates have no single-record view, so the record comes back with found left false.
    if (mode == SearchRates)
        return f;
    const Globals& g = G();
    CashierGlobals& cg = CG();
    try {
        if (mode == SearchClients) {
            db::Connection c = db::Connection::open(g.MainDataDb, true);
            // Client keys are matched exactly on the trimmed account number, so only a full
            // account number finds a client.
            auto row = c.first(QStringLiteral("SELECT accno FROM patient WHERE accno = ?"), {key.trimmed()});
            if (row) {
                f.found = true;
                f.accno = row->text(QStringLiteral("accno"));
            }
            return f;
        }
        const bool receipt = mode == SearchReceipts;
        const QString no = DocumentNumber(receipt ? QStringLiteral("OR") : QStringLiteral("AR"), key);
        if (no.isEmpty())
            return f;
        db::Connection c = db::Connection::open(g.BookDb, true);
        if (receipt) {
            auto row = c.first(QStringLiteral("SELECT orno, payor, ordate, encoder FROM officialreceipt WHERE orno = ?"), {no});
            if (!row)
                return f;
            f.found = true;
            const QString orno = row->text(QStringLiteral("orno"));
            // The receipt's referral comes from its case note and is stored as both the code and
            // the name in the globals that ChangeReferral and PutHMOs compare against.
            const QString referral = GetCaseNote(orno, false);
            cg.ReferralCode = referral;
            cg.ReferralName = referral;
            f.referralCaption = referral.isEmpty() ? QStringLiteral("<Click to Edit Referral>")
                                                   : referral + QStringLiteral("  <Click to Edit>");
            f.title = QLatin1Char(' ') + PayorName(row->text(QStringLiteral("payor"))) + QStringLiteral("   - ") + orno;
            f.docNo = orno.right(7);
            f.docDate = row->text(QStringLiteral("ordate"));
            f.gridCaption = gridCaption(f.docDate, row->text(QStringLiteral("encoder")));
            f.kindTag = QStringLiteral("\r\n- CASH -");
            // Receipts have no explanation or case number, so values left over from a previously
            // shown invoice are cleared.
            cg.ShownDocExplanation.clear();
            cg.ShownDocCaseNo.clear();
        } else {
            auto row = c.first(QStringLiteral("SELECT arno, ardate, explanation, caseno, encoder FROM arvoucher WHERE arno = ?"),
                               {no});
            if (!row)
                return f;
            f.found = true;
            const QString arno = row->text(QStringLiteral("arno"));
            // GetChargeCompany also sets ReferralCode and ReferralName in the globals to the
            // invoice's company.
            f.referralCaption = GetChargeCompany(arno) + QStringLiteral("  <Click to Edit Charge>");
            f.explanation = row->text(QStringLiteral("explanation"));
            f.caseNo = row->text(QStringLiteral("caseno"));
            f.title = QLatin1Char(' ') + InvoiceClientName(f.explanation) + QStringLiteral("   - ") + arno;
            f.docNo = arno.right(7);
            f.docDate = row->text(QStringLiteral("ardate"));
            f.gridCaption = gridCaption(f.docDate, row->text(QStringLiteral("encoder")));
            f.kindTag = QStringLiteral("\r\n- CHARGE -");
            cg.ShownDocExplanation = f.explanation;
            cg.ShownDocCaseNo = f.caseNo;
        }
        // Reached only when a receipt or invoice was found, so a failed lookup leaves the
        // previously shown number and date in place.
        cg.ShownDocNo = f.docNo;
        cg.ShownDocDate = f.docDate;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.message;
        f.found = false;
    }
    return f;
}

}  // namespace tarn::cashier
