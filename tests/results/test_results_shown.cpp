// Two workstations on one result database: what the editor showed is what its changes change.
// Workstation A shows a record (the search, the values loaded into the grid, a line of the
// sequence lists, a row of the client list); workstation B changes the files; A's change then
// writes into the record A showed or nothing, and says why. A's own changes in a row go on.
#include "results_fixture.h"

#include "results/core/lists.h"
#include "results/core/narrative.h"
#include "results/core/resultgrid.h"
#include "results/core/resultsave.h"
#include "results/core/search.h"

#include <QtTest>
#include <map>

using namespace tarn;
using namespace tarn::results;

namespace {

constexpr int kYear = 2026;

// Files 1 (DELA CRUZ) and 2 (REYES); file 1 has its FBS as sequence 1 (a stored value) and its
// CBC as sequence 2, file 2 a CBC as sequence 5.
struct TwoWorkstations : test::ResultsSandbox {
    TwoWorkstations()
    {
        addClient(test::kLabRes, 1, QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), QStringLiteral("MALE"));
        addClient(test::kLabRes, 2, QStringLiteral("REYES"), QStringLiteral("MARIA"), QStringLiteral("FEMALE"));
        addExam(test::kLabRes, 1, 1, kYear, QStringLiteral("FBS"));
        addExam(test::kLabRes, 1, 2, kYear, QStringLiteral("CBC"));
        addExam(test::kLabRes, 2, 5, kYear, QStringLiteral("CBC"));
        exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                           "VALUES (1, 1, 1, '1GLUCOSE ', '5.5', 2026)"));
    }
    QString lab() const { return path(test::kLabRes); }

    // A's view of a sequence, its stored values loaded into the grid as the editor loads them.
    RecordView show(qint64 seq) const
    {
        RecordView r = FindRecord(lab(), kYear, seq, test::LabSearchContext()).value().value();
        if (!PutWithRecs(lab(), TemplateDbPath(true), 21, r.CurrentFileNo, r.SeqNo, kYear, ModeDynamic, {}, &r.Shown.details))
            qFatal("not loaded");
        return r;
    }

    // Every row of the examinations and their stored values, to tell that nothing changed.
    QStringList files() const
    {
        QStringList out;
        for (const char* sql : {"SELECT rowid, * FROM xRecords ORDER BY rowid", "SELECT rowid, * FROM xDetails ORDER BY rowid",
                                "SELECT rowid, * FROM xControls ORDER BY rowid"})
            for (const db::Row& r : rows(test::kLabRes, QString::fromLatin1(sql))) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i)
                    cells << r.at(i).toString();
                out << cells.join(QLatin1Char('|'));
            }
        return out;
    }

    // What B does: the sequences swapped as in the clinic (2 to 20, then 1 to 2), a save of
    // its own into sequence 2, the examination removed, the client's name corrected; and what
    // changes columns of the record or its client one change or another relies on: the age
    // re-copied by a sale after a birthday, the sex or birth date corrected, sequence 2's
    // remarks, medical technologist or date of result encoding written, an information save
    // of the client's other examination (sequence 1) with a new age.
    void writeAsB(const QString& what) const
    {
        const std::map<QString, QString> columns = {
            {QStringLiteral("age re-copied"), QStringLiteral("UPDATE xControls SET age = '36' WHERE fileno = 1")},
            {QStringLiteral("sex corrected"), QStringLiteral("UPDATE xControls SET sex = 'FEMALE' WHERE fileno = 1")},
            {QStringLiteral("birth date corrected"),
             QStringLiteral("UPDATE xControls SET birthdate = '1991-05-20' WHERE fileno = 1")},
            {QStringLiteral("remarks written"),
             QStringLiteral("UPDATE xRecords SET result = 'SEE ATTACHED' WHERE seqno = 2")},
            {QStringLiteral("medical technologist written"),
             QStringLiteral("UPDATE xRecords SET doctor = 'B MEDTECH' WHERE seqno = 2")},
            {QStringLiteral("encoding date written"),
             QStringLiteral("UPDATE xRecords SET dates = '2026-03-12' WHERE seqno = 2")},
        };
        if (const auto sql = columns.find(what); sql != columns.end()) {
            exec(test::kLabRes, sql->second);
            return;
        }
        if (what == QLatin1String("other examination's information saved")) {
            NarrativeFields f;
            f.dateText = QStringLiteral("03/14/2026");
            f.age = QStringLiteral("36");
            f.ageShown = QStringLiteral("35");
            QVERIFY(SaveNarrative(lab(), KindLab, true, 1, 1, kYear, f, show(1).Shown));
            return;
        }
        if (what == QLatin1String("renumbered")) {
            QCOMPARE(int(RenumberSequence(lab(), kYear, 2, QStringLiteral("20")).status), int(SeqRenumberOutcome::Renumbered));
            QCOMPARE(int(RenumberSequence(lab(), kYear, 1, QStringLiteral("2")).status), int(SeqRenumberOutcome::Renumbered));
        } else if (what == QLatin1String("saved")) {
            SaveRequest b;
            b.fileNo = 1;
            b.seqNo = 2;
            b.year = kYear;
            b.medtechName = QStringLiteral("B MEDTECH");
            b.rows = {{3, QStringLiteral("HEMATOCRIT"), QStringLiteral("0.42"), 0, {}}};
            QVERIFY(SaveStructured(lab(), b));
        } else if (what == QLatin1String("removed")) {
            exec(test::kLabRes, QStringLiteral("DELETE FROM xRecords WHERE seqno = 2"));
        } else if (what == QLatin1String("compacted, rows moved")) {
            db::Connection c = db::Connection::open(lab());
            db::RowIdsMoved(c);
        } else if (what == QLatin1String("client renamed")) {
            const ListedClient c{QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), QStringLiteral("CRUZ"),
                                 QStringLiteral("H000001"), 1};
            QVERIFY(EditClientField(lab(), c, 1, QStringLiteral("DELOS SANTOS")));
        }
    }
};

