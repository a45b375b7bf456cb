#pragma once
// TkvCollection: what the grid's collections of columns, sub-grids and cell
// layouts share: owned items in order, found by index, by identity and by
// name, and copied item by item from another collection of the same kind.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kv {

template <class T> class TkvCollection {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // Null outside 0..Count-1.
    T* Items(int Index) const { return Index >= 0 && Index < Count() ? m_items[Index].get() : nullptr; }
    int IndexOf(const T* Item) const {
        for (int i = 0; i < Count(); ++i)
            if (m_items[i].get() == Item) return i;
        return -1;
    }

protected:
    T* Append(std::unique_ptr<T> Item) {
        m_items.push_back(std::move(Item));
        return m_items.back().get();
    }
    // Takes an item out of the collection; null outside 0..Count-1.
    std::unique_ptr<T> Take(int Index) {
        if (Index < 0 || Index >= Count()) return nullptr;
        std::unique_ptr<T> item = std::move(m_items[Index]);
        m_items.erase(m_items.begin() + Index);
        return item;
    }
    void MoveItem(int FromIndex, int ToIndex) {
        std::unique_ptr<T> item = std::move(m_items[FromIndex]);
        m_items.erase(m_items.begin() + FromIndex);
        m_items.insert(m_items.begin() + ToIndex, std::move(item));
    }
    // The last item whose name equals Name ignoring letter case; null when none.
    template <class NameOf> T* FindByName(const std::string& Name, NameOf nameOf) const {
        for (int i = Count() - 1; i >= 0; --i)
            if (AnsiSameText(nameOf(*m_items[i]), Name)) return m_items[i].get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

// Makes Target a copy of Source, item by item: items are added or deleted at
// the end until the counts match, then each is assigned from its counterpart.
template <class C> void AssignCollection(C& Target, const C& Source) {
    if (&Target == &Source) return;
    while (Target.Count() > Source.Count())
        Target.Delete(Target.Count() - 1);
    while (Target.Count() < Source.Count())
        Target.Add();
    for (int i = 0; i < Target.Count(); ++i)
        Target.Items(i)->Assign(*Source.Items(i));
}

} // namespace kv
