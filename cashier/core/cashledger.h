#pragma once
// The cash on hand subsidiary ledger: every posted movement of the cashier's cash accounts in
// a range, opened by the forwarded cash on hand and petty cash fund, with the explanation of
// each document. Fills transacts, transacts2, fscodes, idcodes and headers of temp1 (report 20).

#include "cashier/core/reportrun.h"
#include "platform/result.h"

namespace tarn::cashier::reports {

// Builds the ledger of the range in one write of temp1: the chart's cash accounts 1101, 1102
// and 1103, the range's cash lines with the forwarded rows, the subsidiary ids those lines
// name, the documents' explanations and the header. recordsFound is clear when it has no row; message then
// holds "Cash On Hand has no entry on ..." for the screen to show. A cancel while the
// forwarded balances are summed leaves the tables as they are and sets cancelled.
Result<BuildOutcome> PutTransaction(const RunContext& ctx);

}  // namespace tarn::cashier::reports
