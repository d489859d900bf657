/*
 * Builds and runs the result program's main window. The constructor fills in any empty hooks with
 * defaults, builds the title strip, the information labels and the login panel, and then starts
 * locked with the icons disabled. login() unlocks the window, and MenPicsMouseUp dispatches places
 * 7, 8 and 9 to the editor, form animation and glassy form; both login() and MenPicsMouseUp first
 * check locked(). requestQuit, lock and quitToMenu handle leaving the program. resizeEvent turns
 * twip constants into pixels with ui::Px, and changeEvent rebuilds the information area whenever
 * the window becomes active.
 */
#include "mainform.h"

#include "framework/helpers.h"
#include "framework/ui/wallpaper.h"

#include "framework/chat.h"
#include "framework/globals.h"
#include "framework/settingkeys.h"
#include "framework/ui/iconmenu.h"
#include "framework/ui/look.h"
#include "framework/ui/msgbox.h"
#include "framework/ui/platformhelpers.h"
#include "framework/ui/popupform.h"
#include "framework/ui/titlestrip.h"
#include "framework/ui/tutorial.h"
#include "framework/ui/widgets.h"
#include "framework/ui/boxes.h"
#include "framework/ui/startrefusal.h"
#include "platform/log.h"
#include "platform/os.h"
#include "results/core/session.h"
#include "results/core/state.h"
#include "results/ui/chatpanel.h"
#include "results/ui/resoptform.h"
#include "results/ui/resultform.h"

#include <QApplication>
#include <cmath>
#include <QCloseEvent>
#include <QFrame>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

namespace tarn::results {

namespace {

// Parallel tables: index i gives a strip place, its function key and its theme icon name. Place 7
// uses F10, 8 uses F11 and 9 uses F12, matching stripKeys and keyPressEvent.
const int kPlaces[3] = {7, 8, 9};
const char* const kKeys[3] = {"F10", "F11", "F12"};
const char* const kIcons[3] = {"accessories-text-editor", "media-playback-start", "preferences-desktop-theme"};
// Strip size, shared by stripIcons, stripKeys and the UserRights loop in the constructor.
constexpr int kMenuPlaces = 12;

// The pictures of the strip's 12 places (only 7, 8 and 9 are ever shown) and their keys.
std::vector<QIcon> stripIcons()
{
    // Places not listed in kPlaces keep a default-constructed QIcon.
    std::vector<QIcon> icons(kMenuPlaces);
    for (int i = 0; i < 3; ++i)
        icons[size_t(kPlaces[i])] = ui::ThemeIcon(QString::fromLatin1(kIcons[i]));
    return icons;
}

QStringList stripKeys()
{
    QStringList keys;
    // i from 0 to 9 gives F3 to F12 for places 0 to 9, and two Ctrl keys follow for places 10 and
    // 11. So place 7 reads F10 and place 9 reads F12, the same keys kKeys and keyPressEvent use.
    for (int i = 0; i < 10; ++i)
        keys << QStringLiteral("F%1").arg(i + 3);
    keys << QStringLiteral("Ctrl-F3") << QStringLiteral("Ctrl-F4");
    return keys;
}

// Fallback texts that PutMissionVision hands to ReadInfoTexts.
const QString kDefaultMission = QStringLiteral(
    "To report every examination accurately and on time, so that each patient's doctor can act on it with confidence.");
const QString kDefaultVision = QStringLiteral(
    "A laboratory and imaging service our community relies on for careful work, clear results and honest care.");

QLabel* makeLabel(QWidget* parent, const QString& text, double size, const QColor& fore, bool bold = false,
                  bool italic = false, const QString& family = QStringLiteral("Verdana"))
{
    // The background is left as QColor(); callers that want a filled label set the colour and
    // setAutoFillBackground themselves.
    auto* l = new ui::PlainLabel(text, parent);
    ui::SetFont(l, size, bold, italic, family);
    ui::SetColors(l, QColor(), fore);
    return l;
}

// Places 7, 8 and 9 of the result program's icon menu; the other 22 stay hidden.
ui::IconMenuConfig menuConfig()
{
    // Starts from the Cashier preset and widens it to 25 items to match the 25 entries built by
    // the showMenu hook.
    ui::IconMenuConfig c = ui::IconMenuConfig::Cashier();
    c.title = QStringLiteral("InterActive Menu  ");
    c.iconCount = 25;
    // Writes all 25 captions into G().MenuCaptions, empty except places 7, 8 and 9. The place 7
    // text is the same one menuCaption(7) returns.
    c.putCaptions = [] {
        QStringList captions;
        for (int i = 0; i < 25; ++i)
            captions << QString();
        captions[7] = RS().laboratory() ? QStringLiteral(" Laboratory Results Editor ")
                                        : QStringLiteral(" Radiology Department (Results Editor) ");
        captions[8] = QStringLiteral(" Form Animation ");
        captions[9] = QStringLiteral(" Glassy Form ");
        G().MenuCaptions = captions;
    };
    // No function key chooses an item in this menu: F3 to F9 name places 0 to 6, never shown.
    c.keyIcon = [](int key, Qt::KeyboardModifiers mods) -> ui::MenuKey {
        // Any Shift, Ctrl or Alt combination, and the four keys tested next, return the default
        // MenuKey. Every other key returns -1 with the flag true, except Escape, which gets false.
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            return {};
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
            return {};
        return {-1, key != Qt::Key_Escape};
    };
    return c;
}

}  // namespace

MainHooks& Hooks()
{
    // Function-local static, so every caller shares one hooks object, created on first use.
    static MainHooks h;
    return h;
}

InfoTexts PutMissionVision(bool missionVision)
{
    return ReadInfoTexts(missionVision, kDefaultMission, kDefaultVision);
}

MainForm::MainForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    ui::TellFocusWhileInactive(this);
    MainHooks& h = Hooks();
    // Each hook is installed only when empty, so a hook assigned before the form is built is kept.
    if (!h.startProgram)
        h.startProgram = [](const QString& program) {
            return QProcess::startDetached(program, {});
        };
    if (!h.endProgram)
        h.endProgram = [] { QApplication::quit(); };
    if (!h.chooseKind)
        h.chooseKind = [] {
            // Modal; per the hook's contract, ResultKind carries the choice back to
            // MenPicsMouseUp.
            ResOptForm form;
            ui::ShowModal(form);
        };
    if (!h.openEditor)
        h.openEditor = [] {
            ResultForm form;
            // An editor that fails to load is never shown; MenPicsMouseUp still resets ResultKind
            // afterwards.
            if (!form.loaded())
                return;
            // The request goes through Hooks() rather than a captured lambda, so a replaced
            // showTutorial hook is the one used.
            QObject::connect(form.chatPanel(), &ChatPanel::tutorialRequested, &form, [](int topic) { Hooks().showTutorial(topic); });
            ui::ShowModal(form);
        };
    if (!h.showTutorial)
        h.showTutorial = [](int topic) {
            // Opened without holding ModalOpen: the chat goes on being read meanwhile.
            G().TutorialNo = topic;
            ui::TutorForm form(G().TutorialDb);
            form.exec();
        };
    if (!h.showMenu)
        h.showMenu = [] {
            // 25 entries to match menuConfig's iconCount. Only places 7, 8 and 9 are filled, each
            // with its icon, the user's right for that place and its key name.
            std::vector<ui::MenuIconEntry> entries(25);
            for (int i = 0; i < 3; ++i) {
                entries[size_t(kPlaces[i])] = {ui::ThemeIcon(QString::fromLatin1(kIcons[i])), RS().UserRights[size_t(kPlaces[i])],
                                               QString::fromLatin1(kKeys[i])};
            }
            // After ShowModal returns, MainForm::showMenu reads G().MenuChoice to act on the pick.
            ui::xMenuForm menu(entries, menuConfig());
            ui::ShowModal(menu);
        };
    if (!h.openHelp)
        h.openHelp = [] {
            return ShellOpen(QStringLiteral("Open"), QStringLiteral("VantoroHelp.html"), QString(), os::ProgramDir(), 1);
        };

