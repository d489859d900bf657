// The main screen's chat (the frame's side of the ChatPanel) and information area.
#include "mainform.h"

#include "cashier/cashierglobals.h"
#include "cashier/main/chatpanel.h"
#include "cashier/main/infoarea.h"
#include "cashier/main/recordpanel.h"
#include "cashier/main/searchbar.h"
#include "cashier/main/widgets.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace tarn::cashier {

using ui::Bgr;

// ---- building ---------------------------------------------------------------------------------

void MainForm::buildInfoArea()
{
    // Even indices (0 and 2) are the two headings and odd indices (1 and 3) the texts below them,
    // matching how putMissionVision fills them. All four start hidden and only centerVision shows
    // them.
    for (int i = 0; i < 4; ++i) {
        visLab_[i] = new QLabel(this);
        ui::SetName(visLab_[i], "VisLab", i);
        visLab_[i]->setWordWrap(true);
        // Clicks pass through the labels to the widgets beneath, since centerVision lowers the
        // labels under the other panels.
        visLab_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        const bool heading = i % 2 == 0;
        ui::SetFont(visLab_[i], heading ? 22 : 13, heading, !heading);
        ui::SetColors(visLab_[i], {}, heading ? Bgr(0x80FFFF) : QColor(0xF0, 0xF4, 0xFF));
        visLab_[i]->hide();
    }
    // Used instead of the four text labels whenever WallpaperPath gives a path. Scaled contents
    // let centerVision's setGeometry stretch the pixmap to the size it works out.
    wallpaper_ = new QLabel(this);
    ui::SetName(wallpaper_, "ResImage", 1);
    wallpaper_->setScaledContents(true);
    wallpaper_->hide();
    // The caption and picture are filled by putAdText, and countdownText reads the caption back.
    eventCaption_ = new QLabel(this);
    eventCaption_->setObjectName(QStringLiteral("Label8"));
    ui::SetFont(eventCaption_, 12, true, true);
    ui::SetColors(eventCaption_, {}, Bgr(0x80FFFF));
    eventPicture_ = new QLabel(this);
    eventPicture_->setObjectName(QStringLiteral("Image2"));
    eventPicture_->setAlignment(Qt::AlignCenter);
    // The same 64 by 64 size that putAdText scales its pixmap to; centerVision lifts the info
    // block by a third of this height.
    eventPicture_->resize(64, 64);
}

// ---- chat -------------------------------------------------------------------------------------

bool MainForm::chatOpen() const
{
    // Uses isHidden, so the answer is the panel's own show/hide state even while the main window
    // is minimized.
    return !chatPanel_->isHidden();
}

// Reads the messages in full before showing the panel, then polls every 10 seconds while it is
// open; closeChatPanel slows this to 60 seconds.
void MainForm::openChatPanel()
{
    putMessages(true);
    chatPanel_->setPollInterval(10000);
    chatPanel_->clearInput();  // posting the join stores nothing
    chatPanel_->stopAlert();
    chatHidden_ = false;
    chatPanel_->show();
    chatPanel_->raise();
    // Re-centred because, with the chat open, the free area's right edge becomes the chat panel's
    // x.
    centerVision(CG().MatrixPicVisible);
}

void MainForm::closeChatPanel()
{
    // A maker account cannot close the chat; the panel stays as it is.
    if (IsMakerAccount(G().CurrentUser))
        return;
    chatPanel_->setPollInterval(60000);
    chatPanel_->clearInput();
    chatPanel_->stopAlert();
    chatHidden_ = true;
    chatPanel_->hide();
    // Called after hiding, so the panel's input is not left locked for the next open.
    chatPanel_->unlockInput();
    centerVision(CG().MatrixPicVisible);
}

void MainForm::pollChat()
{
    // A poll that falls while a modal dialog is open is skipped, not queued; the next timer tick
    // reads again.
    if (G().ModalOpen)
        return;
    putMessages(false);
}

void MainForm::putMessages(bool full)
{
    const ChatPoll p = chatPanel_->readMessages(full, G().CurrentUser, programTitle_, CG().VersionText);
    // A failed read changes nothing on screen.
    if (!p.ok)
        return;
    // Switches are applied in order, so the last one decides the final state: for example, {true,
    // false} ends with the mission/vision text shown as MatrixPicVisible says. A true switch puts
    // the admin message in and forces the area visible.
    for (bool admin : p.infoSwitches) {
        if (admin) {
            putMissionVision(false);
            centerVision(true);
        } else {
            putMissionVision(true);
            centerVision(CG().MatrixPicVisible);
        }
    }
    if (p.alert)
        chatPanel_->startAlert();
    // A message addressed to this user opens a closed panel by itself, as openChatPanel does, but
    // starts the alert instead of stopping it and brings a minimized window back maximized.
    if (!p.addressedBy.isEmpty() && !chatOpen()) {
        putMessages(true);
        chatPanel_->setPollInterval(10000);
        chatPanel_->clearInput();
        chatHidden_ = false;
        chatPanel_->show();
        chatPanel_->raise();
        chatPanel_->startAlert();
        if (isMinimized()) {
            showMaximized();
            raise();
            activateWindow();
        }
        centerVision(CG().MatrixPicVisible);
    }
}

void MainForm::showTutorial(int topic)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    G().TutorialNo = topic;
    QApplication::restoreOverrideCursor();
    hooks_.showTutorial(topic);
}

// ---- information area -------------------------------------------------------------------------

