// User administration without its window: the life of a user (create, update, password
// change, reset, delete), the name refusals, who may do what to whom, that a command that
// fails leaves nothing half done, and that a command acts on the user shown, not on whoever
// bears his name by then.
#include "central/core/access.h"
#include "central/core/centralglobals.h"
#include "central/core/users.h"
#include "framework/helpers.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "support/testkit.h"

#include <QtTest>

using namespace tarn;
using namespace tarn::central;

namespace {

// An operator who is not the master, on branch MAIN. The tests expect it to create, update, reset
// and delete users, so the sandbox must store rights for it. The sandbox also holds a user named
// admin, which the "taken, other case" row relies on.
const Operator kAdmin{QStringLiteral("admin"), false, QStringLiteral("MAIN")};
// The master operator, marked by the true flag. It carries the same name that create refuses in
// any case, and operatorLocks uses it for every row whose operator letters read "master".
const Operator kMaster{QStringLiteral("RODIK"), true, QStringLiteral("MAIN")};

// Counts a user's rows in both tables: the personnel row by plain name and the credential row by
// the hash of the name. 0 means fully gone and 2 means whole, so a 1 would expose a half-made or
// half-deleted user.
int users(const test::Sandbox& sb, const QString& name)
{
    // The credential row is found only through HashCredentialText, so the plain name never has to
    // be stored in that table for this lookup.
    return sb.value(test::kSystem, "SELECT count(*) FROM xPersonnel WHERE description = ?", {name}).toInt() +
           sb.value(test::kSystem, "SELECT count(*) FROM xPhilhealth WHERE caseno = ?", {HashCredentialText(name)}).toInt();
}

// Reads the stored letters from the credential row found by the name's hash. A user without
// letters and a missing row both read back as an empty string.
QString lettersOf(const test::Sandbox& sb, const QString& name)
{
    return sb.value(test::kSystem, "SELECT hospno FROM xPhilhealth WHERE caseno = ?", {HashCredentialText(name)}).toString();
}

// The user as the window shows him.
UserRecord shown(const UserAdmin& admin, const QString& name)
{
    // The outcome of loadUser is dropped on purpose: callers want the record as the window would
    // hold it, to pass back into the commands.
    UserRecord rec;
    (void)admin.loadUser(name, rec);
    return rec;
}

}  // namespace

