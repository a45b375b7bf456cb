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

// An item's texts, made when first asked for: a chart holds an item or more
// per row and most carry no text. Reads as a pointer to the collection.
class TTimeItemTexts {
public:
    TTimeItemTexts() = default;
    TTimeItemTexts(const TTimeItemTexts&) = delete;
    TTimeItemTexts& operator=(const TTimeItemTexts&) = delete;
    ~TTimeItemTexts() { delete Made(); }

    // The collection, made now when it was not.
    TkvTimeItemTextCollection& Get() {
        if (!Made()) m_bits = reinterpret_cast<uintptr_t>(new TkvTimeItemTextCollection());
        return *Made();
    }
    TkvTimeItemTextCollection& operator*() { return Get(); }
    TkvTimeItemTextCollection* operator->() { return &Get(); }
    // Whether the item has its texts: from its first entry into a layer on.
    explicit operator bool() const { return m_bits != 0; }
    // The collection when it has been made; nil otherwise.
    TkvTimeItemTextCollection* Made() const {
        return m_bits > Available ? reinterpret_cast<TkvTimeItemTextCollection*>(m_bits) : nullptr;
    }
    void MakeAvailable() {
        if (m_bits == 0) m_bits = Available;
    }

private:
    // One word, as the item holds one per row: 0 before the item's first
    // layer, Available after it, the collection once made.
    static constexpr uintptr_t Available = 1;
    uintptr_t m_bits = 0;
};

enum TTimeStyle : uint8_t { tsNormal, tsSpan, tsUser, tsLine, tsLineWEnd, tsWave, tsRomb, tsImage, tsPipe };

class TkvDataEntity_GantTime : public TkvDataEntity {
public:
    bool AnswersSelectionSearch() const override { return true; }
    TkvDataEntity_GantTime() = default;

    // The item's newest interface, without a reference added.
    IkvDataEntity_GantTime2* Interface2();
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
    // The item's texts: there from the item's first entry into a layer (or
    // its first use), freed with the item; nil before.
    TTimeItemTexts Texts;
    // The links naming the item as an end, in any list.
    TLinkIndex Links;

protected:
    ~TkvDataEntity_GantTime() override;
    void* FindInterface(REFIID iid) override;

private:
    // Made when a host first asks for the item: a chart holds one item or
    // more per row, most never handed out.
    std::unique_ptr<GantTimeAutomation> m_automation;
};

} // namespace kv
