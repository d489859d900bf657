/*
 * Turns a report template's text into a Template. Blank lines and lines starting with '#' are
 * dropped; each remaining line is either a top-level declaration (report, page, font, formula,
 * query, group, band) or, between a band line and its 'end', an element of that band. Parse errors
 * go through fail as a ReportError naming the file and line. File order matters: an element copies
 * the template font as read so far, and a group band must follow its group. ReadTemplate tells a
 * missing file (TemplateMissing) from one that cannot be read, and LoadTemplate returns a
 * ReportError's text as a failure.
 */
#include "platform/report/template.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace tarn::report {

namespace {

// number is the line's place in the file, counted before comments and blank lines are dropped, so
// messages point at the line the author sees.
struct Line {
    int number = 0;
    QString text;
};

[[noreturn]] void fail(const QString& path, int line, const QString& what)
{
    throw ReportError(QStringLiteral("%1, line %2: %3").arg(QFileInfo(path).fileName()).arg(line).arg(what));
}

// Splits "a b=1 c=\"x y\"" into words; quotes group, and are removed.
QStringList words(const QString& s)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    // any records that a quote was seen, so an empty pair of quotes still yields an empty word. An
    // unclosed quote takes the rest of the text into one word.
    bool any = false;
    for (const QChar c : s) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
            continue;
        }
        if (c.isSpace() && !quoted) {
            if (any || !cur.isEmpty())
                out << cur;
            cur.clear();
            any = false;
            continue;
        }
        cur += c;
    }
    if (any || !cur.isEmpty())
        out << cur;
    return out;
}

struct Options {
    QHash<QString, QString> values;
    QStringList flags;
    QStringList positional;
};

// A word with '=' after its first character is key=value; one starting with a digit, '-' or '.' is
// positional; anything else is a flag. For example, text 10 -2.5 align=Right Bold read from index
// 1 gives the positionals 10 and -2.5, align set to Right, and the flag bold. A repeated key keeps
// its last value.
Options options(const QStringList& ws, int from)
{
    Options o;
    for (int i = from; i < ws.size(); ++i) {
        const int eq = ws[i].indexOf(QLatin1Char('='));
        if (eq > 0)
            o.values.insert(ws[i].left(eq).toLower(), ws[i].mid(eq + 1));
        else if (!ws[i].isEmpty() && (ws[i].at(0).isDigit() || ws[i].at(0) == QLatin1Char('-') || ws[i].at(0) == QLatin1Char('.')))
            o.positional << ws[i];
        else
            o.flags << ws[i].toLower();
    }
    return o;
}

double number(const QString& path, int line, const QString& s)
{
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        fail(path, line, QStringLiteral("'%1' is not a number").arg(s));
    return d;
}

NodePtr expr(const QString& path, int line, const QString& s)
{
    // Reports the expression parser's message again with this file and line, so the author sees
    // where the bad expression is.
    try {
        return ParseExpr(s);
    } catch (const ReportError& e) {
        fail(path, line, e.text);
    }
}

// Walks the whole tree, so pages() nested inside any argument is found.
bool usesPageCount(const Node& n)
{
    if (n.kind == Node::Call && n.text == QLatin1String("pages"))
        return true;
    for (const NodePtr& a : n.args)
        if (usesPageCount(*a))
            return true;
    return false;
}

// What decides whether something prints. The page count is not known while the pages are
// laid (it stands for a mark until the last one is), so a condition on it would print by a
// text; an element printed on reports of several pages only says so with `several-pages`.
NodePtr condition(const QString& path, int line, const QString& s)
{
    NodePtr n = expr(path, line, s);
    if (usesPageCount(*n))
        fail(path, line, QStringLiteral("pages() cannot decide what prints; mark the element several-pages instead"));
    return n;
}

