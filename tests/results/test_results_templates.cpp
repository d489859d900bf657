// The result program's installation data as the set-up tool writes it: the standard result
// templates in a workstation's pos.mdb and pos5.mdb, the report definitions in printdef.mdb,
// and every result form installed in the Dummy folder laid out from a staged record (a
// template that does not parse, or a definition naming a form nobody installs, fails here).
#include "results_fixture.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "platform/os.h"
#include "platform/report/report.h"
#include "results/core/printdata.h"
#include "results/core/resultgrid.h"
#include "results/core/search.h"
#include "tools/serversetup.h"
#include "tools/tarnsetup_templates.h"

#include <QDir>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

// Each slot builds its own ResultsSandbox as its first step, before any setup, database or report
// call. A slot's installs and edits therefore do not carry into the next slot.
class ResultsTemplatesTest : public QObject {
    Q_OBJECT

private slots:
    void installedTemplates()
    {
        test::ResultsSandbox sb;
        setup::InstallResultTemplates(os::DummyDir());
        setup::InstallResultTemplates(os::DummyDir());  // a second run adds nothing
        const auto libs = LoadLibs(files::Path(files::Db::Pos5));
        QVERIFY(libs);
        QStringList names;
        for (const TemplateEntry& e : libs.value())
            names << e.text;
        // The comparison is exact and in order, so a library added twice by the repeated install
        // would show up as an extra name and fail here.
        QCOMPARE(names, QStringList({"BLOOD CHEMISTRY", "FECALYSIS", "HEMATOLOGY", "HIV", "MISCELLANEOUS", "SEROLOGY",
                                     "URINALYSIS"}));
        // Template 20 in pos5 must hold exactly 13 rows after the two installs.
        const auto chem = ReadTemplateRows(files::Path(files::Db::Pos5), 20, true);
        QCOMPARE(int(chem->size()), 13);
        // Each of templates 5, 6, 7, 77, 9 and 10 in pos.mdb must have at least one row.
        for (int t : {5, 6, 7, 77, 9, 10})
            QVERIFY(!ReadTemplateRows(files::Path(files::Db::Pos), t, true)->empty());
    }

    // A workstation made before the templates existed gets them by the upgrade, once; a table
    // the clinic filled or edited and a form it has are left as they are.
    void upgradeAddsTemplatesOnce()
    {
        test::ResultsSandbox sb;
        const QString pos5 = files::Path(files::Db::Pos5);
        const QString dummy = os::DummyDir();
        // Opens a new connection on each call and counts the rows of withadd<t>, so rowsOf(20)
        // reads withadd20 as it stands after the latest write or upgrade.
        auto rowsOf = [&](int t) { return db::Connection::open(pos5, true).value(QStringLiteral("SELECT count(*) FROM withadd%1").arg(t)).toInt(); };
        // Seeds one clinic row in withadd21 before the upgrade, so the upgrade must leave a
        // non-empty table alone: rowsOf(21) stays 1 instead of 1 plus the standard rows.
        db::Connection::open(pos5).exec(QStringLiteral("INSERT INTO withadd21 (nums, fieldz, valuez, formatz, ender) "
                                                       "VALUES (0, 'HEMATOLOGY (CLINIC)', '', 3, '')"));
        // Deleting one installed form lets the check below show that the upgrade restores a
        // missing form.
        QVERIFY(QFile::remove(dummy + QStringLiteral("ultrasound2.rpt")));
        {
            // The inner scope closes the file before the upgrade runs, so the clinic's text is on
            // disk when the upgrade meets an existing xray.rpt.
            QFile own(dummy + QStringLiteral("xray.rpt"));
            QVERIFY(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
            own.write("# the clinic's own X-ray form\n");
        }
        // Confirms withadd20 starts empty, so the 13 rows counted after the upgrade come from it.
        QCOMPARE(rowsOf(20), 0);

        setup::UpgradeWorkstation(sb.workstation());
        QCOMPARE(rowsOf(20), 13);
        QCOMPARE(rowsOf(21), 1);
        QVERIFY(!ReadTemplateRows(files::Path(files::Db::Pos), 6, true)->empty());
        QVERIFY(QFileInfo::exists(dummy + QStringLiteral("ultrasound2.rpt")));
        QFile own(dummy + QStringLiteral("xray.rpt"));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("# the clinic's own X-ray form\n"));

        // An edit made after the first upgrade survives the next one, which adds no rows.
        db::Connection::open(pos5).exec(QStringLiteral("UPDATE withadd20 SET ender = 'CLINIC RANGE' WHERE nums = 2"));
        // The second upgrade finds withadd20 already filled. Its row count stays 13, and the
        // edited ender value is kept.
        setup::UpgradeWorkstation(sb.workstation());
        QCOMPARE(rowsOf(20), 13);
        QCOMPARE(db::Connection::open(pos5, true).value(QStringLiteral("SELECT ender FROM withadd20 WHERE nums = 2")).toString(),
                 QStringLiteral("CLINIC RANGE"));
        QCOMPARE(db::Connection::open(pos5, true).value(QStringLiteral("SELECT fieldz FROM withadd21 WHERE nums = 0")).toString(),
                 QStringLiteral("HEMATOLOGY (CLINIC)"));

        // A workstation path under the sandbox root that does not exist makes the upgrade throw
        // SetupError.
        QVERIFY_THROWS_EXCEPTION(setup::SetupError, setup::UpgradeWorkstation(sb.root() + QStringLiteral("nowhere")));
    }

