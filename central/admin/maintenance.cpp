/*
 * Runs the kTul maintenance console's jobs over folders of SQLite files: integrity checks,
 * vacuuming with full-text index rebuilds, size reports, backups to a stamped folder, and restores
 * that take a safety copy first. Each job echoes its lines to the text buffer and the sink, runs
 * one pass per folder (scratch, branch, books), keeps pass and failure counts per pass, and ends
 * at a fresh prompt that clears running_. The sqlfile functions handle single files over a RawDb
 * connection, and backup and restore share copyPages, which uses SQLite's online backup. The yield
 * callback is called between directory entries and files so a caller can keep its screen alive.
 */
#include "central/admin/maintenance.h"

#include "framework/files.h"
#include "framework/globals.h"
#include "framework/searchkey.h"
#include "framework/settingkeys.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/os.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <sqlite3.h>

#include <vector>

namespace tarn::central {

namespace {

const QString kPrompt = QStringLiteral("kTul> ");
const QString kNl = QStringLiteral("\n");

// One raw SQLite connection, closed when it goes out of scope.
class RawDb {
public:
    // rc_ keeps the open result. SQLite may hand back a handle even when opening fails, so the
    // destructor closes whatever h_ holds and error() prefers that handle's message.
    RawDb(const QString& path, int flags)
    {
        // The busy timeout makes statements wait up to db::busyTimeoutMs() for a lock held
        // elsewhere before they fail as busy.
        rc_ = sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, flags, nullptr);
        if (h_)
            sqlite3_busy_timeout(h_, db::busyTimeoutMs());
    }
    ~RawDb()
    {
        if (h_)
            sqlite3_close_v2(h_);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    sqlite3* handle() const { return h_; }
    bool ok() const { return rc_ == SQLITE_OK; }
    QString error() const
    {
        // Without a handle, only the open result code can be described.
        return h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString::fromUtf8(sqlite3_errstr(rc_));
    }
    // Runs a statement; the first column of every row goes to rows. Empty text on success.
    QString run(const char* sql, QStringList* rows = nullptr)
    {
        sqlite3_stmt* st = nullptr;
        // Only the first statement in sql is prepared; any text after it is ignored.
        int rc = sqlite3_prepare_v2(h_, sql, -1, &st, nullptr);
        if (rc != SQLITE_OK)
            return error();
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (rows)
                rows->append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        // Any step result other than DONE (an error, or BUSY past the timeout) is reported, and
        // the statement is finalized on both paths.
        const QString e = rc == SQLITE_DONE ? QString() : error();
        sqlite3_finalize(st);
        return e;
    }

private:
    sqlite3* h_ = nullptr;
    int rc_ = SQLITE_OK;
};

// Copies every page of from's main database into to's in one step: the source is read under
// one shared lock (a consistent picture), the target written under its exclusive lock and
// journalled, so a failure leaves the target as it was.
QString copyPages(RawDb& from, RawDb& to)
{
    // On failure the reason is recorded on the target connection, so the target's error text is
    // returned.
    sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!b)
        return to.error();
    int rc;
    do {
        // A page count of -1 asks for every remaining page in one step. BUSY or LOCKED retries
        // after 50 ms, and OK loops again until the result is DONE or a hard error.
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    // Finish runs on every path and releases the locks before the step's own result decides the
    // answer.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    return {};
}

// Turns a failure description into a sentence for the console: "disk I/O error" becomes "disk I/O
// error.", and an empty description becomes "Unknown error.".
QString withStop(QString description)
{
    if (description.isEmpty())
        description = QStringLiteral("Unknown error");
    if (!description.endsWith(QLatin1Char('.')))
        description += QLatin1Char('.');
    return description;
}

// An empty path stays empty, so an unset folder never turns into the root "/".
QString withSlash(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

}  // namespace

// ---- one file ------------------------------------------------------------------------------

namespace sqlfile {

QString Backup(const QString& source, const QString& target)
{
    // Checked first because the source connection opened below has no create flag, so a missing
    // file would otherwise fail with SQLite's own message.
    if (!QFileInfo::exists(source))
        return QStringLiteral("File not found");
    // Opened for writing (never created): a journal left by a crashed writer is rolled back
    // first, so the copy never holds a half-written state.
    RawDb from(source, SQLITE_OPEN_READWRITE);
    if (!from.ok())
        return from.error();
    // The target is created if absent; if it already exists, copyPages overwrites it page by page.
    RawDb to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.ok())
        return to.error();
    return copyPages(from, to);
}

QString Check(const QString& path, bool readOnly)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    RawDb d(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    if (!d.ok())
        return d.error();
    QStringList rows;
    const QString e = d.run("PRAGMA integrity_check", &rows);
    if (!e.isEmpty())
        return e;
    // integrity_check returns the single row "ok" when the file is clean; otherwise at most the
    // first three problems are joined into the message.
    if (rows.size() == 1 && rows.first() == QLatin1String("ok"))
        return {};
    return QStringLiteral("Integrity check failed: %1").arg(rows.mid(0, 3).join(QStringLiteral("; ")));
}

QString Compact(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("File not found");
    RawDb d(path, SQLITE_OPEN_READWRITE);
    if (!d.ok())
        return d.error();
    // An error in VACUUM returns at once, and no index is rebuilt.
    QString e = d.run("VACUUM");
    if (!e.isEmpty())
        return e;
    QStringList fts;
    // Finds the tables declared as FTS5 virtual tables with a content= option; their indexes are
    // rebuilt after the vacuum.
    e = d.run("SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%fts5%content=%'",
              &fts);
    for (const QString& t : fts) {
        if (!e.isEmpty())
            break;
        // Uses the rebuild statements from the search key module when it gives any. Otherwise it
        // issues the FTS5 'rebuild' command with the table name's quotes doubled, so a table named
        // a"b is written "a""b".
        QStringList statements = search::RebuildTextIndex(t);
        if (statements.isEmpty()) {
            QString quoted = t;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            statements << QStringLiteral("INSERT INTO \"%1\"(\"%1\") VALUES('rebuild')").arg(quoted);
        }
        for (const QString& sql : statements) {
            // After the first error, the remaining statements and tables are skipped and that
            // error is returned.
            if (e.isEmpty())
                e = d.run(sql.toUtf8().constData());
        }
    }
    return e;
}

QString Restore(const QString& source, const QString& live)
{
    // The backup file is opened read-only, so the restore never changes it.
    RawDb from(source, SQLITE_OPEN_READONLY);
    if (!from.ok())
        return from.error();
    RawDb to(live, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.ok())
        return to.error();
    return copyPages(from, to);
}

}  // namespace sqlfile

// ---- the console ---------------------------------------------------------------------------

MaintainPaths CurrentMaintainPaths()
{
    const Globals& g = G();
    MaintainPaths p;
    p.serverPath = g.ServerPath;
    // With no server path both folders stay empty, which makes the branch and books passes find
    // nothing.
    p.branchDir = g.ServerPath.isEmpty() ? QString() : g.ServerPath + QString::fromLatin1(files::kBranchDir);
    p.booksDir = g.ServerPath.isEmpty() ? QString() : g.ServerPath + QString::fromLatin1(files::kBooksDir);
    p.dummyDir = os::DummyDir();
    p.tarnFileDb = g.TarnFileDb;
    p.branchCode = g.BranchCode.trimmed();
    p.backupRoot = keys::BackupRoot.get();
    // A leading tilde is expanded by hand: "~/Backups" becomes the home folder followed by
    // "/Backups".
    if (p.backupRoot.startsWith(QLatin1Char('~')))
        p.backupRoot = QDir::homePath() + p.backupRoot.mid(1);
    return p;
}

QString KbText(qint64 kb)
{
    // A fixed US English locale groups thousands with commas whatever the machine's setting, so
    // 1234567 becomes "1,234,567".
    QLocale l(QLocale::English, QLocale::UnitedStates);
    return l.toString(kb);
}

Maintainer::Maintainer(MaintainPaths paths, Sink sink, std::function<void()> yield)
    : paths_(std::move(paths)), sink_(std::move(sink)), yield_(std::move(yield))
{
    // Folders gain a trailing slash here because passes build file paths by plain concatenation
    // (target + name + ".bak").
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
    // text_ keeps everything echoed since the last clear(), while the sink, when set, receives
    // each piece as it comes.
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
    PutKTul(kPrompt);
    // Ends a job: the prompt goes out and running_ drops back to false. Each job below that sets
    // running_ ends through here.
    running_ = false;
}

QString Maintainer::stamp() const
{
    // The stamp is the two-digit month, day and year followed by hours, minutes and seconds on a
    // 24-hour clock. Two backups in the same second get the same name, and the second one stops
    // because its folder already exists.
    const QDateTime now = clock::Now();
    return QStringLiteral("Backup-") + now.toString(QStringLiteral("MMddyy")) + QLatin1Char('-') +
           now.toString(QStringLiteral("HHmmss"));
}

bool Maintainer::Opening(const QString& versionText)
{
    PutKTul(QStringLiteral("Welcome to kTul by Vantoro ") + versionText + QStringLiteral("..."));
    PutKTul(QString());
    PutKTul(QStringLiteral("kTul> Checking Server Connection...") + kNl);
    // The server counts as reachable only when the central file path is set and that file exists;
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
    const QString root = withSlash(paths_.backupRoot);
    // When root + letter + ":" is a folder (with an empty root on Windows, the drive itself), that
    // folder is used; otherwise a plain folder named by the letter is used.
    if (QFileInfo(root + letter + QLatin1Char(':')).isDir())
        return root + letter + QStringLiteral(":/");
    return root + letter + QLatin1Char('/');
}

void Maintainer::failed(const QString& name, const QString& description)
{
    ++counts_.failed;
    // Names collect with a trailing ", ", which runPass cuts off when it lists them.
    failedNames_ += name + QStringLiteral(", ");
    PutKTul(kNl + name + QStringLiteral(" failed! ") + kNl + withStop(description) + kNl);
}

void Maintainer::runPass(const Pass& pass)
{
    // Counts and the failed list are reset for each pass, so the branch and books passes each
    // report only their own files.
    counts_ = {};
    failedNames_.clear();
    PutKTul(pass.checking + kNl);
    QDir dir(pass.folder);
    QStringList names;
    // An unset or missing folder is not an error: the pass still prints its headings, with zero
    // files.
    if (!pass.folder.isEmpty() && dir.exists()) {
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& e : entries) {
            if (yield_)
                yield_();
            // The upper-cased file name is compared with the extension exactly as given, as in
            // ".BAK".
            if (e.isFile() && e.fileName().toUpper().endsWith(pass.extension))
                names << e.fileName();
        }
    }
    // Sorted case-insensitively, so files are processed and listed in name order.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const int found = int(names.size());
    if (pass.action == Action::Sizes)
        PutKTul(QStringLiteral(" Name") + QString(30, QLatin1Char(' ')) + QStringLiteral("Size"));
    double totalKb = 0;
    for (const QString& file : names) {
        if (yield_)
            yield_();
        // The display name drops the last four characters: "LEDGER.MDB" shows as "LEDGER".
        fileAction(pass, dir.filePath(file), file.left(file.size() - 4));
        if (pass.action == Action::Sizes)
            totalKb += double(QFileInfo(dir.filePath(file)).size()) / 1024.0;
    }
    // The total line is skipped when no bytes were counted, so an empty folder shows only the
    // column header.
    if (pass.action == Action::Sizes && totalKb > 0) {
        PutKTul(QString(26, QLatin1Char(' ')) + QStringLiteral("--------------"));
        // Right-justified to 40 characters so the total lines up under the 15-wide size column
        // that follows the 25-wide name column.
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
    case Action::Restore:
        // The files actually copied, not the files found.
        countsLine = QStringLiteral("Copied %1 files (%2 not copied)...").arg(counts_.passed).arg(counts_.failed);
        listHeading = QStringLiteral("File(s) that not copied: ");
        break;
    }
    PutKTul(kNl + pass.heading + kNl + countsLine);
    if (counts_.failed > 0)
        PutKTul(listHeading + failedNames_.left(failedNames_.size() - 2) + kNl);
    PutKTul(QString());
}

