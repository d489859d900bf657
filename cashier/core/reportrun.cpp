/*
 * Holds the text rules and header stamping that the cashier's report builders share. It formats
 * date ranges and abbreviated dates for headers, gives the ISO bounds that select whole days, and
 * builds the sort keys for names. It also strips the client number from payor texts, converts
 * progress to a percent, and phrases a failed build. StampHeaders writes the range into the
 * scratch file's header row inside the builder's transaction.
 */
#include "cashier/core/reportrun.h"

#include "framework/globals.h"
#include "framework/searchkey.h"
#include "platform/dates.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QLocale>
#include <cmath>

namespace tarn::cashier::reports {

QString BuildFailureReason(const db::DbError& e)
{
    // A busy error is reworded the way a read that gave up reports it; any other error keeps its
    // own message.
    return e.busy() ? db::CannotReadText(e) : e.message;
}

QString RangeText(const QDate& start, const QDate& end)
{
    return dates::LongDate(start) + QStringLiteral(" to ") + dates::LongDate(end);
}

QString AbbreviatedDate(const QDate& d)
{
    // A fixed English locale keeps the month abbreviation the same whatever the workstation's
    // locale is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(d, QStringLiteral("MMM")) + QStringLiteral(". ") + QString::number(d.day()) +
           QStringLiteral(", ") + QString::number(d.year());
}

QVariantList DayBounds(const QDate& start, const QDate& end)
{
    // The upper bound is the day after end, so a value carrying a time of day on the last day
    // still sorts below it.
    return {dates::Iso(start), dates::Iso(end.addDays(1))};
}

QString NameOrderKey(const QString& name)
{
    // The NFD form splits an accented letter into its base letter plus combining marks, and the
    // loop below drops the marks.
    const QString decomposed = search::FoldKey(name.trimmed()).normalized(QString::NormalizationForm_D);
    QString key = QStringLiteral("");
    key.reserve(decomposed.size());
    for (const QChar ch : decomposed) {
        const QChar::Category c = ch.category();
        if (c != QChar::Mark_NonSpacing && c != QChar::Mark_SpacingCombining && c != QChar::Mark_Enclosing)
            key += ch;
    }
    return key;
}

bool EndsInNumber(const QString& text)
{
    // A text shorter than six characters never ends in a number.
    if (text.size() < 6)
        return false;
    for (qsizetype i = text.size() - 6; i < text.size(); ++i)
        if (!text[i].isDigit())
            return false;
    return true;
}

QString WithoutClientNumber(const QString& text)
{
    // Ten characters are cut: the six digits plus the " - " before them and one more character.
    return EndsInNumber(text) ? text.left(std::max<qsizetype>(0, text.size() - 10)) : text;
}

int Percent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 0;
    // Rounds to the nearest percent. For example, 1 of 3 gives 33 and 2 of 3 gives 67.
    return int(std::lround(double(done) * 100.0 / double(total)));
}

void StampHeaders(ScratchTx& tx, const QDate& start, const QDate& end)
{
    // A workstation nobody has logged in on yet has no header row; the report still needs one.
    if (tx.value(QStringLiteral("SELECT count(*) FROM {s}.headers")).toLongLong() == 0) {
        const auto& h = G().CompanyHeader;
        tx.exec(QStringLiteral("INSERT INTO {s}.headers (company, address, telnos, tinno, xxx) VALUES (?, ?, ?, ?, 1)"),
                {h[1], h[2], h[3], h[4]});
    }
    // The update has no WHERE, so it stamps every header row, including one inserted just above.
    tx.exec(QStringLiteral("UPDATE {s}.headers SET refno = 'POSTED', heads = 'ALL', rangers = ?"), {RangeText(start, end)});
}

}  // namespace tarn::cashier::reports
