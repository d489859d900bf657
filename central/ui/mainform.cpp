/*
 * The main window, which is locked exactly while the login panel is visible: it starts that way
 * with locked-screen rights (assignAccess(2)), logIn hides the panel and recomputes rights with
 * assignAccess(1), and lock undoes each step again. Title band signals, function keys and the
 * interactive menu all end in dispatch, which opens the chosen screen through Screens() and
 * reorders the icon strip. Outside effects go through CentralHooks, whose empty entries the
 * constructor fills with real dialogs and process calls, except interactiveMenu, which is tested
 * at each use.
 */
#include "mainform.h"

#include "framework/helpers.h"
#include "framework/ui/wallpaper.h"

#include "central/core/centralglobals.h"
#include "central/ui/loginpanel.h"
#include "central/ui/titleband.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/boxes.h"
#include "framework/ui/iconmenu.h"
#include "framework/ui/interbranch.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/popupform.h"
#include "framework/ui/startrefusal.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>

namespace tarn::central {

namespace {
// Height of the title band; the same value places the line painted under the band and the top of
// the wallpaper, each converted through ui::Px.
constexpr int kBand = 1140;  // twips

// Qt stacks override cursors, so every hourglass(true) must be matched by one hourglass(false) or
// the wait cursor stays.
void hourglass(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
}  // namespace

QString MissionText()
{
    return QStringLiteral("To give every patient a correct diagnosis, on time and at a fair price,\n"
                          "through careful hands, sound instruments and honest records.");
}

QString VisionText()
{
    return QStringLiteral("To be the diagnostic centre our town trusts first:\n"
                          "close to home, quick to answer, and never careless with a life.");
}

// From here on hooks_.startProgram, endProgram, chooseBranch and chooseWallpaper are called
// without a check, so each must be filled before use; interactiveMenu is left as given.
MainForm::MainForm(CentralHooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    ui::TellFocusWhileInactive(this);
    setMouseTracking(true);
    if (!hooks_.startProgram)
        hooks_.startProgram = [](const QString& program) { return QProcess::startDetached(program, {}); };
    if (!hooks_.endProgram)
        hooks_.endProgram = [] { QApplication::quit(); };
    if (!hooks_.chooseBranch)
        hooks_.chooseBranch = [] {
            // Cleared first so that a chooser closed without a choice returns an empty code, the
            // hook's sign for a cancelled login.
            G().ChosenBranch.clear();
            ui::InterBranchForm form(ui::BranchListStyle::Control());
            ui::ShowModal(form);
            return G().ChosenBranch;
        };
    if (!hooks_.chooseWallpaper)
        hooks_.chooseWallpaper = [this] {
            return QFileDialog::getOpenFileName(this, QStringLiteral("Wallpaper Changer ") + CG().VersionText, QString(),
                                                QStringLiteral("Picture Files (*.jpg *.bmp *.gif *.png)"));
        };

    Globals& g = G();
    CentralGlobals& c = CG();
    g.CurrentUser.clear();
    g.CurrentUserFullName.clear();
    g.CompanyHeader[1] = QStringLiteral("Vantoro Corp.");
    g.CompanyHeader[2] = QStringLiteral("14 Harbour Road, Tarnholt");
    g.CompanyHeader[3] = QStringLiteral("Tel. (02) 555-0140");
    g.CompanyHeader[4] = QStringLiteral("TIN No.: XXX-XXX-XXX");
    g.SlideStep = 1500;
    PutMenuCaptions();

    wallpaper_ = new ui::Wallpaper(this);
    connect(wallpaper_, &ui::Wallpaper::hovered, this, &MainForm::resetHoverStates);
    // The stretch prompt is offered only after a login; on the locked screen a right click does
    // nothing.
    connect(wallpaper_, &ui::Wallpaper::rightClicked, this, [this] {
        if (!locked())
            wallpaper_->askStretch();
    });
    // Four labels in display order heading, text, heading, text: even indexes get size 20 with the
    // third flag set, odd ones size 14 without it; centerVision stacks them in this order.
    for (int i = 0; i < 4; ++i) {
        auto* l = new ui::PlainLabel(this);
        l->setAlignment(Qt::AlignCenter);
        ui::SetFont(l, i % 2 == 0 ? 20 : 14, i % 2 == 0, true);
        ui::SetColors(l, {}, Qt::white);
        l->hide();
        visionLabels_[size_t(i)] = l;
    }
    visionLabels_[0]->setText(QStringLiteral("Mission"));
    visionLabels_[1]->setText(MissionText());
    visionLabels_[2]->setText(QStringLiteral("Vision"));
    visionLabels_[3]->setText(VisionText());
    band_ = new TitleBand(this);
    userLine_ = new ui::PlainLabel(this);
    ui::SetFont(userLine_, 10, true, true);
    ui::SetColors(userLine_, {}, ui::Bgr(0x80FFFF));
    userLine_->hide();
    login_ = new LoginPanel(this);
    login_->hide();

    static const char* titles[] = {"  Inventory System ", "  Data Library Editor ", "  System Administration "};
    static const char* captions[] = {"Stockroom System ", "Library System ", "System Admin "};
    // Both tables are indexed by Mode - 1, so only modes 1 to 3 have a title; Mode 2, for example,
    // gives "  Data Library Editor " plus the version text, and any other mode gets the generic
    // caption and no band title.
    if (c.Mode >= 1 && c.Mode <= 3) {
        band_->setTitle(QString::fromLatin1(titles[c.Mode - 1]) + c.VersionText);
        setWindowTitle(QString::fromLatin1(captions[c.Mode - 1]) + c.VersionText);
    } else {
        setWindowTitle(QStringLiteral("Central Control System"));
    }
    setWindowIcon(ui::ThemeIcon(c.Mode == 2 ? QStringLiteral("accessories-dictionary") : QStringLiteral("applications-system")));
    login_->setVersion(c.VersionText);

    connect(band_, &TitleBand::iconReleased, this, &MainForm::dispatch);
    connect(band_, &TitleBand::minimiseClicked, this, &QWidget::showMinimized);
    connect(band_, &TitleBand::exitClicked, this, &MainForm::requestClose);
    connect(band_, &TitleBand::menuClicked, this, &MainForm::openMenu);
    connect(band_, &TitleBand::visionClicked, this, &MainForm::toggleVision);
    connect(band_, &TitleBand::swatchClicked, this, &MainForm::chooseColor);
    connect(band_, &TitleBand::hoverReset, this, &MainForm::resetHoverStates);
    connect(login_, &LoginPanel::loginRequested, this, &MainForm::logIn);
    connect(login_, &LoginPanel::closeRequested, this, &MainForm::requestClose);
    connect(login_, &LoginPanel::hoverReset, this, &MainForm::resetHoverStates);

    // Pop-ups hide the title labels while they are up.
    ui::Look().showTitleButtons = [band = QPointer<TitleBand>(band_)](bool visible) {
        // The hook lives in the shared look object, which can outlive this window; the QPointer
        // turns a call after the band is gone into nothing, and the destructor clears the hook as
        // well.
        if (band)
            band->showTitleButtons(visible);
    };

    // The screen as the program starts: the whole screen, the saved wallpaper and colour, the
    // icons of the locked screen.
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1366, 768);
    // Resizing to the whole screen runs resizeEvent, which lays out the band, the login panel and
    // the labels.
    resize(screen);
    wallpaper_->load();
    applyColor(keys::Colors.get(QString::fromLatin1(keys::kMainScreenColorKey), keys::kMainScreenColor));
    // The locked-screen icon set; neverLoggedIn_ makes the first activation bring up the login
    // panel.
    assignAccess(2);
    neverLoggedIn_ = true;
}

MainForm::~MainForm()
{
    ui::Look().showTitleButtons = nullptr;
}

bool MainForm::locked() const
{
    // No separate flag: showing or hiding the login panel is what locks or unlocks the window.
    return !login_->isHidden();
}

bool MainForm::visionShown() const
{
    return !visionLabels_[0]->isHidden();
}

QString MainForm::userCaption() const
{
    return userLine_->isHidden() ? QString() : userLine_->text();
}

// Layout depends only on the current size: the login panel is centred by its own size, and the
// user line starts Px(480) above the bottom and is Px(360) high, so it ends Px(120) above the
// bottom.
void MainForm::resizeEvent(QResizeEvent*)
{
    band_->setGeometry(0, 0, width(), ui::Px(kBand));
    login_->move((width() - login_->width()) / 2, (height() - login_->height()) / 2);
    userLine_->setGeometry(ui::Px(240), height() - ui::Px(480), width() / 2, ui::Px(360));
    placeWallpaper();
    // Re-reading visionShown keeps the labels' current visibility while they move.
    centerVision(visionShown());
}

void MainForm::placeWallpaper()
{
    wallpaper_->place(ui::Px(kBand), ui::Px(100), ui::Px(2000));
}

void MainForm::centerVision(bool show)
{
    // The running y starts where a 4000-twip block, lifted 150 twips above centre, would begin;
    // the gaps add 510, 2910 and 510 twips before labels 1 to 3, 3930 twips in all.
    int y = height() / 2 - ui::Px(150) - ui::Px(4000) / 2;
    const int gaps[4] = {0, ui::Px(510), ui::Px(2910), ui::Px(510)};
    for (int i = 0; i < 4; ++i) {
        QLabel* l = visionLabels_[size_t(i)];
        l->adjustSize();
        y += gaps[i];
        l->move((width() - l->width()) / 2, y);
        // The same call hides the text: with show false all four labels are hidden and the band is
        // told to match.
        l->setVisible(show);
        if (show)
            l->raise();
    }
    band_->setVisionShown(show);
}

// Applies the colour to the band, the login panel and this window's gradient; saving it is left to
// chooseColor.
void MainForm::applyColor(const QColor& c)
{
    color_ = c;
    band_->setColor(c);
    login_->setColor(c);
    update();
}

void MainForm::chooseColor()
{
    if (locked())
        return;
    // The box starts from the current colour, so if it leaves c unchanged, the same colour is
    // applied and stored again.
    QColor c = color_;
    boxes::ChooseColor(c, this);
    applyColor(c);
    keys::Colors.set(QString::fromLatin1(keys::kMainScreenColorKey), c);
}

void MainForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Vertical gradient from the chosen colour at the top to black at the bottom, with a faint
    // white line along the lower edge of the band.
    QLinearGradient gr(0, 0, 0, height());
    gr.setColorAt(0, color_);
    gr.setColorAt(1, Qt::black);
    p.fillRect(rect(), gr);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(0, ui::Px(kBand), width(), ui::Px(kBand));
}

