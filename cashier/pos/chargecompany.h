#pragma once
// The company a charge invoice is billed to, read from the books; the viewer shows it and the
// clinical charge slip prints it.

#include <QString>

namespace tarn::cashier {

// The company an invoice ("AR" + 7 digits) is billed to, or "UKNOWN COMPANY"; sets
// ReferralCode and ReferralName.
QString GetChargeCompany(const QString& reference);

}  // namespace tarn::cashier
