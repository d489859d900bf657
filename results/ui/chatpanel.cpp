#include "chatpanel.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/log.h"
#include "results/core/state.h"
#include "results/ui/hoverlooks.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarn::results {

namespace {

// "Send" and the tutorial picture: lighting one puts the other back.
constexpr int kInputStripGroup = 2;

const QString kTypeHere = QStringLiteral("Type Message Here");
const QString kNotInFocus = QStringLiteral("Chatroom currently not in focus.  ");

// The editor's bubbles: Verdana 12 on white, the name lines Verdana 9 in dark grey, the red
// frame square and 10 pixels out from a tutorial message's text.
ui::ChatLook ChatLook()
{
    ui::ChatLook look;
    look.font = QFont(QStringLiteral("Verdana"), 12);
    look.nameFont = look.font;
    look.nameFont.setPointSizeF(look.font.pointSizeF() * 0.75);
    look.nameColour = ui::Bgr(0x404040);
    look.padding = QMargins(6, 4, 6, 4);
    look.leftMargin = 6;
    look.rightMargin = 22;
    look.rowTop = 2;
    look.nameHeight = 16;
    look.rowGap = 8;
    look.nameIndent = 6;
    look.bubbleHoldsName = false;
    look.radius = 8;
    look.outline = false;
    look.frameMargin = QMargins(10, 5, 10, 5);
    look.frameRadius = 0;
    look.minTextWidth = 80;
    return look;
}

// The tutorial picture at rest (Pic1) and under the pointer (Pic2: on a light ground).
QPixmap TutorialPicture(bool lit)
{
    const QPixmap icon = ui::ThemePixmap(QStringLiteral("help-browser"), 24);
    QPixmap pic(30, 30);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    if (lit) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(ui::Bgr(0x80FFFF));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, 30, 30), 6, 6);
    }
    p.drawPixmap(3, 3, icon);
    return pic;
}

}  // namespace

