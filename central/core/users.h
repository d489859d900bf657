#pragma once

#include <functional>
// User administration without a window: the list of users, one user's record, and the four
// commands (create, update, delete, reset) plus the change of one's own password. Every
// command checks the operator's right from the letters stored for him and the target's
// letters as stored, runs in one transaction over both user tables and returns its outcome;
// the screens ask the questions and show the messages.

#include "access.h"
#include "platform/asshown.h"
#include "platform/db.h"
#include "platform/result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tarn::central {

// Who works the window: the logged-in user name, or the master account.
struct Operator {
    QString name;
    bool master = false;
    QString branch;  // BranchCode at the time
};

// One user as the window shows him.
struct UserRecord {
    QString name;             // xPersonnel.description
    QString fullName;         // xPersonnel.description2
    bool hasCredentials = false;
    QString letters;          // hospno
    QString branch;           // accno
    // His two rows as shown: the commands act on them, not on whoever bears the name by then.
    db::AsShown person;  // xPersonnel: name and full name
    db::AsShown credentials;  // xPhilhealth: name's hash, letters and branch
};

// Letters "A".."P" sorted, each once; anything else dropped.
QString NormaliseLetters(const QString& letters);
// Whether the operator's letters let him change a box: M needs O, O needs P, P only the
// master account. The other letters are free to anyone who may administer users.
bool CanGrant(QChar letter, const QString& operatorLetters, bool operatorIsMaster);
// The letters an update stores: the requested ones the operator may grant, and for every
// letter he may not grant, what the user holds now.
QString LettersToStore(const QString& requested, const QString& stored, const QString& operatorLetters,
                       bool operatorIsMaster);

struct UserOutcome {
    enum Kind {
        Done,
        // name refusals of create
        BadLength,
        MasterName,
        RobotName,
        NameTaken,
        HashTaken,
        // rights
        NoRight,  // the operator may not administer users (anymore)
        TargetAdmin,  // the user holds O and the operator may not grant O
        TargetSuper,  // the user holds P and the operator is not the master
        TargetUserAdmin,  // the user holds M and the operator may not grant M (reset)
        OtherBranch,  // delete across branches: the master account only
        // data
        NotFound,  // the user or his credentials are gone
        Stale,  // the user changed or went at another workstation since shown; error says so
        Failed,  // a read or write failed; error says which
    };
    Kind kind = Done;
    QString error;              // Failed: what went wrong
    QString temporaryPassword;  // create and reset: shown once, never stored in the clear
    QString name;               // create: the stored (cleaned) user name
    QString branch;             // the user's branch, for the messages
    // Update and reset: the user as it stored him (what the window shows now). Stale: the user
    // shown as he is now, read in the refusing write; nothing when his account went since.
    std::optional<UserRecord> stored;
};

// The message the window shows for a refusal or failure (empty for Done).
QString UserOutcomeMessage(const UserOutcome& outcome, const QString& userName, int command);
enum Command { kCreate = 0, kUpdate = 1, kDelete = 2, kReset = 3 };

// The window's questions and notices.
QString CreatePrompt(const QString& branch);
// A notice that hands a user a temporary password. The password stands on a line of its own,
// between the text before it and the text after it, so that no stop or word beside it reads
// as part of it; the screen shows it apart, as text to copy.
struct PasswordNotice {
    QString before;
    QString password;
    QString after;
    QString text() const;  // the whole notice, lines broken by CR LF
};
PasswordNotice CreatedNotice(const QString& name, const QString& temporaryPassword);
QString UpdateOtherBranchQuestion(const QString& name, const QString& branch);
QString UpdatedMessage(const QString& name);
QString DeleteQuestion(const QString& name);
QString DeletedNotice(const QString& name);
QString ResetQuestion(const QString& name, const QString& branch, bool otherBranch);
PasswordNotice ResetNotice(const QString& name, const QString& temporaryPassword);

class UserAdmin {
public:
    explicit UserAdmin(QString systemDb) : systemDb_(std::move(systemDb)) {}

    // User names in name order; a read failure says why.
    Result<QStringList> listUsers() const;
    // One user; NotFound when there is no personnel row; hasCredentials false when his row of
    // xPhilhealth is missing.
    UserOutcome loadUser(const QString& name, UserRecord& out) const;
    // The operator's letters as stored now (all of them for the master account); empty when
    // he has no row.
    Result<QString> operatorLetters(const Operator& op) const;

    // Checks a name for create without writing: the cleaned name in outcome.name.
    UserOutcome checkNewName(const QString& typed) const;
    // Creates the user at the operator's branch, full name "New User", no letters and a
    // random temporary password (returned, only its hash stored).
    UserOutcome create(const Operator& op, const QString& typed) const;
    // The three commands on a user as loadUser gave him (the window shows him): Stale, and
    // nothing written, when his rows changed or went since.
    UserOutcome update(const Operator& op, const UserRecord& shown, const QString& fullName,
                       const QString& requestedLetters) const;
    UserOutcome remove(const Operator& op, const UserRecord& shown) const;
    UserOutcome reset(const Operator& op, const UserRecord& shown) const;

    // The rights checks alone (the window runs them before its questions).
    UserOutcome mayUpdate(const Operator& op, const UserRecord& shown) const;
    UserOutcome mayDelete(const Operator& op, const UserRecord& shown) const;
    UserOutcome mayReset(const Operator& op, const UserRecord& shown) const;

private:
    // Reads operator and user inside one write and applies the rules; when they allow it and
    // a write is given, the write runs and commits in the same transaction.
    using Write = std::function<void(db::WriteTx&, const UserRecord&, const QString& opLetters, UserOutcome&)>;
    UserOutcome checked(int command, const Operator& op, const UserRecord& shown, const Write& write) const;
    UserOutcome may(int command, const Operator& op, const UserRecord& shown) const;
    QString systemDb_;
};

// The password editor's change of one's own password.
struct PasswordOutcome {
    enum Kind { Changed, BadNew, Mismatch, Master, WrongCurrent, DbFailure };
    Kind kind = Changed;
    int focus = 0;  // the field the window goes back to: 0 current, 1 new, 2 confirmation
};
QString PasswordMessage(const PasswordOutcome& outcome, const QString& currentUser);
PasswordOutcome ChangeOwnPassword(const QString& systemDb, const QString& currentUser, const QString& current,
                                  const QString& newPassword, const QString& confirmation);

}  // namespace tarn::central
