#include "money.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace tarn::money {

Cents FromDouble(double amount)
{
    const double x = amount * 100.0;
    // A value no field lets through (a damaged row, a foreign writer) saturates instead of
    // wrapping round: the cap checks then refuse it.
    if (std::isnan(x))
        return 0;
    if (std::fabs(x) >= 9.0e18)
        return x > 0 ? std::numeric_limits<Cents>::max() / 2 : std::numeric_limits<Cents>::min() / 2;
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

Typed Read(const QString& text, Sign sign)
{
    Typed r;
    QString t = text.trimmed();
    if (t.isEmpty())
        return r;
    r.problem = Typed::NotAnAmount;
    if (t.startsWith(QLatin1Char('P'), Qt::CaseInsensitive))
        t = t.mid(1).trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1).trimmed();
    }
    // Plain digits, or digits with a comma between each group of three; then a point and
    // decimals (counted afterwards, so that "0.005" gets its own reason).
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = form.match(t);
    if (t.isEmpty() || !m.hasMatch())
        return r;
    QString whole = m.captured(1);
    whole.remove(QLatin1Char(','));
    const QString decimals = m.captured(2);
    if (whole.isEmpty() && decimals.isEmpty())
        return r;
    if (decimals.size() > 2) {
        r.problem = Typed::Decimals;
        return r;
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 8) {  // past 99,999,999 before the decimals; also keeps toLongLong in range
        r.problem = negative && sign == Sign::NonNegative ? Typed::Negative : Typed::TooLarge;
        return r;
    }
    const Cents c = (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 + (decimals + QStringLiteral("00")).left(2).toLongLong();
    if (negative && c != 0 && sign == Sign::NonNegative) {
        r.problem = Typed::Negative;
        return r;
    }
    r.problem = Typed::None;
    r.value = negative ? -c : c;
    return r;
}

QString Refusal(const QString& field, Typed::Problem problem)
{
    QString why;
    switch (problem) {
    case Typed::None:
        return {};
    case Typed::Empty:
        why = QStringLiteral("an amount is needed (0.00 for none).");
        break;
    case Typed::NotAnAmount:
        why = QStringLiteral("not an amount. Type digits, with commas between thousands and at most two decimals, "
                             "as in 1,234.50.");
        break;
    case Typed::Decimals:
        why = QStringLiteral("amounts have at most two decimals.");
        break;
    case Typed::Negative:
        why = QStringLiteral("the amount cannot be below zero.");
        break;
    case Typed::TooLarge:
        why = QStringLiteral("the amount cannot be above ") + Format(kMaxAmount) + QLatin1Char('.');
        break;
    }
    return field + QStringLiteral(": ") + why;
}

std::optional<Cents> Parse(const QString& text)
{
    return Read(text, Sign::Any).value;
}

bool WithinCap(Cents amount)
{
    return amount >= -kMaxAmount && amount <= kMaxAmount;
}

std::optional<Cents> Add(Cents a, Cents b)
{
    Cents sum = 0;
    if (__builtin_add_overflow(a, b, &sum) || !WithinCap(sum))
        return std::nullopt;
    return sum;
}

std::optional<Cents> CheckedTimes(Cents price, double qty)
{
    const double x = ToDouble(price) * qty;
    if (!std::isfinite(x) || std::fabs(x) > ToDouble(kMaxAmount))
        return std::nullopt;
    const Cents c = FromDouble(x);
    if (!WithinCap(c))
        return std::nullopt;
    return c;
}

}  // namespace tarn::money
