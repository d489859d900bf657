#include "platform/report/layout.h"

#include "platform/clock.h"
#include "platform/db.h"
#include "platform/log.h"
#include "platform/textwrap.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace tarn::report {

namespace {

// Stands for the page count until the last page is known.
const QString kPagesMark = QStringLiteral("\uE000PAGES\uE000");

struct Table {
    QHash<QString, int> columns;  // lower-case name -> index
    std::vector<std::vector<QVariant>> rows;
};

// Named parameters ":name" become bound "?" values; nothing from outside is ever SQL text.
Table runQuery(db::Connection& c, const Query& q, const FormulaValues& formulas)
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
    Table t;
    bool first = true;
    c.forEach(sql, params, [&](const db::Row& r) {
        if (first) {
            for (int i = 0; i < r.count(); ++i)
                t.columns.insert(r.name(i).toLower(), i);
            first = false;
        }
        std::vector<QVariant> v(size_t(r.count()));
        for (int i = 0; i < r.count(); ++i)
            v[size_t(i)] = r.at(i);
        t.rows.push_back(std::move(v));
        return true;
    });
    if (first) {
        // No rows: the column names still answer (with empty values).
        // (SQLite names a statement's columns once it has run.)
        QSqlQuery probe(c.handle());
        probe.setForwardOnly(true);
        const bool ran = probe.prepare(sql);
        for (const QVariant& p : params)
            probe.addBindValue(p.typeId() == QMetaType::Bool ? QVariant(p.toBool() ? 1 : 0) : p);
        if (ran && probe.exec()) {
            const QSqlRecord rec = probe.record();
            for (int i = 0; i < rec.count(); ++i)
                t.columns.insert(rec.fieldName(i).toLower(), i);
        }
    }
    return t;
}

