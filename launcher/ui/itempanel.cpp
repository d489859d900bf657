/*
 * Lays out the launcher's grid of menu items, each an icon and caption pair plus an invisible
 * button that holds keyboard focus, and keeps their highlight in step with the pointer and the
 * keyboard. Hovering a label focuses its button. The button's focus handler borders the icon,
 * colours and brackets the caption and emits hintChanged(); losing focus takes the border away
 * again. Two off-screen RestBoxes take focus when no item is lit and send arrow keys back into the
 * grid. The server item's icon and caption follow the OnlineCheck.
 */
#include "itempanel.h"

#include "hoverlabel.h"

#include "framework/ui/look.h"
#include "framework/ui/widgets.h"

#include <QKeyEvent>

namespace tarn::launcher {

namespace {
// Positions below are written in twips and divided by this to give pixels.
constexpr int kTwips = 15;
// Where the grid stands in the window; the items are placed in the window's twips.
const QRect kArea(20, 136, 370, 290);

const QColor kOrange(0xFF, 0x80, 0x00);
const QColor kInactive(0x80, 0x80, 0x80);

const char* const kIcons[ItemCount] = {"network-server",        "accessories-calculator", "x-office-spreadsheet",
                                       "applications-science",  "camera-photo",           "package-x-generic",
                                       "x-office-address-book", "preferences-system",     "system-log-out"};

QRect inPanel(int left, int top, int width, int height)
{
    // Shifts window coordinates into the panel, whose own top-left sits at kArea's top-left.
    return QRect(left, top, width, height).translated(-kArea.topLeft());
}

bool wrapped(const QLabel* l)
{
    // A caption that starts with '-' is one that focusItem() has bracketed as "- text -".
    return l->text().startsWith(QLatin1Char('-'));
}
void setTextColour(QLabel* l, const QColor& c)
{
    l->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
    // The colour is also kept as a property, so textColour() can read it back without parsing the
    // style sheet.
    l->setProperty("colour", c.name());
}
QColor textColour(const QLabel* l)
{
    return QColor(l->property("colour").toString());
}
void setBorder(QLabel* icon, bool on)
{
    icon->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    icon->setStyleSheet(on ? QStringLiteral("QLabel { border: 1px solid white; }") : QString());
}
}  // namespace

void ItemButton::focusInEvent(QFocusEvent* e)
{
    QPushButton::focusInEvent(e);
    emit focused();
}

void ItemButton::focusOutEvent(QFocusEvent* e)
{
    QPushButton::focusOutEvent(e);
    emit unfocused();
}

void ItemButton::keyPressEvent(QKeyEvent* e)
{
    // Up and Down move to the neighbouring item; Return, Enter and Space activate the item. Other
    // keys keep the button's own handling and are not accepted here.
    switch (e->key()) {
    case Qt::Key_Up:
        emit stepped(-1);
        break;
    case Qt::Key_Down:
        emit stepped(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit activated();
        break;
    default:
        QPushButton::keyPressEvent(e);
        return;
    }
    e->accept();
}

RestBox::RestBox(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Placed outside the visible area, so it can hold focus without being seen.
    setGeometry(-200, -200, 10, 10);
}

void RestBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    emit focused();
}

void RestBox::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        emit toLast();
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        emit toFirst();
        break;
    default:
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
}

ItemPanel::ItemPanel(const QString& windowsUser, const NoticePanel& notice, const OnlineCheck& online, QWidget* parent)
    : QWidget(parent), notice_(notice), online_(online)
{
    setGeometry(kArea);
    // Moves over the room between the items reach the window, which puts its looks back.
    setMouseTracking(true);
    for (int i = 0; i < ItemCount; ++i) {
        // The grid has three columns: item 4 is row 1, column 1, so its icon sits at (930+1750)/15
        // = 178, (2340+1400)/15 = 249 in the window, which is 158, 113 in the panel.
        const int r = i / 3, c = i % 3;
        icons_[i] = new HoverLabel(this);
        icons_[i]->setGeometry(inPanel((930 + 1750 * c) / kTwips, (2340 + 1400 * r) / kTwips, 48, 48));
        icons_[i]->setPixmap(ui::ThemePixmap(QString::fromLatin1(kIcons[i]), 44));
        icons_[i]->setAlignment(Qt::AlignCenter);
        captions_[i] = new HoverLabel(ItemCaption(i, windowsUser), this);
        captions_[i]->setGeometry(inPanel((345 + 1758 * c) / kTwips, (3090 + 1400 * r) / kTwips, 1905 / kTwips, 420 / kTwips));
        captions_[i]->setAlignment(Qt::AlignCenter);
        captions_[i]->setWordWrap(true);
        QFont f = captions_[i]->font();
        f.setPointSize(8);
        f.setBold(true);
        captions_[i]->setFont(f);
        for (HoverLabel* l : {icons_[i], captions_[i]}) {
            // Either the icon or the caption lights the item and clicks it.
            connect(l, &HoverLabel::hovered, this, [this, i] { hover(i); });
            connect(l, &HoverLabel::released, this, [this, i] { emit itemClicked(i); });
        }
        buttons_[i] = new ItemButton(this);
        buttons_[i]->setGeometry(-200, -200, 10, 10);  // carries focus and click, never seen
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { emit itemClicked(i); });
        connect(buttons_[i], &ItemButton::activated, this, [this, i] { emit itemClicked(i); });
        connect(buttons_[i], &ItemButton::focused, this, [this, i] { focusItem(i); });
        connect(buttons_[i], &ItemButton::unfocused, this, [this, i] {
            // Clears the border of every other icon as well as this one, so losing focus leaves no
            // icon bordered.
            hovered_ = i;
            restIcons();
            setBorder(icons_[i], false);
        });
        connect(buttons_[i], &ItemButton::stepped, this,
                [this, i](int delta) { buttons_[(i + ItemCount + delta) % ItemCount]->setFocus(); });
    }
    checkCountdown_ = new ui::PlainLabel(this);
    // Placed in the 16 pixels just above the server icon.
    checkCountdown_->setGeometry(icons_[ItemServer]->x(), icons_[ItemServer]->y() - 16, 48, 16);
    checkCountdown_->setAlignment(Qt::AlignCenter);
    checkCountdown_->setStyleSheet(QStringLiteral("background-color: #8080ff; color: white; font-weight: bold;"));
    checkCountdown_->hide();

    restBox_ = new RestBox(this);
    tabOutBox_ = new RestBox(this);
    for (RestBox* box : {restBox_, tabOutBox_}) {
        connect(box, &RestBox::toFirst, this, [this] { buttons_[ItemServer]->setFocus(); });
        connect(box, &RestBox::toLast, this, [this] { buttons_[ItemExit]->setFocus(); });
    }
    connect(restBox_, &RestBox::focused, this, &ItemPanel::rest);
    // Tabbing past the last item lands here; the panel rests and focus moves on to restBox_.
    connect(tabOutBox_, &RestBox::focused, this, [this] {
        rest();
        restBox_->setFocus();
    });
    // Tab visits the buttons in item order, then tabOutBox_.
    for (int i = 0; i + 1 < ItemCount; ++i)
        setTabOrder(buttons_[i], buttons_[i + 1]);
    setTabOrder(buttons_[ItemCount - 1], tabOutBox_);
    connect(&online_, &OnlineCheck::changed, this, &ItemPanel::showServerItem);
    // Sets the first caption colours, since the captions start without a colour property.
    restoreCaptions(-1);
    showServerItem();
}

