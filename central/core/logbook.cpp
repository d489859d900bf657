#include "central/core/logbook.h"

#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"

#include <QRegularExpression>

namespace tarn::central {

std::optional<QDate> ParseCutOffDate(const QString& answer)
{
    const QString t = answer.trimmed();
    static const QRegularExpression shortForm(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = shortForm.match(t);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        const QDate d(year, m.captured(1).toInt(), m.captured(2).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (iso.match(t).hasMatch()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

namespace {

QString shownDate(const QString& stored)
{
    const QDateTime at = dates::ParseAnyDateTime(stored);
    if (!at.isValid())
        return stored;
    return dates::ShortDate(at.date()) + QLatin1Char(' ') + dates::Time12(at.time());
}

}  // namespace

QString LogBookView(const QString& loggerDb, const QDate& cutOff, const QString& answer)
{
    const QString cleaned = CleanText(answer);
    const bool byAction = cleaned.startsWith(QLatin1Char('*'));
    const QString key = byAction ? cleaned.mid(1) : cleaned;
    QString out = byAction ? QStringLiteral("kTul> Displaying Logbook with Action ") + key
                           : QStringLiteral("kTul> Displaying Logbook of ") + key;
    out += QStringLiteral(" from ") + dates::LongDate(cutOff) + QStringLiteral("...\n");
    // An encoder is first looked for at the end of the names: the listing starts at the first
    // entry whose encoder ends with the name, and goes on with every entry whose encoder holds it.
    const QString sql = QStringLiteral("SELECT logid, Dates, encoder, Action FROM logbook WHERE Dates >= ? AND %1 "
                                       "ORDER BY logid, rowid")
                            .arg(search::NameFitsSql(byAction ? QStringLiteral("Action") : QStringLiteral("encoder"),
                                                     byAction ? search::Fit::StartsWith : search::Fit::Contains));
    bool started = byAction;
    int found = 0;
    try {
        db::Connection conn = db::Connection::open(loggerDb, true);
        search::UseNameRule(conn);
        conn.forEach(sql, {dates::Iso(cutOff), key}, [&](const db::Row& r) {
            started = started || search::NameFits(r.text(QStringLiteral("encoder")), key, search::Fit::EndsWith);
            if (!started)
                return true;
            QString line = QString::number(r.integer(QStringLiteral("logid"))) + QStringLiteral(". ");
            if (byAction)
                line += r.text(QStringLiteral("encoder")) + QStringLiteral(": ");
            line += r.text(QStringLiteral("Action")) + QStringLiteral(" - ") + shownDate(r.text(QStringLiteral("Dates")));
            out += QLatin1Char('\n') + line + QLatin1Char('\n');
            ++found;
            return true;
        });
    } catch (const db::DbError& e) {
        // Not "Found nothing": the log book could not be read.
        qCWarning(lcDb) << "log book not readable:" << e.what();
        return out + QLatin1Char('\n') + db::CannotReadText(e) + QStringLiteral("\n\nkTul> ");
    }
    if (found == 0)
        out += QStringLiteral("\nFound nothing...\n");
    out += QStringLiteral("\nkTul> ");
    return out;
}

Result<int> CopyLogBookForPrint(const QString& loggerDb, const QString& temp1Db)
{
    try {
        db::WriteTx tx({{QStringLiteral("t"), temp1Db}, {QStringLiteral("lg"), loggerDb}});
        tx.exec(QStringLiteral("DELETE FROM {t}.logbook"));
        const db::ExecResult r = tx.exec(QStringLiteral("INSERT INTO {t}.logbook (logid, Dates, encoder, Action) "
                                                        "SELECT logid, Dates, encoder, Action FROM {lg}.logbook ORDER BY logid"));
        tx.commit();
        return r.rowsAffected;
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The log book could not be copied for printing: %1").arg(e.message));
    }
}

QString LogBookReportTitle(bool perEncoder, const QString& versionText)
{
    return (perEncoder ? QStringLiteral(" Log Book Entries (Per Encoder)     ") : QStringLiteral(" Log Book Entries (View All)     ")) +
           versionText + QStringLiteral("         Alt-F4 to Exit window...");
}

}  // namespace tarn::central
