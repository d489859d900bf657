/*
 * Shared pieces for building report data: date captions, a date range's query bounds, text and
 * percent helpers, a forward-only prepared query that throws db::DbError with the failing SQL, and
 * ScratchTx. ScratchTx opens a scratch database, attaches source databases under aliases and runs
 * all work inside one transaction, which is rolled back on destruction unless commit() was called.
 * SQL given to ScratchTx names scratch tables as {s}.table. StampHeaders uses a ScratchTx to make
 * sure the headers table has a row and to stamp it with the range caption.
 */
#include "cashier/reports/data/reportrun.h"

#include "framework/globals.h"
#include "platform/dates.h"
#include "platform/log.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>
#include <cmath>

namespace tarn::cashier::reports {

QString RangeText(const QDate& start, const QDate& end)
{
    return dates::LongDate(start) + QStringLiteral(" to ") + dates::LongDate(end);
}

// The month is the US-English abbreviation whatever the system locale, followed by '. ', the
// unpadded day, ', ' and the year, as in Mar. 5, then the year.
QString AbbreviatedDate(const QDate& d)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(d, QStringLiteral("MMM")) + QStringLiteral(". ") + QString::number(d.day()) +
           QStringLiteral(", ") + QString::number(d.year());
}

// The second bound is one day past end, so a comparison that excludes it still takes in the whole
// of end's day.
QVariantList DayBounds(const QDate& start, const QDate& end)
{
    return {dates::Iso(start), dates::Iso(end.addDays(1))};
}

bool EndsInNumber(const QString& text)
{
    if (text.size() < 6)
        return false;
    for (qsizetype i = text.size() - 6; i < text.size(); ++i)
        if (!text[i].isDigit())
            return false;
    return true;
}

// When the last six characters are digits, the last ten are dropped: a 16-character text ending in
// six digits keeps its first 6, and a shorter one becomes empty.
QString WithoutClientNumber(const QString& text)
{
    return EndsInNumber(text) ? text.left(std::max<qsizetype>(0, text.size() - 10)) : text;
}

// A zero or negative total gives 0 rather than dividing, and the result rounds half away from
// zero: 1 of 3 gives 33, 2 of 3 gives 67.
int Percent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    return int(std::lround(double(done) * 100.0 / double(total)));
}

// Forward-only is set before prepare, so rows are read once and in order; a failed prepare throws
// with the SQL in brackets and the database path.
Prepared::Prepared(QSqlDatabase db, const QString& sql, const QString& path) : q_(db), sql_(sql), path_(path)
{
    q_.setForwardOnly(true);
    if (!q_.prepare(sql))
        throw db::DbError(q_.lastError().text() + QStringLiteral(" [") + sql + QStringLiteral("]"), path_);
}

void Prepared::run(const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        q_.bindValue(i, params[i]);
    if (!q_.exec())
        throw db::DbError(q_.lastError().text() + QStringLiteral(" [") + sql_ + QStringLiteral("]"), path_);
}

// finish() releases the result after at most one row is read, so the same query can run again.
std::optional<db::Row> Prepared::first(const QVariantList& params)
{
    run(params);
    std::optional<db::Row> row;
    if (q_.next())
        row = db::Row(q_.record());
    q_.finish();
    return row;
}

// Each source is attached under its alias before BEGIN; open_ tells the destructor a transaction
// is pending.
ScratchTx::ScratchTx(const QString& scratchPath, const Sources& sources)
{
    conn_.emplace(db::Connection::open(scratchPath));
    for (const auto& [alias, path] : sources)
        conn_->attach(path, alias);
    conn_->exec(QStringLiteral("BEGIN"));
    open_ = true;
}

// A rollback error is logged, not thrown, because this runs in a destructor.
ScratchTx::~ScratchTx()
{
    if (!open_ || !conn_)
        return;
    try {
        conn_->exec(QStringLiteral("ROLLBACK"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "report scratch write not rolled back:" << e.message;
    }
}

// Only the literal {s}. is rewritten, so {s}.headers becomes main.headers and attached aliases
// pass through.
QString ScratchTx::expand(const QString& sql)
{
    QString out = sql;
    return out.replace(QStringLiteral("{s}."), QStringLiteral("main."));
}

db::ExecResult ScratchTx::exec(const QString& sql, const QVariantList& params)
{
    return conn_->exec(expand(sql), params);
}

std::vector<db::Row> ScratchTx::rows(const QString& sql, const QVariantList& params)
{
    return conn_->rows(expand(sql), params);
}

QVariant ScratchTx::value(const QString& sql, const QVariantList& params)
{
    return conn_->value(expand(sql), params);
}

void ScratchTx::forEach(const QString& sql, const QVariantList& params, const std::function<bool(const db::Row&)>& fn)
{
    conn_->forEach(expand(sql), params, fn);
}

Prepared ScratchTx::prepare(const QString& sql)
{
    return Prepared(conn_->handle(), expand(sql), conn_->path());
}

void ScratchTx::commit()
{
    conn_->exec(QStringLiteral("COMMIT"));
    open_ = false;
}

// Only the insert is conditional; the UPDATE stamps every header row with the posted marker and
// the range caption.
void StampHeaders(ScratchTx& tx, const QDate& start, const QDate& end)
{
    // A workstation nobody has logged in on yet has no header row; the report still needs one.
    if (tx.value(QStringLiteral("SELECT count(*) FROM {s}.headers")).toLongLong() == 0) {
        const auto& h = G().CompanyHeader;
        tx.exec(QStringLiteral("INSERT INTO {s}.headers (company, address, telnos, tinno, xxx) VALUES (?, ?, ?, ?, 1)"),
                {h[1], h[2], h[3], h[4]});
    }
    tx.exec(QStringLiteral("UPDATE {s}.headers SET refno = 'POSTED', heads = 'ALL', rangers = ?"), {RangeText(start, end)});
}

}  // namespace tarn::cashier::reports
