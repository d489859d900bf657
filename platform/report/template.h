#pragma once
// A report template: a text file of our own format, one per report name (see docs/REPORTS.md
// for the format). Loaded into this model, which the layout walks.

#include "platform/report/expr.h"
#include "platform/result.h"

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarn::report {

// The font a text of the report is drawn in.
struct ReportFont {
    QString family;
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class Align { Left, Center, Right };

struct Element {
    enum Kind { Text, Line, Box, Picture };
    Kind kind = Text;
    double x = 0, y = 0, w = 0, h = 0;  // millimetres from the band's top left; a line's end for Line
    ReportFont font;
    Align align = Align::Left;
    bool wrap = false;       // multi-line: the band grows to hold every line
    bool fill = false;       // Box: filled grey
    double pen = 0.25;       // Line and Box: stroke width in mm
    // Text: literal parts and expression holes in turn ("Page {page()} of {pages()}").
    QStringList parts;
    std::vector<NodePtr> holes;
    QString format;          // applied to every hole's value
    NodePtr condition;       // printed only when true
    bool severalPages = false;  // printed only on a report of more than one page
    NodePtr picture;         // Picture: the file path
    bool hasFields = false;  // Text: holes that read the data (for suppress-blank)
    int line = 0;            // in the template file, for messages
};

struct Band {
    enum Kind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };
    Kind kind = Detail;
    QString group;           // GroupHeader/GroupFooter
    double height = 5;       // mm
    NodePtr condition;       // the band prints only when true
    bool suppressBlank = false;  // dropped when every field in it is empty
    bool newPageAfter = false;
    std::vector<Element> elements;
};

struct Group {
    QString name;
    NodePtr key;
    NodePtr newPage;         // a page break before each new group when true (evaluated per run)
    bool repeatHeader = false;  // the group header again at the top of a continued page
};

struct Query {
    QString name;            // "main" is the detail rows; others give one row
    QString sql;
    QString file;            // another data file in the data file's folder; empty: the data file
};

struct Formula {
    QString name;
    NodePtr defaultValue;
};

struct Template {
    QString path;
    QString name;            // the report's name, for the PDF title
    QSizeF pageSize{210, 297};  // mm
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    ReportFont font{QStringLiteral("DejaVu Sans"), 9};
    std::vector<Formula> formulas;
    std::vector<Query> queries;
    std::vector<Group> groups;  // outermost first
    std::vector<Band> bands;
    // The bands of a kind (and group), in the order the file gives them.
    std::vector<const Band*> bandsOf(Band::Kind kind, const QString& group = {}) const;
};

// Reads a template file; a missing file fails with "was not found", a malformed one with the
// line it stops at.
Result<Template> LoadTemplate(const QString& path);
// The same inside the layer: a missing file throws TemplateMissing, a malformed one
// ReportError naming the line.
Template ReadTemplate(const QString& path);
Template ParseTemplate(const QString& text, const QString& path = {});

}  // namespace tarn::report
