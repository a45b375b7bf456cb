/*
 * Implements the entity's automation properties, its OLE data object and its identity query as
 * thin forwards to the owning TkvDataEntity. QueryInterface, AddRef and Release all go to the
 * owner, so asking any of these interfaces for another reaches whatever the entity answers. Most
 * calls that change or read through the owner run inside the owner's SafeCall with
 * IID_IkvDataEntity. Simple getters check the out pointer and answer directly. The data object
 * offers a single empty plain-text block and accepts, ignores or gives empty answers to everything
 * else.
 */
#include "model/DataEntityAutomation.h"

#include <cstdlib>

#include "model/ExposableFrom.h"
#include "model/TkvDataEntity.h"
#include "model/TkvDataList.h"

namespace kv {

namespace {

VARIANT_BOOL ToVariantBool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// The caller receives one added reference, or a null pointer when there is no object; out is
// always written, so callers check it first.
template <class I> void GiveOut(I* object, I** out) {
    if (object) object->AddRef();
    *out = object;
}

// An empty text in a block of its own, for the receiver to free.
HRESULT GiveEmptyText(FORMATETC* format, STGMEDIUM* medium) {
    if (!format || !medium) return E_INVALIDARG;
    if (format->cfFormat != CF_TEXT) return DV_E_FORMATETC;
    // One zeroed byte, which is an empty terminated text.
    void* block = std::calloc(1, 1);
    if (!block) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

} // namespace

HRESULT DataEntityAutomation::QueryInterface(REFIID iid, void** object) {
    return m_owner.ObjQueryInterface(iid, object);
}
ULONG DataEntityAutomation::AddRef() {
    return m_owner.ObjAddRef();
}
ULONG DataEntityAutomation::Release() {
    return m_owner.ObjRelease();
}

HRESULT DataEntityAutomation::DoInfoPush() {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        m_owner.DoInfoPush();
        return S_OK;
    });
}

HRESULT DataEntityAutomation::get_Selected(VARIANT_BOOL* Value) {
    if (!Value) return E_POINTER;
    *Value = ToVariantBool(m_owner.Selected());
    return S_OK;
}

HRESULT DataEntityAutomation::put_Selected(VARIANT_BOOL Value) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
        m_owner.SetSelected(Value != 0);
        return S_OK;
    });
}

HRESULT DataEntityAutomation::get_CanEdit(VARIANT_BOOL* Value) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        if (!Value) return E_POINTER;
        *Value = ToVariantBool(m_owner.GetCanEdit());
        return S_OK;
    });
}

HRESULT DataEntityAutomation::put_CanEdit(VARIANT_BOOL Value) {
    m_owner.SetCanEdit(Value != 0);
    return S_OK;
}

HRESULT DataEntityAutomation::get_OwningDataList(IkvDataList** Value) {
    if (!Value) return E_POINTER;
    TkvDataList* list = m_owner.OwningDataList();
    // An entity that is in no list gives a null pointer with S_OK, not an error.
    GiveOut<IkvDataList>(list ? list->Interface() : nullptr, Value);
    return S_OK;
}

HRESULT DataEntityAutomation::get_UserReference(IDispatch** Value) {
    if (!Value) return E_POINTER;
    GiveOut(m_owner.UserReference().Get(), Value);
    return S_OK;
}

HRESULT DataEntityAutomation::put_UserReference(IDispatch* Value) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        m_owner.SetUserReference(TUserReference(Value));
        return S_OK;
    });
}

HRESULT DataEntityAutomation::get_Visible(VARIANT_BOOL* Value) {
    if (!Value) return E_POINTER;
    *Value = ToVariantBool(m_owner.GetVisible());
    return S_OK;
}

HRESULT DataEntityAutomation::put_Visible(VARIANT_BOOL Value) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        m_owner.SetVisible(Value != 0);
        return S_OK;
    });
}

HRESULT DataEntityAutomation::get_UserIntegerReference(int32_t* Value) {
    if (!Value) return E_POINTER;
    *Value = m_owner.UserIntegerReference();
    return S_OK;
}