    // Every definition names an installed form, in both modes and with the ID picture.
    void definitionsNameInstalledForms()
    {
        test::ResultsSandbox sb;
        setup::AddResultDefinitions(sb.server());
        // The repeated call must leave the count below at 14.
        setup::AddResultDefinitions(sb.server());
        const QString def = sb.path(files::Rel(files::Db::PrintDef));
        QCOMPARE(sb.value(files::Rel(files::Db::PrintDef), QStringLiteral("SELECT count(*) FROM resultdef")).toInt(), 14);
        for (const char* entry : {"BLOOD CHEMISTRY", "FECALYSIS", "HEMATOLOGY", "HIV", "MISCELLANEOUS", "SEROLOGY", "URINALYSIS"}) {
            const QString name = QString::fromLatin1(entry);
            for (bool dynamic : {false, true})
                for (bool picture : {false, true}) {
                    // Covers 7 entries × 2 modes × 2 picture settings, 28 choices in all. Each
                    // choice must be marked fromDefinition, and the form it names must exist in
                    // the Dummy folder; a failure prints that file name.
                    const auto c = ChooseLabReport(def, name, dynamic, picture, LabFormula(name));
                    QVERIFY(c && c->fromDefinition);
                    QVERIFY2(QFileInfo::exists(os::DummyDir() + c->reportFile), qPrintable(c->reportFile));
                }
        }
    }

