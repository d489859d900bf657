#pragma once
// The branch's log book (Books/logger.mdb, written by the clinic's other modules, only read
// here): the console listing from a cut-off date for one encoder or one kind of action, and
// the copy into the local temp1.mdb that the two log book reports print.

#include "platform/result.h"

#include <QDate>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tarn::central {

// A cut-off answer: "m/d/yyyy" or "m/d/yy" (00-29 this century, 30-99 the last), or an ISO
// date. Nothing when it is not a real date.
std::optional<QDate> ParseCutOffDate(const QString& answer);

// The listing of the view, whatever its length: its entries are found once (scan, on a thread
// of its own if the caller likes) and every line is read again from the log book as it is
// shown, a block at a time. It holds the first entry number of every block (at most 256
// lines, spanning fewer than 4,096 entry numbers) and the last few blocks read, so its memory
// stays small whatever it lists, and a block is read within a few thousand entries.
class LogBookListing {
public:
    // The answer is cleaned first (CleanText). Lines of an encoder's listing start at the first
    // entry from the cut-off date on whose encoder ends with the name, and go on with every
    // entry whose encoder holds it; an answer that begins with "*" lists the entries whose
    // action begins with the rest.
    LogBookListing(const QString& loggerDb, const QDate& cutOff, const QString& answer);
    ~LogBookListing();
    LogBookListing(const LogBookListing&) = delete;
    LogBookListing& operator=(const LogBookListing&) = delete;

    // "kTul> Displaying Logbook ... from <cut-off>...": the console's first line.
    const QString& heading() const { return heading_; }

    // Finds the listing's entries in entry order. progress(count) is called now and then with
    // the lines found so far (at least once before a second has passed, and at the end). Once
    // *stop is true it ends early, with what it found. A log book that cannot be read is the
    // failure text (the file and SQLite's reason). May run on a thread of its own while the
    // screen's thread reads the lines found (count, line).
    Result<void> scan(const std::atomic<bool>* stop, const std::function<void(int)>& progress = {});

    // The lines found so far.
    int count() const;
    // The i-th line (from 0), as the console shows it; its block is read when not held. Empty
    // when it cannot be read (logged).
    QString line(int i) const;

private:
    struct Block {
        qint64 first = 0;  // its first entry number
        qint64 last = 0;  // its last
        int index = 0;  // the number of its first line
    };
    std::optional<std::vector<QString>> readBlock(int block) const;
    QString sql(const QString& where) const;

    QString path_;
    QString cutOff_;
    QString key_;
    bool byAction_ = false;
    QString heading_;
    mutable std::mutex mutex_;
    std::vector<Block> blocks_;
    int count_ = 0;
    struct Reader;
    mutable std::unique_ptr<Reader> reader_;
};

// The console text of the view: the heading, one line per entry of the listing (each after an
// empty line), or "Found nothing...", then the prompt. A log book that cannot be read says
// so, naming the file.
QString LogBookView(const QString& loggerDb, const QDate& cutOff, const QString& answer);
// What follows the lines of a listing of count lines: the end, or the failure, and the prompt.
QString LogBookClosing(int count, const QString& failure = {});

// Empties the local log book of temp1Db and copies every entry of the branch's into it, in
// one write. Fails (nothing changed) when either file cannot be used.
Result<int> CopyLogBookForPrint(const QString& loggerDb, const QString& temp1Db);

// The report window title of the print: per encoder (report 15) or the whole list (16).
QString LogBookReportTitle(bool perEncoder, const QString& versionText);

}  // namespace tarn::central
