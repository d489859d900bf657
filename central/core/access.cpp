/*
 * Carries out the control module's login and the rights model behind it. logIn sends a master name
 * with a matching password to master, which asks chooseBranch for a branch, checks that it exists
 * and grants every right. Any other attempt goes to user, which checks the system database, turns
 * the user's letters into rights for the start-up mode and reads the full name. Both succeed
 * through finish, which writes the headers and records the user in the shared globals.
 * SetDataPaths fills CG()'s database paths and is the server test that both routes depend on.
 */
#include "access.h"

#include "centralglobals.h"
#include "framework/branches.h"
#include "framework/credentials.h"
#include "framework/files.h"
#include "framework/settingkeys.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "platform/db.h"
#include "platform/readfailure.h"

#include <QFileInfo>
#include "platform/log.h"

namespace tarn::central {

namespace {

// Runs before each ordinary check, so a refused login keeps no branch, rights or master flag from
// the one before.
void clearUserState()
{
    Globals& g = G();
    g.BranchCode.clear();
    CG().UserRights = Rights{};
    CG().MasterLoggedIn = false;
}
}  // namespace

CentralGlobals& CG()
{
    static CentralGlobals g;
    return g;
}

void ResetCentralGlobals()
{
    // Every field goes back to its default, including Mode and the paths.
    CG() = CentralGlobals();
}

// Example: "  -3 9x" skips the blanks and reads the sign, then n = 3. The blank is skipped, n =
// 39, and 'x' stops the loop, giving -39. "abc" gives 0.
int LeadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Blanks between the digits are skipped too ("3 9" reads 39).
    qint64 n = 0;
    // The loop stops once n reaches 100000000. The largest value it can build is 999999999, which
    // still fits an int.
    for (; i < text.size() && n < 100000000; ++i) {
        if (text[i].isDigit())
            n = n * 10 + text[i].digitValue();
        else if (!text[i].isSpace())
            break;
    }
    return int(negative ? -n : n);
}

int ModeFromArguments(const QStringList& arguments)
{
    // The arguments are joined with blanks, and blanks between digits are skipped, so the
    // arguments "2" and "5" give mode 25.
    return LeadingNumber(arguments.join(QLatin1Char(' ')));
}

// In mode 3, right i comes from the letter 'A' + i − 1, so right 3 comes from 'C' and right 16
// from 'P'. Index 0 is never set.
Rights RightsForMode(int mode, const QString& letters)
{
    Rights r{};
    auto has = [&](QChar c) { return letters.contains(c, Qt::CaseSensitive); };
    switch (mode) {
    case 1:
        r[11] = has(QLatin1Char('K'));
        break;
    case 2:
        r[12] = has(QLatin1Char('L'));
        r[15] = has(QLatin1Char('O'));
        r[16] = has(QLatin1Char('P'));
        break;
    case 3:
        for (int i = 1; i <= 16; ++i)
            r[size_t(i)] = has(QChar(char16_t(u'A' + i - 1)));
        break;
    default:
        break;
    }
    return r;
}

bool AnyRight(const Rights& rights)
{
    // Index 0 is not counted, which matches RightsForMode and AllRights leaving it false.
    for (size_t i = 1; i < rights.size(); ++i)
        if (rights[i])
            return true;
    return false;
}

Rights AllRights()
{
    Rights r{};
    for (size_t i = 1; i < r.size(); ++i)
        r[i] = true;
    return r;
}

bool IsMasterName(const QString& userName)
{
    // The name is cleaned and upper-cased first, so the comparison ignores case.
    return CleanText(userName).toUpper() == kMasterName;
}

QString MasterPasswordHash()
{
    return keys::MasterPassword.get().trimmed();
}

bool MasterPasswordMatches(const QString& password)
{
    const QString stored = MasterPasswordHash();
    // Only an Argon2id string counts; an old-style number or any other text never matches.
    if (!stored.startsWith(QLatin1String("$argon2id$")))
        return false;
    // The typed password is normalised before verification, so it must be normalised the same way
    // when the hash is made.
    return VerifyPassword(stored, NormalisePassword(password));
}

// AcctDb is set and tested first. On failure the other paths keep whatever values they held
// before.
bool SetDataPaths()
{
    using files::Db;
    CentralGlobals& c = CG();
    c.AcctDb = files::Path(Db::MainAcct);
    if (!QFileInfo(c.AcctDb).isFile())
        return false;
    FillDataPaths();
    c.TarnMediDb = files::Path(Db::Medi);
    c.TarnLaboDb = files::Path(Db::Labo);
    c.TarnXrayDb = files::Path(Db::Xray);
    c.TarnMiscDb = files::Path(Db::Misc);
    c.InventDb = files::Path(Db::Invent);
    c.PoReqDb = files::Path(Db::PoReq);
    c.OrdersDb = files::Path(Db::Orders);
    c.LoggerDb = files::Path(Db::Logger);
    c.Temp2Db = files::Path(Db::Temp2);
    return true;
}

