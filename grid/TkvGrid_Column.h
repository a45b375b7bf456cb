#pragma once
// TkvGrid_Column: the definition of one column of the column grid or of a
// sub-grid definition, and TkvGrid_Columns, the ordered collection of them.
// A column reaches the axes of the grid cells built from its collection
// through the grid: most changes only mark the columns dirty.
#include <memory>
#include <string>
#include <vector>

#include "grid/GridTypes.h"
#include "grid/TkvCollection.h"
#include "platform/ui/Method.h"

namespace kv {

class TkvGrid;
class TkvGrid_Column;
class TkvGrid_Columns;
class TkvGrid_SubGrid;
class TLayoutProp;

enum TColumnKind { tckSimpleEdit, tckMemo, tckBool, tckCombo, tckDate, tckTime, tckSubGrid, tckSubTree };

using TOnGetIconIndex = TMethod<int(TkvGrid* aGrid, TkvGrid_Column* aColumn, TBabCell* aBabCell)>;
using TOnGroupcellCompare =
    TMethod<bool(TkvGrid* aGrid, TkvGrid_Column* aColumn, TBabCell* aBabCell1, TBabCell* aBabCell2)>;
using TOnContextSensitiveSubGrid = TMethod<void(TkvGrid* aGrid, TAxisContentItem* aAxisContentItemY,
                                                TkvGrid_Column* aColumn, std::string& SubGrid)>;

class TkvGrid_Column : public TObject {
public:
    explicit TkvGrid_Column(TkvGrid_Columns* Collection) : m_collection(Collection) {}
    TkvGrid_Column(const TkvGrid_Column&) = delete;
    TkvGrid_Column& operator=(const TkvGrid_Column&) = delete;

    TkvGrid_Columns* Collection() const { return m_collection; }
    TkvGrid* Grid() const;
    TkvGrid_SubGrid* OwnerSubGrid() const;
    int Index() const;
    // Moves the column within its collection, and its axis items with it.
    void SetIndex(int Value);
    // "Column" and the index when the column has no header text.
    std::string DisplayName() const;
    // Copies every property and event of Source.
    void Assign(const TkvGrid_Column& Source);

    TColumnKind Kind() const { return m_kind; }
    void SetKind(TColumnKind Value) { m_kind = Value; }
    const std::string& HeaderText() const { return m_headerText; }
    void SetHeaderText(const std::string& Value);
    int Width() const { return m_width; }
    void SetWidth(int Value);
    bool SortEnable() const { return m_sortEnable; }
    void SetSortEnable(bool Value) { m_sortEnable = Value; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value) { m_readOnly = Value; }
    bool TreeButton() const { return m_treeButton; }
    void SetTreeButton(bool Value);
    bool HasIcon() const { return m_hasIcon; }
    void SetHasIcon(bool Value);
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool Value);
    const std::string& LayoutName() const { return m_layoutName; }
    void SetLayoutName(const std::string& Value);
    bool Groupcells() const { return m_groupcells; }
    void SetGroupcells(bool Value);
    bool NumericSort() const { return m_numericSort; }
    void SetNumericSort(bool Value) { m_numericSort = Value; }
    bool CheckBoxOnDateTime() const { return m_checkBoxOnDateTime; }
    void SetCheckBoxOnDateTime(bool Value) { m_checkBoxOnDateTime = Value; }
    const std::string& SubGridName() const { return m_subGridName; }
    void SetSubGridName(const std::string& Value) { m_subGridName = Value; }

    TOnGetIconIndex OnGetIconIndex;
    const TOnGroupcellCompare& OnGroupcellCompare() const { return m_onGroupcellCompare; }
    void SetOnGroupcellCompare(const TOnGroupcellCompare& Value);
    TOnContextSensitiveSubGrid OnContextSensitiveSubGrid;

    // The layout named by LayoutName, resolved when first needed after a
    // change; null when none matches.
    TLayoutProp* LayoutProp();
    // Asks for the layout to be resolved again.
    void MarkLayoutNameDirty() { m_layoutNameDirty = true; }
    bool LayoutNameDirty() const { return m_layoutNameDirty; }
    // The width as laid out: Width without an axis item, else the item's
    // user size, or the stretched width of a stretched last column.
    int EffectiveWidth();
    void SetItemWidth(int W);

private:
    void StructureChanged();

    TkvGrid_Columns* m_collection; // the owner
    TColumnKind m_kind = tckSimpleEdit;
    std::string m_headerText;
    int m_width = 0;
    bool m_sortEnable = false;
    bool m_readOnly = false;
    bool m_treeButton = false;
    bool m_hasIcon = false;
    bool m_hidden = false;
    std::string m_layoutName;
    bool m_groupcells = false;
    bool m_numericSort = false;
    bool m_checkBoxOnDateTime = false;
    std::string m_subGridName;
    TOnGroupcellCompare m_onGroupcellCompare;
    TLayoutProp* m_layoutProp = nullptr; // of a cell layout of the grid; not owned
    bool m_layoutNameDirty = true;
};

class TkvGrid_Columns : public TkvCollection<TkvGrid_Column> {
public:
    // SubGrid is the definition the columns belong to; null for the grid's own.
    TkvGrid_Columns(TkvGrid* Grid, TkvGrid_SubGrid* SubGrid) : m_grid(Grid), m_subGrid(SubGrid) {}
    ~TkvGrid_Columns();
    TkvGrid_Columns(const TkvGrid_Columns&) = delete;
    TkvGrid_Columns& operator=(const TkvGrid_Columns&) = delete;

    TkvGrid* Grid() const { return m_grid; }
    TkvGrid_SubGrid* SubGrid() const { return m_subGrid; }
    TkvGrid_Column* Add();
    // Nothing happens outside 0..Count-1.
    void Delete(int Index);
    void Clear();
    // Makes this collection a copy of Source, item by item.
    void Assign(const TkvGrid_Columns& Source);
    // Moves a column; an index outside the collection is an error.
    void Move(int FromIndex, int ToIndex);

    bool HiddenDirty = false;

private:
    TkvGrid* m_grid;            // not owned
    TkvGrid_SubGrid* m_subGrid; // not owned
};

} // namespace kv
