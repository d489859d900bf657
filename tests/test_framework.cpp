// Paths, text helpers, credentials, the branch check every login makes, client copies and
// case notes.
#include "tests/support/testkit.h"

#include "framework/branches.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/clock.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tarn;
using namespace tarn::test;

namespace {

// Inserts a patient row with fixed filler fields; only the account number, the last name and the
// birth date vary, the birth date as ISO text such as "1966-03-15".
void addPatient(const test::Sandbox& box, const QString& accno, const QString& last, const QString& birth)
{
    // The three values are bound to the ? markers in their listed order.
    box.exec(kMainData,
             "INSERT INTO patient (accno, lastname, firstname, middlename, birthdate, civilstatus, sex, streetno, "
             "barangay, muncity, province, zipno, cellno, landline, encoder) VALUES (?, ?, 'ANA', '.', ?, 'SINGLE', "
             "'FEMALE', '1', 'POBLACION', 'TOWN', 'PROVINCE', '1000', '0917', 'DR. CRUZ', 'admin')",
             {accno, last, birth});
}
}  // namespace

class FrameworkTest : public QObject {
    Q_OBJECT
private slots:
    void dataPaths();
    void menuProgramStart_data();
    void menuProgramStart();
    void cleanText_data();
    void cleanText();
    void ageText_data();
    void ageText();
    void units_data();
    void units();
    void hashCredential();
    void loginChecksArgon2();
    void loginReportsDatabaseFailure();
    void branchExists();
    void accountInUse();
    void seniorTurnsSixty();
    void caseNoteSearchOrder();
    void clientControlsCreateAndRefresh();
    void clientControlsWithoutPatient();
    void caseNoteAllOrNothing();
};

// Checks that every database path is derived from ServerPath, and what a failed call leaves
// behind.
void FrameworkTest::dataPaths()
{
    // The sandbox builds a server tree and points the globals at it, as the first comparison
    // shows.
    test::Sandbox box;
    Globals& g = G();
    QCOMPARE(g.ServerPath, box.server());
    // SetDataPaths answers true when the derived files exist, and fills fields such as BookDb =
    // server + "DataServOff/BRANCH/Books/book.mdb".
    QVERIFY(SetDataPaths());
    QCOMPARE(g.BookDb, box.server() + "DataServOff/BRANCH/Books/book.mdb");
    QCOMPARE(g.CashierDb, box.server() + "DataServOff/BRANCH/Books/Cashier.mdb");
    QCOMPARE(g.Temp3Db, box.programDir() + "/Dummy/temp3.mdb");
    QCOMPARE(g.ParentDir, box.workstation());
    const QString before = g.MamResDb;
    QVERIFY(SetDataPaths());
    QCOMPARE(g.MamResDb, before);  // the branch has no part in the paths
    // After a successful call, every result database in search order exists on disk.
    for (const QString& p : ResultDbsInSearchOrder())
        QVERIFY2(QFile::exists(p), qPrintable(p));

    // Without its trailing separator the server path runs into "Tarnholt".
    g.ServerPath = box.server().chopped(1);
    // A bad server path makes the call answer false rather than throw.
    QVERIFY(!SetDataPaths());
    // System database there, laboratory results missing: False, both paths already changed.
    g.ServerPath = box.server();
    QFile::remove(box.path(kLabRes));
    // Cleared so that the comparison below shows SetDataPaths rewrote it before failing.
    g.SystemDb.clear();
    QVERIFY(!SetDataPaths());
    QCOMPARE(g.SystemDb, box.server() + "Tarnholt/tarnholt.mdb");
    QCOMPARE(g.LabResDb, box.server() + kLabRes);
}

// Quitting starts the workstation's menu program; when that cannot be, the user is told which
// file and why (the program ends all the same).
void FrameworkTest::menuProgramStart_data()
{
    QTest::addColumn<QString>("menu");  // what stands at ParentDir/tollgate: "program", "file", "folder", "none"
    QTest::addColumn<bool>("starts");  // what the starter answers
    QTest::addColumn<QString>("says");  // empty: started
    // Only this row and the refused one reach the starter; the others fail on the file check
    // first.
    QTest::newRow("started") << "program" << true << "";
    QTest::newRow("missing") << "none" << true << "It is not there.";
    QTest::newRow("not a program") << "file" << true << "It is not a program that can be run.";
    QTest::newRow("a folder") << "folder" << true << "It is not a program that can be run.";
    QTest::newRow("refused by the system") << "program" << false << "It could not be started.";
}

