#pragma once
// The columns of the schedule view and the two headers that show them: the
// header sections side by side in the normal view, the grid rows of the
// flipped header in the flipped view. Section i and grid row i always belong
// to column i and show its size, or 0 for a column before the first one
// shown; every position across the columns is measured from them through
// one prefix-sum table.
#include <string>
#include <vector>

#include "model/TkvDataList.h"
#include "platform/ui/TDrawGrid.h"
#include "schema/ColumnGeometry.h"
#include "schema/TkvDataEntity_SchemaColumn.h"

namespace kv {

class THeaderControl;
class THeaderControl_MouseControl;
class THeaderSection;
class TDrawGrid_Schema;
class TkvSchema_ComBasic;

class TDataListColumns : public TkvDataList {
public:
    TDataListColumns() = default;

    // Not owned: the control's children and the control itself.
    THeaderControl_MouseControl* Header = nullptr;
    TDrawGrid_Schema* FlippedHeader = nullptr;
    TkvSchema_ComBasic* Owner = nullptr;

    // The last press on a header: the column, the point, and whether it fell
    // within 5 pixels of a column border.
    int DownHeaderCell = 0;
    TPoint MouseDownPoint;
    bool InResizeArea = false;
    // The column whose border is being dragged.
    int ResizeCell = 0;
    // Set while sizes are applied, so that the notices this causes are ignored.
    bool ResizeBusy = false;
    // The sizes a new column gets: the last a user gave.
    int NewColumnWidth = 50;
    int NewColumnHeight = 18;

    // The column at Index, or nil.
    TkvDataEntity_SchemaColumn* Column(int Index);

    // Geometry in a view; see the control's operations of the same names.
    int ColumnEnd(bool Flipped, int Col);
    void ColumnExtent(bool Flipped, int Col, int& Start, int& End);
    int ColumnIndexAt(bool Flipped, int Pos);
    int TotalColumnSize(bool Flipped);
    int FirstShownColumn() const;
    // Every section and grid row shows its column's own size, or 0 before
    // First, which becomes the grid's top row; one sections bracket.
    void ShowSizesFrom(int First);
    // The sizes were changed outside the columns (a header's own drag).
    void GeometryChanged() { m_geometry.Invalidate(); }

    // Column sizing by the user.
    void HeaderPressed(TPoint Point, int Pos);
    void HeaderSectionResized(THeaderControl* HeaderControl, THeaderSection* Section);
    void FlippedRowResized(TObject* Sender);
    // The grid scrolled itself (by keyboard): its top row becomes the first column shown.
    void FlippedTopChanged(TObject* Sender);
    void ApplyColumnSize(int NewSize);
    void SetColumnSize(TkvDataEntity_SchemaColumn* Initiating, TkvDataEntity_SchemaColumn* Column,
                       int NewSize, int Index);

    // Texts.
    std::string HeaderText(int Index);
    void RefreshHeaderTexts();
    void DrawFlippedHeaderCell(TObject* Sender, int ACol, int ARow, TRect Rect, TGridDrawState State);
    bool WillFit(const std::string& Text, int Col);

    // A column's size in the current view, its own even when scrolled away.
    int ColumnWidth(TkvDataEntity_SchemaColumn* Column);
    void SetColumnWidth(TkvDataEntity_SchemaColumn* Column, int Value);
    void ColumnTextChanged(TkvDataEntity_SchemaColumn* Column);

    void ClearColumns();
    // The header sections' bracket.
    void BeginUpdate();
    void EndUpdate();

    // Handlers of the column controller.
    void InsertItemHandler(TkvDataEntity* Entity);
    void DeleteItemHandler(TkvDataEntity* Entity);
    void ContentChangedHandler(TkvDataList* List);
    void SelectionChangedHandler(TkvDataList* List, TkvDataEntity* Entity);
    void InfoPushHandler(TkvDataEntity* Entity);
    void ItemMovedHandler(TkvDataEntity* Entity, int OldIndex, int NewIndex);

protected:
    ~TDataListColumns() override = default;

private:
    bool Flipped() const;
    void EnsureGeometry();
    // The column order as the headers know it, and the first one shown, taken
    // again from the list after it changed.
    void Resync();
    int IndexInOrder(const TkvDataEntity_SchemaColumn* Column) const;
    void WriteShownSize(int Index, TkvDataEntity_SchemaColumn* Column, bool Flipped, int Value);

    ColumnGeometry m_geometry;
    // The columns in the order the headers show them (the list's, once the
    // handlers of a change have run).
    std::vector<TkvDataEntity_SchemaColumn*> m_order;
    // An insertion or removal has just brought m_order up to date.
    bool m_orderKnown = false;
};

} // namespace kv
