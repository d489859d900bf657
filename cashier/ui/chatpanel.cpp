/*
 * Builds the main screen's chat from a header, a ChatView, an input bar and a line of users
 * online, and positions them by hand in resizeEvent. readMessages hands the read to ChatModel and
 * refreshes the view and the online line only when something changed. Three timers are involved:
 * the poll timer only emits pollDue; the alert timer flashes the header every 200 ms until typing,
 * focusing the input or sending stops it; the lock timer keeps the input read-only after a send.
 * Focus changes on the input, caught in eventFilter, swap the input's colours and the header's
 * invitation text.
 */
#include "chatpanel.h"

#include "cashier/ui/widgets.h"
#include "framework/ui/chatview.h"
#include "framework/ui/look.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace tarn::cashier {

namespace {

using ui::Bgr;

// unlockInput restores this placeholder after the "Wait a second..." lock.
const QString kTypeHere = QStringLiteral("Type Message Here");

// The main screen's bubbles: 9.5 points on a light grey, stacked from the bottom, each at
// least as wide as its name line, with a darker edge; the red frame of a tutorial message is
// rounded and follows the bubble 5 pixels out.
ui::ChatLook ChatLook(const QFont& panelFont)
{
    ui::ChatLook look;
    look.font = panelFont;
    // The bubble font is copied from the panel so that its family follows the panel, and the name
    // font is then derived from it.
    look.font.setPointSizeF(9.5);
    look.nameFont = look.font;
    look.nameFont.setPointSizeF(8);
    look.nameColour = QColor(0x50, 0x55, 0x60);
    look.padding = QMargins(7, 7, 7, 7);
    look.leftMargin = 12;
    look.rightMargin = 14;
    look.rowTop = 0;
    look.nameHeight = 16;
    look.rowGap = 12;
    look.nameIndent = 4;
    look.bubbleHoldsName = true;
    look.radius = 10;
    look.outline = true;
    look.frameMargin = QMargins(12, 12, 12, 12);
    look.frameRadius = 12;
    look.minTextWidth = 60;
    look.wheelPixels = 60;
    return look;
}

}  // namespace

