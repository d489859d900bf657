/*
 * Stages one record for printing. Its xRecords and xDetails rows are copied from the result
 * database into the local temp7 file, then overwritten with client header fields, visit text,
 * signatories and, for laboratory, the licence line. The result database is read in its own scope
 * before temp7's write transaction opens, and every staging write shares that one transaction. The
 * other functions pick the report: lab reports come from the resultdef table of the print
 * definitions, and imaging reports from a number that ImagingReportFile maps to a file. They also
 * build window titles and prepare the I.D. picture in the Dummy folder. The charge company is
 * looked up in the ledger and idcodes tables of the accounting databases.
 */
#include "printdata.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"
#include "platform/report/report.h"
#include "results/core/session.h"
#include "results/core/state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace tarn::results {

namespace {

// The degree sign separates a laboratory value from its normal range inside a stored xDetails
// value; SplitAtMark cuts at it.
const QString kDegree = QString(QChar(0x00B0));
// The formula name every TextFormula call here uses, so the report sees one text field whatever
// the message.
const QString kFormulaName = QStringLiteral("aAqor");

// The report's picture square: 1900 twips.
constexpr int kPictureSide = 380;

// The staged xRecords columns that come from the result database, by name.
QStringList stagedRecordColumns(db::Connection& temp7, db::Connection& result)
{
    // Keeps the result database's xRecords columns whose names temp7 also has, compared
    // case-insensitively, in the result database's spelling and order. The same list drives both
    // the SELECT and the INSERT, so values line up by position; a column only one side has is
    // dropped.
    QStringList own;
    for (const db::Row& r : temp7.rows(QStringLiteral("PRAGMA table_info(xRecords)")))
        own << r.text(QStringLiteral("name")).toLower();
    QStringList out;
    for (const db::Row& r : result.rows(QStringLiteral("PRAGMA table_info(xRecords)"))) {
        const QString n = r.text(QStringLiteral("name"));
        if (own.contains(n.toLower()))
            out << n;
    }
    return out;
}

}  // namespace

// With a charge slip the text is "Charge to <company> on <date>", and an empty company leaves two
// spaces after "to". Otherwise ClientInfo[10] is used, or "Examined" when it is empty, as in
// "Examined on <date>".
QString VisitText(const QString& csno, const QString& company, const RecordView& record)
{
    const QString slipDate = record.SlipDateText;
    if (!csno.isEmpty())
        return QStringLiteral("Charge to ") + company + QStringLiteral(" on ") + slipDate;
    const QString visit = record.ClientInfo[10].isEmpty() ? QStringLiteral("Examined") : record.ClientInfo[10];
    return visit + QStringLiteral(" on ") + slipDate;
}

// Two lookups in two databases: the slip's first debit line with an idcode, then that code's
// description. Either one missing gives "UKNOWN COMPANY"; only a database error fails.
Result<QString> GetChargeCompany(const QString& chargeSlip)
{
    const QString unknown = QStringLiteral("UKNOWN COMPANY");
    try {
        // The slip's posting debits the receivable with the company as its subsidiary id, and
        // that is the slip's only debit line with an id. The books of the server in use: the
        // result program keeps no paths of its own for them.
        QString id;
        {
            // The ledger connection lives in this inner block, so it is closed before the chart of
            // accounts is opened.
            db::Connection book = db::Connection::open(files::Path(files::Db::Book), true);
            id = book.value(QStringLiteral("SELECT idcode FROM ledger WHERE refno = ? AND IFNULL(idcode, '') <> '' "
                                           "AND debit > 0 ORDER BY rowid LIMIT 1"),
                            {chargeSlip})
                     .toString();
        }
        if (id.isEmpty())
            return unknown;
        db::Connection chart = db::Connection::open(files::Path(files::Db::MainAcct), true);
        const auto row = chart.first(QStringLiteral("SELECT description FROM idcodes WHERE code = ?"), {id});
        return row ? row->text(QStringLiteral("description")) : unknown;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "charge company not read:" << e.message;
        return Fail(db::CannotReadText(e));
    }
}

// Each number is padded to 20 characters after its label: "12345" gives "Lic. No.: 12345" and 15
// spaces. A longer number is neither padded nor cut, which moves the second label right.
QString LicenceLine(const QString& pathologistLicNo, const QString& medtechLicNo)
{
    auto padded = [](const QString& n) {
        return QStringLiteral("Lic. No.: ") + n + QString(std::max<qsizetype>(0, 20 - n.size()), QLatin1Char(' '));
    };
    return padded(pathologistLicNo) + padded(medtechLicNo);
}

