/*
 * Builds and runs the cashier's frameless main window: the header, search bar, side menu, record
 * panel, information panel, chat panel, and the lock panel that covers them until a login. Any
 * MainHooks left empty get defaults here for starting programs, help, quitting, the supervisor,
 * branch choice and tutorials. startUp leaves access at level 0 behind the lock panel. The lock
 * panel's loginRequested then leads through logIn, checkLogin and acceptLogin, which raise access
 * to level 1 and open the chat; relock, switchUser and changeBranch return to the lock. layoutAll
 * stores divider and headerH as properties that placeBody and paintEvent read back.
 */
#include "mainform.h"

#include "cashier/ui/patientform.h"
#include "cashier/ui/posform.h"

#include "cashier/core/cashierglobals.h"
#include "cashier/core/clientlist.h"
#include "cashier/ui/chatpanel.h"
#include "cashier/ui/documentviewer.h"
#include "cashier/ui/infoarea.h"
#include "cashier/ui/lockpanel.h"
#include "cashier/ui/menustrip.h"
#include "cashier/ui/recordpanel.h"
#include "cashier/ui/infopanel.h"
#include "cashier/ui/sidemenu.h"
#include "cashier/ui/windowbuttons.h"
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
#include "framework/ui/savewait.h"
#include "framework/ui/startrefusal.h"
#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/os.h"
#include "framework/settingkeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace tarn::cashier {

