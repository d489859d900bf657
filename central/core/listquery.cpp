/*
 * Builds and runs the library list's query. WhereOrder turns a ListQuery and the chosen filter
 * into WHERE and ORDER BY text with its bound values, and ReadList, CountList and ExportForPrint
 * all use it, so the list, its count and the printout select the same rows. Reads open the library
 * file read-only; the print export writes into a separate temp file with the library attached as
 * lib. TypeAheadValue finds the first entry whose column starts with the typed text, and
 * WriteFailure turns a database error into the text the user reads, logging it.
 */
#include "listquery.h"

#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "framework/immediate.h"
#include "platform/log.h"
#include "platform/readfailure.h"

namespace tarn::central::library {

QString FilterCaption(Filter f)
{
    switch (f) {
    case Filter::Active: return QStringLiteral("Filter: Active Records Only");
    case Filter::Inactive: return QStringLiteral("Filter: Non-Active Records Only");
    case Filter::All: break;
    }
    // Filter::All, and any value outside the switch, falls through to the all-records caption.
    return QStringLiteral("Filter: All Records");
}

// The query's own condition is put in parentheses, so an OR inside it stays apart from the
// filter's AND. Its values are the only bound values; the filter adds none. Inactive also takes
// rows whose active is null. For example, condition "kind = ?" with Active gives " WHERE (kind =
// ?) AND active = 1", then the order.
Sql WhereOrder(const ListQuery& query, Filter filter, bool withOrder)
{
    QStringList conditions;
    Sql s;
    if (!query.condition.isEmpty()) {
        conditions << QLatin1Char('(') + query.condition + QLatin1Char(')');
        s.values = query.conditionValues;
    }
    if (query.filterable && filter != Filter::All)
        conditions << (filter == Filter::Active ? QStringLiteral("active = 1") : QStringLiteral("coalesce(active, 0) = 0"));
    if (!conditions.isEmpty())
        s.text = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // CountList passes false, since a count needs no order.
    if (withOrder && !query.order.isEmpty())
        s.text += QStringLiteral(" ORDER BY ") + query.order;
    return s;
}

// *read is set only when a pointer is given and the file opened; any read failure becomes the
// user's text.
Result<std::vector<db::Row>> ReadList(const QString& tarnFileDb, const ListQuery& query, Filter filter, db::ReadMark* read)
{
    const Sql s = WhereOrder(query, filter);
    try {
        db::Connection c = db::Connection::open(tarnFileDb, true);
        // Before the rows: a row added after it under a listed row's id is told from that row.
        if (read)
            *read = db::AsShown::MarkOf(c, query.table);
        // The row id names the row an action on it checks (codes are drawn again after a removal).
        return c.rows(QStringLiteral("SELECT rowid AS rowid, * FROM ") + query.table + s.text, s.values);
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The library could not be read."), e));
    }
}

Result<qint64> CountList(const QString& tarnFileDb, const ListQuery& query, Filter filter)
{
    const Sql s = WhereOrder(query, filter, false);
    try {
        db::Connection c = db::Connection::open(tarnFileDb, true);
        // count(code) skips null codes, so a row without a code is listed but not counted. A
        // failure is logged here and returned as the plain read-failure text.
        return c.value(QStringLiteral("SELECT count(code) FROM ") + query.table + s.text, s.values).toLongLong();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "library count not readable:" << e.what();
        return Fail(db::CannotReadText(e));
    }
}

namespace {

// The print table's columns as the temp file defines them, minus refno and filterz (compared
// case-blind), which the export fills itself.
QStringList printColumns(db::Connection& c, const QString& table)
{
    QStringList out;
    for (const db::Row& r : c.rows(QStringLiteral("PRAGMA main.table_info(") + table + QLatin1Char(')'))) {
        const QString name = r.text(QStringLiteral("name"));
        if (name.compare(QStringLiteral("refno"), Qt::CaseInsensitive) != 0 &&
            name.compare(QStringLiteral("filterz"), Qt::CaseInsensitive) != 0)
            out << name;
    }
    return out;
}

}  // namespace

Result<void> ExportForPrint(const QString& tarnFileDb, const QString& temp2Db, const ListQuery& query, Filter filter)
{
    try {
        db::Connection c = db::Connection::open(temp2Db);
        // Read before the library is attached, so main's schema is the one asked. An empty list
        // means the print table is not there, and the export stops.
        const QStringList columns = query.exportColumns.isEmpty() ? printColumns(c, query.table) : query.exportColumns;
        if (columns.isEmpty())
            throw db::DbError(QStringLiteral("no print table ") + query.table, temp2Db);
        c.attach(tarnFileDb, QStringLiteral("lib"));
        const Sql s = WhereOrder(query, filter);
        const QString list = columns.join(QLatin1Char(','));
        framework::InImmediateWrite(c, [&] {
            c.exec(QStringLiteral("DELETE FROM main.") + query.table);
            // The caption is bound first, because its ? in the SELECT list comes before those of
            // the WHERE text.
            QVariantList values{FilterCaption(filter)};
            values += s.values;
            c.exec(QStringLiteral("INSERT INTO main.%1 (%2, refno, filterz) SELECT %2, 'TARN', ? FROM lib.%1")
                           .arg(query.table, list) + s.text,
                   values);
            // The rate table is copied whole, without the list's filter.
            if (!query.rateTable.isEmpty()) {
                c.exec(QStringLiteral("DELETE FROM main.") + query.rateTable);
                c.exec(QStringLiteral("INSERT INTO main.%1 (code, roomcode, roomdesc, rates) "
                                      "SELECT code, roomcode, roomdesc, rates FROM lib.%1").arg(query.rateTable));
            }
            c.exec(QStringLiteral("UPDATE main.headers SET refno = 'TARN'"));
        });
        return Ok();
    } catch (const db::DbError& e) {
        return Fail(WriteFailure(QStringLiteral("The list could not be prepared for printing."), e));
    }
}

QString TypeAheadValue(const QString& tarnFileDb, const QString& table, const QString& column, const QString& text,
                       const QString& condition, const QVariantList& conditionValues)
{
    // An empty text after CleanUpper makes no read at all.
    const QString typed = CleanUpper(text);
    if (typed.isEmpty())
        return {};
    try {
        db::Connection c = db::Connection::open(tarnFileDb, true);
        search::UseNameRule(c);
        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(column, table) + search::NameFitsSql(column, search::Fit::StartsWith);
        QVariantList values{typed};
        if (!condition.isEmpty()) {
            sql += QStringLiteral(" AND (") + condition + QLatin1Char(')');
            values += conditionValues;
        }
        // The first row by rowid that fits wins; no match gives an empty text.
        return c.value(sql + QStringLiteral(" ORDER BY rowid LIMIT 1"), values).toString();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "type-ahead skipped, library not readable:" << e.what();
        // A read failure is only logged; the type-ahead then fills nothing.
        return {};
    }
}

QString WriteFailure(const QString& what, const db::DbError& e)
{
    qCWarning(lcDb) << what << e.what();
    QString why = QString::fromUtf8(e.what());
    // A busy error replaces the engine's text with the message about another workstation; the raw
    // error is still logged above.
    if (e.busy())
        why = QStringLiteral("Another workstation is writing the same files. Please try again.");
    // The text is a kCrLf, what failed, two kCrLf, then why.
    return kCrLf + what + kCrLf + kCrLf + why;
}

}  // namespace tarn::central::library
