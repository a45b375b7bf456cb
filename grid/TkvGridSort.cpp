// Sorting the rows of the column grid by a column: a flat grid as one list,
// a grid with a tree list by list. Keys are computed once per row, rows of
// equal keys keep their order in both directions, and the rows are put in
// their new order in one step.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unordered_map>

#include "grid/TkvGrid.h"
#include "grid/TkvGridTree.h"
#include "paint/GStuff.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

// Keeps the rows of an axis loaded while they are collected and sorted.
class WindowHold {
public:
    explicit WindowHold(TAxisContentList& axis) : m_axis(axis) { ++m_axis.HoldWindow; }
    ~WindowHold() { --m_axis.HoldWindow; }
    WindowHold(const WindowHold&) = delete;
    WindowHold& operator=(const WindowHold&) = delete;

private:
    TAxisContentList& m_axis;
};

struct TSortKey {
    std::string Text;
    double Number = 0;
    bool IsNumber = false;
};

// A whole key that reads as a number.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(begin, &end);
    return end != begin && *end == '\0' && errno == 0;
}

// Numbers before texts, numbers by value, texts by their bytes.
int CompareKeys(const TSortKey& a, const TSortKey& b) {
    if (a.IsNumber && b.IsNumber) return a.Number < b.Number ? -1 : (a.Number > b.Number ? 1 : 0);
    if (a.IsNumber != b.IsNumber) return a.IsNumber ? -1 : 1;
    const int c = a.Text.compare(b.Text);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Loads every row of the axis behind the fixed ones.
void LoadAll(TAxisContentList& axis) {
    if (axis.Count() <= axis.FixedCount()) return;
    axis.EnsureLoaded(axis.FixedCount());
    axis.EnsureLoaded(axis.Count() - 1);
}

} // namespace

bool TkvGrid::CanSortByCell(TBabCell* Cell) {
    if (!Cell || Cell->Parent != &Root() || Cell->RowIndex() >= Root().FixedRows()) return false;
    TkvGrid_Column* column = ColumnOf(Cell);
    return column && column->SortEnable();
}

void TkvGrid::ColumnSort(TBabCell* Cell, bool Descending) {
    if (!Cell || Cell->Parent != &Root()) return;
    const int index = Cell->ColIndex() - Root().FixedCols();
    if (index < 0 || index >= m_columns->Count()) return;
    TkvGrid_Column* column = m_columns->Items(index);
    SortColumn = column;
    if (SortCell() != Cell || SortDescending() != Descending) SetSortCell(Cell, Descending);
    bool goOn = true;
    if (OnColumnSort) OnColumnSort(this, column, Descending, goOn);
    if (!goOn || m_destroying) return;
    SortRows();
}

void TkvGrid::SortRows() {
    if (!SortColumn) return;
    m_dateKeys.clear();
    if (m_rootTree)
        SortTree(m_rootTree.get());
    else
        SortFlat();
    m_dateKeys.clear();
    MarkStructureDirty();
}

void TkvGrid::GetSortKey(TAxisContentItem* Item, bool& Negative, std::string& Key) {
    Negative = false;
    Key.clear();
    if (!Item || !SortColumn) return;
    TBabGridCell* grid = Item->List->OwnerCell();
    TAxisContentItem* columnItem = grid == &Root() ? ItemOfColumn(SortColumn) : nullptr;
    if (!columnItem) return;
    TBabCell* cell = grid->Matrix().Cell(columnItem->Index(), Item->Index());
    if (!cell || cell->IsGridCell()) return;
    const std::string text = CellText(cell);
    switch (SortColumn->Kind()) {
    case tckSimpleEdit:
    case tckMemo:
    case tckBool:
    case tckCombo:
    case tckTime:
        Key = text;
        break;
    case tckDate:
        Key = text;
        if (!text.empty()) {
            // Rows share dates: each text is parsed once a sort.
            auto [known, added] = m_dateKeys.try_emplace(text, text);
            if (added) {
                try {
                    known->second = FormatDateTime("yyyy-mm-dd", GStuff::StrToDateMonthNames(text));
                } catch (const std::exception&) {
                    // Not a date: the text itself is the key.
                }
            }
            Key = known->second;
        }
        break;
    default:
        break;
    }
    Key = AnsiUpperCase(Key);
    Negative = SortColumn->NumericSort() && !Key.empty() && Key[0] == '-';
}