namespace {

// VersionText is built from these: 1 and 0 give v1.0, and the revision is appended only when it is
// non-zero, so 2 would give v1.0.2.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 0;
constexpr int kVersionRevision = 0;

QString makerNotice()
{
    return QStringLiteral("  Tarnholt Clinic Systems  -  Front Desk and Diagnostic Centre");
}

using ui::Bgr;
using ui::Px;

QLabel* makeLabel(QWidget* parent, const char* name, int index, const QString& text = {})
{
    // Every label made here is a ClickLabel, which the static_casts to ClickLabel* below depend
    // on.
    auto* l = new ClickLabel(text, parent);
    ui::SetName(l, name, index);
    return l;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------------

MainForm::MainForm(MainHooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("MainForm"));
    // There is no system frame: WindowButtons supplies minimise, close and the other title
    // actions.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    ui::TellFocusWhileInactive(this);
    // Closing never deletes the form; closeEvent turns each close into requestClose until
    // quitting_ is set.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Mouse tracking lets mouseMoveEvent see moves made without a pressed button, and each such
    // move resets the hover states.
    setMouseTracking(true);

    MainHooks& h = hooks_;
    // Each default fills only a hook that was left empty, so a caller's own function always wins.
    if (!h.startProgram)
        h.startProgram = [](const QString& program) { return QProcess::startDetached(program, {}); };
    if (!h.openHelp)
        h.openHelp = [] { return OpenHelpFile(); };
    if (!h.endProgram)
        h.endProgram = [] { QApplication::quit(); };
    if (!h.supervisor)
        h.supervisor = [](int) {
            ui::SuperForm form;
            ui::ShowModal(form);
            // The topic is ignored; the answer is whether the supervisor form left SupervisorMode
            // at 0 or above.
            return G().SupervisorMode >= 0;
        };
    if (!h.chooseBranch)
        h.chooseBranch = [] {
            // Cleared first so that a form closed without a choice yields an empty branch rather
            // than the last one.
            G().ChosenBranch.clear();
            ui::InterBranchForm form;
            ui::ShowModal(form);
            return G().ChosenBranch;
        };
    if (!h.showTutorial)
        h.showTutorial = [](int topic) {
            // Opened without holding ModalOpen: the chat goes on being read meanwhile.
            G().TutorialNo = topic;
            ui::TutorForm form(G().TutorialDb);
            form.exec();
        };

    buildHeader();
    searchBar_ = new SearchBar(this);
    connect(searchBar_, &SearchBar::modeChosen, this, &MainForm::setSearchMode);
    connect(searchBar_, &SearchBar::recordChosen, this, &MainForm::execSearch);
    connect(searchBar_, &SearchBar::followUpRequested, this, [this] {
        // The follow-up key acts only when the record panel offers button 4, and then exactly as
        // clicking it.
        if (recordPanel_->buttonUsable(4))
            optButtClick(4);
    });
    connect(searchBar_, &SearchBar::scrollKey, this, &MainForm::scrollViewer);
    connect(searchBar_, &SearchBar::addClicked, this, [this] { optButtClick(3); });
    connect(searchBar_, &SearchBar::vaultClicked, this, &MainForm::refreshVault);
    connect(searchBar_, &SearchBar::hintRequested, this, [this](const QString& text) {
        viewer_->closeChooser();
        showCapPanel(text, searchBar_->hintAnchor());
        // Over a receipt or invoice the add button starts a sale: it points at the sale entry.
        if (recordPanel_ && recordPanel_->isOpen() && recordPanel_->documentShown())
            sideMenu_->frameEntry(0);
        else
            sideMenu_->hideFrame();
    });
    connect(searchBar_, &SearchBar::hintEnded, this, [this] { capPanel_->hide(); });
    sideMenu_ = new SideMenu(this);
    connect(sideMenu_, &SideMenu::chosen, this, &MainForm::sideMenuChosen);
    buildRecordPanel();
    connect(viewer_, &DocumentViewer::priceClicked, this, &MainForm::editPrice);
    connect(viewer_, &DocumentViewer::referralClicked, this, &MainForm::openReferralChooser);
    connect(viewer_, &DocumentViewer::referralApplied, this, &MainForm::applyReferral);
    infoPanel_ = new InfoPanel(this);

    chatPanel_ = new ChatPanel(this);
    chatPanel_->hide();
    connect(chatPanel_, &ChatPanel::pollDue, this, &MainForm::pollChat);
    connect(chatPanel_, &ChatPanel::closeRequested, this, &MainForm::closeChatPanel);
    connect(chatPanel_, &ChatPanel::tutorialRequested, this, &MainForm::showTutorial);
    connect(chatPanel_, &ChatPanel::inputFocused, this, [this] {
        searchBar_->closeSuggestions();
        capPanel_->hide();
    });

    // Made after the other panels, so as the last sibling it is drawn over them.
    lockPanel_ = new LockPanel(this);
    connect(lockPanel_, &LockPanel::loginRequested, this, &MainForm::logIn);
    connect(lockPanel_, &LockPanel::closeRequested, this, [this] {
        // Before the first login the close mark quits without asking; after that it goes through
        // requestClose.
        if (neverLoggedIn_)
            quitSteps();
        else
            requestClose();
    });

    // Ctrl with the right mouse button on the titles: the font.
    for (QLabel* l : title_)
        connect(static_cast<ClickLabel*>(l), &ClickLabel::rightClicked, this, [this, l] {
            if (QApplication::keyboardModifiers() & Qt::ControlModifier)
                ui::ChooseControlFont(this, objectName(), l);
        });


    // The lambda captures this, which is why the destructor clears the hook again.
    ui::Look().showTitleButtons = [this](bool visible) {
        if (windowButtons_)
            windowButtons_->showButtons(visible, !locked());
    };

    // The primary screen's full geometry, or 1280 by 800 when there is none.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1280, 800);
    setGeometry(screen);
    // Called last, because it lays out and colours every panel made above.
    startUp();
}

MainForm::~MainForm()
{
    ui::Look().showTitleButtons = nullptr;
}

void MainForm::buildHeader()
{
    helpIcon_ = makeLabel(this, "ResImage", 0);
    helpIcon_->setPixmap(ui::ThemePixmap(QStringLiteral("accessories-calculator"), 52));
    helpIcon_->setAlignment(Qt::AlignCenter);
    helpIcon_->setToolTip(QStringLiteral(" Click to open the Help file = F1... "));
    connect(static_cast<ClickLabel*>(helpIcon_), &ClickLabel::clicked, this, &MainForm::showHelp);

    helpCaption_ = makeLabel(this, "Label9", -1, QStringLiteral("F1 = Help"));
    ui::SetFont(helpCaption_, 7.5, true);
    helpCaption_->setAlignment(Qt::AlignCenter);
    ui::SetColors(helpCaption_, {}, QColor(255, 255, 255, 220));
    connect(static_cast<ClickLabel*>(helpCaption_), &ClickLabel::clicked, this, &MainForm::showHelp);

    colorSwatch_ = makeLabel(this, "Label3", -1);
    colorSwatch_->setFrameShape(QFrame::Box);
    colorSwatch_->setToolTip(QStringLiteral(" Click to change background color... "));
    connect(static_cast<ClickLabel*>(colorSwatch_), &ClickLabel::clicked, this, [this] {
        if (locked())
            return;
        // If the chooser leaves c invalid, the old swatch is applied again.
        QColor c = swatch_;
        ui::ChooseFormColor(this, objectName(), colorSwatch_, c);
        applyColor(c.isValid() ? c : swatch_);
    });

    for (int i = 0; i < 2; ++i) {
        title_[i] = makeLabel(this, "Label1", i);
        ui::SetColors(title_[i], {}, Qt::white);
        title_[i]->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    ui::SetFont(title_[0], 17, true);
    ui::SetFont(title_[1], 11, false, true);

    // Hidden until a login whose rights include AccessN shows it.
    downBranch_ = makeLabel(this, "DownBranch", -1, QStringLiteral("\u25BC"));
    ui::SetFont(downBranch_, 11, true);
    ui::SetColors(downBranch_, {}, Bgr(0xFF));
    downBranch_->setCursor(Qt::PointingHandCursor);
    downBranch_->setToolTip(QStringLiteral(" Click to work at another Branch... "));
    downBranch_->hide();
    connect(static_cast<ClickLabel*>(downBranch_), &ClickLabel::clicked, this, &MainForm::changeBranch);

    encLab_ = makeLabel(this, "encLab", -1);
    ui::SetColors(encLab_, {}, QColor(0xFF, 0xE0, 0x80));
    ui::SetFont(encLab_, 9, true);
    encLab_->hide();

    menuStrip_ = new MenuStrip(this);
    connect(menuStrip_, &MenuStrip::iconReleased, this, &MainForm::dispatch);
    connect(menuStrip_, &MenuStrip::iconHovered, this, [this](int i) {
        // Hovers do nothing while locked, nor on icon 1 while the chat is open.
        if (locked() || (i == 1 && chatOpen()))
            return;
        menuStrip_->restAllBut(i);
        viewer_->closeChooser();
        QString cap = G().SideMenuCaptions.value(i);
        // Captions may span several lines; the hint shows them on one.
        cap.replace(kCrLf, QStringLiteral(" "));
        // Icons 8 and 9 show their state in the hint: with FormAnimation on, icon 8 reads Click to
        // Disable followed by its caption.
        if (i == 8)
            cap = (G().FormAnimation ? QStringLiteral(" Click to Disable") : QStringLiteral(" Click to Enable")) + cap;
        if (i == 9)
            cap = (G().GlassyForm ? QStringLiteral(" Click to Disable") : QStringLiteral(" Click to Enable")) + cap;
        showCapPanel(cap);
    });
    connect(menuStrip_, &MenuStrip::arrowClicked, this, [this](int arrow) {
        if (!locked())
            menuStrip_->scroll(arrow);
    });

    windowButtons_ = new WindowButtons(this);
    connect(windowButtons_, &WindowButtons::hovered, this, &MainForm::windowButtonHovered);
    connect(windowButtons_, &WindowButtons::left, this, [this] { capPanel_->hide(); });
    connect(windowButtons_, &WindowButtons::clicked, this, [this](int button) {
        switch (button) {
        case WindowButtons::Menu:
            showIconMenu();
            break;
        case WindowButtons::Info:
            toggleInfoArea();
            break;
        case WindowButtons::Minimize:
            searchBar_->closeSuggestions();
            capPanel_->hide();
            showMinimized();
            break;
        // Close, and any other button, goes through requestClose.
        default:
            searchBar_->closeSuggestions();
            capPanel_->hide();
            requestClose();
            break;
        }
    });

    covPics_ = new GradientPanel(this);
    covPics_->setObjectName(QStringLiteral("CovPics"));
    activeWindowLabel_ = makeLabel(covPics_, "CovPicLab2", -1, QStringLiteral("Current") + kCrLf + QStringLiteral("  Active => ") + kCrLf + QStringLiteral("Window"));
    ui::SetFont(activeWindowLabel_, 26, true);
    ui::SetColors(activeWindowLabel_, {}, QColor(255, 255, 255, 200));
    covPicLab_ = makeLabel(this, "CovPicLab", -1);
    ui::SetFont(covPicLab_, 12, true);
    ui::SetColors(covPicLab_, {}, QColor(0xFF, 0xE0, 0x80));
    covPicLab_->setWordWrap(true);
    covPics_->hide();
    covPicLab_->hide();

    capPanel_ = makeLabel(this, "CapPanel", -1);
    ui::SetColors(capPanel_, Bgr(0x40C0), Qt::white);
    capPanel_->setContentsMargins(8, 2, 8, 2);
    ui::SetFont(capPanel_, 9, true);
    capPanel_->hide();
}

// ---- start-up and layout --------------------------------------------------------------------

void MainForm::startUp()
{
    Globals& g = G();
    CashierGlobals& cg = CG();
    chatPanel_->forget();
    g.CurrentUser.clear();
    g.CurrentUserFullName.clear();
    cg.FromMainScreen = false;
    g.GlassyForm = keys::Glass.get();
    const QDate today = clock::Today();
    cg.ReportDateFrom = today;
    cg.ReportDateTo = today;
    cg.TransactionDate = today;
    g.CompanyHeader[1] = QStringLiteral("Tarnholt Clinic Systems");
    g.CompanyHeader[2] = QStringLiteral("Front Desk and Diagnostic Centre Software");
    g.CompanyHeader[3] = QStringLiteral("Tel. No.: (000) 000-0000");
    g.CompanyHeader[4] = QStringLiteral("TIN No.: XXX-XXX-XXX");
    g.CompanyHeader[5] = dates::ShortDate(today) + QStringLiteral("-") + dates::ShortDate(today);
    title_[1]->setText(makerNotice());
    cg.VersionText = QStringLiteral("v%1.%2").arg(kVersionMajor).arg(kVersionMinor);
    if (kVersionRevision != 0)
        cg.VersionText += QStringLiteral(".") + QString::number(kVersionRevision);
    cg.DirectORCI = keys::DirectPrint.get();
    SetStartPaths();
    // initialScreen writes VersionText into the titles and the lock panel, so it must follow the
    // lines above.
    initialScreen();
    putMissionVision(true);
    g.SlideStep = 2000;
    ui::PutMenuCaptions();
    // Level 0 is the locked access. started_ is set last so that resize and activation events lay
    // nothing out before the panels are ready.
    assignAccess(0);
    neverLoggedIn_ = true;
    started_ = true;
}

void MainForm::initialScreen()
{
    CashierGlobals& cg = CG();
    cg.MatrixPicVisible = keys::InfoAreaShown.get();
    programTitle_ = QStringLiteral("  Cashiering System (Offline Mode) ") + cg.VersionText;
    title_[0]->setText(programTitle_);
    setWindowTitle(QStringLiteral("Cashiering System ") + cg.VersionText);
    lockPanel_->setVersion(cg.VersionText);
    swatch_ = ui::LoadFormLook(this, objectName(), colorSwatch_);
    applyColor(swatch_);
    infoPanel_->setCountdown(PutAdText());
    layoutAll();
}

void MainForm::applyColor(const QColor& c)
{
    swatch_ = c;
    // White is the only colour that takes black text; every other colour takes white.
    const bool white = c == QColor(Qt::white);
    const QColor fore = white ? QColor(Qt::black) : QColor(Qt::white);
    ui::PaintSwatch(static_cast<QLabel*>(colorSwatch_), c);
    menuStrip_->setForeground(fore);
    lockPanel_->setColor(c);
    sideMenu_->setColor(c, fore);
    recordPanel_->setColor(c);
    covPics_->setGradient(c, Qt::black);
    // The hint's colours stay fixed whatever c is.
    ui::SetColors(capPanel_, Bgr(0x40C0), Qt::white);
    searchBar_->setColor(c);
    chatPanel_->setColor(c);
    ui::SetColors(windowButtons_, {}, fore);
    update();
}

void MainForm::layoutAll()
{
    const int W = width(), H = height();
    // Header
    const int headerH = 78;
    helpIcon_->setGeometry(8, 4, 58, 56);
    helpCaption_->setGeometry(8, 60, 58, 14);
    colorSwatch_->setGeometry(70, 6, 14, 14);
    // Four 26-pixel window buttons plus 6, which gives 110 pixels.
    const int xPanelW = 4 * 26 + 6;
    const int logoW = 90;
    const int w = W - (logoW + xPanelW + 8);
    // Example for a 1280-pixel width: w = 1280 - 208 = 1072, and 0.7 of it truncates to 750, so
    // the divider falls at x 840 and each title is 748 wide.
    const int divider = logoW + int(0.7 * w);
    title_[0]->setGeometry(logoW, 6, int(0.7 * w) - 2, 32);
    title_[1]->setGeometry(logoW, 38, int(0.7 * w) - 2, 22);
    {
        const QFontMetrics fm(title_[1]->font());
        // The branch arrow sits just after the second title's text, measured in that title's font,
        // so it moves with each caption change once layoutAll runs again.
        downBranch_->setGeometry(logoW + fm.horizontalAdvance(title_[1]->text()) + 2, 38, 20, 22);
    }
    encLab_->setGeometry(logoW + 4, 60, int(0.7 * w) - 8, 16);
    windowButtons_->setGeometry(W - xPanelW - 4, 4, xPanelW, 26);
    // The icon strip runs from the divider to the window buttons and is never narrower than 60.
    menuStrip_->setGeometry(divider + 3, 2, qMax(60, W - xPanelW - 12 - divider), headerH - 4);
    putMenuPictures();
    covPicLab_->setGeometry(divider + 12, 8, menuStrip_->width() - 12, headerH - 16);
    covPics_->setGeometry(0, headerH + 3, W, H - headerH - 3);
    activeWindowLabel_->setGeometry(40, 40, W - 80, 160);
    // placeBody and paintEvent read these back, so they are set before placeBody is called.
    setProperty("divider", divider);
    setProperty("headerH", headerH);
    G().WorkAreaTop = ui::Tw(headerH) + 30;

    // Lock screen: the picture panel and the login panel side by side, centred.
    lockPanel_->move((W - lockPanel_->width()) / 2, (H - lockPanel_->height()) / 2);

    placeBody();
    infoPanel_->placeCountdown();
    centerVision(infoShown());
}

void MainForm::resizeEvent(QResizeEvent*)
{
    // Resizes that arrive before startUp has finished lay nothing out.
    if (started_)
        layoutAll();
}

void MainForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    // Without a valid swatch the gradient starts from a fixed colour.
    g.setColorAt(0, swatch_.isValid() ? swatch_ : Bgr(0xFF8000));
    g.setColorAt(1, Qt::black);
    p.fillRect(rect(), g);
    // Both read 0 before the first layout stores them.
    const int headerH = property("headerH").toInt();
    const int divider = property("divider").toInt();
    // A pale line runs under the header, and a fainter divider separates the titles from the icon
    // strip.
    p.setPen(QPen(QColor(255, 255, 255, 110), 2));
    p.drawLine(0, headerH + 1, width(), headerH + 1);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawLine(divider, 4, divider, headerH - 4);
}

void MainForm::mouseMoveEvent(QMouseEvent* e)
{
    QWidget::mouseMoveEvent(e);
    resetHoverStates();
    // Each move also hands the focus back to the search bar, unless a modal window is open.
    if (!QApplication::activeModalWidget())
        searchBar_->claimFocus();
}

void MainForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Showing counts as an activation, just as changeEvent counts later ones.
    activated();
}

