#pragma once
// The fixture of the framework's tests: a virtual clock, a clean window
// system, and a shown form at a known place on the headless screen. Events
// are written to a log as short words, so a test can compare sequences.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"

namespace kv::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::ResetInput();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(20, 20, 400, 300);
        form->Show();
        Headless::Pump();
    }
    void TearDown() override {
        form.reset();
        Headless::Pump();
        for (HWND h : GetTopLevelWindows())
            DestroyWindow(h);
        Headless::ResetInput();
        Headless::Pump();
    }

    // A point of a control's client area on the screen.
    static TPoint At(const TControl& c, int x, int y) { return c.ClientToScreen({x, y}); }

    // A colour as Headless::PixelAt reports it (0x00RRGGBB).
    static uint32_t Rgb(TColor c) {
        COLORREF v = ColorToRGB(c);
        return (GetRValue(v) << 16) | (GetGValue(v) << 8) | GetBValue(v);
    }

    // Handlers that append to the log.
    TNotifyEvent Note(const std::string& word) {
        return TNotifyEvent::Closure([this, word](TObject*) { log.push_back(word); });
    }
    TMouseEvent NoteMouse(const std::string& word) {
        return TMouseEvent::Closure([this, word](TObject*, TMouseButton, TShiftState shift, int x, int y) {
            log.push_back(word + (shift.Contains(ssDouble) ? "+double" : "") + "@" + std::to_string(x) + "," +
                          std::to_string(y));
        });
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<TForm> form;
    std::vector<std::string> log;
};

} // namespace kv::test
