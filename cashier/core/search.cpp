#include "search.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/session.h"
#include "cashier/core/viewer.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/searchkey.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/money.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tarn::cashier {

namespace {

constexpr int kMaxRows = 30;

bool allDigits(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

bool isNumberText(const QString& s, double* value)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-+]?(\d+\.?\d*|\.\d+)\s*$)"));
    if (!re.match(s).hasMatch())
        return false;
    if (value)
        *value = s.trimmed().toDouble();
    return true;
}

QString fullDisplayName(const QString& last, const QString& first, const QString& middle)
{
    return last + QStringLiteral(", ") + first + QStringLiteral(" (") + middle + QStringLiteral(")");
}

void sortEntries(std::vector<Suggestion>& v)
{
    QCollator col(QLocale::c());
    col.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(v.begin(), v.end(),
                     [&](const Suggestion& a, const Suggestion& b) { return col.compare(a.text, b.text) < 0; });
}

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
    if (encoder.size() > 7 && allDigits(encoder.right(7)))
        return encoder.left(encoder.size() - 10);
    return encoder;
}

QString gridCaption(const QString& stored, const QString& encoder)
{
    const QDateTime dt = dates::ParseAnyDateTime(stored);
    return QStringLiteral("Date: ") + dates::LongDate(dt.date()) + QLatin1Char(' ') + dates::Time12(dt.time()) +
           QStringLiteral("     (Encoded by: ") + encoderShown(encoder) + QStringLiteral(")");
}

// How many matches make a condition "common": below it, every match is read from the
// condition's own index and sorted; from it on, the name order is walked until 30 match,
// which then takes at most a few thousand steps. The name order's index holds every searched
// column, so the walk tests each client without reading his row.
constexpr int kCommon = 2000;
// A text with a letter outside ASCII that fewer documents hold is read document by document;
// one that more hold is first walked over the first kShortWalk keys that hold such a letter.
constexpr int kFewNonAscii = 100;
constexpr int kShortWalk = 500;

struct Condition {
    QString index;  // the index that serves it
    QString where;  // on the folded key columns
    QVariantList params;
    bool walked = false;  // its index is already in the wanted order
    // The same, tested on each row of the name order as it is walked: its columns can serve
    // no index, so the planner never reads every match of an index to sort them instead.
    QString tested;
};

struct ClientHit {
    qint64 id = 0;
    QString last, first, middle;  // the keys, for the name order
};

bool nameOrder(const ClientHit& a, const ClientHit& b)
{
    if (a.last != b.last)
        return a.last < b.last;
    if (a.first != b.first)
        return a.first < b.first;
    if (a.middle != b.middle)
        return a.middle < b.middle;
    return a.id < b.id;
}

Condition range(const QString& index, const QString& column, const QString& key)
{
    const QString end = search::PrefixEnd(key);
    if (end.isEmpty())
        return {index, column + QStringLiteral(" >= ?"), {key}, false, QStringLiteral("+") + column + QStringLiteral(" >= ?")};
    return {index,
            QStringLiteral("%1 >= ? AND %1 < ?").arg(column),
            {key, end},
            false,
            QStringLiteral("+%1 >= ? AND +%1 < ?").arg(column)};
}

Condition equal(const QString& index, const QString& column, const QString& key)
{
    return {index, column + QStringLiteral(" = ?"), {key}, false, QStringLiteral("+") + column + QStringLiteral(" = ?")};
}

