/*
 * Runs a save through framework::RunWhileLoopGoesOn while the screen's thread keeps handling
 * events, with an application-wide InputHeld filter dropping user input to the windows that were
 * open when the save began. A SaveShown on the stack, reachable through g_shown, carries what the
 * screen shows: a 100 ms timer turns the pointer busy after 300 ms and, once a reported wait has
 * lasted 300 ms, fills and centres the notice. The told callback queues each wait's file to the
 * screen's thread through a guard object. AskingUser, used by OnScreenThread, pauses that display
 * while a question is up.
 */
#include "savewait.h"

#include "framework/background.h"
#include "framework/ui/popupform.h"
#include "framework/ui/widgets.h"
#include "platform/db.h"
#include "platform/dbwaits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace tarn::ui {

namespace {

// Set for one outermost WhileSaving on the screen's thread; a nested call then runs its save
// directly, so only one notice, one timer and one input filter exist at a time.
bool g_saving = false;

// Drops the user's input to the windows that were open when the save began; a window the save
// opens (its question) takes it.
class InputHeld : public QObject {
public:
    // stoppable: Esc and its closing go through to that window, for the screen to end the work.
    explicit InputHeld(QWidget* stoppable) : stoppable_(stoppable)
    {
        // The set is taken once, here: windows opened later, such as a question the save asks, are
        // not in it and keep their input.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows_.insert(w);
        // Installed on the application, the filter sees the events of every object before their
        // receivers do.
        qApp->installEventFilter(this);
    }
    ~InputHeld() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            // For the stoppable window only Esc passes (press, release and shortcut override); any
            // other key falls to the check below and is dropped when its window is held.
            if (stoppable(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return false;
            break;
        // Close passes only for the stoppable window; for any other held window it is dropped
        // below, so the window stays open.
        case QEvent::Close:
            if (stoppable(watched))
                return false;
            break;
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        // Every type not listed (paint, timers, resize and so on) passes, which keeps the screen
        // repainting.
        default:
            return false;
        }
        auto* w = qobject_cast<QWidget*>(watched);
        // Dropped only when the target's top-level window was open at the start; a target that is
        // not a widget passes.
        return w && windows_.contains(w->window());
    }

private:
    bool stoppable(QObject* watched) const
    {
        auto* w = qobject_cast<QWidget*>(watched);
        // stoppable_ is a QPointer, so a window deleted meanwhile reads as null and then no window
        // counts as stoppable.
        return stoppable_ && w && w->window() == stoppable_;
    }
    QSet<QWidget*> windows_;
    QPointer<QWidget> stoppable_;
};

// Both the delay before the busy pointer and how long a wait must last before the notice appears.
constexpr int kMomentMs = 300;

}  // namespace

QString WaitingNotice(const QString& file, const QString& what, const QString& tail)
{
    // With no file the words name no file; else only the file name is shown, so "/data/sales.dbf"
    // appears as "sales.dbf".
    return QStringLiteral("Waiting for another workstation, which is using %1: %2 as soon as it lets the file go ...  %3")
        .arg(file.isEmpty() ? QStringLiteral("one of the files") : QFileInfo(file).fileName(), what, tail);
}

// For example seconds 3, atMost 30 and stoppable give the tail "(3 of at most 30 seconds; Esc
// stops)".
QString SaveWaitNotice(const QString& file, const QString& what, int seconds, int atMost, bool stoppable)
{
    return WaitingNotice(file, what,
                         QStringLiteral("(%1 of at most %2 seconds%3)")
                             .arg(seconds)
                             .arg(atMost)
                             .arg(stoppable ? QStringLiteral("; Esc stops") : QString()));
}

namespace {

// What the screen shows of the save under way, on the screen's thread.
struct SaveShown {
    QPointer<QWidget> window;
    QPointer<PlainLabel> notice;
    QString file;  // the file waited for, handed over from the save's thread as each wait begins
    bool waiting = false;
    QElapsedTimer running;  // since the save began, or the user last answered it
    QElapsedTimer waited;  // the wait under way
    qint64 waitedBeforeMs = 0;  // the waits before a question the save asked
    bool busyPointer = false;
    bool asking = false;

    void showPointer(bool busy)
    {
        // Keeps its own state so the override cursor is pushed once and restored once, leaving
        // Qt's cursor stack balanced.
        if (busy == busyPointer)
            return;
        if (busy)
            QApplication::setOverrideCursor(Qt::BusyCursor);
        else
            QApplication::restoreOverrideCursor();
        busyPointer = busy;
    }
};

// Points at WhileSaving's stack SaveShown only while that call runs; null otherwise, which makes
// AskingUser do nothing.
SaveShown* g_shown = nullptr;

}  // namespace