// "Total {sum(amount)} of {count()}" into literal parts and expression holes.
void parseText(const QString& path, int line, const QString& s, Element& e)
{
    // parts always ends one longer than holes: the literal before each hole, then the trailing
    // literal. For example, "Total {sum(amount)} of {count()}" gives the parts "Total ", " of "
    // and "", and the holes sum(amount) and count().
    QString lit;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        // A doubled brace stands for one literal brace; a single '}' outside a hole is kept as
        // text too.
        if (c == QLatin1Char('{') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('{')) {
            lit += c;
            i += 2;
            continue;
        }
        if (c == QLatin1Char('}') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('}')) {
            lit += c;
            i += 2;
            continue;
        }
        if (c != QLatin1Char('{')) {
            lit += c;
            ++i;
            continue;
        }
        int j = i + 1;
        QChar quote;
        // Scans to the closing '}' while skipping any '}' inside a quoted string, so {name = '}'}
        // is one hole. A quote only closes on the same character that opened it.
        while (j < s.size() && (s.at(j) != QLatin1Char('}') || !quote.isNull())) {
            const QChar q = s.at(j);
            if (quote.isNull() && (q == QLatin1Char('\'') || q == QLatin1Char('"')))
                quote = q;
            else if (q == quote)
                quote = QChar();
            ++j;
        }
        if (j >= s.size())
            fail(path, line, QStringLiteral("'{' without its '}'"));
        e.parts << lit;
        lit.clear();
        e.holes.push_back(expr(path, line, s.mid(i + 1, j - i - 1)));
        i = j + 1;
    }
    e.parts << lit;
}

// True when the expression reads the data: a bare name, or a call whose name starts with sum or
// run or is count or avg, anywhere in the tree.
bool readsData(const Node& n)
{
    if (n.kind == Node::Name)
        return true;
    if (n.kind == Node::Call && (n.text.startsWith(QLatin1String("sum")) || n.text.startsWith(QLatin1String("run"))
                                 || n.text == QLatin1String("count") || n.text == QLatin1String("avg")))
        return true;
    for (const NodePtr& a : n.args)
        if (readsData(*a))
            return true;
    return false;
}

// Only what the options name changes. The flags can only switch a style on, so a bold template
// font stays bold in every element.
void applyFont(const Options& o, ReportFont& f)
{
    if (o.values.contains(QStringLiteral("family")))
        f.family = o.values.value(QStringLiteral("family"));
    if (o.values.contains(QStringLiteral("size")))
        f.size = o.values.value(QStringLiteral("size")).toDouble();
    if (o.flags.contains(QStringLiteral("bold")))
        f.bold = true;
    if (o.flags.contains(QStringLiteral("italic")))
        f.italic = true;
    if (o.flags.contains(QStringLiteral("underline")))
        f.underline = true;
}

