#include "central/core/browserauth.h"
#include "central/core/browsercopy.h"
#include "central/core/sqlfile.h"
#include "platform/log.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarn::central {

using namespace browsing;

namespace {

// The first fault SQLite's integrity check gives, without the heading that names the schema
// ("*** in database main ***"); empty when it finds none.
QString firstFault(sqlite3* h, const QByteArray& pragma)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, pragma.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(h));
    QString problem;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (first != QLatin1String("ok"))
            for (const QString& line : first.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (problem.isEmpty() && !line.startsWith(QLatin1String("***")))
                    problem = line.trimmed();
        if (first != QLatin1String("ok") && problem.isEmpty())
            problem = first;
    } else {
        problem = QString::fromUtf8(sqlite3_errmsg(h));
    }
    sqlite3_finalize(st);
    return problem;
}

QString damaged(const QString& path, const QString& problem)
{
    return QStringLiteral("%1 could not be read: the file is damaged (%2).").arg(QDir::toNativeSeparators(path), problem);
}

// The tables of the file the check goes through, with their indexes.
Result<QStringList> checkedTables(sqlite3* h, const QString& path)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0 ORDER BY rowid", -1, &st,
                           nullptr) != SQLITE_OK)
        return Fail(damaged(path, QString::fromUtf8(sqlite3_errmsg(h))));
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// A fault the check found: the table (its place among those checked) and the first fault.
struct Fault {
    int table = -1;  // none found
    QString text;
};

// Checks the tables of the file h reads, a table at a time from the from'th on; the first fault
// found (none when stopped).
Result<Fault> checkTables(sqlite3* h, const QString& path, const std::atomic<bool>* stop,
                          const std::function<void(int, int)>& progress, int from = 0)
{
    const Result<QStringList> tables = checkedTables(h, path);
    if (!tables)
        return Fail(tables.error());
    const QStringList& checked = tables.value();
    for (int i = from; i < int(checked.size()); ++i) {
        if (progress)
            progress(i, int(checked.size()));
        // The table's name as an SQL text (quotes doubled): a pragma takes no bound value.
        QString literal = checked[i];
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        const QString problem = firstFault(h, QStringLiteral("PRAGMA integrity_check('%1')").arg(literal).toUtf8());
        if (stop && stop->load())
            return Fault{};
        if (!problem.isEmpty())
            return Fault{i, problem};
    }
    return Fault{};
}

}  // namespace