void MainForm::assignAccess(int opts)
{
    // The computed flags are kept here for dispatch and the menu, and copied into the central
    // globals for the other screens.
    menuEnabled_ = AssignAccess(opts, CG().Mode, CG().UserRights);
    CG().MenuEnabled = menuEnabled_;
    relayStrip();
}

void MainForm::relayStrip()
{
    band_->putMenuPictures(menuEnabled_, ParseIconOrder(ShownOrderText()));
}

void MainForm::activated()
{
    // Only the first activation before any login raises the login panel; later activations show
    // the mission and vision text per the saved setting, and never while locked.
    if (neverLoggedIn_) {
        centerVision(false);
        login_->show();
        login_->raise();
        login_->focusUser();
    } else {
        centerVision(locked() ? false : keys::InfoAreaShown.get());
    }
    band_->showTitleButtons(true);
}

void MainForm::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            activated();
        } else {
            // Losing activation hides the title buttons and the mission and vision text; activated
            // brings them back.
            band_->showTitleButtons(false);
            centerVision(false);
        }
    }
    QWidget::changeEvent(e);
}

void MainForm::resetHoverStates()
{
    band_->resetTitleLabels();
    band_->putBackMenus();
}

void MainForm::mouseMoveEvent(QMouseEvent*)
{
    resetHoverStates();
}

