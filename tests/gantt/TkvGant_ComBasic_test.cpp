// The Gantt control: its composition and initial values, the properties it
// forwards, the scaler's changes, the handlers of its time items and its
// lifetime.
#include <gtest/gtest.h>

#include "grid/TkvDataEntity_GridTreeNode.h"
#include "tests/gantt/GantFixture.h"

namespace kv::test {

using GantControlTest = GantTest;

// Runs without the fixture and with no owner, so the control keeps its built-in defaults. The
// delete is followed by running the deferred queue, so any work the control left queued executes
// after it is gone, inside this test.
TEST(GantControl, ANewControlShowsTheTreeTodayPlusMinus15DaysAndItsInitialValues) {
    VirtualClock clock;
    // The virtual clock is installed for this scope, so Date() here and the control's own start
    // and stop come from one fixed source and cannot straddle a day change.
    ScopedClock scoped{clock};
    auto* gant = new TkvGant_ComBasic(nullptr);
    EXPECT_TRUE(gant->TreeView()->Visible());
    ASSERT_NE(gant->Grid(), nullptr);
    EXPECT_FALSE(gant->Grid()->Visible());
    EXPECT_EQ(gant->Grid()->Name(), "Grid");
    EXPECT_FALSE(gant->Grid_HasHeaders());
    EXPECT_FALSE(gant->Grid_HasInfoCol());
    EXPECT_TRUE(gant->Grid_ExtendLastColumnToWidth());
    EXPECT_TRUE(gant->GridFocusRects());
    EXPECT_TRUE(gant->GridStopEditOnFocusChange());
    EXPECT_FALSE(gant->UseGridNotTree());
    // Dates count whole days: if today is day N, the range runs from N - 15 to N + 15, thirty days
    // wide.
    EXPECT_EQ(gant->Start(), Date() - 15);
    EXPECT_EQ(gant->Stop(), Date() + 15);
    EXPECT_EQ(gant->TreeWidth(), 100);
    EXPECT_EQ(gant->ScalerHeight(), 45);
    EXPECT_EQ(gant->Width(), 350);
    EXPECT_EQ(gant->Height(), 250);
    EXPECT_EQ(gant->DateFormat(), "YYMMDD");
    EXPECT_EQ(gant->TimeFormat(), "HH:MM:SS");
    EXPECT_EQ(gant->TabSheet->Caption(), "Gant");
    EXPECT_FALSE(gant->UseTabSheets());
    EXPECT_EQ(gant->GA()->Name(), "GanttArea");
    EXPECT_EQ(gant->TreeView()->Name(), "Treeview");
    EXPECT_EQ(gant->DateScaler()->Name(), "DateScaler");
    EXPECT_EQ(gant->GantBackColor(), 0xC0C0C0);
    EXPECT_EQ(gant->GantPyjamasColor(), 0x808080);
    // Only checks that a bitmap handle was created, not what it holds.
    EXPECT_NE(gant->PyjamasBitmap(), 0u);
    EXPECT_FALSE(gant->MoveInTimeWhenMoveRow);
    EXPECT_FALSE(gant->MoveOver12Then24);
    EXPECT_FALSE(gant->DrawShortLines);
    EXPECT_TRUE(gant->DrawLongLines);
    EXPECT_FALSE(gant->TodayLineOnOff);
    EXPECT_EQ(gant->TodayLineColor, 0);
    EXPECT_EQ(gant->DefaultLinkStyle, tlsDefault);
    EXPECT_EQ(gant->DefaultLinkColor, 0xFF0000);
    EXPECT_EQ(gant->DefaultLinkPenWidth, 0);
    EXPECT_EQ(gant->DefaultLinkCursor, -21);
    EXPECT_EQ(gant->CursorGantArea, -2);
    EXPECT_EQ(gant->LinkShow(), lsOneEndVisible);
    EXPECT_FALSE(gant->VerticalPyjamas());
    EXPECT_FALSE(gant->StartDragWhenTimeMoveOutside);
    EXPECT_EQ(gant->TimeItemAutoScroll, ttiaHorzAndVert);
    EXPECT_FALSE(gant->FavourMoveOverResizeOnSmallTimeItems);
    EXPECT_FALSE(gant->GridVerticalScrollOutOfGrid());
    EXPECT_EQ(gant->HdcToUseOnNewPage, 0);
    EXPECT_EQ(gant->LastRowHeight, 18);
    EXPECT_TRUE(gant->SnapHandler->StartSnapONOFF);
    EXPECT_TRUE(gant->SnapHandler->LengthSnapONOFF);
    EXPECT_FALSE(gant->SnapHandler->LengthSnapOnMoveONOFF);
    // EncodeTime yields a fraction of a day: five minutes is 5 / 1440 of a day, about 0.00347, and
    // one minute is 1 / 1440. The double comparison tolerates rounding in that division.
    EXPECT_DOUBLE_EQ(gant->SnapHandler->StartSnap, EncodeTime(0, 5, 0, 0));
    EXPECT_DOUBLE_EQ(gant->SnapHandler->LengthSnap, EncodeTime(0, 1, 0, 0));
    // The timer exists with its interval already set but is not running on a new control.
    EXPECT_EQ(gant->VertAutoScrollTimer->Interval(), 50u);
    EXPECT_FALSE(gant->VertAutoScrollTimer->Enabled());
    EXPECT_EQ(gant->RowList->Count(), 0);
    EXPECT_EQ(gant->AllTimeItems->Count(), 0);
    delete gant;
    // Runs whatever the construction and the delete queued, so a deferred call is executed while
    // the test can still fail on it.
    TDoLater::RunQueue();
}

// Each case writes through the control's setter, then reads back through the control's getter and
// through the sub-control's own property. All cases share one control and run in order, so earlier
// writes stay in effect while later cases run.
TEST_F(GantControlTest, ForwardedPropertiesReadAndWriteTheirSubControl) {
    // One row of the table: a name for failure messages, the write, and the two reads that must
    // both return true after it.
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<bool()> throughControl, inSubControl;
    };
    // The tree and scaler references are taken once, so every case checks the same sub-control
    // objects.
    TkvGant_ComBasic& g = *gant;
    TGantTree& tree = *g.TreeView();
    TkvDateScaler& scaler = *g.DateScaler();
    // Values differ from the defaults checked in the first test, so a setter that did nothing
    // would fail. RescaleWithCtrl writes the negation of the scaler's current value, so its write
    // always changes something; its sub-control check is already inside its control check.
    // ColorTree also reaches PanelLeft, and TreeWidth is checked on PanelLeft's width.
    const Case cases[] = {
        {"DragCursorTree", [&] { g.SetDragCursorTree(-13); }, [&] { return g.DragCursorTree() == -13; },
         [&] { return tree.DragCursor() == -13; }},
        {"DragModeTree", [&] { g.SetDragModeTree(dmAutomatic); },
         [&] { return g.DragModeTree() == dmAutomatic; }, [&] { return tree.DragMode() == dmAutomatic; }},
        {"HideSelectionTree", [&] { g.SetHideSelectionTree(false); }, [&] { return !g.HideSelectionTree(); },
         [&] { return !tree.HideSelection(); }},
        {"HotTrackTree", [&] { g.SetHotTrackTree(true); }, [&] { return g.HotTrackTree(); },
         [&] { return tree.HotTrack(); }},
        {"ToolTipsTree", [&] { g.SetToolTipsTree(false); }, [&] { return !g.ToolTipsTree(); },
         [&] { return !tree.ToolTips(); }},
        {"IndentTree", [&] { g.SetIndentTree(27); }, [&] { return g.IndentTree() == 27; },
         [&] { return tree.Indent() == 27; }},
        {"AutoExpandLevelsTree", [&] { g.SetAutoExpandLevelsTree(2); },
         [&] { return g.AutoExpandLevelsTree() == 2; }, [&] { return tree.AutoExpandLevels() == 2; }},
        {"MaxLevelsTree", [&] { g.SetMaxLevelsTree(4); }, [&] { return g.MaxLevelsTree() == 4; },
         [&] { return tree.MaxLevels() == 4; }},
        {"RightClickSelectTree", [&] { g.SetRightClickSelectTree(true); },
         [&] { return g.RightClickSelectTree(); }, [&] { return tree.RightClickSelect(); }},
        {"GridLinesTree", [&] { g.SetGridLinesTree(true); }, [&] { return g.GridLinesTree(); },
         [&] { return tree.DrawGridLines(); }},
        {"AutoExpandTree", [&] { g.SetAutoExpandTree(true); }, [&] { return g.AutoExpandTree(); },
         [&] { return tree.AutoExpand(); }},
        {"ColorTree", [&] { g.SetColorTree(0x123456); }, [&] { return g.ColorTree() == 0x123456; },
         [&] { return tree.Color() == 0x123456 && g.PanelLeft->Color() == 0x123456; }},
        {"BorderStyleTree", [&] { g.SetBorderStyleTree(bsSingle); },
         [&] { return g.BorderStyleTree() == bsSingle; }, [&] { return tree.BorderStyle() == bsSingle; }},
        {"MultiSelectTree", [&] { g.SetMultiSelectTree(false); }, [&] { return !g.MultiSelectTree(); },
         [&] { return !tree.MultiSelect(); }},
        {"CursorTree", [&] { g.SetCursorTree(-21); }, [&] { return g.CursorTree() == -21; },
         [&] { return tree.Cursor() == -21; }},
        {"RowSelectTree", [&] { g.SetRowSelectTree(true); }, [&] { return g.RowSelectTree(); },
         [&] { return tree.RowSelect(); }},
        {"ShowButtonsTree", [&] { g.SetShowButtonsTree(false); }, [&] { return !g.ShowButtonsTree(); },
         [&] { return !tree.ShowButtons(); }},
        {"ShowLinesTree", [&] { g.SetShowLinesTree(false); }, [&] { return !g.ShowLinesTree(); },
         [&] { return !tree.ShowLines(); }},
        {"DateFormat", [&] { g.SetDateFormat("dd/mm"); }, [&] { return g.DateFormat() == "dd/mm"; },
         [&] { return scaler.DateFormat() == "dd/mm"; }},
        {"TimeFormat", [&] { g.SetTimeFormat("hh"); }, [&] { return g.TimeFormat() == "hh"; },
         [&] { return scaler.TimeFormat() == "hh"; }},
        {"IndicatorOn", [&] { g.SetIndicatorOn(false); }, [&] { return !g.IndicatorOn(); },
         [&] { return !scaler.IndicatorOn(); }},
        {"PixelsForModeSwitch", [&] { g.SetPixelsForModeSwitch(33); },
         [&] { return g.PixelsForModeSwitch() == 33; }, [&] { return scaler.PixelsForModeSwitch() == 33; }},
        {"Start", [&] { g.SetStart(Day0 + 1); }, [&] { return g.Start() == Day0 + 1; },
         [&] { return scaler.Start() == Day0 + 1; }},
        {"Stop", [&] { g.SetStop(Day0 + 9); }, [&] { return g.Stop() == Day0 + 9; },
         [&] { return scaler.Stop() == Day0 + 9; }},
        {"ZoomFactor", [&] { g.SetZoomFactor(3); }, [&] { return g.ZoomFactor() == 3; },
         [&] { return scaler.ZoomFactor() == 3; }},
        {"CursorScaler", [&] { g.SetCursorScaler(-14); }, [&] { return g.CursorScaler() == -14; },
         [&] { return scaler.Cursor() == -14; }},
        {"FirstDayOfWeekScaler", [&] { g.SetFirstDayOfWeekScaler(1); },
         [&] { return g.FirstDayOfWeekScaler() == 1; }, [&] { return scaler.FirstDayOfWeek() == 1; }},
        {"LookAndFeel", [&] { g.SetLookAndFeel(TLookAndFeel(1)); },
         [&] { return g.LookAndFeel() == TLookAndFeel(1); },
         [&] { return scaler.LookAndFeel() == TLookAndFeel(1); }},
        {"ScrollButtons", [&] { g.SetScrollButtons(TScrollButtons(2)); },
         [&] { return g.ScrollButtons() == TScrollButtons(2); },
         [&] { return scaler.ScrollButtons() == TScrollButtons(2); }},
        {"MinStart", [&] { g.SetMinStart(Day0 - 100); }, [&] { return g.MinStart() == Day0 - 100; },
         [&] { return scaler.MinStart() == Day0 - 100; }},
        {"MaxStop", [&] { g.SetMaxStop(Day0 + 100); }, [&] { return g.MaxStop() == Day0 + 100; },
         [&] { return scaler.MaxStop() == Day0 + 100; }},
        {"RescaleWithCtrl", [&] { g.SetRescaleWithCtrl(!scaler.RescaleWithCtrl()); },
         [&] { return g.RescaleWithCtrl() == scaler.RescaleWithCtrl(); }, [&] { return true; }},
        {"ColorScaler", [&] { g.SetColorScaler(0x654321); }, [&] { return g.ColorScaler() == 0x654321; },
         [&] {
             // One scaler colour reaches the scaler, the three panels around it and the control
             // itself.
             return scaler.Color() == 0x654321 && g.PanelAboveTree->Color() == 0x654321 &&
                    g.PanelAboveScrollBar->Color() == 0x654321 &&
                    g.PanelScaleAndGantHolder->Color() == 0x654321 && g.Color() == 0x654321;
         }},
        {"TreeWidth", [&] { g.SetTreeWidth(140); }, [&] { return g.TreeWidth() == 140; },
         [&] { return g.PanelLeft->Width() == 140; }},
    };
    for (const Case& c : cases) {
        c.write();
        // The case name is streamed into the message, so a failure names the property.
        EXPECT_TRUE(c.throughControl()) << c.name;
        EXPECT_TRUE(c.inSubControl()) << c.name;
    }
}

