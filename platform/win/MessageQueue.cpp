/*
 * Holds one GUI thread's queue, created through a thread_local holder. Other threads post
 * messages, push raw input and send messages under m_mutex; they wake the owner through an eventfd
 * written only while it blocks in Wait. On the owner thread, Peek first answers cross-thread
 * sends, then returns posted messages, handling SyncMessage itself. Next it polls the display
 * driver, routes raw input through InputRouter, checks due timers, and finally WM_PAINT,
 * presenting dirty windows when nothing is found. Get alternates Peek and Wait. Timers, ready
 * input and the paint list are touched only by the owner, without the lock.
 */
#include "platform/win/MessageQueue.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/rtl/Clock.h"
#include "platform/win/InputRouter.h"
#include "platform/win/Messages.h"
#include "platform/win/Synchronize.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSystem.h"

namespace kv {

MessageQueue::MessageQueue() : m_owner(std::this_thread::get_id()) {
    // Non-blocking, so the drain in Wait returns at once when nothing was written. A failed
    // eventfd leaves -1, which Wake checks.
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

MessageQueue::~MessageQueue() {
    // Senders still waiting get an answer instead of hanging forever.
    for (auto& s : m_sent)
        s->result.set_value(0);
    if (m_wakeFd >= 0) close(m_wakeFd);
}

namespace {
std::mutex g_mainMutex;
std::weak_ptr<MessageQueue> g_main;
} // namespace

namespace {
// Tells the queue when its thread ends; windows may keep the queue alive.
struct ThreadQueue {
    // Shared, so windows holding the queue keep it alive after the thread ends.
    std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    ~ThreadQueue() { queue->OwnerExited(); }
};
} // namespace

const std::shared_ptr<MessageQueue>& MessageQueue::Current() {
    // The lambda runs once per thread, after holder exists. Only the main thread registers, and
    // only weakly, so Main never prolongs that queue's life.
    thread_local ThreadQueue holder;
    thread_local bool registered = [] {
        if (std::this_thread::get_id() == MainThreadId()) {
            std::lock_guard lock(g_mainMutex);
            g_main = holder.queue;
        }
        return true;
    }();
    (void)registered;
    return holder.queue;
}

std::shared_ptr<MessageQueue> MessageQueue::Main() {
    std::lock_guard lock(g_mainMutex);
    // Empty before the main thread first calls Current, and after its queue is destroyed.
    return g_main.lock();
}

void MessageQueue::Wake() {
    // This only writes while the owner waits. Wait raises m_waiting before it checks the queues
    // under the lock, so a post racing that check either gets seen or triggers a write.
    if (m_waiting.load() && m_wakeFd >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
    }
}

bool MessageQueue::Post(const MSG& msg) {
    {
        std::lock_guard lock(m_mutex);
        // The 10000th waiting message is accepted and the 10001st refused until some are taken
        // out.
        if (m_ownerGone || m_posted.size() >= MaxPosted) return false;
        m_posted.push_back(msg);
    }
    Wake();
    return true;
}

void MessageQueue::OwnerExited() {
    std::deque<std::shared_ptr<SentMessage>> sent;
    {
        // Under the lock, no Post, PushInput or send can queue after this point. Promises are
        // fulfilled outside the lock.
        std::lock_guard lock(m_mutex);
        m_ownerGone = true;
        m_posted.clear();
        m_input.clear();
        sent.swap(m_sent);
    }
    for (auto& s : sent)
        s->result.set_value(0);
}

void MessageQueue::PostQuit(int exitCode) {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_exitCode = exitCode;
    }
    Wake();
}

void MessageQueue::PushInput(const InputEvent& event) {
    {
        std::lock_guard lock(m_mutex);
        // Input beyond the limit, or input for an ended thread, is dropped silently.
        if (m_ownerGone || m_input.size() >= MaxInput) return;
        m_input.push_back(event);
    }
    Wake();
}

size_t MessageQueue::PostedCount() const {
    std::lock_guard lock(m_mutex);
    return m_posted.size();
}

LRESULT MessageQueue::SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto sent = std::make_shared<SentMessage>();
    sent->msg = MSG{hwnd, message, wParam, lParam, 0, {}};
    auto result = sent->result.get_future();
    {
        std::lock_guard lock(m_mutex);
        // The message is never queued here, so the owner's exit cannot leave this sender waiting.
        if (m_ownerGone) return 0;
        m_sent.push_back(sent);
    }
    Wake();
    // While waiting, answer messages sent to this thread's own windows, so
    // that two threads sending to each other do not wait for ever.
    auto& own = Current();
    // Polls the future every millisecond instead of blocking, so sends aimed at this thread still
    // run.
    while (result.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        own->RunIncomingSends();
    return result.get();
}

// Each send is taken out under the lock and run without it, so the procedure may post or send in
// turn. A missing window answers 0, and an exception reaches the sender through its future.
void MessageQueue::RunIncomingSends() {
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        {
            std::lock_guard lock(m_mutex);
            if (m_sent.empty()) return;
            sent = std::move(m_sent.front());
            m_sent.pop_front();
        }
        LRESULT r = 0;
        try {
            if (auto w = detail::FindOwnWindow(sent->msg.hwnd))
                r = detail::CallProc(*w, sent->msg.message, sent->msg.wParam, sent->msg.lParam);
        } catch (...) {
            sent->result.set_exception(std::current_exception());
            continue;
        }
        sent->result.set_value(r);
    }
}

