#pragma once
// The lanes of one collision group and an index of their free gaps, so that
// the first lane a time fits in is found without scanning every lane.
//
// A lane holds proper times (Start < Stop), which never overlap each other,
// and may hold improper ones (Stop before Start), which collide only with a
// proper time that contains one of their ends. The search descends a tree
// over the lanes and enters only subtrees where some lane ends before the
// time, starts after it, or has an inner gap at least as long; the lane it
// reaches is then checked exactly.
#include <map>
#include <set>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace kv {

class TLaneGapIndex {
public:
    // Capacity: the most lanes the group can need (its number of holders).
    explicit TLaneGapIndex(int Capacity);

    // The first lane (from 0) where Start..Stop collides with nothing, or
    // LaneCount() when every lane is taken there.
    int FirstFit(TDateTime Start, TDateTime Stop) const;
    // Places Start..Stop in Lane (at most LaneCount(), which opens a lane).
    void Place(int Lane, TDateTime Start, TDateTime Stop);
    int LaneCount() const { return static_cast<int>(m_lanes.size()); }

private:
    struct Lane {
        std::map<TDateTime, TDateTime> Proper; // start -> stop, disjoint
        std::multiset<TDateTime> Gaps;         // lengths of the gaps between proper times
        std::multiset<TDateTime> ImproperStarts;
        std::multiset<TDateTime> ImproperStops;
    };
    struct Node {
        TDateTime MinLastStop;   // smallest over the lanes of their last proper stop
        TDateTime MaxFirstStart; // largest over the lanes of their first proper start
        TDateTime MaxGap;
    };

    bool Fits(const Lane& L, TDateTime Start, TDateTime Stop) const;
    int Search(int NodeIndex, int Low, int High, TDateTime Start, TDateTime Stop) const;
    void Update(int LaneIndex);

    std::vector<Lane> m_lanes;
    std::vector<Node> m_tree;
    int m_size = 1;
};

} // namespace kv
