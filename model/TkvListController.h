#pragma once
// The notification hub between a data list and the control that owns it. The
// control fills the slots it cares about; an empty slot is skipped. One
// controller serves every list of one kind and is freed after those lists.
#include <functional>

namespace kv {

class TkvDataEntity;
class TkvDataList;

class TkvListController {
public:
    using TEntityEvent = std::function<void(TkvDataEntity* Entity)>;
    using TListEvent = std::function<void(TkvDataList* List)>;

    // A control's own controller class may add what its handlers need.
    virtual ~TkvListController() = default;

    TEntityEvent DeleteItem;
    TEntityEvent InsertItem;
    TEntityEvent ItemArrived;
    TEntityEvent ItemLeaving;
    std::function<int(TkvDataEntity* Entity1, TkvDataEntity* Entity2)> EntityCompare;
    std::function<void(TkvDataEntity* Entity, int OldIndex, int NewIndex)> ItemMoved;
    std::function<void(TkvDataList* List, TkvDataEntity* Entity)> SelectionChanged;
    TListEvent ContentChanged;
    TEntityEvent VisibleChanged;
    TEntityEvent BeforeCanEditItem;
    TEntityEvent InfoPush;
    TEntityEvent VirtualLoad;
    std::function<void(TkvDataEntity* Entity, bool& CanUnload)> VirtualUnLoad;
    TListEvent CountChanged;
};

} // namespace kv
