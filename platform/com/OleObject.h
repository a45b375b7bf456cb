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

// The embedded object. Only the start of the function table is declared: the
// members a control needs to find its site. Members that come later in the
// table are added here, in table order, when a caller needs them.
struct IOleObject : IUnknown {
    static constexpr GUID Iid{0x00000112, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    // The site with a new reference, or null and a failure while there is none.
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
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
