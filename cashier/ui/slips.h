#pragma once
// A document's slip: its print data filled, the slip window title set and report 1 run. The
// record panel's reprint and the sale screen after a posting print through these. The fill reads
// the books with the screen alive (ui::WhileSaving): a file another workstation holds is waited
// for with a notice over `screen`, and one held past the wait is said in the system's words. A
// fill that fails is shown and nothing is printed (a stale slip of another document never comes
// out).

#include "cashier/core/printdata.h"
#include "platform/report/report.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace tarn::cashier {

// number: the seven digits. destination 0 preview, 1 printer; copies > 1 prints again from
// the same data.
report::Outcome PrintReceiptSlip(QWidget* screen, const QString& number, int destination, bool hideRates, int copies = 1);

// A charge invoice by its explanation: "LABORATORY CHARGES of " and "RADIOLOGY CHARGES of "
// invoices are filed under their case number; any other is a clinical charge of the screen's
// copy.
report::Outcome PrintChargeSlip(QWidget* screen, const QString& number, const QString& explanation, const QString& caseNo,
                                int destination, bool hideRates, ChargeSlipCopy copy, const QDate& saleDate = {}, int copies = 1);

// The slip that `fill` prepares (it runs off the screen's thread, or in the wait of the caller's
// when one is under way).
report::Outcome PrintFilledSlip(QWidget* screen, const std::function<PrintFill()>& fill, int destination, bool hideRates,
                                int copies = 1);

}  // namespace tarn::cashier
