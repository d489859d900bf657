#pragma once
// The result program's start and login without their windows: the start argument, the
// server folder, the user check with the area right and the branch rule, the two copies of
// the branch data (offline DataServ/BRANCH, local DataServOff/BRANCH), the report headers and
// the signatories. Each function returns what happened; the screens show it.

#include "platform/result.h"

#include <QString>
#include <QStringList>

namespace tarn::results {

// 2 or 3 for exactly "2" or "3" as the only argument, 0 for anything else.
int StartArgument(const QStringList& args);

// "v" + major + "." + minor, "." + revision only when the revision is not 0.
QString MakeVersionText(int major, int minor, int revision);

// The maker's lines shown while locked and used as report headers until a login.
QString MakerNameLine();
void PutMakerHeaders();

// The windows' look the start reads: translucency and the slide of the pop-ups (on where the
// workstation never stored it), and how far a pop-up slides per tick.
void ReadWindowLook();

// ServerPath, SystemDb and ChatDb from the settings, ParentDir from the program folder.
// Refused when no server folder is set: the program then says so instead of guessing one.
Result<> SetStartPaths();

// The offline copy's test: true (and DataLocation 1) when the system database and the
// copy's laboratory result database exist; every path then points into that copy.
bool SetOfflineServerPaths();
// The local copy's test: DataLocation 3 when the offline one answered, else 2.
bool SetLocalServerPaths();
// DataLocation worked out afresh: 0, then both tests.
int ProbeDataLocation();

// The copy the editor opens on: offline when it exists, else local, 0 when none.
int ServerAtLoad(int dataLocation);
// A change of the "Use Local Server Database" box: the copy that stands afterwards and, when
// the wanted copy is missing, the notice to show.
struct ServerSwitch {
    int server = 0;     // 0: no copy answers at all
    bool boxTicked = false;
    QString notice;     // "Sorry, ... cannot be reached." or the connection failure
};
ServerSwitch SwitchServer(bool wantLocal, int dataLocation, const QString& branch);
// Points every path at the copy (SetOfflineServerPaths or SetLocalServerPaths again).
bool UseServer(int server);
// "OFFLINE" or "LOCAL".
QString ServerWord(int server);
// The editor's notice when no copy answers.
QString EditorConnectionFailure(const QString& branch);

// ParentDir/update.txt, each line cleaned and preceded by CR LF; "No update log found."
QString GetUpdateLog();

// The login's answer as the login box gives it: its kind, the box's text and who logged in.
struct LoginAnswer {
    enum Kind { Refused, DbFailure, NoData, Accepted };
    Kind kind = Refused;
    QString message;   // what the login box says; empty when accepted
    QString fullName;
};
// Checks the user through the one login check (user name as typed), the area right (I for
// the laboratory, J for radiology), the branch against branch.txt, then the copies of the
// branch data. Accepted: the logged-in state, the report headers and the signatories are set.
LoginAnswer Login(const QString& userField, const QString& passwordField);

// The lock: the user's branch and power are dropped; the rest stays until the next login.
void Lock();

// Writes CompanyHeader 1..4 into temp1, temp2 and temp7 of the Dummy folder.
void PutMyHeaders();

// Signatory settings are keyed by a person's name. Names are escaped so that a "/" or "\" in
// a name stays one key instead of a path of groups.
QString PersonKey(const QString& name);
// section: one of the signatory sections of framework/settingkeys.h.
QString GetPersonSetting(const char* section, const QString& name, const QString& defaultValue);
void SavePersonSetting(const char* section, const QString& name, const QString& value);
// The laboratory's signatories after a login (radiology: the radiologist only).
void LoadSignatories();
// The licence and certificate numbers of the current signatories (the editor's load).
void ReloadLicences();

// The menu places the login grants: 7 (editor), 8 (form animation) and 9 (glassy form).
void AssignAccess();

// The main window's second title line after login.
QString BranchCaption();

}  // namespace tarn::results