// Every slot builds its own Sandbox, so no user, trigger or dropped table carries over from one
// case to the next.
class TestCentralUsers : public QObject {
    Q_OBJECT
private slots:
    // One sandbox carries a single user from creation to deletion. The steps must run in this
    // order, because each login check depends on the password set by the step before it.
    void lifeOfAUser()
    {
        test::Sandbox sb;
        UserAdmin admin(sb.path(test::kSystem));

        // The typed name is trimmed and its inner blanks are collapsed to one: "  Jo   Anne " is
        // stored as "Jo Anne", and made.name reports the cleaned form.
        const UserOutcome made = admin.create(kAdmin, QStringLiteral("  Jo   Anne "));
        QCOMPARE(int(made.kind), int(UserOutcome::Done));
        QCOMPARE(made.name, QStringLiteral("Jo Anne"));
        // The temporary password is returned to the caller once; only its length is fixed here, at
        // eight characters or more.
        QVERIFY(made.temporaryPassword.size() >= 8);
        // The password stands alone on its line: no stop or word beside it reads as part of it.
        for (const PasswordNotice& notice : {CreatedNotice(made.name, made.temporaryPassword), ResetNotice(made.name, made.temporaryPassword)}) {
            // The created notice and the reset notice both carry the exact password they print, so
            // the window can show it without parsing the text.
            QCOMPARE(notice.password, made.temporaryPassword);
            // The notice text is split on CR LF. The password must be one whole line, it must
            // appear on only one line, and neither the before text nor the after text may hold it.
            const QStringList lines = notice.text().split(kCrLf);
            QVERIFY2(lines.contains(made.temporaryPassword), qPrintable(notice.text()));
            QCOMPARE(lines.filter(made.temporaryPassword).size(), 1);
            QVERIFY(!notice.before.contains(made.temporaryPassword) && !notice.after.contains(made.temporaryPassword));
        }
        // In the created notice, the label line ends right before the password's own line.
        QVERIFY(CreatedNotice(made.name, made.temporaryPassword).text().contains(QStringLiteral("Your temporary password is:\r\n")));
        // Only the hash is stored; the new user has no letters and the operator's branch.
        const auto row = sb.rows(test::kSystem, "SELECT roomcode, hospno, accno FROM xPhilhealth WHERE caseno = ?",
                                 {HashCredentialText("Jo Anne")});
        // Creation writes exactly one credential row, keyed by the hash of the cleaned name.
        QCOMPARE(int(row.size()), 1);
        // roomcode holds an Argon2id encoded hash, and the plain password appears nowhere in it.
        QVERIFY(row[0].text("roomcode").startsWith("$argon2id$"));
        QVERIFY(!row[0].text("roomcode").contains(made.temporaryPassword));
        // New users get no letters, and accno takes the branch of the creating operator (MAIN from
        // kAdmin).
        QCOMPARE(row[0].text("hospno"), QString());
        QCOMPARE(row[0].text("accno"), QStringLiteral("MAIN"));
        UserRecord rec;
        // The lookup is case-insensitive: "jo anne" finds the stored user. A new user's full name
        // defaults to "New User".
        QCOMPARE(int(admin.loadUser("jo anne", rec).kind), int(UserOutcome::Done));
        QCOMPARE(rec.fullName, QStringLiteral("New User"));
        QVERIFY(admin.listUsers().value().contains("Jo Anne"));
        // A new user cannot log in anywhere until he has letters.
        CG().Mode = 3;
        QCOMPARE(int(Login().logIn("Jo Anne", made.temporaryPassword).kind), int(LoginOutcome::Refused));

        // Update: full name cleaned, letters sorted and each once.
        QCOMPARE(int(admin.update(kAdmin, shown(admin, "Jo Anne"), " Jo  Anne Perez ", "NDAD").kind), int(UserOutcome::Done));
        // Letters are stored sorted and without repeats: "NDAD" becomes "ADN".
        QCOMPARE(lettersOf(sb, "Jo Anne"), QStringLiteral("ADN"));
        // The full name is cleaned the same way as the user name: " Jo  Anne Perez " is stored as
        // "Jo Anne Perez".
        QCOMPARE(sb.value(test::kSystem, "SELECT description2 FROM xPersonnel WHERE description = 'Jo Anne'").toString(),
                 QStringLiteral("Jo Anne Perez"));
        // With letters now stored, the same temporary password that was refused before is
        // accepted.
        QCOMPARE(int(Login().logIn("Jo Anne", made.temporaryPassword).kind), int(LoginOutcome::Accepted));

        // The password editor: the temporary password is the current one.
        const auto changed = ChangeOwnPassword(sb.path(test::kSystem), "Jo Anne", made.temporaryPassword, " n3w-pass ", "n3w-pass");
        // The new password was typed with surrounding blanks and the confirmation without them,
        // and the change still succeeds. So the editor trims before it compares, and "n3w-pass" is
        // what gets stored.
        QCOMPARE(int(changed.kind), int(PasswordOutcome::Changed));
        // Once changed, the temporary password no longer opens the account.
        QCOMPARE(int(Login().logIn("Jo Anne", made.temporaryPassword).kind), int(LoginOutcome::Refused));
        QCOMPARE(int(Login().logIn("Jo Anne", "n3w-pass").kind), int(LoginOutcome::Accepted));

        // Reset gives a fresh temporary password, shown once.
        const UserOutcome reset = admin.reset(kAdmin, shown(admin, "Jo Anne"));
        // A reset needs only the record as shown, with no current password.
        QCOMPARE(int(reset.kind), int(UserOutcome::Done));
        // Each reset draws a new password, so it differs from the one given at creation.
        QVERIFY(reset.temporaryPassword != made.temporaryPassword);
        // The password the user chose is replaced by the reset, not kept alongside it.
        QCOMPARE(int(Login().logIn("Jo Anne", "n3w-pass").kind), int(LoginOutcome::Refused));
        QCOMPARE(int(Login().logIn("Jo Anne", reset.temporaryPassword).kind), int(LoginOutcome::Accepted));

        // This record is kept after the delete to replay a window that still shows the deleted
        // user.
        const UserRecord last = shown(admin, "Jo Anne");
        QCOMPARE(int(admin.remove(kAdmin, last).kind), int(UserOutcome::Done));
        // Both the personnel row and the credential row are gone, not just one of them.
        QCOMPARE(users(sb, "Jo Anne"), 0);
        // A window still showing him finds him gone.
        const UserOutcome again = admin.remove(kAdmin, last);
        // Deleting the vanished record answers Stale rather than Done or Failed.
        QCOMPARE(int(again.kind), int(UserOutcome::Stale));
        // The kDelete message names the account as gone. If the check fails, the raw error is
        // printed to help diagnosis.
        QVERIFY2(UserOutcomeMessage(again, "Jo Anne", kDelete).contains("the account of Jo Anne is no longer there"),
                 qPrintable(again.error));
    }

