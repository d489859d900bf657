/*
 * Chooses how many readers to run, from the machine's ideal thread count held between 2 and 8, and
 * cuts the rowids of a table's lines in a date range into contiguous half-open spans, one for each
 * part. For rowids 10 to 19 in three parts, the spans are [10,13), [13,16) and [16,20). The count
 * never exceeds the rowids in the span, so no part is empty, and an empty range gives no spans.
 */
#include "cashier/reports/data/inorder.h"

#include <QThread>
#include <algorithm>

namespace tarn::cashier::reports {

int ReadThreads()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

std::vector<std::pair<qint64, qint64>> RowidParts(db::Connection& conn, const QString& table, const QVariantList& range, int parts)
{
    // min and max come from the date index alone (its entries carry the rowid): no row is read.
    const std::vector<db::Row> bounds =
        conn.rows(QStringLiteral("SELECT min(rowid), max(rowid) FROM %1 WHERE dates >= ? AND dates < ?").arg(table), range);
    std::vector<std::pair<qint64, qint64>> spans;
    if (bounds.empty() || bounds.front().at(0).isNull())
        return spans;
    const qint64 first = bounds.front().at(0).toLongLong();
    const qint64 end = bounds.front().at(1).toLongLong() + 1;
    const qint64 count = std::clamp<qint64>(parts, 1, end - first);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 from = first + (end - first) * i / count;
        const qint64 to = first + (end - first) * (i + 1) / count;
        spans.emplace_back(from, to);
    }
    return spans;
}

}  // namespace tarn::cashier::reports
