#pragma once
// TActiveXControl: the automation object of an embeddable control over one
// windowed inner control. Until a container activates it, the inner control
// sits in a hidden parking window, so nothing needs a container. It owns
// the event point (one sink), counts its own references (OwnRefCount) and
// decides when its last release destroys it, freezes events for its
// container, and saves and loads its published properties through
// IPersistStreamInit and, by member name, through IPersistPropertyBag.
//
// A control class derives from TActiveXControlFor<Impl, DefaultInterface,
// EventInterface>, implements the default interface's members and creates
// its objects through Create.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/AutoObject.h"
#include "platform/com/ComServer.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/OleException.h"
#include "platform/com/OleObject.h"
#include "platform/com/Persist.h"
#include "platform/com/Variant.h"
#include "platform/ui/Method.h"
#include "platform/ui/TWinControl.h"

namespace kv {


class TActiveXControl;

// A published property of a control class: what the stream persistence saves
// when the value differs from the declared default.
struct TPublishedProperty {
    std::string name;
    VARTYPE type; // VT_I2, VT_I4, VT_R8, VT_BOOL, VT_DATE, VT_CY, VT_BSTR
    std::function<Variant(TActiveXControl&)> get;
    std::function<void(TActiveXControl&, const Variant&)> set;
    Variant defaultValue;
    bool stored{true};
};

class TActiveXControl : public TAutoObject,
                        public IConnectionPointContainer,
                        public TOleObjectBase,
                        public IOleInPlaceObject,
                        public IOleInPlaceActiveObject,
                        public IViewObject2,
                        public IOleControl,
                        public IPersistStreamInit,
                        public IPersistPropertyBag {
public:
    // The stream format this build writes and the newest major version it reads.
    static constexpr uint16_t kStreamMajor = 1;
    static constexpr uint16_t kStreamMinor = 0;

    ~TActiveXControl() override;

    // The reference count that decides destruction.
    LONG OwnRefCount() const { return m_ownRefCount.load(); }
    ULONG ObjAddRef() override;
    ULONG ObjRelease() override;

    // With AsyncRelease the last release leaves the destruction to a
    // deferred call; without it the control is freed before Release returns,
    // unless an event is being fired then.
    bool AsyncRelease() const { return m_asyncRelease; }
    void SetAsyncRelease(bool value) { m_asyncRelease = value; }
    // Whether the last release leaves the destruction to a deferred call; a
    // control that always defers answers true whatever AsyncRelease says.
    virtual bool DestroysLater() const { return m_asyncRelease; }

    // The host's sink of the event interface, or null.
    IDispatch* EventSink() const { return m_eventSink.Get(); }
    bool EventsFrozen() const { return m_freezeCount > 0; }
    // Whether the stream persistence is setting properties now.
    bool Loading() const { return m_loading; }
    bool Destroying() const { return m_destroying; }

    // Raises an event: call(sink) fires it through a generated helper. Nothing
    // happens without a sink or while events are frozen. The control and the
    // sink stay alive through the call; the sink's failure is thrown as
    // EOleException with its message.
    template <class F> void FireEvent(F&& call) {
        if (m_freezeCount > 0 || !m_eventSink) return;
        ComPtr<IDispatch> sink = m_eventSink;
        TEventScope scope(*this);
        HRESULT hr = call(sink.Get());
        if (FAILED(hr)) OleCheck(hr, true);
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    // IOleObject
    HRESULT SetClientSite(IOleClientSite* site) override;
    HRESULT GetClientSite(IOleClientSite** site) override;
    HRESULT Close(DWORD saveOption) override;
    HRESULT DoVerb(LONG verb, void* message, IOleClientSite* activeSite, LONG index, OLEHWND parent,
                   const OLERECT* position) override;
    HRESULT GetUserClassID(CLSID* clsid) override;
    HRESULT GetMiscStatus(DWORD aspect, DWORD* status) override;
    // IOleInPlaceObject
    HRESULT GetWindow(OLEHWND* window) override;
    HRESULT ContextSensitiveHelp(INT enterMode) override;
    HRESULT InPlaceDeactivate() override;
    HRESULT UIDeactivate() override;
    HRESULT SetObjectRects(const OLERECT* position, const OLERECT* clip) override;
    HRESULT ReactivateAndUndo() override;
    // IOleInPlaceActiveObject: the control's window handles its own keys.
    HRESULT TranslateAccelerator(void*) override { return S_FALSE; }
    HRESULT OnFrameWindowActivate(INT) override { return S_OK; }
    HRESULT OnDocWindowActivate(INT) override { return S_OK; }
    HRESULT ResizeBorder(const OLERECT*, IUnknown*, INT) override { return S_OK; }
    HRESULT EnableModeless(INT) override { return S_OK; }
    // IViewObject2: the inner control drawn into any DC, at the top-left of
    // the bounds and clipped to them.
    HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, OLEHDC targetDC, OLEHDC drawDC,
                 const OLERECT* bounds, const OLERECT* metafileBounds, void* continueProc,
                 uintptr_t continueArg) override;
    HRESULT GetColorSet(DWORD, LONG, void*, void*, OLEHDC, void** colorSet) override;
    HRESULT Freeze(DWORD, LONG, void*, DWORD* freeze) override;
    HRESULT Unfreeze(DWORD) override;
    HRESULT SetAdvise(DWORD, DWORD, IUnknown*) override;
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IUnknown** sink) override;
    HRESULT GetExtent(DWORD aspect, LONG index, void* targetDevice, OLESIZE* size) override;

