/*
 * Gives each holder that overlaps another of its group a lane number in SubCol, counted from 1:
 * the first lane free of every holder it overlaps. Holders overlapping nothing are left out and
 * keep their SubCol. Up to PairwiseUpTo holders go through ComputePairwise, which tests every
 * pair. Larger lists are split by Group, and ComputeGroup sweeps each group, finding partners
 * through StopTree and lanes through TLaneGapIndex; m_columns is then rebuilt from SubCol. A
 * terminated thread or a released job stops the work between groups and every 64 steps inside one.
 */
#include "gantt/TTimeDistinctGeneric.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <unordered_map>

#include "gantt/TLaneGapIndex.h"
#include "gantt/TTimeDistinctGenericThread.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

std::atomic<void (*)()> TTimeDistinctGeneric::TestHookCompute{nullptr};

namespace {

// Neutral for max and the value of removed or padding positions, so such a position is never after
// any time.
constexpr TDateTime NoStop = -std::numeric_limits<TDateTime>::infinity();

// Stops of the proper holders in start order, with the largest stop of each
// subtree, so that the holders starting before a time and stopping after
// another are found in time proportional to their number. Found holders can
// be taken out.
class StopTree {
public:
    // Positions are places in start order; leaves past the stops are padding, and node i holds the
    // larger of nodes 2i and 2i+1.
    explicit StopTree(const std::vector<TDateTime>& Stops) {
        while (m_size < static_cast<int>(Stops.size())) m_size *= 2;
        m_max.assign(static_cast<size_t>(2 * m_size), NoStop);
        for (size_t i = 0; i < Stops.size(); ++i) m_max[static_cast<size_t>(m_size) + i] = Stops[i];
        for (int i = m_size - 1; i >= 1; --i) m_max[static_cast<size_t>(i)] = std::max(Left(i), Right(i));
    }
    void Remove(int Position) {
        size_t i = static_cast<size_t>(m_size + Position);
        m_max[i] = NoStop;
        for (i /= 2; i >= 1; i /= 2) m_max[i] = std::max(m_max[2 * i], m_max[2 * i + 1]);
    }
    // The largest stop among positions First..Last-1.
    TDateTime Max(int First, int Last) const {
        TDateTime result = NoStop;
        // Bottom-up over the half-open range: with m_size 4, First 1 and Last 3, lo starts at 5
        // and hi at 7, leaves 5 and 6 are taken, then both meet at 3; an empty range gives NoStop.
        for (int lo = First + m_size, hi = Last + m_size; lo < hi; lo /= 2, hi /= 2) {
            if (lo & 1) result = std::max(result, m_max[static_cast<size_t>(lo++)]);
            if (hi & 1) result = std::max(result, m_max[static_cast<size_t>(--hi)]);
        }
        return result;
    }
    // Appends the positions before Last whose stop is after After.
    void Collect(int Last, TDateTime After, std::vector<int>& Out) const { Collect(1, 0, m_size, Last, After, Out); }

private:
    TDateTime Left(int i) const { return m_max[static_cast<size_t>(2 * i)]; }
    TDateTime Right(int i) const { return m_max[static_cast<size_t>(2 * i + 1)]; }
    void Collect(int Node, int Low, int High, int Last, TDateTime After, std::vector<int>& Out) const {
        // Subtrees at or past Last, or whose largest stop is not after After, are skipped; leaves
        // come out in ascending position.
        if (Low >= Last || !(m_max[static_cast<size_t>(Node)] > After)) return;
        if (High - Low == 1) {
            Out.push_back(Low);
            return;
        }
        int mid = (Low + High) / 2;
        Collect(2 * Node, Low, mid, Last, After, Out);
        Collect(2 * Node + 1, mid, High, Last, After, Out);
    }
    std::vector<TDateTime> m_max;
    int m_size = 1;
};

bool IsProper(const TDistinctTimeHolder* H) { return H->Start < H->Stop; }

} // namespace

TTimeDistinctGeneric::TTimeDistinctGeneric(TDistinctTimeHolderList* Source) : m_source(Source) {}
TTimeDistinctGeneric::~TTimeDistinctGeneric() = default;

