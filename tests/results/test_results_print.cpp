// The result print road without windows: a record staged into temp7 (client columns, package,
// HIV certificate, licence line, values split from their normal values, excluded rows left
// out), the laboratory report chosen through resultdef, the imaging report table, the 2D echo
// template test, the ID picture, and the real forms laid out from what was staged.
#include "results_fixture.h"
#include "support/keeppdf.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "platform/os.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "results/core/printdata.h"
#include "results/core/search.h"

#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// Stages result records into temp7 with PutPrintDatas, then checks the staged rows and the forms
// laid out from them. Each test seeds a sandbox with client, exam and detail rows, finds the
// record through FindRecord and stages it; then it reads temp7 back through staged(), or builds a
// form from it through report::Build. The report choice tests call ChooseLabReport or
// ChooseImagingReport alone. A successful staging replaces what an earlier one left in temp7.
// kMark, 25 blanks and a degree sign, separates a stored value from its normal value.
const QString kMark = QString(25, QLatin1Char(' ')) + QChar(0x00B0);

QString temp7()
{
    // This is the staging database of the current sandbox; PutPrintDatas writes it, and staged(),
    // render() and layOut() read it.
    return files::Path(files::Db::Temp7);
}

RecordView find(const test::ResultsSandbox& sb, const QString& rel, qint64 seq)
{
    // The record is searched for in year 2026 through the laboratory search context. A missing
    // record ends the whole run through qFatal, not just one test, so the callers must have seeded
    // it first.
    const Result<std::optional<RecordView>> o = FindRecord(sb.path(rel), 2026, seq, test::LabSearchContext());
    if (!o || !o.value())
        qFatal("record %lld not found", seq);
    return *o.value();
}

void addDetail(const test::ResultsSandbox& sb, const QString& rel, qint64 file, qint64 seq, int nums,
               const QString& caption, const QString& value)
{
    // Values are bound, so captions and values that hold quotes or kMark go in as they are.
    sb.exec(rel, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) VALUES (?, ?, ?, ?, ?, 2026)"),
            {file, seq, nums, caption, value});
}

std::vector<db::Row> staged(const QString& sql)
{
    // The rows come from temp7 as the last staging left it.
    db::Connection c = db::Connection::open(temp7(), true);
    return c.rows(sql);
}

QString render(const QString& file, const QString& formula)
{
    report::Job job;
    job.templatePath = os::DummyDir() + file;
    job.dataPath = temp7();
    job.formula = formula;
    // The form comes from the dummy folder and the data from temp7; a failed build comes back as
    // "REPORT FAILED: " and its error, so a contains() check fails and shows the reason.
    const Result<report::Document> built = report::Build(job);
    return built ? report::ToPlainText(built.value()) : QStringLiteral("REPORT FAILED: ") + built.error();
}

// The lines of a long narrative result or of long remarks.
QString resultLines(int n)
{
    // For example, n = 3 gives three numbered lines joined by CR LF, with no break after the last.
    QStringList out;
    for (int k = 1; k <= n; ++k)
        out << QStringLiteral("Line %1: scattered fibroglandular densities, no mass.").arg(k);
    return out.join(QStringLiteral("\r\n"));
}

// A form laid out from what was staged; `withoutContinuation` drops the band that heads the
// pages after the first, to show what the first page was without it.
Result<report::Document> layOut(const QString& form, const QString& formula, bool withoutContinuation = false)
{
    report::Job job;
    job.templatePath = os::DummyDir() + form;
    // The template is copied line by line, leaving out everything from a "band pageheader" line
    // that tests page() > 1 through the next line that trims to "end". Those two lines are left
    // out too, because skipping is switched on before the keep check and switched off only after
    // it.
    if (withoutContinuation) {
        QFile in(job.templatePath);
        if (!in.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("no template ") + form);
        QStringList kept;
        bool skipping = false;
        for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("band pageheader")) && line.contains(QLatin1String("page() > 1")))
                skipping = true;
            if (!skipping)
                kept << line;
            else if (line.trimmed() == QLatin1String("end"))
                skipping = false;
        }
        // The cut template is written as a separate "firstpage-" file, so the real form is still
        // there for the next layout.
        job.templatePath = os::DummyDir() + QStringLiteral("firstpage-") + form;
        QFile out(job.templatePath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Fail(QStringLiteral("cannot write ") + job.templatePath);
        out.write(kept.join(QLatin1Char('\n')).toUtf8());
    }
    job.dataPath = temp7();
    job.formula = formula;
    return report::Build(job);
}

}  // namespace

