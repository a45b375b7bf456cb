#include "paint/TDoLater.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/TControl.h"
#include "platform/win/MessageApi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Synchronize.h"
#include "platform/win/WindowApi.h"

namespace kv {

namespace {

constexpr const char* DoLaterClassName = "TDoLaterWindow";

// One queued call. It sits in two doubly linked chains at once: the queue in
// posting order, and the chain of the calls with the same handler, which is
// what Cancel walks. With the index of waiting calls beside them, neither the
// duplicate check of Post nor Cancel depends on how long the queue is.
struct TDoLaterContainer {
    TDoLaterHandler Handler;
    TObject* Param = nullptr;
    TDoLaterContainer* Prev = nullptr;
    TDoLaterContainer* Next = nullptr;
    TDoLaterContainer* SamePrev = nullptr;
    TDoLaterContainer* SameNext = nullptr;
    // Waits in the chain of calls left to the next pass.
    bool NextPass = false;
};

size_t HashCall(const void* object, const void* param) {
    size_t h = std::hash<const void*>{}(object);
    return h ^ (std::hash<const void*>{}(param) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

// A call looked up without making a container for it.
struct CallProbe {
    const TDoLaterHandler* Handler;
    TObject* Param;
};

struct CallHash {
    using is_transparent = void;
    size_t operator()(const TDoLaterContainer* c) const { return HashCall(c->Handler.Object(), c->Param); }
    size_t operator()(const CallProbe& p) const { return HashCall(p.Handler->Object(), p.Param); }
};

struct CallEqual {
    using is_transparent = void;
    bool operator()(const TDoLaterContainer* a, const TDoLaterContainer* b) const {
        return a->Param == b->Param && a->Handler == b->Handler;
    }
    bool operator()(const CallProbe& a, const TDoLaterContainer* b) const {
        return a.Param == b->Param && *a.Handler == b->Handler;
    }
    bool operator()(const TDoLaterContainer* a, const CallProbe& b) const { return operator()(b, a); }
};

// Methods of one object share a hash; an object rarely has more than a few.
struct HandlerHash {
    size_t operator()(const TDoLaterHandler& h) const { return std::hash<const void*>{}(h.Object()); }
};

struct HandlerChain {
    TDoLaterContainer* First = nullptr;
    TDoLaterContainer* Last = nullptr;
};

// The hidden window and the thread it belongs to.
struct TDoLaterWinPerThread {
    HWND Window = 0;
    std::thread::id ThreadId;
};

struct DoLaterState {
    // Guards everything below. Handlers run without it, so a handler may post
    // and cancel, and a worker's Post never waits for a handler to finish.
    std::mutex QueueLock;
    // The call whose handler runs now, and its thread: a Cancel from another
    // thread waits for it (RunningDone), so that the object that cancels may
    // be freed as soon as Cancel returns.
    const TDoLaterContainer* Running = nullptr;
    std::thread::id RunningThread;
    std::condition_variable RunningDone;
    TDoLaterContainer* First = nullptr;
    TDoLaterContainer* Last = nullptr;
    // Calls left to the next pass; they join the queue when a pass ends.
    TDoLaterContainer* NextFirst = nullptr;
    TDoLaterContainer* NextLast = nullptr;
    // Passes of RunQueue running now on the GUI thread (a handler may run one).
    int Passes = 0;
    std::unordered_set<TDoLaterContainer*, CallHash, CallEqual> Waiting;
    std::unordered_map<TDoLaterHandler, HandlerChain, HandlerHash> ByHandler;
    TDoLaterWinPerThread Hidden;
    // Hidden.Window != 0, readable without the lock.
    std::atomic<bool> HasWindow{false};
    // A WM_DOLATER_RUN is on its way: one message empties the whole queue, so
    // a burst of posts sends one, and a host's queue never fills with them.
    bool RunPosted = false;
    // Window creation is allowed between Startup and Shutdown.
    bool Active = false;
    bool WakeInstalled = false;
    std::function<void()> PreviousWake;
};

// Never freed: handlers may still post while the process ends.
DoLaterState& State() {
    static DoLaterState* state = new DoLaterState;
    return *state;
}

void Link(DoLaterState& s, TDoLaterContainer* c) {
    TDoLaterContainer*& first = c->NextPass ? s.NextFirst : s.First;
    TDoLaterContainer*& last = c->NextPass ? s.NextLast : s.Last;
    c->Prev = last;
    (last ? last->Next : first) = c;
    last = c;
    s.Waiting.insert(c);
    HandlerChain& chain = s.ByHandler[c->Handler];
    c->SamePrev = chain.Last;
    (chain.Last ? chain.Last->SameNext : chain.First) = c;
    chain.Last = c;
}

void Unlink(DoLaterState& s, TDoLaterContainer* c) {
    (c->Prev ? c->Prev->Next : (c->NextPass ? s.NextFirst : s.First)) = c->Next;
    (c->Next ? c->Next->Prev : (c->NextPass ? s.NextLast : s.Last)) = c->Prev;
    s.Waiting.erase(c);
    auto it = s.ByHandler.find(c->Handler);
    if (it != s.ByHandler.end()) {
        HandlerChain& chain = it->second;
        (c->SamePrev ? c->SamePrev->SameNext : chain.First) = c->SameNext;
        (c->SameNext ? c->SameNext->SamePrev : chain.Last) = c->SamePrev;
        if (!chain.First) s.ByHandler.erase(it);
    }
    c->Prev = c->Next = c->SamePrev = c->SameNext = nullptr;
}

// Under QueueLock, when a pass ends: the calls left to the next pass join
// the end of the queue.
void JoinNextPass(DoLaterState& s) {
    for (TDoLaterContainer* c = s.NextFirst; c; c = c->Next)
        c->NextPass = false;
    if (!s.NextFirst) return;
    s.NextFirst->Prev = s.Last;
    (s.Last ? s.Last->Next : s.First) = s.NextFirst;
    s.Last = s.NextLast;
    s.NextFirst = s.NextLast = nullptr;
}

// Under QueueLock: make sure a run message is on its way to the window.
void RequestRun(DoLaterState& s) {
    if (s.RunPosted || !s.First || !s.Hidden.Window) return;
    s.RunPosted = PostMessage(s.Hidden.Window, WM_DOLATER_RUN, 0, 0);
}

LRESULT DoLaterWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DoLaterState& s = State();
    switch (message) {
    case WM_DOLATER_SYNC:
        CheckSynchronize();
        return 0;
    case WM_DOLATER_RUN: {
        std::lock_guard lock(s.QueueLock);
        s.RunPosted = false;
    }
        // A failure must not unwind into the host's message loop; it goes
        // where the framework sends every failure of a window message.
        try {
            TDoLater::RunQueue();
        } catch (const std::exception& e) {
            HandleApplicationException(e);
        } catch (...) {
        }
        return 0;
    case WM_NCDESTROY: {
        std::lock_guard lock(s.QueueLock);
        if (s.Hidden.Window == hwnd) {
            s.Hidden = {};
            s.HasWindow = false;
            s.RunPosted = false;
        }
    } break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The wake-up of the thread synchronisation, called on the waiting worker.
void WakeThroughHiddenWindow() {
    DoLaterState& s = State();
    HWND window = 0;
    std::function<void()> previous;
    {
        std::lock_guard lock(s.QueueLock);
        window = s.Hidden.Window;
        previous = s.PreviousWake;
    }
    if (window && PostMessage(window, WM_DOLATER_SYNC, 0, 0)) return;
    // No hidden window yet: wake the GUI thread the platform's own way.
    if (previous)
        previous();
    else if (auto main = MessageQueue::Main())
        main->Post(MSG{0, MessageQueue::SyncMessage, 0, 0, 0, {}});
}

// Creates the hidden window when there is none. Only the GUI thread does it:
// the window's messages are handled on the thread that created it, and that
// must be the thread that owns the controls, never a worker that happens to
// post first. A worker's calls wait until the GUI thread has a window.
void EnsureWindow(DoLaterState& s) {
    if (std::this_thread::get_id() != MainThreadId()) return;
    {
        std::lock_guard lock(s.QueueLock);
        if (s.Hidden.Window || !s.Active) return;
    }
    WNDCLASS wc;
    if (GetClassInfo(DoLaterClassName, wc) && wc.lpfnWndProc != &DoLaterWndProc)
        UnregisterClass(DoLaterClassName);
    if (!IsClassRegistered(DoLaterClassName)) {
        wc = WNDCLASS{};
        wc.lpszClassName = DoLaterClassName;
        wc.lpfnWndProc = &DoLaterWndProc;
        RegisterClass(wc);
    }
    HWND window = CreateWindow(DoLaterClassName, "", 0, 0, 0, 0, 0, 0);
    std::lock_guard lock(s.QueueLock);
    s.Hidden.Window = window;
    s.Hidden.ThreadId = std::this_thread::get_id();
    s.HasWindow = window != 0;
    RequestRun(s);
}

// Installs the window when the library loads and takes it down when it unloads.
struct LoadTimeSetUp {
    LoadTimeSetUp() { TDoLater::Startup(); }
    ~LoadTimeSetUp() { TDoLater::Shutdown(); }
};
LoadTimeSetUp g_setUp;

} // namespace

namespace {

void PostCall(const TDoLaterHandler& Handler, TObject* Param, bool NextPass) {
    if (!Handler) throw EInvalidArgument("Deferred call without a handler");
    DoLaterState& s = State();
    if (!s.HasWindow.load(std::memory_order_relaxed)) EnsureWindow(s);
    std::lock_guard lock(s.QueueLock);
    if (s.Waiting.find(CallProbe{&Handler, Param}) != s.Waiting.end()) return;
    auto* c = new TDoLaterContainer{Handler, Param};
    // Only the thread running a pass can be inside one.
    c->NextPass = NextPass && s.Passes > 0 && s.RunningThread == std::this_thread::get_id();
    Link(s, c);
    RequestRun(s);
}

} // namespace

void TDoLater::Post(const TDoLaterHandler& Handler, TObject* Param) {
    PostCall(Handler, Param, false);
}

void TDoLater::PostNextPass(const TDoLaterHandler& Handler, TObject* Param) {
    PostCall(Handler, Param, true);
}

void TDoLater::Cancel(const TDoLaterHandler& Handler) {
    DoLaterState& s = State();
    std::unique_lock lock(s.QueueLock);
    std::vector<std::unique_ptr<TDoLaterContainer>> cancelled;
    if (auto it = s.ByHandler.find(Handler); it != s.ByHandler.end())
        for (TDoLaterContainer* c = it->second.Last; c;) {
            TDoLaterContainer* before = c->SamePrev;
            cancelled.emplace_back(c);
            c = before;
        }
    for (auto& c : cancelled)
        Unlink(s, c.get());
    // A call of this handler running on another thread still uses its object.
    s.RunningDone.wait(lock, [&] {
        return !s.Running || s.RunningThread == std::this_thread::get_id() ||
               !(s.Running->Handler == Handler);
    });
    lock.unlock();
    // The containers (and any closure they hold) are freed outside the lock.
}

bool TDoLater::IsQueued(const TDoLaterHandler& Handler, TObject* Param) {
    DoLaterState& s = State();
    std::lock_guard lock(s.QueueLock);
    return s.Waiting.find(CallProbe{&Handler, Param}) != s.Waiting.end();
}

void TDoLater::RunQueue() {
    DoLaterState& s = State();
    std::exception_ptr failure;
    {
        std::lock_guard lock(s.QueueLock);
        ++s.Passes;
        s.RunningThread = std::this_thread::get_id();
    }
    for (;;) {
        std::unique_ptr<TDoLaterContainer> running;
        {
            std::lock_guard lock(s.QueueLock);
            if (!s.First) {
                if (--s.Passes == 0) {
                    JoinNextPass(s);
                    RequestRun(s);
                }
                break;
            }
            running.reset(s.First);
            // Out of the queue before it runs: an identical post from its
            // handler queues a new call, and Cancel cannot free it under the call.
            Unlink(s, running.get());
            s.Running = running.get();
            s.RunningThread = std::this_thread::get_id();
        }
        try {
            running->Handler(running->Param);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
        {
            std::lock_guard lock(s.QueueLock);
            s.Running = nullptr;
        }
        s.RunningDone.notify_all();
    }
    if (failure) std::rethrow_exception(failure);
}

size_t TDoLater::Count() {
    DoLaterState& s = State();
    std::lock_guard lock(s.QueueLock);
    return s.Waiting.size();
}

void TDoLater::Startup() {
    if (std::this_thread::get_id() != MainThreadId()) return;
    DoLaterState& s = State();
    bool install = false;
    {
        std::lock_guard lock(s.QueueLock);
        s.Active = true;
        install = !s.WakeInstalled;
        s.WakeInstalled = true;
    }
    if (install) {
        auto previous = SetWakeMainThread(&WakeThroughHiddenWindow);
        std::lock_guard lock(s.QueueLock);
        s.PreviousWake = std::move(previous);
    }
    EnsureWindow(s);
}

void TDoLater::Shutdown() {
    DoLaterState& s = State();
    try {
        RunQueue();
    } catch (...) {
    }
    std::function<void()> previous;
    bool restore = false;
    HWND window = 0;
    std::vector<std::unique_ptr<TDoLaterContainer>> rest;
    {
        std::lock_guard lock(s.QueueLock);
        s.Active = false;
        restore = s.WakeInstalled;
        s.WakeInstalled = false;
        previous = std::move(s.PreviousWake);
        window = s.Hidden.Window;
        // Calls that the last pass's handlers queued on their way out.
        while (TDoLaterContainer* c = s.First) {
            rest.emplace_back(c);
            Unlink(s, c);
        }
    }
    if (restore) SetWakeMainThread(std::move(previous));
    if (window) DestroyWindow(window);
}

HWND TDoLater::Window() {
    DoLaterState& s = State();
    std::lock_guard lock(s.QueueLock);
    return s.Hidden.Window;
}

} // namespace kv