    // Lengths are counted after trimming: "  abc  " is three letters and too short, twelve letters
    // pass and thirteen fail. The master name is refused in any case, "Ktul" is refused as a robot
    // name, and "ADMIN" collides with the stored admin regardless of case.
    void nameRefusals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::newRow("three letters with blanks") << "  abc  " << int(UserOutcome::BadLength);
        QTest::newRow("thirteen") << "abcdefghijklm" << int(UserOutcome::BadLength);
        QTest::newRow("twelve") << "abcdefghijkl" << int(UserOutcome::Done);
        QTest::newRow("master, any case") << "rOdIk" << int(UserOutcome::MasterName);
        QTest::newRow("robot") << "Ktul" << int(UserOutcome::RobotName);
        QTest::newRow("taken, other case") << "ADMIN" << int(UserOutcome::NameTaken);
        // The apostrophe is accepted, and row 134 shows it is stored as a backtick.
        QTest::newRow("apostrophe kept as backtick") << "O'Hara" << int(UserOutcome::Done);
    }
    // The name list grows by exactly one on Done and stays the same size on every refusal, so a
    // refused name leaves no row behind.
    void nameRefusals()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        test::Sandbox sb;
        UserAdmin admin(sb.path(test::kSystem));
        // listUsers returns a Result; value() is used here because the sandbox tables are
        // readable.
        const int before = admin.listUsers().value().size();
        const UserOutcome o = admin.create(kAdmin, typed);
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(admin.listUsers().value().size(), before + (kind == int(UserOutcome::Done) ? 1 : 0));
        // "O'Hara" is listed as "O`Hara", the form that later duplicate checks meet.
        if (typed == "O'Hara")
            QVERIFY(admin.listUsers().value().contains("O`Hara"));
        // Every refusal kind has message text for the create command.
        if (kind != int(UserOutcome::Done))
            QVERIFY(!UserOutcomeMessage(o, o.name, kCreate).isEmpty());
    }

    // A credential row is planted under the hash of "Fresh" with no personnel row beside it.
    // create must detect the hash clash and answer HashTaken, not Done.
    void collidingNameHashIsRefused()
    {
        test::Sandbox sb;
        // A row whose name hash equals the new name's, under another name.
        sb.exec(test::kSystem, "INSERT INTO xPhilhealth (caseno, roomcode, hospno, accno) VALUES (?, 'x', 'A', 'MAIN')",
                {HashCredentialText("Fresh")});
        UserAdmin admin(sb.path(test::kSystem));
        QCOMPARE(int(admin.create(kAdmin, "Fresh").kind), int(UserOutcome::HashTaken));
        // The refused create leaves no personnel row under the new name.
        QCOMPARE(sb.value(test::kSystem, "SELECT count(*) FROM xPersonnel WHERE description = 'Fresh'").toInt(), 0);
    }

    // Without xPersonnel the duplicate test cannot run. create reports Failed, and must not read
    // the failure as NameTaken.
    void unreadableTablesAreNeverNameTaken()
    {
        test::Sandbox sb;
        sb.exec(test::kSystem, "DROP TABLE xPersonnel");
        UserAdmin admin(sb.path(test::kSystem));
        const UserOutcome o = admin.create(kAdmin, "Newbie");
        QCOMPARE(int(o.kind), int(UserOutcome::Failed));
        // The Failed message states plainly that the command was NOT done.
        QVERIFY(UserOutcomeMessage(o, "Newbie", kCreate).contains("NOT done"));
        const Result<QStringList> users = admin.listUsers();
        // listUsers also fails instead of returning an empty list: valueOr yields the empty
        // fallback, and the Result tests false.
        QVERIFY(users.valueOr({}).isEmpty());
        QVERIFY(!users);
    }

    // The trigger aborts every insert into the credential table, so the second of create's two
    // inserts always fails.
    void failureMidCreateLeavesNoHalfUser()
    {
        test::Sandbox sb;
        // The second insert fails: the first must not stay.
        sb.exec(test::kSystem, "CREATE TRIGGER no_credentials BEFORE INSERT ON xPhilhealth "
                               "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
        UserAdmin admin(sb.path(test::kSystem));
        const UserOutcome o = admin.create(kAdmin, "Halfway");
        // The database's abort text reaches o.error unchanged.
        QCOMPARE(int(o.kind), int(UserOutcome::Failed));
        QVERIFY(o.error.contains("disk trouble"));
        // The personnel insert that succeeded is undone as well, so both inserts must commit
        // together or not at all.
        QCOMPARE(users(sb, "Halfway"), 0);
    }

    // The trigger makes every delete from the credential table abort.
    void failureMidDeleteKeepsTheUser()
    {
        test::Sandbox sb;
        sb.addUser("Keeper", "pw1234", "A");
        sb.exec(test::kSystem, "CREATE TRIGGER keep_credentials BEFORE DELETE ON xPhilhealth "
                               "BEGIN SELECT RAISE(ABORT, 'locked'); END");
        UserAdmin admin(sb.path(test::kSystem));
        QCOMPARE(int(admin.remove(kAdmin, shown(admin, "Keeper")).kind), int(UserOutcome::Failed));
        // The failed remove leaves both rows (count 2): the personnel row is not deleted on its
        // own.
        QCOMPARE(users(sb, "Keeper"), 2);
    }

    // Who may do what, from the letters stored for operator and user.
    void operatorLocks_data()
    {
        // Row by row, the table encodes these rules: M is needed for anything; a holder of only M
        // may edit and delete another M holder but not reset him; acting on an O holder needs P;
        // and acting on a P holder needs the master.
        QTest::addColumn<QString>("opLetters");   // "master" for the master account
        QTest::addColumn<QString>("target");      // letters of the user, "self" for the operator
        QTest::addColumn<QString>("targetBranch");
        QTest::addColumn<int>("update");
        QTest::addColumn<int>("remove");
        QTest::addColumn<int>("reset");
        const int ok = UserOutcome::Done;
        QTest::newRow("user admin on a cashier") << "M" << "D" << "MAIN" << ok << ok << ok;
        QTest::newRow("user admin on a user admin")
            << "M" << "MD" << "MAIN" << ok << ok << int(UserOutcome::TargetUserAdmin);
        QTest::newRow("administrator on a user admin") << "MO" << "MD" << "MAIN" << ok << ok << ok;
        QTest::newRow("administrator on an administrator")
            << "MO" << "O" << "MAIN" << int(UserOutcome::TargetAdmin) << int(UserOutcome::TargetAdmin)
            << int(UserOutcome::TargetAdmin);
        QTest::newRow("super user on an administrator") << "MOP" << "O" << "MAIN" << ok << ok << ok;
        QTest::newRow("super user on a super user")
            << "MOP" << "P" << "MAIN" << int(UserOutcome::TargetSuper) << int(UserOutcome::TargetSuper)
            << int(UserOutcome::TargetSuper);
        QTest::newRow("master on a super user") << "master" << "OP" << "MAIN" << ok << ok << ok;
        // An administrator may update and reset his own account but not delete it: deletion meets
        // the O lock like any other administrator.
        QTest::newRow("administrator on himself")
            << "MO" << "self" << "MAIN" << ok << int(UserOutcome::TargetAdmin) << ok;
        // A non-master acting on a user of another branch may update and reset, but deletion is
        // refused with OtherBranch.
        QTest::newRow("other branch: delete for the master only")
            << "MOP" << "D" << "EAST" << ok << int(UserOutcome::OtherBranch) << ok;
        QTest::newRow("master, other branch") << "master" << "D" << "EAST" << ok << ok << ok;
        // An operator without M is refused every command with NoRight, whatever the target's
        // letters.
        QTest::newRow("no M: nothing") << "ABCD" << "D" << "MAIN" << int(UserOutcome::NoRight)
                                       << int(UserOutcome::NoRight) << int(UserOutcome::NoRight);
    }
    // For "master" the operator is kMaster and is stored nowhere. Otherwise "Boss" is stored with
    // the row's letters and acts as a non-master on MAIN. For "self", Boss himself is the target.
    void operatorLocks()
    {
        QFETCH(QString, opLetters);
        QFETCH(QString, target);
        QFETCH(QString, targetBranch);
        QFETCH(int, update);
        QFETCH(int, remove);
        QFETCH(int, reset);
        test::Sandbox sb;
        Operator op = kMaster;
        if (opLetters != "master") {
            sb.addUser("Boss", "pw1234", target == "self" ? opLetters : opLetters);
            // The Operator value carries only name, master flag and branch; the rights come from
            // the letters stored for Boss.
            op = {QStringLiteral("Boss"), false, QStringLiteral("MAIN")};
        }
        // The target is Boss for "self" and otherwise a separate "Worker", stored with the row's
        // letters and branch.
        const QString name = target == "self" ? QStringLiteral("Boss") : QStringLiteral("Worker");
        if (target != "self")
            sb.addUser(name, "pw1234", target, targetBranch);
        UserAdmin admin(sb.path(test::kSystem));
        // Each may-check is given a freshly loaded record, so no earlier command can make it
        // stale.
        QCOMPARE(int(admin.mayUpdate(op, shown(admin, name)).kind), update);
        QCOMPARE(int(admin.mayReset(op, shown(admin, name)).kind), reset);
        QCOMPARE(int(admin.mayDelete(op, shown(admin, name)).kind), remove);
        // The commands check the same themselves, and a refusal changes nothing.
        const QString before = lettersOf(sb, name);
        // The command answers exactly as mayUpdate did. On a refusal, the stored letters are
        // compared below to show that nothing was written.
        QCOMPARE(int(admin.update(op, shown(admin, name), "Changed", "ABCM").kind), update);
        if (update != UserOutcome::Done)
            QCOMPARE(lettersOf(sb, name), before);
        // The reset runs after the update and reloads the record, so the update's own write does
        // not make it Stale.
        QCOMPARE(int(admin.reset(op, shown(admin, name)).kind), reset);
        QCOMPARE(int(admin.remove(op, shown(admin, name)).kind), remove);
        // Rows read 0 after a permitted delete and 2 after a refusal, never 1.
        QCOMPARE(users(sb, name), remove == UserOutcome::Done ? 0 : 2);
    }

    // LettersToStore(requested, stored, operator letters, master flag): for a non-master, M can be
    // granted or removed only with O, and O only with P. P is never granted, and any locked letter
    // keeps its stored value.
    void lockedLettersKeepTheirStoredValue_data()
    {
        QTest::addColumn<QString>("opLetters");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("result");
        // The operator lacks O, so the stored M survives a request without it: "AB" plus the kept
        // M gives "ABM".
        QTest::newRow("no O: M stays as stored") << "M" << "M" << "AB" << "ABM";
        // The same lock stops granting M: "AM" is cut to "A".
        QTest::newRow("no O: M cannot be granted") << "M" << "" << "AM" << "A";
        QTest::newRow("O grants M") << "MO" << "" << "AM" << "AM";
        // Without P, a requested O is dropped, leaving an empty result.
        QTest::newRow("no P: O stays") << "MO" << "" << "O" << "";
        // With P, O can be granted, but the requested P is still dropped: "OP" becomes "O".
        QTest::newRow("P grants O, never P") << "MOP" << "" << "OP" << "O";
        // A stored P survives an empty request from anyone but the master.
        QTest::newRow("P stays for everyone but the master") << "MOP" << "P" << "" << "P";
    }
    void lockedLettersKeepTheirStoredValue()
    {
        QFETCH(QString, opLetters);
        QFETCH(QString, stored);
        QFETCH(QString, requested);
        QFETCH(QString, result);
        QCOMPARE(LettersToStore(requested, stored, opLetters, false), result);
        // For the master flag, every lock is off and the request is only normalised.
        QCOMPARE(LettersToStore(requested, stored, opLetters, true), NormaliseLetters(requested));
    }

    // Boss is stored with MO, then lowered to D directly in the table after his Operator value was
    // built.
    void operatorDemotedMeanwhileIsRefused()
    {
        test::Sandbox sb;
        sb.addUser("Boss", "pw1234", "MO");
        sb.addUser("Worker", "pw1234", "D");
        UserAdmin admin(sb.path(test::kSystem));
        const Operator op{QStringLiteral("Boss"), false, QStringLiteral("MAIN")};
        sb.exec(test::kSystem, "UPDATE xPhilhealth SET hospno = 'D' WHERE caseno = ?", {HashCredentialText("Boss")});
        // update reads the operator's letters from the table at command time, so the lowered Boss
        // gets NoRight. The stale Operator value does not let the command through.
        QCOMPARE(int(admin.update(op, shown(admin, "Worker"), "x", "ABCD").kind), int(UserOutcome::NoRight));
        // create checks the same stored letters and also refuses.
        QCOMPARE(int(admin.create(op, "Another").kind), int(UserOutcome::NoRight));
    }

    // Workstation A's window shows Worker; workstation B changes his full name or letters, or
    // deletes him and makes a new Worker (whose rows take the row ids his left; made as he was,
    // a new user like him, the new rows hold his very values but for the password's salt: the
    // account shown is no longer there all the same). A's update, reset or delete, and the
    // check before its question, change nothing and say why. (A reset writes neither the full
    // name nor the letters: a change of those is no conflict for it.)
    void actionOnAUserChangedElsewhere_data()
    {
        // The loops make ten rows: update and delete each take all four changes, and reset takes
        // only the two "made again" ones.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("change");
        for (const int command : {int(kUpdate), int(kDelete), int(kReset)})
            for (const char* change : {"full name", "letters", "made again", "made again as he was"})
                if (command != kReset || QByteArray(change).startsWith("made again"))
                    QTest::addRow("%s, %s",
                                  command == kUpdate   ? "update"
                                  : command == kDelete ? "delete"
                                                       : "reset",
                                  change)
                        << command << QString::fromLatin1(change);
    }
    // Each row builds the user, snapshots him as workstation A, alters him as workstation B, then
    // checks that A's command and A's pre-check both refuse.
    void actionOnAUserChangedElsewhere()
    {
        QFETCH(int, command);
        QFETCH(QString, change);
        test::Sandbox sb;
        UserAdmin admin(sb.path(test::kSystem));
        // "Made again as he was" builds the first Worker through create as well, so the removed
        // and the remade accounts start from identical values.
        if (change == "made again as he was")
            QCOMPARE(int(admin.create(kAdmin, "Worker").kind), int(UserOutcome::Done));
        else
            sb.addUser("Worker", "pw1234", "D", {}, "Juan Worker");
        // This is A's record, loaded before any change by B.
        const UserRecord atA = shown(admin, "Worker");
        // The record holds handles to both rows; the stale test relies on them rather than on the
        // name.
        QVERIFY(!atA.person.isNull() && !atA.credentials.isNull());

        // Workstation B.
        if (change == "full name") {
            QCOMPARE(int(admin.update(kAdmin, shown(admin, "Worker"), "Pedro Worker", "D").kind), int(UserOutcome::Done));
        } else if (change == "letters") {
            QCOMPARE(int(admin.update(kAdmin, shown(admin, "Worker"), "Juan Worker", "DK").kind), int(UserOutcome::Done));
        } else {
            QCOMPARE(int(admin.remove(kAdmin, shown(admin, "Worker")).kind), int(UserOutcome::Done));
            QCOMPARE(int(admin.create(kAdmin, "Worker").kind), int(UserOutcome::Done));
            const UserRecord atB = shown(admin, "Worker");
            // The remade rows reuse the row ids of the removed ones, so equal row ids alone cannot
            // prove it is the same account.
            QCOMPARE(atB.person.rowid(), atA.person.rowid());
            QCOMPARE(atB.credentials.rowid(), atA.credentials.rowid());
            if (change == "made again as he was")
                QVERIFY(atB.fullName == atA.fullName && atB.letters == atA.letters && atB.branch == atA.branch);
        }
        // Both tables are captured as text after B's change, to prove that A's refused command
        // writes nothing.
        const QStringList people = test::TableText(sb.path(test::kSystem), "xPersonnel");
        const QStringList credentials = test::TableText(sb.path(test::kSystem), "xPhilhealth");

        const UserOutcome may = command == kUpdate   ? admin.mayUpdate(kAdmin, atA)
                                : command == kDelete ? admin.mayDelete(kAdmin, atA)
                                                     : admin.mayReset(kAdmin, atA);
        // The check run before the confirmation question already answers Stale for every change.
        QCOMPARE(int(may.kind), int(UserOutcome::Stale));
        // The update asks for letters "DL", which differ from anything B stored, so a silent write
        // would show in the table text.
        const UserOutcome done = command == kUpdate   ? admin.update(kAdmin, atA, "Juan Worker", "DL")
                                 : command == kDelete ? admin.remove(kAdmin, atA)
                                                      : admin.reset(kAdmin, atA);
        QCOMPARE(int(done.kind), int(UserOutcome::Stale));
        // A refused reset hands out no temporary password.
        QVERIFY(done.temporaryPassword.isEmpty());
        const QString message = UserOutcomeMessage(done, "Worker", command);
        const bool madeAgain = change.startsWith("made again");
        // A removed-and-remade account is reported as no longer there; a full-name or letters
        // change is reported as changed at another workstation.
        QVERIFY2(message.contains(madeAgain ? "the account of Worker is no longer there"
                                            : "the account of Worker was changed at another workstation"),
                 qPrintable(message));
        QCOMPARE(test::TableText(sb.path(test::kSystem), "xPersonnel"), people);
        QCOMPARE(test::TableText(sb.path(test::kSystem), "xPhilhealth"), credentials);
        // The account as the refusal read it again, for the window to show: only while his rows
        // are still his, never the account made again in them.
        for (const UserOutcome& o : {may, done}) {
            // stored, the account as re-read, is filled only while A's rows still hold the same
            // account. For a made-again account it is empty, even when every value matches.
            QCOMPARE(o.stored.has_value(), !madeAgain);
            if (!o.stored)
                continue;
            // The re-read account matches what a fresh load shows now, in full name, letters and
            // row.
            const UserRecord now = shown(admin, "Worker");
            QCOMPARE(o.stored->fullName, now.fullName);
            QCOMPARE(o.stored->letters, now.letters);
            QCOMPARE(o.stored->person.rowid(), atA.person.rowid());
            // The refreshed record passes mayUpdate, so the window can retry with it.
            QVERIFY(admin.mayUpdate(kAdmin, *o.stored).kind == UserOutcome::Done);
        }
    }

    // Accepted lengths run from four to fifteen: an empty password, "abc" and sixteen letters give
    // BadNew. The confirmation must match exactly, letter case included.
    void passwordEditor_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("focus");
        // Each refusal comes with a focus value, and only BadNew and Mismatch set a non-zero one.
        QTest::newRow("empty") << "Pat" << "old-pw" << "" << "" << int(PasswordOutcome::BadNew) << 1;
        QTest::newRow("three") << "Pat" << "old-pw" << "abc" << "abc" << int(PasswordOutcome::BadNew) << 1;
        QTest::newRow("sixteen") << "Pat" << "old-pw" << "abcdefghijklmnop" << "abcdefghijklmnop"
                                 << int(PasswordOutcome::BadNew) << 1;
        QTest::newRow("fifteen") << "Pat" << "old-pw" << "abcdefghijklmno" << "abcdefghijklmno"
                                 << int(PasswordOutcome::Changed) << 0;
        QTest::newRow("four") << "Pat" << "old-pw" << "abcd" << "abcd" << int(PasswordOutcome::Changed) << 0;
        QTest::newRow("case differs") << "Pat" << "old-pw" << "abcd" << "ABCD" << int(PasswordOutcome::Mismatch) << 2;
        // For the master name, an empty new password is refused as BadNew before the Master
        // refusal is reached.
        QTest::newRow("master, empty new first") << "RODIK" << "x" << "" << "" << int(PasswordOutcome::BadNew) << 1;
        // The master name is recognised in lower case as well.
        QTest::newRow("master") << "rodik" << "x" << "abcd" << "abcd" << int(PasswordOutcome::Master) << 0;
        // A wrong current password gives WrongCurrent, even when the new entries are valid.
        QTest::newRow("wrong current") << "Pat" << "old-pw!" << "abcd" << "abcd" << int(PasswordOutcome::WrongCurrent) << 0;
    }
    // Only Pat's stored hash is compared, before and after. It changes exactly when the outcome is
    // Changed, and the master and refused rows leave it untouched.
    void passwordEditor()
    {
        QFETCH(QString, user);
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(int, kind);
        QFETCH(int, focus);
        test::Sandbox sb;
        sb.addUser("Pat", "old-pw", "D");
        const QString before = sb.value(test::kSystem, "SELECT roomcode FROM xPhilhealth WHERE caseno = ?",
                                        {HashCredentialText("Pat")}).toString();
        const PasswordOutcome o = ChangeOwnPassword(sb.path(test::kSystem), user, current, fresh, confirm);
        QCOMPARE(int(o.kind), kind);
        QCOMPARE(o.focus, focus);
        const QString after = sb.value(test::kSystem, "SELECT roomcode FROM xPhilhealth WHERE caseno = ?",
                                       {HashCredentialText("Pat")}).toString();
        QCOMPARE(after != before, kind == int(PasswordOutcome::Changed));
        // Every outcome kind, Changed included, has message text.
        QVERIFY(!PasswordMessage(o, user).isEmpty());
    }

    void passwordEditorOnABrokenDatabase()
    {
        test::Sandbox sb;
        // Without the credential table, the current password cannot be checked at all.
        sb.exec(test::kSystem, "DROP TABLE xPhilhealth");
        const PasswordOutcome o = ChangeOwnPassword(sb.path(test::kSystem), "admin", "secret", "abcd", "abcd");
        // The editor reports DbFailure rather than WrongCurrent, and its message is the connection
        // failure text.
        QCOMPARE(int(o.kind), int(PasswordOutcome::DbFailure));
        QVERIFY(PasswordMessage(o, "admin").contains("Data Server Connection failure."));
    }
};

// The tests run without a GUI application, so no window is ever built.
QTEST_GUILESS_MAIN(TestCentralUsers)
#include "test_central_users.moc"
