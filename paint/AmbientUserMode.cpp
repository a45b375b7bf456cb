/*
 * Goes from Host to its IOleObject, then the client site, then the site's IDispatch, and gets
 * DISPID_AMBIENT_USERMODE as a property.
 */
#include "paint/AmbientUserMode.h"

#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleObject.h"

namespace kv {

bool AmbientUserMode(IUnknown* Host) {
    if (!Host) return true;
    ComPtr<IOleObject> object = ComPtr<IUnknown>(Host).As<IOleObject>();
    if (!object) return true;
    ComPtr<IOleClientSite> site;
    if (FAILED(object->GetClientSite(site.Out())) || !site) return true;
    ComPtr<IDispatch> ambient = site.As<IDispatch>();
    if (!ambient) return true;
    try {
        Variant mode = Dispatch(ambient).Invoke(DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, {});
        // An empty variant counts as user mode, and so does any thrown error.
        return mode.IsEmpty() || mode.ToBool();
    } catch (...) {
        return true;
    }
}

} // namespace kv
