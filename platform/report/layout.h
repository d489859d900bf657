#pragma once
// Runs a template against its data file: the queries are read (the formula values bound as
// named parameters), rows are grouped and every band is laid out onto pages.

#include "platform/report/document.h"
#include "platform/report/template.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>

namespace tarn::report {

// Formula values by name (case ignored); a name the template does not declare is an error.
using FormulaValues = QHash<QString, QVariant>;

// Parses the caller's formula text "name=value" (value: a number or quoted text); an empty
// text gives no value, so the template's own default stands.
FormulaValues ParseFormula(const QString& text);

// Each page as the layout closes it; its "pages()" texts hold a mark until FillPageCount.
using PageSink = std::function<void(Page&& page)>;

// Lays the report out page by page without holding its rows or its pages: each page goes to
// the sink as soon as it is finished. Returns the page count (the pages so far when cancel is
// set). Throws ReportError.
int LayOutPages(const Template& t, const QString& dataPath, const FormulaValues& formulas, const PageSink& sink,
                const std::atomic<bool>* cancel = nullptr);

// Puts the page count (or what stands for it) into a page's "pages()" texts, and leaves out
// the items printed only on a report of several pages unless `severalPages`.
void FillPageCount(Page& page, const QString& count, bool severalPages);

// The whole document at once. Throws ReportError (with the data file's own message when it
// cannot be read).
Document LayOut(const Template& t, const QString& dataPath, const FormulaValues& formulas, const QString& title = {});

}  // namespace tarn::report
