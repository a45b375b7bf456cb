/*
 * Checks that a data list has the shape of a virtual part before, a materialised window, and a
 * virtual part after, and returns a gtest AssertionResult whose failure names the broken rule with
 * all three counts. The counts must be non-negative, add up to Count, and an empty window may only
 * sit at the front. Each window position must then hold a materialised entity owned by this list
 * whose Index matches its place. For before 3, window 2, after 5, Count must be 10, and the
 * entities at indices 3 and 4 must say 3 and 4.
 */
#pragma once
// The invariants every data list keeps between operations, checked without
// materialising anything.
#include <gtest/gtest.h>

#include "model/TkvDataList.h"

namespace kv::test {

inline ::testing::AssertionResult ListInvariantsHold(TkvDataList* list) {
    int before = list->VirtualBefore(), size = list->WindowSize(), after = list->VirtualAfter();
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure()
               << what << " (before " << before << ", window " << size << ", after " << after << ")";
    };
    if (before < 0 || after < 0) return fail("negative virtual count");
    if (list->Count() != before + size + after) return fail("count is not the sum of its parts");
    // An empty window must sit at index 0; items after it are allowed, items before it are not.
    if (size == 0 && before != 0) return fail("an empty window with items in front of it");
    // Stored indices may be stale until renumbered, so the Index checks below need this call,
    // which can itself update the list.
    list->RenumberIfDirty();
    for (int p = 0; p < size; ++p) {
        if (!list->IsMaterialised(before + p))
            return fail("window position " + std::to_string(p) + " is not materialised");
        TkvDataEntity* entity = list->GetItem(before + p);
        if (entity->OwningDataList() != list)
            return fail("window entity of another list at " + std::to_string(p));
        if (entity->Index() != before + p)
            return fail("entity at list index " + std::to_string(before + p) + " says " +
                        std::to_string(entity->Index()));
    }
    return ::testing::AssertionSuccess();
}

} // namespace kv::test
