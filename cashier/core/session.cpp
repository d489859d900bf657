/*
 * Logs the cashier in and keeps the logged-in state in the shared Globals. GoodPass checks a typed
 * name and password through CheckLogin, and GoodPassVerified re-checks the stored row of a user
 * accepted earlier; both hand the row's letters and branch to accept, which sets the rights and
 * branch, reads the full name and branch header, and refuses users with neither D nor G.
 * LoginFlow::finish then sets the data paths, lets an inter-branch (N) user pick a branch and
 * reads the receivable account, and only after all that stores the user. Every refusing path calls
 * clearRights. The file also holds the menu placement and the login box texts.
 */
#include "session.h"

#include "cashier/core/cashierglobals.h"
#include "framework/credentials.h"
#include "framework/helpers.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"
#include "platform/os.h"
#include "framework/settingkeys.h"

#include <QFile>
#include <QTextStream>

namespace tarn::cashier {

namespace {


// Empties BranchCode and resets every rights flag. Each refusing path calls it, so a failed
// attempt never keeps the rights or branch of the user before.
void clearRights()
{
    Globals& g = G();
    g.BranchCode.clear();
    g.UserRights = CashierRights();
}

// Steps shared by both ways in, once the user's row is known.
GoodPassResult accept(const QString& userName, const QString& letters, const QString& branch)
{
    GoodPassResult r;
    Globals& g = G();
    g.UserRights = RightsFromLetters(letters);
    // D marks a cashier. A user with neither D nor G is refused here, before any database read.
    const bool cashier = GetAccess(letters, QLatin1Char('D')) > 0;
    if (!cashier && !g.UserRights.AccessG) {
        clearRights();
        return r;
    }
    // BranchCode is set first because BranchIsGood checks the global value. An empty branch skips
    // the header read and is left to BranchIsGood.
    g.BranchCode = branch;
    try {
        r.fullName = UserFullName(g.SystemDb, userName);
        if (!g.BranchCode.isEmpty())
            ReadBranchHeader(g.BranchCode);
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << Q_FUNC_INFO << e.what();
        clearRights();
        r.status = GoodPassResult::DbFailure;
        r.problem = db::CannotReadText(e);
        return r;
    }
    // A user whose full name is empty is refused as well, with the name cleared from the result.
    if (!BranchIsGood(g.BranchCode) || r.fullName.isEmpty()) {
        clearRights();
        r.fullName.clear();
        return r;
    }
    r.status = GoodPassResult::Accepted;
    // Only the name, letters and branch are kept for a later relogin, never the password.
    r.user = {userName, letters, branch};
    return r;
}

}  // namespace

bool IsMakerAccount(const QString& userName)
{
    // Both sides are compared upper-cased, so the account name matches in any letter case.
    return userName.toUpper() == QLatin1String("VANTORO");
}

CashierRights RightsFromLetters(const QString& letters)
{
    CashierRights r;
    r.AccessA = GetAccess(letters, QLatin1Char('A')) > 0;
    r.AccessB = GetAccess(letters, QLatin1Char('B')) > 0;
    r.PowerUser = GetAccess(letters, QLatin1Char('O')) > 0;
    r.AccessL = GetAccess(letters, QLatin1Char('L')) > 0;
    r.AccessN = GetAccess(letters, QLatin1Char('N')) > 0;
    r.AccessG = GetAccess(letters, QLatin1Char('G')) > 0;
    // The restricted user has G and no D. Letters "G" give AccessG and AccessGOnly; letters "DG"
    // give AccessG only.
    r.AccessGOnly = r.AccessG && GetAccess(letters, QLatin1Char('D')) == 0;
    return r;
}

GoodPassResult GoodPass(const QString& userName, const QString& password)
{
    // Rights are cleared before the check, so even a database failure leaves no rights behind.
    clearRights();
    GoodPassResult r;
    const LoginResult check = CheckLogin(G().SystemDb, userName, password);
    if (check.status == LoginResult::DbFailure) {
        r.status = GoodPassResult::DbFailure;
        r.problem = check.problem;
        return r;
    }
    // Any status other than Ok or DbFailure ends with the default Refused status.
    if (check.status != LoginResult::Ok)
        return r;
    return accept(userName, check.letters, check.branch);
}

GoodPassResult GoodPassVerified(const VerifiedUser& user)
{
    clearRights();
    GoodPassResult r;
    if (!user.valid())
        return r;
    try {
        db::Connection c = db::Connection::open(G().SystemDb, true);
        // The hashed user name must match caseno, the letters hospno and the branch accno. A user
        // whose row was removed or changed since then gets no row and is refused.
        auto row = c.first(QStringLiteral("SELECT hospno, accno FROM xPhilhealth WHERE caseno = ? AND hospno = ? "
                                          "AND accno = ?"),
                           {HashCredentialText(user.userName), user.letters, user.branch});
        if (!row)
            return r;
        // hospno compares without case in the table; the rights come from the stored letters.
        if (row->text(QStringLiteral("hospno")) != user.letters)
            return r;
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << Q_FUNC_INFO << e.what();
        r.status = GoodPassResult::DbFailure;
        r.problem = db::CannotReadText(e);
        return r;
    }
    // The rights, full name and branch header are read again exactly as after a typed login.
    return accept(user.userName, user.letters, user.branch);
}

Result<QString> GetReceivableAccount()
{
    // Both the branch and each description are trimmed and upper-cased, so branch "ce" matches the
    // description "Receivables - CE ".
    const QString branch = G().BranchCode.trimmed().toUpper();
    try {
        db::Connection c = db::Connection::open(G().MainAcctDb, true);
        // An empty branch skips the branch search, because every description ends with an empty
        // text.
        if (!branch.isEmpty()) {
            const auto rows = c.rows(QStringLiteral("SELECT code, description FROM fscodes WHERE upper(group1) = "
                                                    "'ASSETS' AND upper(group3) = 'RECEIVABLES' ORDER BY code"));
            for (const db::Row& row : rows) {
                if (row.text(QStringLiteral("description")).trimmed().toUpper().endsWith(branch))
                    return row.text(QStringLiteral("code"));
            }
        }
        // The fallback is the lowest asset code whose description starts with the 19 characters
        // "ACCOUNTS RECEIVABLE" in any case.
        return c.value(QStringLiteral("SELECT code FROM fscodes WHERE upper(group1) = 'ASSETS' AND "
                                      "upper(substr(description, 1, 19)) = 'ACCOUNTS RECEIVABLE' ORDER BY code LIMIT 1"))
            .toString();
    } catch (const db::DbError& e) {
        qCWarning(lcSession) << Q_FUNC_INFO << e.what();
        // A read failure is returned as a failure, so callers can tell an unreadable chart from an
        // empty account.
        return Fail(db::CannotReadText(e));
    }
}

bool VaultLineShown()
{
    const QString v = keys::VaultCashShown.get();
    bool ok = false;
    // The setting is read as a number, so "1", " 1 " and "1.0" show the line, while "yes" or an
    // empty setting does not.
    const double n = v.trimmed().toDouble(&ok);
    return ok && n == 1.0;
}

bool SlotHasEntry(int slot)
{
    return slot == 0 || slot == 1 || slot == 4 || slot == 8 || slot == 9;
}

std::array<int, 11> MenuPlacementFor(int opts, const QString& currentUser, const CashierRights& rights)
{
    std::array<int, 11> p;
    // In the locked state (opts 0) every slot starts at -1; after login every slot starts at 0.
    // The maker's account keeps this untouched fill.
    p.fill(opts == 0 ? -1 : 0);
    if (IsMakerAccount(currentUser))
        return p;
    if (opts == 0) {
        // Locked: slots 1, 8 and 9 are set to 0 and all the others stay at -1.
        p[1] = p[8] = p[9] = 0;
    } else {
        if (rights.AccessGOnly) {
            p[1] = 0;
        } else {
            // A logged-in user who is not G-only gets -1 in slots 0 and 4. The other slots stay at
            // 0.
            p[0] = -1;
            p[4] = -1;
        }
        p[8] = p[9] = 0;
    }
    return p;
}

QString LoginMessageA()
{
    return kCrLf + kCrLf + QStringLiteral("You must type a Username first") + kCrLf + QStringLiteral("before you can try to login.");
}

QString LoginMessageB(const QString& typedUser)
{
    return kCrLf + QStringLiteral("Sorry ") + typedUser + QStringLiteral(".") + kCrLf + kCrLf +
           QStringLiteral("Your Username or Password") + kCrLf + QStringLiteral("is not recognized by the server.");
}

QString LoginMessageC()
{
    return kCrLf + QStringLiteral("Data Server Connection failure.") + kCrLf +
           QStringLiteral("Please contact system administrator.") + kCrLf + QStringLiteral("Use kTul for diagnostics.");
}

QString DbFailureMessage(const LoginOutcome& o)
{
    // Without a problem text, the plain connection-failure message is shown.
    if (o.problem.isEmpty())
        return LoginMessageC();
    // The box is of a fixed size: the file and why take the place of the leading blank line.
    return LoginMessageC().mid(kCrLf.size()) + kCrLf + o.problem;
}

QString LoginMessageD(const QString& branch)
{
    return kCrLf + branch + kCrLf + QStringLiteral(" Server Connection failure.") + kCrLf +
           QStringLiteral("Please contact system administrator.") + kCrLf + QStringLiteral("Use kTul for diagnostics.");
}

QString LoginButtonA()
{
    return QStringLiteral("Okay, I will type my Username now.");
}

QString LoginButtonB()
{
    return QStringLiteral("Okay, I will try again.");
}

QString LoginButtonCD()
{
    return QStringLiteral("Okay, I will do that immediately.");
}

LoginOutcome LoginFlow::login(const QString& userField, const QString& passwordField)
{
    LoginOutcome o;
    // Only the user name is cleaned; the password goes on exactly as typed. A name that cleans to
    // nothing gives BlankUser before any database read.
    const QString user = CleanText(userField);
    if (user.isEmpty()) {
        clearRights();
        o.kind = LoginOutcome::BlankUser;
        return o;
    }
    return finish(GoodPass(user, passwordField));
}

LoginOutcome LoginFlow::relogin()
{
    // After forget, or before any accepted login, verified_ is empty, so GoodPassVerified refuses
    // and the outcome is Refused.
    return finish(GoodPassVerified(verified_));
}

LoginOutcome LoginFlow::finish(const GoodPassResult& r)
{
    LoginOutcome o;
    // A database failure is reported before a refusal. Neither reaches the data paths, the branch
    // choice or the globals.
    if (r.status == GoodPassResult::DbFailure) {
        o.kind = LoginOutcome::DbFailure;
        o.problem = r.problem;
        return o;
    }
    if (r.status != GoodPassResult::Accepted) {
        o.kind = LoginOutcome::Refused;
        return o;
    }
    Globals& g = G();
    // NoServer carries the user's branch code for LoginMessageD.
    if (!SetDataPaths()) {
        o.kind = LoginOutcome::NoServer;
        o.branch = g.BranchCode;
        clearRights();
        return o;
    }
    // Inter-branch users must pick a branch. If no chooseBranch is set, the choice counts as
    // cancelled.
    if (g.UserRights.AccessN) {
        g.ChosenBranch.clear();
        const QString chosen = chooseBranch ? chooseBranch() : QString();
        if (chosen.isEmpty()) {
            clearRights();
            o.kind = LoginOutcome::BranchCancelled;
            return o;
        }
        // Only a branch the branch table knows may be worked at.
        bool known = false;
        // The header fields are saved first, so an unknown chosen branch leaves the user's own
        // branch name and company headers in place.
        if (SetDataPaths()) {
            try {
                const QString own[5] = {g.BranchName, g.CompanyHeader[1], g.CompanyHeader[2], g.CompanyHeader[3],
                                        g.CompanyHeader[4]};
                known = ReadBranchHeader(chosen);
                if (!known) {
                    g.BranchName = own[0];
                    for (int i = 1; i <= 4; ++i)
                        g.CompanyHeader[i] = own[i];
                }
            } catch (const db::DbError& e) {
                // A database error while reading the chosen branch counts as an unknown branch
                // (NoServer), not as DbFailure.
                qCWarning(lcSession) << Q_FUNC_INFO << e.message;
                known = false;
            }
        }
        if (!known) {
            clearRights();
            o.kind = LoginOutcome::NoServer;
            o.branch = chosen;
            return o;
        }
        // BranchCode changes only once the chosen branch is known.
        g.BranchCode = chosen;
    }
    // The receivable account is read after the branch is final, because it depends on BranchCode.
    // A failure here undoes the rights.
    const Result<QString> receivable = GetReceivableAccount();
    if (!receivable) {
        clearRights();
        o.kind = LoginOutcome::DbFailure;
        o.problem = receivable.error();
        return o;
    }
    CG().ReceivableAccount = receivable.value();
    PutMyHeaders();
    g.CurrentUser = r.user.userName;
    g.CurrentUserFullName = r.fullName;
    g.FormAnimation = false;
    // verified_ is replaced only on a fully accepted login, so relogin repeats the last accepted
    // user.
    verified_ = r.user;
    o.kind = LoginOutcome::Accepted;
    o.fullName = r.fullName;
    return o;
}

QString BranchCaption()
{
    const Globals& g = G();
    // BranchName "Main" with code "CE" gives "Main(CE Branch)  ", or six trailing spaces for an N
    // user.
    return g.BranchName + QStringLiteral("(") + g.BranchCode + QStringLiteral(" Branch)") +
           (g.UserRights.AccessN ? QStringLiteral("      ") : QStringLiteral("  "));
}

void ClearLoginState()
{
    // Clears only the rights and the branch code; verified_ and CurrentUser are left as they are.
    clearRights();
}

}  // namespace tarn::cashier
