#include "menuwindow.h"

#include "framework/ui/widgets.h"
#include "launcher/config.h"
#include "servicepanelwidget.h"

#include "framework/ui/look.h"
#include "framework/ui/boxes.h"
#include "platform/os.h"
#include "platform/settings.h"

#include <QApplication>
#include <QBitmap>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace tarn::launcher {

namespace {
constexpr int kTwips = 15;
constexpr int kWidth = 13860 / kTwips;
constexpr int kHeight = 8085 / kTwips;
constexpr int kShadow = 5;
constexpr int kCorner = 25;

const QColor kOrange(0xFF, 0x80, 0x00);
const QColor kInactive(0x80, 0x80, 0x80);
const QColor kCloseRed(192, 0, 0);
const QColor kMinBlue(0, 0, 255);

const char* const kIcons[ItemCount] = {"network-server",   "accessories-calculator", "x-office-spreadsheet",
                                       "applications-science", "camera-photo",       "package-x-generic",
                                       "x-office-address-book", "preferences-system", "system-log-out"};

QString VersionText()
{
    const QStringList v = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    QString t = QStringLiteral("v") + v.value(0, QStringLiteral("1")) + QLatin1Char('.') + v.value(1, QStringLiteral("0"));
    if (v.value(2, QStringLiteral("0")) != QLatin1String("0"))
        t += QLatin1Char('.') + v.value(2);
    return t;
}

void setBack(QWidget* w, const QColor& c)
{
    w->setStyleSheet(QStringLiteral("background-color: %1; color: white;").arg(c.name()));
}

QColor bgr(qint64 v)
{
    return settings::ColorFromBgr(v & 0xFFFFFF);
}
}  // namespace

