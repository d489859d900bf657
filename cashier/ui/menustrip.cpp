/*
 * Builds a strip of eleven icon buttons with key captions on an inner band, plus two arrow labels
 * that move the band sideways. Each icon and arrow passes on its press or hover with its slot or
 * arrow index, so the frame decides what happens. putPictures shows the chosen slots and puts the
 * band back at the left; scroll then steps it by one icon pitch at a time.
 */
#include "menustrip.h"

#include "cashier/ui/widgets.h"
#include "framework/ui/iconmenu.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QLabel>

namespace tarn::cashier {

using ui::Bgr;
using ui::Px;

MenuStrip::MenuStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MenuPanel"));
    // The icons and captions are the band's children, so moving the band scrolls them all
    // together.
    band_ = new QWidget(this);
    band_->setObjectName(QStringLiteral("MenuPanel2"));
    for (int i = 0; i < kSlots; ++i) {
        icons_[i] = new IconButton(ui::ThemeIcon(ui::CashierMenuIconName(i)), band_);
        ui::SetName(icons_[i], "MenPics", i);
        connect(icons_[i], &IconButton::released, this, [this, i] { emit iconReleased(i); });
        connect(icons_[i], &IconButton::hovered, this, [this, i] { emit iconHovered(i); });
        auto* caption = new ClickLabel(ui::CashierMenuKeyCaption(i), band_);
        keyCaptions_[i] = caption;
        ui::SetName(caption, "FuncLab", i);
        caption->setAlignment(Qt::AlignCenter);
        ui::SetFont(caption, 7.5, true);
        // Every slot starts hidden until putPictures shows it.
        icons_[i]->hide();
        caption->hide();
    }
    for (int i = 0; i < 2; ++i) {
        auto* arrow = new ClickLabel(i == 0 ? QStringLiteral("\u25B6") : QStringLiteral("\u25C0"), this);
        arrows_[i] = arrow;
        ui::SetName(arrow, "ARLab", i);
        ui::SetColors(arrow, {}, Bgr(0xFF00));
        arrow->setCursor(Qt::PointingHandCursor);
        arrow->setToolTip(i == 0 ? QStringLiteral(" Click to Show more Icons... ") : QStringLiteral(" Click to Show back Icons... "));
        connect(arrow, &ClickLabel::clicked, this, [this, i] { emit arrowClicked(i); });
    }
}

void MenuStrip::putPictures(const Shown& shown)
{
    const int pitch = Px(855), icon = Px(645) + 4, start = Px(428);
    int x = start, n = 0;
    for (int i = 0; i < kSlots; ++i) {
        icons_[i]->setVisible(shown[size_t(i)]);
        keyCaptions_[i]->setVisible(shown[size_t(i)]);
        if (!shown[size_t(i)])
            continue;
        icons_[i]->setGeometry(x, 6, icon, icon);
        keyCaptions_[i]->setGeometry(x - 6, 6 + icon + 1, icon + 12, 14);
        x += pitch;
        ++n;
    }
    // The band is as wide as the strip or as wide as the shown icons need, whichever is more:
    // three shown icons need start plus three pitches.
    band_->setGeometry(0, 0, qMax(width(), start + pitch * n), height());
    // Arrow 0 sits at the bottom left and arrow 1 at the bottom right.
    arrows_[0]->setGeometry(2, height() - 16, 14, 14);
    arrows_[1]->setGeometry(width() - 16, height() - 16, 14, 14);
    // The geometry just set put the band back at x 0, so only the forward arrow can be needed.
    arrows_[0]->setVisible(band_->width() > width());
    arrows_[1]->hide();
}

void MenuStrip::scroll(int arrow)
{
    const int step = Px(855);
    // Forward steps stop once the band's right end is within start of the strip's right edge; back
    // steps stop at x 0.
    if (arrow == 0 && band_->x() + band_->width() > width() + Px(428))
        band_->move(band_->x() - step, 0);
    else if (arrow == 1 && band_->x() < 0)
        band_->move(band_->x() + step, 0);
    // The back arrow shows exactly while the band has been moved left.
    arrows_[1]->setVisible(band_->x() < 0);
}

void MenuStrip::setForeground(const QColor& c)
{
    for (QLabel* l : keyCaptions_)
        ui::SetColors(l, {}, c);
}

bool MenuStrip::iconVisible(int slot) const
{
    return !icons_[size_t(slot)]->isHidden();
}

QIcon MenuStrip::icon(int slot) const
{
    return icons_[size_t(slot)]->icon();
}

QString MenuStrip::keyCaption(int slot) const
{
    return ui::CashierMenuKeyCaption(slot);
}

void MenuStrip::rest(int slot)
{
    icons_[size_t(slot)]->rest();
}

void MenuStrip::restAllBut(int slot)
{
    for (int k = 0; k < kSlots; ++k)
        if (k != slot)
            icons_[k]->rest();
}

void MenuStrip::resetArrows()
{
    for (QLabel* a : arrows_)
        ui::SetColors(a, {}, Bgr(0xFF00));
}

}  // namespace tarn::cashier
