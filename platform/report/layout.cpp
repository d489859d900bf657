#include "platform/report/layout.h"

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/dbstatement.h"
#include "platform/log.h"
#include "platform/textwrap.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace tarn::report {

namespace {

// Stands for the page count until the last page is known.
const QString kPagesMark = QStringLiteral("\uE000PAGES\uE000");

struct Table {
    QHash<QString, int> columns;  // lower-case name -> index
    std::vector<std::vector<QVariant>> rows;
};

// Named parameters ":name" become bound "?" values; nothing from outside is ever SQL text.
std::pair<QString, QVariantList> bindFormulas(const Query& q, const FormulaValues& formulas)
{
    static const QRegularExpression re(QStringLiteral(R"('(?:[^']|'')*'|:([A-Za-z_]\w*))"));
    QString sql;
    QVariantList params;
    int last = 0;
    for (auto it = re.globalMatch(q.sql); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1).isEmpty())
            continue;
        sql += q.sql.mid(last, m.capturedStart() - last) + QStringLiteral("?");
        const QString name = m.captured(1).toLower();
        if (!formulas.contains(name))
            throw ReportError(QStringLiteral("query %1 uses :%2, which is no formula of the report").arg(q.name, m.captured(1)));
        params << formulas.value(name);
        last = m.capturedEnd();
    }
    sql += q.sql.mid(last);
    return {sql, params};
}

// Which columns of a query's rows are read; the others stay empty.
using ColumnsRead = std::vector<bool>;  // empty: every column

// Streams a query's rows (forward only, nothing kept) to fn, which returns false to stop; the
// column names (lower case) come first, also when there is no row, and say which columns the
// rows need. Read on SQLite's own handle: the general interface's copy of every value costs
// more than the layout of a listing's row.
void streamQuery(db::Connection& c, const Query& q, const FormulaValues& formulas,
                 const std::function<ColumnsRead(const QHash<QString, int>&)>& columns, const std::function<bool(std::vector<QVariant>&)>& fn)
{
    const auto [sql, params] = bindFormulas(q, formulas);
    db::Statement st(c, sql);
    st.bindAll(params);
    const int count = st.columnCount();
    QHash<QString, int> names;
    for (int i = 0; i < count; ++i)
        names.insert(st.columnName(i).toLower(), i);
    const ColumnsRead wanted = columns(names);
    std::vector<int> read;
    for (int i = 0; i < count; ++i)
        if (wanted.empty() || (size_t(i) < wanted.size() && wanted[size_t(i)]))
            read.push_back(i);
    std::vector<QVariant> row;
    while (st.next()) {
        row.resize(size_t(count));  // fn may have swapped it for another row's vector
        for (int i : read)
            row[size_t(i)] = st.value(i);
        if (!fn(row))
            break;
    }
}

// Text widths on paper. A Latin text is measured from its font's tables; any other is
// remembered, as a listing repeats its texts on every page and shaping a text is the dearest
// step of the layout.
class Widths {
public:
    double of(PaperFont& font, const QString& text)
    {
        if (const std::optional<double> quick = font.latinAdvance(text))
            return *quick;
        QHash<QString, double>& known = known_[&font];
        const auto it = known.constFind(text);
        if (it != known.constEnd())
            return *it;
        if (known.size() > 50000)
            known.clear();
        return *known.insert(text, font.metrics().horizontalAdvance(text));
    }

private:
    std::unordered_map<const PaperFont*, QHash<QString, double>> known_;
};

// A paragraph breaks at its spaces; a word longer than the line breaks where the line ends,
// so no line is ever wider than its box.
QStringList wrapText(const QString& text, double widthMm, PaperFont& font, Widths& widths)
{
    QStringList out;
    const double limit = widthMm * kPaperPxPerMm;
    auto fits = [&](const QString& line) { return widths.of(font, line) <= limit; };
    const double inside = std::max(limit - kFigureGapMm * kPaperPxPerMm, limit / 2);
    auto fitsInside = [&](const QString& line) { return widths.of(font, line) <= inside; };
    for (const QString& para : text.split(QLatin1Char('\n'))) {
        // Most texts fit their box whole: one measure instead of one per word.
        if (fits(para)) {
            out << para;
            continue;
        }
        for (const QString& line : WrapWords(para, fits)) {
            // A word longer than the line breaks a gap short of the box's end, as a narrowed
            // text does: its pieces would otherwise fill the box to the edge and meet the
            // next column's text.
            if (!fits(line))
                out << BreakWord(line, fitsInside);
            else
                out << line;
        }
    }
    return out;
}

// A single-line text is printed narrower to fill its box down to this share of its width;
// one that would need less wraps instead, as it would no longer read.
constexpr double kNarrowestText = 0.7;

// Every sum/avg/runsum call of the template: their sums are gathered while the rows are first
// read.
void collectSums(const NodePtr& n, std::vector<const Node*>& out)
{
    if (!n)
        return;
    if (n->kind == Node::Call && (n->text == QLatin1String("sum") || n->text == QLatin1String("avg") || n->text == QLatin1String("runsum"))
        && !n->args.empty())
        out.push_back(n.get());
    for (const NodePtr& a : n->args)
        collectSums(a, out);
}

class Layout;

class RowScope : public Scope {
public:
    RowScope(Layout& l, int row, int begin, int end) : l_(l), row_(row), begin_(begin), end_(end) {}
    QVariant name(const QString& name) const override;
    QVariant aggregate(const Node& node, const QString& fn, const QString& group) const override;
    int page() const override;
    QString pages() const override { return kPagesMark; }

private:
    Layout& l_;
    int row_;
    int begin_, end_;
};

