#pragma once
// The look the library editor's panels share: a raised panel in the panels' colour and a
// title line in white.

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QFrame>
#include <QLabel>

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

}  // namespace tarn::central::library