    // Read before the widgets exist; InitialScreen applies it once they are built.
    colour_ = keys::Colors.get(QString::fromLatin1(keys::kMainScreenColorKey), keys::kMainScreenColor);

    logo_ = new ui::ClickLabel(this);
    logo_->setObjectName(QStringLiteral("ResImage"));
    // The picture keeps left of "F1 = Help", which stands on the logo's right half.
    logo_->setPixmap(ui::ThemePixmap(QStringLiteral("applications-science"), 36));
    logo_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    logo_->setIndent(4);
    logo_->setToolTip(QStringLiteral(" F1 or Click to Display the Help Screen... "));
    logo_->setFrameShape(QFrame::Box);
    systemTitle_ = makeLabel(this, QString(), 15.75, Qt::white, false, false, QStringLiteral("Trebuchet MS"));
    ui::SetColors(systemTitle_, ui::Bgr(0x40C0), Qt::white);
    systemTitle_->setAutoFillBackground(true);
    makerLine_ = makeLabel(this, MakerNameLine(), 12, ui::Bgr(0xC0));
    ui::SetColors(makerLine_, ui::Bgr(0xC0C0), ui::Bgr(0xC0));
    makerLine_->setAutoFillBackground(true);
    makerLine_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Mouse tracking lets these labels report moves with no button held.
    for (QLabel* l : {systemTitle_, makerLine_})
        l->setMouseTracking(true);
    logo_->setMouseTracking(true);
    helpLab_ = new ui::ClickLabel(QStringLiteral("F1 = Help"), this);
    helpLab_->setObjectName(QStringLiteral("Label9"));
    ui::SetFont(helpLab_, 6.75, false, false, QStringLiteral("Arial"));
    ui::SetColors(helpLab_, QColor(), Qt::white);
    helpLab_->setCursor(Qt::PointingHandCursor);
    // The logo and the help label both open help, as F1 does.
    for (ui::ClickLabel* l : {logo_, helpLab_})
        connect(l, &ui::ClickLabel::clicked, this, [] { Hooks().openHelp(); });
    swatch_ = new ui::ClickLabel(this);
    swatch_->setObjectName(QStringLiteral("Label3"));
    swatch_->setToolTip(QStringLiteral(" Click to change background color... "));
    swatch_->setCursor(Qt::PointingHandCursor);
    swatch_->setFrameShape(QFrame::Box);
    connect(swatch_, &ui::ClickLabel::clicked, this, &MainForm::chooseColour);
    strip_ = new ui::IconStrip(stripIcons(), stripKeys(), this);
    // Releasing a strip icon takes the same path as F10 to F12 and the pop-up menu.
    connect(strip_, &ui::IconStrip::iconReleased, this, &MainForm::MenPicsMouseUp);
    connect(strip_, &ui::IconStrip::iconHovered, this, [this](int place) {
        // No captions appear while the login panel is up.
        if (!locked())
            showCaption(menuCaption(place));
    });
    connect(strip_, &ui::IconStrip::hoverReset, this, &MainForm::ResetHoverStates);
    capPanel_ = makeLabel(this, QString(), 10, Qt::white, true);
    capPanel_->setObjectName(QStringLiteral("CapPanel"));
    capPanel_->setAlignment(Qt::AlignCenter);
    capPanel_->hide();
    xPanel_ = new ui::TitleButtons(this);
    connect(xPanel_, &ui::TitleButtons::clicked, this, &MainForm::titleButtonClicked);
    connect(xPanel_, &ui::TitleButtons::hovered, this, &MainForm::showCaption);
    setMouseTracking(true);

