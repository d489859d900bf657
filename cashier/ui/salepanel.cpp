/*
 * Builds the common frame of the sale screen's pop-up panels, together with the helpers that place
 * labels, fields and buttons on them in twips. A panel stays hidden until raiseOpen centres and
 * raises it. Its fields and buttons send their key presses through the panel's event filter. That
 * filter hands plain keys to the subclass's fieldKey and turns Enter on a button into a click.
 */
#include "salepanel.h"

#include "cashier/core/payment.h"
#include "cashier/core/saleentry.h"
#include "framework/ui/popupform.h"
#include "framework/helpers.h"
#include "framework/ui/widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarn::cashier {

namespace panelparts {

using ui::PopupForm;

QLabel* label(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt, bool bold)
{
    auto* lab = new ui::PlainLabel(text, parent);
    PopupForm::placeTwips(lab, l, t, w, h);
    ui::SetFont(lab, pt, bold);
    ui::SetColors(lab, QColor(), Qt::white);
    return lab;
}

QLineEdit* field(QWidget* parent, const char* name, int index, int maxLen, long l, long t, long w, long h)
{
    auto* e = new QLineEdit(parent);
    ui::SetName(e, name, index);
    e->setMaxLength(maxLen);
    PopupForm::placeTwips(e, l, t, w, h);
    ui::SetFont(e, 12, true);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, int index, const QString& text, long l, long t, long w, long h)
{
    auto* b = new QPushButton(text, parent);
    ui::SetName(b, name, index);
    PopupForm::placeTwips(b, l, t, w, h);
    ui::SetFont(b, 10, true);
    // Not auto-default, so Enter in a field never presses a button on its own; with no focus
    // policy, clicking the button leaves the cursor where it was.
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    // The button's keys go to the parent's eventFilter, which for a SalePanel turns Enter into a
    // click.
    b->installEventFilter(parent);  // Enter on a focused button presses it
    return b;
}

void highlight(QWidget* w)
{
    ui::HighlightFieldUpper(w, true);
}

QString f2(double v)
{
    return QString::number(v, 'f', 2);
}

// A clickable label of a panel, placed as label() places one.
ui::ClickLabel* clickLabel(QWidget* parent, const QString& text, long l, long t, long w, long h, double pt)
{
    auto* lab = new ui::ClickLabel(text, parent);
    PopupForm::placeTwips(lab, l, t, w, h);
    ui::SetFont(lab, pt, true);
    ui::SetColors(lab, QColor(), Qt::white);
    lab->setCursor(Qt::PointingHandCursor);
    return lab;
}

void clean(QLineEdit* e)
{
    const QString cleaned = CleanText(e->text()).trimmed().toUpper();
    // An unchanged field is left alone, so its cursor and selection stay; a changed one is
    // rewritten and scrolled back to its start.
    if (cleaned == e->text())
        return;
    e->setText(cleaned);
    ui::ShowFromStart(e);
}

}  // namespace panelparts

using namespace panelparts;
using ui::PopupForm;

bool AmountKey(const QKeyEvent* e)
{
    const QString t = e->text();
    // Editing and movement keys always pass.
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete || e->key() == Qt::Key_Left ||
        e->key() == Qt::Key_Right || e->key() == Qt::Key_Home || e->key() == Qt::Key_End || e->key() == Qt::Key_Tab)
        return true;
    if (t.isEmpty() || !t[0].isPrint())
        return true;  // function, movement and Enter keys are not characters
    // "5" and "." give true, while "-" or "," gives false.
    return t.size() == 1 && (t[0].isDigit() || t[0] == QLatin1Char('.'));
}

// ---- common -------------------------------------------------------------------------------

SalePanel::SalePanel(const char* name, QWidget* parent) : QFrame(parent)
{
    ui::SetName(this, name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, ui::Bgr(0x404000));
    setPalette(p);
    // Hidden at first; raiseOpen shows it.
    hide();
}

void SalePanel::raiseOpen()
{
    // Centred only when its top window is a PopupForm; otherwise it opens where it was placed.
    if (auto* f = qobject_cast<PopupForm*>(window()))
        ui::CenterControl(f, this);
    show();
    raise();
}

void SalePanel::watch(QWidget* w)
{
    w->installEventFilter(this);
    // Also registers the field with the form's watchFieldUpper when the window is a PopupForm.
    if (auto* f = qobject_cast<PopupForm*>(window()))
        f->watchFieldUpper(w);
}

bool SalePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Keys held with Ctrl or Alt skip fieldKey and carry on down the normal path.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && fieldKey(static_cast<QWidget*>(watched), k->key()))
            return true;
        auto* b = qobject_cast<QPushButton*>(watched);
        // A button receives keys only while it holds focus, so this serves only buttons that were
        // given a focus policy.
        if (b && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            b->click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::cashier
