/*
 * Tests TkvOffscreenPaint, a control that draws its content on an offscreen canvas (DrawCanvas)
 * and copies that canvas to the screen. TestArea fills everything with one colour, records what
 * each PaintContent call saw and exposes protected members. The cases cover the invalidation
 * counter and the nesting of the update and print locks. They also cover the reserved right and
 * bottom strips, drag autoscroll, and PaintToHdc drawing at a scale and restoring the control
 * afterwards. The rest covers print font scaling, mouse forwarding to a design-mode host, special
 * keys and Tab, wheel handling and buffer scrolling.
 */
#include "paint/TkvOffscreenPaint.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "platform/gdi/Colors.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/TPanel.h"
#include "tests/paint/TestHost.h"
#include "tests/platform/ui/UiTest.h"

using namespace kv;
using namespace kv::test;

namespace {

// A drawn area that fills itself with one colour and notes what it saw.
class TestArea : public TkvOffscreenPaint {
public:
    using TkvOffscreenPaint::TkvOffscreenPaint;

    TColor fill = clRed;
    std::function<void(TestArea&)> extra; // more drawing, or a failure
    int paints = 0;
    // The width and height during the last PaintContent, which PaintToHdc changes to the scaled
    // layout.
    TSize seen;
    // EffectiveScaleX during the last paint; an unset scale reads as 1.
    double seenScaleX = 0;
    bool seenPrintCanvas = false;
    // The directions passed to DragAutoScroll, in order.
    std::vector<int> scrolled;

    void PaintContent() override {
        ++paints;
        seen = TSize{Width(), Height()};
        seenScaleX = EffectiveScaleX();
        seenPrintCanvas = HasPrintCanvas();
        DrawCanvas().Brush().SetColor(fill);
        // Far larger than any tested area, so every canvas pixel gets the fill whatever the size
        // or scale.
        DrawCanvas().FillRect(TRect{-1000, -1000, 5000, 5000});
        if (extra) extra(*this);
        TkvOffscreenPaint::PaintContent();
    }
    void DragAutoScroll(uint8_t Direction) override { scrolled.push_back(Direction); }

