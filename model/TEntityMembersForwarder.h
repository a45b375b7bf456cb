#pragma once
// The members of IkvDataEntity in an interface that extends it. The
// entity's own interface answers them, so each kind of entity that adds an
// interface of its own shares this one set of them.
#include "platform/com/DispatchImpl.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

template <class Interface> class TEntityMembersForwarder : public TDispatchImpl<Interface> {
public:
    HRESULT DoInfoPush() override { return Entity().DoInfoPush(); }
    HRESULT get_Selected(VARIANT_BOOL* Value) override { return Entity().get_Selected(Value); }
    HRESULT put_Selected(VARIANT_BOOL Value) override { return Entity().put_Selected(Value); }
    HRESULT get_CanEdit(VARIANT_BOOL* Value) override { return Entity().get_CanEdit(Value); }
    HRESULT put_CanEdit(VARIANT_BOOL Value) override { return Entity().put_CanEdit(Value); }
    HRESULT get_OwningDataList(IkvDataList** Value) override { return Entity().get_OwningDataList(Value); }
    HRESULT get_UserReference(IDispatch** Value) override { return Entity().get_UserReference(Value); }
    HRESULT put_UserReference(IDispatch* Value) override { return Entity().put_UserReference(Value); }
    HRESULT get_Visible(VARIANT_BOOL* Value) override { return Entity().get_Visible(Value); }
    HRESULT put_Visible(VARIANT_BOOL Value) override { return Entity().put_Visible(Value); }
    HRESULT get_UserIntegerReference(int32_t* Value) override {
        return Entity().get_UserIntegerReference(Value);
    }
    HRESULT put_UserIntegerReference(int32_t Value) override {
        return Entity().put_UserIntegerReference(Value);
    }
    HRESULT ChangeOwner(IkvDataList* theNewOwner, int32_t theIndex) override {
        return Entity().ChangeOwner(theNewOwner, theIndex);
    }
    HRESULT get_UserVariantReference(VARIANT* Value) override {
        return Entity().get_UserVariantReference(Value);
    }
    HRESULT put_UserVariantReference(VARIANT Value) override {
        return Entity().put_UserVariantReference(Value);
    }

protected:
    // The entity's own interface.
    virtual IkvDataEntity& Entity() = 0;
};

} // namespace kv
