#include "lists.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"

#include <QLocale>
#include <cmath>

namespace tarn::results {

namespace {

QString pos3()
{
    return files::Path(files::Db::Pos3);
}

// "m/d/yy" and "h:mm AM/PM" of the stored sale date and time.
QString seqLineText(const db::Row& r)
{
    const QDate d = dates::ParseAny(r.text(QStringLiteral("datetaken")));
    if (!d.isValid())
        return QStringLiteral("UNKNOWN");
    const QString stored = r.text(QStringLiteral("timetaken")).trimmed();
    QTime t = QLocale::c().toTime(stored, QStringLiteral("hh:mm:ss AP"));
    if (!t.isValid())
        t = dates::ParseAnyDateTime(stored).time();
    const QString time = t.isValid() ? QLocale::c().toString(t, QStringLiteral("h:mm AP")) : QString();
    return r.text(QStringLiteral("medlabdesc")) + QStringLiteral(" (") +
           QLocale::c().toString(d, QStringLiteral("M/d/yy")) + QStringLiteral(" - ") + time + QLatin1Char(')');
}

// The name the list shows: "LAST, FIRST (MIDDLE)".
const QString kNameExpr = QStringLiteral("coalesce(lastname,'') || ', ' || coalesce(firstname,'') || ' (' || "
                                         "coalesce(middlename,'') || ')'");

QString orderBy(int order)
{
    switch (order) {
    case 1: return QStringLiteral("accno, rowid");
    case 2: return QStringLiteral("fileno, ") + kNameExpr + QStringLiteral(", rowid");
    default: return kNameExpr + QStringLiteral(", rowid");
    }
}

QString columnExpr(int column)
{
    switch (column) {
    case 1: return QStringLiteral("accno");
    case 2: return QStringLiteral("CAST(fileno AS TEXT)");
    default: return kNameExpr;
    }
}

Result<std::optional<int>> positionWhere(int order, const QString& condition, const QVariantList& params)
{
    try {
        db::Connection c = db::Connection::open(pos3(), true);
        const QVariant v =
            c.value(QStringLiteral("SELECT rn FROM (SELECT row_number() OVER (ORDER BY %1) - 1 AS rn, * FROM xName) "
                                   "WHERE %2 ORDER BY rn LIMIT 1")
                        .arg(orderBy(order), condition),
                    params);
        if (!v.isValid() || v.isNull())
            return std::optional<int>();
        return std::optional<int>(v.toInt());
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list position not read:" << e.message;
        return Fail(e.message);
    }
}

// A whole number as the input boxes' answers are read: digits with an optional sign and
// fraction, rounded; nothing for anything else ("12a", "", "1e3" is taken as the number it is).
std::optional<double> numericAnswer(const QString& answer)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(answer.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

const char* const kFieldNames[6] = {"Lastname", "Firstname", "Middlename", "Date of Birth", "Civil Status", "Gender"};
const char* const kFieldColumns[6] = {"lastname", "firstname", "middlename", "birthdate", "civilstatus", "sex"};

}  // namespace

Result<std::vector<SeqLine>> ReadSeqLines(const QString& resultDb, int year, qint64 fileNo)
{
    std::vector<SeqLine> lines;
    QString sql = QStringLiteral("SELECT seqno, medlabdesc, datetaken, timetaken FROM xRecords WHERE years = ?");
    QVariantList params{year};
    if (fileNo != 0) {
        sql += QStringLiteral(" AND fileno = ?");
        params << fileNo;
    }
    sql += QStringLiteral(" ORDER BY seqno DESC, medlabdesc LIMIT %1").arg(kSeqLinesMax);
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        c.forEach(sql, params, [&](const db::Row& r) {
            lines.push_back({r.integer(QStringLiteral("seqno")), seqLineText(r)});
            return true;
        });
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence lists not read:" << e.message;
        return Fail(e.message);
    }
    return lines;
}

QString NoSequenceText(int year, const QString& fileBoxText)
{
    return QStringLiteral("There's no recorded Sequence number in %1 for File No. ").arg(year) + fileBoxText +
           QLatin1Char('.');
}

QString RenumberPrompt(qint64 oldSeq)
{
    return QStringLiteral("Enter New Sequence Number:") + kCrLf + kCrLf + QStringLiteral("To replace Sequence No. ") +
           QString::number(oldSeq) + QStringLiteral("...");
}

SeqRenumberOutcome RenumberSequence(const QString& resultDb, int year, qint64 oldSeq, const QString& answer)
{
    SeqRenumberOutcome out;
    const auto number = numericAnswer(answer);
    if (!number) {
        out.status = SeqRenumberOutcome::NotNumeric;
        out.message = QStringLiteral("Only numeric values are allowed here.");
        return out;
    }
    const double rounded = std::nearbyint(*number);
    if (rounded < 1 || rounded > 99999999) {
        out.status = SeqRenumberOutcome::OutOfRange;
        out.message = QStringLiteral("Only numeric values [1 to 99999999] are allowed here.");
        return out;
    }
    const qint64 newSeq = qint64(rounded);
    out.newSeq = newSeq;
    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        auto used = tx.first(QStringLiteral("SELECT fileno FROM {res}.xRecords WHERE years = ? AND seqno = ? LIMIT 1"),
                             {year, newSeq});
        if (used) {
            out.status = SeqRenumberOutcome::Taken;
            out.message = QStringLiteral("Sequence number %1 for Year %2 already used by File No. %3. Try another.")
                              .arg(newSeq)
                              .arg(year)
                              .arg(used->integer(QStringLiteral("fileno")));
            return out;
        }
        tx.exec(QStringLiteral("UPDATE {res}.xDetails SET seqno = ? WHERE seqno = ? AND years = ?"), {newSeq, oldSeq, year});
        tx.exec(QStringLiteral("UPDATE {res}.xRecords SET seqno = ? WHERE seqno = ? AND years = ?"), {newSeq, oldSeq, year});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence not renumbered:" << e.message;
        out.status = SeqRenumberOutcome::Failed;
        out.message = QStringLiteral("Sequence No. %1 was not changed: the result database could not be written.")
                          .arg(oldSeq) +
                      kCrLf + kCrLf + e.message;
        return out;
    }
    out.status = SeqRenumberOutcome::Renumbered;
    out.message = QStringLiteral("Sequence No. %1 successfully changed to %2.").arg(oldSeq).arg(newSeq);
    return out;
}

