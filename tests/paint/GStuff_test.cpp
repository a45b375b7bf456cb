/*
 * Tests GStuff drawing and parsing helpers: colour scaling, a gradient bar, corner handles,
 * stretched bitmap and image-list drawing, and date parsing with short month names. Pixel tests
 * paint on a white MemoryCanvas and count which pixels are or are not white, so any stray ink
 * outside the target rectangle shows up. The bitmap tests use a 2x2 bitmap of four colours whose
 * quadrants are checked after stretching. One test reads the primitives of a recording DC to see
 * the drawing calls themselves.
 */
#include "paint/GStuff.h"

#include <gtest/gtest.h>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

TEST(GStuff, ScaleColorScalesEachChannelAndHoldsItWithinAByte) {
    struct Case {
        TColor color;
        double factor;
        COLORREF expected;
    };
    for (Case c : {
             Case{static_cast<TColor>(RGB(0x60, 0x40, 0x20)), 0.5, RGB(0x30, 0x20, 0x10)},
             Case{static_cast<TColor>(RGB(5, 7, 100)), 0.5, RGB(2, 4, 50)}, // halves to even
             Case{static_cast<TColor>(RGB(200, 100, 250)), 1.5, RGB(255, 150, 255)},
             Case{clWhite, 1.031, RGB(255, 255, 255)}, // no carry into the next channel
             Case{static_cast<TColor>(RGB(10, 20, 30)), -2, RGB(0, 0, 0)},
             Case{clBtnFace, 1.0, ColorToRGB(clBtnFace)}, // a system colour is resolved first
             Case{clBtnFace, 0.5,
                  RGB(GetRValue(ColorToRGB(clBtnFace)) / 2, GetGValue(ColorToRGB(clBtnFace)) / 2,
                      GetBValue(ColorToRGB(clBtnFace)) / 2)},
         }) {
        // Each channel is scaled and clamped to 0..255 on its own, rounding half to even: 5 and 7
        // at 0.5 give 2.5 and 3.5, which become 2 and 4.
        EXPECT_EQ(static_cast<COLORREF>(GStuff::ScaleColor(c.color, c.factor)), c.expected)
            << std::hex << c.color << " x " << c.factor;
    }
}

TEST(GStuff, GradientBarStaysInsideItsRectangle) {
    // Heights of 1, 2 and 3 cover the smallest bars; 10x100 and the offset rectangle cover many
    // gradient lines.
    for (TRect r : {Rect(5, 5, 45, 6), Rect(5, 5, 45, 7), Rect(5, 5, 45, 8), Rect(5, 5, 15, 15),
                    Rect(5, 5, 15, 105), Rect(3, 7, 48, 40)}) {
        MemoryCanvas m(50, 120);
        TCanvas canvas(m.dc);
        canvas.Pen().SetWidth(5); // a caller's wide pen must not widen the lines
        GStuff::DrawGradientBar(canvas, r, clRed);
        // Ink() is the bounding box of non-white pixels; the white count then shows that every
        // pixel of r was painted.
        EXPECT_EQ(m.Ink(), r) << r.Width() << " x " << r.Height();
        EXPECT_EQ(m.Count(kWhite), 50 * 120 - r.Width() * r.Height()) << r.Width() << " x " << r.Height();
    }
}

TEST(GStuff, GradientBarOfNoAreaDrawsNothing) {
    // Zero width, zero height, left past right, and top past bottom each draw nothing.
    for (TRect r : {Rect(5, 5, 45, 5), Rect(5, 5, 5, 40), Rect(45, 5, 5, 40), Rect(5, 40, 45, 5)}) {
        MemoryCanvas m(50, 50);
        TCanvas canvas(m.dc);
        GStuff::DrawGradientBar(canvas, r, clRed);
        EXPECT_EQ(m.CountOther(kWhite), 0);
    }
}

TEST(GStuff, SmallGradientBarIsAPlainFill) {
    MemoryCanvas m(20, 20);
    TCanvas canvas(m.dc);
    GStuff::DrawGradientBar(canvas, Rect(2, 2, 12, 12), clBtnFace);
    // All 100 pixels of the 10x10 rectangle carry the unscaled base colour, so no gradient step
    // occurs at this size.
    EXPECT_EQ(m.Count(ColorToRGB(clBtnFace)), 100);
}

