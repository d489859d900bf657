// The report PDF as a reader gets it. A table of pages (texts in each alignment, size and
// style, kerned pairs and ligatures, accents, other scripts, several lines, texts cut to their
// box, lines, boxes, a picture; upright, wide and slip pages; a long document) is written by
// the report's PDF writer and, for comparison, drawn by Qt's painter as the reports were
// written before: the same page sizes, the same words at the same places (pdftotext), the same
// picture of every page (pdftoppm).
#include "platform/report/document.h"
#include "platform/report/pages.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace tarn::report;

namespace {

// Builds a text item whose rectangle is in millimetres of the page, since pages are painted with a
// scale of device pixels per millimetre. The family is always DejaVu Sans, so both writers shape
// with the same font; left, size 9 and upright regular are the defaults.
Item text(double x, double y, double w, double h, const QString& s, Align a = Align::Left, double size = 9, bool bold = false,
          bool italic = false)
{
    Item it;
    it.kind = Item::Text;
    it.rect = QRectF(x, y, w, h);
    it.text = s;
    it.align = a;
    it.font.family = QStringLiteral("DejaVu Sans");
    it.font.size = size;
    it.font.bold = bold;
    it.font.italic = italic;
    return it;
}

// Builds a line, box or picture item; for a line the callers make the rectangle from its two end
// points. The pen defaults to 0.25, with no fill.
Item shape(Item::Kind kind, const QRectF& r, double pen = 0.25, bool fill = false)
{
    Item it;
    it.kind = kind;
    it.rect = r;
    it.pen = pen;
    it.fill = fill;
    return it;
}

// A line of a page as a reader takes it: its words, and where it starts and ends.
struct Line {
    QString text;
    QRectF box;  // points
};
// A page as pdftotext gives it: its size, and its lines in the order its words came out.
struct PageLines {
    QSizeF size;  // points
    std::vector<Line> lines;
};

// Every page's lines with their boxes, as pdftotext reads them. A ligature reads as its
// letters, and a line's words are put together by their baseline.
std::vector<PageLines> read(const QString& pdf)
{
    // With -bbox, pdftotext writes an HTML page with one page element per page and one word
    // element, with its box in points, per word; "-" sends it to standard output instead of a
    // file.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Waits at most two minutes (120000 ms) for the whole output.
    p.waitForFinished(120000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PageLines> pages;
    // One pattern takes both tags: a page tag fills captures 1 and 2, and a word tag fills
    // captures 3 to 7 (its corners and its text). It is static, so it is compiled once for every
    // call.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // A page tag starts a new page, and the words that follow belong to it until the next page
        // tag.
        if (!m.captured(1).isEmpty()) {
            pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
            continue;
        }
        // A word before any page tag has no page to go to, so it is dropped.
        if (pages.empty())
            continue;
        const double x0 = m.captured(3).toDouble(), y0 = m.captured(4).toDouble();
        const QRectF box(x0, y0, m.captured(5).toDouble() - x0, m.captured(6).toDouble() - y0);
        // Compatibility normalization (KC) splits a ligature glyph into its letters, so a writer
        // that keeps the ligature and one that does not read the same; simplified() trims the
        // word's white space.
        const QString word = m.captured(7).normalized(QString::NormalizationForm_KC).simplified();
        std::vector<Line>& lines = pages.back().lines;
        // A word joins the last line when its bottom is within 0.5 pt of the line's and it starts
        // at or right of the line's end. With a line ending at x 120 on bottom 100.0, a word at x
        // 125 on bottom 100.3 joins it, while one at x 40 on the same bottom starts a new line.
        // The joined box grows over the gap between them.
        if (!lines.empty() && std::abs(lines.back().box.bottom() - box.bottom()) < 0.5 && box.left() >= lines.back().box.right()) {
            lines.back().text += QLatin1Char(' ') + word;
            lines.back().box = lines.back().box.united(box);
        } else {
            lines.push_back({word, box});
        }
    }
    return pages;
}

// The pages as Qt's painter drew them into a PDF.
void paint(const Document& doc, const QString& path)
{
    // At 300 dots an inch, the scale handed to PaintPage is 300 / 25.4, about 11.8 device pixels
    // for each millimetre of the items.
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    // The same layout the test later checks the written page width against.
    pdf.setPageLayout(PageLayoutOf(doc.pageSize));
    QPainter painter(&pdf);
    for (int i = 0; i < int(doc.pages.size()); ++i) {
        // A QPdfWriter opens on its first page, so a new page is asked for only before the second
        // and later ones; asking before the first would put a blank page in front.
        if (i > 0)
            pdf.newPage();
        PaintPage(doc, i, painter, pdf.resolution() / 25.4);
    }
    // Ending the painter finishes the file before pdftotext reads it.
    painter.end();
}

// Renders one page (counted from 1) at 100 dots an inch into a single PNG. -singlefile keeps the
// page number out of the file name, so the stem plus ".png" is the file. If pdftoppm writes
// nothing, the image is null, which the caller checks.
QImage picture(const QString& pdf, int page)
{
    const QString stem = pdf + QStringLiteral("-p");
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"), QString::number(page),
                                                   QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                                                   QStringLiteral("-png"), pdf, stem});
    // Both pictures are brought to one format, so pixel() reads them alike.
    return QImage(stem + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestReportPdf : public QObject {
    Q_OBJECT

private slots:
    // Skipping here skips every test of the class when either poppler tool is missing, instead of
    // failing on an empty read.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftotext and pdftoppm (poppler-utils) read the PDFs");
    }

    // Each row gives a page size in millimetres and the pages, which sameAsThePainter writes with
    // both writers.
    void sameAsThePainter_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<std::vector<Page>>("pages");
        const QString money = QStringLiteral("#,##0.00");
        Page columns;
        columns.items = {text(10, 10, 190, 7, QStringLiteral("CASH/CHARGE SALES (Total Sales)"), Align::Center, 13, true),
                         text(10, 20, 40, 4, QStringLiteral("Date/Time"), Align::Left, 8, true),
                         text(60, 20, 40, 4, QStringLiteral("Client"), Align::Left, 8, true),
                         text(150, 20, 50, 4, QStringLiteral("Amount"), Align::Right, 8, true),
                         shape(Item::Line, QRectF(QPointF(10, 25), QPointF(200, 25)), 0.3)};
        // 40 rows 4.5 mm apart from 27 mm: the last starts at 27 + 39 × 4.5 = 202.5 mm, clear of
        // the footer at 210. The day is row % 28 + 1 in two digits, so row 0 reads 01, row 27
        // reads 28 and row 28 reads 01 again.
        for (int row = 0; row < 40; ++row) {
            const double y = 27 + row * 4.5;
            columns.items.push_back(text(10, y, 40, 4, QStringLiteral("03/%1/2026 04:04 PM").arg(row % 28 + 1, 2, 10, QLatin1Char('0')),
                                         Align::Left, 7));
            columns.items.push_back(text(60, y, 80, 4, QStringLiteral("CASTILLO, MARIA (GARCIA) %1").arg(row), Align::Left, 8.5));
            // The C locale writes the amount with a decimal point whatever the machine's locale;
            // row 2 gives 1234.5 × 2 + 0.25 = 2469.25.
            columns.items.push_back(text(150, y, 50, 4, QLocale::c().toString(1234.5 * row + 0.25, 'f', 2), Align::Right, 8.5));
        }
        columns.items.push_back(text(10, 210, 190, 5, QStringLiteral("Page 1 of 1"), Align::Right, 8, false, true));
        QTest::newRow("columns, letter upright") << QSizeF(215.9, 279.4) << std::vector<Page>{columns};

        Page shaping;
        // Kerned capitals, words with ff, fi and ffl, accented Latin, Greek and Cyrillic, trailing
        // spaces, a carriage return, leading and trailing spaces, lines with an empty one between,
        // and right-aligned lines.
        shaping.items = {text(10, 10, 150, 6, QStringLiteral("AVATAR Yoyo Tj LT AV To Wa"), Align::Left, 12),
                         text(10, 20, 150, 6, QStringLiteral("official fluffy file affix"), Align::Left, 11),
                         text(10, 30, 150, 6, QStringLiteral("Ñañez Ütö Çağrı Øster Łódź"), Align::Center, 11, false, true),
                         text(10, 40, 150, 6, QStringLiteral("Ελληνικά Русский текст"), Align::Left, 10),
                         text(10, 50, 150, 6, QStringLiteral("12.50   "), Align::Right, 10),
                         text(10, 60, 150, 6, QStringLiteral("INSURANCE 12:\r"), Align::Left, 10),
                         text(10, 70, 150, 6, QStringLiteral("  lead and trail  "), Align::Center, 10, true, true),
                         text(10, 80, 150, 20, QStringLiteral("first line\nsecond, longer line\n\nfourth"), Align::Left, 9),
                         text(10, 110, 150, 20, QStringLiteral("right\nand right again"), Align::Right, 9, true)};
        QTest::newRow("kerning, ligatures, accents, scripts, lines") << QSizeF(210, 297) << std::vector<Page>{shaping};

        Page cut;
        // Texts larger than their boxes, which both writers must cut alike, a grey box under a
        // text, and a thin slanted line.
        cut.items = {text(10, 10, 30, 2, QStringLiteral("cut to a low box"), Align::Left, 12),
                     text(10, 20, 12, 6, QStringLiteral("cut to a narrow box"), Align::Left, 10),
                     text(10, 30, 12, 6, QStringLiteral("narrow, right"), Align::Right, 10),
                     shape(Item::Box, QRectF(50, 10, 60, 20), 0.5),
                     shape(Item::Box, QRectF(50, 40, 60, 20), 0.3, true),
                     text(52, 45, 56, 6, QStringLiteral("on a grey box"), Align::Center, 10, true),
                     shape(Item::Line, QRectF(QPointF(10, 70), QPointF(120, 90)), 0.1)};
        // A transparent image with an opaque red square on its left and a partly transparent blue
        // bar on its right, so the picture's alpha is compared too.
        QImage logo(40, 20, QImage::Format_ARGB32);
        logo.fill(Qt::transparent);
        QPainter lp(&logo);
        lp.fillRect(QRect(0, 0, 20, 20), QColor(200, 30, 30));
        lp.fillRect(QRect(20, 5, 20, 10), QColor(20, 60, 200, 160));
        lp.end();
        Item pic = shape(Item::Picture, QRectF(130, 10, 40, 40));
        pic.image = logo;
        cut.items.push_back(pic);
        QTest::newRow("cut texts, boxes, a picture, slip") << QSizeF(139.7, 215.9) << std::vector<Page>{cut};

        std::vector<Page> many;
        // 120 pages of the same three texts with the page number in them; only the first and last
        // are pictured below.
        for (int i = 1; i <= 120; ++i) {
            Page p;
            p.items = {text(10, 10, 259, 6, QStringLiteral("Sales of the year"), Align::Center, 12, true),
                       text(10, 20, 100, 5, QStringLiteral("Line %1").arg(i), Align::Left, 9),
                       text(170, 200, 99, 5, QStringLiteral("Page %1 of 120").arg(i), Align::Right, 8)};
            many.push_back(p);
        }
        QTest::newRow("many pages, letter wide") << QSizeF(279.4, 215.9) << many;
    }
    // Writes the document with the report's writer and with the painter. It then compares the page
    // counts, the page sizes, every line's words and edges, and the pictures of the first and last
    // pages.
    void sameAsThePainter()
    {
        QFETCH(QSizeF, size);
        QFETCH(std::vector<Page>, pages);
        QTemporaryDir dir;
        Document doc;
        doc.title = QStringLiteral("Sales");
        doc.pageSize = size;
        doc.pages = pages;
        const QString ours = dir.filePath(QStringLiteral("ours.pdf")), painted = dir.filePath(QStringLiteral("painted.pdf"));
        // WritePdf takes the pages from DocumentPages; the result is false on failure and carries
        // the error shown.
        const tarn::Result<> written = WritePdf(DocumentPages(doc), ours);
        QVERIFY2(written, qPrintable(written.error()));
        paint(doc, painted);
        const std::vector<PageLines> a = read(ours), b = read(painted);
        // The written file has as many pages as the row gave, and the painter's file has as many
        // as the written one.
        QCOMPARE(a.size(), pages.size());
        QCOMPARE(a.size(), b.size());
        for (size_t p = 0; p < a.size(); ++p) {
            QCOMPARE(a[p].size, b[p].size);
            // Letter wide is 279.4 mm, and 279.4 / 25.4 × 72 = 792 pt, the width the template's
            // layout gives.
            QVERIFY2(std::abs(a[p].size.width() - PageLayoutOf(size).fullRectPoints().width()) < 0.01, "the template's page");
            // Equal line counts let the lines of the two files be paired by their index.
            QCOMPARE(a[p].lines.size(), b[p].lines.size());
            for (size_t w = 0; w < a[p].lines.size(); ++w) {
                const Line& x = a[p].lines[w];
                const Line& y = b[p].lines[w];
                QCOMPARE(x.text, y.text);
                // Each edge of a line may move by less than 0.05 pt between the two files.
                for (double d : {x.box.left() - y.box.left(), x.box.right() - y.box.right(), x.box.top() - y.box.top(), x.box.bottom() - y.box.bottom()})
                    QVERIFY2(std::abs(d) < 0.05, qPrintable(QStringLiteral("page %1 \"%2\" moved %3 pt").arg(p + 1).arg(x.text).arg(d)));
            }
        }
        // The pictures: anti-aliased edges may fall a shade apart, nothing more.
        for (int p : {1, int(pages.size())}) {
            // pdftoppm counts pages from 1, so a one-page document pictures its only page twice.
            const QImage x = picture(ours, p), y = picture(painted, p);
            QCOMPARE(x.size(), y.size());
            QVERIFY(!x.isNull());
            // ink counts the painter's dark pixels (grey under 128); apart counts the pixels where
            // any channel differs by more than 90.
            int apart = 0, ink = 0;
            for (int row = 0; row < x.height(); ++row)
                for (int col = 0; col < x.width(); ++col) {
                    const QRgb u = x.pixel(col, row), v = y.pixel(col, row);
                    ink += qGray(v) < 128;
                    const int d = std::max({std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)), std::abs(qBlue(u) - qBlue(v))});
                    apart += d > 90;
                }
            // More than 100 inked pixels keeps the page from being blank, so the ratio below has
            // something to measure.
            QVERIFY(ink > 100);
            // At most one differing pixel for every hundred inked: a page with 5000 inked pixels
            // allows 50.
            QVERIFY2(apart <= ink / 100, qPrintable(QStringLiteral("page %1: %2 pixels differ, %3 inked").arg(p).arg(apart).arg(ink)));
        }
    }

    // A file that cannot be written is told, and nothing is left half-written.
    void unwritable()
    {
        // One page with one text, written to a path under folders that do not exist.
        QTemporaryDir dir;
        Document doc;
        doc.pages.resize(1);
        doc.pages[0].items = {text(10, 10, 50, 5, QStringLiteral("x"))};
        const QString path = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
        const tarn::Result<> written = WritePdf(DocumentPages(doc), path);
        QVERIFY(!written);
        const QString error = written.error();
        // The error says the file cannot be written, and no file is left at the path.
        QVERIFY2(error.contains(QStringLiteral("cannot be written")), qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestReportPdf)
#include "test_report_pdf.moc"
