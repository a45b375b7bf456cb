#pragma once
// The lane worker's copy of one time item: its times, the group it may
// collide within, and the lane found for it.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/rtl/DateTime.h"

namespace kv {

// Names the item a holder stands for. Item ids are never reused, so a result
// computed for an item deleted meanwhile can never land on a newer item that
// happens to take its memory.
using TDistinctTimeRef = uint64_t;

// A fresh reference, never answered before in this process.
inline TDistinctTimeRef NewDistinctTimeRef() {
    static std::atomic<TDistinctTimeRef> last{0};
    return ++last;
}

struct TDistinctTimeHolder {
    TDateTime Start = 0;
    TDateTime Stop = 0;
    // Only holders of equal Group collide.
    std::string Group;
    // The lane, counted from 1; 0 while none is assigned or when the holder
    // collides with nothing.
    int32_t SubCol = 0;
    // Only compared, never followed: the worker must not touch the item.
    TDistinctTimeRef Ref = 0;
};

} // namespace kv
