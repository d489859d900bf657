/*
 * Keeps a registry of hover lights, triggers, reset areas and rest callbacks, and watches each of
 * those widgets with one event filter. A mouse move over a light or its trigger lights that entry,
 * subject to its gate and group. A move over a reset area returns every non-sticky light and each
 * rest callback to rest. Colours are painted only where they differ from what the widget shows.
 */
#include "hoverlooks.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QWidget>

namespace tarn::results {

HoverLooks::HoverLooks(QObject* parent) : QObject(parent) {}

QColor HoverLooks::colour(const QWidget* w, Layer layer)
{
    return layer == Back ? ui::BackColor(w) : ui::ForeColor(w);
}

void HoverLooks::paint(QWidget* w, Layer layer, const QColor& c)
{
    // Null widgets and a colour already shown are skipped, so repeated resets over a resting
    // window repaint nothing; the other layer is read back and kept.
    if (!w || colour(w, layer) == c)
        return;
    if (layer == Back)
        ui::SetColors(w, c, ui::ForeColor(w));
    else
        ui::SetColors(w, ui::BackColor(w), c);
}

HoverLooks::Light* HoverLooks::find(const QObject* w)
{
    for (Light& l : lights_)
        if (l.w == w)
            return &l;
    return nullptr;
}

const HoverLooks::Light* HoverLooks::find(const QObject* w) const
{
    // The const overload reuses the non-const search, which changes nothing.
    return const_cast<HoverLooks*>(this)->find(w);
}

void HoverLooks::setLit(Light& l, bool on)
{
    if (!l.w)
        return;
    // A picture look is called only when its state changes, because its state is not read back; a
    // colour look always goes to paint, which skips an unchanged colour.
    if (l.look.show) {
        if (l.lit != on)
            l.look.show(on);
    } else {
        paint(l.w, l.look.layer, on ? l.look.lit : l.look.rest);
    }
    l.lit = on;
}

void HoverLooks::addLight(QWidget* light, const LightSpec& look)
{
    // The entry starts marked lit so that the setLit(false) below also calls a picture look's
    // show(false); every new light thus shows its rest look at once.
    lights_.push_back({light, look, true});
    setLit(lights_.back(), false);
    // Mouse tracking delivers moves without a held button, which the filter needs.
    light->setMouseTracking(true);
    light->installEventFilter(this);
}

void HoverLooks::addArrow(QWidget* arrow, std::function<bool()> gate, int group, bool sticky)
{
    LightSpec look;
    look.rest = ui::Bgr(kRestRed);
    look.lit = ui::Bgr(kLitRed);
    look.gate = std::move(gate);
    look.group = group;
    look.sticky = sticky;
    addLight(arrow, look);
}

void HoverLooks::addTrigger(QWidget* trigger, QWidget* light)
{
    triggers_.emplace_back(trigger, light);
    trigger->setMouseTracking(true);
    trigger->installEventFilter(this);
}

void HoverLooks::addRest(std::function<void()> rest)
{
    rests_.push_back(std::move(rest));
}

void HoverLooks::addResetArea(QWidget* area)
{
    // A QTableView is also a scroll area, so a table registers four widgets: itself, its viewport
    // and both header viewports.
    std::vector<QWidget*> parts{area};
    if (auto* scroll = qobject_cast<QAbstractScrollArea*>(area))
        parts.push_back(scroll->viewport());
    if (auto* table = qobject_cast<QTableView*>(area)) {
        parts.push_back(table->horizontalHeader()->viewport());
        parts.push_back(table->verticalHeader()->viewport());
    }
    for (QWidget* w : parts) {
        areas_.emplace_back(w);
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void HoverLooks::reset()
{
    for (Light& l : lights_)
        if (!l.look.sticky)
            setLit(l, false);
    for (const auto& rest : rests_)
        rest();
}

void HoverLooks::light(QWidget* w)
{
    Light* target = find(w);
    // An unregistered widget, or a gate that returns false, leaves every look as it is.
    if (!target || (target->look.gate && !target->look.gate()))
        return;
    // Group 0 means no group; otherwise only one light of a group is lit at a time.
    if (target->look.group > 0)
        for (Light& l : lights_)
            if (l.w != w && l.look.group == target->look.group)
                setLit(l, false);
    setLit(*target, true);
}

bool HoverLooks::isLit(const QWidget* w) const
{
    const Light* l = find(w);
    if (!l)
        return false;
    // A picture look reports its stored state; a colour look compares the widget's present colour
    // with look.lit.
    return l->look.show ? l->lit : colour(w, l->look.layer) == l->look.lit;
}

bool HoverLooks::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove)
        return false;
    // A held button belongs to the widget (a press on a label-button, a drag of a panel).
    const bool free = static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton;
    // A move with a button held goes on to the light (false), so presses and drags keep working.
    if (find(watched)) {
        light(static_cast<QWidget*>(watched));
        return free;  // kept from the reset area behind the light
    }
    for (const auto& [trigger, light] : triggers_)
        if (trigger == watched) {
            this->light(light);
            return free;
        }
    for (const auto& area : areas_)
        if (area == watched) {
            // One match is enough; the move still goes on to the area.
            reset();
            break;
        }
    return false;
}

ui::ClickLabel* ArrowLabel(QWidget* parent, int index)
{
    // Painted in the same rest red that addArrow gives its lights, so a first reset finds nothing
    // to repaint.
    auto* a = new ui::ClickLabel(QString(QChar(0x25BC)), parent);
    ui::SetName(a, "ClikLab", index);
    ui::SetColors(a, ui::Bgr(kRestRed), Qt::white);
    a->setAlignment(Qt::AlignCenter);
    a->setCursor(Qt::PointingHandCursor);
    return a;
}

}  // namespace tarn::results
