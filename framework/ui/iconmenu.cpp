/*
 * Builds and runs the icon pop-up menu. The constructor makes one IconTile per configured icon,
 * PutMyMenuPictures gives each tile its picture and visibility, and PutMenus lays the visible
 * tiles out five to a row and sizes the window to them. Hovering a tile gives it the focus, and
 * the focus calls iconFocused, which enlarges that tile, shrinks the others through PutBackMenus
 * and names the entry in the tag line. A click, Enter, Space or a mapped key calls chooseIcon,
 * which stores the index in MenuChoice and closes the window. Each title switch keeps its state in
 * a "glyph" property that paintSwitch and toggle compare with the switch's onGlyph.
 */
#include "iconmenu.h"

#include "framework/globals.h"
#include "framework/ui/widgets.h"
#include "look.h"
#include "framework/settingkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace tarn::ui {

namespace {
// Tile sides in twips: kSmall at rest, kLarge while focused. An enlarged tile's corner moves up
// and left by kShift, and shrinking moves it back by the same amount, so the tile returns to where
// it started.
constexpr long kSmall = 765;
constexpr long kLarge = 1245;
constexpr long kShift = 210;
// Fixed window width in twips; the title rule and the tag line span it too.
constexpr long kMenuWidth = 6480;
}  // namespace

// Both lists are replaced whole and run index for index with the icons, so entry i captions icon
// i. SideMenuCaptions holds the same names broken over lines, and its eleventh entry is empty.
void PutMenuCaptions()
{
    Globals& g = G();
    g.MenuCaptions = {
        QStringLiteral("Cashier's POS - Point of Sale- (Record Sales)"),
        QStringLiteral("Vantoro Messenger (Official Communicator)"),
        QStringLiteral("Charges to Clients (From Clinic Orders)"),
        QStringLiteral("Clinic Receivables (Accept Payments)"),
        QStringLiteral("Cashier's Reports (Cash/Charge Sales and Other Reports)"),
        QStringLiteral("Laboratory Orders (From the Clinic)"),
        QStringLiteral("Radiology Orders (From the Clinic)"),
        QStringLiteral("Expenses and Cash Deposits (Disbursements)"),
        QStringLiteral(" Form Animation "),
        QStringLiteral(" Glassy Form "),
        QStringLiteral("Password Editor (Update Passwords)"),
    };
    const QString nl = QStringLiteral("\n");
    g.SideMenuCaptions = {
        QStringLiteral("Cashier's POS") + nl + QStringLiteral("- Point of Sale -") + nl + QStringLiteral("(Record Sales)"),
        QStringLiteral("Vantoro Messenger") + nl + QStringLiteral("(Official Communicator)"),
        QStringLiteral("Charges to Clients") + nl + QStringLiteral("(From Clinic Orders)"),
        QStringLiteral("Clinic Receivables") + nl + QStringLiteral("(Accept Payments)"),
        QStringLiteral("Cashier's Reports") + nl + QStringLiteral("(Cash/Charge Sales") + nl +
            QStringLiteral("and Other Reports)"),
        QStringLiteral("Laboratory Orders") + nl + QStringLiteral("(From the Clinic)"),
        QStringLiteral("Radiology Orders") + nl + QStringLiteral("(From the Clinic)"),
        QStringLiteral("Expenses and") + nl + QStringLiteral("Cash Deposits") + nl + QStringLiteral("(Disbursements)"),
        QStringLiteral(" Form Animation "),
        QStringLiteral(" Glassy Form "),
        QString(),
    };
}

QString CashierMenuIconName(int index)
{
    // Indexed like the icons and the captions; any index outside 0..10 gives an empty name.
    static const char* names[] = {"accessories-calculator", "mail-send-receive",   "x-office-address-book",
                                  "x-office-spreadsheet",   "document-print",      "applications-science",
                                  "camera-photo",           "emblem-documents",    "media-playback-start",
                                  "preferences-desktop-theme", "dialog-password"};
    return index >= 0 && index < 11 ? QString::fromLatin1(names[index]) : QString();
}

