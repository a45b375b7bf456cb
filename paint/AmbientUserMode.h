#pragma once
// Whether the container of an embedded control runs it for the user or shows
// it in a designer.
#include "platform/com/Unknown.h"

namespace kv {

// Asks Host (the embedded control object) for its client site and reads the
// site's ambient user mode. Anything short of a clear "design mode" answer
// counts as user mode: no host, no site, no IDispatch on the site, or a site
// that does not know the property. A designer that cannot say it is one must
// not take the control's input away from the user.
bool AmbientUserMode(IUnknown* Host);

} // namespace kv
