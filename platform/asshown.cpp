#include "platform/asshown.h"

#include <QMetaType>

namespace tarn::db {

namespace {

QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString selectList(const QStringList& columns)
{
    QStringList out{QStringLiteral("rowid")};
    for (const QString& c : columns)
        out << quoted(c);
    return out.join(QStringLiteral(", "));
}

}  // namespace

bool SameStored(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const int ta = a.metaType().id();
    const int tb = b.metaType().id();
    if (ta == QMetaType::QString || tb == QMetaType::QString)
        return ta == tb && a.toString() == b.toString();
    if (ta == QMetaType::QByteArray || tb == QMetaType::QByteArray)
        return ta == tb && a.toByteArray() == b.toByteArray();
    if (ta == QMetaType::Double || tb == QMetaType::Double)
        return a.toDouble() == b.toDouble();
    return a.toLongLong() == b.toLongLong();
}

qint64 AsShown::generation(Connection& c, const QString& schema)
{
    return c.value(QStringLiteral("PRAGMA %1.user_version").arg(quoted(schema))).toLongLong();
}

std::vector<QVariantList> AsShown::read(Connection& c, const QString& schema) const
{
    const QString from = quoted(schema) + QLatin1Char('.') + quoted(table_);
    std::vector<QVariantList> out;
    auto take = [&](const db::Row& r) {
        QVariantList v;
        v.reserve(r.count());
        for (int i = 0; i < r.count(); ++i)
            v << r.at(i);
        out.push_back(std::move(v));
        return true;
    };
    if (where_.isEmpty())
        c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(selectList(columns_), from), {rowid_}, take);
    else
        c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY rowid").arg(selectList(columns_), from, where_), values_,
                  take);
    return out;
}

std::optional<AsShown> AsShown::Row(Connection& c, const QString& table, qint64 rowid, const QStringList& columns,
                                    const QString& schema)
{
    AsShown s;
    s.table_ = table;
    s.columns_ = columns;
    s.rowid_ = rowid;
    s.generation_ = generation(c, schema);
    s.rows_ = s.read(c, schema);
    if (s.rows_.empty())
        return std::nullopt;
    return s;
}

std::optional<AsShown> AsShown::Row(WriteTx& tx, const QString& alias, const QString& table, qint64 rowid,
                                    const QStringList& columns)
{
    return Row(tx.connection(), table, rowid, columns, tx.schemaOf(alias));
}

AsShown AsShown::Rows(Connection& c, const QString& table, const QString& where, const QVariantList& values,
                      const QStringList& columns, const QString& schema)
{
    AsShown s;
    s.table_ = table;
    s.columns_ = columns;
    s.where_ = where;
    s.values_ = values;
    s.generation_ = generation(c, schema);
    s.rows_ = s.read(c, schema);
    return s;
}

AsShown AsShown::Rows(WriteTx& tx, const QString& alias, const QString& table, const QString& where,
                      const QVariantList& values, const QStringList& columns)
{
    return Rows(tx.connection(), table, where, values, columns, tx.schemaOf(alias));
}

AsShown AsShown::Held(const QString& table, qint64 rowid, const QStringList& columns, const QVariantList& values,
                      qint64 generation)
{
    AsShown s;
    s.table_ = table;
    s.columns_ = columns;
    s.rowid_ = rowid;
    s.generation_ = generation;
    QVariantList row{rowid};
    row << values;
    s.rows_.push_back(std::move(row));
    return s;
}

AsShown::State AsShown::check(Connection& c, const QString& schema) const
{
    if (generation(c, schema) != generation_)
        return State::Compacted;
    const std::vector<QVariantList> now = read(c, schema);
    if (where_.isEmpty() && now.empty())
        return State::Gone;
    if (now.size() != rows_.size())
        return State::Changed;
    for (size_t r = 0; r < now.size(); ++r) {
        if (now[r].size() != rows_[r].size())
            return State::Changed;
        for (int i = 0; i < now[r].size(); ++i)
            if (!SameStored(now[r][i], rows_[r][i]))
                return State::Changed;
    }
    return State::Same;
}

AsShown::State AsShown::check(WriteTx& tx, const QString& alias) const
{
    return check(tx.connection(), tx.schemaOf(alias));
}

QVariant AsShown::value(const QString& column) const
{
    // Column names are read without case, as everywhere in the database layer.
    for (int j = 0; j < columns_.size(); ++j)
        if (columns_[j].compare(column, Qt::CaseInsensitive) == 0)
            return rows_.empty() ? QVariant() : rows_.front().value(j + 1);
    return {};
}

QString AsShown::Text(State state, const QString& what)
{
    switch (state) {
    case State::Same:
        return {};
    case State::Changed:
        return QStringLiteral("Sorry, %1 was changed at another workstation while it was shown here.\n"
                              "Nothing was changed: it is shown again as it is now.")
            .arg(what);
    case State::Gone:
        return QStringLiteral("Sorry, %1 is no longer there: it was removed at another workstation while it was "
                              "shown here.\nNothing was changed.")
            .arg(what);
    case State::Compacted:
        return QStringLiteral("Sorry, %1 cannot be changed from what is shown here: its file was compacted at another "
                              "workstation while it was shown, and the compaction moved its rows.\nNothing was "
                              "changed: look it up again.")
            .arg(what);
    }
    return {};
}

QString RowIdGenerationSql()
{
    return QStringLiteral("PRAGMA user_version");
}

QString RowIdsMovedSql(qint64 generationReadBefore)
{
    // user_version is a signed 32-bit field of the file's header: wrap rather than overflow.
    const qint64 next = generationReadBefore >= 0x7fffffff ? 1 : generationReadBefore + 1;
    return QStringLiteral("PRAGMA user_version = %1").arg(next);
}

void RowIdsMoved(Connection& c)
{
    c.exec(RowIdsMovedSql(c.value(RowIdGenerationSql()).toLongLong()));
}

}  // namespace tarn::db