QLabel* ItemPanel::caption(int item) const
{
    return captions_[size_t(item)];
}

QLabel* ItemPanel::icon(int item) const
{
    return icons_[size_t(item)];
}

QString ItemPanel::hintOf(int item) const
{
    return ItemHint(item, online_.itemState() == OnlineCheck::Available, online_.setUp());
}

void ItemPanel::restoreCaptions(int except)
{
    for (int j = 0; j < ItemCount; ++j) {
        if (j == except)
            continue;
        QLabel* l = captions_[j];
        // Items for which ItemLeadsNowhere() holds rest in grey; the others rest in white.
        const QColor rest = ItemLeadsNowhere(j) ? kInactive : QColor(Qt::white);
        if (textColour(l) != rest)
            setTextColour(l, rest);
        if (wrapped(l))
            l->setText(l->text().mid(2).chopped(2));
    }
}

void ItemPanel::restIcons()
{
    for (int j = 0; j < ItemCount; ++j)
        if (j != hovered_)
            setBorder(icons_[j], false);
}

void ItemPanel::rest()
{
    restoreCaptions(-1);
    emit hintChanged(IdleHint());
}

void ItemPanel::hover(int i)
{
    // Ignored while the notice's checking display is shown.
    if (notice_.checkingShown())
        return;
    hovered_ = i;
    restIcons();
    setBorder(icons_[i], true);
    emit itemLit(i);
    // If the button was not already focused, this runs focusItem() through its focused signal,
    // which colours the caption and sends the hint.
    buttons_[i]->setFocus();
}

void ItemPanel::focusItem(int i)
{
    if (notice_.checkingShown())
        return;
    hovered_ = i;
    restIcons();
    setBorder(icons_[i], true);
    emit itemLit(i);
    // Restores every other caption; this item's caption is handled below.
    restoreCaptions(i);
    QLabel* l = captions_[i];
    // The caption is already lit, and its hint was sent when it was lit.
    if (textColour(l) == kOrange)
        return;
    // Items that lead nowhere get the border but keep their grey, unbracketed caption, and still
    // send their hint.
    if (!ItemLeadsNowhere(i)) {
        setTextColour(l, kOrange);
        if (!wrapped(l))
            l->setText(QStringLiteral("- ") + l->text() + QStringLiteral(" -"));
    }
    emit hintChanged(hintOf(i));
}

void ItemPanel::showServerItem()
{
    const auto st = online_.itemState();
    // Available and Unreachable have their own icons; any other state shows the default server
    // icon.
    const char* name = st == OnlineCheck::Available     ? "network-transmit-receive"
                       : st == OnlineCheck::Unreachable ? "network-offline"
                                                        : kIcons[ItemServer];
    icons_[ItemServer]->setPixmap(ui::ThemePixmap(QString::fromLatin1(name), 44));
    const QString base = online_.itemCaption();
    const bool lit = wrapped(captions_[ItemServer]);
    // Keeps the brackets while the item is lit, so a new caption text does not drop its highlight.
    captions_[ItemServer]->setText(lit ? QStringLiteral("- ") + base + QStringLiteral(" -") : base);
    checkCountdown_->setVisible(online_.timerLabelVisible());
    checkCountdown_->setText(online_.timerLabelText());
    // Re-sends the hint, so a lit item shows it for the new online state.
    if (lit)
        emit hintChanged(hintOf(ItemServer));
}

}  // namespace tarn::launcher
