// The narrative side of a record without windows: the save into the record, the client's age
// and the marker rows by kind; the pop-up lists and the history pick by key; the template
// store; the licence numbers and the laboratory's signatories after a save.
#include "results_fixture.h"

#include "framework/examkinds.h"
#include "framework/settingkeys.h"
#include "results/core/narrative.h"
#include "results/core/search.h"
#include "results/core/session.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

// Checks the narrative save and its helpers without opening any window. SaveNarrative writes a
// form's fields into one record of a sandbox result database, and the tests read xRecords,
// xDetails and xControls back to check the marker rows, the text rules and the age. The pop-up
// tests list values and history through ReadPopup, then get text back with PickHistory or
// PickTemplate from a listed row. The licence tests go through SetLicence, StoredLicence and
// TakeLabSignatories, which all share the RS() settings. The fields helper gives most saves the
// same referrer, date, signatory, agent and age, so only the result changes.
NarrativeFields fields(const QString& result)
{
    NarrativeFields f;
    f.referrer = QStringLiteral("  dr.  o'brien ");
    f.dateText = QStringLiteral("03/14/2026");
    f.doctor = QStringLiteral("DR. LIM");
    f.designation = QStringLiteral("RADIOLOGIST");
    f.result = result;
    f.agent = QStringLiteral("AGENT  X");
    f.age = QStringLiteral("41");
    return f;
}

// One detail row as it is read back: its caption from fieldz and its value from valuez.
struct Marker {
    QString fieldz, valuez;
};

// Reads only the rows of file 7, sequence 41, year 2026, in rowid order, so the list shows the
// rows in the order the save left them; rows of other records, such as file 8's, never appear.
std::vector<Marker> markers(const test::ResultsSandbox& sb, const QString& rel)
{
    std::vector<Marker> out;
    for (const db::Row& r : sb.rows(rel, QStringLiteral("SELECT fieldz, valuez FROM xDetails WHERE fileno = 7 AND "
                                                        "seqno = 41 AND years = 2026 ORDER BY rowid")))
        out.push_back({r.text(QStringLiteral("fieldz")), r.text(QStringLiteral("valuez"))});
    return out;
}

}  // namespace