bool MainForm::slotOffered(int slot) const
{
    // Only slots 0, 1, 4, 8 and 9 can appear in this program, whether on the strip or in the side
    // menu.
    return slot == 0 || slot == 1 || slot == 4 || slot == 8 || slot == 9;
}

void MainForm::assignAccess(int opts)
{
    CashierGlobals& cg = CG();
    // Placement 0 puts a slot on the icon strip and -1 puts it in the side menu, as
    // putMenuPictures and putMenus read it.
    cg.MenuPlacement = MenuPlacementFor(opts, G().CurrentUser, G().UserRights);
    sideMenu_->hide();
    recordPanel_->hide();
    putMenuPictures();
    putMenus();
    // A side menu without any entry to offer stays out of the way.
    sideMenu_->setVisible(opts == 1 && sideMenu_->anyShown());
    // placeBody reflows the record panel around the side menu's new visibility.
    placeBody();
    searchBar_->showBar(opts == 1);
}

void MainForm::putMenuPictures()
{
    const CashierGlobals& cg = CG();
    MenuStrip::Shown shown{};
    for (int i = 0; i < MenuStrip::kSlots; ++i)
        shown[size_t(i)] = cg.MenuPlacement[size_t(i)] == 0 && SlotHasEntry(i) && slotOffered(i);
    menuStrip_->putPictures(shown);
}

