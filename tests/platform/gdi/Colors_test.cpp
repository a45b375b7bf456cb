/*
 * Checks ColorToRGB. Negative TColor values such as clBtnFace are looked up in a fixed table of
 * system colours, while plain colours give their RGB value. clNone gives white, and a negative
 * value with no table entry gives 0.
 */
#include "platform/gdi/Colors.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(Colors, SystemColoursResolveThroughTheClassicTable) {
    struct Case {
        TColor color;
        COLORREF rgb;
    };
    const Case cases[] = {
        {clBtnFace, RGB(212, 208, 200)},
        {clWindow, RGB(255, 255, 255)},
        {clWindowText, RGB(0, 0, 0)},
        {clBackground, RGB(58, 110, 165)},
        {clHighlight, RGB(10, 36, 106)},
        {clBtnShadow, RGB(128, 128, 128)},
        {clInfoBk, RGB(255, 255, 225)},
        {clRed, RGB(255, 0, 0)},
        {clBlue, RGB(0, 0, 255)},
        {clNone, 0xFFFFFF},
        {static_cast<TColor>(0xFF0000FF), 0} /* no such system colour */,
    };
    for (const Case& k : cases)
        EXPECT_EQ(ColorToRGB(k.color), k.rgb) << std::hex << k.color;
    EXPECT_LT(clBtnFace, 0);
    // An index outside the table gives 0 instead of failing.
    EXPECT_EQ(GetSysColor(-1), 0u);
}
