#pragma once
// The main screen's window buttons at the top right: the icon menu (M), the information area
// (J), minimise and quit. Each lights up under the mouse by itself; what a click or a hover
// means (the hint, the action) is the frame's.

#include <QWidget>
#include <array>

class QLabel;

namespace tarn::cashier {

class WindowButtons : public QWidget {
    Q_OBJECT
public:
    enum Button { Menu, Info, Minimize, Quit, kCount };

    explicit WindowButtons(QWidget* parent);

    // Minimise and quit whenever the title buttons show; the menu and the information area
    // only while unlocked.
    void showButtons(bool visible, bool unlocked);
    bool shown(Button b) const;
    QString tip(Button b) const;
    void resetHover();  // every button at rest

signals:
    void clicked(int button);
    void hovered(int button);
    void left(int button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void light(int hovered);  // -1: none
    std::array<QLabel*, kCount> buttons_{};
};

}  // namespace tarn::cashier
