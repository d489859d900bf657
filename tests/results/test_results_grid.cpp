// The structured result grid without windows: the template list and the template chosen for a
// record, loading a record into a template (static and dynamic mode, new and stored results,
// the presets), the sex rows, the value checks and shapes by format code, the picks, LDL, the
// HIV serial, the save (one write, rows by template, failure keeps the old rows, an empty
// template touches nothing) and the delete.
#include "results_fixture.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "results/core/resultgrid.h"
#include "results/core/resultsave.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// The mark that parts a cell's value from its normal values; expected cells are built as value,
// mark, normal values, e.g. "5.50" + M + "3.5-5.5", or as the mark and normal values alone for a
// blank cell.
const QString M = NormalValuesMark();

QString pos5()
{
    // Every template table this file reads or writes (withadd followed by the template number) is
    // in this database.
    return files::Path(files::Db::Pos5);
}

// Inserts one row into template t's table in a transaction of its own, so addRow(21, ...) writes
// withadd21; nums is the row number, fieldz the caption, valuez the cell, formatz the format code
// and ender the row's normal values.
void addRow(int t, int nums, const QString& caption, int code, const QString& ender, const QString& value = {})
{
    db::WriteTx tx(QStringLiteral("tp"), pos5());
    tx.exec(QStringLiteral("INSERT INTO {tp}.withadd%1 (nums, fieldz, valuez, formatz, ender) VALUES (?, ?, ?, ?, ?)").arg(t),
            {nums, caption, value, code, ender});
    // Committed before returning, so the reads that follow in the same test find the row.
    tx.commit();
}

// Template t: title, a locked heading, two value rows.
void smallTemplate(int t, const QString& title)
{
    // Code 3 is the locked code: CheckCellValue refuses any typing there (the "locked" case), and
    // PutWithRecs leaves such rows empty.
    addRow(t, 0, title, 3, {});
    addRow(t, 1, QStringLiteral("CHEMISTRY"), 3, {});
    // Code 20 shows two decimals ("5.5" becomes "5.50" in the "two decimals" case); the ender
    // "3.5-5.5" is what a blank static cell shows after the mark.
    addRow(t, 2, QStringLiteral("GLUCOSE"), 20, QStringLiteral("3.5-5.5"));
    // Code 0 takes free text; with no normal values this row shows what a blank or left-over cell
    // looks like.
    addRow(t, 3, QStringLiteral("REMARK"), 0, {});
}

// Maps each row number of template t to its current cell, so tests look rows up by number;
// std::map::at throws when a row number is not in the table.
std::map<int, QString> values(int t)
{
    std::map<int, QString> out;
    const auto rows = ReadTemplateRows(pos5(), t, true);
    for (const TemplateRow& r : rows.value())
        out[r.nums] = r.valuez;
    return out;
}

// Stores a saved result row for file 7, year 2026. Stored captions carry the template number less
// 20 as a prefix and end in a space: "0GLUCOSE " is template 20, "19SERIAL " template 39, matching
// the "1HEMOGLOBIN " the save of template 21 writes.
void store(const test::Sandbox& sb, int nums, const QString& caption, const QString& value, qint64 seq = 41)
{
    sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) VALUES (7, ?, ?, ?, ?, 2026)"),
            {seq, nums, caption, value});
}

// A cell on row 3 of template t; the data tables pass 1 for the static mode and 2 for the dynamic
// one, and lab is false for the apostrophe and radiology cases.
CellContext cell(int t, int code, const QString& ender, int mode = ModeStatic, bool lab = true)
{
    CellContext c;
    c.laboratory = lab;
    c.mode = mode;
    c.templateNo = t;
    c.templateName = QStringLiteral("HEMATOLOGY");
    c.row.nums = 3;
    c.row.formatz = code;
    c.row.ender = ender;
    return c;
}

}  // namespace

// Each private slot is a test; a slot ending in _data feeds its namesake one run per
// QTest::newRow, read back with QFETCH.
class ResultsGridTest : public QObject {
    Q_OBJECT

private slots:
    // LoadLibs names each template by its row 0 caption and lists them in name order, so BLOOD
    // CHEMISTRY (22) comes before HEMATOLOGY (21) although its number is higher.
    void templateList()
    {
        test::ResultsSandbox sb;
        smallTemplate(21, QStringLiteral("HEMATOLOGY"));
        smallTemplate(22, QStringLiteral("BLOOD CHEMISTRY"));
        smallTemplate(38, QStringLiteral("MISCELLANEOUS"));
        const auto libs = LoadLibs(pos5());
        QVERIFY(libs);
        QCOMPARE(int(libs->size()), 3);  // empty tables stay out
        QCOMPARE(libs->at(0).text, QStringLiteral("BLOOD CHEMISTRY"));
        QCOMPARE(libs->at(0).number, 22);
        QCOMPARE(libs->at(1).number, 21);
    }