Result<> LoadNamesHere(const QString& resultDb)
{
    try {
        db::WriteTx tx({{QStringLiteral("loc"), pos3()}, {QStringLiteral("res"), resultDb}});
        tx.exec(QStringLiteral("DELETE FROM {loc}.xName"));
        tx.exec(QStringLiteral("INSERT INTO {loc}.xName (lastname, firstname, middlename, accno, fileno) "
                               "SELECT lastname, firstname, middlename, accno, fileno FROM {res}.xControls"));
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list not refilled:" << e.message;
        return Fail(e.message);
    }
    return Ok();
}

Result<db::Connection> OpenNameList()
{
    try {
        return db::Connection::open(pos3(), true);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client list not read:" << e.message;
        return Fail(e.message);
    }
}

QString NameListSql(int order)
{
    return QStringLiteral("SELECT ") + kNameExpr +
           QStringLiteral(" AS patients, accno, fileno, lastname, firstname, middlename FROM xName ORDER BY ") +
           orderBy(order);
}

Result<std::optional<int>> FindNameRow(int order, int column, const QString& text)
{
    return positionWhere(order, columnExpr(column) + QStringLiteral(" LIKE ? ESCAPE '\\'"), {db::likeStartsWith(text)});
}

Result<std::optional<int>> FindNameRowByFile(int order, qint64 fileNo)
{
    return positionWhere(order, QStringLiteral("fileno = ?"), {fileNo});
}

