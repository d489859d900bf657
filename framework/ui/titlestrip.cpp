/*
 * Builds and drives the title strip's menu icons and its four window buttons. IconStrip owns a
 * fixed panel with a wider strip inside it, and the strip holds one IconButton and one key caption
 * per icon. putMenuPictures lays out the visible icons in the order StripOrder gives, place fits
 * the panel and arrows to the given width, and scroll moves the strip by ScrollStrip's result.
 * Event filters swallow mouse moves over an icon, an arrow or a button, so only moves that reach
 * the panels or the window behind put every look back to rest. TitleButtons colours its labels
 * from the kButtons table and reports clicks and hover captions by signal.
 */
#include "titlestrip.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace tarn::ui {

namespace {
// Twips, as the title strips were designed.
constexpr int kIconSize = 645;
constexpr int kIconStep = 855;
constexpr int kIconLeft = 210;
constexpr int kIconTop = 210;
constexpr int kPanelTop = 60;
constexpr int kPanelHeight = 1035;
constexpr int kStripTop = -120;
constexpr int kArrowTop = 390;
constexpr int kArrowWidth = 300;
constexpr int kArrowHeight = 360;
constexpr int kButtonCell = 390;

// Foreground colours of a strip arrow at rest, under the mouse and while pressed, passed through
// Bgr; eventFilter compares an arrow's colour with the hover value to tell whether it is already
// highlighted.
constexpr qint64 kArrowRest = 0xFF00;
constexpr qint64 kArrowHover = 0xFFFF;
constexpr qint64 kArrowPressed = 0xFF;

// One window button: its label text, its resting and hover backgrounds, and the caption hover
// reports; the Vision entry's caption is empty because caption() builds that one itself.
struct ButtonLook {
    const char* text;
    qint64 rest;
    qint64 hover;
    const char* caption;
};
// In the order of TitleButtons::Button; the mission and vision caption follows the area.
const ButtonLook kButtons[4] = {
    {"_", 0xFF0000, 0xFFC0C0, "Click to Miminize the Main Window = Shift-F8..."},
    {"M", 0x404000, 0x808000, "Click to Display the InterActive Menu = F2..."},
    {"\u263A", 0x800080, 0xC000C0, ""},
    {"X", 0xC0, 0xFF, "Click to Quit this system = ESC..."},
};
}  // namespace

std::vector<int> StripOrder(const QString& text, int count)
{
    std::vector<int> order;
    // One flag per place, so a pair naming an icon already placed is passed over; a negative count
    // gives an empty table, every pair then fails the range test, and the order comes back empty.
    std::vector<bool> placed(size_t(std::max(count, 0)), false);
    // Only whole pairs are read, so an odd last character is ignored. For text "02x101" and count
    // 3 it takes "02" (2), skips "x1", takes "01" (1), and the loop below adds 0, giving 2, 1, 0.
    for (int k = 0; k + 1 < text.size(); k += 2) {
        const QChar hi = text[k], lo = text[k + 1];
        if (hi < u'0' || hi > u'9' || lo < u'0' || lo > u'9')
            continue;
        const int n = (hi.unicode() - u'0') * 10 + (lo.unicode() - u'0');
        if (n >= count || placed[size_t(n)])
            continue;
        placed[size_t(n)] = true;
        order.push_back(n);
    }
    for (int n = 0; n < count; ++n)
        if (!placed[size_t(n)])
            order.push_back(n);
    return order;
}

StripMove ScrollStrip(int arrow, int offset, int stripWidth, int panelWidth, int step)
{
    // The pressed arrow stays while its side still has more to show; the other one always shows.
    StripMove m;
    m.offset = offset;
    if (arrow == 0) {
        m.rightArrow = true;
        // The test uses the offset before the move. With stripWidth 3000, panelWidth 2000 and step
        // 855, offset 0 moves to -855 and -855 to -1710; at -1710 the test 1710 < 1000 fails, so
        // the offset stays and the left arrow hides.
        m.leftArrow = -offset < stripWidth - panelWidth;
        if (m.leftArrow)
            m.offset = offset - step;
    } else {
        m.leftArrow = true;
        // From -1710, two presses bring the offset back to 0; a press at 0 keeps it there and
        // hides the right arrow.
        m.rightArrow = offset < 0;
        if (m.rightArrow)
            m.offset = offset + step;
    }
    return m;
}