QString CashierMenuKeyCaption(int index)
{
    // Indexes 0 to 9 map to F3 up to F12, so index 4 gives "F7". Index 10 is the only entry with a
    // modifier, and any other index gets no caption.
    if (index >= 0 && index <= 9)
        return QStringLiteral("F") + QString::number(index + 3);
    return index == 10 ? QStringLiteral("Ctrl-F3") : QString();
}

IconMenuConfig IconMenuConfig::Cashier()
{
    IconMenuConfig c;
    c.title = QStringLiteral("All Cashier Icons  ");
    c.iconCount = 11;
    c.putCaptions = PutMenuCaptions;
    c.colorKey = QStringLiteral("aMenu");
    c.defaultColor = 0x8000;
    // Decides, for each key the window previews, which icon it picks and whether the key is
    // consumed.
    c.keyIcon = [](int key, Qt::KeyboardModifiers mods) -> MenuKey {
        // With Shift, Ctrl or Alt held, the key picks nothing and goes on to the window.
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return {};
        // F3 to F11 pick icons 0 to 8 (F5 picks 2) and are consumed; chooseIcon then ignores the
        // pick if that icon is hidden.
        if (key >= Qt::Key_F3 && key <= Qt::Key_F11)
            return {key - Qt::Key_F3, true};
        // Moving between the icons and pressing the focused one stay with the icons.
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            return {};
        // Every other unmodified key is consumed without a choice, so typed keys reach no tile.
        return {-1, true};
    };
    c.animation.onGlyph = QStringLiteral("\u00D6");   // the symbol font's "on" glyph
    c.animation.offGlyph = QStringLiteral("\u00F3");
    c.animation.onPicture = QStringLiteral("media-playback-start");
    c.animation.offPicture = QStringLiteral("media-playback-stop");
    c.animation.tipTurnOff = QStringLiteral(" Click to Turn-Off Form Animation... ");
    c.animation.tipTurnOn = QStringLiteral(" Click to Animate Form Opening and Closing... ");
    // Only reads the saved setting; unlike the glass switch, it leaves the global alone until a
    // click stores a new state.
    c.animation.load = [] {
        return keys::FormAnimation.get();
    };
    c.animation.store = [](bool on) {
        keys::FormAnimation.set(on);
        G().FormAnimation = on;
    };
    c.glass.onGlyph = QStringLiteral("$");
    c.glass.offGlyph = QStringLiteral("+");
    c.glass.onPicture = QStringLiteral("preferences-desktop-theme");
    c.glass.offPicture = QStringLiteral("preferences-desktop-display");
    c.glass.tipTurnOff = QStringLiteral(" Click to Turn-Off Semi-Transparent Form... ");
    c.glass.tipTurnOn = QStringLiteral(" Click to Turn-On Semi-Transparent Form... ");
    // Loading also copies the saved setting into GlassyForm.
    c.glass.load = [] {
        G().GlassyForm = keys::Glass.get();
        return G().GlassyForm;
    };
    c.glass.store = [](bool on) {
        keys::Glass.set(on);
        G().GlassyForm = on;
    };
    // Only the glass switch sets this, so toggling it calls putOpacity at once.
    c.glass.reapplyOpacity = true;
    return c;
}

long IconMenuHeight(int visibleIcons)
{
    // Rounds up to whole rows of five: 11 visible icons make 3 rows, 10 make 2, and 0 make 0.
    const int rows = visibleIcons % 5 == 0 ? visibleIcons / 5 : visibleIcons / 5 + 1;
    // Each row adds 1200 twips to a fixed 1470, so 3 rows give 5070 and an empty menu gives 1470.
    return rows * 1200L + 1470;
}

// ---- one icon ----------------------------------------------------------------------------

