/*
 * Lists the active branch codes and lets the user pick one. F2, Enter in the list, a double-click,
 * or a click on the connect button or on the caption under it all end in connectBranch.
 * connectBranch writes the current list entry to ChosenBranch and closes the window; closing any
 * other way leaves ChosenBranch as it was. BranchListStyle decides how the codes are read and
 * whether the current branch is preselected. The button's look follows the mouse through
 * paintButton, and CleanMenus resets it whenever the mouse moves over the window itself.
 */
#include "interbranch.h"

#include "framework/branches.h"
#include "framework/globals.h"
#include "framework/ui/widgets.h"
#include "look.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>

namespace tarn::ui {

InterBranchForm::InterBranchForm(BranchListStyle style, QWidget* parent)
    : PopupForm(QStringLiteral("InterBranchForm"), parent), style_(style)
{
    setKeyPreview(true);
    // Keys are ignored while the window slides; previewKey also checks sliding() itself for F2.
    setIgnoreKeysWhileSliding(true);
    setResetOnActivate(false);
    setMouseTracking(true);
    setColorKey(QStringLiteral("InterBranch"), 0x8000);
    setSizeTwips(10065, 7470);
    addTitleBar(QStringLiteral("Inter-Branch Mode  "), Bgr(0xFFFF), Bgr(0x800000),
                QStringLiteral(" Click to close window = ESC... "));

    auto* caption =
        new ui::PlainLabel(QStringLiteral("List of Active Branches (Press F2 or Enter or Double-Click to Select Branch)"), this);
    SetName(caption, "Label22", 1);
    SetColors(caption, QColor(), Bgr(0x80FF80));
    SetFont(caption, 10.5, true);  // 12 points of the narrower designed font
    placeTwips(caption, 210, 630, 9645, 300);
    addDragHandle(caption);

    bList_ = new QListWidget(this);
    SetName(bList_, "BList");
    SetFont(bList_, 14.25, true);
    bList_->setFrameShape(QFrame::Box);
    placeTwips(bList_, 210, 930, 9645, 5010);
    bList_->installEventFilter(this);
    // A double-click connects only while the button is shown and enabled, as F2 does.
    connect(bList_, &QListWidget::itemDoubleClicked, this, [this] { connectBranch(true); });

    connectBox_ = new Shape(this, Bgr(0xFF8080), true, Bgr(0x40C0));
    connectBox_->setObjectName(QStringLiteral("Shape1"));
    placeTwips(connectBox_, 210, 5970, 9645, 1365);

    cButt_ = new ui::PlainLabel(this);
    SetName(cButt_, "CButts", 0);
    cButt_->setAlignment(Qt::AlignCenter);
    cButt_->setCursor(Qt::PointingHandCursor);
    cButt_->setToolTip(QStringLiteral("F2 = Connect to Selected Branch"));
    placeTwips(cButt_, 4740, 6150, 585, 585);
    cButt_->setPixmap(ThemePixmap(QStringLiteral("network-server"), Px(585) - 8));
    cButt_->installEventFilter(this);
    // Starts in the resting look: no frame, and the box in its resting fill.
    paintButton(0);

    menLab_ = new ui::PlainLabel(QStringLiteral("F2 = Connect to Selected Branch"), this);
    SetName(menLab_, "menLab");
    SetColors(menLab_, QColor(), Bgr(0xFFFF));
    SetFont(menLab_, 12, true);
    menLab_->setAlignment(Qt::AlignCenter);
    menLab_->setCursor(Qt::PointingHandCursor);
    placeTwips(menLab_, 240, 6870, 9585, 330);
    menLab_->installEventFilter(this);

    // Load
    loadFormLook();
    // Gives the list the loaded form colour as its background.
    formColorChanged(formColor());
    PutBranches();
    CenterForm(this);
    startFormAnimation(formColor(), Qt::black);
}

void InterBranchForm::PutBranches()
{
    const Globals& g = G();
    bList_->clear();
    // A list that cannot be read offers the placeholder.
    const QStringList codes =
        ReadBranchCodes(g.SystemDb, !style_.demoOnlyForPowerUser || g.UserRights.PowerUser).valueOr(QStringList());
    // The placeholder is a real, selectable row, so connecting then reports its text as the
    // choice.
    if (codes.isEmpty()) {
        bList_->addItem(kPlaceholderBranch);
        bList_->setCurrentRow(0);
        return;
    }
    bList_->addItems(codes);
    bList_->setCurrentRow(0);
    if (!style_.preselectCurrent)
        return;
    // Compared without regard to case; the first equal row is selected, and with no match row 0
    // stays selected.
    const QString current = g.BranchCode.toUpper();
    for (int i = 0; i < bList_->count(); ++i) {
        if (bList_->item(i)->text().toUpper() == current) {
            bList_->setCurrentRow(i);
            break;
        }
    }
}

// Look 1 is hover (raised, box lit), 2 is pressed (sunken, box keeps the hover fill), and any
// other value is resting.
void InterBranchForm::paintButton(int look)
{
    switch (look) {
    case 1:
        cButt_->setFrameStyle(QFrame::Panel | QFrame::Raised);
        connectBox_->setFill(Bgr(0x0080FF));
        break;
    case 2: cButt_->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    default:
        cButt_->setFrameStyle(QFrame::NoFrame);
        connectBox_->setFill(Bgr(0x40C0));
        break;
    }
}

void InterBranchForm::CleanMenus()
{
    // Drops the hover looks: the exit label's, when the title bar has one, and the button's.
    if (exitLabel())
        SetColors(exitLabel(), Bgr(0xC0), Qt::white);
    paintButton(0);
}

void InterBranchForm::connectBranch(bool checkButton)
{
    // Every path except the button's own release passes true, so a hidden or disabled button
    // blocks connecting by key, double-click or caption.
    if (checkButton && !(cButt_->isVisibleTo(this) && cButt_->isEnabled()))
        return;
    QListWidgetItem* item = bList_->currentItem();
    // With no current item, the choice is an empty string and the window still closes.
    G().ChosenBranch = item ? item->text() : QString();
    close();
}

bool InterBranchForm::previewKey(QKeyEvent* event)
{
    const int key = event->key();
    // F2 is always consumed, but it does nothing while the window slides.
    if (key == Qt::Key_F2) {
        if (!sliding())
            connectBranch(true);
        return true;
    }
    // Enter connects only while the list has the focus; elsewhere it goes on to the focused
    // widget.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == bList_) {
        connectBranch(true);
        return true;
    }
    // Esc and every other key pass on.
    return false;
}

