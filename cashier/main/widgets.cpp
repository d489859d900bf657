/*
 * Builds one panel button of the main screen: a parented tool button with an 18 by 18 theme icon,
 * a tooltip and a pointing-hand cursor.
 */
#include "widgets.h"

#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QToolButton>

namespace tarn::cashier {

QToolButton* PanelButton(QWidget* parent, const char* name, int index, const QString& icon, const QString& tip)
{
    auto* b = new QToolButton(parent);
    ui::SetName(b, name, index);
    b->setIcon(ui::ThemeIcon(icon));
    b->setIconSize(QSize(18, 18));
    b->setAutoRaise(false);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    // With no focus, clicking the button never takes keyboard focus from another widget.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace tarn::cashier