// The laboratory template numbers whose stored values carry a normal range: 20 to 30, 35 to 38 and
// 40 to 42, inclusive.
bool SplitsNormalValues(int t)
{
    return (t >= 20 && t <= 30) || (t >= 35 && t <= 38) || (t >= 40 && t <= 42);
}

// Cuts at the first degree sign: "5.2°3.5-6.0" gives value "5.2" and normal "3.5-6.0". Without the
// sign the whole trimmed text is the value and the normal range is empty.
SplitValue SplitAtMark(const QString& stored)
{
    const qsizetype at = stored.indexOf(kDegree);
    if (at < 0)
        return {stored.trimmed(), QString()};
    return {stored.left(at).trimmed(), stored.mid(at + 1).trimmed()};
}

Result<void> PutPrintDatas(const QString& resultDb, const QString& temp7Path, qint64 fileNo, qint64 seqNo,
                           int year, const RecordView& record, const StagingContext& ctx)
{
    try {
        // The result database is read before the print file's write opens: the write locks
        // only the local file.
        std::vector<db::Row> records;
        std::vector<db::Row> details;
        QStringList columns;
        {
            db::Connection result = db::Connection::open(resultDb, true);
            db::Connection temp7 = db::Connection::open(temp7Path, true);
            columns = stagedRecordColumns(temp7, result);
            // In template order: a save keeps the rows it does not change, so a row it adds
            // stands after them in row-id order.
            details = result.rows(QStringLiteral("SELECT nums, fieldz, valuez FROM xDetails "
                                                 "WHERE fileno = ? AND seqno = ? AND years = ? ORDER BY nums, rowid"),
                                  {fileNo, seqNo, year});
            // A row without a diagnosis is no excluded row.
            records = result.rows(QStringLiteral("SELECT %1 FROM xRecords WHERE IFNULL(diagnosis, '') <> ? "
                                                 "AND fileno = ? AND seqno = ? AND years = ? ORDER BY rowid")
                                      .arg(columns.join(QStringLiteral(", "))),
                                  {kExcludedMark, fileNo, seqNo, year});
        }

        // The result connections are closed by now, so this transaction writes only the local
        // print file.
        db::WriteTx tx(QStringLiteral("t7"), temp7Path);
        // Both staging tables are emptied first, so they end up holding only this record.
        tx.exec(QStringLiteral("DELETE FROM {t7}.xDetails"));
        tx.exec(QStringLiteral("DELETE FROM {t7}.xRecords"));

        const bool split = ctx.laboratory && SplitsNormalValues(ctx.templateNo);
        int n = 1;
        for (const db::Row& d : details) {
            QString caption = d.text(QStringLiteral("fieldz"));
            QVariant nums = d[QStringLiteral("nums")];
            QString value = d.text(QStringLiteral("valuez"));
            QString normal;
            if (split) {
                // Templates numbered 30 and above print the caption without its first character.
                if (ctx.templateNo >= 30)
                    caption = caption.mid(1);
                // Split templates are renumbered 1, 2, 3 in the fetched order, replacing the
                // stored nums.
                nums = n++;
                if (!value.isEmpty()) {
                    const SplitValue s = SplitAtMark(value);
                    value = s.value;
                    normal = s.normal;
                }
            }
            // XXX is always 1; ender gets the normal range, which stays empty for templates that
            // do not split.
            tx.exec(QStringLiteral("INSERT INTO {t7}.xDetails (nums, fieldz, valuez, XXX, ender) VALUES (?, ?, ?, 1, ?)"),
                    {nums, caption, value, normal});
        }

        QStringList marks;
        // One placeholder per staged column; each row's values bind by position because the SELECT
        // used the same column list.
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO {t7}.xRecords (%1) VALUES (%2)")
                                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        for (const db::Row& r : records) {
            QVariantList values;
            for (int i = 0; i < r.count(); ++i)
                values << r.at(i);
            tx.exec(insert, values);
        }

        // The charge slip is read from the first staged record only; with no records there is no
        // company, and the visit text comes from ClientInfo.
        const QString csno = records.empty() ? QString() : records.front().text(QStringLiteral("csno"));
        QString company;
        if (!csno.isEmpty()) {
            // A company the books can't tell is left out; the form still prints.
            if (const Result<QString> c = GetChargeCompany(csno))
                company = c.value();
        }
        const QString visit = VisitText(csno, company, record);

        const auto& c = record.ClientInfo;
        const QString common = QStringLiteral("XXX = 1, HospNo = ?, LastName = ?, FirstName = ?, MiddleName = ?, "
                                              "Address = ?, Diagnosis = ?, Age = ?, Sex = ?");
        // ClientInfo[1] to [8] bind to HospNo through Sex in order; each branch below appends its
        // own extra values in the order of its placeholders.
        QVariantList values = {c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]};
        // A package is two or more exams, except on template 38. Every staged row's Result is
        // prefixed with "Examinations: ", the exam list and a blank line.
        if (record.ExamCount >= 2 && ctx.templateNo != 38) {
            tx.exec(QStringLiteral("UPDATE {t7}.xRecords SET ") + common +
                        QStringLiteral(", Room = ?, Types = ?, Medlabdesc = 'Package Examination', "
                                       "Result = ? || IFNULL(result, '')"),
                    values << c[9] << visit
                           << (QStringLiteral("Examinations: ") + record.ExamList + kCrLf + kCrLf));
        } else if (ctx.templateName.toUpper() == QLatin1String("HIV")) {
            // HIV forms get referredby set to the same ClientInfo[5] value bound to Address, and
            // Types set to the civil status; Room is not set.
            tx.exec(QStringLiteral("UPDATE {t7}.xRecords SET ") + common + QStringLiteral(", referredby = ?, Types = ?"),
                    values << c[5] << record.ClientCivilStatus);
        } else {
            tx.exec(QStringLiteral("UPDATE {t7}.xRecords SET ") + common + QStringLiteral(", Room = ?, Types = ?"),
                    values << c[9] << visit);
        }

        // Imaging: structured values saved from the detail panel sign nothing in the record
        // (only the narrative save names its signatory), so they are signed by the one the
        // editor shows. A record without stored values prints as it stands: no name goes
        // under a result its owner never entered.
        if (!ctx.laboratory && !details.empty())
            tx.exec(QStringLiteral("UPDATE {t7}.xRecords SET "
                                   "doctor = CASE WHEN trim(IFNULL(doctor, '')) = '' THEN ? ELSE doctor END, "
                                   "designation = CASE WHEN trim(IFNULL(designation, '')) = '' THEN ? ELSE designation END"),
                    {ctx.signatory.trimmed(), ctx.designation.trimmed()});
        if (ctx.laboratory) {
            // The licences are read again: the signatories may have changed since the load.
            ResultState& s = RS();
            s.PathologistLicNo = GetPersonSetting(keys::kPathologistLicences, s.PathologistName, {});
            s.MedtechLicNo = GetPersonSetting(keys::kMedtechLicences, s.MedtechName, {});
            // This runs after the header update, so for laboratory the address column ends up
            // holding the licence line instead of the client's address.
            tx.exec(QStringLiteral("UPDATE {t7}.xRecords SET address = ?, MedtechTitle = ?, PathologistTitle = ?"),
                    {LicenceLine(s.PathologistLicNo, s.MedtechLicNo), s.MedtechTitle, s.PathologistTitle});
        }
        tx.commit();
        return Ok();
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "result not staged for printing:" << e.message;
        // Any database error here fails the whole staging, and the uncommitted transaction is not
        // committed.
        return Fail(QStringLiteral("The result could not be prepared for printing: %1").arg(e.message));
    }
}

