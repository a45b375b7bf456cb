/*
 * Wraps an inner control as an ActiveX object: it creates the control, keeps it on a hidden
 * parking window until a container activates it in place, and answers the container through the
 * OLE object, in-place, view, control and persistence interfaces. Its own reference count decides
 * when it is deleted, which is deferred to the message loop while an event is firing or when
 * DestroysLater asks for it. Stored settings go through SaveToBytes and LoadRecords in a versioned
 * binary format built from PublishedProperties, and the property bag goes through the default
 * IDispatch instead. Persistence reads the whole input before it changes any property, and rolls
 * back when a setter fails.
 */
#include "platform/activex/TActiveXControl.h"

#include <cstring>

#include "paint/AmbientUserMode.h"
#include "paint/TDoLater.h"
#include "platform/win/MessageApi.h"
#include "platform/win/WindowApi.h"
#include "platform/com/Bstr.h"
#include "platform/com/ByteReader.h"
#include "platform/com/Dispatcher.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/DataObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"

namespace kv {

namespace {

// Every stream starts with these four bytes, and LoadRecords rejects any stream that does not.
constexpr BYTE kMagic[4] = {'K', 'V', 'P', 'S'};
// Streams larger than this are not settings.
constexpr size_t kMaxStream = 16u << 20;

// Carries the HRESULT that Load hands back through Fail, so damaged, newer and foreign streams
// report different codes.
class TStreamError : public Exception {
public:
    TStreamError(const std::string& message, HRESULT code) : Exception(message), m_code(code) {}
    HRESULT Code() const { return m_code; }

private:
    HRESULT m_code;
};

[[noreturn]] void Damaged() {
    throw TStreamError("The stream is damaged", KV_E_STREAMDAMAGED);
}

// The bytes a value of type vt takes in a record; 0 for text of any length.
size_t FixedSize(VARTYPE vt) {
    // The sizes match the VARIANT fields that DecodeValue copies into: 2 bytes for iVal and
    // boolVal, 4 for lVal and 8 for dblVal.
    switch (vt) {
    case VT_I2:
    case VT_BOOL:
        return 2;
    case VT_I4:
        return 4;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        return 8;
    default:
        return 0;
    }
}

// Only the fixed types above and text can be written, and SaveToBytes and LoadRecords skip or
// reject all others.
bool Storable(VARTYPE vt) {
    return FixedSize(vt) != 0 || vt == VT_BSTR;
}

void Put(std::vector<BYTE>& out, const void* data, size_t size) {
    const auto* p = static_cast<const BYTE*>(data);
    out.insert(out.end(), p, p + size);
}
template <class T> void PutValue(std::vector<BYTE>& out, T value) {
    Put(out, &value, sizeof value);
}

// The value of a record as a VARIANT of its own type.
Variant DecodeValue(VARTYPE vt, const BYTE* data, size_t size) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
    case VT_I2:
        std::memcpy(&v.iVal, data, 2);
        break;
    case VT_BOOL:
        std::memcpy(&v.boolVal, data, 2);
        // Any nonzero stored value reads back as VARIANT_TRUE, so a stored 1 becomes true.
        if (v.boolVal != 0) v.boolVal = VARIANT_TRUE;
        break;
    case VT_I4:
        std::memcpy(&v.lVal, data, 4);
        break;
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        std::memcpy(&v.dblVal, data, 8);
        break;
    case VT_BSTR:
        // Text records hold UTF-8 bytes with no terminator, and their length comes from the
        // record.
        return Variant(std::string_view(reinterpret_cast<const char*>(data), size));
    default:
        // Unreachable from LoadRecords, which has already rejected types that are not storable.
        Damaged();
    }
    return Variant(v);
}

void EncodeValue(std::vector<BYTE>& out, const Variant& value) {
    const VARIANT& v = value.Raw();
    if (v.vt == VT_BSTR) {
        std::string text = Utf8FromBstr(v.bstrVal);
        // Text is written as its UTF-8 byte count followed by the bytes.
        PutValue<uint32_t>(out, static_cast<uint32_t>(text.size()));
        Put(out, text.data(), text.size());
        return;
    }
    const size_t size = FixedSize(v.vt);
    PutValue<uint32_t>(out, static_cast<uint32_t>(size));
    // The union's members share its start, so copying FixedSize bytes from llVal writes just the
    // active field, for example 2 bytes for VT_I2.
    Put(out, &v.llVal, size);
}

