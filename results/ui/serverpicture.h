#pragma once
// The server picture over the found-record text: which copy of the branch data the editor
// reads (the OFFLINE or the LOCAL server). It sits top left while no record shows and bottom
// right once one does; the user may drag it out of the way, and on release it is pulled back
// inside the text. Nothing about its place is kept.

#include "framework/ui/widgets.h"

namespace tarn::results {

// Where a dragged picture of size pic lands inside an area of size area (pixels, area
// coordinates): not left of or above the area, and clear of its right edge by 500 twips and
// of its bottom edge by 60 twips.
QPoint ClampServerPicture(QPoint at, QSize pic, QSize area);

class ServerPicture : public ui::PlainLabel {
    Q_OBJECT
public:
    explicit ServerPicture(QWidget* textBox);

    // The picture of the server in use (1 OFFLINE, 2 LOCAL).
    void showServer(int server);
    // Mode 0: bottom right (a record shows); 1: top left (no record), lower for the OFFLINE
    // server whose update log is shown beside it; any other: shown where it is.
    void PutLanPic(int mode, int serverInUse);
    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint grab_;
    bool dragging_ = false;
};

}  // namespace tarn::results
