/*
 * Builds the main screen's title band and places its children: a picture, a colour swatch, two
 * right-aligned title lines, the icon strip, a hover caption and the title buttons. Every child is
 * placed by layOut, which runs at construction, on each move and resize, and after the strip's
 * icons change. Clicks and hovers from the strip and the title buttons come out again as the
 * band's own signals, and hovering an icon shows its menu caption. setColor repaints the swatch,
 * the strip and the caption together, and the getters read back from the children.
 */
#include "titleband.h"

#include "framework/globals.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/titlestrip.h"
#include "framework/ui/widgets.h"

#include <QEvent>

#include <algorithm>
#include <QLabel>
#include <QMouseEvent>

namespace tarn::central {

namespace {
constexpr int kBandHeight = 1140;  // twips
}  // namespace

// Maps an icon index to its theme icon name; an index outside 0..kIconCount-1 gives an empty
// string, as do the entries left empty in the table.
QString CentralIconName(int icon)
{
    static const char* names[kIconCount] = {
        "",                      "document-new",          "go-down",               "go-previous",
        "go-next",               "go-up",                 "",                      "edit-paste",
        "applications-science",  "camera-photo",          "accessories-calculator", "x-office-address-book",
        "x-office-spreadsheet",  "system-users",          "drive-harddisk",        "contact-new",
        "emblem-documents",      "preferences-system",    "",                      "dialog-password",
        "",                      "",                      "",                      "",
        ""};
    return icon >= 0 && icon < kIconCount ? QString::fromLatin1(names[icon]) : QString();
}

TitleBand::TitleBand(QWidget* parent) : QWidget(parent)
{
    // With tracking on, mouseMoveEvent runs on a bare pointer move over the band, which is what
    // emits hoverReset.
    setMouseTracking(true);
    setFixedHeight(ui::Px(kBandHeight));
    picture_ = new ui::PlainLabel(this);
    picture_->setPixmap(ui::ThemePixmap(QStringLiteral("applications-system"), ui::Px(900)));
    picture_->setAlignment(Qt::AlignCenter);
    swatch_ = new ui::ClickLabel(this);
    swatch_->setToolTip(QStringLiteral(" Click to change background color... "));
    swatch_->setCursor(Qt::PointingHandCursor);
    connect(swatch_, &ui::ClickLabel::clicked, this, &TitleBand::swatchClicked);
    title_ = new ui::PlainLabel(QStringLiteral("  Central Control System"), this);
    ui::SetFont(title_, 16, true);
    ui::SetColors(title_, {}, Qt::white);
    branch_ = new ui::PlainLabel(QStringLiteral("Vantoro Corp.  "), this);
    ui::SetFont(branch_, 11, false, true);
    ui::SetColors(branch_, {}, ui::Bgr(0x80FFFF));
    // Tracking is on for both labels too, so pointer moves over them arrive with no button held.
    for (QLabel* l : {title_, branch_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMouseTracking(true);
    }

    // A picture and a key caption are built for every index, including those with empty names, so
    // the strip's indexes line up with CentralIconName's.
    std::vector<QIcon> icons;
    QStringList keyCaptions;
    for (int i = 0; i < kIconCount; ++i) {
        icons.push_back(ui::ThemeIcon(CentralIconName(i)));
        keyCaptions << IconKeyCaption(i);
    }
    strip_ = new ui::IconStrip(icons, keyCaptions, this);
    connect(strip_, &ui::IconStrip::iconReleased, this, &TitleBand::iconReleased);
    // value(i) gives an empty caption for an index the captions lack, so such an icon shows an
    // empty caption box.
    connect(strip_, &ui::IconStrip::iconHovered, this, [this](int i) { showCaption(G().MenuCaptions.value(i)); });
    connect(strip_, &ui::IconStrip::hoverReset, this, [this] { hoverCaption_->hide(); });
    // The caption stands under the band's rule, over the screen below it: inside the band it
    // would cover the icons' key captions. It is the band's own all the same.
    hoverCaption_ = new ui::PlainLabel(parent ? parent : this);
    ui::SetFont(hoverCaption_, 10, true, true);
    hoverCaption_->setAlignment(Qt::AlignCenter);
    hoverCaption_->hide();

    titleButtons_ = new ui::TitleButtons(this);
    // Only the four known button codes are forwarded; any other code is ignored.
    connect(titleButtons_, &ui::TitleButtons::clicked, this, [this](int b) {
        switch (b) {
        case ui::TitleButtons::Minimise: emit minimiseClicked(); break;
        case ui::TitleButtons::Quit: emit exitClicked(); break;
        case ui::TitleButtons::Menu: emit menuClicked(); break;
        case ui::TitleButtons::Vision: emit visionClicked(); break;
        default: break;
        }
    });
    connect(titleButtons_, &ui::TitleButtons::hovered, this, &TitleBand::showCaption);
    layOut();
}

// Lays out from the band's current width. The title buttons are put in first because the free
// width is measured up to their left edge.
void TitleBand::layOut()
{
    const int w = width();
    const int h = ui::Px(kBandHeight);
    picture_->setGeometry(ui::Px(60), ui::Px(60), ui::Px(1695), ui::Px(1035));
    swatch_->setGeometry(ui::Px(90), ui::Px(90), ui::Px(315), ui::Px(315));
    titleButtons_->move(w - (titleButtons_->width() + ui::Px(60)), ui::Px(60));
    // The free width between the picture and the title labels: 45 % for the titles, the rest
    // for the strip.
    const int left = picture_->geometry().right() + ui::Px(60);
    const int free = qMax(0, titleButtons_->x() - ui::Px(60) - left);
    // The split is rounded to the nearest pixel. For example, free = 1000 gives c = int(450.5) =
    // 450 and d = 550. The title lines are then c - Px(30) wide, and the strip starts at left + c
    // with d - Px(750) of room.
    const int c = int(free * 0.45 + 0.5);
    const int d = free - c;
    title_->setGeometry(left, ui::Px(120), c - ui::Px(30), ui::Px(480));
    branch_->setGeometry(left, ui::Px(600), c - ui::Px(30), ui::Px(390));
    strip_->place(left + c, d - ui::Px(750));
    // The caption is positioned in its parent's coordinates. As a sibling of the band it is offset
    // by the band's own position; owned by the band it needs no offset. Either way it sits Px(30)
    // below the band's bottom edge.
    const QPoint under = hoverCaption_->parentWidget() == this ? QPoint() : pos();
    hoverCaption_->setGeometry(under.x() + strip_->x() + ui::Px(330), under.y() + h + ui::Px(30), strip_->panelWidth(),
                               std::max(hoverCaption_->sizeHint().height(), ui::Px(300)));
    // The font is only refitted when there is a caption, since an empty label needs no fitting.
    if (!hoverCaption_->text().isEmpty())
        ui::FitLabelLine(hoverCaption_, 7);
}

// The band's position feeds the caption's geometry (see layOut), so a move must lay out again just
// as a resize does.
void TitleBand::moveEvent(QMoveEvent*)
{
    layOut();
}

void TitleBand::resizeEvent(QResizeEvent*)
{
    layOut();
}

void TitleBand::putMenuPictures(const IconFlags& enabled, const IconOrder& order)
{
    // The fixed arrays become vectors for the strip. The layout is redone because the shown icons
    // can change the strip's placement.
    strip_->putMenuPictures(std::vector<bool>(enabled.begin(), enabled.end()), std::vector<int>(order.begin(), order.end()));
    layOut();
}

void TitleBand::putBackMenus()
{
    strip_->putBackMenus();
    hoverCaption_->hide();
}

void TitleBand::scroll(int arrow)
{
    strip_->scroll(arrow);
}

void TitleBand::setColor(const QColor& c)
{
    color_ = c;
    ui::PaintSwatch(swatch_, c);
    // The text is black on a white band and white on any other colour. The caption follows suit:
    // black on white, otherwise the fixed Bgr colour.
    const QColor text = c == QColor(Qt::white) ? Qt::black : Qt::white;
    strip_->setColor(c, false);
    ui::SetColors(hoverCaption_, c, text == QColor(Qt::black) ? Qt::black : ui::Bgr(0xFFFF));
}

void TitleBand::setTitle(const QString& text)
{
    title_->setText(text);
}

void TitleBand::setBranchLine(const QString& text)
{
    branch_->setText(text);
}

void TitleBand::showTitleButtons(bool visible)
{
    titleButtons_->showButtons(visible);
}

void TitleBand::showCaption(const QString& text)
{
    // The label is refitted only when the text really changes, so hovering the same icon again
    // costs nothing.
    if (hoverCaption_->text() != text) {
        hoverCaption_->setText(text);
        // The caption's box is the strip's width: a longer caption takes a smaller font.
        ui::FitLabelLine(hoverCaption_, 7);
    }
    // Raising puts the caption above its sibling widgets, which matters when it lives in the
    // parent over the screen below the band.
    if (hoverCaption_->isHidden()) {
        hoverCaption_->show();
        hoverCaption_->raise();
    }
}

void TitleBand::resetTitleLabels()
{
    titleButtons_->resetLooks();
}

void TitleBand::setVisionShown(bool shown)
{
    titleButtons_->setVisionShown(shown);
}



// Any pointer move over the band itself, not over a child that takes the move, ends the hover
// state for listeners.
void TitleBand::mouseMoveEvent(QMouseEvent*)
{
    emit hoverReset();
}

bool TitleBand::iconVisible(int icon) const
{
    return strip_->iconVisible(icon);
}

QRect TitleBand::iconGeometry(int icon) const
{
    return strip_->iconGeometry(icon);
}

QString TitleBand::title() const
{
    return title_->text();
}

QString TitleBand::branchLine() const
{
    return branch_->text();
}

QString TitleBand::caption() const
{
    // A hidden caption reads as empty even though the label still holds its last text.
    return hoverCaption_->isHidden() ? QString() : hoverCaption_->text();
}

bool TitleBand::titleButtonsVisible() const
{
    return titleButtons_->buttonsVisible();
}

int TitleBand::stripOffset() const
{
    return strip_->offset();
}

QIcon TitleBand::iconPicture(int icon) const
{
    return strip_->iconPicture(icon);
}

}  // namespace tarn::central
