/*
 * The launcher's main window: it builds the online check and the service model from the injected
 * deps, lays out the item panel, the frame's lines and the service and notice panels, and cuts a
 * rounded, shadowed outline with a mask. Three timers start on the first show: a one-second tick
 * for the online and notice countdowns, a one-minute database watch and a one-second service
 * refresh. Item clicks pass through clickItem, which starts the online check, quits, or launches
 * and closes. Hover looks and passing hints stay until a mouse move over the background puts back
 * the item hint kept in currentHint_.
 */
#include "menuwindow.h"

#include "hoverlabel.h"
#include "itempanel.h"
#include "noticepanelwidget.h"
#include "servicepanelwidget.h"

#include "framework/ui/boxes.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "launcher/core/config.h"
#include "platform/os.h"
#include "platform/settings.h"

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace tarn::launcher {

namespace {
// Sizes are given in twips and divided by 15 to get pixels: 13860 / 15 = 924 wide and 8085 / 15 =
// 539 high.
constexpr int kTwips = 15;
constexpr int kWidth = 13860 / kTwips;
constexpr int kHeight = 8085 / kTwips;
// The widget is kShadow larger on each axis to make room for the offset shadow; kCorner is a
// diameter, halved wherever it is used as a radius.
constexpr int kShadow = 5;
constexpr int kCorner = 25;

// Rest and lit looks for the X and _ labels; lightWindowButton lights one of them and rests the
// other.
const QString kCloseRest = QStringLiteral("background-color: #c00000; color: white;");
const QString kCloseLit = QStringLiteral("background-color: #ff0000; color: white;");
const QString kMinimiseRest = QStringLiteral("background-color: #0000ff; color: white;");
const QString kMinimiseLit = QStringLiteral("background-color: #c0c0ff; color: white;");

// Builds "v" + major.minor and adds the patch part only when it is not "0": "2.3.0" gives "v2.3",
// "2.3.1" gives "v2.3.1", and "2" gives "v2.0" because the missing minor defaults to "0".
QString VersionText()
{
    const QStringList v = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    QString t = QStringLiteral("v") + v.value(0, QStringLiteral("1")) + QLatin1Char('.') + v.value(1, QStringLiteral("0"));
    if (v.value(2, QStringLiteral("0")) != QLatin1String("0"))
        t += QLatin1Char('.') + v.value(2);
    return t;
}

// Masks to the low 24 bits, so only the three colour bytes of a stored swatch reach the
// conversion.
QColor bgr(qint64 v)
{
    return settings::ColorFromBgr(v & 0xFFFFFF);
}

// A caption counts as lit when its text starts with '-', the first character of the "- text -"
// wrapping that the light functions add.
bool wrapped(const QLabel* l)
{
    return l->text().startsWith(QLatin1Char('-'));
}
}  // namespace

MenuWindow::MenuWindow(StartState state, MenuDeps deps, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), state_(std::move(state)), deps_(std::move(deps))
{
    setWindowTitle(QStringLiteral("Vantoro Menu..."));
    // Closing hides the window but does not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    ui::TellFocusWhileInactive(this);
    setMouseTracking(true);
    setFixedSize(kWidth + kShadow, kHeight + kShadow);
    swatch_ = config::MenuBackColor();
    // A cached copy of the database state that watchDatabase refreshes and showDatabasePictures
    // displays.
    databaseReadable_ = state_.databaseReadable();

    // An empty probe falls back to ProbeFtp, so OnlineCheck always receives a callable.
    if (!deps_.probe)
        deps_.probe = [](const QString& url) { return ProbeFtp(url); };
    // notice_ is declared before online_ and service_, so it already exists when they take
    // references to it here.
    online_ = std::make_unique<OnlineCheck>(notice_, deps_.probe, deps_.starter, this);
    online_->setUrl(deps_.onlineUrl);
    online_->setRdpCommand(deps_.remoteDesktop);
    online_->setSwatch(swatch_);

    ServicePanelContext ctx;
    ctx.appDir = state_.appDir;
    ctx.serverPath = state_.serverPath;
    ctx.workstationBranch = state_.workstationBranch;
    ctx.windowsUser = state_.windowsUser;
    ctx.isAdminPassword = deps_.isAdminPassword;
    // deps_.service is dereferenced without a check, so callers must set it.
    service_ = std::make_unique<ServicePanel>(ctx, *deps_.service, notice_, this);
    service_->setTimeIndex(config::TimeInterval());

    // The items first: the frame's lines and the other panels lie over their panel's corners.
    items_ = new ItemPanel(state_.windowsUser, notice_, *online_, this);
    connect(items_, &ItemPanel::itemClicked, this, &MenuWindow::clickItem);
    // Whenever an item lights up, the colour key and the window buttons rest, so the item is the
    // only thing shown as lit.
    connect(items_, &ItemPanel::itemLit, this, [this] {
        restColourKey();
        restWindowButtons();
    });
    connect(items_, &ItemPanel::hintChanged, this, &MenuWindow::showHint);
    buildLines();
    servicePanel_ = new ServicePanelWidget(*service_, this);
    // The notice panel takes the service panel's geometry and is created after it, so it lies over
    // the same area.
    servicePanel_->move(415, 262);
    noticePanel_ = new NoticePanelWidget(notice_, this);
    noticePanel_->setGeometry(servicePanel_->geometry());
    // rest() sends the idle hint through hintChanged, which is already connected to showHint, so
    // currentHint_ starts out as the idle hint.
    items_->rest();
    service_->refresh();

    // The window's outline: rounded face and its shadow.
    QBitmap outline(size());
    // In the mask, color0 pixels are cut away and color1 pixels are kept. The kept area is the
    // union of the face and its copy offset by kShadow, so presses outside both rounded shapes do
    // not reach the window.
    outline.fill(Qt::color0);
    {
        QPainter p(&outline);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(QRectF(0, 0, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
        p.drawRoundedRect(QRectF(kShadow, kShadow, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
    }
    setMask(outline);

    // Pops every stacked override cursor, including the wait cursor that clickItem leaves in place
    // while a server check is busy.
    connect(online_.get(), &OnlineCheck::finished, this, [] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    // launched is emitted before close so that listeners see the item before the window goes.
    connect(online_.get(), &OnlineCheck::quitRequested, this, [this] {
        emit launched(ItemServer);
        close();
    });
    // The timers are only set up here; showEvent starts them.
    secondTimer_.setInterval(1000);
    connect(&secondTimer_, &QTimer::timeout, this, &MenuWindow::oneSecond);
    watchTimer_.setInterval(60000);
    connect(&watchTimer_, &QTimer::timeout, this, &MenuWindow::watchDatabase);
    serviceTimer_.setInterval(1000);
    connect(&serviceTimer_, &QTimer::timeout, service_.get(), &ServicePanel::refresh);

    notice_.setChecking(CheckingServerCaption(), swatch_, true);
    // applyColours touches the lines and servicePanel_, so it has to run after buildLines and
    // after the panel is created.
    applyColours();
    showDatabasePictures();
}

MenuWindow::~MenuWindow() = default;

void MenuWindow::buildLines()
{
    // The plain lines pass the pointer's moves and presses up to the window, which drags.
    auto line = [this](const QString& text, const QRect& r) {
        // Mouse tracking makes the label produce move events even when no button is held, so
        // hovering over a line still resets the lit looks.
        auto* l = new ui::PlainLabel(text, this);
        l->setGeometry(r);
        l->setMouseTracking(true);
        return l;
    };
    title_ = line(ProductTitle() + QStringLiteral(" (Offline Mode) ") + VersionText(), QRect(30, 16, 600, 30));
    QFont tf = title_->font();
    tf.setPointSize(15);
    tf.setBold(true);
    title_->setFont(tf);
    hostLine_ = line(QStringLiteral("Workstation: ") + os::ComputerName() + QStringLiteral("   User: ") + state_.windowsUser,
                     QRect(32, 48, 560, 20));
    serverLine_ = line(state_.serverLine, QRect(620, 40, 280, 40));
    serverLine_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    serverLine_->setToolTip(QStringLiteral("Click for the offline service's error log"));
    QFont sf = serverLine_->font();
    sf.setBold(true);
    serverLine_->setFont(sf);
    organisationLine_ = line(state_.organisationLine, QRect(415, 205, 499, 48));
    organisationLine_->setAlignment(Qt::AlignCenter);
    organisationLine_->setWordWrap(true);
    QFont of = organisationLine_->font();
    of.setPointSize(14);
    of.setBold(true);
    organisationLine_->setFont(of);
    databaseReadablePicture_ = line(QString(), QRect(860, 90, 40, 40));
    databaseReadablePicture_->setPixmap(ui::ThemePixmap(QStringLiteral("drive-harddisk"), 40));
    databaseReadablePicture_->setToolTip(QStringLiteral("The system database can be read."));
    databaseUnreadablePicture_ = line(QString(), QRect(860, 90, 40, 40));
    databaseUnreadablePicture_->setPixmap(ui::ThemePixmap(QStringLiteral("dialog-error"), 40));
    databaseUnreadablePicture_->setToolTip(QStringLiteral("The system database cannot be read."));

    // The hint box is 3975 / 15 = 265 pixels wide and 885 / 15 = 59 pixels high.
    hint_ = line(QString(), QRect(72, 452, 3975 / kTwips, 885 / kTwips));
    hint_->setFrameShape(QFrame::Box);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    QFont hf(QStringLiteral("DejaVu Sans Mono"));
    hf.setPointSize(7);
    hint_->setFont(hf);

    closeLabel_ = new HoverLabel(QStringLiteral("X"), this);
    closeLabel_->setGeometry(kWidth - 34, 10, 22, 20);
    minimiseLabel_ = new HoverLabel(QStringLiteral("_"), this);
    minimiseLabel_->setGeometry(kWidth - 60, 10, 22, 20);
    for (QLabel* l : {static_cast<QLabel*>(closeLabel_), static_cast<QLabel*>(minimiseLabel_)}) {
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    connect(closeLabel_, &HoverLabel::hovered, this, [this] { lightWindowButton(true); });
    connect(minimiseLabel_, &HoverLabel::hovered, this, [this] { lightWindowButton(false); });
    connect(closeLabel_, &HoverLabel::released, this, &QWidget::close);
    connect(minimiseLabel_, &HoverLabel::released, this, [this] {
        // Minimising first puts back the item hint that the passing hint replaced, so the window
        // shows that hint again when restored.
        if (!currentHint_.isEmpty())
            hint_->setText(currentHint_);
        restWindowButtons();
        showMinimized();
    });

    colourKey_ = new HoverLabel(this);
    colourKey_->setGeometry(18, 484, 28, 28);
    colourKey_->setPixmap(ui::ThemePixmap(QStringLiteral("applications-graphics"), 24));
    colourKey_->setAlignment(Qt::AlignCenter);
    colourCaption_ = new HoverLabel(QStringLiteral("Color"), this);
    colourCaption_->setGeometry(6, 512, 52, 16);
    colourCaption_->setAlignment(Qt::AlignCenter);
    // The colour key and its caption act as one target: hovering either one lights both, and
    // releasing either one opens the picker.
    for (HoverLabel* l : {colourKey_, colourCaption_}) {
        connect(l, &HoverLabel::hovered, this, &MenuWindow::lightColourKey);
        connect(l, &HoverLabel::released, this, &MenuWindow::pickColour);
    }
}

bool MenuWindow::databaseReadable() const
{
    return state_.databaseReadable();
}

void MenuWindow::applyColours()
{
    // If the swatch equals the colour that the host line or the title normally uses, both lines
    // turn black so they stay readable against the background.
    const bool yellow = swatch_ == 0x80FFFF || swatch_ == 0xFFFF;
    hostLine_->setStyleSheet(QStringLiteral("color: %1;").arg(yellow ? QStringLiteral("black") : bgr(0x80FFFF).name()));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(yellow ? QStringLiteral("black") : bgr(0xFFFF).name()));
    for (QLabel* l : {serverLine_, organisationLine_, hint_})
        l->setStyleSheet(QStringLiteral("color: white;"));
    servicePanel_->setBackground(bgr(swatch_));
    restWindowButtons();
    restColourKey();
    update();
}

void MenuWindow::showHint(const QString& hint)
{
    // Only this function sets currentHint_, the hint that mouse moves and minimising put back.
    currentHint_ = hint;
    hint_->setText(hint);
}

void MenuWindow::showPassingHint(const QString& hint)
{
    // currentHint_ is left unchanged, so the next move over the background brings the item hint
    // back; the label is only set again if the text differs.
    if (hint_->text() != hint)
        hint_->setText(hint);
}

void MenuWindow::lightWindowButton(bool close)
{
    // close=true lights the X and rests the _; close=false does the opposite.
    closeLabel_->setStyleSheet(close ? kCloseLit : kCloseRest);
    minimiseLabel_->setStyleSheet(close ? kMinimiseRest : kMinimiseLit);
    showPassingHint(QLatin1Char('\n') + (close ? QStringLiteral("click to quit this system...")
                                               : QStringLiteral("click to minimize this Menu window...")));
}

void MenuWindow::restWindowButtons()
{
    closeLabel_->setStyleSheet(kCloseRest);
    minimiseLabel_->setStyleSheet(kMinimiseRest);
}

void MenuWindow::lightColourKey()
{
    colourKey_->setFrameShape(QFrame::Box);
    colourCaption_->setStyleSheet(QStringLiteral("color: #ff8000;"));
    // The wrapped check stops repeated hover events from wrapping the caption twice.
    if (!wrapped(colourCaption_))
        colourCaption_->setText(QStringLiteral("- ") + colourCaption_->text() + QStringLiteral(" -"));
    showPassingHint(QStringLiteral("click to change the current\nbackground color of this\n") + ProductTitle() +
                    QStringLiteral("..."));
}

void MenuWindow::restColourKey()
{
    colourKey_->setFrameShape(QFrame::NoFrame);
    colourCaption_->setStyleSheet(QStringLiteral("color: white;"));
    if (wrapped(colourCaption_))
        colourCaption_->setText(colourCaption_->text().mid(2).chopped(2));
}

void MenuWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow: from black at its outer edge to grey next to the window.
    const int steps = 25;
    // Draws 26 rounded rectangles. Step i=0 is offset by 5 and black; each later step is offset
    // 0.2 less and is lighter, ending at offset 0 with grey 0x80. The face drawn afterwards covers
    // all but the offset edges.
    for (int i = 0; i <= steps; ++i) {
        const double off = double(kShadow) / steps * (steps - i);
        const int g = qRound(0x80 * double(i) / steps);
        QPainterPath path;
        path.addRoundedRect(QRectF(off, off, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
        p.fillPath(path, QColor(g, g, g));
    }
    // A vertical gradient from the swatch at the top to black at the bottom, painted over the
    // shadow.
    QLinearGradient grad(0, 0, 0, kHeight);
    grad.setColorAt(0, bgr(swatch_));
    grad.setColorAt(1, Qt::black);
    QPainterPath face;
    face.addRoundedRect(QRectF(0, 0, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
    p.fillPath(face, grad);
}

void MenuWindow::centre()
{
    if (const QScreen* s = screen()) {
        const QRect g = s->geometry();
        // Centres the face, without the shadow, on the window's screen, then raises it by 150 / 15
        // = 10 pixels.
        move(g.x() + (g.width() - kWidth) / 2, g.y() + (g.height() - kHeight) / 2 - 150 / kTwips);
    }
}

void MenuWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // secondTimer_ is inactive only until the first show, so centring, activating the online check
    // and starting the timers happen once. Later shows, such as restoring from minimised, only
    // refocus the admin box.
    if (!secondTimer_.isActive()) {
        centre();
        online_->activate();
        secondTimer_.start();
        watchTimer_.start();
        serviceTimer_.start();
    }
    servicePanel_->focusAdmin();
}

void MenuWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Esc first goes to the notice; only when notice_.escape() returns false does the window
        // close.
        if (!notice_.escape())
            close();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MenuWindow::mousePressEvent(QMouseEvent* e)
{
    // Only the left button drags; other buttons are ignored.
    if (e->button() != Qt::LeftButton)
        return;
    dragging_ = true;
    // Stores the pointer's offset from the window's origin, so the window keeps the same grab
    // point while moving.
    dragOffset_ = e->globalPosition().toPoint() - pos();
    pressPos_ = pos();
    // The window position and the server-line flag at the press let mouseReleaseEvent tell a click
    // apart from a drag.
    pressOnServerLine_ = childAt(e->position().toPoint()) == serverLine_;
}

void MenuWindow::mouseMoveEvent(QMouseEvent* e)
{
    items_->restIcons();
    restColourKey();
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        const QPoint target = e->globalPosition().toPoint() - dragOffset_;
        // Each axis moves only while the target stays above its floor, x > 0 and y > 3. A target
        // of (-10, 50) keeps the current x and takes y = 50.
        move(target.x() > 0 ? target.x() : x(), target.y() > 3 ? target.y() : y());
    }
    if (!currentHint_.isEmpty() && hint_->text() != currentHint_)
        hint_->setText(currentHint_);
    restWindowButtons();
}

void MenuWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // A click on the server line that did not move the window shows the service's error log.
    const bool click = dragging_ && pressOnServerLine_ && pos() == pressPos_ && childAt(e->position().toPoint()) == serverLine_;
    dragging_ = false;
    pressOnServerLine_ = false;
    if (click)
        boxes::Warning(GetErrorLogs(state_.appDir), this);
}

void MenuWindow::oneSecond()
{
    // Advances both countdowns once a second.
    online_->tick();
    notice_.tick();
}

void MenuWindow::showDatabasePictures()
{
    databaseReadablePicture_->setVisible(databaseReadable_);
    databaseUnreadablePicture_->setVisible(!databaseReadable_);
}

void MenuWindow::watchDatabase()
{
    // A successful read updates the organisation name and works out readability from the state
    // again; a failed read marks the database unreadable.
    if (auto org = ReadOrganisation(state_.systemDb())) {
        state_.branches.organisationName = *org;
        databaseReadable_ = state_.databaseReadable();
    } else {
        databaseReadable_ = false;
    }
    showDatabasePictures();
}

void MenuWindow::clickItem(int item)
{
    // Items that lead nowhere and clicks made while the checking notice shows do nothing, not even
    // the wait cursor.
    if (ItemLeadsNowhere(item) || notice_.checkingShown())
        return;
    notice_.setCountdownLine(QStringLiteral("Checking Application Status..."));
    notice_.setLaunchDelay(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (item == ItemServer) {
        online_->manualCheck();
        // While the check is busy, the wait cursor stays on and is removed by the finished
        // handler. A check that is not busy falls through to the restore at the end.
        if (online_->busy())
            return;  // the cursor comes back when the check ends
    } else if (item == ItemExit) {
        QApplication::restoreOverrideCursor();
        close();
        return;
    } else if (LaunchItem(item, state_.appDir, state_.databaseReadable(), deps_.starter, notice_)) {
        QApplication::restoreOverrideCursor();
        emit launched(item);
        close();
        return;
    }
    QApplication::restoreOverrideCursor();
}

void MenuWindow::pickColour()
{
    QColor c = bgr(swatch_);
    const QColor before = c;
    // The picker opens 2080 / 15 = 138 and 1605 / 15 = 107 pixels from the window's corner;
    // cancelling or choosing the same colour saves nothing.
    if (!boxes::ChooseColor(c, this, pos() + QPoint(2080 / kTwips, 1605 / kTwips)) || c == before)
        return;
    // The colour is stored in BGR form, saved, handed to the online check and applied to the whole
    // frame.
    swatch_ = settings::ColorToBgr(c);
    config::SaveMenuBackColor(swatch_);
    online_->setSwatch(swatch_);
    applyColours();
}

}  // namespace tarn::launcher
