// The main screen's chat view and information area.
#include "mainform.h"

#include "cashier/cashierglobals.h"
#include "cashier/main/infoarea.h"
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

namespace {

using ui::Bgr;

const QString kTypeHere = QStringLiteral("Type Message Here");

}  // namespace

// ---- building ---------------------------------------------------------------------------------

void MainForm::buildChat()
{
    chatPic3_ = new QWidget(this);
    chatPic3_->setObjectName(QStringLiteral("ChatPic3"));
    ui::SetColors(chatPic3_, QColor(0x22, 0x2A, 0x3A));
    mesLab2_ = new QLabel(QStringLiteral("Chatroom currently not in focus.  "), chatPic3_);
    mesLab2_->setObjectName(QStringLiteral("MesLab2"));
    mesLab2_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetFont(mesLab2_, 9, true);
    ui::SetColors(mesLab2_, Bgr(0x404040), Qt::white);
    chatExit_ = new ClickLabel(chatPic3_);
    chatExit_->setObjectName(QStringLiteral("ChatExit"));
    chatExit_->setPixmap(ui::ThemePixmap(QStringLiteral("window-close"), 18));
    chatExit_->setAlignment(Qt::AlignCenter);
    chatExit_->setToolTip(QStringLiteral(" Click to hide the Messenger... "));
    chatExit_->setCursor(Qt::PointingHandCursor);
    connect(static_cast<ClickLabel*>(chatExit_), &ClickLabel::clicked, this, &MainForm::closeChatPanel);

    chatPic_ = new ChatView(this);
    chatPic_->setObjectName(QStringLiteral("ChatPic"));
    connect(chatPic_, &ChatView::nameClicked, this, &MainForm::chatNameClicked);
    connect(chatPic_, &ChatView::messageClicked, this, &MainForm::chatMessageClicked);
    connect(chatPic_, &ChatView::hoveredArea, this, [this] {
        if (chatText_->isVisible() && !chatText_->hasFocus())
            chatText_->setFocus();
    });

    chatPic2_ = new QWidget(this);
    chatPic2_->setObjectName(QStringLiteral("ChatPic2"));
    ui::SetColors(chatPic2_, QColor(0x22, 0x2A, 0x3A));
    chatText_ = new QLineEdit(chatPic2_);
    chatText_->setObjectName(QStringLiteral("ChatText"));
    chatText_->setMaxLength(250);
    chatText_->setPlaceholderText(kTypeHere);
    ui::SetFont(chatText_, 10);
    ui::SetColors(chatText_, Bgr(0xFFC0C0), Qt::black);
    chatText_->installEventFilter(this);
    connect(chatText_, &QLineEdit::returnPressed, this, &MainForm::sendChat);
    connect(chatText_, &QLineEdit::textChanged, this, [this](const QString& t) {
        stopAlert();
        typingStarted_ = !t.isEmpty();
    });
    sendLab_ = new ClickLabel(QStringLiteral("Send"), chatPic2_);
    sendLab_->setObjectName(QStringLiteral("SendLab"));
    sendLab_->setAlignment(Qt::AlignCenter);
    ui::SetFont(sendLab_, 10, true);
    ui::SetColors(sendLab_, QColor(0xE8, 0xEC, 0xF2), Qt::black);
    sendLab_->setCursor(Qt::PointingHandCursor);
    connect(static_cast<ClickLabel*>(sendLab_), &ClickLabel::clicked, this, &MainForm::sendChat);
    picPic_ = new ClickLabel(chatPic2_);
    picPic_->setObjectName(QStringLiteral("PicPic"));
    picPic_->setPixmap(ui::ThemePixmap(QStringLiteral("help-browser"), 24));
    picPic_->setAlignment(Qt::AlignCenter);
    picPic_->setToolTip(QStringLiteral(" Click to open the Online Tutorial... "));
    picPic_->setCursor(Qt::PointingHandCursor);
    connect(static_cast<ClickLabel*>(picPic_), &ClickLabel::clicked, this, [this] {
        G().TutorialNo = -1;
        if (Hooks().showTutorial)
            Hooks().showTutorial(-1);
    });

    chatLab_ = new QLabel(this);
    chatLab_->setObjectName(QStringLiteral("ChatLab"));
    ui::SetFont(chatLab_, 8.5, true);
    ui::SetColors(chatLab_, {}, Bgr(0x80FF80));
    showChatBoxes(false);
}

