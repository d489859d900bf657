#include "central/core/browsercopy.h"

#include "central/core/sqlfile.h"
#include "framework/searchkey.h"
#include "platform/log.h"
#include "platform/os.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <unistd.h>

namespace tarn::central::browsing {

namespace {

QString lastError(sqlite3* h)
{
    return QString::fromUtf8(sqlite3_errmsg(h));
}

// Makes one table or view of the copy (type "table" or "view"): exactly one CREATE statement of
// that kind, whatever text the file's schema holds (a file made elsewhere could hold more, which
// must not run here).
bool makeOne(sqlite3* h, const QString& type, const QString& sql)
{
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+(?:TEMP\s+|TEMPORARY\s+)?(\w+)\s)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = create.match(sql);
    if (!m.hasMatch() || m.captured(1).compare(type, Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return false;
    }
    static const QRegularExpression onlySemicolons(QStringLiteral("^[;\\s]*$"));
    const bool one = !tail || onlySemicolons.match(QString::fromUtf8(tail)).hasMatch();
    const bool made = one && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return made;
}

// One read of the file by a statement's copy: how many pages it went through (those its
// connection kept from the read before included), and how long it has held the file since its
// lock was taken (lockTaken), told as a slice of a copy (sqlfile::TellHold) when it ends. Made
// before the read begins, it goes after the lock is let go.
class HoldOfFile {
public:
    HoldOfFile(sqlite3* h, const QString& path) : h_(h), path_(path)
    {
        int now = 0, highest = 0;
        sqlite3_db_status(h_, SQLITE_DBSTATUS_CACHE_HIT, &now, &highest, 1);
        sqlite3_db_status(h_, SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 1);
    }
    ~HoldOfFile()
    {
        if (held_.isValid())
            sqlfile::TellHold(path_, sqlfile::Hold::Slice, held_.elapsed());
    }
    HoldOfFile(const HoldOfFile&) = delete;
    HoldOfFile& operator=(const HoldOfFile&) = delete;
    // The read's first page was read: the file is held from now on (a wait for another
    // workstation's save before it is no hold).
    void lockTaken() { held_.start(); }
    qint64 elapsed() const { return held_.isValid() ? held_.elapsed() : 0; }
    qint64 pages() const
    {
        int hits = 0, misses = 0, highest = 0;
        sqlite3_db_status(h_, SQLITE_DBSTATUS_CACHE_HIT, &hits, &highest, 0);
        sqlite3_db_status(h_, SQLITE_DBSTATUS_CACHE_MISS, &misses, &highest, 0);
        return qint64(hits) + misses;
    }

private:
    sqlite3* h_;
    QString path_;
    QElapsedTimer held_;
};

constexpr char kScratchPattern[] = "tarnbrowse-*.tmp";

QString scratchFolder()
{
    const QString dummy = os::DummyDir();
    return QFileInfo(dummy).isDir() ? dummy : QDir::tempPath() + QLatin1Char('/');
}

// The journal SQLite keeps beside a scratch file while it writes it.
QString journalOf(const QString& scratch)
{
    return scratch + QStringLiteral("-journal");
}

std::atomic<qint64> roomForTests{-1}, sortRoomForTests{-1};

// The copy's page cache, which is also as much as a sort of its keeps in memory before it writes
// runs to the sort folder.
constexpr qint64 kCacheKb = 8192;

// Room to spare on a disk beside a copy, for the disk's other writers.
constexpr qint64 kSpare = qint64(16) << 20;

// The free room of the disk a folder lies on (-1 when unknown).
qint64 roomOf(const QString& folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

bool sameDisk(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

// The copy's connection opens its files through a VFS of its own over the system's: each as the
// system's, and a write a disk refused for want of room told with whose file it was, the copy's
// own or one of SQLite's temporary files (a sort's runs, a passing table, in the sort folder).
// What the temporary files hold while open is counted, for what a sort had written when its
// disk was full: SQLite closes them before the statement's step returns.
enum class FullFile { None, Copy, Temporary };
thread_local FullFile tFull = FullFile::None;
thread_local qint64 tTemporaryAtFull = 0;
std::atomic<qint64> temporaryBytes{0};

struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;  // the system's, just after this
    bool temporary;
    qint64 end;  // the end written (temporary files)
};

sqlite3_file* realOf(sqlite3_file* f)
{
    return reinterpret_cast<WatchedFile*>(f)->real;
}

int watchedClose(sqlite3_file* f)
{
    WatchedFile* w = reinterpret_cast<WatchedFile*>(f);
    temporaryBytes -= w->end;
    w->end = 0;
    return w->real->pMethods->xClose(w->real);
}

int watchedWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at)
{
    WatchedFile* w = reinterpret_cast<WatchedFile*>(f);
    const int rc = w->real->pMethods->xWrite(w->real, data, n, at);
    if (rc == SQLITE_FULL) {
        tFull = w->temporary ? FullFile::Temporary : FullFile::Copy;
        tTemporaryAtFull = temporaryBytes.load();
    } else if (rc == SQLITE_OK && w->temporary && at + n > w->end) {
        temporaryBytes += at + n - w->end;
        w->end = at + n;
    }
    return rc;
}

int watchedTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    WatchedFile* w = reinterpret_cast<WatchedFile*>(f);
    if (w->temporary && size < w->end) {
        temporaryBytes -= w->end - size;
        w->end = size;
    }
    return w->real->pMethods->xTruncate(w->real, size);
}

const sqlite3_io_methods kWatchedMethods = {
    3,
    watchedClose,
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) { return realOf(f)->pMethods->xRead(realOf(f), b, n, at); },
    watchedWrite,
    watchedTruncate,
    [](sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
    [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xLock(realOf(f), lock); },
    [](sqlite3_file* f, int lock) { return realOf(f)->pMethods->xUnlock(realOf(f), lock); },
    [](sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); },
    [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
    [](sqlite3_file* f, int remove) { return realOf(f)->pMethods->xShmUnmap(realOf(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return realOf(f)->pMethods->xFetch(realOf(f), at, n, out); },
    [](sqlite3_file* f, sqlite3_int64 at, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), at, p); },
};

int watchedOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    WatchedFile* w = reinterpret_cast<WatchedFile*>(file);
    w->real = reinterpret_cast<sqlite3_file*>(w + 1);
    w->real->pMethods = nullptr;
    w->temporary = !(flags & SQLITE_OPEN_MAIN_DB);
    w->end = 0;
    const int rc = real->xOpen(real, name, w->real, flags, outFlags);
    // A file the system's VFS opened (or must close) is closed through this one.
    w->base.pMethods = w->real->pMethods && w->real->pMethods->iVersion >= 3 ? &kWatchedMethods : nullptr;
    if (!w->base.pMethods && w->real->pMethods) {
        w->real->pMethods->xClose(w->real);
        return rc == SQLITE_OK ? SQLITE_CANTOPEN : rc;
    }
    return rc;
}