bool IdPictureSection(const QString& templateName)
{
    static const QStringList sections = {QStringLiteral("HIV"), QStringLiteral("BLOOD CHEMISTRY"),
                                         QStringLiteral("URINALYSIS"), QStringLiteral("FECALYSIS"),
                                         QStringLiteral("HEMATOLOGY"), QStringLiteral("MISCELLANEOUS")};
    // The template name is upper-cased, so "Hematology" matches "HEMATOLOGY".
    return sections.contains(templateName.toUpper());
}

// The lookup key is the upper-cased name plus "D" in dynamic mode, so "Hematology" becomes
// "HEMATOLOGYD". No matching row gives kNoResultReport, with the no-file message as both formulas.
// A read error fails before any choice is made.
Result<LabReportChoice> ChooseLabReport(const QString& printDefDb, const QString& templateName, bool dynamicMode,
                                        bool idPicture, const QString& formula)
{
    LabReportChoice out;
    const QString key = templateName.toUpper() + (dynamicMode ? QStringLiteral("D") : QString());
    std::optional<db::Row> row;
    try {
        db::Connection c = db::Connection::open(printDefDb, true);
        row = c.first(QStringLiteral("SELECT reportnames FROM resultdef WHERE upper(resultnames) = ? LIMIT 1"), {key});
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "report definitions not read:" << e.message;
        return Fail(QStringLiteral("The report definitions could not be read: %1").arg(e.message));
    }
    const QString noFile = report::TextFormula(kFormulaName, QStringLiteral("The report file of ") + templateName);
    if (!row) {
        out.reportFile = kNoResultReport;
        out.formula = noFile;
        out.fallbackFormula = noFile;
        return out;
    }
    QString name = row->text(QStringLiteral("reportnames"));
    if (name.isEmpty()) {
        out.fallbackFormula = noFile;
    } else {
        QString shown = name;
        // ".rpt" is stripped in any case for the message only, so "hema.RPT" gives "hema report
        // file".
        if (shown.right(4).toUpper() == QLatin1String(".RPT"))
            shown.chop(4);
        out.fallbackFormula = report::TextFormula(kFormulaName, shown + QStringLiteral(" report file"));
    }
    // A name is a file in the Dummy folder, never a path elsewhere.
    name = QFileInfo(name).fileName();
    // The "PIC" prefix is added only when a picture is wanted and the section is one of
    // IdPictureSection's, as in "PIChema.rpt".
    out.reportFile = (idPicture && IdPictureSection(templateName) ? QStringLiteral("PIC") : QString()) + name;
    out.formula = formula;
    out.fromDefinition = true;
    return out;
}

