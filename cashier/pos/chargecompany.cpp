/*
 * Finds the company a charge invoice is billed to in two reads: the invoice's ledger line gives an
 * id code, and the account database's idcodes table turns that code into a name. The shared
 * ReferralCode and ReferralName are cleared first and set only when both reads succeed, so on any
 * failure callers find them empty.
 */
#include "cashier/pos/chargecompany.h"

#include "cashier/cashierglobals.h"
#include "framework/globals.h"
#include "platform/db.h"
#include "platform/log.h"

namespace tarn::cashier {

QString GetChargeCompany(const QString& reference)
{
    CashierGlobals& cg = CG();
    cg.ReferralCode.clear();
    cg.ReferralName.clear();
    const QString unknown = QStringLiteral("UKNOWN COMPANY");
    try {
        QString idcode;
        {
            db::Connection c = db::Connection::open(G().BookDb, true);
            auto row = c.first(QStringLiteral("SELECT idcode FROM ledger WHERE refno = ? AND fscode = ? ORDER BY rowid LIMIT 1"),
                               {reference, cg.ReceivableAccount});
            // With no line on the receivable account, the invoice's first debit line that carries
            // an id code is used instead.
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
    } catch (const db::DbError& e) {
        qCWarning(lcPos) << "charge company of" << reference << "not read:" << e.message;
        return unknown;
    }
}

}  // namespace tarn::cashier
