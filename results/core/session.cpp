/*
 * Sets up a result editor session: it finds which copies of the result databases can be reached
 * (offline, local or both), points the global paths at them, logs a user in against the system
 * database, and loads the signatories, licences and access rights that follow. Login checks the
 * credentials, accepts the user's area letter and branch, and then probes the data locations; it
 * records the current user only when all of these pass. The probe and the two Set*ServerPaths
 * routines share RS().DataLocation and must run offline first, then local. UseServer re-points the
 * paths for one server but restores DataLocation, so switching servers never changes what the
 * probe found.
 */
#include "session.h"

#include "framework/credentials.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/settingkeys.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/readfailure.h"
#include "platform/log.h"
#include "platform/os.h"
#include "platform/settings.h"
#include "results/core/state.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace tarn::results {

namespace {

bool exists(const QString& path)
{
    // An empty path counts as missing, and a folder with that name is not a file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Every branch path of one copy, as the data location routines set them.
void setCopyPaths(bool offline)
{
    using files::Db;
    Globals& g = G();
    g.LabResDb = files::Path(offline ? Db::OnlineLabRes : Db::LabRes);
    g.XrayResDb = files::Path(offline ? Db::OnlineXrayRes : Db::XrayRes);
    g.UltResDb = files::Path(offline ? Db::OnlineUltRes : Db::UltRes);
    g.EchoResDb = files::Path(offline ? Db::OnlineEchoRes : Db::EchoRes);
    g.CtResDb = files::Path(offline ? Db::OnlineCtRes : Db::CtRes);
    g.MamResDb = files::Path(offline ? Db::OnlineMamRes : Db::MamRes);
    g.TarnFileDb = files::Path(offline ? Db::OnlineLibrary : Db::Library);
    // The print definitions have one copy, whichever server is chosen.
    g.PrintDefDb = files::Path(Db::PrintDef);
}

QString connectionLines()
{
    return QStringLiteral("Please contact system administrator.") + kCrLf + QStringLiteral("Use kTul for diagnostics.");
}

// The user's row passed the check: the area right, the branch, the full name and the
// branch's header lines. Throws on a database failure.
QString acceptUser(const QString& userName, const LoginResult& check)
{
    Globals& g = G();
    ResultState& s = RS();
    // PowerUser is read from 'O' before the area check, and the match is case-sensitive, so 'o'
    // grants nothing.
    s.PowerUser = check.letters.contains(QLatin1Char('O'), Qt::CaseSensitive);
    const QChar area = s.laboratory() ? QLatin1Char('I') : QLatin1Char('J');
    // The laboratory editor needs 'I' and the others need 'J'; the empty name returned here is
    // what Login treats as a refusal.
    if (!check.letters.contains(area, Qt::CaseSensitive))
        return {};
    g.BranchCode = check.branch;
    const QString fullName = UserFullName(g.SystemDb, CleanText(userName));
    // Without a branch code, or without an xCorp row for it, the branch name and the header lines
    // keep their earlier values.
    if (!g.BranchCode.isEmpty()) {
        db::Connection c = db::Connection::open(g.SystemDb, true);
        if (auto row = c.first(QStringLiteral("SELECT branchname, branchadd, branchtel, branchtinno FROM xCorp "
                                              "WHERE branchcode = ?"),
                               {g.BranchCode})) {
            // The trailing space is what BranchCaption relies on: "North " with code "N1" gives
            // "North (N1 Branch)  ".
            g.BranchName = row->text(QStringLiteral("branchname")) + QLatin1Char(' ');
            g.CompanyHeader[1] = row->text(QStringLiteral("branchname"));
            g.CompanyHeader[2] = row->text(QStringLiteral("branchadd"));
            g.CompanyHeader[3] = row->text(QStringLiteral("branchtel"));
            g.CompanyHeader[4] = row->text(QStringLiteral("branchtinno"));
        }
    }
    return fullName;
}

}  // namespace

int StartArgument(const QStringList& args)
{
    // Only exactly one argument after the program name counts. {"prog","2"} gives 2, while
    // {"prog","2","x"} or {"prog","5"} give 0. AssignAccess grants rights 7 to 9 for 2 or 3.
    if (args.size() != 2)
        return 0;
    if (args.at(1) == QLatin1String("2"))
        return 2;
    if (args.at(1) == QLatin1String("3"))
        return 3;
    return 0;
}

QString MakeVersionText(int major, int minor, int revision)
{
    // (3,1,0) gives "v3.1" and (3,1,4) gives "v3.1.4"; a zero revision is left out.
    QString v = QStringLiteral("v%1.%2").arg(major).arg(minor);
    if (revision != 0)
        v += QStringLiteral(".%1").arg(revision);
    return v;
}

QString MakerNameLine()
{
    return QStringLiteral("Vantoro Clinic Systems");
}

void PutMakerHeaders()
{
    Globals& g = G();
    g.CompanyHeader[1] = MakerNameLine();
    g.CompanyHeader[2] = QStringLiteral("2F Tarnholt Building, Rizal Avenue");
    g.CompanyHeader[3] = QStringLiteral("Tel. No.: (02) 8123-4567");
    g.CompanyHeader[4] = QStringLiteral("TIN No.: XXX-XXX-XXX");
}

void ReadWindowLook()
{
    Globals& g = G();
    g.GlassyForm = keys::Glass.get();
    g.FormAnimation = keys::FormAnimationOnAtFirst.get();
    g.SlideStep = 2000;
}

Result<> SetStartPaths()
{
    tarn::SetStartPaths();
    // The framework routine runs first. A ServerPath of blanks alone also counts as unset here.
    if (G().ServerPath.trimmed().isEmpty())
        return Fail(kCrLf + QStringLiteral("No server folder is set for this workstation (ServerPath).") + kCrLf +
                    connectionLines());
    return Ok();
}

bool SetOfflineServerPaths()
{
    Globals& g = G();
    g.SystemDb = files::Path(files::Db::System);
    // The system database must exist before the offline lab copy is looked for. A failure leaves
    // SystemDb and LabResDb as already written, and DataLocation unchanged.
    if (g.ServerPath.isEmpty() || !exists(g.SystemDb))
        return false;
    g.LabResDb = files::Path(files::Db::OnlineLabRes);
    if (!exists(g.LabResDb))
        return false;
    RS().DataLocation = LocOffline;
    setCopyPaths(true);
    return true;
}

bool SetLocalServerPaths()
{
    Globals& g = G();
    g.LabResDb = files::Path(files::Db::LabRes);
    if (g.ServerPath.isEmpty() || !exists(g.LabResDb))
        return false;
    ResultState& s = RS();
    // Run after the offline probe, a local success turns LocOffline into LocBoth; any other
    // earlier value becomes LocLocal.
    s.DataLocation = s.DataLocation == LocOffline ? LocBoth : LocLocal;
    setCopyPaths(false);
    return true;
}

int ProbeDataLocation()
{
    // The reset keeps an earlier probe from carrying over. Because the local routine runs last,
    // the paths end on the local copy when both copies exist.
    RS().DataLocation = LocNone;
    SetOfflineServerPaths();
    SetLocalServerPaths();
    return RS().DataLocation;
}

int ServerAtLoad(int dataLocation)
{
    switch (dataLocation) {
    case LocOffline:
    // With both copies present, a session starts on the offline server.
    case LocBoth: return ServerOffline;
    case LocLocal: return ServerLocal;
    default: return ServerNone;
    }
}

ServerSwitch SwitchServer(bool wantLocal, int dataLocation, const QString& branch)
{
    ServerSwitch r;
    // With nothing reachable, the box just mirrors the request and the notice names the branch.
    if (dataLocation == LocNone) {
        r.boxTicked = wantLocal;
        r.notice = EditorConnectionFailure(branch);
        return r;
    }
    if (wantLocal) {
        // For example, asking for local when only the offline copy exists keeps the offline
        // server, shows a notice and leaves the box unticked.
        if (dataLocation == LocOffline) {
            r.server = ServerOffline;
            r.notice = QStringLiteral("Sorry, Local Server cannot be reached.");
        } else {
            r.server = ServerLocal;
        }
    } else {
        if (dataLocation == LocLocal) {
            r.server = ServerLocal;
            r.notice = QStringLiteral("Sorry, Offline Server cannot be reached.");
        } else {
            r.server = ServerOffline;
        }
    }
    // The box shows the server actually chosen, not the one asked for.
    r.boxTicked = r.server == ServerLocal;
    return r;
}

bool UseServer(int server)
{
    // The Set*ServerPaths routines would rewrite DataLocation (offline to both, for example), so
    // it is saved and put back. ServerInUse changes only on success.
    const int saved = RS().DataLocation;
    bool ok = false;
    if (server == ServerOffline)
        ok = SetOfflineServerPaths();
    else if (server == ServerLocal)
        ok = SetLocalServerPaths();
    RS().DataLocation = saved;
    if (ok)
        RS().ServerInUse = server;
    return ok;
}

QString ServerWord(int server)
{
    return server == ServerLocal ? QStringLiteral("LOCAL") : QStringLiteral("OFFLINE");
}

QString EditorConnectionFailure(const QString& branch)
{
    return branch + QStringLiteral(" Server Connection failure. Please contact") + kCrLf +
           QStringLiteral("System Administrator. Use kTul for server diagnostics.");
}

QString GetUpdateLog()
{
    // ParentDir is joined without a separator, so it must already end with one.
    QFile f(G().ParentDir + QStringLiteral("update.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("No update log found.");
    QTextStream in(&f);
    QString text;
    // Each line is prefixed with CRLF, so a non-empty log starts with a line break.
    while (!in.atEnd())
        text += kCrLf + CleanText(in.readLine());
    return text;
}

LoginAnswer Login(const QString& userField, const QString& passwordField)
{
    Globals& g = G();
    ResultState& s = RS();
    LoginAnswer o;
    // Clearing first keeps a failed login from inheriting the previous user's branch or power
    // rights.
    g.BranchCode.clear();
    s.PowerUser = false;
    const LoginResult check = CheckLogin(g.SystemDb, userField, passwordField);
    QString fullName;
    bool dbFailure = check.status == LoginResult::DbFailure;
    QString problem = check.problem;
    if (check.status == LoginResult::Ok) {
        try {
            fullName = acceptUser(userField, check);
        } catch (const db::DbError& e) {
            qCWarning(lcSession) << "login could not read the user's rows:" << e.message;
            dbFailure = true;
            problem = db::CannotReadText(e);
        }
    }
    if (dbFailure) {
        o.kind = LoginAnswer::DbFailure;
        o.message = kCrLf + QStringLiteral("Server Connection failure.") + kCrLf + connectionLines();
        // The box is of a fixed size: the file and why take the place of the leading blank line.
        if (!problem.isEmpty())
            o.message = o.message.mid(kCrLf.size()) + kCrLf + problem;
        return o;
    }
    // An unknown user (empty name) and a branch that BranchIsGood rejects both count as refused.
    // The branch is cleared again because acceptUser may have set it.
    if (fullName.isEmpty() || !BranchIsGood(g.BranchCode)) {
        g.BranchCode.clear();
        o.kind = LoginAnswer::Refused;
        o.message = kCrLf + QStringLiteral("Sorry ") + userField + QStringLiteral("...") + kCrLf + kCrLf +
                    QStringLiteral("Your Username or Password") + kCrLf + QStringLiteral("is not recognized by the server.");
        return o;
    }
    // The credentials passed, but neither copy of the data can be reached.
    if (ProbeDataLocation() == LocNone) {
        o.kind = LoginAnswer::NoData;
        o.message = kCrLf + g.BranchCode + kCrLf + QStringLiteral(" Server Connection failure.") + kCrLf + connectionLines();
        return o;
    }
    PutMyHeaders();
    g.CurrentUser = userField;
    g.CurrentUserFullName = fullName;
    // MedtechName must be set before LoadSignatories, which looks up the medtech's title and
    // licences by that name.
    s.MedtechName = fullName;
    LoadSignatories();
    AssignAccess();
    o.kind = LoginAnswer::Accepted;
    o.fullName = fullName;
    return o;
}

void Lock()
{
    G().BranchCode.clear();
    RS().PowerUser = false;
    // AssignAccess depends only on StartArg, so rights 7 to 9 granted by the start argument
    // survive a lock.
    AssignAccess();
}

void PutMyHeaders()
{
    PutHeaderRow(files::Rel(files::Db::Temp1), false);
    PutHeaderRow(files::Rel(files::Db::Temp2), false);
    // The same header row goes to three temp databases; only the third gets true.
    PutHeaderRow(files::Rel(files::Db::Temp7), true);
}

QString PersonKey(const QString& name)
{
    QString k;
    for (const QChar c : name) {
        if (c == QLatin1Char('%'))
            k += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            k += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            k += QStringLiteral("%5C");
        else
            k += c;
    }
    return k;
}

QString GetPersonSetting(const char* section, const QString& name, const QString& defaultValue)
{
    return settings::GetSetting(QString::fromLatin1(section), PersonKey(name), defaultValue);
}

void SavePersonSetting(const char* section, const QString& name, const QString& value)
{
    settings::SaveSetting(QString::fromLatin1(section), PersonKey(name), value);
}

void LoadSignatories()
{
    ResultState& s = RS();
    if (s.laboratory()) {
        s.PathologistName = keys::Pathologist.get();
        s.PathologistTitle = GetPersonSetting(keys::kPathologistTitles, s.PathologistName, QStringLiteral("PATHOLOGIST"));
        s.MedtechTitle = GetPersonSetting(keys::kMedtechTitles, s.MedtechName, QStringLiteral("MEDTECH"));
        ReloadLicences();
    } else {
        s.PathologistName = QStringLiteral("RADIOLOGIST");
    }
    // An empty name becomes one space.
    if (s.PathologistName.isEmpty())
        s.PathologistName = QStringLiteral(" ");
    if (s.MedtechName.isEmpty())
        s.MedtechName = QStringLiteral(" ");
}

void ReloadLicences()
{
    ResultState& s = RS();
    s.PathologistLicNo = GetPersonSetting(keys::kPathologistLicences, s.PathologistName, {});
    s.MedtechLicNo = GetPersonSetting(keys::kMedtechLicences, s.MedtechName, {});
    s.MedtechHivCertNo = GetPersonSetting(keys::kMedtechHivCerts, s.MedtechName, {});
    // A missing HIV certificate expiry defaults to today's date in short form.
    s.MedtechHivCertExp = GetPersonSetting(keys::kMedtechHivExpiry, s.MedtechName, dates::ShortDate(clock::Today()));
}

void AssignAccess()
{
    ResultState& s = RS();
    // Every right is cleared each time; these are the only rights this routine ever sets.
    s.UserRights.fill(false);
    if (s.StartArg == 2 || s.StartArg == 3) {
        s.UserRights[7] = true;
        s.UserRights[8] = true;
        s.UserRights[9] = true;
    }
}

QString BranchCaption()
{
    const Globals& g = G();
    return g.BranchName + QLatin1Char('(') + g.BranchCode + QStringLiteral(" Branch)  ");
}

}  // namespace tarn::results
