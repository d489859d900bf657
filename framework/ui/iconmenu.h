#pragma once
// The icon pop-up menu (xMenuForm): the main screen's icons five to a row, the entry under
// the mouse named with its function key in the tag line, the choice returned in MenuChoice
// (-1 for none). Its title carries two switches and the menu's colour swatch.
//
// The caller sets MenuChoice = -1, shows it with ShowModal and runs the chosen icon:
//     G().MenuChoice = -1;
//     ui::xMenuForm menu(entries);          // pictures, visibility, key captions of its icons
//     ui::ShowModal(menu);
//     if (G().MenuChoice >= 0) ...
// Other programs pass their own IconMenuConfig: title, captions, keys and the two switches.

#include "popupform.h"

#include <vector>

class QLabel;

namespace tarn::ui {

class Shape;
class IconTile;

// Fills MenuCaptions and SideMenuCaptions with the cashier's eleven entries.
void PutMenuCaptions();

struct MenuIconEntry {
    QIcon picture;
    bool visible = false;
    QString keyCaption;  // the main screen's function-key label: "F3", "Ctrl-F3", ...
};

// The theme pictures of the cashier's eleven entries, so the main screen and the menu show
// the same ones.
QString CashierMenuIconName(int index);
// The function-key captions of the cashier's entries ("F3" .. "F12", "Ctrl-F3").
QString CashierMenuKeyCaption(int index);

struct MenuSwitch {
    QString onGlyph;
    QString offGlyph;
    QString onPicture;   // theme names of the pictures shown for the two states
    QString offPicture;
    QString tipTurnOff;  // tool tip while on
    QString tipTurnOn;   // tool tip while off
    std::function<bool()> load;             // state when the menu loads (may set globals)
    std::function<void(bool on)> store;     // a click switched it: settings and globals
    bool reapplyOpacity = false;            // the window's opacity follows at once
};

struct MenuKey {
    int icon = -1;         // icon to choose (when visible)
    bool swallow = false;  // the key goes no further
};

struct IconMenuConfig {
    QString title;
    int iconCount = 11;
    std::function<void()> putCaptions;
    std::function<MenuKey(int key, Qt::KeyboardModifiers mods)> keyIcon;
    MenuSwitch animation;  // Label3
    MenuSwitch glass;      // Label4
    QString colorKey;
    qint64 defaultColor = 0x8000;

    static IconMenuConfig Cashier();
};

// Height of the menu for a number of visible icons, twips.
long IconMenuHeight(int visibleIcons);

class xMenuForm : public PopupForm {
    Q_OBJECT
public:
    explicit xMenuForm(std::vector<MenuIconEntry> entries, IconMenuConfig config = IconMenuConfig::Cashier(),
                       QWidget* parent = nullptr);

    void PutMyMenuPictures();
    void PutMenus();
    void PutBackMenus(int exempt);

    QString tagText() const;
    int focusedIcon() const { return focused_; }
    QWidget* icon(int index) const;
    QLabel* animationSwitch() const { return animationSwitch_; }
    QLabel* glassSwitch() const { return glassSwitch_; }
    QString animationGlyph() const;
    QString glassGlyph() const;
    void iconFocused(int index);
    void chooseIcon(int index);

protected:
    bool previewKey(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void swatchClicked() override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void paintSwitch(QLabel* label, const MenuSwitch& sw, bool on, bool hot);
    void toggle(QLabel* label, const MenuSwitch& sw);

    std::vector<MenuIconEntry> entries_;
    IconMenuConfig config_;
    std::vector<IconTile*> pics_;
    QLabel* animationSwitch_ = nullptr;
    QLabel* glassSwitch_ = nullptr;
    QLabel* tagLab_ = nullptr;
    Shape* titleRule_ = nullptr;
    int focused_ = -1;
};

}  // namespace tarn::ui
