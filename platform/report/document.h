#pragma once
// The laid-out report: pages of positioned items in millimetres. Every output (preview,
// printer, PDF, plain text) draws from this one model, and tests assert on it.

#include "platform/report/template.h"

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QFontMetricsF;
class QPaintDevice;
class QPainter;

namespace tarn::report {

class LatinShaper;

struct Item {
    enum Kind { Text, Line, Box, Picture };
    Kind kind = Text;
    QRectF rect;             // mm on the page; a line runs from topLeft to bottomRight
    QString text;            // lines separated by '\n'
    ReportFont font;
    Align align = Align::Left;
    double pen = 0.25;
    bool fill = false;
    // Left out when the report has one page: the count is known only once the last page is
    // laid, so the item is laid on every page and FillPageCount drops it.
    bool severalPages = false;
    QImage image;
};

struct Page {
    std::vector<Item> items;
};

struct Document {
    QString title;
    QSizeF pageSize{210, 297};  // mm
    std::vector<Page> pages;
    // Every text of a page, in reading order (top to bottom, left to right).
    QStringList texts(int page) const;
};

// The page laid out in lines of characters (a column every 2 mm): what tests read and the
// plain-text destination writes. Pages are separated by a form feed line.
QString ToPlainText(const Document& doc);

// Draws a page on any paint device whose full page is `pxPerMm` device pixels per mm.
void PaintPage(const Page& page, QPainter& painter, double pxPerMm);
void PaintPage(const Document& doc, int page, QPainter& painter, double pxPerMm);

// The page of the document for a PDF or a printer: its size, turned on its side when it is
// wider than high, with no margins (the template's margins are in the page model).
QPageLayout PageLayoutOf(const QSizeF& pageSizeMm);


// A number as a report prints it ("1,234.50", "-218.35", "548,540"). A line of text wider
// than its box is drawn narrower, never cut (a cut figure reads as another number, a cut name
// as another client), as wide as its box less kFigureGapMm, so that it stays apart from the
// text in the next box. The layout narrows a figure whatever it takes and any other text down
// to a share of its width, and wraps one that would need more (every device then draws it
// as the layout has measured it).
bool IsFigure(QStringView text);
constexpr double kFigureGapMm = 1.0;
// The width a line of `natural` width is drawn at in a box of `box` (any unit, mm given).
double FigureWidth(double natural, double box, double unitsPerMm);

// Where an item's marks stand on the page, in mm: a text's lines as wide as they print on
// paper, aligned in its box, a font height apart; a picture as large as it is drawn.
QRectF DrawnRect(const Item& item);

// The font as the layout measures it and a painter draws it.
QFont MakeFont(const ReportFont& font);

// The font's measures on paper, kPaperPxPerMm device pixels to the millimetre: what the layout
// wraps by and every device draws a text as wide as.
constexpr double kPaperPxPerMm = 10.0;
const QFontMetricsF& PaperMetrics(const ReportFont& font);

// A font on paper for the calling thread: its measures, and a text's width in paper pixels,
// to the last bit what metrics().horizontalAdvance(text) gives, read from the font's tables
// for a Latin text (the layout measures every text it wraps).
class PaperFont {
public:
    PaperFont(const QFont& font, QPaintDevice* paper);
    ~PaperFont();
    PaperFont(const PaperFont&) = delete;
    PaperFont& operator=(const PaperFont&) = delete;
    const QFontMetricsF& metrics() const { return *metrics_; }
    // From the tables; none when the text needs the full layout.
    std::optional<double> latinAdvance(QStringView text);
    double advance(const QString& text);

private:
    std::unique_ptr<QFontMetricsF> metrics_;
    std::unique_ptr<LatinShaper> latin_;
};
PaperFont& PaperFontOf(const ReportFont& font);

}  // namespace tarn::report