// ---- IconStrip -----------------------------------------------------------------------------

IconStrip::IconStrip(const std::vector<QIcon>& icons, const QStringList& keyCaptions, QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("MenuPanel"));
    panel_->setMouseTracking(true);
    strip_ = new QWidget(panel_);
    strip_->setObjectName(QStringLiteral("MenuPanel2"));
    strip_->setMouseTracking(true);
    panel_->installEventFilter(this);
    strip_->installEventFilter(this);
    for (size_t i = 0; i < icons.size(); ++i) {
        auto* b = new IconButton(icons[i], strip_);
        SetName(b, "MenPics", int(i));
        b->setMouseTracking(true);
        b->installEventFilter(this);
        b->hide();
        const int icon = int(i);
        // Release and hover are both dropped while the icons are disabled, and a hovered icon goes
        // straight back to rest, so a locked screen shows no highlight.
        connect(b, &IconButton::released, this, [this, icon] {
            if (iconsEnabled_)
                emit iconReleased(icon);
        });
        connect(b, &IconButton::hovered, this, [this, icon] {
            if (!iconsEnabled_) {
                pics_[size_t(icon)]->rest();
                return;
            }
            // Only one icon keeps its hover look: every other icon and both arrows go back to rest
            // before iconHovered names this one.
            for (IconButton* other : pics_)
                if (other != pics_[size_t(icon)])
                    other->rest();
            for (ClickLabel* a : arrows_)
                SetColors(a, {}, Bgr(kArrowRest));
            emit iconHovered(icon);
        });
        pics_.push_back(b);
        auto* k = new ui::PlainLabel(keyCaptions.value(int(i)), strip_);
        SetName(k, "FuncLab", int(i));
        k->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        SetFont(k, 9.75, true, false, QStringLiteral("Arial Narrow"));
        k->setMouseTracking(true);
        k->hide();
        keys_.push_back(k);
    }
    for (int a = 0; a < 2; ++a) {
        auto* l = new ClickLabel(a == 0 ? QStringLiteral("\u25C0") : QStringLiteral("\u25B6"), this);
        SetName(l, "ARLab", a);
        l->setAlignment(Qt::AlignCenter);
        SetFont(l, 14, true);
        SetColors(l, {}, Bgr(kArrowRest));
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        connect(l, &ClickLabel::clicked, this, [this, a] { scroll(a); });
        arrows_[size_t(a)] = l;
    }
    // The strip starts unscrolled, so only arrow 0 has somewhere to go.
    arrows_[1]->hide();
}

void IconStrip::place(int separatorPx, int panelWidthPx, int top)
{
    // The panel ends where one icon's key caption ends and the next begins, so that no caption
    // shows cut at its edge; the arrows page by whole icons and keep it so.
    const long captionLeft = kIconLeft - (kIconStep - kIconSize) / 2;
    const long whole = (Tw(std::max(0, panelWidthPx)) - captionLeft) / kIconStep;
    const int panelW = whole >= 1 ? Px(captionLeft + whole * kIconStep) : std::max(0, panelWidthPx);
    const int left = separatorPx + Px(45);
    arrows_[0]->setGeometry(0, Px(kArrowTop), Px(kArrowWidth), Px(kArrowHeight));
    // The panel sits 330 twips right of this widget, itself 45 past the separator; the right arrow
    // starts at 375 plus the panel's width, 45 twips after the panel ends.
    panel_->setGeometry(Px(375 - 45), Px(kPanelTop), panelW, Px(kPanelHeight));
    arrows_[1]->setGeometry(Px(kArrowWidth) + panelW + Px(75), Px(kArrowTop), Px(kArrowWidth), Px(kArrowHeight));
    // The strip keeps its current scroll offset and is at least as wide as the panel; it starts
    // 120 twips above the panel and is 120 taller, so both bottoms meet.
    strip_->setGeometry(strip_->x(), Px(kStripTop), std::max(stripWidth_, panelW), panel_->height() - Px(kStripTop));
    setGeometry(left, top, arrows_[1]->geometry().right() + 1, Px(kPanelTop + kPanelHeight));
}