// The rows are read twice and never held: the first read finds where each group starts and
// the running sums of every sum in the template; the second lays the pages out, holding only
// the current row and the one before it. Each page goes to the sink as soon as it is closed.
class Layout {
public:
    Layout(const Template& t, const FormulaValues& f, const PageSink& sink, const std::atomic<bool>* cancel)
        : t_(t), formulas_(f), sink_(sink), cancel_(cancel)
    {
        // Each kind's bands (and each group's) found once, not for every row.
        bands_.assign(size_t(Band::ReportFooter) + 1, std::vector<std::vector<const Band*>>(t.groups.size() + 1));
        for (int k = 0; k <= int(Band::ReportFooter); ++k) {
            bands_[size_t(k)][0] = t.bandsOf(Band::Kind(k));
            for (size_t g = 0; g < t.groups.size(); ++g)
                bands_[size_t(k)][g + 1] = t.bandsOf(Band::Kind(k), t.groups[g].name);
        }
        for (const Band* b : bands(Band::PageFooter))
            footerHeight_ += b->height;
    }

    int run(const QString& dataPath)
    {
        db::Connection c = db::Connection::open(dataPath, true);
        forSorting(c);
        const Query* main = nullptr;
        for (const Query& q : t_.queries) {
            if (q.name.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0) {
                main = &q;
                continue;
            }
            std::optional<db::Connection> other;
            if (!q.file.isEmpty())
                other.emplace(db::Connection::open(QFileInfo(dataPath).absoluteDir().filePath(q.file), true));
            Table tab;
            streamQuery(other ? *other : c, q, formulas_,
                        [&](const QHash<QString, int>& cols) {
                            tab.columns = cols;
                            return ColumnsRead();
                        },
                        [&](std::vector<QVariant>& row) {
                            tab.rows.push_back(row);
                            return false;  // one row: the first
                        });
            lookups_.insert(q.name.toLower(), std::move(tab));
        }
        for (const Band& b : t_.bands) {
            collectSums(b.condition, sums_);
            for (const Element& e : b.elements) {
                collectSums(e.condition, sums_);
                collectSums(e.picture, sums_);
                for (const NodePtr& h : e.holes)
                    collectSums(h, sums_);
            }
        }
        for (const Group& g : t_.groups)
            collectSums(g.newPage, sums_);
        if (!main) {
            n_ = 0;
            readDone_ = true;
            starts_.assign(t_.groups.size(), {});
            begin();
            finish();
            return pagesDone_;
        }
        // The first read runs beside the layout on its own connection: the layout waits for
        // it only where a sum or a group's end lies beyond the rows it has read.
        starts_.assign(t_.groups.size(), {});
        for (const Node* n : sums_)
            prefix_[n];
        std::thread reader([this, dataPath, main] {
            pthread_setname_np(pthread_self(), "tarn-firstread");
            firstRead(dataPath, *main);
        });
        int i = 0;
        try {
            streamQuery(c, *main, formulas_,
                        [&](const QHash<QString, int>& cols) {
                            columns_ = cols;
                            return ColumnsRead();
                        },
                        [&](std::vector<QVariant>& row) {
                            std::swap(prev_, cur_);
                            cur_.swap(row);
                            prevIndex_ = curIndex_;
                            curIndex_ = i;
                            if (i == 0)
                                begin();
                            step(i++);
                            return !cancelled();
                        });
        } catch (...) {
            stopReader();
            reader.join();
            throw;
        }
        if (cancelled()) {
            stopReader();
            reader.join();
            return pagesDone_;
        }
        reader.join();
        if (!readError_.isEmpty())
            throw ReportError(readError_);
        if (readRows_ != i)
            throw ReportError(QStringLiteral("the report's data changed while it was laid out"));
        n_ = i;
        if (n_ == 0)
            begin();
        finish();
        return pagesDone_;
    }

    QVariant field(const QString& name, int row)
    {
        auto it = resolved_.find(&name);
        if (it == resolved_.end())
            it = resolved_.emplace(&name, resolve(name)).first;
        const Resolved& r = it->second;
        if (r.column < 0)
            return r.value;
        if (row == curIndex_ && row >= 0)
            return cur_[size_t(r.column)];
        if (row == prevIndex_ && row >= 0)
            return prev_[size_t(r.column)];
        if (row < 0 || (n_ >= 0 && row >= n_))
            return QString();
        throw ReportError(QStringLiteral("row %1 is not at hand for '%2'").arg(row).arg(name));
    }

    QVariant aggregate(const Node& node, const QString& fn, const QString& group, int row, int begin, int end)
    {
        int from = begin, to = end;
        if (fn.startsWith(QLatin1String("run"))) {
            from = 0;
            if (!group.isEmpty()) {
                const size_t g = groupIndex(group);
                from = groupStart(g, row);
            }
            to = row + 1;
            if (n_ >= 0)
                to = std::min(to, n_);
        } else if (end == kAllRows) {
            to = rowCount();
        } else if (end <= kGroupEnd) {
            to = groupEnd(size_t(kGroupEnd - end), row);
        }
        if (to < from)
            to = from;
        if (fn.endsWith(QLatin1String("count")))
            return qlonglong(to - from);
        const qint64 micros = prefixAt(node, fn, to) - prefixAt(node, fn, from);
        double sum = double(micros) / 1e6;
        if (fn == QLatin1String("avg"))
            return to > from ? sum / (to - from) : 0.0;
        return sum;
    }

