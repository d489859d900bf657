/*
 * Maps report numbers to a template file and the data file it reads, and runs a report through
 * report::Run with the window title and print-button setting held in QorReport(). RunReport
 * resolves the number, builds a job with both paths under the dummy directory and shows any text
 * the outcome has for the user as a warning, whether the report ran or the number was unknown.
 */
#include "cashier/reports/runreport.h"

#include "cashier/cashierglobals.h"
#include "framework/files.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "platform/os.h"

#include <vector>

namespace tarn::cashier {

// One ReportControl for the whole program, created on first use; RunReport reads its title and
// print-button fields.
ReportControl& QorReport()
{
    static ReportControl control;
    return control;
}

// Several reports share one data file; a number not listed here has no report.
const std::vector<ReportEntry>& ReportTable()
{
    static const std::vector<ReportEntry> table = {
        {1, QStringLiteral("ordum.rpt"), files::Rel(files::Db::Temp3)},
        {2, QStringLiteral("dcpr.rpt"), files::Rel(files::Db::Temp3)},
        {16, QStringLiteral("dailypharm.rpt"), files::Rel(files::Db::Temp6)},
        {160, QStringLiteral("dailypharm2.rpt"), files::Rel(files::Db::Temp6)},
        {20, QStringLiteral("cashledge.rpt"), files::Rel(files::Db::Temp1)},
        {22, QStringLiteral("census2.rpt"), files::Rel(files::Db::Rep)},
        {23, QStringLiteral("testrep.rpt"), files::Rel(files::Db::Temp1)},
        {24, QStringLiteral("census1.rpt"), files::Rel(files::Db::Rep)},
        {26, QStringLiteral("census3.rpt"), files::Rel(files::Db::Rep)},
        {27, QStringLiteral("census4.rpt"), files::Rel(files::Db::Rep)},
        {30, QStringLiteral("census33.rpt"), files::Rel(files::Db::Rep)},
        {31, QStringLiteral("census11.rpt"), files::Rel(files::Db::Rep)},
    };
    return table;
}

// Linear search; the first matching entry is returned as a copy.
std::optional<ReportEntry> ReportFor(int reportNumber)
{
    for (const ReportEntry& e : ReportTable())
        if (e.number == reportNumber)
            return e;
    return std::nullopt;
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
    // An unknown number still produces a Failed outcome, and its error reaches the warning below.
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
        // Only 1 means the printer; every other value opens a preview.
        job.destination = destination == 1 ? report::Destination::Printer : report::Destination::Preview;
        out = report::Run(job);
    }
    if (const QString told = out.toldText(); !told.isEmpty())
        boxes::Warning(told);
    return out;
}

}  // namespace tarn::cashier