// The VFS's name, registered once; the system's VFS does the rest of its work (none of which
// reads the VFS it is called through).
const char* watchedVfs()
{
    static const char* const name = [] {
        static sqlite3_vfs watched = *sqlite3_vfs_find(nullptr);
        watched.pAppData = sqlite3_vfs_find(nullptr);
        watched.zName = "tarn-browser-copy";
        watched.szOsFile = int(sizeof(WatchedFile)) + static_cast<sqlite3_vfs*>(watched.pAppData)->szOsFile;
        watched.xOpen = watchedOpen;
        watched.pNext = nullptr;
        sqlite3_vfs_register(&watched, 0);
        return watched.zName;
    }();
    return name;
}

QString megabytes(qint64 bytes, bool up)
{
    return QLocale(QLocale::English).toString((std::max<qint64>(bytes, 0) + (up ? (1 << 20) - 1 : 0)) >> 20);
}

void removeLeftScratch(const QString& folder)
{
    QDirIterator it(folder, {QString::fromLatin1(kScratchPattern)}, QDir::Files);
    while (it.hasNext()) {
        const QString name = it.next();
        QFile f(name);
        if (f.open(QIODevice::ReadWrite) && ::flock(f.handle(), LOCK_EX | LOCK_NB) == 0) {
            QFile::remove(journalOf(name));
            EmptyGently(f);
            QFile::remove(name);
            qCInfo(lcDb) << "browser: a scratch file no browser holds removed:" << name;
        }
    }
    // A journal whose scratch file went (a program killed as the file was removed): nothing
    // holds it.
    QDirIterator journals(folder, {journalOf(QString::fromLatin1(kScratchPattern))}, QDir::Files);
    while (journals.hasNext()) {
        const QString name = journals.next();
        if (!QFileInfo::exists(name.chopped(int(qstrlen("-journal")))) && QFile::remove(name))
            qCInfo(lcDb) << "browser: a journal of a scratch file no browser holds removed:" << name;
    }
}

}  // namespace

