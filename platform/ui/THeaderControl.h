#pragma once
// THeaderControl: a row of sections side by side, each a raised button with
// its text. The user drags a section's right border to give it another width;
// OnSectionResize reports the new width once the drag ends. Sections may be
// 0 pixels wide. A sections bracket (Sections().BeginUpdate/EndUpdate) holds
// the repaints and the change notice of any number of section changes until
// it closes.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TCustomControl.h"

namespace kv {

class THeaderControl;
class THeaderSections;

class THeaderSection {
public:
    int Index() const { return m_index; }
    int Width() const { return m_width; }
    // Negative widths are refused with EInvalidArgument.
    void SetWidth(int value);
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& value);
    // The section's left and right edge in the header; walks the sections before it.
    int Left() const;
    int Right() const { return Left() + m_width; }

private:
    friend class THeaderSections;
    explicit THeaderSection(THeaderSections& owner) : m_owner(owner) {}

    THeaderSections& m_owner;
    int m_index = 0;
    int m_width = 50;
    std::string m_text;
};

class THeaderSections {
public:
    explicit THeaderSections(THeaderControl& header) : m_header(header) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    // EListError outside 0 .. Count - 1.
    THeaderSection* Items(int index) const;
    THeaderSection* Add() { return Insert(Count()); }
    // EListError outside 0 .. Count.
    THeaderSection* Insert(int index);
    // EListError outside 0 .. Count - 1.
    void Delete(int index);
    void Clear();

    // Nests; the last EndUpdate tells the header once about everything changed meanwhile.
    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    int UpdateCount() const { return m_updateCount; }

private:
    friend class THeaderSection;
    void Renumber(int from);
    void Changed();

    THeaderControl& m_header;
    std::vector<std::unique_ptr<THeaderSection>> m_items;
    int m_updateCount = 0;
    bool m_changedInUpdate = false;
};

using TSectionNotifyEvent = TMethod<void(THeaderControl* HeaderControl, THeaderSection* Section)>;

class THeaderControl : public TCustomControl {
public:
    explicit THeaderControl(TComponent* AOwner);
    ~THeaderControl() override;

    static constexpr int DefaultHeight = 17;
    // How far from a border (either side) a press still grabs it.
    static constexpr int BorderReach = 3;

    THeaderSections& Sections() { return m_sections; }
    const THeaderSections& Sections() const { return m_sections; }

    // The section whose right border is within reach of x, or -1. Borders at
    // the header's left edge (sections scrolled away to width 0) are not grabbed.
    int BorderAt(int x) const;
    // The section being dragged, or -1.
    int SizingSection() const { return m_sizing; }

    // A border drag ended with the section at its new width.
    TSectionNotifyEvent OnSectionResize;

protected:
    friend class THeaderSections;
    virtual void SectionResize(THeaderSection* Section);
    // Any section was added, removed, resized or retitled (once per bracket).
    virtual void SectionsChanged() { Invalidate(); }

    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage& message) override;

private:
    THeaderSections m_sections{*this};
    int m_sizing = -1;
    int m_grabOffset = 0; // mouse x minus the border while dragging
};

} // namespace kv
