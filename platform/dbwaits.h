#pragma once
// What goes along with a piece of work's waits for other workstations (db::SaveWaits) beyond its
// own thread: an owner that ends the work ends its waits too, and threads the work hands part of
// its reads to (a report's readers) wait as part of it.

#include <atomic>

namespace tarn::db {

class SaveWaits;

// While this lives, this thread's waits for another process's lock end, as ones that gave up,
// once *stop is set: work its user may end (a report's build). Scopes nest.
class WaitsStopWhen {
public:
    explicit WaitsStopWhen(const std::atomic<bool>* stop);
    ~WaitsStopWhen();
    WaitsStopWhen(const WaitsStopWhen&) = delete;
    WaitsStopWhen& operator=(const WaitsStopWhen&) = delete;

private:
    const std::atomic<bool>* outer_;
};

// The waits of the work under way on this thread: its save's scope and its stop (none: null).
struct ThreadWaits {
    SaveWaits* save = nullptr;
    const std::atomic<bool>* stop = nullptr;
};
ThreadWaits CurrentWaits();

// While this lives on a thread that does part of another thread's work, its waits are that
// work's: told and bounded with its save's (threads that wait side by side wait its time once)
// and ended by its stop. The other thread's scopes outlive it.
class JoinedWaits {
public:
    explicit JoinedWaits(const ThreadWaits& work);
    ~JoinedWaits();
    JoinedWaits(const JoinedWaits&) = delete;
    JoinedWaits& operator=(const JoinedWaits&) = delete;

private:
    ThreadWaits outer_;
};

}  // namespace tarn::db