void MainForm::putMenus()
{
    const CashierGlobals& cg = CG();
    std::array<SideMenu::Entry, SideMenu::kSlots> entries;
    for (int i = 0; i < SideMenu::kSlots; ++i)
        entries[size_t(i)] = {menuStrip_->icon(i), menuStrip_->keyCaption(i), G().SideMenuCaptions.value(i).trimmed(),
                              SlotHasEntry(i) && slotOffered(i) && cg.MenuPlacement[size_t(i)] == -1};
    sideMenu_->setEntries(entries);
}

void MainForm::placeBody()
{
    const int W = width(), H = height();
    const int headerH = property("headerH").toInt();
    const int divider = property("divider").toInt();
    const int top = headerH + 6;
    const int sideW = 200;
    searchBar_->place(top, divider, W);

    // Example with the 78-pixel header: top is 84 and the body starts at 117, 33 pixels below the
    // search bar's top.
    const int bodyTop = top + 29 + 4;
    sideMenu_->setGeometry(8, bodyTop, sideW, H - bodyTop - 8);
    // With the side menu shown, the record panel starts at x 212 and is divider - 216 wide;
    // without it, the panel starts at x 8 and is divider - 12 wide.
    recordPanel_->setGeometry(sideMenu_->isVisible() ? 8 + sideW + 4 : 8, bodyTop,
                              divider - (sideMenu_->isVisible() ? sideW + 16 : 12), H - bodyTop - 12);
    enlarged_->raise();

    // Chat: from the divider to the right edge.
    const int cx = divider + 4, cw = W - cx - 8;
    // The chat fills from 4 pixels past the divider to 8 pixels short of the right edge.
    chatPanel_->setGeometry(cx, bodyTop + 2, cw, H - 14 - (bodyTop + 2));
    recordPanel_->relayout();
}

