/*
 * Tests the schema control as a whole: its defaults, and where its scaler, header, flipped header,
 * area and sizer sit in each view. Further tests cover deferred layout and queued calls, update
 * bracketing, colour and pattern, hit testing, the layer cap, item bookkeeping, events and key
 * handling. The fixture supplies schema, form, log, Note and View. Headless::Pump runs queued
 * work, so values that depend on layout are read only after a pump.
 */
#include "schema/TkvSchema_ComBasic.h"

#include <climits>

#include "paint/TDoLater.h"
#include "platform/rtl/DateTime.h"
#include "tests/schema/SchemaFixture.h"

namespace kv::test {
namespace {

using SchemaControlTest = SchemaTest;

// Before the first pump the scaler width reads 70; the layout run by the pump makes it 50 and
// places the scaler as a strip on the left below the header. The time window spans 31 days from
// now.
TEST_F(SchemaControlTest, ANewControlHasAScalerOf70Then50AWindowOfAMonthAndNoColumns) {
    auto* fresh = new TkvSchema_ComBasic(form.get());
    fresh->SetParent(form.get());
    fresh->SetBounds(0, 0, 300, 200);
    EXPECT_EQ(fresh->ScalerWidth(), 70);
    EXPECT_EQ(fresh->QuadPY, THeaderControl::DefaultHeight);
    EXPECT_DOUBLE_EQ(fresh->ScalerStart(), Now());
    EXPECT_DOUBLE_EQ(fresh->ScalerStop(), Now() + 31);
    EXPECT_EQ(fresh->Columns->Count(), 0);
    Headless::Pump();
    EXPECT_EQ(fresh->ScalerWidth(), 50);
    EXPECT_EQ(fresh->Scaler->BoundsRect(), (TRect{0, THeaderControl::DefaultHeight, 50, 200}));
    EXPECT_EQ(fresh->Header->Height(), THeaderControl::DefaultHeight);
    delete fresh;
}

TEST_F(SchemaControlTest, TheFiveChildrenInBothViewsAndFlippingBackRestoresThem) {
    struct Case {
        bool flipped;
        TRect scaler, header, flippedHeader, area, sizer;
    };
    const int h = THeaderControl::DefaultHeight;
    // In the normal view the scaler is a 50-wide strip on the left below the header of height h,
    // the header runs along the top from 50 to 600, and the area fills the rest. The sizer is a 5
    // by 5 square centred on the split point (50, h). The flipped view puts a 50-high scaler along
    // the top from x 70 and a 70-wide flipped header on the left, with the sizer centred on (70,
    // 50).
    const Case cases[] = {
        {false, {0, h, 50, 400}, {50, 0, 600, h}, {}, {50, h, 600, 400}, {47, h - 3, 52, h + 2}},
        {true, {70, 0, 600, 50}, {}, {0, 50, 70, 400}, {70, 50, 600, 400}, {67, 47, 72, 52}},
    };
    for (const Case& c : cases) {
        View(c.flipped);
        SCOPED_TRACE(c.flipped);
        EXPECT_EQ(schema->Scaler->BoundsRect(), c.scaler);
        EXPECT_EQ(schema->Scaler->Horizontal(), c.flipped);
        EXPECT_EQ(schema->Header->Visible(), !c.flipped);
        EXPECT_EQ(schema->FlippedHeader->Visible(), c.flipped);
        if (!c.flipped) {
            EXPECT_EQ(schema->Header->BoundsRect(), c.header);
        } else {
            EXPECT_EQ(schema->FlippedHeader->BoundsRect(), c.flippedHeader);
            EXPECT_EQ(schema->FlippedHeader->ColWidths(0), 70);
        }
        EXPECT_EQ(schema->SchemaArea->BoundsRect(), c.area);
        EXPECT_EQ(schema->itsXYSizer->BoundsRect(), c.sizer);
    }
    // Going back to the normal view must restore each normal rectangle exactly.
    View(false);
    EXPECT_EQ(schema->Scaler->BoundsRect(), cases[0].scaler);
    EXPECT_EQ(schema->Header->BoundsRect(), cases[0].header);
    EXPECT_EQ(schema->SchemaArea->BoundsRect(), cases[0].area);
    EXPECT_EQ(schema->itsXYSizer->BoundsRect(), cases[0].sizer);
}

TEST_F(SchemaControlTest, ScalerWidthAndHeightAreAppliedAtTheNextRun) {
    struct Case {
        bool flipped;
        bool width;
        int value;
        int quadP; // the split point coordinate that changes
    };
    // Two cases count the split coordinate from the far edge of the 600 by 400 control. A flipped
    // width of 120 gives 600 - 120 = 480, and a normal height of 80 gives 400 - 80 = 320. The
    // other two cases take the value itself.
    for (Case c : {Case{true, true, 120, 480}, Case{false, true, 120, 120}, Case{true, false, 80, 80},
                   Case{false, false, 80, 320}}) {
        View(c.flipped);
        if (c.width)
            schema->SetScalerWidth(c.value);
        else
            schema->SetScalerHeight(c.value);
        Headless::Pump();
        int quadP = c.flipped ? (c.width ? schema->QuadPFlippedX : schema->QuadPFlippedY)
                              : (c.width ? schema->QuadPX : schema->QuadPY);
        EXPECT_EQ(quadP, c.quadP) << c.flipped << c.width;
        EXPECT_EQ(c.width ? schema->ScalerWidth() : schema->ScalerHeight(), c.value);
    }
}

// Dragging the sizer by (20, 10) moves the area's top-left corner by the same amount, and the
// sizer's left stays 3 pixels before the area. The split point of each view moves on its own, so
// the normal X ends at 50 + 20 = 70 and the flipped Y ends at 50 + 10 = 60.
TEST_F(SchemaControlTest, DraggingTheSizerMovesTheSplitPointOfTheViewShown) {
    for (bool flipped : {false, true}) {
        View(flipped);
        TRect area = schema->SchemaArea->BoundsRect();
        TPoint grab = At(*schema->itsXYSizer, 2, 2);
        Headless::MouseDown(grab);
        Headless::Pump();
        Headless::MouseMove({grab.X + 20, grab.Y + 10});
        Headless::Pump();
        Headless::MouseUp({grab.X + 20, grab.Y + 10});
        Headless::Pump();
        EXPECT_EQ(schema->SchemaArea->BoundsRect(), (TRect{area.Left + 20, area.Top + 10, area.Right, area.Bottom}))
            << flipped;
        EXPECT_EQ(schema->itsXYSizer->Left(), area.Left + 17);
        Headless::AdvanceTime(1000);
    }
    EXPECT_EQ(schema->QuadPX, 70);
    EXPECT_EQ(schema->QuadPFlippedY, 60);
}

// A hundred Relayout requests made before one pump run the layout only once.
TEST_F(SchemaControlTest, ManyLayoutRequestsCostOneLayout) {
    int before = schema->LayoutCount();
    for (int i = 0; i < 100; ++i)
        schema->Relayout();
    Headless::Pump();
    EXPECT_EQ(schema->LayoutCount(), before + 1);
}

// The setters and AddColumn queue deferred calls; deleting the control must take all of them out
// of the queue.
TEST_F(SchemaControlTest, CallsQueuedForAFreedControlNeverRun) {
    size_t waiting = TDoLater::Count();
    auto* doomed = new TkvSchema_ComBasic(form.get());
    doomed->SetParent(form.get());
    doomed->SetScalerWidth(90);
    doomed->SetScalerHeight(90);
    doomed->SetFlipView(true);
    doomed->AddColumn();
    EXPECT_GT(TDoLater::Count(), waiting);
    delete doomed;
    EXPECT_EQ(TDoLater::Count(), waiting);
    Headless::Pump(); // AddressSanitizer reports a call that reaches the freed control
}

// Once the control is deleted, a column and the list the host still references stay usable. The
// text can still be set, Width throws EListError, the list reads as empty, Add and ClearColumns
// are allowed, WillFit is false and ColumnIndexAt gives -1.
TEST_F(SchemaControlTest, ColumnsAHostStillHoldsOutliveTheControlSafely) {
    auto* doomed = new TkvSchema_ComBasic(form.get());
    TkvDataEntity_SchemaColumn* column = doomed->AddColumn();
    TDataListColumns* columns = doomed->Columns;
    columns->ObjAddRef();
    column->ObjAddRef();
    delete doomed;
    column->SetText("still here");
    EXPECT_THROW(column->Width(), EListError);
    EXPECT_EQ(columns->Count(), 0);
    columns->Add();
    columns->ClearColumns();
    EXPECT_FALSE(columns->WillFit("x", 0));
    EXPECT_EQ(columns->ColumnIndexAt(false, 3), -1);
    column->ObjRelease();
    columns->ObjRelease();
}

// Two nested BeginUpdate calls count once on each child, and the repaint waits for the outermost
// EndUpdate. Updating closes the bracket even when its step throws, and an unmatched EndUpdate
// leaves the count at 0.
TEST_F(SchemaControlTest, TheUpdateBracketNestsHoldsRepaintsAndClosesOnFailure) {
    AddColumns({50});
    HWND area = schema->SchemaArea->Handle();
    const uint32_t green = Rgb(schema->SchemaColor());
    ASSERT_EQ(Headless::PixelAt(area, {100, 100}), green);
    schema->BeginUpdate();
    schema->BeginUpdate();
    EXPECT_EQ(schema->SchemaArea->UpdateCount(), 1);
    EXPECT_EQ(schema->Scaler->UpdateCount(), 1);
    EXPECT_EQ(schema->Header->Sections().UpdateCount(), 1);
    schema->SetSchemaColor(clRed);
    schema->EndUpdate();
    schema->Repaint();
    EXPECT_EQ(Headless::PixelAt(area, {100, 100}), green) << "still held";
    schema->EndUpdate();
    schema->Repaint();
    EXPECT_EQ(Headless::PixelAt(area, {100, 100}), Rgb(clRed));
    EXPECT_EQ(schema->SchemaArea->UpdateCount(), 0);
    EXPECT_THROW(schema->Updating([] { throw Exception("step failed"); }), Exception);
    EXPECT_EQ(schema->UpdateCount(), 0);
    EXPECT_EQ(schema->Scaler->UpdateCount(), 0);
    EXPECT_EQ(schema->Header->Sections().UpdateCount(), 0);
    schema->EndUpdate(); // unmatched: nothing
    EXPECT_EQ(schema->UpdateCount(), 0);
}

// Setting the colours causes no invalidation, so the area still shows the earlier colour until it
// is invalidated. The pattern, null before any colour is set, is a 2 by 2 checker: the schema
// colour on one diagonal and the pyjamas colour on the other.
TEST_F(SchemaControlTest, SchemaColorRepaintsNothingAndBuildsThePattern) {
    HWND area = schema->SchemaArea->Handle();
    EXPECT_EQ(schema->PyjamasPattern(), HBITMAP(0));
    int invalidations = schema->SchemaArea->InvalidateCount();
    schema->SetSchemaColor(clBlue);
    schema->SetSchemaPyjamasColor(clYellow);
    Headless::Pump();
    EXPECT_EQ(schema->SchemaArea->InvalidateCount(), invalidations);
    EXPECT_EQ(Headless::PixelAt(area, {10, 10}), Rgb(TColor(0x008000)));
    HDC dc = CreateCompatibleDC(0);
    SelectObject(dc, schema->PyjamasPattern());
    EXPECT_EQ(GetPixel(dc, 0, 0), ColorToRGB(clBlue));
    EXPECT_EQ(GetPixel(dc, 1, 1), ColorToRGB(clBlue));
    EXPECT_EQ(GetPixel(dc, 1, 0), ColorToRGB(clYellow));
    EXPECT_EQ(GetPixel(dc, 0, 1), ColorToRGB(clYellow));
    DeleteDC(dc);
    schema->SchemaArea->Invalidate();
    Headless::Pump();
    EXPECT_EQ(Headless::PixelAt(area, {10, 10}), Rgb(clBlue));
}

TEST_F(SchemaControlTest, PointToDateColumnInBothViews) {
    struct Case {
        bool flipped;
        TPoint p;
        int col;
        int timePixel;
    };
    // In the normal view x picks among three 50-wide columns, clamping -3 to column 0 and 900 to
    // column 2, while y is the time pixel. In the flipped view the columns are 18 wide and run
    // down the side, so y 20 picks column 1, y 5 picks column 0, and x is the time pixel.
    for (Case c : {Case{false, {60, 100}, 1, 100}, Case{false, {-3, 100}, 0, 100},
                   Case{false, {900, 7}, 2, 7}, Case{true, {100, 20}, 1, 100}, Case{true, {30, 5}, 0, 30}}) {
        View(c.flipped);
        if (schema->Columns->Count() == 0) AddColumns({50, 50, 50});
        schema->Columns->ShowSizesFrom(0);
        if (c.flipped) {
            for (int i = 0; i < 3; ++i)
                Col(i)->SetWidth(18);
        }
        int col = -2;
        TDateTime date = 0;
        schema->PointToDateColumn(c.p.X, c.p.Y, col, date);
        EXPECT_EQ(col, c.col) << c.flipped << " " << c.p.X << "," << c.p.Y;
        EXPECT_DOUBLE_EQ(date, schema->Scaler->PixelToDate(c.timePixel));
    }
}

// With no columns, every position gives -1 or nullptr, and col is overwritten with -1.
TEST_F(SchemaControlTest, WithoutColumnsNoPositionNamesAColumn) {
    for (bool flipped : {false, true}) {
        View(flipped);
        for (int pos : {-5, 0, 40}) {
            EXPECT_EQ(schema->ColumnIndexAt(pos), -1) << pos;
            EXPECT_EQ(schema->ColumnAt({pos, pos}), nullptr);
            int col = 7;
            TDateTime date;
            schema->PointToDateColumn(pos, pos, col, date);
            EXPECT_EQ(col, -1);
        }
    }
}

TEST_F(SchemaControlTest, LayersAboveTheCapFailWithoutMakingLists) {
    struct Case {
        int layer;
        bool ok;
    };
    // Layers 0 to MaxLayer are accepted, and the layer list grows past the index. -1, MaxLayer + 1
    // and INT_MAX throw and leave the count of lists unchanged.
    for (Case c : {Case{-1, false}, Case{0, true}, Case{TkvSchema_ComBasic::MaxLayer, true},
                   Case{TkvSchema_ComBasic::MaxLayer + 1, false}, Case{INT_MAX, false}}) {
        int lists = schema->Layers->Count();
        if (c.ok) {
            EXPECT_NE(schema->AddSchemaTime(c.layer), nullptr);
            EXPECT_GT(schema->Layers->Count(), c.layer);
        } else {
            EXPECT_THROW(schema->AddSchemaTime(c.layer), EInvalidArgument) << c.layer;
            EXPECT_EQ(schema->Layers->Count(), lists);
        }
    }
}

TEST_F(SchemaControlTest, AnItemLeavingItsListIsForgottenEverywhere) {
    enum How { RemoveItem, DeleteFromList, ClearList };
    // However an item leaves its list, the control clears the active entity, all four item
    // pointers and the Resizing flag.
    for (How how : {RemoveItem, DeleteFromList, ClearList}) {
        TkvDataEntity_SchemaTime* item = schema->AddSchemaTime(2);
        schema->SetActiveDataEntity(item);
        schema->MouseDownItem = schema->ResizeItem = schema->PopupItem = schema->HintItem = item;
        schema->Resizing = true;
        TkvDataList* list = item->GetOwner();
        if (how == RemoveItem) schema->RemoveSchemaTime(item);
        if (how == DeleteFromList) list->Delete(list->IndexOf(item));
        if (how == ClearList) list->Clear();
        EXPECT_EQ(schema->ActiveDataEntity(), nullptr) << how;
        EXPECT_EQ(schema->MouseDownItem, nullptr);
        EXPECT_EQ(schema->ResizeItem, nullptr);
        EXPECT_EQ(schema->PopupItem, nullptr);
        EXPECT_EQ(schema->HintItem, nullptr);
        EXPECT_FALSE(schema->Resizing) << "the resize of a gone item ends";
    }
}

// Both a null column and a column of another control throw, and neither control loses a column.
TEST_F(SchemaControlTest, RemoveColumnRefusesNilAndOtherControlsColumns) {
    AddColumns({50, 50});
    auto* other = new TkvSchema_ComBasic(form.get());
    TkvDataEntity_SchemaColumn* foreign = other->AddColumn();
    EXPECT_THROW(schema->RemoveColumn(nullptr), EInvalidArgument);
    EXPECT_THROW(schema->RemoveColumn(foreign), EInvalidArgument);
    EXPECT_EQ(schema->Columns->Count(), 2);
    EXPECT_EQ(other->Columns->Count(), 1);
    schema->RemoveColumn(Col(0));
    EXPECT_EQ(schema->Columns->Count(), 1);
    delete other;
}

// The expected order comes from the calls. Adding the item raises insert then content, and the
// first DoInfoPush raises change then value. The second DoInfoPush, under SuppressInfoPush, raises
// nothing. Selecting raises the general and then the time-specific selection, removing raises
// delete then content, and AddColumn raises column while the host supplies its DataObject.
TEST_F(SchemaControlTest, ItemAndColumnChangesRaiseTheirEvents) {
    schema->OnInsertItem_SchemaTime =
        TSchemaEntityEvent::Closure([&](auto*, auto*) { log.push_back("insert"); });
    schema->OnContentChanged_SchemaTime =
        TSchemaListEvent::Closure([&](auto*, auto*) { log.push_back("content"); });
    schema->OnChangeDataEntity_SchemaTime =
        TSchemaEntityEvent::Closure([&](auto*, auto*) { log.push_back("change"); });
    schema->OnValueChanged_SchemaTime =
        TSchemaEntityEvent::Closure([&](auto*, auto*) { log.push_back("value"); });
    schema->OnSelectionChanged = Note("selection");
    schema->OnSelectionChanged_SchemaTime =
        TSchemaSelectionEvent::Closure([&](auto*, auto*, auto*) { log.push_back("selection_time"); });
    schema->OnDeleteItem_SchemaTime =
        TSchemaEntityEvent::Closure([&](auto*, auto*) { log.push_back("delete"); });
    schema->OnInsertItem_Column = TSchemaEntityEvent::Closure([&](auto*, auto*) { log.push_back("column"); });
    schema->OnInitColumnDataObject =
        TOnInitColumnDataObject::Closure([](auto*, auto*) { return new TObject(); });
    TkvDataEntity_SchemaTime* item = schema->AddSchemaTime(0);
    item->DoInfoPush();
    schema->SuppressInfoPush = true;
    item->DoInfoPush();
    item->SetSelected(true);
    schema->RemoveSchemaTime(item);
    TkvDataEntity_SchemaColumn* column = schema->AddColumn();
    EXPECT_NE(column->DataObject, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"insert", "content", "change", "value", "selection",
                                             "selection_time", "delete", "content", "column"}));
}

TEST_F(SchemaControlTest, NavigationKeysReachingThePanelRaiseItsKeyDown) {
    std::vector<int> keys;
    schema->OnKeyDown =
        TKeyEvent::Closure([&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); });
    // Of the seven key codes sent, only 33, 37, 40 and 93 reach OnKeyDown, in the order sent.
    for (int key : {32, 33, 37, 40, 41, 93, 65})
        schema->Perform(CM_WANTSPECIALKEY, key);
    EXPECT_EQ(keys, (std::vector<int>{33, 37, 40, 93}));
}

} // namespace
} // namespace kv::test