    // Calls the protected PaintWindow so a test can paint onto a DC of its choice.
    void PaintTo(HDC dc) { PaintWindow(dc); }
    using TkvOffscreenPaint::ScrollBuffer;
    void DragOverAt(int x, int y) {
        bool accept = false;
        // A drag-move over the point with no source object; the accept answer is thrown away.
        DragOver(nullptr, x, y, dsDragMove, accept);
    }
};

uint32_t ScreenRgb(TColor color) {
    COLORREF c = ColorToRGB(color);
    // Swaps the low and high bytes of the COLORREF and keeps the middle byte, so colours compare
    // with the pixels that Headless::PixelAt returns.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

class TkvOffscreenPaintTest : public UiTest {
protected:
    TestArea* MakeArea(TWinControl* parent, TRect bounds) {
        auto* a = new TestArea(form.get());
        a->SetParent(parent);
        a->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        Headless::Pump();
        return a;
    }
    TestArea* MakeArea() { return MakeArea(form.get(), TRect::FromSize(10, 10, 200, 100)); }
    static bool Invalid(TWinControl* c) {
        TRect r;
        // GetUpdateRect is nonzero while any part of the window waits for a system paint.
        return GetUpdateRect(c->Handle(), r);
    }
};

// Only the first Invalidate after a paint reaches the system; later calls raise the count without
// invalidating again. A screen paint resets the count, so the next call reaches the system again.
TEST_F(TkvOffscreenPaintTest, TenInvalidationsCostOneSystemInvalidation) {
    TestArea* a = MakeArea();
    ASSERT_EQ(a->InvalidateCount(), 0);
    a->Invalidate();
    EXPECT_TRUE(Invalid(a));
    ValidateRect(a->Handle(), nullptr); // forget the system's part, to see whether it is asked again
    for (int i = 0; i < 9; ++i)
        a->Invalidate();
    EXPECT_FALSE(Invalid(a));
    EXPECT_EQ(a->InvalidateCount(), 10);

    a->Repaint(); // a screen paint
    EXPECT_EQ(a->InvalidateCount(), 0);
    a->Invalidate();
    EXPECT_TRUE(Invalid(a));
}

// BeginUpdate nests, and while it is held Repaint neither paints nor invalidates, yet Invalidate
// and the paint it causes still happen. Each EndUpdate invalidates, the inner one as well as the
// outer, and after the last one Repaint paints again.
TEST_F(TkvOffscreenPaintTest, TheUpdateLockHoldsBackRepaintOnlyAndEndUpdateAlwaysInvalidates) {
    TestArea* a = MakeArea();
    const int before = a->paints;
    a->BeginUpdate();
    a->BeginUpdate();
    a->Repaint();
    EXPECT_EQ(a->paints, before);
    EXPECT_FALSE(Invalid(a));

    a->Invalidate();
    Headless::Pump();
    EXPECT_EQ(a->paints, before + 1) << "invalidation and paint go on under the lock";

    a->EndUpdate();
    EXPECT_TRUE(Invalid(a)) << "the outer lock is still held";
    Headless::Pump();
    a->EndUpdate();
    EXPECT_TRUE(Invalid(a));
    Headless::Pump();
    const int unlocked = a->paints;
    a->Repaint();
    EXPECT_EQ(a->paints, unlocked + 1);
}

// A 0 x 0 control still runs PaintContent once when painted onto a DC, and it sees a size of zero.
TEST_F(TkvOffscreenPaintTest, AControlWithoutSizePaints) {
    TestArea* a = MakeArea(form.get(), TRect::FromSize(10, 10, 0, 0));
    HDC dc = GetDC(form->Handle());
    const int before = a->paints;
    a->PaintTo(dc);
    ReleaseDC(form->Handle(), dc);
    EXPECT_EQ(a->paints, before + 1);
    EXPECT_EQ(a->seen, (TSize{0, 0}));
}

// This content leaves a hollow brush on the canvas. The marker's old place at x=5 must still turn
// yellow on the next paint, which shows that the background is filled anew each time.
TEST_F(TkvOffscreenPaintTest, EveryPaintStartsFromTheBackgroundEvenWhenTheLastLeftTheBrushHollow) {
    // Content that draws only a marker, at a new place each time, and leaves the brush hollow.
    class MarkerArea : public TkvOffscreenPaint {
    public:
        using TkvOffscreenPaint::TkvOffscreenPaint;
        int x = 5;
        void PaintContent() override {
            DrawCanvas().Brush().SetColor(clBlue);
            DrawCanvas().FillRect(TRect::FromSize(x, 5, 10, 10));
            DrawCanvas().Brush().SetStyle(bsClear);
        }
    };
    auto* a = new MarkerArea(form.get());
    a->SetColor(clYellow);
    a->SetParent(form.get());
    a->SetBounds(10, 10, 100, 40);
    Headless::Pump();
    // The first paint put the marker over 5..15 in both directions, so (7,7) is blue.
    ASSERT_EQ(Headless::PixelAt(a->Handle(), {7, 7}), ScreenRgb(clBlue));

    a->x = 50;
    a->Repaint();
    EXPECT_EQ(Headless::PixelAt(a->Handle(), {7, 7}), ScreenRgb(clYellow));
    EXPECT_EQ(Headless::PixelAt(a->Handle(), {52, 7}), ScreenRgb(clBlue));
}

// With strips reserved, the last content pixel is red and the first strip pixel is not. When both
// strips exist, the corner between them is filled with clBtnFace.
TEST_F(TkvOffscreenPaintTest, TheScreenCopyLeavesTheReservedStripsAndFillsTheCornerBetweenThem) {
    struct Case {
        int right, bottom;
        bool corner;
    };
    const Case cases[] = {{0, 0, false}, {17, 0, false}, {0, 15, false}, {17, 15, true}};
    int x = 0;
    for (const Case& c : cases) {
        auto* a = new TestArea(form.get());
        a->SetReservedRight(c.right);
        a->SetReservedBottom(c.bottom);
        a->SetParent(form.get());
        a->SetBounds(x, 10, 80, 60);
        // The areas sit side by side, 90 pixels apart, so none covers another.
        x += 90;
        Headless::Pump();
        const HWND h = a->Handle();
        const std::string name = std::to_string(c.right) + "x" + std::to_string(c.bottom);
        EXPECT_EQ(Headless::PixelAt(h, {80 - c.right - 1, 60 - c.bottom - 1}), ScreenRgb(clRed)) << name;
        if (c.right) {
            EXPECT_NE(Headless::PixelAt(h, {80 - c.right, 5}), ScreenRgb(clRed)) << name;
        }
        if (c.bottom) {
            EXPECT_NE(Headless::PixelAt(h, {5, 60 - c.bottom}), ScreenRgb(clRed)) << name;
        }
        if (c.right && c.bottom) {
            const uint32_t corner = Headless::PixelAt(h, {79, 59});
            EXPECT_EQ(corner == ScreenRgb(clBtnFace), c.corner) << name;
            EXPECT_EQ(Headless::PixelAt(h, {80 - c.right, 60 - c.bottom}), ScreenRgb(clBtnFace)) << name;
        }
    }
}

// Direction 0 is within 5 pixels of the top and wins at the top-left corner, 1 is near the bottom,
// 2 near the left and 3 near the right. Elsewhere the answer is -1. The bottom and right distances
// are measured inside the reserved strips, and a distance of exactly 5 is not near.
TEST_F(TkvOffscreenPaintTest, ADragNearAnEdgeReportsOneDirectionVerticalFirst) {
    struct Case {
        int x, y, direction;
    };
    const int w = 200, h = 100, right = 17, bottom = 0;
    const Case cases[] = {
        {100, 3, 0},         {3, 3, 0},
        {3, 100 - 5 + 1, 1}, {100, h - 5 - bottom + 1, 1},
        {3, 50, 2},          {w - 5 - right + 1, 50, 3},
        {100, 50, -1},       {100, 5, -1},
        {5, 50, -1},         {w - 5 - right, 50, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TkvOffscreenPaint::AutoScrollDirection(c.x, c.y, w, h, right, bottom), c.direction)
            << c.x << "," << c.y;

    // During a drag the autoscroll runs before OnDragOver, and only for a point near an edge.
    // (3,3) reports direction 0, and (100,50) only reaches the handler.
    TestArea* a = MakeArea();
    a->SetReservedRight(right);
    std::vector<std::string> events;
    a->OnDragOver = TDragOverEvent::Closure([&](TObject*, TObject*, int, int, TDragState, bool&) {
        events.push_back(a->scrolled.empty() ? "over" : "over after scroll");
    });
    a->DragOverAt(3, 3);
    a->DragOverAt(100, 50);
    EXPECT_EQ(a->scrolled, (std::vector<int>{0}));
    EXPECT_EQ(events, (std::vector<std::string>{"over after scroll", "over after scroll"}));
}

// What PaintToHdc must leave as it found it.
struct DCState {
    // The origin, the clip box and the selected brush, compared before and after to show that
    // PaintToHdc leaves the DC as it found it.
    TPoint origin;
    TRect clip;
    bool hasClip = false;
    HGDIOBJ brush = 0;

    static DCState Of(HDC dc) {
        DCState s;
        GetViewportOrgEx(dc, &s.origin);
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 1 only when a clip region is set; without one, the box is not
        // compared.
        s.hasClip = GetClipRgn(dc, r) == 1;
        if (s.hasClip) GetRgnBox(r, s.clip);
        DeleteObject(r);
        s.brush = GetCurrentObject(dc, kHandleKindBrush);
        return s;
    }
    bool operator==(const DCState& o) const {
        return origin == o.origin && hasClip == o.hasClip && (!hasClip || clip == o.clip) && brush == o.brush;
    }
};

// PaintToHdc lays the control out at its size times the scale when scaled is true, and at its own
// size otherwise. It draws at the given device point inside the caller's clip. Afterwards it
// restores the DC, the bounds and the print state and invalidates the screen copy, also when the
// drawing throws.
TEST_F(TkvOffscreenPaintTest, PaintToHdcLaysOutAtScaleDrawsInsideItsClipAndRestoresEverything) {
    struct Case {
        double scale;
        bool scaled, fails;
        TSize layout; // the size PaintContent sees
    };
    // At scale 2 the 50 x 40 area lays out as 100 x 80; unscaled it stays 50 x 40.
    const Case cases[] = {
        {2, true, false, {100, 80}},
        {2, false, false, {50, 40}},
        {0, true, false, {50, 40}}, // an unset scale reads as 1
        {2, true, true, {100, 80}},
    };
    for (const Case& c : cases) {
        TestArea* a = MakeArea(form.get(), TRect::FromSize(10, 10, 50, 40));
        a->extra = [&](TestArea&) {
            if (c.fails) throw Exception("drawing failed");
        };
        // Validated first, so the Invalid check at the end shows that PaintToHdc itself
        // invalidated the screen copy.
        ValidateRect(a->Handle(), nullptr);
        HDC dc = CreateCompatibleDC(0);
        HBITMAP bitmap = CreateBitmap(300, 200);
        SelectObject(dc, bitmap);
        FillRect(dc, TRect{0, 0, 300, 200}, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The caller's own origin and clip, which must survive the call; the region is deleted at
        // once because SelectClipRgn copies it.
        SetViewportOrgEx(dc, 3, 4);
        HRGN callerClip = CreateRectRgn(1, 1, 290, 190);
        SelectClipRgn(dc, callerClip);
        DeleteObject(callerClip);
        const DCState before = DCState::Of(dc);

        const std::string name =
            std::to_string(c.scale) + (c.scaled ? " scaled" : "") + (c.fails ? " fails" : "");
        if (c.fails)
            EXPECT_THROW(a->PaintToHdc(dc, 20, 30, c.scale, c.scale, c.scaled), Exception) << name;
        else
            a->PaintToHdc(dc, 20, 30, c.scale, c.scale, c.scaled);

        EXPECT_EQ(a->seen, c.layout) << name;
        EXPECT_TRUE(a->seenPrintCanvas) << name;
        EXPECT_EQ(a->seenScaleX, c.scale == 0 ? 1.0 : c.scale) << name;
        // Drawn at (20, 30) of the device, nothing outside the clip.
        SelectClipRgn(dc, 0);
        SetViewportOrgEx(dc, 0, 0);
        // At scale 2 the drawn box spans 20..120 by 30..110, so the pixels just outside it stay
        // white.
        const int r = 20 + c.layout.cx, b = 30 + c.layout.cy;
        EXPECT_EQ(GetPixel(dc, 20, 30), ColorToRGB(clRed)) << name;
        EXPECT_EQ(GetPixel(dc, r - 1, b - 1), ColorToRGB(clRed)) << name;
        for (TPoint p : {TPoint{19, 30}, TPoint{20, 29}, TPoint{r, 30}, TPoint{20, b}})
            EXPECT_EQ(GetPixel(dc, p.X, p.Y), ColorToRGB(clWhite)) << name << " at " << p.X << "," << p.Y;
        SetViewportOrgEx(dc, 3, 4);
        HRGN again = CreateRectRgn(1, 1, 290, 190);
        SelectClipRgn(dc, again);
        DeleteObject(again);
        // The DC, the bounds and the print state as they were; the screen asked for again.
        EXPECT_TRUE(DCState::Of(dc) == before) << name;
        EXPECT_EQ(a->BoundsRect(), TRect::FromSize(10, 10, 50, 40)) << name;
        EXPECT_FALSE(a->IsPrinting()) << name;
        EXPECT_FALSE(a->HasPrintCanvas()) << name;
        EXPECT_TRUE(Invalid(a)) << name;
        DeleteDC(dc);
        DeleteObject(bitmap);
        delete a;
    }
}

// A scale that is too large, negative or NaN still gives a layout width between 0 and
// MaxControlCoordinate, and the bounds come back afterwards.
TEST_F(TkvOffscreenPaintTest, PaintToHdcAtAScaleOutOfAnyRangeLaysOutWithinRangeAndRestoresTheBounds) {
    for (double scale : {1e12, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
        TestArea* a = MakeArea(form.get(), TRect::FromSize(10, 10, 50, 40));
        HDC dc = CreateCompatibleDC(0);
        a->PaintToHdc(dc, 5, 5, scale, scale, true);
        EXPECT_GE(a->seen.cx, 0) << scale;
        EXPECT_LE(a->seen.cx, MaxControlCoordinate) << scale;
        EXPECT_EQ(a->BoundsRect(), TRect::FromSize(10, 10, 50, 40)) << scale;
        DeleteDC(dc);
        delete a;
    }
}

// Prints onto a PDF device at scale 2 and reads the text back with pdftotext; ScalePrintFont
// inside the drawing sizes the font for print. If pdftotext gives no output the text stays empty
// and the check fails.
TEST_F(TkvOffscreenPaintTest, PaintToHdcDrawsOnAPdfPage) {
    TestArea* a = MakeArea(form.get(), TRect::FromSize(10, 10, 120, 40));
    a->extra = [](TestArea& self) {
        self.DrawCanvas().Font().SetSize(10);
        self.ScalePrintFont();
        self.DrawCanvas().TextOut(4, 4, "Drawn area");
    };
    const std::string path = (std::filesystem::temp_directory_path() / "kv_offscreen_paint.pdf").string();
    HDC dc = CreatePdfPrinterDC(path);
    StartDoc(dc, "test");
    StartPage(dc);
    a->PaintToHdc(dc, 100, 200, 2, 2, true);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    // 120 x 40 at scale 2.
    EXPECT_EQ(a->seen, (TSize{240, 80}));
    EXPECT_EQ(a->BoundsRect(), TRect::FromSize(10, 10, 120, 40));
    std::string text;
    if (FILE* p = popen(("pdftotext '" + path + "' - 2>/dev/null").c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            text += buf;
        pclose(p);
    }
    std::filesystem::remove(path);
    EXPECT_NE(text.find("Drawn area"), std::string::npos) << text;
}

// BeginPrint nests, and while any print is open the screen keeps its old image. The paint that was
// held back comes after the last EndPrint, and an extra EndPrint leaves the nesting at 0.
TEST_F(TkvOffscreenPaintTest, ThePaintSkippedDuringAPrintComesAfterTheLastEndPrint) {
    TestArea* a = MakeArea();
    EXPECT_EQ(Headless::PixelAt(a->Handle(), {5, 5}), ScreenRgb(clRed));
    a->BeginPrint();
    a->BeginPrint();
    a->fill = clBlue;
    a->Invalidate();
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(a->Handle(), {5, 5}), ScreenRgb(clRed))
        << "the screen keeps its image while printing";
    a->EndPrint();
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(a->Handle(), {5, 5}), ScreenRgb(clRed));
    a->EndPrint();
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(a->Handle(), {5, 5}), ScreenRgb(clBlue));
    a->EndPrint(); // unmatched: ignored
    EXPECT_EQ(a->PrintNesting(), 0);
}

// While printing, ScalePrintFont sets the size to size x PrintScaleY x PrintFontFactor, so 10 x 2
// x 0.25 = 5; on screen the size stays 10. OnPrintResizeFont receives the size before scaling.
// Clearing the default flag keeps the handler's size, and leaving the flag set scales that size
// instead: 20 x 2 x 0.25 = 10.
TEST_F(TkvOffscreenPaintTest, ScalePrintFontFollowsScaleFactorAndHandler) {
    struct Case {
        std::string name;
        bool printing;
        int handlerSize; // 0: no handler
        bool handlerDefault;
        int expected;
    };
    const Case cases[] = {
        {"on screen", false, 0, true, 10},
        {"printing", true, 0, true, 5},
        {"handler decides", true, 12, false, 12},
        {"handler changes the size, default scaling", true, 20, true, 10},
    };
    for (const Case& c : cases) {
        TestArea a(nullptr);
        if (c.printing) a.BeginPrint();
        a.SetPrintScaleY(2);
        a.SetPrintFontFactor(0.25);
        if (c.handlerSize)
            a.OnPrintResizeFont =
                TOnPrintResizeFont::Closure([&](TkvOffscreenPaint* caller, int& size, bool& def) {
                    EXPECT_EQ(caller, &a);
                    EXPECT_EQ(size, 10);
                    size = c.handlerSize;
                    def = c.handlerDefault;
                });
        a.DrawCanvas().Font().SetSize(10);
        a.ScalePrintFont();
        EXPECT_EQ(a.DrawCanvas().Font().Size(), c.expected) << c.name;
    }
}

TEST_F(TkvOffscreenPaintTest, ThePrintFontFactorComparesAnEightPointXWithThirteenPixels) {
    TestArea a(nullptr);
    // Sets an 8-point font and stores 13 divided by the height of an X in that font.
    a.MeasurePrintFontFactor();
    EXPECT_EQ(a.DrawCanvas().Font().Size(), 8);
    EXPECT_DOUBLE_EQ(a.PrintFontFactor(), 13.0 / a.DrawCanvas().TextHeight("X"));
}

// In design mode (user mode false), mouse input on the area goes to the host panel in the host's
// coordinates. The area sits at (10,20) in the host, so (5,5) becomes (15,25) and (-3,-4) becomes
// (7,16). In user mode the area handles the press itself.
TEST_F(TkvOffscreenPaintTest, InDesignModeTheHostGetsTheMouseAtItsOwnPoint) {
    for (bool userMode : {false, true}) {
        log.clear();
        auto* host = new TPanel(form.get());
        host->SetParent(form.get());
        host->SetBounds(5, 5, 380, 250);
        TestArea* a = MakeArea(host, TRect::FromSize(10, 20, 200, 100));
        auto* site = new TestSite(userMode, true);
        ComPtr<IUnknown> object(static_cast<IOleObject*>(new TestHostObject(site)));
        // The control object with the panel as host and no Tab handler.
        a->AttachHost(object.Get(), host, nullptr);
        host->OnMouseDown = NoteMouse("host down");
        host->OnMouseMove = TMouseMoveEvent::Closure([&](TObject*, TShiftState, int x, int y) {
            log.push_back("host move@" + std::to_string(x) + "," + std::to_string(y));
        });
        a->OnMouseDown = NoteMouse("area down");

        Headless::MouseDown(At(*a, 5, 5));
        Headless::MouseMove(At(*a, -3, -4)); // still captured by the area, left of and above it
        Headless::MouseUp(At(*a, -3, -4));
        Headless::Pump();
        if (userMode)
            EXPECT_EQ(log, (std::vector<std::string>{"area down@5,5"}));
        else
            EXPECT_EQ(log, (std::vector<std::string>{"host down@15,25", "host move@7,16"}));
        delete a;
        delete host;
    }
}

// CM_WANTSPECIALKEY answers 1 for keys in SpecialKeys, and other keys get 0 without asking the
// handler. For Tab it asks the Tab handler with perform false and answers its reply. A Tab key
// down then calls the handler with perform true in both Tab cases.
TEST_F(TkvOffscreenPaintTest, ClaimedKeysAndTabGoToTheControl) {
    struct Case {
        std::string name;
        UINT key;
        bool handlerAnswer;
        LRESULT wanted;
    };
    const Case cases[] = {
        {"special key", VK_LEFT, false, 1},
        {"other key", VK_RIGHT, true, 0},
        {"Tab the handler takes", VK_TAB, true, 1},
        {"Tab the handler declines", VK_TAB, false, 0},
    };
    for (const Case& c : cases) {
        TestArea* a = MakeArea();
        a->SpecialKeys.set(VK_LEFT);
        std::vector<bool> calls;
        // No control object is given; only the host control and the Tab handler take part here.
        a->AttachHost(nullptr, form.get(), TTabHandler::Closure([&](bool perform) {
                          calls.push_back(perform);
                          return c.handlerAnswer;
                      }));
        EXPECT_EQ(a->Perform(CM_WANTSPECIALKEY, c.key), c.wanted) << c.name;
        if (c.key == VK_TAB) {
            EXPECT_EQ(calls, (std::vector<bool>{false})) << c.name;
            a->OnKeyDown =
                TKeyEvent::Closure([&](TObject*, uint16_t&, TShiftState) { log.push_back("key"); });
            a->Perform(WM_KEYDOWN, VK_TAB);
            EXPECT_EQ(calls, (std::vector<bool>{false, true})) << c.name;
            EXPECT_TRUE(log.empty()) << "the composite moves the focus; the area never sees the key";
        }
        delete a;
    }
}

TEST_F(TkvOffscreenPaintTest, FocusChangesAndTheWheelReachTheArea) {
    TestArea* a = MakeArea();
    a->SetTabStop(true);
    // Validated so that the invalidation seen after SetFocus comes from the focus change.
    ValidateRect(a->Handle(), nullptr);
    a->SetFocus();
    EXPECT_TRUE(Invalid(a)) << "focus changes the content";
    Headless::Pump();

    a->OnMouseWheel = TMouseWheelEvent::Closure(
        [&](TObject*, TShiftState, int, TPoint, bool&) { log.push_back("wheel event"); });
    a->OnWheelMessage = TWheelMessageEvent::Closure([&](TMessage& m) {
        log.push_back("wheel message " + std::to_string(GET_WHEEL_DELTA_WPARAM(m.WParam)));
    });
    // The wheel raises OnMouseWheel first and then OnWheelMessage with the raw delta.
    Headless::Wheel(At(*a, 20, 20), -120);
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"wheel event", "wheel message -120"}));
}

} // namespace

