#pragma once
// The wallpaper of a main screen: the picture the settings name, shown under the title band
// at its own size (centred) or stretched over the whole area, and the right-click question
// that switches between the two. Central and the result program share it.

#include "framework/ui/widgets.h"

#include <QPixmap>

namespace tarn::ui {

class Wallpaper : public PlainLabel {
    Q_OBJECT
public:
    explicit Wallpaper(QWidget* parent);

    // Reads the picture and the stretch setting; false (and hidden) when there is no picture.
    bool load();
    // Takes a new picture (the changer's choice); false when the file is not a picture.
    bool setPictureFile(const QString& file);
    bool hasPicture() const { return !picture_.isNull(); }
    bool stretched() const { return stretch_; }
    // Lays the picture out in its window: stretched over left 0, `top`, the window's width and
    // its height less `bottomGap`; or at its own size, centred on the window, unless it is too
    // tall for that (taller than the window less `tallGap`), which stretches it anyway.
    void place(int top, int bottomGap, int tallGap);
    // Asks whether to switch stretching; on Yes switches, saves the setting and lays the
    // picture out again with the last place() measures. True when it switched.
    bool askStretch();

signals:
    // Right button released on the picture: the owner asks (or not, while locked).
    void rightClicked();
    void hovered();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    bool stretch_ = false;
    int top_ = 0, bottomGap_ = 0, tallGap_ = 0;
};

}  // namespace tarn::ui
