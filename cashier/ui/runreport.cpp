/*
 * Runs the cashier's numbered reports through the report layer, using one shared report control
 * for the window title and print button. Whatever text the outcome has for the cashier is shown in
 * a warning box.
 */
#include "cashier/ui/runreport.h"

#include "cashier/core/cashierglobals.h"
#include "framework/files.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "platform/os.h"

#include <vector>

namespace tarn::cashier {

ReportControl& QorReport()
{
    // Built on the first call and shared by every caller from then on.
    static ReportControl control;
    return control;
}

QString SlipWindowTitle()
{
    return QStringLiteral(" Official Order Slip Previewer  ") + CG().VersionText
         + QStringLiteral("         Alt-F4 to Close Window...");
}

QString PrintingTurnedOffText()
{
    return kCrLf + kCrLf + QStringLiteral("Printing is Turned-Off") + kCrLf + QStringLiteral("by System Administrator.");
}

report::Outcome RunReport(int reportNumber, int destination, const QString& formula)
{
    report::Outcome out;
    const std::optional<ReportEntry> entry = ReportFor(reportNumber);
    if (!entry) {
        out.status = report::Outcome::Failed;
        out.error = QStringLiteral("There is no report number %1").arg(reportNumber);
    } else {
        report::Job job;
        job.templatePath = os::DummyDir() + entry->templateFile;
        job.dataPath = os::DummyDir() + entry->dataFile;
        job.formula = formula;
        job.title = QorReport().WindowTitle;
        job.printButton = QorReport().PrintButton;
        // Only 1 goes to the printer; 0 or any other value previews.
        job.destination = destination == 1 ? report::Destination::Printer : report::Destination::Preview;
        out = report::Run(job);
    }
    // Both a failure and a notice from the report layer reach the cashier here, and the outcome is
    // still returned.
    if (const QString told = out.toldText(); !told.isEmpty())
        boxes::Warning(told);
    return out;
}

}  // namespace tarn::cashier
