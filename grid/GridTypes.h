#pragma once
// Small types the cell model and the grid view share.
#include "platform/ui/Controls.h"
#include "platform/ui/TSet.h"

namespace kv {

class TBabCell;
class TBabGridCell;
class TAxisContentItem;
class TAxisContentList;
class TBabGridCellForViewer;
class TBabGridView_Custom;

// How a cell is painted.
enum TBabDrawState { babFixed, babSelected, babFocused };
using TBabDrawStateSet = TSet<TBabDrawState>;

// One keyboard step of the focus.
enum TNavigateStep {
    nsLeft = 1,
    nsRight = 2,
    nsUp = 3,
    nsDown = 4,
    nsStay = 5,
    nsPageUp = 6,
    nsPageDown = 7,
    nsFirstRow = 8,
    nsLastRow = 9,
    nsFirstCol = 10,
    nsLastCol = 11,
};

// A rectangle of column and row indexes (inclusive), as SelectRange takes it.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

} // namespace kv
