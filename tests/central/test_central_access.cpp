// The control module's login by mode, the master account, the branch paths, and the icons a
// mode and the rights offer.
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/core/menu.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "platform/settings.h"
#include "support/testkit.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// Every screen of the control module present, so the icon rules alone decide.
ScreenTable allScreens()
{
    ScreenTable t;
    // Every icon index from 0 below kIconCount gets an empty action, so each icon has a screen and
    // none opens anything.
    for (int i = 0; i < kIconCount; ++i)
        t.add(i, [] {});
    return t;
}

// Collects the indices of the set flags in ascending order, which is why each expected icon list
// is written ascending.
QList<int> shown(const IconFlags& f)
{
    QList<int> out;
    for (int i = 0; i < kIconCount; ++i)
        if (f[size_t(i)])
            out << i;
    return out;
}

// Only rights 1 to 25 are read, so index 0 never appears; a master login with every right
// therefore gives 25 entries.
QList<int> rightsOn(const Rights& r)
{
    QList<int> out;
    for (int i = 1; i <= 25; ++i)
        if (r[size_t(i)])
            out << i;
    return out;
}

// The central globals are reset on creation and on destruction so one case's login never leaks
// into the next; the hash strength is set to Fast before any user is added.
struct Fixture {
    test::Sandbox sb;
    Fixture()
    {
        ResetCentralGlobals();
        SetPasswordHashStrength(HashStrength::Fast);
    }
    ~Fixture() { ResetCentralGlobals(); }
};

}  // namespace

