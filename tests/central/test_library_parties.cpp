// The party libraries without their screens: the supplier rename cascade and the supplier's
// in-use test, numbering above the reserved codes, the reserved departments and companies,
// what an operator other than the master account sees, and an action on a row that another
// workstation changed or replaced while it was shown.
#include "central/core/centralglobals.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "libraryfixture.h"

#include <QFile>

using namespace tarn;
using namespace tarn::central;
using namespace tarn::central::library;
using namespace libtest;

// Runs the party-library tests against a shared fixture: init resets it before each test function
// runs, and cleanupTestCase drops it once the whole class has run. Tests that call
// shared_.fresh(table) reuse that fixture, while tests that build their own local Fixture do not.
class TestLibraryParties : public QObject {
    Q_OBJECT
    SharedServer shared_;

private slots:
    void init() { shared_.init(); }
    void cleanupTestCase() { shared_.reset(); }

    // Gives one supplier references in the inventory receipts and returns and in two ledger lines.
    // A rename that fails partway must change no file; once the failure is gone, the rename must
    // reach every file. The supplier must then refuse removal.
    void supplierRenameReachesEveryFile()
    {
        Fixture f;
        auto& sb = f.sb;
        SupplierEditor sup;
        // The first supplier in an empty table gets code S000001. Its name is stored upper-cased
        // in both xSuppliers and idcodes, but the TIN "123-abc" is kept as typed (checked on the
        // next lines).
        const QString code = saveNew(sup, {"medsupply inc", "manila", "123-abc", "0917"}).value();
        QCOMPARE(code, QString("S000001"));
        QCOMPARE(sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}).toString(), QString("MEDSUPPLY INC"));
        QCOMPARE(rowOf(sb, "xSuppliers", code).text("tinno"), QString("123-abc"));
        const QString invent = files::Rel(files::Db::Invent);
        sb.exec(invent, "INSERT INTO dr (scode, sdesc) VALUES (?, 'MEDSUPPLY INC')", {code});
        sb.exec(invent, "INSERT INTO rts (scode, sdesc) VALUES (?, 'MEDSUPPLY INC')", {code});
        // INSERT OR IGNORE followed by UPDATE gives fscode 2101 this description whether or not
        // the fixture already holds that row, so the ledger text expected below is known.
        sb.exec(test::kMainAcct, "INSERT OR IGNORE INTO fscodes (code, description) VALUES ('2101', 'ACCOUNTS PAYABLE')");
        sb.exec(test::kMainAcct, "UPDATE fscodes SET description = 'ACCOUNTS PAYABLE' WHERE code = '2101'");
        // There are two ledger lines so both description forms are covered. The line on 2101, an
        // account found in fscodes, becomes "ACCOUNTS PAYABLE - <name>". The line on 9999 takes
        // the bare name.
        sb.exec(test::kBook, "INSERT INTO ledger (idcode, fscode, description) VALUES (?, '2101', 'old'), (?, '9999', 'old')", {code, code});

        // A failure in the middle of the cascade leaves every file as it was.
        failOn(sb, invent, "rts", "UPDATE");
        // The fail_rts trigger makes the rts update fail. The dr update and the name change are
        // then checked as undone too, so the whole cascade must roll back together.
        auto failed = saveEdit(sup, rowOf(sb, "xSuppliers", code), {"PHARMA TRADING", "CEBU", "", ""});
        QVERIFY(!failed.ok());
        // The caller learns of the failure through this wording in the error text.
        QVERIFY(failed.error().contains("NOT saved"));
        QCOMPARE(rowOf(sb, "xSuppliers", code).text("suppliername"), QString("MEDSUPPLY INC"));
        QCOMPARE(sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}).toString(), QString("MEDSUPPLY INC"));
        QCOMPARE(sb.value(invent, "SELECT sdesc FROM dr").toString(), QString("MEDSUPPLY INC"));
        QCOMPARE(sb.value(test::kBook, "SELECT count(*) FROM ledger WHERE description = 'old'").toInt(), 2);

        // With the trigger dropped, the same edit is expected to go through to every file.
        sb.exec(invent, "DROP TRIGGER fail_rts");
        // The name is typed in lower case and stored upper case. The address "cebu" and the two
        // empty fields are passed as well.
        QVERIFY(saveEdit(sup, rowOf(sb, "xSuppliers", code), {"pharma trading", "cebu", "", ""}).ok());
        QCOMPARE(rowOf(sb, "xSuppliers", code).text("suppliername"), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}).toString(), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(invent, "SELECT sdesc FROM dr").toString(), QString("PHARMA TRADING"));
        QCOMPARE(sb.value(invent, "SELECT sdesc FROM rts").toString(), QString("PHARMA TRADING"));
        // Worked example: the 2101 line's description becomes "ACCOUNTS PAYABLE" + " - " + "PHARMA
        // TRADING", the account's own description followed by the new name.
        QCOMPARE(sb.value(test::kBook, "SELECT description FROM ledger WHERE fscode = '2101'").toString(),
                 QString("ACCOUNTS PAYABLE - PHARMA TRADING"));
        QCOMPARE(sb.value(test::kBook, "SELECT description FROM ledger WHERE fscode = '9999'").toString(), QString("PHARMA TRADING"));

        // Named on a document: it stays.
        QVERIFY(sup.removeRefusal(rowOf(sb, "xSuppliers", code)));
        // remove() is refused even when called directly on a row whose refusal test already
        // answered, so the rule does not rest on the screen asking removeRefusal first.
        const db::Row named = rowOf(sb, "xSuppliers", code);
        QVERIFY(!sup.remove(named, shownOf(sup, named)).ok());
    }

    // One row for each place that makes a supplier count as used, plus the case where the
    // inventory file cannot be read.
    void supplierInUse_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("used");
        QTest::newRow("nowhere") << "" << false;
        QTest::newRow("delivery receipt") << "dr" << true;
        QTest::newRow("return") << "rts" << true;
        QTest::newRow("ledger") << "ledger" << true;
        // When the inventory database is gone, SupplierUsed is expected to answer true, so a
        // supplier is not taken as unused merely because its references could not be read.
        QTest::newRow("inventory unreadable") << "no-invent" << true;
    }
    // Each row builds its own Fixture and plants references to S000005 without creating that
    // supplier. Only the references decide the answer.
    void supplierInUse()
    {
        QFETCH(QString, source);
        QFETCH(bool, used);
        Fixture f;
        const QString invent = files::Rel(files::Db::Invent);
        if (source == "dr") f.sb.exec(invent, "INSERT INTO dr (scode) VALUES ('S000005')");
        if (source == "rts") f.sb.exec(invent, "INSERT INTO rts (scode) VALUES ('S000005')");
        if (source == "ledger") f.sb.exec(test::kBook, "INSERT INTO ledger (idcode) VALUES ('S000005')");
        // Removing the file makes the inventory unreadable for the "no-invent" row. QVERIFY checks
        // that the file existed to be removed.
        if (source == "no-invent") QVERIFY(QFile::remove(CG().InventDb));
        QCOMPARE(SupplierUsed("S000005"), used);
    }

    // Each row gives the codes already in a table and the code the next new entry must take.
    // Worked examples: departments start at 0000025 whether the table is empty or holds only
    // 0000003, and after 0000031 comes 0000032. Companies start at C000002 past C000000 and
    // C000001. With 000004 and 999999 present, the next other charge is 000005, so 999999 is not
    // taken as the highest.
    void numberingAboveReservedCodes_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("first");
        // The field lists follow each editor's entry fields in order. The company row's last field
        // is a YES/NO answer.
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
        // fresh(table) hands back the shared fixture with this table reset, so only the codes
        // seeded below are present.
        Fixture& f = shared_.fresh(table);
        // The seeded rows carry only a code. Only codes are needed to steer the numbering.
        for (const QString& c : codes)
            f.sb.exec(test::kTarnFile, "INSERT INTO " + table + " (code) VALUES (?)", {c});
        auto e = makeEditor(editor);
        auto r = saveNew(*e, fields);
        QVERIFY2(r.ok(), qPrintable(r.error()));
        QCOMPARE(r.value(), first);
        // For companies and physicians the new code must also appear exactly once in idcodes. The
        // other editors are not checked for this here.
        if (editor == "hmo" || editor == "doc")
            QCOMPARE(f.sb.value(test::kMainAcct, "SELECT count(*) FROM idcodes WHERE code = ?", {first}).toInt(), 1);
    }

    // Each row says whether anything names the new party: a clinic record, a ledger line, or
    // nothing. It also says whether removal is then expected to succeed.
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
    // Removal of a party must take the library row and its idcodes entry together, or leave both
    // when something names the party.
    void removalTakesTheSubsidiaryId()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, fields);
        QFETCH(QString, user);
        QFETCH(bool, removed);
        auto e = makeEditor(editor);
        Fixture& f = shared_.fresh(e->table());
        // The clinic and ledger tables are emptied so that only the reference planted below can
        // make removal refuse.
        f.sb.exec(test::kMainData, "DELETE FROM clinicdoctors");
        f.sb.exec(test::kMainData, "DELETE FROM cliniccharge");
        f.sb.exec(test::kBook, "DELETE FROM ledger");
        const QString code = saveNew(*e, fields).value();
        // A physician is named in clinicdoctors.doccode; a company is named in
        // cliniccharge.agencycode.
        if (user == "clinic")
            f.sb.exec(test::kMainData, editor == "doc" ? "INSERT INTO clinicdoctors (doccode) VALUES (?)"
                                                       : "INSERT INTO cliniccharge (agencycode) VALUES (?)", {code});
        if (user == "ledger")
            f.sb.exec(test::kBook, "INSERT INTO ledger (idcode) VALUES (?)", {code});
        const db::Row row = rowOf(f.sb, e->table(), code);
        // removeRefusal gives something that tests true when removal is refused, so it must agree
        // with remove() itself.
        QCOMPARE(bool(e->removeRefusal(row)), !removed);
        QCOMPARE(e->remove(row, shownOf(*e, row)).ok(), removed);
        // The row count and the idcodes count move together: both drop to 0 on removal, and both
        // stay at 1 on refusal.
        QCOMPARE(f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + e->table() + " WHERE code = ?", {code}).toInt(), removed ? 0 : 1);
        QCOMPARE(f.sb.value(test::kMainAcct, "SELECT count(*) FROM idcodes WHERE code = ?", {code}).toInt(), removed ? 0 : 1);
    }

    // Workstation A lists an entry and acts on it after workstation B renamed it (and flipped
    // the flag A toggles), or removed it and added another entry, which took the freed code and
    // the row id: A's action changes nothing, says why (the entry A listed is no longer there:
    // B's is another), and B's entry stays whole in the library and the chart of accounts.
    void actionOnAnEntryChangedElsewhere_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("shown");   // the entry A lists
        QTest::addColumn<QStringList>("other");   // what B makes of its place
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<bool>("replaced");       // else renamed
        QTest::addColumn<QString>("action");
        const QStringList navarro{"NAVARRO", "JOSE", "", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"};
        const QStringList ocampo{"OCAMPO", "LUIS", "", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"};
        // Each library lists A's entry, B's different entry, and the column where the entry's name
        // is stored, which the error text must quote.
        struct Library {
            const char* editor;
            QStringList shown, other;
            const char* nameColumn;
        };
        const Library libraries[] = {
            {"doc", navarro, ocampo, "lastname"},
            {"hmo", {"INTELLICARE", "COMPANY - 01", "NO"}, {"MAXICARE", "COMPANY - 01", "NO"}, "description"},
            {"lab", {"CBC", "HEMATOLOGY", "NO"}, {"FBS", "CHEMISTRY", "NO"}, "description"},
            {"rad", {"CHEST PA", "X-RAY", "NO"}, {"SKULL APL", "X-RAY", "NO"}, "description"},
            {"oth", {"ECG READING", "OTHERS", "NO"}, {"NEBULIZATION", "OTHERS", "NO"}, "description"},
            {"sup", {"ACME", "", "", ""}, {"ZENITH", "", "", ""}, "suppliername"},
            {"dep", {"ANNEX", "2ND"}, {"WING", "3RD"}, "departments"},
            {"office", {"BOND PAPER", "PAPER", "REAM"}, {"STAPLER", "STAPLER", "PC"}, "description"},
        };
        // Eight libraries times three actions times replaced-or-renamed gives 48 combinations.
        // Skipping the physician toggles leaves 46 rows.
        for (const Library& l : libraries)
            for (const char* action : {"save", "remove", "toggle"})
                for (const bool replaced : {true, false}) {
                    if (QString::fromLatin1(action) == "toggle" && QString::fromLatin1(l.editor) == "doc")
                        continue;  // physicians have no Yes/No column
                    // Row names read like "hmo remove replaced".
                    QTest::addRow("%s %s %s", l.editor, action, replaced ? "replaced" : "renamed")
                        << l.editor << l.shown << l.other << l.nameColumn << replaced << action;
                }
    }
    void actionOnAnEntryChangedElsewhere()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, other);
        QFETCH(QString, nameColumn);
        QFETCH(bool, replaced);
        QFETCH(QString, action);
        // Two editors on the same table stand in for workstations A and B.
        auto a = makeEditor(editor);
        auto b = makeEditor(editor);
        Fixture& f = shared_.fresh(a->table());
        const QString table = a->table();
        const QString code = saveNew(*a, shown).value();
        QVERIFY(!code.isEmpty());
        // The read mark records when A's list was read. readAgain and shownOf compare against it.
        const db::ReadMark listedAt = listedNow(*a);
        const db::Row listed = rowOf(f.sb, table, code);  // A's list
        QString flag;
        // The first Toggle column's field becomes the flag. For physicians the flag stays empty,
        // and those rows were skipped anyway.
        for (const Column& c : a->columns())
            if (c.role == ColumnRole::Toggle && flag.isEmpty())
                flag = c.field;
        // A presses a button of the row.
        const QStringList relies =
            a->relies(action == "save" ? RowAction::Edit : action == "remove" ? RowAction::Remove : RowAction::Toggle, flag);
        // The shown state holds only the columns this action relies on. For a toggle that includes
        // the flag.
        const db::AsShown asShown = shownOf(*a, listed, listedAt, relies);
        QVERIFY(!asShown.isNull());

        // Workstation B.
        const db::Row atB = rowOf(f.sb, table, code);
        if (replaced) {
            QVERIFY(b->remove(atB, shownOf(*b, atB)).ok());
            QCOMPARE(saveNew(*b, other).value(), code);
        } else {
            QVERIFY(saveEdit(*b, atB, other).ok());
            // B also flips the flag so that a toggle, which relies only on that flag, has a change
            // it can see.
            if (action == "toggle") {  // a toggle relies on its flag, which B flips as well
                const db::Row renamed = rowOf(f.sb, table, code);
                QVERIFY(b->toggle(renamed, shownOf(*b, renamed), flag).ok());
            }
        }
        // Snapshot of B's row, compared column by column after A's refused action.
        const db::Row before = rowOf(f.sb, table, code);
        QCOMPARE(before.integer("rowid"), listed.integer("rowid"));
        // A's list read again before the action: the row is B's.
        const Result<RowNow> again = a->readAgain(listed, listedAt, relies);
        QVERIFY(again.ok());
        // A replaced entry reads as Gone; a renamed one reads as Changed.
        QCOMPARE(int(again->state), int(replaced ? db::AsShown::State::Gone : db::AsShown::State::Changed));
        // idBefore is taken as a QVariant so that libraries with no idcodes entry still compare
        // equal, both as null.
        const QVariant idBefore = f.sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code});

        // Whatever the action, the outcome lands in a Result<void> so the checks below are shared.
        Result<void> done;
        if (action == "save") {
            SaveRequest r;
            r.isNew = false;
            r.row = listed;
            r.shown = asShown;
            r.fields = a->entryOf(listed);
            // The confirm callback answers Yes to any question, so only the staleness check can
            // stop the save.
            r.confirm = [](const QString&) { return true; };
            const Result<QString> saved = a->save(r);
            QVERIFY(!saved.ok());
            QVERIFY(r.stale);
            // save() marks the request stale. Its error is carried over into done for the common
            // checks.
            done = Fail(saved.error());
        } else if (action == "remove") {
            done = a->remove(listed, asShown);
        } else {
            done = a->toggle(listed, asShown, flag);
        }
        QVERIFY(!done.ok());
        QVERIFY2(done.error().contains(replaced ? "is no longer there" : "was changed at another workstation"),
                 qPrintable(done.error()));
        // The error quotes the name A listed, not B's, so A learns which entry was lost.
        QVERIFY2(done.error().contains(listed.text(nameColumn)), qPrintable(done.error()));

        // B's entry is as B left it, everywhere.
        const db::Row after = rowOf(f.sb, table, code);
        QCOMPARE(after.text(nameColumn), other.front());
        // SameStored is applied to every column, rowid included, so A's action can have left no
        // trace on B's row.
        for (int i = 0; i < before.count(); ++i)
            QVERIFY2(db::SameStored(after.at(i), before.at(i)), qPrintable(before.name(i)));
        QCOMPARE(f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + table + " WHERE code = ?", {code}).toInt(), 1);
        // B's idcodes description is also left as B saved it.
        QCOMPARE(f.sb.value(test::kMainAcct, "SELECT description FROM idcodes WHERE code = ?", {code}), idBefore);
    }

    // Workstation A acts on an entry after workstation B changed one column of it, as B's
    // screens write it: A's action is refused only when B changed what the action writes or
    // relies on, when A pressed the button as when A's panel was already open; otherwise it
    // stores what A did and B's change stays.
    void actionRefusedOnlyForWhatItWritesOrReliesOn_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("entry");  // the entry as saved
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("flag");       // the toggled column
        QTest::addColumn<QString>("column");     // the column B changes
        QTest::addColumn<QVariant>("value");     // to this
        QTest::addColumn<bool>("refused");
        const QStringList cbc{"CBC", "HEMATOLOGY", "NO"}, chest{"CHEST PA", "X-RAY", "NO"}, ecg{"ECG READING", "OTHERS", "NO"},
            acme{"ACME", "CEBU", "123", "0917"}, annex{"ANNEX", "2ND"}, paper{"BOND PAPER", "PAPER", "REAM"},
            maxicare{"MAXICARE", "COMPANY - 01", "NO"},
            navarro{"NAVARRO", "JOSE", "", "DR.", "", "", "", "", "", "", "", "", "", "", "GENERAL - 01"};
        // A Case pairs one action of A with one column that B changes, and says whether A must be
        // refused. An empty flag means the action is not a toggle.
        struct Case {
            const char* editor;
            QStringList entry;
            const char* action;
            const char* flag;
            const char* column;
            QVariant value;
            bool refused;
        };
        const Case cases[] = {
            // A procedure's edit writes its description, type and PHIC flag; its Active flag and
            // account code stay as they are.
            {"lab", cbc, "edit", "", "fscode", "4199", false},
            {"lab", cbc, "edit", "", "active", 0, false},
            {"lab", cbc, "edit", "", "typedesc", "CHEMISTRY", true},
            {"lab", cbc, "edit", "", "phic", 1, true},
            {"rad", chest, "edit", "", "fscode", "4199", false},
            {"oth", ecg, "edit", "", "active", 0, false},
            {"lab", cbc, "toggle", "phic", "fscode", "4199", false},
            {"lab", cbc, "toggle", "phic", "description", "CBC, WHOLE BLOOD", false},
            {"lab", cbc, "toggle", "active", "phic", 1, false},
            {"lab", cbc, "toggle", "active", "active", 0, true},
            // The rates are the code's; whether an other charge is a package decides who
            // writes its price.
            {"lab", cbc, "rates", "", "fscode", "4199", false},
            {"lab", cbc, "rates", "", "description", "CBC, WHOLE BLOOD", false},
            {"rad", chest, "rates", "", "active", 0, false},
            {"oth", ecg, "rates", "", "typedesc", "PACKAGE", true},
            {"lab", cbc, "account", "", "phic", 1, false},
            {"lab", cbc, "account", "", "fscode", "4199", true},
            {"oth", ecg, "account", "", "typedesc", "PACKAGE", true},
            {"oth", ecg, "package", "", "active", 0, false},
            {"oth", ecg, "package", "", "fscode", "4199", true},
            // A removal takes every column with it.
            {"lab", cbc, "remove", "", "fscode", "4199", true},
            {"sup", acme, "edit", "", "active", 0, false},
            {"sup", acme, "edit", "", "tinno", "456", true},
            {"sup", acme, "toggle", "active", "address", "MANDAUE CITY", false},
            {"sup", acme, "toggle", "active", "active", 0, true},
            {"sup", acme, "remove", "", "address", "MANDAUE CITY", true},
            {"dep", annex, "edit", "", "active", 0, false},
            {"dep", annex, "toggle", "active", "address", "3RD", false},
            {"office", paper, "edit", "", "active", 0, false},
            {"office", paper, "edit", "", "units", "BOX", true},
            {"office", paper, "toggle", "active", "genericdesc", "PAPER, A4", false},
            {"doc", navarro, "edit", "", "firstname", "JOSEPH", true},
            {"hmo", maxicare, "edit", "", "hidden", 1, true},
            {"hmo", maxicare, "toggle", "hidden", "description", "MAXICARE HEALTHCARE", false},
            {"hmo", maxicare, "toggle", "hidden", "hidden", 1, true},
        };
        // Row names read like "lab toggle phic after fscode". A non-toggle row has an empty flag,
        // so two blanks appear there.
        for (const Case& c : cases)
            QTest::addRow("%s %s %s after %s", c.editor, c.action, c.flag, c.column)
                << c.editor << c.entry << c.action << c.flag << c.column << c.value << c.refused;
    }
    void actionRefusedOnlyForWhatItWritesOrReliesOn()
    {
        QFETCH(QString, editor);
        QFETCH(QStringList, entry);
        QFETCH(QString, action);
        QFETCH(QString, flag);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, refused);
        auto a = makeEditor(editor);
        Fixture& f = shared_.fresh(a->table());
        const QString table = a->table();
        const QString code = saveNew(*a, entry).value();
        QVERIFY(!code.isEmpty());
        // The pointer is null for editors that are not a ProcedureEditor. The rates and account
        // branches dereference it.
        auto* procedures = dynamic_cast<ProcedureEditor*>(a.get());
        const db::ReadMark listedAt = listedNow(*a);
        const db::Row listed = rowOf(f.sb, table, code);  // A's list
        // Any action string other than the five named falls through to Remove.
        const RowAction act = action == "edit"      ? RowAction::Edit
                              : action == "toggle"  ? RowAction::Toggle
                              : action == "rates"   ? RowAction::Rates
                              : action == "account" ? RowAction::Account
                              : action == "package" ? RowAction::Package
                                                    : RowAction::Remove;
        const QStringList relies = a->relies(act, flag);
        // A presses the button; the rate panel reads the stored rates.
        const db::AsShown asShown = shownOf(*a, listed, listedAt, relies);
        QVERIFY(!asShown.isNull());
        // The stored rates are read before B's change, as the rate panel would have read them. For
        // other editors an empty AsShown stands in.
        const db::AsShown stored = procedures ? ratesOf(*procedures, code) : db::AsShown();

        // Workstation B.
        f.sb.exec(test::kTarnFile, "UPDATE " + table + " SET " + column + " = ? WHERE code = ?", {value, code});
        // A text snapshot of the whole table, so a refused action can be shown to have written
        // nothing.
        const QStringList before = test::TableText(f.sb.path(test::kTarnFile), table);

        // A button pressed now on the row as listed.
        const Result<RowNow> again = a->readAgain(listed, listedAt, relies);
        QVERIFY(again.ok());
        // A button pressed now finds Changed exactly when the case expects refusal, and Same
        // otherwise.
        QCOMPARE(int(again->state), int(refused ? db::AsShown::State::Changed : db::AsShown::State::Same));
        if (action == "package")
            return;  // the package maker's save checks the row it was given

        // The action of a panel opened before B's change.
        Result<void> done;
        // The name is read from the first column's field. It is used both for A's edit and for the
        // check below.
        QString name = listed.text(a->columns().front().field);
        if (action == "edit") {
            SaveRequest r;
            r.isNew = false;
            r.row = listed;
            r.shown = asShown;
            r.fields = a->entryOf(listed);
            // The assignment also updates name. Worked example: "CBC" becomes "CBC II", which is
            // what the check after the save expects.
            r.fields[0] = name += " II";
            r.confirm = [](const QString&) { return true; };
            const Result<QString> saved = a->save(r);
            // The request is marked stale exactly when the save is refused.
            QCOMPARE(r.stale, refused);
            done = saved ? Ok() : Fail(saved.error());
        } else if (action == "toggle") {
            done = a->toggle(listed, asShown, flag);
        } else if (action == "remove") {
            done = a->remove(listed, asShown);
        } else if (action == "rates") {
            // Every rate line is set to 150. The check afterwards looks for at least one stored
            // rate of 150 for the code.
            std::vector<RateLine> lines = procedures->PutRateDatas(code).value();
            QVERIFY(!lines.empty());
            for (RateLine& l : lines)
                l.rate = 150;
            // SaveRates gets both A's shown row and the rates stored when the panel opened, so a
            // change to either can be seen.
            done = procedures->SaveRates(listed, asShown, stored, lines);
        } else {
            done = procedures->SetAccount(listed, asShown, "4192");
        }
        QCOMPARE(done.ok(), !refused);
        // A refusal names the entry and leaves the table text exactly as it was after B's write.
        if (refused) {
            QVERIFY2(done.error().contains(a->entryName(listed) + " was changed at another workstation"),
                     qPrintable(done.error()));
            QCOMPARE(test::TableText(f.sb.path(test::kTarnFile), table), before);
            return;
        }
        // What A did is stored, and B's change stays.
        const db::Row after = rowOf(f.sb, table, code);
        // B's value survives A's action, whatever A wrote.
        QVERIFY2(db::SameStored(after[column], value), qPrintable(after.text(column)));
        if (action == "edit")
            QCOMPARE(after.text(a->columns().front().field), name);
        else if (action == "toggle")
            QCOMPARE(after.flag(flag), !listed.flag(flag));
        else if (action == "rates")
            QVERIFY(f.sb.value(test::kTarnFile, "SELECT count(*) FROM " + RateTable(procedures->mode()) +
                                                    " WHERE code = ? AND rates = 150", {code}).toInt() > 0);
        else
            QCOMPARE(after.text("fscode"), QString("4192"));
    }

    // Checks what may be done to reserved departments and companies, and which companies an
    // operator other than the master account can list.
    void reservedDepartmentsAndCompanies()
    {
        Fixture f;
        SupplierEditor dep;
        // Kind 1 switches the supplier editor to the department table.
        dep.setKind(1);
        // INSERT OR IGNORE leaves any such row the fixture already holds as it is.
        f.sb.exec(test::kTarnFile, "INSERT OR IGNORE INTO xDepartments (code, departments, active) VALUES ('0000003', 'PHARMACY', 1), "
                                   "('0000010', 'NURSING', 1), ('0000025', 'ANNEX', 1)");
        const db::Row three = rowOf(f.sb, "xDepartments", "0000003");
        const db::Row ten = rowOf(f.sb, "xDepartments", "0000010");
        const db::Row annex = rowOf(f.sb, "xDepartments", "0000025");
        // In these checks 0000003 cannot be toggled; 0000010 can be toggled but not removed.
        // 0000025, the first number handed out, can be removed. The name field of 0000010 is
        // locked while its address field is not.
        QVERIFY(dep.toggleRefusal(three, "active"));
        QVERIFY(!dep.toggleRefusal(ten, "active"));
        QVERIFY(dep.removeRefusal(ten));
        QVERIFY(!dep.removeRefusal(annex));
        QVERIFY(dep.fieldLocked(0, ten) && !dep.fieldLocked(1, ten) && !dep.fieldLocked(0, annex));
        // The name of a reserved department stays, its address changes.
        QVERIFY(saveEdit(dep, ten, {"SOMETHING ELSE", "2nd floor"}).ok());
        QCOMPARE(rowOf(f.sb, "xDepartments", "0000010").text("departments"), ten.text("departments"));
        QCOMPARE(rowOf(f.sb, "xDepartments", "0000010").text("address"), QString("2ND FLOOR"));

        // true makes this the master account's editor: it lists C000000 and types above 2, which
        // the clerk's false editor does not.
        ChargeToEditor hmo(true);
        const db::Row c1 = rowOf(f.sb, "xChargeTo", "C000001");
        // The refusal carries text, and the reserved-code wording is part of it.
        QVERIFY(hmo.removeRefusal(c1).text.contains("...is a Reserved Code."));
        SaveRequest r;
        r.isNew = false;
        r.row = c1;
        r.shown = shownOf(hmo, c1);
        r.fields = {"RENAMED", "COMPANY - 01", "NO"};
        QString asked;
        // The callback records the question and answers No.
        r.confirm = [&](const QString& q) { asked = q; return false; };
        auto answer = hmo.save(r);
        // Declining the question fails the save with an empty error, so there is no message to
        // show beyond the question itself.
        QVERIFY(!answer.ok() && answer.error().isEmpty());
        QVERIFY(asked.contains("Do you really want to Edit this one?"));
        QCOMPARE(rowOf(f.sb, "xChargeTo", "C000001").text("description"), c1.text("description"));

        // An operator other than the master account sees neither C000000 nor types above 2.
        f.sb.exec(test::kTarnFile, "INSERT INTO xChargeTo (code, description, code2) VALUES ('C000005', 'SECRET', '03')");
        ChargeToEditor clerk(false);
        const auto rows = ReadList(G().TarnFileDb, clerk.listQuery(0), Filter::All).value();
        for (const db::Row& row : rows)
            QVERIFY(row.text("code") != "C000000" && row.text("code") != "C000005");
        // The clerk's count agrees with the rows it lists. The master's count exceeds it, at least
        // by C000005.
        QCOMPARE(CountList(G().TarnFileDb, clerk.listQuery(0), Filter::All).value(), qint64(rows.size()));
        QVERIFY(CountList(G().TarnFileDb, hmo.listQuery(0), Filter::All).value() > qint64(rows.size()));
    }

};

// The tests need no GUI application, so the main creates only a core application.
QTEST_GUILESS_MAIN(TestLibraryParties)
#include "test_library_parties.moc"
