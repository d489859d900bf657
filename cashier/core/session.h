#pragma once
// The cashier's login and logged-in state: who may log in, at which branch, with which
// rights, and what the rest of the program reads after an accepted login (receivable
// account, vault cash, report headers, menu placement). Plain functions and one small
// class; the main screen only shows what they answer.

#include "cashier/core/booklookups.h"
#include "framework/credentials.h"
#include "framework/globals.h"
#include "framework/login.h"
#include "platform/money.h"
#include "platform/result.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

namespace tarn::cashier {

// The maker's service account may log in but only look.
bool IsMakerAccount(const QString& userName);

// The cashier's flags from the access letters (G without D is the restricted user).
CashierRights RightsFromLetters(const QString& letters);

// The user who passed the last accepted login. The branch change logs this user in again;
// it keeps the letters and branch of the row that matched, never the password.
struct VerifiedUser {
    QString userName;
    QString letters;
    QString branch;
    bool valid() const { return !userName.isEmpty(); }
};

struct GoodPassResult {
    enum Status { Accepted, Refused, DbFailure };
    Status status = Refused;
    QString fullName;
    VerifiedUser user;
    QString problem;  // DbFailure: the file and why it could not be read
};

// Checks the name and password (as typed; the name already cleaned) against the user table
// and fills BranchCode, BranchName, CompanyHeader 1..4 and the rights flags. Refused for
// unknown users, users without D or G, users without a full name and users of a branch other
// than branch.txt's. DbFailure whenever the system database cannot be read.
GoodPassResult GoodPass(const QString& userName, const QString& password);
// The same for a user verified earlier in this session: the user's row must still hold the
// letters and branch it had, so a user removed or changed meanwhile is refused.
GoodPassResult GoodPassVerified(const VerifiedUser& user);

// Receivable account of BranchCode (the chart's receivable whose title ends with the branch
// code, else the first "ACCOUNTS RECEIVABLE" asset). Empty when none is found: an empty
// account blocks charging rather than charging another branch. A failure when the chart
// cannot be read (never "not yet initialized" for a chart out of reach).
Result<QString> GetReceivableAccount();

// Options\CashVaultValueDisp read as a number is 1.
bool VaultLineShown();

// Menu placement of AssignAccess: 0 = locked, 1 = logged in.
std::array<int, 11> MenuPlacementFor(int opts, const QString& currentUser, const CashierRights& rights);
// Slots that carry an entry in the cashier (the others never show).
bool SlotHasEntry(int slot);

// Messages of the login box.
QString LoginMessageA();
QString LoginMessageB(const QString& typedUser);
QString LoginMessageC();
QString LoginMessageD(const QString& branch);
QString LoginButtonA();
QString LoginButtonB();
QString LoginButtonCD();

// LoginMessageC with the file and why under it.
QString DbFailureMessage(const LoginOutcome& o);

// The whole login action without its window: the screen asks, shows the outcome's message
// and then does the screen's part of an accepted login.
class LoginFlow {
public:
    // Asks the inter-branch user for a branch; empty when cancelled.
    std::function<QString()> chooseBranch;

    LoginOutcome login(const QString& userField, const QString& passwordField);
    // The branch change: the same user again, without a password.
    LoginOutcome relogin();

    const VerifiedUser& verified() const { return verified_; }
    void forget() { verified_ = {}; }

private:
    LoginOutcome finish(const GoodPassResult& r);
    VerifiedUser verified_;
};

// Caption of the title label after login: "<branch name>(<code> Branch)" and two trailing
// spaces, six for an inter-branch user (the change-branch arrow stands there).
QString BranchCaption();

// Ends the logged-in state as a switch of user does.
void ClearLoginState();

}  // namespace tarn::cashier