void MainForm::logIn()
{
    // Logging in is only possible from the locked screen, so a stray F5 or signal while logged in
    // does nothing.
    if (!locked())
        return;
    const QString typed = login_->userName();
    Login login;
    login.chooseBranch = hooks_.chooseBranch;
    const LoginOutcome o = login.logIn(typed, login_->password());
    // A cancelled branch choice returns quietly, leaving the typed name and password in the panel.
    if (o.kind == LoginOutcome::BranchCancelled)
        return;
    if (o.kind != LoginOutcome::Accepted) {
        ui::ShowShortMessage(LoginMessage(o, typed), 1, 1);
        login_->focusUser();
        return;
    }
    // Login has filled the branch and user globals by now; the band and user lines are built from
    // them, for example a user line "User: name (full name)".
    const Globals& g = G();
    band_->setBranchLine(g.BranchName + QStringLiteral("(") + g.BranchCode + QStringLiteral(" Branch)  "));
    userLine_->setText(QStringLiteral("User: ") + g.CurrentUser + QStringLiteral(" (") + o.fullName + QStringLiteral(")"));
    userLine_->show();
    login_->clearPassword();
    neverLoggedIn_ = false;
    // The panel is hidden before access is recomputed and before the menu may pop up, because
    // dispatch refuses every icon while locked() is true.
    login_->hide();
    centerVision(keys::InfoAreaShown.get());
    assignAccess(1);
    setFocus();
    if (LoginAutoPop()) {
        const int choice = hooks_.interactiveMenu ? hooks_.interactiveMenu()
                                                  : ShowCentralMenu(*band_, menuEnabled_, [this] { relayStrip(); });
        // A choice of -1 means the menu closed without an icon.
        if (choice >= 0)
            dispatch(choice);
    }
}