class IconTile : public PlainLabel {
public:
    // Enlarging is driven by focus rather than by the mouse position, so Tab and hovering both
    // reach iconFocused the same way.
    IconTile(xMenuForm* menu, int index) : PlainLabel(menu), menu_(menu), index_(index)
    {
        setFocusPolicy(Qt::StrongFocus);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        setLineWidth(2);
    }
    void setPicture(const QIcon& icon)
    {
        icon_ = icon;
        refresh();
    }
    void setRaisedLook(bool on)
    {
        setFrameStyle(on ? (QFrame::Panel | QFrame::Raised) : QFrame::NoFrame);
    }
    void setPressedLook()
    {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    // A tile counts as large from 15 twips under kLarge, so a width that lost a little in
    // conversion still counts. PutBackMenus and iconFocused use this test so they never shift a
    // tile twice.
    bool large() const { return Tw(width()) >= kLarge - 15; }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        // The picture is rescaled on every resize; this is how enlarging a tile also enlarges its
        // picture.
        QLabel::resizeEvent(e);
        refresh();
    }
    void enterEvent(QEnterEvent* e) override
    {
        QLabel::enterEvent(e);
        // Hovering takes the focus, which runs focusInEvent and through it iconFocused.
        setFocus(Qt::MouseFocusReason);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QLabel::focusInEvent(e);
        menu_->iconFocused(index_);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // A press only changes the look; the choice waits for the release.
        if (e->button() == Qt::LeftButton)
            setPressedLook();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        setRaisedLook(false);
        menu_->chooseIcon(index_);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // Enter, Return and Space choose the focused tile; the cashier key map lets these keys
        // through the window's preview so they arrive here.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            menu_->chooseIcon(index_);
            return;
        }
        QLabel::keyPressEvent(e);
    }

private:
    void refresh()
    {
        // Leaves 8 pixels of margin but never goes below 8 pixels: a 51-pixel tile gets a 43-pixel
        // picture, and a 10-pixel tile an 8-pixel one.
        const int side = qMax(8, qMin(width(), height()) - 8);
        setPixmap(icon_.isNull() ? QPixmap() : icon_.pixmap(side, side));
    }
    xMenuForm* menu_;
    int index_;
    QIcon icon_;
};

// ---- the menu ----------------------------------------------------------------------------

xMenuForm::xMenuForm(std::vector<MenuIconEntry> entries, IconMenuConfig config, QWidget* parent)
    : PopupForm(QStringLiteral("xMenuForm"), parent), entries_(std::move(entries)), config_(std::move(config))
{
    // Pads or cuts the entries to one per icon, so entries_[i] is valid for every tile; padded
    // entries are hidden and have no picture.
    entries_.resize(size_t(config_.iconCount));
    // Key preview sends keys to previewKey first, where Esc and the key map are handled.
    setKeyPreview(true);
    // Tracking makes mouseMoveEvent fire without a button held, so moving over the background
    // restores the tiles.
    setMouseTracking(true);
    setColorKey(config_.colorKey, config_.defaultColor);
    // Starting height for no icons; PutMenus sets the real height once it has counted the visible
    // ones.
    setSizeTwips(kMenuWidth, IconMenuHeight(0));
    addTitleBar(config_.title, Bgr(0xFFFF), Bgr(0x800000), QStringLiteral(" Click to close window... "), "Label2");
    titleLabel()->installEventFilter(this);

    animationSwitch_ = new ui::PlainLabel(this);
    SetName(animationSwitch_, "Label3");
    placeTwips(animationSwitch_, 615, 90, 390, 390);
    glassSwitch_ = new ui::PlainLabel(this);
    SetName(glassSwitch_, "Label4");
    placeTwips(glassSwitch_, 1080, 90, 390, 390);
    // Both switches sit in the title area, and eventFilter watches them for hover and clicks.
    for (QLabel* l : {animationSwitch_, glassSwitch_}) {
        l->setAlignment(Qt::AlignCenter);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        l->raise();
    }

    titleRule_ = new Shape(this, Bgr(0xFF8080), false, Bgr(0xFF8080));
    titleRule_->setObjectName(QStringLiteral("Line1_0"));
    tagLab_ = new ui::PlainLabel(QStringLiteral("Tag Message"), this);
    SetName(tagLab_, "TagLab");
    SetColors(tagLab_, Bgr(0x400000), Qt::white);
    SetFont(tagLab_, tagLab_->font().pointSizeF(), true);
    tagLab_->setAlignment(Qt::AlignCenter);
    tagLab_->installEventFilter(this);
    addDragHandle(tagLab_);

    // Tiles start hidden; PutMyMenuPictures shows those whose entry is visible.
    for (int i = 0; i < config_.iconCount; ++i) {
        auto* t = new IconTile(this, i);
        SetName(t, "MenPics", i);
        t->hide();
        pics_.push_back(t);
    }

    // Load
    const bool animOn = config_.animation.load ? config_.animation.load() : false;
    // The switch counts as on exactly when this glyph equals onGlyph.
    animationSwitch_->setProperty("glyph", animOn ? config_.animation.onGlyph : config_.animation.offGlyph);
    const bool glassOn = config_.glass.load ? config_.glass.load() : false;
    glassSwitch_->setProperty("glyph", glassOn ? config_.glass.onGlyph : config_.glass.offGlyph);
    paintSwitch(animationSwitch_, config_.animation, animOn, false);
    paintSwitch(glassSwitch_, config_.glass, glassOn, false);
    loadFormLook();
    // Visibility must be set before PutMenus, which places only visible tiles and sizes the window
    // by their count.
    PutMyMenuPictures();
    if (config_.putCaptions)
        config_.putCaptions();
    PutMenus();
    startFormAnimation(Qt::black, formColor());
}

