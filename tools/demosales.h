#pragma once
// The demo's sales: a few cash sales posted through the cashier's own posting engine, so that
// the receipts, the journal, the item ledgers and the examination records agree as they do
// after a real day at the front desk. The result program then finds them in both copies of
// the branch data.

#include <QString>

namespace tarn::setup {

// Posts the demo sales on a server that has the demo data, copies the library and the result
// databases into the online copy (DataServ/BRANCH), and posts one sale more that only the
// local copy holds (the result program then offers to look there).
void AddDemoSales(const QString& serverDir);

}  // namespace tarn::setup