    // A stored caption's leading digits plus 20 give the template: "2GLUCOSE " leads to 22 and
    // "15TYPHIDOT " to 15 + 20 = 35 (WIDAL). With no stored result the procedure type is matched
    // to a name regardless of case; anything unmatched, including 9 + 20 = 29, falls to the entry
    // numbered 38.
    void templateChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasStored");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("number");
        QTest::newRow("by stored prefix") << "2GLUCOSE " << true << "" << 22;
        QTest::newRow("two-digit prefix") << "15TYPHIDOT " << true << "" << 35;
        QTest::newRow("stored prefix unknown") << "9X " << true << "" << 38;
        QTest::newRow("by procedure type") << "" << false << "hematology" << 21;
        QTest::newRow("procedure unknown") << "" << false << "SEROLOGY" << 38;
    }
    void templateChoice()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hasStored);
        QFETCH(QString, procedure);
        QFETCH(int, number);
        const std::vector<TemplateEntry> e = {{"BLOOD CHEMISTRY", 22}, {"HEMATOLOGY", 21}, {"Miscellaneous", 38}, {"WIDAL", 35}};
        // The stored caption is optional so that no stored result differs from an empty caption;
        // the result is an index into e, not a template number.
        const int i = ChooseLabTemplate(e, hasStored ? std::optional<QString>(stored) : std::nullopt, procedure);
        QCOMPARE(e.at(size_t(i)).number, number);
        // A list without an entry numbered 38 gives the first entry, index 0, when nothing
        // matches.
        QCOMPARE(ChooseLabTemplate({{"A", 21}}, std::nullopt, QStringLiteral("B")), 0);
    }

    // A new result and a stored one, by mode, on a static template (20) and another (21).
    void putWithRecs_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("glucose");
        QTest::addColumn<QString>("remark");
        // A new result on a static template keeps what the buffer holds (the template list's
        // other choices emptied it before); any other template starts empty.
        QTest::newRow("static new") << 20 << 1 << false << QString(M + "3.5-5.5") << "left over";
        // In dynamic mode on template 20 the value row loses its normal values, while the
        // free-text row keeps what the buffer held.
        QTest::newRow("dynamic new") << 20 << 2 << false << "" << "left over";
        QTest::newRow("other new") << 21 << 1 << false << "" << "";
        QTest::newRow("static stored") << 20 << 1 << true << QString("5.50" + M + "3.5-5.5") << QString(M);
        // Dynamic mode on template 20 empties a stored row that holds only the mark; template 21
        // in the same mode keeps it, as the next row shows.
        QTest::newRow("dynamic stored") << 20 << 2 << true << QString("5.50" + M + "3.5-5.5") << "";
        QTest::newRow("other stored") << 21 << 2 << true << QString("5.50" + M + "3.5-5.5") << QString(M);
    }
    // Loads file 7's result 41 of 2026 into template t and reads the cells back by row number.
    void putWithRecs()
    {
        QFETCH(int, t);
        QFETCH(int, mode);
        QFETCH(bool, stored);
        QFETCH(QString, glucose);
        QFETCH(QString, remark);
        test::ResultsSandbox sb;
        smallTemplate(t, QStringLiteral("X"));
        // Puts text into row 3 first, standing for what an earlier template choice left in the
        // buffer.
        QVERIFY(WriteCellValue(pos5(), t, 3, QStringLiteral("left over")));
        if (stored) {
            store(sb, 2, QStringLiteral("0GLUCOSE "), QStringLiteral("5.50") + M + QStringLiteral("3.5-5.5"));
            store(sb, 3, QStringLiteral("0REMARK "), M);  // a blank row saved in static mode
        }
        // The result tells whether a stored result was found, which must match whether store()
        // ran.
        const auto r = PutWithRecs(sb.path(test::kLabRes), pos5(), t, 7, 41, 2026, mode, {});
        QVERIFY2(r, qPrintable(r.error()));
        QCOMPARE(r.value(), stored);
        const auto v = values(t);
        QCOMPARE(v.at(2), glucose);
        QCOMPARE(v.at(3), remark);
        QCOMPARE(v.at(1), QString());  // locked rows are never touched
    }

    // Some templates are given fixed text or preset values when loaded.
    void presets()
    {
        test::ResultsSandbox sb;
        addRow(24, 0, QStringLiteral("FECALYSIS"), 3, {});
        addRow(24, 37, QStringLiteral("REMARKS"), 0, {});
        addRow(39, 0, QStringLiteral("HIV"), 3, {});
        addRow(39, 9, QStringLiteral("SERIAL"), 1, {});
        addRow(39, 10, QStringLiteral("EXPIRY"), 2, {});
        // Template 24's row 37 gets a fixed finding followed by the mark in dynamic mode.
        QVERIFY(PutWithRecs(sb.path(test::kLabRes), pos5(), 24, 7, 41, 2026, ModeDynamic, {}));
        QCOMPARE(values(24).at(37), QString("NO OVA NOR INTESTINAL PARASITE SEEN." + M));
        // Template 39 takes the two presets as serial and expiry; the expiry "2027-01-31" is shown
        // month/day/year as "01/31/2027".
        QVERIFY(PutWithRecs(sb.path(test::kLabRes), pos5(), 39, 7, 41, 2026, ModeStatic, {"0000123", "2027-01-31"}));
        QCOMPARE(values(39).at(9), QStringLiteral("0000123"));
        QCOMPARE(values(39).at(10), QStringLiteral("01/31/2027"));
        // An expiry that does not read as a date falls back to the work day the sandbox set,
        // 2026-03-14, shown the same way.
        QVERIFY(PutWithRecs(sb.path(test::kLabRes), pos5(), 39, 7, 41, 2026, ModeStatic, {"", "soon"}));
        QCOMPARE(values(39).at(10), QStringLiteral("03/14/2026"));  // today
    }

    // Template 23 keeps the normal values of rows 5 and above in dynamic mode too.
    void template23()
    {
        test::ResultsSandbox sb;
        addRow(23, 0, QStringLiteral("URINALYSIS"), 3, {});
        addRow(23, 4, QStringLiteral("COLOR"), 0, QStringLiteral("YELLOW"));
        addRow(23, 5, QStringLiteral("PH"), 10, QStringLiteral("5.0-8.0"));
        QVERIFY(PutWithRecs(sb.path(test::kLabRes), pos5(), 23, 7, 41, 2026, ModeDynamic, {}));
        // Row 4, below 5, loses its normal values in dynamic mode; row 5 keeps them.
        QCOMPARE(values(23).at(4), QString());
        QCOMPARE(values(23).at(5), QString(M + "5.0-8.0"));
    }

    // Rows whose captions end in "(M):" or "(F):" are kept by the boolean: true keeps the (M) row
    // and drops the (F) one, leaving three of the four rows, and false the other way round.
    void sexRows()
    {
        test::ResultsSandbox sb;
        addRow(20, 0, QStringLiteral("BLOOD CHEMISTRY"), 3, {});
        addRow(20, 1, QStringLiteral("URIC ACID (M):"), 20, {});
        addRow(20, 2, QStringLiteral("URIC ACID (F):"), 20, {});
        addRow(20, 3, QStringLiteral("GLUCOSE"), 20, {});
        QCOMPARE(int(ReadGridRows(pos5(), 20, true)->size()), 3);
        QCOMPARE(ReadGridRows(pos5(), 20, true)->at(1).fieldz, QStringLiteral("URIC ACID (M):"));
        QCOMPARE(ReadGridRows(pos5(), 20, false)->at(1).fieldz, QStringLiteral("URIC ACID (F):"));
        // A template with no rows gives an empty list, not an error.
        QCOMPARE(int(ReadGridRows(pos5(), 21, true)->size()), 0);
        QVERIFY(CleanStatDyna(pos5(), -10));
    }

    // The value checks and shapes by code, template group and mode.
    void cellValues_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ender");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("lab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        // The normal values shared by the number rows; a shown value ends with the mark and these.
        const QString n = QStringLiteral("3.5-5.0");
        QTest::newRow("two decimals") << 21 << 20 << n << 1 << true << "5.5" << true << QString("5.50" + M + n);
        QTest::newRow("dynamic same") << 21 << 20 << n << 2 << true << "4.2" << true << QString("4.20" + M + n);
        // Code 1 groups thousands; even with no normal values the mark is still appended.
        QTest::newRow("thousands") << 21 << 1 << "" << 2 << true << "12500" << true << QString("12,500" + M);
        QTest::newRow("five decimals") << 21 << 50 << "" << 2 << true << "1.5" << true << QString("1.50000" + M);
        QTest::newRow("letters refused") << 21 << 10 << n << 1 << true << "abc" << false << "";
        // A typed value that still holds the mark is refused rather than stored with two marks.
        QTest::newRow("mark still there refused") << 21 << 20 << n << 1 << true << QString("5.50" + M + n) << false << "";
        QTest::newRow("date") << 21 << 2 << "" << 2 << true << "3/4/2026" << true << QString("03/04/2026" + M);
        QTest::newRow("long date") << 21 << 22 << "" << 2 << true << "2026-03-04" << true << QString("March 4, 2026" + M);
        // Month 31 cannot exist, so the value is refused.
        QTest::newRow("impossible date") << 21 << 2 << "" << 2 << true << "31/31/2026" << false << "";
        QTest::newRow("locked") << 21 << 3 << "" << 2 << true << "x" << false << "";
        QTest::newRow("emptied dynamic") << 21 << 20 << n << 2 << true << "" << true << "";
        // An emptied cell in static mode becomes the blank form, mark plus normal values; "..."
        // typed in static mode gives the same.
        QTest::newRow("emptied static") << 21 << 20 << n << 1 << true << "" << true << QString(M + n);
        QTest::newRow("blank static") << 21 << 20 << n << 1 << true << "..." << true << QString(M + n);
        // Template 28 (group P) leaves a blank static cell empty instead.
        QTest::newRow("blank static group P") << 28 << 20 << n << 1 << true << "..." << true << "";
        // Trailing dots are cut from typed text, so "TRACE..." keeps "TRACE".
        QTest::newRow("blank dynamic") << 21 << 0 << n << 2 << true << "TRACE..." << true << "TRACE";
        QTest::newRow("group R without normal") << 31 << 0 << "" << 1 << true << "CLEAR" << true << "CLEAR";
        QTest::newRow("group R with normal") << 31 << 0 << "CLEAR" << 2 << true << "HAZY" << true << QString("HAZY" + M + "CLEAR");
        // Text after a typed mark is replaced by the row's own normal values.
        QTest::newRow("text cut at degree") << 21 << 0 << "N" << 2 << true << QString("A" + M + "OLD") << true << QString("A" + M + "N");
        // Outside the laboratory an apostrophe becomes a back quote and the trailing space is
        // trimmed.
        QTest::newRow("apostrophe") << 21 << 0 << "" << 2 << false << "O'NEIL " << true << "O`NEIL";
        QTest::newRow("radiology blank") << 5 << 0 << "" << 2 << false << "NORMAL..." << true << "NORMAL";
    }
    void cellValues()
    {
        QFETCH(int, t);
        QFETCH(int, code);
        QFETCH(QString, ender);
        QFETCH(int, mode);
        QFETCH(bool, lab);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        // A refused value comes back as an empty optional, so accepted is checked before the shown
        // text.
        const auto v = CheckCellValue(cell(t, code, ender, mode, lab), typed);
        QCOMPARE(v.has_value(), accepted);
        if (accepted)
            QCOMPARE(*v, shown);
    }

    void hivSerialCell_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Serials are padded to seven digits; "999999" becomes "0999999".
        QTest::newRow("padded") << "999999" << "0999999";
        QTest::newRow("small") << "42" << "0000042";
        // Values from 1000000 up, an empty cell and "..." all take the next serial the context
        // supplies.
        QTest::newRow("past the series") << "1000000" << "0000043";
        QTest::newRow("two million") << "2000000" << "0000043";
        QTest::newRow("seven digits") << "1234567" << "0000043";
        QTest::newRow("far beyond") << "10000000" << "0000043";
        QTest::newRow("empty") << "" << "0000043";
        QTest::newRow("blank") << "..." << "0000043";
    }
    // Row 9 with code 1 on template 39 named "hiv" is the serial cell; nextHivSerial is what the
    // cell draws on when the typed value is not used.
    void hivSerialCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        CellContext c = cell(39, 1, {}, ModeStatic);
        c.templateName = QStringLiteral("hiv");
        c.row.nums = 9;
        c.nextHivSerial = [] { return QStringLiteral("0000043"); };
        QCOMPARE(CheckCellValue(c, typed).value_or(QStringLiteral("refused")), shown);
    }

    void toggles()
    {
        // Code 4 toggles between empty and "YES", regardless of the case it is given; code 5
        // starts at NON-REACTIVE and swaps between the two answers.
        QCOMPARE(ToggleCell(4, QStringLiteral("yes")), QString());
        QCOMPARE(ToggleCell(4, QString()), QStringLiteral("YES"));
        QCOMPARE(ToggleCell(5, QString()), QStringLiteral("NON-REACTIVE"));
        QCOMPARE(ToggleCell(5, QStringLiteral("NON-REACTIVE")), QStringLiteral("REACTIVE"));
        QCOMPARE(ToggleCell(5, QStringLiteral("REACTIVE")), QStringLiteral("NON-REACTIVE"));
        // On template 20 this line carries the LDL formula before the normal values and says None
        // when they are empty; other templates show the normal values alone.
        QCOMPARE(NormalValuesLine(20, 4, 3, {}), QStringLiteral("LDL = (CHO - (TRY/2.2)) - HDL           Normal Values: None"));
        QCOMPARE(NormalValuesLine(21, 4, 3, QStringLiteral("1-2")), QStringLiteral("Normal Values: 1-2"));
        // Each row is {nums, caption, value, format code, normal values}; rows 0 and 2 are locked.
        const std::vector<TemplateRow> rows = {{0, "T", "", 3, ""}, {1, "A", "", 0, ""}, {2, "H", "", 3, ""}, {3, "B", "", 0, ""}};
        // Enter moves past the locked row; from the last row it wraps to the row after the title.
        QCOMPARE(NextRowAfterEnter(rows, 1), 3);  // over the locked row
        QCOMPARE(NextRowAfterEnter(rows, 3), 1);  // the last row: the row after the first
    }

    void formatCycle()
    {
        // Pairs of (code, next code): 0, 1, 10 and 50, 2, 22, 4 follow one cycle, 5 goes to 3 and
        // 3 back to 0, and a code outside the cycle such as 7 restarts at 0.
        const QList<QPair<int, int>> steps = {{0, 1}, {1, 10}, {50, 2}, {2, 22}, {22, 4}, {5, 3}, {3, 0}, {7, 0}};
        for (const auto& [from, to] : steps)
            QCOMPARE(NextFormatCode(from), to);
    }

    // A picked value is written as picked ("5.5", not "5.50") with the mark and normal values;
    // "(nothing)" stands for an empty optional, meaning nothing is written.
    void picks_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("written");
        QTest::newRow("value") << 21 << 1 << "5.5" << QString("5.5" + M + "1-2");
        QTest::newRow("blank dynamic") << 21 << 2 << "..." << "(nothing)";
        QTest::newRow("blank static") << 21 << 1 << "..." << QString(M + "1-2");
        QTest::newRow("blank static group P") << 28 << 1 << "..." << "(nothing)";
        QTest::newRow("letters on a number row") << 21 << 1 << "ABC" << "(nothing)";
    }
    void picks()
    {
        QFETCH(int, t);
        QFETCH(int, mode);
        QFETCH(QString, picked);
        QFETCH(QString, written);
        QCOMPARE(ShapePickedValue(cell(t, 20, QStringLiteral("1-2"), mode), picked).value_or(QStringLiteral("(nothing)")), written);
    }

    // Earlier values of the row by the whole prefix, cut at the mark, once each, the cell's
    // own preselected; signatories; physicians with their licences.
    void pickLists()
    {
        test::ResultsSandbox sb;
        store(sb, 5, QStringLiteral("1WBC "), QStringLiteral("7.5") + M + QStringLiteral("5-10"));
        store(sb, 5, QStringLiteral("1WBC "), QStringLiteral("7.5") + M + QStringLiteral("4-11"), 42);
        store(sb, 5, QStringLiteral("1WBC "), QStringLiteral("8.1"), 43);
        store(sb, 5, QStringLiteral("15TYPHIDOT "), QStringLiteral("REACTIVE"), 44);
        store(sb, 6, QStringLiteral("1RBC "), QStringLiteral("4.5"), 45);
        // Prefix 1, row 5: "7.5" is stored twice with different normal values but listed once,
        // "8.1" is listed, and the "15TYPHIDOT " row is left out because the whole prefix must
        // match; the cell's own "8.1" is index 1.
        const auto p = PutPopList(sb.path(test::kLabRes), sb.path(test::kTarnFile), 1, 5, QStringLiteral("8.1") + M);
        QVERIFY(p);
        QCOMPARE(p->entries, QStringList({"7.5", "8.1"}));
        QCOMPARE(p->selected, 1);
        QCOMPARE(PutPopList(sb.path(test::kLabRes), sb.path(test::kTarnFile), 15, 5, {})->entries, QStringList({"REACTIVE"}));
        QVERIFY(PutPopList(sb.path(test::kLabRes), sb.path(test::kTarnFile), 1, 9, {})->entries.isEmpty());

        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET doctor = 'ANA REYES', designation = 'DR. LIM'"));
        // Technologists come from the records' doctor column and pathologists from their
        // designation column.
        QCOMPARE(PutPopList(sb.path(test::kLabRes), {}, kPickMedtechs, 0, {})->entries, QStringList({"ANA REYES"}));
        QCOMPARE(PutPopList(sb.path(test::kLabRes), {}, kPickPathologists, 0, {})->entries, QStringList({"DR. LIM"}));

        sb.exec(test::kTarnFile, QStringLiteral("INSERT INTO xDoctors (lastname, firstname, middlename, suffix, prcno) VALUES "
                                                "('SANTOS', 'JOSE', 'BAUTISTA', 'JR.', '0123456'), ('ABAD', 'MARIA', '.', '', '')"));
        // Physicians are listed by last name; a "." middle name is dropped, a real one becomes an
        // initial and a suffix follows a comma.
        const auto d = PutPopList(sb.path(test::kLabRes), sb.path(test::kTarnFile), 19, 7, {});
        QCOMPARE(d->entries, QStringList({"MARIA ABAD", "JOSE B. SANTOS, JR."}));
        // Licences run parallel to the names; an empty licence gives 0 and "0123456" gives 123456.
        QCOMPARE(d->licences, std::vector<qint64>({0, 123456}));
    }

    // The five cells are the template's cholesterol, triglyceride, an unused row, HDL and another
    // unused row; LDL = CHO − TRY/2.2 − HDL, so 5.2 − 1.1/2.2 − 1.3 = 5.2 − 0.5 − 1.3 = 3.40.
    void ldl_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("ldl");
        QTest::newRow("example") << QStringList{"5.2", "1.1", "", "1.3", ""} << "3.40";
        QTest::newRow("values with normal values") << QStringList{QString("5.20" + M + "< 5.2"), "1.1", "", QString("1.3" + M), ""} << "3.40";
        // Only the part before the mark is read; with neither triglyceride nor HDL the cholesterol
        // 5.2 itself comes out as 5.20.
        QTest::newRow("a shorter normal value") << QStringList{QString("5.2" + M + "x"), "", "", "", ""} << "5.20";
        QTest::newRow("negative") << QStringList{"1", "", "", "2", ""} << "-1.00";
        // With no cholesterol the LDL stays empty.
        QTest::newRow("none") << QStringList{"", "A", "", "", ""} << "";
    }
    void ldl()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, ldl);
        QCOMPARE(LdlValue({rows[0], rows[1], rows[2], rows[3], rows[4]}), ldl);
    }

    // Rows 2, 5 and 7 hold cholesterol, HDL and LDL; without triglyceride, 5.20 − 1.30 = 3.90 is
    // written with the LDL row's normal values.
    void ldlWritten()
    {
        test::ResultsSandbox sb;
        addRow(20, 0, QStringLiteral("BLOOD CHEMISTRY"), 3, {});
        addRow(20, 2, QStringLiteral("CHOLESTEROL"), 20, QStringLiteral("< 5.2"), QStringLiteral("5.20") + M + QStringLiteral("< 5.2"));
        addRow(20, 5, QStringLiteral("HDL"), 20, {}, QStringLiteral("1.30"));
        addRow(20, 7, QStringLiteral("LDL"), 20, QStringLiteral("< 3.4"));
        QVERIFY(ComputeLDL(pos5(), ModeStatic));
        QCOMPARE(values(20).at(7), QString("3.90" + M + "< 3.4"));
        QVERIFY(WriteCellValue(pos5(), 20, 2, {}));
        QVERIFY(WriteCellValue(pos5(), 20, 5, {}));
        // Once the inputs are emptied, dynamic mode leaves LDL empty while static mode writes the
        // blank form.
        QVERIFY(ComputeLDL(pos5(), ModeDynamic));
        QCOMPARE(values(20).at(7), QString());
        QVERIFY(ComputeLDL(pos5(), ModeStatic));
        QCOMPARE(values(20).at(7), QString(M + "< 3.4"));
    }

    // The next serial after the highest stored one; the series ends with 999999.
    void hivSerial_data()
    {
        QTest::addColumn<QString>("highest");
        QTest::addColumn<QString>("next");
        QTest::newRow("41") << "0000041" << "0000042";
        QTest::newRow("999998") << "0999998" << "0999999";
        QTest::newRow("999999") << "0999999" << "";
        QTest::newRow("past the series") << "1000000" << "";
    }
    void hivSerial()
    {
        QFETCH(QString, highest);
        QFETCH(QString, next);
        test::ResultsSandbox sb;
        // With no serial stored the series starts at 0000001.
        QCOMPARE(GetHIVNewNo(sb.path(test::kLabRes)).value(), QStringLiteral("0000001"));
        store(sb, 9, QStringLiteral("19SERIAL "), QStringLiteral("0000007"));
        // Only captions with prefix 19 count; this template 21 row 9 would otherwise be the
        // highest.
        store(sb, 9, QStringLiteral("1WBC "), QStringLiteral("9000000"), 42);  // another template's row 9
        store(sb, 9, QStringLiteral("19SERIAL "), highest, 43);
        QCOMPARE(GetHIVNewNo(sb.path(test::kLabRes)).value(), next);
        // "0000007" is held by result 41 of file 7, so it counts as taken for result 50 but not
        // for result 41 itself.
        QVERIFY(HivSerialTaken(sb.path(test::kLabRes), QStringLiteral("0000007"), 7, 50, 2026).value());
        QVERIFY(!HivSerialTaken(sb.path(test::kLabRes), QStringLiteral("0000007"), 7, 41, 2026).value());
        // A database that cannot be opened gives an error instead of a serial.
        QVERIFY(!GetHIVNewNo(sb.path(QStringLiteral("missing.mdb"))));
    }

    // The rows a save keeps, by template and mode.
    void rowsStored_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("stored");
        // Template 21 keeps rows with any value, even a lone degree sign, and drops the empty row
        // 5 and the locked title.
        QTest::newRow("other template") << 21 << 1 << QList<int>{4, 9, 13};
        // Template 24 keeps every unlocked row, empty ones included; template 28 does the same in
        // static mode.
        QTest::newRow("template 24 keeps empty") << 24 << 2 << QList<int>{4, 5, 6, 9, 12, 13, 14};
        QTest::newRow("template 28 static") << 28 << 1 << QList<int>{4, 5, 6, 9, 12, 13, 14};
        // rows 4/5 group filled by row 5 (empty); row 6 alone starts with the degree sign;
        // rows 13/14 group: only degree signs and no empty row -> none.
        QTest::newRow("template 28 dynamic") << 28 << 2 << QList<int>{4, 9};
    }
    void rowsStored()
    {
        QFETCH(int, t);
        QFETCH(int, mode);
        QFETCH(QList<int>, stored);
        // The degree sign, which begins or appears in several of the row values below.
        const QString deg = QString(QChar(0x00B0));
        std::vector<TemplateRow> rows = {{0, "T", "", 3, ""},         {4, "A", deg + "1-2", 0, ""}, {5, "B", "", 0, ""},
                                         {6, "C", " " + deg + "x", 0, ""}, {9, "D", "7", 0, ""},   {12, "E", "", 0, ""},
                                         {13, "F", deg + "y", 0, ""},  {14, "G", deg + "z", 0, ""}};
        // Template 21 is checked on its own rows, which include a filled row 4 and a
        // degree-sign-only row 13.
        if (t == 21) {
            rows = {{0, "T", "", 3, ""}, {4, "A", "1", 0, ""}, {5, "B", "", 0, ""}, {9, "D", "7", 0, ""}, {13, "F", deg, 0, ""}};
        }
        QList<int> got;
        for (const TemplateRow& r : RowsToStore(t, mode, rows))
            got << r.nums;
        QCOMPARE(got, stored);
    }

    // A save replaces the record's rows with prefixed captions and signs the record; saving
    // again keeps only the second; an apostrophe is stored; a failed save keeps the old rows;
    // an empty template touches nothing.
    void save()
    {
        test::ResultsSandbox sb;
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        // The result text is emptied first so that the save's "completed" text is seen to be
        // written.
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET result = ''"));
        // An earlier row of the same record, which the save must replace.
        store(sb, 2, QStringLiteral("1OLD "), QStringLiteral("old"));
        SaveRequest r;
        r.fileNo = 7;
        r.seqNo = 41;
        r.year = 2026;
        r.templateNo = 21;
        r.templateName = QStringLiteral("HEMATOLOGY");
        r.medtechName = QStringLiteral("ANA REYES");
        r.pathologistName = QStringLiteral("DR. LIM");
        r.rows = {{0, "HEMATOLOGY", "", 3, ""}, {2, "HEMOGLOBIN", "135" + M + "120-160", 20, "120-160"},
                  {3, "O'NEIL CELLS", "seen", 0, ""}, {4, "EMPTY", "", 0, ""}};
        auto s = SaveStructured(sb.path(test::kLabRes), r);
        QVERIFY2(s, qPrintable(s.error()));
        QCOMPARE(s->stored, 2);
        auto rows = sb.rows(test::kLabRes, QStringLiteral("SELECT nums, fieldz, valuez FROM xDetails ORDER BY nums"));
        QCOMPARE(int(rows.size()), 2);
        QCOMPARE(rows[0].text("fieldz"), QStringLiteral("1HEMOGLOBIN "));
        QCOMPARE(rows[1].text("fieldz"), QStringLiteral("1O'NEIL CELLS "));
        const auto rec = sb.rows(test::kLabRes, QStringLiteral("SELECT doctor, designation, result FROM xRecords")).front();
        QCOMPARE(rec.text("doctor"), QStringLiteral("ANA REYES"));
        QCOMPARE(rec.text("designation"), QStringLiteral("DR. LIM"));
        QCOMPARE(rec.text("result"), QStringLiteral("ENCODING OF RESULT COMPLETED."));

        // A second save with one row leaves only that row's value.
        r.rows = {{3, "WBC", "8", 0, ""}};
        QVERIFY(SaveStructured(sb.path(test::kLabRes), r));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT group_concat(valuez) FROM xDetails")).toString(), QStringLiteral("8"));

        // A failing write (a trigger stands in for a full disk; row 3's value is written into
        // its row) rolls the whole save back.
        sb.exec(test::kLabRes, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON xDetails WHEN NEW.valuez = 'boom' "
                                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        sb.exec(test::kLabRes, QStringLiteral("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON xDetails WHEN NEW.valuez = 'boom' "
                                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        // Row 2 would be written before row 3 fails, so the unchanged values and technologist show
        // that the whole save was undone.
        r.rows = {{2, "A", "fine", 0, ""}, {3, "B", "boom", 0, ""}};
        r.medtechName = QStringLiteral("SOMEONE ELSE");
        const auto bad = SaveStructured(sb.path(test::kLabRes), r);
        QVERIFY(!bad);
        QVERIFY(bad.error().contains(QStringLiteral("unchanged")));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT group_concat(valuez) FROM xDetails")).toString(), QStringLiteral("8"));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT doctor FROM xRecords")).toString(), QStringLiteral("ANA REYES"));

        // With no rows the save reports an empty template and leaves the one stored row in place.
        r.rows.clear();
        const auto none = SaveStructured(sb.path(test::kLabRes), r);
        QVERIFY(none && none->emptyTemplate);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xDetails")).toInt(), 1);

        // Deleting removes the record's rows and clears its result text.
        QVERIFY(DeleteStructured(sb.path(test::kLabRes), 7, 41, 2026));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xDetails")).toInt(), 0);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT result FROM xRecords")).toString(), QString());
    }

    // The HIV certificate: a serial another result holds is refused; rows 9 and 10 become the
    // technologist's certificate settings.
    void saveHiv()
    {
        test::ResultsSandbox sb;
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("HIV"));
        // Serial 0000041 is already held by result 40 of file 7.
        store(sb, 9, QStringLiteral("19SERIAL "), QStringLiteral("0000041"), 40);
        SaveRequest r;
        r.fileNo = 7;
        r.seqNo = 41;
        r.year = 2026;
        r.templateNo = 39;
        r.templateName = QStringLiteral("HIV");
        r.medtechName = QStringLiteral("ANA REYES");
        r.rows = {{9, "SERIAL", "0000041", 1, ""}, {10, "EXPIRY", "12/31/2026", 2, ""}};
        QVERIFY(!SaveStructured(sb.path(test::kLabRes), r));
        r.rows[0].valuez = QStringLiteral("0000042");
        QVERIFY(SaveStructured(sb.path(test::kLabRes), r));
        // The saved serial and expiry are kept under the technologist's name.
        QCOMPARE(GetPersonSetting(keys::kMedtechHivCerts, QStringLiteral("ANA REYES"), {}), QStringLiteral("0000042"));
        QCOMPARE(GetPersonSetting(keys::kMedtechHivExpiry, QStringLiteral("ANA REYES"), {}), QStringLiteral("12/31/2026"));
    }

    void encodingDate()
    {
        test::ResultsSandbox sb;
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        QVERIFY(SetEncodingDate(sb.path(test::kLabRes), 7, 41, 2026, QDate(2026, 3, 15)));
        // The encoding date is written as year-month-day.
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT dates FROM xRecords")).toString(), QStringLiteral("2026-03-15"));
    }
};

// Creates the application Qt Test needs and runs every private slot of ResultsGridTest.
QTEST_MAIN(ResultsGridTest)
#include "test_results_grid.moc"
