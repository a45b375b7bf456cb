#include "model/TkvDataList3lev.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace kv {

void TkvDataList3lev::Detach() {
    m_entries.clear();
}

void TkvDataList3lev::Init() {
    m_entries.clear();
}

TkvDataList2lev* TkvDataList3lev::DataList2Lev(int Index) const {
    CheckListIndex(Index, Count());
    return m_entries[Index];
}

void TkvDataList3lev::SetDataList2Lev(int Index, TkvDataList2lev* Lists2) {
    CheckListIndex(Index, Count());
    m_entries[Index] = Lists2;
}

void TkvDataList3lev::Add(TkvDataList2lev* Lists2) {
    m_entries.push_back(Lists2);
}

void TkvDataList3lev::Delete(int Index) {
    CheckListIndex(Index, Count());
    m_entries.erase(m_entries.begin() + Index);
}

void TkvDataList3lev::Remove(TkvDataList2lev* Lists2) {
    auto it = std::find(m_entries.begin(), m_entries.end(), Lists2);
    if (it != m_entries.end()) m_entries.erase(it);
}

void TkvDataList3lev::RemoveLast(TkvDataList2lev* Lists2) {
    auto it = std::find(m_entries.rbegin(), m_entries.rend(), Lists2);
    if (it != m_entries.rend()) m_entries.erase(std::next(it).base());
}

int TkvDataList3lev::IndexOf(TkvDataList2lev* Lists2) const {
    auto it = std::find(m_entries.begin(), m_entries.end(), Lists2);
    return it == m_entries.end() ? -1 : static_cast<int>(it - m_entries.begin());
}

void TkvDataList3lev::Clear() {
    m_entries.clear();
}

} // namespace kv
