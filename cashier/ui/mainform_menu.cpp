// The main screen's menu strip, side menu and dispatcher, and its keys.
#include "mainform.h"

#include "cashier/ui/repform.h"
#include "cashier/ui/patientform.h"
#include "cashier/ui/posform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/infopanel.h"
#include "cashier/ui/sidemenu.h"
#include "cashier/ui/windowbuttons.h"
#include "cashier/ui/infoarea.h"
#include "cashier/ui/lockpanel.h"
#include "cashier/ui/menustrip.h"
#include "cashier/ui/searchbar.h"
#include "cashier/ui/widgets.h"
#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/platformhelpers.h"
#include "framework/ui/iconmenu.h"
#include "framework/ui/interbranch.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/superform.h"
#include "framework/ui/tutorial.h"
#include "framework/ui/boxes.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/os.h"
#include "framework/settingkeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace tarn::cashier {

using ui::Bgr;

// ---- menu and dispatcher ---------------------------------------------------------------------

void MainForm::coverModal(const QString& text)
{
    // An empty text hides the cover and brings the menu strip back; in dispatch, every path that
    // sets a cover ends this way.
    if (text.isEmpty()) {
        covPicLab_->hide();
        covPics_->hide();
        menuStrip_->show();
        return;
    }
    menuStrip_->hide();
    // kCrLf breaks become plain newlines for the label; the replace works on a copy, not on the
    // caller's string.
    covPicLab_->setText(QString(text).replace(kCrLf, QStringLiteral("\n")));
    covPicLab_->show();
    covPics_->show();
    covPics_->raise();
    covPicLab_->raise();
}

QString MainForm::coverText() const
{
    // This is empty whenever the cover is hidden, even though the label keeps its last caption.
    return covPicLab_->isVisible() ? covPicLab_->text() : QString();
}

void MainForm::dispatch(int slot)
{
    // Only slots 0 through 10 exist, the same 11 that showIconMenu lists.
    if (slot < 0 || slot > 10)
        return;
    // The call is refused on a locked screen, for a maker account, and for slot 1 (the chat) while
    // the chat is already open.
    if (locked() || (slot == 1 && chatOpen()) || IsMakerAccount(G().CurrentUser))
        return;
    if (!SlotHasEntry(slot) || !slotOffered(slot))
        return;
    menuStrip_->rest(slot);
    searchBar_->closeSuggestions();
    capPanel_->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    coverModal(G().SideMenuCaptions.value(slot));
    // Whether the slot's icon shows in the strip picks the path. Strip slots 8 and 9 toggle an
    // option, and other strip slots except 1 pass the supervisor hook first. A slot reached only
    // through the side menu skips both; for example, slot 0 goes straight to pointOfSale.
    const bool strip = menuStrip_->iconVisible(slot);
    QApplication::restoreOverrideCursor();
    if (strip && (slot == 8 || slot == 9)) {
        toggleOption(slot);
        coverModal(QString());
        return;
    }
    if (strip && slot != 1) {
        // SupervisorMode is set before the hook and read again after it; a negative value left
        // there cancels the action even when the hook grants it.
        G().SupervisorMode = slot;
        ui::ModalScope scope;
        const bool granted = hooks_.supervisor(slot);
        if (!granted || G().SupervisorMode < 0) {
            coverModal(QString());
            return;
        }
    }
    // Only slots 0, 1 and 4 act here; any other slot that passes the checks just shows and clears
    // its cover.
    if (slot == 1)
        openChatPanel();
    if (slot == 0)
        pointOfSale();
    if (slot == 4)
        cashierReports();
    coverModal(QString());
}

// The reports screen; its vault box decides whether the vault line shows when it is back.
void MainForm::cashierReports()
{
    {
        // The reports form is destroyed at the end of this block, before the vault line is
        // checked.
        RepForm reports(this);
        ui::ShowModal(reports);
    }
    if (VaultLineShown())
        refreshVault();
    else
        searchBar_->hideVault();
}

// The sale for the client the record panel shows runs once; from the chooser it repeats for
// as long as the cashier leaves each sale for the next customer.
void MainForm::pointOfSale()
{
    CashierGlobals& cg = CG();
    for (;;) {
        // These are reset on each pass, so a repeated sale does not inherit the previous pass's
        // next action, charge mode or search.
        cg.ChargeMode.clear();
        cg.PosNextAction = 0;
        cg.PosSearch = QStringLiteral("-1");
        // With the record panel open and search mode below 1, the shown client's sale runs once
        // and the loop ends.
        if (recordPanel_->isOpen() && searchMode() < 1) {
            saleForShownClient();
            return;
        }
        cg.FromMainScreen = false;
        {
            PatientForm chooser(this);
            ui::ShowModal(chooser);
        }
        // A chooser closed with no client number ends the loop.
        if (cg.CurrentClientNo.isEmpty())
            return;
        cg.PosMode = 0;
        cg.PosReference.clear();
        {
            POSForm sale(this);
            ui::ShowModal(sale);
        }
        // Only next action 5, set by the sale screen, starts another pass; any other value,
        // including the 0 set above, ends it.
        if (cg.PosNextAction != 5)
            return;
    }
}

