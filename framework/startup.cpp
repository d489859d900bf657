/*
 * Prepares a program's start on a workstation, in order: it masks new files from other users,
 * makes the scratch folder, takes a per-program lock so a second copy quits, fills the scratch
 * files, checks that the server folder is opened by the path recorded in its serverpath.txt,
 * clears leftovers of interrupted writes and reports damaged server files. BeginProgram runs these
 * steps and returns a Begin whose verdict, message and held lock the caller acts on. The lock
 * lasts as long as the caller keeps that Begin, because closing the lock's descriptor releases it.
 */
#include "startup.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/schema.h"
#include "platform/db.h"
#include "platform/leftjournals.h"
#include "platform/log.h"
#include "platform/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarn::startup {

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString withSlash(QString p)
{
    // Idempotent: "/srv/x" becomes "/srv/x/" and "/srv/x/" is unchanged; an empty text becomes
    // "/".
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

// The server's live files that are empty, no database or lack a table every version had; none
// without a server path.
std::vector<schema::FileFault> damagedFiles(const QString& serverPath, schema::LiveFiles checked)
{
    if (serverPath.isEmpty())
        return {};
    return schema::ServerFileFaults(serverPath, false, checked);
}

// The damaged files, one a line, and what puts each kind back. The maintenance console's backup
// and restore hold the branch's data and books only: the system folder is put back by hand, and
// the online copy is the offline service's download, which brings it again.
QString damagedText(const QString& serverPath, const std::vector<schema::FileFault>& faults)
{
    QStringList lines;
    bool branch = false;
    bool system = false;
    bool online = false;
    for (const schema::FileFault& f : faults) {
        lines << f.text();
        // Each fault counts once, under the first folder its path starts with; anything outside
        // the online and system folders counts as the branch's, so the advice lists only the kinds
        // that occur.
        if (f.path.startsWith(serverPath + QLatin1String(files::kOnlineDir)))
            online = true;
        else if (f.path.startsWith(serverPath + QLatin1String(files::kSystemDir)))
            system = true;
        else
            branch = true;
    }
    QStringList mends;
    if (branch)
        mends << QStringLiteral("The branch's data and books: Database Maintenance (Ctrl-F7 of System Admin, Central 3) "
                                "restores them from a backup (F5).");
    if (system)
        mends << QStringLiteral("The system folder (Tarnholt): no backup of Database Maintenance holds it; an "
                                "administrator puts the file back from a copy of the server folder.");
    if (online)
        mends << QStringLiteral("The online copy (DataServ/BRANCH): no backup of Database Maintenance holds it; the "
                                "offline service downloads it again from the Online Servers (Quayside's service "
                                "panel: Install Offline Service, Start Service).");
    // The faults come first, one a line, then a blank line and "It is left as it is.", then one
    // line of advice per kind of folder found.
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nIt is left as it is.\n") + mends.join(QLatin1Char('\n'));
}

}  // namespace

SingleCopy::SingleCopy(const QString& lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    // O_CREAT makes the file on first use, and the umask set by KeepNewFilesFromOthers turns 0644
    // into 0640; O_CLOEXEC keeps the descriptor, and so the lock, out of programs this one starts.
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = QStringLiteral("cannot open the lock file %1: %2").arg(lockPath, systemReason(errno));
        return;
    }
    // Non-blocking: EWOULDBLOCK means another process holds the lock, so this copy reports
    // AnotherCopy instead of waiting. Any other error keeps the text in error_. Both close the
    // file and set fd_ to -1, so the destructor leaves it alone.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd_);
        fd_ = -1;
        if (err == EWOULDBLOCK) {
            state_ = State::AnotherCopy;
        } else {
            error_ = QStringLiteral("cannot lock %1: %2").arg(lockPath, systemReason(err));
        }
        return;
    }
    state_ = State::Held;
    // Whatever the file held is the leftover of a copy that is gone: the lock was free.
    const QByteArray who = QByteArray::number(qint64(::getpid())) + '\n' + os::ComputerName().toUtf8() + '\n';
    // The file is truncated before the write so no tail of a longer earlier note remains; the note
    // is the process id and the computer name, each ending in a newline.
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, who.constData(), size_t(who.size()), 0) != who.size()) {
        // The lock itself is held; only the note of who holds it is missing (a full disk).
        qCWarning(lcFiles) << "cannot write the holder into" << lockPath << systemReason(errno);
    }
}

