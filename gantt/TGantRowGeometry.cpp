// A row's geometry: its line's rectangle, and the rectangles of its items
// from the date scaler and the row's band.
#include <algorithm>
#include <cmath>

#include "gantt/GantGeometry.h"
#include "gantt/TGantRow.h"
#include "gantt/TkvGant_ComBasic.h"
#include "grid/TkvDataEntity_GridTreeNode.h"

namespace kv {

namespace {
constexpr TRect NoRect{-1, -1, -1, -1};

// Scales a coordinate for printing. The product is clamped to ±1e12 before llround so the rounding
// stays in range, and the result then goes through GantGeometry::Saturate.
int32_t ScaleRounded(int32_t Value, double Factor) {
    return GantGeometry::Saturate(std::llround(std::clamp(Value * Factor, -1e12, 1e12)));
}
} // namespace

// In grid mode only the grid node's shown state counts; otherwise the tree node's visibility does.
// A row without the matching node is never visible.
bool TGantRow::IsVisible() const {
    if (Gantt && Gantt->UseGridNotTree()) return GridNode && GridNode->IsShown();
    return TreeNode && TreeNode->GetVisible();
}

// A row with no rectangle ends with NoRect. A rectangle that is found spans the Gantt area's full
// width, from 0 to GA()->Width().
void TGantRow::UpdateRect() {
    TRect r = NoRect;
    if (Gantt && Gantt->UseGridNotTree()) {
        if (!GridNode || !Gantt->GridRowRect(GridNode, r)) r = NoRect;
    } else if (Gantt && TreeNode && Gantt->TreeView()) {
        r = Gantt->TreeView()->ItemRect(TreeNode);
    }
    if (r.Bottom != -1 && Gantt) {
        r.Left = 0;
        r.Right = Gantt->GA()->Width();
        // Only tree mode records the line height as LastRowHeight, and only when it is positive.
        if (!Gantt->UseGridNotTree() && r.Bottom - r.Top > 0) Gantt->LastRowHeight = r.Bottom - r.Top;
        // When printing, the rectangle moves up by PrintPageOffsetY.
        if (Gantt->GA()->IsPrinting() && Gantt->PrintPageOffsetY != 0) {
            r.Top -= Gantt->PrintPageOffsetY;
            r.Bottom -= Gantt->PrintPageOffsetY;
        }
    }
    Rect = r;
}

bool TGantRow::ItemHorizontalExtent(TkvDataEntity_GantTime* Item, int32_t& Left, int32_t& Right) {
    if (!Gantt) return false;
    TkvDateScaler* scaler = Gantt->DateScaler();
    int32_t start = scaler->DateToPixel(Item->Start);
    // The stop date is converted only when FixedSize is below 1; otherwise the start pixel is
    // passed as both ends to HorizontalExtent.
    int32_t stop = Item->FixedSize < 1 ? scaler->DateToPixel(Item->Stop) : start;
    GantGeometry::HorizontalExtent(start, stop, Item->FixedSize, Left, Right);
    if (Gantt->GA()->IsPrinting()) {
        double f = Gantt->GA()->EffectiveScaleX();
        Left = ScaleRounded(Left, f);
        Right = ScaleRounded(Right, f);
    }
    return true;
}

bool TGantRow::ItemVerticalExtent(TkvDataEntity_GantTime* Item, int32_t& Top, int32_t& Bottom) {
    // The band is still computed for a row that is not placed or not visible; the false result
    // only tells callers so.
    bool ok = Rect.Top != -1 && IsVisible();
    int lane = -1;
    if (SubColCount > 1) {
        // Lanes are looked up by layer only when collision detection is off and
        // DataListOnSubColUse is on; otherwise layerLane stays empty.
        bool byLayer = !(m_collisionDetect || !DataListOnSubColUse);
        std::optional<int32_t> layerLane;
        if (byLayer && DataLists) layerLane = LaneOfLayer(DataLists->IndexOf(Item->GetOwner()));
        lane = GantGeometry::LaneOf(SubColCount, byLayer, Item->SubCol, layerLane);
    }
    GantGeometry::VerticalBand(Rect.Top, Rect.Bottom, SubColCount, lane, Top, Bottom);
    // Grid mode gets no vertical print scaling.
    if (Gantt && Gantt->GA()->IsPrinting() && !Gantt->UseGridNotTree()) {
        double f = Gantt->GA()->EffectiveScaleY();
        Top = ScaleRounded(Top, f);
        Bottom = ScaleRounded(Bottom, f);
    }
    return ok;
}

bool TGantRow::ItemRect(TkvDataEntity_GantTime* Item, TRect& R) {
    // Only a visible item of this very row gets a rectangle. The vertical extent is checked first
    // because it fails for a row that is not placed or not visible.
    if (!Item || Item->Row() != this || !Item->GetVisible()) return false;
    int32_t left, right, top, bottom;
    if (!ItemVerticalExtent(Item, top, bottom)) return false;
    if (!ItemHorizontalExtent(Item, left, right)) return false;
    // The insets use the vertical print factor when printing and a factor of 1.0 on screen.
    double f = Gantt->GA()->IsPrinting() ? Gantt->GA()->EffectiveScaleY() : 1.0;
    auto inset = [f](int32_t v) { return std::llround(v * f); };
    R = GantGeometry::ItemBox(left, right, top, bottom, inset(Item->TopInset), inset(Item->BottomInset));
    return true;
}

TkvDataEntity_GantTime* TGantRow::ItemAt(int X, int Y) {
    // A row the last paint did not place has no items to hit.
    if (Rect.Top == -1) return nullptr;
    // The search runs backwards, so the item drawn last, on top, wins.
    return FindInDrawOrder(true, [&](TkvDataEntity_GantTime* item) {
        TRect r;
        return ItemRect(item, r) && r.Contains({X, Y});
    });
}

void TGantRow::DrawItems(TCanvas& Canvas) {
    if (!Gantt || Rect.Top == -1 || !DataLists) return;
    TDateTime first = Gantt->DateScaler()->Start();
    TDateTime last = Gantt->DateScaler()->Stop();
    // Drawing starts at layer m_drawLayerStart and wraps around. If that start lies beyond the
    // existing layers, Layer() first creates the missing ones.
    int start = m_drawLayerStart;
    if (start >= DataLists->Count()) Layer(start);
    // The layer count is fixed here, so layers a draw hook adds are not drawn in this pass.
    const int layers = DataLists->Count();
    // A draw hook may delete items, layers or this very row: every step
    // looks again at what is still there.
    for (int step = 0; step < layers && Gantt && DataLists && step < DataLists->Count(); ++step) {
        TkvDataList* layer = DataLists->DataList((start + step) % DataLists->Count());
        for (int j = 0; layer && Gantt && j < layer->Count(); ++j) {
            auto* item = static_cast<TkvDataEntity_GantTime*>(layer->GetItem(j));
            if (!item) continue;
            // An item is drawn if it starts or stops within the visible dates, or spans them. For
            // example, with a view of 10..20, an item of 5..25 is drawn and an item of 5..8 is
            // skipped.
            bool inTime = (item->Start >= first && item->Start <= last) ||
                          (item->Stop >= first && item->Stop <= last) ||
                          (item->Start < first && item->Stop > last);
            TRect r;
            if (inTime && ItemRect(item, r)) Gantt->DrawTimeItem(item, r);
        }
    }
}

} // namespace kv
