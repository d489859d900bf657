#pragma once
// Work done ahead of the user on a thread of its own (a local copy made ready before its list
// is opened), which its owner may end early. The work gets a stop flag to hand to its
// connections (db::Connection::stopWhen): ending the owner stops it there, its transaction
// rolled back, and waits for the thread. BackgroundWork reports nothing: what it did not finish,
// the foreground does again when it needs it, and says why if that fails; BackgroundOutcome
// gives its outcome to a screen that waits for it.

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace tarn::framework {

class BackgroundWork {
public:
    explicit BackgroundWork(std::function<void(const std::atomic<bool>& stop)> work)
        : thread_([this, work = std::move(work)] { work(stop_); })
    {
    }
    ~BackgroundWork()
    {
        stop_ = true;
        wait();
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Until the work is done.
    void wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The same for work whose outcome a screen waits for while it stays alive (polling `done`), and
// then shows. The work returns its outcome and throws nothing.
template <class T>
class BackgroundOutcome : public BackgroundWork {
public:
    explicit BackgroundOutcome(std::function<T(const std::atomic<bool>& stop)> work)
        : BackgroundOutcome(std::make_shared<Shared>(), std::move(work))
    {
    }

    // True once the work is done, waiting at most that long for it.
    bool done(std::chrono::milliseconds wait = {}) const { return outcome_.wait_for(wait) == std::future_status::ready; }
    // The work's outcome (waits for it).
    const T& outcome() const { return outcome_.get(); }

private:
    // The future is taken before the thread starts, so that the two never meet on the promise.
    struct Shared {
        std::promise<T> promise;
        std::shared_future<T> future = promise.get_future().share();
    };
    BackgroundOutcome(std::shared_ptr<Shared> shared, std::function<T(const std::atomic<bool>& stop)> work)
        : BackgroundWork([shared, work = std::move(work)](const std::atomic<bool>& stop) { shared->promise.set_value(work(stop)); }),
          outcome_(shared->future)
    {
    }
    std::shared_future<T> outcome_;
};

// Runs work on a thread of its own while this thread's event loop goes on (the screen repaints,
// its timers run and it takes its keys: Esc can set the work's stop flag), and returns once the
// work is done.
inline void RunWhileLoopGoesOn(const std::function<void()>& work)
{
    QEventLoop wait;
    std::unique_ptr<QThread> worker(QThread::create(work));
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();
    wait.exec();
    worker->wait();
}

}  // namespace tarn::framework
