#pragma once
// The server picture over the found-record text: which copy of the branch data the editor
// reads (the OFFLINE or the LOCAL server). It sits top left while no record shows and bottom
// right once one does; the user may drag it out of the way, and on release it is pulled back
// inside the text. Nothing about its place is kept. Wherever it stands it covers none of the
// text's words, nor they it: it goes below the last of them, or, where the text reaches too far
// down for that, into a band the text keeps free along its bottom (the text scrolls above it).

#include "framework/ui/widgets.h"

#include <QPlainTextEdit>

namespace tarn::results {

// Where a dragged picture of size pic lands inside an area of size area (pixels, area
// coordinates): not left of or above the area, and clear of its right edge by 500 twips and
// of its bottom edge by 60 twips.
QPoint ClampServerPicture(QPoint at, QSize pic, QSize area);

// The found-record text: read-only text that can keep a band along its bottom free.
class RecordText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RecordText(QWidget* parent = nullptr);

    // The lowest `height` pixels of the box hold no text; 0 gives the text the whole box.
    void keepBottomFree(int height);
    int bottomKeptFree() const;
    // The bottom of the text's last line that holds more than spaces, in the box's coordinates;
    // the bottom of the text's room when the text goes on below it.
    int textBottom() const;
};

class ServerPicture : public ui::PlainLabel {
    Q_OBJECT
public:
    explicit ServerPicture(RecordText* textBox);

    // The picture of the server in use (1 OFFLINE, 2 LOCAL).
    void showServer(int server);
    // Mode 0: bottom right (a record shows); 1: top left (no record), lower for the OFFLINE
    // server whose update log is shown beside it; any other: shown where it is. The text laid
    // out over the place moves it as above.
    void PutLanPic(int mode, int serverInUse);
    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RecordText* box() const;
    // The place asked for: by the mode of the last PutLanPic, or where the user dropped it.
    QPoint wanted() const;
    // Moves the picture to the place asked for, or off the text's words.
    void settle();

    QPoint grab_;
    bool dragging_ = false;
    int mode_ = -1;  // 0 or 1 as PutLanPic's; otherwise dropped_ is the place
    bool lower_ = false;
    QPoint dropped_;
};

}  // namespace tarn::results
