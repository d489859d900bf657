#include "framework/ui/wrappedtext.h"

#include "framework/ui/widgets.h"
#include "platform/textwrap.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTableView>
#include <QToolTip>
#include <QtMath>
#include <algorithm>

namespace tarn::ui {

namespace {

const char* const kWraps = "tarnWrapsLongTexts";

// A cell's text as its own lines, each with the blanks before its first word and after its last
// joined to those words (no-break spaces): they keep their place and never make a line alone.
QStringList Paragraphs(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList out = text.split(QLatin1Char('\n'));
    for (QString& p : out) {
        qsizetype lead = 0;
        while (lead < p.size() && p.at(lead) == QLatin1Char(' '))
            p[lead++] = QChar::Nbsp;
        for (qsizetype i = p.size() - 1; i >= lead && p.at(i) == QLatin1Char(' '); --i)
            p[i] = QChar::Nbsp;
    }
    return out;
}

struct Wrapped {
    QStringList lines;
    bool wordBroken = false;  // a word wider than the width went on within itself
};

Wrapped Wrap(const QString& text, const QFontMetrics& fm, int width)
{
    Wrapped w;
    width = std::max(1, width);
    const auto fits = [&fm, width](const QString& line) { return fm.horizontalAdvance(line) <= width; };
    for (const QString& p : Paragraphs(text)) {
        // Most texts fit their cell whole: one measure instead of one per word.
        if (fits(p)) {
            w.lines << p;
            continue;
        }
        for (const QString& line : WrapWords(p, fits)) {
            if (fits(line)) {
                w.lines << line;
            } else {
                w.lines << BreakWord(line, fits);
                w.wordBroken = true;
            }
        }
    }
    return w;
}

// The widest word of `text`, its blanks at either end with it.
int WidestWord(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& p : Paragraphs(text))
        for (const QString& word : p.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

QFontMetrics CellMetrics(const QTableView* view, const QModelIndex& cell)
{
    const QVariant font = cell.data(Qt::FontRole);
    return font.isValid() ? QFontMetrics(font.value<QFont>()) : view->fontMetrics();
}

// What a column's width holds beside a cell's text: the style's margin on each side, and the
// grid line.
int CellMargins(const QTableView* view)
{
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
}

QStyle* StyleOf(const QStyleOptionViewItem& o)
{
    return o.widget ? o.widget->style() : QApplication::style();
}

// Where the style lays out the text of the cell o describes, less the text's own margins.
QRect TextRoom(const QStyleOptionViewItem& o)
{
    QStyle* style = StyleOf(o);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget).adjusted(margin, 0, -margin, 0);
}

}  // namespace

QStringList WrappedLines(const QString& text, const QFontMetrics& fm, int width)
{
    return Wrap(text, fm, width).lines;
}

int WordRoom(const QTableView* view, int column, bool rows)
{
    const QAbstractItemModel* m = view->model();
    // The heading's own margins: what its size on one line takes beyond its letters.
    const QHeaderView* header = view->horizontalHeader();
    const QString heading = m->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const int margins = std::max(12, header->sectionSizeHint(column) - header->fontMetrics().horizontalAdvance(heading));
    int w = WidestWord(header->fontMetrics(), heading) + margins;
    for (int r = 0; rows && r < m->rowCount(); ++r)
        w = std::max(w, WordRoom(view, m->index(r, column)));
    return w;
}

int WordRoom(const QTableView* view, const QModelIndex& cell)
{
    return WidestWord(CellMetrics(view, cell), cell.data().toString()) + CellMargins(view);
}

int CellLines(const QTableView* view, const QModelIndex& cell, int width)
{
    return int(Wrap(cell.data().toString(), CellMetrics(view, cell), width - CellMargins(view)).lines.size());
}

void WrapLongTexts(QTableView* view)
{
    view->setWordWrap(true);
    view->setTextElideMode(Qt::ElideNone);
    view->setProperty(kWraps, true);
    if (!qobject_cast<WrappedTextDelegate*>(view->itemDelegate()))
        view->setItemDelegate(new WrappedTextDelegate(view));
}

WrappedTextDelegate::WrappedTextDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}

bool WrappedTextDelegate::Wraps(const QAbstractItemView* view)
{
    return view && view->property(kWraps).toBool();
}

QRect WrappedTextDelegate::textCell(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect;
}

void WrappedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!Wraps(view_)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    StyleOf(o)->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    o.text = text;
    o.rect = textCell(option, index);
    drawText(painter, o);
}

void WrappedTextDelegate::drawText(QPainter* painter, const QStyleOptionViewItem& o) const
{
    if (!Wraps(view_)) {
        StyleOf(o)->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        return;
    }
    const QRect room = TextRoom(o);
    const QStringList lines = WrappedLines(o.text, QFontMetrics(o.font), room.width());
    // The lines as far apart as a label's.
    const qreal lineHeight = QFontMetricsF(o.font).lineSpacing();
    const qreal height = qreal(lines.size()) * lineHeight;
    // Lines taller than the row start at its top, so that what shows is their beginning.
    qreal y = room.top();
    if (height < room.height()) {
        if (o.displayAlignment & Qt::AlignVCenter)
            y += (room.height() - height) / 2;
        else if (o.displayAlignment & Qt::AlignBottom)
            y += room.height() - height;
    }
    // The text's colour as the style gives an item's text.
    QPalette::ColorGroup group = o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(o.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(o.rect, Qt::IntersectClip);
    painter->setFont(o.font);
    painter->setPen(o.palette.color(group, o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    const Qt::Alignment across = QStyle::visualAlignment(o.direction, o.displayAlignment) & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter->drawText(QRectF(room.left(), y, room.width(), lineHeight), int(across | Qt::AlignVCenter | Qt::TextSingleLine), line);
        y += lineHeight;
    }
    painter->restore();
}

QSize WrappedTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem beside = option;
    if (beside.rect.isValid())
        beside.rect = textCell(option, index);
    QSize size = QStyledItemDelegate::sizeHint(beside, index);
    if (!Wraps(view_) || option.rect.width() <= 0 || index.data(Qt::SizeHintRole).isValid())
        return size;
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    // A one-line cell's height: its line and what the style keeps around it.
    o.text = QStringLiteral("X");
    o.features.setFlag(QStyleOptionViewItem::WrapText, false);
    const int oneLine = StyleOf(o)->sizeFromContents(QStyle::CT_ItemViewItem, &o, QSize(), o.widget).height();
    o.text = text;
    o.rect = beside.rect;
    const QFontMetrics fm(o.font);
    const int lines = int(WrappedLines(text, fm, TextRoom(o).width()).size());
    if (lines == 1) {
        size.setHeight(oneLine);
        return size;
    }
    // The lines as far apart as a label's, and the grid's line under the row, which a table's
    // row height holds.
    const auto* table = qobject_cast<const QTableView*>(view_);
    const int gridLine = table && table->showGrid() ? 1 : 0;
    size.setHeight(qCeil(lines * QFontMetricsF(o.font).lineSpacing()) + std::max(0, oneLine - fm.height()) + gridLine);
    return size;
}

bool WrappedTextDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid() && Wraps(view_) &&
        !index.data(Qt::ToolTipRole).isValid()) {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        o.rect = textCell(option, index);
        const QRect room = TextRoom(o);
        const QFontMetrics fm(o.font);
        const Wrapped w = Wrap(o.text, fm, room.width());
        if (w.wordBroken || int(w.lines.size() - 1) * fm.lineSpacing() + fm.height() > room.height()) {
            QToolTip::showText(event->globalPos(), PlainTip(o.text.trimmed()), view->viewport(), option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace tarn::ui