void MainForm::sideMenuChosen(int slot)
{
    if (locked())
        return;
    sideMenu_->rest(slot);
    searchBar_->closeSuggestions();
    // dispatch repeats the lock check and also rests the strip entry.
    dispatch(slot);
}

void MainForm::toggleOption(int slot)
{
    Globals& g = G();
    // Slot 8 picks Form Animation; every other slot value picks Glassy Form.
    const bool on = slot == 8 ? g.FormAnimation : g.GlassyForm;
    const QString what = slot == 8 ? QStringLiteral("Form Animation") : QStringLiteral("Glassy Form");
    const QString text = kCrLf + what + (on ? QStringLiteral(" is currently Enabled.") : QStringLiteral(" is currently Disabled.")) +
                         kCrLf + kCrLf + QStringLiteral("Do you really want to") + kCrLf +
                         (on ? QStringLiteral("Disable ") : QStringLiteral("Enable ")) + what + QStringLiteral("?");
    // Any answer other than 1 leaves the option as it was.
    if (ui::ShowMessage(text, 2, 1) != 1)
        return;
    if (slot == 8) {
        // The setting key and the global are flipped together, keeping them in step.
        keys::FormAnimation.set(!on);
        g.FormAnimation = !on;
    } else {
        keys::Glass.set(!on);
        g.GlassyForm = !on;
        // The new Glassy Form value is applied to this window at once.
        ui::PutOpacity(this, false);
    }
}

void MainForm::showIconMenu()
{
    if (locked())
        return;
    searchBar_->closeSuggestions();
    capPanel_->hide();
    Globals& g = G();
    // MenuChoice starts at -1, so a menu closed without a choice dispatches nothing.
    g.MenuChoice = -1;
    std::vector<ui::MenuIconEntry> entries;
    // There is one entry per slot, in slot order, so the index left in MenuChoice goes straight to
    // dispatch.
    for (int i = 0; i < 11; ++i)
        entries.push_back({menuStrip_->icon(i), menuStrip_->iconVisible(i), menuStrip_->keyCaption(i)});
    {
        ui::xMenuForm menu(entries);
        ui::ShowModal(menu);
    }
    if (g.MenuChoice >= 0)
        dispatch(g.MenuChoice);
}

void MainForm::toggleInfoArea()
{
    if (locked())
        return;
    searchBar_->closeSuggestions();
    capPanel_->hide();
    // The stored setting, not the panel's visibility, is taken as the current state. For example,
    // with the setting true and an administrator's message shown, nothing changes.
    const bool current = keys::InfoAreaShown.get();
    if (current && infoPanel_->adminMessage())
        return;  // the administrator's message cannot be hidden
    const bool v = !current;
    // MatrixPicVisible mirrors the setting; the chat and record paths restore the area from it.
    CG().MatrixPicVisible = v;
    centerVision(v);
    keys::InfoAreaShown.set(v);
}

void MainForm::putBackMenus()
{
    // -1 matches no slot, so every strip entry is rested.
    menuStrip_->restAllBut(-1);
    sideMenu_->restAll();
    menuStrip_->resetArrows();
    capPanel_->hide();
}

void MainForm::resetHoverStates()
{
    windowButtons_->resetHover();
    lockPanel_->resetHover();
    searchBar_->resetHover();
    viewer_->resetHover();
    sideMenu_->hideFrame();
    ui::SetColors(downBranch_, {}, Bgr(0xFF));
    putBackMenus();
}

void MainForm::showCapPanel(const QString& text, QWidget* under)
{
    capPanel_->setText(text);
    // These are read from the form's dynamic properties; an unset property reads as 0.
    const int divider = property("divider").toInt();
    const int headerH = property("headerH").toInt();
    if (under) {
        const QPoint p = under->mapTo(this, QPoint(0, under->height() + 2));
        // Under a widget, the 420x22 strip sits 2 px below it, with its left edge clamped between
        // 4 and width-420; a width of 1000 and an anchor at x 900 give x 580.
        capPanel_->setGeometry(qMax(4, qMin(p.x(), width() - 420)), p.y(), 420, 22);
    } else {
        // Without an anchor, it runs from 2 px right of the divider to 4 px short of the right
        // edge, 4 px under the header.
        capPanel_->setGeometry(divider + 2, headerH + 4, width() - (divider + 6), 22);
    }
    capPanel_->show();
    capPanel_->raise();
}