// ---- activation ----------------------------------------------------------------------------

void MainForm::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // Skipped until startUp has finished.
    if (e->type() == QEvent::ActivationChange && started_) {
        if (isActiveWindow())
            activated();
        else
            deactivated();
    }
}

void MainForm::activated()
{
    // Three states: never logged in, locked after a logout, and at work.
    if (neverLoggedIn_) {
        downBranch_->hide();
        lockPanel_->show();
        lockPanel_->raise();
        // The user field takes the focus only when the login fields are actually showing.
        if (lockPanel_->loginShown())
            lockPanel_->focusUser();
    } else if (locked()) {
        centerVision(false);
        lockPanel_->focusUser();
    } else {
        centerVision(CG().MatrixPicVisible);
        if (VaultLineShown())
            refreshVault();
        else
            searchBar_->hideVault();
    }
    recordPanel_->setCheckerGlyph(CheckerGlyph());
    ui::PutOpacity(this, false);
    if (ui::Look().showTitleButtons)
        ui::Look().showTitleButtons(true);
}

void MainForm::deactivated()
{
    ui::PutOpacity(this, true);
    // The title buttons hide only when activation went to a modal window.
    if (ui::Look().showTitleButtons && QApplication::activeModalWidget())
        ui::Look().showTitleButtons(false);
}

