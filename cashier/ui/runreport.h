#pragma once
// The cashier's one print path: every slip and cashier report is run by number through the
// report layer. The caller fills the report's scratch data file in the Dummy folder, sets the
// window title of the shared report control, and calls RunReport.

#include "cashier/core/reporttable.h"
#include "platform/report/report.h"

#include <QString>
#include <optional>

namespace tarn::cashier {

// The settings of the shared report control that outlive one call: the caller sets the
// window title before RunReport, and the launcher never changes it.
struct ReportControl {
    QString WindowTitle;
    bool PrintButton = true;
};
ReportControl& QorReport();

// The slip window title the slip callers set first.
QString SlipWindowTitle();
// The notice of the sale screen's slip callers when the administrator turned printing off.
QString PrintingTurnedOffText();

// Runs report reportNumber to the preview (destination 0) or the printer (1) with the one
// formula. A failure is shown in a warning box, its text ending in a full stop, and so is the
// notice of a print that waits in a paused queue; the outcome is returned for a caller that
// wants it.
report::Outcome RunReport(int reportNumber, int destination, const QString& formula);

}  // namespace tarn::cashier
