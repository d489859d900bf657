/*
 * Builds the SQL for three ledger triggers that keep cashday, one row of cents a day, in step with
 * each insert, update and delete of a counted cash line. Ensure creates them with the table when
 * any of the four objects is missing. counts picks the lines, cents gives a line's signed amount,
 * and add and take put that amount on or off its day.
 */
#include "cashdays.h"

#include "framework/immediate.h"
#include "platform/db.h"
#include "platform/log.h"

namespace tarn::cashdays {

namespace {

// The same lines and the same rounding as a sum over the ledger would take.
QString counts(const QString& row)
{
    return QStringLiteral("%1.posted = 1 AND %1.fscode IN ('1101', '1102', '1103', '1301') AND %1.dates IS NOT NULL").arg(row);
}

QString cents(const QString& row)
{
    // Each line is rounded to whole cents on its own before debit less credit, with a missing side
    // taken as zero: a debit of 10.5 and no credit gives 1050.
    return QStringLiteral("CAST(ROUND(COALESCE(%1.debit, 0) * 100) AS INTEGER) - "
                          "CAST(ROUND(COALESCE(%1.credit, 0) * 100) AS INTEGER)")
        .arg(row);
}

QString add(const QString& row)
{
    // The SELECT has no FROM, so its WHERE decides whether the one row is inserted at all; a day
    // already present gets the cents added instead.
    return QStringLiteral("INSERT INTO cashday (day, cents) SELECT substr(%1.dates, 1, 10), %2 WHERE %3 "
                          "ON CONFLICT (day) DO UPDATE SET cents = cents + excluded.cents; ")
        .arg(row, cents(row), counts(row));
}

QString take(const QString& row)
{
    return QStringLiteral("UPDATE cashday SET cents = cents - (%1) WHERE day = substr(%2.dates, 1, 10) AND %3; ")
        .arg(cents(row), row, counts(row));
}

}  // namespace

void Ensure(db::Connection& c)
{
    // Without all three triggers (a new file, or a bulk loader that dropped them) the figures
    // may miss lines: they are summed again from the ledger.
    const char* kObjects = "SELECT count(*) FROM sqlite_master WHERE name IN ('cashday', 'cashday_new', 'cashday_edit', "
                           "'cashday_gone')";
    if (c.value(QLatin1String(kObjects)).toInt() == 4)
        return;
    framework::InImmediateWrite(c, [&] {
        c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cashday (day TEXT PRIMARY KEY, cents INTEGER NOT NULL) WITHOUT ROWID"));
        // The table is emptied before the refill below, so figures kept by triggers that already
        // existed are not counted twice.
        c.exec(QStringLiteral("DELETE FROM cashday"));
        c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS cashday_new AFTER INSERT ON ledger BEGIN ") + add(QStringLiteral("NEW")) +
               QStringLiteral("END"));
        // An edit takes the old line off its old day and then puts the new one on, so a line moved
        // to another day or out of the cash accounts moves its cents with it.
        c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS cashday_edit AFTER UPDATE OF posted, fscode, dates, debit, credit "
                              "ON ledger BEGIN ") +
               take(QStringLiteral("OLD")) + add(QStringLiteral("NEW")) + QStringLiteral("END"));
        c.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS cashday_gone AFTER DELETE ON ledger BEGIN ") +
               take(QStringLiteral("OLD")) + QStringLiteral("END"));
        c.exec(QStringLiteral("INSERT INTO cashday (day, cents) SELECT substr(l.dates, 1, 10), SUM(%1) FROM ledger l WHERE %2 "
                              "GROUP BY 1")
                   .arg(cents(QStringLiteral("l")), counts(QStringLiteral("l"))));
    });
}

}  // namespace tarn::cashdays
