#include "dates.h"

#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace tarn::dates {

QString Iso(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString IsoDateTime(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString LongDate(const QDate& d)
{
    return d.isValid() ? QLocale::c().toString(d, QStringLiteral("MMMM d, yyyy")) : QString();
}

QString ShortDate(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString Time12(const QTime& t)
{
    return t.isValid() ? QLocale::c().toString(t, QStringLiteral("hh:mm:ss AP")) : QString();
}

std::optional<QDate> ParseShortDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

namespace {

// The digits of text[from, from + n) as a number; -1 when one is no digit.
int digitsAt(const QString& text, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" (or with a T), read by hand: reports
// read one per row, and the general parser costs more than reading the row. Anything else (or
// an impossible day) goes to the general parser.
// A local date and time is not built here: each costs a look at the system's time zone file.
struct IsoParts {
    QDate date;
    QTime time;
};
std::optional<IsoParts> isoFast(const QString& t)
{
    if (t.size() != 10 && t.size() < 19)
        return std::nullopt;
    if (t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    const int y = digitsAt(t, 0, 4), mo = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
    const QDate date(y, mo, d);
    if (y < 0 || mo < 0 || d < 0 || !date.isValid())
        return std::nullopt;
    if (t.size() == 10)
        return IsoParts{date, QTime(0, 0)};
    if ((t[10] != u' ' && t[10] != u'T') || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    const int h = digitsAt(t, 11, 2), mi = digitsAt(t, 14, 2), sec = digitsAt(t, 17, 2);
    const QTime time(h, mi, sec);
    if (h < 0 || mi < 0 || sec < 0 || !time.isValid())
        return std::nullopt;
    return IsoParts{date, time};
}

}  // namespace

QDateTime ParseAnyDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (const auto fast = isoFast(t))
        return QDateTime(fast->date, fast->time);
    QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(t.left(19), Qt::ISODate);
    if (dt.isValid())
        return dt;
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    if (auto s = ParseShortDate(t))
        return QDateTime(*s, QTime(0, 0));
    const QLocale c = QLocale::c();
    for (const char* f : {"MMMM d, yyyy hh:mm:ss AP", "MMMM d, yyyy h:mm:ss AP", "MMMM d, yyyy"}) {
        dt = c.toDateTime(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

DayAndTime ParseAnyDayAndTime(const QString& text)
{
    if (const auto fast = isoFast(text.trimmed()))
        return {fast->date, fast->time};
    const QDateTime t = ParseAnyDateTime(text);
    return {t.date(), t.time()};
}

QDate ParseAny(const QString& text)
{
    if (const auto fast = isoFast(text.trimmed()))
        return fast->date;
    return ParseAnyDateTime(text).date();
}

}  // namespace tarn::dates