void RemoveLeftScratch()
{
    removeLeftScratch(scratchFolder());
}

void SetScratchRoom(qint64 bytes)
{
    roomForTests = bytes;
}

QString SortFolder()
{
    // SQLite's own order: the first that is a folder it may write in.
    QList<QByteArray> folders;
    if (sqlite3_temp_directory)
        folders << QByteArray(sqlite3_temp_directory);
    for (const char* name : {"SQLITE_TMPDIR", "TMPDIR"})
        if (const char* set = ::getenv(name))
            folders << QByteArray(set);
    folders << "/var/tmp" << "/usr/tmp" << "/tmp" << ".";
    for (const QByteArray& folder : folders) {
        struct stat st {};
        if (::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.constData(), W_OK | X_OK) == 0)
            return QDir(QFile::decodeName(folder)).absolutePath();
    }
    return QString();
}

qint64 SortRoom()
{
    if (const qint64 set = sortRoomForTests.load(); set >= 0)
        return set;
    const QString folder = SortFolder();
    return folder.isEmpty() ? -1 : roomOf(folder);
}

void SetSortRoom(qint64 bytes)
{
    sortRoomForTests = bytes;
}

QString NoRoomForCopy(const QString& refused, qint64 needed, qint64 room)
{
    return QStringLiteral("%1: the workstation's disk has no room for its copy: it needs %2 MB free, and has %3 MB.")
        .arg(refused, megabytes(needed, true), megabytes(room, false));
}

void SendGently(const std::function<void()>& send)
{
    QElapsedTimer t;
    t.start();
    send();
    if (const qint64 took = t.elapsed(); took > 0)
        QThread::msleep(quint64(std::min<qint64>(took, 1000)));
}

void EmptyGently(QFile& copy)
{
    for (qint64 size = copy.size(); size > 0;) {
        size = std::max<qint64>(0, size - (qint64(32) << 20));
        if (::ftruncate(copy.handle(), size) != 0) {
            qCWarning(lcDb) << "a copy not emptied before its removal:" << copy.fileName() << ::strerror(errno);
            return;
        }
        QThread::msleep(5);
    }
}

ScratchFile::ScratchFile()
{
    const QString folder = scratchFolder();
    removeLeftScratch(folder);
    file_ = std::make_unique<QTemporaryFile>(folder + QString::fromLatin1(kScratchPattern).replace(QLatin1Char('*'), QStringLiteral("XXXXXX")));
    if (!file_->open() || ::flock(file_->handle(), LOCK_EX | LOCK_NB) != 0)
        error_ = file_->errorString().isEmpty() ? QStringLiteral("no scratch file in %1").arg(folder) : file_->errorString();
}

ScratchFile::~ScratchFile()
{
    // A write of the copy that failed (a full disk) may leave its journal.
    std::thread([file = file_.release()] {
        QFile::remove(journalOf(file->fileName()));
        if (file->isOpen())
            EmptyGently(*file);
        delete file;
    }).detach();
}

QString ScratchFile::path() const
{
    return file_->fileName();
}

qint64 ScratchFile::room() const
{
    if (const qint64 set = roomForTests.load(); set >= 0)
        return std::max<qint64>(0, set - taken());
    return roomOf(QFileInfo(path()).absolutePath());
}

