/*
 * Reads and writes the narrative side of a result record in the result database. It lists earlier
 * values, the client's history and templates for the pop-ups, returns a picked line's full text,
 * stores and deletes yTemplate rows, and keeps licence numbers per person. It also saves the panel
 * into xControls, xRecords and xDetails. Each public function that touches the database catches
 * db::DbError, logs it and returns a Fail carrying the message, so callers only show the outcome.
 * SaveNarrative validates the date, then asks the shown record whether it may write, all before
 * its first write.
 */
#include "narrative.h"

#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "results/core/resultsave.h"
#include "results/core/search.h"
#include "results/core/session.h"
#include "results/core/state.h"

#include <QLocale>

namespace tarn::results {

namespace {

// Takes its argument by value and replaces each apostrophe in that copy, so "patient's" becomes
// "patient`s"; both template text and saved results go through it before they are stored.
QString backticks(QString text)
{
    return text.replace(QLatin1Char('\''), QLatin1Char('`'));
}

// Gives the caption suffix of the all-history pop-up for a result kind; a kind not listed gives an
// empty suffix, so the caption is just the client name.
QString historyTitle(int kind)
{
    switch (kind) {
    case KindXray: return QStringLiteral(" - X-Ray History");
    case KindUltrasound: return QStringLiteral(" - Ultrasound History");
    case KindEcho: return QStringLiteral(" - 2D Echo History");
    case KindLab: return QStringLiteral(" - Laboratory Remarks");
    case KindCtEcg: return QStringLiteral(" - ECG / CT-SCAN History");
    case KindMammogram: return QStringLiteral(" - Mammogram History");
    default: return {};
    }
}

// The signatory section of a licence number.
const char* licenceSection(bool medtech)
{
    return medtech ? keys::kMedtechLicences : keys::kPathologistLicences;
}

// Builds one query for the source and maps every row to a PopRow. value1, value2 and key are
// filled only when the query yields those columns, so value lists leave them empty with key 0. The
// connection is opened before the source is checked, so an unknown source still opens the file and
// then returns an empty list; a DbError propagates to ReadPopup.
std::vector<PopRow> readPopup(const QString& resultDb, int source, qint64 fileNo, const QString& itemCode)
{
    std::vector<PopRow> rows;
    db::Connection c = db::Connection::open(resultDb, true);
    QString sql;
    QVariantList params;
    switch (source) {
    case PopReferrer:
    case PopDoctor:
    case PopDesignation: {
        // The three value lists share one query and differ only in the column. The column name
        // comes from fixed literals, so arg only ever puts one of three names into the SQL; blank
        // values are left out.
        const QString col = source == PopReferrer ? QStringLiteral("referredby")
                            : source == PopDoctor ? QStringLiteral("doctor")
                                                  : QStringLiteral("designation");
        sql = QStringLiteral("SELECT DISTINCT %1 AS valuez FROM xRecords WHERE %1 <> '' ORDER BY %1").arg(col);
        break;
    }
    case PopHistory:
    case PopAllHistory:
        // One line per distinct beginning of a result; the line stands for the first row that
        // gave it, so that a pick brings back that row of this client and no other.
        sql = QStringLiteral("SELECT substr(result, 1, 255) AS valuez, medlabcode AS value1, medlabdesc AS value2, "
                             "min(rowid) AS k FROM xRecords WHERE fileno = ? AND substr(result, 1, 255) <> ''");
        // fileNo is always the first bound value; itemCode is appended only for PopHistory,
        // keeping values in the order of the placeholders.
        params << fileNo;
        if (source == PopHistory) {
            sql += QStringLiteral(" AND medlabcode = ?");
            params << itemCode;
        }
        // Grouping on the 255-character prefix with code and description makes two results that
        // share their first 255 characters one line, and min(rowid) ties that line to the earliest
        // of them.
        sql += QStringLiteral(" GROUP BY valuez, value1, value2 ORDER BY value2, valuez");
        break;
    // Template lines carry no row key, so key stays 0; PickTemplate finds the text again by the
    // key in valuez.
    case PopTemplates:
        sql = QStringLiteral("SELECT DISTINCT controlno AS valuez, substr(result, 1, 255) AS value1 FROM yTemplate "
                             "WHERE substr(result, 1, 255) <> '' ORDER BY valuez, value1");
        break;
    default: return rows;
    }
    c.forEach(sql, params, [&](const db::Row& r) {
        PopRow p;
        p.valuez = r.text(QStringLiteral("valuez"));
        if (r.has(QStringLiteral("value1")))
            p.value1 = r.text(QStringLiteral("value1"));
        if (r.has(QStringLiteral("value2")))
            p.value2 = r.text(QStringLiteral("value2"));
        if (r.has(QStringLiteral("k")))
            p.key = r.integer(QStringLiteral("k"));
        rows.push_back(p);
        return true;
    });
    return rows;
}

}  // namespace

// The vector converts into a successful Result; only a db::DbError becomes a failure, after a
// warning is logged.
Result<std::vector<PopRow>> ReadPopup(const QString& resultDb, int source, qint64 fileNo, const QString& itemCode)
{
    try {
        return readPopup(resultDb, source, fileNo, itemCode);
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "pop-up list not read:" << e.message;
        return Fail(e.message);
    }
}

// laboratory switches the wording of every caption except the all-history and template ones; kind
// matters only for PopAllHistory, and clientName only for the two histories.
QString PopupCaption(int source, bool laboratory, int kind, const QString& clientName)
{
    switch (source) {
    case PopReferrer:
        return laboratory ? QStringLiteral(" List of Companies/Requesting Physicians")
                          : QStringLiteral(" List of Companies/Referred Bys");
    case PopDoctor:
        return laboratory ? QStringLiteral(" List of Med. Techs./Cardiologists") : QStringLiteral(" List of Doctors/Examiners");
    case PopDesignation: return laboratory ? QStringLiteral(" List of Pathologists") : QStringLiteral(" List of Designations");
    case PopHistory:
        return QStringLiteral(" ") + clientName +
               (laboratory ? QStringLiteral(" - History of Remarks for this Examination")
                           : QStringLiteral(" - History of Results for this Examination"));
    case PopAllHistory: return QStringLiteral(" ") + clientName + historyTitle(kind);
    case PopTemplates: return QStringLiteral(" Template Key");
    default: return {};
    }
}

QString EmptyPopupText(int source)
{
    return source == PopTemplates ? QStringLiteral("There's no recorded template yet.")
                                  : QStringLiteral("There's no data recorded yet for this field.");
}

// The lookup needs both the row key and fileNo to match. A key from another client's row, a
// missing row or a NULL result returns the line's 255-character prefix instead of the whole text.
Result<QString> PickHistory(const QString& resultDb, const PopRow& row, qint64 fileNo)
{
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        const QVariant v =
            c.value(QStringLiteral("SELECT result FROM xRecords WHERE rowid = ? AND fileno = ?"), {row.key, fileNo});
        return v.isValid() && !v.isNull() ? v.toString() : row.valuez;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "history result not read:" << e.message;
        return Fail(e.message);
    }
}

