#pragma once
// Making server folders and workstations: the empty database files the programs expect,
// the rows they treat as always present, demo data and a workstation bound to a server.

#include <QString>
#include <stdexcept>

namespace tarn::setup {

struct SetupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct InitOptions {
    QString serverDir;
    QString branch;
    QString branchName;
    QString admin;
    QString password;
    QString adminFullName;  // defaults to "System Administrator"
    QString group;          // the clinic's staff group owning the folder; empty: the maker's own
};

// True for a branch code the folder files and branch.txt can carry.
bool ValidBranchCode(const QString& code);

// Creates the server folder with every database file and the rows the programs rely on.
// Refuses an existing, non-empty folder. The folder is the group's: group-owned, setgid on
// every folder (new files keep the group), nothing for other accounts.
void InitServer(const InitOptions& o);
// Records the path every workstation must open the server folder by (empty: the folder's own
// canonical path). Refused while a journal of an unfinished write is left in the folder.
void RecordPath(const QString& serverDir, const QString& path);
// The reserved rows alone (used by InitServer; tests call it on a fresh schema).
void SeedReserved(const QString& serverDir, const QString& branch, const QString& branchName);
// Demo data a person can try every screen with.
void AddDemoData(const QString& serverDir);
// The demo's users alone (with their known password: demo and bench folders only).
void AddDemoUsers(const QString& serverDir);
// Prepares a workstation: wsDir holds branch.txt, the launcher and the menu program,
// wsDir/Systems the other programs and Dummy/. Writes the settings key ServerPath\Value.
// programsFrom: folder whose programs are copied in (may be empty).
void MakeWorkstation(const QString& wsDir, const QString& serverDir, const QString& branch,
                     const QString& programsFrom);

// The workstation's launcher, beside branch.txt: it takes its own folder for the workstation's,
// and the menu program starts it there.
inline constexpr char kLauncher[] = "Quayside";
QString LauncherPath(const QString& wsDir);
// Puts the launcher where a new workstation has it. A workstation of the earlier layout holds it
// in Systems/ with the other programs, where the menu program does not find it: it is moved
// (an old copy beside one in place goes); one without a launcher gets programsFrom's, when that
// folder is given and has one. True when an executable launcher stands in its place.
bool PlaceLauncher(const QString& wsDir, const QString& programsFrom);

// The menu program the programs start when they quit (kMenuProgram, framework/globals.h): a
// script in the workstation folder that starts the launcher beside it. replace false keeps one
// the workstation has (a clinic's own menu program).
void InstallMenuProgram(const QString& wsDir, bool replace = true);

// Copies the report templates of every program into a Dummy folder, replacing older copies;
// with replace false only the missing ones are copied (a clinic's own edits stay).
void InstallTemplates(const QString& dummyDir, bool replace = true);

// serverDir with exactly one trailing '/'.
QString WithSlash(const QString& dir);

}  // namespace tarn::setup