SingleCopy::~SingleCopy()
{
    // Only a held lock is emptied and closed; emptying it means a later reader finds no holder.
    // The kernel also drops an flock when the process dies, which is why the constructor treats
    // any content it finds as stale.
    if (fd_ >= 0) {
        ::ftruncate(fd_, 0);
        ::close(fd_);  // drops the lock
    }
}

QString RecordedPathFile(const QString& serverDir)
{
    return withSlash(serverDir) + QStringLiteral("serverpath.txt");
}

QString CanonicalServerPath(const QString& serverDir)
{
    // canonicalFilePath resolves symbolic links but is empty for a path that does not exist, so
    // the absolute path is used instead; the result always ends in a slash.
    const QFileInfo fi(serverDir);
    const QString canonical = fi.canonicalFilePath();
    return withSlash(QDir::cleanPath(canonical.isEmpty() ? fi.absoluteFilePath() : canonical));
}

QString ControlCharacterIn(const QString& path, const QString& folder)
{
    QString shown;
    bool control = false;
    // Each control character is shown escaped, a tab as "\x09", so the message prints on one line;
    // with no control character the result is empty.
    for (const QChar c : path) {
        if (c.category() == QChar::Other_Control) {
            control = true;
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    if (!control)
        return {};
    return QStringLiteral("the %1's path holds a control character (a line break, a tab…): %2").arg(folder, shown);
}

QString UnrecordablePath(const QString& path)
{
    if (const QString control = ControlCharacterIn(path, QStringLiteral("server folder")); !control.isEmpty())
        return control;
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("the server folder's recorded path must be absolute (begin with /): %1").arg(path);
    return {};
}

Result<> RecordServerPath(const QString& serverDir, const QString& path)
{
    if (const QString problem = UnrecordablePath(path); !problem.isEmpty())
        return Fail(problem);
    // QSaveFile writes a temporary file and renames it only on commit, so a reader never sees half
    // a line and a failed write leaves the earlier record. The path is cleaned first:
    // "/mnt/srv//x/.." is recorded as "/mnt/srv/".
    QSaveFile f(RecordedPathFile(serverDir));
    const QByteArray line = withSlash(QDir::cleanPath(path)).toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly) || f.write(line) != line.size() || !f.commit())
        return Fail(QStringLiteral("cannot write %1: %2").arg(f.fileName(), f.errorString()));
    return Ok();
}

