/*
 * Tests a grid whose column collection becomes the root grid's x axis, after an optional info
 * column and under an optional header row. The tests cover sorting through the API, header clicks
 * and host events, edit rules per column kind, copying of columns, cell layouts and sub-grid
 * definitions, and cleanup when a layout or the sort column goes. Further tests build nested grids
 * from sub-grid definitions, lay a tree over them, group equal cells, stretch the last column and
 * report resizes. While the info column is on, a column's root x index is its collection index
 * plus one.
 */
#include "grid/TkvGrid.h"

#include <gtest/gtest.h>

#include "grid/TBabSubGridCellDataTreeRef.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/grid/KvGridFixture.h"

namespace kv::test {
namespace {

using Texts = std::vector<std::string>;

TEST_F(KvGridTest, ColumnsBecomeTheRootAxisAfterTheInfoColumnAndUnderTheHeader) {
    AddColumn("Name");
    AddColumn("Start");
    AddColumn("");
    TBabGridCellForViewer& root = grid->Root();
    // Info column plus three defined columns; the info column is the fixed column and the header
    // the fixed row.
    EXPECT_EQ(root.XAxis().Count(), 4);
    EXPECT_EQ(root.FixedCols(), 1);
    EXPECT_EQ(root.FixedRows(), 1);
    EXPECT_EQ(Text(1, 0), ""); // the header shows the title, not cell data
    std::string text;
    bool isText = true, ticked = false;
    // Asked through GetCellText, the header cell gives the column's title.
    grid->GetCellText(grid->CellAtIndex(1, 0), text, isText, ticked);
    EXPECT_EQ(text, "Name");
    // The untitled third column shows the display name "Column2", while its header text stays
    // empty.
    EXPECT_EQ(grid->Columns().Items(2)->DisplayName(), "Column2");
    grid->GetCellText(grid->CellAtIndex(3, 0), text, isText, ticked);
    EXPECT_EQ(text, "");

    grid->SetHasInfoCol(false);
    // Without the info column each root x index equals the collection index, and the item's Data
    // is that column.
    EXPECT_EQ(root.XAxis().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(root.XAxis().Item(i)->Data, grid->Columns().Items(i));
    grid->SetHasHeaders(false);
    EXPECT_EQ(root.FixedRows(), 0);
}

TEST_F(KvGridTest, HeaderCellsPaintAsFixedCellsAndANewColumnIsTwentyPixelsWide) {
    TkvGrid_Column* column = AddColumn("Name", 0);
    AddRow({"a"});
    Paint();
    // A column of width 0 keeps Width 0 but its x item gets 20 pixels; the header cell has no
    // layout and paints in the button face colour.
    EXPECT_EQ(column->Width(), 0);
    EXPECT_EQ(grid->ItemOfColumn(column)->Size, 20);
    EXPECT_EQ(grid->CellAtIndex(1, 0)->LayoutProp, nullptr);
    EXPECT_EQ(Pixel(25, 10), Rgb(clBtnFace));
}

TEST_F(KvGridTest, HeaderSwitchedOffWhileFrontRowsAreUnloadedDropsTheHeaderOnly) {
    AddColumn("Name");
    TAxisContentList& y = grid->Root().YAxis();
    y.AppendVirtual(1000);
    grid->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
        [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
    // Jumping to row 900 with a releasing host leaves front rows unloaded.
    grid->Root().SetTopRow(900);
    Paint();
    ASSERT_GT(y.VirtualBefore, 0);
    grid->SetHasHeaders(false);
    // Only the header row goes: the 1000 data rows stay, and turning headers on again restores
    // 1001 rows with one fixed.
    EXPECT_EQ(y.FixedCount(), 0);
    EXPECT_EQ(y.Count(), 1000);
    grid->SetHasHeaders(true);
    EXPECT_EQ(y.FixedCount(), 1);
    EXPECT_EQ(y.Count(), 1001);
    Paint();
}

// One sort case: the key texts in order, numeric or text compare, direction, and the expected rows
// as key#original index.
struct SortCase {
    Texts keys;
    bool numeric;
    bool descending;
    Texts expected;
};

class KvGridSortTest : public KvGridTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(KvGridSortTest, KeysOrderTheRows) {
    const SortCase& c = GetParam();
    TkvGrid_Column* key = AddColumn("Key");
    key->SetNumericSort(c.numeric);
    AddColumn("Row");
    // The second column holds each row's original index so the rows can be traced after sorting.
    for (size_t i = 0; i < c.keys.size(); ++i)
        AddRow({c.keys[i], std::to_string(i)});
    grid->SortByColumn(0, c.descending);
    // The rows carry their other cells with them.
    Texts rows = ColumnTexts(2);
    Texts got;
    for (const std::string& r : rows)
        got.push_back(c.keys[std::stoi(r)] + "#" + r);
    EXPECT_EQ(got, c.expected);
}

// Numeric keys order -40, -5, 3, 12 rather than by text; a number too large for 64-bit integers
// still sorts last. Equal keys keep their original order in both directions, as the -7 and b cases
// show.
INSTANTIATE_TEST_SUITE_P(
    Keys, KvGridSortTest,
    ::testing::Values(SortCase{{"-5", "-40", "3", "12"}, true, false, {"-40#1", "-5#0", "3#2", "12#3"}},
                      SortCase{{"-5", "-40", "3", "12"}, true, true, {"12#3", "3#2", "-5#0", "-40#1"}},
                      SortCase{{"12", "3.5", "100000000000000000000"},
                               true,
                               false,
                               {"3.5#1", "12#0", "100000000000000000000#2"}},
                      SortCase{{"b", "a", "b", "a"}, false, false, {"a#1", "a#3", "b#0", "b#2"}},
                      SortCase{{"b", "a", "b", "a"}, false, true, {"b#0", "b#2", "a#1", "a#3"}},
                      SortCase{{"-7", "-7", "2", "-7"}, true, false, {"-7#0", "-7#1", "-7#3", "2#2"}},
                      SortCase{{"-7", "-7", "2", "-7"}, true, true, {"2#2", "-7#0", "-7#1", "-7#3"}},
                      SortCase{{"x", "A", "b"}, false, false, {"A#1", "b#2", "x#0"}}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return "Case" + std::to_string(info.index); });

// Each locale's date order is parsed, giving 15 Mar 2019, 31 Dec 2019, 1 Jan 2020, and a text that
// is no date goes after all dates.
TEST_F(KvGridTest, DateColumnsSortByDateUnderEveryDateOrder) {
    struct Case {
        LCID locale;
        Texts texts; // 31 Dec 2019, 1 Jan 2020, 15 Mar 2019
    };
    for (const Case& c : {Case{LOCALE_EN_US, {"12/31/2019", "1/1/2020", "3/15/2019"}},
                          Case{LOCALE_EN_GB, {"31/12/2019", "01/01/2020", "15/03/2019"}},
                          Case{LOCALE_SV_SE, {"2019-12-31", "2020-01-01", "2019-03-15"}}}) {
        SetLocale(c.locale);
        // A new grid per locale replaces the fixture's grid before the columns are added.
        grid = std::make_unique<TkvGrid>(nullptr);
        grid->SetParent(form.get());
        AddColumn("Date", 80, tckDate);
        for (const std::string& t : c.texts)
            AddRow({t});
        AddRow({"no date"});
        grid->SortByColumn(0, false);
        EXPECT_EQ(ColumnTexts(1), (Texts{c.texts[2], c.texts[0], c.texts[1], "no date"})) << c.locale;
    }
    // Leaves the locale at US English for the tests that follow.
    SetLocale(LOCALE_EN_US);
}

TEST_F(KvGridTest, HeaderClicksSortUpThenDownAndAnotherHeaderUp) {
    TkvGrid_Column* a = AddColumn("A");
    TkvGrid_Column* b = AddColumn("B");
    a->SetSortEnable(true);
    AddRow({"2", "x"});
    AddRow({"1", "z"});
    AddRow({"3", "y"});
    Paint();
    // Column B's header cell cannot sort until B is sort enabled.
    EXPECT_FALSE(grid->CanSortByCell(grid->CellAtIndex(2, 0)));
    b->SetSortEnable(true);
    auto click = [&](int x) {
        Headless::Click(At(*grid, x, 10));
        Headless::Pump();
    };
    // x = 60 lies in column A's header and x = 140 in B's; a second click on the same header turns
    // to descending, and another header starts again ascending.
    click(60);
    EXPECT_EQ(ColumnTexts(1), (Texts{"1", "2", "3"}));
    EXPECT_EQ(grid->SortColumn, a);
    click(60);
    EXPECT_TRUE(grid->SortDescending());
    EXPECT_EQ(ColumnTexts(1), (Texts{"3", "2", "1"}));
    click(140);
    EXPECT_FALSE(grid->SortDescending());
    EXPECT_EQ(grid->SortColumn, b);
    EXPECT_EQ(ColumnTexts(2), (Texts{"x", "y", "z"}));
}

TEST_F(KvGridTest, SortEventsMayVetoSortThemselvesOrReplaceKeys) {
    TkvGrid_Column* a = AddColumn("A");
    AddRow({"b"});
    AddRow({"c"});
    AddRow({"a"});
    bool veto = true;
    TkvGrid_Column* asked = nullptr;
    grid->OnColumnSort = TOnColumnSort::Closure([&](TkvGrid*, TkvGrid_Column* column, bool, bool& goOn) {
        asked = column;
        // goOn false leaves the rows in their order b, c, a.
        goOn = !veto;
    });
    grid->SortByColumn(0, false);
    EXPECT_EQ(asked, a);
    EXPECT_EQ(ColumnTexts(1), (Texts{"b", "c", "a"}));

    veto = false;
    grid->OnGetUserSortCompareString = TOnGetUserSortCompareString::Closure(
        [](TkvGrid*, TkvGrid_Column*, TBabCell*, std::string& key) { key = key == "C" ? "0" : key; });
    grid->SortByColumn(0, false);
    EXPECT_EQ(ColumnTexts(1), (Texts{"c", "a", "b"}));

    grid->OnUserSort = TOnUserSort::Closure(
        [](TkvGrid*, TkvGrid_Column*, std::vector<TAxisContentItem*>& list, bool& doDefault) {
            // The callback gets the rows in current order; reversing c, a, b gives b, a, c, and
            // doDefault false stops the grid's own sort.
            std::reverse(list.begin(), list.end());
            doDefault = false;
        });
    grid->SortByColumn(0, false);
    EXPECT_EQ(ColumnTexts(1), (Texts{"b", "a", "c"}));
}

TEST_F(KvGridTest, IndexesBeyondTheAxesAreHarmless) {
    AddColumn("A");
    AddRow({"1"});
    for (int i : {-1, 1, 5}) {
        grid->SortByColumn(i, false);
        // Indexes -1, 1 and 5 name no column of the one-column collection, so no sort column is
        // set.
        EXPECT_EQ(grid->SortColumn, nullptr);
    }
    for (int row : {-1, 2}) {
        // With one data row, rows -1 and 2 read height 0 and setting them has no effect on row 1.
        EXPECT_EQ(grid->RowHeight(row), 0);
        grid->SetRowHeight(row, 40);
    }
    grid->SetRowHeight(1, 40);
    EXPECT_EQ(grid->RowHeight(1), 40);
    // The info column's header sorts nothing.
    grid->ColumnSort(grid->CellAtIndex(0, 0), false);
    EXPECT_EQ(grid->SortColumn, nullptr);
}

TEST_F(KvGridTest, ReadOnlyColumnsRefuseEditing) {
    TkvGrid_Column* a = AddColumn("A");
    AddRow({"1"});
    TBabCell* cell = grid->CellAtIndex(1, 1);
    // A cell is editable by default; read-only turns off both editing and modifying.
    EXPECT_TRUE(grid->CanEditCell(cell));
    a->SetReadOnly(true);
    EXPECT_FALSE(grid->CanEditCell(cell));
    EXPECT_FALSE(grid->CanModify(cell));
}

TEST_F(KvGridTest, EditKindsFollowTheColumnKinds) {
    // The second value of each pair is the EditKind expected for a column of that kind; date and
    // time columns share one.
    const std::vector<std::pair<TColumnKind, int>> kinds{{tckSimpleEdit, 0}, {tckMemo, 1}, {tckBool, 3},
                                                         {tckCombo, 2},      {tckDate, 4}, {tckTime, 4}};
    for (auto [kind, _] : kinds)
        AddColumn("k", 40, kind);
    AddRow({"", "", "", "", "", ""});
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(grid->EditKind(grid->CellAtIndex(static_cast<int>(i) + 1, 1)), kinds[i].second) << i;
    // Root column 6 is the time column and root column 5 the date column.
    EXPECT_TRUE(grid->EditsTime(grid->CellAtIndex(6, 1)));
    EXPECT_FALSE(grid->EditsTime(grid->CellAtIndex(5, 1)));
    grid->Columns().Items(4)->SetCheckBoxOnDateTime(true);
    EXPECT_TRUE(grid->CheckBoxOnDateTime(grid->CellAtIndex(5, 1)));
    int combos = 0;
    grid->OnBeforeEditWithCombo =
        TOnCellEvent::Closure([&](TkvGrid*, TkvGrid_Column*, TBabCell*) { ++combos; });
    std::string text;
    // Getting the edit text of the combo column at root index 4 fires OnBeforeEditWithCombo once.
    grid->GetEditText(nullptr, grid->CellAtIndex(4, 1), text);
    EXPECT_EQ(combos, 1);
}

TEST_F(KvGridTest, AssignCopiesEveryPropertyOfColumnsLayoutsAndSubGrids) {
    TkvGrid other(nullptr);
    TkvGrid_Column* c = other.AddColumn();
    c->SetWidth(33);
    c->SetKind(tckCombo);
    c->SetHeaderText("H");
    c->SetSortEnable(true);
    c->SetReadOnly(true);
    c->SetSubGridName("S");
    c->SetTreeButton(true);
    c->SetHasIcon(true);
    c->SetHidden(true);
    c->SetLayoutName("L");
    c->SetGroupcells(true);
    c->SetNumericSort(true);
    c->SetCheckBoxOnDateTime(true);
    c->OnGetIconIndex = TOnGetIconIndex::Closure([](TkvGrid*, TkvGrid_Column*, TBabCell*) { return 4; });
    TkvCellLayout* l = other.CellLayouts().Add();
    l->SetName("L");
    l->SetBackColor(clRed);
    l->SetMinHeight(33);
    l->SetFrameOptionsUse(true);
    l->SetFrameColor(clBlue);
    l->Font().SetName("DejaVu Sans");
    l->FontChanged();
    TkvGrid_SubGrid* s = other.SubGrids().Add();
    s->Name = "S";
    s->HasInfoCol = false;
    s->Columns().Add()->SetHeaderText("Inner");

    grid->SetColumns(other.Columns());
    grid->SetCellLayouts(other.CellLayouts());
    grid->SetSubGrids(other.SubGrids());
    TkvGrid_Column* d = grid->Columns().Items(0);
    EXPECT_EQ(d->Width(), 33);
    EXPECT_EQ(d->Kind(), tckCombo);
    EXPECT_EQ(d->HeaderText(), "H");
    EXPECT_TRUE(d->SortEnable() && d->ReadOnly() && d->TreeButton() && d->HasIcon() && d->Hidden());
    EXPECT_TRUE(d->Groupcells() && d->NumericSort() && d->CheckBoxOnDateTime());
    EXPECT_EQ(d->SubGridName(), "S");
    EXPECT_EQ(d->LayoutName(), "L");
    EXPECT_EQ(d->OnGetIconIndex(nullptr, nullptr, nullptr), 4);
    // The copied column's layout resolves into this grid's own layouts, not the other grid's.
    EXPECT_EQ(d->LayoutProp(), &grid->CellLayouts().Items(0)->LayoutProp());
    TkvCellLayout* m = grid->CellLayouts().Items(0);
    EXPECT_EQ(m->Name(), "L");
    EXPECT_EQ(m->BackColor(), clRed);
    EXPECT_EQ(m->MinHeight(), 33);
    EXPECT_TRUE(m->FrameOptionsUse());
    EXPECT_EQ(m->FrameColor(), clBlue);
    EXPECT_EQ(m->LayoutProp().FontName, "DejaVu Sans");
    TkvGrid_SubGrid* t = grid->SubGrids().Items(0);
    EXPECT_EQ(t->Name, "S");
    EXPECT_FALSE(t->HasInfoCol);
    ASSERT_EQ(t->Columns().Count(), 1);
    EXPECT_EQ(t->Columns().Items(0)->HeaderText(), "Inner");
    EXPECT_EQ(grid->SubGrids().Items(0)->DisplayName(), "S");
    // A layout without name shows its class name, and the new sub-grid at index 1 is named
    // "SubGrid1".
    EXPECT_EQ(grid->CellLayouts().Add()->DisplayName(), "TkvCellLayout");
    EXPECT_EQ(grid->SubGrids().Add()->DisplayName(), "SubGrid1");
}

TEST_F(KvGridTest, RemovingALayoutInUseLeavesNoCellPointingAtIt) {
    TkvCellLayout* layout = grid->CellLayouts().Add();
    layout->SetName("Blue");
    layout->SetBackColor(clBlue);
    TkvGrid_Column* a = AddColumn("A");
    // "blue" finds the layout named "Blue", so the name match here ignores case.
    a->SetLayoutName("blue");
    AddRow({"x"});
    Paint();
    EXPECT_EQ(grid->CellAtIndex(1, 1)->LayoutProp, &layout->LayoutProp());
    EXPECT_EQ(Pixel(60, 30), Rgb(clBlue));
    grid->CellLayouts().Delete(0);
    // Deleting the layout clears the column's link to it, and the cell paints the window colour
    // again.
    EXPECT_EQ(a->LayoutProp(), nullptr);
    Paint();
    EXPECT_EQ(Pixel(60, 30), Rgb(clWindow));
    // Assigning an empty collection does the same.
    grid->CellLayouts().Add()->SetName("blue");
    Paint();
    TkvGrid empty(nullptr);
    grid->SetCellLayouts(empty.CellLayouts());
    Paint();
    // After an empty collection is assigned, the cell falls back to the grid's default layout.
    EXPECT_EQ(grid->CellAtIndex(1, 1)->LayoutProp, &grid->DefaultLayout());
}

TEST_F(KvGridTest, RemovingTheSortColumnClearsIt) {
    AddColumn("A");
    AddRow({"1"});
    grid->SortByColumn(0, false);
    ASSERT_NE(grid->SortColumn, nullptr);
    TkvGrid empty(nullptr);
    grid->SetColumns(empty.Columns());
    // Replacing the columns with an empty collection clears both the sort column and the sort
    // cell.
    EXPECT_EQ(grid->SortColumn, nullptr);
    EXPECT_EQ(grid->SortCell(), nullptr);
    Paint();
}

class KvGridSubGridTest : public KvGridTest {
protected:
    // The definition "Steps" has two columns and no info column; the column names it "steps". Rows
    // 1 and 2 then hold nested grids in root column 2.
    void SetUp() override {
        KvGridTest::SetUp();
        def = grid->SubGrids().Add();
        def->Name = "Steps";
        def->HasInfoCol = false;
        def->Columns().Add()->SetHeaderText("Step");
        def->Columns().Add()->SetHeaderText("Who");
        AddColumn("Name");
        sub = AddColumn("Steps", 200, tckSubGrid);
        sub->SetSubGridName("steps");
        AddRow({"a"});
        AddRow({"b"});
    }
    // A nested grid takes later widths of its definition when built again.
    void BuildColumnsAgain(TBabGridCell* cell) {
        grid->BuildColumns(cell, def->Columns(), def->HasHeaders, def->HasInfoCol);
    }
    TBabGridCell* GridCellAt(int row) {
        TBabCell* cell = grid->CellAtIndex(2, row);
        // Null where the cell is missing or is no grid cell, such as the header.
        return cell && cell->IsGridCell() ? static_cast<TBabGridCell*>(cell) : nullptr;
    }
    TkvGrid_SubGrid* def = nullptr;
    TkvGrid_Column* sub = nullptr;
};

TEST_F(KvGridSubGridTest, SubGridCellsAreBuiltFromTheirDefinition) {
    TBabGridCell* cell = GridCellAt(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->XAxis().Count(), 2);
    EXPECT_EQ(cell->FixedRows(), 1);
    EXPECT_EQ(cell->FixedCols(), 0);
    ASSERT_NE(GridCellAt(2), nullptr);
    // The definition keeps track of both grid cells built from it.
    EXPECT_EQ(def->GridCells().size(), 2u);
    EXPECT_FALSE(grid->CellAtIndex(2, 0)->IsGridCell());
    // Hidden, moves and removals reach every grid cell of the definition.
    def->Columns().Items(0)->SetHidden(true);
    Paint();
    EXPECT_TRUE(cell->XAxis().Item(0)->Hidden());
    // Moving column 1 to index 0 reorders every nested axis, so item 0 now carries the moved
    // column.
    def->Columns().Items(1)->SetIndex(0);
    EXPECT_EQ(cell->XAxis().Item(0)->Data, def->Columns().Items(0));
    def->Columns().Delete(0);
    // Deleting a definition column removes it from each nested grid: 2 columns become 1.
    EXPECT_EQ(GridCellAt(2)->XAxis().Count(), 1);
    // Removing the definition leaves the cells without it.
    grid->SubGrids().Delete(0);
    // The cell's data no longer refers to the deleted definition, and its columns are gone.
    EXPECT_EQ(static_cast<TBabSubGridCellDataTreeRef*>(cell->Data())->SubGrid, nullptr);
    EXPECT_EQ(cell->XAxis().Count(), 0);
    Paint();
}

TEST_F(KvGridSubGridTest, AStretchingDefinitionFillsTheHolderWithItsLastColumn) {
    def->ExtendLastColumnToWidth = true;
    def->Columns().Items(0)->SetWidth(50);
    def->Columns().Items(1)->SetWidth(60);
    TBabGridCell* cell = GridCellAt(1);
    BuildColumnsAgain(cell);
    Paint();
    TAxisContentList& x = cell->XAxis();
    // In the 200 pixel holder the first column keeps 50 and the last takes the rest: 200 - 50 =
    // 150; at 300 it grows to 250.
    EXPECT_EQ(x.Item(0)->Size, 50);
    EXPECT_EQ(x.Item(1)->Size, 150);
    sub->SetWidth(300);
    Paint();
    EXPECT_EQ(x.Item(1)->Size, 250);
}

TEST_F(KvGridSubGridTest, ASubTreeColumnLaysATreeOverItsNestedGrids) {
    sub->SetKind(tckSubTree);
    AddRow({"c"});
    // Rows 1 and 2 existed before the kind changed; row 3 is added under the new kind.
    TBabGridCell* cell = GridCellAt(3);
    ASSERT_NE(cell, nullptr);
    TkvGridTree* tree = grid->GridTreeOf(cell);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GridCell(), cell);
    auto* parent = static_cast<TkvDataEntity_GridTreeNode*>(tree->RootList()->Add());
    auto* child = static_cast<TkvDataEntity_GridTreeNode*>(parent->ChildList()->Add());
    // The fixed row, the parent and the child make 3 rows; the child's row stays hidden until the
    // parent expands.
    EXPECT_EQ(cell->YAxis().Count(), 3);
    EXPECT_TRUE(child->RowItem->Hidden());
    parent->SetExpanded(true);
    EXPECT_FALSE(child->RowItem->Hidden());
    // Nested cell (0,2) is on the child's row, so it maps to the child node.
    EXPECT_EQ(grid->NodeOf(cell->Matrix().Cell(0, 2)), child);
    Paint();
    // The row goes with its tree and nodes.
    grid->Root().YAxis().Delete(3);
    Paint();
    // After row 3 and its nested grid are deleted, the grid reports no tree.
    EXPECT_EQ(grid->GridTree(), nullptr);
}

TEST_F(KvGridSubGridTest, AContextSensitiveNameOfNoDefinitionGivesAnEmptyGridCell) {
    sub->OnContextSensitiveSubGrid = TOnContextSensitiveSubGrid::Closure(
        [](TkvGrid*, TAxisContentItem* row, TkvGrid_Column*, std::string& name) {
            // Only row 3 asks for a definition that does not exist; the other rows keep "steps".
            if (row->Index() == 3) name = "none";
        });
    AddRow({"c"});
    TBabGridCell* cell = GridCellAt(3);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->XAxis().Count(), 0);
    EXPECT_EQ(cell->YAxis().Count(), 0);
    Paint();
}

TEST_F(KvGridTest, GroupedColumnsMergeEqualNeighbours) {
    TkvGrid_Column* a = AddColumn("A");
    for (const char* t : {"A", "A", "B"})
        AddRow({t});
    a->SetGroupcells(true);
    Paint();
    TBabCell* first = grid->CellAtIndex(1, 1);
    TBabCell* second = grid->CellAtIndex(1, 2);
    EXPECT_TRUE(second->Grouped);
    // The second A merges into the first, so both draw from the same top; B stays apart.
    EXPECT_EQ(second->DrawnRect().Top, first->DrawnRect().Top);
    EXPECT_FALSE(grid->CellAtIndex(1, 3)->Grouped);
    a->SetOnGroupcellCompare(
        TOnGroupcellCompare::Closure([](TkvGrid*, TkvGrid_Column*, TBabCell*, TBabCell*) { return false; }));
    Paint();
    EXPECT_FALSE(grid->CellAtIndex(1, 2)->Grouped);
}

TEST_F(KvGridTest, SortingTwoThousandRowsOfAReleasingHostKeepsTextsWithTheirRows) {
    AddColumn("Key");
    AddColumn("Row");
    grid->OnVirtualUnLoad = TOnVirtualUnLoad::Closure(
        [](TBabGridCell*, TAxisContentItem*, bool, bool, bool& can) { can = true; });
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        char key[8];
        // 7919 is prime and does not divide 2000, so i * 7919 % 2000 gives each key from 0 to 1999
        // once; for i = 1 the key is 1919. The zero padding makes text order match numeric order.
        std::snprintf(key, sizeof key, "%04d", (i * 7919) % n);
        AddRow({key, std::to_string(i)});
    }
    grid->SortByColumn(0, false);
    TAxisContentList& y = grid->Root().YAxis();
    // Every row is loaded after the sort despite the releasing host: 2000 rows plus the fixed row.
    ASSERT_EQ(y.LoadedCount(), n + 1);
    for (int r = 1; r <= n; ++r) {
        const int key = std::stoi(Text(1, r));
        EXPECT_EQ(key, r - 1);
        // The row column still gives back its key by the same formula, so texts moved with their
        // rows.
        EXPECT_EQ((std::stoi(Text(2, r)) * 7919) % n, key);
    }
    Paint(); // unloading resumes
}

TEST_F(KvGridTest, TheStretchedLastColumnFillsTheWidthButNeverShrinks) {
    AddColumn("A", 80);
    TkvGrid_Column* last = AddColumn("B", 100);
    grid->SetExtendLastColumnToWidth(true);
    AddRow({"x", "y"});
    Paint();
    TRect area;
    grid->ClientArea(area);
    TAxisContentItem* item = grid->ItemOfColumn(last);
    // The stretched column ends at the client width, so no horizontal scroll bar is needed.
    EXPECT_EQ(item->Position + item->Size, area.Width());
    EXPECT_EQ(last->EffectiveWidth(), item->Size);
    EXPECT_FALSE(grid->HorzScrollBarVisible());
    grid->SetBounds(0, 0, 600, 300);
    Paint();
    grid->ClientArea(area);
    EXPECT_EQ(item->Position + item->Size, area.Width());
    grid->SetBounds(0, 0, 150, 300);
    Paint();
    // A grid narrower than its columns leaves the last column at its own 100 pixels.
    EXPECT_EQ(item->Size, 100);
    // A column of 1000 pixels is an ordinary column.
    grid->SetExtendLastColumnToWidth(false);
    last->SetWidth(1000);
    Paint();
    // With stretching off, the 1000 pixels are taken as set.
    EXPECT_EQ(item->Size, 1000);
}

TEST_F(KvGridTest, ResizingReportsColumnAndRowIndexes) {
    AddColumn("A");
    AddRow({"x"});
    std::vector<int> cols, rows;
    grid->OnColumnResized = TOnResizeEvent::Closure([&](TkvGrid*, int i) { cols.push_back(i); });
    grid->OnRowResized = TOnResizeEvent::Closure([&](TkvGrid*, int i) { rows.push_back(i); });
    grid->Columns().Items(0)->SetItemWidth(50);
    grid->SetRowHeight(1, 30);
    // Both events report indexes without the info column and fixed row: root column 1 and root row
    // 1 report 0.
    EXPECT_EQ(cols, std::vector<int>{0});
    EXPECT_EQ(rows, std::vector<int>{0});
}

} // namespace
} // namespace kv::test

