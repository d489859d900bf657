/*
 * Turns a cashier's typed price and quantity text into values or refusal messages, then checks
 * them before a line is added. Both parsers go through money::Read and map its problem to empty, a
 * value or a message. CheckTypedPrice and CheckQuantity then refuse what parsed but still cannot
 * be sold.
 */
#include "saleentry.h"

#include "cashier/core/pricing.h"
#include "framework/roomrates.h"

#include <cmath>

namespace tarn::cashier {

TypedAmount ParseTypedAmount(const QString& text)
{
    TypedAmount a;
    const money::Typed t = money::Read(text);
    switch (t.problem) {
    case money::Typed::None:
        a.value = t.value;
        break;
    case money::Typed::Empty:
        a.empty = true;
        break;
    case money::Typed::Decimals:
        a.error = kTwoDecimalsMessage;
        break;
    default:
        a.error = kNumericOnlyMessage;
        break;
    }
    return a;
}

TypedQty ParseTypedQty(const QString& text)
{
    // The amount's grammar, in hundredths of a unit, without the peso sign.
    TypedQty q;
    const QString t = text.trimmed();
    // A leading P is refused here because money::Read accepts it on amounts, so "P2" as a quantity
    // gets the numeric-only message.
    const money::Typed r =
        t.startsWith(QLatin1Char('P'), Qt::CaseInsensitive) ? money::Typed{money::Typed::NotAnAmount, {}} : money::Read(t);
    switch (r.problem) {
    case money::Typed::None:
        // money::Read gives hundredths, so "2.5" reads as 250 and becomes 2.5.
        q.value = double(*r.value) / 100.0;
        break;
    case money::Typed::Empty:
        q.empty = true;
        break;
    case money::Typed::Decimals:
        q.error = QStringLiteral("Quantities have at most two decimals.");
        break;
    default:
        q.error = kNumericOnlyMessage;
        break;
    }
    return q;
}

Result<> CheckQuantity(const QString& codes, double qty)
{
    // Written as !(qty > 0) so that zero, negatives and NaN all fail.
    if (!(qty > 0))
        return Fail(kQtyPositiveMessage);
    const int kind = KindOfCode(codes);
    // Code kinds 1 and 2 need whole units: 1.5 fails, 2.0 passes.
    if ((kind == 1 || kind == 2) && std::floor(qty) != qty)
        return Fail(kWholeUnitsMessage);
    return Ok();
}

Result<> CheckTypedPrice(const TypedAmount& a)
{
    if (!a.error.isEmpty())
        return Fail(a.error);
    // An empty amount carries no value and passes; past the cap it gets the numeric-only message.
    if (a.value && *a.value > kMaxTypedPrice)
        return Fail(kNumericOnlyMessage);
    return Ok();
}

}  // namespace tarn::cashier