    int page() const { return pagesDone_ + (open_ ? 1 : 0); }

private:
    friend class RowScope;

    // A name resolved once: a column of the rows, or a constant (a one-row query's field, a
    // formula).
    struct Resolved {
        int column = -1;
        QVariant value;
    };

    Resolved resolve(const QString& name) const { return resolve(name, columns_); }
    Resolved resolve(const QString& name, const QHash<QString, int>& columns) const
    {
        const QString key = name.toLower();
        const int dot = key.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            const auto it = lookups_.constFind(key.left(dot));
            if (it != lookups_.constEnd()) {
                const auto col = it->columns.constFind(key.mid(dot + 1));
                if (col == it->columns.constEnd())
                    throw ReportError(QStringLiteral("query %1 has no column %2").arg(key.left(dot), key.mid(dot + 1)));
                return {-1, it->rows.empty() ? QVariant(QString()) : it->rows.front()[size_t(*col)]};
            }
            if (key.startsWith(QLatin1String("main.")))
                return resolve(name.mid(5), columns);
        }
        const auto col = columns.constFind(key);
        if (col != columns.constEnd())
            return {*col, {}};
        const auto f = formulas_.constFind(key);
        if (f != formulas_.constEnd())
            return {-1, *f};
        throw ReportError(QStringLiteral("unknown field or formula '%1'").arg(name));
    }

    // The first read's view of a row: the group keys and the sums' values see only it.
    class ReadScope : public Scope {
    public:
        explicit ReadScope(const Layout& l) : l_(l) {}
        QVariant name(const QString& name) const override
        {
            auto it = resolved_.find(&name);
            if (it == resolved_.end())
                it = resolved_.emplace(&name, l_.resolve(name, columns)).first;
            return it->second.column < 0 ? it->second.value : row[size_t(it->second.column)];
        }
        QVariant aggregate(const Node&, const QString& fn, const QString&) const override
        {
            throw ReportError(QStringLiteral("%1() cannot be used in a group key or inside a sum").arg(fn));
        }
        int page() const override { return 0; }
        QString pages() const override { return kPagesMark; }
        QHash<QString, int> columns;
        std::vector<QVariant> row;

    private:
        const Layout& l_;
        mutable std::unordered_map<const QString*, Resolved> resolved_;
    };

    // A listing's ORDER BY sorts every row before the first comes (half a second for a year
    // of lines, twice: the layout and the first read sort apart). SQLite's sorter then
    // spills sorted runs to scratch files and merges them; with helper threads it sorts and
    // merges the runs side by side, the first row coming about a third sooner. The rows and
    // their order stay the same.
    static void forSorting(db::Connection& c)
    {
        c.exec(QStringLiteral("PRAGMA threads = 4"));
    }

    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    size_t groupIndex(const QString& name) const
    {
        for (size_t g = 0; g < t_.groups.size(); ++g)
            if (t_.groups[g].name.compare(name, Qt::CaseInsensitive) == 0)
                return g;
        throw ReportError(QStringLiteral("no group named '%1'").arg(name));
    }

    // A band's rows that end where its group ends, or with the last row: known once the first
    // read has got there, so asked for only when a sum needs them.
    static constexpr int kAllRows = -1;
    static constexpr int kGroupEnd = -2;  // kGroupEnd - g: the end of group g's rows
    static int endOfGroup(size_t g) { return kGroupEnd - int(g); }

    // The columns the group keys and the sums name: all the first read looks at.
    ColumnsRead firstReadColumns(const QHash<QString, int>& columns) const
    {
        ColumnsRead wanted(size_t(columns.size() > 0 ? *std::max_element(columns.begin(), columns.end()) + 1 : 0));
        std::function<void(const Node&)> mark = [&](const Node& n) {
            if (n.kind == Node::Name) {
                const int col = columnOf(n.text, columns);
                if (col >= 0 && size_t(col) < wanted.size())
                    wanted[size_t(col)] = true;
            }
            for (const NodePtr& a : n.args)
                if (a)
                    mark(*a);
        };
        for (const Group& g : t_.groups)
            if (g.key)
                mark(*g.key);
        for (const Node* n : sums_)
            mark(*n->args[0]);
        return wanted;
    }

    // The column a name reads, as the layout resolves it, or -1 when it names no column of the
    // rows (a one-row query's field, a formula); a name that resolves to nothing is reported
    // where it is evaluated.
    int columnOf(const QString& name, const QHash<QString, int>& columns) const
    {
        try {
            return resolve(name, columns).column;
        } catch (const ReportError&) {
            return -1;
        }
    }

    // The first read: where each group starts (a new key, or an outer group starting) and the
    // sums of every prefix of the rows for each sum, in millionths, so each sum is one
    // subtraction. Runs on its own thread and connection, with its own view of the row, and
    // hands its findings over in batches.
    void firstRead(const QString& dataPath, const Query& main)
    {
        const size_t groups = t_.groups.size();
        std::vector<std::vector<int>> starts(groups);
        std::map<const Node*, std::vector<qint64>> sums;
        std::map<const Node*, qint64> running;
        for (const Node* n : sums_)
            running[n] = 0;
        int rows = 0;
        auto publish = [&](bool last) {
            {
                std::lock_guard lock(readMutex_);
                for (size_t g = 0; g < groups; ++g)
                    starts_[g].insert(starts_[g].end(), starts[g].begin(), starts[g].end());
                for (auto& [n, v] : sums)
                    prefix_[n].insert(prefix_[n].end(), v.begin(), v.end());
                readRows_ = rows;
                readDone_ = last;
            }
            for (auto& v : starts)
                v.clear();
            for (auto& [n, v] : sums)
                v.clear();
            readChanged_.notify_all();
        };
        try {
            db::Connection c = db::Connection::open(dataPath, true);
            forSorting(c);
            ReadScope scope(*this);
            std::vector<QString> prevKey(groups);
            std::vector<bool> started(groups);
            streamQuery(c, main, formulas_,
                        [&](const QHash<QString, int>& cols) {
                            scope.columns = cols;
                            return firstReadColumns(cols);
                        },
                        [&](std::vector<QVariant>& row) {
                            scope.row.swap(row);
                            const int i = rows;
                            for (size_t g = 0; g < groups; ++g) {
                                const QString k = ToText(Eval(*t_.groups[g].key, scope));
                                started[g] = i == 0 || k.compare(prevKey[g], Qt::CaseInsensitive) != 0 || (g > 0 && started[g - 1]);
                                if (started[g])
                                    starts[g].push_back(i);
                                prevKey[g] = k;
                            }
                            for (const Node* node : sums_) {
                                double v = 0;
                                ToNumber(Eval(*node->args[0], scope), v);
                                qint64& r = running[node];
                                r += qint64(std::llround(v * 1e6));
                                sums[node].push_back(r);
                            }
                            ++rows;
                            if (rows % 512 == 0)
                                publish(false);
                            return !cancelled() && !stopRead_.load(std::memory_order_relaxed);
                        });
        } catch (const ReportError& e) {
            std::lock_guard lock(readMutex_);
            readError_ = e.text;
        } catch (const db::DbError& e) {
            std::lock_guard lock(readMutex_);
            readError_ = e.path.isEmpty() ? e.message : QStringLiteral("%1: %2").arg(e.path, e.message);
        }
        publish(true);
    }

    void stopReader()
    {
        stopRead_ = true;
    }

    // Waits until the first read has read `rows` rows (or has ended); false when it ended
    // short of them. Called with the lock held.
    bool waitRows(std::unique_lock<std::mutex>& lock, int rows)
    {
        readChanged_.wait(lock, [&] { return readRows_ >= rows || readDone_; });
        if (!readError_.isEmpty())
            throw ReportError(readError_);
        return readRows_ >= rows;
    }

    int rowCount()
    {
        if (n_ >= 0)
            return n_;
        std::unique_lock lock(readMutex_);
        readChanged_.wait(lock, [&] { return readDone_; });
        if (!readError_.isEmpty())
            throw ReportError(readError_);
        return readRows_;
    }

    qint64 prefixAt(const Node& node, const QString& fn, int rows)
    {
        std::unique_lock lock(readMutex_);
        const auto pre = prefix_.find(&node);
        if (pre == prefix_.end())
            throw ReportError(QStringLiteral("%1() cannot be used where the rows are first read").arg(fn));
        waitRows(lock, rows);
        return rows <= 0 ? 0 : pre->second[size_t(std::min(rows, readRows_) - 1)];
    }

    bool startsAt(size_t g, int row)
    {
        std::unique_lock lock(readMutex_);
        waitRows(lock, row + 1);
        return std::binary_search(starts_[g].begin(), starts_[g].end(), row);
    }

    // The end (one past the last row) and the first row of the group holding row.
    int groupEnd(size_t g, int row)
    {
        std::unique_lock lock(readMutex_);
        for (;;) {
            const auto it = std::upper_bound(starts_[g].begin(), starts_[g].end(), row);
            if (it != starts_[g].end())
                return *it;
            if (readDone_) {
                if (!readError_.isEmpty())
                    throw ReportError(readError_);
                return std::max(row + 1, readRows_);
            }
            readChanged_.wait(lock);
        }
    }
    int groupStart(size_t g, int row)
    {
        std::unique_lock lock(readMutex_);
        if (row < 0 || !waitRows(lock, row + 1))
            return std::max(0, std::min(row, readRows_));
        const auto it = std::upper_bound(starts_[g].begin(), starts_[g].end(), row);
        return it == starts_[g].begin() ? 0 : *(it - 1);
    }

    void begin()
    {
        breaks_.assign(t_.groups.size(), false);
        for (size_t g = 0; g < t_.groups.size(); ++g)
            if (t_.groups[g].newPage) {
                RowScope s(*this, 0, 0, kAllRows);
                breaks_[g] = ToBool(Eval(*t_.groups[g].newPage, s));
            }
        open_groups_.assign(t_.groups.size(), -1);
        newPage(0);
        for (const Band* b : bands(Band::ReportHeader))
            emitBand(*b, 0, 0, kAllRows);
    }

    void step(int i)
    {
        int changed = int(t_.groups.size());
        for (size_t g = 0; g < t_.groups.size(); ++g)
            if (i == 0 || startsAt(g, i)) {
                changed = int(g);
                break;
            }
        if (i > 0)
            for (int g = int(t_.groups.size()) - 1; g >= changed; --g)
                closeGroup(size_t(g), i - 1);
        // A group that starts on a new page takes the groups starting with it along: the break
        // comes before the first of their headers.
        openGroups_ = changed;
        for (size_t g = size_t(changed); i > 0 && bodyOnPage_ && g < t_.groups.size(); ++g)
            if (breaks_[g]) {
                breakPage(i);
                break;
            }
        startKeep(changed);
        for (size_t g = size_t(changed); g < t_.groups.size(); ++g) {
            open_groups_[g] = i;
            // A group's header is not open yet while it is laid: a page it breaks onto heads
            // itself with it once, not twice.
            openGroups_ = int(g);
            for (const Band* b : bands(Band::GroupHeader, g))
                emitBand(*b, i, i, endOfGroup(g));
        }
        openGroups_ = int(t_.groups.size());
        const int inner = t_.groups.empty() ? -1 : int(t_.groups.size()) - 1;
        for (const Band* b : bands(Band::Detail))
            emitBand(*b, i, inner < 0 ? 0 : open_groups_[size_t(inner)], inner < 0 ? kAllRows : endOfGroup(size_t(inner)));
    }

    void finish()
    {
        if (n_ > 0)
            for (int g = int(t_.groups.size()) - 1; g >= 0; --g)
                closeGroup(size_t(g), n_ - 1);
        openGroups_ = 0;
        for (const Band* b : bands(Band::ReportFooter))
            emitBand(*b, std::max(0, n_ - 1), 0, n_);
        closePage(std::max(0, n_ - 1));
    }

    void closeGroup(size_t g, int lastRow)
    {
        openGroups_ = int(g) + 1;
        for (const Band* b : bands(Band::GroupFooter, g))
            emitBand(*b, lastRow, groupStart(g, lastRow), lastRow + 1);
        openGroups_ = int(g);
    }

    double footerHeight() const { return footerHeight_; }

    const std::vector<const Band*>& bands(Band::Kind kind) const { return bands_[size_t(kind)][0]; }
    const std::vector<const Band*>& bands(Band::Kind kind, size_t group) const { return bands_[size_t(kind)][group + 1]; }
    double limit() const { return t_.pageSize.height() - t_.marginBottom - footerHeight(); }

    void newPage(int row)
    {
        page_ = Page{};
        open_ = true;
        y_ = t_.marginTop;
        bodyOnPage_ = false;
        for (const Band* b : bands(Band::PageHeader))
            place(*b, row, 0, kAllRows, true);
        for (int g = 0; g < openGroups_; ++g)
            if (t_.groups[size_t(g)].repeatHeader)
                for (const Band* b : bands(Band::GroupHeader, size_t(g)))
                    place(*b, row, groupStart(size_t(g), row), endOfGroup(size_t(g)), true);
        bodyTop_ = y_;
        keep_.firstItem = page_.items.size();
        keep_.top = y_;
        keep_.bodyAbove = false;
    }

    // The bands that go over a page break together: a row's group headers with the first
    // band under them (a header never ends a page alone), the row's lines, and the totals that
    // close after it with its last line (a total never opens a page whose lines all stand on
    // the page before). A new run starts with every row, except that headers with nothing
    // under them yet wait for their first line (a group whose lines print only as totals).
    struct Keep {
        size_t firstItem = 0;  // where the run's items start on the page
        double top = 0;  // where the run starts on the page
        int openBefore = 0;  // the groups open before the run: their headers head a page it moves to
        bool bodyAbove = false;  // the page holds body above the run: the run can move whole
        bool placed = false;  // the run holds a band
        bool hasLine = false;  // the run holds a band other than a group header
    };

    void startKeep(int openBefore)
    {
        if (keep_.placed && !keep_.hasLine)
            return;
        keep_ = Keep{page_.items.size(), y_, openBefore, bodyOnPage_, false, false};
    }

    // Moves the run laid so far to a new page, below the headers of the groups open before it.
    // Its items move as laid: a body band's page() keeps the page it was laid on.
    void moveKeep(int row)
    {
        std::vector<Item> run(std::make_move_iterator(page_.items.begin() + std::ptrdiff_t(keep_.firstItem)),
                              std::make_move_iterator(page_.items.end()));
        page_.items.resize(keep_.firstItem);
        const double height = y_ - keep_.top, from = keep_.top;
        y_ = keep_.top;
        const int open = openGroups_;
        openGroups_ = keep_.openBefore;
        breakPage(row);
        openGroups_ = open;
        for (Item& it : run) {
            it.rect.translate(0, y_ - from);
            page_.items.push_back(std::move(it));
        }
        y_ += height;
        bodyOnPage_ = keep_.placed;
    }

    void closePage(int row)
    {
        y_ = t_.pageSize.height() - t_.marginBottom - footerHeight();
        for (const Band* b : bands(Band::PageFooter))
            place(*b, row, 0, kAllRows, true);
        open_ = false;
        ++pagesDone_;
        sink_(std::move(page_));
        page_ = Page{};
    }

    void breakPage(int row)
    {
        closePage(std::max(0, row - 1));
        newPage(row);
    }

    void emitBand(const Band& b, int row, int begin, int end)
    {
        if (pendingBreak_) {
            pendingBreak_ = false;
            breakPage(row);
        }
        place(b, row, begin, end, false);
    }

    // An item of a band being laid: where a text's lines stand, for a page break inside it.
    struct Laid {
        Item item;
        int lines = 1;
        double lineHeight = 0;
    };
    // A text's box that grows: as the template gives it, and by how much.
    struct Growth {
        double top, bottom, by;
    };

    // Lays one band at the current position. A text that needs more lines than its box holds
    // grows it, and what stands under the box moves down by as much, as does the band's
    // bottom. A band that does not fit starts a new page; one holding a long text breaks
    // inside it instead, between two of its lines, and goes on below the next page's headers.
    void place(const Band& b, int row, int begin, int end, bool fixed)
    {
        RowScope s(*this, row, begin, end);
        if (b.condition && !ToBool(Eval(*b.condition, s)))
            return;
        std::vector<Laid> laid;
        laid.reserve(b.elements.size());
        std::vector<Growth> growths;
        bool anyField = false, anyValue = false;
        for (const Element& e : b.elements) {
            if (e.condition && !ToBool(Eval(*e.condition, s)))
                continue;
            Laid l;
            Item& it = l.item;
            it.font = e.font;
            it.align = e.align;
            it.pen = e.pen;
            it.fill = e.fill;
            it.severalPages = e.severalPages;
            it.rect = QRectF(e.x, e.y, e.w, e.h);
            switch (e.kind) {
            case Element::Text: {
                it.kind = Item::Text;
                QString text = e.parts.value(0);
                bool filled = false;
                for (size_t h = 0; h < e.holes.size(); ++h) {
                    const QVariant v = Eval(*e.holes[h], s);
                    const QString piece = e.format.isEmpty() ? ToText(v) : FormatValue(v, e.format);
                    filled = filled || !piece.trimmed().isEmpty();
                    text += piece + e.parts.value(int(h) + 1);
                }
                if (e.hasFields) {
                    anyField = true;
                    anyValue = anyValue || filled;
                }
                const bool wrap = e.wrap || text.contains(QLatin1Char('\n')) || !fitsOnOneLine(e, text);
                if (wrap) {
                    PaperFont& font = paperFont(e);
                    const QStringList lines = wrapText(text, e.w, font, widths_);
                    l.lines = int(lines.size());
                    l.lineHeight = font.metrics().height() / kPaperPxPerMm;
                    if (lines.size() > 1) {
                        text = lines.join(QLatin1Char('\n'));
                        // The box holds as many lines as its height has room for; each further
                        // line adds one, and the room the box leaves below its last line
                        // stays: the last line stands as clear of what follows as the box's
                        // own lines do.
                        const double lh = l.lineHeight, base = std::max(e.h, lh);
                        const int holds = std::max(1, int(std::floor(base / lh + 1e-6)));
                        if (l.lines > holds) {
                            const double by = double(l.lines - holds) * lh;
                            it.rect.setHeight(base + by);
                            growths.push_back({e.y, e.y + e.h, by});
                        } else {
                            it.rect.setHeight(base);
                        }
                    }
                }
                it.text = text;
                break;
            }
            case Element::Line:
                it.kind = Item::Line;
                it.rect = QRectF(QPointF(e.x, e.y), QPointF(e.w, e.h));
                break;
            case Element::Box:
                it.kind = Item::Box;
                break;
            case Element::Picture:
                it.kind = Item::Picture;
                it.image = picture(ToText(Eval(*e.picture, s)));
                if (it.image.isNull())
                    continue;
                break;
            }
            laid.push_back(std::move(l));
        }
        if (b.suppressBlank && anyField && !anyValue)
            return;
        double height = b.height + pushDown(laid, growths);
        if (!fixed) {
            while (y_ + height > limit() + 1e-6) {
                // A long text breaks here when two of its lines at least stay and two go on.
                double cut = splitPoint(laid, limit() - y_, 2, false);
                if (cut <= 0 && bodyOnPage_) {
                    // Else the run this band belongs to goes over with it, when it fits on a
                    // page; one taller than a page breaks where it must.
                    if (keep_.bodyAbove && y_ - keep_.top + height <= limit() - bodyTop_ + 1e-6)
                        moveKeep(row);
                    if (bodyOnPage_ && y_ + height > limit() + 1e-6)
                        breakPage(row);
                    continue;
                }
                if (cut <= 0)
                    cut = splitPoint(laid, limit() - y_, 1, true);
                if (cut <= 0)
                    break;  // nothing to break at: it prints as it stands
                std::vector<Laid> rest = splitOff(laid, cut);
                double from = cut;
                for (const Laid& l : rest)
                    from = std::min(from, l.item.rect.top());
                for (Laid& l : rest)
                    l.item.rect.translate(0, -from);
                putItems(laid, cut, b, fixed);
                breakPage(row);
                laid = std::move(rest);
                height -= from;
            }
        }
        putItems(laid, height, b, fixed);
        if (!fixed && b.newPageAfter)
            pendingBreak_ = true;
    }

    // Whether a text that wraps only where it must stays on one line in its box: as it is,
    // or printed narrower (a figure always is).
    bool fitsOnOneLine(const Element& e, const QString& text)
    {
        PaperFont& font = paperFont(e);
        // A text short enough to fit even in the font's widest letters is not measured.
        auto safe = safeLength_.find(&e);
        if (safe == safeLength_.end()) {
            double widest = 1;
            for (const QString& c : {QStringLiteral("W"), QStringLiteral("M"), QStringLiteral("@"), QStringLiteral("\u2014")})
                widest = std::max(widest, font.advance(c));
            safe = safeLength_.emplace(&e, qsizetype(e.w * kPaperPxPerMm / widest)).first;
        }
        if (text.size() <= safe->second)
            return true;
        const double natural = widths_.of(font, text), box = e.w * kPaperPxPerMm;
        if (natural <= box)
            return true;
        if (IsFigure(text)) {
            if (narrowed_.insert(&e).second)
                qCWarning(lcReport) << t_.path << "line" << e.line << "a figure wider than its box, printed narrower:" << text;
            return true;
        }
        return FigureWidth(natural, box, kPaperPxPerMm) >= natural * kNarrowestText;
    }

    // Moves every item down by the growth of the texts whose boxes end above it (a text
    // pushed down pushes on what stands under it); a line or a box reaching below a growing
    // text stretches with it. Gives how far the band's bottom moves.
    static double pushDown(std::vector<Laid>& laid, std::vector<Growth>& growths)
    {
        if (growths.empty())
            return 0;
        std::sort(growths.begin(), growths.end(), [](const Growth& a, const Growth& b) { return a.top < b.top; });
        std::vector<std::pair<double, double>> pushes;  // a box's bottom, how far what stands under it moves
        auto shiftAt = [&](double y) {
            double by = 0;
            for (const auto& [bottom, push] : pushes)
                if (bottom <= y + 1e-6)
                    by = std::max(by, push);
            return by;
        };
        double most = 0;
        for (const Growth& g : growths) {
            pushes.emplace_back(g.bottom, shiftAt(g.top) + g.by);
            most = std::max(most, pushes.back().second);
        }
        for (Laid& l : laid) {
            QRectF& r = l.item.rect;
            if (l.item.kind == Item::Line || l.item.kind == Item::Box) {
                const double top = r.top() + shiftAt(r.top()), bottom = r.bottom() + shiftAt(r.bottom());
                r.setTop(top);
                r.setBottom(bottom);
            } else {
                r.translate(0, shiftAt(r.top()));
            }
        }
        return most;
    }

    // The lowest place above `room` (from the band's top) where the band can be cut: between
    // two lines of a text that keeps `least` lines on either side, with every other item wholly
    // above or below. `anywhere` also cuts above any item and sends an item it runs through to
    // the next page whole: for a band taller than a page. 0 when there is none.
    static double splitPoint(const std::vector<Laid>& laid, double room, int least, bool anywhere)
    {
        std::vector<double> cuts;
        for (const Laid& l : laid) {
            const QRectF r = l.item.rect.normalized();
            for (int k = 1; k < l.lines; ++k)
                cuts.push_back(r.top() + k * l.lineHeight);
            if (anywhere)
                cuts.push_back(r.top());
        }
        std::sort(cuts.begin(), cuts.end(), std::greater<>());
        for (double cut : cuts) {
            if (cut > room + 1e-6 || cut <= 1e-6)
                continue;
            bool ok = true;
            for (const Laid& l : laid) {
                const QRectF r = l.item.rect.normalized();
                if (r.bottom() <= cut + 1e-6 || r.top() >= cut - 1e-6)
                    continue;
                const int stay = l.lines > 1 ? int(std::floor((cut - r.top()) / l.lineHeight + 1e-6)) : 0;
                if (l.lines > 1 && stay >= least && l.lines - stay >= least)
                    continue;
                if (!anywhere || r.top() <= 1e-6)
                    ok = false;
            }
            if (ok)
                return cut;
        }
        return 0;
    }

    // Cuts the band at `cut`: what stands above it stays in `laid`, a text it runs through
    // keeps its lines above it, and the rest is given back.
    static std::vector<Laid> splitOff(std::vector<Laid>& laid, double cut)
    {
        std::vector<Laid> keep, rest;
        for (Laid& l : laid) {
            const QRectF r = l.item.rect.normalized();
            if (r.bottom() <= cut + 1e-6) {
                keep.push_back(std::move(l));
                continue;
            }
            const int stay = l.lines > 1 ? int(std::floor((cut - r.top()) / l.lineHeight + 1e-6)) : 0;
            if (stay <= 0 || r.top() >= cut - 1e-6) {
                rest.push_back(std::move(l));
                continue;
            }
            const QStringList lines = l.item.text.split(QLatin1Char('\n'));
            Laid below = l;
            l.item.text = lines.mid(0, stay).join(QLatin1Char('\n'));
            l.item.rect.setHeight(stay * l.lineHeight);
            l.lines = stay;
            below.item.text = lines.mid(stay).join(QLatin1Char('\n'));
            below.item.rect.setTop(r.top() + stay * l.lineHeight);
            below.lines = int(lines.size()) - stay;
            keep.push_back(std::move(l));
            rest.push_back(std::move(below));
        }
        laid = std::move(keep);
        return rest;
    }

    // Puts a band's laid items at the current position, which moves below it.
    void putItems(std::vector<Laid>& laid, double height, const Band& b, bool fixed)
    {
        for (Laid& l : laid) {
            l.item.rect.translate(t_.marginLeft, y_);
            page_.items.push_back(std::move(l.item));
        }
        laid.clear();
        y_ += height;
        if (!fixed) {
            bodyOnPage_ = true;
            keep_.placed = true;
            keep_.hasLine = keep_.hasLine || b.kind != Band::GroupHeader;
        }
    }

    // A picture named by the template or the data is only ever decoded as an image: a path
    // that is not a picture draws nothing.
    QImage picture(const QString& name)
    {
        if (name.trimmed().isEmpty())
            return {};
        QString path = name.trimmed();
        if (QFileInfo(path).isRelative() && !t_.path.isEmpty())
            path = QFileInfo(t_.path).absoluteDir().filePath(path);
        auto it = pictures_.constFind(path);
        if (it != pictures_.constEnd())
            return *it;
        QImage img;
        if (QFileInfo(path).isFile()) {
            QImageReader reader(path);
            reader.setDecideFormatFromContent(true);
            if (!reader.read(&img))
                qCWarning(lcReport) << "not a picture:" << path << reader.errorString();
        } else {
            qCInfo(lcReport) << "picture not found:" << path;
        }
        pictures_.insert(path, img);
        return img;
    }

    const Template& t_;
    FormulaValues formulas_;
    const PageSink& sink_;
    const std::atomic<bool>* cancel_;
    QHash<QString, int> columns_;
    QHash<QString, Table> lookups_;
    std::unordered_map<const QString*, Resolved> resolved_;
    std::vector<const Node*> sums_;
    int n_ = -1;  // the row count, once the layout has read every row
    std::vector<QVariant> cur_, prev_;
    int curIndex_ = -1, prevIndex_ = -1;
    // What the first read has found so far, under readMutex_.
    std::mutex readMutex_;
    std::condition_variable readChanged_;
    std::vector<std::vector<int>> starts_;  // each group's first rows, ascending
    std::map<const Node*, std::vector<qint64>> prefix_;  // [i]: the sum of rows 0..i
    int readRows_ = 0;
    bool readDone_ = false;
    QString readError_;
    std::atomic<bool> stopRead_{false};
    std::vector<bool> breaks_;
    std::vector<int> open_groups_;          // start row of each open group instance
    QHash<QString, QImage> pictures_;
    std::vector<std::vector<std::vector<const Band*>>> bands_;  // [kind][0: no group, g + 1: group g]
    double footerHeight_ = 0;
    Widths widths_;
    std::unordered_map<const Element*, PaperFont*> paperFonts_;  // each measured element's font on paper
    std::unordered_set<const Element*> narrowed_;  // a figure of these was wider than its box (told once)
    std::unordered_map<const Element*, qsizetype> safeLength_;  // so many characters fit the element's box whatever they are
    PaperFont& paperFont(const Element& e)
    {
        auto m = paperFonts_.find(&e);
        if (m == paperFonts_.end())
            m = paperFonts_.emplace(&e, &PaperFontOf(e.font)).first;
        return *m->second;
    }
    Page page_;
    bool open_ = false;
    int pagesDone_ = 0;
    double y_ = 0;
    bool bodyOnPage_ = false;
    double bodyTop_ = 0;  // where the body starts on this page, below the page's headers
    Keep keep_;
    bool pendingBreak_ = false;
    int openGroups_ = 0;
};

