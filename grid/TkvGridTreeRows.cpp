// The column grid's answers for cells of a grid with a tree: buttons,
// indentation and parents; and the virtual rows of a tree's grid cell.
#include <cmath>

#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "platform/rtl/Math.h"

namespace kv {

// A cell without a node still gets the base class handling. For a node, its expanded state flips
// first, before the base class sees the click.
void TkvGrid::ButtonClick(TBabCell* Cell) {
    if (TkvDataEntity_GridTreeNode* node = NodeOf(Cell)) node->SetExpanded(!node->Expanded());
    TBabGridView_Custom::ButtonClick(Cell);
}

// A set OnIsButtonExpanded hook decides alone. Otherwise a cell with no node counts as collapsed.
bool TkvGrid::IsButtonExpanded(TBabCell* Cell) {
    if (OnIsButtonExpanded) return OnIsButtonExpanded(this, Cell);
    TkvDataEntity_GridTreeNode* node = NodeOf(Cell);
    return node && node->Expanded();
}

// Terminal means expanded with no children. A collapsed node with ChildCount 0 gives false, so its
// button does not show as terminal.
bool TkvGrid::IsButtonTerminal(TBabCell* Cell) {
    if (OnIsButtonTerminal) return OnIsButtonTerminal(this, Cell);
    TkvDataEntity_GridTreeNode* node = NodeOf(Cell);
    return node && node->Expanded() && node->ChildCount() == 0;
}

// The parent's button cell is the cell in this cell's column at the parent node's row. The answer
// is null for a top-level node, for a parent with no row (for instance an unloaded one), or for a
// cell with no parent grid cell.
TBabCell* TkvGrid::GetParentButtonCell(TBabCell* Cell) {
    if (OnGetParentButtonCell) return OnGetParentButtonCell(this, Cell);
    TkvDataEntity_GridTreeNode* node = NodeOf(Cell);
    TkvDataEntity_GridTreeNode* parent = node ? node->Parent() : nullptr;
    if (!parent || !parent->RowItem || !Cell->Parent) return nullptr;
    return Cell->Parent->Matrix().Cell(Cell->ColIndex(), parent->RowItem->Index());
}

// Children not yet initialised count as shown children, so the button appears before the sub-list
// is built. Otherwise one child that is not hidden is enough.
bool TkvGrid::ButtonHasNonHiddenChildren(TBabCell* Cell) {
    if (OnButtonHasNonHiddenChildren) return OnButtonHasNonHiddenChildren(this, Cell);
    TkvDataEntity_GridTreeNode* node = NodeOf(Cell);
    if (!node) return false;
    if (!node->ChildrenInitialised()) return true;
    TkvDataList_GridTree* children = node->ExistingChildList();
    if (!children) return false;
    for (int i = 0; i < children->Count(); ++i) {
        auto* child = dynamic_cast<TkvDataEntity_GridTreeNode*>(children->GetItem(i));
        if (child && !child->Hidden()) return true;
    }
    return false;
}

// The inset is the node's level times the horizontal scale, rounded by RoundPixel. For example,
// level 2 at scale 1.5 gives 3.0 before rounding.
int TkvGrid::CellInset(TBabCell* Cell) {
    if (OnCellInset) return OnCellInset(this, Cell);
    TkvDataEntity_GridTreeNode* node = NodeOf(Cell);
    if (!node) return 0;
    return RoundPixel(node->Level() * EffectiveScaleX());
}

// The tree binds Item first and collects the rows it gives back to descendants. Then the base load
// runs for Item and, in the loop below, for each restored row.
void TkvGrid::VirtualLoadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool RowNotColumn) {
    std::vector<TAxisContentItem*> restored;
    if (RowNotColumn)
        if (TkvGridTree* tree = GridTreeOf(Caller)) tree->BindLoadedRow(Item, &restored);
    TBabGridView_Custom::VirtualLoadItem(Caller, Item, RowNotColumn);
    // Rows given back to descendants are loaded rows to the host as well.
    for (TAxisContentItem* row : restored)
        TBabGridView_Custom::VirtualLoadItem(Caller, row, RowNotColumn);
}

// The base class answers CanUnload first. The tree then sees that answer and may change it.
void TkvGrid::VirtualUnloadItem(TBabGridCell* Caller, TAxisContentItem* Item, bool& CanUnload,
                                bool UnloadPerform, bool RowNotColumn) {
    TBabGridView_Custom::VirtualUnloadItem(Caller, Item, CanUnload, UnloadPerform, RowNotColumn);
    if (RowNotColumn)
        if (TkvGridTree* tree = GridTreeOf(Caller)) tree->ReleaseRow(Item, UnloadPerform, CanUnload);
}

// Only rows go to the tree. For columns, Keep stays as the caller set it.
void TkvGrid::KeepAsVirtual(TBabGridCell* Caller, TAxisContentItem* Item, bool& Keep, bool RowNotColumn) {
    if (RowNotColumn)
        if (TkvGridTree* tree = GridTreeOf(Caller)) tree->KeepRowAsVirtual(Item, Keep);
}

// Only rows go to the tree. For columns, Lo and Hi stay as the caller set them.
void TkvGrid::GetUnloadInterval(TBabGridCell* Caller, TAxisContentItem* Item, int& Lo, int& Hi,
                                bool RowNotColumn) {
    if (RowNotColumn)
        if (TkvGridTree* tree = GridTreeOf(Caller)) tree->UnloadIntervalOfRow(Item, Lo, Hi);
}

// Nothing is dropped while the grid is being destroyed. Top-level nodes are dropped only when the
// tree found belongs to the calling grid cell itself.
void TkvGrid::VirtualRangeRemoved(TBabGridCell* Caller, bool RowNotColumn, int& Hi, int& Lo) {
    if (!RowNotColumn || Destroying()) return;
    if (TkvGridTree* tree = GridTreeOf(Caller); tree && tree->GridCell() == Caller)
        tree->DropRootNodes(&Caller->YAxis(), Lo, Hi);
}

} // namespace kv
