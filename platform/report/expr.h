#pragma once
// The small expression language of report templates: literals, fields of the current row,
// formula values, operators and a few functions (text, formatting, sums). An expression is
// parsed once when the template loads and evaluated for every row.

#include "platform/report/error.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace tarn::report {

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// What an expression sees while it is evaluated; the layout supplies it.
class Scope {
public:
    virtual ~Scope() = default;
    // A field of the current row, a field of a one-row query ("query.field") or a formula.
    virtual QVariant name(const QString& name) const = 0;
    // sum/count/avg over the band's rows; runsum/runcount from the first row (of the group,
    // when one is named) to the current row.
    virtual QVariant aggregate(const Node& node, const QString& fn, const QString& group) const = 0;
    virtual int page() const = 0;
    // A stand-in the layout replaces once the page count is known.
    virtual QString pages() const = 0;
};

struct Node {
    enum Kind { Literal, Name, Call, Unary, Binary };
    Kind kind = Literal;
    QVariant value;   // Literal
    QString text;     // Name, function name, operator
    std::vector<NodePtr> args;
};

// Parses an expression; a syntax error throws ReportError with the offending text.
NodePtr ParseExpr(const QString& text);
QVariant Eval(const Node& node, const Scope& scope);

// Applies a format pattern: numbers "#,###,##0.00", "0", "#,##0"; dates "mmmm d, yyyy",
// "mm/dd/yyyy", "hh:mm:ss AM/PM" and their parts. Empty values stay empty.
QString FormatValue(const QVariant& value, const QString& pattern);
QString ToText(const QVariant& value);
bool ToBool(const QVariant& value);
// A number when the value reads as one.
bool ToNumber(const QVariant& value, double& out);

}  // namespace tarn::report
