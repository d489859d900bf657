/*
 * Parses and checks what the cashier types for amounts and quantities. split strips an optional
 * peso sign and a minus sign, then matches comma-grouped or plain digits with optional decimals.
 * ParseTypedAmount turns the result into whole cents and ParseTypedQty into hundredths; both
 * refuse negatives, over-long whole parts and more than two decimals. CheckQuantity and
 * CheckTypedPrice then apply the value rules to what was parsed.
 */
#include "saleentry.h"

#include "cashier/pos/pricing.h"

#include <QRegularExpression>
#include <cmath>

namespace tarn::cashier {

namespace {

// Digits with commas only between groups of three, or plain digits; then up to any number of
// decimals (counted afterwards, so that "1.005" gets its own message).
struct Split {
    bool ok = false;
    bool negative = false;
    QString whole;
    QString decimals;
};

Split split(QString t, bool allowPeso)
{
    Split s;
    t = t.trimmed();
    if (allowPeso && (t.startsWith(QLatin1Char('P')) || t.startsWith(QLatin1Char('p'))))
        t = t.mid(1).trimmed();
    if (t.startsWith(QLatin1Char('-'))) {
        s.negative = true;
        t = t.mid(1).trimmed();
    }
    static const QRegularExpression re(QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?$"));
    const auto m = re.match(t);
    // The pattern's \d* also matches an empty text or a lone point, so those two are refused here.
    if (!m.hasMatch() || t.isEmpty() || t == QLatin1String("."))
        return s;
    s.whole = m.captured(1).remove(QLatin1Char(','));
    s.decimals = m.captured(2);
    if (s.whole.isEmpty() && s.decimals.isEmpty())
        return s;
    s.ok = true;
    return s;
}

}  // namespace

TypedAmount ParseTypedAmount(const QString& text)
{
    TypedAmount a;
    if (text.trimmed().isEmpty()) {
        a.empty = true;
        return a;
    }
    const Split s = split(text, true);
    if (!s.ok) {
        a.error = kNumericOnlyMessage;
        return a;
    }
    if (s.negative) {
        a.error = kNumericOnlyMessage;
        return a;
    }
    if (s.decimals.size() > 2) {
        a.error = kTwoDecimalsMessage;
        return a;
    }
    // At most twelve whole digits, so whole * 100 stays well inside qint64.
    if (s.whole.size() > 12) {
        a.error = kNumericOnlyMessage;
        return a;
    }
    const qint64 whole = s.whole.isEmpty() ? 0 : s.whole.toLongLong();
    // Decimals are padded and cut to two places: "12.5" gives 1200 + 50 = 1250 cents, and "12"
    // gives 1200.
    const qint64 cents = (s.decimals + QStringLiteral("00")).left(2).toLongLong();
    a.value = whole * 100 + cents;
    return a;
}

TypedQty ParseTypedQty(const QString& text)
{
    TypedQty q;
    if (text.trimmed().isEmpty()) {
        q.empty = true;
        return q;
    }
    const Split s = split(text, false);
    if (!s.ok || s.negative || s.whole.size() > 9) {
        q.error = kNumericOnlyMessage;
        return q;
    }
    if (s.decimals.size() > 2) {
        q.error = QStringLiteral("Quantities have at most two decimals.");
        return q;
    }
    // Built from integer hundredths, so "2.5" gives 250 / 100.0 = 2.5.
    const qint64 hundredths = (s.whole.isEmpty() ? 0 : s.whole.toLongLong()) * 100 +
                              (s.decimals + QStringLiteral("00")).left(2).toLongLong();
    q.value = double(hundredths) / 100.0;
    return q;
}

QString CheckQuantity(const QString& codes, double qty)
{
    if (!(qty > 0))
        return kQtyPositiveMessage;
    const int kind = KindOfCode(codes);
    // Codes of kind 1 or 2 take only whole quantities, so 1.5 is refused for them.
    if ((kind == 1 || kind == 2) && std::floor(qty) != qty)
        return kWholeUnitsMessage;
    return {};
}

QString CheckTypedPrice(const TypedAmount& a)
{
    if (!a.error.isEmpty())
        return a.error;
    // An entry with no value passes; only a value above kMaxTypedPrice is refused.
    if (a.value && *a.value > kMaxTypedPrice)
        return kNumericOnlyMessage;
    return {};
}

}  // namespace tarn::cashier