bool SameValue(const Variant& a, const Variant& b) {
    try {
        // A comparison that throws counts as different, so the value is written rather than lost.
        return a.Type() == b.Type() && a.Equals(b);
    } catch (...) {
        return false;
    }
}

} // namespace

TActiveXControl::TActiveXControl(TComServer& server, const CLSID& classId, const IID& eventIid)
    : m_live(server), m_classId(classId) {
    // The event interface gets one connection point, and each sink change reaches SinkChanged.
    m_points.Add(eventIid, 1, [this](IDispatch* sink) { SinkChanged(sink); });
}

TActiveXControl::~TActiveXControl() {
    // A deletion still queued would otherwise run on this object after it is gone.
    TDoLater::Cancel(TDoLaterHandler(this, &TActiveXControl::DestroyLater));
    // The inner control goes first, then the sink, the connection points and finally the client
    // site.
    m_control.reset();
    m_eventSink.Reset();
    m_points.Clear();
    m_clientSite.Reset();
}

void TActiveXControl::Initialize() {
    // The temporary reference keeps a Release made during setup from bringing the count to 0 and
    // deleting the object; it is dropped on both paths.
    ++m_ownRefCount;
    try {
        m_control = CreateInnerControl();
        if (m_control) {
            // The inner control is parked and given a handle before InitializeControl runs, so it
            // has a window before any container exists.
            m_control->SetParentWindow(ParkingWindow());
            m_control->HandleNeeded();
        }
        InitializeControl();
    } catch (...) {
        --m_ownRefCount;
        throw;
    }
    --m_ownRefCount;
}

ULONG TActiveXControl::ObjAddRef() {
    return static_cast<ULONG>(++m_ownRefCount);
}

ULONG TActiveXControl::ObjRelease() {
    LONG n = --m_ownRefCount;
    if (n > 0) return static_cast<ULONG>(n);
    if (m_destroying || n < 0) {
        // Releases during the teardown, or one too many while it waits,
        // must not start a second destruction.
        if (n < 0) m_ownRefCount = 0;
        return 0;
    }
    // Resetting to 1 with m_destroying set means that a Release made during teardown brings the
    // count to 0 and returns at the check above, instead of deleting twice.
    m_ownRefCount = 1;
    m_destroying = true;
    // A control released while it fires an event is still running the member
    // that fired: it goes once the message loop is back.
    if (DestroysLater() || m_eventDepth > 0)
        TDoLater::Post(TDoLaterHandler(this, &TActiveXControl::DestroyLater));
    else
        delete this;
    return 0;
}

void TActiveXControl::DestroyLater(TObject*) {
    delete this;
}

void TActiveXControl::SinkChanged(IDispatch* sink) {
    m_eventSink = ComPtr<IDispatch>(sink);
    EventSinkChanged(sink);
}

void* TActiveXControl::FindControlInterface(REFIID iid) {
    // A few base interfaces share a pointer: IOleWindow is answered with IOleInPlaceObject,
    // IViewObject with IViewObject2 and IPersist with IPersistStreamInit. Unknown interfaces give
    // nullptr.
    if (iid == IConnectionPointContainer::Iid) return static_cast<IConnectionPointContainer*>(this);
    if (iid == IOleObject::Iid) return static_cast<IOleObject*>(this);
    if (iid == IOleInPlaceObject::Iid || iid == IOleWindow::Iid) return static_cast<IOleInPlaceObject*>(this);
    if (iid == IOleInPlaceActiveObject::Iid) return static_cast<IOleInPlaceActiveObject*>(this);
    if (iid == IViewObject2::Iid || iid == IViewObject::Iid) return static_cast<IViewObject2*>(this);
    if (iid == IOleControl::Iid) return static_cast<IOleControl*>(this);
    if (iid == IPersistStreamInit::Iid || iid == IPersist::Iid) return static_cast<IPersistStreamInit*>(this);
    if (iid == IPersistPropertyBag::Iid) return static_cast<IPersistPropertyBag*>(this);
    return nullptr;
}