bool MessageQueue::Matches(const MSG& msg, HWND filter, UINT min, UINT max) {
    if (filter && msg.hwnd != filter) return false;
    // For example, filter 0 with min and max both 0 accepts anything; a range of WM_KEYFIRST to
    // WM_KEYLAST accepts only keyboard messages.
    if (min == 0 && max == 0) return true;
    return msg.message >= min && msg.message <= max;
}

bool MessageQueue::PeekPosted(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    std::lock_guard lock(m_mutex);
    // Takes the first match in FIFO order, so non-matching messages keep their place.
    for (auto it = m_posted.begin(); it != m_posted.end(); ++it) {
        if (!Matches(*it, filter, min, max)) continue;
        msg = *it;
        if (remove) m_posted.erase(it);
        return true;
    }
    // WM_QUIT comes only after every matching posted message, never under a window filter, and
    // stays until removed.
    if (m_quit && !filter && Matches(MSG{0, WM_QUIT}, 0, min, max)) {
        msg = MSG{0, WM_QUIT, static_cast<WPARAM>(m_exitCode), 0, 0, {}};
        if (remove) m_quit = false;
        return true;
    }
    return false;
}

bool MessageQueue::PeekInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    for (;;) {
        // Ready input is strictly ordered: a non-matching front blocks the rest from this peek.
        if (!m_readyInput.empty()) {
            if (!Matches(m_readyInput.front(), filter, min, max)) return false;
            msg = m_readyInput.front();
            if (remove) m_readyInput.pop_front();
            return true;
        }
        InputEvent event;
        {
            std::lock_guard lock(m_mutex);
            if (m_input.empty()) return false;
            event = m_input.front();
            m_input.pop_front();
        }
        MSG routed;
        // Raw events are routed lazily, one at a time. Those that yield no message are discarded
        // and the next is tried.
        if (!InputRouter::Instance().Route(event, routed)) continue;
        if (routed.message == WM_KEYDOWN || routed.message == WM_SYSKEYDOWN)
            m_lastKey = {routed.hwnd, static_cast<UINT>(routed.wParam), routed.time, event.ch};
        m_readyInput.push_back(routed);
    }
}

bool MessageQueue::PeekTimer(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    if (m_timers.empty()) return false;
    uint64_t now = CurrentClock().TickMs();
    Timer* best = nullptr;
    for (Timer& t : m_timers) {
        if (t.due > now) continue;
        if (!Matches(MSG{t.hwnd, WM_TIMER}, filter, min, max)) continue;
        // Among due timers that match, the earliest due wins, and a tie goes to the one set first.
        if (!best || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
    }
    if (!best) return false;
    // lParam carries the procedure so that DispatchMessage can call it.
    msg = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), static_cast<DWORD>(now),
              {}};
    msg.pt = InputRouter::Instance().CursorPos();
    // Reschedules from now, not from the old due time. A 100 ms timer due at 1000 and taken at
    // 1250 next falls due at 1350, with no catch-up bursts.
    if (remove) best->due = now + best->interval;
    return true;
}