// Looks the text up by the key shown in valuez; when the template is gone or its text is NULL,
// value1, the shown prefix, is returned.
Result<QString> PickTemplate(const QString& resultDb, const PopRow& row)
{
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        const QVariant v = c.value(QStringLiteral("SELECT result FROM yTemplate WHERE controlno = ?"), {row.valuez});
        return v.isValid() && !v.isNull() ? v.toString() : row.value1;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "template not read:" << e.message;
        return Fail(e.message);
    }
}

QString TemplateExistsQuestion(const QString& key)
{
    return QStringLiteral("Template Key: ") + key + QStringLiteral(", already existed. Overwrite with this one?");
}

// The key is cleaned before use, and a blank or whitespace-only text fails before any database is
// opened. With overwrite the delete and the insert share one transaction, so a failed insert
// leaves the old rows. Without overwrite the code only inserts; it never checks whether the key
// exists.
Result<QString> SaveTemplate(const QString& resultDb, const QString& key, const QString& text, bool overwrite)
{
    const QString stored = CleanText(key);
    if (text.trimmed().isEmpty())
        return Fail(kBlankTemplate);
    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        if (overwrite)
            tx.exec(QStringLiteral("DELETE FROM {res}.yTemplate WHERE controlno = ?"), {stored});
        tx.exec(QStringLiteral("INSERT INTO {res}.yTemplate (controlno, result) VALUES (?, ?)"), {stored, backticks(text)});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "template not saved:" << e.message;
        return Fail(QStringLiteral("Template Key = ") + stored +
                    QStringLiteral(" was not saved: the result database could not be written.") + kCrLf + kCrLf + e.message);
    }
    // The cleaned key is returned so that the notice from TemplateSavedText shows the key as it
    // was stored.
    return stored;
}

