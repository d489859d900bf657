#pragma once
// The control module's 25 icons: which ones a mode and the rights offer, their captions and
// function keys, the most-used order of the strip, and the table of screens the dispatcher
// opens. A later part of the program adds its screens to the table (Screens().add) and its
// icons are offered from then on.

#include "access.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>

namespace tarn::central {

constexpr int kIconCount = 25;
using IconFlags = std::array<bool, kIconCount>;
using IconOrder = std::array<int, kIconCount>;

// The one-line titles of the icons (20 to 24 empty); PutMenuCaptions puts them into
// MenuCaptions.
QStringList CentralMenuCaptions();
void PutMenuCaptions();
// The function-key caption under an icon: "F3".."F12", "Ctrl-F3".."Ctrl-F12", "Shft-F3"...
QString IconKeyCaption(int icon);
// Icons of the inventory, which open nothing (they still move to the front when chosen).
bool IconOpensNothing(int icon);
// The icon a key of the main screen or the menu chooses, -1 for none: F3..F12 icons 0..9,
// Ctrl+F3..F12 icons 10..19, Shift+F3..F7 icons 20..24.
int IconForKey(int key, bool shift, bool ctrl, bool alt);

// The screens the dispatcher opens, by icon.
class ScreenTable {
public:
    using Opener = std::function<void()>;
    void add(int icon, Opener open) { openers_[icon] = std::move(open); }
    bool has(int icon) const { return openers_.count(icon) > 0; }
    // Opens the icon's screen modally; false when the icon has none.
    bool open(int icon) const;

private:
    std::map<int, Opener> openers_;
};
ScreenTable& Screens();

// opts 1 logged in, 2 locked. An icon is offered when the mode and the rights show it and
// its screen exists (or it is one of the inventory icons that open nothing).
IconFlags AssignAccess(int opts, int mode, const Rights& rights, const ScreenTable& screens = Screens());

// The icon order: 25 two-digit icon numbers in a text. A pair that is missing or not a
// number gives 0.
QString IdentityOrderText();
IconOrder ParseIconOrder(const QString& text);
QString IconOrderText(const IconOrder& order);
// The order with the icon first and the others after it in their order.
QString OrderWithFirst(int icon, const IconOrder& order);

// The stored order the strip shows: the identity order while Options\xMenuMostUsed is on,
// else MenuOrder\CentralOrder.
QString ShownOrderText();
// Moves an icon to the front of the stored order (from the identity order while the
// most-used switch is on).
void PutIconFirst(int icon);

// The menu's two switches.
bool MenuAutoPop();      // Options\xMenuAutoPop3: the menu reopens after every command
bool MenuMostUsed();     // Options\xMenuMostUsed
bool LoginAutoPop();     // Options\xMenuAutoPop2: the menu opens after a login

}  // namespace tarn::central
