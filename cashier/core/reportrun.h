#pragma once
// What every builder of the cashier's reports shares: the range and options of one run, the
// cancel and progress hooks of the reports screen, and the text rules of names and dates the
// reports print. No widgets: the screen passes its hooks in and shows what comes back.

#include "framework/scratch.h"
#include "platform/db.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarn::cashier::reports {

// One run of a builder.
struct RunContext {
    QDate start;
    QDate end;
    // The encoder chosen in the screen's filter; empty for every encoder.
    QString encoder;
    // "Use Agents": the census takes the examination's agent instead of its referrer.
    bool useAgents = false;
    // Asked before every row; true stops the builder. The screen lets its event queue run in it.
    std::function<bool()> cancelCheck;
    // Percent 0..100 of the work done.
    std::function<void(int)> progressFn;
    // How a builder that reads on several threads splits its read: the threads and the rows
    // of a part; 0 leaves both to the builder (tests make the parts small to split a day).
    int readThreads = 0;
    qint64 partRows = 0;

    bool cancelled() const { return cancelCheck && cancelCheck(); }
    void progress(int percent) const
    {
        if (progressFn)
            progressFn(percent);
    }
    bool oneDay() const { return start == end; }
};

// What a builder leaves behind for the screen.
struct BuildOutcome {
    bool recordsFound = false;
    bool cancelled = false;
    // The builder's own message when it reports an empty result itself (cash on hand).
    QString message;
};

// "mmmm d, yyyy to mmmm d, yyyy", the range the report headers print.
QString RangeText(const QDate& start, const QDate& end);
// "mmm. d, yyyy" ("Dec. 12, 2026").
QString AbbreviatedDate(const QDate& d);
// The ISO bounds of a range of whole days: dates >= first and < second, so a value with a
// time of day on the last day is inside.
QVariantList DayBounds(const QDate& start, const QDate& end);

// The client name of a payor text: without its last ten characters (" - " and the client
// number) when the last six are digits, else whole.
QString WithoutClientNumber(const QString& text);
// The last six characters of a text are all digits.
bool EndsInNumber(const QString& text);
// Percent of done out of total, rounded; 0 when there is nothing.
int Percent(qint64 done, qint64 total);

// The key a report sorts a name by (a referrer, a company, a test): folded as the search
// folds it (case and spelling of accents make no difference), then without its accents, so
// that "ÑUÑEZ" sorts with the N's and "ZÚÑIGA" with the Z's, not after every name. Blanks
// around the name do not count; a blank name has an empty key. The reports sort by the key,
// then by the name itself.
QString NameOrderKey(const QString& name);

// The keys of the names a report build meets, made once each (a report's few referrers,
// companies and captions come back row after row), in UTF-8 for a row's texts.
class NameOrderKeys {
public:
    const QByteArray& of(const QString& name)
    {
        auto it = keys_.constFind(name);
        if (it == keys_.constEnd())
            it = keys_.insert(name, NameOrderKey(name).toUtf8());
        return *it;
    }

private:
    QHash<QString, QByteArray> keys_;
};

// Why a report was not built, after "The … could not be built: ": a file another workstation
// held past the wait in the words a read that gave up says it (the file, how long this waited),
// any other failure as the error says it.
QString BuildFailureReason(const db::DbError& e);

// Stamps the local report header row of a scratch file: refno POSTED, heads ALL, the range.
void StampHeaders(ScratchTx& tx, const QDate& start, const QDate& end);

}  // namespace tarn::cashier::reports