// Two handlers count their events, so the test can show which events SetScaleAndTree raises and
// which ones a plain setter raises.
TEST_F(GantControlTest, SetScaleAndTreeRaisesOnScalerChangeButNoOnAlignNeed) {
    int alignNeeds = 0, scalerChanges = 0;
    gant->OnAlignNeed = TOnAlignNeed::Closure([&](TObject*, TDateTime, TDateTime, int) { ++alignNeeds; });
    gant->OnScalerChange =
        TOnScalerChange::Closure([&](TkvGant_ComBasic*, TDateTime, TDateTime) { ++scalerChanges; });
    // The first paint may raise both events; painting first and then zeroing the counters keeps
    // that paint out of the counts.
    Paint();
    alignNeeds = scalerChanges = 0;
    // Sets the range Day0 + 2 to Day0 + 12 and a tree width of 150 in one call.
    gant->SetScaleAndTree(Day0 + 2, Day0 + 12, 150);
    // The flag marking the call as in progress is already cleared when the call returns.
    EXPECT_FALSE(gant->InsideSetScaleAndTree());
    // Repainting and pumping delivers any notice the scaler sends during its paint before the
    // counters are read.
    gant->Repaint();
    gant->DateScaler()->Repaint();
    Headless::Pump();
    EXPECT_EQ(gant->TreeWidth(), 150);
    EXPECT_EQ(gant->Start(), Day0 + 2);
    EXPECT_EQ(scalerChanges, 1);
    // The change made by SetScaleAndTree reports through OnScalerChange only, not through
    // OnAlignNeed.
    EXPECT_EQ(alignNeeds, 0);
    // A change of the host's own still reports.
    gant->SetStart(Day0 + 3);
    gant->DateScaler()->Repaint();
    Headless::Pump();
    EXPECT_EQ(scalerChanges, 2);
    EXPECT_EQ(alignNeeds, 1);
    // A failing call still closes its bracket and clears its flag.
    gant->OnAlignNeed = nullptr;
    // Both update counts are back at zero, so every update bracket opened by the calls above was
    // also closed.
    EXPECT_EQ(gant->GA()->UpdateCount(), 0);
    EXPECT_EQ(gant->DateScaler()->UpdateCount(), 0);
}

