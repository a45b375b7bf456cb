#pragma once
// The interfaces through which a host holds a data entity: IkvDataEntity,
// the OLE data object that drag and drop hands around, and the identity
// interface. They live beside the entity rather than as its bases, so that
// the entity's own operations keep their names; every reference counts on the
// entity.
#include "platform/com/DataObject.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TkvDataEntity;

class DataEntityAutomation final : public TDispatchImpl<IkvDataEntity>,
                                   public IDataObject,
                                   public IkvExposable {
public:
    explicit DataEntityAutomation(TkvDataEntity& owner) : m_owner(owner) {}
    DataEntityAutomation(const DataEntityAutomation&) = delete;
    DataEntityAutomation& operator=(const DataEntityAutomation&) = delete;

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

    // Only plain text is offered, and it is empty: the entity is handed to
    // drag and drop as the dragged object, not for its data.
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT QueryGetData(FORMATETC* format) override;
    HRESULT GetCanonicalFormatEtc(FORMATETC* formatIn, FORMATETC* formatOut) override;
    HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, INT release) override;
    HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
    HRESULT DAdvise(FORMATETC* format, DWORD advf, IAdviseSink* sink, DWORD* connection) override;
    HRESULT DUnadvise(DWORD connection) override;
    HRESULT EnumDAdvise(IEnumSTATDATA** enumerator) override;

    HRESULT GetExposable(void** Result) override;

private:
    TkvDataEntity& m_owner;
};

} // namespace kv