bool MainForm::locked() const
{
    // Null during construction until the lock panel is made; after that, locked means the panel is
    // not hidden.
    return lockPanel_ && !lockPanel_->isHidden();
}

// ---- login, switch user, branch change, quit ------------------------------------------------

// The login reads the server's files with the screen alive while another workstation holds one
// of them; the branch is asked on the screen's thread.
LoginOutcome MainForm::checkLogin(const std::function<LoginOutcome()>& check)
{
    login_.chooseBranch = hooks_.chooseBranch ? std::function<QString()>([choose = hooks_.chooseBranch] {
        return ui::OnScreenThread<QString>(choose);
    })
                                              : std::function<QString()>();
    return ui::WhileSaving<LoginOutcome>(this, QStringLiteral("the login is checked"), check);
}

void MainForm::logIn()
{
    // Only the locked screen logs in; a request arriving at any other time does nothing.
    if (!locked())
        return;
    const QString typed = lockPanel_->userName();
    // The field is rewritten with CleanText and read back, while the raw text is kept for the
    // refusal message.
    lockPanel_->setUserName(CleanText(typed));
    const QString user = lockPanel_->userName(), password = lockPanel_->password();
    // The lambda reads user and password by reference while checkLogin runs it under WhileSaving.
    const LoginOutcome o = checkLogin([&] { return login_.login(user, password); });
    if (o.kind == LoginOutcome::Accepted)
        acceptLogin(o);
    else
        showLoginMessage(o, typed);
}

