// The result program's installation data as the set-up tool writes it: the standard result
// templates in a workstation's pos.mdb and pos5.mdb, the report definitions in printdef.mdb,
// and every result form installed in the Dummy folder laid out from a staged record (a
// template that does not parse, or a definition naming a form nobody installs, fails here).
#include "results_fixture.h"

#include "framework/files.h"
#include "platform/os.h"
#include "platform/report/report.h"
#include "results/core/printdata.h"
#include "results/core/resultgrid.h"
#include "results/core/search.h"
#include "tools/tarnsetup_templates.h"

#include <QDir>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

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
        QCOMPARE(names, QStringList({"BLOOD CHEMISTRY", "FECALYSIS", "HEMATOLOGY", "HIV", "MISCELLANEOUS", "SEROLOGY",
                                     "URINALYSIS"}));
        const auto chem = ReadTemplateRows(files::Path(files::Db::Pos5), 20, true);
        QCOMPARE(int(chem->size()), 13);
        for (int t : {5, 6, 7, 77, 9, 10})
            QVERIFY(!ReadTemplateRows(files::Path(files::Db::Pos), t, true)->empty());
    }

    // Every definition names an installed form, in both modes and with the ID picture.
    void definitionsNameInstalledForms()
    {
        test::ResultsSandbox sb;
        setup::AddResultDefinitions(sb.server());
        setup::AddResultDefinitions(sb.server());
        const QString def = sb.path(files::Rel(files::Db::PrintDef));
        QCOMPARE(sb.value(files::Rel(files::Db::PrintDef), QStringLiteral("SELECT count(*) FROM resultdef")).toInt(), 14);
        for (const char* entry : {"BLOOD CHEMISTRY", "FECALYSIS", "HEMATOLOGY", "HIV", "MISCELLANEOUS", "SEROLOGY", "URINALYSIS"}) {
            const QString name = QString::fromLatin1(entry);
            for (bool dynamic : {false, true})
                for (bool picture : {false, true}) {
                    const auto c = ChooseLabReport(def, name, dynamic, picture, LabFormula(name));
                    QVERIFY(c && c->fromDefinition);
                    QVERIFY2(QFileInfo::exists(os::DummyDir() + c->reportFile), qPrintable(c->reportFile));
                }
        }
    }

    // Each form of the result program lays out a staged record.
    void formsLayOut()
    {
        test::ResultsSandbox sb;
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"), QStringLiteral("CHECK-UP"), QStringLiteral("Normal."));
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                              "VALUES (7, 41, 2, '1HEMOGLOBIN ', '135', 2026)"));
        SearchContext ctx;
        ctx.workDate = QDate(2026, 3, 14);
        const RecordView r = FindRecord(sb.path(test::kLabRes), 2026, 41, ctx).record;
        QVERIFY(PutPrintDatas(sb.path(test::kLabRes), files::Path(files::Db::Temp7), 7, 41, 2026, r,
                              {KindLab, true, 21, QStringLiteral("HEMATOLOGY")}));
        QStringList forms = {kNoResultReport, "labresult.rpt", "PIClabresult.rpt", "labresult2.rpt", "hiv.rpt", "PIChiv.rpt"};
        for (int n : {1, 2, 20, 3, 30, 300, 4, 5, 6})
            forms << ImagingReportFile(n);
        for (const QString& f : forms) {
            report::Job job;
            job.templatePath = os::DummyDir() + f;
            job.dataPath = files::Path(files::Db::Temp7);
            job.formula = QStringLiteral("aAqor='HEMATOLOGY'");
            try {
                const QString text = report::ToPlainText(report::Build(job));
                QVERIFY2(text.contains(QStringLiteral("GARCIA")), qPrintable(f));
            } catch (const std::exception& e) {
                QFAIL(qPrintable(f + QStringLiteral(": ") + QString::fromUtf8(e.what())));
            }
        }
    }
};

QTEST_MAIN(ResultsTemplatesTest)
#include "test_results_templates.moc"