    wallpaper_ = new ui::Wallpaper(this);
    connect(wallpaper_, &ui::Wallpaper::hovered, this, &MainForm::ResetHoverStates);
    connect(wallpaper_, &ui::Wallpaper::rightClicked, this, [this] {
        if (!locked())
            wallpaper_->askStretch();
    });
    for (int i = 0; i < 4; ++i) {
        // Labels 0 and 2 are headings: larger, bold and unwrapped. Labels 1 and 3 are body text:
        // italic and word-wrapped. All four stay hidden until CenterVision shows them.
        const bool heading = i % 2 == 0;
        visLab_[size_t(i)] = makeLabel(this, QString(), heading ? 15.75 : 12, heading ? ui::Bgr(0xFFFF) : Qt::white, heading,
                                       !heading);
        visLab_[size_t(i)]->setWordWrap(!heading);
        visLab_[size_t(i)]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        visLab_[size_t(i)]->hide();
    }
    eventPic_ = new ui::PlainLabel(this);
    countdown_ = makeLabel(this, QString(), 9.75, ui::Bgr(0xFFFF), false, true);
    countdown_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    encLab_ = makeLabel(this, QString(), 10, Qt::white, true);
    encLab_->hide();

    // The login panel.
    secuPanel_ = new QFrame(this);
    secuPanel_->setObjectName(QStringLiteral("SecuPanel"));
    // Sized in twips through Px. The children below are then placed in plain pixels relative to
    // the panel.
    secuPanel_->setFixedSize(ui::Px(5355), ui::Px(3315));
    secuPanel_->setAutoFillBackground(true);
    secuPanel_->setMouseTracking(true);
    auto* lockedLab = makeLabel(secuPanel_, QStringLiteral("System is Locked  "), 12, Qt::white, true);
    lockedLab->setAutoFillBackground(true);
    ui::SetColors(lockedLab, ui::Bgr(0x800080), Qt::white);
    lockedLab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Leaves 40 px at the right for the close button, which starts at width - 34.
    lockedLab->setGeometry(4, 4, secuPanel_->width() - 40, 26);
    auto* closeButton = new QPushButton(QStringLiteral("X"), secuPanel_);
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setToolTip(QStringLiteral(" Click to close window... "));
    closeButton->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; font: bold 11pt; }").arg(ui::Bgr(0xC0).name()));
    closeButton->setGeometry(secuPanel_->width() - 34, 4, 30, 26);
    // The close button asks through requestQuit, exactly as Escape does.
    connect(closeButton, &QPushButton::clicked, this, [this] { requestQuit(); });
    auto* userLab = makeLabel(secuPanel_, QStringLiteral("&Username:"), 10, Qt::white, true);
    auto* passLab = makeLabel(secuPanel_, QStringLiteral("&Password:"), 10, Qt::white, true);
    userBox_ = new QLineEdit(secuPanel_);
    passwordBox_ = new QLineEdit(secuPanel_);
    userBox_->setMaxLength(15);
    passwordBox_->setMaxLength(20);
    passwordBox_->setEchoMode(QLineEdit::Password);
    userLab->setBuddy(userBox_);
    passLab->setBuddy(passwordBox_);
    for (QLineEdit* box : {userBox_, passwordBox_}) {
        box->setFont(QFont(QStringLiteral("Verdana"), 12));
        // The filter makes Up and Down swap between the two boxes and lets a move over the user
        // box reset hover looks.
        box->installEventFilter(this);
    }
    userLab->setGeometry(110, 44, 100, 24);
    userBox_->setGeometry(110, 68, 230, 30);
    passLab->setGeometry(110, 104, 100, 24);
    passwordBox_->setGeometry(110, 128, 230, 30);
    // The highlight frame behind the login picture, shown while the mouse is over the picture
    // or its caption.
    loginFrame_ = new ui::Shape(secuPanel_, ui::Bgr(0xFFFF));
    loginFrame_->setGeometry(12, 54, 92, 92);
    loginFrame_->hide();
    auto* logPic = new QPushButton(secuPanel_);
    logPic_ = logPic;
    logPic->setIcon(QIcon(ui::LoginPicture(64)));
    logPic->setIconSize(QSize(64, 64));
    logPic->setFlat(true);
    logPic->setFocusPolicy(Qt::NoFocus);
    logPic->setGeometry(18, 60, 80, 80);
    connect(logPic, &QPushButton::clicked, this, &MainForm::login);
    auto* loginText = new QPushButton(QStringLiteral("F5 = Login to System"), secuPanel_);
    loginCaption_ = loginText;
    for (QPushButton* b : {logPic_, loginCaption_}) {
        b->setMouseTracking(true);
        // The filter sees moves over the picture and its caption and shows the highlight frame.
        b->installEventFilter(this);
    }
    loginText->setFlat(true);
    loginText->setFocusPolicy(Qt::NoFocus);
    loginText->setStyleSheet(QStringLiteral("QPushButton { color: yellow; font: bold 10pt 'Verdana'; }"));
    loginText->setGeometry(110, 166, 230, 26);
    connect(loginText, &QPushButton::clicked, this, &MainForm::login);
    auto* lockPic = new ui::PlainLabel(secuPanel_);
    lockPic->setPixmap(ui::ThemePixmap(QStringLiteral("system-lock-screen"), 24));
    lockPic->setToolTip(QStringLiteral(" Locked by Billing...  "));
    lockPic->setGeometry(18, 166, 28, 28);
    auto* version = makeLabel(secuPanel_, RS().VersionText, 8, Qt::white);
    version->setGeometry(secuPanel_->width() - 80, secuPanel_->height() - 22, 74, 18);
    version->setAlignment(Qt::AlignRight);
    // Enter in the password box logs in; Enter in the user box only moves focus to the password
    // box.
    connect(passwordBox_, &QLineEdit::returnPressed, this, &MainForm::login);
    connect(userBox_, &QLineEdit::returnPressed, this, [this] { passwordBox_->setFocus(); });

    // Startup order: titles, wallpaper, countdown and colour first. The info texts are read with
    // the mission-and-vision default, and PutMessagesVIS may then replace them from the board
    // marker. The strip is filled but disabled and the info area hidden, so the window opens
    // locked with focus in the user box.
    InitialScreen();
    info_ = PutMissionVision(true);
    PutMessagesVIS();
    AssignAccess();
    std::vector<bool> shown(kMenuPlaces);
    for (int i = 0; i < kMenuPlaces; ++i)
        shown[size_t(i)] = RS().UserRights[size_t(i)];
    // An empty order string goes to StripOrder when CentralMostUsed is set; otherwise the saved
    // PharmOrder is used.
    const QString order = keys::CentralMostUsed.get() ? QString() : keys::PharmOrder.get();
    strip_->putMenuPictures(shown, ui::StripOrder(order, kMenuPlaces));
    strip_->setIconsEnabled(false);
    CenterVision(false);
    secuPanel_->show();
    secuPanel_->raise();
    userBox_->setFocus();
}

