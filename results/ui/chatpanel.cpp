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
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tarn::results {

namespace {

// "Send" and the tutorial picture: lighting one puts the other back.
constexpr int kInputStripGroup = 2;

struct BubbleLook {
    QColor fill;
    QColor text;
    bool right;
};

BubbleLook lookOf(int kind)
{
    switch (kind) {
    case ChatBubble::Header: return {ui::Bgr(0xFF), Qt::white, false};
    case ChatBubble::DaySeparator: return {ui::Bgr(0x0080FF), Qt::white, true};
    case ChatBubble::Join: return {ui::Bgr(0xFF00), Qt::black, true};
    case ChatBubble::Leave: return {ui::Bgr(0xFF), Qt::black, true};
    case ChatBubble::Own: return {ui::Bgr(0xEE7D33), Qt::white, true};
    default: return {ui::Bgr(0xE1D5D0), Qt::black, false};
    }
}

// Where a row's bubble text stands: 65 % of the width, own and event rows on the right.
QRect BubbleText(const QRect& row, const QModelIndex& index, const QFont& font)
{
    const BubbleLook look = lookOf(index.data(ChatBubbleModel::KindRole).toInt());
    const int w = std::max(80, int(row.width() * 0.65));
    QRect text = QFontMetrics(font).boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap,
                                                 index.data(Qt::DisplayRole).toString());
    const int left = look.right ? row.width() - text.width() - 28 : 12;
    text.moveTo(row.left() + left, row.top() + 22);
    return text;
}

// The red frame around a tutorial message under the pointer, 10 pixels out from its text.
constexpr int kFrameMargin = 10;

// The name line's font: three quarters of the bubble text's.
QFont NameFont(const QFont& font)
{
    QFont small = font;
    small.setPointSizeF(font.pointSizeF() * 0.75);
    return small;
}

// Where a row's name line stands, above its bubble and as wide as its text.
QRect NameLine(const QRect& row, const QModelIndex& index, const QFont& font)
{
    const QRect text = BubbleText(row, index, font);
    const int w = std::min(QFontMetrics(NameFont(font)).horizontalAdvance(index.data(ChatBubbleModel::NameLineRole).toString()) + 2,
                           row.width() - 20);
    // Over a right-hand bubble a name longer than the bubble ends at the area's edge instead of
    // running out of it.
    const int left = std::max(row.left() + 12, std::min(text.left(), row.right() - 8 - w));
    return {left, row.top() + 2, w, 16};
}

const QString kTypeHere = QStringLiteral("Type Message Here");
const QString kNotInFocus = QStringLiteral("Chatroom currently not in focus.  ");

}  // namespace

// Draws a row as a rounded bubble with its name line above it; the framed row gets the red
// frame of a tutorial message.
class BubbleDelegate : public QStyledItemDelegate {
public:
    explicit BubbleDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    void setFramedRow(int row) { framedRow_ = row; }
    int framedRow() const { return framedRow_; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = view_->viewport()->width();
        const QRect text = BubbleText(QRect(0, 0, width, 0), index, option.font);
        return {width, text.height() + 34};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const BubbleLook look = lookOf(index.data(ChatBubbleModel::KindRole).toInt());
        const QRect text = BubbleText(option.rect, index, option.font);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(text.adjusted(-6, -4, 6, 4), 8, 8);
        p->fillPath(path, look.fill);
        p->setPen(look.text);
        p->setFont(option.font);
        p->drawText(text, Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        if (index.row() == framedRow_) {
            p->setPen(QPen(ui::Bgr(0xFF), 2));
            p->drawRect(text.adjusted(-kFrameMargin, -kFrameMargin / 2, kFrameMargin, kFrameMargin / 2));
        }
        p->setFont(NameFont(option.font));
        p->setPen(ui::Bgr(0x404040));
        p->drawText(NameLine(option.rect, index, option.font), Qt::AlignLeft,
                    index.data(ChatBubbleModel::NameLineRole).toString());
        p->restore();
    }

private:
    QListView* view_;
    int framedRow_ = -1;
};

namespace {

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

QRect ChatScrollBar::part(QStyle::SubControl control) const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_ScrollBar, &opt, control, this);
}

QColor ChatScrollBar::trackColour() const
{
    // The usual grey of a scroll bar while held; the window colour at rest.
    return trackPressed_ ? ui::Bgr(0xC8C8C8) : palette().color(QPalette::Base);
}

int ChatScrollBar::trackStep() const
{
    return qRound(part(QStyle::SC_ScrollBarGroove).height() * 0.05);
}