void MainForm::showLoginMessage(const LoginOutcome& o, const QString& typedUser)
{
    switch (o.kind) {
    case LoginOutcome::BlankUser:
        // Each outcome gets its own message; only BlankUser, Refused and BranchCancelled also move
        // the focus.
        ui::ShowMessage({.text = LoginMessageA(), .captions = {LoginButtonA()}, .buttonWidth = 5700});
        lockPanel_->focusUser();
        break;
    case LoginOutcome::Refused:
        ui::ShowMessage({.text = LoginMessageB(typedUser), .captions = {LoginButtonB()}, .buttonWidth = 3800});
        lockPanel_->focusPassword();
        break;
    case LoginOutcome::DbFailure:
        ui::ShowMessage({.text = DbFailureMessage(o), .captions = {LoginButtonCD()}, .buttonWidth = 5500});
        break;
    case LoginOutcome::NoServer:
        ui::ShowMessage({.text = LoginMessageD(o.branch), .captions = {LoginButtonCD()}, .buttonWidth = 5500});
        break;
    case LoginOutcome::BranchCancelled:
        // A cancelled branch choice shows no message, only an empty password to type again.
        lockPanel_->clearPassword();
        lockPanel_->focusPassword();
        break;
    case LoginOutcome::Accepted:
        break;
    }
}

void MainForm::acceptLogin(const LoginOutcome& o)
{
    Globals& g = G();
    if (VaultLineShown()) {
        refreshVault();
    } else {
        searchBar_->hideVault();
    }
    title_[1]->setText(BranchCaption());
    // The branch arrow shows only for users with AccessN.
    downBranch_->setVisible(g.UserRights.AccessN);
    searchBar_->loadModes(true);
    encLab_->setText(QStringLiteral("User: ") + g.CurrentUser + QStringLiteral(" (") + o.fullName + QStringLiteral(")"));
    encLab_->show();
    lockPanel_->clearPassword();
    // From now on, closing goes through requestClose instead of quitting at once.
    neverLoggedIn_ = false;
    // The chooser's copy made ready while the cashier starts (PutClients waits for it).
    clientsAhead_ = std::make_unique<ClientsInAdvance>();
    // Hidden before assignAccess and layoutAll, so locked() is already false for them and for the
    // title-button hook.
    lockPanel_->hide();
    if (ui::Look().showTitleButtons)
        ui::Look().showTitleButtons(true);
    assignAccess(1);
    // AccessGOnly puts slot 7 on the strip and rebuilds the side menu; layoutAll below redraws the
    // strip's pictures.
    if (g.UserRights.AccessGOnly) {
        CG().MenuPlacement[7] = 0;
        putMenus();
    }
    layoutAll();
    // The chat opens once the layout is done, and its input is unlocked afterwards.
    openChatPanel();
    menuStrip_->rest(1);
    chatPanel_->unlockInput();
    if (keys::MenuAutoPop.get())
        showIconMenu();
}

void MainForm::relock()
{
    // Access drops to level 0 first, which hides the side menu and the record panel.
    assignAccess(0);
    encLab_->hide();
    searchBar_->hideVault();
    ClearLoginState();
    title_[1]->setText(makerNotice());
    centerVision(false);
    downBranch_->hide();
    hideRecord();
    // The lock panel returns on top, so locked() is true again from here.
    lockPanel_->show();
    lockPanel_->raise();
    if (ui::Look().showTitleButtons)
        ui::Look().showTitleButtons(true);
    lockPanel_->focusUser();
}

