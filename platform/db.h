#pragma once
// Database access in place of the desktop engine's data objects: every database file is a
// SQLite 3 file, opened by path for one operation and closed again. Values always travel as
// bound parameters. Errors are never swallowed here: they surface as DbError and the caller
// decides what the user sees.

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tarn::db {

class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& path = {}, int code = 0);
    QString message;
    QString path;  // the file the error is about (in a write: the one that was locked, read-only…)
    int code = 0;  // SQLite's extended result code, 0 when the error is our own
    bool waited = false;  // a write that gave up waiting for another workstation: message is WaitedText
    // A busy failure: how long the save (or, outside one, the connection) waited for the other
    // workstation in all, in milliseconds; -1 when not known.
    qint64 waitedMs = -1;

    // The classes of failure a screen tells apart.
    bool busy() const;      // another process holds a lock on the file
    bool readOnly() const;  // the file or its folder cannot be written
    bool full() const;      // the disk is full
};

// One result row; column lookup ignores case, as the old engine did.
class Row {
public:
    Row() = default;
    explicit Row(QSqlRecord r) : rec_(std::move(r)) {}
    QVariant operator[](const QString& column) const;
    QVariant at(int index) const { return rec_.value(index); }
    bool has(const QString& column) const { return rec_.indexOf(column) >= 0; }
    QString text(const QString& column) const;
    double real(const QString& column) const;
    qint64 integer(const QString& column) const;
    bool flag(const QString& column) const;
    int count() const { return rec_.count(); }
    QString name(int index) const { return rec_.fieldName(index); }
    const QSqlRecord& record() const { return rec_; }

private:
    QSqlRecord rec_;
};

struct ExecResult {
    int rowsAffected = 0;
    QVariant lastInsertId;
};

// A connection to one file (plus whatever it ATTACHes). Move-only; closed by its destructor.
struct WaitState;

class Connection {
public:
    // Opens an existing file. A missing file is an error: SQLite would silently create an
    // empty one, and every later query would then fail in a confusing way. A journal left by
    // a writer that died mid-write is rolled back here, at once, so the first read already
    // sees the file as it was before that write; when it cannot be rolled back the open
    // fails (it never reads the half-written file). readOnly refuses every change made
    // through the connection; the file itself is still opened for writing, because rolling
    // back a left journal needs it.
    static Connection open(const QString& path, bool readOnly = false);
    // The same with its own wait for another process's lock, the opening read included (a
    // search run while the user types waits briefly and says the server is busy instead).
    static Connection open(const QString& path, bool readOnly, int busyMs);
    // The same for work that its owner may end early: stopWhen(stop) from the opening read on,
    // so that a wait for another process's lock ends with the work.
    static Connection open(const QString& path, bool readOnly, const std::atomic<bool>* stop);
    // The wait of this connection for another process's lock.
    void setBusyTimeout(int ms);
    // Work on this connection stops (its statement fails as interrupted, or as busy while it
    // waits for another process's lock) once *stop is true: for work on a thread of its own
    // that its owner may end early. Its wait for a lock is then the default busy timeout. Null:
    // never.
    void stopWhen(const std::atomic<bool>* stop);
    // Whether a transaction is open (SQLite ends one itself when a write fails in some ways).
    bool inTransaction() const;
    // Opens or creates a file (schema code and set-up only).
    static Connection create(const QString& path);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    ExecResult exec(const QString& sql, const QVariantList& params = {});
    std::vector<Row> rows(const QString& sql, const QVariantList& params = {});
    std::optional<Row> first(const QString& sql, const QVariantList& params = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant value(const QString& sql, const QVariantList& params = {});
    // Streams rows without holding them all; the callback returns false to stop.
    void forEach(const QString& sql, const QVariantList& params, const std::function<bool(const Row&)>& fn);

    void attach(const QString& path, const QString& alias);
    const QString& path() const { return path_; }
    QSqlDatabase handle() const;

private:
    friend struct ConnectionAccess;
    friend class WriteTx;
    Connection();
    void close();
    // A busy failure carries how long it waited.
    DbError waitedFor(DbError e) const;
    QString name_;
    QString path_;
    std::unique_ptr<WaitState> waits_;  // what the busy handler counts and tells; its place never moves
};

// A write that spans one or more files, all or nothing. The files are locked in one fixed
// global order (by absolute path) with BEGIN IMMEDIATE, so two workstations can never wait
// on each other in a cycle, and no number is drawn before every lock is held. SQL names a
// file's tables as {alias}.table; the alias is replaced by the file's schema name. A write that
// gives up waiting for another workstation (busy()) says so in words a screen shows as they
// stand: which file was held, that nothing was stored, to try again; never SQLite's own.
class WriteTx {
public:
    using Files = std::vector<std::pair<QString, QString>>;  // alias, path
    explicit WriteTx(const Files& files);
    WriteTx(const QString& alias, const QString& path) : WriteTx(Files{{alias, path}}) {}
    // The same for a write its owner may end early (Connection::stopWhen): its wait for another
    // process's lock, and what it runs, end once *stop is set (a DbError; nothing is written).
    WriteTx(const Files& files, const std::atomic<bool>* stop);
    WriteTx(const QString& alias, const QString& path, const std::atomic<bool>* stop) : WriteTx(Files{{alias, path}}, stop) {}
    WriteTx(const WriteTx&) = delete;
    WriteTx& operator=(const WriteTx&) = delete;
    ~WriteTx();  // rolls back unless committed

