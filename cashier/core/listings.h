#pragma once
// The item-line listings: recorded charge sales by control number or by company, official
// receipts, total sales, and the cancelled or unposted lines only. One row of reqrep (temp6,
// reports 16 and 160) per item-ledger line, with the document, the client, a text of quantity
// or price and discount, the amount and who encoded it.

#include "cashier/core/reportrun.h"
#include "platform/money.h"
#include "platform/result.h"

namespace tarn::cashier::reports {

enum class ListingMode {
    ChargeByControlNo = 1,
    ChargeByCompany = 2,
    Receipts = 5,
};

// Charge sales by control number or by company, or the official receipts' lines. Lists
// cancelled and unposted lines with amount and quantity 0. ctx.encoder keeps only documents
// of that encoder (the whole name, letter case ignored).
Result<BuildOutcome> PutMorvastRep(const RunContext& ctx, ListingMode mode);
// Every charge and receipt line; with cancelledOnly only the cancelled and unposted lines,
// listed with their amount and quantity.
Result<BuildOutcome> PutMorvastRepAll(const RunContext& ctx, bool cancelledOnly);

// The texts of one row, for the builders and their tests.
struct LineFigures {
    double qty = 0;
    money::Cents price = 0;
    money::Cents discount = 0;  // the line's own discount (negative: an added fee)
    money::Cents amount = 0;    // the line's net (price x qty less its discount)
    money::Cents overall = 0;  // the line's share of the document's whole-sale discount
    QString description;
};
// "2 x P1,250.00 less discount P100.00  -  CBC"
QString QuantityText(const LineFigures& f);
// "P500.00 less discount P70.00  -  CBC", "P500.00 add stat fee 100.00  -  CBC"
QString PriceText(const LineFigures& f);
// The line's net less its share of the document's whole-sale discount. The shares of a
// document add up to its whole-sale discount, so its lines add up to what it was paid (a
// receipt) or charged (an invoice's receivable).
money::Cents AdjustedAmount(const LineFigures& f);
// The client of a charge invoice's explanation as the listings print it.
QString ListingChargeClient(const QString& explanation);

}  // namespace tarn::cashier::reports
