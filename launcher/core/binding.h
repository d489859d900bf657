#pragma once
// The launcher's start-up without a window: binding the workstation to its server folder,
// reading the branches and the organisation's name, the workstation's branch code and the
// installation of the programs from the server's update folder. Questions and notices go
// through a Prompter, which the window connects to the standard boxes.

#include "framework/helpers.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarn::launcher {

struct Prompter {
    // Asks with an input box; false (or an empty answer) counts as Cancel.
    std::function<bool(const QString& prompt, QString& answer)> ask;
    // A warning with one OK button.
    std::function<void(const QString& text)> warn;
};

// ---- Server binding -------------------------------------------------------------------

// A typed server name becomes part of a path: no separators, no "..", nothing unprintable.
bool ValidServerName(const QString& name);
// The server folder of a server name under the path pattern (%1 = name), ending with '/'.
QString ServerPathFor(const QString& name, const QString& pattern);
// The server name a stored folder stands for: the part the pattern's %1 takes, or what is
// left after the pattern's leading part; empty when the folder follows neither.
QString DeriveServerName(const QString& serverPath, const QString& pattern);
// "CASHIERPC (Assigned Offline Server) is Unreachable."
QString UnreachableText(const QString& serverName);
QString ServerNamePrompt();

struct Binding {
    bool bound = false;
    QString serverPath;  // ends with '/'
    QString serverName;  // may be empty
};
// From the settings, or by asking for the server's name until its share holds the system
// database (the settings are saved then). A server folder that records another path than the
// one bound to is refused with the path to mount it at. Not bound: the program ends.
Binding BindServer(const Prompter& prompter, const QString& pattern);

// ---- Branches and organisation ---------------------------------------------------------

struct BranchRead {
    QStringList branchList;    // sorted, with "SAMPLE"
    QString branchChoices;     // "A1, B2 or SAMPLE"; "ERROR" when the system database is absent
    QString organisationName;  // preset by the caller; replaced only by a successful read
    QString problem;           // the system database could not be read: the file and why
};
// Fills what it can; a failure stops it, keeps what was read so far and says why in problem
// (an empty file, or one without a table every version had, is a failure too).
void PutBranches(const QString& systemDb, BranchRead& read);
// The organisation's name from xMenu; nothing when the database cannot be read.
std::optional<QString> ReadOrganisation(const QString& systemDb);

// The workstation's branch code from branch.txt, or asked for and written there; empty when
// the user gave none.
QString GetBranchInfo(const QString& appDir, const BranchRead& read, const Prompter& prompter);

// ---- Installation from the server ------------------------------------------------------

// Puts a copy of source at target through a temporary file in the target's folder, so that
// a running program or a reader never sees a half-written file. overwrite false: an existing
// target is kept. executable: the copy gets the execute bits.
bool InstallFile(const QString& source, const QString& target, bool overwrite, bool executable);

struct CopyReport {
    QStringList copied;
    QStringList failed;
};
// The plain files of ServerPath/TarnUpdate/ (mainFolder) or TarnUpdate/Dummy/ into
// appDir/Systems/ or Systems/Dummy/. Sub-folders and links are skipped; programs are made
// executable.
CopyReport CopyMyUserFiles(const QString& serverPath, const QString& appDir, bool mainFolder);

// ---- The check pass --------------------------------------------------------------------

struct StartState {
    QString appDir;      // ends with '/'
    QString serverPath;  // ends with '/'
    QString serverName;
    QString windowsUser;
    QString unreachableText;
    BranchRead branches;
    QString workstationBranch;
    QString serverLine;  // "Server Name: …" / "Branch Data: …"
    QString organisationLine;  // the organisation's name under the title
    bool installedNow = false;
    bool locked = false;
    bool databaseReadable() const { return branches.organisationName != unreachableText; }
    QString systemDb() const;
    QString cashierProgram() const;
};

// Runs the check pass (twice when the programs had to be installed). False: the program
// ends (the prompter has said why). A system database that cannot be read is said with the
// file and the reason, and branch.txt is taken unchecked (no branch is asked for from a list
// that could not be read; without the file the program ends).
bool RunCheckPass(StartState& state, const Prompter& prompter);

}  // namespace tarn::launcher