void MainForm::putMissionVision(bool missionVision)
{
    // Kept in info_ because centerVision reads adminMessage() from it to choose the layout.
    info_ = PutMissionVision(missionVision);
    visLab_[0]->setText(info_.heading0);
    // CRLF becomes LF and outer whitespace is trimmed, so heightForWidth in centerVision counts no
    // blank lines at the ends.
    visLab_[1]->setText(QString(info_.text1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    visLab_[2]->setText(info_.heading2);
    visLab_[3]->setText(info_.text3);
}

QString MainForm::infoHeading(int i) const
{
    // Not bounds-checked: i must be 0..3.
    return visLab_[size_t(i)]->text();
}

bool MainForm::infoShown() const
{
    // Both pointers are null-checked, so this can be asked before buildInfoArea has run.
    return (visLab_[0] && !visLab_[0]->isHidden()) || (wallpaper_ && !wallpaper_->isHidden());
}

// The free area starts below the search text and to the right of the side menu and record panel,
// and ends at the open chat panel. For example, with W=1600, a side menu ending at 200, no record
// panel and the chat closed: left=200, right=1600, freeW=1376, textW=560, x=620.
void MainForm::centerVision(bool show)
{
    if (!visLab_[0] || !started_)
        return;
    if (locked())
        show = false;
    const int W = width(), H = height();
    const int top = searchBar_->textBottom() + 8;
    const int left = (!picPanel1_->isHidden() ? picPanel1_->x() + picPanel1_->width() : 0) +
                     (!recordPanel_->isHidden() ? recordPanel_->width() + 4 : 0);
    const int right = chatOpen() ? chatPanel_->x() : W;
    const int freeW = right - left - 24;
    // No room beside the record and chat panels: the area stays hidden.
    if (freeW < 320)
        show = false;
    // Clamped to 200..560. Since a freeW below 320 already hides the area, the lower bound only
    // sizes hidden labels.
    const int textW = qBound(200, freeW, 560);

    // Labels sized to their text, the block centred in the free area.
    const bool admin = info_.adminMessage();
    int h[4];
    for (int i = 0; i < 4; ++i) {
        visLab_[i]->setFixedWidth(textW);
        // A negative value means the label gives no height for a width, and its size hint is used
        // instead.
        h[i] = visLab_[i]->heightForWidth(textW);
        if (h[i] < 0)
            h[i] = visLab_[i]->sizeHint().height();
    }
    const int maxMessage = ui::Px(6500);
    if (admin)
        h[1] = qMin(h[1], maxMessage);
    const int gap = 10;
    // The admin layout counts only heading 0 and text 1. The full layout adds a double gap between
    // the pairs: with h={30,60,30,40}, the block is 30+10+60+20+30+10+40=200, and the admin block
    // is 100.
    const int block = admin ? h[0] + gap + h[1] : h[0] + gap + h[1] + 2 * gap + h[2] + gap + h[3];
    // A block taller than the space below top starts above top.
    int y = top + (H - top - block) / 2;
    if (!recordPanel_->isHidden() && !eventPicture_->isHidden())
        y -= eventPicture_->height() / 3;
    const int x = left + (right - left - textW) / 2;
    int ys[4];
    ys[0] = y;
    ys[1] = y + h[0] + gap;
    // In the admin layout, labels 2 and 3 are placed from the block's top but take no part in the
    // block's height.
    ys[2] = admin ? y : ys[1] + h[1] + 2 * gap;
    ys[3] = ys[2] + h[2] + gap;
    for (int i = 0; i < 4; ++i)
        visLab_[i]->setGeometry(x, ys[i], textW, h[i]);
    visLab_[0]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    const QString wall = WallpaperPath();
    wallpaper_->hide();
    // A wallpaper path wins: all four text labels hide whatever show says, and the wallpaper
    // appears only if show holds and the file loads.
    if (!wall.isEmpty()) {
        for (QLabel* l : visLab_)
            l->hide();
        if (show) {
            QPixmap pm(wall);
            if (!pm.isNull()) {
                const int maxW = (right - left) - 8, maxH = H - top - 8;
                QSize s = pm.size();
                // Only shrinks, keeping the aspect ratio: 2000x1000 into 1000x800 gives 1000x500.
                // Smaller pictures keep their own size.
                if (s.width() > maxW || s.height() > maxH)
                    s.scale(maxW, maxH, Qt::KeepAspectRatio);
                wallpaper_->setPixmap(pm);
                wallpaper_->setGeometry(left + (right - left - s.width()) / 2, top + (H - top - s.height()) / 2, s.width(),
                                        s.height());
                wallpaper_->show();
                wallpaper_->lower();
            }
        }
    } else {
        for (QLabel* l : visLab_) {
            // Empty labels stay hidden even when the area is shown.
            l->setVisible(show && !l->text().isEmpty());
            if (show)
                l->lower();
        }
    }
}

void MainForm::putAdText()
{
    const Countdown c = PutAdText();
    eventCaption_->setText(c.text);
    eventCaption_->adjustSize();
    QPixmap pm;
    if (!c.picturePath.isEmpty())
        pm.load(c.picturePath);
    // Without a path, or when the file fails to load, a theme calendar icon is used.
    if (pm.isNull())
        pm = ui::ThemePixmap(QStringLiteral("x-office-calendar"), 56);
    eventPicture_->setPixmap(pm.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The picture follows showPicture, whatever the text is, while the caption hides when its text
    // is empty.
    eventPicture_->setVisible(c.showPicture);
    eventCaption_->setVisible(!c.text.isEmpty());
}

QString MainForm::countdownText() const
{
    // Returns an empty string while the caption is hidden, even if it still holds text.
    return eventCaption_->isHidden() ? QString() : eventCaption_->text();
}

}  // namespace tarn::cashier
