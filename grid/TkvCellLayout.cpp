/*
 * Each layout owns one TLayoutProp and writes every property change into it, then marks the grid's
 * structure dirty so the cells that point to it are laid out again. The font is kept in a separate
 * TFont, and FontChanged copies its name, size, style and colour into the prop. The collection
 * creates layouts with a back pointer to itself, and it tells the grid when a layout is added,
 * removed or renamed.
 */
#include "grid/TkvCellLayout.h"

#include "grid/TkvGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

TkvCellLayout::TkvCellLayout(TkvCellLayouts* Collection)
    : m_collection(Collection), m_prop(std::make_unique<TLayoutProp>()) {
    // These defaults differ from the prop's own: a zero front colour, a right-hand frame and a
    // button-face frame colour.
    m_prop->BackColor = clWindow;
    m_prop->FrontColor = 0;
    m_prop->MinWidth = 20;
    m_prop->MinHeight = 20;
    m_prop->FrameOptions = TFrameOptions{foRight};
    m_prop->FrameKind = fkNormal;
    m_prop->FrameColor = clBtnFace;
    // This syncs the prop's font fields with the new font.
    FontChanged();
}

TkvGrid* TkvCellLayout::Grid() const {
    return m_collection->Grid();
}

int TkvCellLayout::Index() const {
    return m_collection->IndexOf(this);
}

std::string TkvCellLayout::DisplayName() const {
    return m_prop->Name.empty() ? "TkvCellLayout" : m_prop->Name;
}

void TkvCellLayout::Assign(const TkvCellLayout& Source) {
    if (&Source == this) return;
    // Copying the prop overwrites Name, so the old name is put back and SetName then sees a real
    // change and tells the grid of the rename.
    const std::string name = m_prop->Name;
    *m_prop = *Source.m_prop;
    // The font is not part of the prop, so it is copied on its own and FontChanged copies it in
    // again.
    m_font.Assign(Source.m_font);
    m_prop->Name = name;
    SetName(Source.m_prop->Name);
    FontChanged();
}

void TkvCellLayout::SetName(const std::string& Value) {
    if (Value == m_prop->Name) return;
    m_prop->Name = Value;
    if (TkvGrid* grid = Grid()) grid->CellLayoutRenamed();
}

void TkvCellLayout::SetUseFontInfo(bool Value) {
    m_prop->UseFontInfo = Value;
    FontChanged();
}

void TkvCellLayout::SetFont(const TFont& Value) {
    m_font.Assign(Value);
    FontChanged();
}

void TkvCellLayout::FontChanged() {
    m_prop->FontName = m_font.Name();
    m_prop->FontSize = m_font.Size();
    m_prop->FontStyle = m_font.Style();
    m_prop->FontColor = m_font.Color();
    Changed();
}

void TkvCellLayout::SetOnFrameLineDraw(const TOnLineDraw& Value) {
    m_prop->OnFrameLineDraw = Value;
    Changed();
}

void TkvCellLayout::Changed() {
    // A layout without a collection has no grid to mark.
    if (TkvGrid* grid = m_collection ? Grid() : nullptr) grid->MarkStructureDirty();
}

TkvCellLayouts::~TkvCellLayouts() {
    Clear();
}

TkvCellLayout* TkvCellLayouts::Add() {
    TkvCellLayout* layout = Append(std::make_unique<TkvCellLayout>(this));
    // The grid is told only after the layout is in the collection.
    if (m_grid) m_grid->CellLayoutAdded(layout);
    return layout;
}

void TkvCellLayouts::Delete(int Index) {
    // The layout is taken out first, so the grid is told while the layout is still alive but no
    // longer listed; it is destroyed when this call returns.
    std::unique_ptr<TkvCellLayout> layout = Take(Index);
    if (layout && m_grid) m_grid->CellLayoutRemoving(layout.get());
}

void TkvCellLayouts::Clear() {
    // Layouts are deleted from the last one down.
    while (Count() > 0)
        Delete(Count() - 1);
}

void TkvCellLayouts::Assign(const TkvCellLayouts& Source) {
    AssignCollection(*this, Source);
}

TkvCellLayout* TkvCellLayouts::Find(const std::string& Name) const {
    return FindByName(Name, [](const TkvCellLayout& layout) { return layout.Name(); });
}

} // namespace kv
