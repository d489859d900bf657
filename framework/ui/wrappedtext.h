#pragma once
// The one wrapping of a grid's long texts (ui::WrapLongTexts): a cell's text on as many lines as
// its column needs, broken at its spaces, and its row as tall as those lines. A word wider than
// its column stands on lines of its own, broken where the column ends, and the cell shows its
// whole text on hover; a screen that can give such a word the room widens the column to
// WordRoom().

#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QFontMetrics;
class QTableView;

namespace tarn::ui {

// A grid whose texts wrap where they are longer than their column, as above: nothing is cut
// with "...". Its delegate becomes a WrappedTextDelegate unless it is one (a cell button
// delegate is); the screen sizes its rows to their contents after a fill.
void WrapLongTexts(QTableView* view);

// The lines `text` takes in `width` pixels: each of its own lines broken at its spaces, the
// blanks before its first word and after its last kept with them, and a word wider than the
// width in pieces broken where the width ends.
QStringList WrappedLines(const QString& text, const QFontMetrics& fm, int width);

// The width the column of the grid needs so that no word of its heading nor, with `rows`, of
// its cells is broken: the widest, with the heading's or the cell's own margins.
int WordRoom(const QTableView* view, int column, bool rows);
// The width a cell's column needs so that no word of the cell's text is broken.
int WordRoom(const QTableView* view, const QModelIndex& cell);
// How many lines the cell's text takes in a column `width` wide.
int CellLines(const QTableView* view, const QModelIndex& cell, int width);

// Draws and measures a cell's text as above in a grid that wraps its long texts, and as the
// grid's own delegate does in any other. The delegate of such a grid, and the base of the
// delegates that draw something beside the text (the cell buttons).
class WrappedTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit WrappedTextDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // In a grid that wraps its long texts: the height of the lines at the cell's width, with
    // the room a one-line cell takes around its line.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Hovering a cell whose text is not shown whole on its lines (a word wider than the
    // column, or more lines than the row holds) shows the whole text.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether the grid wraps its long texts (WrapLongTexts).
    static bool Wraps(const QAbstractItemView* view);

protected:
    // Where the cell's text stands within the cell `option` describes: the whole cell, less
    // what a derived delegate draws beside it.
    virtual QRect textCell(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws o.text in o.rect, without the cell's background: on lines in a grid that wraps its
    // long texts, else as the style draws an item's text (with its background).
    void drawText(QPainter* painter, const QStyleOptionViewItem& o) const;

private:
    QAbstractItemView* view_;
};

}  // namespace tarn::ui
