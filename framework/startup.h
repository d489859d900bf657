#pragma once
// What every program does before its first screen: hold the one-running-copy lock in its
// Dummy folder, make the scratch files, read the server path and check it against the path
// the server folder records. Nothing here shows a window: the program shows the refusal.
//
//     startup::Begin start = startup::BeginProgram(QStringLiteral("Central"));
//     if (start.verdict == startup::Verdict::Quit) return 0;       // a live copy runs
//     if (start.verdict == startup::Verdict::Refuse) { ui::ShowStartRefusal(start); return 1; }
//     ... the program runs while `start` (and so its lock) lives ...

#include "framework/schema.h"
#include "platform/result.h"

#include <QString>
#include <memory>

namespace tarn::startup {

// The lock file of one running copy. The lock is an advisory file lock the system drops when
// the process ends, however it ends, so whatever a power cut or a crash left in the file
// (nothing, garbage, another computer's name, a dead process) never blocks a start: only a
// live holder does. The file names the holder (pid and computer) for whoever looks at it.
class SingleCopy {
public:
    enum class State { Held, AnotherCopy, Failed };
    explicit SingleCopy(const QString& lockPath);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    State state() const { return state_; }
    // Why the lock could not be taken (Failed): the file and the system's reason.
    const QString& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    QString error_;
};

// The file in the server folder that records the one path every workstation must open the
// folder by (one line, ending in '/'). Written by tarnsetup.
QString RecordedPathFile(const QString& serverDir);
// The path a folder is recorded under: its absolute path with symbolic links resolved and a
// trailing '/', the form the database engine writes into its journals.
QString CanonicalServerPath(const QString& serverDir);
// Why a folder's path cannot be written where a line of text holds it (a record, the launcher's
// service unit, a log line): a control character, shown escaped. folder names the folder ("server
// folder", "workstation folder"). Empty when the path holds none.
QString ControlCharacterIn(const QString& path, const QString& folder);
// Why path cannot be a server folder's recorded path: the record is one line that every
// workstation opens the folder by, so a path with a control character (a line break would cut
// it) or a relative one is refused. Empty when it can be recorded.
QString UnrecordablePath(const QString& path);
// Records path (canonical form) as the folder's path. Fails with the reason (also for an
// unrecordable path: then nothing is written).
Result<> RecordServerPath(const QString& serverDir, const QString& path);
// The recorded path; empty when there is none. Fails with the reason when the record cannot be
// read or is empty.
Result<QString> ReadRecordedPath(const QString& serverDir);

struct PathCheck {
    bool ok = true;
    QString message;  // for the user when !ok: which path to mount the share at
};
// Whether this process may open the server folder at serverPath. A folder that holds no
// server at all passes (the login reports the unreachable server as before); a server
// without a record, an unreadable record or a different path is refused. Reads only the
// record file: no database file is opened.
PathCheck CheckServerPath(const QString& serverPath);

// Files and folders this process makes carry no rights for the computer's other accounts
// (umask 007): patient data, password hashes, backups and safety copies belong to the
// clinic's group, which the server folder's setgid bit hands on. Database files follow, and
// SQLite gives a journal or WAL file the mode of its database. Every program and tool calls
// it first (BeginProgram does).
void KeepNewFilesFromOthers();

// Clears what writes that died left in the server's folders (leftjournals.h): hot journals
// are rolled back, spent journals and super-journals removed. Only at the recorded path,
// where a left journal finds the super-journal it names. Returns how many were cleared.
int ClearLeftWrites(const QString& serverPath);

enum class Verdict { Run, Quit, Refuse };
struct Begin {
    Verdict verdict = Verdict::Refuse;
    QString message;                   // Refuse: what the user is told; Run: a warning to show first
    std::unique_ptr<SingleCopy> lock;  // held while the program runs
};
// What a damaged live file of the server (empty, or without a table every version had) does to
// a start: it refuses it, or (the control module, whose maintenance console restores files from
// a backup) it is said and the program runs. Either way the file is left as it is.
enum class DamagedFiles { Refuse, Warn };
// The start of every program, in this order: KeepNewFilesFromOthers, Dummy folder and lock
// (a live copy: Quit, silently), scratch files, SetStartPaths, CheckServerPath, the server's
// files (schema::ServerFileFaults): with them the result program's online copy for the program
// that reads it and for the control module (checked: schema::LiveFiles::ServerAndOnline).
Begin BeginProgram(const QString& programName, DamagedFiles damaged = DamagedFiles::Refuse,
                   schema::LiveFiles checked = schema::LiveFiles::Server);

}  // namespace tarn::startup
