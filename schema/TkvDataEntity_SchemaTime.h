#pragma once
// An item of the schedule view: a span of time in one column.
#include "model/TkvDataEntity.h"
#include "platform/rtl/DateTime.h"

namespace kv {

class TkvDataEntity_SchemaTime : public TkvDataEntity {
public:
    TkvDataEntity_SchemaTime() = default;

    TDateTime Start = 0;
    TDateTime Stop = 0;
    // The index of the column the item stands in.
    int Col = 0;

protected:
    ~TkvDataEntity_SchemaTime() override = default;
};

} // namespace kv