    ExecResult exec(const QString& sql, const QVariantList& params = {});
    std::vector<Row> rows(const QString& sql, const QVariantList& params = {});
    std::optional<Row> first(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});

    void commit();
    void rollback();
    bool has(const QString& alias) const;
    QString schemaOf(const QString& alias) const;
    QString expand(const QString& sql) const;
    Connection& connection() { return *conn_; }

private:
    // The error as it concerns this write: the file it is about and SQLite's own reason; when
    // the write gave up waiting for another workstation, that in the system's words (gaveUp).
    DbError located(const DbError& e) const;
    // A busy failure (its code kept, so that busy() still tells it) saying which file another
    // workstation held, how long the write waited, that nothing was stored and to try again.
    DbError gaveUp(const DbError& e, const QString& file) const;
    void rollbackQuietly();
    std::optional<Connection> conn_;
    std::vector<std::pair<QString, QString>> schemas_;  // alias -> schema name
    std::vector<QString> paths_;                        // in the order of schemas_
    bool open_ = false;
};

// The busy timeout every connection gets: workstations wait for each other instead of failing.
// A write's waits (opening, attaching, taking its locks, its commit) are that long together.
int busyTimeoutMs();
void setBusyTimeoutMs(int ms);

// The waits of one save for other workstations, on the thread that runs it, while this lives:
// its reads and its write wait together at most the lock wait as it was when this began (or
// atMostMs, for a figure a screen shows as it comes back), however many times they wait, and a
// busy failure tells what they waited together. `waiting` hears the file each wait is for as it
// begins, on this thread (from inside SQLite: it must only pass the name on). Scopes nest; the
// innermost counts.
class SaveWaits {
public:
    explicit SaveWaits(std::function<void(const QString& file)> waiting = {}, int atMostMs = -1);
    ~SaveWaits();
    SaveWaits(const SaveWaits&) = delete;
    SaveWaits& operator=(const SaveWaits&) = delete;
    // Waited so far, in milliseconds.
    qint64 waitedMs() const { return waitedUs_ / 1000; }

private:
    friend struct WaitAccess;
    std::function<void(const QString&)> waiting_;
    qint64 budgetUs_;
    qint64 waitedUs_ = 0;
    SaveWaits* outer_;
};

// What a save says when it gave up waiting for another workstation (DbError::busy): that one
// was saving into the file (or, once the save held its locks, reading it), how long this
// waited (waitedMs; -1: the lock wait), that nothing was stored and to try again. A WriteTx's
// busy failures carry it as their message; a save's reads before its write are told in the
// same words.
QString WaitedText(const QString& file, bool readers = false, qint64 waitedMs = -1);
// The name a wait for another workstation gives its file ("book.mdb"; empty: "one of the files"),
// and the time it waited ("0.4 seconds", "15 seconds"; -1: the lock wait).
QString HeldFileName(const QString& file);
QString WaitedSeconds(qint64 waitedMs);
// The reason a save failed, for its screen: one that gave up waiting for another workstation
// (its write, or a read before it) in the words of WaitedText, any other as the error says it.
QString SaveFailureReason(const DbError& e);

// Removes the super-journals left beside mainPath by multi-file writes that failed (a full
// disk) when no journal of any of their files still names them. Runs while holding the write
// lock of mainPath, so no write that could still need one is under way. Returns how many it
// removed. Called by a failed WriteTx; tests and tools may call it.
int RemoveStaleSuperJournals(const QString& mainPath);
// What a killed writer leaves in whole folders: leftjournals.h.

// Escapes % and _ (and the escape itself) so that typed text matches literally in
// "LIKE ? ESCAPE '\'".
QString likeEscape(const QString& text);
// '%' + escaped text + '%': the old engine's like '*text*'.
QString likeContains(const QString& text);
QString likeStartsWith(const QString& text);

}  // namespace tarn::db
