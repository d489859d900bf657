/*
 * Draws and reads the laid-out report model for every output. ToPlainText and Document::texts read
 * a page's texts in the order readingOrder gives, while PaintPage draws each item kind at a given
 * device-pixels-per-mm scale. Widths come from PaperFontOf, a per-thread cache of fonts measured
 * on a 1×1 image at kPaperPxPerMm, so DrawnRect and every painter agree on how wide a line prints.
 * A line wider than its box is narrowed by FigureWidth rather than cut, and a device whose font
 * draws wider than paper squeezes the text horizontally to match. PageLayoutOf turns a page size
 * in mm into a printer page with no margins, turned to the right orientation.
 */
#include "platform/report/document.h"

#include "platform/report/latinshaper.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace tarn::report {

namespace {

// Keeps only non-empty texts and sorts them by top, rounded to half millimetres, then by left.
// Tops of 10.1 and 10.2 mm both round to 20 and share a row. stable_sort keeps the page's own
// order when both keys tie.
std::vector<const Item*> readingOrder(const Page& p)
{
    std::vector<const Item*> out;
    for (const Item& it : p.items)
        if (it.kind == Item::Text && !it.text.isEmpty())
            out.push_back(&it);
    std::stable_sort(out.begin(), out.end(), [](const Item* a, const Item* b) {
        const double ya = std::round(a->rect.top() * 2), yb = std::round(b->rect.top() * 2);
        return ya != yb ? ya < yb : a->rect.left() < b->rect.left();
    });
    return out;
}

// The plain-text grid: one character column every 2 mm and one line every 4.5 mm.
constexpr double kColumnMm = 2.0;
constexpr double kRowMm = 4.5;

}  // namespace

// Accepts an optional sign or opening parenthesis, then a digit, then digits and commas. After
// that may come a point with at least one digit, a closing parenthesis and a percent sign.
// "(1,234.50)%" passes, while "1." and ",5" do not.
bool IsFigure(QStringView text)
{
    // Read by hand: every text of every page is asked.
    text = text.trimmed();
    qsizetype i = 0;
    auto at = [&](char c) { return i < text.size() && text[i] == QLatin1Char(c); };
    auto digit = [&] { return i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); };
    if (at('-') || at('+') || at('('))
        ++i;
    if (!digit())
        return false;
    while (digit() || at(','))
        ++i;
    if (at('.')) {
        ++i;
        if (!digit())
            return false;
        while (digit())
            ++i;
    }
    if (at(')'))
        ++i;
    if (at('%'))
        ++i;
    // Anything left over, such as a letter or a second sign, means the text is not a figure.
    return i == text.size();
}

// A line that fits keeps its width; otherwise it shrinks to the box less the gap, but never below
// half the box. In mm: natural 50 in a box of 40 gives 39, and a box of 1.5 gives max(0.5, 0.75) =
// 0.75.
double FigureWidth(double natural, double box, double unitsPerMm)
{
    if (natural <= box)
        return natural;
    return std::max(box - kFigureGapMm * unitsPerMm, box / 2);
}

QRectF DrawnRect(const Item& it)
{
    switch (it.kind) {
    case Item::Text: {
        PaperFont& paper = PaperFontOf(it.font);
        const QStringList lines = it.text.split(QLatin1Char('\n'));
        double widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, FigureWidth(paper.advance(line) / kPaperPxPerMm, it.rect.width(), 1));
        const double left = it.align == Align::Left ? it.rect.left()
                          : it.align == Align::Right ? it.rect.right() - widest
                                                     : it.rect.center().x() - widest / 2;
        // Height is the number of lines times the paper line height, the same spacing PaintPage
        // uses between lines.
        return QRectF(left, it.rect.top(), widest, lines.size() * paper.metrics().height() / kPaperPxPerMm);
    }
    case Item::Picture: {
        QSizeF s = it.image.size();
        // A picture keeps its aspect ratio, centred across the box and set at its top, exactly as
        // PaintPage draws it.
        s.scale(it.rect.size(), Qt::KeepAspectRatio);
        return QRectF(it.rect.left() + (it.rect.width() - s.width()) / 2, it.rect.top(), s.width(), s.height());
    }
    case Item::Line:
    case Item::Box:
        break;
    }
    // Lines and boxes give their rectangle normalized, so a line running leftward or upward still
    // has a positive width and height.
    return it.rect.normalized();
}

