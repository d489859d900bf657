#include "cashier/core/dispatch.h"

#include "cashier/core/cashcollection.h"
#include "cashier/core/cashledger.h"
#include "cashier/core/census.h"
#include "cashier/core/listings.h"
#include "framework/globals.h"
#include "platform/log.h"
#include "platform/report/report.h"

namespace tarn::cashier::reports {

namespace {

// The title as the formula's quoted text: a quote in a company or encoder name stays a quote.
QString formula(const QString& value)
{
    return report::TextFormula(QStringLiteral("aAqor"), value);
}

QString encodedBy(const RunContext& ctx)
{
    return ctx.encoder.trimmed().isEmpty() ? QString() : QStringLiteral(" encoded by ") + ctx.encoder.trimmed();
}

QString kindWords(SaleKind k)
{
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
    if (kind == SaleKind::Cash)
        return PutCensus(ctx, true);
    if (kind == SaleKind::Charge)
        return PutCensusCharge(ctx, false);
    return PutCensusBoth(ctx);
}

}  // namespace

Result<QStringList> EncoderNames()
{
    try {
        db::Connection book = db::Connection::open(G().BookDb, true);
        QStringList names;
        for (const db::Row& r : book.rows(QStringLiteral("SELECT DISTINCT encoder FROM arvoucher UNION SELECT DISTINCT encoder FROM "
                                                         "officialreceipt")))
            if (!r[QStringLiteral("encoder")].isNull())
                names << r.text(QStringLiteral("encoder"));
        return names;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "encoder list not read:" << e.message;
        return Fail(QStringLiteral("The list of encoders could not be read: ") + e.message);
    }
}

QString NoRecordMessage()
{
    return QStringLiteral("There's no record found using the given Date Range.");
}

QString ButtonCaption(ReportButton button, const QString& vaultCash)
{
    switch (button) {
    case ReportButton::CashCollection: return QStringLiteral("Daily/Periodic Cash Collection Report");
    case ReportButton::ChargeByControlNo: return QStringLiteral("Charge Sales Report (By Control #)");
    case ReportButton::ChargeByCompany: return QStringLiteral("Charge Sales Report (By Company)");
    case ReportButton::TotalSales: return QStringLiteral("Cash/Charge Sales Report (Total Sales)");
    case ReportButton::Receipts: return QStringLiteral("Cash Sales Report (Cash Receipts)");
    case ReportButton::CashOnHand:
        return QStringLiteral("< ") + vaultCash + QStringLiteral(" >  Actual Cash On Hand (Cashier Vault)");
    case ReportButton::ByReferral: return QStringLiteral("Sales Report by Referral");
    case ReportButton::PerTest: return QStringLiteral("Sales/Count Per Test/Procedure");
    case ReportButton::Cancelled: return QStringLiteral("Cash/Charge Sales Report (Cancelled)");
    case ReportButton::PerTestHmo: return QStringLiteral("Sales/Count Per Test/Procedure - HMO");
    }
    return {};
}

Result<ReportPlan> BuildReport(const ReportRequest& q)
{
    ReportPlan plan;
    const RunContext& ctx = q.ctx;
    const QString tail = q.versionText + QStringLiteral("         Alt-F4 to Exit window...");
    Result<BuildOutcome> built = BuildOutcome{};
    switch (q.button) {
    case ReportButton::CashCollection:
        built = PutDCPR(ctx);
        plan.number = 2;
        plan.formula = formula(DcprFormulaValue(ctx.start, ctx.end));
        plan.title = QStringLiteral("Daily/Periodic Cash Collection Report Previewer ") + tail;
        break;
    case ReportButton::ChargeByControlNo:
        built = PutMorvastRep(ctx, ListingMode::ChargeByControlNo);
        plan.number = 16;
        plan.formula = formula(QStringLiteral("Recorded Charge Sales") + encodedBy(ctx) + QStringLiteral(" (By Control #)"));
        plan.title = QStringLiteral(" Recorded Charge Sales (By Control #)    ") + tail;
        break;
    case ReportButton::ChargeByCompany:
        if (q.standardFormat) {
            built = PutMorvastRep(ctx, ListingMode::ChargeByCompany);
            plan.number = 160;
            plan.formula = formula(QStringLiteral("Recorded Charge Sales") + encodedBy(ctx) + QStringLiteral(" (By Company)"));
        } else {
            built = PutCensusCharge(ctx, true);
            plan.number = 26;
            plan.formula = formula(q.companyName);
        }
        plan.title = QStringLiteral(" Recorded Charge Sales (By Company)    ") + tail;
        break;
    case ReportButton::TotalSales:
        built = PutMorvastRepAll(ctx, false);
        plan.number = 16;
        plan.formula = formula(QStringLiteral("Cash/Charge Sales (Total Sales)") + encodedBy(ctx));
        plan.title = QStringLiteral(" Cash/Charge Sales (Total Sales)    ") + tail;
        break;
    case ReportButton::Receipts:
        built = PutMorvastRep(ctx, ListingMode::Receipts);
        plan.number = 16;
        plan.formula = formula(QStringLiteral("Official Receipt") + encodedBy(ctx));
        plan.title = QStringLiteral(" Official Receipt    ") + tail;
        break;
    case ReportButton::CashOnHand: {
        built = PutTransaction(ctx);
        plan.number = 20;
        plan.title = QStringLiteral(" Subsidiary Ledger    ") + tail;
        break;
    }
    case ReportButton::ByReferral: {
        built = censusOf(ctx, q.kind);
        plan.number = !q.referralPerPage ? 22 : (q.kind == SaleKind::Both ? 27 : 24);
        plan.formula = formula(q.companyName + (ctx.useAgents ? QStringLiteral("1") : QStringLiteral("0")));
        plan.title = QStringLiteral(" ") + kindWords(q.kind) + QStringLiteral(" Sales Report by ") +
                     (ctx.useAgents ? QStringLiteral("Referrer/Agent") : QStringLiteral("Referral Company/Physician")) +
                     (q.referralPerPage ? QStringLiteral(" (Separated by Page)    ") : QStringLiteral(" (No Separation)    ")) + tail;
        break;
    }
    case ReportButton::PerTest:
        built = PutSpecialReport(ctx, q.kind);
        plan.number = 23;
        plan.formula = formula(PerTestTitle(q.kind));
        plan.title = QStringLiteral(" ") + PerTestTitle(q.kind) + QStringLiteral("    ") + tail;
        break;
    case ReportButton::Cancelled:
        built = PutMorvastRepAll(ctx, true);
        plan.number = 16;
        plan.formula = formula(QStringLiteral("Cash/Charge Sales (Cancelled Transactions Only)") + encodedBy(ctx));
        plan.title = QStringLiteral(" Cash/Charge Sales (Cancelled Transactions Only)    ") + tail;
        break;
    case ReportButton::PerTestHmo: {
        built = censusOf(ctx, q.kind);
        plan.number = q.hmoPerPage ? 31 : 30;
        const QString perHmo = q.kind == SaleKind::Cash     ? QStringLiteral("Per HMO - Cash Sales Per Test/Procedure")
                               : q.kind == SaleKind::Charge ? QStringLiteral("Per HMO - Charge Sales Per Test/Procedure")
                                                            : QStringLiteral("Per HMO - Sales Per Test/Procedure");
        plan.formula = formula(q.hmoPerPage ? q.companyName + QStringLiteral("0") : perHmo);
        const QString words = q.kind == SaleKind::Cash     ? QStringLiteral("Total Cash Sales")
                              : q.kind == SaleKind::Charge ? QStringLiteral("Total Charge Sales")
                                                           : QStringLiteral("Total Sales");
        plan.title = QStringLiteral(" Per HMO - ") + words + QStringLiteral(" Per Test/Procedure    ") + tail;
        break;
    }
    }
    if (!built)
        return Fail(built.error());
    plan.outcome = built.value();
    return plan;
}

}  // namespace tarn::cashier::reports
