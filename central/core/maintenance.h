#pragma once
// The database maintenance console's engine (kTul): backup, scan and repair, file sizes,
// compaction and restore of the branch's database files and of the program's scratch files.
// It writes what it does, file by file, to a console sink and asks nothing: the screen asks
// its questions first and hands in a folder picker where a command needs one.
//
// The commands work on SQLite files with SQLite's own tools (sqlfile.h). Other workstations go
// on saving into the server's files meanwhile, and none of these commands but the restore holds
// them past a short slice: a backup copies each file a slice at a time under its shared lock,
// as it was at one moment (never a torn copy), or says why it could not; repair is an
// integrity check, of a private copy taken the same way, that never rewrites a damaged file;
// compaction keeps every row id and gives a file's free pages back in short journalled steps
// (a small file, or one of the workstation's own scratch files, is rewritten whole in one
// atomic write); a restore replaces every file as one change (restoreset.h). No command waits
// for another process's lock longer than the system's lock wait. The system folder is never
// touched.
//
// The commands may run on a worker thread: the sink then receives the text on that thread,
// and RequestStop (any thread) stops the command before its next file, and a backup, a check or
// a compaction in steps within the file under way (between two slices or steps).

#include "central/core/restoreset.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace tarn::central {

struct MaintainPaths {
    QString serverPath;  // ends with '/'
    QString branchDir;   // the branch folder, ends with '/'
    QString booksDir;    // its accounting folder, ends with '/'
    QString dummyDir;    // the program's scratch folder, ends with '/'
    QString tarnFileDb;  // the server test file
    QString branchCode;
    QString backupRoot;  // where the client's drives appear (a drive is a folder below it)
};
// The paths of the logged-in branch (globals and Options\BackupRoot).
MaintainPaths CurrentMaintainPaths();

// The counts of the last pass.
struct PassCounts {
    int found = 0;
    int passed = 0;
    int failed = 0;
};

class Maintainer {
public:
    using Sink = std::function<void(const QString& appended)>;
    using PickFolder = std::function<QString()>;

    // sink receives every piece of console text as it is appended; yield runs once per folder
    // entry and per database, so the window repaints while a command runs.
    Maintainer(MaintainPaths paths, Sink sink, std::function<void()> yield = {});

    // The console text so far (the screen mirrors it).
    const QString& text() const { return text_; }
    void clear();
    // PutKTul: a line break and the text.
    void PutKTul(const QString& text);
    // Appended at the prompt, with no line break before it.
    void Echo(const QString& text);

    bool CommandRunning() const { return running_; }
    // Esc: the running command stops before its next file; a file under way is finished, but
    // for a backup's copy, a check or a compaction in steps, which stop between two slices.
    void RequestStop() { stop_ = true; }
    // Tests: the restore's steps (restoreset.h).
    void setRestoreHooks(RestoreHooks hooks) { restoreHooks_ = std::move(hooks); }
    const PassCounts& lastPass() const { return counts_; }
    const MaintainPaths& paths() const { return paths_; }
    QString backupFolderName() const { return backupFolderName_; }

    // The welcome, the server test and the first prompt. True when the server is reachable.
    bool Opening(const QString& versionText);

    // F1 with the answer of the drive question (empty: nothing happens).
    void Backup(const QString& driveAnswer);
    // F2 and F4 after YES.
    void ScanAndRepair();
    void Compact();
    // F3.
    void FileSizes();
    // F5 after the rights check and YES; pick asks for the backup folder ("" cancels).
    void Restore(const PickFolder& pick);
    // The title's hidden command: the scratch files of another program folder.
    void CompactOtherDummy(const PickFolder& pick);

    // Where a drive letter's backups go: the root's "L:" folder when there is one, else "L".
    QString DriveFolder(const QString& letter) const;

private:
    enum class Action { Repair, Compact, Sizes, Backup };
    struct Pass {
        QString folder;
        Action action;
        QString checking;
        QString heading;
        QString target = QString();  // backup: target folder
        bool shared = true;  // the server's files, which other workstations use meanwhile
    };
    void runPass(const Pass& pass);
    void fileAction(const Pass& pass, const QString& path, const QString& name);
    void failed(const QString& name, const QString& description);
    void prompt();
    void scratchPass(Action action, const QString& folder, const QString& checking);
    void branchPasses(Action action);
    QString stamp() const;

    MaintainPaths paths_;
    Sink sink_;
    std::function<void()> yield_;
    QString text_;
    bool stopped();
    // The reports of a restore's two folders: the files restored, or those that stopped it.
    struct RestoreSide;
    void restoreReport(const RestoreSide& side, bool restored);

    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    bool stopLineWritten_ = false;
    RestoreHooks restoreHooks_;
    PassCounts counts_;
    QString failedNames_;
    QString backupFolderName_;
};

// The size column of the size pass: "#,###,##0" of whole KB.
QString KbText(qint64 kb);

// The databases of a folder as every pass takes them: the files directly in it whose name ends
// in ".mdb" (compared upper-case), sorted by name ignoring case, less a compaction's copy left
// beside its namesake (name + "com.mdb").
QStringList DatabaseFiles(const QString& dir);

}  // namespace tarn::central