TEST(GStuff, GradientBarDarkensForTwoThirdsThenLightens) {
    // Width 10, height 100: the colour changes after lines 0, 3, 6, ...
    MemoryCanvas m(10, 100);
    TCanvas canvas(m.dc);
    const TColor base = static_cast<TColor>(RGB(200, 160, 120));
    GStuff::DrawGradientBar(canvas, Rect(0, 0, 10, 100), base);
    // Each step scales the previous line's colour by 0.97, so row 4 is the base scaled twice.
    const COLORREF once = GStuff::ScaleColor(base, 0.97);
    EXPECT_EQ(m.Pixel(0, 0), static_cast<COLORREF>(base));
    for (int y : {1, 2, 3})
        EXPECT_EQ(m.Pixel(9, y), once) << y;
    EXPECT_EQ(m.Pixel(0, 4), static_cast<COLORREF>(GStuff::ScaleColor(once, 0.97)));
    for (int y = 1; y < 100; ++y)
        EXPECT_EQ(m.Pixel(0, y), m.Pixel(9, y)) << "lines are whole rows";
    auto red = [&](int y) { return GetRValue(m.Pixel(0, y)); };
    // Red falls over roughly the first two thirds of the rows, stops falling at rows 66 to 67, and
    // rises afterwards.
    EXPECT_LT(red(66), red(1));
    EXPECT_LE(red(67), red(66));
    EXPECT_GT(red(99), red(67));
}

TEST(GStuff, CornerHandlesAreFiveByFiveInsideTheCorners) {
    MemoryCanvas m(30, 30);
    TCanvas canvas(m.dc);
    GStuff::DrawCornerHandles(canvas, Rect(5, 5, 25, 25));
    // There are four 5x5 black squares, one inside each corner, and the right and bottom edges of
    // the rectangle are exclusive.
    EXPECT_EQ(m.Count(kBlack), 4 * 25);
    for (TPoint p : {Point(5, 5), Point(9, 9), Point(20, 5), Point(24, 9), Point(5, 20), Point(9, 24),
                     Point(20, 20), Point(24, 24)})
        EXPECT_EQ(m.Pixel(p.X, p.Y), kBlack) << p.X << "," << p.Y;
    // (25,25) lies just outside the rectangle and (4,4) just before it, so the handles do not
    // spill over.
    for (TPoint p : {Point(10, 5), Point(19, 9), Point(15, 15), Point(25, 25), Point(4, 4)})
        EXPECT_EQ(m.Pixel(p.X, p.Y), kWhite) << p.X << "," << p.Y;
}

namespace {

// Two by two: red, green / blue, black.
HBITMAP Quadrants() {
    const COLORREF pixels[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0, 0, 0)};
    return CreateBitmap(2, 2, pixels);
}

void ExpectQuadrants(const MemoryCanvas& m, TRect r) {
    // For a 20-pixel square, hw and hh are 10, so each source pixel becomes a 10x10 block.
    const int hw = r.Width() / 2, hh = r.Height() / 2;
    EXPECT_EQ(m.Pixel(r.Left, r.Top), RGB(255, 0, 0));
    EXPECT_EQ(m.Pixel(r.Left + hw - 1, r.Top + hh - 1), RGB(255, 0, 0));
    EXPECT_EQ(m.Pixel(r.Left + hw, r.Top), RGB(0, 255, 0));
    EXPECT_EQ(m.Pixel(r.Left, r.Top + hh), RGB(0, 0, 255));
    EXPECT_EQ(m.Pixel(r.Right - 1, r.Bottom - 1), kBlack);
    // No quadrant colour is white, so the non-white count must equal the rectangle's area.
    EXPECT_EQ(m.CountOther(kWhite), r.Width() * r.Height());
}

} // namespace

TEST(GStuff, StretchDrawBitmapStretchesACopyOfThePixels) {
    MemoryCanvas m(40, 40);
    HBITMAP bitmap = Quadrants();
    // Selected into another DC meanwhile: the copy does not care.
    HDC holder = CreateCompatibleDC(0);
    // A bitmap can be selected into only one DC at a time, so the draw cannot select this one into
    // a DC of its own.
    SelectObject(holder, bitmap);
    TCanvas canvas(m.dc);
    GStuff::StretchDrawBitmap(canvas, Rect(10, 10, 30, 30), bitmap);
    ExpectQuadrants(m, Rect(10, 10, 30, 30));
    DeleteDC(holder);
    DeleteObject(bitmap);
}