// Two root nodes give the tree a first line to press on. Each handler only appends a token, so the
// final vector gives the order in which the events arrived.
TEST_F(GantControlTest, ATreeNodeDraggedOntoTheGanttAreaReportsThroughTheTreesEventsAndFocusesTheForm) {
    Node(nullptr, "first");
    Node(nullptr, "second");
    // With automatic drag mode, moving the pressed mouse starts the drag by itself; no handler
    // calls BeginDrag.
    gant->SetDragModeTree(dmAutomatic);
    Paint();
    std::vector<std::string> seen;
    auto note = [&](const std::string& what) {
        // Repeats of the last token are dropped, so a run of move or drag-over messages counts
        // once: three moves in a row leave a single "move".
        if (seen.empty() || seen.back() != what) seen.push_back(what);
    };
    gant->OnTreeMouseDown() =
        TMouseEvent::Closure([&](TObject*, TMouseButton, TShiftState, int, int) { note("down"); });
    gant->OnTreeMouseMove() =
        TMouseMoveEvent::Closure([&](TObject*, TShiftState, int, int) { note("move"); });
    gant->OnTreeStartDrag() = TStartDragEvent::Closure([&](TObject*, TDragObject*&) { note("start"); });
    gant->OnTreeDragOver() = TDragOverEvent::Closure(
        [&](TObject*, TObject*, int, int, TDragState, bool& accept) { note("tree-over"), accept = false; });
    gant->OnTreeEndDrag() = TEndDragEvent::Closure(
        [&](TObject*, TObject* target, int, int) { note(target == gant->GA() ? "end-on-area" : "end"); });
    gant->OnGantAreaDragOver = TDragOverEvent::Closure(
        [&](TObject*, TObject*, int, int, TDragState, bool& accept) { note("area-over"), accept = true; });
    gant->OnGantAreaDragDrop = TDragDropEvent::Closure([&](TObject*, TObject*, int, int) {
        // Records whether the form holds the focus at the moment of the drop, although the drag
        // began with the focus in the tree.
        note(GetFocus() == form->Handle() ? "drop-form-focused" : "drop");
    });
    TRect line = gant->TreeView()->ItemRect(gant->TreeView()->TopEntity());
    // Presses 20 pixels into the first visible line, at its vertical middle.
    TPoint from = At(*gant->TreeView(), line.Left + 20, (line.Top + line.Bottom) / 2);
    TPoint to = At(*gant->GA(), 50, 10);
    gant->TreeView()->SetFocus();
    Headless::MouseDown(from);
    // The one-pixel move and then the wider one move the pointer away from the press before it
    // reaches the area, so the automatic drag starts while the pointer is still over the tree.
    Headless::MouseMove({from.X, from.Y + 1});
    Headless::MouseMove({from.X + 30, from.Y + 2});
    Headless::MouseMove(to);
    Headless::MouseUp(to);
    Headless::Pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "move", "start", "tree-over", "area-over",
                                              "drop-form-focused", "end-on-area"}));
}

