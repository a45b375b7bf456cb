/*
 * Declares the automation object that exposes a time item to a host as IkvDataEntity_GantTime2.
 * The forwarder base answers the entity's shared members through Entity(), while the getters and
 * setters declared here cover the item's times, row, style, colour, geometry and texts. The object
 * keeps only references to the item and to its TAutoObject, so both must outlive it, and copying
 * is disabled so that no second object can be bound to them.
 */
#pragma once
// The interfaces through which a host holds a time item: the entity's own
// members (answered by the entity's interface) and the item's times, style
// and geometry. Every reference counts on the item.
#include "model/TEntityMembersForwarder.h"
#include "platform/com/AutoObject.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataEntity_GantTime;
class TkvTimeItemTextCollection;

class GantTimeAutomation final : public TEntityMembersForwarder<IkvDataEntity_GantTime2> {
public:
    // Only stores the two references, so nothing is created or counted when the object is built.
    GantTimeAutomation(TkvDataEntity_GantTime& owner, TAutoObject& object)
        : m_item(owner), m_object(object) {}
    GantTimeAutomation(const GantTimeAutomation&) = delete;
    GantTimeAutomation& operator=(const GantTimeAutomation&) = delete;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT get_Start(DATE* Value) override;
    HRESULT put_Start(DATE Value) override;
    HRESULT get_Stop(DATE* Value) override;
    HRESULT put_Stop(DATE Value) override;
    HRESULT get_Row(IGantRow** Value) override;
    HRESULT get_Style(TxTimeStyle* Value) override;
    HRESULT put_Style(TxTimeStyle Value) override;
    HRESULT get_Color(int32_t* Value) override;
    HRESULT put_Color(int32_t Value) override;
    HRESULT get_FixedSize(int32_t* Value) override;
    HRESULT put_FixedSize(int32_t Value) override;
    HRESULT get_ImageIndex(int32_t* Value) override;
    HRESULT put_ImageIndex(int32_t Value) override;
    HRESULT get_TopInset(int32_t* Value) override;
    HRESULT put_TopInset(int32_t Value) override;
    HRESULT get_BottomInset(int32_t* Value) override;
    HRESULT put_BottomInset(int32_t Value) override;
    HRESULT get_SubCol(int32_t* Value) override;
    HRESULT put_SubCol(int32_t Value) override;

    HRESULT TimeItemsTextCount(int32_t* Result) override;
    HRESULT TimeItemsTextAdd() override;
    HRESULT TimeItemsTextRemove(int32_t index) override;
    HRESULT TimeItemsTextGet(int32_t index, BSTR* Value, int32_t* X, int32_t* Y, int32_t* FontIndex) override;
    HRESULT TimeItemsTextSet(int32_t index, BSTR Value, int32_t X, int32_t Y, int32_t FontIndex) override;
    // The Ex pair carries the same value, position and font index as the plain pair, plus the
    // text's horizontal and vertical placement within its rectangle.
    HRESULT TimeItemsTextGetEx(int32_t index, BSTR* Value, int32_t* X, int32_t* Y, int32_t* FontIndex,
                               TxTextRectPlace* aTextRectPlaceX, TxTextRectPlace* aTextRectPlaceY) override;
    HRESULT TimeItemsTextSetEx(int32_t index, BSTR Value, int32_t X, int32_t Y, int32_t FontIndex,
                               TxTextRectPlace aTextRectPlaceX, TxTextRectPlace aTextRectPlaceY) override;

private:
    // The forwarder base sends every shared entity member to the interface answered here.
    IkvDataEntity& Entity() override;
    // The item's texts, made here for an item that never entered a layer.
    TkvTimeItemTextCollection& Texts();

    TkvDataEntity_GantTime& m_item;
    TAutoObject& m_object;
};

} // namespace kv