void ChatScrollBar::mousePressEvent(QMouseEvent* e)
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QStyle::SubControl hit =
        style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, e->position().toPoint(), this);
    if (e->button() != Qt::LeftButton || (hit != QStyle::SC_ScrollBarSubPage && hit != QStyle::SC_ScrollBarAddPage)) {
        QScrollBar::mousePressEvent(e);
        return;
    }
    e->accept();
    trackPressed_ = true;
    update();
    const int span = part(QStyle::SC_ScrollBarGroove).height() - part(QStyle::SC_ScrollBarSlider).height();
    if (span <= 0 || maximum() <= minimum())
        return;
    const int at = QStyle::sliderPositionFromValue(minimum(), maximum(), value(), span);
    const int to = std::clamp(at + (hit == QStyle::SC_ScrollBarAddPage ? trackStep() : -trackStep()), 0, span);
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), to, span));
}

void ChatScrollBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (trackPressed_) {
        trackPressed_ = false;
        update();
        e->accept();
        return;
    }
    QScrollBar::mouseReleaseEvent(e);
}

void ChatScrollBar::paintEvent(QPaintEvent* e)
{
    QScrollBar::paintEvent(e);
    // The track's two parts, above and below the thumb, in the track's own colour; the thumb
    // again on top in grey, since the style's own would not show on white.
    QPainter p(this);
    for (const QStyle::SubControl c : {QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddPage})
        p.fillRect(part(c), trackColour());
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    opt.subControls = QStyle::SC_ScrollBarSlider;
    if (isSliderDown()) {
        opt.activeSubControls = QStyle::SC_ScrollBarSlider;
        opt.state |= QStyle::State_Sunken;
    }
    opt.palette.setColor(QPalette::Button, ui::Bgr(0xA0A0A0));
    style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
}

void ChatBubbleModel::setBubbles(const std::vector<ChatBubble>& bubbles)
{
    beginResetModel();
    bubbles_ = bubbles;
    endResetModel();
}

int ChatBubbleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(bubbles_.size());
}

QVariant ChatBubbleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(bubbles_.size()))
        return {};
    const ChatBubble& b = bubbles_[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return b.text;
    case NameLineRole: return b.nameLine;
    case KindRole: return int(b.kind);
    default: return {};
    }
}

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
    model_ = new ChatBubbleModel(this);
    view_ = new QListView(this);
    view_->setObjectName(QStringLiteral("ChatPic"));
    view_->setVerticalScrollBar(new ChatScrollBar(view_));
    view_->setModel(model_);
    delegate_ = new BubbleDelegate(view_);
    view_->setItemDelegate(delegate_);
    view_->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setFocusPolicy(Qt::NoFocus);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setResizeMode(QListView::Adjust);
    view_->setUniformItemSizes(false);
    view_->setFont(QFont(QStringLiteral("Verdana"), 12));
    ui::SetColors(view_, Qt::white, Qt::black);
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
    hover->addRest([this] { frameTutorial(-1); });
    // The reset runs before the panel's own look at the move, which frames a tutorial message.
    hover->addResetArea(view_);
    hover->addResetArea(input_);
    watchPointer();
}

void ChatPanel::frameTutorial(int row)
{
    if (delegate_->framedRow() == row)
        return;
    delegate_->setFramedRow(row);
    view_->viewport()->update();
}

int ChatPanel::framedTutorial() const
{
    return delegate_->framedRow();
}

int ChatPanel::tutorialRowAt(const QPoint& pos) const
{
    const QModelIndex index = view_->indexAt(pos);
    if (!index.isValid() || TutorNumber(index.data(Qt::DisplayRole).toString()) < 0)
        return -1;
    const QRect text = BubbleText(view_->visualRect(index), index, view_->font());
    return text.adjusted(-kFrameMargin, -kFrameMargin / 2, kFrameMargin, kFrameMargin / 2).contains(pos) ? index.row() : -1;
}

QString ChatPanel::statusText() const
{
    return status_->text();
}

QRect ChatPanel::nameRect(int row) const
{
    const QModelIndex index = model_->index(row);
    return NameLine(view_->visualRect(index), index, view_->font());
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
    const QModelIndex index = model_->index(row);
    if (index.data(ChatBubbleModel::KindRole).toInt() != ChatBubble::Other)
        return;
    const QString mention = MentionFromNameLine(index.data(ChatBubbleModel::NameLineRole).toString());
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
    model_->setBubbles(chat_.bubbles());
    view_->scrollToBottom();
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
        // child), the scroll bar or the messages but a tutorial one.
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == view_->viewport())
            frameTutorial(tutorialRowAt(pos));
        else if ((watched == this && !childAt(pos)) || watched == view_->verticalScrollBar())
            frameTutorial(-1);
        return false;
    }
    if (watched == view_->viewport()) {
        if (t == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(event);
            const QPoint pos = m->position().toPoint();
            const QModelIndex index = view_->indexAt(pos);
            if (m->button() != Qt::LeftButton || !index.isValid())
                return false;
            const int row = tutorialRowAt(pos);
            if (row >= 0)
                emit tutorialRequested(TutorNumber(model_->index(row).data(Qt::DisplayRole).toString()));
            else if (nameRect(index.row()).contains(pos))
                nameClicked(index.row());
        }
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