void MainForm::InitialScreen()
{
    const ResultState& s = RS();
    const bool lab = s.laboratory();
    systemTitle_->setText((lab ? QStringLiteral("  Laboratory System (Offline Mode) ") : QStringLiteral("  Radiology System (Offline Mode) ")) +
                     s.VersionText);
    setWindowTitle((lab ? QStringLiteral("Laboratory System ") : QStringLiteral("Radiology System ")) + s.VersionText);
    wallpaper_->load();
    placeWallpaper();
    const Countdown c = PutAdText();
    countdown_->setText(c.text);
    QImage ev;
    if (!c.picturePath.isEmpty())
        ev = QImageReader(c.picturePath).read();
    eventPic_->setPixmap(ev.isNull() ? ui::ThemePixmap(QStringLiteral("x-office-calendar"), 32) : QPixmap::fromImage(ev));
    eventPic_->setVisible(c.showPicture);
    // Runs last so the swatch, strip, caption and login boxes all pick up the stored colour.
    applyColour(colour_);
}

void MainForm::applyColour(const QColor& c)
{
    colour_ = c;
    // Black text only for exact white; any other colour gets white text.
    const QColor text = c == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    ui::PaintSwatch(swatch_, c);
    strip_->setColor(c, true);
    ui::SetColors(capPanel_, c, text);
    ui::SetColors(xPanel_, c);
    for (QLineEdit* box : {userBox_, passwordBox_})
        box->setStyleSheet(QStringLiteral("QLineEdit { color: white; background: %1; } QLineEdit:focus { color: #000080; "
                                          "background: #FFC080; }")
                               .arg(c.name()));
    QPalette pal = secuPanel_->palette();
    // The gradient is regenerated on every call at the panel's current size.
    pal.setBrush(QPalette::Window, QBrush(ui::PaintRandomGradient(secuPanel_->size(), c)));
    secuPanel_->setPalette(pal);
    // paintEvent reads colour_, so the window gradient repaints in the new colour.
    update();
}

