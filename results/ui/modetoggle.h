#pragma once
// The laboratory's static/dynamic toggle: a small panel holding the toggle button and the
// label naming the mode. The detail panel carries one over its grid and another sits on the
// editor's preview grid; both show the one mode. A click on the panel, the button or the
// label asks for the other mode; the pointer moving over them flips the panel's colour.

#include <QFrame>
#include <functional>

class QLabel;
class QPushButton;

namespace tarn::results {

class ModeToggle : public QFrame {
    Q_OBJECT
public:
    // panelName, buttonName, labelName: the object names of the three parts.
    ModeToggle(QWidget* parent, const char* panelName, const char* buttonName, const char* labelName);

    // Shows the mode (ModeStatic or ModeDynamic of results/core/resultgrid.h).
    void showMode(int mode);
    // While the gate says false the toggle neither asks nor lights up (the preview's toggle
    // rests while the search is disabled).
    void setGate(std::function<bool()> gate) { gate_ = std::move(gate); }
    // The panel's resting colour again (painted only when it differs).
    void rest();

    QPushButton* button() const { return button_; }
    QLabel* label() const { return label_; }

signals:
    void toggleRequested();
    // The pointer moves over the toggle: sent before the colour flips, so that the editor's
    // hover reset runs first.
    void hoverStarting();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool open() const { return !gate_ || gate_(); }
    void hovered();

    QPushButton* button_ = nullptr;
    QLabel* label_ = nullptr;
    std::function<bool()> gate_;
    bool lit_ = false;
};

}  // namespace tarn::results
