#pragma once
// Which builder, report number, formula and window title each button of the reports screen
// runs (its row in ReportButtons, reporttable.h). The screen asks its questions first and passes the answers in; this runs the builder
// and says what to print (or why nothing is printed).

#include "cashier/core/pertest.h"
#include "cashier/core/reportrun.h"
#include "cashier/core/reporttable.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tarn::cashier::reports {

struct ReportRequest {
    ReportButton button = ReportButton::CashCollection;
    RunContext ctx;
    // Button 2: Yes = the standard format, No = the referral format.
    bool standardFormat = true;
    // Buttons 6, 8 and 11: cash, charge or both.
    SaleKind kind = SaleKind::Both;
    // The check boxes: one referral group per page, one HMO group per page.
    bool referralPerPage = true;
    bool hmoPerPage = true;
    // The company name (first header line) and the program's version text.
    QString companyName;
    QString versionText;
};

struct ReportPlan {
    int number = 0;
    QString formula;  // "aAqor='…'", empty for the cash ledger
    QString title;    // the report window's title
    BuildOutcome outcome;
};

// Runs the builder of the request and says what to print. A failure is a file that could not
// be read or written.
Result<ReportPlan> BuildReport(const ReportRequest& request);

// The captions of the buttons 0 to 11 ("" for the hidden ones); button 5 carries the vault cash.
QString ButtonCaption(ReportButton button, const QString& vaultCash = {});
// The encoders of the books' receipts and invoices, for the encoder filter.
Result<QStringList> EncoderNames();
// "There's no record found using the given Date Range."
QString NoRecordMessage();

}  // namespace tarn::cashier::reports