class ResultsPrintTest : public QObject {
    Q_OBJECT

private slots:
    // A laboratory record of template 22: the client's columns, the licence line, the values
    // split at the mark and renumbered; earlier staged rows and excluded rows never appear.
    void stagesLaboratoryRecord()
    {
        test::ResultsSandbox sb;
        RS().PathologistName = QStringLiteral("DR. LIM");
        RS().MedtechName = QStringLiteral("ANA REYES, RMT");
        RS().PathologistTitle = QStringLiteral("CHIEF PATHOLOGIST");
        // Licences are stored per person under the names RS() holds, and the staging reads them
        // from there to build the licence line.
        SavePersonSetting(keys::kPathologistLicences, RS().PathologistName, QStringLiteral("0012345"));
        SavePersonSetting(keys::kMedtechLicences, RS().MedtechName, QStringLiteral("098765"));
        sb.addClient(test::kLabRes, 7, QStringLiteral("O'BRIEN"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FBS"), QStringLiteral("CHECK-UP"), QStringLiteral("Fasting."));
        // kExcludedMark in this slot marks the CBC row as excluded; it must not be staged.
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"), kExcludedMark);
        // A value, kMark, then the normal value, stored with nums 3.
        addDetail(sb, test::kLabRes, 7, 41, 3, QStringLiteral("2GLUCOSE "), QStringLiteral("5.50") + kMark + QStringLiteral("3.5-5.5 mmol/L"));
        // Nothing before kMark: only a normal value, stored with nums 5.
        addDetail(sb, test::kLabRes, 7, 41, 5, QStringLiteral("2CHOLESTEROL "), kMark + QStringLiteral("< 5.2"));
        // This row belongs to sequence 40 and must not reach the staged record.
        addDetail(sb, test::kLabRes, 7, 40, 3, QStringLiteral("2OTHER "), QStringLiteral("9"));
        // A row an earlier staging left in temp7; it must be gone afterwards.
        db::Connection::open(temp7()).exec(QStringLiteral("INSERT INTO xDetails (nums, fieldz, valuez) VALUES (1, 'OLD', 'OLD')"));
        RecordView r = find(sb, test::kLabRes, 41);
        r.ExamCount = 1;  // one examination of the sequence counts; the marked one is not staged
        // The staging context holds the kind, the laboratory flag, template 22 and the section
        // name the form prints.
        const Result<void> ok = PutPrintDatas(sb.path(test::kLabRes), temp7(), 7, 41, 2026, r,
                                              {KindLab, true, 22, QStringLiteral("BLOOD CHEMISTRY")});
        QVERIFY2(ok, qPrintable(ok.error()));

        const auto recs = staged(QStringLiteral("SELECT * FROM xRecords"));
        // One row: the excluded CBC exam is left out.
        QCOMPARE(int(recs.size()), 1);
        const db::Row& x = recs.front();
        QCOMPARE(x.text("medlabdesc"), QStringLiteral("FBS"));
        QCOMPARE(x.text("LastName"), QStringLiteral("O'BRIEN"));  // bound, so stored
        // File 7 comes out as H000007.
        QCOMPARE(x.text("HospNo"), QStringLiteral("H000007"));
        // A record with no charge slip reads "Examined on" and the visit date.
        QCOMPARE(x.text("Types"), QStringLiteral("Examined on March 10, 2026"));
        QCOMPARE(x.text("Room"), QStringLiteral("Local"));
        QCOMPARE(x.integer("xxx"), qint64(1));
        QCOMPARE(x.text("Result"), QStringLiteral("Fasting."));
        // 7 and 6 characters: 13 and 14 blanks fill each to 20.
        QCOMPARE(x.text("address"), QStringLiteral("Lic. No.: 0012345") + QString(13, QLatin1Char(' ')) +
                                         QStringLiteral("Lic. No.: 098765") + QString(14, QLatin1Char(' ')));

        // Stored with nums 3 and 5, the values are renumbered 1 and 2 for the form.
        const auto det = staged(QStringLiteral("SELECT * FROM xDetails ORDER BY nums"));
        QCOMPARE(int(det.size()), 2);
        QCOMPARE(det[0].integer("nums"), qint64(1));
        QCOMPARE(det[0].text("fieldz"), QStringLiteral("2GLUCOSE "));
        // Splitting at kMark puts the text before it in valuez and the text after it in ender; the
        // blanks and the degree sign go into neither.
        QCOMPARE(det[0].text("valuez"), QStringLiteral("5.50"));
        QCOMPARE(det[0].text("ender"), QStringLiteral("3.5-5.5 mmol/L"));
        QCOMPARE(det[1].integer("nums"), qint64(2));
        // A value stored with nothing before kMark stages an empty valuez.
        QCOMPARE(det[1].text("valuez"), QString());
        QCOMPARE(det[1].text("ender"), QStringLiteral("< 5.2"));

        // The laboratory form shows the values, normal values, names and licences.
        const QString text = render(QStringLiteral("labresult.rpt"), LabFormula(QStringLiteral("BLOOD CHEMISTRY")));
        for (const char* expected : {"BLOOD CHEMISTRY", "O'BRIEN, ANA CRUZ", "GLUCOSE", "5.50", "3.5-5.5 mmol/L",
                                     "< 5.2", "Lic. No.: 0012345", "Lic. No.: 098765", "CHIEF PATHOLOGIST", "Fasting."})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

        // The same form on paper: one PDF page (TARN_KEEP_PDF names a folder to keep it in).
        report::Job pdf;
        pdf.templatePath = os::DummyDir() + QStringLiteral("PIClabresult.rpt");
        pdf.dataPath = temp7();
        pdf.formula = LabFormula(QStringLiteral("BLOOD CHEMISTRY"));
        pdf.destination = report::Destination::Pdf;
        pdf.outputPath = sb.root() + QStringLiteral("lab.pdf");
        // The picture form needs an ID picture file, and an empty path gives the neutral picture.
        QVERIFY(PrepareIdPicture(os::DummyDir(), QString()));
        const report::Outcome o = report::Run(pdf);
        QVERIFY2(o, qPrintable(o.error));
        QCOMPARE(o.pages, 1);
        // More than 1000 bytes shows that something was drawn on the page, not just an empty PDF.
        QVERIFY(QFileInfo(pdf.outputPath).size() > 1000);
        if (const QString keep = qEnvironmentVariable("TARN_KEEP_PDF"); !keep.isEmpty())
            QFile::copy(pdf.outputPath, keep + QStringLiteral("/lab.pdf"));
    }

    // The staging's variants: package, HIV certificate, a charge, the caption prefix of the
    // templates above 30, a template whose values are staged whole, radiology (no licences).
    void stagingVariants_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("templateNo");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("examCount");
        QTest::addColumn<QString>("csno");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        // This is the client's address as the fixture stores it; the HIV certificate puts it in
        // referredby and radiology puts it in address.
        const QString addr = QStringLiteral("12 MABINI ST., SAN ROQUE, ANTIPOLO, RIZAL");
        // Template 21 with two exams stages a package: one line named "Package Examination".
        QTest::newRow("package") << 4 << 21 << "HEMATOLOGY" << 2 << "" << "medlabdesc" << "Package Examination";
        // The package result lists the exams, then a blank line and the result.
        QTest::newRow("package result") << 4 << 21 << "HEMATOLOGY" << 2 << "" << "result"
                                        << "Examinations: CBC, FBS\r\n\r\nFasting.";
        // Template 38 with two exams is staged exam by exam, so a package is not set by the exam
        // count alone.
        QTest::newRow("template 38 is no package") << 4 << 38 << "SEROLOGY" << 2 << "" << "medlabdesc" << "FBS";
        QTest::newRow("HIV referred by") << 4 << 39 << "HIV" << 1 << "" << "referredby" << addr;
        // Template 39 is the HIV certificate whatever the case of its name, and Types carries the
        // civil status.
        QTest::newRow("HIV civil status") << 4 << 39 << "hiv" << 1 << "" << "Types" << "SINGLE";
        // A charge slip found in the books gives "Charge to", the company the receivable row
        // names, and the date.
        QTest::newRow("charge visit") << 4 << 21 << "HEMATOLOGY" << 1 << "AR0000003" << "Types"
                                      << "Charge to ACME HEALTH on March 10, 2026";
        // A slip with no rows in the books still prints a charge line, with the fixed text shown
        // in place of the company.
        QTest::newRow("charge the books know not") << 4 << 21 << "HEMATOLOGY" << 1 << "AR0000009" << "Types"
                                                   << "Charge to UKNOWN COMPANY on March 10, 2026";
        // Radiology is kind 1 with no laboratory template.
        QTest::newRow("radiology visit") << 1 << -1 << "" << 1 << "" << "Types" << "Examined on March 10, 2026";
        QTest::newRow("radiology charge visit") << 1 << -1 << "" << 1 << "AR0000003" << "Types"
                                                << "Charge to ACME HEALTH on March 10, 2026";
        // Above template 30 the caption loses its leading character, so "15TYPHIDOT " becomes
        // "5TYPHIDOT ", and the value is split at kMark.
        QTest::newRow("caption above 30") << 4 << 35 << "SEROLOGY" << 1 << "" << "d.fieldz" << "5TYPHIDOT ";
        QTest::newRow("value above 30 split") << 4 << 35 << "SEROLOGY" << 1 << "" << "d.valuez" << "REACTIVE";
        // Template 31 keeps the caption whole.
        QTest::newRow("template 31 whole") << 4 << 31 << "URINALYSIS" << 1 << "" << "d.fieldz" << "15TYPHIDOT ";
        QTest::newRow("radiology address") << 1 << -1 << "" << 1 << "" << "address" << addr;
        // Radiology stages the value whole, with kMark and the normal value still in it.
        QTest::newRow("radiology value whole") << 1 << -1 << "" << 1 << "" << "d.valuez"
                                               << QString("REACTIVE" + kMark + "NON-REACTIVE");
    }
    void stagingVariants()
    {
        QFETCH(int, kind);
        QFETCH(int, templateNo);
        QFETCH(QString, templateName);
        QFETCH(int, examCount);
        QFETCH(QString, csno);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        test::ResultsSandbox sb(kind == 4 ? 2 : 3);
        const QString rel = kind == 4 ? test::kLabRes : test::kXrayRes;
        sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("FBS"), QStringLiteral("CHECK-UP"), QStringLiteral("Fasting."));
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("CBC"), QStringLiteral("CHECK-UP"));
        // Both exam rows get the row's charge slip number, which is empty in most rows.
        sb.exec(rel, QStringLiteral("UPDATE xRecords SET csno = ?"), {csno});
        // The charge slip AR0000003 in the books: its income credit and the receivable debit
        // that names the company.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO ledger (refno, dates, idcode, fscode, description, debit, credit, posted) "
                                            "VALUES ('AR0000003', '2026-03-10', '', '5101', 'LABORATORY INCOME', 0, 250, 1), "
                                            "('AR0000003', '2026-03-10', 'C000101', '1111', 'ACCOUNTS RECEIVABLE', 250, 0, 1)"));
        // idcodes maps the receivable's idcode to the company name the charge line prints.
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('C000101', 'ACME HEALTH')"));
        // The result program sets no paths for the books and the chart.
        G().BookDb.clear();
        G().MainAcctDb.clear();
        addDetail(sb, rel, 7, 41, 1, QStringLiteral("15TYPHIDOT "), QStringLiteral("REACTIVE") + kMark + QStringLiteral("NON-REACTIVE"));
        RecordView r = find(sb, rel, 41);
        // The exam count decides the package rows: two exams give a package line, and one exam
        // stages the record as it is.
        r.ExamCount = examCount;
        const Result<void> ok = PutPrintDatas(sb.path(rel), temp7(), 7, 41, 2026, r, {kind, kind == 4, templateNo, templateName});
        QVERIFY2(ok, qPrintable(ok.error()));
        // A column written with "d." is read from the staged xDetails; any other column is read
        // from xRecords.
        const bool detail = column.startsWith(QLatin1String("d."));
        // Sorting medlabdesc from Z to A puts FBS ahead of CBC, so front() is the FBS row whenever
        // the exams are staged one by one.
        const auto rows = staged(detail ? QStringLiteral("SELECT * FROM xDetails") : QStringLiteral("SELECT * FROM xRecords ORDER BY medlabdesc DESC"));
        QVERIFY(!rows.empty());
        QCOMPARE(rows.front().text(detail ? column.mid(2) : column), expected);
    }

    // Every imaging form prints a charge's whole visit line, when and for whom, inside its box
    // (the printer cuts a text at its box).
    void imagingVisitLine_data()
    {
        QTest::addColumn<QString>("form");
        for (const char* f : {"xray.rpt", "ultrasound1.rpt", "ultrasound2.rpt", "2decho1.rpt", "2decho2.rpt", "2decho3.rpt",
                              "ecg.rpt", "ctscan.rpt", "mammogram.rpt"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void imagingVisitLine()
    {
        QFETCH(QString, form);
        test::ResultsSandbox sb(3);
        sb.addClient(test::kXrayRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        // The charge slip number is given to addExam as well as set directly below.
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"), {}, {}, QStringLiteral("AR0000003"));
        // With orno empty and csno set, the visit counts as a charge and is printed as one.
        sb.exec(test::kXrayRes, QStringLiteral("UPDATE xRecords SET orno = '', csno = 'AR0000003'"));
        // Only the receivable debit is entered: it alone names the company through its idcode.
        sb.exec(test::kBook, QStringLiteral("INSERT INTO ledger (refno, dates, idcode, fscode, description, debit, credit, posted) "
                                            "VALUES ('AR0000003', '2026-03-10', 'C000002', '1111', 'ACCOUNTS RECEIVABLE', 900, 0, 1)"));
        // A long company name makes the line wide, so the fit check below has something to
        // measure.
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO idcodes (code, description) VALUES ('C000002', 'MEDILINK HEALTH PLANS INC.')"));
        const Result<void> ok = PutPrintDatas(sb.path(test::kXrayRes), temp7(), 7, 41, 2026, find(sb, test::kXrayRes, 41),
                                              {1, false, -1, QString()});
        QVERIFY2(ok, qPrintable(ok.error()));

        report::Job job;
        job.templatePath = os::DummyDir() + form;
        job.dataPath = temp7();
        const Result<report::Document> built = report::Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const report::Document& d = built.value();
        QVERIFY(!d.pages.empty());
        const QString visit = QStringLiteral("Charge to MEDILINK HEALTH PLANS INC. on March 10, 2026");
        bool found = false;
        for (const report::Item& it : d.pages.front().items) {
            if (it.kind != report::Item::Text || it.text != visit)
                continue;
            found = true;
            // The text's width, measured on paper pixels and divided by pixels per millimetre,
            // must not be wider than the box, because the printer cuts off whatever runs past it.
            QVERIFY2(report::PaperMetrics(it.font).horizontalAdvance(it.text) / report::kPaperPxPerMm <= it.rect.width(),
                     qPrintable(QString::number(it.rect.width())));
        }
        // At least one item must carry the whole line: a cut or split line would not match.
        QVERIFY(found);
    }

    // An imaging record with stored values that names no signatory (saved from the detail
    // panel only) is staged with the one the editor shows; a record that names one keeps it; a
    // record never saved prints as it stands, with no name under a result nobody entered; the
    // laboratory's signatories are the record's own.
    void imagingSignatory_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("values");  // structured values stored
        QTest::addColumn<QString>("doctor");  // as stored
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QString>("printedDoctor");
        QTest::addColumn<QString>("printedDesignation");
        // Nothing stored: the signatory and designation the editor shows are staged.
        QTest::newRow("none stored") << 1 << true << "" << "" << "BEN CRUZ, RSON" << "RADIOLOGIST";
        // Blanks stored count as nothing stored.
        QTest::newRow("blanks stored") << 1 << true << "  " << " " << "BEN CRUZ, RSON" << "RADIOLOGIST";
        // A stored name is kept, and the designation missing from it comes from the editor.
        QTest::newRow("name stored") << 1 << true << "DR. LIM" << "" << "DR. LIM" << "RADIOLOGIST";
        QTest::newRow("both stored") << 1 << true << "DR. LIM" << "SONOLOGIST" << "DR. LIM" << "SONOLOGIST";
        // Without values the record counts as never saved, and neither the name nor the title is
        // added.
        QTest::newRow("never saved") << 1 << false << "" << "" << "" << "";
        QTest::newRow("never saved, name stored") << 1 << false << "DR. LIM" << "" << "DR. LIM" << "";
        // The laboratory ignores the imaging signatory in the context.
        QTest::newRow("laboratory") << 4 << true << "" << "" << "" << "";
    }
    void imagingSignatory()
    {
        QFETCH(int, kind);
        QFETCH(bool, values);
        QFETCH(QString, doctor);
        QFETCH(QString, designation);
        QFETCH(QString, printedDoctor);
        QFETCH(QString, printedDesignation);
        test::ResultsSandbox sb(kind == 4 ? 2 : 3);
        const QString rel = kind == 4 ? test::kLabRes : test::kXrayRes;
        sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("PELVIC"));
        sb.exec(rel, QStringLiteral("UPDATE xRecords SET doctor = ?, designation = ?"), {doctor, designation});
        // Whether a detail row exists decides whether the record counts as saved from the detail
        // panel.
        if (values)
            addDetail(sb, rel, 7, 41, 1, QStringLiteral("UTERUS "), QStringLiteral("NORMAL"));
        // Kind, laboratory flag, no template and no section; the signatory and designation are
        // what the editor shows.
        StagingContext ctx{kind, kind == 4, -1, {}};
        ctx.signatory = QStringLiteral("BEN CRUZ, RSON");
        ctx.designation = QStringLiteral("RADIOLOGIST");
        QVERIFY(PutPrintDatas(sb.path(rel), temp7(), 7, 41, 2026, find(sb, rel, 41), ctx));
        const auto rows = staged(QStringLiteral("SELECT doctor, designation FROM xRecords"));
        QCOMPARE(int(rows.size()), 1);
        // Both sides are compared trimmed, so a blank staged as spaces matches an empty
        // expectation.
        QCOMPARE(rows[0].text("doctor").trimmed(), printedDoctor);
        QCOMPARE(rows[0].text("designation").trimmed(), printedDesignation);
    }

    // A value a later save added into a row above the rows it kept stands after them in the
    // file; the staged values, renumbered for the form, are still in the template's order.
    void stagesValuesInTemplateOrder()
    {
        test::ResultsSandbox sb;
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FBS"));
        // Cholesterol, nums 5, is inserted first and so has the lower rowid.
        addDetail(sb, test::kLabRes, 7, 41, 5, QStringLiteral("2CHOLESTEROL "), QStringLiteral("4.10") + kMark);
        addDetail(sb, test::kLabRes, 7, 41, 3, QStringLiteral("2GLUCOSE "), QStringLiteral("5.50") + kMark);
        QVERIFY(PutPrintDatas(sb.path(test::kLabRes), temp7(), 7, 41, 2026, find(sb, test::kLabRes, 41),
                              {KindLab, true, 22, QStringLiteral("BLOOD CHEMISTRY")}));
        QStringList got;
        for (const db::Row& r : staged(QStringLiteral("SELECT nums, fieldz FROM xDetails ORDER BY nums")))
            got << r.text("nums") + QLatin1Char(' ') + r.text("fieldz");
        // The staged order follows the stored nums, 3 before 5, not the rowid: glucose becomes 1
        // and cholesterol 2.
        QCOMPARE(got, QStringList({QStringLiteral("1 2GLUCOSE "), QStringLiteral("2 2CHOLESTEROL ")}));
    }

    // A failed staging is reported and leaves the earlier staged record whole.
    void failedStagingKeepsEarlier()
    {
        test::ResultsSandbox sb;
        // One row left in temp7 from an earlier staging.
        db::Connection::open(temp7()).exec(QStringLiteral("INSERT INTO xDetails (nums, fieldz, valuez) VALUES (1, 'OLD', 'OLD')"));
        RecordView r;
        // The source database does not exist, so the staging must fail.
        const Result<void> bad = PutPrintDatas(sb.path(QStringLiteral("nowhere.mdb")), temp7(), 7, 41, 2026, r, {});
        QVERIFY(!bad);
        QVERIFY(!bad.error().isEmpty());
        // The earlier row is still there, so the failure came before temp7 was cleared.
        QCOMPARE(int(staged(QStringLiteral("SELECT * FROM xDetails")).size()), 1);
    }

    void labReportChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dynamic");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("fallback");
        // The name matches its resultdef row in any case; the fallback names the report file
        // without its extension, followed by "report file".
        QTest::newRow("static") << "Hematology" << false << false << "hema.rpt" << "aAqor='hema report file'";
        // A dynamic report looks up the name with "D" added, HEMATOLOGYD here.
        QTest::newRow("dynamic") << "HEMATOLOGY" << true << false << "hemad.RPT" << "aAqor='hemad report file'";
        // A section that takes the ID picture gets "PIC" in front of its file, while the fallback
        // still names the plain file.
        QTest::newRow("picture section") << "HEMATOLOGY" << false << true << "PIChema.rpt" << "aAqor='hema report file'";
        // SEROLOGY is not a picture section, so its file keeps its plain name.
        QTest::newRow("picture outside sections") << "SEROLOGY" << false << true << "sero.rpt" << "aAqor='sero report file'";
        // No row for the name gives kNoResultReport, and the fallback names the section itself.
        QTest::newRow("no definition") << "PARASITOLOGY" << false << false << "NORESULT.rpt"
                                       << "aAqor='The report file of PARASITOLOGY'";
        // The dynamic report needs its own "D" row; the plain SEROLOGY row is not used instead.
        QTest::newRow("dynamic without D row") << "SEROLOGY" << true << false << "NORESULT.rpt"
                                               << "aAqor='The report file of SEROLOGY'";
        // An empty report name counts as no definition, but the file stays empty.
        QTest::newRow("empty file name") << "URINALYSIS" << false << false << "" << "aAqor='The report file of URINALYSIS'";
        // The folder part "../../" is dropped from the chosen file, while the fallback keeps the
        // name as written.
        QTest::newRow("no folder climbing") << "FECALYSIS" << false << false << "fecal.rpt" << "aAqor='../../fecal report file'";
        // A quote in a template or file name stays a quote of the text.
        QTest::newRow("quote in the name") << "MOTHER'S MILK" << false << false << "NORESULT.rpt"
                                           << "aAqor='The report file of MOTHER''S MILK'";
        // The file keeps its quote, and the fallback doubles it inside the quoted text.
        QTest::newRow("quote in the file") << "SPUTUM" << false << false << "o'neil.rpt" << "aAqor='o''neil report file'";
    }
    void labReportChoice()
    {
        QFETCH(QString, name);
        QFETCH(bool, dynamic);
        QFETCH(bool, picture);
        QFETCH(QString, file);
        QFETCH(QString, fallback);
        // A plain sandbox is enough: only the resultdef table is read.
        test::Sandbox sb;
        const QString def = files::Rel(files::Db::PrintDef);
        const QList<QPair<QString, QString>> rows = {{"HEMATOLOGY", "hema.rpt"}, {"HEMATOLOGYD", "hemad.RPT"},
                                                   {"SEROLOGY", "sero.rpt"}, {"URINALYSIS", ""},
                                                   {"FECALYSIS", "../../fecal.rpt"}, {"SPUTUM", "o'neil.rpt"}};
        for (const auto& [n, f] : rows)
            sb.exec(def, QStringLiteral("INSERT INTO resultdef (resultnames, reportnames) VALUES (?, ?)"), {n, f});
        const auto c = ChooseLabReport(sb.path(def), name, dynamic, picture, LabFormula(name));
        QVERIFY(c);
        QCOMPARE(c->reportFile, file);
        QCOMPARE(c->fallbackFormula, fallback);
        // The chosen formula is the fallback when the no-result report is picked, and the
        // section's LabFormula otherwise.
        QCOMPARE(c->formula, file == kNoResultReport ? fallback : LabFormula(name));
        // Each formula reads back as one text: the name is never cut at its quote.
        QCOMPARE(report::ParseFormula(LabFormula(name)).value(QStringLiteral("aaqor")).toString(), name);
        // mid(7) drops "aAqor='" (7 characters) and chopped(1) drops the closing quote; undoing
        // the doubled quotes gives the text the parser must return.
        QCOMPARE(report::ParseFormula(c->fallbackFormula).value(QStringLiteral("aaqor")).toString(),
                 fallback.mid(7).chopped(1).replace(QStringLiteral("''"), QStringLiteral("'")));
    }

    void imagingReportChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<int>("tray");
        QTest::addColumn<int>("adult");
        QTest::addColumn<QString>("exams");
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("formula");
        // The columns are kind, format name, detailed flag, tray, the value AdultEcho returns,
        // exam names, and then the expected report number and formula.
        QTest::newRow("x-ray") << 1 << "" << false << 1 << 3 << "" << 1 << "";
        QTest::newRow("ultrasound standard") << 2 << "DEFAULT FORMAT" << false << 1 << 3 << "" << 2 << "";
        // A detailed ultrasound on tray 2 uses report 20.
        QTest::newRow("ultrasound detailed") << 2 << "DEFAULT FORMAT" << true << 2 << 3 << "" << 20 << "";
        // An ultrasound format other than DEFAULT FORMAT uses report 4 with a formula naming that
        // format.
        QTest::newRow("ultrasound format") << 2 << "BIOMETRY REPORT" << true << 2 << 3 << "" << 4 << "aAqor='BIOMETRY REPORT'";
        QTest::newRow("echo information") << 3 << "" << false << 1 << 3 << "" << 3 << "";
        // With tray 2 the echo report follows AdultEcho: 1 gives 30, 2 gives 300, and 3, nothing
        // stored, gives 0.
        QTest::newRow("echo pedia") << 3 << "" << false << 2 << 1 << "" << 30 << "";
        QTest::newRow("echo adult") << 3 << "" << false << 2 << 2 << "" << 300 << "";
        QTest::newRow("echo nothing stored") << 3 << "" << false << 2 << 3 << "" << 0 << "";
        // The exam names are trimmed before they are compared, so a CT scan alone uses report 5.
        QTest::newRow("ct scan") << 5 << "" << false << 1 << 3 << "  CT-SCAN " << 5 << "";
        // A CT scan together with an ECG uses report 4 with the ECG formula.
        QTest::newRow("ct scan and more") << 5 << "" << false << 1 << 3 << "CT-SCAN, ECG" << 4 << "aAqor='ECG REPORT'";
        QTest::newRow("mammogram") << 6 << "" << false << 1 << 3 << "" << 6 << "";
        QTest::newRow("laboratory") << 4 << "" << false << 1 << 3 << "" << 4 << "";
    }
    void imagingReportChoice()
    {
        QFETCH(int, kind);
        QFETCH(QString, format);
        QFETCH(bool, detailed);
        QFETCH(int, tray);
        QFETCH(int, adult);
        QFETCH(QString, exams);
        QFETCH(int, report);
        QFETCH(QString, formula);
        const ImagingChoice c = ChooseImagingReport({kind, format, detailed, tray, adult, exams});
        QCOMPARE(c.reportNumber, report);
        QCOMPARE(c.formula, formula);
        // Every report number other than 0 must map to a file.
        if (report)
            QVERIFY(!ImagingReportFile(report).isEmpty());
    }

    void adultEcho()
    {
        test::ResultsSandbox sb(3);
        // No detail rows stored gives 3.
        QCOMPARE(AdultEcho(sb.path(test::kEchoRes), 7, 41, 2026), 3);
        // A caption that starts with '*' makes sequence 41 give 1; sequence 42's caption has no
        // star and gives 2.
        addDetail(sb, test::kEchoRes, 7, 41, 1, QStringLiteral("*LVEDD "), QStringLiteral("3.1"));
        addDetail(sb, test::kEchoRes, 7, 42, 1, QStringLiteral("LVEDD "), QStringLiteral("4.9"));
        QCOMPARE(AdultEcho(sb.path(test::kEchoRes), 7, 41, 2026), 1);
        QCOMPARE(AdultEcho(sb.path(test::kEchoRes), 7, 42, 2026), 2);
        // A missing database gives 3, the same as nothing stored.
        QCOMPARE(AdultEcho(sb.path(QStringLiteral("missing.mdb")), 7, 41, 2026), 3);
    }

    // The client's picture scaled to the square; the neutral picture when there is none; a
    // print without the picture removes the last one.
    void idPicture()
    {
        test::ResultsSandbox sb;
        const QString dummy = os::DummyDir();
        // Pictures are looked up in DataServ/BRANCH/IDPics under the server root, named by
        // hospital number.
        QDir().mkpath(sb.server() + QStringLiteral("DataServ/BRANCH/IDPics"));
        // The client's picture is 120 by 200 and filled red, so it is not square.
        QImage client(120, 200, QImage::Format_RGB32);
        client.fill(Qt::red);
        QVERIFY(client.save(sb.server() + QStringLiteral("DataServ/BRANCH/IDPics/H000007.jpg")));
        const QString pic = ClientPicturePath(sb.server(), QStringLiteral("H000007"));
        QVERIFY(!pic.isEmpty());
        // A number that tries to climb out of the folder finds no picture.
        QVERIFY(ClientPicturePath(sb.server(), QStringLiteral("../H000007")).isEmpty());
        QVERIFY(ClientPicturePath(sb.server(), QStringLiteral("H000008")).isEmpty());
        QVERIFY(PrepareIdPicture(dummy, pic));
        QImage made(dummy + kIdPictureFile);
        // The made picture is square, whatever the shape of the client's picture.
        QCOMPARE(made.width(), made.height());
        // The centre is still red, so the client's picture was scaled into the square, not
        // replaced.
        QVERIFY(qRed(made.pixel(made.width() / 2, made.height() / 2)) > 200);
        // An empty path gives the neutral picture, which is not the red client picture.
        QVERIFY(PrepareIdPicture(dummy, QString()));
        QVERIFY(QFileInfo::exists(dummy + kNeutralPictureFile));
        QVERIFY(qRed(QImage(dummy + kIdPictureFile).pixel(10, 10)) < 250);
        DropIdPicture(dummy);
        QVERIFY(!QFileInfo::exists(dummy + kIdPictureFile));
    }

    // A result that runs onto a second page: every page after the first carries the clinic,
    // the client's name, file and sequence numbers, the examination and the date, and says
    // that it continues; the first page prints as it did without that heading. Every page
    // says which it is ("Page 2 of 3"). Every result form, with a long result and many
    // values; and those that broke before: a mammogram of 70 lines, a urinalysis with 30
    // lines of remarks and HIV certificates of two pages, which numbered neither.
    void continuationPagesSayWhose_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("section");  // a laboratory form's section; empty: imaging
        QTest::addColumn<int>("resultLines");
        QTest::addColumn<int>("values");
        QTest::newRow("mammogram of 70 lines") << "mammogram.rpt"
                                               << "" << 70 << 0;
        QTest::newRow("urinalysis with 30 lines of remarks") << "labresult.rpt"
                                                             << "URINALYSIS" << 30 << 16;
        for (const char* f : {"xray.rpt", "ultrasound1.rpt", "ultrasound2.rpt", "2decho1.rpt", "2decho2.rpt", "2decho3.rpt",
                              "ecg.rpt", "ctscan.rpt", "mammogram.rpt"})
            QTest::newRow(f) << QString::fromLatin1(f) << "" << 70 << 60;
        for (const char* f : {"labresult.rpt", "labresult2.rpt", "PIClabresult.rpt", "hiv.rpt", "PIChiv.rpt", "NORESULT.rpt"})
            QTest::newRow(f) << QString::fromLatin1(f) << "HEMATOLOGY" << 70 << 60;
        QTest::newRow("HIV certificate of two pages") << "hiv.rpt"
                                                      << "HIV" << 3 << 40;
        QTest::newRow("HIV certificate with the picture, two pages") << "PIChiv.rpt"
                                                                     << "HIV" << 3 << 40;
    }
    void continuationPagesSayWhose()
    {
        QFETCH(QString, form);
        QFETCH(QString, section);
        QFETCH(int, resultLines);
        QFETCH(int, values);
        const bool lab = !section.isEmpty();
        test::ResultsSandbox sb(lab ? 2 : 3);
        const QString rel = lab ? test::kLabRes : test::kXrayRes;
        sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        // The same exam description serves every form, so the continuation checks look for the
        // same text on each.
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("BILATERAL MAMMOGRAPHY"), {}, ::resultLines(resultLines));
        for (int k = 1; k <= values; ++k)
            addDetail(sb, rel, 7, 41, k, QStringLiteral("2VALUE %1 ").arg(k),
                      QStringLiteral("%1").arg(k) + kMark + QStringLiteral("1-99"));
        const Result<void> ok = PutPrintDatas(sb.path(rel), temp7(), 7, 41, 2026, find(sb, rel, 41),
                                              {lab ? int(KindLab) : 1, lab, lab ? 22 : -1, section});
        QVERIFY2(ok, qPrintable(ok.error()));
        {
            db::Connection c = db::Connection::open(temp7());
            // The headers are replaced by one clinic row, whose name every continuation page must
            // show.
            c.exec(QStringLiteral("DELETE FROM headers"));
            c.exec(QStringLiteral("INSERT INTO headers (company, address, telnos, xxx) VALUES ('SAN ROQUE DIAGNOSTIC CENTER', "
                                  "'12 MABINI ST., ANTIPOLO', '8-555-0101', 1)"));
        }
        const QString formula = lab ? LabFormula(section) : QString();
        const Result<report::Document> built = layOut(form, formula);
        QVERIFY2(built, qPrintable(built.error()));
        const report::Document& d = built.value();
        QVERIFY2(d.pages.size() >= 2, qPrintable(QString::number(d.pages.size())));
        // Starting from the second page: the first page has no continuation heading to check.
        for (int p = 1; p < int(d.pages.size()); ++p) {
            // The texts are joined with '|', so an expected piece cannot match across two items.
            const QString page = d.texts(p).join(QLatin1Char('|'));
            for (const QString& expected : {QStringLiteral("SAN ROQUE DIAGNOSTIC CENTER"), QStringLiteral("(continued)"),
                                            QStringLiteral("GARCIA, ANA CRUZ"), QStringLiteral("7 - 41"),
                                            QStringLiteral("BILATERAL MAMMOGRAPHY"), QStringLiteral("March 10, 2026")})
                QVERIFY2(page.contains(expected),
                         qPrintable(QStringLiteral("page %1 lacks %2: %3").arg(p + 1).arg(expected, page)));
        }
        // Every page, the first included, must carry its own "Page p of n".
        for (int p = 0; p < int(d.pages.size()); ++p) {
            const QString numbered = QStringLiteral("Page %1 of %2").arg(p + 1).arg(d.pages.size());
            QVERIFY2(d.texts(p).join(QLatin1Char('|')).contains(numbered),
                     qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(numbered)));
        }
        // The first page as it was: item for item.
        const Result<report::Document> before = layOut(form, formula, true);
        QVERIFY2(before, qPrintable(before.error()));
        const report::Page &first = d.pages.front(), &was = before->pages.front();
        // The continuation band must not print on the first page.
        QVERIFY(!d.texts(0).join(QLatin1Char('|')).contains(QLatin1String("(continued)")));
        QCOMPARE(first.items.size(), was.items.size());
        // " of n" is removed before comparing, because the two layouts can have different page
        // totals.
        static const QRegularExpression count(QStringLiteral(" of \\d+"));
        for (size_t i = 0; i < first.items.size(); ++i) {
            QCOMPARE(QString(first.items[i].text).replace(count, QString()),
                     QString(was.items[i].text).replace(count, QString()));
            // Equal boxes show that the band on later pages moves nothing on the first page.
            QCOMPARE(first.items[i].rect, was.items[i].rect);
        }
        // To look at: TARN_KEEP_PDF=folder keeps each form there.
        report::Job pdf;
        pdf.templatePath = os::DummyDir() + form;
        pdf.dataPath = temp7();
        pdf.formula = formula;
        const report::Outcome kept = test::KeepPdf(pdf);
        QVERIFY2(kept, qPrintable(kept.error));
    }

    void titlesAndTexts()
    {
        // Kind 2 names an ultrasound window; eight blanks separate the version from the close
        // hint.
        QCOMPARE(ImagingWindowTitle(2, QStringLiteral("v1.0")), QStringLiteral("Ultrasound Result v1.0        Alt-F4 to Close Window..."));
        QCOMPARE(LabWindowTitle(QStringLiteral("HEMATOLOGY"), QStringLiteral("v1.0")),
                 QStringLiteral("HEMATOLOGY Result v1.0        Alt-F4 to Close Window..."));
        // Picture sections are recognised in mixed case.
        QVERIFY(IdPictureSection(QStringLiteral("Blood Chemistry")));
        QVERIFY(!IdPictureSection(QStringLiteral("SEROLOGY")));
        // Each licence is padded to 20 characters: a 22-character licence is neither cut nor
        // padded, and an empty one gets 20 blanks.
        QCOMPARE(LicenceLine(QString(22, QLatin1Char('9')), QString()),
                 QStringLiteral("Lic. No.: ") + QString(22, QLatin1Char('9')) + QStringLiteral("Lic. No.: ") + QString(20, QLatin1Char(' ')));
    }
};

// Runs with a GUI application object, which font measuring needs.
QTEST_MAIN(ResultsPrintTest)
#include "test_results_print.moc"