namespace {

// Keys typed on the headless keyboard, through the form's focus navigation.
TEST_F(TkvOffscreenPaintTest, AFocusedAreaGetsItsClaimedArrowAndTabMovesOnWithoutAClaim) {
    TestArea* a = MakeArea();
    a->SetTabStop(true);
    // Only VK_LEFT is claimed, so it reaches OnKeyDown and the focus stays. Tab is not claimed and
    // there is no Tab handler, so the form's navigation moves the focus to the next area.
    a->SpecialKeys.set(VK_LEFT);
    auto* next = MakeArea(form.get(), TRect::FromSize(220, 10, 100, 100));
    next->SetTabStop(true);
    a->OnKeyDown = TKeyEvent::Closure(
        [&](TObject*, uint16_t& key, TShiftState) { log.push_back("key " + std::to_string(key)); });
    a->SetFocus();
    Headless::Pump();

    Headless::Press(VK_LEFT);
    Headless::Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"key " + std::to_string(VK_LEFT)}));
    EXPECT_TRUE(a->Focused()) << "a claimed arrow is no navigation";

    log.clear();
    Headless::Press(VK_TAB);
    Headless::Pump();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(next->Focused());
}

// A handler that frees the area on entry or on the wheel ends the dispatch. The pointer is nulled
// to show the delete ran, and OnWheelMessage, which would follow OnMouseWheel, must not run.
TEST_F(TkvOffscreenPaintTest, AnAreaMayBeFreedByItsEnterOrWheelHandler) {
    for (bool wheel : {false, true}) {
        TestArea* a = MakeArea();
        a->SetTabStop(true);
        bool messageSeen = false;
        a->OnWheelMessage = TWheelMessageEvent::Closure([&](TMessage&) { messageSeen = true; });
        auto freeIt = [&] {
            delete a;
            a = nullptr;
        };
        if (wheel) {
            // Focused before the wheel handler is set, so only the wheel frees the area.
            a->SetFocus();
            Headless::Pump();
            a->OnMouseWheel =
                TMouseWheelEvent::Closure([&](TObject*, TShiftState, int, TPoint, bool&) { freeIt(); });
            Headless::Wheel(At(*a, 20, 20), -120);
        } else {
            a->OnEnter = TNotifyEvent::Closure([&](TObject*) { freeIt(); });
            a->SetFocus();
        }
        Headless::Pump();
        EXPECT_EQ(a, nullptr) << wheel;
        EXPECT_FALSE(messageSeen) << wheel;
    }
}

