/*
 * Finds a laboratory or radiology record by year and sequence number and builds the editor's view
 * of it. It also keeps the "as shown" snapshot that later writes check against. readSequence reads
 * the sequence's xRecords rows, the client's xControls row and snapshots of both inside the
 * caller's read transaction. viewOf turns those rows into RecordView fields and the text panel.
 * FindShownRecord finds a record again by its snapshot's row id. The ShownRecord methods compare a
 * snapshot against the database, counting a change only in identity columns plus the columns a
 * change relies on, and renew it inside a write. Small helpers give titles, messages and
 * search-number checks.
 */
#include "search.h"

#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/readfailure.h"
#include "results/core/session.h"
#include "results/core/state.h"


namespace tarn::results {

namespace {

QString longDate(const QString& stored)
{
    // Any date form dates::ParseAny accepts becomes the long form. Text it cannot read gives empty
    // text.
    const QDate d = dates::ParseAny(stored);
    return d.isValid() ? dates::LongDate(d) : QString();
}

QString timeText(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    // The "hh:mm:ss AP" form is tried first, then any date-time. Text neither can read is shown
    // unchanged, and empty stays empty.
    QTime t = QLocale::c().toTime(stored.trimmed(), QStringLiteral("hh:mm:ss AP"));
    if (!t.isValid())
        t = dates::ParseAnyDateTime(stored).time();
    return t.isValid() ? dates::Time12(t) : stored;
}

QString ageColumn(const QString& age)
{
    bool ok = false;
    // A numeric age is rounded to a whole number, so "34.6" gives "35". A blank age gives "0", and
    // any other text is kept untrimmed.
    const double v = age.trimmed().toDouble(&ok);
    if (ok)
        return QString::number(qRound64(v));
    return age.trimmed().isEmpty() ? QStringLiteral("0") : age;
}

QString patientType(const QString& caseNo)
{
    // Only the first two characters count, ignoring case. The trailing blank separates the label
    // from the case number in the control line, and other prefixes give empty text.
    const QString p = caseNo.left(2).toUpper();
    if (p == QLatin1String("IP"))
        return QStringLiteral("In-Patient ");
    if (p == QLatin1String("OP"))
        return QStringLiteral("O.P.D. ");
    if (p == QLatin1String("WI"))
        return QStringLiteral("Walk-In ");
    return {};
}

// What a change of the record relies on and the editor shows of it.
const QStringList kShownRecordColumns = {QStringLiteral("fileno"),    QStringLiteral("seqno"),       QStringLiteral("years"),
                                         QStringLiteral("caseno"),    QStringLiteral("medlabcode"),  QStringLiteral("medlabdesc"),
                                         QStringLiteral("diagnosis"), QStringLiteral("referredby"),  QStringLiteral("dates"),
                                         QStringLiteral("doctor"),    QStringLiteral("designation"), QStringLiteral("result")};
// The client's columns kept in the snapshot; the sex among them is what SaveRelies checks.
const QStringList kShownClientColumns = {QStringLiteral("fileno"),    QStringLiteral("accno"),      QStringLiteral("lastname"),
                                         QStringLiteral("firstname"), QStringLiteral("middlename"), QStringLiteral("sex"),
                                         QStringLiteral("age")};
// The columns of each stored value row the details snapshot compares.
const QStringList kShownDetailColumns = {QStringLiteral("nums"), QStringLiteral("fieldz"), QStringLiteral("valuez")};
// What every change relies on: the record's numbers and examination, the client's file number
// and account.
const QStringList kRecordIdentity = {QStringLiteral("fileno"),  QStringLiteral("seqno"),      QStringLiteral("years"),
                                     QStringLiteral("caseno"),  QStringLiteral("medlabcode"), QStringLiteral("medlabdesc")};
// What every change relies on of the client.
const QStringList kClientIdentity = {QStringLiteral("fileno"), QStringLiteral("accno")};

db::AsShown::State worst(db::AsShown::State a, db::AsShown::State b)
{
    // Gone outranks Changed, which outranks Same: (Same, Changed) gives Changed and (Changed,
    // Gone) gives Gone.
    if (a == db::AsShown::State::Gone || b == db::AsShown::State::Gone)
        return db::AsShown::State::Gone;
    return a == db::AsShown::State::Same ? b : a;
}

// A row held as shown read again: a change of it counts only in the columns relied on.
db::AsShown::State rowState(const db::AsShown& held, db::Connection& c, const QString& schema, const QStringList& relied)
{
    // Same and Gone are final. Only Changed leads to a narrower re-read of the columns relied on.
    const db::AsShown::State state = held.check(c, schema);
    if (state != db::AsShown::State::Changed)
        return state;
    QStringList columns;
    for (const QString& column : relied) {
        // Every relied column must be in the snapshot, or held.value would have nothing to compare
        // against.
        Q_ASSERT(held.columns().contains(column, Qt::CaseInsensitive));
        columns << QLatin1Char('"') + column + QLatin1Char('"');
    }
    // Read by rowid in the schema passed in, with quoted column names, in the order of relied,
    // which the loop below indexes by position.
    const auto now = c.first(QStringLiteral("SELECT %1 FROM \"%2\".\"%3\" WHERE rowid = ?")
                                 .arg(columns.join(QStringLiteral(", ")), schema, held.table()),
                             {held.rowid()});
    // The row vanished after held.check found it, so the record is gone.
    if (!now)
        return db::AsShown::State::Gone;
    // Only relied columns count. A change of referredby alone, when a save relies on doctor and
    // designation, still gives Same.
    for (int i = 0; i < relied.size(); ++i)
        if (!db::SameStored(now->at(i), held.value(relied[i])))
            return db::AsShown::State::Changed;
    return db::AsShown::State::Same;
}

db::AsShown::State shownState(const ShownRecord& shown, db::Connection& c, const QString& schema, const Relies& relies)
{
    // The record is always checked. The client is checked only when it was snapshotted, and the
    // details only when the change relies on them and a details snapshot exists.
    db::AsShown::State state = rowState(shown.record, c, schema, kRecordIdentity + relies.record);
    if (!shown.client.isNull())
        state = worst(state, rowState(shown.client, c, schema, kClientIdentity + relies.client));
    if (relies.details && !shown.details.isNull())
        state = worst(state, shown.details.check(c, schema));
    return state;
}

}  // namespace

db::AsShown ShownDetails(db::Connection& c, qint64 fileNo, qint64 seqNo, int year, const QString& schema)
{
    // Snapshots every xDetails row with the record's three numbers, as ShownDetails is used both
    // to load and to renew.
    return db::AsShown::Rows(c, QStringLiteral("xDetails"), QStringLiteral("fileno = ? AND seqno = ? AND years = ?"),
                             {fileNo, seqNo, year}, kShownDetailColumns, schema);
}

db::AsShown::State ShownRecord::check(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year,
                                      const Relies& relies) const
{
    // The numbers the change is written with are the record's as shown, or it is about another.
    if (record.value(QStringLiteral("fileno")).toLongLong() != fileNo ||
        record.value(QStringLiteral("seqno")).toLongLong() != seqNo || record.value(QStringLiteral("years")).toInt() != year)
        return db::AsShown::State::Changed;
    return shownState(*this, tx.connection(), tx.schemaOf(alias), relies);
}

std::optional<QString> ShownRecord::refused(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year,
                                            const Relies& relies) const
{
    // A null snapshot, for a record no screen showed, is never refused.
    if (isNull())
        return std::nullopt;
    const db::AsShown::State state = check(tx, alias, fileNo, seqNo, year, relies);
    if (state == db::AsShown::State::Same)
        return std::nullopt;
    // Any state other than Same is turned into its refusal text.
    return refusal(state);
}

db::AsShown::State ShownRecord::check(const QString& resultDb, const Relies& relies) const
{
    // Read-only check outside a write. Null counts as Same here too.
    if (isNull())
        return db::AsShown::State::Same;
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        // One read transaction so the record, client and details are compared at a single moment.
        c.exec(QStringLiteral("BEGIN"));
        const db::AsShown::State state = shownState(*this, c, QStringLiteral("main"), relies);
        c.exec(QStringLiteral("COMMIT"));
        return state;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "record shown not read again:" << e.message;
        // A failed read reports Same, so it does not by itself mark the record changed.
        return db::AsShown::State::Same;
    }
}