qint64 ScratchFile::taken() const
{
    struct stat st {};
    return file_->isOpen() && ::fstat(file_->handle(), &st) == 0 ? qint64(st.st_blocks) * 512 : 0;
}

qint64 ScratchFile::roomWithout() const
{
    if (const qint64 set = roomForTests.load(); set >= 0)
        return set;
    const qint64 room = this->room();
    return room < 0 ? room : room + taken();
}

void ScratchFile::flush(qint64 to)
{
    SendOnToDisk(file_->handle(), waited_, sent_, to);
}

void SendOnToDisk(int fd, qint64& waited, qint64& sent, qint64 to)
{
    if (to < sent)
        waited = sent = 0;  // written from the start again
    if (sent > waited)
        ::sync_file_range(fd, waited, sent - waited, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    waited = sent;
    if (to > sent)
        ::sync_file_range(fd, sent, to - sent, SYNC_FILE_RANGE_WRITE);
    sent = to;
}

StatementCopy::StatementCopy(const QString& path, int sliceMs) : path_(path), sliceMs_(sliceMs) {}

StatementCopy::~StatementCopy()
{
    sqlite3_finalize(statement_);
    if (copy_)
        sqlite3_close_v2(copy_);
}

Result<bool> StatementCopy::prepare(const QString& sql, const std::atomic<bool>* stop)
{
    if (!scratch_.ok())
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(scratch_.error()));
    const QByteArray name = QFile::encodeName(scratch_.path());
    if (sqlite3_open_v2(name.constData(), &copy_, SQLITE_OPEN_READWRITE, watchedVfs()) != SQLITE_OK)
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(copy_ ? lastError(copy_) : QString()));
    // A copy needs no journal (one that fails is dropped whole); set before the connection is
    // hardened, which would keep it.
    for (const QString& pragma : {QStringLiteral("PRAGMA journal_mode = OFF"), QStringLiteral("PRAGMA synchronous = OFF"),
                                  QStringLiteral("PRAGMA temp_store = FILE"), QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKb)})
        execOwn(copy_, pragma);
    harden(copy_);
    if (Result<void> made = makeTables(stop); !made)
        return Fail(made.error());
    statement_ = prepareReading(copy_, sql);
    if (!statement_)
        return false;
    if (!readsOnlyTables())
        return false;
    if (sorts_) {
        sortFolder_ = SortFolder();
        sortOwnDisk_ = sortRoomForTests.load() >= 0 ||
                       (!sortFolder_.isEmpty() && !sameDisk(sortFolder_, QFileInfo(scratch_.path()).absolutePath()));
    }
    return true;
}

