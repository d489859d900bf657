// Every figure of a report prints whole and apart: a figure wider than its box is drawn
// narrower into it (PDF writer and painter alike), never cut and never run into its
// neighbour; and every template's boxes hold the figures of a busy clinic's year and leave
// a gap after each caption.
#include "platform/report/document.h"
#include "platform/report/pages.h"
#include "platform/report/report.h"
#include "platform/report/template.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarn::report;

namespace {

// The widest figures a template prints: a year of the busiest bench clinic comes to nine
// digits of pesos and six of units. A price list shows one item's rates, which the books keep
// below a hundred million; a slip one sale's lines, well below a million.
struct Figures {
    QString money;
    QString count;
};
const Figures kYear{QStringLiteral("999,999,999.99"), QStringLiteral("999,999")};
const QHash<QString, Figures> kNotAYear = {
    {QStringLiteral("ordum.rpt"), {QStringLiteral("999,999.99"), QStringLiteral("9,999")}},
    {QStringLiteral("labproc.rpt"), {QStringLiteral("99,999,999.99"), QStringLiteral("999,999")}},
    {QStringLiteral("radproc.rpt"), {QStringLiteral("99,999,999.99"), QStringLiteral("999,999")}},
    {QStringLiteral("othproc.rpt"), {QStringLiteral("99,999,999.99"), QStringLiteral("999,999")}},
    {QStringLiteral("offitem.rpt"), {QStringLiteral("99,999,999.99"), QStringLiteral("999,999")}},
};

// A text ends this far inside its box: the next box's text never touches it, whatever
// device's widths print it.
constexpr double kGapMm = 1.0;

bool numberPattern(const QString& pattern)
{
    return !pattern.isEmpty() && !pattern.contains(QRegularExpression(QStringLiteral("[a-zA-Z]"))) && pattern.contains(QLatin1Char('0'));
}

// The figure a hole prints at its widest, or nothing when it prints no figure.
QString widestFigure(const Node& hole, const QString& elementFormat, const Figures& f)
{
    QString pattern = elementFormat;
    if (hole.kind == Node::Call && hole.text.compare(QLatin1String("format"), Qt::CaseInsensitive) == 0 && hole.args.size() == 2
        && hole.args[1]->kind == Node::Literal)
        pattern = hole.args[1]->value.toString();
    if (!numberPattern(pattern))
        return {};
    return pattern.contains(QLatin1Char('.')) ? f.money : f.count;
}

double widthMm(const ReportFont& font, const QString& text)
{
    return PaperFontOf(font).advance(text) / kPaperPxPerMm;
}

// The words pdftotext reads off a page, with their boxes in millimetres.
struct Word {
    QString text;
    QRectF box;
};
std::vector<Word> words(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> out;
    const double mm = 25.4 / 72;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const double x0 = m.captured(1).toDouble() * mm, y0 = m.captured(2).toDouble() * mm;
        out.push_back({m.captured(5), QRectF(x0, y0, m.captured(3).toDouble() * mm - x0, m.captured(4).toDouble() * mm - y0)});
    }
    return out;
}

// The first page written to a PDF by our PDF writer, or as the printer gets it: Qt's painter
// at a printer's resolution.
tarn::Result<> writePage(const Document& doc, const QString& path, bool painter)
{
    if (!painter)
        return WritePdf(DocumentPages(doc), path);
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    pdf.setPageLayout(PageLayoutOf(doc.pageSize));
    QPainter p(&pdf);
    PaintPage(doc, 0, p, pdf.resolution() / 25.4);
    p.end();
    return tarn::Ok();
}

// Two conditions written alike: boxes under them print together.
bool SameNode(const Node& a, const Node& b)
{
    if (a.kind != b.kind || a.value != b.value || a.text.compare(b.text, Qt::CaseInsensitive) != 0 ||
        a.args.size() != b.args.size())
        return false;
    for (size_t i = 0; i < a.args.size(); ++i)
        if (!a.args[i] != !b.args[i] || (a.args[i] && !SameNode(*a.args[i], *b.args[i])))
            return false;
    return true;
}

}  // namespace

class TestReportFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(templates); }

    void whatIsAFigure_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("figure");
        QTest::newRow("amount") << "260,953,146.45" << true;
        QTest::newRow("negative") << "-149.50" << true;
        QTest::newRow("count") << "548,540" << true;
        QTest::newRow("in brackets") << "(218.35)" << true;
        QTest::newRow("padded") << "  12  " << true;
        QTest::newRow("caption") << "Total CASH/CHARGE SALES" << false;
        QTest::newRow("number in words") << "OR No. From 0000001 to 0000042" << false;
        QTest::newRow("date") << "03/05/2026" << false;
        QTest::newRow("no digits after the point") << "12." << false;
        QTest::newRow("empty") << "" << false;
    }
    void whatIsAFigure()
    {
        QFETCH(QString, text);
        QFETCH(bool, figure);
        QCOMPARE(IsFigure(text), figure);
    }

    // A year's total in a box made for a month's, a name and a number too long for their
    // boxes: on paper (our PDF, and the printer's painter) every character shows, inside its
    // box, apart from the text before and after it.
    void aFigureWiderThanItsBoxPrintsWhole_data()
    {
        QTest::addColumn<bool>("painter");
        QTest::newRow("PDF writer") << false;
        QTest::newRow("printer's painter") << true;
    }
    void aFigureWiderThanItsBoxPrintsWhole()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) reads the PDF");
        QFETCH(bool, painter);
        auto text = [](double x, double w, const QString& s, Align a, double y = 20) {
            Item it;
            it.rect = QRectF(x, y, w, 5);
            it.text = s;
            it.align = a;
            it.font = ReportFont{QStringLiteral("DejaVu Sans"), 8, true};
            return it;
        };
        const QRectF qty(194, 20, 10, 5), amount(204, 20, 24, 5), name(20, 40, 50, 5), accred(70, 40, 22, 5);
        Document doc;
        doc.pageSize = QSizeF(279.4, 215.9);
        doc.pages.resize(1);
        doc.pages[0].items = {text(100, 92, QStringLiteral("Total CASH/CHARGE SALES"), Align::Right),
                              text(qty.left(), qty.width(), QStringLiteral("548,540"), Align::Right),
                              text(amount.left(), amount.width(), QStringLiteral("260,953,146.45"), Align::Right),
                              text(20, 60, QStringLiteral("a caption cut to its box"), Align::Left),
                              text(name.left(), name.width(), QStringLiteral("VILLAFUERTE-DELA CRUZ SAN BUEN"), Align::Left, name.top()),
                              text(accred.left(), accred.width(), QStringLiteral("1101-0091237-1"), Align::Left, accred.top())};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("year.pdf"));
        const tarn::Result<> written = writePage(doc, pdf, painter);
        QVERIFY2(written, qPrintable(written.error()));
        const std::vector<Word> read = words(pdf);
        QStringList seen;
        for (const Word& w : read)
            seen << w.text;
        // A name and a number with dashes as well: every text, not only a figure.
        for (const auto& [figure, box] : {std::pair{QStringLiteral("548,540"), qty}, std::pair{QStringLiteral("260,953,146.45"), amount},
                                          std::pair{QStringLiteral("VILLAFUERTE-DELA"), name}, std::pair{QStringLiteral("BUEN"), name},
                                          std::pair{QStringLiteral("1101-0091237-1"), accred}}) {
            auto w = std::find_if(read.begin(), read.end(), [&](const Word& x) { return x.text == figure; });
            QVERIFY2(w != read.end(), qPrintable(figure + QStringLiteral(" not read whole: ") + seen.join(QLatin1Char('|'))));
            QVERIFY2(w->box.left() >= box.left() - 0.1 && w->box.right() <= box.right() + 0.1,
                     qPrintable(QStringLiteral("%1 drawn from %2 to %3 mm, its box %4 to %5").arg(figure).arg(w->box.left()).arg(w->box.right())
                                    .arg(box.left()).arg(box.right())));
        }
        QVERIFY2(seen.contains(QStringLiteral("SALES")), qPrintable(seen.join(QLatin1Char('|'))));
    }

    // A long text's lines stand where the layout measured them, on every device: the last of
    // twenty lines ends where the layout put what follows it.
    void longTextLinesStandWhereLaidOut_data() { aFigureWiderThanItsBoxPrintsWhole_data(); }
    void longTextLinesStandWhereLaidOut()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) reads the PDF");
        QFETCH(bool, painter);
        QStringList lines;
        for (int k = 1; k <= 20; ++k)
            lines << QStringLiteral("L%1 remarks").arg(k);
        Item it;
        it.font = ReportFont{QStringLiteral("DejaVu Sans"), 10};
        it.text = lines.join(QLatin1Char('\n'));
        it.rect = QRectF(20, 20, 100, 20 * PaperMetrics(it.font).height() / kPaperPxPerMm);
        Document doc;
        doc.pageSize = QSizeF(215.9, 279.4);
        doc.pages.resize(1);
        doc.pages[0].items = {it};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
        const tarn::Result<> written = writePage(doc, pdf, painter);
        QVERIFY2(written, qPrintable(written.error()));
        const std::vector<Word> read = words(pdf);
        auto top = [&](const QString& word) {
            auto w = std::find_if(read.begin(), read.end(), [&](const Word& x) { return x.text == word; });
            return w == read.end() ? -1.0 : w->box.top();
        };
        const double first = top(QStringLiteral("L1")), last = top(QStringLiteral("L20"));
        QVERIFY(first > 0 && last > 0);
        const double laid = 19 * PaperMetrics(it.font).height() / kPaperPxPerMm;
        QVERIFY2(std::abs((last - first) - laid) < 0.2, qPrintable(QStringLiteral("the 20th line %1 mm below the first, laid %2 mm").arg(last - first).arg(laid)));
    }

    // Every template's figure boxes hold the widest figure it prints, every caption leaves a
    // gap before the end of its box, and every wrapped text one before the next box.
    void everyTemplateHoldsItsFigures_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(":/templates"));
        const QStringList names = dir.entryList({QStringLiteral("*.rpt")}, QDir::Files, QDir::Name);
        QVERIFY(names.size() >= 30);
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    void everyTemplateHoldsItsFigures()
    {
        QFETCH(QString, path);
        const tarn::Result<Template> loaded = LoadTemplate(path);
        QVERIFY2(loaded, qPrintable(loaded.error()));
        const Template& t = loaded.value();
        const Figures f = kNotAYear.value(QFileInfo(path).fileName(), kYear);
        QStringList misfits;
        for (const Band& b : t.bands)
            for (const Element& e : b.elements) {
                if (e.kind != Element::Text || e.wrap)
                    continue;
                QString text = e.parts.value(0);
                bool figure = false;
                for (size_t h = 0; h < e.holes.size(); ++h) {
                    const QString widest = widestFigure(*e.holes[h], e.format, f);
                    figure = figure || !widest.isEmpty();
                    text += widest + e.parts.value(int(h) + 1);
                }
                const double w = widthMm(e.font, text);
                if (figure && w + kGapMm > e.w)
                    misfits << QStringLiteral("line %1: \"%2\" is %3 mm in a box of %4").arg(e.line).arg(text).arg(w, 0, 'f', 1).arg(e.w);
                else if (e.holes.empty() && !text.trimmed().isEmpty() && w + kGapMm > e.w)
                    misfits << QStringLiteral("line %1: caption \"%2\" is %3 mm in a box of %4").arg(e.line).arg(text).arg(w, 0, 'f', 1).arg(e.w);
            }
        // A wrapped text fills its box's width: the next box to its right starts a gap after it.
        for (const Band& b : t.bands)
            for (const Element& e : b.elements) {
                if (e.kind != Element::Text || !e.wrap)
                    continue;
                for (const Element& o : b.elements)
                    if (o.kind == Element::Text && o.x >= e.x + e.w / 2 && o.x < e.x + e.w + kGapMm && o.y < e.y + e.h && e.y < o.y + o.h)
                        misfits << QStringLiteral("line %1: a wrapped text ends at %2 mm, the box of line %3 starts at %4")
                                       .arg(e.line).arg(e.x + e.w).arg(o.line).arg(o.x);
            }
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QStringLiteral("\n"))));
    }

    // No two texts side by side in a band can meet: every column ends a gap before the next
    // begins, so a text that fills its box (a word broken where its line ends, a name wrapped
    // to it, a figure or a caption at the edge it is aligned to) never touches its
    // neighbour's. The millimetre a caption or a figure keeps inside its box away from the
    // edge it is aligned to (above) counts in the gap. Boxes printed by turns (under
    // conditions that differ, or a row's heading or the line under it) may share their place.
    void everyTemplateKeepsItsColumnsApart_data() { everyTemplateHoldsItsFigures_data(); }
    void everyTemplateKeepsItsColumnsApart()
    {
        QFETCH(QString, path);
        const tarn::Result<Template> loaded = LoadTemplate(path);
        QVERIFY2(loaded, qPrintable(loaded.error()));
        const QHash<QString, QStringList> byTurns = {
            {QStringLiteral("dcpr.rpt"), {QStringLiteral("head1"), QStringLiteral("head2")}}};
        const QStringList turns = byTurns.value(QFileInfo(path).fileName());
        auto turn = [&](const Element& e) {
            return e.holes.size() == 1 && e.holes[0]->kind == Node::Name && turns.contains(e.holes[0]->text, Qt::CaseInsensitive);
        };
        // How far inside its box a text stays on its left or right side, whatever it holds.
        auto inside = [](const Element& e, Align side) {
            bool kept = e.holes.empty();  // a caption
            for (const NodePtr& h : e.holes)
                kept = kept || !widestFigure(*h, e.format, kYear).isEmpty();
            if (!kept)
                return 0.0;  // a data text may fill its box to either edge
            if (e.align == Align::Center)
                return kGapMm / 2;
            return e.align == side ? 0.0 : kGapMm;
        };
        QStringList touching;
        for (const Band& b : loaded->bands)
            for (const Element& a : b.elements)
                for (const Element& o : b.elements) {
                    if (a.kind != Element::Text || o.kind != Element::Text || &a == &o || o.x < a.x || (o.x == a.x && &o < &a))
                        continue;
                    if (!(o.y < a.y + a.h && a.y < o.y + o.h))
                        continue;  // one above the other
                    if ((a.condition && o.condition && !SameNode(*a.condition, *o.condition)) || (turn(a) && turn(o)))
                        continue;
                    const double gap = o.x - (a.x + a.w) + inside(a, Align::Right) + inside(o, Align::Left);
                    if (gap < kGapMm - 1e-6)
                        touching << QStringLiteral("line %1 ends at %2 mm, line %3 starts at %4 mm: %5 mm apart")
                                        .arg(a.line)
                                        .arg(a.x + a.w)
                                        .arg(o.line)
                                        .arg(o.x)
                                        .arg(gap, 0, 'f', 1);
                }
        QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestReportFit)
#include "test_report_fit.moc"
