#pragma once
// The main screen's information area: the mission and vision (or the administrator's message)
// centred in the room the other panels leave, or the wallpaper picture instead of them, and the
// countdown to the next event with its picture at the bottom right. It is a layer over the
// whole frame, under every other panel and transparent to the mouse; the frame says where the
// free room is (arrange) because only the frame knows its other panels.

#include "framework/infoarea.h"

#include <QWidget>
#include <array>

class QLabel;

namespace tarn::cashier {

class InfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* frame);

    void setTexts(const InfoTexts& texts);
    bool adminMessage() const { return texts_.adminMessage(); }
    // The texts (or the wallpaper) centred between left and right below top, down to the
    // frame's foot; hidden when show is false or the room is too narrow. Beside an open
    // record the block rises by a third of the countdown picture.
    void arrange(int left, int top, int right, bool show, bool besideRecord);
    bool shown() const;
    QString heading(int i) const;  // 0 or 2

    void setCountdown(const Countdown& c);
    void placeCountdown();  // at the frame's bottom right
    QString countdownText() const;

private:
    InfoTexts texts_;
    std::array<QString, 4> lines_;  // as shown: heading, text, heading, text
    std::array<QLabel*, 4> lineLabels_{};
    QLabel* wallpaper_ = nullptr;
    QLabel* eventCaption_ = nullptr;
    QLabel* eventPicture_ = nullptr;
};

}  // namespace tarn::cashier