QWidget* xMenuForm::icon(int index) const
{
    return index >= 0 && index < int(pics_.size()) ? pics_[size_t(index)] : nullptr;
}

QString xMenuForm::animationGlyph() const
{
    return animationSwitch_->property("glyph").toString();
}

QString xMenuForm::glassGlyph() const
{
    return glassSwitch_->property("glyph").toString();
}

QString xMenuForm::tagText() const
{
    return tagLab_->text();
}

void xMenuForm::PutMyMenuPictures()
{
    // Index i of pics_ and of entries_ refer to the same icon; the constructor's resize keeps the
    // two lists the same length.
    for (size_t i = 0; i < pics_.size(); ++i) {
        pics_[i]->setPicture(entries_[i].picture);
        pics_[i]->setVisible(entries_[i].visible);
    }
}

void xMenuForm::PutMenus()
{
    // Corner of the first slot. Each further visible icon moves 1200 twips right, and every fifth
    // starts a new row 1200 lower, so the seventh visible icon lands at 1635, 2625.
    long x = 435, y = 1425;
    int column = 0, count = 0;
    for (size_t i = 0; i < pics_.size(); ++i) {
        // Hidden icons take no slot, so the visible ones close up without gaps.
        if (!entries_[i].visible)
            continue;
        placeTwips(pics_[i], x, y, kSmall, kSmall);
        // Every placed tile is reset to kSmall and flat, even one that was enlarged before.
        pics_[i]->setRaisedLook(false);
        if (++column == 5) {
            column = 0;
            x = 435;
            y += 1200;
        } else {
            x += 1200;
        }
        ++count;
    }
    setSizeTwips(kMenuWidth, IconMenuHeight(count));
    fitTitleBar();
    placeTwips(titleRule_, 0, 570, kMenuWidth, 30);
    placeTwips(tagLab_, 0, 630, kMenuWidth, 315);
    // Raised again after fitTitleBar so the switches are drawn above the title bar.
    animationSwitch_->raise();
    glassSwitch_->raise();
}

void xMenuForm::PutBackMenus(int exempt)
{
    // Shrinks every enlarged tile except exempt, undoing iconFocused's shift; passing -1 shrinks
    // them all. The switches are then repainted cold, with their state read back from the glyph.
    for (size_t i = 0; i < pics_.size(); ++i) {
        if (int(i) == exempt)
            continue;
        IconTile* t = pics_[i];
        if (Tw(t->width()) != kSmall && t->large())
            placeTwips(t, Tw(t->x()) + kShift, Tw(t->y()) + kShift, kSmall, kSmall);
        t->setRaisedLook(false);
    }
    paintSwitch(animationSwitch_, config_.animation, animationGlyph() == config_.animation.onGlyph, false);
    paintSwitch(glassSwitch_, config_.glass, glassGlyph() == config_.glass.onGlyph, false);
}