QString LoginMessage(const LoginOutcome& o, const QString& typedUser)
{
    switch (o.kind) {
    // Both cases give the same text, so the message does not tell a blank name from a wrong
    // password.
    case LoginOutcome::BlankUser:
    case LoginOutcome::Refused:
        return kCrLf + QStringLiteral("Sorry ") + typedUser + QStringLiteral("...") + kCrLf + kCrLf +
               QStringLiteral("Your Username or Password") + kCrLf + QStringLiteral("is not recognized by the server.");
    case LoginOutcome::DbFailure: {
        const QString text = kCrLf + QStringLiteral("Server Connection failure.") + kCrLf +
                             QStringLiteral("Please contact system administrator.") + kCrLf +
                             QStringLiteral("Use kTul for diagnostics.");
        // The box is of a fixed size: the file and why take the place of the leading blank line.
        return o.problem.isEmpty() ? text : text.mid(kCrLf.size()) + kCrLf + o.problem;
    }
    case LoginOutcome::NoServer:
        return kCrLf + o.branch + kCrLf + QStringLiteral(" Server Connection failure.") + kCrLf +
               QStringLiteral("Please contact system administrator.") + kCrLf + QStringLiteral("Use kTul for diagnostics.");
    case LoginOutcome::BranchCancelled:
    case LoginOutcome::Accepted:
        break;
    }
    return {};
}

LoginOutcome Login::logIn(const QString& userField, const QString& passwordField)
{
    const QString user = CleanText(userField);
    // A master name with a wrong password is not refused here. It falls through to the ordinary
    // user check.
    if (IsMasterName(user) && MasterPasswordMatches(passwordField))
        return master(user);
    return this->user(user, passwordField);
}

LoginOutcome Login::master(const QString& user)
{
    LoginOutcome o;
    Globals& g = G();
    // Cleared before the chooser runs. An empty choice ends with BranchCancelled and leaves the
    // rights untouched.
    g.ChosenBranch.clear();
    const QString chosen = chooseBranch ? chooseBranch() : QString();
    if (chosen.isEmpty()) {
        o.kind = LoginOutcome::BranchCancelled;
        return o;
    }
    g.BranchCode = chosen;
    // The chooser offers a placeholder when the branch table cannot be read; nobody works at
    // a branch the table does not hold.
    const bool known = BranchExists(g.SystemDb, chosen).valueOr(false);
    if (!known || !SetDataPaths()) {
        o.kind = LoginOutcome::NoServer;
        o.branch = chosen;
        return o;
    }
    CG().UserRights = AllRights();
    CG().MasterLoggedIn = true;
    return finish(user, kMasterFullName, true);
}

LoginOutcome Login::user(const QString& user, const QString& password)
{
    LoginOutcome o;
    Globals& g = G();
    clearUserState();
    // This check runs only after clearUserState, so each early return below leaves the user with
    // no rights.
    const LoginResult check = CheckLogin(g.SystemDb, user, password);
    if (check.status == LoginResult::DbFailure) {
        o.kind = LoginOutcome::DbFailure;
        o.problem = check.problem;
        return o;
    }
    // A refused check returns a default-constructed outcome, as do a mode that gives no rights and
    // an empty full name.
    if (check.status != LoginResult::Ok)
        return o;
    // The rights depend on CG().Mode, so the mode must be set before anyone logs in.
    const Rights rights = RightsForMode(CG().Mode, check.letters);
    if (!AnyRight(rights))
        return o;
    QString fullName;
    try {
        fullName = UserFullName(g.SystemDb, user);
        if (!check.branch.isEmpty())
            ReadBranchHeader(check.branch);
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << "user tables not readable:" << e.what();
        o.kind = LoginOutcome::DbFailure;
        o.problem = db::CannotReadText(e);
        return o;
    }
    if (fullName.isEmpty())
        return o;
    g.BranchCode = check.branch;
    // The rights are granted before the path test and withdrawn again if the paths cannot be set.
    CG().UserRights = rights;
    if (!SetDataPaths()) {
        o.kind = LoginOutcome::NoServer;
        o.branch = g.BranchCode;
        CG().UserRights = Rights{};
        return o;
    }
    return finish(user, fullName, false);
}

// The headers are written before the current user is recorded. The form animation setting is read
// afresh at each login.
LoginOutcome Login::finish(const QString& user, const QString& fullName, bool master)
{
    Globals& g = G();
    // The master's login writes the headers an earlier login or the start-up left.
    PutMyHeaders();
    g.CurrentUser = user;
    g.CurrentUserFullName = fullName;
    g.FormAnimation = keys::FormAnimationOnAtFirst.get();
    LoginOutcome o;
    o.kind = LoginOutcome::Accepted;
    o.fullName = fullName;
    o.master = master;
    return o;
}

void LockSession()
{
    // Only the branch is cleared. The rights and current user stay until the next login replaces
    // them.
    G().BranchCode.clear();
}

}  // namespace tarn::central
