/*
 * Draws the home screen's information area over its parent. It holds four text labels with two
 * heading-and-text pairs, or a wallpaper picture in their place, plus a countdown caption and
 * picture in the bottom-right corner. setTexts fills the labels, and arrange sizes them and
 * centres them in the free room between the given edges. setCountdown followed by placeCountdown
 * shows the countdown. The panel ignores the mouse, so clicks reach the widgets below it.
 */
#include "infopanel.h"

#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QLabel>
#include <QPixmap>

namespace tarn::cashier {

using ui::Bgr;

InfoPanel::InfoPanel(QWidget* frame) : QWidget(frame)
{
    setObjectName(QStringLiteral("InfoArea"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    for (int i = 0; i < 4; ++i) {
        QLabel* l = new ui::PlainLabel(this);
        lineLabels_[size_t(i)] = l;
        ui::SetName(l, "VisLab", i);
        l->setWordWrap(true);
        // Even labels are the headings, odd ones their texts.
        const bool heading = i % 2 == 0;
        ui::SetFont(l, heading ? 22 : 13, heading, !heading);
        ui::SetColors(l, {}, heading ? Bgr(0x80FFFF) : QColor(0xF0, 0xF4, 0xFF));
        l->hide();
    }
    wallpaper_ = new ui::PlainLabel(this);
    ui::SetName(wallpaper_, "ResImage", 1);
    wallpaper_->setScaledContents(true);
    wallpaper_->hide();
    eventCaption_ = new ui::PlainLabel(this);
    eventCaption_->setObjectName(QStringLiteral("Label8"));
    ui::SetFont(eventCaption_, 12, true, true);
    ui::SetColors(eventCaption_, {}, Bgr(0x80FFFF));
    eventPicture_ = new ui::PlainLabel(this);
    eventPicture_->setObjectName(QStringLiteral("Image2"));
    eventPicture_->setAlignment(Qt::AlignCenter);
    eventPicture_->resize(64, 64);
}

void InfoPanel::setTexts(const InfoTexts& texts)
{
    texts_ = texts;
    // Only the first text has kCrLf turned into newlines and is trimmed; the rest are shown as
    // given.
    lines_ = {texts.firstHeading, QString(texts.firstText).replace(kCrLf, QStringLiteral("\n")).trimmed(),
              texts.secondHeading, texts.secondText};
    for (int i = 0; i < 4; ++i)
        lineLabels_[size_t(i)]->setText(lines_[size_t(i)]);
}

QString InfoPanel::heading(int i) const
{
    // i must lie in 0..3, as lines_ has four entries.
    return lines_[size_t(i)];
}

bool InfoPanel::shown() const
{
    return !lineLabels_[0]->isHidden() || !wallpaper_->isHidden();
}

void InfoPanel::arrange(int left, int top, int right, bool show, bool besideRecord)
{
    setGeometry(parentWidget()->rect());
    const int H = height();
    const int freeW = right - left - 24;
    // No room beside the record and chat panels: the area stays hidden.
    if (freeW < 320)
        show = false;
    // The width is clamped into 200..560: a free width of 900 gives 560, and 350 stays 350.
    const int textW = qBound(200, freeW, 560);

    // Labels sized to their text, the block centred in the free area.
    const bool admin = texts_.adminMessage();
    int h[4];
    for (int i = 0; i < 4; ++i) {
        QLabel* l = lineLabels_[size_t(i)];
        l->setFixedWidth(textW);
        h[i] = l->heightForWidth(textW);
        // A negative height means the label has no height-for-width, so its size hint is used.
        if (h[i] < 0)
            h[i] = l->sizeHint().height();
    }
    const int maxMessage = ui::Px(6500);
    // An admin message uses only the first heading and its text, with the text capped at Px(6500).
    if (admin)
        h[1] = qMin(h[1], maxMessage);
    const int gap = 10;
    const int block = admin ? h[0] + gap + h[1] : h[0] + gap + h[1] + 2 * gap + h[2] + gap + h[3];
    // Centred vertically below top: top 100, H 700 and a block of 300 give y 250.
    int y = top + (H - top - block) / 2;
    if (besideRecord && !eventPicture_->isHidden())
        y -= eventPicture_->height() / 3;
    const int x = left + (right - left - textW) / 2;
    int ys[4];
    ys[0] = y;
    ys[1] = y + h[0] + gap;
    ys[2] = admin ? y : ys[1] + h[1] + 2 * gap;
    ys[3] = ys[2] + h[2] + gap;
    for (int i = 0; i < 4; ++i)
        lineLabels_[size_t(i)]->setGeometry(x, ys[i], textW, h[i]);
    lineLabels_[0]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    const QString wall = WallpaperPath();
    wallpaper_->hide();
    // A wallpaper hides the text labels even when show is false.
    if (!wall.isEmpty()) {
        for (QLabel* l : lineLabels_)
            l->hide();
        if (show) {
            QPixmap pm(wall);
            if (!pm.isNull()) {
                const int maxW = (right - left) - 8, maxH = H - top - 8;
                QSize s = pm.size();
                // Only shrinks, keeping the aspect: a 1600x900 picture in 800x800 of room becomes
                // 800x450, and a smaller picture keeps its size.
                if (s.width() > maxW || s.height() > maxH)
                    s.scale(maxW, maxH, Qt::KeepAspectRatio);
                wallpaper_->setPixmap(pm);
                wallpaper_->setGeometry(left + (right - left - s.width()) / 2, top + (H - top - s.height()) / 2, s.width(),
                                        s.height());
                wallpaper_->show();
                // Lowered below its siblings so the other panels stay on top.
                lower();
            }
        }
    } else {
        for (int i = 0; i < 4; ++i)
            lineLabels_[size_t(i)]->setVisible(show && !lines_[size_t(i)].isEmpty());
        if (show)
            lower();
    }
}

void InfoPanel::setCountdown(const Countdown& c)
{
    eventCaption_->setText(c.text);
    eventCaption_->adjustSize();
    QPixmap pm;
    if (!c.picturePath.isEmpty())
        pm.load(c.picturePath);
    if (pm.isNull())
        pm = ui::ThemePixmap(QStringLiteral("x-office-calendar"), 56);
    eventPicture_->setPixmap(pm.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    eventPicture_->setVisible(c.showPicture);
    eventCaption_->setVisible(!c.text.isEmpty());
}

void InfoPanel::placeCountdown()
{
    setGeometry(parentWidget()->rect());
    const int W = width(), H = height();
    eventCaption_->adjustSize();
    eventPicture_->move(W - eventPicture_->width() - 8, H - eventPicture_->height() - 8);
    // The caption sits 8 pixels left of the picture and 6 pixels below its top; the picture keeps
    // 8 pixels from the bottom-right corner.
    eventCaption_->move(eventPicture_->x() - eventCaption_->width() - 8, eventPicture_->y() + 6);
}

QString InfoPanel::countdownText() const
{
    return eventCaption_->isHidden() ? QString() : eventCaption_->text();
}

}  // namespace tarn::cashier