// The client conditions of one typed key, each with the index that answers it.
std::vector<Condition> clientConditions(const QString& k)
{
    QDate d;
    switch (ClassifyKey(k, &d)) {
    case KeyKind::Date:
        return {equal(QStringLiteral("Patient_birthkey"), QStringLiteral("birthdate"), dates::Iso(d))};
    case KeyKind::Number:
        // "Ends with" is "starts with" on the reversed account number.
        return {range(QStringLiteral("Patient_accrev"), QStringLiteral("accrev"), search::Reversed(k))};
    case KeyKind::Text:
        break;
    }
    const QString key = search::FoldKey(k);
    std::vector<Condition> out;
    const int comma = int(key.indexOf(QLatin1Char(',')));
    if (comma < 0) {
        // Without a comma the two display names start with the text exactly when the last
        // name does.
        out.push_back(range(QStringLiteral("Patient_nameorder"), QStringLiteral("lastkey"), key));
    } else {
        // A display name that starts with the text has a last name that starts with the
        // text before its first comma: that part ranges over the name index.
        Condition c = range(QStringLiteral("Patient_nameorder"), QStringLiteral("lastkey"), key.left(comma));
        const qint64 n = key.toUcs4().size();
        c.where += QStringLiteral(
            " AND (substr(lastkey || ', ' || firstkey || ' (' || midkey || ')', 1, ?) = ? "
            "OR substr(lastkey || ', ' || firstkey || ' ' || midkey, 1, ?) = ? OR substr(lastkey, 1, ?) = ?)");
        c.params << n << key << n << key << n << key;
        out.push_back(c);
    }
    out.back().walked = true;
    out.push_back(range(QStringLiteral("Patient_firstkey"), QStringLiteral("firstkey"), key));
    out.push_back(range(QStringLiteral("Patient_midkey"), QStringLiteral("midkey"), key));
    out.push_back(equal(QStringLiteral("Patient_sexkey"), QStringLiteral("sexkey"), key));
    out.push_back(equal(QStringLiteral("Patient_civilkey"), QStringLiteral("civilkey"), key));
    out.push_back(range(QStringLiteral("Patient_citykey"), QStringLiteral("citykey"), key));
    out.push_back(range(QStringLiteral("Patient_provkey"), QStringLiteral("provkey"), key));
    out.push_back(equal(QStringLiteral("Patient_brgykey"), QStringLiteral("brgykey"), key));
    out.push_back(equal(QStringLiteral("Patient_streetkey"), QStringLiteral("streetkey"), key));
    return out;
}

