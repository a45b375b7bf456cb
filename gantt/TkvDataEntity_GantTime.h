#pragma once
// A time item: a span of time drawn as a bar in one layer of one Gantt row.
// Writing a field only stores it; the host's DoInfoPush is what makes the
// control react.
#include <cstdint>
#include <memory>

#include "gantt/GantTimeAutomation.h"
#include "gantt/TDistinctTimeHolder.h"
#include "gantt/TLinkIndex.h"
#include "gantt/TkvTimeItemText.h"
#include "model/TkvDataEntity.h"
#include "platform/gdi/Colors.h"
#include "platform/rtl/DateTime.h"

namespace kv {

class TGantRow;

enum TTimeStyle : uint8_t { tsNormal, tsSpan, tsUser, tsLine, tsLineWEnd, tsWave, tsRomb, tsImage, tsPipe };

class TkvDataEntity_GantTime : public TkvDataEntity {
public:
    TkvDataEntity_GantTime() = default;

    // The item's newest interface, without a reference added.
    IkvDataEntity_GantTime2* Interface2() { return &m_automation; }
    // The row of the layer list that holds the item; nil without a list.
    TGantRow* Row() const;

    TDateTime Start = 0;
    TDateTime Stop = 0;
    TTimeStyle Style = tsNormal;
    TColor Color = 0;
    // Pixels taken off the top and the bottom of the item's band.
    int32_t TopInset = 0;
    int32_t BottomInset = 0;
    // Below 1 the item spans Start..Stop; otherwise it is this many pixels
    // wide, centred on Start.
    int32_t FixedSize = 0;
    int32_t ImageIndex = 0;
    // The lane, counted from 1; 0 the whole band; -1 while lanes are recomputed.
    int32_t SubCol = 0;
    // Never reused, unlike the item's address: lanes computed for a deleted
    // item must not land on a new one.
    const TDistinctTimeRef LaneId = NewDistinctTimeRef();
    // The item's texts: made by the control when the item first enters a
    // layer, freed with the item; nil before.
    std::unique_ptr<TkvTimeItemTextCollection> Texts;
    // The links naming the item as an end, in any list.
    TLinkIndex Links;

protected:
    ~TkvDataEntity_GantTime() override;
    void* FindInterface(REFIID iid) override;

private:
    GantTimeAutomation m_automation{*this, *this};
};

} // namespace kv
