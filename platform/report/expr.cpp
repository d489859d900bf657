/*
 * Turns report expression text into a tree of Node values and evaluates that tree against a Scope.
 * Parser reads the text with one token of lookahead and builds Literal, Name, Call, Unary and
 * Binary nodes by recursive descent; ParseExpr is its entry point. Eval walks a node and asks the
 * Scope for names, aggregates and page numbers, handing function calls to call(). ToNumber, ToText
 * and ToBool are the conversions that every operator and function goes through. FormatValue
 * applies number patterns through formatNumber and date patterns through formatDate.
 */
#include "platform/report/expr.h"

#include "platform/clock.h"
#include "platform/dates.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace tarn::report {

namespace {

// One lexeme; text holds the number's digits, a string's content without its quotes, an identifier
// or an operator, and number is set only for Number.
struct Token {
    enum Kind { End, Number, String, Ident, Op };
    Kind kind = End;
    QString text;
    double number = 0;
};

// Each parse level calls the next tighter one, so precedence runs from loosest to tightest as or,
// and, not, comparisons, &, + and -, * and /, unary minus, then literals, names, calls and
// parentheses.
class Parser {
public:
    // Reading the first token here keeps tok_ always holding the next unconsumed token, which
    // every parse method relies on.
    explicit Parser(const QString& src) : src_(src) { next(); }

    NodePtr parseAll()
    {
        NodePtr n = parseOr();
        // Trailing tokens are rejected, so "1 2" fails with "unexpected '2'" rather than yielding
        // 1.
        if (tok_.kind != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        // The whole source text goes into the message, so the caller can see which template
        // expression failed.
        throw ReportError(QStringLiteral("%1 in expression \"%2\"").arg(what, src_));
    }

    void next()
    {
        while (pos_ < src_.size() && src_.at(pos_).isSpace())
            ++pos_;
        tok_ = Token{};
        if (pos_ >= src_.size())
            return;
        const QChar c = src_.at(pos_);
        if (c.isDigit() || (c == QLatin1Char('.') && pos_ + 1 < src_.size() && src_.at(pos_ + 1).isDigit())) {
            const int start = pos_;
            while (pos_ < src_.size() && (src_.at(pos_).isDigit() || src_.at(pos_) == QLatin1Char('.')))
                ++pos_;
            tok_.kind = Token::Number;
            tok_.text = src_.mid(start, pos_ - start);
            bool ok = false;
            tok_.number = tok_.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(tok_.text));
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote inside is written twice, as in the formulas the callers pass.
            QString s;
            ++pos_;
            for (;;) {
                if (pos_ >= src_.size())
                    fail(QStringLiteral("unterminated text"));
                // With 'it''s', the doubled quote adds one quote and skips two characters, and the
                // next lone quote ends the text, giving it's.
                if (src_.at(pos_) == c) {
                    if (pos_ + 1 < src_.size() && src_.at(pos_ + 1) == c) {
                        s += c;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                s += src_.at(pos_++);
            }
            tok_.kind = Token::String;
            tok_.text = s;
            return;
        }
        // Dots count as part of an identifier, so "query.field" arrives as a single Name for the
        // scope to resolve.
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = pos_;
            while (pos_ < src_.size()
                   && (src_.at(pos_).isLetterOrNumber() || src_.at(pos_) == QLatin1Char('_') || src_.at(pos_) == QLatin1Char('.')))
                ++pos_;
            tok_.kind = Token::Ident;
            tok_.text = src_.mid(start, pos_ - start);
            return;
        }
        // The two-character operators are tried before the single ones, so "<=" is not read as "<"
        // followed by "="; "!=" is stored as "<>", leaving the evaluator one spelling for each
        // operator.
        static const QStringList two = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!=")};
        for (const QString& op : two)
            if (src_.mid(pos_, 2) == op) {
                tok_.kind = Token::Op;
                tok_.text = op == QLatin1String("!=") ? QStringLiteral("<>") : op;
                pos_ += 2;
                return;
            }
        if (QStringLiteral("+-*/&=<>(),").contains(c)) {
            tok_.kind = Token::Op;
            tok_.text = QString(c);
            ++pos_;
            return;
        }
        fail(QStringLiteral("unexpected character '%1'").arg(c));
    }

    bool isOp(const char* op) const { return tok_.kind == Token::Op && tok_.text == QLatin1String(op); }
    // Keywords such as and, or and not are plain identifiers matched without case, so "AND" works
    // as well.
    bool isWord(const char* w) const { return tok_.kind == Token::Ident && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }

    static NodePtr binary(const QString& op, NodePtr a, NodePtr b)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->text = op;
        n->args = {std::move(a), std::move(b)};
        return n;
    }

