/*
 * Implements the message API on top of the calling thread's MessageQueue and the WindowSystem's
 * window table. Sending runs the window procedure directly when the window belongs to the caller,
 * and otherwise hands the message to the owner's queue and waits. Posting appends to the target
 * window's queue. GetMessage and PeekMessage stamp each retrieved message into a per-thread
 * record, which GetMessageTime and GetMessagePos read back. DispatchMessage runs only windows and
 * timer procedures of the calling thread, and after a button release it ends implicit capture.
 */
#include "platform/win/MessageApi.h"

#include "platform/rtl/Clock.h"

#include "platform/win/InputApi.h"
#include "platform/win/InputRouter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PaintApi.h"
#include "platform/win/WindowApi.h"
#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSystem.h"

namespace kv {

namespace {
// Written by Stamp on each retrieval; each thread sees only the messages it retrieved itself.
thread_local MSG t_lastMessage;
} // namespace

namespace detail {

// Null for a null handle, an unknown or destroyed window, or a window owned by another thread, so
// callers never run a foreign thread's procedure.
std::shared_ptr<Window> FindOwnWindow(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto w = WindowSystem::Instance().Find(hwnd);
    if (!w || w->destroyed || !w->queue->IsOwnerThread()) return nullptr;
    return w;
}

LRESULT CallProc(Window& window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = window.proc;
    return proc ? proc(window.handle, message, wParam, lParam)
                : DefWindowProc(window.handle, message, wParam, lParam);
}

void FinishImplicitCapture() {
    InputRouter::Instance().FinishImplicitCapture();
}

} // namespace detail

// For another thread's window, this blocks in SendFromOtherThread until that thread runs the
// procedure, answering sends aimed at our own windows meanwhile.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = WindowSystem::Instance().Find(hwnd);
    if (!w || w->destroyed) return 0;
    if (!w->queue->IsOwnerThread()) return w->queue->SendFromOtherThread(hwnd, message, wParam, lParam);
    return detail::CallProc(*w, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null handle becomes a thread message on the caller's own queue rather than a failure.
    if (!hwnd) return PostThreadMessage(message, wParam, lParam);
    auto w = WindowSystem::Instance().Find(hwnd);
    if (!w || w->destroyed) return false;
    return w->queue->Post(MSG{hwnd, message, wParam, lParam, 0, {}});
}

bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return MessageQueue::Current()->Post(MSG{0, message, wParam, lParam, 0, {}});
}

void PostQuitMessage(int exitCode) {
    MessageQueue::Current()->PostQuit(exitCode);
}

namespace {
void Stamp(MSG& msg) {
    // Posted messages are built with time 0, so they get the tick at retrieval. Mouse messages
    // keep the pt that routing gave them, and every other message takes the current cursor
    // position.
    if (msg.time == 0) msg.time = static_cast<DWORD>(CurrentClock().TickMs());
    if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST)
        msg.pt = InputRouter::Instance().CursorPos();
    t_lastMessage = msg;
}
} // namespace

// Stamp also runs for WM_QUIT, so GetMessageTime reflects it.
bool GetMessage(MSG& msg, HWND filter, UINT min, UINT max) {
    bool more = MessageQueue::Current()->Get(msg, filter, min, max);
    Stamp(msg);
    return more;
}

bool PeekMessage(MSG& msg, HWND filter, UINT min, UINT max, UINT remove) {
    if (!MessageQueue::Current()->Peek(msg, filter, min, max, (remove & PM_REMOVE) != 0)) return false;
    Stamp(msg);
    return true;
}

void WaitMessage() {
    auto& q = MessageQueue::Current();
    MSG msg;
    // Peeks without removing, so the message stays for the next retrieval. With a timer due 30 ms
    // from now it waits 30; an overdue timer gives 0; with no timers it rechecks every 1000 ms.
    while (!q->Peek(msg, 0, 0, 0, false)) {
        uint64_t timeout = 1000;
        if (auto due = q->NextTimerDue()) {
            uint64_t now = CurrentClock().TickMs();
            timeout = *due > now ? *due - now : 0;
        }
        q->Wait(timeout);
    }
}

