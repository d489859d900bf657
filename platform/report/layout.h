#pragma once
// Runs a template against its data file: the queries are read (the formula values bound as
// named parameters), rows are grouped and every band is laid out onto pages.

#include "platform/report/document.h"
#include "platform/report/template.h"

#include <QHash>
#include <QString>
#include <QVariant>

namespace tarn::report {

// Formula values by name (case ignored); a name the template does not declare is an error.
using FormulaValues = QHash<QString, QVariant>;

// Parses the caller's formula text "name=value" (value: a number or quoted text); an empty
// text gives no value, so the template's own default stands.
FormulaValues ParseFormula(const QString& text);

// Throws ReportError (with the data file's own message when it cannot be read).
Document LayOut(const Template& t, const QString& dataPath, const FormulaValues& formulas, const QString& title = {});

}  // namespace tarn::report