HRESULT DataEntityAutomation::put_UserIntegerReference(int32_t Value) {
    m_owner.SetUserIntegerReference(Value);
    return S_OK;
}

HRESULT DataEntityAutomation::ChangeOwner(IkvDataList* theNewOwner, int32_t theIndex) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        // The new owner is turned back into the TkvDataList behind the interface, and the
        // conversion runs inside SafeCall like the move itself.
        m_owner.ChangeOwner(ExposableFrom<TkvDataList>(theNewOwner, "a data list"), theIndex);
        return S_OK;
    });
}

HRESULT DataEntityAutomation::get_UserVariantReference(VARIANT* Value) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        if (!Value) return E_POINTER;
        // VariantCopy clears its destination first, so the out parameter is initialised before it
        // is copied into.
        VariantInit(Value);
        return VariantCopy(Value, &m_owner.UserVariantReference().Raw());
    });
}

HRESULT DataEntityAutomation::put_UserVariantReference(VARIANT Value) {
    return m_owner.SafeCall(IID_IkvDataEntity, [&] {
        Variant copy;
        // VariantCopyInd follows a by-reference argument to its value, so the entity keeps its own
        // copy rather than a pointer into the caller's variable; a failed copy returns before the
        // stored reference is touched.
        HRESULT hr = VariantCopyInd(copy.Out(), &Value);
        if (FAILED(hr)) return hr;
        m_owner.SetUserVariantReference(copy);
        return S_OK;
    });
}

HRESULT DataEntityAutomation::GetData(FORMATETC* format, STGMEDIUM* medium) {
    return GiveEmptyText(format, medium);
}

HRESULT DataEntityAutomation::GetDataHere(FORMATETC* format, STGMEDIUM* medium) {
    return GiveEmptyText(format, medium);
}

HRESULT DataEntityAutomation::QueryGetData(FORMATETC* format) {
    if (!format) return E_INVALIDARG;
    // Plain text is the one format answered, matching what GiveEmptyText accepts; every other
    // format gives DV_E_FORMATETC.
    return format->cfFormat == CF_TEXT ? S_OK : DV_E_FORMATETC;
}

HRESULT DataEntityAutomation::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* formatOut) {
    if (!formatOut) return E_INVALIDARG;
    // Every input format maps to the same canonical one: plain text, content aspect, all pages
    // (lindex -1), in a global block.
    formatOut->cfFormat = CF_TEXT;
    formatOut->ptd = nullptr;
    formatOut->dwAspect = DVASPECT_CONTENT;
    formatOut->lindex = -1;
    formatOut->tymed = TYMED_HGLOBAL;
    return S_OK;
}

HRESULT DataEntityAutomation::SetData(FORMATETC*, STGMEDIUM*, INT) {
    // Offered data is accepted and discarded.
    return S_OK;
}

HRESULT DataEntityAutomation::EnumFormatEtc(DWORD, IEnumFORMATETC** enumerator) {
    // S_OK with a null enumerator: no format list is handed out.
    if (enumerator) *enumerator = nullptr;
    return S_OK;
}

HRESULT DataEntityAutomation::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD* connection) {
    // No advise connection is kept; the returned cookie has all bits set, and DUnadvise accepts
    // any value.
    if (connection) *connection = static_cast<DWORD>(-1);
    return S_OK;
}

HRESULT DataEntityAutomation::DUnadvise(DWORD) {
    return S_OK;
}

HRESULT DataEntityAutomation::EnumDAdvise(IEnumSTATDATA** enumerator) {
    if (enumerator) *enumerator = nullptr;
    return S_OK;
}

HRESULT DataEntityAutomation::GetExposable(void** Result) {
    // The owner is handed out as a TkvExposable pointer without AddRef, so this is not a counted
    // reference.
    if (!Result) return E_POINTER;
    *Result = static_cast<TkvExposable*>(&m_owner);
    return S_OK;
}

} // namespace kv
