#pragma once
// Which builder, report number, formula and window title each button of the reports screen
// runs (its row in ReportButtons, reporttable.h). The screen asks its questions first and passes the answers in; this runs the builder
// and says what to print (or why nothing is printed).

#include "cashier/core/reporttable.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tarn::cashier::reports {

// Runs the builder of the request and says what to print. A failure is a file that could not
// be read or written.
Result<ReportPlan> BuildReport(const ReportRequest& request);

// The captions of the buttons 0 to 11 ("" for the hidden ones); button 5 carries the vault cash.
QString ButtonCaption(ReportButton button, const QString& vaultCash = {});
// The encoders of the books' receipts and invoices, for the encoder filter.
Result<QStringList> EncoderNames();
// "There's no record found using the given Date Range."
QString NoRecordMessage();

}  // namespace tarn::cashier::reports
