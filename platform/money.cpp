#include "money.h"

#include <cmath>

namespace tarn::money {

Cents FromDouble(double amount)
{
    const double x = amount * 100.0;
    // 1.005 is 1.00499999... in binary; a millionth of a cent decides the way it was meant.
    return static_cast<Cents>(std::llround(x + (x >= 0 ? 1e-6 : -1e-6)));
}

double ToDouble(Cents cents)
{
    return static_cast<double>(cents) / 100.0;
}

double Round2(double amount)
{
    return ToDouble(FromDouble(amount));
}

Cents Times(Cents price, double qty)
{
    return FromDouble(ToDouble(price) * qty);
}

QString Format(Cents cents)
{
    const bool neg = cents < 0;
    const quint64 a = neg ? quint64(-cents) : quint64(cents);
    QString whole = QString::number(a / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (neg ? QStringLiteral("-") : QString()) + whole + QLatin1Char('.') +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Format(double amount)
{
    return Format(FromDouble(amount));
}

std::optional<Cents> Parse(const QString& text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
        t = t.mid(1).trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 9e13)
        return std::nullopt;
    return FromDouble(v);
}

}  // namespace tarn::money