TEST(GStuff, StretchDrawBitmapIsOneStretchedTransferOfTheWholeBitmap) {
    // What a printer gets: the whole source stretched onto the rectangle.
    HDC recorder = CreateRecordingDC();
    TCanvas canvas(recorder);
    HBITMAP bitmap = Quadrants();
    GStuff::StretchDrawBitmap(canvas, Rect(10, 20, 310, 320), bitmap);
    // The recording DC keeps each drawing call as a primitive; the draw must be a single
    // StretchBlt from the whole 2x2 source.
    const auto& primitives = dynamic_cast<RecordingDC&>(*GetDeviceContext(recorder)).Primitives();
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0].type, PrimitiveType::StretchBlt) << Describe(primitives[0]);
    EXPECT_EQ(primitives[0].rect, Rect(10, 20, 310, 320));
    EXPECT_EQ(primitives[0].sourceRect, Rect(0, 0, 2, 2));
    EXPECT_EQ(primitives[0].flags, SRCCOPY);

    // A null handle and a GDI object that is not a bitmap are both refused with EInvalidHandle.
    EXPECT_THROW(GStuff::StretchDrawBitmap(canvas, Rect(0, 0, 3, 3), 0), EInvalidHandle);
    HBRUSH notABitmap = CreateSolidBrush(clRed);
    EXPECT_THROW(GStuff::StretchDrawBitmap(canvas, Rect(0, 0, 3, 3), notABitmap), EInvalidHandle);
    DeleteObject(notABitmap);
    DeleteObject(bitmap);
    DeleteDC(recorder);
}

TEST(GStuff, StretchDrawImageDrawsOneImageOfTheList) {
    HIMAGELIST list = ImageList_Create(2, 2);
    HBITMAP plain = CreateBitmap(2, 2);
    HBITMAP quadrants = Quadrants();
    // Image 0 is plain and image 1 is the quadrants, so the quadrant check shows that the right
    // image was drawn.
    ImageList_Add(list, plain, 0);
    ImageList_Add(list, quadrants, 0);
    MemoryCanvas m(40, 40);
    TCanvas canvas(m.dc);
    GStuff::StretchDrawImage(canvas, Rect(4, 8, 24, 28), list, 1);
    ExpectQuadrants(m, Rect(4, 8, 24, 28));
    // Indexes outside 0..count-1 raise EListError.
    EXPECT_THROW(GStuff::StretchDrawImage(canvas, Rect(0, 0, 4, 4), list, 2), EListError);
    EXPECT_THROW(GStuff::StretchDrawImage(canvas, Rect(0, 0, 4, 4), list, -1), EListError);
    DeleteObject(plain);
    DeleteObject(quadrants);
    ImageList_Destroy(list);
}

TEST(GStuff, StrToDateMonthNamesReadsTheLocalesShortMonthNames) {
    struct Case {
        LCID locale;
        const char* shortDateFormat;
        const char* separator;
        const char* text;
        TDateTime expected;
    };
    for (Case c : {
             // Each case overrides the locale's short date format and separator; a trailing time
             // is ignored, a one-digit day fits dd, and a numeric month still parses.
             Case{LOCALE_EN_US, "dd-MMM-yyyy", "-", "15-Mar-2023", EncodeDate(2023, 3, 15)},
             Case{LOCALE_EN_US, "dd-MMM-yyyy", "-", "15-Mar-2023 14:30", EncodeDate(2023, 3, 15)},
             Case{LOCALE_EN_US, "dd-MMM-yyyy", "-", "01-12-2023", EncodeDate(2023, 12, 1)},
             Case{LOCALE_DE_DE, "dd.MMM.yyyy", ".", "3.M\xC3\xA4r.2023", EncodeDate(2023, 3, 3)},
             Case{LOCALE_DE_DE, "dd.MMM.yyyy", ".", "24.Dez.2024 18:00", EncodeDate(2024, 12, 24)},
             Case{LOCALE_FR_FR, "dd/MMM/yyyy", "/", "1/f\xC3\xA9vr./2024", EncodeDate(2024, 2, 1)},
             Case{LOCALE_EN_US, "M/d/yyyy", "/", "3/15/2023", EncodeDate(2023, 3, 15)},
         }) {
        TFormatSettings settings = LocaleFormatSettings(c.locale);
        settings.ShortDateFormat = c.shortDateFormat;
        settings.DateSeparator = c.separator;
        // The settings are passed in, so the locale's names are read from them rather than from
        // the running system.
        EXPECT_EQ(GStuff::StrToDateMonthNames(c.text, settings), c.expected) << c.text;
    }
}

TEST(GStuff, StrToDateMonthNamesPassesOnWhatDoesNotParse) {
    TFormatSettings monthNames = LocaleFormatSettings(LOCALE_EN_US);
    monthNames.ShortDateFormat = "dd-MMM-yyyy";
    monthNames.DateSeparator = "-";
    const TFormatSettings numeric = LocaleFormatSettings(LOCALE_EN_US);
    struct Case {
        const TFormatSettings& settings;
        const char* text;
    };
    for (Case c : {Case{monthNames, "15-mar-2023"}, // names are matched with their case
                   Case{monthNames, "15-Foo-2023"}, Case{monthNames, ""},
                   Case{numeric, "Mar/15/2023"}}) // without MMM the names stay names
        EXPECT_THROW(GStuff::StrToDateMonthNames(c.text, c.settings), EConvertError) << c.text;
}
