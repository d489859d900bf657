// The procedure libraries without their screens: a procedure's rates reach the cashier's
// price, the save refusals of every editor, the package maker's save, the in-use test of a
// procedure and the print export; a package or rates saved over what another workstation
// changed while they were shown.
#include "central/core/centralglobals.h"
#include "central/core/packagemaker.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/roomrates.h"
#include "libraryfixture.h"

#include <QFile>
#include <cmath>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;
using namespace tarn::central::library;
using namespace libtest;

// shared_ is reinitialised before each test function through init and torn down once through
// cleanupTestCase. Only saveRefusals takes its fixture from it; the other tests build their own
// Fixture.
class TestLibraryData : public QObject {
    Q_OBJECT
    SharedServer shared_;

private slots:
    // Qt calls init before every test function and every data row, so each row begins from a clean
    // shared server.
    void init() { shared_.init(); }
    void cleanupTestCase() { shared_.reset(); }

    // Three room types are added beside the fixture's own. 99 and 150 must stay out of the rate
    // list, while 98 and 200 must appear in it.
    void newProcedureSellsAtItsRoomRates()
    {
        Fixture f;
        f.sb.exec(test::kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05', 'WARD'), ('99', 'NEVER'), ('150', 'SUITE')");
        ProcedureEditor lab(1);
        // The description is trimmed, its blanks collapsed and upper-cased, and the type is
        // upper-cased. "yes" sets phic, and new items start active.
        auto saved = saveNew(lab, {"  complete blood  count ", "hematology", "yes"});
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        const QString code = saved.value();
        const db::Row row = rowOf(f.sb, "xLabCode", code);
        QCOMPARE(row.text("description"), QString("COMPLETE BLOOD COUNT"));
        QCOMPARE(row.text("typedesc"), QString("HEMATOLOGY"));
        QVERIFY(row.flag("phic") && row.flag("active"));

        // PutRateDatas lists the rooms the item can take rates for, in the order 05, 98, 200.
        auto lines = lab.PutRateDatas(code);
        QVERIFY(lines.ok());
        QStringList rooms;
        for (const RateLine& l : lines.value())
            rooms << l.roomCode;
        QCOMPARE(rooms, (QStringList{"05", "98", "200"}));  // 99 and 150 take no rates
        std::vector<RateLine> edited = lines.value();
        edited[0].rate = 0;        // ward: none
        edited[1].rate = 410.005;  // OPD
        edited[2].rate = 350.5;    // cash
        // SaveRates takes the item row, its shown mark and the rates as read, so it can refuse
        // when either changed since they were read.
        QVERIFY(lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), edited).ok());
        QCOMPARE(GetRoomRates(code, 1, "200").value(), 350.5);
        // Rates are rounded to cents: 410.005 is stored and sold at 410.01.
        QCOMPARE(GetRoomRates(code, 1, "98").value(), 410.01);
        QCOMPARE(GetRoomRates(code, 1, "05").value(), 0.0);
        // The ward's rate of 0 stores no row, so only two rows exist for three lines. A missing
        // row still prices at 0.0.
        QCOMPARE(f.sb.value(test::kTarnFile, "SELECT count(*) FROM xLabRate WHERE code = ?", {code}).toInt(), 2);