void MainForm::chooseColour()
{
    // The colour can't be changed while the login panel is up.
    if (locked())
        return;
    QColor c = colour_;
    if (ui::ChooseFormColor(this, QStringLiteral("MainForm"), swatch_, c))
        applyColour(c);
    // Called whether or not a colour was chosen, so the window is back in front after the dialog.
    activateWindow();
}

void MainForm::showCaption(const QString& text)
{
    capPanel_->setText(text);
    placeCaption();
    capPanel_->show();
    capPanel_->raise();
}

QString MainForm::caption() const
{
    // Empty while the caption panel is hidden, even if it still holds old text.
    return capPanel_->isHidden() ? QString() : capPanel_->text();
}

void MainForm::ResetHoverStates()
{
    // Shared reset: called on window mouse moves, wallpaper hovers, the strip's hoverReset, moves
    // over the user box and lock().
    xPanel_->resetLooks();
    strip_->putBackMenus();
    capPanel_->hide();
    loginFrame_->hide();
    logPic_->setFlat(true);
}

QWidget* MainForm::loginPicture() const
{
    return logPic_;
}

QWidget* MainForm::loginCaption() const
{
    return loginCaption_;
}

bool MainForm::loginHighlighted() const
{
    return !loginFrame_->isHidden();
}

void MainForm::mouseMoveEvent(QMouseEvent* event)
{
    // Any move that reaches the window itself means the mouse left the hover targets.
    ResetHoverStates();
    QWidget::mouseMoveEvent(event);
}

void MainForm::toggleVision()
{
    if (locked())
        return;
    // Saved to InfoAreaShown so login, activation and the editor's return restore the same choice.
    const bool show = !infoShown();
    CenterVision(show);
    keys::InfoAreaShown.set(show);
}

void MainForm::titleButtonClicked(int button)
{
    switch (button) {
    case ui::TitleButtons::Quit: requestQuit(); return;
    case ui::TitleButtons::Minimise: showMinimized(); return;
    case ui::TitleButtons::Menu:
        // The pop-up menu is refused while locked; quitting and minimising are not.
        if (!locked())
            showMenu();
        return;
    case ui::TitleButtons::Vision: toggleVision(); return;
    default: return;
    }
}

void MainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width(), h = height();
    // The title strip, in twips as it was designed: the free width right of the logo goes
    // 60 % to the titles and 40 % to the icon strip.
    logo_->setGeometry(ui::Px(60), ui::Px(60), ui::Px(1695), ui::Px(1035));
    helpLab_->adjustSize();
    helpLab_->move(ui::Px(690), ui::Px(570));
    helpLab_->raise();
    xPanel_->move(w - (xPanel_->width() + ui::Px(60)), ui::Px(60));
    // Worked example: if Tw(w) is 19200 and the buttons take 1200 twips, a = 19200 - (1695 + 1200
    // + 120) = 16185. That gives c = 9711 and b = 6474, so the titles are 9681 twips wide from
    // 1770 and the separator sits at 11481.
    const long a = ui::Tw(w) - (1695 + ui::Tw(xPanel_->width()) + 120);
    const long c = std::lround(a * 0.6), b = std::lround(a * 0.4);
    systemTitle_->setGeometry(ui::Px(1770), ui::Px(60), ui::Px(c - 30), ui::Px(435));
    makerLine_->setGeometry(ui::Px(1770), ui::Px(495), ui::Px(c - 30), ui::Px(390));
    swatch_->setGeometry(ui::Px(1830), ui::Px(720), ui::Px(315), ui::Px(315));
    swatch_->raise();
    separator_ = ui::Px(1770 + c);
    // The strip starts at the separator and gets 750 twips less than its 40 % share.
    strip_->place(separator_, ui::Px(b - 750));
    placeCaption();
    placeWallpaper();
    eventPic_->setGeometry(w - 48, h - 48, 40, 40);
    countdown_->setGeometry(w - 460, h - 40, 404, 24);
    encLab_->setGeometry(10, h - 30, 600, 22);
    // The login panel is recentred on every resize.
    secuPanel_->move((w - secuPanel_->width()) / 2, (h - secuPanel_->height()) / 2);
    // The info area is centred on the window size, so it is relaid out last.
    layoutInfo();
}