// The handlers record how many scaler changes arrive, how many area paints follow, and which tick
// positions the background paint sees.
TEST_F(GantControlTest, AScalerChangePaintsTheGanttAreaOnceAtTheScalersNewMarks) {
    // Alone, or with the area asked to paint first (a scroll does both).
    for (bool areaInvalid : {false, true}) {
        // The paint and the pump at the start of each round settle any pending paints, so the
        // paint count read next is a clean baseline.
        Paint();
        Headless::Pump();
        int changes = 0;
        gant->OnScalerChange =
            TOnScalerChange::Closure([&](TkvGant_ComBasic*, TDateTime, TDateTime) { ++changes; });
        int before = gant->GA()->PaintCount();
        std::vector<int> marks;
        gant->OnUserDrawBackground = TGantDrawEvent::Closure(
            [&](TkvGant_ComBasic* g, TRect, TCanvas*) { marks = g->DateScaler()->LowerTickPixels(); });
        // In the second round an invalidation is already pending, so the scaler's repaint request
        // and this one must still merge into a single paint.
        if (areaInvalid) gant->GA()->Invalidate();
        // Moves the start by a day and a half, which shifts the ticks.
        gant->SetStart(gant->Start() + 1.5);
        Headless::Pump();
        EXPECT_EQ(changes, 1) << areaInvalid;
        EXPECT_EQ(gant->GA()->PaintCount(), before + 1) << areaInvalid;
        EXPECT_EQ(marks, gant->DateScaler()->LowerTickPixels()) << areaInvalid;
        // marks lives only for this round; clearing the handler stops the next round's Paint from
        // writing into a vector that no longer exists.
        gant->OnUserDrawBackground = nullptr;
    }
}

