// The grid part of a printed page: the row walk that decides what fits, and
// the paint of exactly those rows.
#include "print/TkvGridPrinting.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/rtl/Math.h"
#include "platform/ui/Controls.h"

namespace kv {

namespace {

// Height a step past the grid's last row adds, in screen pixels.
constexpr int kEmptyRowHeight = 20;
// The first working height: rows asked for beyond it grow it.
constexpr int kWorkingHeight = 10000;

int Clamped(double V) {
    return static_cast<int>(std::clamp(V, 0.0, static_cast<double>(MaxControlCoordinate)));
}

// The grid's rows from its top row laid out in a band of the given device
// height, at the print scale.
void LayOut(TkvGrid* Grid, int Width, int DeviceHeight, double YScale) {
    TBabGridCellForViewer& root = Grid->Root();
    root.Layout(TRect{0, 0, Width, Clamped(std::ceil(DeviceHeight / YScale))});
    // The paint that follows draws this layout, not one of the grid's own.
    Grid->LayoutDirty = false;
}

// The layout also placed the row cut by the page's bottom, and a cell draws
// into the first pixel row below it: only the page's own rows stay in view,
// so that neither the grid nor the Gantt area draws any part of the next
// page's first row.
void KeepOnlyPageRows(TAxisContentList& Rows, TAxisContentItem* LastFitted) {
    std::vector<TAxisContentItem*> kept;
    for (TAxisContentItem* item : Rows.VisibleItems()) {
        if (!LastFitted) {
            if (item->Index() < Rows.FixedCount()) kept.push_back(item);
            continue;
        }
        kept.push_back(item);
        if (item == LastFitted) break;
    }
    if (kept.size() == Rows.VisibleItems().size()) return;
    Rows.ClearVisible();
    for (TAxisContentItem* item : kept)
        Rows.AddVisible(item);
}

} // namespace

void TkvGridPrinting::Print(TGridPrintState& State, TkvGrid* Grid, HDC DC, int& RowsPrinted,
                            const TGridPageFull& PageFull, int PageHeight, int PageWidth, int& UsedHeight,
                            int& UsedWidth, int Width, int RowCount, TBabCell* StartCell, double YScale,
                            double XScale, int Top, int Left) {
    RowsPrinted = 0;
    UsedHeight = 0;
    const bool limited = PageFull && PageHeight >= 0 && !(PageWidth == -1 && PageHeight == -1);
    int working = limited ? std::max(kWorkingHeight, PageHeight + 100) : kWorkingHeight;

    Grid->BeginPrint();
    State.Grid = Grid;
    State.InPrint = true;
    TBabGridCellForViewer& root = Grid->Root();
    State.TopRow = root.TopRow();
    State.LeftCol = root.LeftCol();
    State.FontSize = Grid->Font().Size();
    State.Bounds = Grid->BoundsRect();

    Grid->LayOutNow();
    if (StartCell) {
        Grid->ScrollToCell(StartCell);
    } else {
        root.SetLeftCol(root.FixedCols());
        root.SetTopRow(root.FixedRows());
    }

    const int w = RoundPixel(Width * XScale);
    const TRect bounds = State.Bounds;
    Grid->SetPrintScaleX(XScale);
    Grid->SetPrintScaleY(YScale);
    TAxisContentList& rows = root.YAxis();
    const int first = root.TopRow();
    const int count = rows.Count();
    const int64_t asked = RowCount < 0 ? std::max(0, count - first) : RowCount;
    const int emptyHeight = RoundPixel(YScale * kEmptyRowHeight);

    int height = 0;
    TAxisContentItem* lastFitted = nullptr;
    bool full = false;
    for (;;) {
        Grid->ApplyBoundsRect(TRect{bounds.Left, bounds.Top, bounds.Left + w, bounds.Top + working});
        LayOut(Grid, Width, working, YScale);
        // The fixed rows head every page.
        height = 0;
        for (int i = 0; i < std::min(root.FixedRows(), count); ++i)
            if (TAxisContentItem* item = rows.Item(i); item && !item->Hidden() && item->InView)
                height = std::max(height, RoundPixel((item->Position + item->Size) * YScale));
        RowsPrinted = 0;
        lastFitted = nullptr;
        full = false;
        bool ranOut = false;
        int64_t step = 0;
        for (int i = first; step < asked; ++i, ++step) {
            if (i >= count) break;
            TAxisContentItem* item = rows.Item(i);
            if (!item) break;
            if (item->Hidden()) {
                ++RowsPrinted;
                continue;
            }
            if (!item->InView) {
                ranOut = true;
                if (limited && !lastFitted) {
                    // Taller than the whole band: it takes the page, cut.
                    ++RowsPrinted;
                    lastFitted = item;
                    height = std::max(0, PageHeight - Top - 1);
                }
                break;
            }
            const int bottom = RoundPixel((item->Position + item->Size) * YScale);
            if (limited && Top + bottom > PageHeight) {
                full = true;
                if (!lastFitted) {
                    // Not even one row fits: it goes on the page cut at the
                    // page's edge, so the next page starts after it.
                    ++RowsPrinted;
                    lastFitted = item;
                    height = std::max(0, PageHeight - Top - 1);
                }
                break;
            }
            ++RowsPrinted;
            lastFitted = item;
            height = bottom;
        }
        if (ranOut && !limited && working < MaxControlCoordinate) {
            // Rows asked for lie below the band: lay out a taller one.
            working = static_cast<int>(std::min<int64_t>(int64_t(working) * 2, MaxControlCoordinate));
            continue;
        }
        if (ranOut && limited) full = lastFitted != nullptr;
        // Steps past the last row stand for rows the grid does not have.
        if (!full && !ranOut && step < asked && count - first <= step) {
            const int64_t room = limited ? int64_t(PageHeight) - Top : int64_t(working);
            while (step < asked && emptyHeight > 0 && int64_t(height) + emptyHeight <= room) {
                height += emptyHeight;
                ++RowsPrinted;
                ++step;
            }
        }
        break;
    }
    if (full && lastFitted) PageFull(false, height, lastFitted);
    KeepOnlyPageRows(rows, lastFitted);

    UsedWidth = w;
    if (height < 1) {
        UsedHeight = 0;
        return;
    }
    const int h = std::min(height + 1, MaxControlCoordinate);
    Grid->ApplyBoundsRect(TRect{bounds.Left, bounds.Top, bounds.Left + w, bounds.Top + h});
    Grid->LayoutDirty = false;
    Grid->PaintToHdc(DC, Left, Top, XScale, YScale, false);
    UsedHeight = h;
}

void TkvGridPrinting::Restore(TGridPrintState& State) {
    TkvGrid* grid = State.Grid;
    if (!grid) return;
    State.Grid = nullptr;
    TBabGridCellForViewer& root = grid->Root();
    root.SetLeftCol(State.LeftCol);
    root.SetTopRow(State.TopRow);
    grid->Font().SetSize(State.FontSize);
    grid->ApplyBoundsRect(State.Bounds);
    // The screen lays the grid out again at its own size.
    grid->LayoutDirty = true;
    grid->Invalidate();
    if (State.InPrint) {
        State.InPrint = false;
        grid->EndPrint();
    }
}

} // namespace kv
