#pragma once
// One run of a report as a caller asks for it: which template, which data, which formula and
// where it goes. The layout (pages.h) and the run (report.h) both take it.

#include <QString>

namespace tarn::report {

enum class Destination { Preview = 0, Printer = 1, Pdf, Text };

struct Job {
    QString templatePath;   // the template file, e.g. <program>/Dummy/ordum.rpt
    QString dataPath;       // the SQLite file its queries read
    QString formula;        // "aAqor=0", "aAqor='TITLE'", or empty for the template's default
    QString title;          // the preview window's title (and the PDF's)
    Destination destination = Destination::Preview;
    bool printButton = true;  // the preview offers printing
    QString outputPath;     // the file written by Pdf and Text
};

}  // namespace tarn::report
