#pragma once
// The message queue of one GUI thread. Posted messages come out first, in
// FIFO order, then input, then WM_TIMER, and WM_PAINT only when nothing else
// waits. Posting and input injection are safe from any thread; the rest runs
// on the owning thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/win/InputEvent.h"
#include "platform/win/WinTypes.h"

namespace kv {

class MessageQueue {
public:
    MessageQueue();
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // The calling thread's queue, created on first use.
    static const std::shared_ptr<MessageQueue>& Current();
    // The main thread's queue once it exists.
    static std::shared_ptr<MessageQueue> Main();
    // A thread message the queue answers itself by running CheckSynchronize.
    static constexpr UINT SyncMessage = 0x7FF1;

    std::thread::id Owner() const { return m_owner; }
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_owner; }

    // At most this many posted messages wait; more are refused, as the original does.
    static constexpr size_t MaxPosted = 10000;
    static constexpr size_t MaxInput = 10000;

    // Any thread. False when the queue is full or its thread has ended.
    bool Post(const MSG& msg);
    void PostQuit(int exitCode);
    void PushInput(const InputEvent& event);
    // The owning thread ended: senders waiting get 0 and nothing more is queued.
    void OwnerExited();
    // Runs a message on the owning thread and waits for its result.
    LRESULT SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Wake();

    // Owning thread. filter 0 takes every window; min = max = 0 every message.
    bool Peek(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
    // Blocks until a message arrives; false for WM_QUIT.
    bool Get(MSG& msg, HWND filter, UINT min, UINT max);
    // Waits at most timeoutMs for something to arrive.
    void Wait(uint64_t timeoutMs);

    // Timers. A timer set again under the same window and id restarts.
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimersOf(HWND hwnd);
    bool HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;
    // When the next timer falls due, in clock ticks.
    std::optional<uint64_t> NextTimerDue() const;

    // A window became invalid: WM_PAINT for it comes when the queue is otherwise empty.
    void QueuePaint(HWND hwnd);
    // Drops what waits for a destroyed window.
    void PurgeWindow(HWND hwnd);

    // The character the last key-down retrieved from input types, for TranslateMessage.
    struct KeyChar {
        HWND hwnd = 0;
        UINT vk = 0;
        DWORD time = 0;
        char32_t ch = 0;
    };
    const KeyChar& LastKeyChar() const { return m_lastKey; }

    size_t PostedCount() const;

private:
    struct Timer {
        HWND hwnd = 0;
        UINT_PTR id = 0;
        UINT interval = 0;
        uint64_t due = 0;
        uint64_t order = 0; // timers due together fire in the order they were set
        TIMERPROC proc = nullptr;
    };
    struct SentMessage {
        MSG msg;
        std::promise<LRESULT> result;
    };

    static bool Matches(const MSG& msg, HWND filter, UINT min, UINT max);
    void RunIncomingSends();
    bool PeekPosted(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
    bool PeekInput(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
    bool PeekTimer(MSG& msg, HWND filter, UINT min, UINT max, bool remove);
    bool PeekPaint(MSG& msg, HWND filter, UINT min, UINT max);

    std::thread::id m_owner;
    int m_wakeFd = -1;
    std::atomic<bool> m_waiting{false};

    mutable std::mutex m_mutex; // guards the members up to m_timers
    std::deque<MSG> m_posted;
    std::deque<InputEvent> m_input;
    std::deque<std::shared_ptr<SentMessage>> m_sent;
    bool m_quit = false;
    bool m_ownerGone = false;
    int m_exitCode = 0;

    std::deque<MSG> m_readyInput; // routed input not yet removed (PM_NOREMOVE)
    std::vector<Timer> m_timers;
    uint64_t m_timerOrder = 0;
    UINT_PTR m_nextThreadTimerId = 0x7FFF0000;
    std::vector<HWND> m_paint;
    KeyChar m_lastKey;
};

} // namespace kv
