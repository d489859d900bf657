/*
 * Builds the band across the top of the main window: a picture with a colour swatch, a title and
 * branch line, a scrollable strip of menu icons with key captions under them, and four title
 * buttons. The constructor creates every child once, and layOut places them all from the current
 * width, so it runs again on each resize and after putMenuPictures changes the strip width. The
 * strip is menuPanel2_, a child of menuPanel_ that scroll shifts one icon step at a time, and the
 * two arrows show or hide as the strip nears either end. Hovering an icon or title button shows a
 * caption in capPanel_, and plain movement over the panels clears it again. The band also emits
 * hoverReset for movement over itself.
 */
#include "titleband.h"

#include "framework/globals.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tarn::central {

namespace {
// Sizes and positions here are in twips and go through ui::Px before use. kIconStep is the
// distance from one icon's left edge to the next, which leaves 210 twips between icons (855 −
// 645).
constexpr int kBandHeight = 1140;  // twips
constexpr int kIconSize = 645;
constexpr int kIconStep = 855;
constexpr int kIconLeft = 210;

// A title button's background at rest and under the mouse, each passed through ui::Bgr when
// painted.
struct TitleLook {
    qint64 rest;
    qint64 hover;
};
const TitleLook kExit{0xC0, 0xFF};
const TitleLook kMin{0xFF0000, 0xFFC0C0};
const TitleLook kMenu{0x404000, 0x808000};
const TitleLook kVision{0x800080, 0xC000C0};

// Paints the button in its rest colour now and keeps rest, hover and tip as dynamic properties.
// This lets resetTitleLabels and hoverTitleLabel repaint it and find its caption without a
// separate table. Mouse tracking lets the band's event filter see plain moves, not only presses.
ui::ClickLabel* titleLabel(QWidget* parent, const QString& text, const TitleLook& look, const QString& tip)
{
    auto* l = new ui::ClickLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    ui::SetFont(l, 12, true);
    ui::SetColors(l, ui::Bgr(look.rest), Qt::white);
    l->setCursor(Qt::PointingHandCursor);
    l->setProperty("rest", look.rest);
    l->setProperty("hover", look.hover);
    l->setProperty("tip", tip);
    l->setMouseTracking(true);
    return l;
}
}  // namespace

// Indices outside 0..kIconCount-1 give an empty QString, and so do the table's empty entries.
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

