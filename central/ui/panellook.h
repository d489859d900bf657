#pragma once
// The look the library editor's panels and the package maker share: a raised panel in the
// panels' colour, a title line in white, and a grid of rows that shows a model.

#include "framework/ui/dataview.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QAbstractItemDelegate>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

namespace tarn::central::library {

inline QLabel* PanelTitle(QWidget* parent, const QString& text)
{
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetFont(l, 11, true);
    ui::SetColors(l, {}, Qt::white);
    return l;
}

inline void RaisePanel(QFrame* f)
{
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    ui::SetColors(f, ui::Bgr(0x404000), Qt::white);
}

// After a fill of a grid that wraps its long texts: a row with a text wider than its column
// grows to show it on more lines, the others keep the one-line row height. Texts that fit
// are told by their width alone, so a long list costs little.
inline void GrowRowsForLongText(QTableView* g)
{
    const QAbstractItemModel* m = g->model();
    const int base = g->verticalHeader()->defaultSectionSize();
    // The cell's margins and, where a cell carries a button, the button beside the text.
    const int room = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + base + 4;
    // The cells as the grid draws them, each as wide as its column (shown or not yet).
    QStyleOptionViewItem opt;
    opt.initFrom(g);
    opt.font = g->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    opt.features = QStyleOptionViewItem::WrapText;
    opt.textElideMode = Qt::ElideNone;
    opt.decorationSize = g->iconSize();
    // The grids of these screens give their cells the grid's own font.
    const QFontMetrics fm(g->font());
    for (int r = 0; r < m->rowCount(); ++r) {
        int height = base;
        for (int c = 0; c < m->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QModelIndex i = m->index(r, c);
            if (fm.horizontalAdvance(i.data().toString()) + room <= g->columnWidth(c))
                continue;
            opt.rect = QRect(0, 0, g->columnWidth(c), base);
            height = std::max(height, g->itemDelegateForIndex(i)->sizeHint(opt, i).height() + (g->showGrid() ? 1 : 0));
        }
        if (g->rowHeight(r) != height)
            g->setRowHeight(r, height);
    }
}

inline QTableView* PanelGrid(QWidget* parent, QAbstractItemModel* model)
{
    auto* g = new ui::DataView<QTableView>(parent);
    g->setModel(model);
    g->verticalHeader()->hide();
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    ui::SetFont(g, 10, false);
    return g;
}

}  // namespace tarn::central::library