bool MessageQueue::PeekPaint(MSG& msg, HWND filter, UINT min, UINT max) {
    // Parents paint before their children: a parent's paint may reach over a
    // child and make it paint again.
    auto ancestorWaits = [](const Window& w) {
        for (const Window* a = w.parent; a; a = a->parent)
            if (a->paintQueued) return true;
        return false;
    };
    // Nothing is removed here: an entry leaves only once its window is gone or no longer has
    // paintQueued set.
    HWND first = 0;
    for (size_t i = 0; i < m_paint.size();) {
        HWND h = m_paint[i];
        auto w = detail::FindOwnWindow(h);
        if (!w || !w->paintQueued) {
            m_paint.erase(m_paint.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (!w->IsShowing() || !Matches(MSG{h, WM_PAINT}, filter, min, max)) continue;
        // If every candidate has a waiting ancestor, for example a hidden or filtered-out parent,
        // the first candidate is used anyway so painting still progresses.
        if (!first) first = h;
        // With child C listed before parent P and both queued, C is skipped and P is returned; C
        // comes once P is no longer queued.
        if (ancestorWaits(*w)) continue;
        first = h;
        break;
    }
    if (!first) return false;
    msg = MSG{first, WM_PAINT, 0, 0, static_cast<DWORD>(CurrentClock().TickMs()), {}};
    msg.pt = InputRouter::Instance().CursorPos();
    return true;
}

bool MessageQueue::Peek(MSG& msg, HWND filter, UINT min, UINT max, bool remove) {
    RunIncomingSends();
    // A worker may have started waiting before this thread had a queue to wake.
    if (SynchronizePending()) CheckSynchronize();
    while (PeekPosted(msg, filter, min, max, remove)) {
        // SyncMessage without a window is consumed here and never returned. A peeked copy is
        // removed before CheckSynchronize runs, then the posted list is searched again.
        if (msg.hwnd != 0 || msg.message != SyncMessage) return true;
        if (!remove) PeekPosted(msg, filter, min, max, true);
        CheckSynchronize();
    }
    auto& ws = WindowSystem::Instance();
    // Only the driver's thread pulls display events.
    if (WindowDriver* d = ws.Driver(); d && d->IsDriverThread()) d->PollEvents();
    if (PeekInput(msg, filter, min, max, remove)) return true;
    if (PeekPosted(msg, filter, min, max, remove)) return true; // posted while input was routed
    if (PeekTimer(msg, filter, min, max, remove)) return true;
    if (PeekPaint(msg, filter, min, max)) return true;
    // Runs only when the queue has nothing to return.
    ws.PresentDirty();
    return false;
}

bool MessageQueue::Get(MSG& msg, HWND filter, UINT min, UINT max) {
    for (;;) {
        // WM_QUIT is removed and reported as false.
        if (Peek(msg, filter, min, max, true)) return msg.message != WM_QUIT;
        uint64_t timeout = 1000;
        if (auto due = NextTimerDue()) {
            uint64_t now = CurrentClock().TickMs();
            // Capped at 1000 ms even with no timer due sooner.
            timeout = *due > now ? std::min<uint64_t>(*due - now, timeout) : 0;
        }
        Wait(timeout);
    }
}

void MessageQueue::Wait(uint64_t timeoutMs) {
    m_waiting.store(true);
    {
        std::lock_guard lock(m_mutex);
        if (!m_posted.empty() || !m_input.empty() || !m_sent.empty() || m_quit) {
            m_waiting.store(false);
            return;
        }
    }
    pollfd fds[2];
    int n = 0;
    fds[n++] = pollfd{m_wakeFd, POLLIN, 0};
    auto& ws = WindowSystem::Instance();
    if (WindowDriver* d = ws.Driver(); d && d->IsDriverThread()) {
        // Events the display library has already read would not wake the poll.
        if (d->HasQueuedEvents()) {
            m_waiting.store(false);
            return;
        }
        if (d->EventFd() >= 0) fds[n++] = pollfd{d->EventFd(), POLLIN, 0};
    }
    // Wakes on a post, on display events, or on the timeout, capped at 60 s.
    poll(fds, static_cast<nfds_t>(n), static_cast<int>(std::min<uint64_t>(timeoutMs, 60000)));
    uint64_t drained;
    // Resets the eventfd counter so that the next Wait blocks again.
    [[maybe_unused]] ssize_t r = read(m_wakeFd, &drained, sizeof drained);
    m_waiting.store(false);
}

UINT_PTR MessageQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    // An elapse of 0 becomes USER_TIMER_MINIMUM.
    elapse = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    uint64_t due = CurrentClock().TickMs() + elapse;
    for (Timer& t : m_timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.due = due;
            t.order = ++m_timerOrder;
            t.proc = proc;
            return hwnd ? 1 : id;
        }
    // A new thread timer ignores the caller's id and takes the next counter value; the first one
    // is 0x7FFF0001.
    if (!hwnd) id = ++m_nextThreadTimerId;
    m_timers.push_back(Timer{hwnd, id, elapse, due, ++m_timerOrder, proc});
    return hwnd ? 1 : id;
}

bool MessageQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end()) return false;
    m_timers.erase(it);
    return true;
}

void MessageQueue::KillTimersOf(HWND hwnd) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

bool MessageQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
    // Requires the exact window, id and procedure, which DispatchMessage checks before calling a
    // posted procedure.
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

// The earliest due time, which may already be past; empty with no timers.
std::optional<uint64_t> MessageQueue::NextTimerDue() const {
    std::optional<uint64_t> next;
    for (const Timer& t : m_timers)
        if (!next || t.due < *next) next = t.due;
    return next;
}

void MessageQueue::QueuePaint(HWND hwnd) {
    // Duplicates are not checked; PeekPaint drops stale entries.
    m_paint.push_back(hwnd);
}

void MessageQueue::PurgeWindow(HWND hwnd) {
    {
        // Posted messages are guarded by the lock. Ready input, timers and the paint list belong
        // to the owner, and raw input is left for routing to target.
        std::lock_guard lock(m_mutex);
        std::erase_if(m_posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    }
    std::erase_if(m_readyInput, [&](const MSG& m) { return m.hwnd == hwnd; });
    KillTimersOf(hwnd);
    std::erase(m_paint, hwnd);
}

} // namespace kv
