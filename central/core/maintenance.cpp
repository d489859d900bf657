/*
 * Runs the maintenance console's commands over three folders of databases: the workstation's
 * scratch (dummy) folder and the server's branch and books folders. All output goes through Echo,
 * which keeps the whole text and passes each piece to the sink. Each command sets running_, works
 * through its passes and ends in prompt, which resets running_ and the stop flag. A pass lists a
 * folder's databases and hands each one to fileAction, which counts passes and failures in counts_
 * and failedNames_ for that pass's report. Backup writes a marker file into its new folder and
 * removes it only after every copy succeeds. Restore refuses a folder that holds the marker,
 * checks every backup before changing anything, and keeps a safety folder on the server.
 */
#include "central/core/maintenance.h"

#include "central/core/restoreset.h"
#include "central/core/sqlfile.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <sys/stat.h>
#include <vector>

namespace tarn::central {

namespace {

const QString kPrompt = QStringLiteral("kTul> ");
const QString kNl = QStringLiteral("\n");

// Empty text becomes "Unknown error", and a full stop is added only when missing, so "disk full"
// shows as "disk full.".
QString withStop(QString description)
{
    if (description.isEmpty())
        description = QStringLiteral("Unknown error");
    if (!description.endsWith(QLatin1Char('.')))
        description += QLatin1Char('.');
    return description;
}

// An empty folder stays empty, so an unset path stays unset instead of becoming the root "/".
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Lies in a backup folder from its making until every file is copied: a backup stopped
// part-way (Esc, a file not copied, the program ended) keeps it and is never restored.
const QString kNotWhole = QStringLiteral("BACKUP-NOT-WHOLE.txt");

// NewOnly makes this fail when the marker already exists. The file and its folder are synced so
// the marker is on disk before any database is copied. Any failed step gives false.
bool writeNotWhole(const QString& folder)
{
    QFile f(folder + kNotWhole);
    return f.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
           f.write("This backup was stopped before every database was copied into it.\n"
                   "It is not whole and cannot be restored.\n") > 0 &&
           f.flush() && sqlfile::SyncPath(f.fileName()) && sqlfile::SyncPath(folder);
}

// The file names less the copies a killed compaction left beside their namesakes (the
// namesake's name, "com" and the extension ext, upper-case): such a copy is no database of the
// folder, and it goes when its namesake is next compacted.
QStringList withoutCompactionCopies(const QStringList& files, const QString& ext)
{
    // For ext ".MDB", "ledgercom.mdb" is dropped only when "ledger.mdb" is also listed, compared
    // without case. A name ending in COM that has no namesake stays in the list.
    const QString copyEnd = QStringLiteral("COM") + ext;
    QStringList out;
    for (const QString& f : files) {
        if (f.toUpper().endsWith(copyEnd) &&
            files.contains(f.left(f.size() - copyEnd.size()) + f.right(ext.size()), Qt::CaseInsensitive))
            continue;
        out << f;
    }
    return out;
}

// How much a compaction gave back to the disk, in whole KB, after the file's name.
QString byHowMuch(const sqlfile::Shrunk& s)
{
    // Rounded to whole KB: 2,097,152 bytes before and 1,048,576 after gives " gave back 1,024 KB".
    // A file that ended larger reads " grew by ..." instead.
    const qint64 kb = qRound64(double(s.before - s.after) / 1024.0);
    return kb >= 0 ? QStringLiteral(" gave back %1 KB").arg(KbText(kb)) : QStringLiteral(" grew by %1 KB").arg(KbText(-kb));
}

}  // namespace

// ---- the console ---------------------------------------------------------------------------

MaintainPaths CurrentMaintainPaths()
{
    const Globals& g = G();
    MaintainPaths p;
    p.serverPath = g.ServerPath;
    // Without a server path the branch and books folders are empty, and DatabaseFiles then lists
    // nothing in them.
    p.branchDir = g.ServerPath.isEmpty() ? QString() : g.ServerPath + QString::fromLatin1(files::kBranchDir);
    p.booksDir = g.ServerPath.isEmpty() ? QString() : g.ServerPath + QString::fromLatin1(files::kBooksDir);
    p.dummyDir = os::DummyDir();
    p.tarnFileDb = g.TarnFileDb;
    p.branchCode = g.BranchCode.trimmed();
    p.backupRoot = keys::BackupRoot.get();
    // Only a leading "~" is expanded, to the home folder.
    if (p.backupRoot.startsWith(QLatin1Char('~')))
        p.backupRoot = QDir::homePath() + p.backupRoot.mid(1);
    return p;
}

QStringList DatabaseFiles(const QString& dir)
{
    QStringList names;
    // An empty dir lists nothing; without this guard QDir would read an empty path as the current
    // folder.
    if (!dir.isEmpty())
        for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (e.fileName().toUpper().endsWith(QStringLiteral(".MDB")))
                names << e.fileName();
    // Hidden and system files count and the extension matches in any case. Compaction copies are
    // dropped before the case-blind sort.
    names = withoutCompactionCopies(names, QStringLiteral(".MDB"));
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QString KbText(qint64 kb)
{
    // A fixed English (US) locale groups thousands with commas whatever the system's locale, so
    // 1234567 gives "1,234,567".
    QLocale l(QLocale::English, QLocale::UnitedStates);
    return l.toString(kb);
}

Maintainer::Maintainer(MaintainPaths paths, Sink sink, std::function<void()> yield)
    : paths_(std::move(paths)), sink_(std::move(sink)), yield_(std::move(yield))
{
    // From here on every folder ends in "/", so the rest of the class joins names to folders by
    // plain concatenation.
    paths_.branchDir = withSlash(paths_.branchDir);
    paths_.booksDir = withSlash(paths_.booksDir);
    paths_.dummyDir = withSlash(paths_.dummyDir);
    paths_.serverPath = withSlash(paths_.serverPath);
}

void Maintainer::clear()
{
    text_.clear();
}

void Maintainer::Echo(const QString& text)
{
    // The whole text is kept in text_ until clear is called. Each piece is also passed to the sink
    // when one is set.
    text_ += text;
    if (sink_)
        sink_(text);
}

void Maintainer::PutKTul(const QString& text)
{
    Echo(kNl + text);
}

void Maintainer::prompt()
{
    // Every command ends here. Resetting stop_ keeps an Esc from reaching the next command, and
    // lets the stop line be written again.
    PutKTul(kPrompt);
    running_ = false;
    stop_ = false;
    stopLineWritten_ = false;
}

QString Maintainer::stamp() const
{
    const QDateTime now = clock::Now();
    // The name has second resolution only, as "Backup-MMddyy-HHmmss". Two backups started in the
    // same second get the same name, which Backup refuses.
    return QStringLiteral("Backup-") + now.toString(QStringLiteral("MMddyy")) + QLatin1Char('-') +
           now.toString(QStringLiteral("HHmmss"));
}

bool Maintainer::Opening(const QString& versionText)
{
    PutKTul(QStringLiteral("Welcome to kTul by Vantoro ") + versionText + QStringLiteral("..."));
    PutKTul(QString());
    PutKTul(QStringLiteral("kTul> Checking Server Connection...") + kNl);
    // The server counts as reachable when the library database path is set and the file exists;
    // nothing is opened.
    const bool reachable = !paths_.tarnFileDb.isEmpty() && QFileInfo::exists(paths_.tarnFileDb);
    if (reachable)
        PutKTul(QStringLiteral("Success. System is connected to ") + paths_.branchCode + QStringLiteral(" server.") + kNl);
    else
        PutKTul(QStringLiteral("Failed. No server connection detected. Check cables and network configuration.") + kNl);
    PutKTul(kPrompt);
    return reachable;
}

QString Maintainer::DriveFolder(const QString& letter) const
{
    // A folder named with the colon, such as "E:" under the backup root, is used when it exists.
    // Otherwise the letter alone, such as "E", is used even if that folder does not exist.
    const QString root = withSlash(paths_.backupRoot);
    if (QFileInfo(root + letter + QLatin1Char(':')).isDir())
        return root + letter + QStringLiteral(":/");
    return root + letter + QLatin1Char('/');
}

void Maintainer::failed(const QString& name, const QString& description)
{
    // Each name ends in ", ", and runPass drops the last two characters when it prints the list.
    ++counts_.failed;
    failedNames_ += name + QStringLiteral(", ");
    PutKTul(kNl + name + QStringLiteral(" failed! ") + kNl + withStop(description) + kNl);
}

void Maintainer::runPass(const Pass& pass)
{
    // A pass started after Esc prints nothing at all, so the books pass after a stopped branch
    // pass is skipped entirely.
    if (stopped())
        return;
    // Counts are per pass: Backup reads counts_.failed after each of its two passes, before the
    // next pass clears it.
    counts_ = {};
    failedNames_.clear();
    PutKTul(pass.checking + kNl);
    QDir dir(pass.folder);
    // yield_ lets the caller handle events between files, such as Esc setting stop_.
    if (yield_)
        yield_();
    const QStringList names = DatabaseFiles(pass.folder);
    const int found = int(names.size());
    if (pass.action == Action::Sizes)
        PutKTul(QStringLiteral(" Name") + QString(30, QLatin1Char(' ')) + QStringLiteral("Size"));
    double totalKb = 0;
    for (const QString& file : names) {
        if (yield_)
            yield_();
        if (stopped())
            break;
        // left(size - 4) drops the four characters of ".MDB" to give the display name.
        fileAction(pass, dir.filePath(file), file.left(file.size() - 4));
        // The total uses each file's size after its action has run.
        if (pass.action == Action::Sizes)
            totalKb += double(QFileInfo(dir.filePath(file)).size()) / 1024.0;
    }
    if (pass.action == Action::Sizes && totalKb > 0) {
        PutKTul(QString(26, QLatin1Char(' ')) + QStringLiteral("--------------"));
        // Right-aligned to 40 characters, the total lines up under the 25-wide name and 15-wide
        // size columns.
        PutKTul((QStringLiteral("Total Size --> ") + KbText(qRound64(totalKb)) + QStringLiteral(" KB."))
                    .rightJustified(40, QLatin1Char(' ')));
    }
    counts_.found = found;
    QString countsLine, listHeading;
    switch (pass.action) {
    case Action::Repair:
    case Action::Compact:
        countsLine = QStringLiteral("Found %1 files (%2 passed, %3 failed)...").arg(found).arg(counts_.passed).arg(counts_.failed);
        listHeading = QStringLiteral("Failed file(s): ");
        break;
    case Action::Sizes:
        countsLine = QStringLiteral("Found %1 files (%2 need(s) shrinking/compacting)...").arg(found).arg(counts_.failed);
        listHeading = QStringLiteral("File(s) that need(s) shrinking/compacting: ");
        break;
    case Action::Backup:
        countsLine = QStringLiteral("Copied %1 files (%2 not copied)...").arg(found).arg(counts_.failed);
        listHeading = QStringLiteral("File(s) that not copied: ");
        break;
    }
    PutKTul(kNl + pass.heading + kNl + countsLine);
    if (counts_.failed > 0)
        PutKTul(listHeading + failedNames_.left(failedNames_.size() - 2) + kNl);
    PutKTul(QString());
    // The stop line is written once per command, by the first pass that ends with stop_ set.
    if (stop_ && !stopLineWritten_) {
        stopLineWritten_ = true;
        PutKTul(QStringLiteral("Stopped by Esc: the remaining files were not touched.") + kNl);
    }
}

bool Maintainer::stopped()
{
    return stop_.load();
}

void Maintainer::fileAction(const Pass& pass, const QString& path, const QString& name)
{
    // The server's files are used by other workstations meanwhile: nothing holds them longer
    // than a short slice. The scratch files are this workstation's own.
    switch (pass.action) {
    case Action::Repair: {
        // Server files go through the copying check with stop_; scratch files are checked in
        // place.
        if (const Result<void> done = pass.shared ? sqlfile::CheckCopy(path, &stop_) : sqlfile::Check(path); !done)
            return failed(name, done.error());
        ++counts_.passed;
        PutKTul(name + QStringLiteral(" scanned/repaired."));
        return;
    }
    case Action::Compact: {
        sqlfile::Shrunk s;
        if (pass.shared) {
            const Result<sqlfile::Shrunk> done = sqlfile::CompactInUse(path, &stop_);
            if (!done)
                return failed(name, done.error());
            s = done.value();
        } else {
            // For scratch files the sizes are read here around Compact; the in-use compaction
            // reports its own sizes.
            s.before = QFileInfo(path).size();
            if (const Result<void> done = sqlfile::Compact(path); !done)
                return failed(name, done.error());
            s.after = QFileInfo(path).size();
        }
        // A compaction stopped by Esc still counts as failed, and its message gives the space
        // given back so far.
        if (s.stopped)
            return failed(name, QStringLiteral("Stopped by Esc part way: the file is whole; it") + byHowMuch(s) +
                                    QStringLiteral(" so far"));
        ++counts_.passed;
        PutKTul(name + QStringLiteral(" successfully shrinked/compacted to ") + KbText(qRound64(double(s.after) / 1024.0)) +
                QStringLiteral(" KB."));
        PutKTul(name + byHowMuch(s) + QLatin1Char('.'));
        return;
    }
    case Action::Sizes: {
        const double kb = double(QFileInfo(path).size()) / 1024.0;
        PutKTul(name.leftJustified(25, QLatin1Char(' ')) +
                (KbText(qRound64(kb)) + QStringLiteral(" KB.")).rightJustified(15, QLatin1Char(' ')));
        // A file of 700,000 KB or more counts as needing compaction. Such files are listed under
        // the failed count in the report, not as errors.
        if (kb >= 700000.0) {
            ++counts_.failed;
            failedNames_ += name + QStringLiteral(", ");
        } else {
            ++counts_.passed;
        }
        return;
    }
    case Action::Backup: {
        // The copy takes the database's name with ".bak" and goes into the pass's target folder;
        // stop_ is passed along.
        if (const Result<void> done = sqlfile::Backup(path, pass.target + name + QStringLiteral(".bak"), nullptr, &stop_); !done)
            return failed(name, done.error());
        ++counts_.passed;
        PutKTul(name + QStringLiteral(" copied."));
        return;
    }
    }
}

void Maintainer::scratchPass(Action action, const QString& folder, const QString& checking)
{
    // Scratch passes copy nothing and set shared to false, so their files are checked and
    // compacted in place.
    runPass({folder, action, checking, QStringLiteral("Dummy Scan Report:"), QString(), false});
}

void Maintainer::branchPasses(Action action)
{
    const QString b = paths_.branchCode + QLatin1Char(' ');
    const QString kind = QStringLiteral("Scan");
    Pass branch{paths_.branchDir, action, QStringLiteral("Checking ") + b + QStringLiteral("Branch Files..."),
                b + QStringLiteral("Branch ") + kind + QStringLiteral(" Report:")};
    Pass books{paths_.booksDir, action, QStringLiteral("Checking ") + b + QStringLiteral("Accounting Files..."),
               b + QStringLiteral("Accounting ") + kind + QStringLiteral(" Report:")};
    // Without a server path both passes run on an empty folder, so they print their headings with
    // no files.
    if (paths_.serverPath.isEmpty())
        branch.folder = books.folder = QString();
    runPass(branch);
    runPass(books);
}

void Maintainer::Backup(const QString& driveAnswer)
{
    // An empty answer does nothing and writes no prompt. An answer of more than one character is
    // refused.
    if (driveAnswer.isEmpty())
        return;
    if (driveAnswer.size() > 1) {
        Echo(QStringLiteral("Drive ") + driveAnswer + QStringLiteral(" is invalid.") + kNl);
        prompt();
        return;
    }
    const QString letter = driveAnswer.toUpper();
    Echo(QStringLiteral("Initiating backup procedure...") + kNl);
    running_ = true;
    // The name is stamped once here and reused in every message and in the folder path.
    backupFolderName_ = stamp();
    Echo(QStringLiteral("Creating folder ") + backupFolderName_ + QStringLiteral(" in your choosen backup Drive ") + letter +
         QStringLiteral("...") + kNl);
    const QString drive = DriveFolder(letter);
    const QString folder = drive + backupFolderName_ + QLatin1Char('/');
    QString error;
    if (!QFileInfo(drive).isDir()) {
        // The drive letter is a folder of this computer: say which one to make or mount.
        error = QStringLiteral("Path not found: the folder %1 for drive %2 does not exist; make it, or mount the drive there "
                               "(Options\\BackupRoot is %3)")
                    .arg(QDir::cleanPath(drive), letter, QDir::cleanPath(paths_.backupRoot));
    } else if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
        // Made here or not at all: a folder another backup made in the same second is never
        // written into.
        error = errno == EEXIST ? QStringLiteral("The folder %1 already exists (another backup was started in the same "
                                                 "second); nothing in it was overwritten")
                                      .arg(backupFolderName_)
                                : QStringLiteral("Path/File access error");
    } else if (!writeNotWhole(folder) || !QDir().mkdir(folder + QStringLiteral("Books"))) {
        // Reached when the marker or the Books subfolder could not be made. The dated folder then
        // stays, marked as not whole if the marker was written.
        error = QStringLiteral("Path/File access error");
    }
    if (!error.isEmpty()) {
        PutKTul(withStop(error) + kNl + letter + QStringLiteral(":\\") + backupFolderName_ + QStringLiteral(" is not accessible.") + kNl);
        prompt();
        return;
    }
    Echo(QStringLiteral("Saving Backup to folder ") + letter + QStringLiteral(":\\") + backupFolderName_ + QStringLiteral("...") + kNl);
    const QString b = paths_.branchCode + QLatin1Char(' ');
    const bool server = !paths_.serverPath.isEmpty();
    int notCopied = 0;
    // The branch databases go into the dated folder and the books databases into its Books
    // subfolder.
    runPass({server ? paths_.branchDir : QString(), Action::Backup, QStringLiteral("Checking ") + b + QStringLiteral("Branch Files..."),
             b + QStringLiteral("Branch Backup Report:"), folder});
    // Read after each pass, since the next runPass resets counts_.
    notCopied += counts_.failed;
    runPass({server ? paths_.booksDir : QString(), Action::Backup, QStringLiteral("Checking ") + b + QStringLiteral("Accounting Files..."),
             b + QStringLiteral("Accounting Backup Report:"), folder + QStringLiteral("Books/")});
    notCopied += counts_.failed;
    // The marker is removed only when no file failed, Esc was not pressed, and the removal is
    // synced. In every other case the folder keeps the marker and is reported as not whole.
    if (!stopped() && notCopied == 0 && QFile::remove(folder + kNotWhole) && sqlfile::SyncPath(folder)) {
        prompt();
        return;
    }
    PutKTul(letter + QStringLiteral(":\\") + backupFolderName_ + QStringLiteral(" is not a whole backup (") + kNotWhole +
            QStringLiteral("): it cannot be restored.") + kNl);
    prompt();
}

void Maintainer::ScanAndRepair()
{
    running_ = true;
    Echo(QStringLiteral("Initiating Scan and Repair on ") + dates::ShortDate(clock::Today()) + QLatin1Char(' ') +
         dates::Time12(clock::TimeNow()) + QStringLiteral("...") + kNl);
    // Scratch files go first, then the branch and books folders; FileSizes lists only the last
    // two.
    scratchPass(Action::Repair, paths_.dummyDir, QStringLiteral("Checking Dummy Files..."));
    branchPasses(Action::Repair);
    prompt();
}

void Maintainer::Compact()
{
    running_ = true;
    Echo(QStringLiteral("Initiating Scan and Shrink/Compact on ") + dates::ShortDate(clock::Today()) + QLatin1Char(' ') +
         dates::Time12(clock::TimeNow()) + QStringLiteral("...") + kNl);
    scratchPass(Action::Compact, paths_.dummyDir, QStringLiteral("Checking Dummy Files..."));
    branchPasses(Action::Compact);
    prompt();
}

void Maintainer::FileSizes()
{
    running_ = true;
    Echo(QStringLiteral("Scanning File Sizes on ") + dates::ShortDate(clock::Today()) + QLatin1Char(' ') +
         dates::Time12(clock::TimeNow()) + QStringLiteral("...") + kNl);
    branchPasses(Action::Sizes);
    prompt();
}

// One side's report. The branch side reads the picked folder and the accounting side reads its
// Books subfolder.
struct Maintainer::RestoreSide {
    QString checking;
    QString heading;
    QStringList names;  // of the backup files, without ".bak"
    std::vector<size_t> files;  // their entries in the restore's list
    QStringList refused;  // display names of those that stopped the restore
};

void Maintainer::restoreReport(const RestoreSide& side, bool restored)
{
    // Only a completed restore lists the restored files; otherwise the copied count is 0 whatever
    // was checked.
    if (restored)
        for (const QString& name : side.names)
            PutKTul(name + QStringLiteral(".bak restored."));
    const int copied = restored ? int(side.names.size()) : 0;
    PutKTul(kNl + side.heading + kNl + QStringLiteral("Copied %1 files (%2 not copied)...").arg(copied).arg(side.refused.size()));
    if (!side.refused.isEmpty())
        PutKTul(QStringLiteral("File(s) that not copied: ") + side.refused.join(QStringLiteral(", ")) + kNl);
    PutKTul(QString());
}

void Maintainer::Restore(const PickFolder& pick)
{
    running_ = true;
    Echo(QStringLiteral("Initiating restore procedure...") + kNl);
    // An empty answer, or no picker at all, cancels the restore with nothing changed.
    QString path = pick ? pick() : QString();
    if (path.isEmpty()) {
        Echo(QStringLiteral("Restore procedure is cancelled...") + kNl);
        prompt();
        return;
    }
    path = withSlash(QDir::cleanPath(path));
    const QString b = paths_.branchCode + QLatin1Char(' ');
    // The folder must hold at least one .bak at its top level before anything else is looked at.
    const bool good = !QDir(path).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty();
    if (!good) {
        Echo(QStringLiteral("Supplied backup location... ") + QDir::cleanPath(path) +
             QStringLiteral(" folder, does not contain Accounting or ") + b + QStringLiteral("Branch files...") + kNl);
        prompt();
        return;
    }
    // QDir's name filters ignore case, so a "books" subfolder is found under its own spelling;
    // "Books" is used when none exists.
    const QString books = QDir(path).entryList({QStringLiteral("Books")}, QDir::Dirs).value(0, QStringLiteral("Books"));
    // A marker in the folder or in its Books subfolder means a backup stopped part-way, and the
    // folder is refused before any check.
    if (QFileInfo::exists(path + kNotWhole) || QFileInfo::exists(path + books + QLatin1Char('/') + kNotWhole)) {
        Echo(QStringLiteral("Supplied backup location... ") + QDir::cleanPath(path) +
             QStringLiteral(" folder, holds a backup that was stopped before every file was copied (") + kNotWhole +
             QStringLiteral("): no database was changed.") + kNl);
        prompt();
        return;
    }
    backupFolderName_ = stamp();
    // The safety folder is a new dated folder on the server. For a branch folder ".../Branch/" its
    // path is <stamp>/DataServOff/Branch/, with Books/ inside, and it is the third path of each
    // restore entry.
    const QString safety = paths_.serverPath + backupFolderName_ + QLatin1Char('/');
    const QString safetyBranch = safety + QStringLiteral("DataServOff/") + QFileInfo(QDir::cleanPath(paths_.branchDir)).fileName() + QLatin1Char('/');
    const bool server = !paths_.serverPath.isEmpty();

    // Every backup is checked before any live file changes: one that is unfit refuses the
    // whole restore, with nothing changed.
    std::vector<RestoreFile> files;
    RestoreSide sides[2];
    const QString folders[2] = {path, path + books + QLatin1Char('/')};
    const QString liveDirs[2] = {paths_.branchDir, paths_.booksDir};
    const QString safetyDirs[2] = {safetyBranch, safetyBranch + QStringLiteral("Books/")};
    sides[0].checking = QStringLiteral("Checking for ") + b + QStringLiteral("Branch Files...");
    sides[0].heading = b + QStringLiteral("Branch Restore Report:");
    sides[1].checking = QStringLiteral("Checking for ") + b + QStringLiteral("Accounting Files...");
    sides[1].heading = b + QStringLiteral("Accounting Restore Report:");
    bool refused = false;
    QStringList missing;  // backups the folder lacks, as paths inside it
    for (int s = 0; s < 2 && !stopped(); ++s) {
        RestoreSide& side = sides[s];
        PutKTul(side.checking + kNl);
        QStringList names;
        // Without a server path no backup is listed and the missing-backup check is skipped, so
        // neither side has files to restore.
        if (server)
            for (const QFileInfo& e : QDir(folders[s]).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                if (e.fileName().toUpper().endsWith(QStringLiteral(".BAK")))
                    names << e.fileName();
        // Compaction copies left beside a backup's namesake are not counted as backups of their
        // own.
        names = withoutCompactionCopies(names, QStringLiteral(".BAK"));
        std::sort(names.begin(), names.end(),
                  [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
        // Every live file needs its backup: a folder without one would leave that file as it
        // is beside files put back to another day.
        if (server) {
            // Names are compared with ".bak" and ".mdb" stripped, and have.contains compares them
            // case-sensitively.
            QStringList have;
            for (const QString& file : names)
                have << file.left(file.size() - 4);
            for (QString name : DatabaseFiles(liveDirs[s])) {
                name.chop(4);
                if (have.contains(name))
                    continue;
                refused = true;
                side.refused << name + QStringLiteral(".bak");
                // Missing backups are named as paths inside the picked folder, with the books side
                // prefixed by its subfolder name.
                missing << (s == 0 ? QString() : books + QLatin1Char('/')) + name + QStringLiteral(".bak");
                PutKTul(kNl + name + QStringLiteral(".bak failed! ") + kNl +
                        QStringLiteral("Not in the backup folder: the live %1.mdb would be kept beside the restored files.")
                            .arg(name) +
                        kNl);
            }
        }
        for (const QString& file : names) {
            if (yield_)
                yield_();
            if (stopped())
                break;
            const QString name = file.left(file.size() - 4);
            RestoreFile f{folders[s] + file, liveDirs[s] + name + QStringLiteral(".mdb"),
                          safetyDirs[s] + name + QStringLiteral(".mdb")};
            // Each backup is checked against its live file. A refused backup stays in the lists so
            // the report names it, but any refusal stops the restore below.
            if (const Result<void> fit = CheckBackup(f.backup, f.live); !fit) {
                refused = true;
                side.refused << name + QStringLiteral(".bak");
                PutKTul(kNl + name + QStringLiteral(".bak failed! ") + kNl + withStop(fit.error()) + kNl);
            }
            side.names << name;
            // The index is taken before the push, so it is the entry's position in files, which is
            // the position compared with failedIndex below.
            side.files.push_back(files.size());
            files.push_back(f);
        }
    }
    // Esc during the checks ends the restore here, before any live file or the safety folder is
    // touched.
    if (stopped()) {
        Echo(QStringLiteral("Restore procedure is cancelled... no database was changed.") + kNl);
        prompt();
        return;
    }
    if (refused) {
        restoreReport(sides[0], false);
        restoreReport(sides[1], false);
        if (!missing.isEmpty())
            PutKTul(QStringLiteral("Restore procedure is cancelled... the backup is not whole, it lacks ") +
                    missing.join(QStringLiteral(", ")) + QStringLiteral(": no database was changed.") + kNl);
        else
            PutKTul(QStringLiteral("Restore procedure is cancelled... every backup file must pass its check before any "
                                   "database is replaced: no database was changed.") +
                    kNl);
        prompt();
        return;
    }

    Echo(QStringLiteral("Creating ") + paths_.serverPath + backupFolderName_ + QStringLiteral("...") + kNl);
    // A safety folder that could not be made is only logged, and the restore goes on.
    if (!QDir().mkpath(safetyBranch + QStringLiteral("Books")))
        qCWarning(lcFiles) << "restore: safety folder not made:" << safetyBranch;
    Echo(QStringLiteral("Restoring Backup from folder ") + QDir::cleanPath(path) + QStringLiteral("...") + kNl);
    const RestoreOutcome done = RestoreAll(files, restoreHooks_);
    if (!done.restored) {
        QString name = QStringLiteral("Restore");
        // The failing entry's index is mapped back to its side and display name. When no entry
        // matches, the message names "Restore".
        for (RestoreSide& side : sides)
            for (size_t i = 0; i < side.files.size(); ++i)
                if (int(side.files[i]) == done.failedIndex) {
                    name = side.names[int(i)] + QStringLiteral(".bak");
                    side.refused << name;
                }
        PutKTul(kNl + name + QStringLiteral(" failed! ") + kNl + withStop(done.error) + kNl);
        restoreReport(sides[0], false);
        restoreReport(sides[1], false);
        // The folders below are removed innermost first, and rmdir takes only empty folders. A
        // level that received copies therefore stays, along with every folder above it.
        PutKTul(QStringLiteral("Restore procedure is cancelled... no database was changed.") + kNl);
        // The safety folder is left only when it holds copies.
        for (const QString& dir :
             {safetyBranch + QStringLiteral("Books"), safetyBranch, safety + QStringLiteral("DataServOff"), safety})
            QDir().rmdir(dir);
        prompt();
        return;
    }
    restoreReport(sides[0], true);
    restoreReport(sides[1], true);
    prompt();
}

void Maintainer::CompactOtherDummy(const PickFolder& pick)
{
    running_ = true;
    QString picked = pick ? pick() : QString();
    // The picked folder's Dummy subfolder is compacted in place like the workstation's own; a
    // cancelled pick only prompts.
    if (!picked.isEmpty()) {
        picked = QDir::cleanPath(picked);
        runPass({picked + QStringLiteral("/Dummy/"), Action::Compact,
                 QStringLiteral("Checking ") + picked + QStringLiteral("/Dummy Files..."), QStringLiteral("Dummy Scan Report:"),
                 QString(), false});
    }
    prompt();
}

}  // namespace tarn::central