QFont MakeFont(const ReportFont& font)
{
    // An empty family falls back to DejaVu Sans, and a size of zero or less falls back to 9
    // points.
    QFont f(font.family.isEmpty() ? QStringLiteral("DejaVu Sans") : font.family);
    f.setPointSizeF(font.size > 0 ? font.size : 9);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

PaperFont::PaperFont(const QFont& font, QPaintDevice* paper)
    : metrics_(std::make_unique<QFontMetricsF>(font, paper)),
      latin_(std::make_unique<LatinShaper>(font, paper, LatinShaper::RawFontOf(font, paper)))
{
}

PaperFont::~PaperFont() = default;

std::optional<double> PaperFont::latinAdvance(QStringView text)
{
    // The layout adds up its advances in 1/64 pixel too: the same number to the last bit.
    const qint64 fixed = latin_->advance(text);
    if (fixed < 0)
        return std::nullopt;
    return double(fixed) / 64;
}

double PaperFont::advance(const QString& text)
{
    const std::optional<double> quick = latinAdvance(text);
    return quick ? *quick : metrics_->horizontalAdvance(text);
}

PaperFont& PaperFontOf(const ReportFont& font)
{
    // Per thread: a PDF may be written away from the screen's thread. The paper is made
    // before the fonts measured on it, so it outlives them.
    struct Paper {
        QImage image = [] {
            QImage img(1, 1, QImage::Format_RGB32);
            img.setDotsPerMeterX(int(kPaperPxPerMm * 1000));
            img.setDotsPerMeterY(int(kPaperPxPerMm * 1000));
            return img;
        }();
        std::map<QString, std::unique_ptr<PaperFont>> fonts;
    };
    thread_local Paper paper;
    // The key spells out each ReportFont field MakeFont uses, so fonts differing in any of them
    // get their own PaperFont; entries are never removed, so a returned reference stays valid for
    // the thread's life.
    const QString key = QStringLiteral("%1|%2|%3%4%5").arg(font.family).arg(font.size).arg(font.bold).arg(font.italic).arg(font.underline);
    auto it = paper.fonts.find(key);
    if (it == paper.fonts.end())
        it = paper.fonts.emplace(key, std::make_unique<PaperFont>(MakeFont(font), &paper.image)).first;
    return *it->second;
}

const QFontMetricsF& PaperMetrics(const ReportFont& font)
{
    return PaperFontOf(font).metrics();
}

QStringList Document::texts(int page) const
{
    QStringList out;
    // A page out of range gives an empty list rather than failing.
    if (page < 0 || page >= int(pages.size()))
        return out;
    for (const Item* it : readingOrder(pages[size_t(page)]))
        out << it->text;
    return out;
}

QString ToPlainText(const Document& doc)
{
    QStringList out;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        // Pages are separated by a line holding only a form feed.
        if (p > 0)
            out << QStringLiteral("\f");
        std::map<int, QString> lines;  // row -> characters
        for (const Item* it : readingOrder(doc.pages[p])) {
            const QStringList parts = it->text.split(QLatin1Char('\n'));
            for (int k = 0; k < parts.size(); ++k) {
                const QString s = parts[k];
                // Each '\n' part goes one row lower. With a top of 9 mm and a left of 20 mm, a
                // text starts at row 2, column 10.
                const int row = int(std::lround(it->rect.top() / kRowMm)) + k;
                const int width = int(std::lround(it->rect.width() / kColumnMm));
                int col = int(std::lround(it->rect.left() / kColumnMm));
                // Right-aligned text is moved so that it ends at the box's last column, and
                // centred text by half the spare columns. A text longer than its box starts at the
                // box's left.
                if (it->align == Align::Right)
                    col += std::max(0, width - int(s.size()));
                else if (it->align == Align::Center)
                    col += std::max(0, (width - int(s.size())) / 2);
                QString& line = lines[row];
                // Only when the row already reaches past the column and does not end in a space is
                // the text moved to one space after the row's end. Otherwise it overwrites from
                // the column.
                if (line.size() > col && !line.endsWith(QLatin1Char(' ')))
                    col = int(line.size()) + 1;  // never glue two texts together
                if (line.size() < col)
                    line = line.leftJustified(col, QLatin1Char(' '));
                // The text replaces the characters it spans; anything beyond its end stays.
                line = line.left(col) + s + line.mid(col + s.size());
            }
        }
        int lastRow = -1;
        for (const auto& [row, text] : lines) {
            // Rows three or more apart get one blank line between them; nearer rows are written
            // one after another.
            if (lastRow >= 0 && row - lastRow > 2)
                out << QString();
            // Trailing whitespace is cut, and a row of only spaces becomes an empty line.
            out << (text.trimmed().isEmpty() ? QString() : QString(text).remove(QRegularExpression(QStringLiteral("\\s+$"))));
            lastRow = row;
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void PaintPage(const Document& doc, int page, QPainter& painter, double k)
{
    if (page >= 0 && page < int(doc.pages.size()))
        PaintPage(doc.pages[size_t(page)], painter, k);
}

void PaintPage(const Page& p, QPainter& painter, double k)
{
    // The painter's state is saved around the whole page, so the caller gets its pen, brush, font
    // and hints back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A scale below paper resolution counts as a screen; only there does the paper width set how
    // wide a line is drawn.
    const bool screen = k < kPaperPxPerMm;
    auto px = [k](const QRectF& r) { return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k); };
    for (const Item& it : p.items) {
        switch (it.kind) {
        case Item::Text: {
            painter.setPen(Qt::black);
            const QFont font = MakeFont(it.font);
            painter.setFont(font);
            const QFontMetricsF device(font, painter.device());
            PaperFont& paper = PaperFontOf(it.font);
            const int h = it.align == Align::Right ? Qt::AlignRight : it.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            const QStringList lines = it.text.split(QLatin1Char('\n'));
            // Lines stand as far apart as the layout measured them on paper, which placed
            // what follows the last one.
            const double lh = paper.metrics().height() / kPaperPxPerMm * k;
            const QRectF r = px(it.rect);
            for (int i = 0; i < lines.size(); ++i) {
                // A single-line text uses the whole box height; each line of a longer text gets
                // one paper line height.
                const QRectF line(r.left(), r.top() + i * lh, r.width(), lines.size() == 1 ? r.height() : lh);
                // A screen font is hinted to whole pixels and comes out wider than on paper;
                // the text is drawn as wide as the page prints it, so the box never cuts a
                // character the page shows. (A PDF or a printer draws at paper resolution.)
                // A line wider than its box is drawn as wide as the box, on every device.
                double onPaper = screen ? paper.advance(lines[i]) / kPaperPxPerMm * k : 0;
                const double here = device.horizontalAdvance(lines[i]);
                const bool narrower = (onPaper > 0 ? onPaper : here) > line.width();
                if (narrower)
                    onPaper = FigureWidth(onPaper > 0 ? onPaper : here, line.width(), k);
                const int flags = h | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
                // onPaper is the target width: the paper width on a screen, otherwise 0 unless the
                // line overflows its box. A device that draws more than a quarter pixel wider is
                // squeezed to the target: drawn 110 against 100 scales by about 0.91. A narrower
                // one draws as is.
                if (here > onPaper + 0.25 && onPaper > 0) {
                    const double squeeze = onPaper / here;
                    painter.save();
                    painter.translate(line.topLeft());
                    painter.scale(squeeze, 1);
                    // The box is widened by 1/squeeze in scaled units, so after scaling it spans
                    // the same device width and alignment still meets the box's edges.
                    painter.drawText(QRectF(0, 0, line.width() / squeeze, line.height()), flags, lines[i]);
                    painter.restore();
                } else {
                    painter.drawText(line, flags, lines[i]);
                }
            }
            break;
        }
        case Item::Line:
            // Pen widths are in mm, at least 0.1, and scale with k like the geometry.
            painter.setPen(QPen(Qt::black, std::max(0.1, it.pen) * k));
            painter.drawLine(QPointF(it.rect.left() * k, it.rect.top() * k), QPointF(it.rect.right() * k, it.rect.bottom() * k));
            break;
        case Item::Box:
            painter.setPen(QPen(Qt::black, std::max(0.1, it.pen) * k));
            // A filled box is a fixed light grey; the brush is reset afterwards so that later
            // items are not filled.
            painter.setBrush(it.fill ? QBrush(QColor(225, 225, 225)) : Qt::NoBrush);
            painter.drawRect(px(it.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case Item::Picture: {
            const QRectF r = px(it.rect);
            QSizeF s = it.image.size();
            s.scale(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.left() + (r.width() - s.width()) / 2, r.top(), s.width(), s.height()), it.image);
            break;
        }
        }
    }
    painter.restore();
}

QPageLayout PageLayoutOf(const QSizeF& mm)
{
    // A page size is always given upright; the orientation turns it. A wide size given as it
    // stands would be turned once more and come out upright, cutting off the right of the page.
    const QSizeF upright(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
    // A size of 297×210 becomes an upright 210×297 page in landscape. FuzzyMatch lets a size close
    // to a standard one take that standard size.
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

}  // namespace tarn::report