SaveRequest hemoglobin(const RecordView& shown)
{
    SaveRequest a;
    a.fileNo = shown.CurrentFileNo;
    a.seqNo = shown.SeqNo;
    a.year = kYear;
    a.medtechName = QStringLiteral("A MEDTECH");
    a.rows = {{2, QStringLiteral("HEMOGLOBIN"), QStringLiteral("140"), 0, {}}};
    a.shown = shown.Shown;
    return a;
}

// A's change of the record it shows; its failure text, empty when it was written. The
// information save leaves the age as shown unless the change is "narrative with a new age".
QString changeAsA(const QString& change, const QString& lab, const RecordView& shown)
{
    auto text = [](const auto& r) { return r ? QString() : r.error(); };
    if (change == QLatin1String("save"))
        return text(SaveStructured(lab, hemoglobin(shown)));
    if (change == QLatin1String("clear"))
        return text(DeleteStructured(lab, shown.CurrentFileNo, shown.SeqNo, kYear, shown.Shown));
    if (change == QLatin1String("encoding date"))
        return text(SetEncodingDate(lab, shown.CurrentFileNo, shown.SeqNo, kYear, QDate(2026, 3, 15), shown.Shown));
    NarrativeFields f;
    f.dateText = QStringLiteral("03/14/2026");
    f.doctor = QStringLiteral("A MEDTECH");
    f.result = QStringLiteral("NORMAL");
    f.ageShown = shown.ResultInfo[6];
    f.age = change == QLatin1String("narrative with a new age") ? QStringLiteral("40") : f.ageShown;
    return text(SaveNarrative(lab, KindLab, true, shown.CurrentFileNo, shown.SeqNo, kYear, f, shown.Shown));
}

}  // namespace