Result<void> StatementCopy::makeTables(const std::atomic<bool>* stop)
{
    ReadOnlyDb file(path_, stop);
    if (!file.ok())
        return Fail(file.error());
    struct Made {
        QString type, name, sql;
    };
    std::vector<Made> schema;
    {
        // One short read: the tables' fields as they are declared, with their collations (an
        // order by a text field of the clinic's files ignores case), and the views.
        const ReadOfFile read(file.h());
        OwnStatement list(file.h(), QStringLiteral("SELECT type, name, sql FROM main.sqlite_master WHERE type IN ('table', 'view') "
                                                "AND sql IS NOT NULL ORDER BY rowid"));
        if (!read.open() || !list.st)
            return Fail(lastError(file.h()));
        int rc;
        while ((rc = sqlite3_step(list.st)) == SQLITE_ROW)
            schema.push_back({list.text(0), list.text(1), list.text(2)});
        if (rc != SQLITE_DONE)
            return Fail(lastError(file.h()));
        static const QRegularExpression notCopied(QStringLiteral(R"(^\s*CREATE\s+VIRTUAL\s|\bWITHOUT\s+ROWID\s*$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        for (Made& m : schema) {
            if (m.type != QLatin1String("table"))
                continue;
            // A table a copy does not hold: a statement that reads it runs on the file.
            if (!isUserTable(m.name) || search::IsKeptBySchema(m.name) || notCopied.match(m.sql).hasMatch()) {
                m.sql.clear();
                continue;
            }
            Table t;
            t.name = m.name;
            QStringList fields;
            int keys = 0, integerKey = -1;
            OwnStatement info(file.h(), QStringLiteral("SELECT name, type, pk FROM pragma_table_xinfo(?1, 'main') ORDER BY cid"));
            const QByteArray name = m.name.toUtf8();
            sqlite3_bind_text(info.st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            while (info.st && sqlite3_step(info.st) == SQLITE_ROW) {
                const QString field = info.text(0), type = info.text(1);
                const char* collation = nullptr;
                sqlite3_table_column_metadata(file.h(), "main", name.constData(), field.toUtf8().constData(), nullptr,
                                              &collation, nullptr, nullptr, nullptr);
                if (sqlite3_column_int(info.st, 2) > 0) {
                    ++keys;
                    if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                        integerKey = int(t.columns.size());
                }
                QString declared = quoted(field);
                if (!type.isEmpty())
                    declared += QLatin1Char(' ') + type;
                if (collation && sqlite3_stricmp(collation, "BINARY") != 0)
                    declared += QStringLiteral(" COLLATE ") + quoted(QString::fromUtf8(collation));
                fields << declared;
                t.columns << field;
            }
            if (keys == 1 && integerKey >= 0) {
                t.rowidColumn = integerKey;
                fields[integerKey] += QStringLiteral(" PRIMARY KEY");
            }
            m.sql = QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(m.name), fields.join(QStringLiteral(", ")));
            tables_[m.name] = t;
        }
    }
    // A view is made as the file declares it; one that cannot be made leaves its statements to
    // run on the file.
    for (const Made& m : schema)
        if (!m.sql.isEmpty() && !makeOne(copy_, m.type, m.sql)) {
            qCInfo(lcDb) << "browser copy: not made:" << m.name << lastError(copy_);
            tables_.erase(m.name);
        }
    return Ok();
}

bool StatementCopy::readsOnlyTables()
{
    // The tables by their root pages in the copy.
    std::map<int, QString> roots;
    {
        OwnStatement list(copy_, QStringLiteral("SELECT rootpage, name FROM sqlite_master WHERE type = 'table'"));
        while (list.st && sqlite3_step(list.st) == SQLITE_ROW)
            roots[sqlite3_column_int(list.st, 0)] = list.text(1);
    }
    // What the statement's program reads: each cursor opened on a table, and the fields read
    // through it. Anything but the copy's tables (the schema, a virtual table, a pragma) is
    // not in the copy.
    OwnStatement program(copy_, QStringLiteral("EXPLAIN ") + QString::fromUtf8(sqlite3_sql(statement_)));
    if (!program.st)
        return false;
    std::map<int, QString> cursors;
    while (sqlite3_step(program.st) == SQLITE_ROW) {
        const QString op = program.text(1);
        const int p1 = sqlite3_column_int(program.st, 2), p2 = sqlite3_column_int(program.st, 3),
                  p3 = sqlite3_column_int(program.st, 4);
        if (op == QLatin1String("VOpen") || op == QLatin1String("VFilter"))
            return false;
        // A sort, or a table of SQLite's own while the statement runs: its temporary files.
        if (op == QLatin1String("SorterOpen") || op == QLatin1String("OpenEphemeral") || op == QLatin1String("OpenAutoindex"))
            sorts_ = true;
        if (op == QLatin1String("OpenRead") || op == QLatin1String("ReopenIdx")) {
            const auto table = roots.find(p2);
            if (p3 != 0 || p2 == 1 || table == roots.end())
                return false;
            cursors[p1] = table->second;
            read_[table->second];
        } else if (op == QLatin1String("OpenDup")) {
            if (const auto of = cursors.find(p2); of != cursors.end())
                cursors[p1] = of->second;
        } else if (op == QLatin1String("Column")) {
            if (const auto of = cursors.find(p1); of != cursors.end())
                read_[of->second].insert(p2);
        } else if (op == QLatin1String("RowData") || op == QLatin1String("RowCell")) {
            if (const auto of = cursors.find(p1); of != cursors.end())
                for (int i = 0; i < int(tables_[of->second].columns.size()); ++i)
                    read_[of->second].insert(i);
        }
    }
    for (const auto& [name, fields] : read_)
        if (!tables_.count(name))
            return false;
    return true;
}

Result<qint64> StatementCopy::copy(const std::atomic<bool>* stop, const std::function<void(qint64)>& progress)
{
    std::optional<qint64> generation;
    if (!execOwn(copy_, QStringLiteral("BEGIN")))
        return Fail(lastError(copy_));
    for (const auto& [name, fields] : read_)
        if (Result<void> r = copyTable(tables_.at(name), fields, stop, progress, generation); !r) {
            execOwn(copy_, QStringLiteral("ROLLBACK"));
            return Fail(r.error());
        }
    if (!execOwn(copy_, QStringLiteral("COMMIT")))
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(lastError(copy_)));
    if (!generation) {
        // A statement of no table (or of tables it reads no row of): the generation as it is.
        ReadOnlyDb file(path_, stop);
        if (!file.ok())
            return Fail(file.error());
        qint64 now = 0;
        if (!readGeneration(file.h(), now))
            return Fail(lastError(file.h()));
        generation = now;
    }
    return *generation;
}

