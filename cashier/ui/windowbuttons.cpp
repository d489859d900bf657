/*
 * Builds the four title buttons as click labels from one look table indexed by the Button enum,
 * and forwards their clicks, hovers and leaves as signals that carry that index. The widget
 * filters its own labels' hover events to swap each label between its rest and hover colour, while
 * showButtons and shown let the frame set and query which buttons are visible.
 */
#include "windowbuttons.h"

#include "cashier/ui/widgets.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QEvent>
#include <QLabel>

namespace tarn::cashier {

namespace {

using ui::Bgr;

struct Look {
    const char* name;
    const char* text;
    qint64 rest;
    qint64 hover;
    const char* tip;
};

// The order must match the Button enum (Menu, Info, Minimize, Quit), because the name, text,
// colours and tip are all read by that index.
constexpr Look kLooks[WindowButtons::kCount] = {
    {"MLab", "M", 0x404000, 0x808000, "Click to Display All Cashier Icons = F2..."},
    {"QLab", "J", 0x800080, 0xC000C0, ""},
    {"MinLab", "_", 0xFF0000, 0xFFC0C0, "Click to Miminize the Main Window = Shift-F8..."},
    {"ExitLab", "X", 0xC0, 0xFF, "Click to Quit this system = ESC..."},
};

}  // namespace

WindowButtons::WindowButtons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("XPanel"));
    for (int i = 0; i < kCount; ++i) {
        auto* l = new ClickLabel(QString::fromLatin1(kLooks[i].text), this);
        buttons_[size_t(i)] = l;
        ui::SetName(l, kLooks[i].name, -1);
        l->setAlignment(Qt::AlignCenter);
        ui::SetFont(l, 10, true);
        ui::SetColors(l, Bgr(kLooks[i].rest), Qt::white);
        l->setCursor(Qt::PointingHandCursor);
        l->setAttribute(Qt::WA_Hover);
        l->installEventFilter(this);
        // Fixed 24-pixel squares placed 26 pixels apart: button 2 starts at x = 2 + 52 = 54.
        l->setGeometry(2 + 26 * i, 1, 24, 24);
        connect(l, &ClickLabel::clicked, this, [this, i] { emit clicked(i); });
    }
}

void WindowButtons::showButtons(bool visible, bool unlocked)
{
    buttons_[Quit]->setVisible(visible);
    buttons_[Minimize]->setVisible(visible);
    buttons_[Menu]->setVisible(visible && unlocked);
    buttons_[Info]->setVisible(visible && unlocked);
}

bool WindowButtons::shown(Button b) const
{
    // Uses isHidden, not isVisible, so the answer still holds while the panel itself is not yet on
    // screen.
    return !buttons_[size_t(b)]->isHidden();
}

QString WindowButtons::tip(Button b) const
{
    return QString::fromLatin1(kLooks[b].tip);
}

// Recolours every button, so lighting one also returns any other lit button to rest.
void WindowButtons::light(int hovered)
{
    for (int i = 0; i < kCount; ++i)
        ui::SetColors(buttons_[size_t(i)], Bgr(i == hovered ? kLooks[i].hover : kLooks[i].rest), Qt::white);
}

void WindowButtons::resetHover()
{
    light(-1);
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event)
{
    for (int i = 0; i < kCount; ++i) {
        if (watched != buttons_[size_t(i)])
            continue;
        if (event->type() == QEvent::HoverEnter) {
            light(i);
            emit hovered(i);
        } else if (event->type() == QEvent::HoverLeave) {
            ui::SetColors(buttons_[size_t(i)], Bgr(kLooks[i].rest), Qt::white);
            emit left(i);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarn::cashier
