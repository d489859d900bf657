#include "modetoggle.h"

#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "results/core/resultgrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace tarn::results {

namespace {

const QColor kResting = ui::Bgr(0x80FFFF);
const QColor kLit = ui::Bgr(0xFF00);

}  // namespace

ModeToggle::ModeToggle(QWidget* parent, const char* panelName, const char* buttonName, const char* labelName)
    : QFrame(parent)
{
    setObjectName(QString::fromLatin1(panelName));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    ui::SetColors(this, kResting, Qt::black);
    setCursor(Qt::PointingHandCursor);
    button_ = new QPushButton(this);
    button_->setObjectName(QString::fromLatin1(buttonName));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setFixedWidth(26);
    label_ = new ui::PlainLabel(this);
    label_->setObjectName(QString::fromLatin1(labelName));
    ui::SetFont(label_, 9, true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 1, 3, 1);
    row->setSpacing(4);
    row->addWidget(button_);
    row->addWidget(label_, 1);
    connect(button_, &QPushButton::clicked, this, [this] {
        if (open())
            emit toggleRequested();
    });
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(button_), static_cast<QWidget*>(label_)}) {
        w->setMouseTracking(true);
        if (w != this)
            w->installEventFilter(this);
    }
    installEventFilter(this);
    showMode(ModeStatic);
}

void ModeToggle::showMode(int mode)
{
    // A filled square for static (blank rows keep their normal values), an empty one for dynamic.
    button_->setText(mode == ModeStatic ? QStringLiteral("\u25A0") : QStringLiteral("\u25A1"));
    label_->setText(mode == ModeStatic ? QStringLiteral("Static") : QStringLiteral("Dynamic"));
}

void ModeToggle::rest()
{
    lit_ = false;
    if (ui::BackColor(this) != kResting)
        ui::SetColors(this, kResting, Qt::black);
}

void ModeToggle::hovered()
{
    if (!open())
        return;
    emit hoverStarting();
    lit_ = !lit_;
    ui::SetColors(this, lit_ ? kLit : kResting, Qt::black);
}

bool ModeToggle::eventFilter(QObject* watched, QEvent* event)
{
    // Mouse events are taken here so that none reaches the panel behind (a press there would
    // start dragging it) and a move over the label flips the colour once, not twice.
    switch (event->type()) {
    case QEvent::MouseMove:
        hovered();
        return true;
    case QEvent::Leave:
        if (watched == this)
            rest();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return watched != button_;
    case QEvent::MouseButtonRelease:
        if (watched == button_)
            break;
        // The panel and the label answer a click as the button does.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && open())
            emit toggleRequested();
        return true;
    default: break;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarn::results