Element parseElement(const Template& t, const Line& l, const QString& kind, const QString& head, const QString& content)
{
    const QStringList ws = words(head);
    Element e;
    e.line = l.number;
    // The element starts from the template font as read so far, so a font line after the element
    // does not reach it.
    e.font = t.font;
    const Options o = options(ws, 1);
    if (o.positional.size() != 4)
        fail(t.path, l.number, QStringLiteral("%1 needs four numbers (x y w h, or x1 y1 x2 y2 for a line)").arg(kind));
    e.x = number(t.path, l.number, o.positional[0]);
    e.y = number(t.path, l.number, o.positional[1]);
    e.w = number(t.path, l.number, o.positional[2]);
    e.h = number(t.path, l.number, o.positional[3]);
    applyFont(o, e.font);
    const QString align = o.values.value(QStringLiteral("align"), QStringLiteral("left")).toLower();
    // Any align value other than right or center, in any case, falls back to left.
    e.align = align == QLatin1String("right") ? Align::Right : align == QLatin1String("center") ? Align::Center : Align::Left;
    e.wrap = o.flags.contains(QStringLiteral("wrap"));
    e.fill = o.flags.contains(QStringLiteral("fill"));
    if (o.values.contains(QStringLiteral("pen")))
        e.pen = number(t.path, l.number, o.values.value(QStringLiteral("pen")));
    e.format = o.values.value(QStringLiteral("format"));
    if (o.values.contains(QStringLiteral("if")))
        e.condition = condition(t.path, l.number, o.values.value(QStringLiteral("if")));
    e.severalPages = o.flags.contains(QStringLiteral("several-pages"));
    if (kind == QLatin1String("text")) {
        e.kind = Element::Text;
        parseText(t.path, l.number, content, e);
    } else if (kind == QLatin1String("field")) {
        e.kind = Element::Text;
        // A field is a text with one hole and empty literals around it, which keeps parts one
        // longer than holes.
        e.parts = {QString(), QString()};
        e.holes.push_back(expr(t.path, l.number, content));
    } else if (kind == QLatin1String("line")) {
        e.kind = Element::Line;
    } else if (kind == QLatin1String("box")) {
        e.kind = Element::Box;
    } else {
        e.kind = Element::Picture;
        e.picture = expr(t.path, l.number, content);
    }
    // Only text holes count, so hasFields is not set here for a line, box or picture.
    for (const NodePtr& h : e.holes)
        e.hasFields = e.hasFields || readsData(*h);
    return e;
}

// Named sizes are in millimetres and portrait. Any other word is read as WIDTHxHEIGHT, so 200x100
// gives 200 by 100. A word without an 'x' past its first character gives an empty size, which the
// caller rejects.
QSizeF pageSize(const QString& s)
{
    const QString k = s.toLower();
    if (k == QLatin1String("a4")) return {210, 297};
    if (k == QLatin1String("a5")) return {148, 210};
    if (k == QLatin1String("letter")) return {215.9, 279.4};
    if (k == QLatin1String("legal")) return {215.9, 355.6};
    const int x = k.indexOf(QLatin1Char('x'));
    if (x > 0)
        return {k.left(x).toDouble(), k.mid(x + 1).toDouble()};
    return {};
}

const QHash<QString, Band::Kind>& bandKinds()
{
    static const QHash<QString, Band::Kind> k = {
        {QStringLiteral("reportheader"), Band::ReportHeader}, {QStringLiteral("pageheader"), Band::PageHeader},
        {QStringLiteral("groupheader"), Band::GroupHeader},   {QStringLiteral("detail"), Band::Detail},
        {QStringLiteral("groupfooter"), Band::GroupFooter},   {QStringLiteral("pagefooter"), Band::PageFooter},
        {QStringLiteral("reportfooter"), Band::ReportFooter}};
    return k;
}

}  // namespace

// Returns bands of one kind in file order. The group name matches in any case, and bands outside a
// group match an empty group. The pointers point into bands and hold only while that vector is
// unchanged.
std::vector<const Band*> Template::bandsOf(Band::Kind kind, const QString& group) const
{
    std::vector<const Band*> out;
    for (const Band& b : bands)
        if (b.kind == kind && b.group.compare(group, Qt::CaseInsensitive) == 0)
            out.push_back(&b);
    return out;
}

