// The Gantt area's paint: stripes, today line and grid lines; the order of
// the background, the items, the links and the hooks; item texts, selection
// and focus; printing at a scale; hooks that delete what is being drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/rtl/Math.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {
namespace {

// Every item made by TextItem gets this colour, so its fill can be found among recorded primitives
// by brush colour and told apart from other pixels on screen.
constexpr TColor kItem = 0x20A020;

// Runs a command and returns all it writes to standard output, read in 256-byte chunks. If popen
// fails the result is empty, so a missing tool shows up as a failed search in the print test
// rather than a crash.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

class GantPaintTest : public GantTest {
protected:
    void SetUp() override {
        GantTest::SetUp();
        // Long lines are off for every test here, so the pixel probes see only stripes, items and
        // the lines a test turns on; the print test switches them back on.
        gant->DrawLongLines = false;
    }
    uint32_t At(int x, int y) { return Headless::PixelAt(gant->GA()->Handle(), {x, y}); }
    // True where a pixel differs from its right neighbour but matches its lower-right one, and one
    // of the pair is the pyjamas colour: a two-colour checkerboard of that colour.
    bool Checkered(int x, int y) {
        return At(x, y) != At(x + 1, y) && At(x, y) == At(x + 1, y + 1) &&
               (At(x, y) == Rgb(gant->GantPyjamasColor()) || At(x + 1, y) == Rgb(gant->GantPyjamasColor()));
    }
    // What a print of the Gantt area draws, at the given factors.
    std::vector<RecordedPrimitive> Record(double ScaleX = 1, double ScaleY = 1, bool Scaled = true,
                                          TkvOffscreenPaint* Before = nullptr) {
        HDC dc = CreateRecordingDC();
        if (Before) Before->PaintToHdc(dc, 0, 0, ScaleX, ScaleY, Scaled);
        auto& recording = dynamic_cast<RecordingDC&>(*GetDeviceContext(dc));
        // Cleared after Before so the returned list holds only what the Gantt area drew.
        recording.Clear();
        gant->GA()->PaintToHdc(dc, 0, 0, ScaleX, ScaleY, Scaled);
        // Copied out before the DC is deleted.
        std::vector<RecordedPrimitive> list = recording.Primitives();
        DeleteDC(dc);
        return list;
    }
    static std::vector<RecordedPrimitive> Texts(const std::vector<RecordedPrimitive>& list,
                                                const std::string& text) {
        std::vector<RecordedPrimitive> found;
        for (const RecordedPrimitive& p : list)
            if (p.type == PrimitiveType::TextOut && p.text == text) found.push_back(p);
        return found;
    }
    // The same as Item, but coloured kItem.
    TkvDataEntity_GantTime* TextItem(TkvDataEntity_Tree* node, double from, double to) {
        TkvDataEntity_GantTime* item = Item(node, from, to);
        item->Color = kItem;
        return item;
    }
    // Measures on a null DC with the given font; the placement test uses it to find where a text
    // ending before the item must start, including a text with multibyte characters.
    int TextWidth(const std::string& text, const TFont& font) {
        TCanvas measure(CreateNullDC());
        measure.Font().Assign(font);
        int w = measure.TextWidth(text);
        DeleteDC(measure.Handle());
        return w;
    }
};

TEST_F(GantPaintTest, StripesAreCheckeredEveryOtherRowOnScreenAndSolidOnPaper) {
    // Only two nodes exist, yet row 2 (36..54) and row 3 (54..72) are probed too: the stripes run
    // down the whole area, not only the rows that have nodes.
    Node();
    Node();
    Paint();
    // Rows of 18 pixels: 0..18 and 36..54 checkered, the others plain.
    for (int y : {1, 16, 37, 52})
        EXPECT_TRUE(Checkered(40, y)) << y;
    for (int y : {19, 34, 55, 70})
        EXPECT_EQ(At(40, y), Rgb(clSilver)) << y;

    // On paper the page is filled white first. Striped rows must come out solid gray, and plain
    // rows must leave the white untouched rather than paint silver.
    HBITMAP page = CreateBitmap(600, 400);
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, page);
    TCanvas paper(dc);
    paper.Brush().SetColor(clWhite);
    paper.FillRect({0, 0, 600, 400});
    gant->GA()->PaintToHdc(dc, 0, 0, 1, 1, true);
    for (int y : {1, 16, 37})
        EXPECT_EQ(paper.Pixel(40, y), ColorToRGB(clGray)) << y;
    for (int y : {19, 34, 55})
        EXPECT_EQ(paper.Pixel(40, y), ColorToRGB(clWhite)) << y;
    DeleteDC(dc);
    DeleteObject(page);
}