Result<void> StatementCopy::copyTable(const Table& table, const std::set<int>& fields, const std::atomic<bool>* stop,
                                      const std::function<void(qint64)>& progress, std::optional<qint64>& generation)
{
    QStringList names, marks{QStringLiteral("?")};
    for (const int i : fields)
        if (i != table.rowidColumn && i < int(table.columns.size())) {
            names << quoted(table.columns[i]);
            marks << QStringLiteral("?");
        }
    const QString list = names.isEmpty() ? QString() : QStringLiteral(", ") + names.join(QStringLiteral(", "));
    OwnStatement insert(copy_, QStringLiteral("INSERT INTO main.%1 (rowid%2) VALUES (%3)")
                                .arg(quoted(table.name), list, marks.join(QStringLiteral(", "))));
    if (!insert.st)
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(lastError(copy_)));
    // Opened with the stop flag: a wait for another workstation's lock ends with it too.
    ReadOnlyDb file(path_, stop);
    if (!file.ok())
        return Fail(file.error());
    const QString slice = QStringLiteral("SELECT rowid%1 FROM main.%2 WHERE rowid > ?1 ORDER BY rowid").arg(list, quoted(table.name));
    qint64 after = std::numeric_limits<qint64>::min();
    // The table's first and last rowid, read with its first slice: how much of it is copied.
    std::optional<std::pair<qint64, qint64>> span;
    const qint64 before = taken();
    for (bool more = true; more;) {
        if (stop && stop->load())
            return Fail(QStringLiteral("stopped"));
        {
            HoldOfFile hold(file.h(), path_);
            const ReadOfFile held(file.h());
            qint64 seen = 0;
            if (!held.open() || !readGeneration(file.h(), seen))
                return Fail(lastError(file.h()));
            hold.lockTaken();
            // The rowids copied name the rows they named in the first read.
            if (!generation)
                generation = seen;
            else if (*generation != seen)
                return Fail(compactedWhileRead());
            if (!span) {
                // Each end on its own, a few pages each: min and max in one statement would read
                // every row of the table while the file is held.
                OwnStatement ends(file.h(), QStringLiteral("SELECT (SELECT min(rowid) FROM main.%1), (SELECT max(rowid) FROM main.%1)")
                                                .arg(quoted(table.name)));
                if (!ends.st || sqlite3_step(ends.st) != SQLITE_ROW)
                    return Fail(lastError(file.h()));
                span.emplace(sqlite3_column_int64(ends.st, 0), sqlite3_column_int64(ends.st, 1));
            }
            OwnStatement rows(file.h(), slice);
            if (!rows.st)
                return Fail(lastError(file.h()));
            sqlite3_bind_int64(rows.st, 1, after);
            int rc = SQLITE_DONE;
            qint64 read = 0;
            while ((rc = sqlite3_step(rows.st)) == SQLITE_ROW) {
                after = sqlite3_column_int64(rows.st, 0);
                for (int i = 0; i < int(marks.size()); ++i)
                    sqlite3_bind_value(insert.st, i + 1, sqlite3_column_value(rows.st, i));
                const bool written = sqlite3_step(insert.st) == SQLITE_DONE;
                sqlite3_reset(insert.st);
                if (!written && sqlite3_errcode(copy_) == SQLITE_FULL) {
                    // The copy's own writes: its disk is full.
                    if (span)
                        need(wholeBy(std::clamp(double(after - span->first + 1) / double(std::max<qint64>(1, span->second - span->first + 1)),
                                                1e-6, 1.0),
                                     before));
                    sayFull(Full::Scratch, scratch_.taken());
                    return Fail(noRoom_);
                }
                if (!written)
                    return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(lastError(copy_)));
                // The read ends once it has held the file a slice (checked now and then: a
                // clock costs more than a row).
                if (++read % 256 == 0 && hold.elapsed() >= sliceMs_)
                    break;
            }
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                return Fail(lastError(file.h()));
            more = rc == SQLITE_ROW;
            copied_ += read;
            mostPages_ = std::max(mostPages_, hold.pages());
        }
        // The file's lock let go, what the copy wrote goes to the disk a little at a time (rows
        // copied in rowid order fill it from its end on).
        for (qint64 size = scratch_.file().size(); size - flushed_ >= kSentBytes && !(stop && stop->load());) {
            flushed_ += kSentBytes;
            SendGently([&] { scratch_.flush(flushed_); });
        }
        const double done = !more || span->second <= span->first
                                ? 1.0
                                : std::clamp(double(after - span->first + 1) / double(span->second - span->first + 1), 1e-6, 1.0);
        need(wholeBy(done, before));
        if (!roomFor())
            return Fail(noRoom_);
        if (progress)
            progress(copied_);
    }
    return Ok();
}