void ShownRecord::renew(db::WriteTx& tx, const QString& alias, qint64 fileNo, qint64 seqNo, int year)
{
    if (isNull())
        return;
    // Each snapshot is re-read by its table, row id and columns. A row no longer found keeps the
    // old snapshot.
    if (auto r = db::AsShown::Row(tx, alias, record.table(), record.rowid(), record.columns()))
        record = *r;
    if (!client.isNull())
        if (auto k = db::AsShown::Row(tx, alias, client.table(), client.rowid(), client.columns()))
            client = *k;
    if (!details.isNull())
        details = ShownDetails(tx.connection(), fileNo, seqNo, year, tx.schemaOf(alias));
}

namespace {

// The rows of a record search as read, in one read.
struct FoundRows {
    // The record's and the client's columns the view shows, read by position on the file's
    // own handle: the search runs at every keystroke of the sequence box.
    struct Record {
        QString medlabdesc, diagnosis, caseno, medlabcode, doctor, designation, result, dates, datetaken, timetaken,
            referredby;
        qint64 fileno = 0;
        bool paid = false;
        QString orcsdate;  // the receipt's or charge slip's date: the sale date
        qint64 rowid = 0;
    };
    struct Client {
        QString accno, lastname, firstname, middlename, streetno, barangay, muncity, province, age, birthdate, sex,
            civilstatus;
        qint64 rowid = 0;
    };
    // Empty when the sequence has no rows or every row carries the exclusion mark.
    std::optional<Record> rec;
    std::optional<Client> client;
    // medlabdesc of every row of the sequence, excluded rows included.
    QStringList exams;
    ShownRecord shown;
};

// The sequence's rows inside the caller's read: the rows kept as shown are the rows shown.
FoundRows readSequence(db::Connection& c, int year, qint64 seqNo)
{
    FoundRows f;
    {
        // One read serves both the examination list (every row) and the record (the first
        // row without the exclusion mark), in the same order.
        db::Statement recs(c, QStringLiteral("SELECT medlabdesc, diagnosis, caseno, medlabcode, doctor, designation, "
                                             "result, dates, datetaken, timetaken, referredby, fileno, paid, orcsdate, "
                                             "rowid FROM xRecords WHERE years = ? AND seqno = ? ORDER BY medlabdesc"));
        recs.bind(0, qint64(year)).bind(1, seqNo);
        while (recs.next()) {
            f.exams << recs.text(0);
            // The first row without the exclusion mark, in medlabdesc order, becomes the record;
            // later rows only add to the list.
            if (!f.rec && recs.text(1) != kExcludedMark) {
                // Positions 0 to 14 must follow the SELECT's column order exactly.
                f.rec = FoundRows::Record{recs.text(0),  recs.text(1),     recs.text(2),  recs.text(3),  recs.text(4),
                                          recs.text(5),  recs.text(6),     recs.text(7),  recs.text(8),  recs.text(9),
                                          recs.text(10), recs.integer(11), recs.flag(12), recs.text(13), recs.integer(14)};
            }
        }
    }
    // Without a record no client is read and the snapshot stays null.
    if (!f.rec)
        return f;
    {
        db::Statement k(c, QStringLiteral("SELECT accno, lastname, firstname, middlename, streetno, barangay, muncity, "
                                          "province, age, birthdate, sex, civilstatus, rowid FROM xControls WHERE fileno = ?"));
        k.bind(0, f.rec->fileno);
        // Only the first xControls row of the file number is taken.
        if (k.next())
            f.client = FoundRows::Client{k.text(0), k.text(1), k.text(2), k.text(3),  k.text(4),  k.text(5),    k.text(6),
                                         k.text(7), k.text(8), k.text(9), k.text(10), k.text(11), k.integer(12)};
        k.reset();
    }
    // The snapshots are taken in the same transaction as the rows above, so the snapshot and the
    // view agree.
    if (auto shown = db::AsShown::Row(c, QStringLiteral("xRecords"), f.rec->rowid, kShownRecordColumns))
        f.shown.record = *shown;
    if (f.client)
        if (auto shown = db::AsShown::Row(c, QStringLiteral("xControls"), f.client->rowid, kShownClientColumns))
            f.shown.client = *shown;
    return f;
}

// Declared here so FindRecord and FindShownRecord can build the view after their transaction
// closes.
std::optional<RecordView> viewOf(FoundRows&& found, qint64 seqNo, const SearchContext& ctx);

}  // namespace