const std::vector<TPublishedProperty>& TActiveXControl::PublishedProperties() const {
    // With this empty list the stream holds only the header and a record count of 0.
    static const std::vector<TPublishedProperty> none;
    return none;
}

// IConnectionPointContainer

HRESULT TActiveXControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
    return m_points.EnumConnectionPoints(points);
}

HRESULT TActiveXControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    return m_points.FindConnectionPoint(iid, point);
}

// IOleObject

HRESULT TActiveXControl::SetClientSite(IOleClientSite* site) {
    m_clientSite = ComPtr<IOleClientSite>(site);
    return S_OK;
}

HRESULT TActiveXControl::GetClientSite(IOleClientSite** site) {
    if (!site) return E_POINTER;
    *site = m_clientSite.Get();
    // With no site stored, the out pointer is null and the call fails; otherwise the caller
    // receives its own reference.
    if (!*site) return E_FAIL;
    (*site)->AddRef();
    return S_OK;
}

HRESULT TActiveXControl::Close(DWORD) {
    // Closing only parks the inner control; the client site and the sinks stay.
    return InPlaceDeactivate();
}

HRESULT TActiveXControl::DoVerb(LONG verb, void*, IOleClientSite* activeSite, LONG, OLEHWND parent,
                                const OLERECT* position) {
    return SafeCall(IOleObject::Iid, [&]() -> HRESULT {
        // A site given here is kept only when SetClientSite has not stored one.
        if (activeSite && !m_clientSite) m_clientSite = ComPtr<IOleClientSite>(activeSite);
        switch (verb) {
        case OLEIVERB_HIDE:
            // Hiding parks the control, just as deactivation does.
            return InPlaceDeactivate();
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE:
            break;
        default:
            return OLEOBJ_S_INVALIDVERB;
        }
        // Without an inner control the verb succeeds but nothing is activated.
        if (!m_control) return S_OK;
        const HWND window = static_cast<HWND>(parent);
        if (!window || window != parent || !IsWindow(window)) return E_INVALIDARG;
        // The order is parent, in-place flag, bounds, visibility and then handle, so the control
        // appears already placed.
        m_control->SetParentWindow(window);
        m_inPlace = true;
        if (position) SetObjectRects(position, nullptr);
        m_control->SetVisible(true);
        m_control->HandleNeeded();
        return S_OK;
    });
}

HRESULT TActiveXControl::GetUserClassID(CLSID* clsid) {
    return GetClassID(clsid);
}

HRESULT TActiveXControl::GetMiscStatus(DWORD, DWORD* status) {
    if (!status) return E_POINTER;
    TComObjectFactory* factory = m_live.Server().FactoryOf(m_classId);
    auto* control = dynamic_cast<TActiveXControlFactory*>(factory);
    *status = control ? control->MiscStatus() : TActiveXControlFactory::kStandardMiscStatus;
    return S_OK;
}

// IOleInPlaceObject

HRESULT TActiveXControl::GetWindow(OLEHWND* window) {
    if (!window) return E_POINTER;
    *window = 0;
    // A window exists only while the control is active in place; a parked control reports none.
    if (!m_control || !m_inPlace) return E_FAIL;
    *window = m_control->Handle();
    return S_OK;
}

HRESULT TActiveXControl::ContextSensitiveHelp(INT) {
    return E_NOTIMPL;
}

HRESULT TActiveXControl::InPlaceDeactivate() {
    return SafeCall(IOleInPlaceObject::Iid, [&] {
        Park();
        return S_OK;
    });
}

HRESULT TActiveXControl::UIDeactivate() {
    return S_OK;
}