class ResultsShownTest : public QObject {
    Q_OBJECT

private slots:
    // Every change of the record on A's screen, after every kind of change at B: nothing is
    // written (not into the record that took the shown number, not over B's values), and A is
    // told what happened to the record it showed.
    void changeOfAStaleRecord_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("why");
        const QString changed = QStringLiteral("was changed at another workstation");
        const QString gone = QStringLiteral("is no longer there");
        for (const char* change : {"save", "clear", "encoding date", "narrative"}) {
            QTest::addRow("%s after a renumber", change) << change << "renumbered" << changed;
            QTest::addRow("%s after a removal", change) << change << "removed" << gone;
            QTest::addRow("%s after a compaction that moved rows", change)
                << change << "compacted, rows moved"
                << QStringLiteral("cannot be changed from what is shown here: its file was compacted");
        }
        for (const char* change : {"save", "clear", "narrative"})
            QTest::addRow("%s after B's save", change) << change << "saved" << changed;
        // Each change after another workstation wrote a column it relies on: the values it
        // replaces or the columns it writes.
        QTest::addRow("save after the sex was corrected") << "save" << "sex corrected" << changed;
        QTest::addRow("save after the medical technologist was written")
            << "save" << "medical technologist written" << changed;
        QTest::addRow("clear after remarks were written") << "clear" << "remarks written" << changed;
        QTest::addRow("encoding date after it was written") << "encoding date" << "encoding date written" << changed;
        for (const char* writer : {"remarks written", "medical technologist written", "encoding date written"})
            QTest::addRow("narrative after %s", writer) << "narrative" << writer << changed;
        QTest::addRow("narrative with a new age after the age was re-copied")
            << "narrative with a new age" << "age re-copied" << changed;
    }
    void changeOfAStaleRecord()
    {
        QFETCH(QString, change);
        QFETCH(QString, writer);
        QFETCH(QString, why);
        TwoWorkstations sb;
        const RecordView a = sb.show(2);
        sb.writeAsB(writer);
        const QStringList before = sb.files();
        const QString refused = changeAsA(change, sb.lab(), a);
        QVERIFY2(refused.startsWith(QStringLiteral("Sorry, the result of Sequence No. 2 (CBC) of DELA CRUZ, JUAN (CRUZ) ") + why),
                 qPrintable(refused));
        QCOMPARE(sb.files(), before);
        // The screen then shows the record as it is now: renumbered, by its new number.
        const auto now = FindShownRecord(sb.lab(), a.Shown, kYear, test::LabSearchContext());
        QVERIFY(now);
        const bool gone = writer == QLatin1String("removed") || writer.startsWith(QLatin1String("compacted"));
        QCOMPARE(now.value().record.has_value(), !gone);
        QCOMPARE(db::AsShown::StillNamed(now.value().state), !gone);
        if (!gone) {
            QCOMPARE(now.value().record->SeqNo, writer == QLatin1String("renumbered") ? 20 : 2);
            QCOMPARE(now.value().record->Shown.record.rowid(), a.Shown.record.rowid());
        }
    }

    // Another workstation changed a column of the record or its client that A's change neither
    // writes nor relies on: the change is written, and what the other workstation wrote stays
    // (an information save that leaves the age as shown does not put back the age it showed).
    void changeAfterAChangeItDoesNotRelyOn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("writer");
        for (const char* change : {"save", "clear", "encoding date", "narrative"})
            for (const char* writer : {"age re-copied", "client renamed", "birth date corrected",
                                       "other examination's information saved"})
                QTest::addRow("%s after %s", change, writer) << change << writer;
        for (const char* change : {"clear", "encoding date", "narrative"})
            QTest::addRow("%s after the sex was corrected", change) << change << "sex corrected";
        for (const char* change : {"save", "encoding date"})
            QTest::addRow("%s after remarks were written", change) << change << "remarks written";
        QTest::newRow("encoding date after B's save") << "encoding date" << "saved";
        for (const char* change : {"clear", "encoding date"})
            QTest::addRow("%s after the medical technologist was written", change)
                << change << "medical technologist written";
        for (const char* change : {"save", "clear"})
            QTest::addRow("%s after the encoding date was written", change) << change << "encoding date written";
    }
    void changeAfterAChangeItDoesNotRelyOn()
    {
        QFETCH(QString, change);
        QFETCH(QString, writer);
        TwoWorkstations sb;
        const RecordView a = sb.show(2);
        sb.writeAsB(writer);
        const QString refused = changeAsA(change, sb.lab(), a);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        const std::map<QString, std::pair<QString, QString>> written = {
            {QStringLiteral("save"), {QStringLiteral("SELECT valuez FROM xDetails WHERE seqno = 2"), QStringLiteral("140")}},
            {QStringLiteral("clear"), {QStringLiteral("SELECT typeof(result) FROM xRecords WHERE seqno = 2"), QStringLiteral("text")}},
            {QStringLiteral("encoding date"), {QStringLiteral("SELECT dates FROM xRecords WHERE seqno = 2"), QStringLiteral("2026-03-15")}},
            {QStringLiteral("narrative"), {QStringLiteral("SELECT result FROM xRecords WHERE seqno = 2"), QStringLiteral("NORMAL")}},
        };
        QCOMPARE(sb.value(test::kLabRes, written.at(change).first).toString(), written.at(change).second);
        const QString age = sb.value(test::kLabRes, QStringLiteral("SELECT age FROM xControls WHERE fileno = 1")).toString();
        QCOMPARE(age, writer == QLatin1String("age re-copied") || writer.startsWith(QLatin1String("other examination"))
                          ? QStringLiteral("36")
                          : QStringLiteral("35"));
    }

    // The information save writes the client's age only when the user changed what the age box
    // showed of it. The box holds three characters, so a baby's age in months or days shows cut
    // ("10 M" as "10 ", "10" once the box had the focus): left so, it stays as stored, never
    // read back as years; a sale that re-copies the age meanwhile refuses nothing and stays.
    void narrativeWritesTheAgeTypedOnly_data()
    {
        QTest::addColumn<QString>("storedAge");  // as A's panel showed it
        QTest::addColumn<QString>("typed");      // the box at the save
        QTest::addColumn<QString>("recopied");   // B's sale re-copied this age since, if any
        QTest::addColumn<QString>("stored");
        QTest::newRow("as shown") << "35" << "35" << "" << "35";
        QTest::newRow("as shown, typed with a leading zero") << "35" << "035" << "" << "35";
        QTest::newRow("changed") << "35" << "40" << "" << "40";
        QTest::newRow("emptied") << "35" << "" << "" << "35";
        QTest::newRow("5 months") << "5 M" << "5 M" << "" << "5 M";
        QTest::newRow("10 months, as the box shows it") << "10 M" << "10 " << "" << "10 M";
        QTest::newRow("10 months, after the box had the focus") << "10 M" << "10" << "" << "10 M";
        QTest::newRow("11 months") << "11 M" << "11" << "" << "11 M";
        QTest::newRow("12 days") << "12 D" << "12" << "" << "12 D";
        QTest::newRow("29 days") << "29 D" << "29" << "" << "29 D";
        QTest::newRow("10 months, changed by the user") << "10 M" << "9" << "" << "9";
        QTest::newRow("10 months, 11 months re-copied by a sale") << "10 M" << "10" << "11 M" << "11 M";
        QTest::newRow("11 months re-copied unchanged by a sale") << "11 M" << "11" << "11 M" << "11 M";
    }
    void narrativeWritesTheAgeTypedOnly()
    {
        QFETCH(QString, storedAge);
        QFETCH(QString, typed);
        QFETCH(QString, recopied);
        QFETCH(QString, stored);
        TwoWorkstations sb;
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET age = ? WHERE fileno = 1"), {storedAge});
        const RecordView a = sb.show(2);
        QCOMPARE(a.ResultInfo[6], storedAge);
        if (!recopied.isEmpty())
            sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET age = ? WHERE fileno = 1"), {recopied});
        NarrativeFields f;
        f.dateText = QStringLiteral("03/14/2026");
        f.result = QStringLiteral("SEE ATTACHED");
        f.age = typed;
        f.ageShown = a.ResultInfo[6];
        const Result<> saved = SaveNarrative(sb.lab(), KindLab, true, 1, 2, kYear, f, a.Shown);
        QVERIFY2(saved, qPrintable(saved.error()));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT age FROM xControls WHERE fileno = 1")).toString(), stored);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT result FROM xRecords WHERE seqno = 2")).toString(),
                 QStringLiteral("SEE ATTACHED"));
    }

    // A stores sequence 2's values again (the detail print stores the grid before it prints, or
    // a save) while B shows the same record. Rows whose values A did not change keep their rows,
    // so B's save goes on when A changed nothing; a value A changed, added or removed refuses it.
    void valuesStoredAgainKeepTheirRows_data()
    {
        QTest::addColumn<bool>("print");
        QTest::addColumn<QString>("change");
        for (const bool print : {true, false})
            for (const char* change : {"nothing", "a value changed", "a value added", "a value removed"})
                QTest::addRow("%s, %s", print ? "print" : "save", change) << print << QString::fromLatin1(change);
    }
    void valuesStoredAgainKeepTheirRows()
    {
        QFETCH(bool, print);
        QFETCH(QString, change);
        TwoWorkstations sb;
        std::vector<TemplateRow> cbc = {{2, QStringLiteral("HEMOGLOBIN"), QStringLiteral("140"), 0, {}},
                                        {4, QStringLiteral("HEMATOCRIT"), QStringLiteral("0.42"), 0, {}},
                                        {6, QStringLiteral("WBC"), QStringLiteral("7.5"), 0, {}}};
        SaveRequest first = hemoglobin(sb.show(2));
        first.rows = cbc;
        QVERIFY(SaveStructured(sb.lab(), first));
        // A value of another record stored after them: a row stored again gets another row id.
        sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xDetails (fileno, seqno, nums, fieldz, valuez, years) "
                                              "VALUES (2, 5, 2, '1HEMOGLOBIN ', '120', 2026)"));
        auto rowsOf2 = [&sb] {
            std::map<QString, qint64> out;  // valuez -> row id
            for (const db::Row& r : sb.rows(test::kLabRes, QStringLiteral("SELECT rowid, valuez FROM xDetails WHERE seqno = 2")))
                out[r.text("valuez")] = r.integer("rowid");
            return out;
        };
        const auto before = rowsOf2();
        const RecordView a = sb.show(2);
        const RecordView b = sb.show(2);
        const QStringList files = sb.files();

        if (change == QLatin1String("a value changed"))
            cbc[1].valuez = QStringLiteral("0.45");
        else if (change == QLatin1String("a value added"))
            cbc.insert(cbc.begin() + 1, {3, QStringLiteral("RBC"), QStringLiteral("4.8"), 0, {}});
        else if (change == QLatin1String("a value removed"))
            cbc.pop_back();
        SaveRequest again = hemoglobin(a);
        again.rows = cbc;
        again.signRecord = !print;
        const auto stored = SaveStructured(sb.lab(), again);
        QVERIFY2(stored, qPrintable(stored.error()));
        if (change == QLatin1String("nothing"))
            QCOMPARE(sb.files(), files);
        const auto after = rowsOf2();
        for (const auto& [value, rowid] : before)
            if (after.count(value))
                QCOMPARE(after.at(value), rowid);
        if (change == QLatin1String("a value changed"))
            QCOMPARE(after.at(QStringLiteral("0.45")), before.at(QStringLiteral("0.42")));  // written in its row
        QCOMPARE(int(after.size()), int(cbc.size()));
        // The stored values read in the grid's order.
        QStringList order;
        for (const db::Row& r : sb.rows(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE seqno = 2 "
                                                                      "ORDER BY nums, rowid")))
            order << r.text("valuez");
        QStringList grid;
        for (const TemplateRow& r : cbc)
            grid << r.valuez;
        QCOMPARE(order, grid);

        SaveRequest bs = hemoglobin(b);
        bs.rows = cbc;
        bs.rows[0].valuez = QStringLiteral("150");
        const auto bSaved = SaveStructured(sb.lab(), bs);
        if (change == QLatin1String("nothing")) {
            QVERIFY2(bSaved, qPrintable(bSaved.error()));
        } else {
            QVERIFY(!bSaved);
            QVERIFY2(bSaved.error().contains(QStringLiteral("was changed at another workstation")), qPrintable(bSaved.error()));
        }
    }

    // The record as shown and untouched elsewhere: each change is written, and A's changes one
    // after another (save, save again, the date, clear, save) go on without a refusal.
    void ownChangesInARow()
    {
        TwoWorkstations sb;
        RecordView a = sb.show(2);
        const auto first = SaveStructured(sb.lab(), hemoglobin(a));
        QVERIFY2(first, qPrintable(first.error()));
        a.Shown = first->shown;
        SaveRequest again = hemoglobin(a);
        again.rows[0].valuez = QStringLiteral("150");
        const auto second = SaveStructured(sb.lab(), again);
        QVERIFY2(second, qPrintable(second.error()));
        a.Shown = second->shown;
        const auto dated = SetEncodingDate(sb.lab(), 1, 2, kYear, QDate(2026, 3, 15), a.Shown);
        QVERIFY2(dated, qPrintable(dated.error()));
        const auto cleared = DeleteStructured(sb.lab(), 1, 2, kYear, dated.value());
        QVERIFY2(cleared, qPrintable(cleared.error()));
        a.Shown = cleared.value();
        QVERIFY(SaveStructured(sb.lab(), hemoglobin(a)));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE seqno = 2")).toString(),
                 QStringLiteral("140"));
        // The FBS of sequence 1 never changed.
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT valuez FROM xDetails WHERE seqno = 1")).toString(),
                 QStringLiteral("5.5"));
    }

    // Both edit sequence 5; B saves HEMATOCRIT, then A saves HEMOGLOBIN: A is refused and B's
    // value stays, where it used to be erased silently.
    void twoEditorsOfOneRecord()
    {
        TwoWorkstations sb;
        const RecordView a = sb.show(5);
        RecordView b = sb.show(5);
        SaveRequest bs = hemoglobin(b);
        bs.rows = {{3, QStringLiteral("HEMATOCRIT"), QStringLiteral("0.42"), 0, {}}};
        QVERIFY(SaveStructured(sb.lab(), bs));
        const auto refused = SaveStructured(sb.lab(), hemoglobin(a));
        QVERIFY(!refused);
        QVERIFY(refused.error().contains(QStringLiteral("changed at another workstation")));
        QCOMPARE(a.Shown.check(sb.lab(), SaveRelies(hemoglobin(a))), db::AsShown::State::Changed);
        const auto kept = sb.rows(test::kLabRes, QStringLiteral("SELECT nums, valuez FROM xDetails WHERE seqno = 5"));
        QCOMPARE(int(kept.size()), 1);
        QCOMPARE(kept[0].text("valuez"), QStringLiteral("0.42"));
    }

    // The renumbering acts on the line the lists showed: B swapped the numbers since A opened
    // the lists, so A's line "2 CBC" is read again before the question and refused; a line
    // that changes between the question and the write is refused inside the write.
    void renumberOfAStaleLine()
    {
        TwoWorkstations sb;
        const auto lines = ReadSeqLines(sb.lab(), kYear, 1).value();
        const SeqLine cbc = lines[0];
        QCOMPARE(cbc.seqNo, qint64(2));
        const auto held = ReadSeqLineNow(sb.lab(), kYear, cbc);
        QCOMPARE(held->state, db::AsShown::State::Same);
        sb.writeAsB(QStringLiteral("renumbered"));
        const QStringList before = sb.files();
        const auto now = ReadSeqLineNow(sb.lab(), kYear, cbc);
        QCOMPARE(now->state, db::AsShown::State::Changed);
        QVERIFY(now->refusal(cbc).startsWith(QStringLiteral("Sorry, Sequence No. 2 (CBC")));
        const SeqRenumberOutcome o = RenumberSequence(sb.lab(), kYear, 2, QStringLiteral("30"), held->shown);
        QCOMPARE(int(o.status), int(SeqRenumberOutcome::Stale));
        QVERIFY(o.message.contains(QStringLiteral("was changed at another workstation")));
        QCOMPARE(sb.files(), before);  // the FBS, now 2, kept its number
        // The line as it is now is renumbered.
        const SeqLine moved = ReadSeqLines(sb.lab(), kYear, 1).value()[0];
        QCOMPARE(moved.seqNo, qint64(20));
        const auto fresh = ReadSeqLineNow(sb.lab(), kYear, moved);
        QCOMPARE(int(RenumberSequence(sb.lab(), kYear, 20, QStringLiteral("30"), fresh->shown).status),
                 int(SeqRenumberOutcome::Renumbered));
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT medlabdesc FROM xRecords WHERE seqno = 30")).toString(),
                 QStringLiteral("CBC"));
    }

    // B removes the examination of the lists' line (file 2's CBC, sequence 5, the highest row)
    // and adds another, which SQLite gives its row id: as it was (same sequence, examination and
    // date) or another. The line read again is gone, not changed nor the same, and the
    // renumbering of the examination held from it is refused as gone; nothing moves.
    void lineOfAnExaminationReplaced_data()
    {
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<QString>("exam");
        QTest::newRow("added again as it was") << qint64(5) << "CBC";
        QTest::newRow("another examination") << qint64(6) << "URINALYSIS";
    }
    void lineOfAnExaminationReplaced()
    {
        QFETCH(qint64, seq);
        QFETCH(QString, exam);
        TwoWorkstations sb;
        const SeqLine line = ReadSeqLines(sb.lab(), kYear, 2).value().at(0);
        QCOMPARE(line.seqNo, qint64(5));
        const auto held = ReadSeqLineNow(sb.lab(), kYear, line);
        QCOMPARE(held->state, db::AsShown::State::Same);
        sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xRecords WHERE seqno = 5"));
        sb.addExam(test::kLabRes, 2, seq, kYear, exam);
        QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT rowid FROM xRecords WHERE seqno = ?"), {seq}).toLongLong(),
                 line.rowid);
        const QStringList before = sb.files();
        const auto now = ReadSeqLineNow(sb.lab(), kYear, line);
        QCOMPARE(now->state, db::AsShown::State::Gone);
        QVERIFY2(
            now->refusal(line).startsWith(QStringLiteral("Sorry, Sequence No. 5 (CBC (3/10/26 - 9:15 AM)) is no longer there")),
            qPrintable(now->refusal(line)));
        const SeqRenumberOutcome o = RenumberSequence(sb.lab(), kYear, 5, QStringLiteral("30"), held->shown);
        QCOMPARE(int(o.status), int(SeqRenumberOutcome::Stale));
        QCOMPARE(o.stale, db::AsShown::State::Gone);
        QVERIFY2(o.message.contains(QStringLiteral("is no longer there")), qPrintable(o.message));
        QCOMPARE(sb.files(), before);
        // Lines read afterwards hold the new examination as theirs.
        const SeqLine fresh = ReadSeqLines(sb.lab(), kYear, 2).value().at(0);
        QCOMPARE(ReadSeqLineNow(sb.lab(), kYear, fresh)->state, db::AsShown::State::Same);
    }

    // The client list's row: B removed DELA CRUZ and another client took file number 1, or B
    // corrected the first name; A's correction of the row it showed is refused where it relies
    // on what B changed (the client's account; a name's edit also on the three names) and the
    // row keeps what B wrote. A gender's edit after the name's correction is written.
    void fieldEditOfAStaleClient_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("why");
        const QString changed = QStringLiteral("was changed at another workstation");
        for (const auto& [edit, field] : {std::pair{"gender", 6}, std::pair{"last name", 1}}) {
            QTest::addRow("%s after the file number was reused", edit) << "reused" << field << changed;
            QTest::addRow("%s after the removal", edit) << "removed" << field << "is no longer there";
        }
        QTest::newRow("last name after the first name's correction") << "renamed" << 1 << changed;
        QTest::newRow("gender after the first name's correction") << "renamed" << 6 << QString();
    }
    void fieldEditOfAStaleClient()
    {
        QFETCH(QString, writer);
        QFETCH(int, field);
        QFETCH(QString, why);
        TwoWorkstations sb;
        const ListedClient listed{QStringLiteral("DELA CRUZ"), QStringLiteral("JUAN"), QStringLiteral("CRUZ"),
                                  QStringLiteral("H000001"), 1};
        QCOMPARE(ListedClientNow(sb.lab(), listed, field), db::AsShown::State::Same);
        sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xControls WHERE fileno = 1"));
        if (writer == QLatin1String("reused"))
            sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) "
                                                  "VALUES (1, 'H000099', 'YANKEE', 'YURI', 'CRUZ')"));
        else if (writer == QLatin1String("renamed"))
            sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) "
                                                  "VALUES (1, 'H000001', 'DELA CRUZ', 'JUANITO', 'CRUZ')"));
        const QStringList before = sb.files();
        const QString answer = field == 6 ? QStringLiteral("female") : QStringLiteral("delos santos");
        const Result<> o = EditClientField(sb.lab(), listed, field, answer);
        if (why.isEmpty()) {
            QVERIFY2(o, qPrintable(o.error()));
            QCOMPARE(ListedClientNow(sb.lab(), listed, field), db::AsShown::State::Same);
            QCOMPARE(sb.value(test::kLabRes, QStringLiteral("SELECT firstname || ' ' || sex FROM xControls WHERE fileno = 1")).toString(),
                     QStringLiteral("JUANITO FEMALE"));
            return;
        }
        QVERIFY(!o);
        QCOMPARE(o.error(), QStringLiteral("Sorry, the record of DELA CRUZ, JUAN (CRUZ) ") + why +
                                (writer == QLatin1String("removed")
                                     ? QStringLiteral(": it was removed at another workstation while it was shown here.\n"
                                                      "Nothing was changed.")
                                     : QStringLiteral(" while it was shown here.\nNothing was changed: it is shown again as "
                                                      "it is now.")));
        QCOMPARE(sb.files(), before);
        QVERIFY(ListedClientNow(sb.lab(), listed, field) != db::AsShown::State::Same);
    }
};

QTEST_GUILESS_MAIN(ResultsShownTest)
#include "test_results_shown.moc"
