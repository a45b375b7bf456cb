#pragma once
// The drawn surface of the schedule view, where the columns and items are painted.
#include "paint/TkvOffscreenPaint.h"

namespace kv {

class TkvSchema_ComBasic;

class TkvOffscreenPaint_Schema : public TkvOffscreenPaint {
public:
    explicit TkvOffscreenPaint_Schema(TComponent* AOwner) : TkvOffscreenPaint(AOwner) {}

    // The schedule view it belongs to; not owned.
    TkvSchema_ComBasic* Owner = nullptr;
};

} // namespace kv