Result<std::optional<RecordView>> FindRecord(const QString& resultDb, int year, qint64 seqNo, const SearchContext& ctx)
{
    FoundRows found;
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        // One read transaction keeps the record, client and snapshots consistent. viewOf runs
        // after the commit on the copied values.
        c.exec(QStringLiteral("BEGIN"));
        found = readSequence(c, year, seqNo);
        c.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "result database not read:" << e.what();
        return Fail(db::CannotReadText(e));
    }
    return viewOf(std::move(found), seqNo, ctx);
}

Result<RecordNow> FindShownRecord(const QString& resultDb, const ShownRecord& shown, int year, const SearchContext& ctx)
{
    if (shown.isNull())
        return RecordNow{db::AsShown::State::Gone, std::nullopt};
    RecordNow now;
    FoundRows found;
    qint64 seqNo = 0;
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        // The check and the rows shown in one read: a record removed once it was checked, and
        // another that took its row id or its number, is never shown as the record.
        c.exec(QStringLiteral("BEGIN"));
        now.state = shown.record.check(c);
        // The sequence is read again only when the check's state still names the record.
        if (db::AsShown::StillNamed(now.state)) {
            const auto at = c.first(QStringLiteral("SELECT seqno, years FROM xRecords WHERE rowid = ?"), {shown.record.rowid()});
            // The row must still be in the year asked for. If not, no record is returned, but
            // now.state is kept.
            if (at && at->integer(QStringLiteral("years")) == year) {
                seqNo = at->integer(QStringLiteral("seqno"));
                // The sequence is re-read from the row's current seqno, which can differ from the
                // number the editor showed.
                found = readSequence(c, year, seqNo);
            }
        }
        c.exec(QStringLiteral("COMMIT"));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "record shown not read again:" << e.what();
        return Fail(db::CannotReadText(e));
    }
    // With no record found, now.record stays empty and the caller gets only the state.
    if (found.rec) {
        auto view = viewOf(std::move(found), seqNo, ctx);
        now.record = std::move(view);
    }
    return now;
}