// Maps the numbers ChooseImagingReport returns to report files; any other number, including 0,
// gives an empty name.
QString ImagingReportFile(int n)
{
    switch (n) {
    case 1: return QStringLiteral("xray.rpt");
    case 2: return QStringLiteral("ultrasound1.rpt");
    case 20: return QStringLiteral("ultrasound2.rpt");
    case 3: return QStringLiteral("2decho1.rpt");
    case 30: return QStringLiteral("2decho2.rpt");
    case 300: return QStringLiteral("2decho3.rpt");
    case 4: return QStringLiteral("ecg.rpt");
    case 5: return QStringLiteral("ctscan.rpt");
    case 6: return QStringLiteral("mammogram.rpt");
    default: return {};
    }
}

const QStringList& UltrasoundPrintFormats()
{
    static const QStringList formats = {
        QStringLiteral("DEFAULT FORMAT"),       QStringLiteral("BIOMETRY REPORT"),
        QStringLiteral("BIOPHYSICAL PROFILE"),  QStringLiteral("GYNECOLOGIC REPORT"),
        QStringLiteral("1ST TRIMESTER REPORT"), QStringLiteral("TWIN OBSTETRICAL REPORT"),
        QStringLiteral("ANTEPARTUM SURVEILLANCE"), QStringLiteral("CAROTID DUPLEX EXAM")};
    return formats;
}

ImagingChoice ChooseImagingReport(const ImagingRequest& r)
{
    switch (r.resultKind) {
    case KindXray:
        return {1, QString()};
    case KindUltrasound:
        // A non-empty format other than "DEFAULT FORMAT", the list's first entry, prints as report
        // 4 with the format as the formula. Otherwise 20 is used for a detailed ultrasound and 2
        // for a plain one.
        if (!r.printFormat.isEmpty() && r.printFormat != UltrasoundPrintFormats().front())
            return {4, report::TextFormula(kFormulaName, r.printFormat)};
        return {r.detailedUltrasound ? 20 : 2, QString()};
    case KindEcho:
        // On tray 2 the AdultEcho answer picks the report: 1 gives 30, 2 gives 300, and anything
        // else gives 0, which has no report file.
        if (r.printTray == 2) {
            if (r.adultEcho == 1)
                return {30, QString()};
            if (r.adultEcho == 2)
                return {300, QString()};
            return {0, QString()};
        }
        return {3, QString()};
    case KindCtEcg:
        // Only an exam list that is exactly "CT-SCAN" after trimming prints the CT report;
        // anything else, combined lists included, prints as ECG.
        if (r.examList.trimmed() == QLatin1String("CT-SCAN"))
            return {5, QString()};
        return {4, QStringLiteral("aAqor='ECG REPORT'")};
    case KindMammogram:
        return {6, QString()};
    case KindLab:
        return {4, QString()};
    default:
        return {0, QString()};
    }
}