Result<std::optional<int>> FindNameRowByAccount(int order, const QString& accno)
{
    return positionWhere(order, QStringLiteral("accno = ?"), {accno});
}

QString NoClientText(int year)
{
    return QStringLiteral("There's no recorded File number in %1 at this very moment.").arg(year);
}

QString FieldNumberPrompt()
{
    QString p = QStringLiteral("Please Enter Field Number to Edit") + kCrLf +
                QStringLiteral("(eg.: 1 for Lastname, 2 for Firstname, etc):") + kCrLf + kCrLf;
    for (int i = 0; i < 6; ++i)
        p += QStringLiteral("   %1 = ").arg(i + 1) + QString::fromLatin1(kFieldNames[i]) + kCrLf;
    return p;
}

std::optional<int> FieldNumber(const QString& answer)
{
    const QString t = answer.trimmed();
    if (t.size() == 1 && t[0] >= QLatin1Char('1') && t[0] <= QLatin1Char('6'))
        return t[0].unicode() - '0';
    return std::nullopt;
}

QString FieldName(int field)
{
    return field >= 1 && field <= 6 ? QString::fromLatin1(kFieldNames[field - 1]) : QString();
}

QString NewValuePrompt(int field)
{
    return QStringLiteral("Please Enter New ") + FieldName(field) + QLatin1Char(':');
}

Result<QString> ClientFieldValue(int field, const QString& answer)
{
    if (field < 1 || field > 6)
        return Fail(kInvalidFieldNumber);
    const QString value = CleanText(answer.toUpper());
    if (field == 4) {
        QDate d;
        if (auto s = dates::ParseShortDate(value))
            d = *s;
        else
            d = dates::ParseAny(value);
        if (!d.isValid())
            return Fail(QStringLiteral("Sorry, You entered an Invalid Date Format."));
        return dates::Iso(d);
    }
    if (field == 5 && value != QLatin1String("SINGLE") && value != QLatin1String("MARRIED"))
        return Fail(QStringLiteral("Sorry, You entered an Invalid Civil Status.") + kCrLf +
                    QStringLiteral("Only SINGLE or MARRIED is accepted here."));
    if (field == 6 && value != QLatin1String("MALE") && value != QLatin1String("FEMALE"))
        return Fail(QStringLiteral("Sorry, You entered an Invalid Gender.") + kCrLf +
                    QStringLiteral("Only MALE or FEMALE is accepted here."));
    return value;
}

Result<> EditClientField(const QString& resultDb, const ListedClient& client, int field, const QString& answer)
{
    const Result<QString> checked = ClientFieldValue(field, answer);
    if (!checked)
        return Fail(checked.error());
    const QString& stored = checked.value();
    const QString column = QString::fromLatin1(kFieldColumns[field - 1]);
    const QString user = G().CurrentUser;

    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        if (field <= 3) {
            QStringList names{client.lastname.toUpper(), client.firstname.toUpper(), client.middlename.toUpper()};
            names[field - 1] = stored;
            auto found = tx.first(QStringLiteral("SELECT lastname FROM {res}.xControls WHERE upper(lastname) = ? AND "
                                                 "upper(firstname) = ? AND upper(middlename) = ? LIMIT 1"),
                                  {names[0], names[1], names[2]});
            if (found)
                return Fail(QStringLiteral("Sorry, ") + names[0] + QStringLiteral(", ") + names[1] + QStringLiteral(" (") +
                            names[2] + QStringLiteral(") already existed in the Database."));
        }
        tx.exec(QStringLiteral("UPDATE {res}.xControls SET ") + column + QStringLiteral(" = ?, encoder = ? WHERE fileno = ?"),
                {stored, user, client.fileno});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "client field not edited:" << e.message;
        return Fail(QStringLiteral("The client's ") + FieldName(field) +
                    QStringLiteral(" was not changed: a database could not be written.") + kCrLf + kCrLf + e.message);
    }
    return Ok();
}

}  // namespace tarn::results