HRESULT TActiveXControl::SetObjectRects(const OLERECT* position, const OLERECT*) {
    if (!position) return E_POINTER;
    return SafeCall(IOleInPlaceObject::Iid, [&]() -> HRESULT {
        if (!m_control) return S_OK;
        // For example, left 10 and right 110 give width 100; a reversed rect gives a negative
        // width and is refused.
        const int width = position->right - position->left, height = position->bottom - position->top;
        if (width < 0 || height < 0) return E_INVALIDARG;
        m_control->SetBounds(position->left, position->top, width, height);
        return S_OK;
    });
}

HRESULT TActiveXControl::ReactivateAndUndo() {
    return E_NOTIMPL;
}

// IViewObject2

HRESULT TActiveXControl::Draw(DWORD aspect, LONG, void*, void*, OLEHDC, OLEHDC drawDC, const OLERECT* bounds,
                              const OLERECT*, void*, uintptr_t) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!bounds) return E_INVALIDARG;
    const HDC dc = static_cast<HDC>(drawDC);
    if (!dc || dc != drawDC) return E_INVALIDARG;
    return SafeCall(IViewObject2::Iid, [&]() -> HRESULT {
        if (!m_control) return S_OK;
        // The caller's DC state is saved so that the clip added below is undone, whether PaintTo
        // returns or throws.
        const int saved = SaveDC(dc);
        if (!saved) return E_INVALIDARG; // not a device context
        IntersectClipRect(dc, bounds->left, bounds->top, bounds->right, bounds->bottom);
        try {
            m_control->PaintTo(dc, bounds->left, bounds->top);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
        return S_OK;
    });
}

HRESULT TActiveXControl::GetColorSet(DWORD, LONG, void*, void*, OLEHDC, void** colorSet) {
    if (colorSet) *colorSet = nullptr;
    return S_FALSE;
}

HRESULT TActiveXControl::Freeze(DWORD, LONG, void*, DWORD* freeze) {
    if (freeze) *freeze = 0;
    return E_NOTIMPL;
}

HRESULT TActiveXControl::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

