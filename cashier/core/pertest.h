#pragma once
// Sales and count per test: how many units of each test, procedure and other service were
// sold in a range, and for how much, by cash, by charge or both. Fills transacts3 and headers
// of temp1 (report 23).

#include "cashier/core/reportrun.h"
#include "platform/result.h"

namespace tarn::cashier::reports {

enum class SaleKind { Cash = 1, Charge = 2, Both = 3 };

Result<BuildOutcome> PutSpecialReport(const RunContext& ctx, SaleKind mode);

// The formula value and window title words of the report by kind.
QString PerTestTitle(SaleKind mode);

}  // namespace tarn::cashier::reports