// Icons and their key captions start hidden until putMenuPictures shows the enabled ones. Each
// button's tooltip is its trimmed menu caption.
TitleBand::TitleBand(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFixedHeight(ui::Px(kBandHeight));
    picture_ = new QLabel(this);
    picture_->setPixmap(ui::ThemePixmap(QStringLiteral("applications-system"), ui::Px(900)));
    picture_->setAlignment(Qt::AlignCenter);
    swatch_ = new ui::ClickLabel(this);
    swatch_->setToolTip(QStringLiteral(" Click to change background color... "));
    swatch_->setCursor(Qt::PointingHandCursor);
    connect(swatch_, &ui::ClickLabel::clicked, this, &TitleBand::swatchClicked);
    title_ = new QLabel(QStringLiteral("  Central Control System"), this);
    ui::SetFont(title_, 16, true);
    ui::SetColors(title_, {}, Qt::white);
    branch_ = new QLabel(QStringLiteral("Vantoro Corp.  "), this);
    ui::SetFont(branch_, 11, false, true);
    ui::SetColors(branch_, {}, ui::Bgr(0x80FFFF));
    for (QLabel* l : {title_, branch_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMouseTracking(true);
    }

    menuPanel_ = new QWidget(this);
    menuPanel_->setMouseTracking(true);
    menuPanel2_ = new QWidget(menuPanel_);
    menuPanel2_->setMouseTracking(true);
    // The band filters both panels' events, so moving over empty strip space rests every icon and
    // hides the caption.
    menuPanel_->installEventFilter(this);
    menuPanel2_->installEventFilter(this);
    for (int i = 0; i < kIconCount; ++i) {
        auto* b = new ui::IconButton(ui::ThemeIcon(CentralIconName(i)), menuPanel2_);
        b->setToolTip(G().MenuCaptions.value(i).trimmed());
        b->hide();
        // i is captured by value, so each button reports its own index.
        connect(b, &ui::IconButton::released, this, [this, i] { emit iconReleased(i); });
        // Every other icon is put back to rest before this one's caption shows, so at most one
        // icon looks hovered.
        connect(b, &ui::IconButton::hovered, this, [this, i] {
            for (int k = 0; k < kIconCount; ++k)
                if (k != i)
                    pics_[size_t(k)]->rest();
            showCaption(G().MenuCaptions.value(i));
        });
        pics_[size_t(i)] = b;
        auto* f = new QLabel(IconKeyCaption(i), menuPanel2_);
        f->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        ui::SetFont(f, 7.5, true);
        f->hide();
        funcLabs_[size_t(i)] = f;
    }
    // Arrow 0 carries the left-pointing glyph. scroll(0) moves the strip left to reveal icons
    // further right, and scroll(1) moves it back.
    for (int a = 0; a < 2; ++a) {
        auto* l = new ui::ClickLabel(a == 0 ? QStringLiteral("\u25C0") : QStringLiteral("\u25B6"), this);
        ui::SetFont(l, 14, true);
        ui::SetColors(l, {}, ui::Bgr(0xFF00));
        l->setCursor(Qt::PointingHandCursor);
        connect(l, &ui::ClickLabel::clicked, this, [this, a] { scroll(a); });
        arrows_[size_t(a)] = l;
    }
    capPanel_ = new QLabel(this);
    ui::SetFont(capPanel_, 10, true, true);
    capPanel_->setAlignment(Qt::AlignCenter);
    capPanel_->hide();

    xPanel_ = new QWidget(this);
    minLab_ = titleLabel(xPanel_, QStringLiteral("_"), kMin, QStringLiteral("Click to Miminize the Main Window = Shift-F8..."));
    exitLab_ = titleLabel(xPanel_, QStringLiteral("X"), kExit, QStringLiteral("Click to Quit this system = ESC..."));
    mLab_ = titleLabel(xPanel_, QStringLiteral("M"), kMenu, QStringLiteral("Click to Display the InterActive Menu = F2..."));
    qLab_ = titleLabel(xPanel_, QStringLiteral("\u263A"), kVision, QString());
    connect(minLab_, &ui::ClickLabel::clicked, this, &TitleBand::minimiseClicked);
    connect(exitLab_, &ui::ClickLabel::clicked, this, &TitleBand::exitClicked);
    connect(mLab_, &ui::ClickLabel::clicked, this, &TitleBand::menuClicked);
    connect(qLab_, &ui::ClickLabel::clicked, this, &TitleBand::visionClicked);
    // These filters make hoverTitleLabel run on each move or enter over a title button.
    for (ui::ClickLabel* l : {minLab_, exitLab_, mLab_, qLab_})
        l->installEventFilter(this);
    layOut();
}

// Lays the band out from left to right: picture and swatch, then titles, then the icon strip
// between its two arrows. The four title buttons sit at the right edge.
void TitleBand::layOut()
{
    const int w = width();
    const int h = ui::Px(kBandHeight);
    picture_->setGeometry(ui::Px(60), ui::Px(60), ui::Px(1695), ui::Px(1035));
    swatch_->setGeometry(ui::Px(90), ui::Px(90), ui::Px(315), ui::Px(315));
    const int cell = ui::Px(390);
    xPanel_->setGeometry(w - (4 * cell + ui::Px(60)), ui::Px(60), 4 * cell, cell);
    int x = 0;
    // The buttons are placed in a different order from the one they were created in: minimise,
    // menu, vision, exit. Each is one cell wide, with a 2-pixel gap.
    for (ui::ClickLabel* l : {minLab_, mLab_, qLab_, exitLab_}) {
        l->setGeometry(x, 0, cell - 2, cell);
        x += cell;
    }
    // The free width between the picture and the title labels: 45 % for the titles, the rest
    // for the strip.
    const int left = picture_->geometry().right() + ui::Px(60);
    const int free = qMax(0, xPanel_->x() - ui::Px(60) - left);
    // Example: 2000 pixels of free width give c = int(900 + 0.5) = 900 for the titles and d = 1100
    // for the strip.
    const int c = int(free * 0.45 + 0.5);
    const int d = free - c;
    title_->setGeometry(left, ui::Px(120), c - ui::Px(30), ui::Px(480));
    branch_->setGeometry(left, ui::Px(600), c - ui::Px(30), ui::Px(390));
    const int line = left + c;
    arrows_[0]->setGeometry(line + ui::Px(45), ui::Px(390), ui::Px(300), ui::Px(360));
    // The panel is narrowed by 750 twips: each arrow is 300 wide, and the gaps are 45, 30 and 75.
    // Together these fill d exactly.
    menuPanel_->setGeometry(line + ui::Px(375), ui::Px(60), qMax(0, d - ui::Px(750)), ui::Px(1035));
    arrows_[1]->setGeometry(menuPanel_->geometry().right() + ui::Px(75), ui::Px(390), ui::Px(300), ui::Px(360));
    // Keeps the strip's current scroll x. The strip is at least as wide as the visible panel, so a
    // short strip still covers it.
    menuPanel2_->setGeometry(menuPanel2_->x(), 0, qMax(stripWidth_, menuPanel_->width()), menuPanel_->height());
    // The caption sits at the band's bottom over the strip area, sized by its hint for the text it
    // holds now.
    capPanel_->setGeometry(menuPanel_->x(), h - ui::Px(20) - capPanel_->sizeHint().height(), menuPanel_->width(),
                           capPanel_->sizeHint().height());
}

void TitleBand::resizeEvent(QResizeEvent*)
{
    layOut();
}

// Order entries that are out of range, or that name a disabled icon, are skipped, so enabled icons
// pack left to right without gaps. Example: three enabled icons land at x = 210, 1065 and 1920, x
// ends at 2775, and stripWidth_ becomes Px(3775). The strip then returns to its start, only arrow
// 0 shows, and layOut resizes menuPanel2_.
void TitleBand::putMenuPictures(const IconFlags& enabled, const IconOrder& order)
{
    for (int i = 0; i < kIconCount; ++i) {
        pics_[size_t(i)]->setVisible(enabled[size_t(i)]);
        funcLabs_[size_t(i)]->setVisible(enabled[size_t(i)]);
        pics_[size_t(i)]->setToolTip(G().MenuCaptions.value(i).trimmed());
    }
    int x = kIconLeft;
    for (int k = 0; k < kIconCount; ++k) {
        const int i = order[size_t(k)];
        if (i < 0 || i >= kIconCount || !enabled[size_t(i)])
            continue;
        pics_[size_t(i)]->setGeometry(ui::Px(x), ui::Px(210), ui::Px(kIconSize), ui::Px(kIconSize));
        // The key caption starts 105 twips left of its icon and is 210 twips wider, which centres
        // it under the icon.
        funcLabs_[size_t(i)]->setGeometry(ui::Px(x) - ui::Px(105), ui::Px(210 + kIconSize), ui::Px(kIconSize + 210), ui::Px(240));
        x += kIconStep;
    }
    stripWidth_ = ui::Px(x + 1000);
    menuPanel2_->move(0, 0);
    arrows_[1]->hide();
    arrows_[0]->show();
    layOut();
}

// Undoes every hover effect: icons rest, arrows get their normal colour back, and the caption
// hides.
void TitleBand::putBackMenus()
{
    for (ui::IconButton* b : pics_)
        b->rest();
    for (ui::ClickLabel* a : arrows_)
        ui::SetColors(a, {}, ui::Bgr(0xFF00));
    capPanel_->hide();
}

// Arrow 0 moves on while the hidden right part (-x compared with strip width minus panel width) is
// still larger. Otherwise it hides itself. Example: strip 3000, panel 1000, x = -1950 and a step
// of 100: since 1950 < 2000, x becomes -2050, and the next press hides the arrow. Arrow 1 moves on
// while x is below zero.
void TitleBand::scroll(int arrow)
{
    putBackMenus();
    const int step = ui::Px(kIconStep);
    if (arrow == 0) {
        if (-menuPanel2_->x() < menuPanel2_->width() - menuPanel_->width()) {
            menuPanel2_->move(menuPanel2_->x() - step, 0);
            arrows_[1]->show();
        } else {
            arrows_[0]->hide();
            arrows_[1]->show();
        }
    } else {
        if (menuPanel2_->x() < 0) {
            menuPanel2_->move(menuPanel2_->x() + step, 0);
            arrows_[0]->show();
        } else {
            arrows_[1]->hide();
            arrows_[0]->show();
        }
    }
}

void TitleBand::setColor(const QColor& c)
{
    color_ = c;
    ui::PaintSwatch(swatch_, c);
    // Key captions turn black only on a pure white background and are white otherwise. The caption
    // panel takes the colour as its background.
    const QColor text = c == QColor(Qt::white) ? Qt::black : Qt::white;
    for (QLabel* f : funcLabs_)
        ui::SetColors(f, {}, text);
    ui::SetColors(capPanel_, c, text == QColor(Qt::black) ? Qt::black : ui::Bgr(0xFFFF));
    ui::SetColors(menuPanel_, {}, text);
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
    for (ui::ClickLabel* l : {minLab_, exitLab_, mLab_, qLab_})
        l->setVisible(visible);
}

void TitleBand::showCaption(const QString& text)
{
    // The text is set only when it differs, and the panel is raised on first showing so it sits
    // above the strip.
    if (capPanel_->text() != text)
        capPanel_->setText(text);
    if (capPanel_->isHidden()) {
        capPanel_->show();
        capPanel_->raise();
    }
}

void TitleBand::resetTitleLabels()
{
    for (ui::ClickLabel* l : {minLab_, exitLab_, mLab_, qLab_})
        ui::SetColors(l, ui::Bgr(l->property("rest").toLongLong()), Qt::white);
}

// Repaints all four buttons so that only the given one shows its hover colour.
void TitleBand::hoverTitleLabel(ui::ClickLabel* label)
{
    for (ui::ClickLabel* l : {minLab_, exitLab_, mLab_, qLab_})
        ui::SetColors(l, ui::Bgr((l == label ? l->property("hover") : l->property("rest")).toLongLong()), Qt::white);
    QString tip = label->property("tip").toString();
    // The vision button's caption depends on the band's own visionShown property. When that
    // property was never set, toBool gives false.
    if (label == qLab_)
        tip = property("visionShown").toBool() ? QStringLiteral("Click to Hide the Mission and Vision = Shift-F9...")
                                               : QStringLiteral("Click to Display the Mission and Vision = Shift-F9...");
    showCaption(tip);
}

bool TitleBand::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == menuPanel_ || watched == menuPanel2_) {
            putBackMenus();
        } else if (auto* l = qobject_cast<ui::ClickLabel*>(watched)) {
            hoverTitleLabel(l);
        }
    }
    // The base result is returned, so filtered events still reach their widgets.
    return QWidget::eventFilter(watched, event);
}

void TitleBand::mouseMoveEvent(QMouseEvent*)
{
    emit hoverReset();
}

bool TitleBand::iconVisible(int icon) const
{
    // Bounds-checked, unlike iconGeometry and iconPicture, which expect a valid index.
    return icon >= 0 && icon < kIconCount && !pics_[size_t(icon)]->isHidden();
}

QRect TitleBand::iconGeometry(int icon) const
{
    // The rectangle is in menuPanel2_ coordinates, so it moves with scrolling only relative to
    // menuPanel_.
    return pics_[size_t(icon)]->geometry();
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
    // Empty while the caption panel is hidden, even if it still holds text.
    return capPanel_->isHidden() ? QString() : capPanel_->text();
}

bool TitleBand::titleButtonsVisible() const
{
    // showTitleButtons shows or hides all four together, so the exit button stands for the rest.
    return !exitLab_->isHidden();
}

int TitleBand::stripOffset() const
{
    // Zero at the strip's start and negative after scrolling towards later icons.
    return menuPanel2_->x();
}

QIcon TitleBand::iconPicture(int icon) const
{
    return pics_[size_t(icon)]->icon();
}

}  // namespace tarn::central
