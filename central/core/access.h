#pragma once
// The control module's login: the start-up mode, the rights a user's letters give in it, the
// master account, the branch paths and the report headers. Plain functions and one small
// class; the main screen shows what they answer.

#include "framework/login.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace tarn::central {

inline const QString kMasterName = QStringLiteral("RODIK");
inline const QString kRobotName = QStringLiteral("KTUL");
inline const QString kMasterFullName = QStringLiteral("Founder of Vantoro Corporation.");

using Rights = std::array<bool, 26>;  // 1..25 used

// The numeric value of a text as the old runtime's Val read it: leading blanks skipped, an
// optional sign, the digits up to the first other character (blanks between digits skipped); 0 when there are none.
int LeadingNumber(const QString& text);
// The mode: the numeric value of the whole command line (the arguments after the program).
int ModeFromArguments(const QStringList& arguments);

// Rights 1..16 a user's letters give in a mode: 1 inventory (K), 2 data library (L, O, P),
// 3 administration (A..P); none in any other mode. Letters count in upper case only.
Rights RightsForMode(int mode, const QString& letters);
bool AnyRight(const Rights& rights);
Rights AllRights();  // the master account: 1..25

bool IsMasterName(const QString& userName);
// The master account's password is an Argon2id string in Options\Kidor, set with
// `tarnsetup master-password`. Without it the master account cannot log in.
QString MasterPasswordHash();
bool MasterPasswordMatches(const QString& password);

// The control module's branch paths. True when the branch's mainacct.mdb is there (the server
// test), after setting every path; False with only AcctDb set.
bool SetDataPaths();

// The message the screen shows for an outcome (empty for Accepted and BranchCancelled).
QString LoginMessage(const LoginOutcome& outcome, const QString& typedUser);

// The login of the locked screen. On Accepted, CurrentUser, CurrentUserFullName, BranchCode,
// BranchName, CompanyHeader, the rights and the paths are set and the headers written; the
// screen then does its part (captions, icons).
class Login {
public:
    // The branch chooser of the master account: the chosen code, empty when cancelled.
    std::function<QString()> chooseBranch;

    LoginOutcome logIn(const QString& userField, const QString& passwordField);

private:
    LoginOutcome master(const QString& user);
    LoginOutcome user(const QString& user, const QString& password);
    LoginOutcome finish(const QString& user, const QString& fullName, bool master);
};

// Locking the screen: the branch is forgotten; who was logged in stays until the next login.
void LockSession();

}  // namespace tarn::central
