// The party libraries without their screens: the supplier rename cascade and the supplier's
// in-use test, numbering above the reserved codes, the reserved departments and companies,
// and what an operator other than the master account sees.
#include "central/core/centralglobals.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "libraryfixture.h"

#include <QFile>

using namespace tarn;
using namespace tarn::central;
using namespace tarn::central::library;
using namespace libtest;

class TestLibraryParties : public QObject {
    Q_OBJECT
    SharedServer shared_;

private slots:
    void init() { shared_.init(); }
    void cleanupTestCase() { shared_.reset(); }

    void supplierRenameReachesEveryFile()
    {
        Fixture f;
        auto& sb = f.sb;
        SupplierEditor sup;
        const QString code = saveNew(sup, {"medsupply inc", "manila", "123-abc", "0917"}).value();
        QCOMPARE(code, QString("S000001"));
        QCOMPARE(sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}).toString(), QString("MEDSUPPLY INC"));
        QCOMPARE(rowOf(sb, "xSuppliers", code).text("tinno"), QString("123-abc"));
        const QString invent = files::Rel(files::Db::Invent);
        sb.exec(invent, "INSERT INTO dr (scode, sdesc) VALUES (?, 'MEDSUPPLY INC')", {code});
        sb.exec(invent, "INSERT INTO rts (scode, sdesc) VALUES (?, 'MEDSUPPLY INC')", {code});
        sb.exec(test::kMainAcct, "INSERT OR IGNORE INTO fscodes (code, description) VALUES ('2101', 'ACCOUNTS PAYABLE')");
        sb.exec(test::kMainAcct, "UPDATE fscodes SET description = 'ACCOUNTS PAYABLE' WHERE code = '2101'");
        sb.exec(test::kBook, "INSERT INTO ledger (idcode, fscode, description) VALUES (?, '2101', 'old'), (?, '9999', 'old')", {code, code});

        // A failure in the middle of the cascade leaves every file as it was.
        failOn(sb, invent, "rts", "UPDATE");
        auto failed = saveEdit(sup, rowOf(sb, "xSuppliers", code), {"PHARMA TRADING", "CEBU", "", ""});
        QVERIFY(!failed.ok());
        QVERIFY(failed.error().contains("NOT saved"));
        QCOMPARE(rowOf(sb, "xSuppliers", code).text("suppliername"), QString("MEDSUPPLY INC"));
        QCOMPARE(sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}).toString(), QString("MEDSUPPLY INC"));
        QCOMPARE(sb.value(invent, "SELECT sdesc FROM dr").toString(), QString("MEDSUPPLY INC"));
        QCOMPARE(sb.value(test::kBook, "SELECT count(*) FROM ledger WHERE description = 'old'").toInt(), 2);

        sb.exec(invent, "DROP TRIGGER fail_rts");
        QVERIFY(saveEdit(sup, rowOf(sb, "xSuppliers", code), {"pharma trading", "cebu", "", ""}).ok());
        QCOMPARE(rowOf(sb, "xSuppliers", code).text("suppliername"), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}).toString(), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(invent, "SELECT sdesc FROM dr").toString(), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(invent, "SELECT sdesc FROM rts").toString(), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(test::kBook, "SELECT description FROM ledger WHERE fscode = '2101'").toString(),
                 QString("ACCOUNTS PAYABLE - PHARMA TRADING"));
        QCOMPARE(sb.value(test::kBook, "SELECT description FROM ledger WHERE fscode = '9999'").toString(), QString("PHARMA TRADING"));

        // Named on a document: it stays.
        QVERIFY(sup.removeRefusal(rowOf(sb, "xSuppliers", code)));
        QVERIFY(!sup.remove(rowOf(sb, "xSuppliers", code)).ok());
    }

    void supplierInUse_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("used");
        QTest::newRow("nowhere") << "" << false;
        QTest::newRow("delivery receipt") << "dr" << true;
        QTest::newRow("return") << "rts" << true;
        QTest::newRow("ledger") << "ledger" << true;
        QTest::newRow("inventory unreadable") << "no-invent" << true;
    }
    void supplierInUse()
    {
        QFETCH(QString, source);
        QFETCH(bool, used);
        Fixture f;
        const QString invent = files::Rel(files::Db::Invent);
        if (source == "dr") f.sb.exec(invent, "INSERT INTO dr (scode) VALUES ('S000005')");
        if (source == "rts") f.sb.exec(invent, "INSERT INTO rts (scode) VALUES ('S000005')");
        if (source == "ledger") f.sb.exec(test::kBook, "INSERT INTO ledger (idcode) VALUES ('S000005')");
        if (source == "no-invent") QVERIFY(QFile::remove(CG().InventDb));
        QCOMPARE(SupplierUsed("S000005"), used);
    }

    void numberingAboveReservedCodes_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("first");
        const QStringList dep{"RADIOLOGY", ""};
        const QStringList hmo{"MAXICARE", "COMPANY - 01", "NO"};
        QTest::newRow("department, empty table") << "dep" << "xDepartments" << QStringList{} << dep << "0000025";
        QTest::newRow("department below the reserved") << "dep" << "xDepartments" << QStringList{"0000003"} << dep << "0000025";
        QTest::newRow("department after the highest") << "dep" << "xDepartments" << QStringList{"0000031"} << dep << "0000032";
        QTest::newRow("company, empty table") << "hmo" << "xChargeTo" << QStringList{} << hmo << "C000002";
        QTest::newRow("company after the reserved") << "hmo" << "xChargeTo" << QStringList{"C000000", "C000001"} << hmo << "C000002";
        QTest::newRow("physician, empty table") << "doc" << "xDoctors" << QStringList{}
                                                << QStringList{"LIM", "AL", "", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"}
                                                << "D000001";
        QTest::newRow("other charge below the top codes") << "oth" << "xOtherCode" << QStringList{"000004", "999999"}
                                                          << QStringList{"ROOM FEE", "FEES", "NO"} << "000005";
    }
    void numberingAboveReservedCodes()
    {
        QFETCH(QString, editor);
        QFETCH(QString, table);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, fields);
        QFETCH(QString, first);
        Fixture& f = shared_.fresh(table);
        for (const QString& c : codes)
            f.sb.exec(test::kTarnFile, "INSERT INTO " + table + " (code) VALUES (?)", {c});
        auto e = makeEditor(editor);
        auto r = saveNew(*e, fields);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.value(), first);
        if (editor == "hmo" || editor == "doc")
            QCOMPARE(f.sb.value(test::kMainAcct, "SELECT count(*) FROM idcodes WHERE code = ?", {first}).toInt(), 1);
    }

    void removalTakesTheSubsidiaryId_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("user");  // a clinic record or ledger line naming the party
        QTest::addColumn<bool>("removed");
        const QStringList doc{"TAN", "ROY", "", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"};
        const QStringList hmo{"INTELLICARE", "COMPANY - 01", "NO"};
        QTest::newRow("physician unused") << "doc" << doc << "" << true;
        QTest::newRow("physician of a clinic case") << "doc" << doc << "clinic" << false;
        QTest::newRow("physician on a ledger line") << "doc" << doc << "ledger" << false;
        QTest::newRow("company unused") << "hmo" << hmo << "" << true;
        QTest::newRow("company charged by the clinic") << "hmo" << hmo << "clinic" << false;
        QTest::newRow("supplier unused") << "sup" << QStringList{"ACME", "", "", ""} << "" << true;
    }
    void removalTakesTheSubsidiaryId()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, fields);
        QFETCH(QString, user);
        QFETCH(bool, removed);
        auto e = makeEditor(editor);
        Fixture& f = shared_.fresh(e->table());
        f.sb.exec(test::kMainData, "DELETE FROM clinicdoctors");
        f.sb.exec(test::kMainData, "DELETE FROM cliniccharge");
        f.sb.exec(test::kBook, "DELETE FROM ledger");
        const QString code = saveNew(*e, fields).value();
        if (user == "clinic")
            f.sb.exec(test::kMainData, editor == "doc" ? "INSERT INTO clinicdoctors (doccode) VALUES (?)"
                                                       : "INSERT INTO cliniccharge (agencycode) VALUES (?)", {code});
        if (user == "ledger")
            f.sb.exec(test::kBook, "INSERT INTO ledger (idcode) VALUES (?)", {code});
        const db::Row row = rowOf(f.sb, e->table(), code);
        QCOMPARE(bool(e->removeRefusal(row)), !removed);
        QCOMPARE(e->remove(row).ok(), removed);
        QCOMPARE(f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + e->table() + " WHERE code = ?", {code}).toInt(), removed ? 0 : 1);
        QCOMPARE(f.sb.value(test::kMainAcct, "SELECT count(*) FROM idcodes WHERE code = ?", {code}).toInt(), removed ? 0 : 1);
    }

    void reservedDepartmentsAndCompanies()
    {
        Fixture f;
        SupplierEditor dep;
        dep.setKind(1);
        f.sb.exec(test::kTarnFile, "INSERT OR IGNORE INTO xDepartments (code, departments, active) VALUES ('0000003', 'PHARMACY', 1), "
                                   "('0000010', 'NURSING', 1), ('0000025', 'ANNEX', 1)");
        const db::Row three = rowOf(f.sb, "xDepartments", "0000003");
        const db::Row ten = rowOf(f.sb, "xDepartments", "0000010");
        const db::Row annex = rowOf(f.sb, "xDepartments", "0000025");
        QVERIFY(dep.toggleRefusal(three, "active"));
        QVERIFY(!dep.toggleRefusal(ten, "active"));
        QVERIFY(dep.removeRefusal(ten));
        QVERIFY(!dep.removeRefusal(annex));
        QVERIFY(dep.fieldLocked(0, ten) && !dep.fieldLocked(1, ten) && !dep.fieldLocked(0, annex));
        // The name of a reserved department stays, its address changes.
        QVERIFY(saveEdit(dep, ten, {"SOMETHING ELSE", "2nd floor"}).ok());
        QCOMPARE(rowOf(f.sb, "xDepartments", "0000010").text("departments"), ten.text("departments"));
        QCOMPARE(rowOf(f.sb, "xDepartments", "0000010").text("address"), QString("2ND FLOOR"));

        ChargeToEditor hmo(true);
        const db::Row c1 = rowOf(f.sb, "xChargeTo", "C000001");
        QVERIFY(hmo.removeRefusal(c1).text.contains("...is a Reserved Code."));
        SaveRequest r;
        r.isNew = false;
        r.row = c1;
        r.fields = {"RENAMED", "COMPANY - 01", "NO"};
        QString asked;
        r.confirm = [&](const QString& q) { asked = q; return false; };
        auto answer = hmo.save(r);
        QVERIFY(!answer.ok() && answer.error().isEmpty());
        QVERIFY(asked.contains("Do you really want to Edit this one?"));
        QCOMPARE(rowOf(f.sb, "xChargeTo", "C000001").text("description"), c1.text("description"));

        // An operator other than the master account sees neither C000000 nor types above 2.
        f.sb.exec(test::kTarnFile, "INSERT INTO xChargeTo (code, description, code2) VALUES ('C000005', 'SECRET', '03')");
        ChargeToEditor clerk(false);
        const auto rows = ReadList(G().TarnFileDb, clerk.listQuery(0), Filter::All).value();
        for (const db::Row& row : rows)
            QVERIFY(row.text("code") != "C000000" && row.text("code") != "C000005");
        QCOMPARE(CountList(G().TarnFileDb, clerk.listQuery(0), Filter::All).value(), qint64(rows.size()));
        QVERIFY(CountList(G().TarnFileDb, hmo.listQuery(0), Filter::All).value() > qint64(rows.size()));
    }

};

QTEST_GUILESS_MAIN(TestLibraryParties)
#include "test_library_parties.moc"