bool TTimeDistinctGeneric::Overlaps(const TDistinctTimeHolder* A, const TDistinctTimeHolder* B) {
    if (A == B || A->Group != B->Group) return false;
    // One holder meets another when its start lies in the other's Start..Stop (Start included) or
    // its stop lies strictly inside, either way round. So 1..3 and 3..5 only touch, an improper
    // holder meets only a proper one holding one of its ends, and two improper holders never meet.
    return (B->Start <= A->Start && A->Start < B->Stop) || (B->Start < A->Stop && A->Stop < B->Stop) ||
           (A->Start <= B->Start && B->Start < A->Stop) || (A->Start < B->Stop && B->Stop < A->Stop);
}

void TTimeDistinctGeneric::AssignColumn(TDistinctTimeHolder* H) {
    // Columns are tried in order, and a holder misses every member of a column before joining it.
    for (size_t c = 0; c < m_columns.size(); ++c) {
        TDistinctTimeHolderList& column = *m_columns[c];
        bool free = true;
        for (int k = 0; k < column.Count() && free; ++k) free = !Overlaps(column[k], H);
        if (free) {
            column.Add(H);
            H->SubCol = static_cast<int32_t>(c + 1);
            return;
        }
    }
    m_columns.push_back(std::make_unique<TDistinctTimeHolderList>());
    m_columns.back()->Add(H);
    H->SubCol = static_cast<int32_t>(m_columns.size());
}

bool TTimeDistinctGeneric::Cancelled() const {
    return (Thread && Thread->Terminated()) || (Job && Job->Released());
}

// Small rows (most rows hold a handful of items) are laid out faster by the
// rule itself than by building the sweep's indexes.
constexpr int PairwiseUpTo = 12;

void TTimeDistinctGeneric::ComputePairwise() {
    const int n = m_source->Count();
    // SubCol 0 marks a holder not placed yet, so each is placed once, at its first overlap in this
    // order: i from the last, then j from the last.
    for (int i = n - 1; i >= 0; --i) {
        TDistinctTimeHolder* a = (*m_source)[i];
        for (int j = n - 1; j >= 0; --j) {
            if (j == i) continue;
            TDistinctTimeHolder* b = (*m_source)[j];
            if (!Overlaps(a, b)) continue;
            if (a->SubCol == 0) AssignColumn(a);
            if (b->SubCol == 0) AssignColumn(b);
        }
    }
}

