/*
 * Looks a report up by number in the central report table, builds a report job from its entry and
 * the caller's title, formula and destination, runs it through the report layer, and shows in a
 * warning box any text the outcome gives.
 */
#include "central/ui/reports.h"

#include "central/core/procedures.h"
#include "framework/ui/boxes.h"

#include <QFileInfo>

namespace tarn::central {

QString& ReportWindowTitle()
{
    // One title shared by every call, held for the life of the program.
    static QString title;
    return title;
}

report::Outcome RunReport(int number, int destination, const QString& formula)
{
    report::Outcome out;
    const std::optional<ReportEntry> entry = CentralReport(number);
    if (!entry) {
        out.status = report::Outcome::Failed;
        out.error = QStringLiteral("There is no report number %1").arg(number);
    } else {
        report::Job job;
        // The template sits in the data file's folder: a template name "Fees" gives `<that
        // folder>/Fees.rpt`.
        job.templatePath = QFileInfo(entry->dataFile).absolutePath() + QLatin1Char('/') + entry->templateName +
                           QStringLiteral(".rpt");
        job.dataPath = entry->dataFile;
        job.formula = formula;
        job.title = ReportWindowTitle();
        // Any destination other than 1 goes to the preview.
        job.destination = destination == 1 ? report::Destination::Printer : report::Destination::Preview;
        out = report::Run(job);
    }
    if (const QString told = out.toldText(); !told.isEmpty())
        boxes::Warning(told);
    return out;
}

}  // namespace tarn::central
