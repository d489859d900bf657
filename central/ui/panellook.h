#pragma once
// The look the library editor's panels and the package maker share: a raised panel in the
// panels' colour, a title line in white, and a grid of rows that shows a model.

#include "framework/ui/dataview.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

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