MenuWindow::MenuWindow(StartState state, MenuDeps deps, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), state_(std::move(state)), deps_(std::move(deps))
{
    setWindowTitle(QStringLiteral("Vantoro Menu..."));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFixedSize(kWidth + kShadow, kHeight + kShadow);
    swatch_ = config::MenuBackColor();
    databaseReadable_ = state_.databaseReadable();

    if (!deps_.probe)
        deps_.probe = [](const QString& url) { return ProbeFtp(url); };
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
    service_ = std::make_unique<ServicePanel>(ctx, *deps_.service, notice_, this);
    service_->setTimeIndex(config::TimeInterval());

    buildMenu();
    servPanel_ = new ServicePanelWidget(*service_, this);
    servPanel_->move(415, 262);
    buildNoticePanel();
    service_->refresh();

    // The window's outline: rounded face and its shadow.
    QBitmap outline(size());
    outline.fill(Qt::color0);
    {
        QPainter p(&outline);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::color1);
        p.drawRoundedRect(QRectF(0, 0, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
        p.drawRoundedRect(QRectF(kShadow, kShadow, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
    }
    setMask(outline);

    connect(&notice_, &NoticePanel::changed, this, &MenuWindow::showNotice);
    connect(online_.get(), &OnlineCheck::changed, this, &MenuWindow::showItem0);
    connect(online_.get(), &OnlineCheck::finished, this, [] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    });
    connect(online_.get(), &OnlineCheck::quitRequested, this, [this] {
        emit launched(ItemServer);
        close();
    });
    secondTimer_.setInterval(1000);
    connect(&secondTimer_, &QTimer::timeout, this, &MenuWindow::oneSecond);
    noticeTimer_.setInterval(3000);
    connect(&noticeTimer_, &QTimer::timeout, this, [this] { notice_.timer2Tick(); });
    watchTimer_.setInterval(60000);
    connect(&watchTimer_, &QTimer::timeout, this, &MenuWindow::watchDatabase);
    serviceTimer_.setInterval(1000);
    connect(&serviceTimer_, &QTimer::timeout, service_.get(), &ServicePanel::refresh);

    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, [this] {
        if (!notice_.escape())
            close();
    });

    notice_.setChecking(CheckingServerCaption(), swatch_, true);
    applyColours();
    showDatabasePictures();
    showItem0();
}

MenuWindow::~MenuWindow() = default;

void MenuWindow::buildMenu()
{
    auto label = [this](const QString& text, const QRect& r) {
        auto* l = new ui::PlainLabel(text, this);
        l->setGeometry(r);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        return l;
    };
    title_ = label(ProductTitle() + QStringLiteral(" (Offline Mode) ") + VersionText(), QRect(30, 16, 600, 30));
    QFont tf = title_->font();
    tf.setPointSize(15);
    tf.setBold(true);
    title_->setFont(tf);
    hostLine_ = label(QStringLiteral("Workstation: ") + os::ComputerName() + QStringLiteral("   User: ") + state_.windowsUser,
                      QRect(32, 48, 560, 20));
    serverLabel_ = label(state_.serverLine, QRect(620, 40, 280, 40));
    serverLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    serverLabel_->setToolTip(QStringLiteral("Click for the offline service's error log"));
    QFont sf = serverLabel_->font();
    sf.setBold(true);
    serverLabel_->setFont(sf);
    orgLabel_ = label(state_.organisationLine, QRect(415, 205, 499, 48));
    orgLabel_->setAlignment(Qt::AlignCenter);
    orgLabel_->setWordWrap(true);
    QFont of = orgLabel_->font();
    of.setPointSize(14);
    of.setBold(true);
    orgLabel_->setFont(of);
    dbOk_ = label(QString(), QRect(860, 90, 40, 40));
    dbOk_->setPixmap(ui::ThemePixmap(QStringLiteral("drive-harddisk"), 40));
    dbOk_->setToolTip(QStringLiteral("The system database can be read."));
    dbBad_ = label(QString(), QRect(860, 90, 40, 40));
    dbBad_->setPixmap(ui::ThemePixmap(QStringLiteral("dialog-error"), 40));
    dbBad_->setToolTip(QStringLiteral("The system database cannot be read."));
    closeLabel_ = label(QStringLiteral("X"), QRect(kWidth - 34, 10, 22, 20));
    minLabel_ = label(QStringLiteral("_"), QRect(kWidth - 60, 10, 22, 20));
    for (QLabel* l : {closeLabel_, minLabel_}) {
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    colourKey_ = label(QString(), QRect(18, 484, 28, 28));
    colourKey_->setPixmap(ui::ThemePixmap(QStringLiteral("applications-graphics"), 24));
    colourKey_->setAlignment(Qt::AlignCenter);
    colourLabel_ = label(QStringLiteral("Color"), QRect(6, 512, 52, 16));
    colourLabel_->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < ItemCount; ++i) {
        const int r = i / 3, c = i % 3;
        icons_[i] = label(QString(), QRect((930 + 1750 * c) / kTwips, (2340 + 1400 * r) / kTwips, 48, 48));
        icons_[i]->setPixmap(ui::ThemePixmap(QString::fromLatin1(kIcons[i]), 44));
        icons_[i]->setAlignment(Qt::AlignCenter);
        captions_[i] = label(ItemCaption(i, state_.windowsUser),
                             QRect((345 + 1758 * c) / kTwips, (3090 + 1400 * r) / kTwips, 1905 / kTwips, 420 / kTwips));
        captions_[i]->setAlignment(Qt::AlignCenter);
        captions_[i]->setWordWrap(true);
        QFont f = captions_[i]->font();
        f.setPointSize(8);
        f.setBold(true);
        captions_[i]->setFont(f);
        buttons_[i] = new QPushButton(this);
        buttons_[i]->setGeometry(-200, -200, 10, 10);  // carries focus and click, never seen
        buttons_[i]->installEventFilter(this);
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { clickItem(i); });
    }
    timeLabel_ = new ui::PlainLabel(this);
    timeLabel_->setGeometry(icons_[0]->x(), icons_[0]->y() - 16, 48, 16);
    timeLabel_->setAlignment(Qt::AlignCenter);
    timeLabel_->setStyleSheet(QStringLiteral("background-color: #8080ff; color: white; font-weight: bold;"));
    timeLabel_->hide();

    hint_ = new ui::PlainLabel(this);
    hint_->setGeometry(72, 452, 3975 / kTwips, 885 / kTwips);
    hint_->setFrameShape(QFrame::Box);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    QFont hf(QStringLiteral("DejaVu Sans Mono"));
    hf.setPointSize(7);
    hint_->setFont(hf);
    hint_->setMouseTracking(true);
    hint_->installEventFilter(this);

    pause_ = new QLineEdit(this);
    pause2_ = new QLineEdit(this);
    for (QLineEdit* p : {pause_, pause2_}) {
        p->setReadOnly(true);
        p->setGeometry(-200, -200, 10, 10);
        p->installEventFilter(this);
    }
    for (int i = 0; i + 1 < ItemCount; ++i)
        setTabOrder(buttons_[i], buttons_[i + 1]);
    setTabOrder(buttons_[ItemCount - 1], pause2_);
    idleFocus();
}

void MenuWindow::buildNoticePanel()
{
    noticeFrame_ = new QFrame(this);
    noticeFrame_->setFrameShape(QFrame::Panel);
    noticeFrame_->setFrameShadow(QFrame::Raised);
    noticeFrame_->setGeometry(servPanel_->geometry());
    noticeFrame_->setMouseTracking(true);
    noticeFrame_->installEventFilter(this);
    noticeCaption_ = new ui::PlainLabel(noticeFrame_);
    noticeCaption_->setGeometry(10, 30, noticeFrame_->width() - 20, 100);
    noticeCaption_->setAlignment(Qt::AlignCenter);
    noticeCaption_->setWordWrap(true);
    QFont f = noticeCaption_->font();
    f.setPointSize(12);
    f.setBold(true);
    noticeCaption_->setFont(f);
    noticeCountdown_ = new ui::PlainLabel(noticeFrame_);
    noticeCountdown_->setGeometry(10, 136, noticeFrame_->width() - 20, 20);
    noticeCountdown_->setAlignment(Qt::AlignCenter);
    noticeClose_ = new ui::PlainLabel(QStringLiteral("X"), noticeFrame_);
    noticeClose_->setGeometry(noticeFrame_->width() - 30, 6, 22, 20);
    noticeClose_->setAlignment(Qt::AlignCenter);
    noticeClose_->setMouseTracking(true);
    noticeClose_->installEventFilter(this);
    noticeOk_ = new QPushButton(QStringLiteral("OK, I GOT IT."), noticeFrame_);
    noticeOk_->setGeometry((noticeFrame_->width() - 160) / 2, 166, 160, 34);
    connect(noticeOk_, &QPushButton::clicked, &notice_, &NoticePanel::hide);
    noticeFrame_->hide();
}