namespace {

std::optional<RecordView> viewOf(FoundRows&& found, qint64 seqNo, const SearchContext& ctx)
{
    RecordView v;
    // Defaults the record may override: the work date as encoding date, the session's signatories,
    // and age "0".
    v.ResultInfo = {QString(), QString(), dates::LongDate(ctx.workDate), ctx.medtechName, ctx.pathologistName,
                    QString(), QStringLiteral("0")};
    v.ClientDisplayName = QStringLiteral("Unknown Patient");
    const std::optional<FoundRows::Record>& rec = found.rec;
    const std::optional<FoundRows::Client>& client = found.client;
    const QStringList& exams = found.exams;
    v.Shown = std::move(found.shown);
    v.ExamList = exams.join(QStringLiteral(", "));
    // The count is capped at 255; the joined list is not.
    v.ExamCount = int(std::min<qsizetype>(exams.size(), 255));
    // No record gives nothing, even though the exam list was filled in above.
    if (!rec)
        return std::optional<RecordView>();
    const FoundRows::Record& r = *rec;
    v.CurrentFileNo = r.fileno;
    v.SeqNo = seqNo;
    v.CaseNo = r.caseno;
    const QString diagnosis = r.diagnosis;
    QString address, age, sex;
    if (!client) {
        // A record without a client row keeps its case number as orphaned, which adds "Missing
        // Link to …" to the control line.
        v.OrphanCaseNo = v.CaseNo;
    } else {
        const FoundRows::Client& k = *client;
        v.ClientInfo[1] = k.accno;
        v.ClientInfo[2] = k.lastname;
        v.ClientInfo[3] = k.firstname;
        v.ClientInfo[4] = k.middlename;
        v.ClientDisplayName = v.ClientInfo[2] + QStringLiteral(", ") + v.ClientInfo[3] + QStringLiteral(" (") +
                              v.ClientInfo[4] + QLatin1Char(')');
        // Non-empty parts each get ", " and the province ends the line: street "", barangay "X",
        // town "Y", province "Z" gives "X, Y, Z".
        for (const QString& part : {k.streetno, k.barangay, k.muncity}) {
            if (!part.isEmpty())
                address += part + QStringLiteral(", ");
        }
        address += k.province;
        // With manual age the stored age is used. Otherwise it is computed from the birth date at
        // the date the record was taken.
        if (ctx.manualAge)
            age = k.age;
        else
            age = GetAgeText(dates::ParseAny(k.birthdate),
                             dates::ParseAny(r.datetaken));
        // The age column always comes from the stored age, whatever manualAge says.
        v.ResultInfo[6] = ageColumn(k.age);
        sex = k.sex;
        v.ClientCivilStatus = k.civilstatus;
    }
    // Anything but "FEMALE", ignoring case, counts as male, including a blank sex and a record
    // without a client.
    v.MaleClient = sex.toUpper() != QLatin1String("FEMALE");
    // The phrase that names the record, such as "the result of Sequence No. 12 (X) of Unknown
    // Patient" when there is no client row.
    v.Shown.name = QStringLiteral("the result of Sequence No. %1 (%2) of ").arg(seqNo).arg(r.medlabdesc) + v.ClientDisplayName;
    const QString typeLabel = patientType(v.CaseNo);
    v.PatientLine = QStringLiteral("Name: ") + v.ClientDisplayName + QStringLiteral("     Age: ") + age +
                    QStringLiteral("     Sex: ") + sex;
    v.ClientInfo[5] = address;
    v.ClientInfo[6] = diagnosis;
    v.ClientInfo[7] = age;
    v.ClientInfo[8] = sex;
    v.ClientInfo[9] = RS().ServerInUse == ServerOffline ? QStringLiteral("Offline") : QStringLiteral("Local");
    v.ClientInfo[10] = typeLabel;
    v.CurrentItemCode = r.medlabcode;
    v.Doctor = r.doctor;
    v.Designation = r.designation;
    v.HidText = r.result;
    v.RecordPaid = r.paid;
    v.SlipDateText = longDate(r.orcsdate);

    // The date of result encoding: the laboratory's stored one; radiology's the sale date
    // until a result is stored.
    const QString encoded = ctx.laboratory || !v.HidText.isEmpty() ? r.dates
                                                                    : r.datetaken;
    // An unreadable date keeps the default work date set above.
    if (!longDate(encoded).isEmpty())
        v.ResultInfo[2] = longDate(encoded);
    // The laboratory counts the doctor as taken when one is stored. Radiology counts it taken once
    // a result text exists, else the session's technologist is shown.
    const bool doctorTaken = ctx.laboratory ? !v.Doctor.isEmpty() : !v.HidText.isEmpty();
    v.ResultInfo[3] = doctorTaken ? v.Doctor : ctx.medtechName;
    v.ResultInfo[4] = v.Designation.isEmpty() ? ctx.pathologistName : v.Designation;
    v.ResultInfo[1] = r.referredby;
    v.ResultInfo[5] = diagnosis;

    QString control = QStringLiteral("Control #: ") + typeLabel + v.CaseNo;
    if (!v.OrphanCaseNo.isEmpty())
        control += QStringLiteral(", Missing Link to ") + v.OrphanCaseNo;
    // X-ray, CT/ECG and mammogram, the narrative-only kinds, get the 68-character rule; the others
    // get 42.
    const bool wideRule = NarrativeOnly(ctx.resultKind);
    const QStringList lines = {
        QStringLiteral("Client: ") + v.ClientDisplayName,
        QStringLiteral("Address: ") + address,
        QStringLiteral("Diagnosis: ") + diagnosis,
        QStringLiteral("Age: ") + age + QStringLiteral("       Sex: ") + sex,
        QStringLiteral("Type: ") + ctx.typeText + QStringLiteral("       ") + control,
        QString(),
        QStringLiteral("Examination: ") + v.ExamList,
        QStringLiteral("Date: ") + longDate(r.datetaken) + QStringLiteral("       Time: ") +
            timeText(r.timetaken),
        QString(),
        QStringLiteral("Referred By: ") + v.ResultInfo[1],
        QStringLiteral("Date of Result Encoding: ") + v.ResultInfo[2],
        (ctx.laboratory ? QStringLiteral("Med. Tech./Cardiologist: ") : QStringLiteral("Radiologist/Examiner: ")) + v.Doctor,
        (ctx.laboratory ? QStringLiteral("Pathologist: ") : QStringLiteral("Designation: ")) + v.Designation,
        QString(wideRule ? 68 : 42, QLatin1Char('_')),
        QString(),
        ctx.laboratory ? QStringLiteral("Remarks: ") : QStringLiteral("Result: "),
        v.HidText,
    };
    // Lines are joined with CRLF and one more is added after the last line.
    v.Text = lines.join(kCrLf) + kCrLf;
    return std::optional<RecordView>(std::move(v));
}

}  // namespace