void MainForm::lock()
{
    // Reverses logIn step by step; showing the login panel last is what makes locked() true again.
    LockSession();
    band_->setBranchLine(QStringLiteral("Vantoro Corp.  "));
    userLine_->hide();
    assignAccess(2);
    centerVision(false);
    login_->show();
    login_->raise();
    login_->focusUser();
}

void MainForm::dispatch(int icon)
{
    // Refuses while locked, for numbers outside 0..kIconCount-1, and for icons the user's rights
    // leave disabled.
    if (locked() || icon < 0 || icon >= kIconCount || !menuEnabled_[size_t(icon)])
        return;
    band_->putBackMenus();
    hourglass(true);
    // Icons 8, 9 and 10 select library modes 1, 2 and 3; icon 14 resets the uploader mode.
    if (icon >= 8 && icon <= 10)
        CG().LibraryMode = icon - 7;
    if (icon == 14)
        CG().UploaderMode = 0;
    hourglass(false);
    // Afterwards the icon is moved to the front of the stored order and the strip redrawn.
    Screens().open(icon);
    PutIconFirst(icon);
    relayStrip();
    if (MenuAutoPop()) {
        const int choice = hooks_.interactiveMenu ? hooks_.interactiveMenu()
                                                  : ShowCentralMenu(*band_, menuEnabled_, [this] { relayStrip(); });
        if (choice >= 0)
            dispatch(choice);
    }
}

void MainForm::openMenu()
{
    if (locked())
        return;
    const int choice = hooks_.interactiveMenu ? hooks_.interactiveMenu()
                                              : ShowCentralMenu(*band_, menuEnabled_, [this] { relayStrip(); });
    if (choice >= 0)
        dispatch(choice);
}

void MainForm::toggleVision()
{
    if (locked())
        return;
    // The new state is stored, so the next activation or login shows the text the same way.
    const bool show = !visionShown();
    centerVision(show);
    keys::InfoAreaShown.set(show);
}

void MainForm::changeWallpaper()
{
    // The wallpaper belongs to the super user (letter P), not to one built-in user name.
    if (locked() || !CG().UserRights[16])
        return;
    const QString file = hooks_.chooseWallpaper();
    // A cancelled chooser or a path that is not a regular file changes nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The saved path changes only after the picture has been taken, so a file that does not load
    // leaves the old wallpaper in the settings.
    if (!wallpaper_->setPictureFile(file))
        return;
    keys::WallpaperPath.set(file);
    placeWallpaper();
    keys::InfoAreaShown.set(true);
}

void MainForm::quit()
{
    // quitting_ is set before hide and endProgram so that closeEvent, if it comes, accepts the
    // close instead of asking again.
    ui::StartMenuProgramOrSay(hooks_.startProgram, this);
    quitting_ = true;
    hide();
    hooks_.endProgram();
}

void MainForm::requestClose()
{
    // Before any login there is no session to lock, so closing quits at once without a question.
    if (neverLoggedIn_) {
        quit();
        return;
    }
    if (!locked()) {
        const int a = ui::ShowShortMessage(kCrLf + QStringLiteral("Do you really want to QUIT this system?") + kCrLf + kCrLf +
                                               QStringLiteral("Yes = Continue with QUIT") + kCrLf +
                                               QStringLiteral("No = Just Lock the System"),
                                           3, 1);
        // After a login and while unlocked: answer 1 quits, 2 locks, any other answer leaves the
        // session as it is.
        if (a == 1)
            quit();
        else if (a == 2)
            lock();
        return;
    }
    // On the locked screen after a login, only the plain quit question remains.
    if (ui::ShowShortMessage(kCrLf + kCrLf + QStringLiteral("Do you really want to QUIT this system?"), 2, 1) == 1)
        quit();
}

