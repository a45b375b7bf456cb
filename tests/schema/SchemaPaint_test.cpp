// Pixel probes of the schedule view's plain paint in both views.
#include "platform/ui/TMeasureCanvas.h"
#include "tests/schema/SchemaFixture.h"

namespace kv::test {
namespace {

// Runs each test twice. When GetParam() is true the view is flipped: dates run along x and columns
// stack down y.
class SchemaPaintTest : public SchemaTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        SchemaTest::SetUp();
        View(GetParam());
        // The flipped view gets smaller column sizes (18, 30, 18) than the normal one (50, 60,
        // 50).
        AddColumns(GetParam() ? std::vector<int>{18, 30, 18} : std::vector<int>{50, 60, 50});
    }
    // across is the column direction and along the date direction. The flipped view swaps them
    // into y and x.
    uint32_t AreaPixel(int across, int along) {
        TPoint p = GetParam() ? TPoint{along, across} : TPoint{across, along};
        return Headless::PixelAt(schema->SchemaArea->Handle(), p);
    }
    // Invalidating first makes the pump repaint the area before any probe.
    void Paint() {
        schema->SchemaArea->Invalidate();
        Headless::Pump();
    }
};

INSTANTIATE_TEST_SUITE_P(BothViews, SchemaPaintTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Flipped" : "Normal"; });

// The middle column is olive and the others green. The last pixel of each column is a black
// separator, and the area beyond the columns stays green.
TEST_P(SchemaPaintTest, EverySecondColumnIsStripedAndEachEndsInASeparator) {
    Paint();
    const uint32_t green = Rgb(TColor(0x008000)), olive = Rgb(TColor(0x008080)), black = 0;
    for (int i = 0; i < 3; ++i) {
        int start, end;
        schema->ColumnExtent(i, start, end);
        SCOPED_TRACE(i);
        EXPECT_EQ(AreaPixel(start + 2, 100), i == 1 ? olive : green);
        EXPECT_EQ(AreaPixel(end - 2, 100), i == 1 ? olive : green);
        EXPECT_EQ(AreaPixel(end - 1, 100), black) << "the separator";
    }
    EXPECT_EQ(AreaPixel(300, 100), green) << "beyond the columns";
}

// The separator at end − 1 shares its row or column with the header's shadow line. The highlight
// starts at end.
TEST_P(SchemaPaintTest, TheSeparatorsLineUpWithTheHeaderBorders) {
    Paint();
    int start, end;
    schema->ColumnExtent(0, start, end);
    if (GetParam()) {
        EXPECT_EQ(Headless::PixelAt(schema->FlippedHeader->Handle(), {30, end - 1}), Rgb(clBtnShadow));
        EXPECT_EQ(Headless::PixelAt(schema->FlippedHeader->Handle(), {30, end}), Rgb(clBtnHighlight));
    } else {
        EXPECT_EQ(Headless::PixelAt(schema->Header->Handle(), {end - 1, 8}), Rgb(clBtnShadow));
        EXPECT_EQ(Headless::PixelAt(schema->Header->Handle(), {end, 8}), Rgb(clBtnHighlight));
    }
    EXPECT_EQ(AreaPixel(end - 1, 50), 0u);
}

TEST_P(SchemaPaintTest, AnItemStandsInItsColumnAtItsTimesAfterTheOffset) {
    TkvDataEntity_SchemaColumn* column = Col(2);
    // Column 2 has OffsetDate 1, so an item one day later is placed at its times minus a day. That
    // is why the expected rect uses Start − 1 and Stop − 1.
    column->OffsetDate = 1;
    TkvDataEntity_SchemaTime* item = schema->AddSchemaTime(0);
    item->Col = 2;
    item->Start = schema->Scaler->PixelToDate(40) + 1;
    item->Stop = schema->Scaler->PixelToDate(90) + 1;
    // An item whose start equals its stop still gets a rectangle 5 pixels long along the dates.
    TkvDataEntity_SchemaTime* tiny = schema->AddSchemaTime(3);
    tiny->Col = 0;
    tiny->Start = tiny->Stop = schema->Scaler->PixelToDate(150);
    Paint();
    int start, end;
    schema->ColumnExtent(2, start, end);
    TRect r;
    ASSERT_TRUE(schema->ItemRect(item, r));
    int from = schema->Scaler->DateToPixel(item->Start - 1), to = schema->Scaler->DateToPixel(item->Stop - 1);
    EXPECT_EQ(r, GetParam() ? (TRect{from, start, to, end}) : (TRect{start, from, end, to}));
    const uint32_t white = 0xFFFFFF, black = 0;
    EXPECT_EQ(AreaPixel((start + end) / 2, (from + to) / 2), white);
    EXPECT_EQ(AreaPixel((start + end) / 2, from), black) << "framed";
    EXPECT_EQ(AreaPixel(start, (from + to) / 2), black);
    EXPECT_NE(AreaPixel((start + end) / 2, from - 2), white) << "nothing before its start";
    ASSERT_TRUE(schema->ItemRect(tiny, r));
    EXPECT_EQ(GetParam() ? r.Width() : r.Height(), 5) << "at least 5 pixels long";
    // Only three columns exist, so column 7 has no rectangle.
    item->Col = 7;
    EXPECT_FALSE(schema->ItemRect(item, r)) << "no such column";
}

TEST_P(SchemaPaintTest, ItemsOfScrolledAwayColumnsAreNotDrawn) {
    TkvDataEntity_SchemaTime* item = schema->AddSchemaTime(0);
    item->Col = 0;
    item->Start = schema->Scaler->PixelToDate(40);
    item->Stop = schema->Scaler->PixelToDate(90);
    // Once column 1 is the first shown, column 0's item has no rectangle and leaves no white at
    // pixel 5.
    schema->SetTopLeftCol(1);
    TRect r;
    EXPECT_FALSE(schema->ItemRect(item, r));
    Paint();
    EXPECT_NE(AreaPixel(5, 60), 0xFFFFFFu);
}

TEST_P(SchemaPaintTest, TheResizeEdgesAreThreePixelBandsInsideTheItem) {
    TkvDataEntity_SchemaTime* item = schema->AddSchemaTime(0);
    item->Col = 1;
    item->Start = schema->Scaler->PixelToDate(40);
    item->Stop = schema->Scaler->PixelToDate(90);
    int start, end;
    schema->ColumnExtent(1, start, end);
    const int across = (start + end) / 2, from = schema->Scaler->DateToPixel(item->Start),
              to = schema->Scaler->DateToPixel(item->Stop);
    struct Case {
        int along;
        bool hit, atStart;
    };
    // Each edge band is three pixels inside the item: from to from + 2 hit the start, and to − 3
    // to to − 1 hit the end. from − 1, from + 3 and to miss.
    for (Case c : {Case{from - 1, false, false}, Case{from, true, true}, Case{from + 2, true, true},
                   Case{from + 3, false, false}, Case{to - 3, true, false}, Case{to - 1, true, false},
                   Case{to, false, false}}) {
        TRect r;
        // atStart starts as the opposite of the expected value, so a hit must set it.
        bool atStart = !c.atStart;
        int x = GetParam() ? c.along : across, y = GetParam() ? across : c.along;
        EXPECT_EQ(schema->HitResizeEdge(item, x, y, r, atStart), c.hit) << c.along - from;
        if (c.hit) {
            EXPECT_EQ(atStart, c.atStart) << c.along - from;
        }
    }
    item->Col = 9;
    TRect r;
    bool atStart;
    EXPECT_FALSE(schema->HitResizeEdge(item, across, from, r, atStart)) << "no such column";
}

using FlippedHeaderTextTest = SchemaTest;

TEST_F(FlippedHeaderTextTest, ATwoLineTextShowsTwoLinesInTheFlippedHeader) {
    View(true);
    AddColumns({44});
    Col(0)->SetText("Ab\nCd");
    schema->FlippedHeader->Invalidate();
    Headless::Pump();
    int lineHeight = TMeasureCanvas(schema->FlippedHeader->Font()).TextHeight("Ab");
    // Looks for dark ink, a low byte below 0x60, in a 28-pixel-wide band of rows. Lines are one
    // TextHeight tall and start 2 pixels apart, so everything below the second line must be blank.
    auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 2; x < 30; ++x)
                if ((Headless::PixelAt(schema->FlippedHeader->Handle(), {x, y}) & 0xFF) < 0x60) return true;
        return false;
    };
    EXPECT_TRUE(inked(2, 2 + lineHeight)) << "the first line";
    EXPECT_TRUE(inked(4 + lineHeight, 4 + 2 * lineHeight)) << "the second line, below it";
    EXPECT_FALSE(inked(4 + 2 * lineHeight, 44)) << "nothing more";
}

} // namespace
} // namespace kv::test