TEST_F(GantPaintTest, VerticalPyjamasAlternateByUpperPeriodAndKeepTheirColoursWhenScrolled) {
    gant->SetVerticalPyjamas(true);
    Paint();
    // Upper ticks bound week-long bands, as UpperStep 7 checks; middle(n) is the x halfway between
    // ticks n and n+1.
    std::vector<int> ticks = gant->DateScaler()->UpperTickPixels();
    ASSERT_GE(ticks.size(), 3u);
    ASSERT_DOUBLE_EQ(gant->DateScaler()->UpperStep(), 7);
    auto middle = [&](size_t band) { return (ticks[band] + ticks[band + 1]) / 2; };
    // No horizontal stripes: the same pattern down the whole band.
    const bool first = Checkered(middle(0), 5);
    for (int y : {5, 23, 41, 100})
        EXPECT_EQ(Checkered(middle(0), y), first) << y;
    EXPECT_NE(Checkered(middle(1), 5), first);
    // A band without the checkerboard is solid gray.
    if (!first) {
        EXPECT_EQ(At(middle(0), 5), Rgb(clGray));
    }
    // A week later the period that was in the first band lies in the band
    // before it and keeps its pattern.
    const TDateTime inFirstBand = gant->DateScaler()->PixelToDate(middle(1));
    const bool pattern = Checkered(middle(1), 5);
    SetRange(Day0 + 7, Day0 + 27);
    Paint();
    EXPECT_EQ(Checkered(gant->DateScaler()->DateToPixel(inFirstBand), 5), pattern);
}

TEST_F(GantPaintTest, TodayLineOnlyWhenTodayIsInView) {
    gant->TodayLineOnOff = true;
    gant->TodayLineColor = clRed;
    // Today comes from the clock, so both ranges are set around it: one contains it and one starts
    // the day after.
    const TDateTime today = Date();
    auto redColumns = [&] {
        std::vector<int> xs;
        for (int x = 0; x < gant->GA()->Width(); ++x)
            if (At(x, 100) == Rgb(clRed)) xs.push_back(x);
        return xs;
    };
    SetRange(today - 5, today + 15);
    Paint();
    // Exactly one red column at row 100, at the noon of today's day.
    EXPECT_EQ(redColumns(), std::vector{gant->DateScaler()->DateToPixel(today + 0.5)});
    SetRange(today + 1, today + 20);
    Paint();
    EXPECT_TRUE(redColumns().empty());
}

TEST_F(GantPaintTest, ShortLinesFallOnEveryMarkOrEveryOtherWhenTheMarksAreClose) {
    gant->DrawShortLines = true;
    std::set<size_t> steps;
    for (double days : {20.0, 8.0, 4.0}) {
        SetRange(Day0, Day0 + days);
        Paint();
        const std::vector<int>& ticks = gant->DateScaler()->LowerTickPixels();
        ASSERT_GE(ticks.size(), 2u);
        // Marks more than 29 pixels apart get a line each; closer ones get a line on every other
        // mark, counted from the first.
        const size_t step = ticks[1] - ticks[0] > 29 ? 1 : 2;
        steps.insert(step);
        for (size_t i = 0; i < ticks.size(); ++i) {
            // Marks on or beyond the area's edges are not probed.
            if (ticks[i] <= 0 || ticks[i] >= gant->GA()->Width()) continue;
            EXPECT_EQ(At(ticks[i], 100) == 0x808080, i % step == 0) << days << " days, mark " << i;
        }
    }
    // The three ranges are chosen to give both spacings; if they all gave one, the check for the
    // other would not have run.
    EXPECT_EQ(steps.size(), 2u) << "the ranges must show both spacings";
}