ChatPanel::ChatPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChatPanel"));
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("ChatPic3"));
    ui::SetColors(header_, QColor(0x22, 0x2A, 0x3A));
    // The trailing spaces keep the right-aligned text off the header's right edge; each later
    // notice text ends the same way.
    notice_ = new ui::PlainLabel(QStringLiteral("Chatroom currently not in focus.  "), header_);
    notice_->setObjectName(QStringLiteral("MesLab2"));
    notice_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::SetFont(notice_, 9, true);
    ui::SetColors(notice_, Bgr(0x404040), Qt::white);
    auto* close = new ClickLabel(header_);
    closeLabel_ = close;
    close->setObjectName(QStringLiteral("ChatExit"));
    close->setPixmap(ui::ThemePixmap(QStringLiteral("window-close"), 18));
    close->setAlignment(Qt::AlignCenter);
    close->setToolTip(QStringLiteral(" Click to hide the Messenger... "));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &ClickLabel::clicked, this, &ChatPanel::closeRequested);

    view_ = new ui::ChatView(ChatLook(font()), this);
    view_->setObjectName(QStringLiteral("ChatPic"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->setStackFromBottom(true);
    ui::SetColors(view_, QColor(0xF7, 0xF8, 0xFB), Qt::black);
    // The row is looked up in the bubble model's name line and handed to nameClicked, which builds
    // the mention.
    connect(view_, &ui::ChatView::nameClicked, this, [this](int row) {
        nameClicked(view_->bubbleModel()->index(row).data(ui::ChatBubbleModel::NameLineRole).toString());
    });
    connect(view_, &ui::ChatView::tutorialClicked, this, &ChatPanel::tutorialRequested);
    // Moving the pointer over the view returns the focus to a visible input, which in turn runs
    // the FocusIn branch of eventFilter.
    connect(view_, &ui::ChatView::pointerMoved, this, [this] {
        if (input_->isVisible() && !input_->hasFocus())
            input_->setFocus();
    });

    inputBar_ = new QWidget(this);
    inputBar_->setObjectName(QStringLiteral("ChatPic2"));
    ui::SetColors(inputBar_, QColor(0x22, 0x2A, 0x3A));
    input_ = new QLineEdit(inputBar_);
    input_->setObjectName(QStringLiteral("ChatText"));
    input_->setMaxLength(250);
    input_->setPlaceholderText(kTypeHere);
    ui::SetFont(input_, 10);
    ui::SetColors(input_, Bgr(0xFFC0C0), Qt::black);
    // The filter here catches the input's focus changes.
    input_->installEventFilter(this);
    connect(input_, &QLineEdit::returnPressed, this, &ChatPanel::send);
    // Any text change, typing or clearing, ends the alert.
    connect(input_, &QLineEdit::textChanged, this, &ChatPanel::stopAlert);
    auto* sendLabel = new ClickLabel(QStringLiteral("Send"), inputBar_);
    sendLabel_ = sendLabel;
    sendLabel->setObjectName(QStringLiteral("SendLab"));
    sendLabel->setAlignment(Qt::AlignCenter);
    ui::SetFont(sendLabel, 10, true);
    ui::SetColors(sendLabel, QColor(0xE8, 0xEC, 0xF2), Qt::black);
    sendLabel->setCursor(Qt::PointingHandCursor);
    connect(sendLabel, &ClickLabel::clicked, this, &ChatPanel::send);
    auto* tutorial = new ClickLabel(inputBar_);
    tutorialIcon_ = tutorial;
    tutorial->setObjectName(QStringLiteral("PicPic"));
    tutorial->setPixmap(ui::ThemePixmap(QStringLiteral("help-browser"), 24));
    tutorial->setAlignment(Qt::AlignCenter);
    tutorial->setToolTip(QStringLiteral(" Click to open the Online Tutorial... "));
    tutorial->setCursor(Qt::PointingHandCursor);
    connect(tutorial, &ClickLabel::clicked, this, [this] { emit tutorialRequested(-1); });

    online_ = new ui::PlainLabel(this);
    online_->setObjectName(QStringLiteral("ChatLab"));
    ui::SetFont(online_, 8.5, true);
    ui::SetColors(online_, {}, Bgr(0x80FF80));

    // Not started here; only setPollInterval starts or stops it.
    pollTimer_.setInterval(0);
    connect(&pollTimer_, &QTimer::timeout, this, &ChatPanel::pollDue);
    // Only the interval is set; the timer runs once startAlert is called.
    alertTimer_.setInterval(200);
    connect(&alertTimer_, &QTimer::timeout, this, &ChatPanel::alertTick);
    inputLockTimer_.setInterval(1000);
    connect(&inputLockTimer_, &QTimer::timeout, this, &ChatPanel::lockTick);
}

void ChatPanel::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    const int headerH = 30, inputH = 40, onlineH = 20;
    header_->setGeometry(0, 0, w, headerH);
    notice_->setGeometry(8, 5, w - 46, 20);
    closeLabel_->setGeometry(w - 28, 4, 22, 22);
    // For a height of 400 the view gets 400-30-40-2-20 = 308 pixels, the input bar sits at 338 to
    // 378, and the online line at 380, leaving a 2-pixel gap.
    const int viewH = h - headerH - inputH - 2 - onlineH;
    view_->setGeometry(0, headerH, w, viewH);
    inputBar_->setGeometry(0, headerH + viewH, w, inputH);
    sendLabel_->setGeometry(w - 48, 9, 42, 22);
    tutorialIcon_->setGeometry(w - 82, 6, 28, 28);
    // The input ends at w-90, clear of the tutorial icon at w-82 and "Send" at w-48.
    input_->setGeometry(6, 6, w - 96, 28);
    online_->setGeometry(0, h - onlineH, w, onlineH);
}

ChatPoll ChatPanel::readMessages(bool full, const QString& user, const QString& programTitle, const QString& version)
{
    const ChatPoll p = chat_.PutMessages(full, user, programTitle, version);
    // The result is returned whatever it says; the view is redrawn only for a successful read that
    // changed rows or addressed the user.
    if (p.ok && (p.redraw || !p.addressedBy.isEmpty())) {
        view_->setBubbles(chat_.bubbles());
        view_->scrollToNewest();
        const QString online = OnlineUsersText();
        online_->setText(online);
        online_->setToolTip(ui::PlainTip(online));
    }
    return p;
}