// ScrollBuffer moves the rows inside the given rectangle by dy and keeps the same canvas DC. Rows
// outside the rectangle, and the columns to its left and right, are untouched. Rows whose source
// lies outside the rectangle are not checked, so with dy = 500 only the kept rows are compared.
TEST_F(TkvOffscreenPaintTest, AScrolledBufferMovesTheRowsOfItsAreaAndKeepsItsDC) {
    // Every row of the buffer in a colour of its own.
    auto rowColour = [](int y) { return TColor((y * 2) | ((255 - y) << 8) | (7 << 16)); };
    struct Case {
        int dy;
    };
    for (Case c : {Case{-7}, Case{7}, Case{500}}) {
        TestArea* a = MakeArea();
        a->extra = [&](TestArea& t) {
            for (int y = 0; y < t.Height(); ++y) {
                t.DrawCanvas().Brush().SetColor(rowColour(y));
                t.DrawCanvas().FillRect(TRect{0, y, t.Width(), y + 1});
            }
        };
        a->Invalidate();
        Headless::Pump();
        const HDC dc = a->DrawCanvas().Handle();
        const TRect area{20, 10, 180, 90};
        a->ScrollBuffer(area, c.dy);
        EXPECT_EQ(a->DrawCanvas().Handle(), dc) << c.dy;
        for (int y = 0; y < a->Height(); ++y) {
            // Row y of the result should hold source row y - dy; with dy = -7, row 20 takes row
            // 27.
            const int from = y - c.dy;
            const bool moved = y >= area.Top && y < area.Bottom && from >= area.Top && from < area.Bottom;
            const bool kept = y < area.Top || y >= area.Bottom;
            if (moved) {
                EXPECT_EQ(GetPixel(dc, 100, y), ColorToRGB(rowColour(from))) << c.dy << " row " << y;
            } else if (kept) {
                EXPECT_EQ(GetPixel(dc, 100, y), ColorToRGB(rowColour(y))) << c.dy << " row " << y;
            }
            EXPECT_EQ(GetPixel(dc, 10, y), ColorToRGB(rowColour(y))) << "left of the area, row " << y;
            EXPECT_EQ(GetPixel(dc, 190, y), ColorToRGB(rowColour(y))) << "right of the area, row " << y;
        }
        delete a;
    }
}

} // namespace