void TTimeDistinctGeneric::Compute() {
    try {
        if (auto hook = TestHookCompute.load()) hook();
        m_columns.clear();
        m_cancelled = false;
        // On this path m_columns comes straight from AssignColumn, with no rebuild.
        if (m_source->Count() <= PairwiseUpTo) {
            if (!Cancelled()) ComputePairwise();
            return;
        }
        // Groups never collide with each other, so each is laid out alone;
        // they share the lane numbers, as a lane may hold holders of several
        // groups that overlap in time.
        std::vector<std::vector<int>> groups;
        const int n = m_source->Count();
        // One group is checked by comparing every Group with the first, which avoids the hash map.
        bool oneGroup = true;
        for (int i = 1; i < n && oneGroup; ++i)
            oneGroup = (*m_source)[i]->Group == (*m_source)[0]->Group;
        if (oneGroup) {
            groups.emplace_back(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                groups[0][static_cast<size_t>(i)] = i;
        } else {
            // Groups are numbered by first appearance, and each keeps its members in list order.
            std::unordered_map<std::string, size_t> groupOf;
            for (int i = 0; i < n; ++i) {
                auto [it, added] = groupOf.emplace((*m_source)[i]->Group, groups.size());
                if (added) groups.emplace_back();
                groups[it->second].push_back(i);
            }
        }
        for (const auto& members : groups) {
            if (Cancelled()) return;
            ComputeGroup(members);
            // A cancel inside a group leaves m_columns empty, as it was cleared above.
            if (m_cancelled) return;
        }
        // Lanes are shared across groups, so a column may hold holders of several groups, added in
        // list order.
        for (int i = 0; i < m_source->Count(); ++i) {
            TDistinctTimeHolder* h = (*m_source)[i];
            if (h->SubCol <= 0) continue;
            while (static_cast<int>(m_columns.size()) < h->SubCol)
                m_columns.push_back(std::make_unique<TDistinctTimeHolderList>());
            m_columns[static_cast<size_t>(h->SubCol - 1)]->Add(h);
        }
    } catch (const std::exception& e) {
        // Only std exceptions get the ConflictLoop prefix; others pass through unchanged.
        throw Exception(std::string("ConflictLoop:") + e.what());
    }
}

// Holder i, taken from the last, is placed when it overlaps anything and is
// not placed yet; then its unplaced partners are placed from the last. Its
// partners after it were placed when their own turn came (i was their
// partner), so the unplaced partners are exactly those before it.
void TTimeDistinctGeneric::ComputeGroup(const std::vector<int>& Members) {
    const int n = static_cast<int>(Members.size());
    auto holder = [&](int m) { return (*m_source)[Members[static_cast<size_t>(m)]]; };

    // Proper holders in start order, with their position there.
    std::vector<int> byStart;
    for (int m = 0; m < n; ++m)
        if (IsProper(holder(m))) byStart.push_back(m);
    // Stable, so equal starts keep member order.
    std::stable_sort(byStart.begin(), byStart.end(),
                     [&](int a, int b) { return holder(a)->Start < holder(b)->Start; });
    // Improper holders keep -1, having no place in start order.
    std::vector<int> position(static_cast<size_t>(n), -1);
    std::vector<TDateTime> starts, stops;
    for (size_t p = 0; p < byStart.size(); ++p) {
        position[static_cast<size_t>(byStart[p])] = static_cast<int>(p);
        starts.push_back(holder(byStart[p])->Start);
        stops.push_back(holder(byStart[p])->Stop);
    }
    // all keeps every proper stop for the partner test; unplaced loses each holder as it is
    // placed, so a sweep step collects only partners still to place.
    const StopTree all(stops);
    StopTree unplaced(stops);
    // The ends of improper holders (stop before start), which meet a proper
    // holder containing one of them. NaN ends meet nothing.
    using End = std::pair<TDateTime, int>;
    // Keyed by time and member, so equal times of different holders stay distinct; the sets lose
    // ends as holders are placed, while the sorted vectors keep them all.
    std::set<End> improperStarts, improperStops;
    std::vector<TDateTime> allImproperStarts, allImproperStops;
    for (int m = 0; m < n; ++m) {
        const TDistinctTimeHolder* h = holder(m);
        if (IsProper(h)) continue;
        if (!std::isnan(h->Start)) improperStarts.emplace(h->Start, m), allImproperStarts.push_back(h->Start);
        if (!std::isnan(h->Stop)) improperStops.emplace(h->Stop, m), allImproperStops.push_back(h->Stop);
    }
    std::sort(allImproperStarts.begin(), allImproperStarts.end());
    std::sort(allImproperStops.begin(), allImproperStops.end());

    // The number of proper holders starting before t, or at or before it when inclusive: the
    // position bound passed to Max and Collect.
    auto countBefore = [&](TDateTime t, bool inclusive) {
        auto it = inclusive ? std::upper_bound(starts.begin(), starts.end(), t)
                            : std::lower_bound(starts.begin(), starts.end(), t);
        return static_cast<int>(it - starts.begin());
    };
    auto anyIn = [](const std::vector<TDateTime>& v, TDateTime low, TDateTime high, bool lowIncluded) {
        auto it = lowIncluded ? std::lower_bound(v.begin(), v.end(), low) : std::upper_bound(v.begin(), v.end(), low);
        return it != v.end() && *it < high;
    };
    auto hasPartner = [&](int m) {
        const TDistinctTimeHolder* h = holder(m);
        if (IsProper(h)) {
            int p = position[static_cast<size_t>(m)];
            int last = countBefore(h->Stop, false);
            // Two proper holders meet when each starts before the other stops, so partners lie
            // before position last, h excluded. With starts 0, 1, 4 and stops 2, 3, 6, h at
            // position 1 (1..3) gives last 2, and Max over position 0 is 2 > 1.
            if (std::max(all.Max(0, std::min(p, last)), all.Max(p + 1, std::max(p + 1, last))) > h->Start) return true;
            return anyIn(allImproperStarts, h->Start, h->Stop, true) || anyIn(allImproperStops, h->Start, h->Stop, false);
        }
        // A proper holder contains an improper end when it starts at or before the start and stops
        // after it, or starts before the stop and stops after it.
        return (!std::isnan(h->Start) && all.Max(0, countBefore(h->Start, true)) > h->Start) ||
               (!std::isnan(h->Stop) && all.Max(0, countBefore(h->Stop, false)) > h->Stop);
    };

    if (Cancelled()) {
        m_cancelled = true;
        return;
    }
    // Capacity n covers one lane per member, the most a group can need.
    TLaneGapIndex lanes(n);
    auto take = [&](int m) {
        const TDistinctTimeHolder* h = holder(m);
        if (IsProper(h)) {
            unplaced.Remove(position[static_cast<size_t>(m)]);
        } else {
            improperStarts.erase({h->Start, m});
            improperStops.erase({h->Stop, m});
        }
    };
    auto place = [&](int m) {
        TDistinctTimeHolder* h = holder(m);
        take(m);
        int lane = lanes.FirstFit(h->Start, h->Stop);
        lanes.Place(lane, h->Start, h->Stop);
        h->SubCol = lane + 1;
    };
    std::vector<int> found, partners;
    auto takeBetween = [&](std::set<End>& ends, TDateTime low, TDateTime high, bool lowIncluded) {
        // Members -1 and n sort before and after every member at that time, giving the first end
        // at or after low, or after it.
        auto it = lowIncluded ? ends.lower_bound({low, -1}) : ends.upper_bound({low, n});
        for (; it != ends.end() && it->first < high; ++it) partners.push_back(it->second);
    };

    std::vector<bool> placed(static_cast<size_t>(n), false);
    for (int i = n - 1; i >= 0; --i) {
        // m_steps keeps counting across groups, so the check stays one in 64 steps.
        if ((++m_steps & 63) == 0 && Cancelled()) {
            m_cancelled = true;
            return;
        }
        TDistinctTimeHolder* h = holder(i);
        // A holder already placed as a partner still has its own partners collected below.
        if (!placed[static_cast<size_t>(i)]) {
            if (!hasPartner(i)) continue;
            place(i);
            placed[static_cast<size_t>(i)] = true;
        }
        partners.clear();
        found.clear();
        if (IsProper(h)) {
            // h was taken out of unplaced when placed, so Collect never returns it.
            unplaced.Collect(countBefore(h->Stop, false), h->Start, found);
            takeBetween(improperStarts, h->Start, h->Stop, true);
            takeBetween(improperStops, h->Start, h->Stop, false);
        } else {
            if (!std::isnan(h->Start)) unplaced.Collect(countBefore(h->Start, true), h->Start, found);
            if (!std::isnan(h->Stop)) unplaced.Collect(countBefore(h->Stop, false), h->Stop, found);
        }
        for (int p : found) partners.push_back(byStart[static_cast<size_t>(p)]);
        // Found in start order, which is mostly the order of the items.
        if (std::is_sorted(partners.begin(), partners.end()))
            std::reverse(partners.begin(), partners.end());
        else
            std::sort(partners.begin(), partners.end(), std::greater<int>());
        // An improper holder with both ends inside h is found twice.
        partners.erase(std::unique(partners.begin(), partners.end()), partners.end());
        for (int m : partners) {
            if (placed[static_cast<size_t>(m)]) continue;
            if ((++m_steps & 63) == 0 && Cancelled()) {
                m_cancelled = true;
                return;
            }
            place(m);
            placed[static_cast<size_t>(m)] = true;
        }
    }
}

} // namespace kv