    // The inner control, or null for a control without one.
    TWinControl* Control() const { return m_control.get(); }
    // The container's ambient user mode; true without a container.
    bool UserMode();
    // The hidden window that holds inner controls no container shows (one per process).
    static HWND ParkingWindow();
    // IOleControl
    HRESULT GetControlInfo(CONTROLINFO* info) override;
    HRESULT OnMnemonic(MSG* message) override;
    HRESULT OnAmbientPropertyChange(DISPID id) override;
    HRESULT FreezeEvents(INT freeze) override;
    // IPersist, IPersistStreamInit, IPersistPropertyBag
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, INT clearDirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT InitNew() override;
    HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) override;
    HRESULT Save(IPropertyBag* bag, INT clearDirty, INT saveAllProperties) override;

    // The stream persistence in C++ terms: bytes out, bytes in. Load throws
    // on a stream it refuses and then has changed nothing.
    std::vector<BYTE> SaveToBytes() const;
    void LoadFromBytes(const std::vector<BYTE>& bytes);

    void SetDirty() { m_dirty = true; }

protected:
    TActiveXControl(TComServer& server, const CLSID& classId, const IID& eventIid);

    // Makes the inner control (owned by this object from then on); null for none.
    virtual std::unique_ptr<TWinControl> CreateInnerControl() { return nullptr; }
    // Runs once, with OwnRefCount raised by one, after the inner control exists.
    virtual void InitializeControl() {}
    // Hears every change of the event sink.
    virtual void EventSinkChanged(IDispatch* sink) {}
    // The class's published properties, in saving order.
    virtual const std::vector<TPublishedProperty>& PublishedProperties() const;
    // The default interface: its IDispatch and its member table.
    virtual IDispatch* DefaultDispatch() = 0;
    virtual const TInterfaceInfo& DefaultDispatchInfo() const = 0;

    void* FindControlInterface(REFIID iid);
    void Initialize();

private:
    // Holds the control through an event; a last release inside it is deferred.
    class TEventScope {
    public:
        explicit TEventScope(TActiveXControl& control) : m_control(control) {
            ++m_control.m_eventDepth;
            m_control.ObjAddRef();
        }
        ~TEventScope() {
            m_control.ObjRelease();
            --m_control.m_eventDepth;
        }

    private:
        TActiveXControl& m_control;
    };

    void DestroyLater(TObject* Param);
    void LoadRecords(const std::vector<BYTE>& bytes);
    void SinkChanged(IDispatch* sink);

    void Park();

    TComServerObject m_live;
    std::unique_ptr<TWinControl> m_control;
    bool m_inPlace{false};
    CLSID m_classId;
    TConnectionPoints m_points{*this};
    ComPtr<IDispatch> m_eventSink;
    ComPtr<IOleClientSite> m_clientSite;
    std::atomic<LONG> m_ownRefCount{0};
    int m_eventDepth{0};
    int m_freezeCount{0};
    bool m_asyncRelease{false};
    bool m_destroying{false};
    bool m_loading{false};
    bool m_dirty{false};
};

// The plumbing of a control class Impl with its default dual interface I
// (implemented by Impl's Auto_ members).
template <class Impl, class I> class TActiveXControlFor : public TActiveXControl, public TGuardedImpl<I, Impl> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return ObjQueryInterface(iid, object); }
    ULONG AddRef() override { return ObjAddRef(); }
    ULONG Release() override { return ObjRelease(); }
    IUnknown* Identity() override { return static_cast<I*>(this); }

    // A new control with one reference, initialised.
    template <class... Args> static ComPtr<IUnknown> Create(Args&&... args) {
        auto* control = new Impl(std::forward<Args>(args)...);
        ComPtr<IUnknown> held(control->Identity());
        control->Initialize();
        return held;
    }

protected:
    TActiveXControlFor(TComServer& server, const CLSID& classId, const IID& eventIid)
        : TActiveXControl(server, classId, eventIid) {}
    void* FindInterface(REFIID iid) override {
        if (iid == I::Iid || iid == IDispatch::Iid) return static_cast<I*>(this);
        if constexpr (requires { typename I::Base; }) {
            void* base = detail::MatchInterface<typename I::Base>(static_cast<typename I::Base*>(this), iid);
            if (base && iid != IUnknown::Iid) return base;
        }
        return FindControlInterface(iid);
    }
    IDispatch* DefaultDispatch() override { return static_cast<I*>(this); }
    const TInterfaceInfo& DefaultDispatchInfo() const override { return I::DispatchInfo(); }
};

// Makes DllCanUnloadNow wait for the deferred calls of the server library
// it is linked into.
void WaitForDeferredCalls(TComServer& server);

} // namespace kv
