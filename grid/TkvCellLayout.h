#pragma once
// TkvCellLayout: a named cell layout that columns refer to by name. It owns
// the TLayoutProp the cells point to and keeps it in step with its own
// properties. TkvCellLayouts is the grid's collection of them.
#include <memory>
#include <string>
#include <vector>

#include "grid/TLayoutProp.h"
#include "grid/TkvCollection.h"

namespace kv {

class TkvGrid;
class TkvCellLayouts;

class TkvCellLayout {
public:
    explicit TkvCellLayout(TkvCellLayouts* Collection);
    TkvCellLayout(const TkvCellLayout&) = delete;
    TkvCellLayout& operator=(const TkvCellLayout&) = delete;

    TkvGrid* Grid() const;
    int Index() const;
    // The name, or the default name of a collection item.
    std::string DisplayName() const;
    // Copies every property, the font and the frame event of Source.
    void Assign(const TkvCellLayout& Source);

    // What the cells use; the layout's properties are stored there.
    TLayoutProp& LayoutProp() { return *m_prop; }
    const TLayoutProp& LayoutProp() const { return *m_prop; }

    const std::string& Name() const { return m_prop->Name; }
    void SetName(const std::string& Value);
    TColor BackColor() const { return m_prop->BackColor; }
    void SetBackColor(TColor Value) { Set(m_prop->BackColor, Value); }
    TColor FrontColor() const { return m_prop->FrontColor; }
    void SetFrontColor(TColor Value) { Set(m_prop->FrontColor, Value); }
    bool UseFontInfo() const { return m_prop->UseFontInfo; }
    void SetUseFontInfo(bool Value);
    // The font; after changing it in place, call FontChanged.
    TFont& Font() { return m_font; }
    void SetFont(const TFont& Value);
    void FontChanged();
    int MinWidth() const { return m_prop->MinWidth; }
    void SetMinWidth(int Value) { Set(m_prop->MinWidth, Value); }
    int MinHeight() const { return m_prop->MinHeight; }
    void SetMinHeight(int Value) { Set(m_prop->MinHeight, Value); }
    bool WrapTextAndFit() const { return m_prop->WrapTextAndFit; }
    void SetWrapTextAndFit(bool Value) { Set(m_prop->WrapTextAndFit, Value); }
    bool WindowsFlagDraw() const { return m_prop->WindowsFlagDraw; }
    void SetWindowsFlagDraw(bool Value) { Set(m_prop->WindowsFlagDraw, Value); }
    uint32_t WindowsFlags() const { return m_prop->WindowsFlags; }
    void SetWindowsFlags(uint32_t Value) { Set(m_prop->WindowsFlags, Value); }
    bool FrameOptionsUse() const { return m_prop->FrameOptionsUse; }
    void SetFrameOptionsUse(bool Value) { Set(m_prop->FrameOptionsUse, Value); }
    TFrameOptions FrameOptions() const { return m_prop->FrameOptions; }
    void SetFrameOptions(TFrameOptions Value) { Set(m_prop->FrameOptions, Value); }
    TFrameKind FrameKind() const { return m_prop->FrameKind; }
    void SetFrameKind(TFrameKind Value) { Set(m_prop->FrameKind, Value); }
    TColor FrameColor() const { return m_prop->FrameColor; }
    void SetFrameColor(TColor Value) { Set(m_prop->FrameColor, Value); }
    bool HorzAlignRight() const { return m_prop->HorzAlignRight; }
    void SetHorzAlignRight(bool Value) { Set(m_prop->HorzAlignRight, Value); }
    bool HorzAlignCenter() const { return m_prop->HorzAlignCenter; }
    void SetHorzAlignCenter(bool Value) { Set(m_prop->HorzAlignCenter, Value); }
    bool VertAlignCenter() const { return m_prop->VertAlignCenter; }
    void SetVertAlignCenter(bool Value) { Set(m_prop->VertAlignCenter, Value); }
    bool EndEllipsis() const { return m_prop->EndEllipsis; }
    void SetEndEllipsis(bool Value) { Set(m_prop->EndEllipsis, Value); }
    const TOnLineDraw& OnFrameLineDraw() const { return m_prop->OnFrameLineDraw; }
    void SetOnFrameLineDraw(const TOnLineDraw& Value);

private:
    template <class T> void Set(T& Field, const T& Value) {
        Field = Value;
        Changed();
    }
    // The cells of the layout are laid out again.
    void Changed();

    TkvCellLayouts* m_collection; // the owner
    std::unique_ptr<TLayoutProp> m_prop;
    TFont m_font;
};

class TkvCellLayouts : public TkvCollection<TkvCellLayout> {
public:
    explicit TkvCellLayouts(TkvGrid* Grid) : m_grid(Grid) {}
    ~TkvCellLayouts();
    TkvCellLayouts(const TkvCellLayouts&) = delete;
    TkvCellLayouts& operator=(const TkvCellLayouts&) = delete;

    TkvGrid* Grid() const { return m_grid; }
    TkvCellLayout* Add();
    void Delete(int Index);
    void Clear();
    void Assign(const TkvCellLayouts& Source);
    // The layout of that name, ignoring letter case, the last one when
    // several match; null when none does.
    TkvCellLayout* Find(const std::string& Name) const;

private:
    TkvGrid* m_grid; // not owned
};

} // namespace kv