void ApplyRecordSignatories(const RecordView& record, bool laboratory)
{
    ResultState& s = RS();
    // The same rule as the view: a stored doctor in the laboratory, a stored result text in
    // radiology.
    const bool doctorTaken = laboratory ? !record.Doctor.isEmpty() : !record.HidText.isEmpty();
    if (doctorTaken) {
        s.MedtechName = record.Doctor;
        if (laboratory) {
            // The laboratory also loads the technologist's licence and HIV certificate settings;
            // the expiry defaults to today's short date.
            s.MedtechLicNo = GetPersonSetting(keys::kMedtechLicences, s.MedtechName, {});
            s.MedtechHivCertNo = GetPersonSetting(keys::kMedtechHivCerts, s.MedtechName, {});
            s.MedtechHivCertExp = GetPersonSetting(keys::kMedtechHivExpiry, s.MedtechName,
                                                   dates::ShortDate(clock::Today()));
        }
    }
    if (!record.Designation.isEmpty()) {
        s.PathologistName = record.Designation;
        s.PathologistLicNo = GetPersonSetting(keys::kPathologistLicences, s.PathologistName, {});
    }
    // Blank names become a single blank rather than staying empty.
    if (s.PathologistName.isEmpty())
        s.PathologistName = QStringLiteral(" ");
    if (s.MedtechName.isEmpty())
        s.MedtechName = QStringLiteral(" ");
}