void xMenuForm::iconFocused(int index)
{
    if (index < 0 || index >= int(pics_.size()))
        return;
    focused_ = index;
    // The other tiles shrink first; the focused tile is exempt, so it is not shrunk and grown
    // again.
    PutBackMenus(index);
    IconTile* t = pics_[size_t(index)];
    // Only a small tile is enlarged, so focusing the same tile again does not shift it a second
    // time.
    if (!t->large())
        placeTwips(t, Tw(t->x()) - kShift, Tw(t->y()) - kShift, kLarge, kLarge);
    t->setRaisedLook(true);
    // Raised so the enlarged tile covers the neighbours it now overlaps.
    t->raise();
    // With entry 3's key caption "F6", the tag reads "Clinic Receivables (Accept Payments) = F6";
    // if the caption is missing, only " = F6" remains.
    const QString caption = index < G().MenuCaptions.size() ? G().MenuCaptions[index] : QString();
    tagLab_->setText(caption + QStringLiteral(" = ") + entries_[size_t(index)].keyCaption);
}

void xMenuForm::chooseIcon(int index)
{
    // A hidden or out-of-range icon is no choice: the window stays open and MenuChoice keeps its
    // value.
    if (index < 0 || index >= int(entries_.size()) || !entries_[size_t(index)].visible)
        return;
    G().MenuChoice = index;
    close();
}

bool xMenuForm::previewKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        return false;  // the window's own Esc: closes without a choice
    // Without a key map, every key passes on.
    if (!config_.keyIcon)
        return false;
    const MenuKey k = config_.keyIcon(event->key(), event->modifiers());
    // The pick is carried out first; the swallow flag then decides whether the key goes further.
    if (k.icon >= 0)
        chooseIcon(k.icon);
    return k.swallow;
}

void xMenuForm::paintSwitch(QLabel* label, const MenuSwitch& sw, bool on, bool hot)
{
    // The badge is square, sized to the label's smaller side but at least 12 pixels, with the
    // theme picture inset 3 pixels all round.
    const int side = qMax(12, qMin(label->width(), label->height()));
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hot ? Bgr(0xFF) : Bgr(0xC00000), 2));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), 4, 4);
    const QString name = on ? sw.onPicture : sw.offPicture;
    if (!name.isEmpty())
        p.drawPixmap(3, 3, ThemePixmap(name, side - 6));
    p.end();
    label->setPixmap(pm);
    // The tip names what a click will do, so a switch that is on offers to turn off.
    label->setToolTip(on ? sw.tipTurnOff : sw.tipTurnOn);
}

void xMenuForm::toggle(QLabel* label, const MenuSwitch& sw)
{
    // Any glyph other than onGlyph counts as off, so a click turns the switch on; otherwise it
    // turns it off.
    const bool on = label->property("glyph").toString() != sw.onGlyph;
    label->setProperty("glyph", on ? sw.onGlyph : sw.offGlyph);
    if (sw.store)
        sw.store(on);
    // Painted hot because the mouse is still on the switch when the click arrives.
    paintSwitch(label, sw, on, true);
    if (sw.reapplyOpacity)
        putOpacity(false);
}

void xMenuForm::swatchClicked()
{
    setCursor(Qt::WaitCursor);
    chooseFormColor(true, true);
    unsetCursor();
}

void xMenuForm::mouseMoveEvent(QMouseEvent* event)
{
    // Moving over the window itself shrinks every tile except the focused one and repaints the
    // switches cold.
    PutBackMenus(focused_);
    PopupForm::mouseMoveEvent(event);
}

bool xMenuForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == animationSwitch_ || watched == glassSwitch_) {
        auto* label = static_cast<QLabel*>(watched);
        // Both switches share this handler; which label was hit picks the MenuSwitch.
        const MenuSwitch& sw = label == animationSwitch_ ? config_.animation : config_.glass;
        if (type == QEvent::Enter) {
            PutBackMenus(focused_);
            paintSwitch(label, sw, label->property("glyph").toString() == sw.onGlyph, true);
        } else if (type == QEvent::Leave) {
            paintSwitch(label, sw, label->property("glyph").toString() == sw.onGlyph, false);
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A left release toggles the switch and is consumed; every other event goes on to
            // PopupForm.
            toggle(label, sw);
            return true;
        }
        return PopupForm::eventFilter(watched, event);
    }
    // Entering the title or the tag line also restores the tiles, except the focused one.
    if ((watched == titleLabel() || watched == tagLab_) && type == QEvent::Enter)
        PutBackMenus(focused_);
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::ui
