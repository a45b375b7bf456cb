/*
 * Checks a hint window owned by the form: CalcHintRect gives a taller rectangle for two lines than
 * for one, and ActivateHint shows the text at that rectangle moved by 50,60 without taking the
 * focus or the active window from the form. The window's background uses the info colour, and
 * ReleaseHandle hides it again.
 */
#include "platform/ui/THintWindow.h"

#include "tests/platform/ui/UiTest.h"

namespace kv::test {
namespace {

using THintWindowTest = UiTest;

TEST_F(THintWindowTest, ShowsSeveralLinesOnInfoBackgroundWithoutTakingTheFocus) {
    auto* area = new THintWindow(form.get()); // owned by the form: freed with it
    form->SetFocus();
    HWND focus = GetFocus();
    TRect one = area->CalcHintRect(300, "Start");
    TRect two = area->CalcHintRect(300, "Start\nStop");
    EXPECT_GT(two.Height(), one.Height());
    area->ActivateHint(two.Offset(50, 60), "Start\nStop");
    Headless::Pump();
    EXPECT_TRUE(area->IsHintShown());
    EXPECT_EQ(GetFocus(), focus);
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    // The sample is taken 3 pixels in from the right edge and 2 down.
    EXPECT_EQ(Headless::PixelAt(area->Handle(), {two.Width() - 3, 2}), Rgb(clInfoBk));
    area->ReleaseHandle();
    EXPECT_FALSE(area->IsHintShown());
}

} // namespace
} // namespace kv::test