class TestCentralAccess : public QObject {
    Q_OBJECT
private slots:
    void modeFromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("mode");
        QTest::newRow("three") << QStringList{"3"} << 3;
        QTest::newRow("two with blanks") << QStringList{" 2 "} << 2;
        QTest::newRow("leading digits") << QStringList{"1abc"} << 1;
        QTest::newRow("none") << QStringList{} << 0;
        QTest::newRow("words") << QStringList{"admin"} << 0;
        // " 2 " shows blanks are ignored and "1abc" that leading digits count, while "admin" gives
        // 0; two arguments "3" and "9" give 39, so the arguments are read as one run of digits.
        QTest::newRow("two arguments") << QStringList{"3", "9"} << 39;
    }
    void modeFromTheCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, mode);
        QCOMPARE(ModeFromArguments(args), mode);
    }

    void loginByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<QList<int>>("icons");
        // Letters map to rights by alphabet position: A is 1 and P is 16, so "MN" gives {13, 14}
        // and "D" gives {4}. The mode then filters them: in mode 2, "LM" keeps only 12, and "K"
        // alone is refused.
        const QString all = QStringLiteral("ABCDEFGHIJKLMNOP");
        QTest::newRow("administration, every letter")
            << 3 << all << "pw1234" << int(LoginOutcome::Accepted)
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16} << QList<int>{13, 14, 19};
        QTest::newRow("administration, N without O") << 3 << "MN" << "pw1234" << int(LoginOutcome::Accepted)
                                                      << QList<int>{13, 14} << QList<int>{13, 19};
        QTest::newRow("administration, a cashier") << 3 << "D" << "pw1234" << int(LoginOutcome::Accepted)
                                                    << QList<int>{4} << QList<int>{19};
        QTest::newRow("library, L and M: L alone") << 2 << "LM" << "pw1234" << int(LoginOutcome::Accepted)
                                                   << QList<int>{12} << QList<int>{7, 8, 9, 10, 11, 15, 16, 19};
        QTest::newRow("library, O opens the administrator's library")
            << 2 << "LO" << "pw1234" << int(LoginOutcome::Accepted) << QList<int>{12, 15}
            << QList<int>{7, 8, 9, 10, 11, 15, 16, 17, 19};
        QTest::newRow("inventory, K") << 1 << "K" << "pw1234" << int(LoginOutcome::Accepted) << QList<int>{11}
                                      << QList<int>{1, 2, 3, 4, 5, 7, 12, 19};
        QTest::newRow("library, only K: no right of the mode")
            << 2 << "K" << "pw1234" << int(LoginOutcome::Refused) << QList<int>{} << QList<int>{19};
        QTest::newRow("lower-case letters count for nothing")
            << 3 << "mno" << "pw1234" << int(LoginOutcome::Refused) << QList<int>{} << QList<int>{19};
        QTest::newRow("unknown mode") << 7 << all << "pw1234" << int(LoginOutcome::Refused) << QList<int>{}
                                      << QList<int>{19};
        QTest::newRow("wrong password") << 3 << all << "pw12345" << int(LoginOutcome::Refused) << QList<int>{}
                                        << QList<int>{19};
    }
    void loginByMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, letters);
        QFETCH(QString, password);
        QFETCH(int, kind);
        QFETCH(QList<int>, rights);
        QFETCH(QList<int>, icons);
        Fixture f;
        f.sb.addUser(QStringLiteral("Mara"), QStringLiteral("pw1234"), letters, {}, QStringLiteral("Mara Quill"));
        // The rights letters are also written to hospno of the xPhilhealth row whose caseno is
        // HashCredentialText of the user name.
        f.sb.exec(test::kSystem, "UPDATE xPhilhealth SET hospno = ? WHERE caseno = ?", {letters, HashCredentialText("Mara")});
        CG().Mode = mode;
        Login login;
        const LoginOutcome o = login.logIn(QStringLiteral("Mara"), password);
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(rightsOn(CG().UserRights), rights);
        // Icons are worked out with options 1 after an accepted login and 2 after a refusal; every
        // refused row expects icon 19 alone.
        const int opts = o.kind == LoginOutcome::Accepted ? 1 : 2;
        QCOMPARE(shown(AssignAccess(opts, mode, CG().UserRights, allScreens())), icons);
        if (o.kind == LoginOutcome::Accepted) {
            QCOMPARE(G().CurrentUser, QStringLiteral("Mara"));
            QCOMPARE(G().CurrentUserFullName, QStringLiteral("Mara Quill"));
            QVERIFY(G().FormAnimation);  // the workstation never stored the switch: pop-ups slide
            QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));
            // The branch name keeps a trailing blank ("Test Branch MAIN "), while the headers
            // written to the local files hold it without one.
            QCOMPARE(G().BranchName, QStringLiteral("Test Branch MAIN "));
            QCOMPARE(CG().AcctDb, f.sb.path(test::kMainAcct));
            // The report headers of both local files carry the branch.
            for (const char* file : {"temp1.mdb", "temp2.mdb"}) {
                db::Connection c = db::Connection::open(f.sb.programDir() + "/Dummy/" + file);
                QCOMPARE(c.value("SELECT company FROM headers").toString(), QStringLiteral("Test Branch MAIN"));
            }
        } else {
            QVERIFY(G().CurrentUser.isEmpty());
            // On refusal the message names the user between CR-LF pairs and never says whether the
            // name or the password was wrong.
            QCOMPARE(LoginMessage(o, "Mara"), QStringLiteral("\r\nSorry Mara...\r\n\r\nYour Username or Password\r\n"
                                                              "is not recognized by the server."));
        }
    }

    // The typed variants show that leading and trailing blanks are dropped, runs of blanks
    // collapse to one, and a backquote counts as an apostrophe; "itsmine" is refused, so the blank
    // and the apostrophe still matter. The name " Tomas " is trimmed too.
    void passwordsAreCleanedAlikeOnStoreAndCheck()
    {
        Fixture f;
        // Stored as the control module stores a typed password, with blanks and an apostrophe.
        f.sb.addUser(QStringLiteral("Tomas"), NormalisePassword(QStringLiteral("  it's  mine ")), QStringLiteral("M"));
        CG().Mode = 3;
        for (const QString& typed : {QStringLiteral("it's mine"), QStringLiteral(" it's  mine  "), QStringLiteral("it`s mine")}) {
            Login login;
            QCOMPARE(int(login.logIn(QStringLiteral(" Tomas "), typed).kind), int(LoginOutcome::Accepted));
        }
        Login login;
        QCOMPARE(int(login.logIn(QStringLiteral("Tomas"), QStringLiteral("itsmine")).kind), int(LoginOutcome::Refused));
    }

    // With the personnel row gone the correct password is still refused, so a login needs the
    // user's full name record.
    void userWithoutFullNameIsNotRecognised()
    {
        Fixture f;
        f.sb.addUser(QStringLiteral("Nobody"), QStringLiteral("pw1234"), QStringLiteral("M"));
        f.sb.exec(test::kSystem, "DELETE FROM xPersonnel WHERE description = 'Nobody'");
        CG().Mode = 3;
        Login login;
        QCOMPARE(int(login.logIn("Nobody", "pw1234").kind), int(LoginOutcome::Refused));
    }

    void missingAccountsFileNamesTheBranch()
    {
        Fixture f;
        // With the accounts file removed, the login reports NoServer and names the branch code
        // MAIN in the message; no user is set and every right stays off.
        QVERIFY(QFile::remove(f.sb.path(test::kMainAcct)));
        CG().Mode = 3;
        Login login;
        const LoginOutcome o = login.logIn(test::Sandbox::adminName(), test::Sandbox::adminPassword());
        QCOMPARE(int(o.kind), int(LoginOutcome::NoServer));
        QCOMPARE(LoginMessage(o, "admin"), QStringLiteral("\r\nMAIN\r\n Server Connection failure.\r\nPlease contact system "
                                                           "administrator.\r\nUse kTul for diagnostics."));
        QVERIFY(G().CurrentUser.isEmpty());
        QVERIFY(!AnyRight(CG().UserRights));
    }

    // A system database that cannot be read is a server failure, and the message names the
    // file and the reason after the usual lines.
    void unreadableSystemDatabaseIsAServerFailure_data()
    {
        QTest::addColumn<QString>("damage");  // "text": the file is text; else the table dropped
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text" << "file is not a database";
        QTest::newRow("users table missing") << "xPhilhealth" << "no such table: xPhilhealth";
        QTest::newRow("personnel table missing") << "xPersonnel" << "no such table: xPersonnel";
    }
    void unreadableSystemDatabaseIsAServerFailure()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        Fixture f;
        // The text overwrites the file's start so the database layer rejects it as "file is not a
        // database"; the other rows drop one table so a query fails with "no such table".
        if (damage == QLatin1String("text")) {
            QFile sys(f.sb.path(test::kSystem));
            QVERIFY(sys.open(QIODevice::WriteOnly | QIODevice::Truncate));
            sys.write("this is not a database file at all, just text that fills the header page");
            sys.close();
        } else {
            f.sb.exec(test::kSystem, "DROP TABLE " + damage);
        }
        CG().Mode = 3;
        Login login;
        const LoginOutcome o = login.logIn(test::Sandbox::adminName(), test::Sandbox::adminPassword());
        QCOMPARE(int(o.kind), int(LoginOutcome::DbFailure));
        const QString shown = LoginMessage(o, "admin");
        // The reason follows the usual three lines, as the full system file path, " could not be
        // read: " and the database error.
        QVERIFY2(shown.startsWith("Server Connection failure.\r\nPlease contact system administrator.\r\nUse kTul for "
                                  "diagnostics.\r\n"),
                 qPrintable(shown));
        QVERIFY2(shown.contains(f.sb.path(test::kSystem) + " could not be read: " + reason), qPrintable(shown));
        QVERIFY(G().CurrentUser.isEmpty());
    }

    void masterAccount_data()
    {
        QTest::addColumn<QString>("kidor");  // "hash:<pw>" stores the Argon2id string of pw
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("kind");
        // The typed name "rOdIk" is accepted where the others type "RODIK", so the master name is
        // compared without regard to case.
        QTest::newRow("accepted, name in any case") << "hash:0ld-Fr1end" << "rOdIk" << "0ld-Fr1end" << "MAIN"
                                                    << int(LoginOutcome::Accepted);
        QTest::newRow("no setting: no master") << "" << "RODIK" << "0ld-Fr1end" << "MAIN" << int(LoginOutcome::Refused);
        // A number stored by HashCredential is refused even with the right password; only a stored
        // Argon2id string can match.
        QTest::newRow("an old number never matches")
            << QString::number(HashCredential("0ld-Fr1end")) << "RODIK" << "0ld-Fr1end" << "MAIN"
            << int(LoginOutcome::Refused);
        QTest::newRow("wrong password") << "hash:0ld-Fr1end" << "RODIK" << "0ld-Fr1end!" << "MAIN"
                                        << int(LoginOutcome::Refused);
        QTest::newRow("branch chooser cancelled") << "hash:0ld-Fr1end" << "RODIK" << "0ld-Fr1end" << ""
                                                  << int(LoginOutcome::BranchCancelled);
        QTest::newRow("placeholder branch refused") << "hash:0ld-Fr1end" << "RODIK" << "0ld-Fr1end" << "VANTORO"
                                                    << int(LoginOutcome::NoServer);
    }
    void masterAccount()
    {
        QFETCH(QString, kidor);
        QFETCH(QString, typedName);
        QFETCH(QString, password);
        QFETCH(QString, chosen);
        QFETCH(int, kind);
        Fixture f;
        // mid(5) strips "hash:" before hashing; if hashing fails, valueOr stores an empty string.
        // An empty kidor saves no setting at all.
        if (kidor.startsWith("hash:"))
            settings::SaveSetting("Options", "Kidor", HashPassword(kidor.mid(5)).valueOr(QString()));
        else if (!kidor.isEmpty())
            settings::SaveSetting("Options", "Kidor", kidor);
        // A company header is set and the branch name cleared here, so the checks after an
        // accepted master login can show that it left both untouched.
        G().CompanyHeader[1] = QStringLiteral("Vantoro Corp.");
        G().BranchName.clear();
        CG().Mode = 3;
        int asked = 0;
        Login login;
        // The chooser counts its calls and returns the row's branch; an empty choice means
        // cancelled, and "VANTORO" leads to NoServer.
        login.chooseBranch = [&] {
            ++asked;
            return chosen;
        };
        const LoginOutcome o = login.logIn(typedName, password);
        QCOMPARE(int(o.kind), kind);
        // The branch is asked exactly once whenever the password matched, whether the outcome is
        // Accepted, BranchCancelled or NoServer, and never on a refusal.
        QCOMPARE(asked, kind == int(LoginOutcome::Refused) ? 0 : 1);
        if (o.kind == LoginOutcome::Accepted) {
            QVERIFY(o.master);
            QCOMPARE(rightsOn(CG().UserRights).size(), 25);
            QCOMPARE(G().CurrentUserFullName, QStringLiteral("Founder of Vantoro Corporation."));
            QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));
            // The master reads no branch: the headers keep what the start left.
            QVERIFY(G().BranchName.isEmpty());
            QCOMPARE(G().CompanyHeader[1], QStringLiteral("Vantoro Corp."));
            // Even with all 25 rights, mode 3 offers only icons 13, 14 and 19, and mode 5 offers
            // none, not even 19.
            QCOMPARE(shown(AssignAccess(1, 3, CG().UserRights, allScreens())), (QList<int>{13, 14, 19}));
            QCOMPARE(shown(AssignAccess(1, 5, CG().UserRights, allScreens())), QList<int>{});
        } else {
            QVERIFY(G().CurrentUser.isEmpty());
        }
    }

    void masterPasswordFromTheSetupTool_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("stored") << QByteArray(" Gr3at-Founder \n") << 0;
        QTest::newRow("too short") << QByteArray("abc\n") << 1;
        QTest::newRow("nothing") << QByteArray() << 1;
    }
    void masterPasswordFromTheSetupTool()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        Fixture f;
        QProcess p;
        // The setup tool runs as a child process that reads the password from standard input;
        // closing the write channel ends its input, and up to 60 s is allowed because Argon2id
        // hashing can be slow.
        p.start(QStringLiteral(TARN_BIN_DIR "/tarnsetup"), {"master-password"});
        QVERIFY(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), exitCode);
        const QString stored = MasterPasswordHash();
        // A hash is stored only on exit code 0; "abc" and empty input both exit with 1 and leave
        // no "$argon2id$" string.
        QCOMPARE(stored.startsWith("$argon2id$"), exitCode == 0);
        if (exitCode == 0) {
            QVERIFY(!stored.contains("Founder"));
            // The blanks and newline around " Gr3at-Founder " were dropped before hashing, since
            // the bare password matches.
            QVERIFY(MasterPasswordMatches("Gr3at-Founder"));
        }
    }

    void iconsNotOfferedWithoutTheirScreen()
    {
        Rights r = AllRights();
        ScreenTable some;
        some.add(19, [] {});
        some.add(8, [] {});
        // With screens only for 8 and 19, mode 2 offers just those two although every right is
        // held.
        QCOMPARE(shown(AssignAccess(1, 2, r, some)), (QList<int>{8, 19}));
        // The inventory icons open nothing by design and are always offered in mode 1.
        QCOMPARE(shown(AssignAccess(1, 1, r, some)), (QList<int>{1, 2, 3, 4, 5, 12, 19}));
    }

    void keysChooseIcons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<int>("icon");
        // F3 to F12 give icons 0 to 9, Ctrl adds 10 and Shift adds 20; Shift stops at F7 (icon
        // 24), so Shift-F8 gives -1, as do plain F1 and F2, Ctrl-F1 and letters.
        QTest::newRow("F3") << int(Qt::Key_F3) << false << false << 0;
        QTest::newRow("F12") << int(Qt::Key_F12) << false << false << 9;
        QTest::newRow("Ctrl-F3") << int(Qt::Key_F3) << false << true << 10;
        QTest::newRow("Ctrl-F12") << int(Qt::Key_F12) << false << true << 19;
        QTest::newRow("Shift-F3") << int(Qt::Key_F3) << true << false << 20;
        QTest::newRow("Shift-F7") << int(Qt::Key_F7) << true << false << 24;
        QTest::newRow("Shift-F8 is no icon") << int(Qt::Key_F8) << true << false << -1;
        QTest::newRow("F2 is no icon") << int(Qt::Key_F2) << false << false << -1;
        QTest::newRow("Ctrl-F1 is no icon") << int(Qt::Key_F1) << false << true << -1;
        QTest::newRow("a letter") << int(Qt::Key_A) << false << false << -1;
    }
    void keysChooseIcons()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(bool, ctrl);
        QFETCH(int, icon);
        QCOMPARE(IconForKey(key, shift, ctrl, false), icon);
        // Every key that selects an icon must also have a caption for that icon.
        if (icon >= 0)
            QVERIFY(!IconKeyCaption(icon).isEmpty());
    }

    void mostUsedOrder()
    {
        Fixture f;
        QCOMPARE(ShownOrderText(), IdentityOrderText());
        // Each call moves its icon to the front and shifts the rest back: after 13 and then 19 the
        // order begins 19, 13, 0.
        PutIconFirst(13);
        PutIconFirst(19);
        const IconOrder o = ParseIconOrder(ShownOrderText());
        QCOMPARE(o[0], 19);
        QCOMPARE(o[1], 13);
        QCOMPARE(o[2], 0);
        // With the most-used switch on the strip shows 0..24 while the stored order still changes.
        settings::SaveSetting("Options", "xMenuMostUsed", "True");
        QCOMPARE(ShownOrderText(), IdentityOrderText());
        PutIconFirst(7);
        // The order is stored as two-character pairs; "0700" is icon 7 followed by icon 0, which
        // matches 7 moved to the front of the identity order shown while the switch is on.
        QVERIFY(settings::GetSetting("MenuOrder", "CentralOrder").startsWith("0700"));
        settings::SaveSetting("Options", "xMenuMostUsed", "False");
        QCOMPARE(ParseIconOrder(ShownOrderText())[0], 7);
        // A damaged order text gives 0 for every bad pair.
        const IconOrder bad = ParseIconOrder(QStringLiteral("19x3"));
        QCOMPARE(bad[0], 19);
        QCOMPARE(bad[1], 0);
        QCOMPARE(bad[24], 0);
    }
};

// A GUI-less main is enough here because these tests open no windows.
QTEST_GUILESS_MAIN(TestCentralAccess)
#include "test_central_access.moc"
