#pragma once
// What a library list shows and how it is read: the table, its fixed condition, the display
// filter and the order. One builder gives the WHERE and ORDER of the list, its count and its
// print export, so the three can never disagree. Every value is bound.

#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace tarn::central::library {

enum class Filter { All = 1, Active = 2, Inactive = 3 };
// "Filter: All Records", "Filter: Active Records Only", "Filter: Non-Active Records Only".
QString FilterCaption(Filter f);

struct ListQuery {
    QString table;                // the library table in tarnfile.mdb
    QString condition;            // a fixed condition with ? for its values, may be empty
    QVariantList conditionValues;
    bool filterable = true;       // the display filter works on column active
    QString order;                // the order expression (a column name or expression of ours)
    QStringList exportColumns;    // columns copied to the print table; empty: the print table's own
    QString rateTable;            // copied whole beside the list, may be empty
};

struct Sql {
    QString text;
    QVariantList values;
};
// " WHERE …" (empty when there is no condition) and, with the order, " ORDER BY …".
Sql WhereOrder(const ListQuery& query, Filter filter, bool withOrder = true);

// The listed rows in the list's order; a library that cannot be read is a failure saying so
// (never an empty list).
Result<std::vector<db::Row>> ReadList(const QString& tarnFileDb, const ListQuery& query, Filter filter,
                                      db::ReadMark* read = nullptr);
// The number of listed rows; a failure (logged) when the library cannot be read.
Result<qint64> CountList(const QString& tarnFileDb, const ListQuery& query, Filter filter);

// The print-by-export: the listed rows, in the list's order, into the print table of the same
// name in temp2 with refno "TARN" and the filter caption in filterz; the rate table whole;
// the header rows marked "TARN". One write on temp2.
Result<void> ExportForPrint(const QString& tarnFileDb, const QString& temp2Db, const ListQuery& query, Filter filter);

// The first stored value of column that starts with text, among the rows of the table that
// meet the condition; empty when none does. The text is looked up as the libraries store it
// (CleanUpper), wildcards taken as text.
QString TypeAheadValue(const QString& tarnFileDb, const QString& table, const QString& column, const QString& text,
                       const QString& condition = {}, const QVariantList& conditionValues = {});


// A library's failure as the user reads it: what was not done and why.
QString WriteFailure(const QString& what, const db::DbError& e);

}  // namespace tarn::central::library
