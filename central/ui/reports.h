#pragma once
// The control module's reports as its screens run them: a report of the table (procedures.h:
// CentralReport) to the preview or the printer, its failure said in a warning box.

#include "platform/report/report.h"

#include <QString>

namespace tarn::central {

// The report control's title, set by the caller before RunReport.
QString& ReportWindowTitle();
// Runs a report of the table through the report layer to the preview (destination 0) or the
// printer (1) with the formula ("aAqor='…'" or empty). A template not yet installed gives the
// layer's own "missing template" error. A failure is shown in a warning box, its text ending
// in a full stop, and so is the notice of a print held in a paused queue; the outcome is
// returned as well.
report::Outcome RunReport(int number, int destination, const QString& formula);

}  // namespace tarn::central