// ---- keys ---------------------------------------------------------------------------------

void MainForm::windowButtonHovered(int button)
{
    // On a locked screen, the menu and info buttons show no caption; other buttons still do.
    if (locked() && (button == WindowButtons::Menu || button == WindowButtons::Info)) {
        capPanel_->hide();
    } else if (button == WindowButtons::Info) {
        showCapPanel(infoShown() ? QStringLiteral("Click to Hide the Main Screen InfoText = Shift-F9...")
                                 : QStringLiteral("Click to Display the Main Screen InfoText = Shift-F9..."));
    } else {
        showCapPanel(windowButtons_->tip(WindowButtons::Button(button)));
    }
    // While the screen is locked, focus goes back to the lock panel after every hover.
    if (locked())
        lockPanel_->refocus();
}

// The screen's own keys: those no panel or control took travel up to it.
void MainForm::keyPressEvent(QKeyEvent* e)
{
    // While any modal widget is active, every key goes to the base handler; otherwise only the
    // keys handleKey leaves unhandled go there.
    if (QApplication::activeModalWidget() || !handleKey(e))
        QWidget::keyPressEvent(e);
}

bool MainForm::handleKey(QKeyEvent* e)
{
    // Only Shift, Ctrl and Alt count. Alt, or any pair of them, matches none of the branches
    // below, so such keys return false.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    // An F-key slot goes to dispatch when its icon shows in the strip, else to the side menu entry
    // if that is shown; the key is consumed either way.
    auto fkeySlot = [&](int slot) {
        if (menuStrip_->iconVisible(slot))
            dispatch(slot);
        else if (sideMenu_->entryShown(slot))
            sideMenuChosen(slot);
        return true;
    };
    if (mods == Qt::NoModifier) {
        switch (key) {
        // Escape closes the first of these that applies: suggestions, the viewer's chooser, the
        // enlarged picture, then whatever the record panel takes. Only when none applies does it
        // ask to close the screen.
        case Qt::Key_Escape:
            if (searchBar_->suggestionsShown()) {
                searchBar_->closeSuggestions();
                return true;
            }
            if (viewer_->chooserOpen()) {
                viewer_->closeChooser();
                return true;
            }
            if (!enlarged_->isHidden()) {
                enlarged_->hide();
                return true;
            }
            if (recordPanel_->recordKey(e))
                return true;
            requestClose();
            return true;
        case Qt::Key_Delete:
            // Delete goes to the record panel only while no suggestions show; otherwise it is left
            // unhandled.
            return !searchBar_->suggestionsShown() && recordPanel_->recordKey(e);
        case Qt::Key_F1:
            showHelp();
            return true;
        case Qt::Key_F2:
            if (windowButtons_->shown(WindowButtons::Menu))
                showIconMenu();
            return true;
        // F3 to F12 map to slots 0 to 9 except F5, so slot 2 has no key.
        case Qt::Key_F3: return fkeySlot(0);
        case Qt::Key_F4: return fkeySlot(1);
        case Qt::Key_F5:
            // F5 only logs in on a locked screen, but it is consumed either way.
            if (locked())
                logIn();
            return true;
        case Qt::Key_F6: return fkeySlot(3);
        case Qt::Key_F7: return fkeySlot(4);
        case Qt::Key_F8: return fkeySlot(5);
        case Qt::Key_F9: return fkeySlot(6);
        case Qt::Key_F10: return fkeySlot(7);
        case Qt::Key_F11: return fkeySlot(8);
        case Qt::Key_F12: return fkeySlot(9);
        default:
            return false;
        }
    }
    if (mods == Qt::ShiftModifier) {
        switch (key) {
        case Qt::Key_F2:
            // Shift-F2 acts as record button 3 only when the search bar allows adding.
            if (searchBar_->addUsable())
                optButtClick(3);
            return true;
        case Qt::Key_F3:
        case Qt::Key_F4:
        case Qt::Key_F5:
            // The record panel's answer is ignored: Shift-F3 to Shift-F5 are consumed either way.
            recordPanel_->recordKey(e);
            return true;
        case Qt::Key_F8:
            showMinimized();
            return true;
        case Qt::Key_F9:
            toggleInfoArea();
            return true;
        default:
            return false;
        }
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_F1:
            showHelp();
            return true;
        // Ctrl-F3 and Ctrl-F5 are consumed with no action.
        case Qt::Key_F3:
        case Qt::Key_F5:
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return searchBar_->ctrlEnter();
        default:
            return false;
        }
    }
    return false;
}

}  // namespace tarn::cashier
