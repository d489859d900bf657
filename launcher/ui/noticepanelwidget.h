#pragma once
// The notice panel's widgets: a raised panel over the service panel with the caption, the
// countdown line, its X and "OK, I GOT IT.". It shows what the NoticePanel logic holds and
// passes the user's closing to it; its X turns red under the pointer and back when the pointer
// moves over the panel.

#include "launcher/core/launch.h"

#include <QFrame>
#include <QTimer>

class QLabel;
class QPushButton;

namespace tarn::launcher {

class HoverLabel;

class NoticePanelWidget : public QFrame {
    Q_OBJECT
public:
    NoticePanelWidget(NoticePanel& notice, QWidget* parent);
    QLabel* caption() const { return caption_; }
    QLabel* closeLabel() const;
    QPushButton* okButton() const { return ok_; }

protected:
    // Puts the X back at rest; the move goes on to the window (which drags and resets).
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void showState();

    NoticePanel& notice_;
    QLabel* caption_ = nullptr;
    QLabel* countdown_ = nullptr;
    HoverLabel* close_ = nullptr;
    QPushButton* ok_ = nullptr;
    QTimer lateHideTimer_;  // every three seconds while a notice may hide late
};

}  // namespace tarn::launcher