bool MenuWindow::databaseReadable() const
{
    return state_.databaseReadable();
}

void MenuWindow::applyColours()
{
    const bool yellow = swatch_ == 0x80FFFF || swatch_ == 0xFFFF;
    hostLine_->setStyleSheet(QStringLiteral("color: %1;").arg(yellow ? QStringLiteral("black") : bgr(0x80FFFF).name()));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(yellow ? QStringLiteral("black") : bgr(0xFFFF).name()));
    for (QLabel* l : {serverLabel_, orgLabel_, colourLabel_, hint_})
        l->setStyleSheet(QStringLiteral("color: white;"));
    servPanel_->setBackground(bgr(swatch_));
    setBack(closeLabel_, kCloseRed);
    setBack(minLabel_, kMinBlue);
    restoreCaptions(-1);
    update();
}

void MenuWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The shadow: from black at its outer edge to grey next to the window.
    const int steps = 25;
    for (int i = 0; i <= steps; ++i) {
        const double off = double(kShadow) / steps * (steps - i);
        const int g = qRound(0x80 * double(i) / steps);
        QPainterPath path;
        path.addRoundedRect(QRectF(off, off, kWidth, kHeight), kCorner / 2.0, kCorner / 2.0);
        p.fillPath(path, QColor(g, g, g));
    }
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
        move(g.x() + (g.width() - kWidth) / 2, g.y() + (g.height() - kHeight) / 2 - 150 / kTwips);
    }
}

void MenuWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!secondTimer_.isActive()) {
        centre();
        online_->activate();
        secondTimer_.start();
        watchTimer_.start();
        serviceTimer_.start();
    }
    if (servPanel_->adminBox()->isEnabled())
        servPanel_->adminBox()->setFocus();
}

void MenuWindow::oneSecond()
{
    online_->tick();
    notice_.tick();
}

void MenuWindow::showNotice()
{
    noticeFrame_->setVisible(notice_.visible());
    if (notice_.visible())
        noticeFrame_->raise();
    QPalette pal = noticeFrame_->palette();
    pal.setColor(QPalette::Window, bgr(notice_.background()));
    noticeFrame_->setAutoFillBackground(true);
    noticeFrame_->setPalette(pal);
    noticeCaption_->setText(notice_.caption().trimmed());
    noticeCaption_->setStyleSheet(QStringLiteral("color: white;"));
    noticeCountdown_->setText(notice_.countdownLine());
    noticeCountdown_->setStyleSheet(QStringLiteral("color: yellow;"));
    const bool closable = notice_.look() == NoticePanel::Notice;
    noticeClose_->setVisible(closable);
    noticeOk_->setVisible(closable);
    if (!noticeClose_->underMouse())
        setBack(noticeClose_, kCloseRed);
    if (notice_.timer2On() && !noticeTimer_.isActive())
        noticeTimer_.start();
    else if (!notice_.timer2On())
        noticeTimer_.stop();
}

void MenuWindow::showItem0()
{
    const auto st = online_->itemState();
    const char* name = st == OnlineCheck::Available ? "network-transmit-receive"
                       : st == OnlineCheck::Unreachable ? "network-offline"
                                                        : kIcons[ItemServer];
    icons_[ItemServer]->setPixmap(ui::ThemePixmap(QString::fromLatin1(name), 44));
    const QString base = online_->itemCaption();
    const bool wrapped = captions_[ItemServer]->text().startsWith(QLatin1Char('-'));
    captions_[ItemServer]->setText(wrapped ? QStringLiteral("- ") + base + QStringLiteral(" -") : base);
    timeLabel_->setVisible(online_->timerLabelVisible());
    timeLabel_->setText(online_->timerLabelText());
    if (wrapped) {
        currentHint_ = ItemHint(ItemServer, st == OnlineCheck::Available, online_->setUp());
        hint_->setText(currentHint_);
    }
}

void MenuWindow::showDatabasePictures()
{
    dbOk_->setVisible(databaseReadable_);
    dbBad_->setVisible(!databaseReadable_);
}

void MenuWindow::watchDatabase()
{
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
    if (ItemLeadsNowhere(item) || notice_.checkingShown())
        return;
    notice_.setCountdownLine(QStringLiteral("Checking Application Status..."));
    notice_.setLaunchDelay(1);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (item == ItemServer) {
        online_->manualCheck();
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
    if (!boxes::ChooseColor(c, this, pos() + QPoint(2080 / kTwips, 1605 / kTwips)) || c == before)
        return;
    swatch_ = settings::ColorToBgr(c);
    config::SaveMenuBackColor(swatch_);
    online_->setSwatch(swatch_);
    applyColours();
}

}  // namespace tarn::launcher
