#pragma once
// What the caption tests measure: the captions, headings and cells a widget cuts, the two
// front-desk screen sizes and the largest figures and longest names the files hold.

#include "framework/ui/cellbuttondelegate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QToolTip>
#include <QWidget>
#include <QtTest>
#include <map>

namespace tarn::test {

inline const QSize kScreen(1024, 768);
inline const QSize kWideScreen(1366, 768);

// The rows of a caption test run at both front-desk screen sizes (its column "screen").
inline void BothScreens()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024 x 768") << kScreen;
    QTest::newRow("1366 x 768") << kWideScreen;
}

// The largest figures and the longest names the books hold: a vault past ninety-nine
// million, a seven-digit document number, the longest of the clients' names.
inline const QString kLargestVault = QStringLiteral("P99,999,999.99");
inline const QString kLongestName = QStringLiteral("VILLANUEVA, ANTONIO (VILLANUEVA)");
inline const QString kLongestAccno = QStringLiteral("T190284");
inline const QString kLargestNumber = QStringLiteral("1499996");

// The width a caption's letters take, its mnemonic mark not drawn.
inline int TextWidth(const QWidget* w, const QString& text)
{
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

inline QString Name(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The captions under root that the widget showing them cuts, each with the width it needs and
// the width it has.
inline QStringList CutCaptions(QWidget* root);

// The rows of a grid or list in view that their cells cut: each row's text on one line wider
// than its column (wrap: on lines broken at its spaces, or within a word where one is longer
// than the column, taller than its row).
inline QStringList CutCells(QAbstractItemView* view, bool wrap)
{
    QStringList cut;
    const QAbstractItemModel* m = view->model();
    const QRect shown = view->viewport()->rect();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            const QRect cell = view->visualRect(i);
            const QString text = i.data().toString();
            if (text.isEmpty() || !cell.intersects(shown) ||
                (qobject_cast<QTableView*>(view) && static_cast<QTableView*>(view)->isColumnHidden(c)))
                continue;
            const QFontMetrics fm(i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : view->font());
            const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            const QRect room = cell.adjusted(0, 0, -margin, 0);
            const int need = wrap ? fm.boundingRect(QRect(0, 0, room.width(), 100000), int(Qt::TextWrapAnywhere), text).height()
                                  : view->sizeHintForIndex(i).width();
            const int have = wrap ? room.height() : cell.width();
            if (need > have)
                cut << QStringLiteral("row %1 column %2 \"%3\": %4 > %5").arg(r).arg(c).arg(text).arg(need).arg(have);
        }
    return cut;
}

namespace detail {

// A paint device that keeps the texts drawn on it, each where it was drawn, and draws nothing
// else: what a widget paints as text, read as the text it is.
class TextRecorder final : public QPaintDevice {
public:
    struct Run {
        QPointF at;  // the start of its base line
        QString text;
    };
    explicit TextRecorder(const QWidget* like) : size_(like->size()), dpi_(like->logicalDpiY()) {}
    const std::vector<Run>& runs() const { return engine_.runs; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / (10 * dpi_);
        case PdmHeightMM: return size_.height() * 254 / (10 * dpi_);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi_;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        std::vector<Run> runs;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                transform_ = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override { runs.push_back({transform_.map(p), item.text()}); }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        QTransform transform_;
    };
    QSize size_;
    int dpi_;
    mutable Engine engine_;
};

inline QString Spaced(QString text)
{
    return text.replace(QChar::Nbsp, QLatin1Char(' ')).simplified();
}

}  // namespace detail

// The lines of text each cell in view shows, top to bottom, as the view's delegates draw them
// (a cell button's caption left out).
inline std::map<std::pair<int, int>, QStringList> DrawnLines(QAbstractItemView* view)
{
    detail::TextRecorder drawn(view->viewport());
    view->viewport()->render(&drawn);
    // Each cell's runs by their base line, and along a line from left to right.
    std::map<std::pair<int, int>, std::map<int, std::map<qreal, QString>>> cells;
    for (const auto& run : drawn.runs()) {
        const QPoint p(int(run.at.x()) + 1, int(run.at.y()) - 2);
        const QModelIndex at = view->indexAt(p);
        if (!at.isValid())
            continue;
        const auto* buttons = qobject_cast<ui::CellButtonDelegate*>(view->itemDelegateForIndex(at));
        if (buttons && buttons->buttonOf(at) != ui::CellButtonDelegate::Button::None &&
            p.x() >= ui::CellButtonDelegate::ButtonRect(view->visualRect(at)).left())
            continue;
        cells[{at.row(), at.column()}][qRound(run.at.y())][run.at.x()] += run.text;
    }
    std::map<std::pair<int, int>, QStringList> out;
    for (const auto& [cell, lines] : cells)
        for (const auto& [y, runs] : lines) {
            QString line;
            for (const auto& [x, text] : runs)
                line += text;
            out[cell] << detail::Spaced(line);
        }
    return out;
}

// What keeps the cells in view of a grid that wraps its long texts from reading whole, each
// named: a line broken inside a word, unless the word is wider than its column and hovering the
// cell shows its whole text; a row not as tall as its cells' lines (shorter, or taller by a line
// or more).
inline QStringList WrapFaults(QTableView* view)
{
    QStringList faults;
    const QAbstractItemModel* m = view->model();
    const auto drawn = DrawnLines(view);
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    std::map<int, int> rowLines;  // the most lines a cell of the row shows
    for (const auto& [cell, lines] : drawn) {
        const auto [r, c] = cell;
        const QModelIndex i = m->index(r, c);
        const QFontMetrics fm(i.data(Qt::FontRole).isValid() ? i.data(Qt::FontRole).value<QFont>() : view->font());
        rowLines[r] = std::max(rowLines[r], int(lines.size()));

        const QString text = detail::Spaced(i.data().toString());
        if (lines.join(QLatin1Char(' ')) == text)
            continue;
        // The word broken: only one wider than its column may be, and then hover shows it whole.
        const QStringList words = text.split(QLatin1Char(' '));
        const int room = view->visualRect(i).width() - margin;
        const bool tooWide = std::any_of(words.begin(), words.end(), [&](const QString& w) { return fm.horizontalAdvance(w) > room; });
        bool whole = false;
        if (tooWide) {
            const QPoint at = view->visualRect(i).center();
            QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(view->viewport(), &hover);
            whole = QToolTip::isVisible() && detail::Spaced(QToolTip::text()) == text;
            QToolTip::hideText();
        }
        if (!whole)
            faults << QStringLiteral("row %1 column %2 \"%3\" broken as \"%4\"").arg(r).arg(c).arg(text, lines.join(QLatin1Char('|')));
    }
    // A row holds its lines, as far apart as a label's (the last one without the gap under it),
    // and not a line more.
    const QFontMetricsF fm(view->font());
    for (const auto& [r, lines] : rowLines) {
        const int have = view->rowHeight(r) - (view->showGrid() ? 1 : 0);
        if (have < (lines - 1) * fm.lineSpacing() + fm.height() || have >= (lines + 1) * fm.lineSpacing())
            faults << QStringLiteral("row %1: %2 px for %3 lines of %4 px").arg(r).arg(have).arg(lines).arg(fm.lineSpacing());
    }
    return faults;
}

inline QStringList CutCaptions(QWidget* root)
{
    QStringList cut;
    const auto check = [&cut](const QWidget* w, const QString& text, int need, int have) {
        if (need > have)
            cut << QStringLiteral("%1 \"%2\": %3 > %4").arg(Name(w), text).arg(need).arg(have);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) {
            // A check box or an option: its mark, the gap and the text, as the style lays them
            // out. A push button: its text and picture inside its frame.
            if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
                check(b, b->text(), b->sizeHint().width(), b->width());
            } else {
                const int margin = 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
                const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
                check(b, b->text(), TextWidth(b, b->text()) + icon + margin, b->width());
            }
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty() && !l->wordWrap()) {
            for (const QString& line : l->text().split(QLatin1Char('\n')))
                check(l, line, l->buddy() ? TextWidth(l, line) : l->fontMetrics().horizontalAdvance(line),
                      l->contentsRect().width() - 2 * l->margin());
        } else if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            // A caption on lines broken at its spaces: each word fits its width, all the lines
            // its height.
            const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            for (const QString& word : l->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                check(l, word, l->fontMetrics().horizontalAdvance(word), room.width());
            const QRect lines =
                l->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), int(Qt::TextWordWrap), l->text());
            check(l, l->text() + QStringLiteral(" (its lines' height)"), lines.height(), room.height());
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && !c->isEditable() && !c->currentText().isEmpty()) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            const int need = c->style()
                                 ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                    QSize(c->fontMetrics().horizontalAdvance(c->currentText()), c->height()), c)
                                 .width();
            check(c, c->currentText(), need, c->width());
        } else if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal && h->model()) {
            const bool wraps = h->defaultAlignment() & Qt::TextWordWrap;
            for (int s = 0; s < h->count(); ++s) {
                if (h->isSectionHidden(s))
                    continue;
                const QString text = h->model()->headerData(s, Qt::Horizontal).toString();
                if (!wraps) {
                    check(h, text, h->sectionSizeHint(s), h->sectionSize(s));
                    continue;
                }
                // A heading on lines broken at its spaces: each word with the heading's own
                // margins fits its section.
                const int margins = h->sectionSizeHint(s) - h->fontMetrics().horizontalAdvance(text);
                for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    check(h, word, h->fontMetrics().horizontalAdvance(word) + margins, h->sectionSize(s));
            }
        }
    }
    return cut;
}

