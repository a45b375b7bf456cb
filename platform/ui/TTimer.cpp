/*
 * Runs OnTimer through a hidden popup window that receives WM_TIMER. The window is made on the
 * first start and kept until the TTimer is destroyed. Every setter calls UpdateTimer, which kills
 * any running timer before deciding whether to start again. Proc finds the TTimer through the
 * window's user data, which WM_NCCREATE fills from the creation parameter.
 */
#include "platform/ui/TTimer.h"

#include "platform/ui/TControl.h"

namespace kv {

namespace {
constexpr UINT_PTR kTimerId = 1;
const char* const kClassName = "KvTimerWindow";
} // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    Destroying();
    if (m_window) {
        // With the user data cleared first, a message reaching Proc during destruction finds no
        // TTimer.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window); // its timer goes with it
        m_window = 0;
    }
}

void TTimer::SetEnabled(bool value) {
    if (value == m_enabled) return;
    m_enabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(UINT value) {
    if (value == m_interval) return;
    m_interval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
    m_onTimer = std::move(handler);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    if (m_running) KillTimer(m_window, kTimerId);
    m_running = false;
    // Design time, a disabled timer, interval 0 or no handler leave it stopped, with m_running
    // false.
    if (!m_enabled || m_interval == 0 || !m_onTimer || ComponentState().Contains(csDesigning)) return;
    if (!m_window) {
        if (!IsClassRegistered(kClassName)) {
            WNDCLASS wc;
            wc.lpszClassName = kClassName;
            wc.lpfnWndProc = &TTimer::Proc;
            RegisterClass(wc);
        }
        m_window = CreateWindowEx(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, 0, this);
        if (!m_window) throw EInvalidOperation("Not enough timers available");
    }
    if (!SetTimer(m_window, kTimerId, m_interval)) throw EInvalidOperation("Not enough timers available");
    m_running = true;
}

void TTimer::Timer() {
    if (m_enabled && m_onTimer) m_onTimer(this);
}

LRESULT TTimer::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (timer && msg == WM_TIMER && wParam == kTimerId) {
        try {
            timer->Timer(); // may free the timer
        } catch (const std::exception& e) {
            // An exception from the handler goes to the application handler instead of leaving the
            // window procedure; nothing afterwards touches timer, which may be gone.
            HandleApplicationException(e);
        }
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace kv