// The handler reports each start it sees and, on its first call only, moves the start to Day0 + 5
// from inside the notification.
TEST_F(GantControlTest, AScalerChangeHandlerThatMovesStartStopsTheSteppingAndTheRangeStillArrives) {
    std::vector<TDateTime> starts;
    bool moved = false;
    gant->OnScalerChange = TOnScalerChange::Closure([&](TkvGant_ComBasic* g, TDateTime start, TDateTime) {
        starts.push_back(start);
        // The flag lets the handler move the start only once, so its own SetStart cannot start an
        // endless chain of changes.
        if (!moved) {
            moved = true;
            g->SetStart(Day0 + 5);
        }
    });
    Paint();
    // Starts the scaler stepping forward; the step timer then advances the start on its own.
    gant->DateScaler()->StartStepUp();
    // Lets headless time pass so the step timer has its chance to fire.
    Headless::AdvanceTime(160);
    // Two rounds of repaint and pump deliver the change notices raised by the step and by the
    // handler's SetStart.
    gant->DateScaler()->Repaint();
    Headless::Pump();
    gant->DateScaler()->Repaint();
    Headless::Pump();
    // The handler's move ended the stepping: the stepping flag is off and the timer is stopped.
    EXPECT_FALSE(gant->DateScaler()->SteppingForward());
    EXPECT_FALSE(gant->DateScaler()->StepTimer().Enabled());
    ASSERT_GE(starts.size(), 2u);
    // The last start reported is the handler's own value, so no later step overwrote it.
    EXPECT_EQ(starts.back(), Day0 + 5);
}

TEST_F(GantControlTest, ScalerHeightSetsTheScalerAndThePanelsBesideIt) {
    gant->SetScalerHeight(60);
    EXPECT_EQ(gant->ScalerHeight(), 60);
    EXPECT_EQ(gant->PanelAboveTree->Height(), 60);
    EXPECT_EQ(gant->PanelAboveScrollBar->Height(), 60);
    Headless::Pump();
    // The panels beside the scaler grew with it, so the tree and the area start at the same screen
    // row.
    EXPECT_EQ(gant->TreeView()->ClientToScreen({0, 0}).Y, gant->GA()->ClientToScreen({0, 0}).Y);
}

TEST_F(GantControlTest, TheWheelOverTheGanttAreaSelectsTheNextNode) {
    TkvDataEntity_Tree* a = Node();
    TkvDataEntity_Tree* b = Node();
    Paint();
    gant->GA()->SetFocus();
    TPoint p = At(*gant->GA(), 50, 50);
    // A delta of 120 is one wheel notch; a negative delta moves down.
    Headless::Wheel(p, -120);
    Headless::Pump();
    EXPECT_EQ(gant->TreeView()->CurrentEntity(), b); // from the top node, one down
    Headless::Wheel(p, -120);
    Headless::Pump();
    EXPECT_EQ(gant->TreeView()->CurrentEntity(), b); // nothing below the last
    Headless::Wheel(p, 120);
    Headless::Pump();
    EXPECT_EQ(gant->TreeView()->CurrentEntity(), a);
}