// Logs the links step of the paint.
class LinkLoggingGantt : public TkvGant_ComBasic {
public:
    using TkvGant_ComBasic::TkvGant_ComBasic;
    // Set by the test before any paint; DrawLinks is replaced by logging so the place of the links
    // step in the paint shows up in the log.
    std::vector<std::string>* Log = nullptr;
    void DrawLinks(TCanvas&) override { Log->push_back("links"); }
};

TEST_F(GantPaintTest, BackgroundItemsInDrawingOrderLinksThenForeground) {
    auto* chart = new LinkLoggingGantt(form.get()); // freed by the form
    chart->Log = &log;
    chart->SetParent(form.get());
    chart->SetBounds(0, 0, 600, 360);
    // The fixture's chart is hidden and replaced, so the helpers below act on the logging chart.
    gant->SetVisible(false);
    gant = chart;
    SetRange(Day0, Day0 + 20);
    TkvDataEntity_Tree* first = Node();
    TkvDataEntity_Tree* second = Node();
    auto user = [&](TkvDataEntity_Tree* node, int layer, int id) {
        TkvDataEntity_GantTime* item = Item(node, 1, 3, layer);
        item->Style = tsUser;
        item->SetUserIntegerReference(id);
    };
    user(second, 0, 20);
    user(first, 0, 10);
    user(first, 1, 11);
    user(first, 2, 12);
    // The first row draws its layers from layer 1 on and ends with layer 0, giving 11, 12 and then
    // 10. The second row's 20 comes after all of the first row.
    RowOf(first)->SetDrawLayerStart(1);
    gant->OnUserDrawBackground =
        TGantDrawEvent::Closure([&](TkvGant_ComBasic*, TRect, TCanvas*) { log.push_back("background"); });
    gant->OnUserDrawTime =
        TOnUserDrawTime::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e, TCanvas*, TRect) {
            log.push_back(std::to_string(e->UserIntegerReference()));
        });
    gant->OnUserDrawForeground = TGantDrawEvent::Closure([&](TkvGant_ComBasic*, TRect r, TCanvas*) {
        log.push_back("foreground " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                      std::to_string(r.Right) + "," + std::to_string(r.Bottom));
    });
    // Pending work is pumped and the log cleared, so the log holds one repaint only: background,
    // items, links, then the foreground with the whole area.
    Headless::Pump();
    log.clear();
    gant->GA()->Repaint();
    const std::string fore =
        "foreground 0,0," + std::to_string(gant->GA()->Width()) + "," + std::to_string(gant->GA()->Height());
    EXPECT_EQ(log, (std::vector<std::string>{"background", "11", "12", "10", "20", "links", fore}));
}

TEST_F(GantPaintTest, AnItemFromFarLeftToFarRightIsDrawnJustBeyondTheAreaAndItsTextStartsAtItsEdge) {
    // Starts 400 days before the view and ends 400 days after it.
    TkvDataEntity_GantTime* item = TextItem(Node(), -400, 400);
    item->Style = tsUser;
    item->Texts->Add("Long", 3, 2, 0);
    TRect drawn{};
    gant->OnUserDrawTime =
        TOnUserDrawTime::Closure([&](TkvGant_ComBasic*, TkvDataEntity*, TCanvas*, TRect r) { drawn = r; });
    Paint();
    const int w = gant->GA()->Width();
    // The item rectangle is clamped to 10 pixels past each side of the area.
    EXPECT_EQ(drawn.Left, -10);
    EXPECT_EQ(drawn.Right, w + 10);
    std::vector<RecordedPrimitive> texts = Texts(Record(), "Long");
    ASSERT_EQ(texts.size(), 1u);
    // The text starts 3 pixels in from the area's left edge, not from the clamped -10. Its y is
    // the item's top in row 0, which is 1, plus the offset 2.
    EXPECT_EQ(texts[0].points[0], (TPoint{3, 1 + 2}));
}