QStringList wrapText(const QString& text, double widthMm, const QFontMetricsF& fm)
{
    QStringList out;
    const double limit = widthMm * kPaperPxPerMm;
    for (const QString& para : text.split(QLatin1Char('\n')))
        out << WrapWords(para, [&](const QString& line) { return fm.horizontalAdvance(line) <= limit; });
    return out;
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

class Layout {
public:
    Layout(const Template& t, const FormulaValues& f) : t_(t), formulas_(f)
    {
        doc_.pageSize = t.pageSize;
    }

    void load(const QString& dataPath)
    {
        db::Connection c = db::Connection::open(dataPath, true);
        for (const Query& q : t_.queries) {
            std::optional<db::Connection> other;
            if (!q.file.isEmpty())
                other.emplace(db::Connection::open(QFileInfo(dataPath).absoluteDir().filePath(q.file), true));
            Table tab = runQuery(other ? *other : c, q, formulas_);
            if (q.name.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0)
                main_ = std::move(tab);
            else
                lookups_.insert(q.name.toLower(), std::move(tab));
        }
    }

    Document run(const QString& title)
    {
        doc_.title = title.isEmpty() ? t_.name : title;
        const int n = int(main_.rows.size());
        computeGroups(n);
        newPage(0);
        for (const Band* b : t_.bandsOf(Band::ReportHeader))
            emitBand(*b, 0, 0, n);
        std::vector<int> open(t_.groups.size(), -1);  // start row of each open group instance
        for (int i = 0; i < n; ++i) {
            int changed = int(t_.groups.size());
            for (size_t g = 0; g < t_.groups.size(); ++g)
                if (i == 0 || starts_[g][size_t(i)]) {
                    changed = int(g);
                    break;
                }
            if (i > 0)
                for (int g = int(t_.groups.size()) - 1; g >= changed; --g)
                    closeGroup(size_t(g), i - 1);
            for (size_t g = size_t(changed); g < t_.groups.size(); ++g) {
                open[g] = i;
                if (i > 0 && breaks_[g] && bodyOnPage_)
                    breakPage(i);
                openGroups_ = int(g) + 1;
                for (const Band* b : t_.bandsOf(Band::GroupHeader, t_.groups[g].name))
                    emitBand(*b, i, i, groupEnd(g, i));
            }
            openGroups_ = int(t_.groups.size());
            const int inner = t_.groups.empty() ? -1 : int(t_.groups.size()) - 1;
            for (const Band* b : t_.bandsOf(Band::Detail))
                emitBand(*b, i, inner < 0 ? 0 : open[size_t(inner)], inner < 0 ? n : groupEnd(size_t(inner), i));
        }
        if (n > 0)
            for (int g = int(t_.groups.size()) - 1; g >= 0; --g)
                closeGroup(size_t(g), n - 1);
        openGroups_ = 0;
        for (const Band* b : t_.bandsOf(Band::ReportFooter))
            emitBand(*b, std::max(0, n - 1), 0, n);
        closePage(std::max(0, n - 1));
        const QString count = QString::number(doc_.pages.size());
        for (Page& p : doc_.pages)
            for (Item& it : p.items)
                if (it.kind == Item::Text && it.text.contains(kPagesMark))
                    it.text.replace(kPagesMark, count);
        return std::move(doc_);
    }

    QVariant field(const QString& name, int row) const
    {
        const QString key = name.toLower();
        const int dot = key.indexOf(QLatin1Char('.'));
        if (dot > 0) {
            const auto it = lookups_.constFind(key.left(dot));
            if (it != lookups_.constEnd()) {
                const auto col = it->columns.constFind(key.mid(dot + 1));
                if (col == it->columns.constEnd())
                    throw ReportError(QStringLiteral("query %1 has no column %2").arg(key.left(dot), key.mid(dot + 1)));
                return it->rows.empty() ? QVariant(QString()) : it->rows.front()[size_t(*col)];
            }
            const QString k = key.startsWith(QLatin1String("main.")) ? key.mid(5) : key;
            return field(k, row);
        }
        const auto col = main_.columns.constFind(key);
        if (col != main_.columns.constEnd())
            return row >= 0 && row < int(main_.rows.size()) ? main_.rows[size_t(row)][size_t(*col)] : QVariant(QString());
        const auto f = formulas_.constFind(key);
        if (f != formulas_.constEnd())
            return *f;
        throw ReportError(QStringLiteral("unknown field or formula '%1'").arg(name));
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
            to = std::min(row + 1, int(main_.rows.size()));
        }
        if (to < from)
            to = from;
        if (fn.endsWith(QLatin1String("count")))
            return qlonglong(to - from);
        const std::vector<qint64>& pre = prefix(node);
        const qint64 micros = pre[size_t(to)] - pre[size_t(from)];
        double sum = double(micros) / 1e6;
        if (fn == QLatin1String("avg"))
            return to > from ? sum / (to - from) : 0.0;
        return sum;
    }

    int page() const { return int(doc_.pages.size()); }

private:
    friend class RowScope;

    size_t groupIndex(const QString& name) const
    {
        for (size_t g = 0; g < t_.groups.size(); ++g)
            if (t_.groups[g].name.compare(name, Qt::CaseInsensitive) == 0)
                return g;
        throw ReportError(QStringLiteral("no group named '%1'").arg(name));
    }

    // Sums of every prefix of the rows, in millionths, so each sum is one subtraction.
    const std::vector<qint64>& prefix(const Node& node)
    {
        auto it = prefix_.find(&node);
        if (it != prefix_.end())
            return it->second;
        std::vector<qint64> pre(main_.rows.size() + 1, 0);
        for (size_t i = 0; i < main_.rows.size(); ++i) {
            RowScope s(*this, int(i), int(i), int(i) + 1);
            double v = 0;
            ToNumber(Eval(*node.args[0], s), v);
            pre[i + 1] = pre[i] + qint64(std::llround(v * 1e6));
        }
        return prefix_.emplace(&node, std::move(pre)).first->second;
    }

    void computeGroups(int n)
    {
        starts_.assign(t_.groups.size(), std::vector<bool>(size_t(n), false));
        breaks_.assign(t_.groups.size(), false);
        for (size_t g = 0; g < t_.groups.size(); ++g) {
            QString prev;
            for (int i = 0; i < n; ++i) {
                RowScope s(*this, i, i, i + 1);
                const QString k = ToText(Eval(*t_.groups[g].key, s));
                starts_[g][size_t(i)] = i == 0 || k.compare(prev, Qt::CaseInsensitive) != 0 || (g > 0 && starts_[g - 1][size_t(i)]);
                prev = k;
            }
            if (t_.groups[g].newPage) {
                RowScope s(*this, 0, 0, n);
                breaks_[g] = ToBool(Eval(*t_.groups[g].newPage, s));
            }
        }
        // Each row's group bounds, found once: every detail row and every page asks for them,
        // and walking to a group's ends each time made a long listing quadratic.
        firstOf_.assign(t_.groups.size(), std::vector<int>(size_t(n), 0));
        endOf_.assign(t_.groups.size(), std::vector<int>(size_t(n), n));
        for (size_t g = 0; g < t_.groups.size(); ++g) {
            for (int i = 0; i < n; ++i)
                firstOf_[g][size_t(i)] = starts_[g][size_t(i)] ? i : firstOf_[g][size_t(i - 1)];
            for (int i = n - 1; i >= 0; --i)
                endOf_[g][size_t(i)] = i + 1 == n || starts_[g][size_t(i + 1)] ? i + 1 : endOf_[g][size_t(i + 1)];
        }
    }

    // The end (one past the last row) and the first row of the group holding row.
    int groupEnd(size_t g, int row) const
    {
        const int n = int(main_.rows.size());
        return row >= 0 && row < n ? endOf_[g][size_t(row)] : std::max(row + 1, n);
    }
    int groupStart(size_t g, int row) const
    {
        const int n = int(main_.rows.size());
        return row >= 0 && row < n ? firstOf_[g][size_t(row)] : std::max(0, std::min(row, n));
    }

    void closeGroup(size_t g, int lastRow)
    {
        openGroups_ = int(g) + 1;
        for (const Band* b : t_.bandsOf(Band::GroupFooter, t_.groups[g].name))
            emitBand(*b, lastRow, groupStart(g, lastRow), lastRow + 1);
        openGroups_ = int(g);
    }

    double footerHeight() const
    {
        double h = 0;
        for (const Band* b : t_.bandsOf(Band::PageFooter))
            h += b->height;
        return h;
    }
    double limit() const { return t_.pageSize.height() - t_.marginBottom - footerHeight(); }

    void newPage(int row)
    {
        doc_.pages.emplace_back();
        y_ = t_.marginTop;
        bodyOnPage_ = false;
        for (const Band* b : t_.bandsOf(Band::PageHeader))
            place(*b, row, 0, int(main_.rows.size()), true);
        for (int g = 0; g < openGroups_; ++g)
            if (t_.groups[size_t(g)].repeatHeader)
                for (const Band* b : t_.bandsOf(Band::GroupHeader, t_.groups[size_t(g)].name))
                    place(*b, row, groupStart(size_t(g), row), groupEnd(size_t(g), row), true);
    }

    void closePage(int row)
    {
        y_ = t_.pageSize.height() - t_.marginBottom - footerHeight();
        for (const Band* b : t_.bandsOf(Band::PageFooter))
            place(*b, row, 0, int(main_.rows.size()), true);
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

    // Lays one band at the current position; a band that does not fit starts a new page.
    void place(const Band& b, int row, int begin, int end, bool fixed)
    {
        RowScope s(*this, row, begin, end);
        if (b.condition && !ToBool(Eval(*b.condition, s)))
            return;
        std::vector<Item> items;
        double height = b.height;
        bool anyField = false, anyValue = false;
        for (const Element& e : b.elements) {
            if (e.condition && !ToBool(Eval(*e.condition, s)))
                continue;
            Item it;
            it.font = e.font;
            it.align = e.align;
            it.pen = e.pen;
            it.fill = e.fill;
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
                if (e.wrap || text.contains(QLatin1Char('\n'))) {
                    const QFontMetricsF& fm = PaperMetrics(e.font);
                    const QStringList lines = e.wrap ? wrapText(text, e.w, fm) : text.split(QLatin1Char('\n'));
                    text = lines.join(QLatin1Char('\n'));
                    const double lh = fm.height() / kPaperPxPerMm;
                    const double needed = std::max(e.h, lines.size() * lh);
                    it.rect.setHeight(needed);
                    height = std::max(height, e.y + needed);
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
            items.push_back(std::move(it));
        }
        if (b.suppressBlank && anyField && !anyValue)
            return;
        if (!fixed && bodyOnPage_ && y_ + height > limit() + 1e-6) {
            breakPage(row);
        }
        for (Item& it : items) {
            it.rect.translate(t_.marginLeft, y_);
            doc_.pages.back().items.push_back(std::move(it));
        }
        y_ += height;
        if (!fixed) {
            bodyOnPage_ = true;
            if (b.newPageAfter)
                pendingBreak_ = true;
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
    Table main_;
    QHash<QString, Table> lookups_;
    Document doc_;
    std::vector<std::vector<bool>> starts_;
    std::vector<std::vector<int>> firstOf_, endOf_;
    std::vector<bool> breaks_;
    std::map<const Node*, std::vector<qint64>> prefix_;
    QHash<QString, QImage> pictures_;
    double y_ = 0;
    bool bodyOnPage_ = false;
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

Document LayOut(const Template& t, const QString& dataPath, const FormulaValues& given, const QString& title)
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
    Layout l(t, values);
    try {
        l.load(dataPath);
    } catch (const db::DbError& e) {
        throw ReportError(e.path.isEmpty() ? e.message : QStringLiteral("%1: %2").arg(e.path, e.message));
    }
    return l.run(title);
}

}  // namespace tarn::report