HRESULT TActiveXControl::SetAdvise(DWORD, DWORD, IUnknown*) {
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TActiveXControl::GetAdvise(DWORD* aspects, DWORD* flags, IUnknown** sink) {
    if (aspects) *aspects = 0;
    if (flags) *flags = 0;
    if (sink) *sink = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT TActiveXControl::GetExtent(DWORD aspect, LONG, void*, OLESIZE* size) {
    if (!size) return E_POINTER;
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    // Pixels at 96 per inch in hundredths of a millimetre.
    const int width = m_control ? m_control->Width() : 0, height = m_control ? m_control->Height() : 0;
    // 96 pixels is one inch, or 2540; for example, 100 pixels gives 2645.83, which rounds to 2646.
    size->cx = static_cast<LONG>(Round(width * 2540.0 / 96.0));
    size->cy = static_cast<LONG>(Round(height * 2540.0 / 96.0));
    return S_OK;
}

void TActiveXControl::Park() {
    // The flag is cleared even without an inner control, so GetWindow fails afterwards.
    m_inPlace = false;
    if (m_control) m_control->SetParentWindow(ParkingWindow());
}

bool TActiveXControl::UserMode() {
    return AmbientUserMode(Identity());
}

HWND TActiveXControl::ParkingWindow() {
    static const char* const className = "KvParkingWindow";
    static HWND window = 0;
    // The window is shared by every control and made again only after it is destroyed.
    if (window && IsWindow(window)) return window;
    if (!IsClassRegistered(className)) {
        WNDCLASS wc;
        wc.lpszClassName = className;
        wc.lpfnWndProc = &DefWindowProc;
        RegisterClass(wc);
    }
    // Never shown: a control parked here is invisible and needs no container.
    window = CreateWindow(className, "", 0, 0, 0, 0, 0, 0);
    return window;
}

// IOleControl

HRESULT TActiveXControl::GetControlInfo(CONTROLINFO*) {
    return E_NOTIMPL;
}

HRESULT TActiveXControl::OnMnemonic(MSG*) {
    return E_NOTIMPL;
}

HRESULT TActiveXControl::OnAmbientPropertyChange(DISPID) {
    return S_OK;
}

HRESULT TActiveXControl::FreezeEvents(INT freeze) {
    // The count never drops below 0, so an unfreeze without a freeze is ignored.
    if (freeze)
        ++m_freezeCount;
    else if (m_freezeCount > 0)
        --m_freezeCount;
    return S_OK;
}

// IPersist

HRESULT TActiveXControl::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = m_classId;
    return S_OK;
}

// IPersistStreamInit
//
// The stream: "KVPS", the major and minor format version (16 bits each), the
// class id, the number of records (32 bits), then per record the property's
// name (16-bit length, UTF-8), its type (16 bits), the value's length (32
// bits) and the value. Numbers are little-endian.

std::vector<BYTE> TActiveXControl::SaveToBytes() const {
    // The header takes 4 + 2 + 2 + 16 + 4 = 28 bytes before any record.
    std::vector<BYTE> out(std::begin(kMagic), std::end(kMagic));
    out.reserve(256);
    PutValue<uint16_t>(out, kStreamMajor);
    PutValue<uint16_t>(out, kStreamMinor);
    Put(out, &m_classId, sizeof m_classId);
    const size_t countAt = out.size();
    // The record count is a placeholder until the loop has counted what it wrote, and it is
    // patched in afterwards.
    PutValue<uint32_t>(out, 0);
    uint32_t count = 0;
    // The property getters take a non-const control, so the const object is cast to reach them.
    auto& self = const_cast<TActiveXControl&>(*this);
    for (const TPublishedProperty& p : PublishedProperties()) {
        if (!p.stored || !Storable(p.type)) continue;
        Variant value = p.get(self).ChangeType(p.type);
        // Values equal to their default are left out, and LoadRecords puts the default back for
        // any missing property. For example, an I4 property with a 4-byte name takes 2 + 4 + 2 + 4
        // + 4 = 16 bytes.
        if (SameValue(value, p.defaultValue.ChangeType(p.type))) continue;
        PutValue<uint16_t>(out, static_cast<uint16_t>(p.name.size()));
        Put(out, p.name.data(), p.name.size());
        PutValue<uint16_t>(out, p.type);
        EncodeValue(out, value);
        ++count;
    }
    std::memcpy(out.data() + countAt, &count, sizeof count);
    return out;
}

void TActiveXControl::LoadFromBytes(const std::vector<BYTE>& bytes) {
    try {
        LoadRecords(bytes);
    } catch (const EReadPastEnd&) {
        Damaged();
    }
}

void TActiveXControl::LoadRecords(const std::vector<BYTE>& bytes) {
    TByteReader in(bytes.data(), bytes.size());
    if (std::memcmp(in.Take(sizeof kMagic), kMagic, sizeof kMagic) != 0) Damaged();
    const auto major = in.Get<uint16_t>();
    // The minor version is read only to move past it.
    in.Get<uint16_t>(); // a newer minor version only adds records, which are skipped
    if (major > kStreamMajor) throw TStreamError("The stream was written by a newer version", KV_E_STREAMNEWER);
    if (major == 0) Damaged();
    CLSID clsid;
    std::memcpy(&clsid, in.Take(sizeof clsid), sizeof clsid);
    if (!(clsid == m_classId)) throw TStreamError("The stream belongs to another class", KV_E_STREAMDAMAGED);
    const auto count = in.Get<uint32_t>();
    // Each record takes at least 8 bytes.
    if (count > in.Left() / 8) Damaged();

    // The whole stream is read and checked before anything is set.
    std::vector<std::pair<const TPublishedProperty*, Variant>> values;
    const auto& properties = PublishedProperties();
    for (uint32_t i = 0; i < count; ++i) {
        const auto nameLength = in.Get<uint16_t>();
        std::string name(reinterpret_cast<const char*>(in.Take(nameLength)), nameLength);
        const auto vt = in.Get<uint16_t>();
        const auto length = in.Get<uint32_t>();
        const BYTE* data = in.Take(length);
        const TPublishedProperty* target = nullptr;
        for (const auto& p : properties)
            if (p.name == name) target = &p;
        // The record's bytes have already been consumed, so skipping it keeps the reader aligned.
        if (!target) continue; // written by a version with more properties
        // A fixed type must have exactly its size, and text may have any length.
        if (!Storable(vt) || (FixedSize(vt) && FixedSize(vt) != length)) Damaged();
        Variant value = DecodeValue(vt, data, length);
        try {
            value = value.ChangeType(target->type);
        } catch (const std::exception&) {
            Damaged();
        }
        values.emplace_back(target, std::move(value));
    }
    // Trailing bytes after the counted records make the stream count as damaged.
    if (!in.AtEnd()) Damaged();

    // Properties not in the stream return to their defaults; a setter that
    // refuses a value puts back what was there.
    std::vector<std::pair<const TPublishedProperty*, Variant>> before;
    for (const auto& p : properties)
        if (p.stored && Storable(p.type)) before.emplace_back(&p, p.get(*this));
    // m_loading is true while the setters run and false again on every exit, throws included.
    struct LoadingScope {
        bool& flag;
        explicit LoadingScope(bool& f) : flag(f) { flag = true; }
        ~LoadingScope() { flag = false; }
    } loading(m_loading);
    try {
        for (const auto& [p, _] : before) {
            // A property given twice in the stream takes its first value.
            auto given = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == p; });
            p->set(*this, given != values.end() ? given->second : p->defaultValue);
        }
    } catch (...) {
        for (const auto& [p, value] : before) {
            // Each old value is put back on its own, so one failing setter does not stop the
            // others.
            try {
                p->set(*this, value);
            } catch (...) {
            }
        }
        throw;
    }
    // The control counts as clean only after every setter succeeded.
    m_dirty = false;
}