TEST_F(GantPaintTest, TextsArePlacedInsideBeforeAfterAboveAndBelowTheItem) {
    TkvDataEntity_Tree* node = Node();
    Node();
    Node();
    // The item's top is one pixel below its row's, as in row 0.
    TkvDataEntity_GantTime* item = TextItem(Node(), 4, 8); // the fourth row: 54..72
    Paint();
    const TRect r = gant->ItemRect(item);
    ASSERT_EQ(r.Top, 55);
    const int h = r.Bottom - r.Top;
    using P = TxTextRectPlace;
    // Each placement is applied per axis: inside is measured from the item's near edge, the near
    // outside side ends the text before the item, and the far side starts it after the item.
    const P in = P::trpInside, nearSide = P::trpOutsideNear, farSide = P::trpOutsideFar;
    const TFont& font = *gant->FontTimeItemStyle1;
    struct Case {
        const char* what;
        std::string text;
        int x, y;
        P placeX, placeY;
        bool drawn;
        TPoint at;
        bool clippedToItem;
    } cases[] = {
        {"inside", "Inside", 3, 2, in, in, true, {r.Left + 3, r.Top + 2}, true},
        {"before",
         "Before",
         2,
         0,
         nearSide,
         in,
         true,
         {r.Left - 2 - TextWidth("Before", font), r.Top},
         false},
        {"before, wide characters",
         "Größe 日本",
         2,
         0,
         nearSide,
         in,
         true,
         {r.Left - 2 - TextWidth("Größe 日本", font), r.Top},
         false},
        {"after", "After", 2, 0, farSide, in, true, {r.Right + 2, r.Top}, false},
        {"below", "Below", 0, 1, in, farSide, true, {r.Left, r.Bottom + 1}, false},
        {"below, offset h - 1", "Hidden", 0, h - 1, in, farSide, false, {}, false},
        {"below, offset h", "Hidden too", 0, h, in, farSide, false, {}, false},
        {"empty", "", 0, 0, in, in, false, {}, false},
    };
    // Each case adds one text, prints, and deletes it at index 0 again, so every print holds only
    // that case's text.
    for (const Case& c : cases) {
        item->Texts->AddEx(c.text, c.x, c.y, 0, c.placeX, c.placeY);
        std::vector<RecordedPrimitive> list = Record();
        std::vector<RecordedPrimitive> drawn = Texts(list, c.text);
        item->Texts->Delete(0);
        // An offset of h - 1 or h below the item, and an empty text, are expected to draw nothing
        // at all.
        if (!c.drawn) {
            EXPECT_TRUE(drawn.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        EXPECT_EQ(drawn[0].points[0], c.at) << c.what;
        // Texts are drawn with a null brush, so no box is filled behind them.
        EXPECT_EQ(drawn[0].brush.lbStyle, static_cast<UINT>(BS_NULL)) << c.what;
        // Within the print's clip; an inside text also cut to its box, whose
        // last column and row (the item's) are left out.
        EXPECT_EQ(drawn[0].clip, (TRect{0, 0, gant->GA()->Width(), gant->GA()->Height()})) << c.what;
        EXPECT_EQ((drawn[0].flags & ETO_CLIPPED) != 0, c.clippedToItem) << c.what;
        if (c.clippedToItem) {
            // The inside text is clipped to the item rectangle less its last column and row,
            // starting at its own offset.
            EXPECT_EQ(drawn[0].rect, (TRect{r.Left + 3, r.Top + 2, r.Right - 1, r.Bottom - 1})) << c.what;
        }
    }
    (void)node;
}

TEST_F(GantPaintTest, FontIndexesTwoAndThreePickTheirFontsAndAnyOtherTheFirst) {
    TkvDataEntity_GantTime* item = TextItem(Node(), 1, 9);
    gant->FontTimeItemStyle1->SetName("Liberation Serif");
    gant->FontTimeItemStyle2->SetStyle(fsBold);
    gant->FontTimeItemStyle3->SetStyle(fsItalic);
    struct Case {
        int32_t index;
        const char* font;
    } cases[] = {{2, "bold"}, {3, "italic"}, {0, "serif"}, {1, "serif"}, {-1, "serif"}, {7, "serif"}};
    for (const Case& c : cases)
        item->Texts->Add("T" + std::to_string(c.index), 0, 0, c.index);
    std::vector<RecordedPrimitive> list = Record();
    for (const Case& c : cases) {
        std::vector<RecordedPrimitive> drawn = Texts(list, "T" + std::to_string(c.index));
        ASSERT_EQ(drawn.size(), 1u) << c.index;
        const LOGFONT& f = drawn[0].font;
        // The kind is read from the recorded LOGFONT in order: a weight of 700 or more is bold,
        // then the italic flag, then the face name.
        std::string kind = f.lfWeight >= 700                                 ? "bold"
                           : f.lfItalic                                      ? "italic"
                           : std::string(f.lfFaceName) == "Liberation Serif" ? "serif"
                                                                             : "other";
        EXPECT_EQ(kind, c.font) << c.index;
    }
}

TEST_F(GantPaintTest, PrintFactorsScaleTheOffsets) {
    TkvDataEntity_GantTime* item = TextItem(Node(), 2, 9);
    item->Texts->Add("Scaled", 5, 4, 0);
    std::vector<RecordedPrimitive> list = Record(2, 3);
    TRect printed{};
    for (const RecordedPrimitive& p : list)
        if (p.type == PrimitiveType::FillRect && p.brush.lbColor == kItem) printed = p.rect;
    ASSERT_NE(printed.Right, 0);
    // At factors 2 and 3 the fill starts at the screen pixel times 2, rounded.
    EXPECT_EQ(printed.Left, RoundPixel(Pixel(2) * 2.0));
    std::vector<RecordedPrimitive> drawn = Texts(list, "Scaled");
    ASSERT_EQ(drawn.size(), 1u);
    // The text offset 5,4 becomes 10,12, scaled like the item.
    EXPECT_EQ(drawn[0].points[0], (TPoint{printed.Left + 10, printed.Top + 12}));
}

TEST_F(GantPaintTest, SelectionHandlesAndFocusRectangleFollowTheRowsSwitches) {
    TkvDataEntity_Tree* node = Node();
    TkvDataEntity_GantTime* item = TextItem(node, 2, 9);
    TGantRow* row = RowOf(node);
    row->TimeItems_SelectionColor = clRed;
    // Drawn before the handles: its clip must be gone by then.
    item->Texts->Add("Sel", 20, 2, 0);
    item->SetSelected(true);
    gant->SetCurrentItem(item);
    Paint();
    const TRect r = gant->ItemRect(item);
    auto dotted = [&] {
        int off = 0;
        for (int x = r.Left + 6; x < r.Left + 16; ++x)
            off += At(x, r.Top + 2) != Rgb(kItem);
        return off;
    };
    // Handles cover the corners: red from Left,Top to Left+4,Top+4 and at the bottom-right pixel,
    // while Left+5,Top+5 keeps the item colour.
    for (TPoint p : {TPoint{r.Left, r.Top}, {r.Left + 4, r.Top + 4}, {r.Right - 1, r.Bottom - 1}})
        EXPECT_EQ(At(p.X, p.Y), Rgb(clRed));
    EXPECT_EQ(At(r.Left + 5, r.Top + 5), Rgb(kItem));
    // The dotted count samples row Top+2 from Left+6 to Left+15, clear of the handles. Rows Top+1
    // and Top+3 stay item-coloured, so the focus line is one pixel high.
    EXPECT_GE(dotted(), 4); // every other pixel of the focus rectangle's top edge
    EXPECT_EQ(At(r.Left + 10, r.Top + 1), Rgb(kItem));
    EXPECT_EQ(At(r.Left + 10, r.Top + 3), Rgb(kItem));

    row->TimeItems_HasSelectHandles = false;
    row->TimeItems_HasFocusRect = false;
    Paint();
    EXPECT_EQ(At(r.Left + 1, r.Top + 1), Rgb(kItem));
    EXPECT_EQ(dotted(), 0);

    // Neither reaches a print, nor does the focused area's focus rectangle.
    row->TimeItems_HasSelectHandles = true;
    row->TimeItems_HasFocusRect = true;
    // The area is focused so that the print is checked even in the case where a focus rectangle
    // would show on screen.
    gant->GA()->SetFocus();
    ASSERT_TRUE(gant->GA()->Focused());
    for (const RecordedPrimitive& p : Record(3, 3)) {
        EXPECT_NE(p.type, PrimitiveType::DrawFocusRect);
        // No red fill means no selection handle made it into the print.
        EXPECT_FALSE(p.type == PrimitiveType::FillRect && p.brush.lbColor == clRed) << Describe(p);
    }
}

TEST_F(GantPaintTest, AStyleOfNoKnownShapeAndAUserItemWithoutHandlerShowOnlyTextsAndSelection) {
    for (int style : {static_cast<int>(tsUser), 42}) {
        TkvDataEntity_GantTime* item = TextItem(Node(), 2, 9);
        item->Style = static_cast<TTimeStyle>(style);
        item->Texts->Add("Shown", 0, 0, 0);
        // The red colour goes to a newly added row, not to the item's. The item keeps the default
        // black, which is what is checked below.
        RowOf(Node())->TimeItems_SelectionColor = clRed;
        item->SetSelected(true);
        std::vector<RecordedPrimitive> list = Record();
        EXPECT_EQ(Texts(list, "Shown").size(), 1u) << style;
        for (const RecordedPrimitive& p : list)
            EXPECT_FALSE(p.type == PrimitiveType::FillRect && p.brush.lbColor == kItem) << style;
        Paint();
        const TRect r = gant->ItemRect(item);
        EXPECT_EQ(At(r.Left + 1, r.Top + 1), 0u) << style; // the default selection colour, black
        // The item's row is removed, so the next style starts from a fresh row.
        gant->TreeView()->RemoveEntity(item->Row()->TreeNode);
    }
}

TEST_F(GantPaintTest, AreaPrintedAtScaleThreeHasItsTextsAndLinesUnderTheScaleMarks) {
    gant->DrawLongLines = true;
    TkvDataEntity_GantTime* item = TextItem(Node(), 2, 9);
    item->Texts->Add("Printed label", 2, 1, 0);
    item->SetSelected(true);
    gant->SetCurrentItem(item);
    Paint();
    std::vector<int> screenTicks = gant->DateScaler()->UpperTickPixels();
    ASSERT_GE(screenTicks.size(), 2u);
    auto longLines = [](const std::vector<RecordedPrimitive>& list) {
        std::vector<int> xs;
        for (const RecordedPrimitive& p : list)
            if (p.type == PrimitiveType::LineTo && ColorToRGB(p.pen.lopnColor) == ColorToRGB(clBackground))
                xs.push_back(p.points[0].X);
        return xs;
    };
    // The area alone: its lines at the screen marks times three.
    std::vector<int> expected;
    for (int tick : screenTicks)
        expected.push_back(RoundPixel(tick * 3.0));
    EXPECT_EQ(longLines(Record(3, 3)), expected);
    // After the scale at the same scale, as a page print does: at the
    // scale's print marks, scaled once.
    std::vector<RecordedPrimitive> afterScale = Record(3, 3, true, gant->DateScaler());
    // After the scaler has printed at the same factors, the area's long lines fall exactly on the
    // scaler's print marks, not on the screen marks times 3. The loop below allows the two to
    // differ by up to 3 pixels.
    EXPECT_EQ(longLines(afterScale), gant->DateScaler()->UpperTickPixels());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(gant->DateScaler()->UpperTickPixels()[i], expected[i], 3);
    gant->DateScaler()->Repaint();

    // The area is printed into a real PDF file at scale 3. pdftotext must find the label in it and
    // pdfinfo must report a single page.
    const std::string path = (std::filesystem::temp_directory_path() / "kv_gant_paint.pdf").string();
    HDC dc = CreatePdfPrinterDC(path);
    StartDoc(dc, "chart");
    StartPage(dc);
    gant->GA()->PaintToHdc(dc, 0, 0, 3, 3, true);
    EndPage(dc);
    EndDoc(dc);
    DeleteDC(dc);
    EXPECT_NE(Shell("pdftotext '" + path + "' - 2>/dev/null").find("Printed label"), std::string::npos);
    const std::string info = Shell("pdfinfo '" + path + "' 2>/dev/null");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
    std::filesystem::remove(path);
}

TEST_F(GantPaintTest, AnInsideTextOfARowCutByTheBottomStaysInTheAreaAndTheClipComesBackExactly) {
    // Rows of 18 pixels: the last one shown runs past the area's bottom.
    const int h = gant->GA()->Height();
    // If the height were a multiple of 18 the last row would fit and nothing would be cut; the
    // loop then fills every whole row, so the next node's row straddles the bottom.
    ASSERT_NE(h % 18, 0);
    for (int i = 0; i < h / 18; ++i)
        Node();
    TkvDataEntity_Tree* cut = Node();
    TkvDataEntity_GantTime* item = TextItem(cut, 2, 9);
    item->Texts->Add("Cut", 0, 0, 0);
    // A second item is added after the text, so there are primitives after it whose clip can be
    // checked.
    TextItem(cut, 10, 12);
    Paint();
    ASSERT_LT(gant->ItemRect(item).Top, h);
    ASSERT_GT(gant->ItemRect(item).Bottom, h);
    std::vector<RecordedPrimitive> list = Record();
    auto text = std::find_if(list.begin(), list.end(), [](auto& p) { return p.text == "Cut"; });
    ASSERT_NE(text, list.end());
    ASSERT_TRUE(text->clip.has_value());
    // The text's clip is cut to the area's bottom, not left at the item's box, which runs past it.
    EXPECT_LE(text->clip->Bottom, h);
    // Everything after it is clipped to the area again, as the print set it.
    for (auto p = text + 1; p != list.end(); ++p)
        EXPECT_EQ(p->clip, (TRect{0, 0, gant->GA()->Width(), h})) << Describe(*p);
}

// At both extremes the print must return and record something rather than hang or draw nothing.
TEST_F(GantPaintTest, APrintAtATinyOrHugeVerticalScaleEnds) {
    TextItem(Node(), 2, 9);
    for (double scaleY : {0.02, 1e9})
        EXPECT_FALSE(Record(1, scaleY).empty()) << scaleY;
}

TEST_F(GantPaintTest, HooksThatDeleteWhatIsBeingDrawnDoNotBreakThePaint) {
    TkvDataEntity_Tree* first = Node();
    TkvDataEntity_Tree* doomedRow = Node();
    TkvDataEntity_GantTime* a = TextItem(first, 1, 3);
    TkvDataEntity_GantTime* b = TextItem(first, 4, 6);
    a->Style = b->Style = tsUser;
    a->Texts->Add("A", 0, 0, 0);
    a->SetUserIntegerReference(1);
    b->SetUserIntegerReference(2);
    TextItem(doomedRow, 1, 3)->Style = tsUser;
    gant->OnUserDrawBackground = TGantDrawEvent::Closure([&](TkvGant_ComBasic*, TRect, TCanvas*) {
        // The background hook removes the second row before any item is drawn. Its item never
        // reaches the draw hook, which is why only 1 is logged.
        if (doomedRow) gant->TreeView()->RemoveEntity(doomedRow);
        // Each hook acts once; the screen paint at the end runs the hooks again with nothing left
        // to delete.
        doomedRow = nullptr;
    });
    std::vector<int> drawn;
    gant->OnUserDrawTime =
        TOnUserDrawTime::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e, TCanvas*, TRect) {
            drawn.push_back(e->UserIntegerReference());
            // The item being drawn deletes itself and the next one.
            if (e == a) {
                gant->RemoveTimeItem(b);
                gant->RemoveTimeItem(a);
            }
        });
    gant->OnUserDrawForeground = TGantDrawEvent::Closure([&](TkvGant_ComBasic*, TRect, TCanvas*) {
        // Removing the first row from the foreground hook leaves RowList empty once the print
        // returns.
        if (first) gant->TreeView()->RemoveEntity(first);
        first = nullptr;
    });
    std::vector<RecordedPrimitive> list = Record();
    EXPECT_EQ(drawn, std::vector{1});
    EXPECT_TRUE(Texts(list, "A").empty());
    EXPECT_EQ(gant->RowList->Count(), 0);
    // A screen paint must still work on the emptied chart.
    Paint();
}

