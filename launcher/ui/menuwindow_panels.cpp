// The launch menu's hover, focus, keys and dragging.
#include "menuwindow.h"

#include "servicepanelwidget.h"

#include "framework/ui/boxes.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace tarn::launcher {

namespace {
// Orange marks a lit caption; grey is the resting colour of items that lead nowhere.
const QColor kOrange(0xFF, 0x80, 0x00);
const QColor kInactive(0x80, 0x80, 0x80);

bool wrapped(const QLabel* l)
{
    return l->text().startsWith(QLatin1Char('-'));
}
void setTextColour(QLabel* l, const QColor& c)
{
    // The colour name is also kept in a dynamic property, because textColour reads it back from
    // there instead of parsing the stylesheet.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(c.name()));
    l->setProperty("colour", c.name());
}
QColor textColour(const QLabel* l)
{
    // A label whose colour was never set gives an invalid QColor, which matches no resting colour,
    // so the first restore always sets it.
    return QColor(l->property("colour").toString());
}
void setBorder(QLabel* icon, bool on)
{
    icon->setFrameShape(on ? QFrame::Box : QFrame::NoFrame);
    // Turning the border off also clears the whole stylesheet of the icon.
    icon->setStyleSheet(on ? QStringLiteral("QLabel { border: 1px solid white; }") : QString());
}
}  // namespace

// Puts every caption except `except` back to its resting colour and removes the "- -" wrapping;
// passing -1 restores all of them.
void MenuWindow::restoreCaptions(int except)
{
    for (int j = 0; j < ItemCount; ++j) {
        if (j == except)
            continue;
        QLabel* l = captions_[j];
        const QColor rest = ItemLeadsNowhere(j) ? kInactive : QColor(Qt::white);
        if (textColour(l) != rest)
            setTextColour(l, rest);
        if (wrapped(l))
            l->setText(l->text().mid(2).chopped(2));
    }
}

// Removes the border from every icon except `spare` and rests the colour key and its caption.
void MenuWindow::putBackMenus(int spare)
{
    for (int j = 0; j < ItemCount; ++j)
        if (j != spare)
            setBorder(icons_[j], false);
    colourKey_->setFrameShape(QFrame::NoFrame);
    colourLabel_->setStyleSheet(QStringLiteral("color: white;"));
    if (wrapped(colourLabel_))
        colourLabel_->setText(colourLabel_->text().mid(2).chopped(2));
}

void MenuWindow::focusItem(int i)
{
    // While the checking notice shows, focus changes leave the items unlit.
    if (notice_.checkingShown())
        return;
    hovered_ = i;
    putBackMenus(i);
    setBorder(icons_[i], true);
    closeLabel_->setStyleSheet(QStringLiteral("background-color: #c00000; color: white;"));
    minLabel_->setStyleSheet(QStringLiteral("background-color: #0000ff; color: white;"));
    restoreCaptions(i);
    for (int j = 0; j < ItemCount; ++j)
        if (j != i)
            setBorder(icons_[j], false);
    QLabel* l = captions_[i];
    // A caption that is already orange returns here, before the hint is set, so focusing the same
    // item again leaves the hint text as it is.
    if (textColour(l) == kOrange)
        return;
    if (!ItemLeadsNowhere(i)) {
        setTextColour(l, kOrange);
        if (!wrapped(l))
            l->setText(QStringLiteral("- ") + l->text() + QStringLiteral(" -"));
    }
    // The hint depends on whether the online check reports Available and whether it is set up.
    currentHint_ = ItemHint(i, online_->itemState() == OnlineCheck::Available, online_->setUp());
    hint_->setText(currentHint_);
}

void MenuWindow::idleFocus()
{
    // Rests every caption and shows the idle hint, the state for when focus is outside the items.
    restoreCaptions(-1);
    currentHint_ = IdleHint();
    hint_->setText(currentHint_);
}

