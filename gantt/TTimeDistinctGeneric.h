#pragma once
// One lane computation over a list of holders: every holder that overlaps
// another of its group gets a lane (SubCol, from 1) by first fit; the others
// keep 0. The lanes are those of the plain rule "for each holder i from the
// last, for each other holder j from the last, when they overlap place i
// and then j unless placed", found without testing every pair: a sweep over
// the holders sorted by start finds each holder's unplaced partners, and an
// index of each lane's free gaps gives the first fit.
#include <atomic>
#include <memory>
#include <vector>

#include "gantt/TDistinctTimeHolderList.h"

namespace kv {

class TLaneJob;
class TTimeDistinctGenericThread;

class TTimeDistinctGeneric {
public:
    // Source is not owned and must outlive the computation.
    explicit TTimeDistinctGeneric(TDistinctTimeHolderList* Source);
    ~TTimeDistinctGeneric();

    // Fills in SubCol of every holder. Returns early, leaving a partial
    // result to be thrown away, once Thread is terminated. A failure is
    // thrown as "ConflictLoop:" and its message.
    void Compute();

    // Whether two holders collide: the same group, and their times share a
    // moment ([Start, Stop) intersect; holders that only touch do not).
    static bool Overlaps(const TDistinctTimeHolder* A, const TDistinctTimeHolder* B);
    // The plain first fit: H goes into the first lane where it overlaps no
    // holder, or into a new lane.
    void AssignColumn(TDistinctTimeHolder* H);

    // The lanes, in order; each lists its holders without owning them.
    // Filled by Compute and AssignColumn.
    const std::vector<std::unique_ptr<TDistinctTimeHolderList>>& Columns() const { return m_columns; }

    // Polled for cancellation; nullptr when the computation runs on its own.
    TTimeDistinctGenericThread* Thread = nullptr;
    // The row's share of Thread this computation is for, also polled: a row
    // that lets go of it stops it. nullptr when none.
    const TLaneJob* Job = nullptr;

    // A test hook run at the start of every Compute, on the computing thread.
    static std::atomic<void (*)()> TestHookCompute;

private:
    bool Cancelled() const;
    void ComputeGroup(const std::vector<int>& Members);
    // The plain rule itself, for rows so small that it is the fastest way.
    void ComputePairwise();

    TDistinctTimeHolderList* m_source;
    std::vector<std::unique_ptr<TDistinctTimeHolderList>> m_columns;
    unsigned m_steps = 0;
    bool m_cancelled = false;
};

} // namespace kv
