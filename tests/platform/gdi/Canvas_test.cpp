/*
 * Checks TCanvas together with its TFont, TPen and TBrush tools. Property changes on a tool take
 * effect at the next drawing call. A tool replaces its object handle only when a property that
 * defines the object changes, and it freed the old handle. Assign copies every property, and a
 * canvas without a DC throws on both drawing and measuring.
 */
#include "platform/gdi/Canvas.h"

#include <gtest/gtest.h>

#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

TEST(Canvas, ToolsAreSelectedWhenDrawingNeedsThem) {
    MemoryCanvas m(40, 40);
    TCanvas canvas(m.dc);
    canvas.Brush().SetColor(clLime);
    canvas.Pen().SetColor(clRed);
    canvas.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(m.Pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(m.Pixel(5, 5), RGB(0, 255, 0));

    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(20, 20, 30, 30);
    EXPECT_EQ(m.Pixel(25, 25), kWhite) << "a clear brush leaves the inside alone";

    canvas.Pen().SetMode(pmNot);
    const auto before = m.Pixels();
    // The brush is still bsClear, so pmNot inverts only the frame. Drawing the same frame twice
    // restores it.
    canvas.Rectangle(2, 2, 35, 35);
    canvas.Rectangle(2, 2, 35, 35);
    EXPECT_EQ(m.Pixels(), before);
}

TEST(Canvas, SameToolKeepsItsHandleUntilAPropertyChanges) {
    TFont font;
    HFONT first = font.Handle();
    EXPECT_EQ(font.Handle(), first);
    font.SetColor(clRed); // colour is applied per call, not a new font object
    EXPECT_EQ(font.Handle(), first);
    font.SetStyle(fsBold);
    HFONT bold = font.Handle();
    EXPECT_NE(bold, first);
    LOGFONT log;
    // GetObject fails on the replaced handle, so a caller must not keep a handle across a style
    // change.
    EXPECT_FALSE(GetObject(first, log)) << "the old object was freed";
    EXPECT_TRUE(GetObject(bold, log));
    EXPECT_EQ(log.lfWeight, FW_BOLD);

    int changes = 0;
    TPen pen;
    pen.OnChange = [&] { ++changes; };
    pen.SetWidth(3);
    pen.SetWidth(3);
    // OnChange fires only when the value actually changes, so the repeated SetWidth(3) does not
    // count.
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(pen.SetWidth(-1), EInvalidArgument);
}

TEST(Canvas, AssignCopiesEveryProperty) {
    TFont a, b;
    a.SetName("Times New Roman");
    a.SetSize(12);
    a.SetColor(clBlue);
    a.SetStyle(fsItalic | fsUnderline);
    a.SetOrientation(900);
    b.Assign(a);
    EXPECT_EQ(b.Name(), "Times New Roman");
    EXPECT_EQ(b.Size(), 12);
    // 12 points give a height of -16, which matches 12 * 96 / 72 = 16 with a negative sign.
    EXPECT_EQ(b.Height(), -16);
    EXPECT_EQ(b.Color(), clBlue);
    EXPECT_EQ(b.Style(), TFontStyles(fsItalic | fsUnderline));
    EXPECT_EQ(b.Orientation(), 900);
    EXPECT_EQ(a.LogFont(), b.LogFont());

    TPen p, q;
    p.SetColor(clGreen);
    p.SetStyle(psDot);
    p.SetMode(pmXor);
    p.SetWidth(2);
    q.Assign(p);
    EXPECT_EQ(q.Color(), clGreen);
    EXPECT_EQ(q.Style(), psDot);
    EXPECT_EQ(q.Mode(), pmXor);
    EXPECT_EQ(q.Width(), 2);

    TBrush r, s;
    r.SetColor(clNavy);
    r.SetStyle(bsBDiagonal);
    s.Assign(r);
    EXPECT_EQ(s.Color(), clNavy);
    EXPECT_EQ(s.Style(), bsBDiagonal);
}

TEST(Canvas, TextHeightOfTheDefaultFontAndClearBrushText) {
    MemoryCanvas m(80, 20);
    TCanvas canvas(m.dc);
    EXPECT_EQ(canvas.Font().Size(), 8);
    EXPECT_EQ(canvas.TextHeight("X"), 13);
    EXPECT_GT(canvas.TextWidth("Mon 12"), canvas.TextWidth("Mon"));

    canvas.Brush().SetColor(clYellow);
    canvas.TextOut(0, 0, "ab");
    // TextOut moves the pen position along by the width of the text it drew.
    EXPECT_EQ(canvas.PenPos(), (TPoint{canvas.TextWidth("ab"), 0}));
    EXPECT_EQ(m.Pixel(0, 0), RGB(255, 255, 0)) << "a solid brush fills behind the text";
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(40, 0, "ab");
    EXPECT_EQ(m.Pixel(40, 0), kWhite) << "a clear brush makes text transparent";
}

TEST(Canvas, HatchedBrushDrawsLinesOverTheBackground) {
    MemoryCanvas m(16, 16);
    TCanvas canvas(m.dc);
    canvas.Brush().SetColor(clBlack);
    canvas.Brush().SetStyle(bsBDiagonal);
    canvas.FillRect({0, 0, 16, 16});
    // Black hatch pixels are those where x + y is 7, 15 or 23. On a 16 by 16 canvas these
    // diagonals hold 8 + 16 + 8 = 32 pixels.
    EXPECT_EQ(m.Count(kBlack), 32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(m.Pixel(x, y) == kBlack, (x + y) % 8 == 7) << x << "," << y;
}

TEST(Canvas, DrawingWithoutADCIsAnError) {
    // A default-constructed canvas has no DC.
    TCanvas canvas;
    EXPECT_THROW(canvas.Rectangle(0, 0, 5, 5), Exception);
    EXPECT_THROW(canvas.TextWidth("x"), Exception);
}
