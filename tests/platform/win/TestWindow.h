#pragma once
// A window for tests: it records every message it gets and lets a test
// answer chosen messages. The fixture gives each test a virtual clock and a
// clean window system.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/win/Headless.h"
#include "platform/win/Win.h"

namespace kv::test {

class TestWindow {
public:
    using Handler = std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)>;

    // A top-level window at (x, y) in screen coordinates, or a child of parent.
    TestWindow(TRect bounds, HWND parent = 0, DWORD style = WS_VISIBLE,
               const char* className = "KvTestWindow") {
        Register();
        if (parent) style |= WS_CHILD;
        hwnd = CreateWindowEx(0, className, "test", style, bounds.Left, bounds.Top, bounds.Width(),
                              bounds.Height(), parent, this);
    }
    ~TestWindow() {
        if (IsWindow(hwnd)) SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd = 0;
    std::vector<MSG> log;
    Handler handler;

    // The messages of one kind, in order.
    std::vector<MSG> Messages(UINT message) const {
        std::vector<MSG> out;
        for (const MSG& m : log)
            if (m.message == message) out.push_back(m);
        return out;
    }
    size_t Count(UINT message) const { return Messages(message).size(); }
    // Message ids out of a set of interest, in order.
    std::vector<UINT> Sequence(std::initializer_list<UINT> of) const {
        std::vector<UINT> out;
        for (const MSG& m : log)
            for (UINT id : of)
                if (m.message == id) out.push_back(id);
        return out;
    }
    TPoint Screen(TPoint client) const { return Headless::ScreenPoint(hwnd, client); }

    static void Register() {
        for (const char* name : {"KvTestWindow", "KvTestWindowNoDbl"}) {
            if (IsClassRegistered(name)) continue;
            WNDCLASS wc;
            wc.lpszClassName = name;
            wc.lpfnWndProc = &Proc;
            wc.style = std::string(name) == "KvTestWindow" ? CS_DBLCLKS : 0;
            RegisterClass(wc);
        }
    }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
            SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        }
        auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (self) {
            self->log.push_back(MSG{hwnd, message, wParam, lParam, GetMessageTime(), GetMessagePos()});
            if (self->handler)
                if (auto r = self->handler(message, wParam, lParam)) return *r;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

// Each test starts with a virtual clock, no windows and no input state.
class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        Headless::Pump();
        for (HWND h : GetTopLevelWindows())
            DestroyWindow(h);
        Headless::ResetInput();
        Headless::Pump();
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
};

} // namespace kv::test
