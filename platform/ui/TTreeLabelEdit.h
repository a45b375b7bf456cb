#pragma once
// The one-line editor a tree view shows over a label while it is edited. It
// holds at most TCustomTreeView::MaxLabelLength characters; Enter or losing
// the focus commits, Escape cancels. The view keeps one editor and hides it
// between edits, so finishing an edit from the editor's own key handler never
// frees the editor under it.
#include <string>

#include "platform/ui/TCustomControl.h"

namespace kv {

class TCustomTreeView;

class TTreeLabelEdit : public TCustomControl {
public:
    TTreeLabelEdit(TCustomTreeView* View);

    const std::string& EditText() const { return m_text; }
    // Refuses (false, nothing changed) text longer than the limit.
    bool SetEditText(const std::string& Text);
    // The caret, in characters from the start.
    int CaretPos() const { return m_caret; }

protected:
    void Paint() override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void WndProc(TMessage& message) override;

private:
    int Length() const;
    size_t ByteOffset(int Characters) const;

    TCustomTreeView* m_view; // not owned: the view owns the editor
    std::string m_text;
    int m_caret{0};
};

} // namespace kv
