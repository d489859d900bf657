/*
 * Lists the read-only log book for the console and copies it for printing. LogBookListing scans
 * the matching entries once. Under its mutex it keeps only each block's entry-number range and
 * first line number, so a scan on another thread can run while count and line are called. line
 * finds the block that holds a line, reads that block's rows again through the Reader's own
 * connection, and keeps recent blocks in a page cache. LogBookView runs the same listing in one go
 * and ends it with LogBookClosing. CopyLogBookForPrint replaces temp1's log book in one
 * transaction.
 */
#include "central/core/logbook.h"

#include "framework/helpers.h"
#include "framework/namefilter.h"
#include "framework/pagecache.h"
#include "platform/dates.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/readfailure.h"
#include "platform/dbstatement.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>

namespace tarn::central {

std::optional<QDate> ParseCutOffDate(const QString& answer)
{
    // The short form puts the month first. A two-digit year under 30 falls in the 2000s and any
    // other in the 1900s, so 29 gives 2029 and 30 gives 1930. A day the month lacks gives nothing
    // rather than a rolled-over date.
    const QString t = answer.trimmed();
    static const QRegularExpression shortForm(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = shortForm.match(t);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        const QDate d(year, m.captured(1).toInt(), m.captured(2).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (iso.match(t).hasMatch()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

namespace {

QString shownDate(const QString& stored)
{
    // A value that no known format reads is shown as stored rather than dropped.
    const QDateTime at = dates::ParseAnyDateTime(stored);
    if (!at.isValid())
        return stored;
    return dates::ShortDate(at.date()) + QLatin1Char(' ') + dates::Time12(at.time());
}

}  // namespace

namespace {

// Together these bound a block to 256 lines and to an entry range under 4,096, so re-reading one
// block scans a bounded stretch of the log book.
constexpr int kBlockLines = 256;  // lines of a block at most
constexpr qint64 kBlockSpan = 4096;  // entry numbers a block spans, less one, at most
constexpr int kBlocksHeld = 16;  // blocks of lines held by the reader
constexpr qint64 kProgressMs = 100;  // between two progress calls of the scan

// The encoder is shown only in an action listing, where it varies from line to line: "12.
// <encoder>: <action> - <date>", and otherwise "12. <action> - <date>".
QString lineOf(bool byAction, qint64 logid, const QString& dates, const QString& encoder, const QString& action)
{
    QString line = QString::number(logid) + QStringLiteral(". ");
    if (byAction)
        line += encoder + QStringLiteral(": ");
    return line + action + QStringLiteral(" - ") + shownDate(dates);
}

}  // namespace

// Used only by line and readBlock: its connection stays open across block reads, and the cache
// keeps the 16 blocks last read.
struct LogBookListing::Reader {
    std::optional<db::Connection> conn;
    framework::PageCache<QString> blocks{kBlocksHeld};
};

LogBookListing::LogBookListing(const QString& loggerDb, const QDate& cutOff, const QString& answer)
    : path_(loggerDb), cutOff_(dates::Iso(cutOff)), reader_(std::make_unique<Reader>())
{
    const QString cleaned = CleanText(answer);
    byAction_ = cleaned.startsWith(QLatin1Char('*'));
    key_ = byAction_ ? cleaned.mid(1) : cleaned;
    heading_ =
        (byAction_ ? QStringLiteral("kTul> Displaying Logbook with Action ") : QStringLiteral("kTul> Displaying Logbook of ")) +
        key_ + QStringLiteral(" from ") + dates::LongDate(cutOff) + QStringLiteral("...");
}

LogBookListing::~LogBookListing() = default;

QString LogBookListing::sql(const QString& where) const
{
    // The where text goes before the cut-off test so that its placeholders come first. readBlock
    // binds its two entry numbers at 0 and 1 and then the cut-off and key at 2 and 3, while scan
    // binds the cut-off and key at 0 and 1.
    return QStringLiteral("SELECT logid, Dates, encoder, Action FROM logbook WHERE %1Dates >= ? AND %2 ORDER BY logid")
        .arg(where, search::NameFitsSql(byAction_ ? QStringLiteral("Action") : QStringLiteral("encoder"),
                                        byAction_ ? search::Fit::StartsWith : search::Fit::Contains));
}

Result<void> LogBookListing::scan(const std::atomic<bool>* stop, const std::function<void(int)>& progress)
{
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    const auto tell = [&] {
        if (progress)
            progress(count());
        sinceProgress.restart();
    };
    try {
        db::Connection conn = db::Connection::open(path_, true);
        conn.stopWhen(stop);
        search::UseNameRule(conn);
        db::Statement st(conn, sql(QString()));
        st.bind(0, cutOff_).bind(1, key_);
        // An encoder is first looked for at the end of the names: the listing starts at the
        // first entry whose encoder ends with the name.
        bool started = byAction_;
        // Rows skipped before the start all lie below the first block's first entry. Reading a
        // block's range later with the same SQL therefore gives exactly the lines counted for it.
        while (st.next()) {
            if (!started && !search::NameFits(st.text(2), key_, search::Fit::EndsWith))
                continue;
            started = true;
            const qint64 logid = st.integer(0);
            {
                // Only the block list and count change under the lock, so count and line on
                // another thread see them whole. A new block starts when none exists, when the
                // last one holds 256 lines, or when the entry is 4,096 or more past the block's
                // first. A block from entry 100 takes entries up to 4195, and entry 4196 opens the
                // next block.
                const std::lock_guard<std::mutex> lock(mutex_);
                if (blocks_.empty() || count_ - blocks_.back().index >= kBlockLines || logid - blocks_.back().first >= kBlockSpan)
                    blocks_.push_back({logid, logid, count_});
                else
                    blocks_.back().last = logid;
                ++count_;
            }
            if (sinceProgress.elapsed() >= kProgressMs)
                tell();
        }
    } catch (const db::DbError& e) {
        // A read error after *stop was set counts as the early end and keeps the lines found. Any
        // other read error is logged and returned as the failure.
        tell();
        if (stop && stop->load())
            return Ok();
        qCWarning(lcDb) << "log book not readable:" << e.what();
        return Fail(db::CannotReadText(e));
    }
    tell();
    return Ok();
}

int LogBookListing::count() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

std::optional<std::vector<QString>> LogBookListing::readBlock(int block) const
{
    Block b;
    {
        // The block is copied under the lock and read without it, so the scan goes on adding
        // blocks while the database is read.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (block < 0 || size_t(block) >= blocks_.size())
            return std::nullopt;
        b = blocks_[size_t(block)];
    }
    std::vector<QString> lines;
    try {
        if (!reader_->conn) {
            reader_->conn.emplace(db::Connection::open(path_, true));
            search::UseNameRule(*reader_->conn);
        }
        db::Statement st(*reader_->conn, sql(QStringLiteral("logid >= ? AND logid <= ? AND ")));
        st.bind(0, b.first).bind(1, b.last).bind(2, cutOff_).bind(3, key_);
        while (st.next())
            lines.push_back(lineOf(byAction_, st.integer(0), st.text(1), st.text(2), st.text(3)));
    } catch (const db::DbError& e) {
        qCWarning(lcDb) << "log book lines not read:" << e.what();
        // Dropping the connection makes the next block read open a new one.
        reader_->conn.reset();
        return std::nullopt;
    }
    return lines;
}

QString LogBookListing::line(int i) const
{
    int block = 0;
    int first = 0;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (i < 0 || i >= count_)
            return {};
        const auto after =
            std::upper_bound(blocks_.begin(), blocks_.end(), i, [](int index, const Block& b) { return index < b.index; });
        block = int(after - blocks_.begin()) - 1;
        first = blocks_[size_t(block)].index;
    }
    const auto read = [this](int number) { return readBlock(number); };
    const std::vector<QString>* lines = reader_->blocks.page(block, read);
    // The block still growing while the scan runs was held shorter: read it again.
    if (lines && size_t(i - first) >= lines->size()) {
        // The whole cache is cleared here, not only this block.
        reader_->blocks.clear();
        lines = reader_->blocks.page(block, read);
    }
    if (!lines || size_t(i - first) >= lines->size())
        return {};
    return (*lines)[size_t(i - first)];
}

QString LogBookClosing(int count, const QString& failure)
{
    if (!failure.isEmpty())
        return QLatin1Char('\n') + failure + QStringLiteral("\n\nkTul> ");
    return (count == 0 ? QStringLiteral("\nFound nothing...\n") : QString()) + QStringLiteral("\nkTul> ");
}

QString LogBookView(const QString& loggerDb, const QDate& cutOff, const QString& answer)
{
    LogBookListing listing(loggerDb, cutOff, answer);
    // Scanned on the caller's thread without a stop. A failure still shows the lines found before
    // it.
    const Result<void> scanned = listing.scan(nullptr);
    QString out = listing.heading() + QLatin1Char('\n');
    const int n = listing.count();
    for (int i = 0; i < n; ++i)
        out += QLatin1Char('\n') + listing.line(i) + QLatin1Char('\n');
    return out + LogBookClosing(n, scanned ? QString() : scanned.error());
}

Result<int> CopyLogBookForPrint(const QString& loggerDb, const QString& temp1Db)
{
    try {
        // Both files are opened in one write as t and lg. The delete and the insert commit
        // together, and an error skips the commit.
        db::WriteTx tx({{QStringLiteral("t"), temp1Db}, {QStringLiteral("lg"), loggerDb}});
        tx.exec(QStringLiteral("DELETE FROM {t}.logbook"));
        const db::ExecResult r = tx.exec(QStringLiteral("INSERT INTO {t}.logbook (logid, Dates, encoder, Action) "
                                                        "SELECT logid, Dates, encoder, Action FROM {lg}.logbook ORDER BY logid"));
        tx.commit();
        return r.rowsAffected;
    } catch (const db::DbError& e) {
        return Fail(QStringLiteral("The log book could not be copied for printing: %1").arg(e.message));
    }
}

QString LogBookReportTitle(bool perEncoder, const QString& versionText)
{
    return (perEncoder ? QStringLiteral(" Log Book Entries (Per Encoder)     ") : QStringLiteral(" Log Book Entries (View All)     ")) +
           versionText + QStringLiteral("         Alt-F4 to Exit window...");
}

}  // namespace tarn::central
