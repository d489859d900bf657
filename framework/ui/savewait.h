#pragma once
// A save (or the read of a record a question rests on) run with the screen alive while it waits
// for another workstation. The save runs on a thread of its own, with connections of its own;
// the screen's thread goes on (it repaints, its timers run) but takes no input of the user's
// meanwhile: a key or a click is dropped, so that a second F2 posts nothing twice and nothing
// typed changes what is being saved. Once the save has waited a moment for a file another
// workstation holds, the screen says so over itself (which file, what waits, the seconds waited
// so far of the lock wait) with the pointer busy. The save's reads and its write wait together
// no longer than the lock wait (db::SaveWaits), and a save that gives up tells the seconds it
// waited.

#include <QString>
#include <QThread>
#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <functional>
#include <optional>

class QWidget;

namespace tarn::ui {

// Runs save as above; `what` says what waits ("the sale is posted"). Called off the screen's
// thread, or within another such save, it runs save there and then. With `stop`, the work is one
// the user may end (a report's build): Esc and the window's closing reach the screen, which
// sets *stop, the notice says so, and a wait for another workstation ends there.
void WhileSaving(QWidget* screen, const QString& what, const std::function<void()>& save,
                 const std::atomic<bool>* stop = nullptr);

template <class T>
T WhileSaving(QWidget* screen, const QString& what, const std::function<T()>& save, const std::atomic<bool>* stop = nullptr)
{
    std::optional<T> out;
    WhileSaving(screen, what, std::function<void()>([&] { out.emplace(save()); }), stop);
    return std::move(*out);
}

// While this lives on the screen's thread, the save under way waits for the user, not for another
// workstation: its notice and busy pointer are gone, and its count of seconds stands still.
class AskingUser {
public:
    AskingUser();
    ~AskingUser();
    AskingUser(const AskingUser&) = delete;
    AskingUser& operator=(const AskingUser&) = delete;
};

// Runs fn on the screen's thread and gives what it returns: a question that a save running as
// above asks the user through a callback of the screen's.
template <class T> T OnScreenThread(const std::function<T()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return fn();
    std::optional<T> out;
    QMetaObject::invokeMethod(
        app,
        [&] {
            const AskingUser asking;
            out.emplace(fn());
        },
        Qt::BlockingQueuedConnection);
    return std::move(*out);
}

// The words over a screen whose work waits for another workstation's hold of `file` (a path;
// empty: one of the work's files): what waits, then `tail` (how long, or how to stop it).
QString WaitingNotice(const QString& file, const QString& what, const QString& tail);
// The words over the screen while a save waits (shown for tests and the look of it); `stoppable`:
// work the user may end with Esc.
QString SaveWaitNotice(const QString& file, const QString& what, int seconds, int atMost, bool stoppable = false);

}  // namespace tarn::ui
