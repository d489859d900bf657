#include "serversetup.h"

#include "framework/credentials.h"
#include "framework/files.h"
#include "platform/log.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/schema.h"
#include "framework/startup.h"
#include "platform/db.h"
#include "platform/leftjournals.h"
#include "framework/settingkeys.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Resources of a static library are registered by hand.
static void initTemplateResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(templates);
        return true;
    }();
    (void)done;
}

namespace tarn::setup {

QString WithSlash(const QString& dir)
{
    QString d = QDir(dir).absolutePath();
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

bool ValidBranchCode(const QString& code)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]{0,19}$"));
    return re.match(code).hasMatch();
}

namespace {

// Refuses a path that is a file or a folder with something in it.
void checkFreeFolder(const QString& dir)
{
    QFileInfo fi(dir);
    if (fi.exists() && !fi.isDir())
        throw SetupError(("not a folder: " + dir).toStdString());
    if (fi.exists() && !QDir(dir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        throw SetupError(("folder exists and is not empty: " + dir).toStdString());
}

// SQLite opens no path longer than this (its Unix layer's limit), journals included.
constexpr int kSqlitePathLimit = 512;
// The longest suffix a journal adds to a file's name: "-mj" and eight hex digits, or "-journal".
constexpr int kJournalSuffix = 12;

void checkPathLength(const QString& serverDir)
{
    qsizetype longest = 0;
    for (const files::File& f : files::All())
        if (f.place != files::Place::Dummy)
            longest = std::max(longest, f.rel.toUtf8().size());
    const qsizetype limit = kSqlitePathLimit - 1 - kJournalSuffix - longest;
    const qsizetype length = WithSlash(serverDir).toUtf8().size();
    if (length > limit)
        throw SetupError(("the server folder's path is too long (" + std::to_string(length) +
                          " bytes; at most " + std::to_string(limit) + "): " + serverDir.toStdString()));
}

// Builds a new folder beside its final place and renames it there only when complete, so a
// failure (a full disk, a path SQLite cannot open) leaves nothing behind that a re-run would
// refuse. `fill` gets the temporary folder, ending with '/'.
template <class Fill>
void buildThenRename(const QString& dir, Fill&& fill)
{
    checkFreeFolder(dir);
    const QString target = QDir::cleanPath(QDir(dir).absolutePath());
    const QFileInfo ti(target);
    if (!QDir().mkpath(ti.absolutePath()))
        throw SetupError(("cannot create folder: " + ti.absolutePath()).toStdString());
    const QString temp = ti.absolutePath() + QStringLiteral("/.") + ti.fileName() + QStringLiteral(".part-") +
                         QString::number(QCoreApplication::applicationPid());
    QDir(temp).removeRecursively();
    if (!QDir().mkpath(temp))
        throw SetupError(("cannot create folder: " + temp).toStdString());
    try {
        fill(temp + QLatin1Char('/'));
        // rename(2) replaces an empty folder, so an existing empty target needs no removal.
        std::error_code ec;
        std::filesystem::rename(temp.toStdString(), target.toStdString(), ec);
        if (ec)
            throw SetupError(("cannot move " + temp + " to " + target).toStdString() + ": " + ec.message());
    } catch (...) {
        if (!QDir(temp).removeRecursively())
            qCWarning(lcDb) << "could not remove the unfinished folder" << temp;
        throw;
    }
}

// The group that is to own a server folder: the one named, or (empty name) the maker's own.
gid_t groupNamed(const QString& name)
{
    if (name.isEmpty())
        return ::getegid();
    const group* g = ::getgrnam(name.toLocal8Bit().constData());
    if (!g)
        throw SetupError(("there is no group '" + name + "' on this computer").toStdString());
    return g->gr_gid;
}

// The folder and everything in it: owned by the group, folders setgid (what is made in them
// later keeps the group) with every right for owner and group, files read and written by
// owner and group; nothing for other accounts.
void giveToGroup(const QString& dir, gid_t gid)
{
    QStringList paths{QDir::cleanPath(dir)};
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& p : paths) {
        const QByteArray native = QFile::encodeName(p);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        const mode_t mode = S_ISDIR(st.st_mode) ? (S_ISGID | S_IRWXU | S_IRWXG) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP);
        if ((st.st_gid != gid && ::chown(native.constData(), uid_t(-1), gid) != 0) || ::chmod(native.constData(), mode) != 0)
            throw SetupError(("cannot give " + p + " to the group: " + QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
    }
}

struct Account {
    const char* code;
    const char* description;
    const char* group1;
    const char* group2;
    const char* group3;
    int real;
    int nature;
};

// The accounts the programs post to by fixed code, and the reserved ones the chart keeps.
const Account kAccounts[] = {
    {"1101", "CASH ON HAND", "ASSETS", "CURRENT ASSETS", "CASH", 1, 1},
    {"1102", "CASH IN BANK - CARDS AND DATED CHECKS", "ASSETS", "CURRENT ASSETS", "CASH", 1, 1},
    {"1103", "POST-DATED CHECKS", "ASSETS", "CURRENT ASSETS", "CASH", 1, 1},
    {"1157", "ADVANCES TO EMPLOYEES", "ASSETS", "CURRENT ASSETS", "RECEIVABLES", 1, 1},
    {"1301", "PETTY CASH FUND", "ASSETS", "OTHER ASSETS", "CASH", 1, 1},
    {"1305", "DEPOSITS", "ASSETS", "OTHER ASSETS", ".", 1, 1},
    {"2106", "WITHHOLDING TAX PAYABLE", "LIABILITIES", "CURRENT LIABILITIES", ".", 1, 0},
    {"2107", "SSS PREMIUMS PAYABLE", "LIABILITIES", "CURRENT LIABILITIES", ".", 1, 0},
    {"2108", "MEDICARE PREMIUMS PAYABLE", "LIABILITIES", "CURRENT LIABILITIES", ".", 1, 0},
    {"2109", "HOUSING FUND PAYABLE", "LIABILITIES", "CURRENT LIABILITIES", ".", 1, 0},
    {"2110", "OUTPUT TAX PAYABLE", "LIABILITIES", "CURRENT LIABILITIES", ".", 1, 0},
    {"4101", "SALES", "INCOME", "SALES", ".", 0, 0},
    {"4102", "SALES DISCOUNT", "INCOME", "SALES", ".", 0, 0},
    {"4103", "SENIOR CITIZEN DISCOUNT", "INCOME", "SALES", ".", 0, 0},
    {"4201", "COST OF SALES - LABORATORY", "INCOME", "COST OF SALES", ".", 0, 0},
    {"4202", "COST OF SALES - RADIOLOGY", "INCOME", "COST OF SALES", ".", 0, 0},
    {"4203", "COST OF SALES - MEDICINES", "INCOME", "COST OF SALES", ".", 0, 0},
    {"4204", "COST OF SALES - SUPPLIES", "INCOME", "COST OF SALES", ".", 0, 0},
    {"5000", "OTHER INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5100", "PACKAGE INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5101", "LABORATORY INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5102", "PHARMACY INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5103", "RADIOLOGY INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5104", "ULTRASOUND INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5105", "2D ECHO INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5106", "ECG INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5107", "CT SCAN INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5108", "MAMMOGRAM INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5109", "CONSULTATION INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5110", "PROFESSIONAL FEE INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5111", "MEDICAL CERTIFICATE INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5112", "ROOM AND BOARD INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5113", "SUPPLIES INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5114", "MISCELLANEOUS INCOME", "INCOME", "REVENUE", ".", 0, 0},
    {"5115", "SERVICE PACKAGE INCOME", "INCOME", "REVENUE", ".", 0, 0},
};

// Departments 1 to 24 are the system's own: they cannot be removed or renamed.
const char* const kDepartments[24] = {
    "<STOCK ROOM>", "ADMINISTRATION", "CASHIER", "LABORATORY", "RADIOLOGY", "ULTRASOUND",
    "2D ECHO", "ECG", "CT SCAN", "MAMMOGRAPHY", "PHARMACY", "NURSING SERVICE",
    "EMERGENCY ROOM", "OUT-PATIENT DEPARTMENT", "OPERATING ROOM", "DELIVERY ROOM", "WARD", "BILLING",
    "ACCOUNTING", "HOUSEKEEPING", "MAINTENANCE", "DIETARY", "MEDICAL RECORDS", "PURCHASING"};

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

void SeedReserved(const QString& serverDirIn, const QString& branch, const QString& branchName)
{
    const QString s = WithSlash(serverDirIn);
    db::WriteTx tx({{QStringLiteral("sys"), s + rel::SystemDb},
                    {QStringLiteral("acct"), files::PathIn(s, files::Db::MainAcct)},
                    {QStringLiteral("lib"), files::PathIn(s, files::Db::Library)}});
    tx.exec(QStringLiteral("INSERT INTO {sys}.xCorp (branchcode, branchname, branchadd, branchtel, branchtinno) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {branch, branchName, QString(), QString(), QString()});
    if (tx.value(QStringLiteral("SELECT count(*) FROM {sys}.xMenu")).toInt() == 0)
        tx.exec(QStringLiteral("INSERT INTO {sys}.xMenu (corpname) VALUES (?)"), {branchName});

    for (const Account& a : kAccounts) {
        tx.exec(QStringLiteral("INSERT OR IGNORE INTO {acct}.fscodes (code, description, realaccount, group1, group2, "
                               "group3, sortorder, nature) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {q(a.code), q(a.description), a.real, q(a.group1), q(a.group2), q(a.group3), q(a.code).toInt(),
                 a.nature});
    }
    // The branch's receivable account: the cashier finds it by its groups and by a
    // description ending with the branch code.
    const int arCode = 1111 + tx.value(QStringLiteral("SELECT count(*) FROM {acct}.fscodes WHERE group3 = "
                                                      "'RECEIVABLES' AND code <> '1157'"))
                                  .toInt();
    tx.exec(QStringLiteral("INSERT OR IGNORE INTO {acct}.fscodes (code, description, realaccount, group1, group2, "
                           "group3, sortorder, nature) VALUES (?, ?, 1, 'ASSETS', 'CURRENT ASSETS', 'RECEIVABLES', ?, 1)"),
            {QString::number(arCode), QStringLiteral("ACCOUNTS RECEIVABLE - ") + branch.toUpper(), arCode});

    for (int i = 0; i < 24; ++i) {
        const QString code = QStringLiteral("%1").arg(i + 1, 7, 10, QLatin1Char('0'));
        tx.exec(QStringLiteral("INSERT INTO {lib}.xDepartments (code, departments, address, active) SELECT ?, ?, '', 1 "
                               "WHERE NOT EXISTS (SELECT 1 FROM {lib}.xDepartments WHERE code = ?)"),
                {code, q(kDepartments[i]), code});
    }
    // The two reserved parties of the charge list; C000000 is shown only to the master account.
    const std::pair<const char*, const char*> parties[] = {{"C000000", "RESERVED - SYSTEM"},
                                                           {"C000001", "IN-HOUSE CHARGES"}};
    for (const auto& [code, name] : parties) {
        tx.exec(QStringLiteral("INSERT INTO {lib}.xChargeTo (code, description, code2, description2, hidden) "
                               "SELECT ?, ?, '01', 'COMPANY', ? WHERE NOT EXISTS (SELECT 1 FROM {lib}.xChargeTo "
                               "WHERE code = ?)"),
                {q(code), q(name), QString::fromLatin1(code) == QLatin1String("C000000") ? 1 : 0, q(code)});
        tx.exec(QStringLiteral("INSERT OR IGNORE INTO {acct}.idcodes (code, description) VALUES (?, ?)"),
                {q(code), q(name)});
    }

    tx.exec(QStringLiteral("INSERT INTO {lib}.xRoomType (code, description) SELECT '200', 'CASH' WHERE NOT EXISTS "
                           "(SELECT 1 FROM {lib}.xRoomType WHERE code = '200')"));
    tx.exec(QStringLiteral("INSERT INTO {lib}.xRoomType (code, description) SELECT '98', 'OPD' WHERE NOT EXISTS "
                           "(SELECT 1 FROM {lib}.xRoomType WHERE code = '98')"));
    tx.commit();
}

void InitServer(const InitOptions& o)
{
    if (o.serverDir.isEmpty())
        throw SetupError("missing server folder");
    // The folder's path is recorded once it is made: one that cannot be is refused first.
    if (const QString problem = startup::UnrecordablePath(QDir(o.serverDir).absolutePath()); !problem.isEmpty())
        throw SetupError(problem.toStdString());
    if (!ValidBranchCode(o.branch))
        throw SetupError(("bad branch code: '" + o.branch + "' (letters, digits, - and _, up to 20)").toStdString());
    if (o.branchName.trimmed().isEmpty())
        throw SetupError("missing --branch-name");
    if (o.admin.trimmed().isEmpty())
        throw SetupError("missing --admin");
    if (o.password.isEmpty())
        throw SetupError("missing --password");
    // The limits user administration and the password editor apply: an administrator made
    // here must be able to log in through the same fields.
    const QString name = CleanText(o.admin);
    if (name.size() < 4 || name.size() > 12)
        throw SetupError(("the administrator's name must have 4 to 12 characters: '" + name + "'").toStdString());
    if (o.password.size() < 4 || o.password.size() > 15)
        throw SetupError("the password must have 4 to 15 characters");
    checkPathLength(o.serverDir);
    const gid_t gid = groupNamed(o.group);
    buildThenRename(o.serverDir, [&](const QString& s) {
        schema::EnsureServer(s);
        for (const char* sub : {"DataServOff/BRANCH/IDPics", "TarnUpdate"})
            if (!QDir().mkpath(s + QString::fromLatin1(sub)))
                throw SetupError(("cannot create folder: " + s + QString::fromLatin1(sub)).toStdString());
        SeedReserved(s, o.branch, o.branchName);
        CreateUser(s + rel::SystemDb, o.admin,
                   o.adminFullName.isEmpty() ? QStringLiteral("System Administrator") : o.adminFullName, o.password,
                   QStringLiteral("ABCDEFGHIJKLMNOP"), o.branch);
    });
    try {
        // The recorded path is the final one, so it is written after the move.
        RecordPath(o.serverDir, {});
        giveToGroup(o.serverDir, gid);
    } catch (...) {
        if (!QDir(o.serverDir).removeRecursively())
            qCWarning(lcDb) << "could not remove the unfinished server folder" << o.serverDir;
        throw;
    }
}

void RecordPath(const QString& serverDir, const QString& path)
{
    const QString s = WithSlash(serverDir);
    if (!QFileInfo(s + rel::SystemDb).isFile())
        throw SetupError(("no server folder at " + serverDir + " (Tarnholt/tarnholt.mdb missing)").toStdString());
    // A hot journal names its partner files by the old path: it must be rolled back (by any
    // program opening the folder at the old path) before the move. Spent leftovers are cleared
    // here, judged without rolling anything back.
    QStringList folders;
    QDirIterator it(s, {QStringLiteral("*-journal"), QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString folder = QFileInfo(it.next()).absolutePath(); !folders.contains(folder))
            folders << folder;
    const db::LeftJournals left = db::ClearLeftJournals(folders, false);
    if (!left.pending.isEmpty())
        throw SetupError(("an unfinished write left " + left.pending.first() +
                          "; open the folder at its old path with any program first, then record the new path")
                             .toStdString());
    if (const Result<> recorded = startup::RecordServerPath(s, path.isEmpty() ? startup::CanonicalServerPath(s) : path); !recorded)
        throw SetupError(recorded.error().toStdString());
}

void InstallTemplates(const QString& dummyDir, bool replace)
{
    initTemplateResources();
    const QDir dir(QStringLiteral(":/templates"));
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QString target = WithSlash(dummyDir) + name;
        if (!replace && QFileInfo::exists(target))
            continue;
        QFile::remove(target);
        if (!QFile::copy(dir.filePath(name), target))
            throw SetupError(("cannot write " + target).toStdString());
        // Resource copies are read-only; the clinic may edit its templates.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

void InstallMenuProgram(const QString& wsDir, bool replace)
{
    const QString target = WithSlash(wsDir) + QLatin1String(kMenuProgram);
    if (!replace && QFileInfo::exists(target))
        return;
    // The launcher is found from the script's own path, so the folder may move; no part of a
    // path, argument or setting is ever read as shell text.
    static const char script[] = "#!/bin/sh\n"
                                 "# The menu program every program starts when it quits: this workstation's launcher,\n"
                                 "# which stands beside it. It is started without arguments, whatever this one gets.\n"
                                 "case $0 in\n"
                                 "*/*) exec \"${0%/*}/Quayside\" ;;\n"
                                 "*) exec ./Quayside ;;\n"
                                 "esac\n";
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(script, qint64(sizeof script - 1)) < 0 ||
        !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup) ||
        !f.commit())
        throw SetupError(("cannot write " + target).toStdString());
}

QString LauncherPath(const QString& wsDir)
{
    return WithSlash(wsDir) + QLatin1String(kLauncher);
}

bool PlaceLauncher(const QString& wsDir, const QString& programsFrom)
{
    const QString launcher = LauncherPath(wsDir);
    const QString old = WithSlash(wsDir) + QStringLiteral("Systems/") + QLatin1String(kLauncher);
    if (QFileInfo(old).isFile()) {
        // In Systems/ it would take that folder for the workstation's and find no branch.txt:
        // one launcher, beside branch.txt.
        if (QFileInfo::exists(launcher)) {
            if (!QFile::remove(old))
                qCWarning(lcDb) << "could not remove the launcher's old copy" << old;
        } else if (!QFile::rename(old, launcher)) {
            throw SetupError(("cannot move " + old + " to " + launcher).toStdString());
        }
    }
    const QString fresh = programsFrom.isEmpty() ? QString() : WithSlash(programsFrom) + QLatin1String(kLauncher);
    if (!QFileInfo::exists(launcher) && !fresh.isEmpty() && QFileInfo(fresh).isFile() && !QFile::copy(fresh, launcher))
        throw SetupError(("cannot copy " + fresh + " to " + launcher).toStdString());
    const QFileInfo placed(launcher);
    return placed.isFile() && placed.isExecutable();
}

void MakeWorkstation(const QString& wsDir, const QString& serverDir, const QString& branch, const QString& programsFrom)
{
    // The launcher writes its folder into the offline service's unit, one line a line break
    // would cut: refused as a server folder's path is.
    if (const QString problem =
            startup::ControlCharacterIn(QDir(wsDir).absolutePath(), QStringLiteral("workstation folder"));
        !problem.isEmpty())
        throw SetupError(problem.toStdString());
    if (!ValidBranchCode(branch))
        throw SetupError(("bad branch code: '" + branch + "'").toStdString());
    const QString s = WithSlash(serverDir);
    if (!QFileInfo(s + rel::SystemDb).isFile())
        throw SetupError(("no server folder at " + serverDir + " (Tarnholt/tarnholt.mdb missing)").toStdString());
    const startup::PathCheck path = startup::CheckServerPath(s);
    if (!path.ok)
        throw SetupError(path.message.toStdString());
    {
        db::Connection c = db::Connection::open(s + rel::SystemDb, true);
        if (!c.first(QStringLiteral("SELECT 1 FROM xCorp WHERE branchcode = ?"), {branch}))
            throw SetupError(("the server has no branch '" + branch + "'").toStdString());
    }
    buildThenRename(wsDir, [&](const QString& ws) {
        const QString sys = ws + QStringLiteral("Systems/");
        if (!QDir().mkpath(sys + QStringLiteral("Dummy")))
            throw SetupError(("cannot create folder: " + sys + QStringLiteral("Dummy")).toStdString());
        schema::EnsureDummy(sys + QStringLiteral("Dummy/"));
        InstallTemplates(sys + QStringLiteral("Dummy/"));
        QFile bt(ws + QLatin1String(files::kBranchFile));
        if (!bt.open(QIODevice::WriteOnly | QIODevice::Truncate) || bt.write(branch.toUtf8() + "\n") < 0 || !bt.flush())
            throw SetupError(("cannot write " + bt.fileName()).toStdString());
        bt.close();
        if (!programsFrom.isEmpty()) {
            // The programs in Systems/, the launcher beside branch.txt (PlaceLauncher).
            for (const char* prog : {"Cashier", "Central", "Morvast"}) {
                const QString src = programsFrom + QLatin1Char('/') + QString::fromLatin1(prog);
                if (QFileInfo(src).isFile() && !QFile::copy(src, sys + QString::fromLatin1(prog)))
                    throw SetupError(("cannot copy " + src + " to " + sys).toStdString());
            }
            PlaceLauncher(ws, programsFrom);
        }
        InstallMenuProgram(ws);
    });
    // The recorded path, not the one typed: every workstation stores the same text.
    keys::ServerPath.set(startup::ReadRecordedPath(s).valueOr(QString()));
}

}  // namespace tarn::setup
