/*
 * Maps each report number to its report file and the data file it reads. It also defines the
 * report screen's buttons, each with a caption, a height, an encoder look and a lambda. When a
 * button is chosen, its lambda fills a ReportPlan with the report number, the title formula and
 * the window title, and then runs the builder that writes the data. The plan's number is later
 * looked up with ReportFor. Both tables are static vectors built on first use, so the references
 * and pointers returned into them stay valid for the program's life.
 */
#include "cashier/core/reporttable.h"

#include "cashier/core/cashcollection.h"
#include "cashier/core/cashledger.h"
#include "cashier/core/census.h"
#include "cashier/core/listings.h"
#include "framework/files.h"
#include "platform/report/report.h"

namespace tarn::cashier {

const std::vector<ReportEntry>& ReportTable()
{
    // Reports 16 and 160 read the same data file. The census reports all read the Rep file.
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

std::optional<ReportEntry> ReportFor(int reportNumber)
{
    // A linear search over the few entries. A number not in the table gives nullopt.
    for (const ReportEntry& e : ReportTable())
        if (e.number == reportNumber)
            return e;
    return std::nullopt;
}

}  // namespace tarn::cashier

namespace tarn::cashier::reports {

namespace {

// The title as the formula's quoted text: a quote in a company or encoder name stays a quote.
QString formula(const QString& value)
{
    return report::TextFormula(QStringLiteral("aAqor"), value);
}

QString encodedBy(const RunContext& ctx)
{
    // A blank encoder adds nothing, so the title reads, for example, just "Official Receipt".
    return ctx.encoder.trimmed().isEmpty() ? QString() : QStringLiteral(" encoded by ") + ctx.encoder.trimmed();
}

QString kindWords(SaleKind k)
{
    // Both breaks out of the switch and falls to the text after it, so every enum value returns a
    // text.
    switch (k) {
    case SaleKind::Cash: return QStringLiteral("Cash");
    case SaleKind::Charge: return QStringLiteral("Charge");
    case SaleKind::Both: break;
    }
    return QStringLiteral("Cash and Charge");
}

// The census builders of the referral and HMO reports by kind of sale.
Result<BuildOutcome> censusOf(const RunContext& ctx, SaleKind kind)
{
    // Cash passes true to PutCensus, and Charge passes false to PutCensusCharge. The company
    // report below calls PutCensusCharge with true instead.
    if (kind == SaleKind::Cash)
        return PutCensus(ctx, true);
    if (kind == SaleKind::Charge)
        return PutCensusCharge(ctx, false);
    return PutCensusBoth(ctx);
}

// The title's end every report window shares.
QString tail(const ReportRequest& q)
{
    return q.versionText + QStringLiteral("         Alt-F4 to Exit window...");
}

}  // namespace

const std::vector<ReportButtonRow>& ReportButtons()
{
    using Look = ReportButtonRow::EncoderLook;
    // Every lambda fills plan before running its builder, so the plan is set whether or not the
    // build succeeds.
    static const std::vector<ReportButtonRow> rows = {
        {ReportButton::Receipts, QStringLiteral("Cash Sales Report (Cash Receipts)"), 615, Look::Named,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.number = 16;
             plan.formula = formula(QStringLiteral("Official Receipt") + encodedBy(q.ctx));
             plan.title = QStringLiteral(" Official Receipt    ") + tail(q);
             return PutMorvastRep(q.ctx, ListingMode::Receipts);
         }},
        {ReportButton::ChargeByControlNo, QStringLiteral("Charge Sales Report (By Control #)"), 615, Look::Named,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.number = 16;
             plan.formula = formula(QStringLiteral("Recorded Charge Sales") + encodedBy(q.ctx) + QStringLiteral(" (By Control #)"));
             plan.title = QStringLiteral(" Recorded Charge Sales (By Control #)    ") + tail(q);
             return PutMorvastRep(q.ctx, ListingMode::ChargeByControlNo);
         }},
        {ReportButton::ChargeByCompany, QStringLiteral("Charge Sales Report (By Company)"), 615, Look::Named,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.title = QStringLiteral(" Recorded Charge Sales (By Company)    ") + tail(q);
             // Outside the standard format, the company report uses census report 26, titled with
             // the company name, instead of listing 160.
             if (!q.standardFormat) {
                 plan.number = 26;
                 plan.formula = formula(q.companyName);
                 return PutCensusCharge(q.ctx, true);
             }
             plan.number = 160;
             plan.formula = formula(QStringLiteral("Recorded Charge Sales") + encodedBy(q.ctx) + QStringLiteral(" (By Company)"));
             return PutMorvastRep(q.ctx, ListingMode::ChargeByCompany);
         }},
        {ReportButton::TotalSales, QStringLiteral("Cash/Charge Sales Report (Total Sales)"), 615, Look::Named,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.number = 16;
             plan.formula = formula(QStringLiteral("Cash/Charge Sales (Total Sales)") + encodedBy(q.ctx));
             plan.title = QStringLiteral(" Cash/Charge Sales (Total Sales)    ") + tail(q);
             return PutMorvastRepAll(q.ctx, false);
         }},
        {ReportButton::Cancelled, QStringLiteral("Cash/Charge Sales Report (Cancelled)"), 615, Look::Named,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.number = 16;
             plan.formula = formula(QStringLiteral("Cash/Charge Sales (Cancelled Transactions Only)") + encodedBy(q.ctx));
             plan.title = QStringLiteral(" Cash/Charge Sales (Cancelled Transactions Only)    ") + tail(q);
             return PutMorvastRepAll(q.ctx, true);
         }},
        {ReportButton::CashCollection, QStringLiteral("Daily/Periodic Cash Collection Report"), 615, Look::Named,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.number = 2;
             plan.formula = formula(DcprFormulaValue(q.ctx.start, q.ctx.end));
             plan.title = QStringLiteral("Daily/Periodic Cash Collection Report Previewer ") + tail(q);
             return PutDCPR(q.ctx);
         }},
        // Taller: its check box stands above its caption.
        {ReportButton::CashOnHand, QStringLiteral("< %1 >  Actual Cash On Hand (Cashier Vault)"), 915, Look::Plain,
         [](const ReportRequest& q, ReportPlan& plan) {
             // No formula is set for this report, so plan.formula keeps whatever it held before.
             plan.number = 20;
             plan.title = QStringLiteral(" Subsidiary Ledger    ") + tail(q);
             return PutTransaction(q.ctx);
         }},
        {ReportButton::ByReferral, QStringLiteral("Sales Report by Referral"), 615, Look::Plain,
         [](const ReportRequest& q, ReportPlan& plan) {
             // Without separation by page the report is 22. Separated by page, it is 27 for both
             // kinds of sale and 24 for cash or charge alone.
             plan.number = !q.referralPerPage ? 22 : (q.kind == SaleKind::Both ? 27 : 24);
             // The formula carries the company name followed by 1 when agents are used, or 0
             // otherwise.
             plan.formula = formula(q.companyName + (q.ctx.useAgents ? QStringLiteral("1") : QStringLiteral("0")));
             plan.title = QStringLiteral(" ") + kindWords(q.kind) + QStringLiteral(" Sales Report by ") +
                          (q.ctx.useAgents ? QStringLiteral("Referrer/Agent") : QStringLiteral("Referral Company/Physician")) +
                          (q.referralPerPage ? QStringLiteral(" (Separated by Page)    ") : QStringLiteral(" (No Separation)    ")) +
                          tail(q);
             return censusOf(q.ctx, q.kind);
         }},
        {ReportButton::PerTest, QStringLiteral("Sales/Count Per Test/Procedure"), 615, Look::Plain,
         [](const ReportRequest& q, ReportPlan& plan) {
             plan.number = 23;
             plan.formula = formula(PerTestTitle(q.kind));
             plan.title = QStringLiteral(" ") + PerTestTitle(q.kind) + QStringLiteral("    ") + tail(q);
             return PutSpecialReport(q.ctx, q.kind);
         }},
        {ReportButton::PerTestHmo, QStringLiteral("Sales/Count Per Test/Procedure - HMO"), 615, Look::Untouched,
         [](const ReportRequest& q, ReportPlan& plan) {
             // Per page the report is 31, titled with the company name plus "0"; otherwise it is
             // 30, titled by the kind of sale.
             plan.number = q.hmoPerPage ? 31 : 30;
             const QString perHmo = q.kind == SaleKind::Cash     ? QStringLiteral("Per HMO - Cash Sales Per Test/Procedure")
                                    : q.kind == SaleKind::Charge ? QStringLiteral("Per HMO - Charge Sales Per Test/Procedure")
                                                                 : QStringLiteral("Per HMO - Sales Per Test/Procedure");
             plan.formula = formula(q.hmoPerPage ? q.companyName + QStringLiteral("0") : perHmo);
             const QString words = q.kind == SaleKind::Cash     ? QStringLiteral("Total Cash Sales")
                                   : q.kind == SaleKind::Charge ? QStringLiteral("Total Charge Sales")
                                                                : QStringLiteral("Total Sales");
             plan.title = QStringLiteral(" Per HMO - ") + words + QStringLiteral(" Per Test/Procedure    ") + tail(q);
             return censusOf(q.ctx, q.kind);
         }},
    };
    return rows;
}

const ReportButtonRow* ButtonRow(ReportButton button)
{
    // Returns a pointer into the static table, or nullptr for a button that has no row.
    for (const ReportButtonRow& r : ReportButtons())
        if (r.button == button)
            return &r;
    return nullptr;
}

}  // namespace tarn::cashier::reports
