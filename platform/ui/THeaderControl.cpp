/*
 * Implements a header of sections. THeaderSections owns them, keeps each Index equal to its
 * position, and routes every change through Changed. Changed either marks an open update bracket
 * or calls the header's SectionsChanged at once. THeaderControl turns mouse input into a border
 * drag: MouseDown picks the border with BorderAt, MouseMove resizes the section live, and MouseUp
 * sets the final width and reports it through SectionResize. Section positions are not stored;
 * Left sums the widths before a section each time.
 */
#include "platform/ui/THeaderControl.h"

#include <algorithm>

#include "platform/ui/Frame3D.h"

namespace kv {

void THeaderSection::SetWidth(int value) {
    if (value < 0) throw EInvalidArgument("A header section cannot be narrower than 0 pixels");
    if (value == m_width) return;
    m_width = value;
    m_owner.Changed();
}

void THeaderSection::SetText(const std::string& value) {
    if (value == m_text) return;
    m_text = value;
    m_owner.Changed();
}

// Example: widths 50, 0 and 30 give section 2 a Left of 50.
int THeaderSection::Left() const {
    int left = 0;
    for (int i = 0; i < m_index; ++i)
        left += m_owner.m_items[static_cast<size_t>(i)]->m_width;
    return left;
}

THeaderSection* THeaderSections::Items(int index) const {
    CheckListIndex(index, Count());
    return m_items[static_cast<size_t>(index)].get();
}

// index may equal Count to append. Sections from index on are renumbered so Index keeps matching
// their position.
THeaderSection* THeaderSections::Insert(int index) {
    if (index < 0 || index > Count()) throw ListIndexError(index);
    auto section = std::unique_ptr<THeaderSection>(new THeaderSection(*this));
    THeaderSection* result = section.get();
    m_items.insert(m_items.begin() + index, std::move(section));
    Renumber(index);
    Changed();
    return result;
}

void THeaderSections::Delete(int index) {
    CheckListIndex(index, Count());
    // A drag on the deleted section or any after it is dropped, since those indexes shift.
    if (m_header.m_sizing >= index) m_header.m_sizing = -1;
    m_items.erase(m_items.begin() + index);
    Renumber(index);
    Changed();
}

void THeaderSections::Clear() {
    // An empty list gives no change notice.
    if (m_items.empty()) return;
    m_header.m_sizing = -1;
    m_items.clear();
    Changed();
}

// An unmatched EndUpdate is ignored. Only the outermost EndUpdate notifies, and only if something
// changed inside. For example, Begin, Begin, Add, End, End notifies once, at the second End.
void THeaderSections::EndUpdate() {
    if (m_updateCount == 0) return;
    if (--m_updateCount > 0 || !m_changedInUpdate) return;
    m_changedInUpdate = false;
    m_header.SectionsChanged();
}

void THeaderSections::Renumber(int from) {
    for (size_t i = static_cast<size_t>(from); i < m_items.size(); ++i)
        m_items[i]->m_index = static_cast<int>(i);
}

void THeaderSections::Changed() {
    if (m_updateCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    m_header.SectionsChanged();
}

THeaderControl::THeaderControl(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle = {csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    SetBounds(0, 0, 200, DefaultHeight);
    SetColor(clBtnFace);
}

THeaderControl::~THeaderControl() {
    Destroying();
}

// Borders whose running right edge is 0 are skipped. Later borders overwrite found, so where bands
// overlap, as after a 0-wide section, the later section wins. With widths 50 and 40, section 0 is
// grabbed for x 47..52.
int THeaderControl::BorderAt(int x) const {
    int found = -1;
    int right = 0;
    for (int i = 0; i < m_sections.Count(); ++i) {
        right += m_sections.Items(i)->Width();
        if (right <= 0) continue;
        if (x >= right - BorderReach && x < right + BorderReach) found = i;
        if (right - BorderReach > x) break;
    }
    return found;
}

void THeaderControl::SectionResize(THeaderSection* Section) {
    if (OnSectionResize) OnSectionResize(this, Section);
}

void THeaderControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TAliveGuard alive(this); // OnMouseDown may free the header
    TCustomControl::MouseDown(button, shift, x, y);
    if (!alive.Alive() || button != mbLeft) return;
    m_sizing = BorderAt(x);
    // The offset keeps the width from jumping by the distance between the press and the border.
    if (m_sizing >= 0) m_grabOffset = x - m_sections.Items(m_sizing)->Right();
}

void THeaderControl::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (m_sizing < 0) {
        SetCursor(BorderAt(x) >= 0 ? crHSplit : crDefault);
        return;
    }
    // The width follows the pointer live, floored at 0; each change notifies through Changed, but
    // OnSectionResize waits for MouseUp.
    THeaderSection* section = m_sections.Items(m_sizing);
    section->SetWidth(std::max(0, x - m_grabOffset - section->Left()));
}

void THeaderControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && m_sizing >= 0) {
        THeaderSection* section = m_sections.Items(m_sizing);
        section->SetWidth(std::max(0, x - m_grabOffset - section->Left()));
        // The drag ends before the report, so SizingSection reads -1 inside OnSectionResize.
        m_sizing = -1;
        TAliveGuard alive(this); // OnSectionResize may free the header
        SectionResize(section);
        if (!alive.Alive()) return;
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void THeaderControl::WndProc(TMessage& message) {
    if (message.Msg == WM_CAPTURECHANGED && m_sizing >= 0 && static_cast<HWND>(message.LParam) != m_handle &&
        m_controlState.Contains(csLButtonDown))
        m_sizing = -1; // the drag was taken away: the width stays as tracked, unreported
    TCustomControl::WndProc(message);
}

// Each section is a raised frame with its text inset 3 pixels left and 2 right, single-line and
// cut with an ellipsis. Zero-width sections are skipped, and the space right of the last section
// is framed as an empty button.
void THeaderControl::Paint() {
    TControlCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    TRect all = ClientRect();
    FillColor(dc, all, clBtnFace);
    canvas.Font().Assign(Font());
    canvas.Brush().SetStyle(bsClear);
    int left = 0;
    auto button = [&](TRect r) {
        if (r.Width() <= 0) return r;
        Frame3D(dc, r, clBtnHighlight, clBtnShadow, 1);
        return r;
    };
    for (int i = 0; i < m_sections.Count() && left < all.Right; ++i) {
        const THeaderSection* section = m_sections.Items(i);
        TRect r{left, 0, left + section->Width(), all.Bottom};
        left = r.Right;
        if (r.Width() <= 0) continue;
        TRect inner = button(r);
        inner.Left += 3;
        inner.Right -= 2;
        if (inner.Width() > 0)
            canvas.DrawText(section->Text(), inner,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_LEFT);
    }
    if (left < all.Right) button({left, 0, all.Right, all.Bottom});
}

} // namespace kv