bool TranslateMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    const auto& last = MessageQueue::Current()->LastKeyChar();
    char32_t ch;
    // Prefers the character recorded when the key-down was routed, matched by window, key and
    // time. A key-down built by the program itself falls back to CharForKey using the live Shift
    // and Ctrl state.
    if (last.hwnd == msg.hwnd && last.vk == msg.wParam && last.time == msg.time)
        ch = last.ch;
    else
        ch = InputRouter::CharForKey(static_cast<UINT>(msg.wParam), GetKeyState(VK_SHIFT) < 0,
                                     GetKeyState(VK_CONTROL) < 0);
    if (ch == 0) return false;
    return PostMessage(msg.hwnd, msg.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg.lParam);
}

LRESULT DispatchMessage(const MSG& msg) {
    auto& queue = MessageQueue::Current();
    // A timer message carrying a procedure goes to that procedure instead of the window procedure,
    // with the message time as its last argument.
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        // Only a timer procedure this thread registered is called: a posted
        // WM_TIMER must not be able to jump to an arbitrary address.
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        if (!queue->HasTimer(msg.hwnd, msg.wParam, proc)) return 0;
        if (msg.hwnd && !detail::FindOwnWindow(msg.hwnd)) return 0;
        proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    auto w = detail::FindOwnWindow(msg.hwnd);
    if (!w) return 0;
    LRESULT result;
    if (msg.message == WM_PAINT) {
        // If the procedure left the window's validation count unchanged, the whole window is
        // validated here.
        uint64_t before = w->validations;
        result = detail::CallProc(*w, msg.message, msg.wParam, msg.lParam);
        // A window that ignores WM_PAINT would otherwise be asked forever.
        if (!w->destroyed && w->validations == before) ValidateRect(msg.hwnd, nullptr);
        return result;
    }
    result = detail::CallProc(*w, msg.message, msg.wParam, msg.lParam);
    // Implicit capture ends only after the release has reached the procedure, so the window still
    // receives the release while capture is held.
    if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_MBUTTONUP)
        detail::FinishImplicitCapture();
    return result;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
}

// Windows of other threads get 0 with no default handling.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto w = detail::FindOwnWindow(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
        return 1;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty BeginPaint/EndPaint pair is what satisfies the paint request.
        BeginPaint(hwnd, ps);
        EndPaint(hwnd, ps);
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent may decide for its children; otherwise the window under the pointer shows its own.
        if (w->parent && SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return 1;
        // wParam is the window under the pointer. A parent consulted on a child's behalf gets a
        // different wParam and returns 0, so the child applies its own cursor.
        if (static_cast<HWND>(wParam) != hwnd) return 0;
        SetCursor(InputRouter::ResolveCursor(*w));
        return 1;
    }
    case WM_ACTIVATE:
        // Activation gives the focus to the window unless the focus already lies in it or one of
        // its descendants. This is skipped while InputRouter is itself setting the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !InputRouter::Instance().SettingFocus()) {
            HWND focus = GetFocus();
            if (!focus || !(focus == hwnd || IsChild(hwnd, focus))) SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // An unhandled wheel climbs the parent chain; the top-level window answers 0.
        if (w->parent) return SendMessage(w->parent->handle, message, wParam, lParam);
        return 0;
    case WM_GETTEXT:
        // Only the text length is returned; nothing is copied through lParam.
        return static_cast<LRESULT>(w->text.size());
    default:
        return 0;
    }
}

DWORD GetMessageTime() {
    return t_lastMessage.time;
}
TPoint GetMessagePos() {
    return t_lastMessage.pt;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd) {
        auto w = detail::FindOwnWindow(hwnd);
        if (!w) return 0;
        w->queue->SetTimer(hwnd, id, elapse, proc);
        // The queue's result is ignored: the caller's id is returned, or 1 when that id is 0.
        return id ? id : 1;
    }
    // For a thread timer the queue chooses the id, and that id is returned.
    return MessageQueue::Current()->SetTimer(0, id, elapse, proc);
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    if (hwnd) {
        auto w = detail::FindOwnWindow(hwnd);
        return w && w->queue->KillTimer(hwnd, id);
    }
    return MessageQueue::Current()->KillTimer(0, id);
}

} // namespace kv
