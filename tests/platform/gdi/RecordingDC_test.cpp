/*
 * Draws a scene on a recording DC and checks the primitives it keeps: each drawing call becomes
 * one entry with its shape and a snapshot of the pen, brush, font, text colour, ROP2, viewport
 * origin and clip in force at that moment. The same scene drawn directly on one canvas and
 * replayed from the recording onto another must give identical pixels, and replaying must not
 * leave the recorded state on the target. The second test checks that measuring records nothing
 * and that block transfers keep the source pixels of the moment they were made.
 */
#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

#include "platform/gdi/Gdi.h"
#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

namespace {

// A small scene: a frame, a tick in a dotted pen, a rubber band and a label, partly clipped.
void DrawScene(HDC dc, HPEN dot, HBRUSH fill, HFONT font, HRGN clip) {
    // The brush is selected before the first rectangle and the pen after it, so the rectangle is
    // recorded with the default solid pen and the line with the dotted one.
    SelectObject(dc, fill);
    Rectangle(dc, 2, 2, 50, 30);
    SetViewportOrgEx(dc, 10, 5);
    SelectObject(dc, dot);
    MoveToEx(dc, 0, 0);
    LineTo(dc, 0, 20);
    // The clip is set after the line, so only the last two primitives carry it.
    SelectClipRgn(dc, clip);
    SetROP2(dc, R2_NOT);
    Rectangle(dc, 5, 5, 25, 15);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, font);
    SetTextColor(dc, clRed);
    TextOut(dc, 3, 4, "Mon 12");
}

} // namespace

TEST(RecordingDC, ListsThePrimitivesOfASceneWithTheirState) {
    HDC dc = CreateRecordingDC();
    HPEN dot = CreatePen(PS_DOT, 1, clBlue);
    HBRUSH fill = CreateSolidBrush(clYellow);
    LOGFONT log;
    log.lfHeight = -11;
    HFONT font = CreateFontIndirect(log);
    HRGN clip = CreateRectRgn(0, 0, 40, 25);
    DrawScene(dc, dot, fill, font, clip);

    auto& recording = dynamic_cast<RecordingDC&>(*GetDeviceContext(dc));
    const auto& list = recording.Primitives();
    // Only drawing calls are recorded: MoveToEx and the state setters add no entry, leaving
    // rectangle, line, rectangle and text.
    ASSERT_EQ(list.size(), 4u);

    EXPECT_EQ(list[0].type, PrimitiveType::Rectangle);
    EXPECT_EQ(list[0].rect, (TRect{2, 2, 50, 30}));
    EXPECT_EQ(list[0].pen.lopnStyle, PS_SOLID);
    EXPECT_EQ(list[0].brush.lbColor, clYellow);
    EXPECT_EQ(list[0].viewportOrg, (TPoint{0, 0}));
    EXPECT_FALSE(list[0].clip.has_value());

    EXPECT_EQ(list[1].type, PrimitiveType::LineTo);
    // The points hold the MoveToEx start and the LineTo end in logical coordinates; the origin is
    // kept apart in viewportOrg.
    EXPECT_EQ(list[1].points, (std::vector<TPoint>{{0, 0}, {0, 20}}));
    EXPECT_EQ(list[1].pen, (LOGPEN{PS_DOT, 1, clBlue}));
    EXPECT_EQ(list[1].viewportOrg, (TPoint{10, 5}));

    EXPECT_EQ(list[2].type, PrimitiveType::Rectangle);
    EXPECT_EQ(list[2].rop2, R2_NOT);
    EXPECT_EQ(list[2].clip, (TRect{0, 0, 40, 25}));

    EXPECT_EQ(list[3].type, PrimitiveType::TextOut);
    EXPECT_EQ(list[3].text, "Mon 12");
    EXPECT_EQ(list[3].points[0], (TPoint{3, 4}));
    EXPECT_EQ(list[3].font.lfHeight, -11);
    EXPECT_EQ(list[3].textColor, RGB(255, 0, 0));
    // Describe gives one line per primitive: type, rectangle, pen style/width/colour, brush
    // style/colour, ROP2, origin and clip, with colours as #RRGGBB.
    EXPECT_EQ(Describe(list[2]),
              "Rectangle (5,5,25,15) pen 2/1/#0000FF brush 0/#FFFF00 rop 6 org (10,5) clip (0,0,40,25)");

    // Replaying draws the same pixels as drawing directly.
    MemoryCanvas direct(60, 40), replayed(60, 40);
    // The direct canvas takes the scene's state changes itself; the replayed one should not.
    DrawScene(direct.dc, dot, fill, font, clip);
    recording.Replay(*GetDeviceContext(replayed.dc));
    EXPECT_EQ(replayed.Pixels(), direct.Pixels());
    TPoint origin;
    GetViewportOrgEx(replayed.dc, &origin);
    EXPECT_EQ(origin, (TPoint{0, 0})) << "replaying leaves the target's own state alone";

    DeleteDC(dc);
    DeleteObject(dot);
    DeleteObject(fill);
    DeleteObject(font);
    DeleteObject(clip);
}

TEST(RecordingDC, MeasuresTextAndKeepsBlockTransfersReplayable) {
    HDC dc = CreateRecordingDC();
    TRect r{0, 0, 100, 0};
    // DT_CALCRECT returns the height and writes it into r: two lines of 13 pixels give 26.
    int height = DrawText(dc, "two\nlines", r, DT_CALCRECT);
    EXPECT_EQ(height, r.Height());
    EXPECT_EQ(height, 26);
    EXPECT_TRUE(dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Primitives().empty())
        << "measuring is not drawing";

    MemoryCanvas source(4, 4);
    SetPixel(source.dc, 1, 1, clRed);
    // SRCCOPY of a 4x4 block from source (0,0) to (10,10), so source (1,1) lands on (11,11).
    BitBlt(dc, 10, 10, 4, 4, source.dc, 0, 0, SRCCOPY);
    SetPixel(source.dc, 1, 1, clBlue); // later changes to the source do not reach the recording

    MemoryCanvas target(20, 20);
    dynamic_cast<RecordingDC&>(*GetDeviceContext(dc)).Replay(*GetDeviceContext(target.dc));
    EXPECT_EQ(target.Pixel(11, 11), RGB(255, 0, 0));
    DeleteDC(dc);
}
