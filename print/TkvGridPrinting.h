#pragma once
// TkvGridPrinting: the grid on the left of a printed Gantt page. It lays the
// grid out from a start row at the print scale, walks the rows that fit
// under the page's height, and paints exactly those at the page's origin.
// What it changes on the grid is kept in the caller's state and put back by
// Restore, so prints of different controls never share anything.
#include <functional>

#include "grid/TkvGrid.h"
#include "platform/gdi/GdiTypes.h"

namespace kv {

// Reported when the next row does not fit: (false, the height reached in
// device pixels, the last row that fitted). The row reported is the one the
// next page starts after.
using TGridPageFull = std::function<void(bool GoOn, int HeightReached, TAxisContentItem* LastFitted)>;

// What a grid print changed, to be restored.
struct TGridPrintState {
    TkvGrid* Grid = nullptr; // not owned; nil until a print saved something
    int TopRow = 0;
    int LeftCol = 0;
    int FontSize = 0;
    TRect Bounds;
    bool InPrint = false;
};

class TkvGridPrinting {
public:
    // The rows asked for become rows of the grid from its start cell on
    // (hidden ones count as asked for, without taking room); steps past the
    // last row add empty height of 20 screen pixels each. RowsPrinted gives
    // back the rows walked, hidden and empty ones included. Pages are
    // limited when a PageFull callback is given and PageHeight is not
    // negative; the first row always goes on the page, cut at its edge when
    // it is taller, so that a print always ends.
    static void Print(TGridPrintState& State, TkvGrid* Grid, HDC DC, int& RowsPrinted,
                      const TGridPageFull& PageFull, int PageHeight, int PageWidth, int& UsedHeight,
                      int& UsedWidth, int Width, int RowCount, TBabCell* StartCell, double YScale,
                      double XScale, int Top, int Left);
    // Scrolls back, gives back the font size and the bounds, and leaves
    // print mode; nothing when the state holds nothing.
    static void Restore(TGridPrintState& State);
};

} // namespace kv
