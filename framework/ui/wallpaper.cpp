/*
 * Shows the picture the settings name as a main screen's wallpaper, either stretched over the area
 * under the title band or at its own size centred on the window, and switches between the two
 * after a yes/no question. load() reads the stretch setting and the picture, and setPictureFile()
 * does the reading and shows the label. place() lays the picture out and keeps its three measures,
 * so that askStretch() can lay it out again after switching. Mouse releases and moves only emit
 * signals; what follows from them is up to the owner.
 */
#include "wallpaper.h"

#include "framework/helpers.h"
#include "framework/infoarea.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "platform/log.h"

#include <QImageReader>
#include <QMouseEvent>

namespace tarn::ui {

Wallpaper::Wallpaper(QWidget* parent) : PlainLabel(parent)
{
    // Mouse tracking lets mouseMoveEvent, and so hovered(), fire without a button held; the label
    // stays hidden until a picture is read.
    setObjectName(QStringLiteral("ResImage_1"));
    setMouseTracking(true);
    hide();
}

bool Wallpaper::load()
{
    // The setting is read first, so a later place() uses the saved choice even when no picture
    // loads.
    stretch_ = keys::WallpaperStretch.get();
    const QString file = WallpaperPath();
    // Only load() clears picture_ on failure; setPictureFile() alone leaves any earlier picture in
    // place.
    if (file.isEmpty() || !setPictureFile(file)) {
        picture_ = QPixmap();
        hide();
        return false;
    }
    return true;
}

bool Wallpaper::setPictureFile(const QString& file)
{
    // Only ever read as a picture: a file that is not one shows nothing.
    QImageReader reader(file);
    const QImage img = reader.read();
    if (img.isNull()) {
        qCWarning(lcFiles) << "wallpaper is not a picture:" << file << reader.errorString();
        return false;
    }
    picture_ = QPixmap::fromImage(img);
    show();
    return true;
}

void Wallpaper::place(int top, int bottomGap, int tallGap)
{
    // Measures are kept before the early return, so askStretch() can lay out later with the last
    // ones given.
    top_ = top;
    bottomGap_ = bottomGap;
    tallGap_ = tallGap;
    QWidget* window = parentWidget();
    if (picture_.isNull() || !window)
        return;
    const int w = window->width(), h = window->height();
    // A picture too tall stretches even with stretching off. For a window 600 high and tallGap
    // 100, a picture 550 high stretches, over 0, top 40, width × (600 − 40 − bottomGap 20) = 540.
    if (stretch_ || picture_.height() > h - tallGap) {
        setGeometry(0, top, w, h - top - bottomGap);
        setPixmap(picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    } else {
        setPixmap(picture_);
        resize(picture_.size());
        // Centred on the whole window, not on the area below `top`.
        move((w - width()) / 2, (h - height()) / 2);
    }
    // Keeps the picture under its sibling widgets.
    lower();
}

bool Wallpaper::askStretch()
{
    const QString text =
        stretch_ ? QStringLiteral("Set Wallpaper setting to STRETCH OFF?") + kCrLf + kCrLf +
                       QStringLiteral("This option will try to display the Normal or the Original size of the current "
                                      "picture.") +
                       kCrLf +
                       QStringLiteral("If the picture is too large to display, it will be reverted back to STRETCH ON mode.")
                 : QStringLiteral("Set Wallpaper setting to STRETCH ON?") + kCrLf + kCrLf +
                       QStringLiteral("This option will try to cover up the wallpaper") + kCrLf +
                       QStringLiteral("area stretching the whole picture in the process.");
    if (!boxes::Question(text, boxes::Default::Yes, window()))
        return false;
    // The setting is saved before the new layout, so it holds even if place() returns early.
    stretch_ = !stretch_;
    keys::WallpaperStretch.set(stretch_);
    place(top_, bottomGap_, tallGap_);
    return true;
}

void Wallpaper::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit rightClicked();
    QLabel::mouseReleaseEvent(event);
}

void Wallpaper::mouseMoveEvent(QMouseEvent* event)
{
    emit hovered();
    QLabel::mouseMoveEvent(event);
}

}  // namespace tarn::ui
