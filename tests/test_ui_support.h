#pragma once
// Small helpers shared by the screen tests.

#include "framework/ui/cellbuttondelegate.h"
#include "framework/ui/look.h"
#include "platform/boxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>
#include <functional>

namespace tarn::test {

// Looks at a screen every 100 ms while a save it started runs: how many times (its thread went
// on meanwhile), the wait's notice as last shown over it and whether the pointer was busy; `then`
// runs at each look with its number, to act during the wait.
struct SaveWatch {
    QTimer timer;
    int looks = 0;
    QString notice;
    bool busyPointer = false;

    explicit SaveWatch(QWidget* screen, std::function<void(int look)> then = {})
    {
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [this, screen = QPointer<QWidget>(screen), then = std::move(then)] {
            ++looks;
            const auto* shown = screen ? screen->findChild<QLabel*>(QStringLiteral("SaveWaitNotice")) : nullptr;
            if (shown && shown->isVisible())
                notice = shown->text();
            busyPointer |= QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
            if (then)
                then(looks);
        });
        timer.start();
    }
};

inline void uiInit()
{
    ui::ApplyAppLook(*qApp);
}

// Runs fn inside the next modal event loop (after ms), so that a test can look at a modal
// screen and close it. While it lives, a watchdog closes any modal window still open after
// five seconds, so that a fault never leaves a test waiting.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void()> fn, int ms = 20)
    {
        QTimer::singleShot(ms, &ctx_, std::move(fn));
        QTimer::singleShot(5000, &ctx_, [] {
            while (QWidget* w = QApplication::activeModalWidget()) {
                w->hide();
                QTest::qFail("a modal window stayed open", __FILE__, __LINE__);
            }
        });
    }

private:
    QObject ctx_;
};

// Runs fn once on the next modal window of type T that is up (and ready, when `ready` is
// given), looked for every 10 ms while this lives: a test's answer to a screen its next step
// opens. The look ends with it, so a screen that never came keeps nothing polling into the
// tests after.
template <class T>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T*)> fn, std::function<bool(T*)> ready = {})
    {
        look_.setInterval(10);
        QObject::connect(&look_, &QTimer::timeout, [this, fn = std::move(fn), ready = std::move(ready)] {
            T* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!w || (ready && !ready(w)))
                return;
            look_.stop();
            done_ = true;
            fn(w);
        });
        look_.start();
    }
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;
    // Whether fn has run (it is running while the window it was given is open).
    bool done() const { return done_; }

private:
    QTimer look_;
    bool done_ = false;
};

// Wraps the sandbox's script so that a test also sees the chooser requests and can answer
// them by kind.
inline void answerChooser(boxes::Request::Kind kind, const QString& text, std::vector<boxes::Request>* seen = nullptr)
{
    boxes::SetScript([kind, text, seen](const boxes::Request& r) {
        if (seen)
            seen->push_back(r);
        boxes::Reply reply;
        if (r.kind == kind) {
            reply.text = text;
            reply.accepted = !text.isEmpty();
        } else if (r.kind == boxes::Request::Question) {
            reply.answer = 2;
        } else if (r.kind == boxes::Request::Input) {
            reply.accepted = false;
        }
        return reply;
    });
}

// The captions under root that mark a key with "&" but name no field for it: such a label
// shows the "&" itself and its key does nothing.
inline QStringList labelsWithoutBuddy(QWidget* root)
{
    static const QRegularExpression mnemonic(QStringLiteral("(^|[^&])&[A-Za-z0-9]"));
    QStringList found;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::RichText && mnemonic.match(l->text()).hasMatch() && !l->buddy())
            found << l->text();
    return found;
}

// The wheel turned over a widget as a person turns it: the event comes from the window
// system, so Qt gives the focus by the widget's policy and passes on what it does not take.
// notches > 0 turns it towards the user (down a list).
inline void turnWheel(QWidget* w, int notches)
{
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent e(at, QPointF(w->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(w, &e);
}

// The drop-downs under root that a wheel turned over them changes while the focus is
// elsewhere, or that take the focus from it (by name and what happened). Each box is turned
// both ways.
inline QStringList combosTakingTheWheel(QWidget* root)
{
    QStringList taken;
    for (QComboBox* c : root->findChildren<QComboBox*>()) {
        if (!c->isEnabled())
            continue;
        if (c->hasFocus())
            root->window()->setFocus();
        const int before = c->currentIndex();
        QWidget* focus = QApplication::focusWidget();
        for (int notches : {1, -1, -1}) {
            turnWheel(c, notches);
            const QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
            if (c->currentIndex() != before)
                taken << name + QStringLiteral(": entry %1 became %2").arg(before).arg(c->currentIndex());
            else if (QApplication::focusWidget() != focus)
                taken << name + QStringLiteral(": took the focus");
            else
                continue;
            break;
        }
    }
    return taken;
}

// Whether the grid draws a button inside the cell, at its right edge where a click presses it:
// the picture there is not the plain cell's.
inline bool cellButtonDrawn(QAbstractItemView* view, const QModelIndex& index)
{
    const QRect cell = view->visualRect(index);
    const QRect button = ui::CellButtonDelegate::ButtonRect(cell);
    if (button.width() < 8 || !cell.contains(button) || !view->viewport()->rect().contains(button))
        return false;
    const QImage drawn = view->viewport()->grab(button).toImage();
    QAbstractItemDelegate* own = view->itemDelegateForColumn(index.column());
    QStyledItemDelegate plain;
    view->setItemDelegateForColumn(index.column(), &plain);
    const QImage bare = view->viewport()->grab(button).toImage();
    view->setItemDelegateForColumn(index.column(), own);
    return drawn != bare;
}

// A click on the cell's button, and one on the cell beside it (on its text).
inline void clickCellButton(QAbstractItemView* view, const QModelIndex& index)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ui::CellButtonDelegate::ButtonRect(view->visualRect(index)).center());
}
inline void clickBesideCellButton(QAbstractItemView* view, const QModelIndex& index)
{
    const QRect cell = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(3, cell.height() / 2));
}

// Whether the cell's text shows whole beside its button.
inline bool textBesideCellButton(QAbstractItemView* view, const QModelIndex& index)
{
    const QRect cell = view->visualRect(index);
    return view->fontMetrics().horizontalAdvance(index.data().toString()) <=
           ui::CellButtonDelegate::ButtonRect(cell).left() - cell.left() - 4;
}

// Saves a picture of a screen when TARN_GALLERY names a folder (a look at the screens under
// Xvfb or offscreen); does nothing otherwise.
inline void galleryShot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("TARN_GALLERY");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace tarn::test
