/*
 * Keeps a vector of two-level lists that it does not own. RemoveSingle may leave marker entries
 * instead of erasing at once; m_gone counts them and Count leaves them out. Reads and writes by
 * index, Delete, Remove and IndexOf sweep the markers out first, so their indexes refer to live
 * entries.
 */
#include "model/TkvDataList3lev.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace kv {

void TkvDataList3lev::Detach() {
    Clear();
}

void TkvDataList3lev::Init() {
    Clear();
}

void TkvDataList3lev::Sweep() const {
    if (m_gone == 0) return;
    std::erase(m_entries, Gone());
    m_gone = 0;
}

TkvDataList2lev* TkvDataList3lev::DataList2Lev(int Index) const {
    Sweep();
    CheckListIndex(Index, Count());
    return m_entries[Index];
}

void TkvDataList3lev::SetDataList2Lev(int Index, TkvDataList2lev* Lists2) {
    Sweep();
    CheckListIndex(Index, Count());
    m_entries[Index] = Lists2;
}

void TkvDataList3lev::Add(TkvDataList2lev* Lists2) {
    m_entries.push_back(Lists2);
}

void TkvDataList3lev::Delete(int Index) {
    Sweep();
    CheckListIndex(Index, Count());
    m_entries.erase(m_entries.begin() + Index);
}

void TkvDataList3lev::Remove(TkvDataList2lev* Lists2) {
    Sweep();
    auto it = std::find(m_entries.begin(), m_entries.end(), Lists2);
    if (it != m_entries.end()) m_entries.erase(it);
}

int TkvDataList3lev::IndexOf(TkvDataList2lev* Lists2) const {
    Sweep();
    auto it = std::find(m_entries.begin(), m_entries.end(), Lists2);
    return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

void TkvDataList3lev::Clear() {
    m_entries.clear();
    m_gone = 0;
    m_lastRemoval = 0;
}

void TkvDataList3lev::RemoveSingle(TkvDataList2lev* Lists2) {
    const size_t n = m_entries.size();
    size_t at = n;
    // Outward from the last place, one step each way per turn: the nearest
    // entry is found in steps proportional to its distance.
    const size_t from = std::min(m_lastRemoval, n == 0 ? 0 : n - 1);
    // With 10 entries and the last hit at 7, the search checks 7, then 8 and 6, then 9 and 5, then
    // only the lower side from 4 down to 0.
    for (size_t d = 0; at == n && (d <= from || from + d < n); ++d) {
        if (from + d < n && m_entries[from + d] == Lists2)
            at = from + d;
        else if (d <= from && m_entries[from - d] == Lists2)
            at = from - d;
    }
    if (at == n) return;
    m_lastRemoval = at;
    // The last entry is popped instead of marked. Any markers that this leaves at the end are
    // popped too, and m_gone is lowered to match.
    if (at + 1 == n) {
        m_entries.pop_back();
        while (!m_entries.empty() && m_entries.back() == Gone()) {
            m_entries.pop_back();
            --m_gone;
        }
        return;
    }
    m_entries[at] = Gone();
    // With [A,B,C,D] and B marked, removing C marks index 2, so 2 markers meet 2 live entries. The
    // place becomes 2 minus the one marker before it, which is 1; after the sweep, index 1 holds
    // D.
    if (++m_gone >= Count()) {
        // The place is kept as a count of live entries before it.
        m_lastRemoval -= static_cast<size_t>(
            std::count(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(at), Gone()));
        Sweep();
    }
}

} // namespace kv