void FrameworkTest::menuProgramStart()
{
    QFETCH(QString, menu);
    QFETCH(bool, starts);
    QFETCH(QString, says);
    test::Sandbox box;
    // ParentDir ends with its separator, so the name is appended directly.
    const QString path = box.workstation() + "tollgate";
    // Removed first, so that each row starts with nothing at the path before building its own kind
    // of entry.
    QFile::remove(path);
    if (menu == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (menu != "none") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A shell header makes the file a script; the permissions set next decide whether it
        // counts as a program.
        f.write("#!/bin/sh\n");
        f.close();
        // Only "program" gets the owner's execute bit; "file" is read-only and so is "not a
        // program that can be run".
        QVERIFY(f.setPermissions(menu == "program" ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner));
    }
    QStringList started;
    // The lambda stands in for starting a process: it records the path and answers the row's
    // starts, so false yields "It could not be started."
    const Result<> r = StartMenuProgram([&](const QString& p) {
        started << p;
        return starts;
    });
    QCOMPARE(r.ok(), says.isEmpty());
    // The starter runs only for an executable file, and exactly once, with the full path.
    QCOMPARE(started, menu == "program" ? QStringList{path} : QStringList{});
    if (!says.isEmpty()) {
        // The message gives the heading, the path and the reason, each on its own line.
        QVERIFY2(r.error().contains("The menu program could not be started:\n" + path + "\n" + says), qPrintable(r.error()));
        QVERIFY2(r.error().contains("start Quayside"), qPrintable(r.error()));
    }
}

void FrameworkTest::cleanText_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    // An apostrophe becomes a backtick, runs of blanks shrink to one, and blanks at both ends go.
    QTest::newRow("apostrophe and spaces") << "  O'Brien   de   la  Cruz " << "O`Brien de la Cruz";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only spaces") << "     " << "";
    // Only spaces collapse: a tab, even a leading one, is kept.
    QTest::newRow("tab kept") << "\tA  B" << "\tA B";
    // The controls that reorder how text is drawn go: with U+202E "ABC" is drawn "CBA".
    QTest::newRow("right-to-left override") << QStringLiteral("<b>BOLD</b> \u202EABC") << "<b>BOLD</b> ABC";
    // U+202A to U+202E, the embeddings and overrides, are removed.
    QTest::newRow("embeddings and overrides") << QStringLiteral("\u202AA\u202BB\u202CC\u202DD\u202EE") << "ABCDE";
    // U+2066 to U+2069, the isolates, are removed.
    QTest::newRow("isolates") << QStringLiteral("\u2066A\u2067B\u2068C\u2069D") << "ABCD";
    QTest::newRow("a control between spaces") << QStringLiteral(" CRUZ \u202E ANA \u2069") << "CRUZ ANA";
    // Their neighbours are ordinary characters and stay.
    QTest::newRow("neighbours kept") << QStringLiteral("A\u2029B\u202FC\u2065D\u206AE")
                                     << QStringLiteral("A\u2029B\u202FC\u2065D\u206AE");
}

void FrameworkTest::cleanText()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QString arg = in;
    // CleanText takes its argument by reference and returns the cleaned text as well.
    QCOMPARE(CleanText(arg), out);
    QCOMPARE(arg, out);  // cleaned in place too
}