bool MenuWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    // The items: icons, captions and the hidden buttons that carry focus.
    for (int i = 0; i < ItemCount; ++i) {
        // Hovering an icon or caption gives focus to its hidden button, whose FocusIn runs
        // focusItem, so pointer and keyboard light an item the same way. Hover is ignored while
        // the notice panel shows any look other than Notice.
        if (watched == icons_[i] || watched == captions_[i]) {
            if (t == QEvent::Enter || t == QEvent::MouseMove) {
                if (notice_.visible() && notice_.look() != NoticePanel::Notice)
                    return false;
                hovered_ = i;
                putBackMenus(i);
                setBorder(icons_[i], true);
                buttons_[i]->setFocus();
            } else if (t == QEvent::MouseButtonRelease) {
                // The release is consumed so the label does not handle it as well.
                clickItem(i);
                return true;
            }
            return false;
        }
        if (watched == buttons_[i]) {
            if (t == QEvent::FocusIn) {
                focusItem(i);
            } else if (t == QEvent::FocusOut) {
                putBackMenus(i);
                setBorder(icons_[i], false);
            } else if (t == QEvent::KeyPress) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Up) {
                    // Up wraps around by adding ItemCount before the modulo; with 9 items, (0 + 9
                    // - 1) % 9 = 8 moves from the first item to the last.
                    buttons_[(i + ItemCount - 1) % ItemCount]->setFocus();
                    return true;
                }
                if (key == Qt::Key_Down) {
                    buttons_[(i + 1) % ItemCount]->setFocus();
                    return true;
                }
                if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                    clickItem(i);
                    return true;
                }
            }
            return false;
        }
    }
    if (watched == pause_ || watched == pause2_) {
        if (t == QEvent::FocusIn) {
            // Either pause box shows the idle state; pause2_ passes the focus on to pause_, so the
            // focus rests in one box.
            idleFocus();
            if (watched == pause2_)
                pause_->setFocus();
        } else if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // From the pause boxes, Up or Left go to the Exit item and Down or Right go to the
            // Server item.
            if (key == Qt::Key_Up || key == Qt::Key_Left) {
                buttons_[ItemExit]->setFocus();
                return true;
            }
            if (key == Qt::Key_Down || key == Qt::Key_Right) {
                buttons_[ItemServer]->setFocus();
                return true;
            }
        }
        return false;
    }
    if (watched == closeLabel_ || watched == minLabel_) {
        if (t == QEvent::Enter) {
            const bool isClose = watched == closeLabel_;
            // Entering one window button lights it and rests the other, and shows its hint
            // directly without changing currentHint_.
            closeLabel_->setStyleSheet(isClose ? QStringLiteral("background-color: #ff0000; color: white;")
                                               : QStringLiteral("background-color: #c00000; color: white;"));
            minLabel_->setStyleSheet(isClose ? QStringLiteral("background-color: #0000ff; color: white;")
                                             : QStringLiteral("background-color: #c0c0ff; color: white;"));
            const QString h = QLatin1Char('\n') + (isClose ? QStringLiteral("click to quit this system...")
                                                           : QStringLiteral("click to minimize this Menu window..."));
            if (hint_->text() != h)
                hint_->setText(h);
        } else if (t == QEvent::MouseButtonRelease) {
            if (watched == closeLabel_) {
                close();
            } else {
                // Minimising puts the item hint back first, so the restored window shows it.
                if (!currentHint_.isEmpty())
                    hint_->setText(currentHint_);
                showMinimized();
            }
            return true;
        }
        return false;
    }
    if (watched == noticeClose_) {
        // Returns false in every case, so the X label still receives its own events after it is
        // lit or the notice is closed.
        if (t == QEvent::Enter)
            noticeClose_->setStyleSheet(QStringLiteral("background-color: #ff0000; color: white;"));
        else if (t == QEvent::MouseButtonRelease)
            notice_.closeByX();
        return false;
    }
    if (watched == noticeFrame_ && t == QEvent::MouseMove) {
        // A move over the notice frame rests the notice's X.
        noticeClose_->setStyleSheet(QStringLiteral("background-color: #c00000; color: white;"));
        return false;
    }
    if (watched == colourKey_ || watched == colourLabel_) {
        if (t == QEvent::Enter) {
            colourKey_->setFrameShape(QFrame::Box);
            colourLabel_->setStyleSheet(QStringLiteral("color: #ff8000;"));
            if (!wrapped(colourLabel_))
                colourLabel_->setText(QStringLiteral("- ") + colourLabel_->text() + QStringLiteral(" -"));
            hint_->setText(QStringLiteral("click to change the current\nbackground color of this\n") + ProductTitle() +
                           QStringLiteral("..."));
        } else if (t == QEvent::MouseButtonRelease) {
            pickColour();
            return true;
        }
        return false;
    }
    // Labels and pictures that drag the window.
    if (auto* w = qobject_cast<QWidget*>(watched); w && w->parent() == this) {
        // Mouse events from the window's direct children are mapped to window coordinates and fed
        // to the window's own handlers, so the labels drag the window. Returning false lets the
        // child handle the event too.
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseMove || t == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            QMouseEvent mapped(me->type(), mapFromGlobal(me->globalPosition().toPoint()), me->globalPosition(),
                               me->button(), me->buttons(), me->modifiers());
            const bool wasDragging = dragging_;
            const QPoint start = pos();
            if (t == QEvent::MouseButtonPress)
                mousePressEvent(&mapped);
            else if (t == QEvent::MouseMove)
                mouseMoveEvent(&mapped);
            else
                mouseReleaseEvent(&mapped);
            // A click on the server line (without dragging) shows the service's error log.
            if (w == serverLabel_ && t == QEvent::MouseButtonRelease && wasDragging && start == pos())
                boxes::Warning(GetErrorLogs(state_.appDir), this);
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MenuWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Non-left presses leave dragging_ unchanged.
        dragging_ = true;
        dragOffset_ = e->globalPosition().toPoint() - pos();
    }
}

void MenuWindow::mouseMoveEvent(QMouseEvent* e)
{
    // Every move rests all icons except the hovered item's, rests the colour key, restores the
    // item hint and rests both window buttons.
    putBackMenus(hovered_);
    if (dragging_ && (e->buttons() & Qt::LeftButton)) {
        const QPoint target = e->globalPosition().toPoint() - dragOffset_;
        // The same floors as in menuwindow.cpp: an axis moves only while x > 0 or y > 3.
        move(target.x() > 0 ? target.x() : x(), target.y() > 3 ? target.y() : y());
    }
    if (!currentHint_.isEmpty() && hint_->text() != currentHint_)
        hint_->setText(currentHint_);
    closeLabel_->setStyleSheet(QStringLiteral("background-color: #c00000; color: white;"));
    minLabel_->setStyleSheet(QStringLiteral("background-color: #0000ff; color: white;"));
}

void MenuWindow::mouseReleaseEvent(QMouseEvent*)
{
    // Ending the drag here means later moves with no button held only reset the looks.
    dragging_ = false;
}

void MenuWindow::keyPressEvent(QKeyEvent* e)
{
    QWidget::keyPressEvent(e);
}

}  // namespace tarn::launcher