void IconStrip::putMenuPictures(const std::vector<bool>& visible, const std::vector<int>& order)
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const bool shown = i < int(visible.size()) && visible[size_t(i)];
        pics_[size_t(i)]->setVisible(shown);
        keys_[size_t(i)]->setVisible(shown);
    }
    int x = kIconLeft;
    // Only visible icons take a slot, each one step right of the last; out-of-range or hidden
    // indices in order are skipped without using one.
    for (int i : order) {
        if (i < 0 || i >= n || i >= int(visible.size()) || !visible[size_t(i)])
            continue;
        pics_[size_t(i)]->setGeometry(Px(x), Px(kIconTop), Px(kIconSize), Px(kIconSize));
        // Each caption reaches 105 twips past its icon on both sides, 855 in all, so neighbouring
        // captions meet exactly at the step boundaries that place() cuts the panel to.
        keys_[size_t(i)]->setGeometry(Px(x - 105), Px(kIconTop + kIconSize), Px(kIconSize + 210), Px(240));
        x += kIconStep;
    }
    // x is now one step past the last icon: with three visible icons 210 + 3 * 855 = 2775, giving
    // a strip of 3775 twips.
    stripWidth_ = Px(x + 1000);
    strip_->setGeometry(0, Px(kStripTop), std::max(stripWidth_, panel_->width()), panel_->height() - Px(kStripTop));
    arrows_[0]->show();
    arrows_[1]->hide();
}

void IconStrip::putBackMenus()
{
    for (IconButton* b : pics_)
        b->rest();
    for (ClickLabel* a : arrows_)
        SetColors(a, {}, Bgr(kArrowRest));
}

void IconStrip::scroll(int arrow)
{
    putBackMenus();
    // Each press moves the strip by one icon step in pixels, so whole captions enter and leave the
    // panel.
    const StripMove m = ScrollStrip(arrow, strip_->x(), stripWidth_, panel_->width(), Px(kIconStep));
    strip_->move(m.offset, strip_->y());
    arrows_[0]->setVisible(m.leftArrow);
    arrows_[1]->setVisible(m.rightArrow);
}

void IconStrip::setColor(const QColor& panelBack, bool paintPanel)
{
    // Key text is black only on an exactly white panel, white on any other colour.
    const QColor text = panelBack == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    for (QLabel* k : keys_)
        SetColors(k, {}, text);
    for (QWidget* w : {panel_, strip_}) {
        w->setAutoFillBackground(paintPanel);
        if (paintPanel)
            SetColors(w, panelBack, text);
    }
}

bool IconStrip::iconVisible(int icon) const
{
    return icon >= 0 && icon < count() && !pics_[size_t(icon)]->isHidden();
}

QRect IconStrip::iconGeometry(int icon) const
{
    return icon >= 0 && icon < count() ? pics_[size_t(icon)]->geometry() : QRect();
}

QIcon IconStrip::iconPicture(int icon) const
{
    return icon >= 0 && icon < count() ? pics_[size_t(icon)]->icon() : QIcon();
}

int IconStrip::offset() const
{
    return strip_->x();
}

int IconStrip::panelWidth() const
{
    return panel_->width();
}

bool IconStrip::arrowShown(int arrow) const
{
    return !arrows_[size_t(arrow)]->isHidden();
}

QColor IconStrip::arrowColor(int arrow) const
{
    return arrows_[size_t(arrow)]->palette().color(QPalette::WindowText);
}

