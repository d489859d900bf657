#pragma once
// A report kept to be looked at: when TARN_KEEP_PDF names a folder, the test's data row writes
// its report there as a PDF named by the row's tag; otherwise nothing is written.
#include "platform/report/report.h"

#include <QtTest>

namespace tarn::test {

inline report::Outcome KeepPdf(report::Job job)
{
    const QString keep = qEnvironmentVariable("TARN_KEEP_PDF");
    if (keep.isEmpty())
        return {};
    job.destination = report::Destination::Pdf;
    job.outputPath = keep + QLatin1Char('/') +
                     QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) +
                     QStringLiteral(".pdf");
    return report::Run(job);
}

}  // namespace tarn::test