namespace kv::test {
namespace {

// Counts the edits the view starts.
class EditCountingGrid : public TkvGrid {
public:
    using TkvGrid::TkvGrid;
    // Counts each start of an edit, then hands on to the grid.
    void StartEdit() override {
        ++starts;
        TkvGrid::StartEdit();
    }
    int starts = 0;
};

TEST_F(KvGridTest, TheViewStartsNoEditOnAReadOnlyColumn) {
    auto counting = std::make_unique<EditCountingGrid>(nullptr);
    EditCountingGrid* g = counting.get();
    // The counting grid replaces the fixture's grid, so AddColumn and AddRow work on it.
    grid = std::move(counting);
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 300);
    TkvGrid_Column* a = AddColumn("A");
    AddRow({"1"});
    Paint();
    grid->SetFocus();
    auto doubleClick = [&] {
        // Two clicks at 60,30 hit the data cell of column A; pumping after each lets the queued
        // messages run.
        Headless::Click(At(*grid, 60, 30));
        Headless::Pump();
        Headless::Click(At(*grid, 60, 30));
        Headless::Pump();
    };
    doubleClick();
    EXPECT_EQ(g->starts, 1);
    a->SetReadOnly(true);
    Headless::Pump();
    doubleClick();
    // Once the column is read-only, the same clicks start no further edit.
    EXPECT_EQ(g->starts, 1);
}

} // namespace
} // namespace kv::test
