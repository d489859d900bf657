#pragma once
// Reads the parts of a report's range on worker threads and hands their rows to the calling
// thread in the parts' order, as one thread reading them one after another would have: the
// scratch rows a builder writes keep the order, and so the ties of the templates' sorts, that a
// single read gave them. Each part's rows wait in a queue of bounded length, so a year's read
// holds at most about (threads + 1) × the bound rows whatever the range.

#include "platform/db.h"
#include "platform/dbwaits.h"
#include "platform/dbstatement.h"
#include "platform/log.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <condition_variable>
#include <exception>
#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tarn::cashier::reports {

struct RunContext;

// The texts of a row as UTF-8 in one buffer, made on the reader's thread: the write binds
// them where they are, and a row's texts are one allocation to make and to free.
// Fields are indexes 0..Fields-1, set in their order.
template <int Fields>
class RowTexts {
public:
    // A null text is written as NULL, as bind() writes it; an empty one as ''.
    void set(int f, const QString& text)
    {
        if (text.isNull())
            null_ |= 1u << f;
        else
            buffer_ += text.toUtf8();
        end_[size_t(f)] = int(buffer_.size());
    }
    void set(int f, const QByteArray& utf8)
    {
        if (utf8.isNull())
            null_ |= 1u << f;
        else
            buffer_ += utf8;
        end_[size_t(f)] = int(buffer_.size());
    }
    // The column-th value of the statement's current row, as its text() would give it.
    void set(int f, const db::Statement& st, int column)
    {
        if (!st.appendUtf8(column, buffer_))
            null_ |= 1u << f;
        end_[size_t(f)] = int(buffer_.size());
    }
    void reserve(qsizetype bytes) { buffer_.reserve(bytes); }
    void bind(db::Statement& st, int index, int f) const
    {
        const int from = f == 0 ? 0 : end_[size_t(f - 1)];
        st.bindUtf8(index, (null_ >> f) & 1u ? nullptr : buffer_.constData() + from, end_[size_t(f)] - from);
    }

private:
    static_assert(Fields <= 32);
    QByteArray buffer_;
    std::array<int, Fields> end_{};
    unsigned null_ = 0;
};

// The worker threads a report's read may take: the machine's cores, at least two, at most eight.
int ReadThreads();
// The threads a builder's read takes: the context's, or ReadThreads().
int ReadThreads(const RunContext& ctx);

// Rowid spans [from, to) of about equal width covering the rows of `table` whose dates fall in
// [range[0], range[1]) (found through its date index), at most `parts` of them and none when
// the range holds no row. Read through `conn`; `table` is a constant of the caller.
std::vector<std::pair<qint64, qint64>> RowidParts(db::Connection& conn, const QString& table, const QVariantList& range, int parts);

// The range of whole days start..end cut at day boundaries into at most `parts` spans of
// about equal length, in order, each as the ISO bounds DayBounds gives (an empty range: one
// span that holds nothing).
std::vector<QVariantList> DaySpans(const QDate& start, const QDate& end, int parts);

// [first, end) cut into at most `parts` spans of about equal width, in order; none when empty.
std::vector<std::pair<qint64, qint64>> RowidSpans(qint64 first, qint64 end, int parts);

// What a part's reader hands its rows to. Returns false when the reader should stop (the
// consumer stopped or another part failed); the rows given after that are dropped.
template <class Row>
class PartEmitter {
public:
    virtual ~PartEmitter() = default;
    virtual bool operator()(Row&& row) = 0;
};

