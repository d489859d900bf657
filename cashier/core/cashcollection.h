#pragma once
// The daily or periodic cash collection report: what the cashier collected on official
// receipts in a range, the receipt numbers it covers, the income accounts it was earned on
// less the discounts, and its split into cash, card and checks. Fills dcpr and dcprtemp of
// temp3 (report 2).

#include "cashier/core/reportrun.h"
#include "platform/result.h"

#include <QString>

namespace tarn::cashier::reports {

// Builds the report of the range; ctx.encoder keeps only the receipts of that encoder (the
// whole name, letter case ignored). recordsFound is clear when no receipt with a payment line
// was met; the screen then warns. Fails when a file cannot be read or written.
Result<BuildOutcome> PutDCPR(const RunContext& ctx);

// The formula value of the report: "Date: " + the day, or "Date Range: " + the range.
QString DcprFormulaValue(const QDate& start, const QDate& end);

// The account title of a code in the chart of accounts; empty when the code is not there.
QString GetAccountTitles2(const QString& code);

}  // namespace tarn::cashier::reports