void Maintainer::fileAction(const Pass& pass, const QString& path, const QString& name)
{
    switch (pass.action) {
    case Action::Repair: {
        // Pass or fail rests on sqlfile::Check alone. A file that passes is reported as
        // scanned/repaired.
        const QString e = sqlfile::Check(path);
        if (!e.isEmpty())
            return failed(name, e);
        ++counts_.passed;
        PutKTul(name + QStringLiteral(" scanned/repaired."));
        return;
    }
    case Action::Compact: {
        const QString e = sqlfile::Compact(path);
        if (!e.isEmpty())
            return failed(name, e);
        ++counts_.passed;
        // The size is read after the vacuum, so the line shows the compacted file.
        PutKTul(name + QStringLiteral(" successfully shrinked/compacted to ") +
                KbText(qRound64(double(QFileInfo(path).size()) / 1024.0)) + QStringLiteral(" KB."));
        return;
    }
    case Action::Sizes: {
        const double kb = double(QFileInfo(path).size()) / 1024.0;
        PutKTul(name.leftJustified(25, QLatin1Char(' ')) +
                (KbText(qRound64(kb)) + QStringLiteral(" KB.")).rightJustified(15, QLatin1Char(' ')));
        // A file of 700000 KB or more is counted as failed, which the Sizes summary reports as
        // needing compaction; no file is changed.
        if (kb >= 700000.0) {
            ++counts_.failed;
            failedNames_ += name + QStringLiteral(", ");
        } else {
            ++counts_.passed;
        }
        return;
    }
    case Action::Backup: {
        // Backups are written to the pass target as the display name plus ".bak": "LEDGER.MDB"
        // becomes "LEDGER.bak".
        const QString e = sqlfile::Backup(path, pass.target + name + QStringLiteral(".bak"));
        if (!e.isEmpty())
            return failed(name, e);
        ++counts_.passed;
        PutKTul(name + QStringLiteral(" copied."));
        return;
    }
    case Action::Restore: {
        const QString display = name + QStringLiteral(".bak");
        // The live file is named with ".mdb", whatever the backup's own extension was.
        const QString live = pass.target + name + QStringLiteral(".mdb");
        // A backup that fails its own check is never put in place of a live file.
        QString e = sqlfile::Check(path, true);
        // A live file that exists is first copied to the safety folder; if that copy fails,
        // nothing is restored.
        if (e.isEmpty() && QFileInfo::exists(live))
            e = sqlfile::Backup(live, pass.safety + name + QStringLiteral(".mdb"));
        if (e.isEmpty())
            e = sqlfile::Restore(path, live);
        if (!e.isEmpty())
            return failed(display, e);
        ++counts_.passed;
        PutKTul(display + QStringLiteral(" restored."));
        return;
    }
    }
}

