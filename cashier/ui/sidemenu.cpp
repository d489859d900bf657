/*
 * Builds a side panel of eleven slots, each made of an icon button, a key label under it and a
 * caption beside it. Any of the three widgets in a slot emits chosen with that slot's index. Every
 * slot widget carries a "sideSlot" property and is filtered by the panel, so moving the mouse onto
 * any of them returns the other icons to rest and draws the highlight frame around that slot.
 * setEntries fills the slots, stacks the shown ones from the top and gives every caption one
 * shared font size.
 */
#include "sidemenu.h"

#include <algorithm>

#include "cashier/ui/widgets.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QEvent>
#include <QLabel>

namespace tarn::cashier {

SideMenu::SideMenu(QWidget* parent) : ui::GradientPanel(parent)
{
    setObjectName(QStringLiteral("PicPanel1"));
    for (int i = 0; i < kSlots; ++i) {
        icons_[size_t(i)] = new IconButton(QIcon(), this);
        ui::SetName(icons_[size_t(i)], "MenPics2", i);
        connect(icons_[size_t(i)], &IconButton::released, this, [this, i] { emit chosen(i); });
        auto* key = new ClickLabel(this);
        keys_[size_t(i)] = key;
        ui::SetName(key, "FuncLab2", i);
        key->setAlignment(Qt::AlignCenter);
        ui::SetFont(key, 7.5, true);
        auto* caption = new ClickLabel(this);
        captions_[size_t(i)] = caption;
        ui::SetName(caption, "FuncLab3", i);
        caption->setWordWrap(true);
        ui::SetFont(caption, 9, true);
        ui::SetColors(caption, {}, Qt::white);
        caption->setCursor(Qt::PointingHandCursor);
        connect(key, &ClickLabel::clicked, this, [this, i] { emit chosen(i); });
        connect(caption, &ClickLabel::clicked, this, [this, i] { emit chosen(i); });
        // The slot stays hidden until setEntries marks its entry shown.
        icons_[size_t(i)]->hide();
        key->hide();
        caption->hide();
        // The property is how eventFilter tells which slot a hovered widget belongs to.
        for (QWidget* w : {static_cast<QWidget*>(icons_[size_t(i)]), static_cast<QWidget*>(key), static_cast<QWidget*>(caption)}) {
            w->setProperty("sideSlot", i);
            w->installEventFilter(this);
        }
    }
    frame_ = new ui::Shape(this, ui::Bgr(0xFFC0C0));
    frame_->setObjectName(QStringLiteral("Shape1_1"));
    frame_->hide();
    // The panel itself starts hidden, so entryShown is false for every slot until the panel is
    // shown.
    hide();
}

bool SideMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Over an icon, its key caption or its caption: the other icons rest, this entry is framed.
    if (event->type() == QEvent::Enter) {
        // Objects without the property give an invalid variant and are passed on untouched.
        const QVariant slot = watched->property("sideSlot");
        if (slot.isValid()) {
            for (int i = 0; i < kSlots; ++i)
                if (i != slot.toInt())
                    rest(i);
            frameEntry(slot.toInt());
        }
    }
    // Events are never consumed here, so the widgets still get their own Enter handling.
    return ui::GradientPanel::eventFilter(watched, event);
}

void SideMenu::frameEntry(int slot)
{
    // An out-of-range or hidden slot hides the frame and clears framedSlot_, so framed then
    // returns false for every slot.
    if (slot < 0 || slot >= kSlots || icons_[size_t(slot)]->isHidden()) {
        hideFrame();
        return;
    }
    const QRect icon = icons_[size_t(slot)]->geometry();
    const QRect caption = captions_[size_t(slot)]->geometry();
    const QRect key = keys_[size_t(slot)]->geometry();
    const int out = ui::Px(90);
    // Around the icon and its key caption, and on across the caption beside it.
    frame_->setGeometry(icon.x() - out, icon.y() - out, caption.right() - icon.x() + 2 * out,
                        key.bottom() - icon.y() + 2 * out);
    frame_->show();
    frame_->raise();
    framedSlot_ = slot;
}

void SideMenu::hideFrame()
{
    frame_->hide();
    // Lowered as well as hidden, so it stays below the slot widgets.
    frame_->lower();
    framedSlot_ = -1;
}

bool SideMenu::framed(int slot) const
{
    return framedSlot_ == slot && !frame_->isHidden();
}

void SideMenu::setEntries(const std::array<Entry, kSlots>& entries)
{
    const int icon = ui::Px(645) + 4;
    // y advances only for shown entries, so hidden slots leave no gap in the stack.
    int y = 12;
    for (int i = 0; i < kSlots; ++i) {
        const Entry& e = entries[size_t(i)];
        icons_[size_t(i)]->setIcon(e.icon);
        keys_[size_t(i)]->setText(e.key);
        captions_[size_t(i)]->setText(e.caption);
        icons_[size_t(i)]->setVisible(e.shown);
        keys_[size_t(i)]->setVisible(e.shown);
        captions_[size_t(i)]->setVisible(e.shown);
        if (!e.shown)
            continue;
        icons_[size_t(i)]->setGeometry(12, y, icon, icon);
        // The key label starts 6 px left of the icon and is 12 px wider, so it is centred under
        // the icon.
        keys_[size_t(i)]->setGeometry(6, y + icon + 1, icon + 12, 14);
        const int step = ui::Px(1200);
        // The caption starts 12 px right of the icon, and its width is 190 less the icon and two
        // 12 px margins.
        captions_[size_t(i)]->setGeometry(12 + icon + 12, y, 190 - icon - 24, step - 8);
        ui::FitLabelFont(captions_[size_t(i)], 9, 6.5);
        y += step;
    }
    // One size for every caption, the one the longest needs, so the menu reads evenly.
    double size = 9;
    for (const QLabel* c : captions_)
        if (!c->isHidden())
            size = std::min(size, c->font().pointSizeF());
    for (QLabel* c : captions_) {
        QFont f = c->font();
        f.setPointSizeF(size);
        c->setFont(f);
    }
}

bool SideMenu::anyShown() const
{
    for (const IconButton* b : icons_)
        if (!b->isHidden())
            return true;
    return false;
}

bool SideMenu::entryShown(int slot) const
{
    // The slot is not range-checked here.
    return !icons_[size_t(slot)]->isHidden() && !isHidden();
}

void SideMenu::setColor(const QColor& c, const QColor& fore)
{
    for (QLabel* l : keys_)
        ui::SetColors(l, {}, fore);
    setGradient(c, Qt::black, true);
}

void SideMenu::rest(int slot)
{
    icons_[size_t(slot)]->rest();
}

void SideMenu::restAll()
{
    for (IconButton* b : icons_)
        b->rest();
}

}  // namespace tarn::cashier
