/*
 * Lets worker threads run calls on the main thread. A worker queues a shared Request, wakes the
 * main thread and blocks on the request's condition variable. The main thread takes requests one
 * by one in CheckSynchronize, runs each one and calls Finish, which stores the outcome and wakes
 * the waiter. Both threads hold the request through shared_ptr, so it lives until the later of the
 * two lets go.
 */
#include "platform/win/Synchronize.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

namespace kv {

namespace {

// The failure travels as its message: an exception object shared between
// threads would be released on whichever thread lets go last.
struct Request {
    // Runs on the main thread.
    std::function<void()> call;
    // Guards done, failed and error between the main thread and the waiting worker.
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool failed = false;
    std::string error;

    // The fields are set under the mutex before notify, so the worker's wait predicate cannot miss
    // done.
    void Finish(bool failure, std::string message) {
        std::lock_guard lock(mutex);
        failed = failure;
        error = std::move(message);
        done = true;
        cv.notify_all();
    }
};

// waiting tracks the size of pending as an atomic, so SynchronizePending reads it without taking
// the mutex. mainThread starts as the thread that built the state.
struct SyncState {
    std::atomic<int> waiting{0};
    std::mutex mutex;
    std::deque<std::shared_ptr<Request>> pending;
    std::function<void()> wake;
    std::thread::id mainThread = std::this_thread::get_id();
};

// Made on first use and never deleted, so it is still valid during static destruction.
SyncState& State() {
    static SyncState* state = new SyncState;
    return *state;
}

// Runs the state's constructor while the library loads, so the loading thread is the main thread.
[[maybe_unused]] const bool g_initialised = (State(), true);

} // namespace

// A null call returns at once. On the main thread the call runs directly, and its exceptions pass
// through unchanged.
void Synchronize(std::function<void()> call) {
    if (!call) return;
    SyncState& s = State();
    if (std::this_thread::get_id() == MainThreadId()) {
        call();
        return;
    }
    auto request = std::make_shared<Request>();
    request->call = std::move(call);
    // The hook is copied under the lock and called after the lock is released. A hook that calls
    // SetWakeMainThread would otherwise block on the same mutex.
    std::function<void()> wake;
    {
        std::lock_guard lock(s.mutex);
        s.pending.push_back(request);
        ++s.waiting;
        wake = s.wake;
    }
    if (wake)
        wake();
    else if (auto main = MessageQueue::Main())
        main->Post(MSG{0, MessageQueue::SyncMessage, 0, 0, 0, {}});
    // Blocks until the main thread finishes the call; no timeout.
    std::unique_lock lock(request->mutex);
    request->cv.wait(lock, [&] { return request->done; });
    if (request->failed) throw Exception(request->error);
}

// The lock is released while each call runs, so calls queued meanwhile are run in the same pass.
// Exceptions are caught and their message stored; an exception that is not a std::exception gets a
// fixed text.
bool CheckSynchronize() {
    SyncState& s = State();
    if (std::this_thread::get_id() != MainThreadId()) return false;
    bool ran = false;
    for (;;) {
        std::shared_ptr<Request> request;
        {
            std::lock_guard lock(s.mutex);
            if (s.pending.empty()) return ran;
            request = std::move(s.pending.front());
            s.pending.pop_front();
            --s.waiting;
        }
        ran = true;
        try {
            request->call();
            request->Finish(false, {});
        } catch (const std::exception& e) {
            request->Finish(true, e.what());
        } catch (...) {
            request->Finish(true, "Synchronized call failed");
        }
    }
}

bool SynchronizePending() {
    return State().waiting.load() > 0;
}

// Swaps under the lock and answers the old hook, which may be empty.
std::function<void()> SetWakeMainThread(std::function<void()> hook) {
    SyncState& s = State();
    std::lock_guard lock(s.mutex);
    std::swap(s.wake, hook);
    return hook;
}

std::thread::id MainThreadId() {
    SyncState& s = State();
    std::lock_guard lock(s.mutex);
    return s.mainThread;
}

// Also changes which thread Synchronize runs calls on directly and which thread CheckSynchronize
// serves.
void SetMainThreadId(std::thread::id id) {
    SyncState& s = State();
    std::lock_guard lock(s.mutex);
    s.mainThread = id;
}

} // namespace kv
