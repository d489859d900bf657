#include "cashier/ui/slips.h"

#include "cashier/ui/runreport.h"
#include "framework/ui/boxes.h"

namespace tarn::cashier {

namespace {

report::Outcome run(const PrintFill& fill, int destination, bool hideRates, int copies)
{
    if (!fill) {
        boxes::Warning(fill.error());
        report::Outcome out;
        out.status = report::Outcome::Failed;
        out.error = fill.error();
        return out;
    }
    QorReport().WindowTitle = SlipWindowTitle();
    report::Outcome out;
    for (int i = 0; i < std::max(1, copies) && out; ++i)
        out = RunReport(1, destination, hideRates ? QStringLiteral("aAqor=1") : QStringLiteral("aAqor=0"));
    return out;
}

Result<DocNo> slipDocument(DocKind kind, const QString& digits)
{
    Result<DocNo> no = DocNo::FromDigits(kind, digits);
    if (!no)
        return Fail(QStringLiteral("The slip could not be prepared: %1").arg(no.error()));
    return no;
}

}  // namespace

report::Outcome PrintReceiptSlip(const QString& number, int destination, bool hideRates, int copies)
{
    const Result<DocNo> receipt = slipDocument(DocKind::Receipt, number);
    return run(receipt ? PutReceiptPrint(receipt.value()) : PrintFill(Fail(receipt.error())), destination, hideRates, copies);
}

report::Outcome PrintChargeSlip(const QString& number, const QString& explanation, const QString& caseNo, int destination,
                                bool hideRates, ChargeSlipCopy copy, const QDate& saleDate, int copies)
{
    const Result<DocNo> invoice = slipDocument(DocKind::Invoice, number);
    if (!invoice)
        return run(PrintFill(Fail(invoice.error())), destination, hideRates, copies);
    PrintFill fill = Fail(QString());
    if (explanation.startsWith(QLatin1String("LABORATORY CHARGES of ")))
        fill = PutChargePrint(invoice.value(), 2, caseNo);
    else if (explanation.startsWith(QLatin1String("RADIOLOGY CHARGES of ")))
        fill = PutChargePrint(invoice.value(), 3, caseNo);
    else
        fill = PutDummyCHPOS(invoice.value(), copy, saleDate);
    return run(fill, destination, hideRates, copies);
}

}  // namespace tarn::cashier