    // The laboratory forms print under each signatory's name the title the signatory settings
    // give that name (the login's defaults when none is kept), not a fixed role word.
    void signatoryTitlesFromSettings_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("medtechTitle");
        QTest::addColumn<QString>("pathologistTitle");
        // One row for each laboratory form, with titles saved for both signatories.
        for (const char* f : {"labresult.rpt", "PIClabresult.rpt", "labresult2.rpt", "hiv.rpt", "PIChiv.rpt"})
            QTest::newRow(f) << QString::fromLatin1(f) << true << "CHIEF MEDICAL TECHNOLOGIST" << "ANATOMIC PATHOLOGIST";
        // With nothing saved, the defaults MEDTECH and PATHOLOGIST are expected instead.
        QTest::newRow("no titles kept") << "labresult.rpt" << false << "MEDTECH" << "PATHOLOGIST";
    }
    void signatoryTitlesFromSettings()
    {
        QFETCH(QString, form);
        QFETCH(bool, kept);
        QFETCH(QString, medtechTitle);
        QFETCH(QString, pathologistTitle);
        test::ResultsSandbox sb;
        // The titles are saved under the same names that are set here and written into the record
        // below. LoadSignatories runs only after the saves, so it can pick them up.
        keys::Pathologist.set(QStringLiteral("DR. LIM"));
        RS().MedtechName = QStringLiteral("ANA REYES, RMT");
        if (kept) {
            SavePersonSetting(keys::kMedtechTitles, RS().MedtechName, medtechTitle);
            SavePersonSetting(keys::kPathologistTitles, QStringLiteral("DR. LIM"), pathologistTitle);
        }
        LoadSignatories();
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"), QStringLiteral("CHECK-UP"));
        // Points every staged record at the two names the titles are keyed on.
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET doctor = 'ANA REYES, RMT', designation = 'DR. LIM'"));
        SearchContext ctx;
        ctx.workDate = QDate(2026, 3, 14);
        const RecordView r = FindRecord(sb.path(test::kLabRes), 2026, 41, ctx).value().value();
        // Stages file 7, sequence 41, year 2026 into Temp7 as a laboratory print of template 21,
        // HEMATOLOGY. The form then reads this data.
        QVERIFY(PutPrintDatas(sb.path(test::kLabRes), files::Path(files::Db::Temp7), 7, 41, 2026, r,
                              {KindLab, true, 21, QStringLiteral("HEMATOLOGY")}));
        report::Job job;
        job.templatePath = os::DummyDir() + form;
        job.dataPath = files::Path(files::Db::Temp7);
        job.formula = LabFormula(QStringLiteral("HEMATOLOGY"));
        const Result<report::Document> built = report::Build(job);
        QVERIFY2(built, qPrintable(built.error()));
        const QString text = report::ToPlainText(built.value());
        QVERIFY2(text.contains(medtechTitle), qPrintable(text));
        QVERIFY(text.contains(pathologistTitle));
        // QString::contains is case-sensitive by default. The expected title PATHOLOGIST in the
        // defaults row therefore does not trip the check for the role word "Pathologist".
        QVERIFY(!text.contains(QStringLiteral("Medical Technologist")));
        QVERIFY(!text.contains(QStringLiteral("Pathologist")));
    }

    // Each form of the result program lays out a staged record.
    void formsLayOut()
    {
        test::ResultsSandbox sb;
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"), QStringLiteral("CHECK-UP"), QStringLiteral("Normal."));
        // Adds one hemoglobin detail row, so the laboratory forms have a value to lay out.
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                              "VALUES (7, 41, 2, '1HEMOGLOBIN ', '135', 2026)"));
        SearchContext ctx;
        ctx.workDate = QDate(2026, 3, 14);
        const RecordView r = FindRecord(sb.path(test::kLabRes), 2026, 41, ctx).value().value();
        QVERIFY(PutPrintDatas(sb.path(test::kLabRes), files::Path(files::Db::Temp7), 7, 41, 2026, r,
                              {KindLab, true, 21, QStringLiteral("HEMATOLOGY")}));
        // Six fixed forms plus the imaging forms for numbers 1, 2, 20, 3, 30, 300, 4, 5 and 6,
        // giving 15 builds from the same staged data.
        QStringList forms = {kNoResultReport, "labresult.rpt", "PIClabresult.rpt", "labresult2.rpt", "hiv.rpt", "PIChiv.rpt"};
        for (int n : {1, 2, 20, 3, 30, 300, 4, 5, 6})
            forms << ImagingReportFile(n);
        for (const QString& f : forms) {
            report::Job job;
            job.templatePath = os::DummyDir() + f;
            job.dataPath = files::Path(files::Db::Temp7);
            // Every form is built with the same HEMATOLOGY selection formula.
            job.formula = QStringLiteral("aAqor='HEMATOLOGY'");
            const Result<report::Document> built = report::Build(job);
            // A form that fails to build reports its own file name with the builder's error.
            QVERIFY2(built, qPrintable(f + QStringLiteral(": ") + built.error()));
            const QString text = report::ToPlainText(built.value());
            // Every form must print the client's surname from the staged record.
            QVERIFY2(text.contains(QStringLiteral("GARCIA")), qPrintable(f));
        }
    }
};

// QTEST_MAIN supplies main, which runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ResultsTemplatesTest)
#include "test_results_templates.moc"
