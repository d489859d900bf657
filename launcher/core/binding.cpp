/*
 * Carries the launcher's start-up without a window. BindServer finds or asks for the server
 * folder. RunCheckPass then reads the branches and organisation name from the server's system
 * database through PutBranches, settles the workstation's branch with GetBranchInfo or branch.txt,
 * and installs the programs from the server's update folder with CopyMyUserFiles and InstallFile
 * when the cashier program is absent. Every question and warning goes through the caller's
 * Prompter, and failures come back as return values or as fields of BranchRead and StartState.
 * Branch codes are compared trimmed and in upper case throughout.
 */
#include "binding.h"

#include "config.h"
#include "framework/files.h"
#include "framework/globals.h"
#include "framework/startup.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/readfailure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace tarn::launcher {

namespace {
// Appends '/' only when it is missing, so later concatenation such as path + rel::SystemDb joins
// correctly: "/mnt/x" becomes "/mnt/x/", and "/mnt/x/" stays as it is.
QString withSlash(QString p)
{
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// Ignores case and surrounding blanks, so " a1 " matches "A1".
bool sameBranch(const QString& a, const QString& b)
{
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

bool inList(const QStringList& list, const QString& code)
{
    for (const QString& entry : list)
        if (sameBranch(entry, code))
            return true;
    return false;
}

QString lines(std::initializer_list<QString> parts)
{
    // Joined with kCrLf; an empty part gives a blank line between paragraphs.
    return QStringList(parts).join(kCrLf);
}

// The first line of the workstation's branch.txt, trimmed and upper-case; empty without one.
QString branchTxtLine(const QString& appDir)
{
    QFile f(appDir + QLatin1String(files::kBranchFile));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first line counts; readLine keeps its newline, which trimmed() removes.
    return QString::fromUtf8(f.readLine()).trimmed().toUpper();
}
}  // namespace

// ---- Server binding -------------------------------------------------------------------

bool ValidServerName(const QString& name)
{
    // Refuses "." and any "..", even inside a name such as "a..b", before the name is put into a
    // path.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        // Separators, control characters below 0x20 and DEL are refused one character at a time.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

QString ServerPathFor(const QString& name, const QString& pattern)
{
    QString p = pattern;
    // Every %1 is replaced: with the pattern "/mnt/%1/share/", the name "PC1" gives
    // "/mnt/PC1/share/".
    return withSlash(p.replace(QLatin1String("%1"), name));
}

QString DeriveServerName(const QString& serverPath, const QString& pattern)
{
    // A pattern without %1 gives no name.
    const qsizetype at = pattern.indexOf(QLatin1String("%1"));
    if (at < 0)
        return {};
    const QString prefix = pattern.left(at);
    const QString suffix = pattern.mid(at + 2);
    // Pattern "/mnt/%1/share/" and path "/mnt/PC1/share/": the suffix "/share/" is chopped to
    // leave "/mnt/PC1", then the prefix "/mnt/" is dropped, giving "PC1".
    if (!suffix.isEmpty() && serverPath.endsWith(suffix)) {
        QString name = serverPath.chopped(suffix.size());
        if (!prefix.isEmpty() && name.startsWith(prefix))
            name = name.mid(prefix.size());
        return name;
    }
    // Reached when the suffix is empty or does not match: "/mnt/PC1/other/" gives "PC1/other/".
    if (!prefix.isEmpty() && serverPath.startsWith(prefix))
        return serverPath.mid(prefix.size());
    return {};
}

QString UnreachableText(const QString& serverName)
{
    // "PC" follows the name with no space, so the name "CASHIER" reads "CASHIERPC (Assigned
    // Offline Server) is Unreachable."
    return serverName + QStringLiteral("PC (Assigned Offline Server) is Unreachable.");
}

QString ServerNamePrompt()
{
    return lines({QStringLiteral("Please enter the Server name of the OFFLINE Server."), QString(),
                  QStringLiteral("It is usually the Cashier's PC, so please ask the Cashier."), QString(),
                  QStringLiteral("Tip: Run the Cashier's Offline Main Menu and look at the upper right side of the "
                                 "screen. Server name is usually displayed there. Below is a sample of that display:"),
                  QString(), QStringLiteral("Server Name: CASHIERPC")});
}

Binding BindServer(const Prompter& prompter, const QString& pattern)
{
    // b starts unbound, and each early return hands it back that way.
    Binding b;
    // Every workstation must open the server folder by the path it records (a multi-file
    // commit's journal names absolute paths): checked before any of its databases is opened.
    auto pathRefused = [&](const QString& path) {
        // When the folder is refused, the check's own message is shown before the caller gives up.
        const startup::PathCheck check = startup::CheckServerPath(path);
        if (!check.ok)
            prompter.warn(check.message);
        return !check.ok;
    };
    const QString stored = config::ServerPath();
    // A stored path skips the question; it is not looked at for the system database here, only
    // passed through CheckServerPath.
    if (!stored.isEmpty()) {
        if (pathRefused(withSlash(stored)))
            return b;
        b.bound = true;
        b.serverPath = withSlash(stored);
        b.serverName = config::ServerName();
        // A stored path without a stored name gets one derived from the pattern, which may still
        // come out empty.
        if (b.serverName.isEmpty())
            b.serverName = DeriveServerName(b.serverPath, pattern);
        return b;
    }
    // Asks again after each refusal, until a usable name is given or the user cancels.
    for (;;) {
        QString answer;
        // Cancel and an empty answer both end unbound, after a warning.
        if (!prompter.ask(ServerNamePrompt(), answer) || answer.isEmpty()) {
            prompter.warn(QStringLiteral("You should enter a valid Server name for this system to run."));
            return b;
        }
        QString refusal = QStringLiteral("Sorry, ") + answer + QStringLiteral(" is an invalid Server name.");
        if (ValidServerName(answer)) {
            const QString path = ServerPathFor(answer, pattern);
            // A name is accepted only when the system database exists under its folder.
            if (QFileInfo(path + rel::SystemDb).isFile()) {
                if (pathRefused(path))
                    return b;
                // The settings are saved only once the path check passes, so a refused folder is
                // asked for again at the next start.
                config::SaveServerPath(path);
                config::SaveServerName(answer);
                b.bound = true;
                b.serverPath = path;
                b.serverName = answer;
                return b;
            }
            // A right name whose share is not mounted looks the same: say where it was looked for.
            refusal += QStringLiteral("\n\nNo server folder was found at %1 (its %2 is missing): the server's share "
                                      "must be mounted there.")
                           .arg(path, rel::SystemDb);
        } else {
            // An invalid name is only logged; the plain refusal below is what the user sees.
            qCWarning(lcLauncher) << "refused server name with path characters:" << answer;
        }
        prompter.warn(refusal);
    }
}

// ---- Branches and organisation ---------------------------------------------------------

void PutBranches(const QString& systemDb, BranchRead& read)
{
    // A missing file is marked by the "ERROR" sentinel in branchChoices, which RunCheckPass tests,
    // not through problem.
    if (!QFileInfo(systemDb).isFile()) {
        read.branchChoices = QStringLiteral("ERROR");
        return;
    }
    try {
        // A schema fault returns before anything is cleared, so the lists keep whatever the caller
        // had.
        if (const QString fault = schema::LiveFileFault(systemDb, files::Of(files::Db::System).tables); !fault.isEmpty()) {
            qCWarning(lcLauncher) << "system database damaged:" << systemDb << fault;
            read.problem = QDir::toNativeSeparators(systemDb) + QLatin1Char(' ') + fault;
            return;
        }
        auto conn = db::Connection::open(systemDb, true);
        const auto rows = conn.rows(QStringLiteral("SELECT * FROM xCorp ORDER BY branchcode"));
        // Cleared only after the query has returned.
        read.branchList.clear();
        read.branchChoices.clear();
        for (const auto& r : rows) {
            read.branchList << r.text(QStringLiteral("branchcode"));
            read.branchChoices += r.text(QStringLiteral("branchcode")) + QStringLiteral(", ");
        }
        // SAMPLE is always a choice. The list is sorted, but branchChoices keeps the query's
        // order: rows A1 and B2 give "A1, B2 or SAMPLE".
        read.branchList << QStringLiteral("SAMPLE");
        read.branchList.sort(Qt::CaseInsensitive);
        // The trailing ", " is chopped before " or SAMPLE" is added; with no rows the choices are
        // "SAMPLE" alone.
        if (!read.branchChoices.isEmpty())
            read.branchChoices = read.branchChoices.chopped(2) + QStringLiteral(" or SAMPLE");
        else
            read.branchChoices = QStringLiteral("SAMPLE");
        // Only the first xMenu row counts; without one, organisationName keeps the caller's
        // preset.
        if (auto row = conn.first(QStringLiteral("SELECT * FROM xMenu")))
            read.organisationName = row->text(QStringLiteral("corpname"));
    } catch (const db::DbError& e) {
        qCWarning(lcLauncher) << "system database not readable:" << e.message;
        // A read error keeps whatever was filled so far, reports the cause through problem, and
        // does not escape.
        read.problem = db::CannotReadText(e);
    }
}

// Tells an empty xMenu (an empty string) from an unreadable database (nullopt).
std::optional<QString> ReadOrganisation(const QString& systemDb)
{
    try {
        auto conn = db::Connection::open(systemDb, true);
        if (auto row = conn.first(QStringLiteral("SELECT * FROM xMenu")))
            return row->text(QStringLiteral("corpname"));
        return QString();
    } catch (const db::DbError& e) {
        qCWarning(lcLauncher) << "database watch:" << e.message;
        return std::nullopt;
    }
}

QString GetBranchInfo(const QString& appDir, const BranchRead& read, const Prompter& prompter)
{
    const QString path = appDir + QLatin1String(files::kBranchFile);
    // A branch.txt whose first line is a known branch is taken without asking; any other line
    // leads to the question.
    if (const QString first = branchTxtLine(appDir); inList(read.branchList, first))
        return first;
    const QString choices = QStringLiteral("(") + read.branchChoices + QStringLiteral(")");
    for (;;) {
        QString answer;
        // Cancel or an empty answer returns empty, which RunCheckPass turns into its BRANCH.TXT
        // notice.
        if (!prompter.ask(lines({QStringLiteral("Please Enter Branch Name:"), QString(), choices}), answer) ||
            answer.isEmpty())
            return {};
        if (inList(read.branchList, answer)) {
            const QString code = answer.trimmed().toUpper();
            // QSaveFile writes branch.txt whole or not at all; a failed write is only logged, and
            // the code is still returned.
            QSaveFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(code.toUtf8() + "\n") < 0 || !out.commit())
                qCWarning(lcLauncher) << "cannot write" << path << out.errorString();
            return code;
        }
        prompter.warn(lines({QStringLiteral("Invalid Branch Name. Please select a valid value from the list below:"),
                             QString(), choices}));
    }
}

// ---- Installation from the server ------------------------------------------------------

bool InstallFile(const QString& source, const QString& target, bool overwrite, bool executable)
{
    QFile src(source);
    if (!src.open(QIODevice::ReadOnly)) {
        qCWarning(lcLauncher) << "cannot read" << source << src.errorString();
        return false;
    }
    // Created in the target's folder so that the final rename or link stays within one file
    // system.
    QTemporaryFile tmp(QFileInfo(target).absolutePath() + QStringLiteral("/.install-XXXXXX"));
    if (!tmp.open()) {
        qCWarning(lcLauncher) << "cannot write beside" << target << tmp.errorString();
        return false;
    }
    while (!src.atEnd()) {
        // Copies in chunks of 1 MiB; an empty chunk with an error ends the loop, and the error is
        // checked after it.
        const QByteArray chunk = src.read(1 << 20);
        if (chunk.isEmpty() && src.error() != QFileDevice::NoError)
            break;
        if (tmp.write(chunk) != chunk.size()) {
            qCWarning(lcLauncher) << "copy of" << source << "failed:" << tmp.errorString();
            return false;
        }
    }
    // fsync makes the data durable on disk before the file is put in place.
    if (src.error() != QFileDevice::NoError || !tmp.flush() || ::fsync(tmp.handle()) != 0) {
        qCWarning(lcLauncher) << "copy of" << source << "failed";
        return false;
    }
    // Keeps the source's permissions plus owner read and write; executable adds execute for owner,
    // group and others.
    QFileDevice::Permissions perms = src.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        perms |= QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    tmp.setPermissions(perms);
    const QByteArray from = QFile::encodeName(tmp.fileName());
    const QByteArray to = QFile::encodeName(target);
    // Closing does not delete the temporary file; auto-remove deletes it when tmp goes out of
    // scope.
    tmp.close();
    // rename() replaces the old file in one step (a running program keeps its old copy);
    // link() puts the file in place only when no file of that name exists.
    const bool placed = overwrite ? ::rename(from.constData(), to.constData()) == 0
                                  : ::link(from.constData(), to.constData()) == 0;
    if (!placed) {
        qCWarning(lcLauncher) << "cannot put" << target << "in place";
        return false;
    }
    // After rename the temporary name no longer exists, so auto-remove is turned off. After link,
    // that name is a second link, which auto-remove deletes, leaving only the target.
    if (overwrite)
        tmp.setAutoRemove(false);
    return true;
}

CopyReport CopyMyUserFiles(const QString& serverPath, const QString& appDir, bool mainFolder)
{
    const QString source = serverPath + (mainFolder ? QStringLiteral("TarnUpdate/") : QStringLiteral("TarnUpdate/Dummy/"));
    const QString target = appDir + (mainFolder ? QStringLiteral("Systems/") : QStringLiteral("Systems/Dummy/"));
    CopyReport report;
    // Hidden files are included and links filtered out (and checked again below); Name order fixes
    // the order of the report.
    const auto entries = QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (!fi.isFile() || fi.isSymLink())
            continue;
        // Always overwrites; only files for the main folder get the execute bits.
        if (InstallFile(fi.filePath(), target + fi.fileName(), true, mainFolder))
            report.copied << fi.fileName();
        else
            report.failed << fi.fileName();
    }
    return report;
}

// ---- The check pass --------------------------------------------------------------------

QString StartState::systemDb() const
{
    return serverPath + rel::SystemDb;
}

QString StartState::cashierProgram() const
{
    return appDir + QStringLiteral("Systems/Cashier");
}

bool RunCheckPass(StartState& s, const Prompter& prompter)
{
    // A pass that finds Systems/Cashier returns at once, so the second pass runs only after the
    // first has installed.
    s.unreachableText = UnreachableText(s.serverName);
    bool told = false;
    for (int pass = 1; pass <= 2; ++pass) {
        // Without a system database at the server, the local Dummy copy is put there without
        // overwriting; a failure is ignored, and PutBranches then reports the file.
        if (!QFileInfo(s.systemDb()).isFile())
            InstallFile(s.appDir + QStringLiteral("Systems/Dummy/tarnholt.mdb"), s.systemDb(), false, false);
        // Reset on each pass, with the organisation preset to the unreachable text, so
        // databaseReadable() stays false until a read replaces it.
        s.branches = BranchRead{};
        s.branches.organisationName = s.unreachableText;
        PutBranches(s.systemDb(), s.branches);
        if (s.branches.branchChoices == QLatin1String("ERROR")) {
            prompter.warn(lines({QStringLiteral("TARNHOLT file is missing at ") + s.serverName + QStringLiteral(" PC."),
                                 QStringLiteral("System cannot be started without that file."),
                                 QStringLiteral("Please re-install the server to get that file.")}));
            return false;
        }
        if (!s.branches.problem.isEmpty()) {
            // A branch asked for from a list that could not be read would hide why: the file and
            // the reason are said, and branch.txt is taken as it stands. The menu comes up
            // unreachable; the database watch lets the programs start once the file reads again.
            if (!told)
                prompter.warn(lines({s.unreachableText, QString(), s.branches.problem}));
            // told keeps this warning to one showing across both passes.
            told = true;
            s.workstationBranch = branchTxtLine(s.appDir);
            if (s.workstationBranch.isEmpty())
                return false;
        } else {
            s.workstationBranch = GetBranchInfo(s.appDir, s.branches, prompter).trimmed().toUpper();
        }
        if (s.workstationBranch.isEmpty()) {
            prompter.warn(lines({QStringLiteral("For this system to work, a file BRANCH.TXT should be located in:"),
                                 QString(), s.appDir.chopped(1) + QStringLiteral("."), QString(),
                                 QStringLiteral("It should contain any of these values:"),
                                 QStringLiteral("(") + s.branches.branchChoices + QStringLiteral(")")}));
            return false;
        }
        // An empty serverName shows as UNREACHABLE.
        s.serverLine = QStringLiteral("Server Name: ") +
                       (s.serverName.isEmpty() ? QStringLiteral("UNREACHABLE") : s.serverName) +
                       QStringLiteral("\nBranch Data: ") + s.workstationBranch;
        if (QFileInfo(s.cashierProgram()).isFile()) {
            s.organisationLine = s.branches.organisationName;
            return true;
        }
        // Only the first pass installs; the flag tells the caller that files were copied during
        // this start.
        if (pass == 1) {
            QDir().mkpath(s.appDir + QStringLiteral("Systems/Dummy"));
            CopyMyUserFiles(s.serverPath, s.appDir, true);
            CopyMyUserFiles(s.serverPath, s.appDir, false);
            s.installedNow = true;
        }
    }
    // Reached only when neither pass found the cashier program: the workstation is marked locked,
    // yet the start still returns true.
    s.organisationLine = s.windowsUser + QStringLiteral(" has been locked. Call Vantoro for details.");
    s.locked = true;
    return true;
}

}  // namespace tarn::launcher
