/*
 * Helpers behind the sale's payment step: the tender and change from a typed amount, the account a
 * check goes to by its date against the sale's date, and the lists the payment and order forms
 * pick from (card types and names, requesting doctors, referrers). Every list read goes through
 * the local column helper, which gathers the first column of each row and turns a database error
 * into a logged failure rather than an exception. The functions keep no state between calls and
 * need no order.
 */
#include "payment.h"

#include "cashier/core/books.h"
#include "cashier/core/saleentry.h"
#include "cashier/core/saleerrors.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/readfailure.h"

namespace tarn::cashier {

namespace {

// Gives each row's first column as text, in the query's order; no rows gives an empty list, not a
// failure. A DbError is logged under what and returned as a Fail with its readable reason.
Result<QStringList> column(const QString& path, const QString& sql, const QVariantList& params, const char* what)
{
    QStringList out;
    try {
        db::Connection c = db::Connection::open(path, true);
        c.forEach(sql, params, [&](const db::Row& r) {
            out << r.at(0).toString();
            return true;
        });
    } catch (const db::DbError& e) {
        LogAbsorbed(what, e);
        return Fail(db::CannotReadText(e));
    }
    return out;
}

}  // namespace

// A parse error returns a Tender carrying only the error. A blank amount counts as 0. For example,
// a net of 45000 cents against a tender of 50000 is enough with change 5000, while 40000 is not
// enough and gives change 0.
Tender TenderOf(const QString& text, money::Cents net)
{
    Tender t;
    const TypedAmount a = ParseTypedAmount(text);
    if (!a.error.isEmpty()) {
        t.error = a.error;
        return t;
    }
    t.tendered = a.value.value_or(0);
    t.enough = t.tendered >= net;
    t.change = t.tendered > net ? t.tendered - net : 0;
    return t;
}

// A blank or unreadable check date falls back to the sale's date, so such a check is taken as
// dated, not post-dated.
QDate CheckDateOf(const QString& text, const QDate& saleDate)
{
    const QDate d = dates::ParseAny(text.trimmed());
    return d.isValid() ? d : saleDate;
}

QString CheckPaymentAccount(const QDate& saleDate, const QString& checkDateText)
{
    const QDate d = CheckDateOf(checkDateText, saleDate);
    if (!saleDate.isValid() || !d.isValid())
        return acct::CardOrDatedCheck;
    // Only a check date strictly after the sale's date goes to the post-dated account; the same
    // day or earlier counts as dated.
    return d > saleDate ? acct::PostDatedCheck : acct::CardOrDatedCheck;
}

Result<QStringList> PutCardTypes()
{
    return column(G().TarnFileDb, QStringLiteral("SELECT DISTINCT cardtype FROM xCards ORDER BY cardtype"), {}, "card types");
}

Result<QStringList> PutCardNames(const QString& cardType)
{
    return column(G().TarnFileDb, QStringLiteral("SELECT cardname FROM xCards WHERE cardtype = ? ORDER BY cardname"),
                  {cardType}, "card names");
}

// The non-empty landline values of every client, each once, in ascending order; the walk stops
// when no value lies above the last one found.
QString RequestingDoctorsSql()
{
    // A few names over every client: one seek in the names' index per name, as for the
    // referrers below.
    return QStringLiteral("WITH RECURSIVE names(v) AS (SELECT min(landline) FROM Patient WHERE landline <> '' "
                          "UNION ALL SELECT (SELECT min(landline) FROM Patient WHERE landline <> '' AND landline > "
                          "names.v) FROM names WHERE names.v IS NOT NULL) SELECT v FROM names WHERE v IS NOT NULL");
}

// Field 2 lists the requesting doctors from the main data; any other field lists the referrers
// from the laboratory results.
Result<QStringList> PickListValues(int field)
{
    if (field == 2)
        return column(G().MainDataDb, RequestingDoctorsSql(), {}, "requesting doctors");
    // A few names over a great many examinations: each name is one seek in the names' index
    // to the next one above it, in the order and with the spelling a distinct over every
    // examination gives (the first recorded of the names that differ in case only).
    return column(G().LabResDb,
                  QStringLiteral("WITH RECURSIVE names(v) AS (SELECT min(diagnosis) FROM xRecords WHERE diagnosis <> '' "
                                 "UNION ALL SELECT (SELECT min(diagnosis) FROM xRecords WHERE diagnosis <> '' AND diagnosis > "
                                 "names.v) FROM names WHERE names.v IS NOT NULL) SELECT v FROM names WHERE v IS NOT NULL"),
                  {}, "referrers");
}

QString PickListCaption(int field)
{
    return field == 2 ? QStringLiteral(" List of Requesting Doctors/Companies") : QStringLiteral(" List of Referrers/Agents");
}

QString PickListEmptyMessage(int field)
{
    return field == 2 ? QStringLiteral("There's no data recorded yet for Requesting Doctors/Companies.")
                      : QStringLiteral("There's no data recorded yet for Referrers/Agents.");
}

// An empty list gives -1 and an empty search gives the first row. Otherwise the result is the
// first value, in list order, whose name starts with the search, or -1 when none does.
int PickListMatch(const QStringList& values, const QString& search)
{
    if (values.isEmpty())
        return -1;
    if (search.isEmpty())
        return 0;
    for (int i = 0; i < values.size(); ++i)
        if (tarn::search::NameFits(values[i], search, tarn::search::Fit::StartsWith))
            return i;
    return -1;
}

// Only kChargeToClient names the client; any other mode names the company.
QString ChargeQuestion(const QString& chargeMode, const QString& clientName, const QString& companyName)
{
    const bool toClient = chargeMode == kChargeToClient;
    return QStringLiteral("Do you want to Charge this Order to:") + kCrLf + kCrLf +
           (toClient ? QStringLiteral("<CLIENT>") : QStringLiteral("<COMPANY/INSURANCE>")) + kCrLf + kCrLf +
           (toClient ? clientName : companyName) + QStringLiteral("?");
}

}  // namespace tarn::cashier
