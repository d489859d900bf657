// The cashier's login: outcomes, rights letters, the branch check, the inter-branch chooser,
// the branch change without a password, and what an accepted login sets up.
#include "test_main_fixture.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/session.h"
#include "framework/helpers.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/clock.h"
#include "platform/os.h"
#include "platform/settings.h"

#include <QFile>

#include <QtTest>

using namespace tarn;
using namespace tarn::cashier;

namespace {

// Writes the workstation's branch.txt, truncating it first, so each call leaves exactly the given
// bytes in the file.
void writeBranchTxt(const test::Sandbox& sb, const QByteArray& content)
{
    QFile f(sb.workstation() + QStringLiteral("branch.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

}  // namespace

class MainLoginTest : public QObject {
    Q_OBJECT

private slots:
    // Login results live in G(), so the globals are reset before each test to keep one test's
    // user, branch or rights out of the next.
    void init() { ResetCashierGlobals(); }

    void rightsLetters_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("g");
        QTest::addColumn<bool>("gOnly");
        QTest::addColumn<bool>("power");
        QTest::addColumn<bool>("l");
        QTest::addColumn<bool>("a");
        QTest::addColumn<bool>("b");
        // Each row gives a stored rights string, the expected outcome and six flags. D or G allows
        // login, while A alone or a lower-case d is refused. G alone also sets AccessGOnly, DG
        // sets AccessG without it, O makes a power user, and L, A and B set their own flags.
        QTest::newRow("cashier") << "D" << int(LoginOutcome::Accepted) << false << false << false << false << false << false;
        QTest::newRow("secretary only") << "A" << int(LoginOutcome::Refused) << false << false << false << false << false << false;
        QTest::newRow("lower-case d") << "d" << int(LoginOutcome::Refused) << false << false << false << false << false << false;
        QTest::newRow("disbursement only") << "G" << int(LoginOutcome::Accepted) << true << true << false << false << false << false;
        QTest::newRow("cashier and disbursement") << "DG" << int(LoginOutcome::Accepted) << true << false << false << false << false
                                                  << false;
        QTest::newRow("power user") << "OD" << int(LoginOutcome::Accepted) << false << false << true << false << false << false;
        QTest::newRow("library, secretary, billing")
            << "LDAB" << int(LoginOutcome::Accepted) << false << false << false << true << true << true;
    }

    void rightsLetters()
    {
        QFETCH(QString, letters);
        QFETCH(int, outcome);
        test::Sandbox sb;
        // The user is created with no letters, and the row's letters are then set directly.
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QString(), QString(), QStringLiteral("Anna Cruz"));
        // CreateUser upper-cases letters; the lower-case case needs the row as stored.
        sb.exec(rel::SystemDb, QStringLiteral("UPDATE xPhilhealth SET hospno = ? WHERE rowid = (SELECT max(rowid) FROM xPhilhealth)"),
                {letters});
        LoginFlow flow;
        const LoginOutcome o = flow.login(QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(int(o.kind), outcome);
        const CashierRights& r = G().UserRights;
        // QTEST compares each flag with the column of that name in the current data row.
        QTEST(r.AccessG, "g");
        QTEST(r.AccessGOnly, "gOnly");
        QTEST(r.PowerUser, "power");
        QTEST(r.AccessL, "l");
        QTEST(r.AccessA, "a");
        QTEST(r.AccessB, "b");
        if (o.kind == LoginOutcome::Accepted) {
            QCOMPARE(G().CurrentUser, QStringLiteral("anna"));
            QCOMPARE(G().CurrentUserFullName, QStringLiteral("Anna Cruz"));
        } else {
            // A refused login leaves neither a current user nor a branch behind.
            QVERIFY(G().CurrentUser.isEmpty());
            QVERIFY(G().BranchCode.isEmpty());
        }
    }

    void refusals()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        LoginFlow flow;
        // A name of blanks only gets its own outcome, separate from Refused.
        QCOMPARE(flow.login(QStringLiteral("   "), QStringLiteral("pw")).kind, LoginOutcome::BlankUser);
        QCOMPARE(flow.login(QStringLiteral("nobody"), QStringLiteral("pw")).kind, LoginOutcome::Refused);
        // The password comparison is case sensitive, so PW does not match pw.
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("PW")).kind, LoginOutcome::Refused);
        // The user name is cleaned (as its field does on leaving); the password is cleaned as it
        // was when stored, so edge blanks don't matter but inner letters do.
        QCOMPARE(flow.login(QStringLiteral("  anna "), QStringLiteral("pw")).kind, LoginOutcome::Accepted);
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("pw ")).kind, LoginOutcome::Accepted);
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("p w")).kind, LoginOutcome::Refused);

        // No full name in the personnel table: refused.
        sb.exec(rel::SystemDb, QStringLiteral("UPDATE xPersonnel SET description2 = '' WHERE description = 'anna'"));
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("pw")).kind, LoginOutcome::Refused);

        // LoginMessageB builds the refusal text for the box: it addresses the user by name and
        // ends with the server phrase.
        QVERIFY(LoginMessageB(QStringLiteral("anna")).contains(QStringLiteral("Sorry anna.")));
        QVERIFY(LoginMessageB(QStringLiteral("anna")).endsWith(QStringLiteral("is not recognized by the server.")));
    }

    void branchCheck()
    {
        test::Sandbox sb;
        sb.addBranch(QStringLiteral("NORTH"), QStringLiteral("North Branch"));
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        sb.addUser(QStringLiteral("bert"), QStringLiteral("pw"), QStringLiteral("D"), QStringLiteral("NORTH"));
        LoginFlow flow;
        // A user registered to another branch is refused here.
        QCOMPARE(flow.login(QStringLiteral("bert"), QStringLiteral("pw")).kind, LoginOutcome::Refused);

        // Only the first line counts, with its edge blanks trimmed and its case ignored: "  main
        // " matches MAIN, and the CRLF second line is ignored.
        writeBranchTxt(sb, "  main  \r\nsecond line\r\n");
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("pw")).kind, LoginOutcome::Accepted);

        QFile::remove(sb.workstation() + QStringLiteral("branch.txt"));
        // With branch.txt gone, the same user who was just accepted is refused.
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("pw")).kind, LoginOutcome::Refused);
    }

    // The system database failing at the very first login is a connection failure, whatever
    // the (still empty) branch code.
    void databaseFailureAtFirstLogin()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        QVERIFY(G().BranchCode.isEmpty());
        QFile f(sb.path(rel::SystemDb));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwriting the file with 4096 bytes of 'x' leaves it unreadable as a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        LoginFlow flow;
        const LoginOutcome o = flow.login(QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(o.kind, LoginOutcome::DbFailure);
        QVERIFY(LoginMessageC().contains(QStringLiteral("Data Server Connection failure.")));
        QVERIFY(G().CurrentUser.isEmpty());
    }

    void serverFilesMissing()
    {
        test::Sandbox sb;
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("D"));
        // Removing the branch's server file gives NoServer, and the outcome carries the branch
        // code that the message needs.
        QVERIFY(QFile::remove(sb.path(QStringLiteral("DataServOff/BRANCH/tarnlabres.mdb"))));
        LoginFlow flow;
        const LoginOutcome o = flow.login(QStringLiteral("anna"), QStringLiteral("pw"));
        QCOMPARE(o.kind, LoginOutcome::NoServer);
        QCOMPARE(o.branch, sb.branch());
        // LoginMessageD puts the branch code before the failure line, separated by CRLF.
        QVERIFY(LoginMessageD(o.branch).contains(QStringLiteral("MAIN\r\n Server Connection failure.")));
        QVERIFY(G().CurrentUser.isEmpty());
    }

    void acceptedLoginSetsUpTheSession()
    {
        test::Sandbox sb;
        // Address, telephone and TIN are filled in so that their copies in the headers can be
        // checked.
        sb.exec(rel::SystemDb, QStringLiteral("UPDATE xCorp SET branchadd = 'Rizal St.', branchtel = '555-0101', branchtinno = "
                                              "'TIN 1' WHERE branchcode = 'MAIN'"));
        sb.addUser(QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("DG"), QString(), QStringLiteral("Anna Cruz"));
        // FormAnimation is set beforehand to show that an accepted login switches it off.
        G().FormAnimation = true;
        LoginFlow flow;
        QCOMPARE(flow.login(QStringLiteral("anna"), QStringLiteral("pw")).kind, LoginOutcome::Accepted);
        QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));
        // The branch name is stored with a trailing blank, and the caption keeps trailing blanks
        // too; both are part of the expected text.
        QCOMPARE(G().BranchName, QStringLiteral("Test Branch MAIN "));
        // The company header uses fixed slots: 1 holds the name, 2 the address and 4 the TIN.
        QCOMPARE(G().CompanyHeader[1], QStringLiteral("Test Branch MAIN"));
        QCOMPARE(G().CompanyHeader[2], QStringLiteral("Rizal St."));
        QCOMPARE(G().CompanyHeader[4], QStringLiteral("TIN 1"));
        QVERIFY(!G().FormAnimation);
        QVERIFY(!CG().ReceivableAccount.isEmpty());
        QCOMPARE(BranchCaption(), QStringLiteral("Test Branch MAIN (MAIN Branch)  "));
        // The report headers of both local report files carry the branch's lines.
        for (const char* f : {"temp1.mdb", "temp2.mdb"}) {
            db::Connection c = db::Connection::open(os::DummyDir() + QString::fromLatin1(f));
            // Each report file gets exactly one header row, with the branch telephone in telnos.
            QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM headers")).toInt(), 1);
            QCOMPARE(c.value(QStringLiteral("SELECT telnos FROM headers")).toString(), QStringLiteral("555-0101"));
        }
        // The branch change's re-login keeps no password: only the verified user.
        QCOMPARE(flow.verified().userName, QStringLiteral("anna"));
        QCOMPARE(flow.verified().letters, QStringLiteral("DG"));
    }

    void headersWithApostrophe()
    {
        test::Sandbox sb;
        G().CompanyHeader[1] = QStringLiteral("St. Mary's Clinic");
        // PutMyHeaders is called twice and a single row remains, so the header is replaced, not
        // added. The apostrophe in the name survives storage.
        PutMyHeaders();
        PutMyHeaders();
        db::Connection c = db::Connection::open(os::DummyDir() + QStringLiteral("temp1.mdb"));
        QCOMPARE(c.value(QStringLiteral("SELECT count(*) FROM headers")).toInt(), 1);
        QCOMPARE(c.value(QStringLiteral("SELECT company FROM headers")).toString(), QStringLiteral("St. Mary's Clinic"));
    }

    void interBranch()
    {
        test::Sandbox sb;
        sb.addBranch(QStringLiteral("NORTH"), QStringLiteral("North Branch"));
        // This user's letters include N, and the login asks chooseBranch once.
        sb.addUser(QStringLiteral("nina"), QStringLiteral("pw"), QStringLiteral("DN"));
        LoginFlow flow;
        QString answer = QStringLiteral("NORTH");
        int asked = 0;
        // The lambda counts its calls and returns whatever answer holds at that moment, so the
        // later steps steer it by changing answer.
        flow.chooseBranch = [&] {
            ++asked;
            return answer;
        };
        QCOMPARE(flow.login(QStringLiteral("nina"), QStringLiteral("pw")).kind, LoginOutcome::Accepted);
        QCOMPARE(asked, 1);
        QCOMPARE(G().BranchCode, QStringLiteral("NORTH"));
        QCOMPARE(G().BranchName, QStringLiteral("North Branch "));
        QCOMPARE(BranchCaption(), QStringLiteral("North Branch (NORTH Branch)      "));

        // Branch change: the same user again, no password asked.
        answer = QStringLiteral("MAIN");
        // relogin skips the password and asks the chooser again, here for MAIN.
        QCOMPARE(flow.relogin().kind, LoginOutcome::Accepted);
        QCOMPARE(G().BranchCode, QStringLiteral("MAIN"));
        QCOMPARE(G().BranchName, QStringLiteral("Test Branch MAIN "));

        // Cancelling the chooser leaves the screen locked.
        answer.clear();
        // An empty answer counts as a cancel: the outcome is BranchCancelled and the branch code
        // is cleared.
        QCOMPARE(flow.relogin().kind, LoginOutcome::BranchCancelled);
        QVERIFY(G().BranchCode.isEmpty());

        // A branch the branch table does not know is refused.
        answer = QStringLiteral("VANTORO");
        const LoginOutcome o = flow.relogin();
        // A code the branch table does not hold gives NoServer, naming that code, and leaves no
        // branch set.
        QCOMPARE(o.kind, LoginOutcome::NoServer);
        QCOMPARE(o.branch, QStringLiteral("VANTORO"));
        QVERIFY(G().BranchCode.isEmpty());

        // A user whose rights changed since the password was checked must log in again.
        answer = QStringLiteral("MAIN");
        sb.exec(rel::SystemDb, QStringLiteral("UPDATE xPhilhealth SET hospno = 'D' WHERE hospno = 'DN'"));
        // relogin reads the stored letters again, so with N removed the user is refused even
        // though the password was verified before.
        QCOMPARE(flow.relogin().kind, LoginOutcome::Refused);
    }

    void receivableAccount()
    {
        test::Sandbox sb;
        G().BranchCode = QStringLiteral("main");
        // A lower-case branch code still finds the MAIN receivable account.
        const QString own = GetReceivableAccount().value();
        QCOMPARE(sb.value(test::kMainAcct, QStringLiteral("SELECT description FROM fscodes WHERE code = ?"), {own}).toString(),
                 QStringLiteral("ACCOUNTS RECEIVABLE - MAIN"));
        // Another branch's code falls back to the first "ACCOUNTS RECEIVABLE" asset.
        sb.exec(test::kMainAcct, QStringLiteral("INSERT INTO fscodes (code, description, group1, group3) VALUES ('1100', "
                                                "'ACCOUNTS RECEIVABLE - NORTH', 'ASSETS', 'RECEIVABLES')"));
        G().BranchCode = QStringLiteral("NORTH");
        QCOMPARE(GetReceivableAccount().value(), QStringLiteral("1100"));
        G().BranchCode = QStringLiteral("SOUTH");
        QCOMPARE(GetReceivableAccount().value(), QStringLiteral("1100"));
        // An unreadable chart gives no account, never the previous branch's: a failure naming it.
        QFile f(sb.path(test::kMainAcct));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
        f.close();
        // A stale 1100 is preset, so a failure can be told apart from a reused earlier value.
        CG().ReceivableAccount = QStringLiteral("1100");
        G().BranchCode = QStringLiteral("MAIN");
        const Result<QString> unread = GetReceivableAccount();
        QVERIFY(!unread);
        // The error names the chart's file name.
        QVERIFY(unread.error().contains(QFileInfo(sb.path(test::kMainAcct)).fileName()));
    }

    void vaultCash()
    {
        test::Sandbox sb;  // today is March 14, 2026
        auto line = [&](const char* date, const char* fs, double debit, double credit, int posted) {
            sb.exec(test::kBook, QStringLiteral("INSERT INTO ledger (refno, dates, fscode, debit, credit, posted) VALUES ('X', ?, ?, "
                                                "?, ?, ?)"),
                    {QString::fromLatin1(date), QString::fromLatin1(fs), debit, credit, posted});
        };
        line("2026-01-01", "1101", 100.10, 0, 1);
        // Counted lines: 100.10 + 50.25 − 20.05 = 130.30, that is 13030 cents. The other four
        // lines are excluded for the reasons given beside them.
        line("2026-03-14", "1102", 50.25, 0, 1);
        line("2026-03-14", "1301", 0, 20.05, 1);
        line("2026-03-10", "1103", 10, 0, 0);   // not posted
        line("2026-03-10", "5101", 999, 0, 1);  // not a cash account
        line("2025-12-31", "1101", 999, 0, 1);  // before the cut-off
        line("2026-03-15", "1101", 999, 0, 1);  // after the date
        QCOMPARE(GetVaultCash(QDate(2026, 3, 14)), money::Cents(13030));
        QCOMPARE(VaultCashText(), QStringLiteral("P130.30"));
        settings::SaveSetting(QStringLiteral("CutDates"), QStringLiteral("Value"), QStringLiteral("03/01/2026"));
        // The cut-off now lies after the first line, so only 50.25 − 20.05 = 30.20 is left, that
        // is 3020 cents.
        QCOMPARE(GetVaultCash(QDate(2026, 3, 14)), money::Cents(3020));
        // A date before the cut-off gives zero.
        QCOMPARE(GetVaultCash(QDate(2026, 2, 1)), money::Cents(0));

        QVERIFY(VaultLineShown());
        settings::SaveSetting(QStringLiteral("Options"), QStringLiteral("CashVaultValueDisp"), QStringLiteral("0"));
        // The vault line shows by default, and CashVaultValueDisp set to 0 hides it.
        QVERIFY(!VaultLineShown());

        // The figure is kept by day beside the ledger: after every kind of change to a line it
        // is still the sum of the lines themselves.
        auto ledgerSum = [&] {
            // The sum is recomputed in SQL on its own terms: posted lines of the four cash codes
            // in the range, each side rounded to cents before the subtraction, with NULL read as
            // zero.
            return sb.value(test::kBook, QStringLiteral("SELECT COALESCE(SUM(CAST(ROUND(COALESCE(debit, 0) * 100) AS INTEGER) - "
                                                        "CAST(ROUND(COALESCE(credit, 0) * 100) AS INTEGER)), 0) FROM ledger "
                                                        "WHERE posted = 1 AND dates >= '2026-03-01' AND dates < '2026-03-15' AND "
                                                        "fscode IN ('1101', '1102', '1103', '1301')"))
                .toLongLong();
        };
        const char* edits[] = {
            "UPDATE ledger SET posted = 1 WHERE fscode = '1103'",                 // a line posted later
            "UPDATE ledger SET fscode = '1101' WHERE fscode = '5101'",            // moved into a cash account
            "UPDATE ledger SET fscode = '5101' WHERE fscode = '1102'",            // and one out of it
            "UPDATE ledger SET dates = '2026-03-02 08:00:00' WHERE dates = '2026-03-15'",  // re-dated into the range
            "UPDATE ledger SET debit = 0.015, credit = NULL WHERE fscode = '1301'",       // amounts, rounding
            "UPDATE ledger SET refno = 'Y'",                                       // nothing the figure reads
            "DELETE FROM ledger WHERE dates = '2026-03-10'",
            "INSERT INTO ledger (refno, dates, fscode, debit, posted) VALUES ('Z', NULL, '1101', 5, 1)",  // no date
        };
        for (const char* e : edits) {
            // Each edit is checked right after it is made, so a stale daily figure shows up
            // against the edit that caused it.
            sb.exec(test::kBook, QString::fromLatin1(e));
            QVERIFY2(GetVaultCash(QDate(2026, 3, 14)) == ledgerSum(), e);
        }
        // The edits really moved the sum away from 3020, so the equality checks were not met
        // trivially.
        QVERIFY(ledgerSum() != 3020);
        // A file whose triggers were dropped (a bulk load) gets its figures summed again.
        const qint64 before = ledgerSum();
        sb.exec(test::kBook, QStringLiteral("DROP TRIGGER cashday_new"));
        sb.exec(test::kBook, QStringLiteral("INSERT INTO ledger (refno, dates, fscode, debit, posted) VALUES ('W', '2026-03-03', "
                                            "'1101', 7, 1)"));
        // The insert trigger is gone, so the new line is missing from the kept figures until
        // EnsureFile sums them again; the line's 7.00 adds 700 cents.
        schema::EnsureFile(sb.path(test::kBook), QStringLiteral("book"));
        QCOMPARE(GetVaultCash(QDate(2026, 3, 14)), before + 700);
    }

    void menuPlacement_data()
    {
        QTest::addColumn<int>("opts");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("gOnly");
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("side");
        // opts 0 means locked and 1 logged in. strip and side list the slot numbers each place
        // holds. The maker name written in capitals still counts as the maker.
        QTest::newRow("locked") << 0 << "" << false << "1 8 9" << "";
        QTest::newRow("cashier") << 1 << "anna" << false << "1 8 9" << "0 4";
        QTest::newRow("restricted") << 1 << "gina" << true << "0 1 4 8 9" << "";
        QTest::newRow("maker") << 1 << "Vantoro" << false << "0 1 4 8 9" << "";
        QTest::newRow("maker relocked") << 0 << "VANTORO" << false << "" << "";
    }

    void menuPlacement()
    {
        QFETCH(int, opts);
        QFETCH(QString, user);
        QFETCH(bool, gOnly);
        CashierRights r;
        r.AccessGOnly = gOnly;
        r.AccessG = gOnly;
        // MenuPlacementFor gives 0 for a slot placed on the strip and anything else for the side
        // menu. Slots with no entry are skipped.
        const auto p = MenuPlacementFor(opts, user, r);
        QStringList strip, side;
        // All eleven slots are checked, in order, so the joined lists come out sorted.
        for (int i = 0; i < 11; ++i) {
            if (!SlotHasEntry(i))
                continue;
            (p[i] == 0 ? strip : side) << QString::number(i);
        }
        // Locked: the side menu is hidden, whatever the placement says.
        if (opts == 0)
            side.clear();
        QTEST(strip.join(QLatin1Char(' ')), "strip");
        QTEST(side.join(QLatin1Char(' ')), "side");
    }
};

// QTEST_MAIN runs every private slot, and the data slots feed their rows to the test function of
// the same name.
QTEST_MAIN(MainLoginTest)
#include "test_main_login.moc"