void ChatPanel::forget()
{
    chat_.reset();
}

void ChatPanel::setPollInterval(int ms)
{
    if (ms <= 0)
        pollTimer_.stop();
    else
        pollTimer_.start(ms);
}

int ChatPanel::pollInterval() const
{
    // A stopped timer reports 0, matching setPollInterval's meaning of 0.
    return pollTimer_.isActive() ? pollTimer_.interval() : 0;
}

void ChatPanel::startAlert()
{
    alertTimer_.start(200);
}

void ChatPanel::stopAlert()
{
    alertTimer_.stop();
}

void ChatPanel::alertTick()
{
    alertPhase_ = !alertPhase_;
    notice_->setText(QStringLiteral("New message received...  "));
    // The text colour alternates on each 200 ms tick while the background stays as it is; stopping
    // leaves the last text and colour until the input's focus changes.
    ui::SetColors(notice_, ui::BackColor(notice_), alertPhase_ ? QColor(Qt::white) : Bgr(0xFF));
}

QString ChatPanel::headerText() const
{
    return notice_->text();
}

void ChatPanel::clearInput()
{
    input_->clear();
}

void ChatPanel::unlockInput()
{
    input_->setPlaceholderText(kTypeHere);
    input_->setReadOnly(false);
    inputLockTimer_.stop();
}

bool ChatPanel::inputLocked() const
{
    return input_->isReadOnly();
}

QString ChatPanel::placeholder() const
{
    return input_->placeholderText();
}

QString ChatPanel::onlineText() const
{
    return online_->text();
}

void ChatPanel::send()
{
    // Blank or whitespace-only text, or a lock still running, sends nothing.
    if (input_->text().trimmed().isEmpty() || inputLockTimer_.isActive())
        return;
    input_->clear();
    stopAlert();
    input_->setPlaceholderText(QStringLiteral("Wait a second..."));
    input_->setReadOnly(true);
    // The count is reset so that lockTick counts from this send.
    lockTicks_ = 0;
    inputLockTimer_.start(1000);
}

void ChatPanel::lockTick()
{
    ++lockTicks_;
    // Unlocks on the third tick, about three seconds after the send. Ticks keep counting while the
    // panel is hidden, so after five hidden ticks the first visible tick (6 > 2) unlocks at once.
    if (!isHidden() && lockTicks_ > 2) {
        lockTicks_ = 0;
        unlockInput();
    }
}

void ChatPanel::setColor(const QColor& c)
{
    color_ = c;
    // The colour is applied now only if the input has focus; otherwise the next FocusIn uses it.
    // Text is black on white and white on any other colour.
    if (input_->hasFocus())
        ui::SetColors(input_, c, c == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white));
}

// The input in focus takes the window's colour and the header invites to chat; out of focus
// it goes back to rest, and blanks typed into it are dropped.
bool ChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input_ && event->type() == QEvent::FocusIn) {
        stopAlert();
        ui::SetColors(input_, color_, color_ == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white));
        notice_->setText(QStringLiteral("Chat, Tutorial, Queries, Suggestions, Etc.  "));
        ui::SetColors(notice_, Bgr(0x8000), Qt::white);
        emit inputFocused();
    } else if (watched == input_ && event->type() == QEvent::FocusOut) {
        ui::SetColors(input_, Bgr(0xFFC0C0), Qt::black);
        notice_->setText(QStringLiteral("Chatroom currently not in focus.  "));
        ui::SetColors(notice_, Bgr(0x404040), Qt::white);
        // Whitespace-only text is emptied so that the placeholder shows again.
        if (input_->text().trimmed().isEmpty())
            input_->clear();
    }
    // The base result is returned, so focus events are never swallowed here.
    return QWidget::eventFilter(watched, event);
}

void ChatPanel::nameClicked(const QString& nameLine)
{
    const QString mention = MentionFromNameLine(nameLine);
    // A name line that yields no mention leaves the input untouched.
    if (mention.isEmpty())
        return;
    input_->setText(mention);
    // The cursor moves to the end without selecting, so typing continues after the mention.
    input_->end(false);
    input_->setFocus();
}

}  // namespace tarn::cashier
