/*
 * Looks each button of the reports screen up in the button table and runs its row. The row gives
 * the caption, with the vault cash put in where the row's text holds %1. It also gives the
 * builder, which fills a plan whose outcome tells the screen what to print. The names for the
 * encoder filter are read from the book with a short wait.
 */
#include "cashier/core/dispatch.h"

#include "framework/globals.h"
#include "platform/log.h"
#include "platform/readfailure.h"

namespace tarn::cashier::reports {

Result<QStringList> EncoderNames()
{
    // Read as the screen opens: a book another workstation holds is given up after a moment,
    // the filter left without names, rather than holding the screen.
    constexpr int kOpeningWaitMs = 1000;
    const db::SaveWaits brief({}, kOpeningWaitMs);
    try {
        db::Connection book = db::Connection::open(G().BookDb, true);
        QStringList names;
        // UNION also drops an encoder found in both tables; a null encoder is left out.
        for (const db::Row& r : book.rows(QStringLiteral("SELECT DISTINCT encoder FROM arvoucher UNION SELECT DISTINCT encoder FROM "
                                                         "officialreceipt")))
            if (!r[QStringLiteral("encoder")].isNull())
                names << r.text(QStringLiteral("encoder"));
        return names;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "encoder list not read:" << e.message;
        return Fail(e.busy() ? db::CannotReadText(e) : QStringLiteral("The list of encoders could not be read: ") + e.message);
    }
}

QString NoRecordMessage()
{
    return QStringLiteral("There's no record found using the given Date Range.");
}

QString ButtonCaption(ReportButton button, const QString& vaultCash)
{
    const ReportButtonRow* row = ButtonRow(button);
    if (!row)
        return {};
    return row->caption.contains(QLatin1String("%1")) ? row->caption.arg(vaultCash) : row->caption;
}

Result<ReportPlan> BuildReport(const ReportRequest& q)
{
    ReportPlan plan;
    const ReportButtonRow* row = ButtonRow(q.button);
    // A button without a row builds nothing and comes back as a default outcome, not as a failure.
    const Result<BuildOutcome> built = row ? row->build(q, plan) : Result<BuildOutcome>(BuildOutcome{});
    if (!built)
        return Fail(built.error());
    plan.outcome = built.value();
    return plan;
}

}  // namespace tarn::cashier::reports
