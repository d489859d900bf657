#include "dates.h"

#include <QLocale>
#include <QRegularExpression>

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

QDateTime ParseAnyDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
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

QDate ParseAny(const QString& text)
{
    return ParseAnyDateTime(text).date();
}

}  // namespace tarn::dates