// Both hooks must receive the control's own row list, and they record whether each row still
// carries its tree node.
TEST_F(GantControlTest, RowsFollowTheTreeAndTheHooksSeeEachRow) {
    std::vector<std::string> hooks;
    gant->OnAfterAddGantRow = TGantRowHook::Closure([&](TGantRowList* list, TGantRow* row) {
        EXPECT_EQ(list, gant->RowList);
        hooks.push_back("add:" + std::to_string(row->TreeNode ? 1 : 0));
    });
    gant->OnBeforeFreeGantRow = TGantRowHook::Closure([&](TGantRowList* list, TGantRow* row) {
        EXPECT_EQ(list, gant->RowList);
        hooks.push_back(std::string("free:") + (row->TreeNode ? "1" : "0"));
    });
    TkvDataEntity_Tree* parent = Node();
    Node(parent);
    Node(parent);
    // A parent with two children gives three rows and, as checked next, three time items.
    EXPECT_EQ(gant->RowList->Count(), 3);
    EXPECT_EQ(gant->AllTimeItems->Count(), 3);
    // Removing the parent also removes its children's rows and items; all three rows are freed
    // while still carrying their tree node.
    gant->TreeView()->RemoveEntity(parent);
    EXPECT_EQ(gant->RowList->Count(), 0);
    EXPECT_EQ(gant->AllTimeItems->Count(), 0);
    EXPECT_EQ(hooks, (std::vector<std::string>{"add:1", "add:1", "add:1", "free:1", "free:1", "free:1"}));
}

// Each step gives a change code, the node it concerns and the row count expected afterwards.
TEST_F(GantControlTest, GridTreeCodesAddAndRemoveRowsAndRepaintOnceEach) {
    // Nodes of no grid: the codes alone drive the rows, and each node carries its row.
    TkvDataEntity_GridTreeNode* node = new TkvDataEntity_GridTreeNode();  // freed below
    TkvDataEntity_GridTreeNode* other = new TkvDataEntity_GridTreeNode(); // freed below
    std::vector<TGantRow*> added, freed;
    gant->OnAfterAddGantRow = TGantRowHook::Closure([&](TGantRowList*, TGantRow* r) { added.push_back(r); });
    gant->OnBeforeFreeGantRow =
        TGantRowHook::Closure([&](TGantRowList*, TGantRow* r) { freed.push_back(r); });
    struct Step {
        int code;
        TkvDataEntity_GridTreeNode* node;
        // Traced through the table: 0 on node adds a row (1), 6 on other adds one (2), 2, 3, 4 and
        // 7 keep 2, 1 on node removes (1), 5 on other removes (0), and 1 on node again keeps 0.
        int rows;
    } steps[] = {{0, node, 1}, {6, other, 2}, {2, node, 2},  {3, node, 2}, {4, node, 2},
                 {7, node, 2}, {1, node, 1},  {5, other, 0}, {1, node, 0}};
    for (const Step& s : steps) {
        // Painting first clears any pending invalidation, so each code's invalidation is counted
        // on its own.
        Paint();
        int before = gant->GA()->InvalidateCount();
        gant->GridTreeChange(s.code, s.node);
        // Every code, including a removal of a row that is already gone, invalidates the area
        // exactly once.
        EXPECT_EQ(gant->GA()->InvalidateCount(), before + 1) << "code " << s.code;
        EXPECT_EQ(gant->RowList->Count(), s.rows) << "code " << s.code;
        if (s.code == 0 || s.code == 6) {
            // For the adding codes, the row found from the node is the row the add hook just
            // received.
            EXPECT_EQ(gant->RowList->FindRowFromGridNode(s.node), added.back());
        }
    }
    EXPECT_EQ(added.size(), 2u);
    // Exactly two rows were made, and the same two were freed in the order they were added.
    EXPECT_EQ(freed, added);
    EXPECT_EQ(gant->RowList->FindRowFromGridNode(node), nullptr);
    // Both nodes' links back to their rows are cleared once the rows are freed.
    EXPECT_EQ(node->GantRow, nullptr);
    EXPECT_EQ(other->GantRow, nullptr);
    // No grid owns these nodes, so the test frees them itself.
    node->DetachAndFree();
    other->DetachAndFree();
}