HRESULT TActiveXControl::IsDirty() {
    return m_dirty ? S_OK : S_FALSE;
}

HRESULT TActiveXControl::Load(IStream* stream) {
    if (!stream) return E_POINTER;
    return SafeCall(IPersistStreamInit::Iid, [&]() -> HRESULT {
        std::vector<BYTE> bytes;
        BYTE buffer[4096];
        // The stream is read in 4 KB chunks until a read returns 0 bytes.
        for (;;) {
            ULONG read = 0;
            HRESULT hr = stream->Read(buffer, sizeof buffer, &read);
            if (FAILED(hr)) return hr;
            // A stream that reports more bytes than were asked for is refused before the buffer is
            // copied.
            if (read > sizeof buffer) return E_UNEXPECTED;
            bytes.insert(bytes.end(), buffer, buffer + read);
            // The size is checked before the end-of-stream check, so a full final chunk cannot
            // slip past the limit.
            if (bytes.size() > kMaxStream) return Fail(IPersistStreamInit::Iid, "The stream is too large", KV_E_STREAMDAMAGED);
            if (read == 0) break;
        }
        try {
            LoadFromBytes(bytes);
        } catch (const TStreamError& e) {
            // Stream errors become a failure with their own message and HRESULT.
            return Fail(IPersistStreamInit::Iid, e.what(), e.Code());
        }
        return S_OK;
    });
}

HRESULT TActiveXControl::Save(IStream* stream, INT clearDirty) {
    if (!stream) return E_POINTER;
    return SafeCall(IPersistStreamInit::Iid, [&]() -> HRESULT {
        std::vector<BYTE> bytes = SaveToBytes();
        ULONG written = 0;
        HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        if (FAILED(hr)) return hr;
        // A partial write counts as a full medium, and the dirty flag stays set.
        if (written != bytes.size()) return STG_E_MEDIUMFULL;
        if (clearDirty) m_dirty = false;
        return S_OK;
    });
}

HRESULT TActiveXControl::GetSizeMax(uint64_t* size) {
    if (!size) return E_POINTER;
    return SafeCall(IPersistStreamInit::Iid, [&] {
        *size = SaveToBytes().size();
        return S_OK;
    });
}

HRESULT TActiveXControl::InitNew() {
    return S_OK;
}

// IPersistPropertyBag: every property of the default interface that can be
// read and written, by member name, through the control's own IDispatch.