ChatPanel::ChatPanel(const QString& title, QWidget* parent) : QWidget(parent), title_(title)
{
    setObjectName(QStringLiteral("VantoroPan"));
    setAutoFillBackground(true);
    ui::SetColors(this, ui::Bgr(0x404040), Qt::white);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(10, 10, 10, 10);
    // The status strip: the caption and the close button.
    statusStrip_ = new QFrame(this);
    statusStrip_->setObjectName(QStringLiteral("ChatPic3"));
    statusStrip_->setAutoFillBackground(true);
    ui::SetColors(statusStrip_, ui::Bgr(0xC0C0C0), Qt::black);
    auto* top = new QHBoxLayout(statusStrip_);
    top->setContentsMargins(4, 3, 4, 3);
    status_ = new ui::PlainLabel(kNotInFocus, statusStrip_);
    status_->setObjectName(QStringLiteral("MesLab2"));
    status_->setAutoFillBackground(true);
    ui::SetFont(status_, 11.25, false, true, QStringLiteral("Verdana"));
    ui::SetColors(status_, ui::Bgr(0x404040), Qt::white);
    exit_ = new QPushButton(ui::ThemeIcon(QStringLiteral("window-close")), QString(), statusStrip_);
    exit_->setObjectName(QStringLiteral("ChatExit"));
    exit_->setFocusPolicy(Qt::NoFocus);
    exit_->setFlat(true);
    exit_->setToolTip(QStringLiteral(" Click to hide the Messenger... "));
    top->addWidget(status_, 1);
    top->addWidget(exit_);
    lay->addWidget(statusStrip_);
    // The message area.
    view_ = new ui::ChatView(ChatLook(), this);
    view_->setObjectName(QStringLiteral("ChatPic"));
    ui::SetColors(view_, Qt::white, Qt::black);
    connect(view_, &ui::ChatView::tutorialClicked, this, &ChatPanel::tutorialRequested);
    connect(view_, &ui::ChatView::nameClicked, this, &ChatPanel::nameClicked);
    // Behind the hover looks' reset of the messages, which the editor installs later.
    connect(view_, &ui::ChatView::pointerMoved, this, &ChatPanel::pointerOutsideInput);
    lay->addWidget(view_, 1);
    // The input strip.
    inputStrip_ = new QFrame(this);
    inputStrip_->setObjectName(QStringLiteral("ChatPic2"));
    inputStrip_->setAutoFillBackground(true);
    ui::SetColors(inputStrip_, Qt::white, Qt::black);
    auto* bottom = new QHBoxLayout(inputStrip_);
    bottom->setContentsMargins(4, 3, 4, 3);
    input_ = new QLineEdit(inputStrip_);
    input_->setObjectName(QStringLiteral("ChatText"));
    input_->setMaxLength(250);
    input_->setPlaceholderText(kTypeHere);
    input_->setFont(QFont(QStringLiteral("Arial"), 12));
    ui::SetColors(input_, ui::Bgr(0xFFC0C0), Qt::black);
    sendLab_ = new QPushButton(QStringLiteral("Send"), inputStrip_);
    sendLab_->setObjectName(QStringLiteral("SendLab"));
    sendLab_->setFocusPolicy(Qt::NoFocus);
    sendLab_->setFlat(true);
    ui::SetFont(sendLab_, 12, true, false, QStringLiteral("Verdana"));
    ui::SetColors(sendLab_, Qt::white, Qt::black);
    auto* tutorialPic = new ui::ClickLabel(inputStrip_);
    tutorialPic_ = tutorialPic;
    tutorialPic_->setObjectName(QStringLiteral("PicPic"));
    tutorialPic_->setFixedSize(30, 30);
    tutorialPic_->setToolTip(QStringLiteral(" Click to open the Online Tutorial... "));
    tutorialPic_->setCursor(Qt::PointingHandCursor);
    connect(tutorialPic, &ui::ClickLabel::clicked, this, [this] { emit tutorialRequested(-1); });
    bottom->addWidget(input_, 1);
    bottom->addWidget(tutorialPic_);
    bottom->addWidget(sendLab_);
    lay->addWidget(inputStrip_);
    online_ = new ui::PlainLabel(this);
    online_->setObjectName(QStringLiteral("ChatLab"));
    ui::SetColors(online_, ui::Bgr(0x404040), Qt::white);
    lay->addWidget(online_);

    connect(exit_, &QPushButton::clicked, this, &ChatPanel::hideByUser);
    connect(sendLab_, &QPushButton::clicked, this, &ChatPanel::send);
    connect(input_, &QLineEdit::textChanged, this, &ChatPanel::stopAlert);
    // A click on the cover over the empty input reaches nothing; the pointer past it has
    // given the input the keyboard already.
    input_->setFocusPolicy(Qt::TabFocus);
    connect(input_, &QLineEdit::textChanged, this,
            [this](const QString& text) { input_->setFocusPolicy(text.isEmpty() ? Qt::TabFocus : Qt::StrongFocus); });
    input_->installEventFilter(this);
    connect(&pollTimer_, &QTimer::timeout, this, &ChatPanel::poll);
    alertTimer_.setInterval(200);
    connect(&alertTimer_, &QTimer::timeout, this, [this] {
        alertPhase_ = !alertPhase_;
        status_->setText(QStringLiteral("New message received...  "));
        ui::SetColors(status_, ui::BackColor(status_), alertPhase_ ? QColor(Qt::white) : ui::Bgr(0xFF));
    });
    lockTimer_.setInterval(1000);
    connect(&lockTimer_, &QTimer::timeout, this, [this] {
        if (++lockTicks_ >= 3 && isVisible()) {
            lockTicks_ = 0;
            input_->setPlaceholderText(kTypeHere);
            input_->setReadOnly(false);
            lockTimer_.stop();
        }
    });
    watchPointer();
}

// The pointer over the panel: over the input it takes the keyboard there, over the rest of
// the panel the search does (the owner decides where). Watched ahead of the hover looks,
// which keep the moves over their lights to themselves; the messages are watched behind
// them (from the start), so that their reset comes before the frame of a tutorial message.
void ChatPanel::watchPointer()
{
    setMouseTracking(true);
    installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{statusStrip_, status_, exit_, view_->verticalScrollBar(), inputStrip_,
                                                      tutorialPic_, sendLab_, input_}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

void ChatPanel::watchHovers(HoverLooks* hover)
{
    HoverLooks::LightSpec send;
    send.rest = Qt::black;
    send.lit = ui::Bgr(0xFF0000);
    send.layer = HoverLooks::Text;
    send.group = kInputStripGroup;
    hover->addLight(sendLab_, send);
    HoverLooks::LightSpec picture;
    picture.group = kInputStripGroup;
    picture.show = [pic = tutorialPic_](bool lit) { pic->setPixmap(TutorialPicture(lit)); };
    hover->addLight(tutorialPic_, picture);
    hover->addRest([this] { view_->frameTutorial(-1); });
    // The reset runs before the panel's own look at the move, which frames a tutorial message.
    hover->addResetArea(view_);
    hover->addResetArea(input_);
    watchPointer();
}

int ChatPanel::framedTutorial() const
{
    return view_->framedTutorial();
}

QString ChatPanel::statusText() const
{
    return status_->text();
}

QRect ChatPanel::nameRect(int row) const
{
    return view_->nameRect(row);
}

QRect ChatPanel::coverRect() const
{
    if (!input_->text().isEmpty())
        return {};
    // The caption stands at the start of the text area, after the frame and the line edit's
    // own two-pixel margin.
    const int left = input_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, input_)
                     + input_->textMargins().left() + input_->contentsMargins().left() + 2;
    const int width = left + input_->fontMetrics().horizontalAdvance(input_->placeholderText()) + 4;
    return {0, 0, std::min(width, input_->width()), input_->height()};
}