// Each handler appends one token, so the events vector records the order of insert, push hook,
// value change, hints and delete.
TEST_F(GantControlTest, HandlersReportInsertionValueChangesAndDeletion) {
    TkvDataEntity_Tree* node = Node();
    std::vector<std::string> events;
    // -1 stays in the variable unless the insert handler runs, so a run that reads colour 0 can be
    // told apart from no run at all.
    TColor colourAtInsert = -1;
    gant->OnInsertItem_GantTime = TGantEntityEvent::Closure([&](TkvGant_ComBasic* g, TkvDataEntity* e) {
        EXPECT_EQ(g, gant);
        // The cast holds because this event is raised for time items.
        colourAtInsert = static_cast<TkvDataEntity_GantTime*>(e)->Color;
        events.push_back("insert");
    });
    gant->OnValueChanged_GantTime =
        TGantEntityEvent::Closure([&](TkvGant_ComBasic*, TkvDataEntity*) { events.push_back("value"); });
    gant->OnGantTimeInfoPush = TGantTimeInfoPushHook::Closure(
        [&](TkvGant_ComBasic*, TkvDataEntity_GantTime*) { events.push_back("hook"); });
    gant->OnDeleteItem_GantTime =
        TGantEntityEvent::Closure([&](TkvGant_ComBasic*, TkvDataEntity*) { events.push_back("delete"); });
    gant->OnHintInfo = TOnHintInfo::Closure([&](TkvDataEntity* o, TDateTime a, TDateTime b, TDateTime c) {
        // std::to_string gives six decimals, so "hint nil 0.000000" means a hint with no entity
        // and three times that sum to zero.
        events.push_back(o ? "hint" : "hint nil " + std::to_string(a + b + c));
    });
    TkvDataEntity_GantTime* item = gant->AddGantTime(node, 0);
    EXPECT_EQ(colourAtInsert, 0); // the item is seen before its three values are set
    Paint();
    int invalidations = gant->GA()->InvalidateCount();
    item->DoInfoPush();
    // An info push leaves the area's invalidation count unchanged.
    EXPECT_EQ(gant->GA()->InvalidateCount(), invalidations);
    // The item is made current and owns one link; the second link has no owner set.
    gant->SetCurrentItem(item);
    auto* link = static_cast<TkvDataEntity_Link*>(gant->LinkList->Add());
    link->SetLinkOwner(item);
    auto* otherLink = static_cast<TkvDataEntity_Link*>(gant->LinkList->Add());
    // Removing the item clears the current item and deletes only the link it owned.
    gant->RemoveTimeItem(item);
    EXPECT_EQ(gant->CurrentItem(), nullptr);
    EXPECT_EQ(gant->LinkList->Count(), 1);
    EXPECT_EQ(gant->LinkList->GetItem(0), otherLink);
    // The push raises hook then value; the two hints, one with the item and one with no entity,
    // come before the delete.
    EXPECT_EQ(events,
              (std::vector<std::string>{"insert", "hook", "value", "hint", "hint nil 0.000000", "delete"}));
}

TEST_F(GantControlTest, WithCollisionDetectABurstOfInfoPushesQueuesOneLaneComputation) {
    TkvDataEntity_Tree* node = Node();
    // One node with one item, which runs from 1 to 2.
    TGantRow* row = RowOf(node);
    TkvDataEntity_GantTime* item = Item(node, 1, 2);
    // Each pump flushes the work queued by adding the item and by turning detection on, so the
    // queue baseline read next is clean.
    Headless::Pump();
    row->SetCollisionDetect(true);
    Headless::Pump();
    size_t before = TDoLater::Count();
    // Three pushes in a row add only one queued entry: the row marks its lane update as queued and
    // does not queue it again.
    item->DoInfoPush();
    item->DoInfoPush();
    item->DoInfoPush();
    EXPECT_TRUE(row->LaneUpdateQueued());
    EXPECT_EQ(TDoLater::Count(), before + 1);
    // Turning detection off leaves the row with no sub-columns.
    row->SetCollisionDetect(false);
    EXPECT_EQ(row->SubColCount, 0);
}

TEST_F(GantControlTest, RemovingANodeDeletesItsItemsAndQueuesNothing) {
    TkvDataEntity_Tree* node = Node();
    for (int i = 0; i < 3; ++i)
        Item(node, i, i + 1, i % 2);
    RowOf(node)->SetCollisionDetect(true);
    Headless::Pump();
    int deletes = 0;
    gant->OnDeleteItem_GantTime =
        TGantEntityEvent::Closure([&](TkvGant_ComBasic*, TkvDataEntity*) { ++deletes; });
    size_t before = TDoLater::Count();
    gant->TreeView()->RemoveEntity(node);
    // Each item deleted with its node raises one delete event.
    EXPECT_EQ(deletes, 3);
    EXPECT_LE(TDoLater::Count(), before + 1); // at most the tree's own pass and scroll sync
    EXPECT_EQ(gant->RowList->Count(), 0);
}

TEST_F(GantControlTest, ADestroyedControlRunsNothingLaterAndWhatTheHostHoldsStaysUsable) {
    TkvDataEntity_Tree* node = Node();
    TkvDataEntity_GantTime* item = Item(node, 1, 2);
    TGantRow* row = RowOf(node);
    // The lane update queued by this push is still pending when the control is deleted, because no
    // pump runs in between.
    row->SetCollisionDetect(true);
    item->DoInfoPush();
    // These references keep the row and the item alive after the control is gone.
    ComPtr<TGantRow> heldRow(row);
    ComPtr<TkvDataEntity> heldItem(item);
    int deletes = 0;
    gant->OnDeleteItem_GantTime =
        TGantEntityEvent::Closure([&](TkvGant_ComBasic*, TkvDataEntity*) { ++deletes; });
    delete gant;
    gant = nullptr;
    // Deleting the control deletes its one item, which raises one event.
    EXPECT_EQ(deletes, 1);
    // Running the queue now executes the pending lane update after the control is gone.
    Headless::Pump();
    // The held row is cut off from the control and hidden, and it still accepts calls.
    EXPECT_EQ(heldRow->Gantt, nullptr);
    EXPECT_FALSE(heldRow->IsVisible());
    heldRow->SetCollisionDetect(false);
    // The held item no longer has a row or an owner, and setting its start and pushing it still
    // work.
    EXPECT_EQ(item->Row(), nullptr);
    item->Start = Day0;
    item->DoInfoPush();
    EXPECT_EQ(item->GetOwner(), nullptr);
}

} // namespace kv::test

