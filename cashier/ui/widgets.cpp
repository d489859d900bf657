/*
 * Builds the main screen's panel buttons and draws ElidedLabel. The label paints the stock way
 * until its text outgrows its contents rect; after that it paints a right-elided copy and answers
 * tooltip requests with the whole text, unless a tooltip was set on it.
 */
#include "widgets.h"

#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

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
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

bool ElidedLabel::elided() const
{
    // On lines broken at its spaces the value shows whole.
    return !wordWrap() && fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent* e)
{
    if (!elided()) {
        ui::PlainLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    const QRect room = contentsRect();
    style()->drawItemText(&p, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, room.width()), foregroundRole());
}

bool ElidedLabel::event(QEvent* e)
{
    // A set tooltip wins. Otherwise the whole value is shown only while it is cut, and a tip left
    // over is hidden once the value fits again; returning true keeps the base label from showing
    // anything.
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (elided())
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), ui::PlainTip(text()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return ui::PlainLabel::event(e);
}

}  // namespace tarn::cashier
