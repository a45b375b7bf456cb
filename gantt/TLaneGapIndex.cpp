/*
 * Assigns each time to the lowest lane where it collides with nothing. A tree over the lanes
 * keeps, per subtree, the smallest last stop, the largest first start and the longest gap. Search
 * uses these to prune, and Fits checks the lane it reaches exactly; improper times are scanned
 * lane by lane. Place does not test for collisions, so its lane should come from FirstFit, after
 * which Update refreshes the leaf and its ancestors.
 */
#include "gantt/TLaneGapIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

namespace {

constexpr TDateTime Infinity = std::numeric_limits<TDateTime>::infinity();

// A NaN at either end makes a time improper, since every comparison with NaN is false.
bool Proper(TDateTime Start, TDateTime Stop) { return Start < Stop; }

// Whether a proper time of the lane lies around At (Start <= At < Stop, or
// Start < At < Stop when Strict).
bool Stabbed(const std::map<TDateTime, TDateTime>& Times, TDateTime At, bool Strict) {
    if (std::isnan(At)) return false;
    // Only the latest time starting before At (or at it when not Strict) can contain At: the
    // lane's proper times are disjoint, so earlier ones stop by its start.
    auto it = Strict ? Times.lower_bound(At) : Times.upper_bound(At);
    if (it == Times.begin()) return false;
    --it;
    return it->second > At;
}

// Whether one of Values lies in Low..High, Low included when LowIncluded.
bool AnyBetween(const std::multiset<TDateTime>& Values, TDateTime Low, TDateTime High, bool LowIncluded) {
    auto it = LowIncluded ? Values.lower_bound(Low) : Values.upper_bound(Low);
    return it != Values.end() && *it < High;
}

} // namespace

// m_size is the smallest power of two at least Capacity (Capacity 5 gives 8); the root sits at 1
// and lane k's leaf at m_size + k.
TLaneGapIndex::TLaneGapIndex(int Capacity) {
    while (m_size < std::max(Capacity, 1)) m_size *= 2;
    // Lanes are never moved once opened: a row of thousands of mutually
    // overlapping items opens thousands.
    m_lanes.reserve(static_cast<size_t>(std::max(Capacity, 1)));
    m_tree.assign(static_cast<size_t>(2 * m_size), Node{Infinity, -Infinity, -Infinity});
}

bool TLaneGapIndex::Fits(const Lane& L, TDateTime Start, TDateTime Stop) const {
    // A proper time can only collide with the last proper time starting before Stop, with an
    // improper start in Start..Stop (Start included), or with an improper stop strictly inside.
    if (Proper(Start, Stop)) {
        auto next = L.Proper.lower_bound(Stop);
        if (next != L.Proper.begin() && std::prev(next)->second > Start) return false;
        return !AnyBetween(L.ImproperStarts, Start, Stop, true) && !AnyBetween(L.ImproperStops, Start, Stop, false);
    }
    return !Stabbed(L.Proper, Start, false) && !Stabbed(L.Proper, Stop, true);
}

int TLaneGapIndex::Search(int NodeIndex, int Low, int High, TDateTime Start, TDateTime Stop) const {
    if (Low >= LaneCount()) return -1;
    const Node& n = m_tree[static_cast<size_t>(NodeIndex)];
    // A lane fits a proper time only after its last stop, before its first start or in a long
    // enough gap; failing all three rules out every lane below, but passing may come from
    // different lanes, hence the exact check at the leaf.
    if (!(n.MinLastStop <= Start || n.MaxFirstStart >= Stop || n.MaxGap >= Stop - Start)) return -1;
    if (High - Low == 1) return Fits(m_lanes[static_cast<size_t>(Low)], Start, Stop) ? Low : -1;
    int mid = (Low + High) / 2;
    // Left before right, so the first hit is the lowest fitting lane.
    int found = Search(2 * NodeIndex, Low, mid, Start, Stop);
    return found >= 0 ? found : Search(2 * NodeIndex + 1, mid, High, Start, Stop);
}

int TLaneGapIndex::FirstFit(TDateTime Start, TDateTime Stop) const {
    if (Proper(Start, Stop)) {
        int found = Search(1, 0, m_size, Start, Stop);
        return found >= 0 ? found : LaneCount();
    }
    // Improper times are rare (a stop before its start); a plain scan keeps them exact.
    for (int c = 0; c < LaneCount(); ++c)
        if (Fits(m_lanes[static_cast<size_t>(c)], Start, Stop)) return c;
    return LaneCount();
}

void TLaneGapIndex::Place(int LaneIndex, TDateTime Start, TDateTime Stop) {
    if (LaneIndex == LaneCount()) m_lanes.emplace_back();
    Lane& L = m_lanes[static_cast<size_t>(LaneIndex)];
    if (Proper(Start, Stop)) {
        // The new time splits the gap between its neighbours: with 0..2 and 5..9 (gap 3), placing
        // 3..4 replaces 3 by gaps 1 and 1.
        auto next = L.Proper.lower_bound(Stop);
        bool hasPrev = next != L.Proper.begin();
        auto prev = hasPrev ? std::prev(next) : next;
        if (hasPrev && next != L.Proper.end()) L.Gaps.erase(L.Gaps.find(next->first - prev->second));
        if (hasPrev) L.Gaps.insert(Start - prev->second);
        if (next != L.Proper.end()) L.Gaps.insert(next->first - Stop);
        L.Proper.emplace(Start, Stop);
    } else {
        // NaN ends are skipped: they collide with nothing and would break the sets' ordering.
        if (!std::isnan(Start)) L.ImproperStarts.insert(Start);
        if (!std::isnan(Stop)) L.ImproperStops.insert(Stop);
    }
    Update(LaneIndex);
}

void TLaneGapIndex::Update(int LaneIndex) {
    const Lane& L = m_lanes[static_cast<size_t>(LaneIndex)];
    size_t i = static_cast<size_t>(m_size + LaneIndex);
    // A lane without proper times takes every proper time: it "ends" before all.
    m_tree[i].MinLastStop = L.Proper.empty() ? -Infinity : L.Proper.rbegin()->second;
    m_tree[i].MaxFirstStart = L.Proper.empty() ? Infinity : L.Proper.begin()->first;
    m_tree[i].MaxGap = L.Gaps.empty() ? -Infinity : *L.Gaps.rbegin();
    for (i /= 2; i >= 1; i /= 2) {
        const Node& a = m_tree[2 * i];
        const Node& b = m_tree[2 * i + 1];
        const Node merged{std::min(a.MinLastStop, b.MinLastStop), std::max(a.MaxFirstStart, b.MaxFirstStart),
                          std::max(a.MaxGap, b.MaxGap)};
        Node& node = m_tree[i];
        // Nothing above changes either.
        if (node.MinLastStop == merged.MinLastStop && node.MaxFirstStart == merged.MaxFirstStart &&
            node.MaxGap == merged.MaxGap)
            break;
        node = merged;
    }
}

} // namespace kv