// The file as it is at one moment, copied into out a slice at a time. Each slice is a read of
// its own (no other process commits into the file meanwhile) that ends before its next read
// could hold the file past sliceMs, so that a save waits one slice at most (and a read, which
// waits behind that save, no longer than its own wait). A commit between two slices shows in the
// header's change counter (or the size): the pass that saw one is followed by another that
// writes only what differs, until a pass sees the file unchanged from its first slice to its
// last; the copy is then the file as it was throughout that pass (true). A file written to all
// the time never gives such a pass: after its passes (or its time) the copy is left as the last
// pass made it, each slice of its own moment (false). The file is read through the handle of
// the connection that holds its lock (no second descriptor of ours is closed on it). Stopped: a
// refusal without a text.
Result<bool> browsing::CopyAsOfOneMoment(sqlite3* h, QFile& out, const MomentCopy& how)
{
    sqlite3_file* const f = sqlfile::FileOf(h);
    if (!f)
        return Fail(QStringLiteral("the file handle of %1 cannot be reached")
                        .arg(QString::fromUtf8(sqlite3_db_filename(h, "main"))));
    constexpr qint64 kChunk = 1 << 20;
    // A slice reads the file and compares it with the copy, and keeps at most this much of what
    // differs in memory: the copy is written once the file's lock is let go, so that a disk slow
    // to take the copy's writes (or to make room for them) never lengthens a slice.
    constexpr qint64 kSliceBytes = qint64(16) << 20;
    // What is written of the copy is sent on to the disk every few megabytes (the file's lock let
    // go meanwhile), without waiting for it.
    const qint64 kFlushed = how.sendEvery;
    std::vector<char> theirs(kSliceBytes), mine(kChunk);
    const QString path = QString::fromUtf8(sqlite3_db_filename(h, "main"));
    QElapsedTimer since;
    since.start();
    QByteArray passHeader;
    qint64 passSize = -1, at = 0, unflushed = 0;
    // A slice reads no further once its next read could take it past sliceMs: a read may take as
    // long as the longest of the slice before. Reads begin short (a slow disk's first one then
    // holds no save for long) and grow while they are quick.
    qint64 chunk = kChunk / 4, readMs = 0;
    bool changed = false;
    const int first = how.again ? 1 : 0;
    int pass = first, said = -1;
    for (;;) {
        if (how.stop && how.stop->load())
            return Fail(QString());
        if (sqlite3_exec(h, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            return Fail(why);
        }
        QElapsedTimer held;
        held.start();
        QString e;
        sqlite3_int64 size = 0;
        QByteArray header(100, '\0');
        if (const int rc = f->pMethods->xFileSize(f, &size); rc != SQLITE_OK)
            e = QString::fromUtf8(sqlite3_errstr(rc));
        if (e.isEmpty())
            e = sqlfile::ReadAt(f, header.data(), int(header.size()), 0);
        bool givenUp = false;
        if (e.isEmpty() && at == 0) {
            passHeader = header;
            passSize = size;
            changed = false;
        } else if (e.isEmpty() && (header != passHeader || size != passSize)) {
            changed = true;
            // A pass that only compares can no longer be of one moment: the next one may begin at
            // once, just after the commit that changed the file, when the file is least likely
            // to change again before it ends.
            if (pass > 0 && how.restartOnChange) {
                givenUp = pass + 1 == first + how.passes || (how.withinMs > 0 && since.elapsed() >= how.withinMs);
                ++pass;
                at = 0;
                passHeader = header;
                passSize = size;
                changed = false;
                said = -1;
            }
        }
        if (givenUp) {
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlfile::TellHold(path, sqlfile::Hold::Slice, held.elapsed());
            return false;
        }
        // What differs from the copy (all of it on the first pass), kept to be written after the
        // slice: where in the file, how much.
        std::vector<std::pair<qint64, qint64>> differs;
        qint64 kept = 0, longest = 0;
        for (bool first = true; e.isEmpty() && at < size && kept < kSliceBytes; first = false) {
            if (!first && held.elapsed() + std::max(readMs, longest) >= how.sliceMs)
                break;
            const qint64 n = std::min({chunk, size - at, kSliceBytes - kept});
            char* const got = theirs.data() + kept;
            QElapsedTimer reading;
            reading.start();
            e = sqlfile::ReadAt(f, got, int(n), at);
            // The first pass writes everything; a later one only what changed.
            const bool same = e.isEmpty() && pass > 0 && ::pread(out.handle(), mine.data(), size_t(n), at) == n &&
                              std::memcmp(got, mine.data(), size_t(n)) == 0;
            longest = std::max(longest, reading.elapsed());
            if (!same) {
                if (!differs.empty() && differs.back().first + differs.back().second == at)
                    differs.back().second += n;
                else
                    differs.emplace_back(at, n);
                kept += n;
            }
            at += n;
            if (how.stop && how.stop->load())
                break;
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        sqlfile::TellHold(path, sqlfile::Hold::Slice, held.elapsed());
        readMs = longest;
        // A disk that takes a slice's time over one read gets smaller ones.
        chunk = longest * 4 > how.sliceMs ? std::max<qint64>(chunk / 2, 64 << 10) : std::min(chunk * 2, kChunk);
        const auto noRoom = [&] {
            e = QStringLiteral("no room for the copy %1").arg(out.fileName());
            if (how.noRoom)
                *how.noRoom = true;
        };
        if (e.isEmpty() && out.size() != size) {
            if (!out.resize(size))
                e = out.errorString();
            else if (const int rc = ::posix_fallocate(out.handle(), 0, size); rc == ENOSPC)
                noRoom();
            else if (rc != 0)
                e = QStringLiteral("cannot make the copy %1: %2").arg(out.fileName(), QString::fromLocal8Bit(::strerror(rc)));
        }
        const char* from = theirs.data();
        for (const auto& [where, n] : differs) {
            if (!e.isEmpty())
                break;
            if (const ssize_t w = ::pwrite(out.handle(), from, size_t(n), where); w != n) {
                // A write cut short is one the disk had no room for the rest of.
                if (w >= 0 || errno == ENOSPC)
                    noRoom();
                else
                    e = QStringLiteral("cannot write the copy %1").arg(out.fileName());
            }
            from += n;
            unflushed += n;
        }
        if (!e.isEmpty())
            return Fail(e);
        if (unflushed >= kFlushed && !(how.stop && how.stop->load())) {
            if (how.written)
                how.written(at);
            unflushed = 0;
        }
        if (const int percent = size > 0 ? int(std::min<qint64>(at, size) * 100 / size) : 100; how.copying && percent != said) {
            how.copying(percent, pass);
            said = percent;
        }
        if (at < size)
            continue;
        if (!changed)
            return true;
        if (pass == first)
            since.restart();
        if (pass + 1 == first + how.passes || (how.withinMs > 0 && since.elapsed() >= how.withinMs))
            return false;
        ++pass;
        at = 0;
        said = -1;
    }
}

namespace {

// The browser's copy of the file into its scratch file, as of one moment (CopyAsOfOneMoment,
// above), in kCopyPasses passes at most. Again: the copy holds what an earlier call made.
constexpr int kCopyPasses = 4;

Result<bool> copyAsOfOneMoment(const QString& path, ScratchFile& copy, int sliceMs, const std::atomic<bool>* stop,
                               const std::function<void(int, int)>& copying, bool again, bool& noRoom)
{
    ReadOnlyDb file(path, stop);
    if (!file.ok())
        return Fail(file.error());
    MomentCopy how;
    how.sliceMs = sliceMs;
    how.passes = kCopyPasses;
    how.stop = stop;
    how.copying = copying;
    how.written = [&copy](qint64 to) { SendGently([&] { copy.flush(to); }); };
    how.sendEvery = kSentBytes;
    how.again = again;
    how.noRoom = &noRoom;
    return CopyAsOfOneMoment(file.h(), copy.file(), how);
}

// Whether the file keeps a write-ahead log (its header's write version 2).
bool keepsWriteAheadLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2;
}

}  // namespace

Result<BrowserTables> OpenBrowserFile(const QString& path, const std::atomic<bool>* stop,
                                      const std::function<void(int, int)>& progress,
                                      const std::function<void(int, int)>& copying)
{
    const QString stopped = QStringLiteral("The check of %1 was stopped.").arg(QDir::toNativeSeparators(path));
    Result<BrowserTables> tables = tableNames(path, stop);
    if (stop && stop->load())
        return Fail(stopped);
    if (!tables)
        return tables;
    // A damaged file can read as if whole (a table whose pages were lost reads empty), and its
    // rows must not be shown or added to as if they were all there.
    const auto outcome = [&](const Result<Fault>& problem) -> Result<BrowserTables> {
        if (stop && stop->load())
            return Fail(stopped);
        if (!problem)
            return Fail(problem.error());
        if (problem->table >= 0)
            return Fail(damaged(path, problem->text));
        return tables;
    };
    // The readers of a file with a write-ahead log never keep its writers waiting: it is checked
    // as it lies.
    if (keepsWriteAheadLog(path)) {
        ReadOnlyDb d(path, stop);
        if (!d.ok())
            return Fail(d.error());
        return outcome(checkTables(d.h(), path, stop, progress));
    }
    ScratchFile copy;
    if (!copy.ok())
        return Fail(QStringLiteral("%1 could not be checked: %2").arg(QDir::toNativeSeparators(path), copy.error()));
    // The copy, and room to spare beside it for the disk's other writers.
    const qint64 needed = QFileInfo(path).size() + (qint64(64) << 20);
    const QString notChecked = QStringLiteral("%1 could not be checked").arg(QDir::toNativeSeparators(path));
    if (const qint64 room = copy.roomWithout(); room >= 0 && room < needed)
        return Fail(NoRoomForCopy(notChecked, needed, room));
    // A copy of no one moment (the file saved into all the time while it was copied) that checks
    // whole shows a file whose pages are sound; a fault in it may be no more than two moments met
    // (a save between two slices). The copy is then brought up to date, which writes only what
    // changed, and checked again from the table that failed on, a few times: a busy front desk
    // leaves a true fault alone, a meeting of moments seldom twice in one place.
    constexpr int kCopies = 4;
    int from = 0;
    for (int copies = 0;; ++copies) {
        bool noRoom = false;
        const Result<bool> settled = copyAsOfOneMoment(path, copy, BrowserReadSliceMs(), stop, copying, copies > 0, noRoom);
        if (!settled && stop && stop->load())
            return Fail(stopped);
        // Another writer took the room the disk had (or the file grew past it) while it was copied:
        // the room told is the disk's as it is once the copy is gone.
        if (!settled && noRoom)
            return Fail(NoRoomForCopy(notChecked, std::max(needed, QFileInfo(path).size() + (qint64(64) << 20)), copy.roomWithout()));
        if (!settled)
            return Fail(QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(path), settled.error()));
        // The copy is the workstation's own: nothing changes it while it is checked.
        sqlite3* h = nullptr;
        const QByteArray uri = QUrl::fromLocalFile(copy.path()).toEncoded() + "?immutable=1";
        if (sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            const QString why = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
            sqlite3_close_v2(h);
            if (!settled.value() && copies + 1 < kCopies)
                continue;
            return Fail(damaged(path, why));
        }
        harden(h);
        Result<Fault> problem = Fault{};
        {
            const StopWatch watch(h, stop);
            problem = checkTables(h, path, stop, progress, from);
        }
        sqlite3_close_v2(h);
        if (settled.value() || !problem || problem->table < 0 || (stop && stop->load()))
            return outcome(problem);
        qCInfo(lcDb) << "browser check: a copy of no one moment found" << problem->text;
        if (copies + 1 == kCopies)
            return Fail(QStringLiteral("%1 could not be checked: another workstation saved into it all the time while it was "
                                       "copied.\nTry again when fewer sales are being posted.")
                            .arg(QDir::toNativeSeparators(path)));
        from = problem->table;
    }
}

}  // namespace tarn::central
