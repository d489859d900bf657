#pragma once
// The client editor's save as another workstation makes it, for the tests of what a client's
// save does to the documents that name him.

#include "support/testkit.h"

#include "cashier/core/clientsave.h"

namespace tarn::test {

// Saves the recorded client with only his phone changed, through the client editor's save: it
// rewrites the payor of every receipt and the particulars of every invoice of his from his names
// as recorded ("(M.)" becoming "M."). A client not read is a failure said in the outcome.
inline cashier::ClientSaveOutcome SaveClientPhone(const QString& accno, const QString& phone)
{
    const Result<std::optional<db::Row>> row = cashier::ReadClientRow(accno);
    if (!row.ok() || !row.value()) {
        cashier::ClientSaveOutcome none;
        none.message = row.ok() ? QStringLiteral("no client ") + accno : row.error();
        return none;
    }
    const db::Row& c = *row.value();
    cashier::ClientRecord r;
    r.lastname = c.text(QStringLiteral("lastname"));
    r.firstname = c.text(QStringLiteral("firstname"));
    r.middlename = c.text(QStringLiteral("middlename"));
    r.birthdate = QDate::fromString(c.text(QStringLiteral("birthdate")).left(10), Qt::ISODate);
    r.civilstatus = c.text(QStringLiteral("civilstatus"));
    r.sex = c.text(QStringLiteral("sex"));
    r.streetno = c.text(QStringLiteral("streetno"));
    r.barangay = c.text(QStringLiteral("barangay"));
    r.muncity = c.text(QStringLiteral("muncity"));
    r.province = c.text(QStringLiteral("province"));
    r.zipno = c.text(QStringLiteral("zipno"));
    r.cellno = phone;
    r.landline = c.text(QStringLiteral("landline"));
    r.opdindex = c.text(QStringLiteral("opdindex")).isEmpty() ? QStringLiteral("0000000") : c.text(QStringLiteral("opdindex"));
    r.accno = accno;
    r.accountType = accno.startsWith(QLatin1Char('H')) ? QStringLiteral("CLINIC CLIENT") : QStringLiteral("TEMPORARY ACCOUNT");
    return cashier::ClientSaver().UpdateOldPatient(accno, r.displayName(), r, QStringLiteral("BEN"), false, std::nullopt);
}

}  // namespace tarn::test
