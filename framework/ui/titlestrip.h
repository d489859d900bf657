#pragma once
// The pieces of a main screen's title strip that the control module and the result program
// share: the strip of menu icons with its two scroll arrows, and the four window buttons
// (minimise, interactive menu, mission and vision, quit) with their hover colours and
// captions. The screen keeps the caption panel and decides what a click does.

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <vector>

class QLabel;

namespace tarn::ui {

class ClickLabel;
class IconButton;

// One press of a strip arrow. Arrow 0 moves the strip one step to the left (more icons on the
// right) while there is more of it to see; arrow 1 moves it back while it is left of its start.
// An arrow that cannot move hides itself and shows the other one.
struct StripMove {
    int offset = 0;  // the strip's new left inside its panel (0 or less)
    bool leftArrow = true;
    bool rightArrow = false;
};
StripMove ScrollStrip(int arrow, int offset, int stripWidth, int panelWidth, int step);

// The icon order of a strip of count icons from a stored text of two-digit places ("00" for
// the first): the places in the text's order, then every place the text leaves out in their
// natural order. A pair that is no place of the strip or repeats one is passed over, so an
// empty or damaged text never hides or doubles an icon.
std::vector<int> StripOrder(const QString& text, int count);

// The icon strip: the left arrow, the panel the icons scroll in, the right arrow. Placed by
// place(): the arrows and the panel follow the separator line of the title strip.
class IconStrip : public QWidget {
    Q_OBJECT
public:
    // count icons, each with its picture and the key named under it.
    IconStrip(const std::vector<QIcon>& icons, const QStringList& keyCaptions, QWidget* parent);

    // Left arrow at separator + 45, the panel at separator + 375 and panelWidth wide (twips),
    // the right arrow just past the panel, everything at the strip's top.
    void place(int separatorPx, int panelWidthPx, int top = 0);
    // The visible icons in the given order, 645 twips square from left 210 in steps of 855,
    // their keys under them; the strip 1000 twips wider than the last step, scrolled to its
    // start; left arrow shown, right arrow hidden.
    void putMenuPictures(const std::vector<bool>& visible, const std::vector<int>& order);
    // Every icon at rest and both arrows green.
    void putBackMenus();
    // One press of an arrow (0 left, 1 right).
    void scroll(int arrow);
    // Key labels and arrows on the window's colour: black text on white, else white.
    void setColor(const QColor& panelBack, bool paintPanel);
    // Icons ignore the mouse (locked screen).
    void setIconsEnabled(bool enabled) { iconsEnabled_ = enabled; }

    int count() const { return int(pics_.size()); }
    bool iconVisible(int icon) const;
    QRect iconGeometry(int icon) const;  // inside the scrolling strip
    QIcon iconPicture(int icon) const;
    int offset() const;
    int stripWidth() const { return stripWidth_; }
    int panelWidth() const;
    bool arrowShown(int arrow) const;
    QColor arrowColor(int arrow) const;

signals:
    void iconReleased(int icon);
    void iconHovered(int icon);
    // The mouse is over the strip but no icon: every hover look goes back to rest.
    void hoverReset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* panel_ = nullptr;
    QWidget* strip_ = nullptr;
    std::vector<IconButton*> pics_;
    std::vector<QLabel*> keys_;
    std::array<ClickLabel*, 2> arrows_{};
    int stripWidth_ = 0;
    bool iconsEnabled_ = true;
};

// The four window buttons at the top right: minimise "_", the interactive menu "M", mission
// and vision, quit "X". Hovering one gives it its highlight colour, the others their resting
// colour, and names what a click does (hovered).
class TitleButtons : public QWidget {
    Q_OBJECT
public:
    enum Button { Minimise, Menu, Vision, Quit };
    explicit TitleButtons(QWidget* parent);

    void resetLooks();  // every button in its resting colour
    // Whether the information area shows (the mission and vision button's caption).
    void setVisionShown(bool shown) { visionShown_ = shown; }
    void showButtons(bool visible);
    bool buttonsVisible() const;
    QColor buttonColor(Button b) const;
    QString caption(Button b) const;
    // Width of the four buttons in pixels.
    static int panelWidth();

signals:
    void clicked(int button);
    void hovered(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hover(int button);
    std::array<ClickLabel*, 4> labels_{};
    bool visionShown_ = true;
};

}  // namespace tarn::ui
