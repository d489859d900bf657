#pragma once
// HoverLooks: the result editor's hover looks. A light (an arrow, a close box, a label) takes
// its lit colour while the pointer moves over it and keeps it until the pointer moves over one
// of the reset areas between the lights (the window, its trays, panels, lists and grids); that
// puts every look back to rest in one go, painting only what differs so that the many moves
// over a resting window cost nothing. The editor owns one; its panels register their own
// lights, areas and non-colour looks with it and know nothing of each other.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QWidget;

namespace tarn::ui {
class ClickLabel;
}

namespace tarn::results {

// The editor's red looks: arrows, close labels and boxes rest dark red and light up red.
inline constexpr qint64 kRestRed = 0xC0;
inline constexpr qint64 kLitRed = 0xFF;

class HoverLooks : public QObject {
    Q_OBJECT
public:
    enum Layer { Back, Text };
    struct LightSpec {
        QColor rest;
        QColor lit;
        Layer layer = Back;
        // The reset passes it over; it rests only when another light of its group comes on.
        bool sticky = false;
        // Lighting it puts the other lights of the same group (above 0) back to rest.
        int group = 0;
        // While it says false a move over the light does nothing.
        std::function<bool()> gate;
        // A look that is not a colour (a picture): shown lit or at rest instead of the colours.
        std::function<void(bool lit)> show;
    };

    explicit HoverLooks(QObject* parent = nullptr);

    // light takes look.lit under the pointer; it is painted at rest now.
    void addLight(QWidget* light, const LightSpec& look);
    // An arrow or close label: dark red at rest, red under the pointer.
    void addArrow(QWidget* arrow, std::function<bool()> gate = {}, int group = 0, bool sticky = false);
    // A move over trigger lights light (registered with addLight) as a move over light would.
    void addTrigger(QWidget* trigger, QWidget* light);
    // A look that is not a colour, put back at each reset (its owner lights it).
    void addRest(std::function<void()> rest);
    // Moves over area reset every look; the move goes on to area as before (drag, focus). A
    // list or grid counts with its viewport and headings.
    void addResetArea(QWidget* area);

    // Every look back to rest (the sticky lights excepted), each only where it differs.
    void reset();
    void light(QWidget* light);
    bool isLit(const QWidget* light) const;

    // The colour of one layer, painted only when it differs (the other layer kept).
    static void paint(QWidget* w, Layer layer, const QColor& c);
    static QColor colour(const QWidget* w, Layer layer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Light {
        QPointer<QWidget> w;
        LightSpec look;
        bool lit = false;
    };
    static void setLit(Light& l, bool on);
    Light* find(const QObject* w);
    const Light* find(const QObject* w) const;

    std::vector<Light> lights_;
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> triggers_;
    std::vector<std::function<void()>> rests_;
    std::vector<QPointer<QWidget>> areas_;
};

// A small arrow label ClikLab(index) that opens a list beside a field; register it with
// HoverLooks::addArrow.
ui::ClickLabel* ArrowLabel(QWidget* parent, int index);

}  // namespace tarn::results
