/*
 * Implements the automation members of a link. Interface queries and reference counts go to the
 * link itself. Each getter first rejects a null out-pointer with E_POINTER and then copies the
 * field. Setters that can throw run inside m_object.SafeCall under the link's interface id. An end
 * is checked by EndFrom before it is stored, and enumerated values are range-checked against their
 * first and last members. A changed start/finish option repaints the owner's chart.
 */
#include "gantt/LinkAutomation.h"

#include <string>

#include "gantt/TGantRow.h"
#include "gantt/TkvDataEntity_GantTime.h"
#include "gantt/TkvDataEntity_Link.h"
#include "gantt/TkvGant_ComBasic.h"
#include "model/ExposableFrom.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

HRESULT LinkAutomation::QueryInterface(REFIID iid, void** object) {
    return m_link.ObjQueryInterface(iid, object);
}
ULONG LinkAutomation::AddRef() {
    return m_link.ObjAddRef();
}
ULONG LinkAutomation::Release() {
    return m_link.ObjRelease();
}

IkvDataEntity& LinkAutomation::Entity() {
    return *m_link.Interface();
}

namespace {

// Adds a reference before handing the interface out, as the caller of an out-parameter getter
// releases it; a link without that end answers nullptr.
IkvDataEntity_GantTime* ItemInterface(TkvDataEntity_GantTime* Item) {
    if (!Item) return nullptr;
    IkvDataEntity_GantTime* result = Item->Interface2();
    result->AddRef();
    return result;
}

// A link joins items of its own chart only: an end in another chart's rows
// would be deleted there without this chart's links hearing of it.
TkvDataEntity_GantTime* EndFrom(TkvDataEntity_Link& Link, IkvDataEntity_GantTime* Value) {
    // When no item is obtained, both checks below are skipped and nullptr is returned, so the end
    // is cleared.
    auto* item = ExposableFrom<TkvDataEntity_GantTime>(Value, "a time item");
    TGantRow* row = item ? item->Row() : nullptr;
    TkvGant_ComBasic* itemGant = row ? row->Gantt : nullptr;
    TkvGant_ComBasic* linkGant = Link.Gant();
    // Only two known, different charts are refused: an item without a row or chart, or a link
    // without a chart, passes.
    if (itemGant && linkGant && itemGant != linkGant)
        throw EInvalidArgument("The time item belongs to another Gantt chart");
    return item;
}

} // namespace

HRESULT LinkAutomation::get_LinkOwner(IkvDataEntity_GantTime** Value) {
    if (!Value) return E_POINTER;
    *Value = ItemInterface(m_link.LinkOwner());
    return S_OK;
}

HRESULT LinkAutomation::put_LinkOwner(IkvDataEntity_GantTime* Value) {
    return m_object.SafeCall(IID_IkvDataEntity_Link, [&] {
        // EndFrom throws before SetLinkOwner runs, so a refused item leaves the current owner in
        // place.
        m_link.SetLinkOwner(EndFrom(m_link, Value));
        return S_OK;
    });
}

HRESULT LinkAutomation::get_LinkedTo(IkvDataEntity_GantTime** Value) {
    if (!Value) return E_POINTER;
    *Value = ItemInterface(m_link.LinkedTo());
    return S_OK;
}

HRESULT LinkAutomation::put_LinkedTo(IkvDataEntity_GantTime* Value) {
    return m_object.SafeCall(IID_IkvDataEntity_Link, [&] {
        // The same check as for the owner, so neither end can come from another chart.
        m_link.SetLinkedTo(EndFrom(m_link, Value));
        return S_OK;
    });
}

HRESULT LinkAutomation::get_LinkStyle(TxLinkStyle* Value) {
    if (!Value) return E_POINTER;
    *Value = static_cast<TxLinkStyle>(m_link.LinkStyle());
    return S_OK;
}

HRESULT LinkAutomation::put_LinkStyle(TxLinkStyle Value) {
    return m_object.SafeCall(IID_IkvDataEntity_Link, [&] {
        auto ordinal = static_cast<int32_t>(Value);
        // For example, tlsUserDraw + 1 from a host is refused here rather than being stored as a
        // style with no name.
        if (ordinal < tlsDefault || ordinal > tlsUserDraw)
            throw EInvalidArgument("LinkStyle " + std::to_string(ordinal) + " is not a link style");
        m_link.SetLinkStyle(static_cast<TLinkStyle>(ordinal));
        return S_OK;
    });
}

HRESULT LinkAutomation::get_LinkColor(int32_t* Value) {
    if (!Value) return E_POINTER;
    *Value = static_cast<int32_t>(m_link.LinkColor);
    return S_OK;
}

HRESULT LinkAutomation::put_LinkColor(int32_t Value) {
    // Any int32 is stored as a TColor as it stands; nothing here repaints the chart.
    m_link.LinkColor = static_cast<TColor>(Value);
    return S_OK;
}

HRESULT LinkAutomation::get_StartFinishOption(TxLinkStartFinishOption* Value) {
    if (!Value) return E_POINTER;
    *Value = static_cast<TxLinkStartFinishOption>(m_link.StartFinishOption);
    return S_OK;
}

HRESULT LinkAutomation::put_StartFinishOption(TxLinkStartFinishOption Value) {
    return m_object.SafeCall(IID_IkvDataEntity_Link, [&] {
        auto ordinal = static_cast<int32_t>(Value);
        // The bounds are the enum's first and last members, so any ordinal between them is
        // accepted.
        if (ordinal < tlsfNormal || ordinal > tlsfFF)
            throw EInvalidArgument("StartFinishOption " + std::to_string(ordinal) +
                                   " is not a start/finish option");
        m_link.StartFinishOption = static_cast<TLinkStartFinishOption>(ordinal);
        // The route changes shape, so the owner's chart shows it at once.
        if (TkvDataEntity_GantTime* owner = m_link.LinkOwner())
            if (TGantRow* row = owner->Row(); row && row->Gantt) row->Gantt->GA()->Invalidate();
        return S_OK;
    });
}

} // namespace kv