Template ParseTemplate(const QString& text, const QString& path)
{
    Template t;
    t.path = path;
    t.name = QFileInfo(path).completeBaseName();
    std::vector<Line> lines;
    int n = 0;
    // n counts every line, the dropped ones too. Removing '\r' lets files with Windows line ends
    // parse.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++n;
        QString s = raw;
        s.remove(QLatin1Char('\r'));
        if (s.trimmed().startsWith(QLatin1Char('#')) || s.trimmed().isEmpty())
            continue;
        lines.push_back({n, s});
    }
    // band points into t.bands. It stays valid because t.bands only grows at top level, after the
    // open band has been closed by its 'end'.
    Band* band = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const QString s = l.text.trimmed();
        const int bar = s.indexOf(QLatin1Char('|'));
        const QString head = bar >= 0 ? s.left(bar).trimmed() : s;
        const QString content = bar >= 0 ? s.mid(bar + 1).trimmed() : QString();
        const QStringList ws = words(head);
        const QString key = ws.value(0).toLower();
        if (band) {
            if (key == QLatin1String("end")) {
                band = nullptr;
                continue;
            }
            if (key == QLatin1String("text") || key == QLatin1String("field") || key == QLatin1String("line")
                || key == QLatin1String("box") || key == QLatin1String("picture")) {
                // A text may be empty, but a field or picture without an expression fails.
                if ((key == QLatin1String("field") || key == QLatin1String("picture")) && content.isEmpty())
                    fail(path, l.number, QStringLiteral("%1 needs '| expression'").arg(key));
                band->elements.push_back(parseElement(t, l, key, head, content));
                continue;
            }
            fail(path, l.number, QStringLiteral("unknown element '%1' (text, field, line, box, picture or end)").arg(ws.value(0)));
        }
        if (key == QLatin1String("report")) {
            // mid(6) skips the six letters of 'report', so "report Monthly sales" names the report
            // Monthly sales in place of the file's base name.
            t.name = s.mid(6).trimmed();
        } else if (key == QLatin1String("page")) {
            const Options o = options(ws, 1);
            // Each size word replaces the one before it. landscape is applied after all of them,
            // so both "page a4 landscape" and "page landscape a4" give 297 by 210.
            for (const QString& f : o.flags + o.positional) {
                if (f == QLatin1String("landscape"))
                    continue;
                const QSizeF sz = pageSize(f);
                if (sz.isEmpty())
                    fail(path, l.number, QStringLiteral("unknown page size '%1'").arg(f));
                t.pageSize = sz;
            }
            if (o.flags.contains(QStringLiteral("landscape")))
                t.pageSize.transpose();
            if (o.values.contains(QStringLiteral("margins"))) {
                // For example, margins=10,15,10,20 sets left, top, right and bottom in that order.
                const QStringList m = o.values.value(QStringLiteral("margins")).split(QLatin1Char(','));
                if (m.size() != 4)
                    fail(path, l.number, QStringLiteral("margins need four numbers: left,top,right,bottom"));
                t.marginLeft = number(path, l.number, m[0]);
                t.marginTop = number(path, l.number, m[1]);
                t.marginRight = number(path, l.number, m[2]);
                t.marginBottom = number(path, l.number, m[3]);
            }
        } else if (key == QLatin1String("font")) {
            applyFont(options(ws, 1), t.font);
        } else if (key == QLatin1String("formula")) {
            // mid(7) skips 'formula', so "formula co = 'x'" defines co as 'x'. With no '=', or
            // nothing after it, the formula is the empty text ''.
            const QString rest = s.mid(7).trimmed();
            const int eq = rest.indexOf(QLatin1Char('='));
            const QString name = (eq >= 0 ? rest.left(eq) : rest).trimmed();
            if (name.isEmpty())
                fail(path, l.number, QStringLiteral("formula needs a name"));
            t.formulas.push_back({name, eq >= 0 && !rest.mid(eq + 1).trimmed().isEmpty()
                                            ? expr(path, l.number, rest.mid(eq + 1))
                                            : ParseExpr(QStringLiteral("''"))});
        } else if (key == QLatin1String("query")) {
            const int colon = s.indexOf(QLatin1Char(':'));
            Query q;
            // The name and options are what comes before the first ':', and the rest of the line
            // is the SQL. Without a ':', the SQL follows on its own lines.
            const QStringList qw = words(colon >= 0 ? s.left(colon) : s);
            q.name = qw.value(1);
            if (q.name.isEmpty())
                fail(path, l.number, QStringLiteral("query needs a name"));
            q.file = options(qw, 2).values.value(QStringLiteral("from"));
            // A folder separator or a leading '.' is refused, which keeps from= a bare file name.
            if (q.file.contains(QLatin1Char('/')) || q.file.contains(QLatin1Char('\\')) || q.file.startsWith(QLatin1Char('.')))
                fail(path, l.number, QStringLiteral("from= names a file beside the data file, without a folder"));
            if (colon >= 0) {
                q.sql = s.mid(colon + 1).trimmed();
            } else {
                QStringList sql;
                // Collects lines up to one that is just 'end' and joins them with spaces. i is
                // left on the 'end' line, and the outer loop's ++i steps past it.
                for (++i; i < lines.size() && lines[i].text.trimmed().toLower() != QLatin1String("end"); ++i)
                    sql << lines[i].text.trimmed();
                if (i >= lines.size())
                    fail(path, l.number, QStringLiteral("query %1 has no 'end'").arg(q.name));
                q.sql = sql.join(QLatin1Char(' '));
            }
            t.queries.push_back(q);
        } else if (key == QLatin1String("group")) {
            const Options o = options(ws, 2);
            Group g;
            g.name = ws.value(1);
            if (g.name.isEmpty() || !o.values.contains(QStringLiteral("key")))
                fail(path, l.number, QStringLiteral("group needs a name and key=\"expression\""));
            g.key = expr(path, l.number, o.values.value(QStringLiteral("key")));
            if (o.values.contains(QStringLiteral("newpage")))
                g.newPage = condition(path, l.number, o.values.value(QStringLiteral("newpage")));
            g.repeatHeader = o.flags.contains(QStringLiteral("repeat-header"));
            t.groups.push_back(g);
        } else if (key == QLatin1String("band")) {
            const QString kind = ws.value(1).toLower();
            if (!bandKinds().contains(kind))
                fail(path, l.number, QStringLiteral("unknown band '%1'").arg(ws.value(1)));
            Band b;
            b.kind = bandKinds().value(kind);
            int from = 2;
            // A group band names its group as its third word, and that group must be declared
            // above it; the match ignores case.
            if (b.kind == Band::GroupHeader || b.kind == Band::GroupFooter) {
                b.group = ws.value(2);
                from = 3;
                bool known = false;
                for (const Group& g : t.groups)
                    known = known || g.name.compare(b.group, Qt::CaseInsensitive) == 0;
                if (!known)
                    fail(path, l.number, QStringLiteral("band %1 names no declared group ('%2')").arg(kind, b.group));
            }
            const Options o = options(ws, from);
            if (o.values.contains(QStringLiteral("height")))
                b.height = number(path, l.number, o.values.value(QStringLiteral("height")));
            if (o.values.contains(QStringLiteral("if")))
                b.condition = condition(path, l.number, o.values.value(QStringLiteral("if")));
            b.suppressBlank = o.flags.contains(QStringLiteral("suppress-blank"));
            b.newPageAfter = o.flags.contains(QStringLiteral("newpage-after"));
            t.bands.push_back(b);
            band = &t.bands.back();
        } else {
            fail(path, l.number, QStringLiteral("unknown line '%1'").arg(ws.value(0)));
        }
    }
    if (band)
        fail(path, lines.empty() ? 0 : lines.back().number, QStringLiteral("the last band has no 'end'"));
    return t;
}

Result<Template> LoadTemplate(const QString& path)
{
    try {
        return ReadTemplate(path);
    } catch (const ReportError& e) {
        return Fail(e.text);
    }
}

// isFile separates a missing template, or a folder in its place, from one that exists but cannot
// be opened; Run reports the two differently.
Template ReadTemplate(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile())
        throw TemplateMissing(QStringLiteral("The report template %1 was not found").arg(path));
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("The report template %1 cannot be read: %2").arg(path, f.errorString()));
    return ParseTemplate(QString::fromUtf8(f.readAll()), path);
}

}  // namespace tarn::report
