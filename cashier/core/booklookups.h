#pragma once
// Lookups in the books that the main screen, the sale screen and the reports share: the
// company a charge invoice is billed to, an account's title with its subsidiary id, and the
// cash in the cashier's vault.

#include "framework/docno.h"
#include "framework/scratch.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QDate>
#include <QString>
#include <memory>

namespace tarn::cashier {

// The company an invoice (DocNo::stored()) is billed to, or "UKNOWN COMPANY" when the books
// name none; sets ReferralCode and ReferralName. Throws db::DbError when a file cannot be read
// (never "UKNOWN COMPANY" for a company that could not be looked up).
QString GetChargeCompany(const QString& reference);

// The same lookup for many invoices in a row (the reports): the books stay open and each
// invoice is looked up once. Throws db::DbError when a file cannot be read.
class ChargeCompanyLookup {
public:
    struct Company {
        QString code;
        QString name;  // "UKNOWN COMPANY" when none was found
    };
    ChargeCompanyLookup();
    // On a connection of the caller that has the books attached as book and the chart as acct
    // (a report that reads them already): it opens no file of its own, and its reads belong to
    // that connection's transaction. The connection must outlive the lookup.
    explicit ChargeCompanyLookup(const db::Connection& attached);
    ~ChargeCompanyLookup();
    ChargeCompanyLookup(const ChargeCompanyLookup&) = delete;
    ChargeCompanyLookup& operator=(const ChargeCompanyLookup&) = delete;
    Company find(const QString& reference);
    // The invoice an item-ledger line names by its seven digits; a line whose number is no
    // document number names no company.
    Company findInvoice(const QString& digits);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The whole-sale discount of a charge invoice as its books hold it, in cents, negative for a
// surcharge: its lines on the discount accounts, debit less credit. The charge posting books
// it there and into the receivable; of the item ledgers only the other-charge lines copy it
// (overdisc), so a charge of laboratory and radiology items alone has no line that holds it.
// Every reader of an invoice's whole-sale figure takes it from here.
//
// As an SQL expression for a read of the caller's: the books attached as bookAlias, the
// invoice's stored number given by the expression storedNoSql.
QString InvoiceWholeDiscountSql(const QString& bookAlias, const QString& storedNoSql);
// For one invoice, from the book file. Throws db::DbError when it cannot be read.
money::Cents InvoiceWholeDiscount(const QString& bookDb, const DocNo& invoice);

// "account title - id name", either alone, or empty. Throws db::DbError when the chart cannot
// be read.
QString GetAccountText(const QString& accountCode, const QString& idCode);

// Posted balance of the cash accounts 1101, 1102, 1103 and 1301 from the cut-off date
// (CutDates\Value, default January 1 of this year) up to the date. In the same write it
// refills the local cash ledger table (temp1 transacts) with the posted 1101, 1102 and 1103
// lines of that one date. Throws db::DbError when the book cannot be read or the local table
// not written.
money::Cents GetVaultCash(const QDate& upTo);
// Adds the posted lines of the cash accounts 1101, 1102 and 1103 of the days start..end to
// the local transacts, from the books attached as "book".
void CopyCashLines(ScratchTx& tx, const QDate& start, const QDate& end);
// The first day the cash balances count from (CutDates\Value; 1 January of this year).
QDate CutOffDate();
// "P#,###,##0.00" of GetVaultCash(today); a failure naming the book and why when it cannot
// be read.
Result<QString> ReadVaultCashText();
// The same text, "(cannot be read)" when the book cannot be read (never P0.00).
QString VaultCashText();

}  // namespace tarn::cashier
