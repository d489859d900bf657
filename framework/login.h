#pragma once
// What a login at a branch came to, in the programs whose login checks the user, may ask the
// inter-branch user for a branch and then tests that branch's server (the Cashier and the
// control module): their engine fills it, their screen tells it.

#include <QString>

namespace tarn {

struct LoginOutcome {
    // BlankUser: no user name typed (the Cashier asks for one before any check).
    enum Kind { BlankUser, Refused, DbFailure, NoServer, BranchCancelled, Accepted };
    Kind kind = Refused;
    QString branch;       // NoServer: the branch named in the message
    QString fullName;     // Accepted
    bool master = false;  // Accepted: the control module's master account
    QString problem;      // DbFailure: the file and why it could not be read
};

}  // namespace tarn