        // A price change replaces the old one.
        edited[2].rate = 375;
        // A second save with new rate lists replaces the stored rates; no duplicates are added.
        QVERIFY(lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), edited).ok());
        QCOMPARE(GetRoomRates(code, 1, "200").value(), 375.0);

        // A failing write keeps the old rates whole: the item never sells at 0.
        failOn(f.sb, test::kTarnFile, "xLabRate", "INSERT", "NEW.roomcode = '98'");
        edited[2].rate = 999;
        QVERIFY(!lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), edited).ok());
        // The failed save keeps both old rates, so its deletes and inserts commit together or not
        // at all.
        QCOMPARE(GetRoomRates(code, 1, "200").value(), 375.0);
        QCOMPARE(GetRoomRates(code, 1, "98").value(), 410.01);
    }

    // Rates given to the engine past the cap, below 0 or not a number are refused whole.
    void saveRatesRefusesPastTheCap()
    {
        // All lines are set to 100 first, so a partial write of a refused save would show in the
        // stored rates.
        Fixture f;
        ProcedureEditor lab(1);
        auto saved = saveNew(lab, {"zinc", "hematology", "no"});
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        const QString code = saved.value();
        const db::Row row = rowOf(f.sb, "xLabCode", code);
        std::vector<RateLine> lines = lab.PutRateDatas(code).value();
        QVERIFY(lines.size() >= 2);
        for (RateLine& l : lines)
            l.rate = 100;
        QVERIFY(lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), lines).ok());
        // Each bad value sits on the last line, while the first line carries a valid change to
        // 150.
        for (const double bad : {1e15, 100000000.0, -0.01, std::nan("")}) {
            std::vector<RateLine> edited = lines;
            edited.back().rate = bad;
            edited.front().rate = 150;
            const Result<void> r = lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), edited);
            // The whole save is refused, including the valid first line.
            QVERIFY2(!r.ok(), qPrintable(QString::number(bad)));
            // The error starts with the bad line's room description followed by " rate: ".
            QVERIFY2(r.error().startsWith(lines.back().roomDesc + " rate: "), qPrintable(r.error()));
            // Every stored rate is still 100.0, one per line, joined by commas: the 150 on the
            // first line was not written.
            QCOMPARE(f.sb.value(test::kTarnFile, "SELECT group_concat(rates) FROM xLabRate WHERE code = ?", {code}).toString(),
                     QStringList(QList<QString>(lines.size(), "100.0")).join(','));
        }
        std::vector<RateLine> top = lines;
        top.back().rate = 99999999.99;
        // 99999999.99 is accepted, so the cap lies between it and 100000000.
        QVERIFY(lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), top).ok());
    }

    // Workstation A's rate panel shows CBC's rates; workstation B saves other rates, takes
    // one away or adds one. A's save changes nothing, says why, and the panel knows to close
    // on the list as it is now.
    void ratesSavedOverRatesChangedElsewhere_data()
    {
        // Each row is one statement run as workstation B on the lab rates after A has read them.
        QTest::addColumn<QString>("change");
        QTest::newRow("other rates saved") << "UPDATE xLabRate SET rates = 120 WHERE roomcode = '200'";
        QTest::newRow("a rate taken away") << "DELETE FROM xLabRate WHERE roomcode = '98'";
        // The added row goes to room 05, which A's save would leave without a row because its rate
        // is 0.
        QTest::newRow("a rate added")
            << "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) SELECT code, '05', 'WARD', 90 FROM xLabCode";
    }
    void ratesSavedOverRatesChangedElsewhere()
    {
        QFETCH(QString, change);
        Fixture f;
        f.sb.exec(test::kTarnFile, "INSERT INTO xRoomType (code, description) VALUES ('05', 'WARD')");
        ProcedureEditor lab(1);
        const QString code = saveNew(lab, {"cbc", "hematology", "no"}).value();
        const db::Row row = rowOf(f.sb, "xLabCode", code);
        std::vector<RateLine> lines = lab.PutRateDatas(code).value();
        // Room 05 is set to 0 and so stores no row; the others store 100.
        for (RateLine& l : lines)
            l.rate = l.roomCode == "05" ? 0 : 100;
        QVERIFY(lab.SaveRates(row, shownOf(lab, row), ratesOf(lab, code), lines).ok());

        // A opens the panel.
        db::AsShown stored;
        // stored receives the rates exactly as this read found them; it is the baseline that
        // SaveRates compares against.
        std::vector<RateLine> atA = lab.PutRateDatas(code, &stored).value();
        // The item's own mark is taken before B acts, so only the rates table differs at save
        // time.
        const db::AsShown item = shownOf(lab, row);
        // Workstation B.
        f.sb.exec(test::kTarnFile, change);
        // A snapshot of xLabRate after B's change, to prove A's save writes nothing.
        const QStringList before = test::TableText(f.sb.path(test::kTarnFile), "xLabRate");

        for (RateLine& l : atA)
            l.rate = 150;
        // The refusal must come from the rates table alone: the item row is unchanged.
        const Result<void> r = lab.SaveRates(row, item, stored, atA);
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains("the rates table of CBC was changed at another workstation"), qPrintable(r.error()));
        QCOMPARE(test::TableText(f.sb.path(test::kTarnFile), "xLabRate"), before);
        // RatesStale confirms the change from the same mark and baseline, so the panel can close
        // on the current list.
        QVERIFY(lab.RatesStale(row, item.mark(), stored));
    }

    // Workstation A's package maker shows EXECUTIVE CHECK-UP with its one component; meanwhile
    // workstation B saves the package with other lines, renames it, or removes it and makes
    // another package that takes its code and row. A's save changes nothing, says why, and
    // the window knows to close on the list as it is now.
    void packageSavedOverAPackageChangedElsewhere_data()
    {
        // The first letter of each statement picks the file to run it on; the first two characters
        // are cut off before it runs.
        QTest::addColumn<QStringList>("changes");  // B's statements: T tarnfile, P the packages file
        QTest::addColumn<QString>("refusal");
        const QString changed = "EXECUTIVE CHECK-UP was changed at another workstation";
        QTest::newRow("saved with other lines")
            << QStringList{"P UPDATE packages SET rates = 80",
                           "P INSERT INTO packages (packcode, code, description, typedesc, rates) "
                           "VALUES ('000007', 'L000001', 'FBS', 'CHEMISTRY', 20)"}
            << changed;
        // Changing one line's price is enough to count as changed.
        QTest::newRow("a line's price changed") << QStringList{"P UPDATE packages SET rates = 80"} << changed;
        // Renaming the package row in the library counts as changed even when its lines are
        // untouched.
        QTest::newRow("renamed") << QStringList{"T UPDATE xOtherCode SET description = 'WELLNESS' WHERE code = '000007'"}
                                 << changed;
        QTest::newRow("removed") << QStringList{"T DELETE FROM xOtherCode WHERE code = '000007'",
                                                "P DELETE FROM packages WHERE packcode = '000007'"}
                                 << "EXECUTIVE CHECK-UP is no longer there";
        // Even with the same code back in place, the new row is another package, and A's package
        // counts as gone.
        QTest::newRow("replaced") << QStringList{"T DELETE FROM xOtherCode WHERE code = '000007'",
                                                 "P DELETE FROM packages WHERE packcode = '000007'",
                                                 "T INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) "
                                                 "VALUES ('000007', 'WELLNESS', 'PACKAGE', 0, 1, '')"}
                                  << "EXECUTIVE CHECK-UP is no longer there";
    }
    void packageSavedOverAPackageChangedElsewhere()
    {
        QFETCH(QStringList, changes);
        QFETCH(QString, refusal);
        Fixture f;
        auto& sb = f.sb;
        addExecutiveCheckUp(sb);
        // The maker is given the package code, its name and the snapshot of the package as shown.
        // Open loads its lines into the temporary database.
        PackageMaker maker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
        QVERIFY(maker.Open().ok());
        QCOMPARE(maker.Lines().value().size(), size_t(1));
        // A's unsaved edit, which must not reach the files once B has changed the package.
        QVERIFY(maker.SetPrice(maker.Lines().value().front().id, 150).ok());

        // Workstation B.
        for (const QString& c : changes)
            sb.exec(c.startsWith('T') ? test::kTarnFile : test::kTarnPack, c.mid(2));
        // The package files are captured after B's change, to show the refused save leaves them as
        // B left them.
        const QStringList before = packageFiles(sb);

        const Result<void> r = maker.Save();
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(refusal), qPrintable(r.error()));
        QCOMPARE(packageFiles(sb), before);
        // After the refusal the maker reports Stale, so the window knows to close.
        QVERIFY(maker.Stale());
    }

    // After such a refusal A's list becomes the package as B left it with A's own changes
    // over it: the lines A added or priced anew kept (and named for the screen to mark), the
    // ones A removed gone, B's lines otherwise as B stored them; A's next save stores that.
    void packageKeptOverAChangedOne_data()
    {
        // Each column gives a row's words, split on blanks. A's edits are applied to the open
        // maker, then B's statements run on the packages file.
        QTest::addColumn<QStringList>("atA");   // "add CODE", "price CODE AMOUNT", "remove CODE"
        QTest::addColumn<QStringList>("atB");   // statements on the packages file
        QTest::addColumn<QStringList>("lines");  // the list afterwards: "CODE PRICE", by code
        QTest::addColumn<QStringList>("kept");   // the lines kept: "CODE PRICE (stored now)", by code
        // The added line carries 50.00, the one rate stored for 000003. It has no stored
        // counterpart, so its storedNow is empty and shown as "()".
        QTest::newRow("A adds, B adds another")
            << QStringList{"add L000003"}
            << QStringList{"INSERT INTO packages (packcode, code, description, typedesc, rates) "
                           "VALUES ('000007', 'L000004', 'ZINC', 'CHEMISTRY', 30)"}
            << QStringList{"L000001 100.00", "L000002 120.00", "L000003 50.00", "L000004 30.00"}
            << QStringList{"L000003 50.00 ()"};
        // The two edits touch different lines, so both survive. A's priced line is marked with B's
        // stored price, 100.00.
        QTest::newRow("A prices one anew, B another")
            << QStringList{"price L000001 150"} << QStringList{"UPDATE packages SET rates = 130 WHERE code = 'L000002'"}
            << QStringList{"L000001 150.00", "L000002 130.00"} << QStringList{"L000001 150.00 (100.00)"};
        // On the same line, A's price of 150 wins, and the mark shows B's 110 as the stored value.
        QTest::newRow("both price the same line anew")
            << QStringList{"price L000001 150"} << QStringList{"UPDATE packages SET rates = 110 WHERE code = 'L000001'"}
            << QStringList{"L000001 150.00", "L000002 120.00"} << QStringList{"L000001 150.00 (110.00)"};
        // A's removal wins over B's new price, and nothing is marked.
        QTest::newRow("A removes the line B priced anew")
            << QStringList{"remove L000002"} << QStringList{"UPDATE packages SET rates = 130 WHERE code = 'L000002'"}
            << QStringList{"L000001 100.00"} << QStringList{};
        // With no edits by A, the list simply becomes B's version.
        QTest::newRow("A changes nothing, B saves other lines")
            << QStringList{}
            << QStringList{"DELETE FROM packages WHERE code = 'L000002'",
                           "INSERT INTO packages (packcode, code, description, typedesc, rates) "
                           "VALUES ('000007', 'L000004', 'ZINC', 'CHEMISTRY', 30)"}
            << QStringList{"L000001 100.00", "L000004 30.00"} << QStringList{};
        // Even after B empties the package, A's added line survives as the only line.
        QTest::newRow("A adds, B empties the package")
            << QStringList{"add L000003"} << QStringList{"DELETE FROM packages"} << QStringList{"L000003 50.00"}
            << QStringList{"L000003 50.00 ()"};
    }
    void packageKeptOverAChangedOne()
    {
        QFETCH(QStringList, atA);
        QFETCH(QStringList, atB);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, kept);
        Fixture f;
        auto& sb = f.sb;
        // Four library items; only 000003 gets a rate, which is the price used when A adds it.
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'FBS', 'CHEMISTRY', 0, 1, '4101'), ('000002', 'CBC', 'HEMATOLOGY', 0, 1, '4101'), "
                                 "('000003', 'URINALYSIS', 'CLINICAL MICROSCOPY', 0, 1, '4101'), "
                                 "('000004', 'ZINC', 'CHEMISTRY', 0, 1, '4101')");
        sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000003', '200', 'CASH', 50)");
        sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000007', 'EXECUTIVE CHECK-UP', 'PACKAGE', 0, 1, '5100')");
        // The stored package starts with FBS at 100 and CBC at 120.
        sb.exec(test::kTarnPack, "INSERT INTO packages (packcode, code, description, typedesc, active, fscode, rates) VALUES "
                                 "('000007', 'L000001', 'FBS', 'CHEMISTRY', 1, '4101', 100), "
                                 "('000007', 'L000002', 'CBC', 'HEMATOLOGY', 1, '4101', 120)");
        PackageMaker maker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
        QVERIFY(maker.Open().ok());
        // Finds a line's id by code in the current list, or returns 0 if the code is absent.
        const auto lineOf = [&maker](const QString& code) {
            const std::vector<PackLine> listed = maker.Lines().value();
            for (const PackLine& l : listed)
                if (l.code == code)
                    return l.id;
            return qint64(0);
        };
        for (const QString& change : atA) {
            const QStringList w = change.split(' ');
            // Add takes a search-row value: the code is used as the description too, in kind
            // CHEMISTRY, with the flag off.
            if (w[0] == "add")
                QVERIFY(maker.Add({w[1], w[1], "CHEMISTRY", false}).ok());
            else if (w[0] == "price")
                QVERIFY(maker.SetPrice(lineOf(w[1]), w[2].toDouble()).ok());
            else
                QVERIFY(maker.Remove(lineOf(w[1])).ok());
        }
        for (const QString& statement : atB)
            sb.exec(test::kTarnPack, statement);
        // B's write makes the maker Stale before any save is tried.
        QVERIFY(maker.Stale());
        QVERIFY(!maker.Save().ok());

        // KeepOverStored rebuilds the list from B's stored lines with A's edits laid over them,
        // and reports which lines it kept.
        const Result<PackageMaker::Kept> k = maker.KeepOverStored();
        QVERIFY2(k.ok(), qPrintable(k.error()));
        QVERIFY(!k->gone);
        QStringList shown, marked;
        const std::vector<PackLine> listed = maker.Lines().value();
        for (const PackLine& l : listed) {
            shown << l.code + " " + money::Format(l.price);
            // A kept line is matched to the listed line by id and shown with the price stored now,
            // or empty when B has no such line.
            for (const PackageMaker::Kept::Line& line : k->lines)
                if (line.id == l.id)
                    marked << l.code + " " + money::Format(l.price) + " (" +
                                  (line.storedNow ? money::Format(line.storedNow->price) : QString()) + ")";
        }
        // Both lists are sorted by their leading code before they are compared with the expected
        // rows.
        shown.sort();
        marked.sort();
        QCOMPARE(shown, lines);
        QCOMPARE(marked, kept);
        // After the merge the maker counts B's version as the shown one, so the next save is not
        // refused.
        QVERIFY(!maker.Stale());

        // The next save stores the list as it stands.
        QVERIFY(maker.Save().ok());
        // The stored components equal the merged list, line for line.
        QStringList stored;
        for (const db::Row& r : sb.rows(test::kTarnPack, "SELECT code, rates FROM packages WHERE packcode = '000007'"))
            stored << r.text("code") + " " + money::Format(r.real("rates"));
        stored.sort();
        QCOMPARE(stored, lines);
    }

    // A package removed at another workstation leaves nothing to keep the lines over, also once
    // another package took its row (and its code): the keeper's lines are never put over that
    // one, nor saved on it.
    void packageKeptOverARemovedOne_data()
    {
        // Empty means no new package; otherwise the text is the VALUES tuple of a package inserted
        // after the removal.
        QTest::addColumn<QString>("madeSince");  // B's package made after the removal, or none
        QTest::newRow("removed") << "";
        QTest::newRow("another package in its row") << "('000009', 'WELLNESS PACKAGE', 'PACKAGE', 0, 1, '')";
        QTest::newRow("another package in its row and code") << "('000007', 'FAMILY PACKAGE', 'PACKAGE', 0, 1, '')";
    }
    void packageKeptOverARemovedOne()
    {
        QFETCH(QString, madeSince);
        Fixture f;
        auto& sb = f.sb;
        addExecutiveCheckUp(sb);
        // The package row's rowid, compared later against whatever takes its place.
        const qint64 row = rowOf(sb, "xOtherCode", "000007").integer("rowid");
        PackageMaker maker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
        QVERIFY(maker.Open().ok());
        QVERIFY(maker.SetPrice(maker.Lines().value().front().id, 150).ok());
        // Workstation B.
        sb.exec(test::kTarnFile, "DELETE FROM xOtherCode");
        sb.exec(test::kTarnPack, "DELETE FROM packages");
        // The inserted package must land on the removed row's rowid to test the case this row
        // describes.
        if (!madeSince.isEmpty()) {
            sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) VALUES " + madeSince);
            QCOMPARE(sb.value(test::kTarnFile, "SELECT rowid FROM xOtherCode").toLongLong(), row);
        }
        const QStringList before = packageFiles(sb);
        // The maker sees the package as Gone, even when a new package holds the same row and code.
        QCOMPARE(int(maker.StaleState()), int(db::AsShown::State::Gone));

        const Result<PackageMaker::Kept> k = maker.KeepOverStored();
        QVERIFY(k.ok());
        // gone is set, so there is nothing to lay A's lines over.
        QVERIFY(k->gone);
        QCOMPARE(maker.packName(), QString("EXECUTIVE CHECK-UP"));
        // The name and A's line, priced at 150, stay as they were.
        QCOMPARE(maker.Lines().value().size(), size_t(1));  // the list is left as it is, to be offered
        QCOMPARE(maker.Lines().value().front().price, 150.0);
        const Result<void> saved = maker.Save();
        // The save still refuses, naming the vanished package, and writes nothing onto the package
        // in its place.
        QVERIFY(!saved.ok());
        QVERIFY2(saved.error().contains("EXECUTIVE CHECK-UP is no longer there"), qPrintable(saved.error()));
        QCOMPARE(packageFiles(sb), before);
    }

    // The editor keys go to makeEditor. Each existing entry is split on "|" into fields and saved
    // first, and the saved codes are kept for editRow.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("existing");  // fields of rows saved first
        QTest::addColumn<int>("editRow");           // -1 new, else the index of the row edited
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("message");       // empty: saved
        const QString dupNew = "Saving Failed! ";
        const QString dupEdit = "Updating Failed! ";
        // A procedure of only a blank counts as empty.
        QTest::newRow("blank procedure") << "lab" << QStringList{} << -1 << QStringList{" ", "CHEM", "NO"}
                                         << "Procedure field should not be empty. Re-check entries.";
        // The duplicate test ignores case. The message sets the stored name between blank lines
        // and names the stored row's type.
        QTest::newRow("duplicate procedure in any case") << "lab" << QStringList{"FBS|CHEM|NO"} << -1 << QStringList{"fbs", "CHEM", "NO"}
                                                         << dupNew + "\r\n\r\nFBS\r\n\r\n is already recorded as CHEM.";
        // Editing a row to its own name in another case is no duplicate of itself.
        QTest::newRow("edit keeps its own name") << "lab" << QStringList{"FBS|CHEM|NO"} << 0 << QStringList{"Fbs", "CHEM", "YES"} << "";
        // Editing the second row into the first row's name fails with the updating prefix.
        QTest::newRow("edit to another's name") << "lab" << QStringList{"FBS|CHEM|NO", "RBS|CHEM|NO"} << 1
                                                << QStringList{"fbs", "CHEM", "NO"} << dupEdit;
        QTest::newRow("radiology without type") << "rad" << QStringList{} << -1 << QStringList{"CHEST PA", "", "NO"}
                                                << "Type field should not be empty.";
        // Radiology types must be one of the fixed list; "XRAY" without the hyphen is not.
        QTest::newRow("radiology type not one of six") << "rad" << QStringList{} << -1 << QStringList{"CHEST PA", "XRAY", "NO"}
                                                       << "Invalid Radiology Type!";
        // Case is ignored for the type: "x-ray" is accepted and stored as "X-RAY", which the check
        // below confirms.
        QTest::newRow("radiology type in any case") << "rad" << QStringList{} << -1 << QStringList{"CHEST PA", "x-ray", "NO"} << "";
        // Departments refuse this bracketed word, which is shown upper-cased in the message.
        QTest::newRow("department reserved word") << "dep" << QStringList{} << -1 << QStringList{"<stock room>", ""}
                                                  << "<STOCK ROOM> is a reserved word. Enter another word.";
        // Suppliers accept the same word.
        QTest::newRow("supplier may bear it") << "sup" << QStringList{} << -1 << QStringList{"<stock room>", "", "", ""} << "";
        QTest::newRow("duplicate supplier") << "sup" << QStringList{"ACME|X||"} << -1 << QStringList{"acme", "", "", ""}
                                            << dupNew + "\r\n\r\nACME\r\n\r\n is already recorded as SUPPLIER.";
        QTest::newRow("office supply: generic name required after the duplicate test")
            << "office" << QStringList{} << -1 << QStringList{"BALLPEN", "", ""}
            << "Generic Name field should not be empty. Re-check entries.";
        // Physicians are compared by their whole name across the name fields, in any case.
        QTest::newRow("physician whole name in any case") << "doc" << QStringList{"CRUZ|ANA|B|DR.|||||||||||GENERAL - 01"} << -1
                                                          << QStringList{"cruz", "ana", "b", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"}
                                                          << dupNew;
        QTest::newRow("physician edit into another's whole name")
            << "doc" << QStringList{"CRUZ|ANA|B|DR.|||||||||||GENERAL - 01", "CRUZ|ANA|C|DR.|||||||||||GENERAL - 01"} << 1
            << QStringList{"CRUZ", "ANA", "B", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"} << dupEdit;
        // A type of only "01" cannot be split like "GENERAL - 01", so it counts as empty.
        QTest::newRow("physician type too short to split") << "doc" << QStringList{} << -1
                                                           << QStringList{"REYES", "JO", "", "DR.", "", "", "", "", "", "", "", "", "", "", "01"}
                                                           << "Type field should not be empty. Re-check entries.";
        // A company type with no such form fails the same way.
        QTest::newRow("company type too short to split") << "hmo" << QStringList{} << -1 << QStringList{"MEDICARD", "", "NO"}
                                                         << "Type field should not be empty. Re-check entries.";
        // A name with accented letters, typed again in lower case and with other blanks, is
        // the name already stored: every editor looks it up as it stores it.
        const QString ecole = QString::fromUtf8("\u00c9cole d'Ang\u00e8le Clinic");
        const QString typedAgain = QString::fromUtf8("\u00e9cole d'ang\u00e8le  clinic");
        const QString stored = QString::fromUtf8("\u00c9COLE D`ANG\u00c8LE CLINIC");
        QTest::newRow("accented company in lower case")
            << "hmo" << QStringList{ecole + "|COMPANY - 02|NO"} << -1 << QStringList{typedAgain, "COMPANY - 02", "NO"}
            << dupNew + "\r\n\r\n" + QString::fromUtf8("\u00e9cole d`ang\u00e8le clinic") + "\r\n\r\n is already recorded as " + stored + ".";
        QTest::newRow("company edit into an accented name in lower case")
            << "hmo" << QStringList{ecole + "|COMPANY - 02|NO", "MEDICARD|INSURANCE - 01|NO"} << 1
            << QStringList{typedAgain, "INSURANCE - 01", "NO"} << dupEdit;
        QTest::newRow("accented procedure in lower case") << "lab" << QStringList{ecole + "|CHEM|NO"} << -1
                                                          << QStringList{typedAgain, "CHEM", "NO"} << dupNew;
        QTest::newRow("accented other charge in lower case") << "oth" << QStringList{ecole + "|FEES|NO"} << -1
                                                             << QStringList{typedAgain, "FEES", "NO"} << dupNew;
        QTest::newRow("accented supplier in lower case") << "sup" << QStringList{ecole + "|X||"} << -1
                                                         << QStringList{typedAgain, "", "", ""} << dupNew;
        QTest::newRow("accented department in lower case") << "dep" << QStringList{ecole + "|X"} << -1 << QStringList{typedAgain, ""}
                                                           << dupNew;
        QTest::newRow("accented office supply in lower case") << "office" << QStringList{ecole + "|PEN|BOX"} << -1
                                                              << QStringList{typedAgain, "PEN", "BOX"} << dupNew;
        QTest::newRow("accented physician in lower case")
            << "doc" << QStringList{QString::fromUtf8("Ib\u00e1\u00f1ez|\u00c9lise||DR.|||||||||||GENERAL - 01")} << -1
            << QStringList{QString::fromUtf8("ib\u00e1\u00f1ez"), QString::fromUtf8("\u00e9lise"), "", "DR.", "", "", "", "", "", "",
                           "", "", "", "", "GENERAL - 01"}
            << dupNew;
    }
    // Each row takes a fresh fixture for the editor's table from the shared server, then saves the
    // existing rows before the row under test.
    void saveRefusals()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, existing);
        QFETCH(int, editRow);
        QFETCH(QStringList, fields);
        QFETCH(QString, message);
        auto e = makeEditor(editor);
        Fixture& f = shared_.fresh(e->table());
        QStringList codes;
        for (const QString& x : existing) {
            auto r = saveNew(*e, x.split('|'));
            QVERIFY2(r.ok(), qPrintable(r.error()));
            codes << r.value();
        }
        const QString table = e->table();
        // The table count and the code-counter table count are taken right before the attempt.
        const qint64 before = f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + table).toLongLong();
        const qint64 idsBefore = f.sb.value(test::kMainAcct, "SELECT count(*) FROM idcodes").toLongLong();
        auto r = editRow < 0 ? saveNew(*e, fields) : saveEdit(*e, rowOf(f.sb, table, codes[editRow]), fields);
        if (message.isEmpty()) {
            QVERIFY2(r.ok(), qPrintable(r.error()));
            // A new save adds one row and an edit adds none.
            QCOMPARE(f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + table).toLongLong(), before + (editRow < 0 ? 1 : 0));
            // The radiology type is stored upper-cased.
            if (editor == "rad")
                QCOMPARE(rowOf(f.sb, table, r.value()).text("typedesc"), QString("X-RAY"));
        } else {
            QVERIFY(!r.ok());
            QVERIFY2(r.error().contains(message), qPrintable(r.error()));
            QCOMPARE(f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + table).toLongLong(), before);
            // A refused save neither adds a row nor uses a code from idcodes.
            QCOMPARE(f.sb.value(test::kMainAcct, "SELECT count(*) FROM idcodes").toLongLong(), idsBefore);
        }
    }

    // The fixtures give the package an old WARD rate of 9. The save must replace that rate with
    // rates derived from the components.
    void packageSave()
    {
        Fixture f;
        auto& sb = f.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'FBS', 'CHEMISTRY', 1, 1, '4101'), ('000002', 'OLD TEST', 'CHEMISTRY', 0, 1, '4101')");
        sb.exec(test::kTarnFile, "INSERT INTO xRadioCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000001', 'CHEST PA', 'X-RAY', 0, 1, '4201')");
        sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, phic, active, fscode) VALUES "
                                 "('000007', 'EXECUTIVE CHECK-UP', 'PACKAGE', 0, 1, '')");
        sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 100)");
        sb.exec(test::kTarnFile, "INSERT INTO xRadioRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 250.25)");
        sb.exec(test::kTarnFile, "INSERT INTO xOtherRate (code, roomcode, roomdesc, rates) VALUES ('000007', '05', 'WARD', 9)");
        // An open sale on this workstation.
        {
            // A sale left open in this workstation's basket, which the package save must not
            // touch.
            db::Connection basket = db::Connection::open(G().BasketDb);
            basket.exec("INSERT INTO items (code, description, qty, price) VALUES ('L000001', 'FBS', 1, 100)");
        }

        PackageMaker maker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
        QVERIFY(maker.Open().ok());
        QCOMPARE(maker.Lines().value().size(), size_t(0));
        // The search ignores case: "fbs" finds FBS.
        auto found = maker.Search("fbs");
        QVERIFY(found.ok());
        QCOMPARE(found.value().size(), size_t(1));
        QVERIFY(maker.Add(found.value()[0]).ok());
        // The search also matches the kind, so "x-ray" finds the radiology item.
        auto chest = maker.Search("x-ray").value();
        QCOMPARE(chest.size(), size_t(1));
        // Add returns the new line's id, which SetPrice uses.
        const qint64 chestLine = maker.Add(chest[0]).value();
        QVERIFY(maker.SetPrice(chestLine, 200).ok());
        // A line whose library row is gone by the save is dropped.
        maker.Add({"L000002", "OLD TEST", "CHEMISTRY", false}).value();
        // The old test's library row is deleted after it was added to the package.
        sb.exec(test::kTarnFile, "DELETE FROM xLabCode WHERE code = '000002'");
        // The totals are counted in cents: 100×100 + 200×100 + 0 = 30000. The old test, with no
        // rate, adds 0.
        QCOMPARE(maker.Totals().value().net(), money::Cents(100 * 100 + 200 * 100 + 0));
        QVERIFY(maker.Save().ok());

        auto comps = sb.rows(test::kTarnPack, "SELECT code, description, phic, fscode, rates FROM packages WHERE packcode = '000007' ORDER BY code");
        // Only two components are stored: the line whose library row vanished is dropped at save.
        QCOMPARE(comps.size(), size_t(2));
        // Component codes are the library code prefixed by its library letter: L for laboratory, R
        // for radiology.
        QCOMPARE(comps[0].text("code"), QString("L000001"));
        // Each component keeps its own price and the account code of its library item.
        QCOMPARE(comps[0].real("rates"), 100.0);
        QCOMPARE(comps[0].text("fscode"), QString("4101"));
        QCOMPARE(comps[1].text("code"), QString("R000001"));
        QCOMPARE(comps[1].real("rates"), 200.0);
        // Once it has components, the package's own fscode is set to "5100"; saved empty, it
        // becomes "".
        QCOMPARE(rowOf(sb, "xOtherCode", "000007").text("fscode"), QString("5100"));
        auto rates = sb.rows(test::kTarnFile, "SELECT roomcode, roomdesc, rates FROM xOtherRate WHERE code = '000007' ORDER BY roomcode");
        QCOMPARE(rates.size(), size_t(2));
        QCOMPARE(rates[0].text("roomcode") + rates[0].text("roomdesc"), QString("200CASH"));
        // The WARD rate is gone; the package is rated in rooms 200 and 98.
        QCOMPARE(rates[1].text("roomcode") + rates[1].text("roomdesc"), QString("98OPD"));
        // Each room's rate is the component total: 100 + 200 = 300.
        QCOMPARE(rates[0].real("rates"), 300.0);
        QCOMPARE(rates[1].real("rates"), 300.0);
        QCOMPARE(GetRoomRates("000007", 3, "200").value(), 300.0);
        // The cashier's open sale is untouched.
        QCOMPARE(db::Connection::open(G().BasketDb).value("SELECT count(*) FROM items").toInt(), 1);

        // Reopening shows the components with the package's name behind them.
        PackageMaker again(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
        QVERIFY(again.Open().ok());
        // Reopened lines carry the package name after " -".
        QCOMPARE(again.Lines().value().front().description, QString("CHEST PA -EXECUTIVE CHECK-UP"));

        // A renamed and deactivated component shows in the package.
        ProcedureEditor lab(1);
        // Renaming the library item and clearing phic must carry into the stored component.
        QVERIFY(saveEdit(lab, rowOf(sb, "xLabCode", "000001"), {"fasting blood sugar", "CHEMISTRY", "NO"}).ok());
        const db::Row fbs = rowOf(sb, "xLabCode", "000001");
        QVERIFY(lab.toggle(fbs, shownOf(lab, fbs), "active").ok());
        auto renamed = sb.rows(test::kTarnPack, "SELECT description, phic, active, rates FROM packages WHERE code = 'L000001'");
        QCOMPARE(renamed.front().text("description"), QString("FASTING BLOOD SUGAR"));
        // The component follows the item's new name, phic and active flags while keeping its
        // package price of 100.
        QVERIFY(!renamed.front().flag("phic") && !renamed.front().flag("active"));
        QCOMPARE(renamed.front().real("rates"), 100.0);

        // A save that fails half-way leaves the stored package as it was (the window opened
        // again on the package as the rename left it).
        again = PackageMaker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", packageShown(sb, "000007"));
        QVERIFY(again.Open().ok());
        // With every line voided, the next save would empty the package.
        QVERIFY(again.VoidAll().ok());
        failOn(sb, test::kTarnFile, "xOtherRate", "INSERT");
        // Any insert into the package's rates now fails, so the save fails after its earlier
        // writes.
        QVERIFY(!again.Save().ok());
        // Both components remain, and the package's fscode stays "5100": the writes to both files
        // are undone together.
        QCOMPARE(sb.value(test::kTarnPack, "SELECT count(*) FROM packages WHERE packcode = '000007'").toInt(), 2);
        QCOMPARE(rowOf(sb, "xOtherCode", "000007").text("fscode"), QString("5100"));

        // Saved empty: no components, no account code, prices 0.
        sb.exec(test::kTarnFile, "DROP TRIGGER fail_xOtherRate");
        // Without the trigger, the same empty save succeeds.
        QVERIFY(again.Save().ok());
        QCOMPARE(sb.value(test::kTarnPack, "SELECT count(*) FROM packages WHERE packcode = '000007'").toInt(), 0);
        QCOMPARE(rowOf(sb, "xOtherCode", "000007").text("fscode"), QString(""));
        // The package's rates sum to 0, and as row 934 shows, its account code is cleared.
        QCOMPARE(sb.value(test::kTarnFile, "SELECT sum(rates) FROM xOtherRate WHERE code = '000007'").toDouble(), 0.0);
    }

    // Each table in this database is a template whose row with nums 0 gives its title. MSysObjects
    // is not a template, and rows with other nums are not titles.
    void laboratoryTypesAreTheTemplateTitles()
    {
        Fixture f;
        const QString pos5 = files::Path(files::Db::Pos5);
        {
            db::Connection c = db::Connection::open(pos5);
            for (const char* t : {"lib_a", "lib_b", "lib_c", "MSysObjects"}) {
                // Tables are created and emptied first, so the inserts below are all they hold.
                c.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (nums INTEGER, fieldz TEXT)").arg(QLatin1String(t)));
                c.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
            }
            c.exec("INSERT INTO lib_a (nums, fieldz) VALUES (0, ' HEMATOLOGY '), (1, 'WBC')");
            c.exec("INSERT INTO lib_b (nums, fieldz) VALUES (0, 'HEMATOLOGY')");
            c.exec("INSERT INTO lib_c (nums, fieldz) VALUES (0, 'URINALYSIS')");
            c.exec("INSERT INTO MSysObjects (nums, fieldz) VALUES (0, 'SYSTEM')");
        }
        const QStringList titles = LabTemplateTitles(pos5);
        QVERIFY(titles.contains("HEMATOLOGY") && titles.contains("URINALYSIS"));
        // Titles are trimmed and kept once: " HEMATOLOGY " and "HEMATOLOGY" count as one.
        QCOMPARE(titles.count("HEMATOLOGY"), 1);
        QVERIFY(!titles.contains("SYSTEM") && !titles.contains("WBC"));
        // The laboratory editor offers these titles as its type choices, while the radiology
        // editor offers RadiologyTypes.
        QCOMPARE(ProcedureEditor(1).choices(1), titles);
        QCOMPARE(ProcedureEditor(2).choices(1), RadiologyTypes());
    }

    void packagePrices_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        // A thousands comma is accepted, and 999,999.00 is the highest accepted price.
        QTest::newRow("top") << "999,999.00" << true;
        // One cent above the top is refused.
        QTest::newRow("above") << "999999.01" << false;
        QTest::newRow("negative") << "-0.01" << false;
        QTest::newRow("letters") << "abc" << false;
        // Zero is accepted.
        QTest::newRow("zero") << "0" << true;
    }
    void packagePrices()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(ParsePackPrice(typed).has_value(), accepted);
    }

    // The worked cases: "FBS -" plus a 46-letter name is too long, so the name becomes "PACKAGE".
    // A 45-letter description plus " -X" makes 48 characters and is kept. A 48-letter description
    // plus " -X" would make 51, so the bare description is returned.
    void packageLineNames()
    {
        QCOMPARE(PackLineDescription("FBS", "CHECK-UP"), QString("FBS -CHECK-UP"));
        const QString longName(46, 'N');
        QCOMPARE(PackLineDescription("FBS", longName), QString("FBS -PACKAGE"));
        const QString longDesc(45, 'D');
        QCOMPARE(PackLineDescription(longDesc, "X"), longDesc + " -X");
        QCOMPARE(PackLineDescription(QString(48, 'D'), "X"), QString(48, 'D'));
    }

    void procedureInUse_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("removable");
        QTest::newRow("unused") << "" << true;
        QTest::newRow("sold at the cashier") << "cashier" << false;
        // A cashier entry under R000004 is another library's item and does not block laboratory
        // item 000004.
        QTest::newRow("sold as a radiology item only") << "cashier-R" << true;
        // The laboratory's stock ledger holds the bare code, without the L prefix.
        QTest::newRow("in the laboratory's stock ledger") << "labinv" << false;
        QTest::newRow("a package component") << "package" << false;
        // A file that cannot be read counts as in use, so removal is refused.
        QTest::newRow("packages file unreadable") << "no-packages" << false;
        QTest::newRow("cashier ledger unreadable") << "no-cashier" << false;
    }
    // The row's source is written or removed before the editor asks. The refusal test and the
    // removal must then agree.
    void procedureInUse()
    {
        QFETCH(QString, source);
        QFETCH(bool, removable);
        Fixture f;
        auto& sb = f.sb;
        sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active) VALUES ('000004', 'FBS', 'CHEM', 1)");
        sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000004', '200', 'CASH', 80)");
        if (source == "cashier")
            sb.exec(test::kCashierLedger, "INSERT INTO ledger (itemcode) VALUES ('L000004')");
        if (source == "cashier-R")
            sb.exec(test::kCashierLedger, "INSERT INTO ledger (itemcode) VALUES ('R000004')");
        if (source == "labinv")
            sb.exec(test::kLabInv, "INSERT INTO ledger (itemcode) VALUES ('000004')");
        if (source == "package")
            sb.exec(test::kTarnPack, "INSERT INTO packages (packcode, code, rates) VALUES ('000009', 'L000004', 50)");
        if (source == "no-packages")
            QVERIFY(QFile::remove(G().TarnPackDb));
        if (source == "no-cashier")
            QVERIFY(QFile::remove(G().CashierDb));
        ProcedureEditor lab(1);
        const db::Row row = rowOf(sb, "xLabCode", "000004");
        // A Refusal tests false when there is nothing against removal; its text says why
        // otherwise.
        const Refusal refused = lab.removeRefusal(row);
        QCOMPARE(!refused, removable);
        auto removed = lab.remove(row, shownOf(lab, row));
        QCOMPARE(removed.ok(), removable);
        const int left = sb.value(test::kTarnFile, "SELECT count(*) FROM xLabCode").toInt();
        const int rates = sb.value(test::kTarnFile, "SELECT count(*) FROM xLabRate WHERE code = '000004'").toInt();
        // The item and its rates are removed together or kept together.
        QCOMPARE(left, removable ? 0 : 1);
        QCOMPARE(rates, removable ? 0 : 1);
        if (!removable)
            QVERIFY(refused.text.contains("is already being used by the system."));
    }

    // Removing a package through the other-charges editor also deletes its component rows in the
    // packages file.
    void removedPackageTakesItsComponents()
    {
        Fixture f;
        f.sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active) VALUES ('000003', 'CHECK-UP', 'PACKAGE', 1)");
        f.sb.exec(test::kTarnPack, "INSERT INTO packages (packcode, code, rates) VALUES ('000003', 'L000001', 50), ('000003', 'R000001', 70)");
        ProcedureEditor oth(3);
        oth.setKind(1);
        const db::Row package = rowOf(f.sb, "xOtherCode", "000003");
        QVERIFY(oth.remove(package, shownOf(oth, package)).ok());
        QCOMPARE(f.sb.value(test::kTarnPack, "SELECT count(*) FROM packages").toInt(), 0);
    }

    // The filter keeps only active items and drops the inactive "OLD 50% TEST". Export order is by
    // description, so ALBUMIN comes before ZINC despite its later code.
    void printExportKeepsTheList()
    {
        Fixture f;
        f.sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, active, fscode) VALUES "
                                   "('000001', 'ZINC', 'CHEM', 1, '4101'), ('000002', 'ALBUMIN', 'CHEM', 1, '4101'), "
                                   "('000003', 'OLD 50% TEST', 'CHEM', 0, '4101')");
        f.sb.exec(test::kTarnFile, "INSERT INTO xLabRate (code, roomcode, roomdesc, rates) VALUES ('000001', '200', 'CASH', 5)");
        ProcedureEditor lab(1);
        const ListQuery query = lab.listQuery(0);
        QVERIFY(ExportForPrint(G().TarnFileDb, CG().Temp2Db, query, Filter::Active).ok());
        db::Connection t2 = db::Connection::open(CG().Temp2Db);
        auto rows = t2.rows("SELECT description, refno, filterz FROM xLabCode ORDER BY rowid");
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].text("description"), QString("ALBUMIN"));
        QCOMPARE(rows[1].text("description"), QString("ZINC"));
        // Each exported row carries "TARN" as refno and the filter caption for the printout.
        QCOMPARE(rows[0].text("refno"), QString("TARN"));
        QCOMPARE(rows[0].text("filterz"), QString("Filter: Active Records Only"));
        // Only the rates of exported items go along: one rate, for ZINC.
        QCOMPARE(t2.value("SELECT count(*) FROM xLabRate").toInt(), 1);
        // The inactive filter counts the one inactive item.
        QCOMPARE(CountList(G().TarnFileDb, query, Filter::Inactive).value(), qint64(1));
        // The type-ahead takes typed wildcards as text.
        QCOMPARE(TypeAheadValue(G().TarnFileDb, "xLabCode", "description", "old 50%"), QString("OLD 50% TEST"));
        // A lone "%" is matched as a literal percent sign, so it finds no description.
        QCOMPARE(TypeAheadValue(G().TarnFileDb, "xLabCode", "description", "%"), QString());
        // The other charges' print carries no account code.
        ProcedureEditor oth(3);
        f.sb.exec(test::kTarnFile, "INSERT INTO xOtherCode (code, description, typedesc, active, fscode) VALUES ('000001', 'ROOM', 'FEES', 1, '4301')");
        QVERIFY(ExportForPrint(G().TarnFileDb, CG().Temp2Db, oth.listQuery(0), Filter::All).ok());
        // Other charges export with a null fscode, even though the library row has "4301".
        QVERIFY(t2.value("SELECT fscode FROM xOtherCode").isNull());
    }

    // A library that cannot be read is no empty list: the list and its count say why.
    void unreadableListIsAFailure()
    {
        Fixture f;
        // A path under the sandbox root where no file exists.
        const QString missing = f.sb.root() + "missing.mdb";
        const ListQuery query = ProcedureEditor(1).listQuery(0);
        const auto rows = ReadList(missing, query, Filter::All);
        QVERIFY(!rows.ok());
        // A missing file yields a failure with this text, never an empty list.
        QVERIFY2(rows.error().contains("The library could not be read."), qPrintable(rows.error()));
        const auto count = CountList(missing, query, Filter::All);
        QVERIFY(!count.ok());
        // The count's failure names the file it could not read.
        QVERIFY2(count.error().contains("missing.mdb"), qPrintable(count.error()));
    }

    // The library's name filters under the name rule: the type-ahead and the accounts'
    // chooser by the start of a name, the package maker's search anywhere in it.
    void nameFiltersFindAccentedNamesInAnyCase()
    {
        Fixture f;
        f.sb.exec(test::kTarnFile, "INSERT INTO xLabCode (code, description, typedesc, phic, active, fscode) VALUES "
                                   "('000031', '\u00C1CIDO \u00DARICO', 'QU\u00CDMICA', 0, 1, '4101'), "
                                   "('000032', 'ACIDO FOLICO', 'CHEMISTRY', 0, 1, '4101')");
        f.sb.exec(test::kMainAcct, "INSERT INTO fscodes (code, description) VALUES ('4191', 'ZE\u00D1A FEES'), ('4192', 'ZENA SALES')");
        struct Case {
            const char* what;
            QString typed;
            QString typeAhead;    // first description that starts with it
            QStringList found;    // package maker: codes whose description or kind holds it
            QStringList accounts;  // account codes whose title starts with it
        };
        // An accent must match, but case and composed or decomposed forms do not matter. "acido"
        // misses "ÁCIDO", and "zen" misses "ZEÑA".
        const Case cases[] = {
            {"small accented letters", QStringLiteral("\u00E1cido \u00FA"), QStringLiteral("\u00C1CIDO \u00DARICO"), {"L000031"}, {}},
            {"capital accented letters", QStringLiteral("\u00C1CIDO"), QStringLiteral("\u00C1CIDO \u00DARICO"), {"L000031"}, {}},
            {"typed with a combining mark", QStringLiteral("a\u0301c"), QStringLiteral("\u00C1CIDO \u00DARICO"), {"L000031"}, {}},
            {"no accent is another letter", QStringLiteral("acido"), QStringLiteral("ACIDO FOLICO"), {"L000032"}, {}},
            {"inside the kind", QStringLiteral("qu\u00ed"), QString(), {"L000031"}, {}},
            {"enye, small", QStringLiteral("ze\u00f1"), QString(), {}, {"4191"}},
            {"n is not enye", QStringLiteral("zen"), QString(), {}, {"4192"}},
        };
        // The empty snapshot is enough, since only Search is used on this maker.
        PackageMaker maker(G().Temp3Db, "000007", "EXECUTIVE CHECK-UP", {});
        ProcedureEditor lab(1);
        for (const Case& c : cases) {
            QVERIFY2(TypeAheadValue(G().TarnFileDb, "xLabCode", "description", c.typed) == c.typeAhead, c.what);
            QStringList found;
            const std::vector<PackSearchRow> rows = maker.Search(c.typed).value();
            for (const PackSearchRow& r : rows)
                found << r.codes;
            QVERIFY2(found == c.found, qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + found.join(QLatin1Char(' '))));
            QStringList accounts;
            // The account chooser matches the start of account titles, under the same accent rule.
            const std::vector<AccountChoice> chosen = lab.Accounts(c.typed).value();
            for (const AccountChoice& a : chosen)
                accounts << a.code;
            QVERIFY2(accounts == c.accounts, qPrintable(QLatin1String(c.what) + QStringLiteral(": ") + accounts.join(QLatin1Char(' '))));
        }
    }
};

QTEST_GUILESS_MAIN(TestLibraryData)
#include "test_library_data.moc"