void FrameworkTest::ageText_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("on");
    QTest::addColumn<QString>("age");
    // Whole years once the birthday has passed: 2026 − 1990 = 36.
    QTest::newRow("years") << QDate(1990, 1, 10) << QDate(2026, 3, 14) << "36";
    // The birthday is six days off, so one year less: 35.
    QTest::newRow("birthday later this month") << QDate(1990, 3, 20) << QDate(2026, 3, 14) << "35";
    QTest::newRow("birthday today") << QDate(1990, 3, 14) << QDate(2026, 3, 14) << "36";
    // Under one year, full months are counted: 17 March 2025 to 14 March 2026 is 11 months and
    // some days.
    QTest::newRow("362 days is 11 months") << QDate(2025, 3, 17) << QDate(2026, 3, 14) << "11 M";
    QTest::newRow("five months") << QDate(2025, 10, 1) << QDate(2026, 3, 14) << "5 M";
    // Under one month, days are counted: 1 to 14 March gives "13 D".
    QTest::newRow("days") << QDate(2026, 3, 1) << QDate(2026, 3, 14) << "13 D";
    QTest::newRow("day of birth") << QDate(2026, 3, 14) << QDate(2026, 3, 14) << "0 D";
    // A birth after the reference date is not refused and gives a negative day count.
    QTest::newRow("born after") << QDate(2026, 3, 16) << QDate(2026, 3, 14) << "-2 D";
}

void FrameworkTest::ageText()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, on);
    QFETCH(QString, age);
    QCOMPARE(GetAgeText(birth, on), age);
}

void FrameworkTest::units_data()
{
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("units");
    // Without a bracket, the result is empty.
    QTest::newRow("none") << "CBC" << "";
    // The text runs from the first "(" and leaves out the ")" that ends the description, so inner
    // brackets are kept.
    QTest::newRow("one pair") << "X-RAY (2 VIEWS)" << "(2 VIEWS";
    QTest::newRow("two pairs") << "FBS (1) (FASTING)" << "(1) (FASTING";
}

void FrameworkTest::units()
{
    QFETCH(QString, desc);
    QFETCH(QString, units);
    QCOMPARE(GetUnits(desc), units);
}

void FrameworkTest::hashCredential()
{
    // An empty credential hashes to 0, and a single character to its code.
    QCOMPARE(HashCredential(""), 0);
    QCOMPARE(HashCredential("A"), 65);
    QCOMPARE(HashCredential(QString(QChar(0x20AC))), 0x80);  // the euro sign is 128 in the code page
    // Trailing blanks and letter case both change the hash, so the raw text is hashed, not the
    // cleaned one.
    QVERIFY(HashCredential("anna") != HashCredential("anna "));
    QVERIFY(HashCredential("anna") != HashCredential("ANNA"));
    // Long input stays inside the modulus and never overflows.
    const qint32 h = HashCredential(QString(500, QChar(0xFF)));
    // The result is under 2^25, which is 33554432.
    QVERIFY(h >= 0 && h < (1 << 25));
    // The decimal text fits the running value being multiplied by 61 before each character is
    // added: 65·61 + 66 = 4031.
    QCOMPARE(HashCredentialText("AB"), QString::number(66 + 65 * 61));
}

void FrameworkTest::loginChecksArgon2()
{
    test::Sandbox box;
    // The arguments are name, password, letters, branch and full name, as the comparisons below
    // show.
    box.addUser("Anna", "pa55word", "DA", "MAIN", "Anna Cruz");
    const QString sys = G().SystemDb;
    auto ok = CheckLogin(sys, "Anna", "pa55word");
    QCOMPARE(ok.status, LoginResult::Ok);
    QCOMPARE(ok.letters, QStringLiteral("DA"));
    QCOMPARE(ok.branch, QStringLiteral("MAIN"));
    QCOMPARE(UserFullName(sys, "Anna"), QStringLiteral("Anna Cruz"));
    // A wrong password and an unknown name give the same status.
    QCOMPARE(CheckLogin(sys, "Anna", "pa55wor").status, LoginResult::Unknown);
    QCOMPARE(CheckLogin(sys, "Nobody", "pa55word").status, LoginResult::Unknown);
    QCOMPARE(CheckLogin(sys, box.adminName(), box.adminPassword()).status, LoginResult::Ok);
    // A password with an apostrophe and blanks is stored cleaned and works typed as it was
    // given, in every program (they all log in here).
    box.addUser("Ben", "  it's  mine ", "D");
    // The typed password is cleaned the same way before checking, so "it's mine" matches the
    // stored "it`s mine".
    QCOMPARE(CheckLogin(sys, "Ben", "it's mine").status, LoginResult::Ok);
    QCOMPARE(CheckLogin(sys, "Ben", "it`s mine").status, LoginResult::Ok);
    // Dropping the apostrophe changes the text, so the login is refused.
    QCOMPARE(CheckLogin(sys, "Ben", "its mine").status, LoginResult::Unknown);
    // No password is kept in a form other than Argon2id.
    for (const auto& r : box.rows("Tarnholt/tarnholt.mdb", "SELECT roomcode FROM xPhilhealth"))
        QVERIFY2(r.text("roomcode").startsWith("$argon2id$"), qPrintable(r.text("roomcode")));
}