void MainForm::closeEvent(QCloseEvent* e)
{
    if (quitting_) {
        e->accept();
        return;
    }
    // Closes from outside (the window manager, a close shortcut) are refused and taken through
    // requestClose, unless quit has already started.
    e->ignore();
    requestClose();
}

void MainForm::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_Escape && !shift && !ctrl && !alt) {
        requestClose();
        return;
    }
    // Keys outside F1..F12 and any Alt combination go to the base class; alt is therefore always
    // false when IconForKey is called below.
    if (key < Qt::Key_F1 || key > Qt::Key_F12 || alt) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Every function key ends here, also when its icon is hidden.
    e->accept();
    // The fixed keys are tested first and take precedence over icon keys: Shift+F8, for example,
    // minimises rather than being looked up, and F5 logs in only while locked.
    if (!shift && !ctrl && key == Qt::Key_F2) {
        openMenu();
    } else if (!shift && !ctrl && key == Qt::Key_F5 && locked()) {
        logIn();
    } else if (shift && !ctrl && key == Qt::Key_F8) {
        showMinimized();
    } else if (shift && !ctrl && key == Qt::Key_F9) {
        toggleVision();
    } else if (ctrl && !shift && key == Qt::Key_F1) {
        changeWallpaper();
    } else {
        const int icon = IconForKey(key, shift, ctrl, alt);
        // An icon key runs only when the band shows that icon; dispatch then checks the rights
        // again.
        if (icon >= 0 && band_->iconVisible(icon))
            dispatch(icon);
    }
}

int ShowCentralMenu(const TitleBand& band, const IconFlags& enabled, const std::function<void()>& relayStrip)
{
    std::vector<ui::MenuIconEntry> entries;
    // One entry per icon, each with the band's picture, its enabled flag and its key caption.
    for (int i = 0; i < kIconCount; ++i)
        entries.push_back({band.iconPicture(i), enabled[size_t(i)], IconKeyCaption(i)});
    ui::IconMenuConfig c;
    c.title = QStringLiteral("InterActive Menu  ");
    c.iconCount = kIconCount;
    c.putCaptions = PutMenuCaptions;
    c.colorKey = QStringLiteral("aMenu");
    c.defaultColor = 0x8000;
    // Icon keys give {icon, true}; Tab, Return, Enter and Space give the default MenuKey; any
    // other key gives -1 with the second field set only when Shift or Ctrl is held.
    c.keyIcon = [](int key, Qt::KeyboardModifiers mods) -> ui::MenuKey {
        const bool shift = mods & Qt::ShiftModifier;
        const bool ctrl = mods & Qt::ControlModifier;
        const int icon = IconForKey(key, shift, ctrl, mods & Qt::AltModifier);
        if (icon >= 0)
            return {icon, true};
        // Moving between the icons and pressing the focused one stay with the icons.
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            return {};
        return {-1, shift || ctrl};
    };
    c.animation.onGlyph = QStringLiteral("1");
    c.animation.offGlyph = QStringLiteral("0");
    c.animation.onPicture = QStringLiteral("view-refresh");
    c.animation.offPicture = QStringLiteral("process-stop");
    c.animation.tipTurnOff = QStringLiteral(" Click to stop reopening this menu after every command... ");
    c.animation.tipTurnOn = QStringLiteral(" Click to reopen this menu after every command... ");
    c.animation.load = [] { return MenuAutoPop(); };
    c.animation.store = [](bool on) { keys::CentralMenuReopens.set(on); };
    c.glass.onGlyph = QStringLiteral("\u00CF");
    c.glass.offGlyph = QStringLiteral("\u00D0");
    c.glass.onPicture = QStringLiteral("view-sort-ascending");
    c.glass.offPicture = QStringLiteral("view-sort-descending");
    c.glass.tipTurnOff = QStringLiteral(" Click to show the most used icons first... ");
    c.glass.tipTurnOn = QStringLiteral(" Click to keep the icons in their fixed order... ");
    c.glass.load = [] { return MenuMostUsed(); };
    // Changing the ordering switch stores it and redraws the main strip through relayStrip when
    // one is given.
    c.glass.store = [relayStrip](bool on) {
        keys::CentralMostUsed.set(on);
        if (relayStrip)
            relayStrip();
    };
    // Reset before the modal menu so that closing it without a choice returns -1.
    G().MenuChoice = -1;
    hourglass(true);
    ui::xMenuForm menu(std::move(entries), c);
    hourglass(false);
    ui::ShowModal(menu);
    return G().MenuChoice;
}

}  // namespace tarn::central
