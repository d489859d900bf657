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

std::atomic<qint64> roomForTests{-1};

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
        return set;
    return QStorageInfo(QFileInfo(path()).absolutePath()).bytesAvailable();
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
    if (sqlite3_open_v2(name.constData(), &copy_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return Fail(QStringLiteral("The rows could not be kept for the grid: %1").arg(copy_ ? lastError(copy_) : QString()));
    // A copy needs no journal (one that fails is dropped whole); set before the connection is
    // hardened, which would keep it.
    for (const char* pragma : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF", "PRAGMA temp_store = FILE",
                               "PRAGMA cache_size = -8192"})
        execOwn(copy_, QString::fromLatin1(pragma));
    harden(copy_);
    if (Result<void> made = makeTables(stop); !made)
        return Fail(made.error());
    statement_ = prepareReading(copy_, sql);
    if (!statement_)
        return false;
    return readsOnlyTables();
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
                    sayNoRoom();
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
        if (!roomFor(done, before))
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
    const StopWatch watch(copy_, stop);
    OwnStatement fill(copy_, QStringLiteral("INSERT INTO tarn_kept SELECT * FROM (\n%1\n)").arg(inner));
    if (!fill.st || sqlite3_step(fill.st) != SQLITE_DONE) {
        if (sqlite3_errcode(copy_) == SQLITE_FULL)
            sayNoRoom();
        return Fail(lastError(copy_));
    }
    return qint64(sqlite3_changes64(copy_));
}

bool StatementCopy::roomFor(double done, qint64 before)
{
    // The copy when whole, by what its rows so far take; and as much again for its rows in the
    // statement's order (and the sort's runs), with room to spare beside it for the disk's other
    // writers.
    constexpr qint64 kSpare = qint64(16) << 20;
    const qint64 size = taken();
    // A table's rowids far apart (a row given a rowid far beyond the others) make the part read
    // seem small: the copy holds no more than what it reads of the file.
    const qint64 whole = std::min(before + qint64(double(size - before) / done), std::max(size, QFileInfo(path_).size()));
    needed_ = std::max(needed_, 2 * whole + kSpare);
    const qint64 room = scratch_.room();
    if (room < 0 || room + size >= needed_)
        return true;
    sayNoRoom();
    return false;
}

qint64 StatementCopy::taken() const
{
    // The copy's pages, those its cache holds not yet written included.
    OwnStatement pages(copy_, QStringLiteral("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()"));
    return pages.st && sqlite3_step(pages.st) == SQLITE_ROW ? sqlite3_column_int64(pages.st, 0) : QFileInfo(scratch_.path()).size();
}

void StatementCopy::sayNoRoom()
{
    const qint64 size = taken();
    const qint64 room = std::max<qint64>(0, scratch_.room());
    // What it takes now and a slice more, at least.
    needed_ = std::max(needed_, size + room + (qint64(1) << 20));
    const QLocale english(QLocale::English);
    noRoom_ = QStringLiteral("The statement could not be run: the workstation's disk has no room for its copy: it needs %1 MB "
                             "free, and has %2 MB.")
                  .arg(english.toString((needed_ + (1 << 20) - 1) >> 20), english.toString((room + size) >> 20));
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
