/*
 * Cuts a report's range into ordered parts for parallel reading, either as rowid spans found
 * through a table's date index or as spans of whole days, and decides how many reader threads to
 * use. The spans cover the range without gaps or overlap and come out in order, so ReadInOrder can
 * hand their rows on as a single read would.
 */
#include "cashier/core/inorder.h"

#include "cashier/core/reportrun.h"

#include <QThread>
#include <algorithm>

namespace tarn::cashier::reports {

int ReadThreads()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

int ReadThreads(const RunContext& ctx)
{
    // A context value of zero or less falls back to the machine's count.
    return ctx.readThreads > 0 ? ctx.readThreads : ReadThreads();
}

std::vector<std::pair<qint64, qint64>> RowidParts(db::Connection& conn, const QString& table, const QVariantList& range, int parts)
{
    // min and max come from the date index alone (its entries carry the rowid): no row is read.
    const std::vector<db::Row> bounds =
        conn.rows(QStringLiteral("SELECT min(rowid), max(rowid) FROM %1 WHERE dates >= ? AND dates < ?").arg(table), range);
    std::vector<std::pair<qint64, qint64>> spans;
    if (bounds.empty() || bounds.front().at(0).isNull())
        return spans;
    // One is added to max because the spans are half-open, [from, to).
    return RowidSpans(bounds.front().at(0).toLongLong(), bounds.front().at(1).toLongLong() + 1, parts);
}

std::vector<std::pair<qint64, qint64>> RowidSpans(qint64 first, qint64 end, int parts)
{
    std::vector<std::pair<qint64, qint64>> spans;
    if (end <= first)
        return spans;
    // Never more spans than values, so no span is empty: first 10, end 20, parts 3 gives [10,13),
    // [13,16), [16,20).
    const qint64 count = std::clamp<qint64>(parts, 1, end - first);
    for (qint64 i = 0; i < count; ++i)
        spans.emplace_back(first + (end - first) * i / count, first + (end - first) * (i + 1) / count);
    return spans;
}

std::vector<QVariantList> DaySpans(const QDate& start, const QDate& end, int parts)
{
    // A reversed range still gives one span, one that holds nothing.
    if (end < start)
        return {DayBounds(start, end)};
    const qint64 days = start.daysTo(end) + 1;
    const qint64 count = std::clamp<qint64>(parts, 1, days);
    std::vector<QVariantList> spans;
    for (qint64 i = 0; i < count; ++i)
        spans.push_back(DayBounds(start.addDays(days * i / count), start.addDays(days * (i + 1) / count - 1)));
    return spans;
}

}  // namespace tarn::cashier::reports
