#pragma once
// A dependency link from one time item to another. Only its two ends are
// here: what the chart needs to drop the links of a deleted item.
#include "model/TkvDataEntity.h"

namespace kv {

class TkvDataEntity_Link : public TkvDataEntity {
public:
    TkvDataEntity_Link() = default;

    // The items the link starts and ends at; not owned, cleared with them.
    TkvDataEntity* LinkOwner = nullptr;
    TkvDataEntity* LinkedTo = nullptr;

protected:
    ~TkvDataEntity_Link() override = default;
};

} // namespace kv