class ResultsNarrativeTest : public QObject {
    Q_OBJECT

private slots:
    // Marker rows by kind: X-ray, ECG / CT scan and mammogram replace the details with the lock
    // row when there is a result; ultrasound adds its row only to a record without details;
    // 2D echo and the laboratory write none.
    void markerRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("laboratory");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("hadDetails");
        QTest::addColumn<QString>("expected");  // "fieldz=valuez;..." after the save
        QTest::newRow("x-ray") << int(KindXray) << false << "NORMAL CHEST" << true << "Lock Result?=YES";
        // Blanks and line breaks alone count as no result: the old detail row is still removed,
        // and no lock row takes its place.
        QTest::newRow("x-ray, empty result") << int(KindXray) << false << "  \r\n " << true << "";
        QTest::newRow("ct scan") << int(KindCtEcg) << false << "NO MASS" << false << "Lock Result?=YES";
        QTest::newRow("mammogram") << int(KindMammogram) << false << "BIRADS 1" << false << "Lock Result?=YES";
        // An ultrasound record with no details gets one "Presentation: " row holding NONE.
        QTest::newRow("ultrasound, no details") << int(KindUltrasound) << false << "NORMAL" << false
                                                << "Presentation: =NONE";
        // When details are already there, the ultrasound save leaves them exactly as they were.
        QTest::newRow("ultrasound, details") << int(KindUltrasound) << false << "NORMAL" << true << "Old=1";
        // An empty ultrasound result writes no row, even on a record without details.
        QTest::newRow("ultrasound, empty") << int(KindUltrasound) << false << "" << false << "";
        // The 2D echo and laboratory saves leave the earlier detail row untouched.
        QTest::newRow("2d echo") << int(KindEcho) << false << "NORMAL" << true << "Old=1";
        QTest::newRow("laboratory") << int(KindLab) << true << "SEE ATTACHED" << true << "Old=1";
    }
    void markerRows()
    {
        QFETCH(int, kind);
        QFETCH(bool, laboratory);
        QFETCH(QString, result);
        QFETCH(bool, hadDetails);
        QFETCH(QString, expected);
        // The laboratory rows use the laboratory sandbox, so the database the kind maps to exists.
        test::ResultsSandbox sb(laboratory ? 2 : 3);
        // The kind picks the result database through OfClientCopyKind and ResultDb; value()
        // expects every kind in the table to map to one.
        const QString rel = files::Rel(exams::ResultDb(exams::OfClientCopyKind(kind)).value());
        sb.addClient(rel, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("CHEST PA"));
        // A second exam row of the same sequence carries kExcludedMark; the save must not
        // overwrite its columns, which is checked at the end.
        sb.addExam(rel, 7, 41, 2026, QStringLiteral("OLD ROW"), kExcludedMark);
        // The earlier detail row uses the same file, sequence and year that markers() reads.
        if (hadDetails)
            sb.exec(rel, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                        "VALUES (7, 41, 1, 'Old', '1', 2026)"));
        QVERIFY(SaveNarrative(sb.path(rel), kind, laboratory, 7, 41, 2026, fields(result)).ok());
        QStringList got;
        for (const Marker& m : markers(sb, rel))
            got << m.fieldz + QLatin1Char('=') + m.valuez;
        QCOMPARE(got.join(QLatin1Char(';')), expected);
        // Saved again as it stands, after another record's value was stored: the marker keeps
        // its row, so nothing another workstation holds of the record changes.
        auto rowids = [&] {
            QStringList ids;
            for (const db::Row& r : sb.rows(rel, QStringLiteral("SELECT rowid FROM xDetails WHERE seqno = 41 ORDER BY rowid")))
                ids << r.text("rowid");
            return ids;
        };
        // The rowids are taken before another record's row is added; if the second save deleted
        // the marker and wrote it again, the marker would get a rowid above file 8's row and the
        // comparison would fail.
        const QStringList firstRows = rowids();
        sb.exec(rel, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                    "VALUES (8, 42, 1, 'Other', '2', 2026)"));
        QVERIFY(SaveNarrative(sb.path(rel), kind, laboratory, 7, 41, 2026, fields(result)).ok());
        QCOMPARE(rowids(), firstRows);

        // Ordered by rowid, row 0 is the exam the save filled in and row 1 is the excluded row.
        auto saved = sb.rows(rel, QStringLiteral("SELECT * FROM xRecords WHERE seqno = 41 ORDER BY rowid"));
        // The referrer is trimmed and its inner runs of blanks are cut to one, the apostrophe
        // becomes a backtick, and the letter case stays as typed.
        QCOMPARE(saved[0].text(QStringLiteral("referredby")), QStringLiteral("dr. o`brien"));
        // The month/day/year text is stored as an ISO date.
        QCOMPARE(saved[0].text(QStringLiteral("dates")), QStringLiteral("2026-03-14"));
        // The agent goes into diagnosis, with its double blank cut to one.
        QCOMPARE(saved[0].text(QStringLiteral("diagnosis")), QStringLiteral("AGENT X"));
        // The result comes back exactly as passed, even the blank-only text of the empty x-ray
        // row.
        QCOMPARE(saved[0].text(QStringLiteral("result")), result);
        // The excluded row keeps its own columns.
        QCOMPARE(saved[1].text(QStringLiteral("diagnosis")), kExcludedMark);
        // The excluded row keeps the referrer addExam gave it, not the one from the form.
        QCOMPARE(saved[1].text(QStringLiteral("referredby")), QStringLiteral("DR. SANTOS"));
        // The age from the form is written to the client's xControls row.
        QCOMPARE(sb.value(rel, QStringLiteral("SELECT age FROM xControls WHERE fileno = 7")).toString(),
                 QStringLiteral("41"));
    }

    // A narrative result keeps its line breaks, its leading blanks and its double blanks; only the
    // apostrophe becomes a backtick, unlike the referrer, which is also tidied.
    void resultKeepsItsText()
    {
        test::ResultsSandbox sb(3);
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        NarrativeFields f = fields(QStringLiteral("LINE 1\r\n   it's  spaced\r\n"));
        f.age.clear();  // an empty age box leaves the stored age alone
        QVERIFY(SaveNarrative(sb.path(test::kXrayRes), KindXray, false, 7, 41, 2026, f).ok());
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).toString(),
                 QStringLiteral("LINE 1\r\n   it`s  spaced\r\n"));
    }

    void badDateOrFailedWriteChangeNothing()
    {
        test::ResultsSandbox sb(3);
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        NarrativeFields f = fields(QStringLiteral("NORMAL"));
        // There is no month 13, so the date text is refused before anything is written.
        f.dateText = QStringLiteral("13/45/2026");
        Result<> o = SaveNarrative(sb.path(test::kXrayRes), KindXray, false, 7, 41, 2026, f);
        QCOMPARE(o.error(), QStringLiteral("Only date values are allowed here."));
        // A marker row that cannot be written takes the record's update back with it.
        sb.exec(test::kXrayRes, QStringLiteral("CREATE TRIGGER no_marker BEFORE INSERT ON xDetails "
                                               "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
        // The trigger aborts every insert into xDetails, and an x-ray save with a result must
        // write the lock row, so this save fails.
        o = SaveNarrative(sb.path(test::kXrayRes), KindXray, false, 7, 41, 2026, fields(QStringLiteral("NORMAL")));
        QVERIFY(!o);
        QVERIFY(o.error().contains(QStringLiteral("disk says no")));
        // A NULL result shows that the update of xRecords was rolled back together with the failed
        // insert, and that the earlier bad-date save wrote nothing either.
        QVERIFY(sb.value(test::kXrayRes, QStringLiteral("SELECT result FROM xRecords")).isNull());
    }

    // EncodingDate reads short numeric dates, dates with the month's name and ISO dates; an
    // impossible day or free text gives a null QDate.
    void encodingDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        // Numeric dates are read month first, so "3/4/2026" is the fourth of March.
        QTest::newRow("short") << "3/4/2026" << QDate(2026, 3, 4);
        QTest::newRow("long") << "March 14, 2026" << QDate(2026, 3, 14);
        QTest::newRow("iso") << "2026-02-28" << QDate(2026, 2, 28);
        // The 29th of February exists only in leap years, so this text gives no date.
        QTest::newRow("29 feb of a common year") << "02/29/2026" << QDate();
        QTest::newRow("text") << "yesterday" << QDate();
    }
    void encodingDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(EncodingDate(text), date);
    }

    // The history lines of one client; a pick brings back the whole result of that client's
    // row, never another client's row that starts the same way.
    void historyOfThisClient()
    {
        test::ResultsSandbox sb(3);
        // The shown history line holds only the first 255 characters, so these two clients'
        // results show the same line and only the row's key tells them apart.
        const QString head = QString(255, QLatin1Char('A'));
        // File 8's row is inserted first, so a pick that went by the shown text alone would find
        // it before file 7's row.
        sb.addExam(test::kXrayRes, 8, 30, 2025, QStringLiteral("CHEST PA"), {}, head + QStringLiteral(" OTHER CLIENT"));
        sb.addExam(test::kXrayRes, 7, 35, 2025, QStringLiteral("CHEST PA"), {}, head + QStringLiteral(" THIS CLIENT"));
        // The percent sign, the brackets, the star, the hash and the question mark must come back
        // as plain characters, with no pattern meaning.
        sb.addExam(test::kXrayRes, 7, 36, 2025, QStringLiteral("SKULL"), {}, QStringLiteral("50% [*] #1?"));
        // This row has no result, and file 7's list below has only two entries, so it is not among
        // them.
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        // Giving the skull exam a different code lets the per-exam history below keep only the
        // chest row.
        sb.exec(test::kXrayRes, QStringLiteral("UPDATE xRecords SET medlabcode = '000009' WHERE medlabdesc = 'SKULL'"));
        const QString db = sb.path(test::kXrayRes);

        auto all = ReadPopup(db, PopAllHistory, 7, {}).value();
        QCOMPARE(int(all.size()), 2);
        QCOMPARE(all[0].valuez, head);
        QCOMPARE(all[0].value2, QStringLiteral("CHEST PA"));
        // The pick brings back the whole text of file 7's row, beyond the 255 shown characters.
        QCOMPARE(PickHistory(db, all[0], 7).value(), head + QStringLiteral(" THIS CLIENT"));
        QCOMPARE(PickHistory(db, all[1], 7).value(), QStringLiteral("50% [*] #1?"));
        // A line is never read for another file number.
        QCOMPARE(PickHistory(db, all[0], 8).value(), head);
        // PopHistory narrows the list to one exam code; the skull row, recoded, is left out.
        auto exam = ReadPopup(db, PopHistory, 7, QStringLiteral("000001")).value();
        QCOMPARE(int(exam.size()), 1);
        // The caption is a leading blank, the client text given and the kind's history title.
        QCOMPARE(PopupCaption(PopAllHistory, false, KindXray, QStringLiteral("GARCIA, ANA (CRUZ)")),
                 QStringLiteral(" GARCIA, ANA (CRUZ) - X-Ray History"));
        // A file number with no records gives an empty list, not an error.
        QCOMPARE(int(ReadPopup(db, PopAllHistory, 99, {})->size()), 0);
    }

    // The value lists hold the distinct values one column has across all records of the database.
    void valueLists()
    {
        test::ResultsSandbox sb(3);
        sb.addExam(test::kXrayRes, 7, 41, 2026, QStringLiteral("CHEST PA"));
        sb.addExam(test::kXrayRes, 8, 42, 2026, QStringLiteral("CHEST PA"));
        sb.exec(test::kXrayRes, QStringLiteral("UPDATE xRecords SET doctor = 'DR. LIM' WHERE seqno = 41"));
        // Both records carry the same referrer from addExam, and it is listed once.
        auto referrers = ReadPopup(sb.path(test::kXrayRes), PopReferrer, 0, {}).value();
        QCOMPARE(int(referrers.size()), 1);  // distinct
        QCOMPARE(referrers[0].valuez, QStringLiteral("DR. SANTOS"));
        // Only sequence 41 has a doctor, and the other record's empty doctor is not listed.
        QCOMPARE(int(ReadPopup(sb.path(test::kXrayRes), PopDoctor, 0, {})->size()), 1);
        // No record has a designation, so the list is empty and EmptyPopupText supplies the
        // message shown instead.
        QCOMPARE(int(ReadPopup(sb.path(test::kXrayRes), PopDesignation, 0, {})->size()), 0);
        QCOMPARE(EmptyPopupText(PopDesignation), QStringLiteral("There's no data recorded yet for this field."));
        QCOMPARE(EmptyPopupText(PopTemplates), QStringLiteral("There's no recorded template yet."));
    }

    void templates()
    {
        test::ResultsSandbox sb(3);
        const QString db = sb.path(test::kXrayRes);
        // A template text of blanks alone is refused with kBlankTemplate.
        QCOMPARE(SaveTemplate(db, QStringLiteral("x"), QStringLiteral("   "), false).error(), kBlankTemplate);
        // The key is trimmed and its inner blanks are cut to one, the apostrophe becomes a
        // backtick, and the case is kept; the value returned is the key as stored.
        Result<QString> o = SaveTemplate(db, QStringLiteral(" normal  chest's "), QStringLiteral("Lungs are clear's."), false);
        QVERIFY(o);
        QCOMPARE(o.value(), QStringLiteral("normal chest`s"));
        QCOMPARE(TemplateSavedText(o.value()), QStringLiteral("Template Key = normal chest`s successfully saved."));
        // Only the second row is needed here, so the result of this save is dropped.
        static_cast<void>(SaveTemplate(db, QStringLiteral("SKULL"), QStringLiteral("Skull intact."), false));
        auto list = ReadPopup(db, PopTemplates, 0, {}).value();
        QCOMPARE(int(list.size()), 2);
        // The list is shown in key order, so the lower-case key comes before SKULL.
        QCOMPARE(list[0].valuez, QStringLiteral("normal chest`s"));
        QCOMPARE(PickTemplate(db, list[0]).value(), QStringLiteral("Lungs are clear`s."));
        // Overwriting replaces the key's text; without it a second row comes.
        QVERIFY(SaveTemplate(db, QStringLiteral("NORMAL CHEST`S"), QStringLiteral("New text."), true).ok());
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT count(*) FROM yTemplate")).toInt(), 2);
        // The row read before the overwrite now picks the new text, because a pick goes by the key
        // and not by the shown text.
        QCOMPARE(PickTemplate(db, list[0]).value(), QStringLiteral("New text."));
        QVERIFY(DeleteTemplate(db, QStringLiteral("normal chest`s")).ok());
        list = ReadPopup(db, PopTemplates, 0, {}).value();
        QCOMPARE(int(list.size()), 1);
        // A key that looks like SQL is only a key.
        QVERIFY(SaveTemplate(db, QStringLiteral("x' OR '1'='1"), QStringLiteral("T"), true).ok());
        // After the delete only SKULL was left; the count of two means the quoted key was stored
        // as a new key and matched no other row.
        QCOMPARE(sb.value(test::kXrayRes, QStringLiteral("SELECT count(*) FROM yTemplate")).toInt(), 2);
        // Gone meanwhile: the shown text comes instead.
        PopRow gone{QStringLiteral("GONE"), QStringLiteral("first part"), {}, 0};
        // When the key is gone, the row's shown text is returned instead.
        QCOMPARE(PickTemplate(db, gone).value(), QStringLiteral("first part"));
        QCOMPARE(DeleteTemplateQuestion(QStringLiteral("SKULL")),
                 QStringLiteral("Do you really want to delete Control Key...\r\n\r\nSKULL?"));
    }

    void licences()
    {
        test::ResultsSandbox sb(2);
        // The name's blanks are cut to one; the licence is trimmed and cut to 20 characters, so 25
        // digits keep their first 20.
        SetLicence(true, QStringLiteral("ANA  REYES"), QStringLiteral(" 0123456789012345678901234 "));
        QCOMPARE(RS().MedtechLicNo, QStringLiteral("01234567890123456789"));
        // The licence is stored under the tidied name, so the same name with one blank finds it.
        QCOMPARE(StoredLicence(true, QStringLiteral("ANA REYES")), QStringLiteral("01234567890123456789"));
        SetLicence(false, QStringLiteral("DR. CRUZ"), QStringLiteral("   "));  // nothing changes
        QCOMPARE(StoredLicence(false, QStringLiteral("DR. CRUZ")), QString());
        SetLicence(false, QStringLiteral("DR. CRUZ"), QStringLiteral("PRC-77"));
        QCOMPARE(RS().PathologistLicNo, QStringLiteral("PRC-77"));
        // The prompt puts the name after two line breaks.
        QCOMPARE(LicencePrompt(QStringLiteral("DR. CRUZ")), QStringLiteral("Enter License Number of:\r\n\r\nDR. CRUZ"));

        // After a laboratory save the panel's people are the signatories, with their licences.
        TakeLabSignatories(QStringLiteral(" ANA  REYES "), QString());
        // The medical technologist's name is tidied, and that name's licence is found in the
        // settings again.
        QCOMPARE(RS().MedtechName, QStringLiteral("ANA REYES"));
        QCOMPARE(RS().MedtechLicNo, QStringLiteral("01234567890123456789"));
        // An empty pathologist becomes a single blank in RS(), in the Pathologist setting and in
        // the title.
        QCOMPARE(RS().PathologistName, QStringLiteral(" "));
        QCOMPARE(keys::Pathologist.get(), QStringLiteral(" "));
        QCOMPARE(RS().PathologistTitle, QStringLiteral(" "));
        TakeLabSignatories(QStringLiteral("ANA REYES"), QStringLiteral("DR. CRUZ"));
        // Naming the pathologist brings in the licence set for that name above, and stores the
        // name in the setting.
        QCOMPARE(RS().PathologistLicNo, QStringLiteral("PRC-77"));
        QCOMPARE(keys::Pathologist.get(), QStringLiteral("DR. CRUZ"));
    }
};

// Runs without a GUI application object, since no window is opened.
QTEST_GUILESS_MAIN(ResultsNarrativeTest)
#include "test_results_narrative.moc"