Result<qint64> StatementCopy::keep(int kept, const std::atomic<bool>* stop)
{
    QStringList columns;
    for (int i = 0; i < kept; ++i)
        columns << QStringLiteral("c%1").arg(i);
    const QString sql = QString::fromUtf8(sqlite3_sql(statement_));
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    if (!execOwn(copy_, QStringLiteral("CREATE TABLE tarn_kept (%1)").arg(columns.join(QStringLiteral(", ")))))
        return Fail(lastError(copy_));
    // The statement's rows in its order, the kept table's rowid their place: one statement of
    // the copy's own, ended within moments when asked.
    static const QRegularExpression lastSemicolons(QStringLiteral("[;\\s]*$"));
    QString inner = sql;
    inner.remove(lastSemicolons);
    // The copy is whole: what its rows in order and the sort need is known as well as it can be.
    need(taken());
    if (!roomFor())
        return Fail(noRoom_);
    const StopWatch watch(copy_, stop);
    tFull = FullFile::None;
    tTemporaryAtFull = 0;
    {
        OwnStatement fill(copy_, QStringLiteral("INSERT INTO tarn_kept SELECT * FROM (\n%1\n)").arg(inner));
        if (fill.st && sqlite3_step(fill.st) == SQLITE_DONE)
            return qint64(sqlite3_changes64(copy_));
        if (sqlite3_errcode(copy_) != SQLITE_FULL)
            return Fail(lastError(copy_));
    }
    // The file the disk refused: the copy's, or a temporary file of the sort's, whose disk is
    // the scratch file's or one of its own. What it needs is at least what the copy and the sort
    // had written into that disk when it was full.
    if (tFull == FullFile::Temporary && sortOwnDisk_)
        sayFull(Full::Sort, tTemporaryAtFull);
    else
        sayFull(Full::Scratch, scratch_.taken() + (sortOwnDisk_ ? 0 : tTemporaryAtFull));
    return Fail(noRoom_);
}