QString TemplateSavedText(const QString& key)
{
    return QStringLiteral("Template Key = ") + key + QStringLiteral(" successfully saved.");
}

QString DeleteTemplateQuestion(const QString& key)
{
    return QStringLiteral("Do you really want to delete Control Key...") + kCrLf + kCrLf + key + QLatin1Char('?');
}

// The key is used as given, without CleanText, so it must match the stored controlno exactly;
// every row of that key is deleted.
Result<> DeleteTemplate(const QString& resultDb, const QString& key)
{
    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        tx.exec(QStringLiteral("DELETE FROM {res}.yTemplate WHERE controlno = ?"), {key});
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "template not deleted:" << e.message;
        return Fail(QStringLiteral("Template Key = ") + key +
                    QStringLiteral(" was not deleted: the result database could not be written.") + kCrLf + kCrLf + e.message);
    }
    return Ok();
}

QString LicencePrompt(const QString& person)
{
    return QStringLiteral("Enter License Number of:") + kCrLf + kCrLf + person;
}

QString StoredLicence(bool medtech, const QString& person)
{
    // The person is cleaned as in SetLicence so both look up the same setting key; an unknown
    // person gives an empty number.
    return GetPersonSetting(licenceSection(medtech), CleanText(person), {});
}

void SetLicence(bool medtech, const QString& person, const QString& answer)
{
    // Cleaned and cut to 20 characters: a 25-character answer keeps its first 20. An answer that
    // cleans to empty returns before the session or the settings are touched.
    const QString number = CleanText(answer).left(20);
    if (number.isEmpty())
        return;
    (medtech ? RS().MedtechLicNo : RS().PathologistLicNo) = number;
    SavePersonSetting(licenceSection(medtech), CleanText(person), number);
}

// Trims, tries the short-date parser first and falls back to the general one; the result is an
// invalid QDate when neither accepts the text.
QDate EncodingDate(const QString& text)
{
    const QString t = text.trimmed();
    if (auto d = dates::ParseShortDate(t))
        return *d;
    return dates::ParseAny(t);
}

// The stored age is cut to kAgeBoxLength characters as the box shows it. Stored "10 M" becomes
// "10", so a box of "10" is no change. "035" against "35" parses to 35 on both sides, also no
// change. Non-numeric texts compare case-insensitively, so "abc" equals "ABC".
bool AgeChanged(const QString& box, const QString& stored)
{
    const QString shown = stored.left(kAgeBoxLength).trimmed();
    const QString now = box.trimmed();
    bool shownNumber = false;
    bool nowNumber = false;
    const int shownAge = shown.toInt(&shownNumber);
    const int nowAge = now.toInt(&nowNumber);
    if (shownNumber && nowNumber)
        return shownAge != nowAge;
    return QString::compare(shown, now, Qt::CaseInsensitive) != 0;
}

// A box that is empty or not a whole number, such as "12a", never writes. A number writes when no
// age was shown or when AgeChanged finds a difference.
bool NarrativeFields::writesAge() const
{
    bool ok = false;
    age.trimmed().toInt(&ok);
    if (!ok)
        return false;  // the box holds digits only; an empty box leaves the stored age alone
    return ageShown.trimmed().isEmpty() || AgeChanged(age, ageShown);
}

// The six narrative columns are always relied on. The client's age is added only when this save
// writes it, so another workstation's age change blocks the save only when the save would
// overwrite it.
Relies NarrativeRelies(const NarrativeFields& fields)
{
    Relies relies;
    relies.record = {QStringLiteral("referredby"), QStringLiteral("dates"),  QStringLiteral("doctor"),
                     QStringLiteral("designation"), QStringLiteral("result"), QStringLiteral("diagnosis")};
    if (fields.writesAge())
        relies.client = {QStringLiteral("age")};
    return relies;
}

