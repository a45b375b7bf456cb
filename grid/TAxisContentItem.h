#pragma once
// TAxisContentItem: one row or one column of a grid cell, loaded in its axis.
// Its index follows from its place among the axis's loaded items; its
// position and size come from the last layout. A row holds its cells of the
// grid's matrix, so that rows put in or taken out move their cells with them.
#include <memory>
#include <vector>

#include "grid/GridTypes.h"

namespace kv {

class TObject;
class TkvDataEntity;
struct TAxisItemBlock;

class TAxisContentItem {
public:
    explicit TAxisContentItem(TAxisContentList* List);
    ~TAxisContentItem();
    TAxisContentItem(const TAxisContentItem&) = delete;
    TAxisContentItem& operator=(const TAxisContentItem&) = delete;

    // The index among all items of the axis, loaded or not.
    int Index() const;

    bool Hidden() const { return m_hidden; }
    // Joins or leaves the axis's hidden list and reports the structure change.
    void SetHidden(bool value);
    int UserSize() const { return m_userSize; }
    // Reports the new size through the root's ItemSizeChanged.
    void SetUserSize(int value);

    TObject* Data = nullptr;       // what the item stands for; not owned
    TkvDataEntity* Node = nullptr; // the grid-tree node bound to the row; not owned
    TAxisContentList* List;        // the owning axis
    int Size = 0;                  // found by the last layout
    int Position = 0;              // offset from the laid-out area's start
    // The width a stretched last column is laid out at, above its user
    // size; 0 when the item is not stretched.
    int StretchSize = 0;
    bool UserSizeSet = false;
    bool InView = false;

private:
    friend class TAxisContentList;
    friend class TAxisItemSequence;
    friend class TCellMatris;
    TAxisItemBlock* m_block = nullptr; // where the axis keeps the item
    int m_offset = 0;                  // its place in that block
    // A row's cells, one slot per loaded column, made when first asked for.
    std::vector<std::unique_ptr<TBabCell>> m_cells;
    int m_hiddenPos = -1; // the place in the axis's list of hidden items
    bool m_hidden = false;
    int m_userSize = 0;
};

} // namespace kv
