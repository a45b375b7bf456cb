#pragma once
// One piece of raw input as a driver reports it, before routing: where the
// pointer is in screen coordinates, which button or key, which character.
#include <cstdint>

#include "platform/win/WinTypes.h"

namespace kv {

enum class MouseButton { Left, Right, Middle };

struct InputEvent {
    // PointerLeft: the pointer went off every window of ours (pt unused).
    enum class Kind { MouseMove, ButtonDown, ButtonUp, Wheel, KeyDown, KeyUp, PointerLeft };

    Kind kind = Kind::MouseMove;
    TPoint pt; // screen coordinates, for every kind
    MouseButton button = MouseButton::Left;
    int32_t delta = 0; // wheel: positive away from the user, WHEEL_DELTA a notch
    UINT vk = 0;       // key events
    char32_t ch = 0;   // the character a key-down types, 0 for none
    uint64_t time = 0; // clock ticks in milliseconds
};

} // namespace kv
