#pragma once
// The cashier's reports in two tables: the reports by number with the template and the
// scratch data file in the program's Dummy folder each one reads (the report runner and the
// set-up read it), and the buttons of the reports screen with their place, caption and what
// each runs (the screen builds itself from it, BuildReport runs a row). A new report is a row
// in each (reporttable.cpp), its value in ReportButton, and its template.

#include "cashier/core/pertest.h"
#include "cashier/core/reportrun.h"
#include "platform/result.h"

#include <QString>
#include <optional>
#include <vector>

namespace tarn::cashier {

// Report number -> template file and data file, both in the program's Dummy folder.
struct ReportEntry {
    int number = 0;
    QString templateFile;  // "ordum.rpt"
    QString dataFile;      // "temp3.mdb"
};
std::optional<ReportEntry> ReportFor(int reportNumber);
// Every report of the table, for set-up and tests.
const std::vector<ReportEntry>& ReportTable();

}  // namespace tarn::cashier

namespace tarn::cashier::reports {

// The report buttons by their index among the screen's twelve (7 and 10 are hidden and do
// nothing): the index names the button's control and is what a click passes.
enum class ReportButton {
    CashCollection = 0,
    ChargeByControlNo = 1,
    ChargeByCompany = 2,
    TotalSales = 3,
    Receipts = 4,
    CashOnHand = 5,
    ByReferral = 6,
    PerTest = 8,
    Cancelled = 9,
    PerTestHmo = 11,
};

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

// One button of the reports screen.
struct ReportButtonRow {
    // What the encoder filter does to the button: names the encoder after its caption (in
    // red), puts its plain caption back, or leaves it alone.
    enum class EncoderLook { Named, Plain, Untouched };

    ReportButton button;
    QString caption;  // "%1": the vault cash
    long height;      // twips; the buttons stand in the table's order from the top
    EncoderLook encoder;
    // Runs the builder and sets the plan's report number, formula and window title.
    Result<BuildOutcome> (*build)(const ReportRequest& request, ReportPlan& plan);
};
// The buttons from the top of the screen down.
const std::vector<ReportButtonRow>& ReportButtons();
// The row of a button; none for the hidden ones.
const ReportButtonRow* ButtonRow(ReportButton button);

}  // namespace tarn::cashier::reports