void FrameworkTest::loginReportsDatabaseFailure()
{
    test::Sandbox box;
    // A missing system database gives DbFailure, not Unknown.
    QFile::remove(G().SystemDb);
    QCOMPARE(CheckLogin(G().SystemDb, box.adminName(), box.adminPassword()).status, LoginResult::DbFailure);
}

void FrameworkTest::branchExists()
{
    test::Sandbox box;
    box.addBranch("CEBU", "Cebu Branch");
    const QString sys = box.path(kSystem);
    // valueOr: a file that cannot be read fails either way.
    QVERIFY(BranchExists(sys, "MAIN").valueOr(false));
    // Branch codes match without regard to case: "cebu" finds CEBU.
    QVERIFY(BranchExists(sys, "cebu").valueOr(false));
    QVERIFY(!BranchExists(sys, "VANTORO").valueOr(true));
    QVERIFY(!BranchExists(sys, "").valueOr(true));
    // Quotes in the code are taken as part of a literal code that matches no branch.
    QVERIFY(!BranchExists(sys, "MAIN' OR '1'='1").valueOr(true));
}

void FrameworkTest::accountInUse()
{
    test::Sandbox box;
    QVERIFY(!AccountInUse("T000001"));
    // Found only as the last seven characters of a receipt's payor.
    box.exec(kBook, "INSERT INTO officialreceipt (orno, payor) VALUES ('OR0000001', 'CRUZ, ANA (.) T000001')");
    QVERIFY(AccountInUse("T000001"));
    QVERIFY(!AccountInUse("T000002"));
    // The explanation of an AR voucher is searched as well.
    box.exec(kBook, "INSERT INTO arvoucher (arno, explanation) VALUES ('AR0000001', 'CHARGE T000002')");
    QVERIFY(AccountInUse("T000002"));
    // A clinic record's accno column in the main data marks the account as in use too.
    box.exec(kMainData, "INSERT INTO clinicrecords (caseno, accno) VALUES ('IP-0000001', 'H000003')");
    QVERIFY(AccountInUse("H000003"));
    // A book that cannot be read must not let a delete through.
    QFile::remove(G().BookDb);
    QVERIFY(AccountInUse("T000009"));
}

