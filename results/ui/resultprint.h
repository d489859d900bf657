#pragma once
// The one print road of the result program: the record on display is staged into temp7, the
// window title is set, the paid rule decides where the report may go, the ID picture is made
// when wanted, and the report runs on the report layer. Every print, preview and the prints
// after a save come through here; failures, and prints held in a paused queue, are shown in a
// warning box and returned.
//
//     PrintLabResult(record, {.templateNo = 21, .templateName = "HEMATOLOGY"}, Destination::Printer);
//     PrintImagingResult(record, Destination::Preview, {.detailedUltrasound = true});

#include "platform/report/report.h"
#include "results/core/printdata.h"

namespace tarn::results {

enum class PrintTo { Screen = 0, Printer = 1 };

struct LabPrintOptions {
    int templateNo = -1;      // the template on the grid (the number of its list entry)
    QString templateName;     // its list text: names the report in resultdef and titles it
};

struct ImagingPrintOptions {
    QString printFormat;             // ultrasound: the print format list's text, empty = default
    bool detailedUltrasound = false; // ultrasound, default format: the detailed layout
    int printTray = 1;               // 2: the detail tray (2D echo prints the stored values)
    bool allowIdPicture = true;      // X-ray: the ID picture when the option is on
    int templateNo = -1;             // 2D echo: the template on the grid (7 pedia, 77 adult)
    QString templateName;
};

// A laboratory result: staged, titled by the template, printed through resultdef (NORESULT.rpt
// when the template has no report or its file is missing). Unpaid: the warning, and a preview
// without its print button; a print request still reaches the printer.
report::Outcome PrintLabResult(const RecordView& record, const LabPrintOptions& options, PrintTo to);

// An imaging result of the editor's kind: staged, titled by the kind, the report chosen by
// kind (ChooseImagingReport). Unpaid: the warning, then a preview without its print button
// whatever was asked. A 2D echo detail print without stored values
// prints nothing (Done, zero pages).
report::Outcome PrintImagingResult(const RecordView& record, PrintTo to, const ImagingPrintOptions& options);

// The two launchers under them, for a caller that has staged temp7 itself.
// PrintResult: the laboratory report of a template, with the NORESULT fallback.
report::Outcome PrintResult(const QString& templateName, PrintTo to, const QString& formula, const QString& title,
                            bool printButton);
// RunReport: an imaging report by number.
report::Outcome RunResultReport(int reportNumber, PrintTo to, const QString& formula, const QString& title,
                                bool printButton);

}  // namespace tarn::results