void TkvGrid::SortItems(std::vector<TAxisContentItem*>& Items) {
    bool doDefault = true;
    if (OnUserSort) OnUserSort(this, SortColumn, Items, doDefault);
    if (!doDefault || !SortColumn) return;
    const bool numeric = SortColumn->NumericSort();
    TAxisContentItem* columnItem = ItemOfColumn(SortColumn);
    // Keys are computed once, and the sort moves places, not items.
    std::vector<TSortKey> keys;
    keys.reserve(Items.size());
    for (TAxisContentItem* item : Items) {
        TSortKey key;
        bool negative = false;
        GetSortKey(item, negative, key.Text);
        if (OnGetUserSortCompareString) {
            TBabCell* cell = columnItem && item->List == &Root().YAxis()
                                 ? Root().Matrix().Cell(columnItem->Index(), item->Index())
                                 : nullptr;
            OnGetUserSortCompareString(this, SortColumn, cell, key.Text);
        }
        key.IsNumber = numeric && ParseNumber(key.Text, key.Number);
        keys.push_back(std::move(key));
    }
    const bool descending = SortDescending();
    std::vector<int> order(Items.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = CompareKeys(keys[a], keys[b]);
        return descending ? c > 0 : c < 0;
    });
    std::vector<TAxisContentItem*> sorted;
    sorted.reserve(Items.size());
    for (int i : order)
        sorted.push_back(Items[i]);
    Items = std::move(sorted);
}

void TkvGrid::SortFlat() {
    TAxisContentList& y = Root().YAxis();
    WindowHold hold(y);
    LoadAll(y);
    const int fixed = y.FixedCount();
    std::vector<TAxisContentItem*> items;
    items.reserve(y.LoadedCount());
    for (int pos = y.IndexToPos(y.FirstLoadedIndex()); pos < y.LoadedCount(); ++pos)
        items.push_back(y.ItemAtPos(pos));
    if (items.size() < 2) return;
    SortItems(items);
    y.Reorder(y.FirstLoadedIndex() < fixed ? fixed : y.FirstLoadedIndex(), items);
}

void TkvGrid::SortTree(TkvGridTree* Tree) {
    TAxisContentList& y = Tree->GridCell()->YAxis();
    WindowHold hold(y);
    LoadAll(y);
    // Each list is sorted on its own, from the top level down.
    std::vector<TkvDataList_GridTree*> lists{Tree->RootList()};
    for (size_t l = 0; l < lists.size(); ++l) {
        TkvDataList_GridTree* list = lists[l];
        std::vector<TAxisContentItem*> rows;
        std::vector<TkvDataEntity_GridTreeNode*> rowless;
        for (int i = 0; i < list->Count(); ++i) {
            auto* node = dynamic_cast<TkvDataEntity_GridTreeNode*>(list->GetItem(i));
            if (!node) continue;
            if (node->RowItem)
                rows.push_back(node->RowItem);
            else
                rowless.push_back(node);
            if (node->ExistingChildList()) lists.push_back(node->ExistingChildList());
        }
        if (&Tree->GridCell()->YAxis() == &Root().YAxis()) SortItems(rows);
        // Every node of the list is ranked, with or without a row.
        int rank = 0;
        for (TAxisContentItem* row : rows)
            if (auto* node = dynamic_cast<TkvDataEntity_GridTreeNode*>(row->Node)) node->SortRank = rank++;
        for (TkvDataEntity_GridTreeNode* node : rowless)
            node->SortRank = rank++;
        Tree->RankedSort = true;
        Tree->Sorting = true;
        try {
            list->Sort(false);
        } catch (...) {
            Tree->RankedSort = false;
            Tree->Sorting = false;
            throw;
        }
        Tree->RankedSort = false;
        Tree->Sorting = false;
    }
    // The rows follow the nodes in pre-order; rows of no node stay behind them.
    std::vector<TAxisContentItem*> order;
    order.reserve(y.LoadedCount());
    for (auto* node = Tree->FirstChild(nullptr); node; node = node->NextPreOrder())
        if (node->RowItem) order.push_back(node->RowItem);
    const int first = y.FirstLoadedIndex();
    for (int pos = y.IndexToPos(first); pos < y.LoadedCount(); ++pos) {
        TAxisContentItem* item = y.ItemAtPos(pos);
        if (!TkvGrid::NodeOfItem(item) || TkvGrid::NodeOfItem(item)->RowItem != item) order.push_back(item);
    }
    if (static_cast<int>(order.size()) == y.LoadedCount() - y.IndexToPos(first)) y.Reorder(first, order);
    // The nodes stand in a new order.
    Tree->RefreshRows();
}

} // namespace kv
