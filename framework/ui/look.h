#pragma once
// The look every program shares: one style, one palette, one icon theme, and the few small
// drawn pieces the screens use (frames, switch glyphs). Pictures come from the desktop's icon
// theme or are drawn here; nothing else.

#include <QIcon>
#include <QWidget>

class QApplication;

namespace tarn::ui {

// Every program calls this once before its first window. Its style also keeps the wheel off
// every drop-down: a box changes only when the user picks an entry.
void ApplyAppLook(QApplication& app);

// A picture of the desktop's icon theme; a drawn stand-in when the theme lacks it.
QIcon ThemeIcon(const QString& name);
QPixmap ThemePixmap(const QString& name, int size);
// The picture of the login buttons, drawn here.
QPixmap LoginPicture(int size);

// Vertical gradients for picture boxes and panels, as pictures to set as their background.
QPixmap PaintPictureGradient(QSize size, const QColor& top, const QColor& bottom);
// Black and the colour, black at the top or at the bottom at random.
QPixmap PaintRandomGradient(QSize size, const QColor& colour);
// The main screen's side panels: the part of a screen-high gradient (mainHeight) that lies
// behind a panel whose top is boxTop, with a slightly shifted band at its right edge and its
// bottom so that the panel stands out from the screen behind it.
QPixmap PaintFramedGradient(QSize box, int boxTop, int mainHeight, const QColor& top, const QColor& bottom);

// A frame drawn around other controls (the screens' Shape1): a border, an optional fill,
// square or rounded corners. Lets the mouse through.
class Shape : public QWidget {
public:
    Shape(QWidget* parent, const QColor& border, bool rounded = false, const QColor& fill = {});
    void setBorder(const QColor& c);
    void setFill(const QColor& c);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor border_;
    QColor fill_;
    bool rounded_;
};

}  // namespace tarn::ui
