#pragma once
// TBabCell: the base of every cell of a grid tree, and TBabSimpleCell, a cell
// holding one value. A cell lives in the matrix of its parent grid cell and
// knows its column and row items there.
#include <memory>

#include "grid/GridTypes.h"
#include "grid/TBabCellData.h"
#include "platform/gdi/Geometry.h"

namespace kv {

class TLayoutProp;

class TBabCell {
public:
    // Parent is null for the root. The data is made by the parent.
    explicit TBabCell(TBabGridCell* Parent);
    virtual ~TBabCell();
    TBabCell(const TBabCell&) = delete;
    TBabCell& operator=(const TBabCell&) = delete;

    virtual int GetHeight() { return CellHeight; }
    virtual int GetWidth() { return CellWidth; }
    virtual bool GetSelected() { return m_selected; }
    virtual void SetSelected(bool Value);
    // The cell's rectangle as last painted, narrowed by the root's OnGetCellRect.
    virtual void GetRect(TRect& Rect);
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}
    virtual void Measure();
    virtual bool IsGridCell() const { return false; }
    // The root, when this cell is one; null for every other cell and while
    // the root is being destroyed.
    virtual TBabGridCellForViewer* AsViewer() { return nullptr; }

    int MinHeight();
    int MinWidth();
    // The root of the tree, found through the parents.
    TBabGridCellForViewer* Viewer();
    bool IsFixed();
    // The last cell of the merged run this cell belongs to.
    TBabCell* GroupLastCell();
    // The column and row indexes in the parent; -1 for the root.
    int ColIndex() const;
    int RowIndex() const;
    // The rectangle the latest paint drew the cell in; (-1,-1,-1,-1) when
    // that paint did not draw it.
    TRect DrawnRect();
    void SetDrawnRect(const TRect& Rect);
    TBabCellData* Data() const { return m_data.get(); }
    void SetData(std::unique_ptr<TBabCellData> Data);

    TBabGridCell* Parent;
    TAxisContentItem* ColumnItem = nullptr; // not owned
    TAxisContentItem* RowItem = nullptr;    // not owned
    int CellHeight = 0;
    int CellWidth = 0;
    TLayoutProp* LayoutProp = nullptr; // not owned; null means defaults
    bool NeedsMeasure = false;
    int FittedHeight = 0;
    // The width the fitted height was measured at; -1 when it must be measured again.
    int FittedWidth = -1;
    bool Grouped = false;
    bool GroupLast = false;

protected:
    // Stores the flag and tells the row and the root; false when unchanged.
    bool StoreSelected(bool Value);

private:
    std::unique_ptr<TBabCellData> m_data;
    TRect m_drawnRect{-1, -1, -1, -1};
    unsigned m_paintStamp = 0; // the root's paint that set m_drawnRect
    bool m_selected = false;
};

class TBabSimpleCell : public TBabCell {
public:
    using TBabCell::TBabCell;
};

} // namespace kv