Result<std::optional<qint64>> PutSeqIfAny(const QString& resultDb, int year, qint64 fileNo)
{
    try {
        db::Connection c = db::Connection::open(resultDb, true);
        // The highest sequence of the file in that year. With no rows max() gives NULL, which
        // becomes an empty optional.
        const QVariant v = c.value(QStringLiteral("SELECT max(seqno) FROM xRecords WHERE years = ? AND fileno = ?"),
                                   {year, fileNo});
        if (v.isNull() || !v.isValid())
            return std::optional<qint64>();
        return std::optional<qint64>(v.toLongLong());
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "sequence of the file not read:" << e.message;
        return Fail(e.message);
    }
}

QString NoRecordText(const QString& serverWord, const QString& updateLog)
{
    return QStringLiteral("No record found in the latest ") + serverWord + QStringLiteral(" Database archive. ") + kCrLf +
           QStringLiteral("Press F9 to Refresh all search keys back to Zero values...") + kCrLf + kCrLf + updateLog;
}

QString OtherServerQuestion(const QString& seqText, bool offlineInUse)
{
    const QString here = offlineInUse ? QStringLiteral("OFFLINE") : QStringLiteral("LOCAL");
    const QString there = offlineInUse ? QStringLiteral("LOCAL") : QStringLiteral("OFFLINE");
    return QStringLiteral("Opps, Please read the message below::") + kCrLf + kCrLf + QStringLiteral("Sequence No. ") +
           seqText + QStringLiteral(" not found in the ") + here + QStringLiteral(" Server.") + kCrLf +
           QStringLiteral("Do you wanna try searching the ") + there + QStringLiteral(" Server?");
}

