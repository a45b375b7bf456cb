#pragma once
// The container side of an embedded control: the object asks its client site
// for the container's ambient properties (user mode, fonts, colours) through
// the site's IDispatch.
#include "platform/com/Unknown.h"

namespace kv {

// Ambient property ids a container answers on its client site's IDispatch.
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;

// What the control knows of its container. The control only queries it for
// IDispatch; the rest of the function table is there so that a container's
// real site fits it.
struct IOleClientSite : IUnknown {
    static constexpr GUID Iid{0x00000118, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IUnknown** moniker) = 0;
    virtual HRESULT GetContainer(IUnknown** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(int32_t show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

// Verbs a container asks an embedded object to carry out.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_HIDE = -3;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;

constexpr HRESULT OLE_E_NOT_INPLACEACTIVE = MakeHResult(0x80040010);
constexpr HRESULT OLEOBJ_S_INVALIDVERB = MakeHResult(0x00040180);
constexpr HRESULT OLE_S_USEREG = MakeHResult(0x00040000);

// A window handle as the binary interface passes it: pointer-sized.
using OLEHWND = uintptr_t;

// A rectangle in the binary interface: left, top, right, bottom.
struct OLERECT {
    LONG left, top, right, bottom;
};

// The embedded object, in table order. A control answers the members it
// needs for in-place activation in a container's window; the others say so.
struct IOleObject : IUnknown {
    static constexpr GUID Iid{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    // The site with a new reference, or null and a failure while there is none.
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApp, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IUnknown* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IUnknown** moniker) = 0;
    virtual HRESULT InitFromData(IUnknown* data, INT creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IUnknown** data) = 0;
    // Shows the object in parent at position (parent's client coordinates).
    virtual HRESULT DoVerb(LONG verb, void* message, IOleClientSite* activeSite, LONG index, OLEHWND parent,
                           const OLERECT* position) = 0;
    virtual HRESULT EnumVerbs(IUnknown** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* userType) = 0;
    virtual HRESULT SetExtent(DWORD aspect, void* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, void* size) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IUnknown** advise) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(void* palette) = 0;
};

// An IOleObject whose members beyond the client site answer E_NOTIMPL, for
// objects that only need a site.
class TOleObjectBase : public IOleObject {
public:
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override { return S_OK; }
    HRESULT SetMoniker(DWORD, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown** moniker) override { return Nothing(moniker); }
    HRESULT InitFromData(IUnknown*, INT, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IUnknown** data) override { return Nothing(data); }
    HRESULT DoVerb(LONG, void*, IOleClientSite*, LONG, OLEHWND, const OLERECT*) override { return E_NOTIMPL; }
    HRESULT EnumVerbs(IUnknown** verbs) override { return Nothing(verbs); }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetUserType(DWORD, LPOLESTR* userType) override {
        if (userType) *userType = nullptr;
        return OLE_S_USEREG;
    }
    HRESULT SetExtent(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, void*) override { return E_NOTIMPL; }
    HRESULT Advise(IUnknown*, DWORD* connection) override {
        if (connection) *connection = 0;
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT Unadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumAdvise(IUnknown** advise) override { return Nothing(advise); }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override {
        if (status) *status = 0;
        return OLE_S_USEREG;
    }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

protected:
    static HRESULT Nothing(IUnknown** out) {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
};

struct IOleWindow : IUnknown {
    static constexpr GUID Iid{0x00000114, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT GetWindow(OLEHWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(INT enterMode) = 0;
};

// An object active in its container's window: the container moves it and
// sends it back.
struct IOleInPlaceObject : IOleWindow {
    using Base = IOleWindow;
    static constexpr GUID Iid{0x00000113, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const OLERECT* position, const OLERECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

// The active object's side of keyboard and frame handling in a container.
struct IOleInPlaceActiveObject : IOleWindow {
    using Base = IOleWindow;
    static constexpr GUID Iid{0x00000117, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT TranslateAccelerator(void* message) = 0;
    virtual HRESULT OnFrameWindowActivate(INT activate) = 0;
    virtual HRESULT OnDocWindowActivate(INT activate) = 0;
    virtual HRESULT ResizeBorder(const OLERECT* border, IUnknown* window, INT frameWindow) = 0;
    virtual HRESULT EnableModeless(INT enable) = 0;
};

// A device context as the binary interface passes it: pointer-sized.
using OLEHDC = uintptr_t;

struct OLESIZE {
    LONG cx, cy;
};

// Drawing an object into any device context (a container's picture of it,
// a printout).
struct IViewObject : IUnknown {
    static constexpr GUID Iid{0x0000010D, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, OLEHDC targetDC,
                         OLEHDC drawDC, const OLERECT* bounds, const OLERECT* metafileBounds, void* continueProc,
                         uintptr_t continueArg) = 0;
    virtual HRESULT GetColorSet(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, OLEHDC targetDC,
                                void** colorSet) = 0;
    virtual HRESULT Freeze(DWORD aspect, LONG index, void* aspectInfo, DWORD* freeze) = 0;
    virtual HRESULT Unfreeze(DWORD freeze) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IUnknown* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IUnknown** sink) = 0;
};

struct IViewObject2 : IViewObject {
    using Base = IViewObject;
    static constexpr GUID Iid{0x00000127, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    // The size in hundredths of a millimetre.
    virtual HRESULT GetExtent(DWORD aspect, LONG index, void* targetDevice, OLESIZE* size) = 0;
};

// The container's view of a control: mnemonics, ambient changes and the
// freezing of events while the container cannot take them.
struct CONTROLINFO;
struct MSG;

struct IOleControl : IUnknown {
    static constexpr GUID Iid{0xB196B288, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* message) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    virtual HRESULT FreezeEvents(INT freeze) = 0;
};

} // namespace kv
