// The examination record search: a record by year and sequence, the rows marked as excluded,
// a client without a copy, the other server, an unreadable database; the search strip's small
// rules, the kind chooser's rules and the chat as the result program reads it.
#include "results_fixture.h"

#include "framework/chat.h"
#include "framework/globals.h"
#include "results/core/chooser.h"
#include "results/core/search.h"
#include "framework/settingkeys.h"
#include "platform/settings.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::results;

// Exercises the examination record search, its small helpers, the kind chooser and the chat model
// through QtTest private slots. Each slot builds its own test::ResultsSandbox, then fills it with
// client and exam rows or settings before calling the code under test. Paired *_data slots supply
// rows that QFETCH reads in the slot of the same name. FindRecord's Result separates a failed read
// (false, with an error text) from a clean miss (true with an empty optional), and the tests check
// both. The moc include at the end is required because Q_OBJECT sits in this .cpp.
class ResultsSearchTest : public QObject {
    Q_OBJECT

private slots:
    void found()
    {
        test::ResultsSandbox sb;
        // Client 7 with no birth date or address given; the later checks show the sandbox fills
        // these, since the age and the address come back filled.
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("URINALYSIS"), QStringLiteral("UTI"));
        // Same sequence and year as its neighbours, but carrying kExcludedMark, so it still counts
        // toward the list while being passed over as the source of the result fields.
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"), kExcludedMark);
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("FBS"), QStringLiteral("CHECK-UP"), QStringLiteral("Fasting."));
        // Sequence 40 belongs to another record; it must stay out of the list and the count below.
        sb.addExam(test::kLabRes, 7, 40, 2026, QStringLiteral("LIPID PROFILE"));
        const Result<std::optional<RecordView>> o = FindRecord(sb.path(test::kLabRes), 2026, 41, test::LabSearchContext());
        QVERIFY(o && o.value());
        const RecordView& r = *o.value();
        // The marked row is listed, but the record is the first unmarked one by description.
        QCOMPARE(r.ExamList, QStringLiteral("CBC, FBS, URINALYSIS"));
        // Three, not four: the marked CBC row is counted, the sequence 40 row is not.
        QCOMPARE(r.ExamCount, 3);
        // CHECK-UP comes from the FBS row, which is the first unmarked description alphabetically,
        // since CBC is marked and FBS sorts before URINALYSIS.
        QCOMPARE(r.ResultInfo[5], QStringLiteral("CHECK-UP"));
        QCOMPARE(r.HidText, QStringLiteral("Fasting."));
        QCOMPARE(r.CurrentFileNo, qint64(7));
        QCOMPARE(r.ClientDisplayName, QStringLiteral("GARCIA, ANA (CRUZ)"));
        QVERIFY(!r.MaleClient);
        QVERIFY(r.RecordPaid);
        QCOMPARE(r.ClientInfo[1], QStringLiteral("H000007"));
        QCOMPARE(r.ClientInfo[5], QStringLiteral("12 MABINI ST., SAN ROQUE, ANTIPOLO, RIZAL"));
        QCOMPARE(r.ClientInfo[7], QStringLiteral("35"));  // from the birth date to the sale date
        QCOMPARE(r.ResultInfo[3], QStringLiteral("ANA REYES, RMT"));  // no doctor stored yet
        QCOMPARE(r.ResultInfo[4], QStringLiteral("DR. LIM"));
        QCOMPARE(r.ResultInfo[2], QStringLiteral("March 14, 2026"));  // nothing encoded: the working date
        // Lines are split on CRLF; QStringList::value returns an empty string past the end, so a
        // short text fails the comparisons instead of crashing.
        const QStringList lines = r.Text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("Client: GARCIA, ANA (CRUZ)"));
        QCOMPARE(lines.value(3), QStringLiteral("Age: 35       Sex: FEMALE"));
        QCOMPARE(lines.value(4), QStringLiteral("Type: Walk-In       Control #: OR0000012"));
        QCOMPARE(lines.value(6), QStringLiteral("Examination: CBC, FBS, URINALYSIS"));
        QCOMPARE(lines.value(7), QStringLiteral("Date: March 10, 2026       Time: 09:15:00 AM"));
        QCOMPARE(lines.value(9), QStringLiteral("Referred By: DR. SANTOS"));
        QCOMPARE(lines.value(11), QStringLiteral("Med. Tech./Cardiologist: "));
        // The laboratory separator is 42 underscores; the X-ray record below uses 68.
        QCOMPARE(lines.value(13), QString(42, QLatin1Char('_')));
        QCOMPARE(lines.value(15), QStringLiteral("Remarks: "));
        QCOMPARE(lines.value(16), QStringLiteral("Fasting."));
    }

    void notFound_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<qint64>("seq");
        // Sequence 50 exists, but both its rows carry the excluded mark.
        QTest::newRow("every row marked") << 2026 << qint64(50);
        QTest::newRow("other year") << 2025 << qint64(41);
        QTest::newRow("no such sequence") << 2026 << qint64(999);
    }
    void notFound()
    {
        QFETCH(int, year);
        QFETCH(qint64, seq);
        test::ResultsSandbox sb;
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 50, 2026, QStringLiteral("CBC"), kExcludedMark);
        sb.addExam(test::kLabRes, 7, 50, 2026, QStringLiteral("FBS"), kExcludedMark);
        const Result<std::optional<RecordView>> o = FindRecord(sb.path(test::kLabRes), year, seq, test::LabSearchContext());
        // A miss is a successful Result holding an empty optional, unlike the unreadable database
        // case.
        QVERIFY(o && !o.value());
    }

    // A file number without a client copy: "Unknown Patient", nothing personal, the orphan note.
    void orphan()
    {
        // No client row is added, so file number 12 has no client copy.
        test::ResultsSandbox sb(3);
        sb.addExam(test::kXrayRes, 12, 3, 2026, QStringLiteral("CHEST PA"), QString(), QString(), QStringLiteral("IP-0000031"));
        SearchContext c = test::LabSearchContext();
        c.laboratory = false;
        c.resultKind = KindXray;
        c.typeText = QStringLiteral("Offline");
        const Result<std::optional<RecordView>> o = FindRecord(sb.path(test::kXrayRes), 2026, 3, c);
        QVERIFY(o && o.value());
        const QStringList lines = o.value()->Text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0), QStringLiteral("Client: Unknown Patient"));
        QCOMPARE(lines.value(1), QStringLiteral("Address: "));
        QCOMPARE(lines.value(4),
                 QStringLiteral("Type: Offline       Control #: In-Patient IP-0000031, Missing Link to IP-0000031"));
        QCOMPARE(lines.value(10), QStringLiteral("Date of Result Encoding: March 10, 2026"));  // the sale date
        QCOMPARE(lines.value(11), QStringLiteral("Radiologist/Examiner: "));
        QCOMPARE(lines.value(13), QString(68, QLatin1Char('_')));
        // With no client row the record still reports a male client and ResultInfo[6] as "0".
        QVERIFY(o.value()->MaleClient);
        QCOMPARE(o.value()->ResultInfo[6], QStringLiteral("0"));
    }

    void manualAgeAndEmptyProvince()
    {
        test::ResultsSandbox sb;
        // Birth date 2000-01-01 and a stored age of 44; the empty argument leaves the province
        // blank.
        sb.addClient(test::kLabRes, 8, QStringLiteral("SANTOS"), QStringLiteral("JOSE"), QStringLiteral("MALE"),
                     QStringLiteral("2000-01-01"), QString(), QStringLiteral("44"));
        sb.addExam(test::kLabRes, 8, 5, 2026, QStringLiteral("CBC"));
        SearchContext c = test::LabSearchContext();
        // With manualAge set the stored "44" wins over any age computed from the birth date.
        c.manualAge = true;
        const Result<std::optional<RecordView>> o = FindRecord(sb.path(test::kLabRes), 2026, 5, c);
        QVERIFY(o && o.value());
        QCOMPARE(o.value()->ClientInfo[7], QStringLiteral("44"));
        // An empty province still leaves its ", " separator at the end of the address.
        QCOMPARE(o.value()->ClientInfo[5], QStringLiteral("12 MABINI ST., SAN ROQUE, ANTIPOLO, "));
    }

    // The sequence exists only on the local copy: a miss on the offline one, a find on the other.
    void onlyOnTheOtherServer()
    {
        test::ResultsSandbox sb;
        // The offline copy is made before any rows are added, so it holds neither client 7 nor
        // sequence 41.
        sb.makeOfflineCopy();
        sb.addClient(test::kLabRes, 7, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addExam(test::kLabRes, 7, 41, 2026, QStringLiteral("CBC"));
        // Both locations exist, which is what allows switching between servers below.
        QCOMPARE(ProbeDataLocation(), int(LocBoth));
        QVERIFY(UseServer(ServerOffline));
        // ResultDbPath follows the server chosen by UseServer, so the same call reads a different
        // file after each switch.
        const Result<std::optional<RecordView>> offline = FindRecord(ResultDbPath(KindLab), 2026, 41, test::LabSearchContext());
        QVERIFY(offline && !offline.value());
        // The second argument true gives the wording naming OFFLINE as searched and LOCAL as the
        // one to try.
        QCOMPARE(OtherServerQuestion(QStringLiteral("41"), true),
                 QStringLiteral("Opps, Please read the message below::\r\n\r\nSequence No. 41 not found in the OFFLINE "
                                "Server.\r\nDo you wanna try searching the LOCAL Server?"));
        QVERIFY(UseServer(ServerLocal));
        const Result<std::optional<RecordView>> local = FindRecord(ResultDbPath(KindLab), 2026, 41, test::LabSearchContext());
        QVERIFY(local && local.value());
    }

    // A file that is not a database ends the search with a reported failure, not a hang.
    void unreadableDatabase()
    {
        test::ResultsSandbox sb;
        QFile f(sb.path(test::kLabRes));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' overwrite the sandbox database so it cannot be opened as one.
        f.write(QByteArray(4096, 'x'));
        f.close();
        const Result<std::optional<RecordView>> o = FindRecord(sb.path(test::kLabRes), 2026, 1, test::LabSearchContext());
        QVERIFY(!o);
        QVERIFY(!o.error().isEmpty());
        // PutSeqIfAny fails on the same file rather than reporting no sequence.
        QVERIFY(!PutSeqIfAny(sb.path(test::kLabRes), 2026, 1));
    }

    void recordSignatories()
    {
        test::ResultsSandbox sb;
        // The licence is stored under the medtech name, so it can be looked up from the record's
        // doctor field.
        SavePersonSetting(keys::kMedtechLicences, QStringLiteral("BEN/TAN"), QStringLiteral("LIC-9"));
        RecordView r;
        r.Doctor = QStringLiteral("BEN/TAN");
        r.Designation = QStringLiteral("DR. ONG");
        // With true, the record's Doctor becomes the medtech, its licence comes from the setting
        // above, and Designation becomes the pathologist, all read back through RS().
        ApplyRecordSignatories(r, true);
        QCOMPARE(RS().MedtechName, QStringLiteral("BEN/TAN"));
        QCOMPARE(RS().MedtechLicNo, QStringLiteral("LIC-9"));
        QCOMPARE(RS().PathologistName, QStringLiteral("DR. ONG"));
    }

    void putSeqIfAny()
    {
        test::ResultsSandbox sb;
        sb.addExam(test::kLabRes, 7, 3, 2026, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 9, 2026, QStringLiteral("CBC"));
        sb.addExam(test::kLabRes, 7, 12, 2025, QStringLiteral("CBC"));
        // File 7 in 2026 has sequences 3 and 9 and gives 9; the 2025 row's 12 is ignored.
        QCOMPARE(PutSeqIfAny(sb.path(test::kLabRes), 2026, 7).value(), std::optional<qint64>(9));
        // File 8 has no rows: a successful Result holding an empty optional.
        QCOMPARE(PutSeqIfAny(sb.path(test::kLabRes), 2026, 8).value(), std::optional<qint64>());
    }

    void searchNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");  // -1: not a number
        // Zero is accepted as a number.
        QTest::newRow("zero") << "0" << qint64(0);
        // Surrounding blanks are allowed, so " 41 " reads as 41.
        QTest::newRow("blanks") << " 41 " << qint64(41);
        QTest::newRow("letters") << "4a" << qint64(-1);
        // A sign is rejected, so negatives never reach the search.
        QTest::newRow("sign") << "-4" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("long max") << "2147483647" << qint64(2147483647);
        // One past 2147483647 is rejected, so accepted values fit a 32-bit signed integer.
        QTest::newRow("beyond a long") << "2147483648" << qint64(-1);
    }
    void searchNumber()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        const auto n = SearchNumber(text);
        QCOMPARE(n ? *n : -1, value);
    }

    void stripRules()
    {
        // February 29 has no counterpart in 2025, so nothing is returned instead of a shifted
        // date.
        QCOMPARE(DateInYear(QDate(2024, 2, 29), 2025), std::optional<QDate>());
        QCOMPARE(DateInYear(QDate(2024, 3, 1), 2025), std::optional<QDate>(QDate(2025, 3, 1)));
        // 1999 is raised to 2000 while 2026 stays as is.
        QCOMPARE(YearEntryFor(QDate(1999, 5, 1)), 2000);
        QCOMPARE(YearEntryFor(QDate(2026, 5, 1)), 2026);
        // The caption shrinks with the width: 2236 gives the long text, 1426 to 2235 the middle
        // one, and 1425 the short one.
        QCOMPARE(RefreshCaption(2236), QStringLiteral("Refresh Search = F9"));
        QCOMPARE(RefreshCaption(2235), QStringLiteral("Refresh = F9"));
        QCOMPARE(RefreshCaption(1426), QStringLiteral("Refresh = F9"));
        QCOMPARE(RefreshCaption(1425), QStringLiteral("Ref = F9"));
        // An empty second argument gives the text with only the server name and the refresh hint.
        QCOMPARE(NoRecordText(QStringLiteral("LOCAL"), QString()),
                 QStringLiteral("No record found in the latest LOCAL Database archive. \r\nPress F9 to Refresh all search "
                                "keys back to Zero values...\r\n\r\n"));
    }

    void chooser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("option");
        // An empty value skips the save, checking the default with nothing stored.
        QTest::newRow("first use") << "" << 0;
        QTest::newRow("ultrasound") << "1" << 1;
        // Values outside the options and non-numbers both fall back to option 0.
        QTest::newRow("outside") << "7" << 0;
        QTest::newRow("not a number") << "x" << 0;
    }
    void chooser()
    {
        QFETCH(QString, stored);
        QFETCH(int, option);
        test::ResultsSandbox sb(3);
        if (!stored.isEmpty())
            settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("ResOptSel"), stored);
        QCOMPARE(ChooserOptionAtLoad(), option);
        // Options 0 to 4 map to kinds 1, 2, 3, 5 and 6; the loop relies on kChooserOptions being
        // at most five, the size of this array.
        const int kinds[] = {1, 2, 3, 5, 6};
        for (int i = 0; i < kChooserOptions; ++i)
            QCOMPARE(KindOfOption(i), kinds[i]);
        // An option past the last one maps to kind 0.
        QCOMPARE(KindOfOption(5), 0);
    }

    // The result program draws join and leave rows when it reads everything, not on a poll;
    // the last board marker decides the information area.
    void chat()
    {
        test::ResultsSandbox sb;
        // The join row from labtech below is shown as "You joined" only because it matches this
        // user.
        G().CurrentUser = QStringLiteral("labtech");
        // U+00BA prefixes control rows such as JOIN, MESS and MISS, setting them apart from plain
        // messages.
        const QChar m(0x00BA);
        auto say = [&](const QString& when, const QString& user, const QString& text) {
            sb.exec(test::kChat, QStringLiteral("INSERT INTO chatz (datez, userz, messagez) VALUES (?, ?, ?)"), {when, user, text});
        };
        say(QStringLiteral("2026-03-13 08:00:00"), QStringLiteral("labtech"), m + QStringLiteral("JOINlabtech joined the chatroom..."));
        // The MESS marker draws no bubble; it only sets the board marker to true.
        say(QStringLiteral("2026-03-13 08:01:00"), QStringLiteral("admin"), m + QStringLiteral("MESS"));
        say(QStringLiteral("2026-03-14 08:02:00"), QStringLiteral("cashier"), QStringLiteral("Good morning"));
        // OnFullReload means join rows are drawn on a full read only, which is why the later poll
        // adds only one bubble.
        ChatModel model(ChatEvents::OnFullReload);
        const ChatPoll full = model.PutMessages(true, QStringLiteral("labtech"), QStringLiteral("Laboratory Results Editor  "),
                                                QStringLiteral("v1.0"));
        QVERIFY(full.ok);
        const auto& b = model.bubbles();
        // Two day rows appear because the messages fall on 13 and 14 March.
        QCOMPARE(int(b.size()), 5);  // header, day, join, day, message
        QCOMPARE(b[0].text, QStringLiteral("Vantoro Chat v1.0"));
        // The trailing blanks of the program name are dropped before the full stop.
        QCOMPARE(b[2].text, QStringLiteral("You are using Laboratory Results Editor."));
        QCOMPARE(b[2].nameLine, QStringLiteral("You joined the chatroom..."));
        QCOMPARE(b[4].nameLine, QStringLiteral("cashier - 08:02:00 AM"));
        QCOMPARE(LastBoardMarker(), std::optional<bool>(true));
        say(QStringLiteral("2026-03-14 09:00:00"), QStringLiteral("cashier"), m + QStringLiteral("JOINcashier joined the chatroom..."));
        // The MISS marker is later than MESS, so the last marker now reads false.
        say(QStringLiteral("2026-03-14 09:01:00"), QStringLiteral("admin"), m + QStringLiteral("MISS"));
        say(QStringLiteral("2026-03-14 09:02:00"), QStringLiteral("cashier"), QStringLiteral("@labtech CBC please"));
        const ChatPoll poll = model.PutMessages(false, QStringLiteral("labtech"), QString(), QStringLiteral("v1.0"));
        // Only the cashier's plain message is added; the join row is not drawn on a poll and the
        // MISS row draws nothing.
        QCOMPARE(poll.added, 1);
        // The message names @labtech, the current user, and the poll reports its sender.
        QCOMPARE(poll.addressedBy, QStringLiteral("cashier"));
        QCOMPARE(LastBoardMarker(), std::optional<bool>(false));
    }
};

// QTEST_GUILESS_MAIN runs the slots with a core application only, with no widgets.
QTEST_GUILESS_MAIN(ResultsSearchTest)
#include "test_results_search.moc"