bool IconStrip::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // A move over an icon or an arrow keeps its own look: it goes no further to the panels
    // and the window behind, whose moves put every look back to rest.
    if (type == QEvent::MouseMove && qobject_cast<IconButton*>(watched))
        return true;
    if (watched == panel_ || watched == strip_) {
        if (type == QEvent::MouseMove || type == QEvent::Enter) {
            putBackMenus();
            emit hoverReset();
        }
    } else if (watched == arrows_[0] || watched == arrows_[1]) {
        auto* a = static_cast<ClickLabel*>(watched);
        if (type == QEvent::Enter || type == QEvent::MouseMove) {
            // A move with a button held leaves the pressed colour in place; the colour check keeps
            // repeated moves over an arrow already highlighted from resetting and re-emitting.
            const bool pressed = type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons();
            if (!pressed && arrowColor(a == arrows_[0] ? 0 : 1) != Bgr(kArrowHover)) {
                putBackMenus();
                emit hoverReset();
                SetColors(a, {}, Bgr(kArrowHover));
            }
            // Enter goes on to the base filter; moves stop here so the window behind cannot reset
            // the arrow.
            return type == QEvent::MouseMove;
        }
        if (type == QEvent::MouseButtonPress) {
            SetColors(a, {}, Bgr(kArrowPressed));
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- TitleButtons --------------------------------------------------------------------------

TitleButtons::TitleButtons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("XPanel"));
    static const char* const kNames[4] = {"MinLab", "MLab", "QLab", "ExitLab"};
    const int cell = Px(kButtonCell);
    for (int i = 0; i < 4; ++i) {
        auto* l = new ClickLabel(QString::fromUtf8(kButtons[i].text), this);
        SetName(l, kNames[i]);
        l->setAlignment(Qt::AlignCenter);
        SetFont(l, 12, true);
        SetColors(l, Bgr(kButtons[i].rest), Qt::white);
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        // Labels sit side by side, one cell apart and 2 pixels narrower than a cell; their index
        // is the Button value that clicked reports.
        l->setGeometry(i * cell, 0, cell - 2, cell);
        connect(l, &ClickLabel::clicked, this, [this, i] { emit clicked(i); });
        labels_[size_t(i)] = l;
    }
    setFixedSize(panelWidth(), cell);
}

int TitleButtons::panelWidth()
{
    return 4 * Px(kButtonCell);
}

QString TitleButtons::caption(Button b) const
{
    // This caption follows visionShown_, which the screen keeps up to date; the table's entry for
    // it is empty.
    if (b == Vision)
        return visionShown_ ? QStringLiteral("Click to Hide the Mission and Vision = Shift-F9...")
                            : QStringLiteral("Click to Display the Mission and Vision = Shift-F9...");
    return QString::fromLatin1(kButtons[b].caption);
}

void TitleButtons::resetLooks()
{
    for (int i = 0; i < 4; ++i)
        SetColors(labels_[size_t(i)], Bgr(kButtons[i].rest), Qt::white);
}

void TitleButtons::hover(int button)
{
    for (int i = 0; i < 4; ++i)
        SetColors(labels_[size_t(i)], Bgr(i == button ? kButtons[i].hover : kButtons[i].rest), Qt::white);
    emit hovered(caption(Button(button)));
}

void TitleButtons::showButtons(bool visible)
{
    for (ClickLabel* l : labels_)
        l->setVisible(visible);
}

bool TitleButtons::buttonsVisible() const
{
    // showButtons changes all four labels together, so the Quit label stands for them all.
    return !labels_[Quit]->isHidden();
}

QColor TitleButtons::buttonColor(Button b) const
{
    return labels_[size_t(b)]->palette().color(QPalette::Window);
}

bool TitleButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        for (int i = 0; i < 4; ++i) {
            if (watched == labels_[size_t(i)]) {
                hover(i);
                // The window behind would put every look back to rest.
                return event->type() == QEvent::MouseMove;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarn::ui
