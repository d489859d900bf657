// The finding lists of the result editor without windows: the sequence lines of a year, the
// renumbering of a sequence and its refusals, the client list's copy and positions, and the
// client field edit, which corrects the department's own row only.
#include "results_fixture.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "framework/searchkey.h"
#include "platform/dbstatement.h"
#include "results/core/lists.h"
#include "results/core/search.h"

#include <QtTest>
#include <QThread>
#include <atomic>
#include <functional>
#include <thread>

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

    // The type-ahead finds a name whatever the case of its letters and the spelling of its
    // accents, typed or stored. By name: NUNEZ, NÚÑEZ, PEÑA (stored with a combining tilde),
    // SMITH, ibáñez (stored in small letters), ÉCIJA; by file number as numbered here.
    void typeAheadFolds_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");  // -1: none
        QTest::newRow("small accented letters") << 0 << 0 << QStringLiteral("n\u00FA") << 1;
        QTest::newRow("capital accented letters") << 0 << 0 << QStringLiteral("N\u00DA") << 1;
        QTest::newRow("combining accent typed") << 0 << 0 << QStringLiteral("NU\u0301") << 1;
        QTest::newRow("plain letters") << 0 << 0 << QStringLiteral("nu") << 0;
        QTest::newRow("surname and first letter") << 0 << 0 << QStringLiteral("n\u00FA\u00F1ez, j") << 1;
        QTest::newRow("composed typed, combining stored") << 0 << 0 << QStringLiteral("pe\u00F1a") << 2;
        QTest::newRow("capitals typed, small stored") << 0 << 0 << QStringLiteral("IB\u00C1\u00D1") << 4;
        QTest::newRow("ascii capitals, small stored") << 0 << 0 << QStringLiteral("IB") << 4;
        QTest::newRow("accented first letter") << 0 << 0 << QStringLiteral("\u00E9") << 5;
        QTest::newRow("whole shown name") << 0 << 0 << QStringLiteral("\u00C9CIJA, ANA (CRUZ)") << 5;
        QTest::newRow("nobody") << 0 << 0 << QStringLiteral("N\u00DAX") << -1;
        QTest::newRow("enye first") << 0 << 0 << QStringLiteral("\u00F1") << -1;
        QTest::newRow("by file number") << 2 << 0 << QStringLiteral("\u00E9cija") << 1;
        QTest::newRow("by account") << 1 << 0 << QStringLiteral("n\u00FA") << 0;
        QTest::newRow("account, small letter") << 1 << 1 << QStringLiteral("h000004") << 3;
        QTest::newRow("account by name") << 0 << 1 << QStringLiteral("h000004") << 2;
    }
    void typeAheadFolds()
    {
        QFETCH(int, order);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, row);
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        sb.addClient(test::kLabRes, 1, QStringLiteral("N\u00DA\u00D1EZ"), QStringLiteral("JOS\u00C9"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("\u00C9CIJA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 3, QStringLiteral("NUNEZ"), QStringLiteral("MARK"), QStringLiteral("MALE"));
        sb.addClient(test::kLabRes, 4, QStringLiteral("PEN\u0303A"), QStringLiteral("LUZ"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 5, QStringLiteral("ib\u00E1\u00F1ez"), QStringLiteral("rosa"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 6, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        QVERIFY(LoadNamesHere(lab).ok());
        QCOMPARE(FindNameRow(order, column, typed).value(), row < 0 ? std::nullopt : std::optional<int>(row));
    }

    // The copy follows the server: made whole the first time and for another department's
    // database, then brought up to date with the clients written since, each where it now
    // belongs; the rows no one wrote stay as the copy holds them (a mark on them shows it).
    void copyFollowsTheServer()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes), xray = sb.path(test::kXrayRes);
        for (const QString& rel : {test::kLabRes, test::kXrayRes}) {
            sb.addClient(rel, 1, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
            sb.addClient(rel, 2, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        }
        auto pos3 = db::Connection::open(files::Path(files::Db::Pos3));
        auto mark = [&] { pos3.exec(QStringLiteral("UPDATE xName SET middlename = coalesce(rtrim(middlename, '*'), '') || '*'")); };
        // The rows as the copy shows them, in name order; a row no one wrote keeps its mark.
        auto names = [&] {
            return pos3.value(QStringLiteral("SELECT group_concat(lastname || ' ' || middlename, ', ') FROM (SELECT lastname, "
                                             "coalesce(middlename, '') AS middlename FROM xName ORDER BY rowid)"))
                .toString();
        };
        struct Step {
            const char* what;
            std::function<void()> change;
            bool changed;
            const char* names;
        };
        const std::vector<Step> steps = {
            {"first opening", [] {}, true, "GARCIA CRUZ, SMITH CRUZ"},
            {"nothing changed", [] {}, false, "GARCIA CRUZ*, SMITH CRUZ*"},
            {"a name changed",
             [&] { sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET lastname = 'ABAD' WHERE fileno = 1")); }, true,
             "ABAD CRUZ, GARCIA CRUZ*"},
            {"an account changed",
             [&] { sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET accno = 'H000009' WHERE fileno = 2")); }, true,
             "ABAD CRUZ*, GARCIA CRUZ"},
            {"a client added",
             [&] { sb.addClient(test::kLabRes, 3, QStringLiteral("BAUTISTA"), QStringLiteral("JOY"), QStringLiteral("FEMALE")); },
             true, "ABAD CRUZ*, BAUTISTA CRUZ, GARCIA CRUZ*"},
            {"a client removed", [&] { sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xControls WHERE fileno = 1")); }, true,
             "BAUTISTA CRUZ*, GARCIA CRUZ*"},
            {"a file number changed",
             [&] { sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET fileno = 7 WHERE fileno = 3")); }, true,
             "BAUTISTA CRUZ, GARCIA CRUZ*"},
            {"a middle name emptied",
             [&] { sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET middlename = NULL WHERE fileno = 2")); }, true,
             "BAUTISTA CRUZ*, GARCIA "},
        };
        for (const Step& step : steps) {
            step.change();
            const Result<bool> loaded = LoadNamesHere(lab);
            QVERIFY2(loaded.ok(), step.what);
            QVERIFY2(loaded.value() == step.changed, step.what);
            QCOMPARE(names(), QString::fromUtf8(step.names));
            mark();
        }
        // Another department's database with the same clients is another copy.
        QCOMPARE(LoadNamesHere(xray).value(), true);
        QCOMPARE(names(), QStringLiteral("GARCIA CRUZ, SMITH CRUZ"));
        QCOMPARE(LoadNamesHere(lab).value(), true);
        QCOMPARE(names(), QStringLiteral("BAUTISTA CRUZ, GARCIA "));
    }

    // What the copy is brought up to date by: the log of the server's clients, a change of a
    // column the list shows (a row written with the values it held is none), and nothing
    // else; made whole when the log cannot tell (pruned past the copy, another log after a
    // restore, the rows renumbered by a compact, too many changes) or the file keeps none (then
    // its change stamp, or without that its rows, tell).
    void copyFollowsTheLog()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        sb.addClient(test::kLabRes, 1, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        sb.addClient(test::kLabRes, 2, QStringLiteral("GARCIA"), QStringLiteral("ANA"), QStringLiteral("FEMALE"));
        auto pos3 = db::Connection::open(files::Path(files::Db::Pos3));
        auto exec = [&](const char* sql) { return [&sb, sql] { sb.exec(test::kLabRes, QString::fromUtf8(sql)); }; };
        // Unchanged; brought up to date, GARCIA (file 2) not written or written; made whole.
        enum How { Unchanged, CaughtUp, CaughtUpGarcia, Whole };
        struct Step {
            const char* what;
            std::function<void()> change;
            How how;
        };
        const std::vector<Step> steps = {
            {"first opening", [] {}, Whole},
            {"nothing changed", [] {}, Unchanged},
            {"a row written as it was", exec("UPDATE xControls SET lastname = lastname WHERE fileno = 1"), Unchanged},
            {"a name changed", exec("UPDATE xControls SET firstname = 'ANNA MAE' WHERE fileno = 1"), CaughtUp},
            {"a column the list does not show", exec("UPDATE xControls SET age = '40' WHERE fileno = 2"), Unchanged},
            {"an examination recorded",
             exec("INSERT INTO xRecords (fileno, seqno, years, medlabdesc) VALUES (1, 9, 2026, 'CBC')"), Unchanged},
            {"the log pruned past the copy",
             [&] {
                 sb.exec(test::kLabRes, QStringLiteral("DELETE FROM xcontrolslog"));
                 sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET firstname = 'ANN' WHERE fileno = 1"));
             },
             Whole},
            {"another log of the same length (a restore)",
             [&] {
                 sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET firstname = 'ANNE' WHERE fileno = 1"));
                 sb.exec(test::kLabRes, QStringLiteral("UPDATE xcontrolslog SET tag = tag + 1"));
             },
             Whole},
            {"the rows renumbered",
             [&] {
                 for (const QString& sql : search::LogsRenumbered({QStringLiteral("xControls"), QStringLiteral("xcontrolslog")}))
                     sb.exec(test::kLabRes, sql);
             },
             Whole},
            {"many changes",
             [&] {
                 auto c = sb.open(test::kLabRes);
                 c.exec(QStringLiteral("BEGIN"));
                 for (int i = 0; i < 2100; ++i)
                     c.exec(QStringLiteral("UPDATE xControls SET middlename = ? WHERE fileno = 2"), {QString::number(i)});
                 c.exec(QStringLiteral("COMMIT"));
             },
             Whole},
            {"a client without a file number", exec("INSERT INTO xControls (lastname) VALUES ('NOFILE')"), Whole},
            {"a few changes after many", exec("UPDATE xControls SET middlename = 'CRUZ' WHERE fileno = 2"), CaughtUpGarcia},
            {"a file made before the log, its stamp moved",
             [&] {
                 for (const char* event : {"insert", "update", "delete"})
                     sb.exec(test::kLabRes, QStringLiteral("DROP TRIGGER \"xControls_log_%1\"").arg(QLatin1String(event)));
                 sb.exec(test::kLabRes, QStringLiteral("DROP TABLE xcontrolslog"));
                 sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET age = '41' WHERE fileno = 2"));
             },
             Whole},
            {"no log, nothing changed", [] {}, Unchanged},
            {"no log, the stamp drawn anew by another writer",
             exec("UPDATE changestamp SET stamp = stamp + 1 WHERE tablename = 'xControls'"), Whole},
            {"no log nor stamp",
             [&] {
                 for (const char* event : {"insert", "update", "delete"})
                     sb.exec(test::kLabRes, QStringLiteral("DROP TRIGGER \"xControls_stamp_%1\"").arg(QLatin1String(event)));
                 sb.exec(test::kLabRes, QStringLiteral("DROP TABLE changestamp"));
             },
             Whole},
            {"no log nor stamp, nothing changed", [] {}, Unchanged},
            {"no log nor stamp, a row written as it was", exec("UPDATE xControls SET lastname = lastname WHERE fileno = 1"),
             Unchanged},
            {"no log nor stamp, a name changed", exec("UPDATE xControls SET lastname = 'SMYTH' WHERE fileno = 1"), Whole},
        };
        for (const Step& step : steps) {
            pos3.exec(QStringLiteral("UPDATE xName SET firstname = firstname || '*'"));
            step.change();
            const Result<bool> loaded = LoadNamesHere(lab);
            QVERIFY2(loaded.ok(), step.what);
            QVERIFY2(loaded.value() == (step.how != Unchanged), step.what);
            const bool marked = pos3.value(QStringLiteral("SELECT firstname LIKE '%*' FROM xName WHERE fileno = 2")).toBool();
            QVERIFY2(marked == (step.how == Unchanged || step.how == CaughtUp), step.what);
        }
    }

    // The list read page by page as it scrolls shows the rows the whole record source gave,
    // in its order, in each of the four orders; the type-ahead goes to the first of them that
    // starts with the text; and no more pages are kept than the bound, however far it moved.
    // The same holds after the copy was brought up to date with many kinds of change, with the
    // orders by account and by file number shown before the changes or only after them, and
    // after it ran out of room between two rows and was made whole.
    void pagedListKeepsTheRowsAndOrder()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        const QStringList last = {QStringLiteral("SANTOS"),
                                  QStringLiteral("santos"),
                                  QStringLiteral("N\u00DA\u00D1EZ"),
                                  QStringLiteral("NUNEZ"),
                                  QStringLiteral("O`HARA"),
                                  QStringLiteral("DELA CRUZ"),
                                  QStringLiteral("DELA"),
                                  QStringLiteral("\u00C9CIJA"),
                                  QStringLiteral("PEN\u0303A"),
                                  QString()};
        const QStringList first = {QStringLiteral("ANA"), QStringLiteral("JOS\u00C9"), QStringLiteral("ana")};
        {
            auto c = sb.open(test::kLabRes);
            c.exec(QStringLiteral("BEGIN"));
            db::Statement st(c, QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) "
                                               "VALUES (?, ?, ?, ?, 'CRUZ')"));
            for (int i = 0; i < 1500; ++i) {
                // Equal names, equal (or no) file numbers and accounts in both cases of letters.
                const int fileNo = (i * 7919) % 1400;
                QVariant acc = i % 11 == 0 ? QVariant() : QVariant(QStringLiteral("%1%2").arg(i % 3 ? 'H' : 'h').arg((i * 31) % 1499, 6, 10, QLatin1Char('0')));
                st.bind(0, i < 1400 ? QVariant(fileNo) : QVariant()).bind(1, acc);
                const QString l = last[(i * 5) % last.size()];
                st.bind(2, l.isEmpty() ? QVariant() : QVariant(l)).bind(3, first[i % first.size()]);
                st.run();
            }
            c.exec(QStringLiteral("COMMIT"));
        }
        const QString name = QStringLiteral("coalesce(lastname,'') || ', ' || coalesce(firstname,'') || ' (' || "
                                            "coalesce(middlename,'') || ')'");
        const QStringList orderBy = {name + QStringLiteral(", rowid"), QStringLiteral("accno, rowid"),
                                     QStringLiteral("fileno, ") + name + QStringLiteral(", rowid"),
                                     QStringLiteral("lastname, firstname, middlename, rowid")};
        const QStringList typed = {QString(),
                                   QStringLiteral("S"),
                                   QStringLiteral("SA"),
                                   QStringLiteral("santos, j"),
                                   QStringLiteral("n\u00FA"),
                                   QStringLiteral("N"),
                                   QStringLiteral("O`"),
                                   QStringLiteral("PE\u00D1A"),
                                   QStringLiteral(","),
                                   QStringLiteral("H"),
                                   QStringLiteral("h0001"),
                                   QStringLiteral("H00149"),
                                   QStringLiteral("Z"),
                                   QStringLiteral("ZU"),
                                   QStringLiteral("ab"),
                                   QStringLiteral("DELA C"),
                                   QStringLiteral("dela, ")};
        NameListModel model;
        auto checkOrder = [&](int order) {
            QVERIFY(model.load(order).ok());
            const std::vector<db::Row> want = sb.open(test::kLabRes).rows(
                QStringLiteral("SELECT %1 AS name, accno, fileno FROM xControls ORDER BY %2").arg(name, orderBy[order]));
            QCOMPARE(model.rowCount(), int(want.size()));
            // From the bottom up, then a jump back to the top, as a user scrolls.
            for (int r = model.rowCount() - 1; r >= 0; --r) {
                QCOMPARE(model.index(r, 0).data().toString(), want[size_t(r)].text(QStringLiteral("name")));
                QCOMPARE(model.index(r, 1).data().toString(), want[size_t(r)].text(QStringLiteral("accno")));
                QCOMPARE(model.index(r, 2).data().toString(), want[size_t(r)].text(QStringLiteral("fileno")));
                QVERIFY(model.pagesHeld() <= NameListModel::kPagesKept);
            }
            QCOMPARE(model.index(0, 0).data().toString(), want[0].text(QStringLiteral("name")));
            for (int column = 0; column < 2; ++column)
                for (const QString& t : typed) {
                    std::optional<int> expected;
                    for (int r = 0; r < model.rowCount() && !expected; ++r)
                        if (search::NameFits(model.index(r, column).data().toString(), t, search::Fit::StartsWith))
                            expected = r;
                    QVERIFY2(FindNameRow(order, column, t).value() == expected,
                             qPrintable(QStringLiteral("order %1 column %2 typed \"%3\"").arg(order).arg(column).arg(t)));
                }
            for (const qint64 fileNo : {qint64(0), qint64(700), qint64(1399), qint64(5003), qint64(99999)}) {
                std::optional<int> expected;
                for (int r = 0; r < model.rowCount() && !expected; ++r)
                    if (!model.index(r, 2).data().isNull() && model.index(r, 2).data().toLongLong() == fileNo)
                        expected = r;
                QVERIFY2(FindNameRowByFile(order, fileNo).value() == expected, qPrintable(QString::number(fileNo)));
            }
        };
        auto checkAll = [&](const std::vector<int>& orders) {
            for (int order : orders) {
                checkOrder(order);
                if (QTest::currentTestFailed())
                    return;
            }
        };
        // A copy brought up to date keeps keys between the whole copy's (which are whole gaps).
        auto caughtUp = [&] {
            return db::Connection::open(files::Path(files::Db::Pos3), true)
                       .value(QStringLiteral("SELECT count(*) FROM xName WHERE rowid % 4294967296 <> 0"))
                       .toInt() > 0;
        };
        auto change = [&](int round) {
            auto c = sb.open(test::kLabRes);
            c.exec(QStringLiteral("BEGIN"));
            const QString r = QString::number(round);
            // Clients added: equal to others, before the first and after the last name, a last name
            // that begins another.
            for (int i = 0; i < 8; ++i)
                c.exec(QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) VALUES (?, ?, ?, "
                                      "?, 'CRUZ')"),
                       {5000 + round * 100 + i, QStringLiteral("%1%2").arg(i % 2 ? 'h' : 'H').arg(7000 + round * 100 + i),
                        i < 3   ? QStringLiteral("SANTOS")
                        : i < 5 ? QStringLiteral("AAB")
                        : i < 7 ? QStringLiteral("ZUBIRI")
                                : QStringLiteral("dela"),
                        i % 2 ? QStringLiteral("ANA") : QStringLiteral("ana")});
            c.exec(QStringLiteral("DELETE FROM xControls WHERE fileno % 47 = ?"), {round});
            c.exec(QStringLiteral("UPDATE xControls SET lastname = CASE fileno % 3 WHEN 0 THEN 'IB\u00C1\u00D1EZ' WHEN 1 THEN "
                                  "'abad' ELSE NULL END || ? WHERE fileno % 53 = ?"),
                   {r, round});
            c.exec(QStringLiteral("UPDATE xControls SET accno = CASE WHEN fileno % 2 THEN NULL ELSE 'h' || fileno END WHERE "
                                  "fileno % 59 = ?"),
                   {round});
            c.exec(QStringLiteral("UPDATE xControls SET fileno = fileno + 6000 WHERE fileno % 61 = ? AND fileno < 1400"),
                   {round});
            c.exec(QStringLiteral("UPDATE xControls SET middlename = NULL WHERE fileno % 67 = ?"), {round});
            c.exec(QStringLiteral("UPDATE xControls SET firstname = firstname WHERE fileno % 71 = ?"), {round});
            c.exec(QStringLiteral("COMMIT"));
        };

        QVERIFY(LoadNamesHere(lab).ok());
        checkAll({0, 1, 2, 3});
        if (QTest::currentTestFailed())
            return;
        // Every order shown before the changes.
        change(1);
        QCOMPARE(LoadNamesHere(lab).value(), true);
        QVERIFY(caughtUp());
        checkAll({3, 2, 1, 0});
        if (QTest::currentTestFailed())
            return;
        // A copy made whole, changed before any list by account or by file number was shown.
        db::Connection::open(files::Path(files::Db::Pos3)).exec(QStringLiteral("DELETE FROM xNameCopy"));
        QCOMPARE(LoadNamesHere(lab).value(), true);
        QVERIFY(!caughtUp());
        change(2);
        QCOMPARE(LoadNamesHere(lab).value(), true);
        QVERIFY(caughtUp());
        checkAll({0, 1, 2, 3});
        if (QTest::currentTestFailed())
            return;
        // Forty clients of one name put after the same row: the room there runs out.
        for (int i = 0; i < 40; ++i)
            sb.exec(test::kLabRes, QStringLiteral("INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) "
                                                  "VALUES (?, ?, 'SANTOS', 'ANA', 'CRUZ')"),
                    {8000 + i, QStringLiteral("X%1").arg(i)});
        QCOMPARE(LoadNamesHere(lab).value(), true);
        QVERIFY(!caughtUp());
        checkAll({0, 1, 2, 3});
    }

    // Bringing the copy up to date holds the server's file only for the moment its changes are
    // read: while the copy waits to be written (another connection writes the local file), a
    // front desk's write to the result file goes through, and the copy is written once the
    // local file is free. Every order is keyed with the copy, so a list in another order is
    // read, and nothing written, while that writer holds it.
    void copyLeavesTheServerFree()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        for (int i = 1; i <= 30; ++i)
            sb.addClient(test::kLabRes, i, QStringLiteral("NAME%1").arg((i * 7) % 30), QStringLiteral("ANA"),
                         QStringLiteral("FEMALE"));
        QVERIFY(LoadNamesHere(lab).value());
        auto local = db::Connection::open(files::Path(files::Db::Pos3));
        local.exec(QStringLiteral("BEGIN IMMEDIATE"));
        NameListModel model;
        for (int order = 0; order < 3; ++order) {
            QVERIFY(model.load(order).ok());
            QCOMPARE(model.rowCount(), 30);
        }
        QCOMPARE(model.index(0, 2).data().toInt(), 1);
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET lastname = 'ABAD' WHERE fileno = 9"));
        std::optional<Result<bool>> caughtUp;
        std::atomic<bool> finished{false};
        std::thread copy([&] {
            caughtUp = LoadNamesHere(lab);
            finished = true;
        });
        QThread::msleep(300);
        bool written = false;
        QString refused;
        try {
            auto desk = db::Connection::open(lab, false, 1000);
            desk.exec(QStringLiteral("INSERT INTO xRecords (fileno, seqno, years, medlabdesc) VALUES (9, 5, 2026, 'CBC')"));
            written = true;
        } catch (const db::DbError& e) {
            refused = e.message;  // the server's file held by the copy: said below
        }
        const bool waiting = !finished;
        local.exec(QStringLiteral("ROLLBACK"));
        copy.join();
        QVERIFY(waiting);  // for the local file, not given up
        QVERIFY2(written, qPrintable(refused));
        QVERIFY(caughtUp && caughtUp->ok() && caughtUp->value());
        QCOMPARE(FindNameRowByFile(0, 9).value(), std::optional<int>(0));
    }

    // A copy made whole reads the server's clients a part at a time: a front desk's write that
    // comes while it reads goes through before the copy has read them all (it waits for one
    // part, not for every client), and the copy then catches up on it.
    void wholeCopyLetsWritesThrough()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        const int clients = 100000;
        {
            auto c = sb.open(test::kLabRes);
            c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                  "INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) SELECT i, 'H' || i, "
                                  "'NAME' || ((i * 7919) % ?), 'ANA', 'CRUZ' FROM n"),
                   {clients, clients});
        }
        std::optional<Result<bool>> made;
        std::atomic<bool> finished{false};
        std::thread copy([&] {
            made = LoadNamesHere(lab);
            finished = true;
        });
        auto pos3 = db::Connection::open(files::Path(files::Db::Pos3), true);
        auto staged = [&] { return pos3.value(QStringLiteral("SELECT count(*) FROM xNameStage")).toInt(); };
        while (!finished && staged() == 0)
            QThread::msleep(1);
        // The first client, read with the first part, renamed to come first.
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET lastname = 'ABAD' WHERE fileno = 1"));
        const int stagedWhenWritten = finished ? clients : staged();
        copy.join();
        QVERIFY2(stagedWhenWritten < clients, qPrintable(QString::number(stagedWhenWritten)));
        QVERIFY(made && made->ok() && made->value());
        QCOMPARE(FindNameRowByFile(kOpeningOrder, 1).value(), std::optional<int>(0));
        QCOMPARE(LoadNamesHere(lab).value(), false);
    }

    // The copy made ready in advance is the one the list's opening finds: current, keyed in
    // every order, its outcome LoadNamesHere's. Ended before it is done, it leaves a copy the
    // next opening makes right.
    void namesInAdvance()
    {
        test::ResultsSandbox sb;
        const QString lab = sb.path(test::kLabRes);
        {
            auto c = sb.open(test::kLabRes);
            c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                  "INSERT INTO xControls (fileno, accno, lastname, firstname, middlename) SELECT i, 'H' || i, "
                                  "'NAME' || ((i * 7919) % 40000), 'ANA', 'CRUZ' FROM n"));
        }
        auto pos3 = [] { return db::Connection::open(files::Path(files::Db::Pos3), true); };
        {
            NamesInAdvance advance(lab);
            advance.wait();
        }
        QCOMPARE(pos3().value(QStringLiteral("SELECT count(DISTINCT ord) FROM xNameSeg")).toInt(), kNameOrders);
        QCOMPARE(LoadNamesHere(lab).value(), false);
        sb.exec(test::kLabRes, QStringLiteral("UPDATE xControls SET lastname = 'ABAD' WHERE fileno = 7"));
        {
            NamesInAdvance advance(lab);
            QCOMPARE(advance.outcome().value(), true);
            QVERIFY(advance.done());
        }
        QCOMPARE(LoadNamesHere(lab).value(), false);
        QCOMPARE(FindNameRowByFile(0, 7).value(), std::optional<int>(0));
        // Ended at once, while a whole copy is being made (another database's copy stood).
        sb.addClient(test::kXrayRes, 1, QStringLiteral("SMITH"), QStringLiteral("ANNA"), QStringLiteral("FEMALE"));
        QVERIFY(LoadNamesHere(sb.path(test::kXrayRes)).value());
        { NamesInAdvance advance(lab); }
        QVERIFY(LoadNamesHere(lab).ok());
        NameListModel model;
        QVERIFY(model.load(2).ok());
        QCOMPARE(model.rowCount(), 40000);
        QCOMPARE(model.index(39999, 2).data().toInt(), 40000);
        QCOMPARE(FindNameRow(0, 0, QStringLiteral("name9999")).value(), std::optional<int>(39999));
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