qint64 StatementCopy::wholeBy(double done, qint64 before) const
{
    const qint64 size = taken();
    // A table's rowids far apart (a row given a rowid far beyond the others) make the part read
    // seem small: the copy holds no more than what it reads of the file.
    return std::min(before + qint64(double(size - before) / done), std::max(size, QFileInfo(path_).size()));
}

void StatementCopy::need(qint64 whole)
{
    // The copy, and as much again for its rows in the statement's order, with room to spare
    // beside it for the disk's other writers. A sort (or a table of SQLite's own) larger than
    // the copy's cache writes about as much again into the sort folder, which has a spare of its
    // own when it is on another disk.
    const qint64 sort = sorts_ && whole > kCacheKb * 1024 ? whole : 0;
    needed_ = std::max(needed_, 2 * whole + kSpare + (sortOwnDisk_ ? 0 : sort));
    if (sortOwnDisk_ && sort > 0)
        sortNeeded_ = std::max(sortNeeded_, sort + kSpare);
}

bool StatementCopy::roomFor()
{
    if (const qint64 room = scratch_.roomWithout(); room >= 0 && room < needed_) {
        sayNoRoom(Full::Scratch);
        return false;
    }
    if (const qint64 room = sortNeeded_ > 0 ? SortRoom() : -1; room >= 0 && room < sortNeeded_) {
        sayNoRoom(Full::Sort);
        return false;
    }
    return true;
}

void StatementCopy::sayFull(Full full, qint64 wrote)
{
    // A disk that filled although it had the room reckoned (a statement's rows far more than
    // the rows it reads, another writer meanwhile) needs more than what was written into it.
    qint64& needed = full == Full::Sort ? sortNeeded_ : needed_;
    needed = std::max(needed, wrote + kSpare);
    sayNoRoom(full);
}

qint64 StatementCopy::taken() const
{
    // The copy's pages, those its cache holds not yet written included.
    OwnStatement pages(copy_, QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));
    return pages.st && sqlite3_step(pages.st) == SQLITE_ROW ? sqlite3_column_int64(pages.st, 0) : QFileInfo(scratch_.path()).size();
}

void StatementCopy::sayNoRoom(Full disk)
{
    if (disk == Full::Sort)
        noRoom_ = QStringLiteral("The statement could not be run: the temporary folder %1 has no room for its sort: it needs %2 MB "
                                 "free, and has %3 MB.")
                      .arg(QDir::toNativeSeparators(sortFolder_), megabytes(sortNeeded_, true), megabytes(SortRoom(), false));
    else
        noRoom_ = NoRoomForCopy(QStringLiteral("The statement could not be run"), needed_, scratch_.roomWithout());
    qCInfo(lcDb) << "browser copy: no room:" << noRoom_;
}

Result<std::vector<std::vector<QVariant>>> StatementCopy::kept(qint64 first, int count) const
{
    OwnStatement page(copy_, QStringLiteral("SELECT * FROM tarn_kept WHERE rowid > ?1 AND rowid <= ?2 ORDER BY rowid"));
    if (!page.st)
        return Fail(lastError(copy_));
    sqlite3_bind_int64(page.st, 1, first);
    sqlite3_bind_int64(page.st, 2, first + count);
    std::vector<std::vector<QVariant>> out;
    const int n = sqlite3_column_count(page.st);
    int rc;
    while ((rc = sqlite3_step(page.st)) == SQLITE_ROW) {
        std::vector<QVariant> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            row.push_back(columnValue(page.st, i));
        out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return Fail(lastError(copy_));
    return out;
}

Result<void> StatementCopy::renumber(qint64 place, qint64 rowid)
{
    OwnStatement update(copy_, QStringLiteral("UPDATE tarn_kept SET c0 = ?1 WHERE rowid = ?2"));
    if (!update.st)
        return Fail(lastError(copy_));
    sqlite3_bind_int64(update.st, 1, rowid);
    sqlite3_bind_int64(update.st, 2, place + 1);
    if (sqlite3_step(update.st) != SQLITE_DONE)
        return Fail(lastError(copy_));
    return Ok();
}

}  // namespace tarn::central::browsing