QString ReadFailedText(const QString& serverWord, const QString& error)
{
    return QStringLiteral("The ") + serverWord + QStringLiteral(" result database could not be read.") + kCrLf +
           QStringLiteral("Please contact system administrator.") + kCrLf + kCrLf + error;
}

std::optional<qint64> SearchNumber(const QString& text)
{
    const QString t = text.trimmed();
    // Only plain digits, at most ten of them. "+5", "-5" and "1 2" are refused.
    if (t.isEmpty() || t.size() > 10)
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 v = t.toLongLong();
    // Ten digits can still exceed 2147483647: "2147483648" is refused.
    if (v > 2147483647LL)
        return std::nullopt;
    return v;
}

std::optional<QDate> DateInYear(const QDate& date, int year)
{
    // The month and day are moved into the other year. February 29 into a non-leap year gives
    // nothing.
    const QDate d(year, date.month(), date.day());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

int YearEntryFor(const QDate& date)
{
    const int y = date.year();
    // Years outside 2000..3000 give 2000.
    return y >= 2000 && y <= 3000 ? y : 2000;
}

QString RefreshCaption(long widthTwips)
{
    // Above 2235 the full caption is used. 2235 down to 1426 gives "Refresh = F9", and below 1426
    // gives "Ref = F9".
    if (widthTwips > 2235)
        return QStringLiteral("Refresh Search = F9");
    if (widthTwips >= 1426)
        return QStringLiteral("Refresh = F9");
    return QStringLiteral("Ref = F9");
}

QString KindTitle(int kind)
{
    // Kinds other than the six listed give empty text, as do the two functions below.
    switch (kind) {
    case KindXray: return QStringLiteral("X-Ray Result Editor  ");
    case KindUltrasound: return QStringLiteral("Ultrasound Result Editor  ");
    case KindEcho: return QStringLiteral("2D Echo Result Editor  ");
    case KindLab: return QStringLiteral("Laboratory Results Editor  ");
    case KindCtEcg: return QStringLiteral("ECG / CT-SCAN Result Editor  ");
    case KindMammogram: return QStringLiteral("Mammogram Result Editor  ");
    default: return {};
    }
}

QString KindWindowTitle(int kind)
{
    switch (kind) {
    case KindXray: return QStringLiteral("X-Ray Results Editor ");
    case KindUltrasound: return QStringLiteral("Ultrasound Results Editor ");
    case KindEcho: return QStringLiteral("2D Echo Results Editor ");
    case KindLab: return QStringLiteral("Laboratory Results Editor ");
    case KindCtEcg: return QStringLiteral("ECG / CT-SCAN Results Editor ");
    case KindMammogram: return QStringLiteral("Mammogram Results Editor ");
    default: return {};
    }
}

QString KindEditLabel(int kind)
{
    switch (kind) {
    case KindXray: return QStringLiteral("Edit X-Ray Result = F6");
    case KindUltrasound: return QStringLiteral("Edit Standard Result = F6");
    case KindEcho: return QStringLiteral("Edit 2D Echo Result = F6");
    case KindLab: return QStringLiteral("Update Information = F6");
    case KindCtEcg: return QStringLiteral("Edit ECG / CT-SCAN Result = F6");
    case KindMammogram: return QStringLiteral("Edit Mammogram = F6");
    default: return {};
    }
}

bool NarrativeOnly(int kind)
{
    // These kinds get the wide rule in viewOf's text panel.
    return kind == KindXray || kind == KindCtEcg || kind == KindMammogram;
}

}  // namespace tarn::results