// The statements of a keystroke are read by position on the connection's own handle: a
// keystroke runs a dozen short ones, and the general interface's record of named values per
// row cost a third again of their reading.
void firstThirty(db::Connection& c, const QString& index, const QString& where, const QVariantList& params,
                 std::vector<ClientHit>& hits)
{
    db::Statement st(c, QStringLiteral("SELECT rowid, lastkey, firstkey, midkey FROM Patient INDEXED BY ") + index +
                            QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY lastkey, firstkey, midkey LIMIT 30"));
    st.bindAll(params);
    while (st.next())
        hits.push_back({st.integer(0), st.text(1), st.text(2), st.text(3)});
}

struct ClientFound {
    QString name;   // as the list shows it
    QString accno;
};

// The first 30 clients in name order that meet any of the conditions: one top 30 per
// condition, their union sorted and cut again.
std::vector<ClientFound> clientRows(db::Connection& c, const std::vector<Condition>& conds)
{
    std::vector<ClientHit> hits;
    QStringList common;
    QVariantList commonParams;
    for (const Condition& cond : conds) {
        if (!cond.walked) {
            db::Statement count(c, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Patient INDEXED BY ") + cond.index +
                                       QStringLiteral(" WHERE ") + cond.where + QStringLiteral(" LIMIT %1)").arg(kCommon));
            count.bindAll(cond.params);
            const qint64 n = count.next() ? count.integer(0) : 0;
            count.reset();
            if (n == 0)
                continue;
            if (n >= kCommon) {
                common << QStringLiteral("(") + cond.tested + QStringLiteral(")");
                commonParams << cond.params;
                continue;
            }
        }
        firstThirty(c, cond.index, cond.where, cond.params, hits);
    }
    if (!common.isEmpty())
        firstThirty(c, QStringLiteral("Patient_nameorder"), common.join(QStringLiteral(" OR ")), commonParams, hits);
    std::sort(hits.begin(), hits.end(), nameOrder);
    hits.erase(std::unique(hits.begin(), hits.end(), [](const ClientHit& a, const ClientHit& b) { return a.id == b.id; }),
               hits.end());
    if (hits.size() > size_t(kMaxRows))
        hits.resize(kMaxRows);
    if (hits.empty())
        return {};
    QStringList marks;
    QVariantList ids;
    for (const ClientHit& h : hits) {
        marks << QStringLiteral("?");
        ids << h.id;
    }
    db::Statement st(c, QStringLiteral("SELECT rowid, accno, lastname, firstname, middlename FROM Patient WHERE rowid IN (") +
                            marks.join(QLatin1Char(',')) + QLatin1Char(')'));
    st.bindAll(ids);
    std::vector<std::pair<qint64, ClientFound>> rows;
    while (st.next())
        rows.push_back({st.integer(0), {fullDisplayName(st.text(2), st.text(3), st.text(4)), st.text(1)}});
    std::vector<ClientFound> ordered;
    for (const ClientHit& h : hits)
        for (const auto& [id, found] : rows)
            if (id == h.id)
                ordered.push_back(found);
    return ordered;
}

struct DocumentKind {
    QString table, number, date, key;
    DocKind kind;
    QString who;
};

const DocumentKind& documentKind(bool receipts)
{
    static const DocumentKind r{QStringLiteral("officialreceipt"), QStringLiteral("orno"), QStringLiteral("ordate"),
                                QStringLiteral("payorkey"), DocKind::Receipt, QStringLiteral("payor")};
    static const DocumentKind a{QStringLiteral("arvoucher"), QStringLiteral("arno"), QStringLiteral("ardate"),
                                QStringLiteral("explkey"), DocKind::Invoice, QStringLiteral("explanation")};
    return receipts ? r : a;
}

// Up to 30 documents of one typed key: by date, by number, or by a text their payor or
// explanation contains (folded), in the order of that text.
std::vector<db::Row> documentRows(db::Connection& c, const DocumentKind& kind, const QString& k)
{
    const QString select = QStringLiteral("SELECT %1 AS no, %2 AS dt, %3 AS who FROM %4 ")
                               .arg(kind.number, kind.date, kind.who, kind.table);
    QDate d;
    switch (ClassifyKey(k, &d)) {
    case KeyKind::Date:
        return c.rows(select + QStringLiteral("WHERE %1 >= ? AND %1 < ? ORDER BY %1 DESC, %2 LIMIT 30").arg(kind.date, kind.number),
                      {dates::Iso(d), dates::Iso(d.addDays(1))});
    case KeyKind::Number: {
        const std::optional<DocNo> no = DocumentNumber(kind.kind, k);
        if (!no)
            return {};
        return c.rows(select + QStringLiteral("WHERE %1 = ? LIMIT 30").arg(kind.number), {no->stored()});
    }
    case KeyKind::Text:
        break;
    }
    const QString key = search::FoldKey(k);
    const QString order = QStringLiteral(" ORDER BY %1, %2 LIMIT 30").arg(kind.key, kind.number);
    const QString contains = QStringLiteral("instr(%1, ?) > 0").arg(kind.key);
    const bool nonAscii = std::any_of(key.begin(), key.end(), [](QChar ch) { return ch.unicode() > 0x7F; });
    if (nonAscii) {
        // A text with a letter outside ASCII can only be in keys that hold one. A few such
        // documents are read one by one: the keys that start with the text from the key's own
        // index, the ones that hold it further in from the trigram index (three letters or
        // more, "not at the start") or the index of letter pairs (one or two letters).
        QString others, match;
        if (key.toUcs4().size() >= 3) {
            others = kind.table + QStringLiteral("_text");
            match = search::Phrase(key) + QStringLiteral(" NOT ^") + search::Phrase(key);
        } else if (search::PairKey(key)) {
            others = kind.table + QStringLiteral("_grams");
            match = search::Phrase(key);
        }
        if (!others.isEmpty()) {
            const qint64 n = c.value(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %1 MATCH ? LIMIT %2)")
                                         .arg(others)
                                         .arg(kFewNonAscii),
                                     {match})
                                 .toLongLong();
            if (n < kFewNonAscii) {
                const QString end = search::PrefixEnd(key);
                QVariantList params{key};
                if (!end.isEmpty())
                    params << end;
                params << match << key;
                const QString starts =
                    QStringLiteral("SELECT rowid FROM (SELECT rowid FROM %1 INDEXED BY %1_%2 WHERE %2 >= ?%3 ORDER BY %2, %4 "
                                   "LIMIT 30)")
                        .arg(kind.table, kind.key, end.isEmpty() ? QString() : QStringLiteral(" AND %1 < ?").arg(kind.key),
                             kind.number);
                return c.rows(select + QStringLiteral("WHERE rowid IN (") + starts +
                                  QStringLiteral(" UNION SELECT rowid FROM %1 WHERE %1 MATCH ?) AND ").arg(others) + contains +
                                  order,
                              params);
            }
        }
        // Those keys have an index of their own in the same order. Where the text is common
        // among them its first 30 come within its first few hundred keys: a short walk, cut
        // there (a blob sorts after every text, the bound of an index shorter than the cut).
        const QString hasNonAscii = QStringLiteral("length(CAST(%1 AS BLOB)) > length(%1)").arg(kind.key);
        std::vector<db::Row> walked = c.rows(
            select + QStringLiteral("INDEXED BY %1_%2_nonascii WHERE %3 AND %2 <= ifnull((SELECT %2 FROM %1 INDEXED BY "
                                    "%1_%2_nonascii WHERE %3 ORDER BY %2, %4 LIMIT 1 OFFSET %5), x'') AND ")
                         .arg(kind.table, kind.key, hasNonAscii, kind.number)
                         .arg(kShortWalk - 1) +
                contains + order,
            {key});
        if (walked.size() == size_t(kMaxRows))
            return walked;
    }
    // The names that hold the text, in their order, and the documents of each from the key's
    // own index in the same order: a few dozen steps however many documents hold it.
    const QString match = search::NameMatch(key);
    return c.rows(select + QStringLiteral("INDEXED BY %1_%2 WHERE %2 IN (").arg(kind.table, kind.key) +
                      search::NamesHolding(kind.table) + QLatin1Char(')') + order,
                  {match, key, match, key});
}

}  // namespace