Result<> SaveNarrative(const QString& resultDb, int kind, bool laboratory, qint64 fileNo, qint64 seqNo, int year,
                       const NarrativeFields& f, const ShownRecord& shown)
{
    // The date is checked before the transaction opens, so a bad date writes nothing.
    const QDate encoded = EncodingDate(f.dateText);
    if (!encoded.isValid())
        return Fail(kOnlyDates);
    // A whitespace-only result counts as none; this decides the marker rows below.
    const bool hasResult = !f.result.trimmed().isEmpty();
    try {
        db::WriteTx tx(QStringLiteral("res"), resultDb);
        // The check runs inside the write transaction and before any write, so the comparison and
        // the writes see the same data; returning here leaves the transaction uncommitted.
        if (const auto refused = shown.refused(tx, QStringLiteral("res"), fileNo, seqNo, year, NarrativeRelies(f)))
            return Fail(*refused);
        // The age is stored normalised, so "035" is written as "35"; the update targets the
        // client's xControls row by fileNo alone.
        if (f.writesAge())
            tx.exec(QStringLiteral("UPDATE {res}.xControls SET age = ? WHERE fileno = ?"),
                    {QString::number(f.age.trimmed().toInt()), fileNo});
        // IS NOT leaves excluded rows untouched and still updates rows whose diagnosis is NULL.
        // The agent is written into the diagnosis column and the date is stored in ISO form.
        tx.exec(QStringLiteral("UPDATE {res}.xRecords SET referredby = ?, dates = ?, doctor = ?, designation = ?, "
                               "result = ?, diagnosis = ? WHERE diagnosis IS NOT ? AND fileno = ? AND seqno = ? AND "
                               "years = ?"),
                {CleanText(f.referrer), dates::Iso(encoded), CleanText(f.doctor), CleanText(f.designation),
                 backticks(f.result), CleanText(f.agent), kExcludedMark, fileNo, seqNo, year});
        if (!laboratory) {
            // For these kinds StoreDetails gets the one "Lock Result?" row, numbered 1, only when
            // there is a result; otherwise it gets an empty list.
            if (kind == KindXray || kind == KindCtEcg || kind == KindMammogram) {
                std::vector<StoredRow> lock;
                if (hasResult)
                    lock.push_back({1, QStringLiteral("Lock Result?"), QStringLiteral("YES")});
                StoreDetails(tx, QStringLiteral("res"), fileNo, seqNo, year, lock);
            } else if (kind == KindUltrasound && hasResult) {
                // For an ultrasound with a result, a "Presentation: NONE" row is inserted only
                // when the record has no xDetails rows yet, so existing details are never changed.
                const bool details = tx.first(QStringLiteral("SELECT 1 FROM {res}.xDetails WHERE fileno = ? AND "
                                                             "seqno = ? AND years = ? LIMIT 1"),
                                              {fileNo, seqNo, year})
                                         .has_value();
                if (!details)
                    tx.exec(QStringLiteral("INSERT INTO {res}.xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                           "VALUES (?, ?, 1, ?, ?, ?)"),
                            {fileNo, seqNo, QStringLiteral("Presentation: "), QStringLiteral("NONE"), year});
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "narrative result not saved:" << e.message;
        return Fail(QStringLiteral("The result was not saved: the result database could not be written.") + kCrLf +
                    QStringLiteral("Nothing was printed; the result is still on the screen.") + kCrLf + kCrLf + e.message);
    }
    return Ok();
}

// Cleaned names that come out empty become a single space, and that space is the key stored and
// used for lookups. A title defaults to the person's name when none is stored. ReloadLicences runs
// last, after both names are set.
void TakeLabSignatories(const QString& doctor, const QString& designation)
{
    ResultState& s = RS();
    s.MedtechName = CleanText(doctor);
    s.PathologistName = CleanText(designation);
    if (s.MedtechName.isEmpty())
        s.MedtechName = QStringLiteral(" ");
    if (s.PathologistName.isEmpty())
        s.PathologistName = QStringLiteral(" ");
    keys::Pathologist.set(s.PathologistName);
    s.PathologistTitle = GetPersonSetting(keys::kPathologistTitles, s.PathologistName, s.PathologistName);
    s.MedtechTitle = GetPersonSetting(keys::kMedtechTitles, s.MedtechName, s.MedtechName);
    ReloadLicences();
}

}  // namespace tarn::results
