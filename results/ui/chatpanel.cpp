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

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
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
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.75);
        p->setFont(small);
        p->setPen(ui::Bgr(0x404040));
        p->drawText(QRect(text.left(), option.rect.top() + 2, option.rect.width() - 20, 16), Qt::AlignLeft,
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
    auto* top = new QHBoxLayout;
    status_ = new QLabel(QStringLiteral("Chatroom currently not in focus.  "), this);
    ui::SetFont(status_, 11.25, false, true, QStringLiteral("Verdana"));
    ui::SetColors(status_, ui::Bgr(0x404040), Qt::white);
    auto* exit = new QPushButton(QStringLiteral("Hide"), this);
    exit->setObjectName(QStringLiteral("ChatExit"));
    exit->setFocusPolicy(Qt::NoFocus);
    top->addWidget(status_, 1);
    top->addWidget(exit);
    lay->addLayout(top);
    model_ = new ChatBubbleModel(this);
    view_ = new QListView(this);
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
    view_->setFont(QFont(QStringLiteral("Verdana"), 10));
    lay->addWidget(view_, 1);
    auto* bottom = new QHBoxLayout;
    input_ = new QLineEdit(this);
    input_->setMaxLength(250);
    input_->setPlaceholderText(QStringLiteral("Type Message Here"));
    sendLab_ = new QPushButton(QStringLiteral("Send"), this);
    sendLab_->setObjectName(QStringLiteral("SendLab"));
    sendLab_->setFocusPolicy(Qt::NoFocus);
    sendLab_->setFlat(true);
    ui::SetFont(sendLab_, 12, true, false, QStringLiteral("Verdana"));
    ui::SetColors(sendLab_, Qt::white, Qt::black);
    auto* tutorialPic = new ui::ClickLabel(this);
    tutorialPic_ = tutorialPic;
    tutorialPic_->setObjectName(QStringLiteral("PicPic"));
    tutorialPic_->setFixedSize(30, 30);
    tutorialPic_->setToolTip(QStringLiteral(" Click to open the Online Tutorial... "));
    tutorialPic_->setCursor(Qt::PointingHandCursor);
    connect(tutorialPic, &ui::ClickLabel::clicked, this, [this] { emit tutorialRequested(-1); });
    bottom->addWidget(input_, 1);
    bottom->addWidget(tutorialPic_);
    bottom->addWidget(sendLab_);
    lay->addLayout(bottom);
    online_ = new QLabel(this);
    ui::SetColors(online_, ui::Bgr(0x404040), Qt::white);
    lay->addWidget(online_);

    connect(exit, &QPushButton::clicked, this, &ChatPanel::hideByUser);
    connect(sendLab_, &QPushButton::clicked, this, &ChatPanel::send);
    input_->installEventFilter(this);
    connect(&pollTimer_, &QTimer::timeout, this, &ChatPanel::poll);
    lockTimer_.setInterval(1000);
    connect(&lockTimer_, &QTimer::timeout, this, [this] {
        if (++lockTicks_ >= 3 && isVisible()) {
            lockTicks_ = 0;
            input_->setPlaceholderText(QStringLiteral("Type Message Here"));
            input_->setReadOnly(false);
            lockTimer_.stop();
        }
    });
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
    online_->setToolTip(online_->text());
    if (p.alert)
        status_->setText(QStringLiteral("New message received...  "));
    if (!full && !p.addressedBy.isEmpty() && isHidden()) {
        open();
        emit shownByItself();
    }
}

void ChatPanel::start()
{
    read(true);
    pollTimer_.start(10000);
    show();
    raise();
}

void ChatPanel::open()
{
    if (isVisible())
        return;
    read(true);
    pollTimer_.start(10000);
    show();
    raise();
}

void ChatPanel::hideByUser()
{
    pollTimer_.start(60000);
    hide();
    input_->setPlaceholderText(QStringLiteral("Type Message Here"));
    input_->setReadOnly(false);
    lockTimer_.stop();
}

void ChatPanel::stop()
{
    pollTimer_.stop();
    lockTimer_.stop();
}

void ChatPanel::poll()
{
    if (editPanelOpen_)
        return;
    read(false);
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            frameTutorial(tutorialRowAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* m = static_cast<QMouseEvent*>(event);
            const int row = m->button() == Qt::LeftButton ? tutorialRowAt(m->position().toPoint()) : -1;
            if (row >= 0)
                emit tutorialRequested(TutorNumber(model_->index(row).data(Qt::DisplayRole).toString()));
        }
        return false;
    }
    if (watched == input_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatPanel::send()
{
    if (input_->text().trimmed().isEmpty() || lockTimer_.isActive())
        return;
    boxes::Warning(QStringLiteral("Sorry, You can only VIEW messages during OFFLINE Mode."), this);
    input_->clear();
    input_->setPlaceholderText(QStringLiteral("Wait a second..."));
    input_->setReadOnly(true);
    lockTicks_ = 0;
    lockTimer_.start();
}

}  // namespace tarn::results
