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
    // Written right to left by hand: the reports format an amount or two on every row.
    const bool neg = cents < 0;
    quint64 a = neg ? 0 - quint64(cents) : quint64(cents);
    char text[32];
    int at = int(sizeof text);
    const int fraction = int(a % 100);
    a /= 100;
    text[--at] = char('0' + fraction % 10);
    text[--at] = char('0' + fraction / 10);
    text[--at] = '.';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            text[--at] = ',';
        text[--at] = char('0' + a % 10);
        a /= 10;
        ++digits;
    } while (a != 0);
    if (neg)
        text[--at] = '-';
    return QString::fromLatin1(text + at, qsizetype(sizeof text) - at);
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
