/*
 * Exposes one Gantt time item to automation. Reference counting and queries go to the item; plain
 * fields are read and written by macro-made accessors with no check beyond a nil out pointer;
 * Style and the text members run their bodies inside m_object.SafeCall with
 * IID_IkvDataEntity_GantTime2. The short text get and set go through their Ex forms with trpInside
 * placements.
 */
#include "gantt/GantTimeAutomation.h"

#include <memory>
#include <string>

#include "gantt/TGantRow.h"
#include "gantt/TkvDataEntity_GantTime.h"
#include "platform/com/Bstr.h"
#include "platform/com/OleAuto.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

HRESULT GantTimeAutomation::QueryInterface(REFIID iid, void** object) {
    return m_item.ObjQueryInterface(iid, object);
}
ULONG GantTimeAutomation::AddRef() {
    return m_item.ObjAddRef();
}
ULONG GantTimeAutomation::Release() {
    return m_item.ObjRelease();
}

IkvDataEntity& GantTimeAutomation::Entity() {
    return *m_item.Interface();
}

// The get rejects a nil out pointer with E_POINTER; the put stores the value unconverted and
// unchecked, so for example a negative FixedSize or a Start after Stop is accepted.
#define KV_ITEM_FIELD(Name, Type, Field, FromInner, ToInner)                                               \
    HRESULT GantTimeAutomation::get_##Name(Type* Value) {                                                     \
        if (!Value) return E_POINTER;                                                                         \
        *Value = FromInner(m_item.Field);                                                                     \
        return S_OK;                                                                                          \
    }                                                                                                         \
    HRESULT GantTimeAutomation::put_##Name(Type Value) {                                                      \
        m_item.Field = ToInner(Value);                                                                        \
        return S_OK;                                                                                          \
    }
// Identity conversion: these fields share the host's types.
#define KV_SAME(v) (v)

KV_ITEM_FIELD(Start, DATE, Start, KV_SAME, KV_SAME)
KV_ITEM_FIELD(Stop, DATE, Stop, KV_SAME, KV_SAME)
KV_ITEM_FIELD(Color, int32_t, Color, KV_SAME, KV_SAME)
KV_ITEM_FIELD(FixedSize, int32_t, FixedSize, KV_SAME, KV_SAME)
KV_ITEM_FIELD(ImageIndex, int32_t, ImageIndex, KV_SAME, KV_SAME)
KV_ITEM_FIELD(TopInset, int32_t, TopInset, KV_SAME, KV_SAME)
KV_ITEM_FIELD(BottomInset, int32_t, BottomInset, KV_SAME, KV_SAME)
KV_ITEM_FIELD(SubCol, int32_t, SubCol, KV_SAME, KV_SAME)

#undef KV_ITEM_FIELD
#undef KV_SAME

HRESULT GantTimeAutomation::get_Style(TxTimeStyle* Value) {
    if (!Value) return E_POINTER;
    *Value = static_cast<TxTimeStyle>(m_item.Style);
    return S_OK;
}

// The ordinal is checked against tsNormal..tsPipe before anything is stored; e.g. one past tsPipe
// throws EInvalidArgument and leaves Style as it was.
HRESULT GantTimeAutomation::put_Style(TxTimeStyle Value) {
    return m_object.SafeCall(IID_IkvDataEntity_GantTime2, [&] {
        auto ordinal = static_cast<int32_t>(Value);
        if (ordinal < tsNormal || ordinal > tsPipe)
            throw EInvalidArgument("Style " + std::to_string(ordinal) + " is not a time item style");
        m_item.Style = static_cast<TTimeStyle>(ordinal);
        return S_OK;
    });
}

HRESULT GantTimeAutomation::get_Row(IGantRow** Value) {
    if (!Value) return E_POINTER;
    // A time item without a row answers S_OK with nil; otherwise the caller gets IGantRow from the
    // row's query.
    TGantRow* row = m_item.Row();
    IGantRow* row1 = nullptr;
    if (row) row->ObjQueryInterface(IGantRow::Iid, reinterpret_cast<void**>(&row1));
    *Value = row1;
    return S_OK;
}

// ---- Texts ----