QStringList SearchModeEntries(bool loggedIn, const QString& currentUser)
{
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
    if (auto s = dates::ParseShortDate(t))
        d = *s;
    else if (t.size() >= 8 && (t.contains(QLatin1Char('-')) || t.contains(QLatin1Char(','))))
        d = dates::ParseAny(t);
    if (d.isValid()) {
        if (date)
            *date = d;
        return KeyKind::Date;
    }
    if (isNumberText(t, number))
        return KeyKind::Number;
    return KeyKind::Text;
}

QString SuggestionHeader(int count, const QString& text)
{
    const QString quoted = QLatin1Char('"') + text.trimmed().toUpper().left(20) + QLatin1Char('"');
    if (count == 1)
        return QStringLiteral("       Displaying the only possible match of ") + quoted + QStringLiteral("...");
    return QStringLiteral("       Displaying Top ") + QString::number(count) + QStringLiteral(" possible matches of ") +
           quoted + QStringLiteral("...");
}

QString PayorName(const QString& payor)
{
    bool numeric = false;
    payor.right(6).trimmed().toDouble(&numeric);
    if (numeric && payor.size() >= 10)
        return payor.left(payor.size() - 10);
    return payor;
}

QString InvoiceClientName(const QString& explanation)
{
    const int len = int(explanation.size());
    if (explanation.left(20) == QLatin1String("LABORATORY CHARGES o"))
        return mid(explanation, 23, len - 32);
    return mid(explanation, 21, len - 30).trimmed();
}

std::optional<DocNo> DocumentNumber(DocKind kind, const QString& text)
{
    double v = 0;
    if (!isNumberText(text, &v))
        return std::nullopt;
    if (v < 0 || v > DocNo::kLargest || v != std::floor(v))
        return std::nullopt;
    return DocNo(kind, qint64(v));
}

