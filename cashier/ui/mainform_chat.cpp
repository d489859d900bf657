// The main screen's chat (the frame's side of the ChatPanel) and information area.
#include "mainform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/chatpanel.h"
#include "cashier/ui/infoarea.h"
#include "cashier/ui/infopanel.h"
#include "cashier/ui/sidemenu.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/widgets.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "platform/db.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace tarn::cashier {

using ui::Bgr;

// ---- chat -------------------------------------------------------------------------------------

bool MainForm::chatOpen() const
{
    return !chatPanel_->isHidden();
}

void MainForm::openChatPanel()
{
    // The full read runs before the panel appears; polling then runs at 10000, six times as often
    // as the 60000 set on closing.
    putMessages(true);
    chatPanel_->setPollInterval(10000);
    chatPanel_->clearInput();  // posting the join stores nothing
    chatPanel_->stopAlert();
    chatHidden_ = false;
    chatPanel_->show();
    chatPanel_->raise();
    // This runs after show, so chatOpen() is true and centerVision takes the chat panel's left
    // edge as the information area's right bound.
    centerVision(CG().MatrixPicVisible);
}

void MainForm::closeChatPanel()
{
    // A maker account's chat is never closed here: the return comes before any poll, alert or
    // visibility change.
    if (IsMakerAccount(G().CurrentUser))
        return;
    chatPanel_->setPollInterval(60000);
    chatPanel_->clearInput();
    chatPanel_->stopAlert();
    chatHidden_ = true;
    chatPanel_->hide();
    chatPanel_->unlockInput();
    centerVision(CG().MatrixPicVisible);
}

void MainForm::pollChat()
{
    // A poll that comes while a modal form is open is skipped entirely.
    if (G().ModalOpen)
        return;
    putMessages(false);
}

void MainForm::putMessages(bool full)
{
    // A chat file another workstation holds is given up after a moment, never holding the
    // screen: the next poll reads it.
    const db::SaveWaits briefly({}, kTypingWaitMs);
    const ChatPoll p = chatPanel_->readMessages(full, G().CurrentUser, programTitle_, CG().VersionText);
    // A failed read leaves the screen, the alert and the panel as they are.
    if (!p.ok)
        return;
    // Switches apply in order, so the last one decides: true puts the texts for false and forces
    // the area shown, and false puts the texts for true and goes back to MatrixPicVisible.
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
    // A message addressed to this user opens a hidden chat with its full read, the shorter poll
    // and the alert started. It also brings a minimized window back maximized and active.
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
    infoPanel_->setTexts(PutMissionVision(missionVision));
}

bool MainForm::infoShown() const
{
    return infoPanel_ && infoPanel_->shown();
}

void MainForm::centerVision(bool show)
{
    // Nothing is arranged before the panel exists or before started_ is set.
    if (!infoPanel_ || !started_)
        return;
    // A locked screen hides the information area whatever the caller passed.
    if (locked())
        show = false;
    const int top = searchBar_->textBottom() + 8;
    // The left bound adds the side menu's right edge and the record panel's width plus 4, each
    // only when visible; a side menu at x 0 that is 200 wide and a record panel 600 wide give 804.
    const int left = (!sideMenu_->isHidden() ? sideMenu_->x() + sideMenu_->width() : 0) +
                     (!recordPanel_->isHidden() ? recordPanel_->width() + 4 : 0);
    // The right bound is the chat panel's left edge while it is open, else the form's full width.
    const int right = chatOpen() ? chatPanel_->x() : width();
    infoPanel_->arrange(left, top, right, show, !recordPanel_->isHidden());
}

}  // namespace tarn::cashier