TkvTimeItemTextCollection& GantTimeAutomation::Texts() {
    return m_item.Texts.Get();
}

// Reads Made() and answers 0 when it gives nil; the other text members go through Texts(), that is
// Get().
HRESULT GantTimeAutomation::TimeItemsTextCount(int32_t* Result) {
    if (!Result) return E_POINTER;
    *Result = m_item.Texts.Made() ? m_item.Texts.Made()->Count() : 0;
    return S_OK;
}

HRESULT GantTimeAutomation::TimeItemsTextAdd() {
    return m_object.SafeCall(IID_IkvDataEntity_GantTime2, [&] {
        Texts().Add("", 0, 0, -1);
        return S_OK;
    });
}

// The index goes to Delete as given.
HRESULT GantTimeAutomation::TimeItemsTextRemove(int32_t index) {
    return m_object.SafeCall(IID_IkvDataEntity_GantTime2, [&] {
        Texts().Delete(index);
        return S_OK;
    });
}

HRESULT GantTimeAutomation::TimeItemsTextGet(int32_t index, BSTR* Value, int32_t* X, int32_t* Y,
                                             int32_t* FontIndex) {
    // The placements are read into locals and dropped, so only text, position and font reach the
    // caller.
    TxTextRectPlace x = TxTextRectPlace::trpInside, y = TxTextRectPlace::trpInside;
    return TimeItemsTextGetEx(index, Value, X, Y, FontIndex, &x, &y);
}

HRESULT GantTimeAutomation::TimeItemsTextSet(int32_t index, BSTR Value, int32_t X, int32_t Y,
                                             int32_t FontIndex) {
    // Both placements are set to trpInside, replacing what the entry held.
    return TimeItemsTextSetEx(index, Value, X, Y, FontIndex, TxTextRectPlace::trpInside,
                              TxTextRectPlace::trpInside);
}

HRESULT GantTimeAutomation::TimeItemsTextGetEx(int32_t index, BSTR* Value, int32_t* X, int32_t* Y,
                                               int32_t* FontIndex, TxTextRectPlace* aTextRectPlaceX,
                                               TxTextRectPlace* aTextRectPlaceY) {
    // Every out pointer is checked before SafeCall runs; one nil among the six gives E_POINTER and
    // nothing is read.
    if (!Value || !X || !Y || !FontIndex || !aTextRectPlaceX || !aTextRectPlaceY) return E_POINTER;
    return m_object.SafeCall(IID_IkvDataEntity_GantTime2, [&] {
        const TkvTimeItemText& text = *Texts().Items(index);
        // The new BSTR is built before the old one is freed, so if the conversion throws *Value is
        // left as it was; *Value must hold nil or a valid BSTR on entry.
        BSTR value = BstrFromUtf8(text.Text);
        SysFreeString(*Value);
        *Value = value;
        *X = text.X;
        *Y = text.Y;
        *FontIndex = text.FontIndex;
        *aTextRectPlaceX = text.TextRectPlaceX;
        *aTextRectPlaceY = text.TextRectPlaceY;
        return S_OK;
    });
}

HRESULT GantTimeAutomation::TimeItemsTextSetEx(int32_t index, BSTR Value, int32_t X, int32_t Y,
                                               int32_t FontIndex, TxTextRectPlace aTextRectPlaceX,
                                               TxTextRectPlace aTextRectPlaceY) {
    return m_object.SafeCall(IID_IkvDataEntity_GantTime2, [&] {
        // The entry is looked up before anything else, and the placements are checked before any
        // write; text, position and font then go through setters, the placements straight into
        // fields.
        TkvTimeItemText& text = *Texts().Items(index);
        // Checked before anything is stored: a bad placement changes nothing.
        TkvTimeItemTextCollection::CheckPlaces(aTextRectPlaceX, aTextRectPlaceY);
        std::string value = Utf8FromBstr(Value);
        text.SetText(value);
        text.SetPosition(X, Y);
        text.SetFontIndex(FontIndex);
        text.TextRectPlaceX = aTextRectPlaceX;
        text.TextRectPlaceY = aTextRectPlaceY;
        return S_OK;
    });
}

} // namespace kv