QVariant RowScope::name(const QString& name) const
{
    return l_.field(name, row_);
}

QVariant RowScope::aggregate(const Node& node, const QString& fn, const QString& group) const
{
    return l_.aggregate(node, fn, group, row_, begin_, end_);
}

int RowScope::page() const
{
    return l_.page();
}

// Formula values are constants: they see no row.
struct NoData : Scope {
    QVariant name(const QString& n) const override { throw ReportError(QStringLiteral("unknown name '%1'").arg(n)); }
    QVariant aggregate(const Node&, const QString&, const QString&) const override { return {}; }
    int page() const override { return 0; }
    QString pages() const override { return {}; }
};

}  // namespace

FormulaValues ParseFormula(const QString& text)
{
    FormulaValues out;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return out;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        throw ReportError(QStringLiteral("The formula \"%1\" is not name=value").arg(t));
    const QString value = t.mid(eq + 1).trimmed();
    QVariant v;
    if (value.isEmpty()) {
        v = QString();
    } else {
        const NoData none;
        v = Eval(*ParseExpr(value), none);
    }
    out.insert(t.left(eq).trimmed().toLower(), v);
    return out;
}

namespace {

FormulaValues formulaValues(const Template& t, const FormulaValues& given)
{
    FormulaValues values;
    const NoData none;
    for (const Formula& f : t.formulas)
        values.insert(f.name.toLower(), Eval(*f.defaultValue, none));
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (!values.contains(it.key()))
            throw ReportError(QStringLiteral("The report %1 has no formula named %2").arg(t.name, it.key()));
        values.insert(it.key(), it.value());
    }
    return values;
}

}  // namespace

