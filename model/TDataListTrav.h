#pragma once
// One walk over the entities of a two- or three-level list, forwards or
// backwards: in list order, rotated to begin at a given list, or over an
// explicit order of lists. Lives for one walk.
//   forwards:  for (t.First(); !t.AtEnd(); t.Next()) use(t.Current());
//   backwards: for (t.Last(); !t.BeforeStart(); t.Prev()) use(t.Current());
#include <vector>

namespace kv {

class TkvDataEntity;
class TkvDataList;
class TkvDataList2lev;
class TkvDataList3lev;

class TDataListTrav {
public:
    explicit TDataListTrav(TkvDataList2lev* Lists2);
    static TDataListTrav CreateRotated(TkvDataList2lev* Lists2, int StartIndex);
    // Walks the lists named by Indexes in that order (-1 skips an entry); at
    // most as many entries as Lists2 has lists are used.
    static TDataListTrav CreateOrdered(TkvDataList2lev* Lists2, const std::vector<int>& Indexes);
    static TDataListTrav CreateAll(TkvDataList3lev* Lists3);

    void First();
    void Last();
    void Next();
    void Prev();
    TkvDataEntity* Current() const;
    bool AtEnd() const;
    bool BeforeStart() const;

    int ItemPos() const { return m_itemPos; }
    int ListPos() const { return m_listPos; }
    // The lists of this walk that held items when it began.
    const std::vector<TkvDataList*>& Flat() const { return m_flat; }

private:
    TDataListTrav() = default;
    void BuildFlat();
    int CountAt(int ListPos) const;

    TkvDataList2lev* m_lists2{nullptr};
    TkvDataList3lev* m_lists3{nullptr};
    int m_itemPos{0};
    int m_listPos{0};
    int m_mode{1};
    std::vector<TkvDataList*> m_flat;
    int m_startIndex{0};
    std::vector<int> m_order;
    bool m_useOrder{false};
};

} // namespace kv
