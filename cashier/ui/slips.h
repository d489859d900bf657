#pragma once
// A document's slip: its print data filled, the slip window title set and report 1 run. The
// record panel's reprint, the sale screen after a posting and the receipt administration all
// print through these. A fill that fails is shown and nothing is printed (a stale slip of
// another document never comes out).

#include "cashier/core/printdata.h"
#include "platform/report/report.h"

#include <QDate>
#include <QString>

namespace tarn::cashier {

// number: the seven digits. destination 0 preview, 1 printer; copies > 1 prints again from
// the same data.
report::Outcome PrintReceiptSlip(const QString& number, int destination, bool hideRates, int copies = 1);

// A charge invoice by its explanation: "LABORATORY CHARGES of " and "RADIOLOGY CHARGES of "
// invoices are filed under their case number; any other is a clinical charge of the screen's
// copy.
report::Outcome PrintChargeSlip(const QString& number, const QString& explanation, const QString& caseNo, int destination,
                                bool hideRates, ChargeSlipCopy copy, const QDate& saleDate = {}, int copies = 1);

}  // namespace tarn::cashier