int LayOutPages(const Template& t, const QString& dataPath, const FormulaValues& given, const PageSink& sink,
                const std::atomic<bool>* cancel)
{
    Layout l(t, formulaValues(t, given), sink, cancel);
    try {
        return l.run(dataPath);
    } catch (const db::DbError& e) {
        throw ReportError(e.path.isEmpty() ? e.message : QStringLiteral("%1: %2").arg(e.path, e.message));
    }
}

void FillPageCount(Page& page, const QString& n, bool severalPages)
{
    if (!severalPages)
        std::erase_if(page.items, [](const Item& it) { return it.severalPages; });
    for (Item& it : page.items)
        if (it.kind == Item::Text && it.text.contains(kPagesMark))
            it.text.replace(kPagesMark, n);
}

Document LayOut(const Template& t, const QString& dataPath, const FormulaValues& given, const QString& title)
{
    Document doc;
    doc.pageSize = t.pageSize;
    doc.title = title.isEmpty() ? t.name : title;
    LayOutPages(t, dataPath, given, [&](Page&& p) { doc.pages.push_back(std::move(p)); });
    for (Page& p : doc.pages)
        FillPageCount(p, QString::number(doc.pages.size()), doc.pages.size() > 1);
    return doc;
}

}  // namespace tarn::report