void ChatPanel::nameClicked(int row)
{
    const QModelIndex index = model()->index(row);
    if (index.data(ui::ChatBubbleModel::KindRole).toInt() != ChatBubble::Other)
        return;
    const QString mention = MentionFromNameLine(index.data(ui::ChatBubbleModel::NameLineRole).toString());
    if (!mention.isEmpty())
        input_->setText(mention);
}

void ChatPanel::PostMes()
{
    input_->clear();
    stopAlert();
}

void ChatPanel::startAlert()
{
    alertTimer_.start();
}

void ChatPanel::stopAlert()
{
    alertTimer_.stop();
}

// In focus the input takes the window colour and the caption invites to chat; out of focus
// both go back to rest and blanks typed into the input are dropped.
void ChatPanel::inputFocused(bool in)
{
    if (in) {
        stopAlert();
        const QColor window = QApplication::palette().color(QPalette::Base);
        ui::SetColors(input_, window, QApplication::palette().color(QPalette::Text));
        status_->setText(QStringLiteral("Chat, Tutorial, Queries, Suggestions, Etc.  "));
        ui::SetColors(status_, ui::Bgr(0x8000), Qt::white);
        return;
    }
    ui::SetColors(input_, ui::Bgr(0xFFC0C0), Qt::black);
    status_->setText(kNotInFocus);
    ui::SetColors(status_, ui::Bgr(0x404040), Qt::white);
    if (input_->text().trimmed().isEmpty())
        input_->clear();
}

void ChatPanel::read(bool full)
{
    const ChatPoll p = chat_.PutMessages(full, G().CurrentUser, title_, RS().VersionText);
    if (!p.ok)
        return;
    if (!full && p.added == 0 && p.addressedBy.isEmpty())
        return;
    view_->setBubbles(chat_.bubbles());
    view_->scrollToNewest();
    online_->setText(OnlineUsersText());
    online_->setToolTip(ui::PlainTip(online_->text()));
    if (p.alert)
        startAlert();
    if (!full && !p.addressedBy.isEmpty() && isHidden()) {
        open();
        startAlert();
        emit shownByItself();
    }
}

void ChatPanel::start()
{
    read(true);
    pollTimer_.start(10000);
    PostMes();
    show();
    raise();
}

void ChatPanel::open()
{
    if (isVisible())
        return;
    read(true);
    pollTimer_.start(10000);
    PostMes();
    show();
    raise();
}

void ChatPanel::hideByUser()
{
    pollTimer_.start(60000);
    PostMes();
    hide();
    input_->setPlaceholderText(kTypeHere);
    input_->setReadOnly(false);
    lockTimer_.stop();
}

void ChatPanel::stop()
{
    pollTimer_.stop();
    lockTimer_.stop();
    alertTimer_.stop();
}

void ChatPanel::poll()
{
    if (editPanelOpen_)
        return;
    read(false);
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseMove) {
        if (watched == input_ && !coverRect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            input_->setFocus(Qt::MouseFocusReason);
        } else if (watched != this) {
            emit pointerOutsideInput();
        }
        // The red frame goes with a move over the panel itself (not one passed up from a
        // child) or the scroll bar; the messages frame a tutorial message themselves.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if ((watched == this && !childAt(pos)) || watched == view_->verticalScrollBar())
            view_->frameTutorial(-1);
        return false;
    }
    if (watched == input_) {
        if (t == QEvent::FocusIn || t == QEvent::FocusOut) {
            inputFocused(t == QEvent::FocusIn);
        } else if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                send();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatPanel::send()
{
    if (input_->text().trimmed().isEmpty() || lockTimer_.isActive())
        return;
    boxes::Warning(QStringLiteral("Sorry, You can only VIEW messages during OFFLINE Mode."), this);
    PostMes();
    input_->setPlaceholderText(QStringLiteral("Wait a second..."));
    input_->setReadOnly(true);
    lockTicks_ = 0;
    lockTimer_.start();
}

}  // namespace tarn::results
