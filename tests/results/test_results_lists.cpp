// The finding lists of the result editor without windows: the sequence lines of a year, the
// renumbering of a sequence and its refusals, the client list's copy and positions, and the
// client field edit, which corrects the department's own row only.
#include "results_fixture.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "results/core/lists.h"
#include "results/core/search.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::results;

namespace {

void addPatient(const test::ResultsSandbox& sb, const QString& accno, const QString& last, const QString& first)
{
    sb.exec(test::kMainData,
            QStringLiteral("INSERT INTO Patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, "
                           "encoder) VALUES (?, ?, ?, 'CRUZ', '1990-05-20', 'SINGLE', 'MALE', 'cashier')"),
            {accno, last, first});
}

QString accOf(qint64 fileNo)
{
    return QStringLiteral("H%1").arg(fileNo, 6, 10, QLatin1Char('0'));
}

}  // namespace

// What became of a field edit: stored, refused as no value of the field (asked again),
// refused as another client's name.
enum Edit { Edited, Invalid, Duplicate };

class ResultsListsTest : public QObject {
    Q_OBJECT

private slots:
    void sequenceLines()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("URINALYSIS"), kExcludedMark);
        sb.addExam(test::kLabRes, 8, 45, 2026, QStringLiteral("FBS"));
        sb.addExam(test::kLabRes, 7, 50, 2025, QStringLiteral("CBC"));
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xRecords SET datetaken = 'not a date' WHERE seqno = 45"));

        // Every file: newest sequence first, the excluded row listed like the others.
        auto all = ReadSeqLines(lab, 2026, 0).value();
        QCOMPARE(int(all.size()), 3);
        QCOMPARE(all[0].seqNo, 45);
        QCOMPARE(all[0].text, QStringLiteral("UNKNOWN"));
        QCOMPARE(all[1].seqNo, 41);
        QCOMPARE(all[1].text, QStringLiteral("CBC (3/10/26 - 9:15 AM)"));
        QCOMPARE(all[2].text, QStringLiteral("URINALYSIS (3/10/26 - 9:15 AM)"));
        // One file, and a file without an examination in the year.
        QCOMPARE(int(ReadSeqLines(lab, 2026, 7)->size()), 2);
        QCOMPARE(int(ReadSeqLines(lab, 2025, 8)->size()), 0);
        QCOMPARE(NoSequenceText(2025, QStringLiteral("8")),
                 QStringLiteral("There's no recorded Sequence number in 2025 for File No. 8."));
        // The list stops at 1,001 lines.
        auto c = sb.open(test::kLabRes);
        c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) "
                              "INSERT INTO xRecords (fileno, seqno, years, medlabdesc, datetaken) "
                              "SELECT 9, i, 2026, 'CBC', '2026-03-10' FROM n"));
        QCOMPARE(int(ReadSeqLines(lab, 2026, 0)->size()), kSeqLinesMax);
    }

    void renumber_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "12a" << int(SeqRenumberOutcome::NotNumeric)
                                 << "Only numeric values are allowed here.";
        QTest::newRow("zero") << "0" << int(SeqRenumberOutcome::OutOfRange)
                              << "Only numeric values [1 to 99999999] are allowed here.";
        QTest::newRow("too big") << "100000000" << int(SeqRenumberOutcome::OutOfRange)
                                 << "Only numeric values [1 to 99999999] are allowed here.";
        QTest::newRow("taken this year") << "45" << int(SeqRenumberOutcome::Taken)
                                         << "Sequence number 45 for Year 2026 already used by File No. 8. Try another.";
        QTest::newRow("used in another year only") << "50" << int(SeqRenumberOutcome::Renumbered)
                                                   << "Sequence No. 41 successfully changed to 50.";
        QTest::newRow("free") << " 99999999 " << int(SeqRenumberOutcome::Renumbered)
                              << "Sequence No. 41 successfully changed to 99999999.";
    }
    void renumber()
    {
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, message);
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        for (const char* exam : {"CBC", "FBS", "URINALYSIS"})
            sb.addExam(test::kLabRes, 7, 41, 2026, QString::fromLatin1(exam));
        sb.addExam(test::kLabRes, 8, 45, 2026, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 50, 2025, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 41, 2025, QStringLiteral("CBC"));
        for (int year : {2025, 2026})
            sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                                  "VALUES (7, 41, 1, 'Hemoglobin', '140', ?)"),
                    {year});

        const SeqRenumberOutcome o = RenumberSequence(lab, 2026, 41, answer);
        QCOMPARE(int(o.status), status);
        QCOMPARE(o.message, message);
        const bool moved = status == SeqRenumberOutcome::Renumbered;
        const qint64 to = moved ? o.newSeq : 41;
        // All three rows of the sequence and its details move together; the other year stays.
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE years = 2026 AND seqno = ?"),
                          {to}).toInt(),
                 moved && to == 45 ? 4 : 3);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xDetails WHERE years = 2026 AND seqno = ?"),
                          {to}).toInt(),
                 1);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xRecords WHERE years = 2025 AND seqno = 41"))
                     .toInt(),
                 1);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT count(*) FROM xDetails WHERE years = 2025 AND seqno = 41"))
                     .toInt(),
                 1);
    }

    // A failing second statement leaves the details where they were: one transaction.
    void renumberFailureChangesNothing()
    {
        test::ResultsSandbox sb;
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                              "VALUES (7, 41, 1, 'Hemoglobin', '140', 2026)"));
        sb.exec(test::kLabRes, QStringLiteral("CREATE TRIGGER no_move BEFORE UPDATE ON xRecords "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const SeqRenumberOutcome o = RenumberSequence(sb.path(test::kLabRes), 2026, 41, QStringLiteral("60"));
        QCOMPARE(int(o.status), int(SeqRenumberOutcome::Failed));
        QVERIFY(o.message.startsWith(QStringLiteral("Sequence No. 41 was not changed")));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT seqno FROM xDetails")).toInt(), 41);
    }

    void clientListPositions()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        sb.addClient(test::kLabRes, 3, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 1, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("SIMON"), QStringLiteral("PETER"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 4, QStringLiteral("100%_OK"), QStringLiteral("X"), QStringLiteral("MALE"));
        QVERIFY(LoadNamesHere(lab).ok());
        QVERIFY(LoadNamesHere(lab).ok());  // refilled, not added to
        auto pos3 = db::Connection::open(files::Path(files::Db::Pos3), true);
        QCOMPARE(pos3.value(QStringLiteral("SELECT count(*) FROM xName")).toInt(), 4);
        // By name: 100%_OK, GARCIA, SIMON, SMITH.
        QCOMPARE(FindNameRow(0, 0, QStringLiteral("SMI")).value(), std::optional<int>(3));
        QCOMPARE(FindNameRow(0, 0, QStringLiteral("S")).value(), std::optional<int>(2));
        QCOMPARE(FindNameRow(0, 0, QStringLiteral("SMX")).value(), std::nullopt);
        // Typed "%" and "_" are letters, not patterns.
        QCOMPARE(FindNameRow(0, 0, QStringLiteral("100%_")).value(), std::optional<int>(0));
        QCOMPARE(FindNameRow(0, 0, QStringLiteral("1_0")).value(), std::nullopt);
        QCOMPARE(FindNameRow(1, 1, QStringLiteral("H000002")).value(), std::optional<int>(1));
        QCOMPARE(FindNameRowByFile(2, 3).value(), std::optional<int>(2));
        QCOMPARE(FindNameRowByFile(0, 99).value(), std::nullopt);
        QCOMPARE(FindNameRowByAccount(0, accOf(3)).value(), std::optional<int>(3));
    }

    void fieldNumbers()
    {
        QCOMPARE(FieldNumber(QStringLiteral("1")), std::optional<int>(1));
        QCOMPARE(FieldNumber(QStringLiteral("6")), std::optional<int>(6));
        for (const char* bad : {"0", "7", "12", "a", ""})
            QCOMPARE(FieldNumber(QString::fromLatin1(bad)), std::nullopt);
        QVERIFY(FieldNumberPrompt().contains(QStringLiteral("   4 = Date of Birth\r\n")));
        QCOMPARE(NewValuePrompt(5), QStringLiteral("Please Enter New Civil Status:"));
    }

    void fieldEdit_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        QTest::newRow("last name") << 1 << " dela  cruz " << int(Edited) << "lastname" << "DELA CRUZ";
        QTest::newRow("apostrophe") << 1 << "o'hara" << int(Edited) << "lastname" << "O`HARA";
        QTest::newRow("birth date") << 4 << "2/29/2000" << int(Edited) << "birthdate" << "2000-02-29";
        QTest::newRow("no date") << 4 << "2/30/2000" << int(Invalid) << "birthdate" << "1990-05-20";
        QTest::newRow("married") << 5 << "married" << int(Edited) << "civilstatus" << "MARRIED";
        QTest::newRow("widow") << 5 << "WIDOW" << int(Invalid) << "civilstatus" << "SINGLE";
        QTest::newRow("female") << 6 << "female" << int(Edited) << "sex" << "FEMALE";
        QTest::newRow("M") << 6 << "M" << int(Invalid) << "sex" << "MALE";
        QTest::newRow("another client's name") << 1 << "reyes" << int(Duplicate) << "lastname"
                                               << "GARCIA";
    }
    // The edit reaches the department's row of the client and nothing else: not the other
    // departments' copies, not the client master.
    void fieldEdit()
    {
        QFETCH(int, field);
        QFETCH(QString, answer);
        QFETCH(int, status);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        test::ResultsSandbox sb;
        G().CurrentUser = QStringLiteral("medtech");
        addPatient(sb, accOf(7), QStringLiteral("GARCIA"), QStringLiteral("JUAN"));
        sb.exec(test::kMainData, QStringLiteral("UPDATE Patient SET sex = 'MALE'"));
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("JUAN"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 8, QStringLiteral("REYES"), QStringLiteral("JUAN"), QStringLiteral("MALE"));
        // The X-ray copy of the same client has another file number there.
        sb.exec(test::kXrayRes,
                QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename, birthdate, "
                               "civilstatus, sex) VALUES (2, ?, 'GARCIA', 'JUAN', 'CRUZ', '1990-05-20', 'SINGLE', 'MALE')"),
                {accOf(7)});
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE accno = ?");
        const QString xray = sb.value(test::kXrayRes, sql.arg(column, QStringLiteral("xControls")), {accOf(7)}).toString();
        const QString master = sb.value(test::kMainData, sql.arg(column, QStringLiteral("Patient")), {accOf(7)}).toString();
        ListedClient client{QStringLiteral("GARCIA"), QStringLiteral("JUAN"), QStringLiteral("CRUZ"), accOf(7), 7};
        const Result<> o = EditClientField(sb.path(test::kLabRes), client, field, answer);
        QCOMPARE(o.ok(), status == Edited);
        QCOMPARE(ClientFieldValue(field, answer).ok(), status != Invalid);
        if (status == Duplicate)
            QCOMPARE(o.error(), QStringLiteral("Sorry, REYES, JUAN (CRUZ) already existed in the Database."));

        QCOMPARE(sb.value(test::kLabRes, sql.arg(column, QStringLiteral("xControls")), {accOf(7)}).toString(), stored);
        QCOMPARE(sb.value(test::kXrayRes, sql.arg(column, QStringLiteral("xControls")), {accOf(7)}).toString(), xray);
        QCOMPARE(sb.value(test::kMainData, sql.arg(column, QStringLiteral("Patient")), {accOf(7)}).toString(), master);
        // The other client is never touched.
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT lastname FROM xControls WHERE fileno = 8")).toString(),
                 QStringLiteral("REYES"));
        if (status == Edited)
            QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT encoder FROM xControls WHERE fileno = 7")).toString(),
                     QStringLiteral("medtech"));
    }

    // A master and another department that refuse every write do not stand in the way: the
    // edit does not write to them.
    void fieldEditOwnRowOnly()
    {
        test::ResultsSandbox sb;
        addPatient(sb, accOf(7), QStringLiteral("GARCIA"), QStringLiteral("JUAN"));
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("JUAN"), QStringLiteral("MALE"));
        sb.addClient(test::kXrayRes, 7, QStringLiteral("GARCIA"), QStringLiteral("JUAN"), QStringLiteral("MALE"));
        sb.exec(test::kMainData, QStringLiteral("CREATE TRIGGER no_edit BEFORE UPDATE ON Patient "
                                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        sb.exec(test::kXrayRes, QStringLiteral("CREATE TRIGGER no_edit BEFORE UPDATE ON xControls "
                                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ListedClient client{QStringLiteral("GARCIA"), QStringLiteral("JUAN"), QStringLiteral("CRUZ"), accOf(7), 7};
        QVERIFY(EditClientField(sb.path(test::kLabRes), client, 1, QStringLiteral("SANTOS")).ok());
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT lastname FROM xControls")).toString(),
                 QStringLiteral("SANTOS"));
    }
};

QTEST_GUILESS_MAIN(ResultsListsTest)
#include "test_results_lists.moc"
