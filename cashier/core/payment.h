#pragma once
// What the payment panel decides from what the cashier typed and picked: tender and change,
// the account a check is debited to, the card and pick lists, the charge question.

#include "platform/money.h"
#include "platform/result.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tarn::cashier {

// The tendered amount against the net: the change (0 when short) and whether it covers the
// net; error is set when the text is not an amount (see ParseTypedAmount).
struct Tender {
    money::Cents tendered = 0;
    money::Cents change = 0;
    bool enough = false;
    QString error;
};
Tender TenderOf(const QString& text, money::Cents net);

// The check's date as typed, or the sale date when the text is not a date.
QDate CheckDateOf(const QString& text, const QDate& saleDate);
// "1102" for a check dated on or before the sale date, "1103" for a post-dated one, "1102"
// when the two cannot be compared.
QString CheckPaymentAccount(const QDate& saleDate, const QString& checkDateText);

// The card lists of the card panel (xCards); a failure naming the library when it cannot be
// read.
Result<QStringList> PutCardTypes();
Result<QStringList> PutCardNames(const QString& cardType);

// The pick lists of the payment panel: field 2 the requesting doctors and companies of the
// clients, field 3 the referrers and agents of the examinations. A failure when the file
// cannot be read (never "no data recorded yet").
Result<QStringList> PickListValues(int field);
// The requesting doctors and companies recorded on the clients (maindata), each once and in
// order, spelled as the first client recorded with it among those that differ in case only.
QString RequestingDoctorsSql();
QString PickListCaption(int field);
QString PickListEmptyMessage(int field);
// The first value that begins with the search text (any case); -1 when none; 0 for an empty
// text and a list with rows.
int PickListMatch(const QStringList& values, const QString& search);

// The question before a charge: to the client (chargeMode is the charge-to-client marker) or
// to the company chosen.
QString ChargeQuestion(const QString& chargeMode, const QString& clientName, const QString& companyName);

}  // namespace tarn::cashier
