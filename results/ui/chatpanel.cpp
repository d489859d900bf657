#include "chatpanel.h"

#include "framework/globals.h"
#include "framework/helpers.h"
#include "framework/ui/boxes.h"
#include "framework/ui/popupform.h"
#include "platform/log.h"
#include "results/core/state.h"
#include "results/ui/hoverlooks.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tarn::results {

namespace {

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

// Draws a row as a rounded bubble, 65 % of the width, with its name line above it.
class BubbleDelegate : public QStyledItemDelegate {
public:
    explicit BubbleDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int width = view_->viewport()->width();
        const QRect text = textRect(width, index, option.font);
        return {width, text.height() + 34};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const BubbleLook look = lookOf(index.data(ChatBubbleModel::KindRole).toInt());
        QRect text = textRect(option.rect.width(), index, option.font);
        const int left = look.right ? option.rect.width() - text.width() - 28 : 12;
        text.moveTo(option.rect.left() + left, option.rect.top() + 22);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(text.adjusted(-6, -4, 6, 4), 8, 8);
        p->fillPath(path, look.fill);
        p->setPen(look.text);
        p->setFont(option.font);
        p->drawText(text, Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.75);
        p->setFont(small);
        p->setPen(ui::Bgr(0x404040));
        p->drawText(QRect(text.left(), option.rect.top() + 2, option.rect.width() - 20, 16), Qt::AlignLeft,
                    index.data(ChatBubbleModel::NameLineRole).toString());
        p->restore();
    }

private:
    static QRect textRect(int width, const QModelIndex& index, const QFont& font)
    {
        const int w = std::max(80, int(width * 0.65));
        const QFontMetrics fm(font);
        return fm.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
    }

    QListView* view_;
};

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
    view_->setItemDelegate(new BubbleDelegate(view_));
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
    bottom->addWidget(input_, 1);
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
    hover->addLight(sendLab_, send);
    hover->addResetArea(view_);
    hover->addResetArea(input_);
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
