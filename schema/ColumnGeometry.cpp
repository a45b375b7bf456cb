#include "schema/ColumnGeometry.h"

#include <algorithm>

namespace kv {

void ColumnGeometry::Reset(int count) {
    m_normal.assign(static_cast<size_t>(count) + 1, 0);
    m_flipped.assign(static_cast<size_t>(count) + 1, 0);
    m_valid = false;
}

int ColumnGeometry::IndexAt(bool flipped, int64_t pos, int first) const {
    int count = Count();
    if (count == 0) return -1;
    first = std::clamp(first, 0, count - 1);
    const std::vector<int64_t>& sums = flipped ? m_flipped : m_normal;
    int64_t target = pos + sums[static_cast<size_t>(first)];
    // The first column whose end lies beyond the position holds it; columns
    // of no size have no room and are skipped over.
    auto end = std::upper_bound(sums.begin() + first + 1, sums.end(), target);
    if (end == sums.end()) return count - 1;
    return static_cast<int>(end - sums.begin()) - 1;
}

} // namespace kv
