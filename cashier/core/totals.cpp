#include "totals.h"

#include "cashier/core/basket.h"

#include <QLocale>

namespace tarn::cashier {

QString TotalsLine(const Totals& t)
{
    QString s = QStringLiteral("Item Count: ") + QLocale::c().toString(t.lines) + QStringLiteral("   Total QTY: ") +
                money::Format(money::FromDouble(t.qty));
    if (t.itemDiscounts != 0)
        s += QStringLiteral("   Total Item Discount: ") + money::Format(t.itemDiscounts);
    return s;
}

QString AmountCapRefusal(const std::vector<BasketLine>& lines)
{
    using money::Cents;
    const QString cap = money::Format(money::kMaxAmount);
    Cents gross = 0, amount = 0;
    for (const BasketLine& l : lines) {
        const std::optional<Cents> lineGross =
            money::WithinCap(l.price) && money::WithinCap(l.discount) ? money::CheckedTimes(l.price, l.qty) : std::nullopt;
        const std::optional<Cents> lineAmount = lineGross ? money::Add(*lineGross, -l.discount) : std::nullopt;
        if (!lineAmount)
            return l.description + QStringLiteral(": the line would come to more than ") + cap +
                   QStringLiteral(". Nothing was changed.");
        const std::optional<Cents> g = money::Add(gross, *lineGross);
        const std::optional<Cents> a = money::Add(amount, *lineAmount);
        if (!g || !a)
            return QStringLiteral("The sale would come to more than ") + cap + QStringLiteral(". Nothing was changed.");
        gross = *g;
        amount = *a;
    }
    if (!lines.empty()) {
        const Cents grossDiscount = lines.front().overdisc;
        if (!money::WithinCap(grossDiscount) || !money::Add(amount, -grossDiscount))
            return QStringLiteral("The sale would come to more than ") + cap + QStringLiteral(". Nothing was changed.");
    }
    return {};
}

}  // namespace tarn::cashier
