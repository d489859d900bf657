#pragma once
// The main screen's menu strip in the title band: up to eleven icons with their function-key
// captions, scrolled by the two arrows when they do not fit. Which icons show is the frame's
// decision (putPictures); the strip reports a release (iconReleased), a hover (iconHovered)
// and an arrow click (arrowClicked).

#include <QIcon>
#include <QWidget>
#include <array>

class QLabel;

namespace tarn::ui {
class IconButton;
}  // namespace tarn::ui

namespace tarn::cashier {

class MenuStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlots = 11;
    using Shown = std::array<bool, kSlots>;

    explicit MenuStrip(QWidget* parent);

    // Lays the shown icons out left to right from the start; the arrows as the width asks.
    void putPictures(const Shown& shown);
    void scroll(int arrow);  // 0 shows more on the right, 1 back on the left
    void setForeground(const QColor& c);

    bool iconVisible(int slot) const;
    QIcon icon(int slot) const;
    QString keyCaption(int slot) const;
    void rest(int slot);
    void restAllBut(int slot);  // -1: every icon
    void resetArrows();

signals:
    void iconReleased(int slot);
    void iconHovered(int slot);
    void arrowClicked(int arrow);

private:
    QWidget* band_ = nullptr;  // the icons, moved by the arrows
    std::array<ui::IconButton*, kSlots> icons_{};
    std::array<QLabel*, kSlots> keyCaptions_{};
    std::array<QLabel*, 2> arrows_{};
};

}  // namespace tarn::cashier