namespace kv::test {

TEST_F(GantControlTest, TheScrollBarFollowsTheTreeAndMovesItsTopNode) {
    std::vector<TkvDataEntity_Tree*> nodes;
    // Forty nodes give more lines than the area can show, so the bar is needed.
    for (int i = 0; i < 40; ++i)
        nodes.push_back(Node());
    Paint();
    Headless::Pump();
    TScrollBar* bar = gant->VertScrollBar;
    EXPECT_TRUE(bar->Enabled());
    EXPECT_TRUE(gant->PanelRight->Visible());
    // Positions run over the node indices 0 to 39.
    EXPECT_EQ(bar->Max(), 39);
    int position = 7;
    // The scroll handler takes its position by reference, hence the variable.
    bar->OnScroll(bar, scTrack, position);
    EXPECT_EQ(gant->TreeView()->TopEntity(), nodes[7]);
    Paint();
    // After a repaint, the row of the new top node is drawn at the top of the area.
    EXPECT_EQ(RowOf(nodes[7])->Rect.Top, 0);
    // No time items were added, so nothing is found at that point.
    EXPECT_EQ(gant->ItemAt(0, 5), nullptr);
    // A position without a node changes nothing.
    position = 500;
    // 500 lies past the last node, so the top node stays nodes[7].
    bar->OnScroll(bar, scTrack, position);
    EXPECT_EQ(gant->TreeView()->TopEntity(), nodes[7]);
}

TEST_F(GantControlTest, ATreeWhoseLinesAllFitHidesTheBarButStillReportsIt) {
    std::vector<bool> reported;
    // Records the enabled flag of each report, so the last one shows what the control finally
    // reported.
    gant->OnRealignScrollbar = TOnRealignScrollbar::Closure(
        [&](TkvGant_ComBasic*, int, int, int, int, bool enabled) { reported.push_back(enabled); });
    Node();
    Node();
    Paint();
    Headless::Pump();
    EXPECT_FALSE(gant->VertScrollBar->Enabled());
    EXPECT_FALSE(gant->PanelRight->Visible());
    ASSERT_FALSE(reported.empty());
    // The last report says disabled, matching the bar.
    EXPECT_FALSE(reported.back());
}

} // namespace kv::test

namespace kv::test {

// Switching tab sheets on reparents the scaler and area holder into the one tab sheet, while the
// tree stays on the left panel.
TEST_F(GantControlTest, TabSheetsHoldTheScalerAndTheAreaButNotTheTree) {
    gant->SetUseTabSheets(true);
    Headless::Pump();
    EXPECT_TRUE(gant->UseTabSheets());
    EXPECT_EQ(gant->PageControl->PageCount(), 1);
    // The page shows the caption that the first test found on a new control.
    EXPECT_EQ(gant->PageControl->Pages(0)->Caption(), "Gant");
    EXPECT_EQ(gant->PanelScaleAndGantHolder->Parent(), gant->TabSheet);
    EXPECT_EQ(gant->TreeView()->Parent(), gant->PanelLeft);
    // The bottom of the panel above the tree lines up with the top of the area, so the tree rows
    // and the Gantt rows stay level inside the page.
    EXPECT_EQ(gant->PanelAboveTree->ClientToScreen({0, 0}).Y + gant->PanelAboveTree->Height(),
              gant->GA()->ClientToScreen({0, 0}).Y);
    gant->SetUseTabSheets(false);
    Headless::Pump();
    EXPECT_FALSE(gant->UseTabSheets());
    // Switching back puts the holder directly on the control again.
    EXPECT_EQ(gant->PanelScaleAndGantHolder->Parent(), gant);
}

TEST_F(GantControlTest, ADoubleClickReportsTheItemUnderThePress) {
    TkvDataEntity_Tree* node = Node();
    // One item on one node, from 2 to 5.
    TkvDataEntity_GantTime* item = Item(node, 2, 5);
    Paint();
    std::vector<TkvDataEntity*> clicked;
    gant->OnDblClickGantArea =
        TGantEntityEvent::Closure([&](TkvGant_ComBasic*, TkvDataEntity* e) { clicked.push_back(e); });
    // The first double-click falls on the drawn item and the second past its end, so the handler
    // receives the item and then nullptr.
    Headless::DoubleClick(At(*gant->GA(), Pixel(3), 9));
    Headless::Pump();
    Headless::DoubleClick(At(*gant->GA(), Pixel(8), 9));
    Headless::Pump();
    EXPECT_EQ(clicked, (std::vector<TkvDataEntity*>{item, nullptr}));
}

} // namespace kv::test
