#pragma once
// The interface through which a host holds a link: the entity's own members
// and the link's ends, style, colour and start/finish option. Every
// reference counts on the link.
#include "platform/com/AutoObject.h"
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataEntity_Link;

class LinkAutomation final : public TDispatchImpl<IkvDataEntity_Link> {
public:
    LinkAutomation(TkvDataEntity_Link& owner, TAutoObject& object) : m_link(owner), m_object(object) {}
    LinkAutomation(const LinkAutomation&) = delete;
    LinkAutomation& operator=(const LinkAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT DoInfoPush() override;
    HRESULT get_Selected(VARIANT_BOOL* Value) override;
    HRESULT put_Selected(VARIANT_BOOL Value) override;
    HRESULT get_CanEdit(VARIANT_BOOL* Value) override;
    HRESULT put_CanEdit(VARIANT_BOOL Value) override;
    HRESULT get_OwningDataList(IkvDataList** Value) override;
    HRESULT get_UserReference(IDispatch** Value) override;
    HRESULT put_UserReference(IDispatch* Value) override;
    HRESULT get_Visible(VARIANT_BOOL* Value) override;
    HRESULT put_Visible(VARIANT_BOOL Value) override;
    HRESULT get_UserIntegerReference(int32_t* Value) override;
    HRESULT put_UserIntegerReference(int32_t Value) override;
    HRESULT ChangeOwner(IkvDataList* theNewOwner, int32_t theIndex) override;
    HRESULT get_UserVariantReference(VARIANT* Value) override;
    HRESULT put_UserVariantReference(VARIANT Value) override;

    HRESULT get_LinkOwner(IkvDataEntity_GantTime** Value) override;
    HRESULT put_LinkOwner(IkvDataEntity_GantTime* Value) override;
    HRESULT get_LinkedTo(IkvDataEntity_GantTime** Value) override;
    HRESULT put_LinkedTo(IkvDataEntity_GantTime* Value) override;
    HRESULT get_LinkStyle(TxLinkStyle* Value) override;
    HRESULT put_LinkStyle(TxLinkStyle Value) override;
    HRESULT get_LinkColor(int32_t* Value) override;
    HRESULT put_LinkColor(int32_t Value) override;
    HRESULT get_StartFinishOption(TxLinkStartFinishOption* Value) override;
    HRESULT put_StartFinishOption(TxLinkStartFinishOption Value) override;

private:
    IkvDataEntity& Entity();

    TkvDataEntity_Link& m_link;
    TAutoObject& m_object;
};

} // namespace kv
