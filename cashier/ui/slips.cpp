/*
 * Prints receipt and charge slips. The slip's print data is prepared while a wait screen shows,
 * and then the slip report is run once for each copy. Receipt and charge printing turn the
 * document number's digits into a document number first. A parse failure is returned from inside
 * the fill, so it reaches the same warning box as any other failure.
 */
#include "cashier/ui/slips.h"

#include "cashier/ui/runreport.h"
#include "framework/ui/boxes.h"
#include "framework/ui/savewait.h"

namespace tarn::cashier {

namespace {

Result<DocNo> slipDocument(DocKind kind, const QString& digits)
{
    Result<DocNo> no = DocNo::FromDigits(kind, digits);
    if (!no)
        return Fail(QStringLiteral("The slip could not be prepared: %1").arg(no.error()));
    return no;
}

}  // namespace

report::Outcome PrintFilledSlip(QWidget* screen, const std::function<PrintFill()>& fill, int destination, bool hideRates,
                                int copies)
{
    // If the fill fails, a warning is shown and a Failed outcome is returned without running the
    // report.
    const PrintFill filled = ui::WhileSaving<PrintFill>(screen, QStringLiteral("the slip is prepared"), fill);
    if (!filled) {
        boxes::Warning(filled.error(), screen);
        report::Outcome out;
        out.status = report::Outcome::Failed;
        out.error = filled.error();
        return out;
    }
    QorReport().WindowTitle = SlipWindowTitle();
    report::Outcome out;
    // A copies value below 1 still prints once, and the loop stops at the first failing outcome.
    // For example, copies 3 with a failing second run prints twice.
    for (int i = 0; i < std::max(1, copies) && out; ++i)
        out = RunReport(1, destination, hideRates ? QStringLiteral("aAqor=1") : QStringLiteral("aAqor=0"));
    return out;
}

report::Outcome PrintReceiptSlip(QWidget* screen, const QString& number, int destination, bool hideRates, int copies)
{
    const Result<DocNo> receipt = slipDocument(DocKind::Receipt, number);
    return PrintFilledSlip(
        screen, [&] { return receipt ? PutReceiptPrint(receipt.value()) : PrintFill(Fail(receipt.error())); }, destination,
        hideRates, copies);
}

report::Outcome PrintChargeSlip(QWidget* screen, const QString& number, const QString& explanation, const QString& caseNo,
                                int destination, bool hideRates, ChargeSlipCopy copy, const QDate& saleDate, int copies)
{
    const Result<DocNo> invoice = slipDocument(DocKind::Invoice, number);
    return PrintFilledSlip(
        screen,
        [&]() -> PrintFill {
            if (!invoice)
                return Fail(invoice.error());
            // The explanation's prefix picks the print: kind 2 or kind 3 with the case number. Any
            // other explanation goes to PutDummyCHPOS with the copy and sale date.
            if (explanation.startsWith(QLatin1String("LABORATORY CHARGES of ")))
                return PutChargePrint(invoice.value(), 2, caseNo);
            if (explanation.startsWith(QLatin1String("RADIOLOGY CHARGES of ")))
                return PutChargePrint(invoice.value(), 3, caseNo);
            return PutDummyCHPOS(invoice.value(), copy, saleDate);
        },
        destination, hideRates, copies);
}

}  // namespace tarn::cashier