    // The loop folds operators to the left, so "a or b or c" becomes (a or b) or c.
    NodePtr parseOr()
    {
        NodePtr l = parseAnd();
        while (isWord("or")) {
            next();
            l = binary(QStringLiteral("or"), l, parseAnd());
        }
        return l;
    }
    NodePtr parseAnd()
    {
        NodePtr l = parseNot();
        while (isWord("and")) {
            next();
            l = binary(QStringLiteral("and"), l, parseNot());
        }
        return l;
    }
    NodePtr parseNot()
    {
        // Not binds looser than comparisons, so "not a = b" means not (a = b); "not not x"
        // recurses.
        if (isWord("not")) {
            next();
            auto n = std::make_shared<Node>();
            n->kind = Node::Unary;
            n->text = QStringLiteral("not");
            n->args = {parseNot()};
            return n;
        }
        return parseCompare();
    }
    NodePtr parseCompare()
    {
        NodePtr l = parseConcat();
        // Comparisons chain left to right, so "1 < 2 < 3" parses as (1 < 2) < 3 and compares the
        // first result with 3.
        while (tok_.kind == Token::Op
               && (tok_.text == QLatin1String("=") || tok_.text == QLatin1String("<>") || tok_.text == QLatin1String("<")
                   || tok_.text == QLatin1String(">") || tok_.text == QLatin1String("<=") || tok_.text == QLatin1String(">="))) {
            const QString op = tok_.text;
            next();
            l = binary(op, l, parseConcat());
        }
        return l;
    }
    NodePtr parseConcat()
    {
        NodePtr l = parseAdd();
        // Concatenation sits below + and -, so "a & 1 + 2" joins a with 3.
        while (isOp("&")) {
            next();
            l = binary(QStringLiteral("&"), l, parseAdd());
        }
        return l;
    }
    NodePtr parseAdd()
    {
        NodePtr l = parseMul();
        while (isOp("+") || isOp("-")) {
            const QString op = tok_.text;
            next();
            l = binary(op, l, parseMul());
        }
        return l;
    }
    NodePtr parseMul()
    {
        NodePtr l = parseUnary();
        while (isOp("*") || isOp("/")) {
            const QString op = tok_.text;
            next();
            l = binary(op, l, parseUnary());
        }
        return l;
    }
    NodePtr parseUnary()
    {
        // Unary minus binds tighter than * and /, so "-2 * 3" is (-2) * 3; "--2" recurses to 2.
        if (isOp("-")) {
            next();
            auto n = std::make_shared<Node>();
            n->kind = Node::Unary;
            n->text = QStringLiteral("-");
            n->args = {parseUnary()};
            return n;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary()
    {
        auto n = std::make_shared<Node>();
        switch (tok_.kind) {
        case Token::Number:
            n->kind = Node::Literal;
            n->value = tok_.number;
            next();
            return n;
        case Token::String:
            n->kind = Node::Literal;
            n->value = tok_.text;
            next();
            return n;
        case Token::Ident: {
            const QString id = tok_.text;
            next();
            // The function name is lowered so that SUM( and sum( match; the argument count and the
            // name itself are checked only when call() evaluates the node.
            if (isOp("(")) {
                next();
                n->kind = Node::Call;
                n->text = id.toLower();
                if (!isOp(")")) {
                    for (;;) {
                        n->args.push_back(parseOr());
                        if (isOp(","))
                            next();
                        else
                            break;
                    }
                }
                if (!isOp(")"))
                    fail(QStringLiteral("missing ')' after the arguments of %1").arg(id));
                next();
                return n;
            }
            // True and false become bool literals only when no "(" follows them.
            if (id.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || id.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                n->kind = Node::Literal;
                n->value = id.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                return n;
            }
            // A Name keeps its original case; the scope decides what it resolves to.
            n->kind = Node::Name;
            n->text = id;
            return n;
        }
        case Token::Op:
            if (isOp("(")) {
                next();
                // Parentheses leave no node of their own; the inner tree is returned as it is.
                NodePtr inner = parseOr();
                if (!isOp(")"))
                    fail(QStringLiteral("missing ')'"));
                next();
                return inner;
            }
            fail(QStringLiteral("unexpected '%1'").arg(tok_.text));
        // Running out of tokens where an operand is expected falls through to "unexpected end".
        case Token::End:
            break;
        }
        fail(QStringLiteral("unexpected end"));
    }

    QString src_;
    int pos_ = 0;
    Token tok_;
};

// Numbers are compared when either side is a non-text value that reads as a number and the other
// side reads as one too. Example: 10 against "9" compares 10 > 9 and gives 1, but "10" against "9"
// are both text and compare as text, giving -1.
int compareValues(const QVariant& a, const QVariant& b)
{
    double x = 0, y = 0;
    const bool an = a.typeId() != QMetaType::QString && ToNumber(a, x);
    const bool bn = b.typeId() != QMetaType::QString && ToNumber(b, y);
    if ((an && ToNumber(b, y)) || (bn && ToNumber(a, x)))
        return x < y ? -1 : (x > y ? 1 : 0);
    // Text compares without case, as the data files do.
    return QString::compare(ToText(a), ToText(b), Qt::CaseInsensitive);
}

double num(const QVariant& v)
{
    double d = 0;
    ToNumber(v, d);
    return d;
}

void needArgs(const Node& n, size_t lo, size_t hi)
{
    if (n.args.size() < lo || n.args.size() > hi)
        throw ReportError(QStringLiteral("%1() takes %2 argument(s)").arg(n.text).arg(lo == hi ? QString::number(lo) : QStringLiteral("%1 to %2").arg(lo).arg(hi)));
}

QVariant call(const Node& n, const Scope& scope)
{
    const QString& f = n.text;
    // arg evaluates lazily, so an argument is computed only when a branch asks for it, and again
    // each time it is asked for.
    auto arg = [&](size_t i) { return Eval(*n.args[i], scope); };
    auto str = [&](size_t i) { return ToText(arg(i)); };
    if (f == QLatin1String("sum") || f == QLatin1String("avg") || f == QLatin1String("runsum")) {
        needArgs(n, 1, 2);
        // The first argument is handed to the scope as a node, unevaluated, so the scope can total
        // it over rows; the optional second argument is evaluated to the group name's text.
        return scope.aggregate(n, f, n.args.size() > 1 ? ToText(Eval(*n.args[1], scope)) : QString());
    }
    if (f == QLatin1String("count") || f == QLatin1String("runcount")) {
        needArgs(n, 0, 1);
        return scope.aggregate(n, f, n.args.empty() ? QString() : ToText(Eval(*n.args[0], scope)));
    }
    if (f == QLatin1String("page")) return scope.page();
    if (f == QLatin1String("pages")) return scope.pages();
    if (f == QLatin1String("today")) return clock::Today();
    if (f == QLatin1String("iif")) {
        needArgs(n, 3, 3);
        // Only the condition and the chosen branch are evaluated, so the branch not taken can
        // never throw.
        return ToBool(arg(0)) ? arg(1) : arg(2);
    }
    if (f == QLatin1String("left") || f == QLatin1String("right")) {
        needArgs(n, 2, 2);
        // The count is truncated toward zero and a negative count becomes 0, so left("abc", -1)
        // gives an empty text.
        const int k = std::max(0, int(num(arg(1))));
        return f == QLatin1String("left") ? str(0).left(k) : str(0).right(k);
    }
    if (f == QLatin1String("mid")) {
        needArgs(n, 2, 3);
        const int start = std::max(1, int(num(arg(1))));
        // Positions are 1-based and a start below 1 counts as 1: mid("abcdef", 2, 3) takes mid(1,
        // 3), giving "bcd".
        return n.args.size() > 2 ? str(0).mid(start - 1, std::max(0, int(num(arg(2))))) : str(0).mid(start - 1);
    }
    if (f == QLatin1String("len")) { needArgs(n, 1, 1); return qlonglong(str(0).size()); }
    if (f == QLatin1String("trim")) { needArgs(n, 1, 1); return str(0).trimmed(); }
    if (f == QLatin1String("upper") || f == QLatin1String("ucase")) { needArgs(n, 1, 1); return str(0).toUpper(); }
    if (f == QLatin1String("lower") || f == QLatin1String("lcase")) { needArgs(n, 1, 1); return str(0).toLower(); }
    if (f == QLatin1String("instr")) {
        needArgs(n, 2, 2);
        // Gives a 1-based position found without regard to case, or 0 when the text is absent,
        // because indexOf returns -1.
        return qlonglong(str(0).indexOf(str(1), 0, Qt::CaseInsensitive) + 1);
    }
    if (f == QLatin1String("replace")) { needArgs(n, 3, 3); return str(0).replace(str(1), str(2), Qt::CaseInsensitive); }
    // Text made only of whitespace counts as empty.
    if (f == QLatin1String("isempty")) { needArgs(n, 1, 1); return str(0).trimmed().isEmpty(); }
    if (f == QLatin1String("format")) { needArgs(n, 2, 2); return FormatValue(arg(0), str(1)); }
    if (f == QLatin1String("text")) { needArgs(n, 1, 1); return str(0); }
    if (f == QLatin1String("val")) { needArgs(n, 1, 1); return num(arg(0)); }
    if (f == QLatin1String("date")) {
        needArgs(n, 1, 1);
        const QDate d = dates::ParseAny(str(0));
        // An unreadable date gives an empty text, not an invalid QDate.
        return d.isValid() ? QVariant(d) : QVariant(QString());
    }
    throw ReportError(QStringLiteral("unknown function %1()").arg(f));
}

// A comma goes before every digit whose distance from the end is a multiple of three: "1234567"
// has n = 7, so the comma goes at i = 1 and at i = 4, giving "1,234,567".
QString groupDigits(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// Only the number of decimals and whether to group are taken from the pattern; its other
// characters are not copied to the result.
QString formatNumber(double v, const QString& pattern)
{
    // The decimals are the 0 and # characters right after the first dot, so "#,##0.00" gives 2 and
    // a pattern without a dot gives 0.
    const int dot = pattern.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (dot >= 0)
        for (int i = dot + 1; i < pattern.size() && (pattern.at(i) == QLatin1Char('0') || pattern.at(i) == QLatin1Char('#')); ++i)
            ++decimals;
    const bool grouped = pattern.left(dot < 0 ? pattern.size() : dot).contains(QLatin1Char(','));
    // Half away from zero, after the binary noise of the stored value is removed.
    const double scale = std::pow(10.0, decimals);
    // Example with 2.675 and "0.00": the value times 100 is 267.49999…, which rounds to 267.5 at
    // millionths and then half away from zero to 268, giving "2.68".
    const double scaled = std::round(std::round(std::fabs(v) * scale * 1e6) / 1e6);
    // The sign is shown only when something non-zero survives rounding, so -0.001 with "0.00"
    // prints "0.00".
    const bool negative = v < 0 && scaled > 0;
    QString whole = QString::number(qulonglong(scaled / scale));
    QString frac;
    if (decimals > 0) {
        const qulonglong f = qulonglong(std::fmod(scaled, scale));
        // The fraction is padded on the left to the decimals: 5 hundredths print as "05".
        frac = QString::number(f).rightJustified(decimals, QLatin1Char('0'));
    }
    if (grouped)
        whole = groupDigits(whole);
    return (negative ? QStringLiteral("-") : QString()) + whole + (decimals > 0 ? QStringLiteral(".") + frac : QString());
}

// Pattern letters are read without case as runs of one letter: y, m, d, h, n and s, plus AM/PM.
// Any other character is copied as it is.
QString formatDate(const QDate& d, const QTime& tm, const QString& pattern)
{
    // Month and day names are always in US English, whatever the system locale; the locale is
    // built once per thread.
    thread_local const QLocale en(QLocale::English, QLocale::UnitedStates);
    // AM/PM anywhere in the pattern switches every hour in it to the 12-hour clock.
    const bool ampm = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    QString out;
    int i = 0;
    bool lastWasHour = false;
    // Measures the run of c starting at i and moves i past it.
    auto run = [&](QChar c) {
        int k = i;
        while (k < pattern.size() && pattern.at(k).toLower() == c)
            ++k;
        const int len = k - i;
        i = k;
        return len;
    };
    while (i < pattern.size()) {
        const QChar c = pattern.at(i).toLower();
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out += tm.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (c == QLatin1Char('y')) {
            const int len = run(c);
            // One or two y's give the year's last two digits, zero-padded; three or more give the
            // full year.
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0')) : QString::number(d.year());
        } else if (c == QLatin1Char('m')) {
            const int len = run(c);
            // Directly after an hour, with only literal characters between, m or mm means minutes,
            // so "hh:mm" shows minutes while "mm/dd" shows the month.
            if (lastWasHour && len <= 2) {
                out += QString::number(tm.minute()).rightJustified(len, QLatin1Char('0'));
            } else if (len >= 4) {
                out += en.monthName(d.month(), QLocale::LongFormat);
            } else if (len == 3) {
                out += en.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += QString::number(d.month()).rightJustified(len, QLatin1Char('0'));
            }
            lastWasHour = false;
            continue;
        } else if (c == QLatin1Char('d')) {
            const int len = run(c);
            if (len >= 4)
                out += en.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (len == 3)
                out += en.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += QString::number(d.day()).rightJustified(len, QLatin1Char('0'));
        } else if (c == QLatin1Char('h')) {
            const int len = run(c);
            int h = tm.hour();
            if (ampm)
                h = h % 12 == 0 ? 12 : h % 12;
            out += QString::number(h).rightJustified(len, QLatin1Char('0'));
            lastWasHour = true;
            continue;
        } else if (c == QLatin1Char('n')) {
            const int len = run(c);
            out += QString::number(tm.minute()).rightJustified(len, QLatin1Char('0'));
        } else if (c == QLatin1Char('s')) {
            const int len = run(c);
            out += QString::number(tm.second()).rightJustified(len, QLatin1Char('0'));
        } else {
            // Literal characters leave lastWasHour as it was, which is what lets the ":" in
            // "hh:mm" pass.
            out += pattern.at(i++);
            continue;
        }
        lastWasHour = false;
    }
    return out;
}

}  // namespace

NodePtr ParseExpr(const QString& text)
{
    // Blank text is refused before any parsing, with a message of its own.
    if (text.trimmed().isEmpty())
        throw ReportError(QStringLiteral("empty expression"));
    return Parser(text).parseAll();
}

bool ToNumber(const QVariant& value, double& out)
{
    // Numeric and bool values convert directly, bool giving 1 or 0; anything else goes through its
    // trimmed text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        out = value.toDouble();
        return true;
    case QMetaType::Bool:
        out = value.toBool() ? 1 : 0;
        return true;
    default: {
        bool ok = false;
        QString t = value.toString().trimmed();
        // Commas are dropped before parsing, so "1,234.5" reads as 1234.5; a null or unreadable
        // value returns false.
        t.remove(QLatin1Char(','));
        out = t.toDouble(&ok);
        return ok;
    }
    }
}

QString ToText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A whole double below 1e15 in size prints without a decimal point, so 3.0 gives "3";
        // others get 15 significant digits.
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return dates::LongDate(value.toDate());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        // A null value gives an empty text, never the text of its type.
        return value.isNull() ? QString() : value.toString();
    }
}

