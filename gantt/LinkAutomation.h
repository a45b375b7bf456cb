#pragma once
// The interface through which a host holds a link: the entity's own members
// and the link's ends, style, colour and start/finish option. Every
// reference counts on the link.
#include "model/TEntityMembersForwarder.h"
#include "platform/com/AutoObject.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataEntity_Link;

class LinkAutomation final : public TEntityMembersForwarder<IkvDataEntity_Link> {
public:
    LinkAutomation(TkvDataEntity_Link& owner, TAutoObject& object) : m_link(owner), m_object(object) {}
    LinkAutomation(const LinkAutomation&) = delete;
    LinkAutomation& operator=(const LinkAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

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
    IkvDataEntity& Entity() override;

    TkvDataEntity_Link& m_link;
    TAutoObject& m_object;
};

} // namespace kv