void MainForm::paintEvent(QPaintEvent*)
{
    // A vertical gradient from colour_ to black, a white line under the title strip at 1140 twips,
    // and the separator from resizeEvent.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, colour_);
    g.setColorAt(1, Qt::black);
    p.fillRect(rect(), g);
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(0, ui::Px(1140), width(), ui::Px(1140));
    p.drawLine(separator_, ui::Px(60), separator_, ui::Px(1080));
}

// Under the icon strip, as wide as the strip. A caption longer than that (the strip is narrow
// on a small screen) widens the panel to the left, its right edge staying under the strip's.
void MainForm::placeCaption()
{
    const int right = strip_->x() + ui::Px(330) + strip_->panelWidth();
    // The width is at least the strip's panel and at most right, so the panel never starts left of
    // x = 0. Example: panelWidth 300, hint 400 and Px(240) of 16 give width 416; with right at 900
    // the panel spans 484 to 900.
    const int width = std::min(right, std::max(strip_->panelWidth(), capPanel_->sizeHint().width() + ui::Px(240)));
    capPanel_->setGeometry(right - width, ui::Px(1170), width, ui::Px(330));
}

void MainForm::placeWallpaper()
{
    // Under the title strip; shown at its own size unless too tall for the screen.
    wallpaper_->place(ui::Px(1140), ui::Px(100), ui::Px(2000));
}

bool MainForm::locked() const
{
    // Locked means the login panel is shown.
    return secuPanel_->isVisible() || secuPanel_->isVisibleTo(const_cast<MainForm*>(this));
}

QString MainForm::titleLine() const
{
    return makerLine_->text();
}

QString MainForm::userLine() const
{
    // Empty while the user label is hidden, which is the case whenever the window is locked.
    return encLab_->isVisibleTo(const_cast<MainForm*>(this)) ? encLab_->text() : QString();
}

bool MainForm::infoShown() const
{
    // CenterVision switches all four labels together, so label 0 stands for the whole area.
    return visLab_[0]->isVisibleTo(const_cast<MainForm*>(this));
}

QString MainForm::menuCaption(int place) const
{
    switch (place) {
    case 7:
        return RS().laboratory() ? QStringLiteral(" Laboratory Results Editor ")
                                 : QStringLiteral(" Radiology Department (Results Editor) ");
    // Captions for 8 and 9 reflect the current G() flags, recomputed on each hover.
    case 8: return QStringLiteral(" Form Animation ") + (G().FormAnimation ? QStringLiteral(" Click to Disable") : QStringLiteral(" Click to Enable"));
    case 9: return QStringLiteral(" Glassy Form ") + (G().GlassyForm ? QStringLiteral(" Click to Disable") : QStringLiteral(" Click to Enable"));
    default: return {};
    }
}

void MainForm::PutMessagesVIS()
{
    // When the board marker has a value, the texts are reread with missionVision = !marker; with
    // no value, the earlier info_ is kept.
    if (const auto board = LastBoardMarker())
        info_ = PutMissionVision(!*board);
    visLab_[0]->setText(info_.firstHeading);
    visLab_[1]->setText(info_.firstText.trimmed());
    visLab_[2]->setText(info_.secondHeading);
    visLab_[3]->setText(info_.secondText);
    layoutInfo();
}

