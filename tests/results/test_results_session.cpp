// The result program's start and login: the start argument, the server folder, the login
// through the one login check with the area right and the branch rule, the copies of the
// branch data, the report headers and the signatories' settings.
#include "results_fixture.h"

#include "framework/credentials.h"
#include "framework/files.h"
#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "platform/settings.h"

#include <QSettings>
#include <QtTest>

using namespace tarn;
using namespace tarn::results;

class ResultsSessionTest : public QObject {
    Q_OBJECT

private slots:
    // A start argument counts only when it is the single argument after the program name and reads
    // exactly "2" or "3". "02" gives 0, so the text is matched as written rather than parsed as a
    // number. "1", an empty argument, no argument and two arguments also give 0.
    void startArgument_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("expected");
        QTest::newRow("laboratory") << QStringList{"Morvast", "2"} << 2;
        QTest::newRow("radiology") << QStringList{"Morvast", "3"} << 3;
        QTest::newRow("leading zero") << QStringList{"Morvast", "02"} << 0;
        QTest::newRow("cashier's argument") << QStringList{"Morvast", "1"} << 0;
        QTest::newRow("empty") << QStringList{"Morvast", ""} << 0;
        QTest::newRow("none") << QStringList{"Morvast"} << 0;
        QTest::newRow("two") << QStringList{"Morvast", "2", "3"} << 0;
    }
    void startArgument()
    {
        QFETCH(QStringList, args);
        QFETCH(int, expected);
        // StartArgument takes the whole argument list, program name first, and returns the area
        // number, or 0 when the argument is refused.
        QCOMPARE(StartArgument(args), expected);
    }

    void versionText()
    {
        // A zero third part is left out ("v1.0"); with 2, 3, 7 all three parts are shown.
        QCOMPARE(MakeVersionText(1, 0, 0), QStringLiteral("v1.0"));
        QCOMPARE(MakeVersionText(2, 3, 7), QStringLiteral("v2.3.7"));
    }

    // The slide of the pop-ups: on for a workstation that never stored the switch, else as
    // stored (either form of the stored value).
    void windowLookAtStart_data()
    {
        // An empty string means nothing is stored for this row; "False" checks that the word form
        // of a boolean is read as well as "0".
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("slides");
        QTest::newRow("never stored") << QString() << true;
        QTest::newRow("switched off") << "0" << false;
        QTest::newRow("switched on") << "1" << true;
        QTest::newRow("False") << "False" << false;
    }
    void windowLookAtStart()
    {
        QFETCH(QString, stored);
        QFETCH(bool, slides);
        test::ResultsSandbox sb;
        // The value is written only when the row has one, so "never stored" leaves the key absent
        // rather than stored empty.
        if (!stored.isEmpty())
            settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("RunForms"), stored);
        // The flag is preset to the opposite of the expected answer, so the comparison proves that
        // ReadWindowLook wrote it.
        G().FormAnimation = !slides;
        ReadWindowLook();
        QCOMPARE(G().FormAnimation, slides);
        // The slide step comes out as 2000 in every row, whatever the stored switch.
        QCOMPARE(G().SlideStep, 2000);
    }

    // An empty server folder setting is refused instead of replaced by a guessed share.
    void emptyServerPathIsRefused()
    {
        test::ResultsSandbox sb;
        settings::SaveSetting(QStringLiteral("ServerPath"), QStringLiteral("Value"), QString());
        QVERIFY(!results::SetStartPaths());
        QVERIFY(G().ServerPath.isEmpty());
        // Read back with the default "unset", the value is still the empty string: the refused
        // start neither replaced nor removed the stored setting.
        QCOMPARE(settings::GetSetting(QStringLiteral("ServerPath"), QStringLiteral("Value"), QStringLiteral("unset")),
                 QString());
        settings::SaveSetting(QStringLiteral("ServerPath"), QStringLiteral("Value"), sb.server());
        // Once the sandbox's server folder is stored, the start succeeds, and the system database
        // path points into that folder.
        QVERIFY(results::SetStartPaths());
        QCOMPARE(G().SystemDb, sb.path(test::kSystem));
    }

    void login_data()
    {
        QTest::addColumn<int>("startArg");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("power");
        QTest::newRow("laboratory, I") << 2 << "I" << "pw" << int(LoginAnswer::Accepted) << false;
        QTest::newRow("radiology, J") << 3 << "J" << "pw" << int(LoginAnswer::Accepted) << false;
        QTest::newRow("radiology, I only") << 3 << "I" << "pw" << int(LoginAnswer::Refused) << false;
        QTest::newRow("laboratory, lower-case i") << 2 << "i" << "pw" << int(LoginAnswer::Refused) << false;
        QTest::newRow("laboratory, cashier") << 2 << "D" << "pw" << int(LoginAnswer::Refused) << false;
        QTest::newRow("power user") << 2 << "OI" << "pw" << int(LoginAnswer::Accepted) << true;
        // The power letter is known even when the area right is missing, until the next lock.
        QTest::newRow("power without the area") << 3 << "OI" << "pw" << int(LoginAnswer::Refused) << true;
        QTest::newRow("wrong password") << 2 << "I" << "nope" << int(LoginAnswer::Refused) << false;
    }
    void login()
    {
        QFETCH(int, startArg);
        QFETCH(QString, letters);
        QFETCH(QString, password);
        QFETCH(int, outcome);
        QFETCH(bool, power);
        // The sandbox is built for the row's area so the login checks the right letter.
        test::ResultsSandbox sb(startArg);
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), letters, {}, QStringLiteral("ANA REYES, RMT"));
        // The letters exactly as given (the user editor stores them upper-cased).
        sb.exec(test::kSystem, QStringLiteral("UPDATE xPhilhealth SET hospno = ?"), {letters});
        // Login does the password check, the area right and the branch rule in one call and
        // answers with a kind and a message.
        const LoginAnswer o = Login(QStringLiteral("medtech"), password);
        QCOMPARE(int(o.kind), outcome);
        QCOMPARE(RS().PowerUser, power);
        if (o.kind == LoginAnswer::Accepted) {
            QVERIFY(o.message.isEmpty());
            QCOMPARE(G().CurrentUser, QStringLiteral("medtech"));
            QCOMPARE(G().CurrentUserFullName, QStringLiteral("ANA REYES, RMT"));
            QCOMPARE(RS().MedtechName, QStringLiteral("ANA REYES, RMT"));
            QCOMPARE(G().BranchCode, sb.branch());
            // The default sandbox has the local laboratory copy and no offline copy, so the probed
            // location is LocLocal, as in the "local only" row of dataLocation.
            QCOMPARE(RS().DataLocation, int(LocLocal));
            QVERIFY(RS().UserRights[7] && RS().UserRights[8] && RS().UserRights[9]);
            // The caption ends in two blanks.
            QCOMPARE(BranchCaption(), QStringLiteral("Test Branch MAIN (MAIN Branch)  "));
            // The signatory name depends on the area: the laboratory gets PATHOLOGIST and
            // radiology gets RADIOLOGIST.
            QCOMPARE(RS().PathologistName, startArg == 2 ? QStringLiteral("PATHOLOGIST") : QStringLiteral("RADIOLOGIST"));
        } else {
            // A wrong password and a missing right give the same refusal text, so the message does
            // not tell which check failed.
            QVERIFY(o.message.contains(QStringLiteral("Sorry medtech...")));
            QVERIFY(o.message.contains(QStringLiteral("is not recognized by the server.")));
            // A refused login leaves no branch code; compare noDataCopy, where the user check
            // passed and the branch code stays.
            QVERIFY(G().BranchCode.isEmpty());
            QVERIFY(G().CurrentUser.isEmpty());
        }
    }

    void branchRule_data()
    {
        QTest::addColumn<QString>("branchTxt");
        QTest::addColumn<bool>("accepted");
        // The first line of branch.txt is compared, trimmed and case-insensitive, with the sandbox
        // branch MAIN; the second line is ignored.
        QTest::newRow("same, other case and blanks") << " main \nOTHER" << true;
        QTest::newRow("another branch") << "NORTH" << false;
        QTest::newRow("missing file") << "<none>" << false;
    }
    void branchRule()
    {
        QFETCH(QString, branchTxt);
        QFETCH(bool, accepted);
        test::ResultsSandbox sb;
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("I"));
        if (branchTxt == QLatin1String("<none>"))
            QFile::remove(sb.workstation() + QStringLiteral("branch.txt"));
        else
            sb.writeBranchTxt(branchTxt);
        QCOMPARE(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind == LoginAnswer::Accepted, accepted);
    }

    // A system database that cannot be read is a connection failure, at the first login too;
    // the message names the file and the reason after the usual lines.
    void databaseFailure_data()
    {
        QTest::addColumn<QString>("damage");  // "away": the file is gone; else the table dropped
        QTest::addColumn<QString>("reason");
        QTest::newRow("file gone") << "away" << "database file not found";
        QTest::newRow("users table missing") << "xPhilhealth" << "no such table: xPhilhealth";
        QTest::newRow("personnel table missing") << "xPersonnel" << "no such table: xPersonnel";
    }
    void databaseFailure()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        test::ResultsSandbox sb;
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("I"));
        // The file is renamed so that nothing is left at its path; the original stays beside it
        // for inspection.
        if (damage == QLatin1String("away"))
            QVERIFY(QFile::rename(sb.path(test::kSystem), sb.path(test::kSystem) + QStringLiteral(".away")));
        else
            sb.exec(test::kSystem, "DROP TABLE " + damage);
        const LoginAnswer o = Login(QStringLiteral("medtech"), QStringLiteral("pw"));
        QCOMPARE(int(o.kind), int(LoginAnswer::DbFailure));
        QVERIFY2(o.message.startsWith(QStringLiteral("Server Connection failure.\r\nPlease contact system administrator."
                                                     "\r\nUse kTul for diagnostics.\r\n")),
                 qPrintable(o.message));
        // After the three fixed CRLF lines, the message names the full path of the system database
        // and the reason.
        QVERIFY2(o.message.contains(sb.path(test::kSystem) + " could not be read: " + reason), qPrintable(o.message));
        // A broken database must not be reported as an unknown user.
        QVERIFY(!o.message.contains(QStringLiteral("not recognized")));
        QVERIFY(G().CurrentUser.isEmpty());
    }

    // A user of the branch whose data answers on neither copy stays locked out.
    void noDataCopy()
    {
        test::ResultsSandbox sb;
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("I"));
        // Without the local laboratory copy, and with no offline copy made, no data location
        // answers.
        sb.removeLocalLab();
        const LoginAnswer o = Login(QStringLiteral("medtech"), QStringLiteral("pw"));
        QCOMPARE(int(o.kind), int(LoginAnswer::NoData));
        // The message starts with CRLF, the branch code and CRLF, then the failure text.
        QVERIFY(o.message.startsWith(QStringLiteral("\r\nMAIN\r\n Server Connection failure.")));
        QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));
        QVERIFY(G().CurrentUser.isEmpty());
    }

    void dataLocation_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("local");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("serverAtLoad");
        QTest::addColumn<QString>("labDir");
        // Each row combines the offline copy's presence with the local copy's. With both present,
        // ServerAtLoad picks the offline server. In every row the laboratory path is left under
        // DataServOff/BRANCH/.
        QTest::newRow("neither") << false << false << int(LocNone) << int(ServerNone) << "DataServOff/BRANCH/";
        QTest::newRow("offline only") << true << false << int(LocOffline) << int(ServerOffline) << "DataServOff/BRANCH/";
        QTest::newRow("local only") << false << true << int(LocLocal) << int(ServerLocal) << "DataServOff/BRANCH/";
        QTest::newRow("both") << true << true << int(LocBoth) << int(ServerOffline) << "DataServOff/BRANCH/";
    }
    void dataLocation()
    {
        QFETCH(bool, offline);
        QFETCH(bool, local);
        QFETCH(int, location);
        QFETCH(int, serverAtLoad);
        QFETCH(QString, labDir);
        test::ResultsSandbox sb;
        if (offline)
            sb.makeOfflineCopy();
        if (!local)
            sb.removeLocalLab();
        // ProbeDataLocation returns the combined location as an int and sets the laboratory path
        // as a side effect.
        QCOMPARE(ProbeDataLocation(), location);
        // The local test runs last and leaves its laboratory path even when it fails.
        QCOMPARE(G().LabResDb, sb.server() + labDir + QStringLiteral("tarnlabres.mdb"));
        const int server = ServerAtLoad(location);
        QCOMPARE(server, serverAtLoad);
        if (server != ServerNone) {
            // UseServer is called only when a server was chosen; with ServerNone nothing is
            // switched.
            QVERIFY(UseServer(server));
            QCOMPARE(RS().DataLocation, location);
            // The offline server reads from the online folder; the local server reads from the
            // branch folder.
            const QString dir = QLatin1String(server == ServerOffline ? files::kOnlineDir : files::kBranchDir);
            QCOMPARE(G().XrayResDb, sb.server() + dir + QStringLiteral("tarnxrayres.mdb"));
            QCOMPARE(G().LabResDb, sb.server() + dir + QStringLiteral("tarnlabres.mdb"));
            QCOMPARE(G().TarnFileDb, sb.server() + dir + QStringLiteral("tarnfile.mdb"));
            // The print definitions stay in the Tarnholt folder, whichever server is used.
            QCOMPARE(G().PrintDefDb, sb.server() + QStringLiteral("Tarnholt/printdef.mdb"));
        }
    }

    void serverSwitch_data()
    {
        QTest::addColumn<bool>("wantLocal");
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("server");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("notice");
        // The wanted server is granted when the location has it, and the notice is then empty.
        // Otherwise the other server is used, the box follows the server actually used, and the
        // notice names the unreachable one. With no location the box keeps the user's choice and
        // the notice names the branch passed in.
        QTest::newRow("local wanted, both") << true << int(LocBoth) << int(ServerLocal) << true << "";
        QTest::newRow("local wanted, local only") << true << int(LocLocal) << int(ServerLocal) << true << "";
        QTest::newRow("local wanted, offline only")
            << true << int(LocOffline) << int(ServerOffline) << false << "Sorry, Local Server cannot be reached.";
        QTest::newRow("offline wanted, both") << false << int(LocBoth) << int(ServerOffline) << false << "";
        QTest::newRow("offline wanted, local only")
            << false << int(LocLocal) << int(ServerLocal) << true << "Sorry, Offline Server cannot be reached.";
        QTest::newRow("none") << true << int(LocNone) << int(ServerNone) << true
                              << "MAIN Server Connection failure. Please contact\r\nSystem Administrator. Use kTul for "
                                 "server diagnostics.";
    }
    void serverSwitch()
    {
        QFETCH(bool, wantLocal);
        QFETCH(int, location);
        QFETCH(int, server);
        QFETCH(bool, ticked);
        QFETCH(QString, notice);
        // SwitchServer depends only on its three arguments, so this test needs no sandbox.
        const ServerSwitch s = SwitchServer(wantLocal, location, QStringLiteral("MAIN"));
        QCOMPARE(s.server, server);
        QCOMPARE(s.boxTicked, ticked);
        QCOMPARE(s.notice, notice);
    }

    void headers()
    {
        test::ResultsSandbox sb;
        const QString dummy = os::DummyDir();
        // temp7 is emptied to test the insert path.
        db::Connection::open(dummy + QStringLiteral("temp7.mdb")).exec(QStringLiteral("DELETE FROM headers"));
        db::Connection t1 = db::Connection::open(dummy + QStringLiteral("temp1.mdb"));
        t1.exec(QStringLiteral("DELETE FROM headers"));
        // temp1 is given an old row with xxx 0 to test the update path.
        t1.exec(QStringLiteral("INSERT INTO headers (company, xxx) VALUES ('OLD', 0)"));
        G().CompanyHeader[1] = QStringLiteral("ST. LUKE'S BRANCH");
        G().CompanyHeader[4] = QStringLiteral("TIN No.: 123");
        // PutMyHeaders writes CompanyHeader[1] as company and CompanyHeader[4] as tinno into
        // temp1, temp2 and temp7.
        results::PutMyHeaders();
        for (const char* file : {"temp1.mdb", "temp2.mdb", "temp7.mdb"}) {
            auto rows = db::Connection::open(dummy + QString::fromLatin1(file))
                            .rows(QStringLiteral("SELECT company, tinno, xxx FROM headers"));
            // Each file ends with exactly one row: an existing row is overwritten, not added to.
            QCOMPARE(int(rows.size()), 1);
            QCOMPARE(rows[0].text("company"), QStringLiteral("ST. LUKE'S BRANCH"));
            QCOMPARE(rows[0].text("tinno"), QStringLiteral("TIN No.: 123"));
        }
        // temp1's existing row keeps its own xxx; temp7's is stamped.
        QCOMPARE(db::Connection::open(dummy + QStringLiteral("temp1.mdb")).value(QStringLiteral("SELECT xxx FROM headers")).toInt(),
                 0);
        QCOMPARE(db::Connection::open(dummy + QStringLiteral("temp7.mdb")).value(QStringLiteral("SELECT xxx FROM headers")).toInt(),
                 1);
    }

    void updateLog()
    {
        test::ResultsSandbox sb;
        // Without update.txt in the workstation folder, the fixed text is returned.
        QCOMPARE(GetUpdateLog(), QStringLiteral("No update log found."));
        QFile f(sb.workstation() + QStringLiteral("update.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("first  line\nO'Brien's fix\n  third ");
        f.close();
        // Each line is trimmed and its double blanks are collapsed. Apostrophes become backticks,
        // and every line is preceded by CRLF: "  third " comes out as CRLF then "third".
        QCOMPARE(GetUpdateLog(), QStringLiteral("\r\nfirst line\r\nO`Brien`s fix\r\nthird"));
    }

    // A name with a slash or backslash is one key, not a path of groups.
    void personKeys()
    {
        test::ResultsSandbox sb;
        // The name holds a slash, a backslash and a percent sign. Each of these could otherwise be
        // read as a group separator or an escape in the INI file.
        const QString odd = QStringLiteral("DELA CRUZ/REYES \\ 50% MD");
        SavePersonSetting(keys::kMedtechLicences, odd, QStringLiteral("0012345"));
        // "DELA CRUZ" is the start of the odd name before its slash, so a key split at the slash
        // would collide with this one.
        SavePersonSetting(keys::kMedtechLicences, QStringLiteral("DELA CRUZ"), QStringLiteral("999"));
        QCOMPARE(GetPersonSetting(keys::kMedtechLicences, odd, {}), QStringLiteral("0012345"));
        QCOMPARE(GetPersonSetting(keys::kMedtechLicences, QStringLiteral("DELA CRUZ"), {}), QStringLiteral("999"));
        QSettings raw(settings::ConfigFilePath(), QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("MedtechsNo"));
        // Read raw from the INI file, the licence group holds no subgroups and exactly the two
        // keys, one per name.
        QCOMPARE(raw.childGroups(), QStringList());
        QCOMPARE(raw.childKeys().size(), 2);
        // An ordinary name with a comma and blanks is used as its key unchanged.
        QCOMPARE(PersonKey(QStringLiteral("ANA REYES, RMT")), QStringLiteral("ANA REYES, RMT"));
    }

    void signatories()
    {
        test::ResultsSandbox sb;
        // The pathologist's name comes from Options/xPathologist; its title and licence are then
        // looked up under that name.
        settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("xPathologist"), QStringLiteral("DR. LIM"));
        SavePersonSetting(keys::kPathologistTitles, QStringLiteral("DR. LIM"), QStringLiteral("CHIEF PATHOLOGIST"));
        SavePersonSetting(keys::kPathologistLicences, QStringLiteral("DR. LIM"), QStringLiteral("PRC 111"));
        SavePersonSetting(keys::kMedtechHivCerts, QStringLiteral("ANA"), QStringLiteral("HIV-7"));
        RS().MedtechName = QStringLiteral("ANA");
        LoadSignatories();
        QCOMPARE(RS().PathologistName, QStringLiteral("DR. LIM"));
        QCOMPARE(RS().PathologistTitle, QStringLiteral("CHIEF PATHOLOGIST"));
        QCOMPARE(RS().PathologistLicNo, QStringLiteral("PRC 111"));
        // No medtech title is stored, so the default MEDTECH is used.
        QCOMPARE(RS().MedtechTitle, QStringLiteral("MEDTECH"));
        // The HIV certificate number is looked up under RS().MedtechName, which is set just before
        // the load.
        QCOMPARE(RS().MedtechHivCertNo, QStringLiteral("HIV-7"));
        QCOMPARE(RS().MedtechHivCertExp, QStringLiteral("03/14/2026"));
        // Radiology names the radiologist and keeps the licences it had.
        RS().StartArg = 3;
        // With StartArg 3, LoadSignatories takes the radiology branch.
        LoadSignatories();
        QCOMPARE(RS().PathologistName, QStringLiteral("RADIOLOGIST"));
        QCOMPARE(RS().PathologistLicNo, QStringLiteral("PRC 111"));
    }

    void lockKeepsTheMenu()
    {
        test::ResultsSandbox sb;
        sb.addUser(QStringLiteral("medtech"), QStringLiteral("pw"), QStringLiteral("OI"));
        QCOMPARE(int(Login(QStringLiteral("medtech"), QStringLiteral("pw")).kind), int(LoginAnswer::Accepted));
        // Lock clears the branch code and the power flag but keeps the current user and the rights
        // array, so the rights stay set after the lock.
        Lock();
        QVERIFY(G().BranchCode.isEmpty());
        QVERIFY(!RS().PowerUser);
        QVERIFY(RS().UserRights[7]);
        QCOMPARE(G().CurrentUser, QStringLiteral("medtech"));
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ResultsSessionTest)
#include "test_results_session.moc"