void FrameworkTest::seniorTurnsSixty()
{
    test::Sandbox box;
    // Fixes the clock, so that ages are taken on 14 March 2026.
    box.setNow(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
    // Turns sixty tomorrow, so not yet a senior.
    addPatient(box, "T000001", "TOMORROW", "1966-03-15");
    // Turns sixty today, so the birthday itself counts.
    addPatient(box, "T000002", "TODAY", "1966-03-14");
    QVERIFY(!IsSenior("T000001"));
    QVERIFY(IsSenior("T000002"));
    // An account with no patient row is not a senior.
    QVERIFY(!IsSenior("T999999"));
}

void FrameworkTest::caseNoteSearchOrder()
{
    test::Sandbox box;
    box.exec(kXrayRes, "INSERT INTO xRecords (caseno, referredby, diagnosis) VALUES ('OR0000005', 'DR. XRAY', 'AGENT X')");
    box.exec(kLabRes, "INSERT INTO xRecords (caseno, referredby, diagnosis) VALUES ('OR0000005', 'DR. LAB', '')");
    // The laboratory database is searched before the x-ray one: false reads referredby and finds
    // the laboratory's "DR. LAB".
    QCOMPARE(GetCaseNote("OR0000005", false), QStringLiteral("DR. LAB"));
    // true reads diagnosis; the laboratory's is empty, so the x-ray's "AGENT X" is returned.
    QCOMPARE(GetCaseNote("OR0000005", true), QStringLiteral("AGENT X"));  // empty ones are passed over
    QCOMPARE(GetReferredBy("OR0000005"), QStringLiteral("DR. LAB"));
    // A case found nowhere gives an empty string.
    QCOMPARE(GetCaseNote("OR0000006", false), QString());
    QFile::remove(box.path(kXrayRes));
    // The case is not in the laboratory database, so the search reaches the missing x-ray file and
    // throws instead of answering empty.
    QVERIFY_THROWS_EXCEPTION(db::DbError, GetReferredBy("OR0000006"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, GetCaseNote("OR0000006", false));
}

void FrameworkTest::clientControlsCreateAndRefresh()
{
    test::Sandbox box;
    addPatient(box, "T000001", "CRUZ", "1990-01-10");
    addPatient(box, "T000002", "REYES", "1980-05-05");
    // Returns the client's file number: 1 for the first, then 2 for the next.
    QCOMPARE(PutClientControls("T000001", 1), 1);  // first client of an empty database
    QCOMPARE(PutClientControls("T000002", 1), 2);
    box.exec(kMainData, "UPDATE patient SET lastname = 'CRUZ-SANTOS' WHERE accno = 'T000001'");
    // A later date makes the refreshed age different from the first one.
    box.setNow(QDateTime(QDate(2027, 6, 1), QTime(8, 0)));
    QCOMPARE(PutClientControls("T000001", 1), 1);  // keeps its file number
    auto row = box.rows(kXrayRes, "SELECT * FROM xControls WHERE accno = 'T000001'");
    QCOMPARE(row.size(), size_t(1));
    QCOMPARE(row[0].text("lastname"), QStringLiteral("CRUZ-SANTOS"));
    // The age is taken again from 1990-01-10 on 2027-06-01: 37.
    QCOMPARE(row[0].text("age"), QStringLiteral("37"));
    // Kind 1 writes to the x-ray results only, and the laboratory's xControls stays empty.
    QCOMPARE(box.value(kLabRes, "SELECT count(*) FROM xControls").toInt(), 0);
    QCOMPARE(PutClientControls("T000001", 7), 0);  // no result database of that kind
}

void FrameworkTest::clientControlsWithoutPatient()
{
    test::Sandbox box;
    // Without a patient row, nothing is written and 0 is returned.
    QCOMPARE(PutClientControls("T000404", 4), 0);
    QCOMPARE(box.value(kLabRes, "SELECT count(*) FROM xControls").toInt(), 0);
}

void FrameworkTest::caseNoteAllOrNothing()
{
    test::Sandbox box;
    box.exec(kLabRes, "INSERT INTO xRecords (caseno, referredby) VALUES ('OR0000001', 'OLD')");
    box.exec(kXrayRes, "INSERT INTO xRecords (caseno, referredby) VALUES ('OR0000001', 'OLD')");
    box.exec(kXrayRes, "INSERT INTO xRecords (caseno, referredby) VALUES ('AR0000001', 'OLD')");
    // The note is cleaned in place: trimmed, with its apostrophe turned into a backtick.
    QString note = "  Dr. O'Neil  ";
    // Writes referredby in every result database that holds the case.
    PutCaseNote(note, "OR0000001", false);
    QCOMPARE(note, QStringLiteral("Dr. O`Neil"));
    QCOMPARE(box.value(kLabRes, "SELECT referredby FROM xRecords WHERE caseno='OR0000001'").toString(), note);
    QCOMPARE(box.value(kXrayRes, "SELECT referredby FROM xRecords WHERE caseno='OR0000001'").toString(), note);
    // An invoice with the same seven digits is another document.
    QCOMPARE(box.value(kXrayRes, "SELECT referredby FROM xRecords WHERE caseno='AR0000001'").toString(),
             QStringLiteral("OLD"));
    // One result database missing: nothing changes anywhere.
    QFile::remove(box.path("DataServOff/BRANCH/tarnmamres.mdb"));
    QString other = "NEW";
    QVERIFY_THROWS_EXCEPTION(db::DbError, PutCaseNote(other, "OR0000001", false));
    // The laboratory database is still there, yet its row keeps the earlier note.
    QCOMPARE(box.value(kLabRes, "SELECT referredby FROM xRecords WHERE caseno='OR0000001'").toString(), note);
}

// Runs under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(FrameworkTest)
#include "test_framework.moc"
