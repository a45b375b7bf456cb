#pragma once
// TkvPrintGantt: prints the Gantt chart into any DC. A page holds the left
// side (the grid in grid mode, the tree in tree mode), the date scale and
// the Gantt area below it, at an origin and a scale, for a date range and a
// run of rows. With the control's page handler the print goes on page by
// page, each page starting with the row after the last one of the page
// before. The control comes back exactly as it was, also when drawing fails.
#include "gantt/TkvGant_ComBasic.h"

namespace kv {

// One print as the host asks for it. Sizes in screen pixels unless said.
struct TPrintToHdcRequest {
    HDC aHDC = 0;
    // Top left of the printout, device pixels from the DC's origin.
    int X = 0;
    int Y = 0;
    // Device pixels per screen pixel; 0 reads as 1.
    double xScale = 1;
    double yScale = 1;
    int theTreewidth = 0;
    // A tree node in tree mode, a grid tree node in grid mode; nil for the first row.
    TkvDataEntity* theStartRow = nullptr;
    // Negative for every row from the start row on.
    int theCountOfRowsToPrint = -1;
    // Prints every collapsed branch expanded, and collapses it again after.
    bool theExpandAll = false;
    TDateTime theStartDate = 0;
    TDateTime theStopDate = 0;
    int thePixLengthOfScale = 0;
    int thePixHeightOfScale = 0;
};

class TkvPrintGantt {
public:
    // The used size is that of the last page printed, device pixels.
    static void PrintTreeMode(TkvGant_ComBasic* theGant, const TPrintToHdcRequest& Request, int& theUsedWidth,
                              int& theUsedHeight);
    static void PrintGridMode(TkvGant_ComBasic* theGant, const TPrintToHdcRequest& Request, int& theUsedWidth,
                              int& theUsedHeight);
};

} // namespace kv