TEST_F(GantPaintTest, TextMembersByNameAndTheirErrors) {
    TkvDataEntity_GantTime* item = TextItem(Node(), 2, 9);
    // The members are called by name through the item's IDispatch.
    Dispatch host(ComPtr<IDispatch>(item->Interface2()));
    // TextsAdd by name adds a text that is empty, at 0,0, with font index -1 and both placements
    // at 0.
    host.Call("TimeItemsTextAdd");
    EXPECT_EQ(host.Call("TimeItemsTextCount").ToInt(), 1);
    // Every out value is seeded with something other than the expected value, so each check proves
    // GetEx wrote it.
    Variant text("unset"), x(int32_t{9}), y(int32_t{9}), font(int32_t{9}), px(int32_t{9}), py(int32_t{9});
    auto ref = [](Variant& v) { return Variant::ByRef(v); };
    host.Call("TimeItemsTextGetEx", {int32_t{0}, ref(text), ref(x), ref(y), ref(font), ref(px), ref(py)});
    EXPECT_EQ(text.ToString(), "");
    EXPECT_EQ(x.ToInt(), 0);
    EXPECT_EQ(y.ToInt(), 0);
    EXPECT_EQ(font.ToInt(), -1);
    EXPECT_EQ(px.ToInt(), 0);
    EXPECT_EQ(py.ToInt(), 0);
    // Nothing drawn until a text is set.
    EXPECT_TRUE(Texts(Record(), "").empty());

    host.Call("TimeItemsTextSetEx",
              {int32_t{0}, Variant("Größe"), int32_t{4}, int32_t{5}, int32_t{2}, int32_t{2}, int32_t{1}});
    const TkvTimeItemText& stored = *item->Texts->Items(0);
    EXPECT_EQ(stored.Text, "Größe");
    EXPECT_EQ(stored.TextRectPlaceX, TxTextRectPlace::trpOutsideFar);
    EXPECT_EQ(stored.TextRectPlaceY, TxTextRectPlace::trpOutsideNear);
    // The plain Set takes no placements and puts X back to inside.
    host.Call("TimeItemsTextSet", {int32_t{0}, Variant("Set"), int32_t{1}, int32_t{2}, int32_t{3}});
    host.Call("TimeItemsTextGet", {int32_t{0}, ref(text), ref(x), ref(y), ref(font)});
    EXPECT_EQ(text.ToString(), "Set");
    // X, y and font are 1, 2 and 3, packed into one number so that a swap shows.
    EXPECT_EQ(x.ToInt() * 100 + y.ToInt() * 10 + font.ToInt(), 123);
    EXPECT_EQ(stored.TextRectPlaceX, TxTextRectPlace::trpInside);

    // A placement outside 0..2 stores nothing; a bad index carries its message.
    for (int32_t place : {3, -1})
        EXPECT_THROW(host.Call("TimeItemsTextSetEx", {int32_t{0}, Variant("Bad"), int32_t{0}, int32_t{0},
                                                      int32_t{0}, place, int32_t{0}}),
                     EOleException);
    EXPECT_EQ(stored.Text, "Set");
    EXPECT_EQ(stored.X, 1);
    try {
        host.Call("TimeItemsTextRemove", {int32_t{5}});
        ADD_FAILURE() << "no error for index 5";
    } catch (const EOleException& e) {
        // The error for a bad index carries the index in its message.
        EXPECT_NE(std::string(e.what()).find("List index out of bounds (5)"), std::string::npos) << e.what();
    }
    host.Call("TimeItemsTextRemove", {int32_t{0}});
    EXPECT_EQ(host.Call("TimeItemsTextCount").ToInt(), 0);

    // Offsets near the 32-bit limits place the text far out: it is skipped.
    for (int32_t offset : {INT32_MAX, INT32_MIN}) {
        item->Texts->AddEx("Far", offset, offset, 0, TxTextRectPlace::trpOutsideNear,
                           TxTextRectPlace::trpOutsideFar);
        item->Texts->AddEx("Far", offset, offset, 0, TxTextRectPlace::trpOutsideFar,
                           TxTextRectPlace::trpOutsideNear);
    }
    // At factors 2 and 3 none of these texts is drawn.
    EXPECT_TRUE(Texts(Record(2, 3), "Far").empty());
}

} // namespace
} // namespace kv::test