// Reads the first detail row in template order: a caption starting with '*' gives 1, any other
// caption gives 2. No rows or a read error give 3, which ChooseImagingReport turns into report 0.
int AdultEcho(const QString& echoDb, qint64 fileNo, qint64 seqNo, int year)
{
    try {
        db::Connection c = db::Connection::open(echoDb, true);
        const auto row = c.first(QStringLiteral("SELECT fieldz FROM xDetails WHERE fileno = ? AND seqno = ? "
                                                "AND years = ? ORDER BY nums, rowid LIMIT 1"),
                                 {fileNo, seqNo, year});
        if (!row)
            return 3;
        return row->text(QStringLiteral("fieldz")).startsWith(QLatin1Char('*')) ? 1 : 2;
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "2D echo values not read:" << e.message;
        return 3;
    }
}

QString ImagingWindowTitle(int kind, const QString& versionText)
{
    static const char* titles[] = {"", "X-Ray Result ", "Ultrasound Result ", "2D Echo Result ",
                                   "Laboratory Results ", "ECG / CT-SCAN Result ", "Mammogram Result "};
    // Only kinds 1 to 6 index the table; any other kind gives an empty prefix, leaving the version
    // text and the close hint.
    const QString t = kind >= 1 && kind <= 6 ? QString::fromLatin1(titles[kind]) : QString();
    return t + versionText + QStringLiteral("        Alt-F4 to Close Window...");
}

QString LabWindowTitle(const QString& templateName, const QString& versionText)
{
    return templateName + QStringLiteral(" Result ") + versionText + QStringLiteral("        Alt-F4 to Close Window...");
}

QString LabFormula(const QString& templateName)
{
    return report::TextFormula(kFormulaName, templateName);
}

QString UnpaidWarning()
{
    return QStringLiteral("Client is not yet fully paid. Printing from Screen Output is disabled.\n"
                          "You have to update payment information to enable printing of result.");
}

// Rejects any name with a slash, backslash or ".." and returns the path only when the file exists;
// in every other case the result is empty.
QString ClientPicturePath(const QString& serverPath, const QString& accountNumber)
{
    // Only a plain account number names a file: nothing that could climb out of the folder.
    if (accountNumber.isEmpty() || accountNumber.contains(QLatin1Char('/')) ||
        accountNumber.contains(QLatin1Char('\\')) || accountNumber.contains(QLatin1String("..")))
        return {};
    const QString path = serverPath + QString::fromLatin1(files::kOnlineDir) + QStringLiteral("IDPics/") +
                         accountNumber + QStringLiteral(".jpg");
    return QFileInfo(path).isFile() ? path : QString();
}

// Uses the client's picture, else the neutral one in the Dummy folder; when that cannot be read
// either, a light grey square is made and saved for next time. Failures on the way are only
// logged; only a failed write of the target fails.
Result<void> PrepareIdPicture(const QString& dummyDir, const QString& clientPicture)
{
    const QString dir = dummyDir.endsWith(QLatin1Char('/')) ? dummyDir : dummyDir + QLatin1Char('/');
    const QString target = dir + kIdPictureFile;
    const QString neutral = dir + kNeutralPictureFile;
    QImage source;
    if (!clientPicture.isEmpty()) {
        QImageReader reader(clientPicture);
        if (!reader.read(&source))
            qCWarning(lcFiles) << "client picture not read:" << clientPicture << reader.errorString();
    }
    if (source.isNull()) {
        QImageReader reader(neutral);
        if (!reader.read(&source)) {
            // The neutral picture is a plain light square; it is made once when missing.
            source = QImage(kPictureSide, kPictureSide, QImage::Format_RGB32);
            source.fill(QColor(235, 235, 235));
            if (!source.save(neutral, "JPG"))
                qCWarning(lcFiles) << "neutral picture not written:" << neutral;
        }
    }
    QImage square(kPictureSide, kPictureSide, QImage::Format_RGB32);
    square.fill(Qt::white);
    {
        QPainter p(&square);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawing into the full square stretches the source to 380 by 380 without keeping its
        // aspect ratio.
        p.drawImage(QRect(0, 0, kPictureSide, kPictureSide), source);
    }
    // The old target is removed before the save, so a failed save leaves no picture rather than
    // the previous one.
    QFile::remove(target);
    if (!square.save(target, "JPG"))
        return Fail(QStringLiteral("The I.D. picture could not be written to %1.").arg(target));
    return Ok();
}

void DropIdPicture(const QString& dummyDir)
{
    const QString dir = dummyDir.endsWith(QLatin1Char('/')) ? dummyDir : dummyDir + QLatin1Char('/');
    const QString target = dir + kIdPictureFile;
    // A missing file is no error; only a file that exists but cannot be removed is logged, and
    // nothing is returned to the caller.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        qCWarning(lcFiles) << "earlier I.D. picture not removed:" << target;
}

}  // namespace tarn::results