// The longest names the editors take: a client's last name of 50 letters, first of 48 and
// middle of 41, a physician of 49, an H.M.O. of 121 and of 220, a laboratory item of 50.
inline const QString kLongLast = QStringLiteral("MAGSALAYSAY-VILLAFUERTE DE LOS REYES-MONTEVERDE-ON");
inline const QString kLongFirst = QStringLiteral("MARIA CONCEPCION ESPERANZA GUADALUPE DEL ROSARIO");
inline const QString kLongMiddle = QStringLiteral("DELOS SANTOS-ONG Y BUENAVENTURA DE LA PAZ");
// That client's name as the books write it: "LAST, FIRST (MIDDLE)".
inline const QString kLongClient = kLongLast + QStringLiteral(", ") + kLongFirst + QStringLiteral(" (") + kLongMiddle + QLatin1Char(')');
inline const QString kLongPhysician = QStringLiteral("DR. ROBERTO MAGSALAYSAY-VILLAFUERTE JR., MD, FPCP");
inline const QString kLongCompany =
    QStringLiteral("PHILIPPINE ASSOCIATION OF MUTUAL HEALTH MAINTENANCE ORGANIZATIONS AND COOPERATIVE "
                   "HOSPITAL BENEFIT PLANS OF VISAYAS, INC.");
inline const QString kLongestCompany =
    kLongCompany + QStringLiteral(" - CORPORATE ACCOUNTS FOR EMPLOYEES, DEPENDENTS AND RETIREES OF "
                                  "MAGSALAYSAY-VILLAFUERTE GROUP, BRAN");
inline const QString kLongLabItem = QStringLiteral("COMPLETE BLOOD COUNT WITH PLATELET AND DIFF. COUNT");

}  // namespace tarn::test
