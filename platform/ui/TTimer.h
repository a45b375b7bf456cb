#pragma once
// TTimer: calls OnTimer every Interval milliseconds while Enabled, through a
// hidden window's message timer. Changing Interval, Enabled or OnTimer
// restarts the period; a timer with no handler or interval 0 does not run.
#include "platform/ui/TComponent.h"

namespace kv {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    UINT Interval() const { return m_interval; }
    void SetInterval(UINT value);
    TNotifyEvent OnTimer() const { return m_onTimer; }
    void SetOnTimer(TNotifyEvent handler);
    // Whether the window timer runs now.
    bool Running() const { return m_running; }

protected:
    virtual void Timer();

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void UpdateTimer();

    bool m_enabled = true;
    UINT m_interval = 1000;
    TNotifyEvent m_onTimer;
    HWND m_window = 0;
    bool m_running = false;
};

} // namespace kv