void MainForm::layoutInfo()
{
    const int w = width(), h = height();
    // Mission (labels 0 and 1) and vision (2 and 3), or the admin's message alone.
    const bool mv = !info_.adminMessage();
    // An admin message gets a wider 7000-twip column, and its height is capped at 6500 twips
    // below.
    const int missionW = ui::Px(mv ? 5295 : 7000), visionW = ui::Px(5565);
    QFontMetrics missionFont(visLab_[1]->font());
    // Height is measured by wrapping into the column width with a very tall rectangle, plus 8 px.
    int missionH = missionFont.boundingRect(QRect(0, 0, missionW, 100000), Qt::TextWordWrap, visLab_[1]->text()).height() + 8;
    if (!mv)
        missionH = std::min(missionH, ui::Px(6500));
    QFontMetrics visionFont(visLab_[3]->font());
    const int visionH = visionFont.boundingRect(QRect(0, 0, visionW, 100000), Qt::TextWordWrap, visLab_[3]->text()).height() + 8;
    const int head = 32;
    const int textGap = ui::Px(510);
    // Worked example with Px(510) of 34, Px(2910) of 194, visionH of 100 and h of 800: block = 34
    // + 194 + 34 + 100 = 362, missionTop = 219 and visionTop = 219 + 34 + 194 = 447.
    const int block = mv ? ui::Px(510) + ui::Px(2910) + textGap + visionH : textGap + missionH;
    const int missionTop = (h - block) / 2;
    visLab_[0]->setGeometry((w - 400) / 2, missionTop, 400, head);
    visLab_[1]->setGeometry((w - missionW) / 2, missionTop + textGap, missionW, missionH);
    // Without mission and vision, labels 2 and 3 share the mission's top.
    const int visionTop = mv ? missionTop + textGap + ui::Px(2910) : missionTop;
    visLab_[2]->setGeometry((w - 400) / 2, visionTop, 400, head);
    visLab_[3]->setGeometry((w - visionW) / 2, visionTop + textGap, visionW, visionH);
}

void MainForm::CenterVision(bool show)
{
    // The title buttons are told the state, so the Vision button matches what is on screen.
    xPanel_->setVisionShown(show);
    layoutInfo();
    for (QLabel* l : visLab_)
        l->setVisible(show);
}

void MainForm::login()
{
    // F5 and Enter can reach this while unlocked; it then does nothing.
    if (!locked())
        return;
    const LoginAnswer o = Login(userBox_->text(), passwordBox_->text());
    if (o.kind != LoginAnswer::Accepted) {
        // On refusal the window stays locked and both boxes keep their text.
        ui::ShowShortMessage(o.message, 1, 1);
        return;
    }
    makerLine_->setText(BranchCaption());
    encLab_->setText(QStringLiteral("User: ") + G().CurrentUser + QStringLiteral(" (") + o.fullName + QLatin1Char(')'));
    encLab_->show();
    passwordBox_->clear();
    // Cleared so requestQuit's quit-without-asking case no longer applies.
    firstActivate_ = false;
    secuPanel_->hide();
    strip_->setIconsEnabled(true);
    CenterVision(keys::InfoAreaShown.get());
    if (keys::MenuAutoPop.get())
        showMenu();
    // A user with the editor right goes straight into it after login.
    if (RS().UserRights[7])
        MenPicsMouseUp(7);
}

void MainForm::showMenu()
{
    capPanel_->hide();
    // Reset to -1 so closing the menu without a pick does nothing.
    G().MenuChoice = -1;
    Hooks().showMenu();
    if (G().MenuChoice >= 0)
        MenPicsMouseUp(G().MenuChoice);
}

void MainForm::MenPicsMouseUp(int place)
{
    // Strip releases, F10 to F12 and menu picks all pass this check, and each place below also
    // checks its UserRights entry.
    if (locked())
        return;
    capPanel_->hide();
    ResultState& s = RS();
    if (place == 7 && s.UserRights[7]) {
        if (s.laboratory()) {
            // Laboratory goes straight to its kind; radiology asks the chooser, and a cancelled
            // chooser leaves KindNone so no editor opens.
            s.ResultKind = KindLab;
        } else {
            s.ResultKind = KindNone;
            s.ResOptMode = 1;
            Hooks().chooseKind();
        }
        if (s.ResultKind != KindNone) {
            // The info area is hidden while the editor is open, then restored from the saved
            // setting.
            CenterVision(false);
            Hooks().openEditor();
            CenterVision(keys::InfoAreaShown.get());
        }
        // Reset so changeEvent, which shows the info area only when ResultKind is KindNone, shows
        // it again.
        s.ResultKind = KindNone;
    } else if (place == 8 && s.UserRights[8]) {
        const bool on = G().FormAnimation;
        const QString text = kCrLf + (on ? QStringLiteral("Form Animation is currently Enabled.") : QStringLiteral("Form Animation is currently Disabled.")) +
                             kCrLf + kCrLf + QStringLiteral("Do you really want to") + kCrLf +
                             (on ? QStringLiteral("Disable Form Animation?") : QStringLiteral("Enable Form Animation?"));
        // Answer 1 is Yes; the saved setting and the live G() flag are changed together.
        if (ui::ShowShortMessage(text, 2, 1) == 1) {
            keys::FormAnimation.set(!on);
            G().FormAnimation = !on;
        }
    } else if (place == 9 && s.UserRights[9]) {
        const bool on = G().GlassyForm;
        const QString text = kCrLf + (on ? QStringLiteral("Glassy Form is currently Enabled.") : QStringLiteral("Glassy Form is currently Disabled.")) +
                             kCrLf + kCrLf + QStringLiteral("Do you really want to") + kCrLf +
                             (on ? QStringLiteral("Disable Glassy Form?") : QStringLiteral("Enable Glassy Form?"));
        if (ui::ShowShortMessage(text, 2, 1) == 1) {
            keys::Glass.set(!on);
            G().GlassyForm = !on;
            // Opacity is reapplied as for an active window, so the new glassy setting takes effect
            // at once.
            ui::PutOpacity(this, false);
        }
    } else {
        // No right, or a place other than 7 to 9, returns without activating the window or
        // reopening the menu.
        return;
    }
    activateWindow();  // back in front with its title buttons once the editor or the question closes
    if (keys::MenuAutoPopAgain.get())
        showMenu();
}

