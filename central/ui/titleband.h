#pragma once
// The main screen's title band: the program's picture, the colour swatch, the two title lines,
// the strip of up to 25 icons with their function keys and scroll arrows, the hover caption
// under the strip and the four title labels at the right (minimise, quit, menu, mission and
// vision).

#include "central/core/menu.h"

#include <QWidget>
#include <array>

class QLabel;

namespace tarn::ui {
class ClickLabel;
class IconStrip;
class TitleButtons;
}  // namespace tarn::ui

namespace tarn::central {

class TitleBand : public QWidget {
    Q_OBJECT
public:
    explicit TitleBand(QWidget* parent);

    // The strip: which icons show and in which order (PutMenuPictures).
    void putMenuPictures(const IconFlags& enabled, const IconOrder& order);
    void putBackMenus();  // every icon at rest, the caption hidden
    void scroll(int arrow);  // 0 shows more on the right, 1 on the left
    void setColor(const QColor& c);
    void setTitle(const QString& text);
    void setBranchLine(const QString& text);
    void showTitleButtons(bool visible);
    void showCaption(const QString& text);
    void resetTitleLabels();  // resting colours of the four title labels
    void setVisionShown(bool shown);  // the mission and vision label's caption

    bool iconVisible(int icon) const;
    QRect iconGeometry(int icon) const;
    QString title() const;
    QString branchLine() const;
    QString caption() const;  // empty while hidden
    bool titleButtonsVisible() const;
    int stripOffset() const;
    QIcon iconPicture(int icon) const;

signals:
    void iconReleased(int icon);
    void minimiseClicked();
    void exitClicked();
    void menuClicked();
    void visionClicked();
    void swatchClicked();
    void hoverReset();

protected:
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void layOut();

    QLabel* picture_ = nullptr;
    ui::ClickLabel* swatch_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* branch_ = nullptr;
    ui::IconStrip* strip_ = nullptr;
    QLabel* hoverCaption_ = nullptr;
    ui::TitleButtons* titleButtons_ = nullptr;
    QColor color_;
};

// The theme picture of an icon of the control module.
QString CentralIconName(int icon);

}  // namespace tarn::central