void MainForm::buildInfoArea()
{
    for (int i = 0; i < 4; ++i) {
        visLab_[i] = new QLabel(this);
        ui::SetName(visLab_[i], "VisLab", i);
        visLab_[i]->setWordWrap(true);
        visLab_[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        const bool heading = i % 2 == 0;
        ui::SetFont(visLab_[i], heading ? 22 : 13, heading, !heading);
        ui::SetColors(visLab_[i], {}, heading ? Bgr(0x80FFFF) : QColor(0xF0, 0xF4, 0xFF));
        visLab_[i]->hide();
    }
    wallpaper_ = new QLabel(this);
    ui::SetName(wallpaper_, "ResImage", 1);
    wallpaper_->setScaledContents(true);
    wallpaper_->hide();
    eventCaption_ = new QLabel(this);
    eventCaption_->setObjectName(QStringLiteral("Label8"));
    ui::SetFont(eventCaption_, 12, true, true);
    ui::SetColors(eventCaption_, {}, Bgr(0x80FFFF));
    eventPicture_ = new QLabel(this);
    eventPicture_->setObjectName(QStringLiteral("Image2"));
    eventPicture_->setAlignment(Qt::AlignCenter);
    eventPicture_->resize(64, 64);
}

// ---- chat -------------------------------------------------------------------------------------

bool MainForm::chatOpen() const
{
    return chatPic_ && !chatPic_->isHidden();
}

void MainForm::showChatBoxes(bool show)
{
    for (QWidget* w : {static_cast<QWidget*>(chatPic_), chatPic2_, chatPic3_, static_cast<QWidget*>(chatLab_)}) {
        w->setVisible(show);
        if (show)
            w->raise();
    }
}

void MainForm::openChatPanel()
{
    putMessages(true);
    chatTime_.start(10000);
    chatText_->clear();  // posting the join stores nothing
    stopAlert();
    chatHidden_ = false;
    showChatBoxes(true);
    centerVision(CG().MatrixPicVisible);
}

void MainForm::closeChatPanel()
{
    if (IsMakerAccount(G().CurrentUser))
        return;
    chatTime_.start(60000);
    chatText_->clear();
    stopAlert();
    chatHidden_ = true;
    showChatBoxes(false);
    chatText_->setPlaceholderText(kTypeHere);
    chatText_->setReadOnly(false);
    chatInputLockTimer_.stop();
    centerVision(CG().MatrixPicVisible);
}

void MainForm::pollChat()
{
    if (G().ModalOpen)
        return;
    putMessages(false);
}

void MainForm::putMessages(bool full)
{
    const ChatPoll p = chat_.PutMessages(full, G().CurrentUser, title_[0]->text(), CG().VersionText);
    if (!p.ok)
        return;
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
        startAlert();
    if (!p.addressedBy.isEmpty() && !chatOpen()) {
        putMessages(true);
        chatTime_.start(10000);
        chatText_->clear();
        chatHidden_ = false;
        showChatBoxes(true);
        startAlert();
        if (isMinimized()) {
            showMaximized();
            raise();
            activateWindow();
        }
        centerVision(CG().MatrixPicVisible);
        return;
    }
    if (p.redraw || !p.addressedBy.isEmpty()) {
        chatPic_->setBubbles(chat_.bubbles());
        chatPic_->scrollToNewest();
        const QString online = OnlineUsersText();
        chatLab_->setText(online);
        chatLab_->setToolTip(online);
    }
}

void MainForm::startAlert()
{
    chatAlertTimer_.start(200);
}

void MainForm::stopAlert()
{
    chatAlertTimer_.stop();
}

void MainForm::alertTick()
{
    alertPhase_ = !alertPhase_;
    const QString text = QStringLiteral("New message received...  ");
    if (mesLab2_->text() != text)
        mesLab2_->setText(text);
    ui::SetColors(mesLab2_, ui::BackColor(mesLab2_), alertPhase_ ? QColor(Qt::white) : Bgr(0xFF));
}

QString MainForm::alertText() const
{
    return mesLab2_->text();
}

QString MainForm::onlineText() const
{
    return chatLab_->text();
}

void MainForm::sendChat()
{
    if (chatText_->text().trimmed().isEmpty() || chatInputLockTimer_.isActive())
        return;
    // Sending stores nothing: the chat of the other modules writes the chat tables.
    chatText_->clear();
    stopAlert();
    chatText_->setPlaceholderText(QStringLiteral("Wait a second..."));
    chatText_->setReadOnly(true);
    lockTicks_ = 0;
    chatInputLockTimer_.start(1000);
}

void MainForm::lockTick()
{
    ++lockTicks_;
    if (chatOpen() && lockTicks_ > 2) {
        lockTicks_ = 0;
        chatText_->setPlaceholderText(kTypeHere);
        chatText_->setReadOnly(false);
        chatInputLockTimer_.stop();
    }
}

QString MainForm::chatPlaceholder() const
{
    return chatText_->placeholderText();
}

bool MainForm::chatInputLocked() const
{
    return chatText_->isReadOnly();
}

void MainForm::chatNameClicked(const QString& nameLine)
{
    const QString mention = MentionFromNameLine(nameLine);
    if (mention.isEmpty())
        return;
    chatText_->setText(mention);
    chatText_->end(false);
    chatText_->setFocus();
}

void MainForm::chatMessageClicked(const QString& text)
{
    const int n = TutorNumber(text);
    if (n < 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    G().TutorialNo = n;
    QApplication::restoreOverrideCursor();
    if (Hooks().showTutorial)
        Hooks().showTutorial(n);
}

// ---- information area -------------------------------------------------------------------------

void MainForm::putMissionVision(bool missionVision)
{
    info_ = PutMissionVision(missionVision);
    visLab_[0]->setText(info_.heading0);
    visLab_[1]->setText(QString(info_.text1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
    visLab_[2]->setText(info_.heading2);
    visLab_[3]->setText(info_.text3);
}

QString MainForm::infoHeading(int i) const
{
    return visLab_[size_t(i)]->text();
}

bool MainForm::infoShown() const
{
    return (visLab_[0] && !visLab_[0]->isHidden()) || (wallpaper_ && !wallpaper_->isHidden());
}

void MainForm::centerVision(bool show)
{
    if (!visLab_[0] || !started_)
        return;
    if (locked())
        show = false;
    const int W = width(), H = height();
    const int top = searchText_->y() + searchText_->height() + 8;
    const int left = (!picPanel1_->isHidden() ? picPanel1_->x() + picPanel1_->width() : 0) +
                     (!picPanel2_->isHidden() ? picPanel2_->width() + 4 : 0);
    const int right = chatOpen() ? chatPic_->x() : W;
    const int freeW = right - left - 24;
    // No room beside the record and chat panels: the area stays hidden.
    if (freeW < 320)
        show = false;
    const int textW = qBound(200, freeW, 560);

    // Labels sized to their text, the block centred in the free area.
    const bool admin = info_.adminMessage();
    int h[4];
    for (int i = 0; i < 4; ++i) {
        visLab_[i]->setFixedWidth(textW);
        h[i] = visLab_[i]->heightForWidth(textW);
        if (h[i] < 0)
            h[i] = visLab_[i]->sizeHint().height();
    }
    const int maxMessage = ui::Px(6500);
    if (admin)
        h[1] = qMin(h[1], maxMessage);
    const int gap = 10;
    const int block = admin ? h[0] + gap + h[1] : h[0] + gap + h[1] + 2 * gap + h[2] + gap + h[3];
    int y = top + (H - top - block) / 2;
    if (!picPanel2_->isHidden() && !eventPicture_->isHidden())
        y -= eventPicture_->height() / 3;
    const int x = left + (right - left - textW) / 2;
    int ys[4];
    ys[0] = y;
    ys[1] = y + h[0] + gap;
    ys[2] = admin ? y : ys[1] + h[1] + 2 * gap;
    ys[3] = ys[2] + h[2] + gap;
    for (int i = 0; i < 4; ++i)
        visLab_[i]->setGeometry(x, ys[i], textW, h[i]);
    visLab_[0]->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    // The vault line centred right of the add button.
    const int d = vLab_[0]->sizeHint().width() + vLab_[1]->sizeHint().width() + 7;
    const int r = optButt_[3]->x() + optButt_[3]->width() + 6;
    const int vx = r + (optPanel_->width() - r - d) / 2;
    vLab_[0]->setGeometry(vx, 4, vLab_[0]->sizeHint().width(), 21);
    vLab_[1]->setGeometry(vx + vLab_[0]->width() + 7, 2, vLab_[1]->sizeHint().width() + 4, 25);

    const QString wall = WallpaperPath();
    wallpaper_->hide();
    if (!wall.isEmpty()) {
        for (QLabel* l : visLab_)
            l->hide();
        if (show) {
            QPixmap pm(wall);
            if (!pm.isNull()) {
                const int maxW = (right - left) - 8, maxH = H - top - 8;
                QSize s = pm.size();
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
    if (pm.isNull())
        pm = ui::ThemePixmap(QStringLiteral("x-office-calendar"), 56);
    eventPicture_->setPixmap(pm.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    eventPicture_->setVisible(c.showPicture);
    eventCaption_->setVisible(!c.text.isEmpty());
}

QString MainForm::countdownText() const
{
    return eventCaption_->isHidden() ? QString() : eventCaption_->text();
}

}  // namespace tarn::cashier