void MainForm::lock()
{
    // Lock() runs first, then the window goes back to its startup locked look with focus in the
    // user box.
    Lock();
    encLab_->hide();
    makerLine_->setText(MakerNameLine());
    CenterVision(false);
    ResetHoverStates();
    strip_->setIconsEnabled(false);
    secuPanel_->show();
    secuPanel_->raise();
    userBox_->setFocus();
}

void MainForm::quitToMenu()
{
    // Set before endProgram, so closeEvent accepts any close that follows without asking again.
    ending_ = true;
    ui::StartMenuProgramOrSay(Hooks().startProgram, this);
    Hooks().endProgram();
}

bool MainForm::requestQuit()
{
    // A window never activated, not active, locked and not visible quits to the menu program
    // without asking.
    if (firstActivate_ && !isActiveWindow() && locked() && !isVisible()) {
        quitToMenu();
        return true;
    }
    if (!locked()) {
        // Unlocked: answer 1 quits, 2 locks, and any other answer keeps the program running
        // unlocked.
        const int a = ui::ShowShortMessage(kCrLf + QStringLiteral("Do you really want to QUIT this system?") + kCrLf + kCrLf +
                                               QStringLiteral("Yes = Continue with QUIT") + kCrLf +
                                               QStringLiteral("No = Just Lock the System"),
                                           3, 1);
        if (a == 1) {
            quitToMenu();
            return true;
        }
        if (a == 2)
            lock();
        return false;
    }
    // Locked: YES quits to the menu program and NO keeps the program; Esc leaves the box
    // without either answer, and the program closes without starting the menu program.
    const int a = ui::ShowShortMessage(kCrLf + kCrLf + QStringLiteral("Do you really want to QUIT this system?"), 2, 1);
    if (a == 2)
        return false;
    if (a == 1) {
        quitToMenu();
    } else {
        ending_ = true;
        Hooks().endProgram();
    }
    return true;
}

void MainForm::closeEvent(QCloseEvent* event)
{
    // While ending_ is set the close is accepted at once; otherwise the outcome of requestQuit
    // decides.
    if (ending_ || requestQuit())
        event->accept();
    else
        event->ignore();
}

void MainForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only activation changes matter here.
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        firstActivate_ = false;
        PutMessagesVIS();
        // The info area returns only when the window is unlocked, no editor kind is pending and
        // the saved setting says so.
        CenterVision(!locked() && RS().ResultKind == KindNone && keys::InfoAreaShown.get());
        ui::PutOpacity(this, false);
        xPanel_->showButtons(true);
    } else {
        // An inactive window turns translucent, hides its title buttons and its info area.
        ui::PutOpacity(this, true);
        xPanel_->showButtons(false);
        CenterVision(false);
    }
}

bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == userBox_ || watched == passwordBox_)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            (watched == userBox_ ? passwordBox_ : userBox_)->setFocus();
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove && watched == userBox_)
        ResetHoverStates();
    // Over the login picture or its caption the picture gets its border and frame; the move
    // stops here, or the login panel under them would put every look back to rest.
    if (event->type() == QEvent::MouseMove && (watched == logPic_ || watched == loginCaption_) &&
        static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
        logPic_->setFlat(false);
        loginFrame_->show();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainForm::keyPressEvent(QKeyEvent* event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    // Shift+F8 and Shift+F9 are checked before the general modifier test, which would otherwise
    // pass them to the base class.
    if (mods == Qt::ShiftModifier && key == Qt::Key_F8) {
        showMinimized();
        return;
    }
    if (mods == Qt::ShiftModifier && key == Qt::Key_F9) {
        toggleVision();
        return;
    }
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (key) {
    case Qt::Key_Escape: requestQuit(); return;
    case Qt::Key_F1: Hooks().openHelp(); return;
    case Qt::Key_F2:
        if (!locked())
            showMenu();
        return;
    case Qt::Key_F5:
        if (locked())
            login();
        return;
    // No lock or rights check here; MenPicsMouseUp does both.
    case Qt::Key_F10: MenPicsMouseUp(7); return;
    case Qt::Key_F11: MenPicsMouseUp(8); return;
    case Qt::Key_F12: MenPicsMouseUp(9); return;
    default: QWidget::keyPressEvent(event);
    }
}

}  // namespace tarn::results