void MainForm::switchUser()
{
    leaveChat();
    relock();
}

void MainForm::changeBranch()
{
    // Ignored on the locked screen, where no branch is in use.
    if (locked())
        return;
    ui::SetColors(downBranch_, {}, Bgr(0xFF));
    searchBar_->closeSuggestions();
    capPanel_->hide();
    leaveChat();
    relock();
    // The relogin runs after relock, so a refused or cancelled branch leaves the screen locked.
    const LoginOutcome o = checkLogin([this] { return login_.relogin(); });
    if (o.kind == LoginOutcome::Accepted)
        acceptLogin(o);
    else
        showLoginMessage(o, lockPanel_->userName());
}

void MainForm::leaveChat()
{
    // There is nothing to undo when the chat is neither open nor hidden.
    if (!chatOpen() && !chatHidden_)
        return;
    // Posting stores nothing; the input is emptied and the alert stopped.
    chatPanel_->clearInput();
    chatPanel_->stopAlert();
    chatPanel_->setPollInterval(0);
    chatHidden_ = false;
    chatPanel_->hide();
}

void MainForm::requestClose()
{
    if (neverLoggedIn_) {
        quitSteps();
        return;
    }
    if (!locked()) {
        // Button 1 quits and button 2 switches the user; any other answer cancels.
        const int a = ui::ShowMessage({.layout = 3,
                                       .captions = {QStringLiteral("I want to Quit this program."),
                                                    QStringLiteral("I want to Switch User."), QStringLiteral("ESC = Cancel")},
                                       .buttonWidth = 5100,
                                       .wideIfNoMessage = true});
        if (a == 1) {
            leaveChat();
            quitSteps();
        } else if (a == 2) {
            switchUser();
        }
        return;
    }
    // On the locked screen only a yes-or-no quit is offered, with the cancel button as the
    // default.
    if (ui::ShowMessage({.text = kCrLf + kCrLf + QStringLiteral("Do you really want to QUIT") + kCrLf +
                                 QStringLiteral("this program and say goodbye?"),
                         .layout = 2,
                         .defaultButton = 2,
                         .captions = {QStringLiteral("Yes, I want to Quit."), QStringLiteral("ESC = Cancel")},
                         .buttonWidth = 3400}) == 1)
        quitSteps();
}

void MainForm::quitSteps()
{
    CloseWindowsByTitle(kHelpWindowTitle);
    ui::StartMenuProgramOrSay(hooks_.startProgram, this);
    // Set before hiding, so any close event arriving from here on is accepted rather than turned
    // back into requestClose.
    quitting_ = true;
    chatPanel_->setPollInterval(0);
    hide();
    hooks_.endProgram();
}

void MainForm::closeEvent(QCloseEvent* e)
{
    if (quitting_) {
        e->accept();
        return;
    }
    // Every other close is refused and turned into the same question that the close button asks.
    e->ignore();
    requestClose();
}

void MainForm::showHelp()
{
    QWidget* handle = FindWindowByTitle(kHelpWindowTitle);
    // An open help window is brought to the front instead of a second one being opened.
    if (handle) {
        ActivateApp(kHelpWindowTitle, handle, 1);
        SetTopmostWindow(handle, true);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CloseWindowsByTitle(kHelpWindowTitle);
    hooks_.openHelp();
    QApplication::restoreOverrideCursor();
}

void MainForm::refreshVault()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers only the read and is restored before the result is shown.
    const Result<QString> amount = ReadVaultCashText();
    QApplication::restoreOverrideCursor();
    // An unreadable vault shows a marker, with the error passed along beside it.
    if (amount)
        searchBar_->showVault(amount.value());
    else
        searchBar_->showVault(QStringLiteral("(cannot be read)"), amount.error());
}

QString MainForm::titleCaption(int i) const
{
    return title_[size_t(i)]->text();
}

QString MainForm::userCaption() const
{
    // Empty while the user line is hidden, that is, while nobody is logged in.
    return encLab_->isHidden() ? QString() : encLab_->text();
}

// ---- the program ------------------------------------------------------------------------------

}  // namespace tarn::cashier
