#pragma once
// One row of the Gantt area: the line of a tree node (or of a grid-tree
// node) and the time items drawn in it, held in draw layers that appear when
// first asked for. The row's rectangle is the line's, as of the last paint;
// every item's rectangle is derived from it and from the date scaler.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "gantt/TGantRowChain.h"
#include "model/TkvDataList2lev.h"
#include "model/TkvExposable.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Geometry.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TCanvas;
class TGantRowList;
class TkvDataEntity;
class TkvDataEntity_GantTime;
class TkvDataEntity_GridTreeNode;
class TkvDataEntity_Tree;
class TkvDataList_GantRow;
class TkvGant_ComBasic;
class TObject;
class TLaneJob;
class TTimeDistinctGenericThread;

// The lane each of the first ten layers is drawn in, 0 for none. Held only
// once a layer is given a lane: a chart holds one row per line and few rows
// use the table.
class TLayerLaneTable {
public:
    static constexpr int Size = 10;
    size_t size() const { return Size; }
    int32_t operator[](int Layer) const { return m_lanes ? (*m_lanes)[static_cast<size_t>(Layer)] : 0; }
    void Set(int Layer, int32_t Lane) {
        if (!m_lanes) {
            if (Lane == 0) return;
            m_lanes = std::make_unique<std::array<int32_t, Size>>();
        }
        (*m_lanes)[static_cast<size_t>(Layer)] = Lane;
    }

private:
    std::unique_ptr<std::array<int32_t, Size>> m_lanes;
};

class TGantRow : public TkvExposable {
public:
    // Layers above this are refused: a host's huge layer number must not
    // allocate lists until memory runs out.
    static constexpr int MaxLayer = 1024;

    TGantRow(TGantRowList* RowList, TkvDataEntity_GridTreeNode* GridNode, TkvDataEntity_Tree* TreeNode);

    // Lets the layers go (each item reports its deletion) and forgets the
    // control; the row then answers from its own fields only.
    void Detach() override;

    // ---- Layers ----
    TkvDataList_GantRow* AddLayer();
    // The layer at Index, made with every missing one before it; an index
    // below 0 or above MaxLayer is an error.
    TkvDataList_GantRow* Layer(int Index);
    int LayerCount() const { return DataLists ? DataLists->Count() : 0; }
    // Walks the items in drawing order (or backwards, hit-test order) until
    // Visit answers true; returns that item or nil.
    TkvDataEntity_GantTime* FindInDrawOrder(bool Backwards,
                                            const std::function<bool(TkvDataEntity_GantTime*)>& Visit);

    // ---- Geometry ----
    bool IsVisible() const;
    void UpdateRect();
    bool ItemHorizontalExtent(TkvDataEntity_GantTime* Item, int32_t& Left, int32_t& Right);
    bool ItemVerticalExtent(TkvDataEntity_GantTime* Item, int32_t& Top, int32_t& Bottom);
    bool ItemRect(TkvDataEntity_GantTime* Item, TRect& R);
    TkvDataEntity_GantTime* ItemAt(int X, int Y);
    void DrawItems(TCanvas& Canvas);

    // ---- Lanes ----
    void SetUseSubCols(int N) { SubColCount = N; }
    // An entry for a layer outside 0..9 is refused with an error.
    void DataListOnSubCol(int theDataListIndex, int theSubColIndex);
    // The table's entry for a layer; none beyond the table.
    std::optional<int32_t> LaneOfLayer(int Layer) const;
    bool CollisionDetect() const { return m_collisionDetect; }
    void SetCollisionDetect(bool Value);
    // Queues ComputeLanes while CollisionDetect is on and the row is in a chart.
    void ScheduleLaneUpdate();
    void ComputeLanes(TObject* Param = nullptr);
    // The hand-back of the row's job (its OnDone), on the window thread.
    void ApplyLanes(TLaneJob* Job);
    void StopLaneWorker();
    static void SetLaneWaiting(TGantRow* Row, bool Waiting);
    // The worker computing the row's lanes, and the row's share of it.
    TTimeDistinctGenericThread* LaneWorker() const;
    TLaneJob* LaneJob() const { return m_laneJob; }
    // A test hook run at the start of ComputeLanes and of ApplyLanes.
    static inline void (*TestHookLanes)() = nullptr;
    // Whether a ComputeLanes call waits.
    bool LaneUpdateQueued();

    int32_t DrawLayerStart() const { return m_drawLayerStart; }
    // Below 0 or above MaxLayer is an error.
    void SetDrawLayerStart(int32_t Value);

    // ---- Fields, with their values at creation ----
    // (pointers, then numbers, then flags: a chart holds one row per line)
    TkvDataList2lev* DataLists = nullptr;           // owned: DetachAndFree
    TkvDataEntity_Tree* TreeNode = nullptr;         // not owned
    TkvDataEntity_GridTreeNode* GridNode = nullptr; // not owned
    TGantRowList* RowList = nullptr;                // not owned
    TkvGant_ComBasic* Gantt = nullptr;              // not owned
    TRect Rect{-1, -1, -1, -1};
    // The row's place in the order of its row list: rows are drawn in it.
    uint64_t ListOrder = 0;
    TLayerLaneTable DataListOnSubColTable;
    int32_t SubColCount = 0;
    TColor TimeItems_SelectionColor = 0;
    int32_t IncreaseRowHeightOnCollision_SuggestedHeightPerItem = 0;
    bool DragEnable = false;
    bool TimeItems_CanMove = true;
    bool TimeItems_CanChangeRow = true;
    bool TimeItems_CanResize = true;
    bool TimeItems_HasSelectHandles = true;
    bool TimeItems_HasFocusRect = true;
    bool LaneWaiting = false;
    bool DataListOnSubColUse = true;
    bool CollisionDetectBetweenLayers = false;
    bool IncreaseRowHeightOnCollision = false;

    // The row's newest interface, without a reference added.
    IkvGantRow3* Interface();
    IUnknown* Identity() override;

protected:
    ~TGantRow() override;
    void* FindInterface(REFIID iid) override;

private:
    friend class TGantLaneScheduler;
    friend class TGantRowChain;
    void CancelLaneUpdate();
    // In grid mode, gives the row's grid row the height its lanes need.
    void ApplyGridRowHeight(int32_t Lanes);

    int32_t m_drawLayerStart = 0;
    bool m_collisionDetect = false;
    bool m_detaching = false;
    TLaneJob* m_laneJob = nullptr; // released, never freed, here
    // Queued for ComputeLanes, waiting for a worker: made on first joining.
    std::unique_ptr<TGantRowLinks> m_chainLinks;
    // Made when a host first asks for the row: most rows are never handed out.
    struct Automation;
    Automation& Automated();
    std::unique_ptr<Automation> m_automation;
};

} // namespace kv
