#pragma once
// TBabGridCellForViewer: the root of a grid tree. It carries the hooks
// through which the view takes part in making cells, loading and unloading
// items and measuring text, and the events that report changes of the tree.
#include "grid/TBabGridCell.h"
#include "platform/ui/Method.h"

namespace kv {

using TOnGetCellRect = TMethod<void(TBabGridView_Custom* View, TBabCell* Cell, TRect& Rect)>;
using TOnScaleRect = TMethod<void(TRect& Rect)>;
using TOnCellDestroy = TMethod<void(TBabCell* Cell)>;
using TOnGroupCells = TMethod<bool(TBabCell* Above, TBabCell* Cell)>;
using TOnVirtualLoadItem = TMethod<void(TBabGridCell* Caller, TAxisContentItem* Item, bool RowNotColumn)>;
using TOnVirtualUnloadItem = TMethod<void(TBabGridCell* Caller, TAxisContentItem* Item, bool& CanUnload,
                                          bool UnloadPerform, bool RowNotColumn)>;
using TOnKeepAsVirtual =
    TMethod<void(TBabGridCell* Caller, TAxisContentItem* Item, bool& Keep, bool RowNotColumn)>;
using TOnGetUnloadInterval =
    TMethod<void(TBabGridCell* Caller, TAxisContentItem* Item, int& Lo, int& Hi, bool RowNotColumn)>;
using TOnVirtualRangeRemoved = TMethod<void(TBabGridCell* Caller, bool RowNotColumn, int& Hi, int& Lo)>;
using TOnGetCellKind =
    TMethod<int(TBabGridCell* Caller, TAxisContentItem* ColumnItem, TAxisContentItem* RowItem)>;
using TOnMeasureFittedHeight = TMethod<void(TBabCell* Cell, int& Height)>;

class TBabGridCellForViewer : public TBabGridCell {
public:
    TBabGridCellForViewer(TBabGridView_Custom* View, TBabCellDataClass SimpleCellDataClass,
                          TBabCellDataClass GridCellDataClass);
    ~TBabGridCellForViewer() override;
    TBabGridCellForViewer* AsViewer() override { return this; }

    TBabGridView_Custom* View;
    TBabCellDataClass SimpleCellDataClass;
    TBabCellDataClass GridCellDataClass;

    TOnGetCellRect OnGetCellRect;
    TOnScaleRect OnScaleRect;
    TOnCellDestroy OnCellDestroy;
    TOnGroupCells OnGroupCells;
    TOnVirtualLoadItem OnVirtualLoadItem;
    TOnVirtualUnloadItem OnVirtualUnloadItem;
    TOnKeepAsVirtual OnKeepAsVirtual;
    TOnGetUnloadInterval OnGetUnloadInterval;
    TOnVirtualRangeRemoved OnVirtualRangeRemoved;
    TOnGetCellKind OnGetCellKind;
    TOnMeasureFittedHeight OnMeasureFittedHeight;

    TEvent StructureChanged{this};
    TEvent ItemSizeChanged{this};
    TEvent SelectionChanged{this};

    // Counts the paints of the tree; a cell's DrawnRect is valid for one.
    unsigned PaintStamp = 0;
    bool Destroying() const { return m_destroying; }

private:
    bool m_destroying = false;
};

} // namespace kv