namespace {
// Pairs the getter and the setter that share one DISPID.
struct TBagProperty {
    const TMemberInfo* get;
    const TMemberInfo* put;
};

std::vector<TBagProperty> BagProperties(const TInterfaceInfo& info) {
    std::vector<TBagProperty> out;
    for (int i = 0; i < info.memberCount; ++i) {
        const TMemberInfo& m = info.members[i];
        // Only getters with no arguments and a return value are considered, and object-typed
        // values are skipped.
        if (m.kind != INVOKE_PROPERTYGET || m.paramCount != 0 || !m.hasRetval) continue;
        const VARTYPE vt = m.params[0].vt;
        if (vt == VT_DISPATCH || vt == VT_UNKNOWN) continue;
        for (int j = 0; j < info.memberCount; ++j) {
            const TMemberInfo& put = info.members[j];
            // The first setter with the same DISPID and one argument is used.
            if (put.dispid == m.dispid && put.kind == INVOKE_PROPERTYPUT && put.paramCount == 1) {
                out.push_back({&m, &put});
                break;
            }
        }
    }
    return out;
}
} // namespace

HRESULT TActiveXControl::Load(IPropertyBag* bag, IErrorLog* errorLog) {
    if (!bag) return E_POINTER;
    return SafeCall(IPersistPropertyBag::Iid, [&]() -> HRESULT {
        HRESULT result = S_OK;
        IDispatch* self = DefaultDispatch();
        for (const TBagProperty& p : BagProperties(DefaultDispatchInfo())) {
            std::u16string name = Utf8ToUtf16(p.get->name);
            Variant value;
            // A property the bag cannot provide is skipped and keeps its current value.
            if (FAILED(bag->Read(reinterpret_cast<LPCOLESTR>(name.c_str()), &value.Raw(), errorLog))) continue;
            // By IDispatch convention a property put passes its value as the named argument
            // DISPID_PROPERTYPUT.
            DISPID named = DISPID_PROPERTYPUT;
            DISPPARAMS params{&value.Raw(), &named, 1, 1};
            EXCEPINFO exception{};
            HRESULT hr = self->Invoke(p.put->dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params,
                                      nullptr, &exception, nullptr);
            if (FAILED(hr)) {
                // Missing error details are filled from the HRESULT so that the log entry is never
                // empty.
                if (!exception.bstrDescription) exception.bstrDescription = BstrFromUtf8(HResultText(hr));
                if (!exception.scode) exception.scode = hr;
                if (errorLog) errorLog->AddError(reinterpret_cast<LPCOLESTR>(name.c_str()), &exception);
                // The EXCEPINFO strings are freed here whether or not an error log took the entry.
                SysFreeString(exception.bstrSource);
                SysFreeString(exception.bstrDescription);
                SysFreeString(exception.bstrHelpFile);
                // The load goes on with the remaining properties, but it reports E_FAIL once any
                // setter failed.
                if (SUCCEEDED(result)) result = E_FAIL;
            }
        }
        return result;
    });
}

HRESULT TActiveXControl::Save(IPropertyBag* bag, INT clearDirty, INT) {
    if (!bag) return E_POINTER;
    return SafeCall(IPersistPropertyBag::Iid, [&]() -> HRESULT {
        IDispatch* self = DefaultDispatch();
        for (const TBagProperty& p : BagProperties(DefaultDispatchInfo())) {
            Variant value;
            DISPPARAMS none{nullptr, nullptr, 0, 0};
            HRESULT hr = self->Invoke(p.get->dispid, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none,
                                      &value.Raw(), nullptr, nullptr);
            // The first getter or bag write that fails ends the save with its HRESULT, and the
            // dirty flag stays set.
            if (FAILED(hr)) return hr;
            std::u16string name = Utf8ToUtf16(p.get->name);
            hr = bag->Write(reinterpret_cast<LPCOLESTR>(name.c_str()), &value.Raw());
            if (FAILED(hr)) return hr;
        }
        if (clearDirty) m_dirty = false;
        return S_OK;
    });
}

void WaitForDeferredCalls(TComServer& server) {
    // The server counts itself busy while deferred calls, such as a pending DestroyLater, are
    // still queued.
    server.AddBusyCheck([] { return TDoLater::Count() > 0; });
}

} // namespace kv
