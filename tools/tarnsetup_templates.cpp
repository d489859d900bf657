/*
 * Writes the result program's standard data into a workstation's and a server's database files.
 * standardTemplates holds one constant row list per template. InstallResultTemplates copies each
 * list into its withadd table, sending laboratory templates to one database file and the others to
 * another, and only into tables that are still empty. UpgradeWorkstation checks that the folder is
 * a workstation, updates the Dummy schema, then installs templates, launcher and menu program.
 * AddResultDefinitions separately adds report definitions to the server's print definition file,
 * skipping names already present.
 */
#include "tarnsetup_templates.h"

#include "serversetup.h"

#include "framework/files.h"
#include "framework/schema.h"
#include "platform/db.h"

#include <QFileInfo>

#include <vector>

namespace tarn::setup {

namespace {

// One template line. Its fields go, in order, to the nums, fieldz, formatz and ender columns,
// while valuez is always inserted empty.
struct Row {
    int nums;
    const char* caption;
    int code;
    const char* normal;
};

// laboratory picks the database file (true: Pos5, false: Pos) and number picks the table, so
// template 20 fills withadd20 in the Pos5 file.
struct Template {
    bool laboratory;
    int number;
    std::vector<Row> rows;  // row 0 is the title
};

// Codes: 0 any, 1 whole number, 10/20/30 decimals, 2 date, 3 locked caption, 4 yes/no,
// 5 reactive. Rows 3 to 6 of template 20 feed the LDL row 7; the "(M):" and "(F):" rows show
// only for that sex.
const std::vector<Template>& standardTemplates()
{
    // A function-local static, built once on the first call and shared by every later call, so the
    // returned reference stays valid for the program's life.
    static const std::vector<Template> all = {
        {true, 20, {{0, "BLOOD CHEMISTRY", 3, ""}, {1, "LIPID PROFILE", 3, ""},
                    {2, "TOTAL CHOLESTEROL", 20, "3.90 - 5.20 mmol/L"}, {3, "TRIGLYCERIDES (M):", 20, "0.68 - 1.88 mmol/L"},
                    {4, "TRIGLYCERIDES (F):", 20, "0.56 - 1.68 mmol/L"}, {5, "HDL CHOLESTEROL (M):", 20, "0.90 - 1.45 mmol/L"},
                    {6, "HDL CHOLESTEROL (F):", 20, "1.15 - 1.68 mmol/L"}, {7, "LDL CHOLESTEROL", 20, "below 3.40 mmol/L"},
                    {8, "ROUTINE CHEMISTRY", 3, ""}, {9, "FASTING BLOOD SUGAR", 20, "3.90 - 6.10 mmol/L"},
                    {10, "CREATININE", 1, "53 - 115 umol/L"}, {11, "SGPT (ALT)", 1, "0 - 41 U/L"},
                    {12, "HBA1C", 10, "4.0 - 6.0 %"}}},
        {true, 21, {{0, "HEMATOLOGY", 3, ""}, {1, "COMPLETE BLOOD COUNT", 3, ""},
                    {2, "HEMOGLOBIN", 1, "120 - 160 g/L"}, {3, "HEMATOCRIT", 20, "0.37 - 0.54"},
                    {4, "WBC COUNT", 10, "5.0 - 10.0 x10^9/L"}, {5, "RBC COUNT", 20, "4.00 - 5.50 x10^12/L"},
                    {6, "DIFFERENTIAL COUNT", 3, ""}, {7, "NEUTROPHILS", 20, "0.50 - 0.70"},
                    {8, "LYMPHOCYTES", 20, "0.20 - 0.40"}, {9, "MONOCYTES", 20, "0.02 - 0.08"},
                    {10, "EOSINOPHILS", 20, "0.01 - 0.04"}, {11, "PLATELET COUNT", 1, "150 - 400 x10^9/L"},
                    {12, "BLOOD TYPE", 0, ""}, {13, "RH FACTOR", 0, ""}}},
        {true, 23, {{0, "URINALYSIS", 3, ""}, {1, "MACROSCOPIC", 3, ""}, {2, "COLOR", 0, "LIGHT YELLOW"},
                    {3, "TRANSPARENCY", 0, "CLEAR"}, {4, "CHEMICAL", 3, ""}, {5, "PH", 10, "5.0 - 8.0"},
                    {6, "SPECIFIC GRAVITY", 30, "1.005 - 1.030"}, {7, "SUGAR", 0, "NEGATIVE"},
                    {8, "PROTEIN", 0, "NEGATIVE"}, {9, "MICROSCOPIC", 3, ""}, {10, "PUS CELLS", 0, "0 - 5 /hpf"},
                    {11, "RED BLOOD CELLS", 0, "0 - 2 /hpf"}, {12, "EPITHELIAL CELLS", 0, "FEW"},
                    {13, "BACTERIA", 0, "FEW"}}},
        {true, 24, {{0, "FECALYSIS", 3, ""}, {1, "COLOR", 0, ""}, {2, "CONSISTENCY", 0, ""},
                    {3, "MICROSCOPIC", 3, ""}, {4, "PUS CELLS", 0, "0 - 2 /hpf"}, {5, "RED BLOOD CELLS", 0, "0 - 1 /hpf"},
                    {6, "OCCULT BLOOD", 5, ""}, {37, "REMARKS", 0, ""}}},
        {true, 31, {{0, "SEROLOGY", 3, ""}, {1, "HBsAg SCREENING", 5, "NON-REACTIVE"},
                    {2, "VDRL / RPR", 5, "NON-REACTIVE"}, {3, "TYPHIDOT IgM", 5, "NON-REACTIVE"},
                    {4, "DENGUE NS1 ANTIGEN", 0, ""}}},
        {true, 38, {{0, "MISCELLANEOUS", 3, ""}, {1, "PREGNANCY TEST (URINE)", 0, "NEGATIVE"},
                    {2, "SPECIMEN", 0, ""}, {3, "REMARKS", 0, ""}}},
        {true, 39, {{0, "HIV", 3, ""}, {1, "HIV 1/2 ANTIBODY SCREENING", 3, ""}, {2, "METHOD", 0, ""},
                    {3, "TEST KIT", 0, ""}, {4, "LOT NUMBER", 0, ""}, {5, "RESULT", 5, ""},
                    {6, "INTERPRETATION", 0, ""}, {7, "REQUESTING PHYSICIAN", 0, ""},
                    {8, "PHYSICIAN'S LICENSE NO.", 0, ""}, {9, "CERTIFICATE SERIAL NO.", 1, ""},
                    {10, "PROFICIENCY VALID UNTIL", 2, ""}}},
        {false, 5, {{0, "X-RAY", 3, ""}, {1, "FINDINGS", 0, ""}}},
        {false, 6, {{0, "ULTRASOUND", 3, ""}, {1, "LIVER", 0, ""}, {2, "GALLBLADDER", 0, ""}, {3, "PANCREAS", 0, ""},
                    {4, "SPLEEN", 0, ""}, {5, "RIGHT KIDNEY (cm)", 10, ""}, {6, "LEFT KIDNEY (cm)", 10, ""},
                    {7, "URINARY BLADDER", 0, ""}, {8, "IMPRESSION", 0, ""}}},
        {false, 7, {{0, "PEDIA 2D ECHO", 3, ""}, {1, "DIMENSIONS", 3, ""}, {2, "AORTIC ROOT (mm)", 1, ""},
                    {3, "LEFT ATRIUM (mm)", 1, ""}, {4, "LVEDD (mm)", 1, ""}, {5, "LVESD (mm)", 1, ""},
                    {6, "SHUNT", 0, ""}, {7, "EJECTION FRACTION (%)", 1, ""}}},
        {false, 77, {{0, "ADULT 2D ECHO", 3, ""}, {1, "DIMENSIONS", 3, ""}, {2, "AORTIC ROOT (mm)", 1, ""},
                     {3, "LEFT ATRIUM (mm)", 1, ""}, {4, "LVEDD (mm)", 1, ""}, {5, "LVESD (mm)", 1, ""},
                     {6, "IVS (mm)", 1, ""}, {7, "EJECTION FRACTION (%)", 1, ""}, {8, "WALL MOTION", 0, ""}}},
        {false, 9, {{0, "ECG / CT SCAN", 3, ""}, {1, "RATE", 1, ""}, {2, "RHYTHM", 0, ""}, {3, "AXIS", 0, ""}}},
        {false, 10, {{0, "MAMMOGRAM", 3, ""}, {1, "BREAST COMPOSITION", 0, ""}, {2, "BI-RADS CATEGORY", 0, ""}}},
    };
    return all;
}

}  // namespace

void InstallResultTemplates(const QString& dummyDir)
{
    // Appends a slash only when it is missing, so the folder given with or without a trailing
    // slash yields the same file paths.
    const QString dir = dummyDir.endsWith(QLatin1Char('/')) ? dummyDir : dummyDir + QLatin1Char('/');
    // Two passes with one transaction per database file, the laboratory file first. A failure in
    // the second pass leaves the first file already committed.
    for (const bool laboratory : {true, false}) {
        const QString path = dir + files::Of(laboratory ? files::Db::Pos5 : files::Db::Pos).rel;
        db::WriteTx tx(QStringLiteral("tp"), path);
        for (const Template& t : standardTemplates()) {
            if (t.laboratory != laboratory)
                continue;
            // {tp} is the prefix named when the transaction was opened, so the table is looked up
            // in this pass's file.
            const QString table = QStringLiteral("{tp}.withadd%1").arg(t.number);
            // A table holding any row is skipped as a whole. Rerunning therefore adds nothing, and
            // a table with edited rows is never topped up, while an empty table gets every row of
            // its template.
            if (tx.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() > 0)
                continue;
            // Rows go in list order with their own nums, which need not be consecutive: the
            // fecalysis REMARKS row is 37.
            for (const Row& r : t.rows)
                tx.exec(QStringLiteral("INSERT INTO %1 (nums, fieldz, valuez, formatz, ender) VALUES (?, ?, '', ?, ?)").arg(table),
                        {r.nums, QString::fromUtf8(r.caption), r.code, QString::fromUtf8(r.normal)});
        }
        // Commits only after every template of this file has been handled.
        tx.commit();
    }
}

QString UpgradeWorkstation(const QString& wsDir, const QString& programsFrom)
{
    const QString ws = WithSlash(wsDir);
    const QString dummy = ws + QStringLiteral("Systems/Dummy/");
    // Both the branch file and the Dummy folder must exist, otherwise the function throws before
    // changing anything.
    if (!QFileInfo(ws + QLatin1String(files::kBranchFile)).isFile() || !QFileInfo(dummy).isDir())
        throw SetupError(("no workstation at " + wsDir + " (branch.txt or Systems/Dummy missing)").toStdString());
    // Runs before the template steps so the tables and columns they write into are present.
    schema::EnsureDummy(dummy);
    InstallTemplates(dummy, false);
    InstallResultTemplates(dummy);
    // The launcher result is kept and only acted on after the menu program is installed, so a
    // missing launcher never stops that last step.
    const bool launcher = PlaceLauncher(ws, programsFrom);
    InstallMenuProgram(ws, false);
    // An empty string tells the caller nothing is left for a person to put right.
    if (launcher)
        return {};
    return QStringLiteral("no launcher at %1: quitting a program cannot bring the menu back; put %2 there")
        .arg(LauncherPath(ws), QLatin1String(kLauncher));
}

void AddResultDefinitions(const QString& serverDir)
{
    const QString s = serverDir.endsWith(QLatin1Char('/')) ? serverDir : serverDir + QLatin1Char('/');
    // Maps each laboratory title to the report form that prints it. Radiology templates have no
    // entry here.
    static const std::vector<std::pair<const char*, const char*>> definitions = {
        {"BLOOD CHEMISTRY", "labresult.rpt"}, {"HEMATOLOGY", "labresult.rpt"}, {"URINALYSIS", "labresult.rpt"},
        {"FECALYSIS", "labresult.rpt"},       {"MISCELLANEOUS", "labresult.rpt"}, {"SEROLOGY", "labresult2.rpt"},
        {"HIV", "hiv.rpt"},
    };
    db::WriteTx tx(QStringLiteral("pd"), files::PathIn(s, files::Db::PrintDef));
    for (const auto& [name, report] : definitions) {
        // Two entries per title: the plain name and the name with D appended. For example, HIV and
        // HIVD both name hiv.rpt.
        for (const QString& entry : {QString::fromUtf8(name), QString::fromUtf8(name) + QLatin1Char('D')}) {
            // upper() on both sides makes the check case-insensitive, so an existing row spelled
            // in a different case counts and is not duplicated.
            if (tx.value(QStringLiteral("SELECT count(*) FROM {pd}.resultdef WHERE upper(resultnames) = upper(?)"), {entry}).toInt() > 0)
                continue;
            tx.exec(QStringLiteral("INSERT INTO {pd}.resultdef (resultnames, reportnames) VALUES (?, ?)"),
                    {entry, QString::fromUtf8(report)});
        }
    }
    // One commit covers all up to fourteen new entries, seven titles times two.
    tx.commit();
}

}  // namespace tarn::setup