// Runs produce(part, put) for parts 0..parts-1 on up to `threads` worker threads (each part
// on one thread, in order of starting) and calls consume(row) on the calling thread for every
// row, part after part, each part's rows in the order its reader emitted them. consume
// returns false to stop (cancelled): the readers are told to stop, and the call returns false.
// A part's reader opens its own connections (a connection belongs to its thread); its waits for
// another workstation are the calling thread's (db::JoinedWaits). An exception thrown by a
// reader or by consume is rethrown here once every worker has ended.
// A part is started only when it is among the next `threads` + 1 parts from the one being
// consumed, and holds at most about `bound` rows waiting: many small parts are read side by
// side as well as a few large ones, and neither reads far ahead of the consumer.
template <class Row>
bool ReadInOrder(int parts, int threads, const std::function<void(int part, PartEmitter<Row>& put)>& produce,
                 const std::function<bool(Row& row)>& consume, size_t bound = 2048)
{
    if (parts <= 0)
        return true;
    struct Part {
        std::vector<std::vector<Row>> batches;  // handed over whole: no row is moved under the lock
        size_t rows = 0;                        // in batches
        bool done = false;
        std::exception_ptr error;
    };
    std::vector<Part> state(static_cast<size_t>(parts));
    // Batches the consumer is done with. Their rows are freed by the readers, between parts
    // and batches of their own, not by the consumer: freeing a row made on another thread
    // costs a lock of that thread's heap, and the consumer is the one thread every row waits for.
    std::vector<std::vector<Row>> spent;
    std::mutex m;
    std::condition_variable changed;
    const int count = std::max(1, std::min(threads, parts));
    const int window = count + 1;
    int nextToStart = 0;
    int consuming = 0;  // the part the consumer is on
    bool stop = false;

    // A reader gathers a batch of its own and hands it over under the lock at once: one wake
    // of the consumer per batch, not per row.
    class Emitter final : public PartEmitter<Row> {
    public:
        Emitter(std::vector<Part>& s, std::vector<std::vector<Row>>& spent, std::mutex& mu, std::condition_variable& cv, bool& st,
                int part, size_t bound)
            : s_(s), spent_(spent), m_(mu), cv_(cv), stop_(st), part_(part), bound_(bound)
        {
            batch_.reserve(batchRows());
        }
        bool operator()(Row&& row) override
        {
            batch_.push_back(std::move(row));
            return batch_.size() < batchRows() || flush();
        }
        bool flush()
        {
            if (batch_.empty())
                return true;
            std::unique_lock lock(m_);
            Part& p = s_[size_t(part_)];
            cv_.wait(lock, [&] { return stop_ || p.rows < bound_; });
            if (stop_) {
                batch_.clear();
                return false;
            }
            p.rows += batch_.size();
            p.batches.push_back(std::move(batch_));
            batch_ = std::vector<Row>();
            std::vector<std::vector<Row>> freed;
            freed.swap(spent_);
            lock.unlock();
            cv_.notify_all();
            freed.clear();
            batch_.reserve(batchRows());
            return true;
        }

    private:
        size_t batchRows() const { return std::max<size_t>(1, bound_ / 4); }
        std::vector<Part>& s_;
        std::vector<std::vector<Row>>& spent_;
        std::mutex& m_;
        std::condition_variable& cv_;
        bool& stop_;
        int part_;
        size_t bound_;
        std::vector<Row> batch_;
    };

    // The readers wait for other workstations as part of the caller's save (db::SaveWaits): the
    // screen hears of their waits, which end when the caller's do.
    const db::ThreadWaits waits = db::CurrentWaits();
    auto worker = [&] {
        const db::JoinedWaits joined(waits);
        for (;;) {
            int part;
            std::vector<std::vector<Row>> freed;
            {
                std::unique_lock lock(m);
                changed.wait(lock, [&] { return stop || nextToStart >= parts || nextToStart < consuming + window; });
                if (stop || nextToStart >= parts)
                    return;
                part = nextToStart++;
                freed.swap(spent);
            }
            freed.clear();
            std::exception_ptr error;
            try {
                Emitter put(state, spent, m, changed, stop, part, bound);
                produce(part, put);
                put.flush();
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(m);
                state[size_t(part)].done = true;
                state[size_t(part)].error = error;
                if (error)
                    stop = true;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> pool;
    auto finish = [&] {
        {
            std::lock_guard lock(m);
            stop = true;
        }
        changed.notify_all();
        for (std::thread& t : pool)
            t.join();
        pool.clear();
    };
    pool.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error& e) {
            // The system gives no more threads: the ones running read every part, only slower.
            // With none started, the failure goes to the caller.
            qCWarning(lcReport) << "report read: thread" << i + 1 << "of" << count << "not started:" << e.what();
            if (pool.empty())
                throw;
            break;
        }
    }

    bool completed = true;
    std::exception_ptr error;
    try {
        std::vector<std::vector<Row>> taken;
        for (int part = 0; part < parts && completed && !error; ++part) {
            {
                std::lock_guard lock(m);
                consuming = part;
            }
            changed.notify_all();
            for (;;) {
                bool done;
                {
                    std::unique_lock lock(m);
                    Part& p = state[size_t(part)];
                    changed.wait(lock, [&] { return !p.batches.empty() || p.done; });
                    for (std::vector<Row>& batch : taken)
                        spent.push_back(std::move(batch));
                    taken.clear();
                    taken.swap(p.batches);
                    p.rows = 0;
                    done = p.done;
                    if (done && taken.empty())
                        error = p.error;
                }
                changed.notify_all();
                for (std::vector<Row>& batch : taken) {
                    for (Row& row : batch)
                        if (!consume(row)) {
                            completed = false;
                            break;
                        }
                    if (!completed)
                        break;
                }
                if (!completed || (done && taken.empty()))
                    break;
            }
        }
        // A later part may have failed while this one was still being read: it ended the run.
        if (completed && !error) {
            std::lock_guard lock(m);
            for (const Part& p : state)
                if (p.error) {
                    error = p.error;
                    break;
                }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (error)
        std::rethrow_exception(error);
    return completed;
}

}  // namespace tarn::cashier::reports
