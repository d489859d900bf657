#pragma once
// Date and time forms. Storage is ISO-8601 text; screens and print use the system's own
// forms with English month names whatever the locale.
#include <QDateTime>
#include <QString>
#include <optional>

namespace tarn::dates {

QString Iso(const QDate& d);             // "2026-12-12"
QString IsoDateTime(const QDateTime& t); // "2026-12-12 18:05:09"
// Reads "YYYY-MM-DD" with or without a time, and the long and short forms below.
QDate ParseAny(const QString& text);
QDateTime ParseAnyDateTime(const QString& text);
// The day and time ParseAnyDateTime reads (an invalid day when none), without building a local
// moment: each of those costs a look at the system's time zone, once per printed date.
struct DayAndTime {
    QDate day;
    QTime time;
};
DayAndTime ParseAnyDayAndTime(const QString& text);

QString LongDate(const QDate& d);        // "mmmm d, yyyy": "December 12, 2026"
QString ShortDate(const QDate& d);       // "mm/dd/yyyy":   "12/12/2026"
QString Time12(const QTime& t);          // "hh:mm:ss AM/PM": "06:05:09 PM"
// "mm/dd/yyyy" (single-digit month and day accepted); nothing when not a real date.
std::optional<QDate> ParseShortDate(const QString& text);

}  // namespace tarn::dates
