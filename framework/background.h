#pragma once
// Work done ahead of the user on a thread of its own (a local copy made ready before its list
// is opened), which its owner may end early. The work gets a stop flag to hand to its
// connections (db::Connection::stopWhen): ending the owner stops it there, its transaction
// rolled back, and waits for the thread. The work reports nothing: what it did not finish, the
// foreground does again when it needs it, and says why if that fails.

#include <atomic>
#include <functional>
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

}  // namespace tarn::framework