void Maintainer::scratchPass(Action action, const QString& folder, const QString& checking)
{
    runPass({folder, action, checking, QStringLiteral("Dummy Scan Report:")});
}

void Maintainer::branchPasses(Action action)
{
    const QString b = paths_.branchCode + QLatin1Char(' ');
    const QString kind = QStringLiteral("Scan");
    Pass branch{paths_.branchDir, action, QStringLiteral("Checking ") + b + QStringLiteral("Branch Files..."),
                b + QStringLiteral("Branch ") + kind + QStringLiteral(" Report:")};
    Pass books{paths_.booksDir, action, QStringLiteral("Checking ") + b + QStringLiteral("Accounting Files..."),
               b + QStringLiteral("Accounting ") + kind + QStringLiteral(" Report:")};
    // With no server path both passes are given empty folders, so each reports zero files.
    if (paths_.serverPath.isEmpty())
        branch.folder = books.folder = QString();
    runPass(branch);
    runPass(books);
}

void Maintainer::Backup(const QString& driveAnswer)
{
    // An empty answer does nothing, not even a prompt, and running_ stays as it was.
    if (driveAnswer.isEmpty())
        return;
    // Only a single character is taken as a drive; anything longer is refused before any folder is
    // made.
    if (driveAnswer.size() > 1) {
        Echo(QStringLiteral("Drive ") + driveAnswer + QStringLiteral(" is invalid.") + kNl);
        prompt();
        return;
    }
    const QString letter = driveAnswer.toUpper();
    Echo(QStringLiteral("Initiating backup procedure...") + kNl);
    running_ = true;
    backupFolderName_ = stamp();
    Echo(QStringLiteral("Creating folder ") + backupFolderName_ + QStringLiteral(" in your choosen backup Drive ") + letter +
         QStringLiteral("...") + kNl);
    const QString drive = DriveFolder(letter);
    const QString folder = drive + backupFolderName_ + QLatin1Char('/');
    QString error;
    // The drive folder must exist and the stamped folder must not, so one backup never writes into
    // another's folder. Both the folder and its Books subfolder are made before any copy starts.
    if (!QFileInfo(drive).isDir())
        error = QStringLiteral("Path not found");
    else if (QFileInfo::exists(folder))
        error = QStringLiteral("Path/File access error");
    else if (!QDir().mkdir(folder) || !QDir().mkdir(folder + QStringLiteral("Books")))
        error = QStringLiteral("Path/File access error");
    if (!error.isEmpty()) {
        PutKTul(withStop(error) + kNl + letter + QStringLiteral(":\\") + backupFolderName_ + QStringLiteral(" is not accessible.") + kNl);
        prompt();
        return;
    }
    Echo(QStringLiteral("Saving Backup to folder ") + letter + QStringLiteral(":\\") + backupFolderName_ + QStringLiteral("...") + kNl);
    const QString b = paths_.branchCode + QLatin1Char(' ');
    const bool server = !paths_.serverPath.isEmpty();
    // Branch files go to the stamped folder and books to its Books subfolder; with no server path
    // both passes find nothing.
    runPass({server ? paths_.branchDir : QString(), Action::Backup, QStringLiteral("Checking ") + b + QStringLiteral("Branch Files..."),
             b + QStringLiteral("Branch Backup Report:"), folder});
    runPass({server ? paths_.booksDir : QString(), Action::Backup, QStringLiteral("Checking ") + b + QStringLiteral("Accounting Files..."),
             b + QStringLiteral("Accounting Backup Report:"), folder + QStringLiteral("Books/")});
    prompt();
}

