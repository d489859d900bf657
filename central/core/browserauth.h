#pragma once
// What the parts of the database browser share: the read-only connection every statement runs
// on, with the statement authorisation (the system's own tables refused, whatever reads them),
// the watch that ends its work when the user stops it, and the refusal of the files the browser
// never opens (the system database, the log book). Inside the browser only.

#include "central/core/dbbrowser.h"

#include <QString>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <sqlite3.h>

namespace tarn::central::browsing {

QString ownTableRefused(const QString& table);
// A name as an SQL identifier.
QString quoted(QString name);
// Not one of the engine's own tables (MSys…, sqlite_…).
bool isUserTable(const QString& name);

// What a browser of foreign files never needs is switched off on each of its connections: the
// FTS3 tokenizer function, and (SQLite's defensive setting) writes to the schema, to the pages
// and to the shadow tables of full-text indexes, which would damage the file. A reading
// connection gives the name of a system table it refused in *denied.
void harden(sqlite3* h, QString* denied = nullptr);

// Ends what runs on a connection within moments of *stop being set, however busy the machine
// is: SQLite's machine asks the flag every few thousand steps, a wait for another process's
// lock asks it between short sleeps (it would otherwise wait out the whole busy timeout), and
// what runs as one long step of the machine (the pages of a table checked, the runs of a sort
// merged) is interrupted by a watcher. A null flag: nothing stops it but a time limit.
class StopWatch {
public:
    StopWatch(sqlite3* h, const std::atomic<bool>* stop);
    ~StopWatch();
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

    // From now on what runs is also ended once ms have passed (a read that would hold the file
    // longer than writers may wait); expired() then says so. A wait for a lock is not ended by it.
    void endAfter(int ms);
    bool expired() const { return expired_.load(); }
    // No time limit from now on (nothing is ended by it after this returns).
    void noLimit();

private:
    bool ended();

    sqlite3* h_;
    const std::atomic<bool>* stop_;
    std::atomic<qint64> deadline_{0};  // steady-clock milliseconds; 0: none
    std::atomic<bool> expired_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watcher_;
};

// A read-only connection: whatever a statement is, the file cannot change through it.
// With a stop flag what runs on it ends once the flag is set (StopWatch).
class ReadOnlyDb {
public:
    explicit ReadOnlyDb(const QString& path, const std::atomic<bool>* stop = nullptr);
    ~ReadOnlyDb();
    ReadOnlyDb(const ReadOnlyDb&) = delete;
    ReadOnlyDb& operator=(const ReadOnlyDb&) = delete;
    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    sqlite3* h() const { return h_; }
    // The system table a statement named, refused (empty when none was).
    const QString& deniedTable() const { return denied_; }
    // Whether the browser's own statements prepared from now on may read the tables the system
    // keeps for itself (its log of removed rows); never while a statement the user typed is
    // prepared.
    void ownReads(bool own);

private:
    sqlite3* h_ = nullptr;
    QString error_;
    QString denied_;
    std::unique_ptr<StopWatch> watch_;
};

QVariant columnValue(sqlite3_stmt* st, int i);

// A statement of the browser's own (not the user's), run to its end; false when it fails.
bool execOwn(sqlite3* h, const QString& sql);
// One prepared on the handle itself (nullptr when it fails); finalized when it goes.
struct OwnStatement {
    OwnStatement(sqlite3* h, const QString& sql);
    ~OwnStatement() { sqlite3_finalize(st); }
    OwnStatement(const OwnStatement&) = delete;
    OwnStatement& operator=(const OwnStatement&) = delete;
    QString text(int i) const { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); }
    sqlite3_stmt* st = nullptr;
};
// Prepares exactly one statement that reads and returns rows; nullptr otherwise.
sqlite3_stmt* prepareReading(sqlite3* h, const QString& sql);

// One read of the file on h: the lock taken when it is made (a wait for another workstation's
// lock ends with the connection's stop flag), let go when it goes.
class ReadOfFile {
public:
    explicit ReadOfFile(sqlite3* h);
    ~ReadOfFile();
    ReadOfFile(const ReadOfFile&) = delete;
    ReadOfFile& operator=(const ReadOfFile&) = delete;
    bool open() const { return open_; }

private:
    sqlite3* h_;
    bool open_ = false;
};
// The file's row-id generation, read in the read that is open (false when it cannot be).
bool readGeneration(sqlite3* h, qint64& generation);
// The refusal of rows read over several reads when a compaction moved their rowids between two.
QString compactedWhileRead();
// Why a read or a write of the file gave up: another workstation held it all the while the
// system waits for a file ("another workstation was using …").
QString heldElsewhere(const QString& path);
// Whether what failed on h waited for another workstation's lock (and gave up, or was stopped).
bool heldWhenFailed(sqlite3* h);
// Why a read of the file on h failed: heldElsewhere when it waited for the file all the while
// (not when *stop ended the wait), else SQLite's reason.
QString whyNotRead(sqlite3* h, const QString& path, const std::atomic<bool>* stop);

// Why the browser refuses the file (the system database, the log book); empty otherwise. Each
// read ended when *stop is set (the opening of a file the user may leave).
QString refusalOf(const QString& path, const std::atomic<bool>* stop);
bool isSystemDatabase(const QString& path, const std::atomic<bool>* stop);
bool isLogBook(const QString& path, const std::atomic<bool>* stop);
// The file's refusal, and that of a table the system keeps for itself.
Result<void> refuseGuarded(const QString& path, const QString& table = {}, const std::atomic<bool>* stop = nullptr);
// The tables the browser lists.
Result<BrowserTables> tableNames(const QString& path, const std::atomic<bool>* stop);

}  // namespace tarn::central::browsing
