#pragma once
// The report layer: a template file (our own text format, see docs/REPORTS.md) laid out from
// a SQLite data file and sent to a preview window, the printer, a PDF or plain text. It
// stands in for the report control the programs used to drive; callers set the template,
// data file, formula and destination, run, and get an outcome back (nothing is shown here).
//
// The preview window and the printer live in the widget library (platform/report/ui), which
// installs itself as the presenter of those two destinations; a test may install its own.

#include "platform/report/document.h"
#include "platform/report/job.h"
#include "platform/result.h"

#include <QString>
#include <functional>
#include <memory>

namespace tarn::report {

struct Outcome {
    enum Status { Done, TemplateMissing, Failed };
    Status status = Done;
    QString error;          // the failure's own message
    // Done, but the user must still be told: a print the print service holds in a paused queue
    // (printing it again would print it twice).
    QString notice{};
    int pages = 0;
    explicit operator bool() const { return status == Done; }
    // The failure as the warning box shows it: the message, ending in one full stop.
    QString warningText() const;
    // What the user is told of the outcome: the failure or the notice; empty when nothing.
    QString toldText() const;
};

// The formula text that sets `name` to the text `value`: name='value' with every quote inside
// doubled, so a value (a template name, a company) can never end the text early and change
// what the formula says. Every caller that pastes a text into a formula goes through here.
QString TextFormula(const QString& name, const QString& value);

// Loads, lays out and sends one report. Never throws.
Outcome Run(const Job& job);

// Loads and lays out only (for a caller that keeps the document); the failure's message when
// the template is missing or wrong or the data cannot be read.
Result<Document> Build(const Job& job);

// Who shows a preview or prints a document. The widget library installs the real ones.
using Presenter = std::function<Outcome(const Document& doc, const Job& job)>;
void SetPresenter(Destination destination, Presenter presenter);
void ClearPresenter(Destination destination);

// A presenter that takes the pages as they are laid out (the preview window: it opens on the
// first page while the rest follow). Run hands it the layout once the first page is there.
// SetPresenter for the same destination replaces it.
class PageSource;
using LivePresenter = std::function<Outcome(std::shared_ptr<PageSource> pages, const Job& job)>;
void SetLivePresenter(Destination destination, LivePresenter presenter);

}  // namespace tarn::report