void Maintainer::ScanAndRepair()
{
    running_ = true;
    Echo(QStringLiteral("Initiating Scan and Repair on ") + dates::ShortDate(clock::Today()) + QLatin1Char(' ') +
         dates::Time12(clock::TimeNow()) + QStringLiteral("...") + kNl);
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

void Maintainer::Restore(const PickFolder& pick)
{
    running_ = true;
    Echo(QStringLiteral("Initiating restore procedure...") + kNl);
    // With no picker, or a cancelled pick, the job ends at once.
    QString path = pick ? pick() : QString();
    if (path.isEmpty()) {
        Echo(QStringLiteral("Restore procedure is cancelled...") + kNl);
        prompt();
        return;
    }
    path = withSlash(QDir::cleanPath(path));
    const QString b = paths_.branchCode + QLatin1Char(' ');
    // A folder with no .bak file directly in it is refused; the Books folder beneath it is not
    // looked at for this test.
    const bool good = !QDir(path).entryList({QStringLiteral("*.bak")}, QDir::Files).isEmpty();
    if (!good) {
        Echo(QStringLiteral("Supplied backup location... ") + QDir::cleanPath(path) +
             QStringLiteral(" folder, does not contain Accounting or ") + b + QStringLiteral("Branch files...") + kNl);
        prompt();
        return;
    }
    backupFolderName_ = stamp();
    // Before anything is restored, the live files are copied into a new stamped folder under the
    // server path: branch files into DataServOff/<branch folder name>, books into its Books
    // subfolder.
    const QString safety = paths_.serverPath + backupFolderName_ + QLatin1Char('/');
    Echo(QStringLiteral("Creating ") + paths_.serverPath + backupFolderName_ + QStringLiteral("...") + kNl);
    const QString safetyBranch = safety + QStringLiteral("DataServOff/") + QFileInfo(QDir::cleanPath(paths_.branchDir)).fileName() + QLatin1Char('/');
    // A failure to make this folder is only logged. Each file whose safety copy then fails is
    // counted as failed, and its live file is left untouched.
    if (!QDir().mkpath(safetyBranch + QStringLiteral("Books")))
        qCWarning(lcFiles) << "restore: safety folder not made:" << safetyBranch;
    Echo(QStringLiteral("Restoring Backup from folder ") + QDir::cleanPath(path) + QStringLiteral("...") + kNl);
    // Uses the backup's own Books entry when the listing returns one, else the name "Books".
    const QString books = QDir(path).entryList({QStringLiteral("Books")}, QDir::Dirs).value(0, QStringLiteral("Books"));
    Pass branch{path, Action::Restore, QStringLiteral("Checking for ") + b + QStringLiteral("Branch Files..."),
                b + QStringLiteral("Branch Restore Report:"), paths_.branchDir, safetyBranch, QStringLiteral(".BAK")};
    Pass acct{path + books + QLatin1Char('/'), Action::Restore, QStringLiteral("Checking for ") + b + QStringLiteral("Accounting Files..."),
              b + QStringLiteral("Accounting Restore Report:"), paths_.booksDir, safetyBranch + QStringLiteral("Books/"),
              QStringLiteral(".BAK")};
    runPass(branch);
    runPass(acct);
    prompt();
}

void Maintainer::CompactOtherDummy(const PickFolder& pick)
{
    running_ = true;
    QString picked = pick ? pick() : QString();
    if (!picked.isEmpty()) {
        picked = QDir::cleanPath(picked);
        // Only the picked folder's Dummy subfolder is compacted; with nothing picked the job still
        // ends at a prompt.
        runPass({picked + QStringLiteral("/Dummy/"), Action::Compact,
                 QStringLiteral("Checking ") + picked + QStringLiteral("/Dummy Files..."), QStringLiteral("Dummy Scan Report:")});
    }
    prompt();
}

}  // namespace tarn::central
