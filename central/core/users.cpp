/*
 * Administers login accounts. Each account is two rows: a personnel row in xPersonnel found by
 * name, and a credentials row found by the hashed name, which holds the stored password, the
 * permission letters and the branch. UserAdmin lists and loads users and creates accounts. Update,
 * remove and reset all pass through checked, which opens one write, confirms the shown rows are
 * unchanged in the columns the command relies on, rereads operator and target, applies refusal's
 * letter rules, and only then runs the command's write and commits. The remaining functions turn
 * outcomes into window texts, and ChangeOwnPassword lets a user change his own password.
 */
#include "users.h"

#include "central/core/rowagain.h"
#include "framework/credentials.h"
#include "framework/helpers.h"
#include "platform/db.h"

#include "platform/log.h"

namespace tarn::central {

namespace {

// Fixes both the set and the order of permission letters: NormaliseLetters and LettersToStore emit
// letters in this order, and a master operator holds all of them.
const QString kAllLetters = QStringLiteral("ABCDEFGHIJKLMNOP");
// The alias under which the system file is attached; queries name it as {sys}.
const QString kSys = QStringLiteral("sys");

// Case-sensitive, so a lower-case letter in stored letters grants nothing.
bool has(const QString& letters, char c)
{
    return letters.contains(QLatin1Char(c), Qt::CaseSensitive);
}

// Decides, ignoring case, whether the operator is acting on his own account.
bool sameUser(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

// The personnel columns an AsShown row holds for the stale check.
const QStringList kPersonShown{QStringLiteral("description"), QStringLiteral("description2")};
// The password's stored string goes with the letters and the branch: it is salted afresh at
// every creation and reset, so where the log of removed rows cannot tell, it tells an account
// deleted and made again under the same name (whose rows may take the same row ids and hold
// the same values) from the account shown.
const QStringList kCredentialsShown{QStringLiteral("caseno"), QStringLiteral("hospno"), QStringLiteral("accno"),
                                    QStringLiteral("roomcode")};

// What a command writes or relies on of the account shown, which its check compares: each
// finds the user by his name; an update writes the full name and the letters, asking about
// the branch shown; a reset writes the password, asking about the branch shown; a delete
// takes both rows with all they hold. Another workstation's change of anything else (a reset
// or a new password under an update, a new full name or letters under a reset) is no conflict.
struct Relied {
    QStringList person, credentials;
};
// For example, an update compares name and full name, plus hash, letters and branch, but not
// roomcode. A password reset done elsewhere therefore does not make an update stale, while a reset
// does compare roomcode. Delete and any other command fall to default.
Relied reliedBy(int command)
{
    const QString name = QStringLiteral("description"), hash = QStringLiteral("caseno"), branch = QStringLiteral("accno");
    switch (command) {
    case kUpdate:
        return {{name, QStringLiteral("description2")}, {hash, QStringLiteral("hospno"), branch}};
    case kReset:
        return {{name}, {hash, branch, QStringLiteral("roomcode")}};
    default:
        return {};  // every column held
    }
}

// A user from his two rows as read (credentials null when he has none).
UserRecord recordOf(db::AsShown person, db::AsShown credentials)
{
    // Letters and branch are read from the credentials row even when it is null. hasCredentials is
    // the field callers test.
    UserRecord out;
    out.person = std::move(person);
    out.credentials = std::move(credentials);
    out.name = out.person.text(QStringLiteral("description"));
    out.fullName = out.person.text(QStringLiteral("description2"));
    out.hasCredentials = !out.credentials.isNull();
    out.letters = out.credentials.text(QStringLiteral("hospno"));
    out.branch = out.credentials.text(QStringLiteral("accno"));
    return out;
}

// Reads one user inside a write, his rows held as read; false when he has no personnel row.
bool readUser(db::WriteTx& tx, const QString& name, UserRecord& out)
{
    // Exact match on the name, whereas create tests names ignoring case.
    auto person = tx.first(QStringLiteral("SELECT rowid FROM {sys}.xPersonnel WHERE description = ?"), {name});
    if (!person)
        return false;
    // If the row cannot be held as shown, an empty AsShown stands in.
    db::AsShown personShown =
        db::AsShown::Row(tx, kSys, QStringLiteral("xPersonnel"), person->integer(QStringLiteral("rowid")), kPersonShown)
            .value_or(db::AsShown());
    db::AsShown credentials;
    // The credentials row is found by hashing the name as read from the personnel row.
    auto cred = tx.first(QStringLiteral("SELECT rowid FROM {sys}.xPhilhealth WHERE caseno = ?"),
                         {HashCredentialText(personShown.text(QStringLiteral("description")))});
    if (cred)
        credentials =
            db::AsShown::Row(tx, kSys, QStringLiteral("xPhilhealth"), cred->integer(QStringLiteral("rowid")), kCredentialsShown)
                .value_or(db::AsShown());
    out = recordOf(std::move(personShown), std::move(credentials));
    return true;
}

// The account shown as it is now, for the window to show again after a refusal: both its rows
// read again in the refusing write, by their row ids only while those still name the rows shown.
// Nothing when either went since, whatever rows took the ids (an account deleted and made again
// under the same name is another account).
std::optional<UserRecord> accountNow(db::WriteTx& tx, const UserRecord& shown)
{
    // ShownNow needs the schema name under which kSys is attached in this write.
    const QString schema = tx.schemaOf(kSys);
    std::optional<db::AsShown> person = ShownNow(tx.connection(), shown.person, schema);
    std::optional<db::AsShown> credentials = ShownNow(tx.connection(), shown.credentials, schema);
    // Either row gone gives no record, so the refusal carries nothing to show again.
    if (!person || !credentials)
        return std::nullopt;
    return recordOf(std::move(*person), std::move(*credentials));
}

// A master gets every letter without a lookup. An operator with no credentials row gets empty
// letters and found = false, so every rule needing 'M' refuses him.
QString storedLetters(db::WriteTx& tx, const Operator& op, bool& found)
{
    found = true;
    if (op.master)
        return kAllLetters;
    auto row = tx.first(QStringLiteral("SELECT hospno FROM {sys}.xPhilhealth WHERE caseno = ?"), {HashCredentialText(op.name)});
    found = row.has_value();
    return row ? row->text(QStringLiteral("hospno")) : QString();
}

// Prefers the error's message and falls back to what() when the message is empty.
UserOutcome failed(const db::DbError& e)
{
    qCWarning(lcSession) << "user tables:" << e.what();
    UserOutcome o;
    o.kind = UserOutcome::Failed;
    o.error = e.message.isEmpty() ? QString::fromUtf8(e.what()) : e.message;
    return o;
}

UserOutcome outcome(UserOutcome::Kind k, const QString& branch = {})
{
    UserOutcome o;
    o.kind = k;
    o.branch = branch;
    return o;
}

}  // namespace

// Keeps only upper-case letters A to P, each once, in kAllLetters order. For example, "PMam"
// becomes "MP": lower-case letters are dropped and the rest are reordered.
QString NormaliseLetters(const QString& letters)
{
    QString out;
    for (QChar c : kAllLetters)
        if (letters.contains(c, Qt::CaseSensitive))
            out += c;
    return out;
}

// A master grants anything. Otherwise 'P' is never grantable, 'O' needs 'P', 'M' needs 'O', and
// every other letter is free. For example, an operator holding "MO" may grant 'M' but neither 'O'
// nor 'P'.
bool CanGrant(QChar letter, const QString& operatorLetters, bool operatorIsMaster)
{
    if (operatorIsMaster)
        return true;
    if (letter == QLatin1Char('P'))
        return false;
    if (letter == QLatin1Char('O'))
        return has(operatorLetters, 'P');
    if (letter == QLatin1Char('M'))
        return has(operatorLetters, 'O');
    return true;
}

// Each letter the operator may grant follows the request, and every other letter keeps its stored
// state. For example, non-master "M", stored "OP", requested "AB": A and B come from the request,
// 'M' is not grantable and is absent from stored, and 'O' and 'P' are kept, giving "ABOP".
QString LettersToStore(const QString& requested, const QString& stored, const QString& operatorLetters,
                       bool operatorIsMaster)
{
    QString out;
    for (QChar c : kAllLetters) {
        const bool want = CanGrant(c, operatorLetters, operatorIsMaster) ? requested.contains(c, Qt::CaseSensitive)
                                                                           : stored.contains(c, Qt::CaseSensitive);
        if (want)
            out += c;
    }
    return out;
}

// command indexes the verb table after clamping to 0 to 3. Done gives an empty text, and Stale
// returns the text checkIn built.
QString UserOutcomeMessage(const UserOutcome& o, const QString& name, int command)
{
    static const char* verbs[] = {"CREATE", "UPDATE", "DELETE", "RESET"};
    const QString verb = QString::fromLatin1(verbs[qBound(0, command, 3)]);
    const QString what = command == kReset ? QStringLiteral("the password of ") : QStringLiteral("the account of ");
    switch (o.kind) {
    case UserOutcome::Done:
        return {};
    case UserOutcome::BadLength:
        return kCrLf + kCrLf + QStringLiteral("Sorry. The system can only accept") + kCrLf +
               QStringLiteral("4 to 12 characters for usernames..");
    case UserOutcome::MasterName:
        return kCrLf + kCrLf + QStringLiteral("Sorry. RODIK is a reserved username.") + kCrLf +
               QStringLiteral("He is the founder of Vantoro Corp.");
    case UserOutcome::RobotName:
        return kCrLf + kCrLf + QStringLiteral("Sorry. KTUL is a reserved username.") + kCrLf +
               QStringLiteral("He is the Robot of Vantoro Corp.");
    case UserOutcome::NameTaken:
        return QStringLiteral("Oooopps, Wait a minute.") + kCrLf + kCrLf + name + kCrLf + kCrLf +
               QStringLiteral("...is already taken by somebody.");
    case UserOutcome::HashTaken:
        return QStringLiteral("Oooopps, Wait a minute.") + kCrLf + kCrLf + name + kCrLf + kCrLf +
               QStringLiteral("...cannot be told apart from another username") + kCrLf +
               QStringLiteral("at login. Please choose another one.");
    case UserOutcome::NoRight:
        return kCrLf + QStringLiteral("Sorry, ") + name + QStringLiteral(".") + kCrLf + kCrLf +
               QStringLiteral("You have no authority") + kCrLf + QStringLiteral("to administer users.");
    case UserOutcome::TargetAdmin:
        return kCrLf + name + QStringLiteral(" is an Administrator.") + kCrLf + kCrLf +
               QStringLiteral("You have no authority to ") + verb + kCrLf + what + QStringLiteral("an Administrator.");
    case UserOutcome::TargetSuper:
        return kCrLf + name + QStringLiteral(" is a Super User.") + kCrLf + kCrLf +
               QStringLiteral("You have no authority to ") + verb + kCrLf + what + QStringLiteral("a Super User.");
    case UserOutcome::TargetUserAdmin:
        return kCrLf + name + QStringLiteral(" is a User Administrator.") + kCrLf + kCrLf +
               QStringLiteral("You have no authority to ") + verb + kCrLf + what + QStringLiteral("a User Administrator.");
    case UserOutcome::OtherBranch:
        return QStringLiteral("You cannot DELETE User:") + kCrLf + kCrLf + name + kCrLf + kCrLf +
               QStringLiteral("because he is from other branch:") + kCrLf + kCrLf + o.branch + QStringLiteral(".");
    case UserOutcome::NotFound:
        return kCrLf + name + kCrLf + kCrLf + QStringLiteral("...is no longer a user with a login.") + kCrLf +
               QStringLiteral("Nothing was changed.");
    case UserOutcome::Stale:
        return o.error;
    case UserOutcome::Failed:
        return kCrLf + QStringLiteral("Data Server Connection failure.") + kCrLf + verb +
               QStringLiteral(" was NOT done; nothing was changed.") + kCrLf + kCrLf + o.error;
    }
    return {};
}

QString CreatePrompt(const QString& branch)
{
    return kCrLf + QStringLiteral("Enter New Username (4 to 12 Characters)") + kCrLf + kCrLf + QStringLiteral("for ") + branch +
           QStringLiteral(" Branch:") + kCrLf;
}

// after is added on its own line only when it is not empty, so a reset notice ends on the
// password.
QString PasswordNotice::text() const
{
    return before + kCrLf + password + (after.isEmpty() ? QString() : kCrLf + after);
}

PasswordNotice CreatedNotice(const QString& name, const QString& temporaryPassword)
{
    return {QStringLiteral("Username: ") + kCrLf + kCrLf + QStringLiteral("     ") + name + kCrLf + kCrLf +
                QStringLiteral("...sucessfully Created.") + kCrLf + kCrLf + QStringLiteral("Your temporary password is:"),
            temporaryPassword, QStringLiteral("Please change your password immediately.")};
}

QString UpdateOtherBranchQuestion(const QString& name, const QString& branch)
{
    return QStringLiteral("Warning!!!") + kCrLf + kCrLf + name + QStringLiteral(" is a user from...") + kCrLf + branch +
           QStringLiteral(".") + kCrLf + kCrLf + QStringLiteral("Do you still want to continue with UPDATE?");
}

QString UpdatedMessage(const QString& name)
{
    return kCrLf + kCrLf + QStringLiteral("User Access of ") + name + kCrLf + QStringLiteral("was successfully Updated.");
}

QString DeleteQuestion(const QString& name)
{
    return kCrLf + QStringLiteral("Warning!!! Do you really want") + kCrLf + QStringLiteral("to DELETE the username below?") +
           kCrLf + kCrLf + QStringLiteral("-  ") + name + QStringLiteral("  -");
}

QString DeletedNotice(const QString& name)
{
    return QStringLiteral("Username: ") + kCrLf + kCrLf + QStringLiteral("     ") + name + kCrLf + kCrLf +
           QStringLiteral("...sucessfully Deleted.");
}

// The other-branch form names the branch and omits the leading blank line and the dashes.
QString ResetQuestion(const QString& name, const QString& branch, bool otherBranch)
{
    const QString head = QStringLiteral("Warning!!! Do you really want to RESET") + kCrLf +
                         QStringLiteral("the password of the username below?") + kCrLf + kCrLf;
    if (otherBranch)
        return head + name + QStringLiteral("... from branch:") + kCrLf + kCrLf + branch + QStringLiteral(".");
    return kCrLf + head + QStringLiteral("-  ") + name + QStringLiteral("  -");
}

PasswordNotice ResetNotice(const QString& name, const QString& temporaryPassword)
{
    return {QStringLiteral("Password Reset of Username: ") + kCrLf + kCrLf + QStringLiteral("     ") + name + kCrLf + kCrLf +
                QStringLiteral("...sucessfully Executed.") + kCrLf + kCrLf + QStringLiteral("His/Her new password now is the word:"),
            temporaryPassword, QString()};
}

// Lists every personnel row, including names without a credentials row; loadUser reports those as
// NotFound.
Result<QStringList> UserAdmin::listUsers() const
{
    try {
        db::Connection c = db::Connection::open(systemDb_, true);
        QStringList names;
        for (const db::Row& r : c.rows(QStringLiteral("SELECT description FROM xPersonnel ORDER BY description")))
            names << r.text(QStringLiteral("description"));
        return names;
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << "user list:" << e.what();
        return Fail(e.message);
    }
}

// Reads inside a write so the rows are held as shown for later stale checks. The write is never
// committed. A personnel row without credentials is still returned in out, but the outcome is
// NotFound.
UserOutcome UserAdmin::loadUser(const QString& name, UserRecord& out) const
{
    out = UserRecord();
    try {
        db::WriteTx tx(kSys, systemDb_);
        if (!readUser(tx, name, out))
            return outcome(UserOutcome::NotFound);
        return outcome(out.hasCredentials ? UserOutcome::Done : UserOutcome::NotFound, out.branch);
    } catch (const db::DbError& e) {
        return failed(e);
    }
}

// A missing row yields an invalid value whose string is empty, so the operator has no letters.
Result<QString> UserAdmin::operatorLetters(const Operator& op) const
{
    if (op.master)
        return QString(kAllLetters);
    try {
        db::Connection c = db::Connection::open(systemDb_, true);
        return c.value(QStringLiteral("SELECT hospno FROM xPhilhealth WHERE caseno = ?"), {HashCredentialText(op.name)}).toString();
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << "operator letters:" << e.what();
        return Fail(e.message);
    }
}

// Length is counted after CleanText, and the two reserved names are refused in any letter case.
UserOutcome UserAdmin::checkNewName(const QString& typed) const
{
    UserOutcome o;
    o.name = CleanText(typed);
    if (o.name.size() < 4 || o.name.size() > 12)
        o.kind = UserOutcome::BadLength;
    else if (o.name.toUpper() == kMasterName)
        o.kind = UserOutcome::MasterName;
    else if (o.name.toUpper() == kRobotName)
        o.kind = UserOutcome::RobotName;
    return o;
}

// The name checks need no file. Everything after them runs under one write lock in order: the
// operator's 'M' right, the name taken ignoring case, then the hash taken. The last catches a
// different name whose hash collides with an existing login.
UserOutcome UserAdmin::create(const Operator& op, const QString& typed) const
{
    UserOutcome o = checkNewName(typed);
    if (o.kind != UserOutcome::Done)
        return o;
    try {
        db::WriteTx tx(kSys, systemDb_);
        bool found = false;
        const QString letters = storedLetters(tx, op, found);
        if (!op.master && !has(letters, 'M'))
            return outcome(UserOutcome::NoRight);
        // Under the write lock: nobody can take the name between the check and the insert.
        if (tx.value(QStringLiteral("SELECT count(*) FROM {sys}.xPersonnel WHERE upper(description) = upper(?)"), {o.name})
                .toInt() > 0) {
            o.kind = UserOutcome::NameTaken;
            return o;
        }
        const QString caseno = HashCredentialText(o.name);
        if (tx.value(QStringLiteral("SELECT count(*) FROM {sys}.xPhilhealth WHERE caseno = ?"), {caseno}).toInt() > 0) {
            o.kind = UserOutcome::HashTaken;
            return o;
        }
        // The password is generated and hashed before any insert, so a failure here leaves nothing
        // written.
        const Result<QString> temporary = RandomPassword();
        const Result<QString> stored = temporary ? HashPassword(temporary.value()) : temporary;
        if (!stored) {
            o.kind = UserOutcome::Failed;
            o.error = stored.error();
            return o;
        }
        o.temporaryPassword = temporary.value();
        // A new account starts with full name 'New User', empty letters and the operator's branch.
        tx.exec(QStringLiteral("INSERT INTO {sys}.xPersonnel (description, description2) VALUES (?, 'New User')"), {o.name});
        tx.exec(QStringLiteral("INSERT INTO {sys}.xPhilhealth (caseno, roomcode, hospno, accno) VALUES (?, ?, '', ?)"),
                {caseno, stored.value(), op.branch});
        tx.commit();
        o.branch = op.branch;
        return o;
    } catch (const db::DbError& e) {
        // Keeps the cleaned name so the message can show it.
        UserOutcome f = failed(e);
        f.name = o.name;
        return f;
    }
}

namespace {

// The rules of the three commands on the letters as stored. someoneElse: the user is not the
// operator himself (update and reset let an operator change his own account).
UserOutcome::Kind refusal(int command, const Operator& op, const QString& opLetters, const UserRecord& t)
{
    if (!op.master && !has(opLetters, 'M'))
        return UserOutcome::NoRight;
    const bool someoneElse = !sameUser(t.name, op.name);
    const bool canO = CanGrant(QLatin1Char('O'), opLetters, op.master);
    const bool canP = CanGrant(QLatin1Char('P'), opLetters, op.master);
    const bool canM = CanGrant(QLatin1Char('M'), opLetters, op.master);
    switch (command) {
    case kUpdate:
        if (someoneElse && has(t.letters, 'O') && !canO)
            return UserOutcome::TargetAdmin;
        if (someoneElse && has(t.letters, 'P') && !canP)
            return UserOutcome::TargetSuper;
        break;
    case kDelete:
        if (has(t.letters, 'O') && !canO)
            return UserOutcome::TargetAdmin;
        if (has(t.letters, 'P') && !canP)
            return UserOutcome::TargetSuper;
        if (t.branch != op.branch && !op.master)
            return UserOutcome::OtherBranch;
        break;
    case kReset:
        if (someoneElse && has(t.letters, 'M') && !canM)
            return UserOutcome::TargetUserAdmin;
        if (someoneElse && has(t.letters, 'O') && !canO)
            return UserOutcome::TargetAdmin;
        if (someoneElse && has(t.letters, 'P') && !canP)
            return UserOutcome::TargetSuper;
        break;
    default:
        break;
    }
    return UserOutcome::Done;
}

// Opens the write, checks that the user is as shown, reads operator and user and applies the
// rules; on Done the caller writes within tx and commits.
UserOutcome checkIn(db::WriteTx& tx, int command, const Operator& op, const UserRecord& shown, UserRecord& t, QString& opLetters)
{
    // A null shown row counts as gone, so an account loaded without credentials is always stale
    // here.
    const auto stateOf = [&tx](const db::AsShown& row, const QStringList& relied) {
        return row.isNull() ? db::AsShown::State::Gone : row.comparing(relied).check(tx, kSys);
    };
    const Relied relied = reliedBy(command);
    const db::AsShown::State person = stateOf(shown.person, relied.person),
                             credentials = stateOf(shown.credentials, relied.credentials);
    if (person != db::AsShown::State::Same || credentials != db::AsShown::State::Same) {
        UserOutcome o;
        o.kind = UserOutcome::Stale;
        // Either row removed, the account shown is gone, though the other only changed.
        const db::AsShown::State state = !db::AsShown::StillNamed(person) || credentials == db::AsShown::State::Same
                                             ? person
                                             : credentials;
        o.error = db::AsShown::Text(state, QStringLiteral("the account of ") + shown.name);
        // The current account is attached only when its rows still exist, so the window can show
        // it again.
        if (db::AsShown::StillNamed(state))
            o.stored = accountNow(tx, shown);
        return o;
    }
    bool found = false;
    // The operator's letters are read in this same write, after the stale check, so rights granted
    // or taken elsewhere count.
    opLetters = storedLetters(tx, op, found);
    // t holds fresh values that refusal and the write use, including the row ids.
    if (!readUser(tx, shown.name, t) || !t.hasCredentials) {
        UserOutcome o;
        o.kind = UserOutcome::NotFound;
        return o;
    }
    UserOutcome o;
    o.kind = refusal(command, op, opLetters, t);
    o.branch = t.branch;
    return o;
}

}  // namespace

// The write runs only on Done with a non-null write. A write may set its own failure without
// writing, and the commit then stores nothing.
UserOutcome UserAdmin::checked(int command, const Operator& op, const UserRecord& shown, const Write& write) const
{
    try {
        db::WriteTx tx(kSys, systemDb_);
        UserRecord t;
        QString opLetters;
        UserOutcome o = checkIn(tx, command, op, shown, t, opLetters);
        if (o.kind != UserOutcome::Done || !write)
            return o;  // a check alone writes nothing: the write rolls back
        write(tx, t, opLetters, o);
        tx.commit();
        return o;
    } catch (const db::DbError& e) {
        return failed(e);
    }
}

// A dry run: with an empty write, tx ends uncommitted.
UserOutcome UserAdmin::may(int command, const Operator& op, const UserRecord& shown) const
{
    return checked(command, op, shown, {});
}

UserOutcome UserAdmin::mayUpdate(const Operator& op, const UserRecord& shown) const
{
    return may(kUpdate, op, shown);
}

UserOutcome UserAdmin::mayDelete(const Operator& op, const UserRecord& shown) const
{
    return may(kDelete, op, shown);
}

UserOutcome UserAdmin::mayReset(const Operator& op, const UserRecord& shown) const
{
    return may(kReset, op, shown);
}

UserOutcome UserAdmin::update(const Operator& op, const UserRecord& shown, const QString& fullName,
                              const QString& requestedLetters) const
{
    // Letters are normalised, then filtered so the operator changes only what he may grant. The
    // full name is cut to 50 characters after cleaning. Both rows are updated by the row ids just
    // read, then read again so the window gets the stored values.
    return checked(kUpdate, op, shown, [&](db::WriteTx& tx, const UserRecord& t, const QString& opLetters, UserOutcome& o) {
        const QString letters = LettersToStore(NormaliseLetters(requestedLetters), t.letters, opLetters, op.master);
        tx.exec(QStringLiteral("UPDATE {sys}.xPersonnel SET description2 = ? WHERE rowid = ?"),
                {CleanText(fullName).left(50), t.person.rowid()});
        tx.exec(QStringLiteral("UPDATE {sys}.xPhilhealth SET hospno = ? WHERE rowid = ?"), {letters, t.credentials.rowid()});
        UserRecord now;
        if (readUser(tx, t.name, now))
            o.stored = std::move(now);
    });
}

UserOutcome UserAdmin::remove(const Operator& op, const UserRecord& shown) const
{
    // Deletes both rows by the row ids read under the check.
    return checked(kDelete, op, shown, [](db::WriteTx& tx, const UserRecord& t, const QString&, UserOutcome&) {
        tx.exec(QStringLiteral("DELETE FROM {sys}.xPersonnel WHERE rowid = ?"), {t.person.rowid()});
        tx.exec(QStringLiteral("DELETE FROM {sys}.xPhilhealth WHERE rowid = ?"), {t.credentials.rowid()});
    });
}

UserOutcome UserAdmin::reset(const Operator& op, const UserRecord& shown) const
{
    // A hashing failure marks the outcome Failed and returns before any update; checked then
    // commits nothing.
    return checked(kReset, op, shown, [](db::WriteTx& tx, const UserRecord& t, const QString&, UserOutcome& o) {
        const Result<QString> temporary = RandomPassword();
        const Result<QString> stored = temporary ? HashPassword(temporary.value()) : temporary;
        if (!stored) {
            o.kind = UserOutcome::Failed;
            o.error = stored.error();
            return;
        }
        o.temporaryPassword = temporary.value();
        tx.exec(QStringLiteral("UPDATE {sys}.xPhilhealth SET roomcode = ? WHERE rowid = ?"),
                {stored.value(), t.credentials.rowid()});
        UserRecord now;
        if (readUser(tx, t.name, now))
            o.stored = std::move(now);
    });
}

QString PasswordMessage(const PasswordOutcome& o, const QString& user)
{
    switch (o.kind) {
    case PasswordOutcome::BadNew:
        return kCrLf + QStringLiteral("New Password Field:") + kCrLf + kCrLf + QStringLiteral("Type a word (4 to 15 characters long).");
    case PasswordOutcome::Mismatch:
        return kCrLf + kCrLf + QStringLiteral("Your password confirmation") + kCrLf + QStringLiteral("does not match. Check again.");
    case PasswordOutcome::Master:
        return kCrLf + kCrLf + QStringLiteral("Master Rodik, you don't have") + kCrLf +
               QStringLiteral("to change your immortal password.");
    case PasswordOutcome::WrongCurrent:
        return kCrLf + QStringLiteral("Sorry ") + user + QStringLiteral(".") + kCrLf + kCrLf +
               QStringLiteral("Your Current Password") + kCrLf + QStringLiteral("is not recognized by the server.");
    case PasswordOutcome::DbFailure:
        return kCrLf + QStringLiteral("Data Server Connection failure.") + kCrLf +
               QStringLiteral("Please contact system administrator.") + kCrLf + QStringLiteral("Use kTul for diagnostics.");
    case PasswordOutcome::Changed:
        return kCrLf + QStringLiteral("Hello ") + user + QStringLiteral(".") + kCrLf + kCrLf + QStringLiteral("Your password was") +
               kCrLf + QStringLiteral("successfully changed.");
    }
    return {};
}

// Checks run in order: new length 4 to 15 after normalising, confirmation match, master refused.
// Only then does the write verify the current password and store the new hash.
PasswordOutcome ChangeOwnPassword(const QString& systemDb, const QString& currentUser, const QString& current,
                                  const QString& newPassword, const QString& confirmation)
{
    PasswordOutcome o;
    const QString fresh = NormalisePassword(newPassword);
    if (fresh.size() < 4 || fresh.size() > 15)
        return {PasswordOutcome::BadNew, 1};
    if (NormalisePassword(confirmation) != fresh)
        return {PasswordOutcome::Mismatch, 2};
    if (IsMasterName(currentUser))
        return {PasswordOutcome::Master, 0};
    try {
        db::WriteTx tx(kSys, systemDb);
        const QString caseno = HashCredentialText(currentUser);
        auto row = tx.first(QStringLiteral("SELECT roomcode FROM {sys}.xPhilhealth WHERE caseno = ?"), {caseno});
        if (!row || !VerifyPassword(row->text(QStringLiteral("roomcode")), NormalisePassword(current)))
            return {PasswordOutcome::WrongCurrent, 0};
        const Result<QString> stored = HashPassword(fresh);
        if (!stored) {
            qCWarning(lcSession) << "password change:" << stored.error();
            return {PasswordOutcome::DbFailure, 0};
        }
        const auto res = tx.exec(QStringLiteral("UPDATE {sys}.xPhilhealth SET roomcode = ? WHERE caseno = ?"),
                                 {stored.value(), caseno});
        // Unless exactly one row changed, the write is left uncommitted and DbFailure is reported.
        if (res.rowsAffected != 1)
            return {PasswordOutcome::DbFailure, 0};
        tx.commit();
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << "password change:" << e.what();
        return {PasswordOutcome::DbFailure, 0};
    }
    // Reached only after the commit.
    o.kind = PasswordOutcome::Changed;
    return o;
}

}  // namespace tarn::central