// Folds the current wait into waitedBeforeMs and clears waiting, so the seconds shown later go on
// from the same count; the notice and busy pointer go away for the question.
AskingUser::AskingUser()
{
    if (!g_shown)
        return;
    SaveShown& s = *g_shown;
    s.asking = true;
    if (s.waiting)
        s.waitedBeforeMs += s.waited.elapsed();
    s.waiting = false;
    if (s.notice)
        s.notice->hide();
    s.showPointer(false);
}

// Restarting running delays the busy pointer another 300 ms after the answer; the notice stays
// hidden until the next wait is reported.
AskingUser::~AskingUser()
{
    if (!g_shown)
        return;
    g_shown->asking = false;
    g_shown->running.start();
}

void WhileSaving(QWidget* screen, const QString& what, const std::function<void()>& save, const std::atomic<bool>* stop)
{
    // Only the outermost call on the screen's thread gets the notice, the busy pointer and the
    // input hold.
    if (g_saving || QThread::currentThread() != qApp->thread()) {
        save();
        return;
    }
    g_saving = true;
    // A window is stoppable only when both a stop flag and a screen were given.
    const InputHeld held(stop && screen ? screen->window() : nullptr);
    // Rounded up to whole seconds: a busy timeout of 5500 ms gives 6.
    const int atMost = (db::busyTimeoutMs() + 999) / 1000;
    SaveShown shown;
    shown.window = screen ? screen->window() : nullptr;
    // Without a window no notice is made; the busy pointer still appears.
    if (shown.window) {
        auto* notice = new PlainLabel(shown.window);
        notice->setObjectName(QStringLiteral("SaveWaitNotice"));
        SetFont(notice, 11, true);
        SetColors(notice, Bgr(0xC0FFFF), Qt::black);
        notice->setAutoFillBackground(true);
        notice->setAlignment(Qt::AlignCenter);
        notice->setFrameShape(QFrame::Box);
        notice->setWordWrap(true);
        // Px(60) is 4 pixels.
        notice->setMargin(Px(60));
        notice->hide();
        shown.notice = notice;
    }
    shown.running.start();
    // Set before the save starts, so a question the save asks finds it through AskingUser.
    g_shown = &shown;
    QTimer tick;
    tick.setInterval(100);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // While a question is up the timer leaves the pointer and the notice alone.
        if (shown.asking)
            return;
        if (shown.running.elapsed() >= kMomentMs)
            shown.showPointer(true);
        QWidget* window = shown.window;
        PlainLabel* notice = shown.notice;
        if (!shown.waiting || !notice || !window || shown.waited.elapsed() < kMomentMs)
            return;
        // The save waits no longer than that in all, whatever the clock says meanwhile.
        const qint64 seconds = std::min<qint64>((shown.waitedBeforeMs + shown.waited.elapsed()) / 1000, atMost);
        notice->setText(SaveWaitNotice(shown.file, what, int(seconds), atMost, stop != nullptr));
        // The window's width less 40 pixels, at most 600 pixels; the word-wrapped height follows,
        // and the notice is centred over the window.
        const int width = std::min(window->width() - Px(600), Px(9000));
        const int height = notice->heightForWidth(width);
        notice->setGeometry((window->width() - width) / 2, (window->height() - height) / 2, width, height);
        notice->raise();
        notice->show();
    });
    tick.start();
    // The queued updates run on this thread in this object's context; guard is destroyed before
    // shown, and its pending posted calls go with it, so none reaches shown after it is gone.
    QObject guard;
    const auto told = [&guard, &shown](const QString& f) {
        QMetaObject::invokeMethod(
            &guard,
            [&shown, f] {
                shown.file = f;
                // Only a report that starts a wait starts its clock; a later report in the same
                // wait changes just the file name.
                if (!shown.waiting)
                    shown.waited.start();
                shown.waiting = true;
            },
            Qt::QueuedConnection);
    };
    framework::RunWhileLoopGoesOn([&] {
        // Both objects are made inside the work and end with it, so the reporting and the stop
        // hold only for this save.
        db::SaveWaits waits(told);
        const db::WaitsStopWhen stopped(stop);
        save();
    });
    // The timer stops before g_shown is cleared and the notice deleted, so no tick touches either;
    // g_saving is reset last.
    tick.stop();
    g_shown = nullptr;
    // The notice belongs to the window; if the window is already gone the QPointer gives null and
    // nothing is deleted.
    delete shown.notice.data();
    shown.showPointer(false);
    g_saving = false;
}

}  // namespace tarn::ui
