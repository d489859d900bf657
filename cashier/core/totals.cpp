/*
 * Builds the one-line summary of a Totals. The item-discount part is added only when the discounts
 * are not zero.
 */
#include "totals.h"

#include <QLocale>

namespace tarn::cashier {

QString TotalsLine(const Totals& t)
{
    QString s = QStringLiteral("Item Count: ") + QLocale::c().toString(t.lines) + QStringLiteral("   Total QTY: ") +
                money::Format(money::FromDouble(t.qty));
    // A negative sum (surcharges) shows too; only exactly zero hides it.
    if (t.itemDiscounts != 0)
        s += QStringLiteral("   Total Item Discount: ") + money::Format(t.itemDiscounts);
    return s;
}

}  // namespace tarn::cashier