void InterBranchForm::swatchClicked()
{
    setCursor(Qt::WaitCursor);
    chooseFormColor(true, true);
    unsetCursor();
}

void InterBranchForm::formColorChanged(const QColor& c)
{
    SetColors(bList_, c, Qt::white);
}

void InterBranchForm::mouseMoveEvent(QMouseEvent* event)
{
    // Moving over the window itself drops the hover looks.
    CleanMenus();
    PopupForm::mouseMoveEvent(event);
}

bool InterBranchForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == cButt_) {
        if (type == QEvent::Enter)
            paintButton(1);
        else if (type == QEvent::Leave)
            paintButton(0);
        else if (type == QEvent::MouseButtonPress)
            paintButton(2);
        else if (type == QEvent::MouseButtonRelease) {
            // The release connects without the visibility check, because the button itself was
            // clicked, and the event is consumed.
            paintButton(0);
            connectBranch(false);
            return true;
        }
        return PopupForm::eventFilter(watched, event);
    }
    if (watched == menLab_) {
        // The caption clears the hover looks when the mouse enters it and connects on release,
        // with the button check.
        if (type == QEvent::Enter)
            CleanMenus();
        else if (type == QEvent::MouseButtonRelease) {
            connectBranch(true);
            return true;
        }
    }
    return PopupForm::eventFilter(watched, event);
}

}  // namespace tarn::ui