bool ToBool(const QVariant& value)
{
    // A number is true when non-zero, so "0" is false. Other text is true unless it is blank or
    // reads "false" in any case, so "no" counts as true.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    double d = 0;
    if (ToNumber(value, d))
        return d != 0;
    const QString t = value.toString().trimmed();
    return !t.isEmpty() && t.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

QString FormatValue(const QVariant& value, const QString& pattern)
{
    // Null values and blank text format to an empty text, whatever the pattern.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty()))
        return {};
    const QString p = pattern.trimmed();
    // A pattern counts as a date when it holds y, d, h or "mm" in any case; a single m alone is
    // not enough, and number patterns hold none of these.
    const bool datePattern = p.contains(QLatin1Char('y'), Qt::CaseInsensitive) || p.contains(QLatin1Char('d'), Qt::CaseInsensitive)
                          || p.contains(QLatin1Char('h'), Qt::CaseInsensitive) || p.contains(QLatin1String("mm"), Qt::CaseInsensitive);
    if (datePattern) {
        dates::DayAndTime t{{}, QTime(0, 0)};
        if (value.typeId() == QMetaType::QDate) {
            t.day = value.toDate();
        } else if (value.typeId() == QMetaType::QDateTime) {
            t = {value.toDateTime().date(), value.toDateTime().time()};
        } else {
            // A listing formats each moment twice (its date, then its time): read it once.
            thread_local QString lastText;
            thread_local dates::DayAndTime last{{}, QTime(0, 0)};
            const QString text = value.toString();
            // The cache is kept per thread and keyed only by the text, because the parse does not
            // depend on the pattern.
            if (text == lastText && !lastText.isEmpty()) {
                t = last;
            } else {
                t = dates::ParseAnyDayAndTime(text);
                // When the text holds no day-and-time, it is read as a plain date at midnight.
                if (!t.day.isValid())
                    t = {dates::ParseAny(text), QTime(0, 0)};
                lastText = text;
                last = t;
            }
        }
        if (!t.day.isValid())
            return ToText(value);
        return formatDate(t.day, t.time.isValid() ? t.time : QTime(0, 0), p);
    }
    double d = 0;
    if (!ToNumber(value, d))
        return ToText(value);
    return formatNumber(d, p);
}

QVariant Eval(const Node& n, const Scope& scope)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Name:
        return scope.name(n.text);
    case Node::Call:
        return call(n, scope);
    case Node::Unary: {
        const QVariant v = Eval(*n.args[0], scope);
        if (n.text == QLatin1String("not"))
            return !ToBool(v);
        // Negation goes through num, so a value that does not read as a number negates to -0.
        return -num(v);
    }
    case Node::Binary: {
        const QString& op = n.text;
        if (op == QLatin1String("and"))
            return ToBool(Eval(*n.args[0], scope)) && ToBool(Eval(*n.args[1], scope));
        if (op == QLatin1String("or"))
            return ToBool(Eval(*n.args[0], scope)) || ToBool(Eval(*n.args[1], scope));
        const QVariant a = Eval(*n.args[0], scope);
        const QVariant b = Eval(*n.args[1], scope);
        if (op == QLatin1String("&"))
            return ToText(a) + ToText(b);
        if (op == QLatin1String("+")) {
            double x = 0, y = 0;
            // Adds only when neither side is text and both read as numbers; otherwise it joins the
            // texts. Example: 1 + 2 gives 3, but '1' + 2 gives "12".
            if (a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString && ToNumber(a, x) && ToNumber(b, y))
                return x + y;
            return ToText(a) + ToText(b);
        }
        if (op == QLatin1String("-")) return num(a) - num(b);
        if (op == QLatin1String("*")) return num(a) * num(b);
        if (op == QLatin1String("/")) {
            const double y = num(b);
            // Division by zero gives 0 rather than an infinity.
            return y == 0 ? QVariant(0.0) : QVariant(num(a) / y);
        }
        // Each comparison operator maps the -1, 0 or 1 from compareValues to a bool.
        const int c = compareValues(a, b);
        if (op == QLatin1String("=")) return c == 0;
        if (op == QLatin1String("<>")) return c != 0;
        if (op == QLatin1String("<")) return c < 0;
        if (op == QLatin1String(">")) return c > 0;
        if (op == QLatin1String("<=")) return c <= 0;
        if (op == QLatin1String(">=")) return c >= 0;
        break;
    }
    }
    // Reached for an operator that no branch above handles.
    throw ReportError(QStringLiteral("bad expression"));
}

}  // namespace tarn::report
