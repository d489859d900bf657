#pragma once
// The sales census by referral, company and HMO: every posted, not cancelled sale line of a
// range once, sorted into seven departments, with the client, the referrer (or agent, or
// charge company), the gross price, the discount and the net. Fills census of rep.mdb
// (reports 22, 24, 26, 27, 30, 31).

#include "cashier/core/reportrun.h"
#include "platform/result.h"

#include <QStringList>

namespace tarn::cashier::reports {

// The seven departments in the order they are written.
struct Department {
    QString name;        // "X-Ray" … "Laboratory"
    QStringList units;   // radiology units it takes (upper case); empty for the last two
};
const std::vector<Department>& Departments();

// Cash census. emptyFirst empties census first; without it the rows are added to the charge
// rows already there and every row is then marked "CASH AND CHARGE" (also after a cancel).
Result<BuildOutcome> PutCensus(const RunContext& ctx, bool emptyFirst);
// Charge census; always empties census first. companyAsReferrer puts the charge company in
// place of every referrer; without it only an empty referrer is replaced.
Result<BuildOutcome> PutCensusCharge(const RunContext& ctx, bool companyAsReferrer);

// Charge and cash census in one write: the same rows as PutCensusCharge(ctx, false) followed
// by PutCensus(ctx, false), the charge files read once for both.
Result<BuildOutcome> PutCensusBoth(const RunContext& ctx);

// The client of a charge invoice's explanation: the name between "CLINICAL CHARGES of " and
// the client number; any other explanation whole.
QString CensusChargeClient(const QString& explanation);

}  // namespace tarn::cashier::reports