Result<QString> ReadRecordedPath(const QString& serverDir)
{
    QFile f(RecordedPathFile(serverDir));
    // A missing file is no error: the empty result lets CheckServerPath tell "never recorded"
    // apart from "cannot be read". An empty first line is an error.
    if (!f.exists())
        return QString();
    if (!f.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
    const QString line = QString::fromUtf8(f.readLine(4096)).trimmed();
    if (line.isEmpty())
        return Fail(QStringLiteral("%1 is empty").arg(f.fileName()));
    return withSlash(line);
}

PathCheck CheckServerPath(const QString& serverPath)
{
    // Without a server path the current folder is checked and here stays empty, so the message
    // then names "./".
    const QString here = serverPath.isEmpty() ? QString() : CanonicalServerPath(serverPath);
    const QString folder = serverPath.isEmpty() ? QStringLiteral("./") : serverPath;
    const Result<QString> read = ReadRecordedPath(folder);
    const QString recorded = read.valueOr(QString());
    const QString error = read.error();
    PathCheck out;
    // Nothing recorded and no system database means no server here, and the check passes. A system
    // database without a record, or a record that cannot be read, stops the start.
    if (recorded.isEmpty()) {
        if (error.isEmpty() && !QFileInfo::exists(files::PathIn(folder, files::Db::System)))
            return out;  // no server here at all: the login says the server does not answer
        out.ok = false;
        out.message = error.isEmpty()
                          ? QStringLiteral("The server folder %1 does not record the path every workstation must "
                                           "use.\nAn administrator records it with: tarnsetup serverpath %1")
                                .arg(folder)
                          : QStringLiteral("The server folder's path cannot be checked: %1").arg(error);
        return out;
    }
    // A plain text comparison: here is canonical and both end in a slash, so a recorded path
    // matches only when it is written in its canonical form.
    if (here == recorded)
        return out;
    out.ok = false;
    out.message = QStringLiteral("This workstation opens the server folder as %1,\nbut every workstation must "
                                 "open it as %2.\n\nMount the server's share at %2 and start again (after a move "
                                 "of the folder an administrator records its new path with tarnsetup serverpath).")
                      .arg(here.isEmpty() ? folder : here, recorded);
    return out;
}

int ClearLeftWrites(const QString& serverPath)
{
    QStringList folders;
    for (const char* folder : {files::kSystemDir, files::kBranchDir, files::kBooksDir, files::kOnlineDir})
        folders << serverPath + QString::fromLatin1(folder);
    // Leftovers are counted and logged; journals still waiting for their file's next user are only
    // logged, never removed here.
    const db::LeftJournals left = db::ClearLeftJournals(folders, true);
    if (left.cleared)
        qCInfo(lcDb) << "removed" << left.cleared << "leftover(s) of interrupted writes (journals, files a restore made) in"
                     << serverPath;
    for (const QString& j : left.pending)
        qCInfo(lcDb) << "journal left for its file's next reader or writer:" << j;
    return left.cleared;
}

void KeepNewFilesFromOthers()
{
    ::umask(S_IRWXO);
}

Begin BeginProgram(const QString& programName, DamagedFiles damaged, schema::LiveFiles checked)
{
    // The mask comes first so the scratch folder and the lock file are made under it.
    KeepNewFilesFromOthers();
    Begin b;
    const QString dummy = os::DummyDir();
    if (!QDir().mkpath(dummy)) {
        b.message = QStringLiteral("%1 cannot start: its scratch folder %2 cannot be made.").arg(programName, dummy);
        return b;
    }
    b.lock = std::make_unique<SingleCopy>(dummy + programName + QStringLiteral(".lock"));
    // Another copy means a quiet Quit with no message. A failed lock gives a message with the
    // verdict unchanged. Held goes on and keeps the lock inside the returned Begin.
    switch (b.lock->state()) {
    case SingleCopy::State::AnotherCopy:
        b.verdict = Verdict::Quit;
        b.lock.reset();
        return b;
    case SingleCopy::State::Failed:
        b.message = QStringLiteral("%1 cannot start: %2").arg(programName, b.lock->error());
        b.lock.reset();
        return b;
    case SingleCopy::State::Held: break;
    }
    // A scratch file that cannot be made does not stop the start.
    try {
        schema::EnsureDummy(dummy);
    } catch (const db::DbError& e) {
        // The operations that use a missing scratch file report it themselves.
        qCWarning(lcFiles) << "scratch files incomplete:" << e.what();
    }
    SetStartPaths();
    // Leftover writes are cleared only after the path check passes, and only when there is a
    // server path.
    const PathCheck check = CheckServerPath(G().ServerPath);
    if (!check.ok) {
        b.message = check.message;
        return b;
    }
    if (!G().ServerPath.isEmpty())
        ClearLeftWrites(G().ServerPath);
    // Run is set before the damage check: a Refuse request turns damage into a refusal, while any
    // other DamagedFiles value keeps Run and only fills the message for the caller to show.
    b.verdict = Verdict::Run;
    // An emptied file reads as a file without rows (a clinic without receipts, a server without
    // users): said before any screen, never taken for data.
    if (const auto faults = damagedFiles(G().ServerPath, checked); !faults.empty()) {
        const QString named = damagedText(G().ServerPath, faults);
        if (damaged == DamagedFiles::Refuse) {
            b.verdict = Verdict::Refuse;
            b.message =
                QStringLiteral("%1 cannot start: a file of the server folder is damaged.\n\n%2").arg(programName, named);
            return b;
        }
        b.message = QStringLiteral("A file of the server folder is damaged.\n\n%1").arg(named);
    }
    return b;
}

}  // namespace tarn::startup