SuggestionList LoadSearch(int mode, const QString& text)
{
    SuggestionList list;
    const QString k = text.trimmed();
    if (k.isEmpty())
        return list;
    const Globals& g = G();
    try {
        switch (mode) {
        case SearchClients: {
            db::Connection c = db::Connection::open(g.MainDataDb, true, kTypingWaitMs);
            for (const ClientFound& f : clientRows(c, clientConditions(k)))
                list.entries.push_back({f.name, f.accno});
            break;
        }
        case SearchReceipts:
        case SearchInvoices: {
            const bool receipts = mode == SearchReceipts;
            db::Connection c = db::Connection::open(g.BookDb, true, kTypingWaitMs);
            for (const db::Row& r : documentRows(c, documentKind(receipts), k)) {
                const QString no = r.text(QStringLiteral("no"));
                // A number that is no document number is offered as it is stored.
                const Result<DocNo> doc = DocNo::FromStored(no);
                const QString who = receipts ? PayorName(r.text(QStringLiteral("who")))
                                             : InvoiceClientName(r.text(QStringLiteral("who")));
                list.entries.push_back({who + QStringLiteral(" (") + shortDateOf(r.text(QStringLiteral("dt"))) +
                                            QStringLiteral(") - ") + no,
                                        doc ? doc->digits() : no});
            }
            break;
        }
        case SearchRates: {
            // One query: each item with its cash rate (room "200"), 0 where it has none.
            const QString key = search::FoldKey(k);
            db::Connection c = db::Connection::open(g.TarnFileDb, true, kTypingWaitMs);
            const QString part = QStringLiteral(
                "SELECT x.description || ' - %1' || x.code AS names, (SELECT r.rates FROM %3 r WHERE r.code = x.code AND "
                "r.roomcode = '200' LIMIT 1) AS rate FROM %2 x WHERE instr(x.desckey, ?) > 0 AND x.active <> 0 AND "
                "x.fscode <> ''");
            const QString sql = part.arg(QStringLiteral("L"), QStringLiteral("xLabCode"), QStringLiteral("xLabRate")) +
                                QStringLiteral(" UNION ") +
                                part.arg(QStringLiteral("R"), QStringLiteral("xRadioCode"), QStringLiteral("xRadioRate")) +
                                QStringLiteral(" UNION ") +
                                part.arg(QStringLiteral("O"), QStringLiteral("xOtherCode"), QStringLiteral("xOtherRate")) +
                                QStringLiteral(" ORDER BY names LIMIT 30");
            for (const db::Row& r : c.rows(sql, {key, key, key})) {
                const QString names = r.text(QStringLiteral("names"));
                if (names.size() < 10)
                    continue;
                list.entries.push_back({names.left(names.size() - 10) + QStringLiteral(" - P") +
                                            money::Format(r[QStringLiteral("rate")].toDouble()),
                                        {}});
            }
            break;
        }
        default:
            break;
        }
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        list.entries.clear();
        if (e.busy())
            list.busy = true;
        else
            list.problem = db::CannotReadText(e);
    }
    if (list.entries.size() > kMaxRows)
        list.entries.resize(kMaxRows);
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
    if (mode == SearchRates)
        return f;
    const Globals& g = G();
    CashierGlobals& cg = CG();
    try {
        if (mode == SearchClients) {
            db::Connection c = db::Connection::open(g.MainDataDb, true);
            auto row = c.first(QStringLiteral("SELECT accno FROM patient WHERE accno = ?"), {key.trimmed()});
            if (row) {
                f.found = true;
                f.accno = row->text(QStringLiteral("accno"));
            }
            return f;
        }
        const bool receipt = mode == SearchReceipts;
        const std::optional<DocNo> doc = DocumentNumber(receipt ? DocKind::Receipt : DocKind::Invoice, key);
        if (!doc)
            return f;
        const QString no = doc->stored();
        db::Connection c = db::Connection::open(g.BookDb, true);
        if (receipt) {
            auto row = c.first(QStringLiteral("SELECT orno, payor, ordate, encoder FROM officialreceipt WHERE orno = ?"), {no});
            if (!row)
                return f;
            f.found = true;
            const QString orno = row->text(QStringLiteral("orno"));
            const QString referral = GetCaseNote(orno, false);
            cg.ReferralCode = referral;
            cg.ReferralName = referral;
            f.referralCaption = referral.isEmpty() ? QStringLiteral("<Click to Edit Referral>")
                                                   : referral + QStringLiteral("  <Click to Edit>");
            f.title = QLatin1Char(' ') + PayorName(row->text(QStringLiteral("payor"))) + QStringLiteral("   - ") + orno;
            f.docNo = doc->digits();
            f.docDate = row->text(QStringLiteral("ordate"));
            f.gridCaption = gridCaption(f.docDate, row->text(QStringLiteral("encoder")));
            f.kindTag = QStringLiteral("\r\n- CASH -");
            cg.ShownDocExplanation.clear();
            cg.ShownDocCaseNo.clear();
        } else {
            auto row = c.first(QStringLiteral("SELECT arno, ardate, explanation, caseno, encoder FROM arvoucher WHERE arno = ?"),
                               {no});
            if (!row)
                return f;
            f.found = true;
            const QString arno = row->text(QStringLiteral("arno"));
            f.referralCaption = GetChargeCompany(arno) + QStringLiteral("  <Click to Edit Charge>");
            f.explanation = row->text(QStringLiteral("explanation"));
            f.caseNo = row->text(QStringLiteral("caseno"));
            f.title = QLatin1Char(' ') + InvoiceClientName(f.explanation) + QStringLiteral("   - ") + arno;
            f.docNo = doc->digits();
            f.docDate = row->text(QStringLiteral("ardate"));
            f.gridCaption = gridCaption(f.docDate, row->text(QStringLiteral("encoder")));
            f.kindTag = QStringLiteral("\r\n- CHARGE -");
            cg.ShownDocExplanation = f.explanation;
            cg.ShownDocCaseNo = f.caseNo;
        }
        cg.ShownDocNo = f.docNo;
        cg.ShownDocDate = f.docDate;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << Q_FUNC_INFO << e.what();
        f = FoundRecord();
        f.mode = mode;
        f.problem = db::CannotReadText(e);
    }
    return f;
}

}  // namespace tarn::cashier
