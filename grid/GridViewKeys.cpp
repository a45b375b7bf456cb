// The grid view's keyboard: navigation keys, Enter and F2, typed characters,
// the incremental search, and copying the focused cell's text.
#include <algorithm>

#include "grid/TBabGridView_Custom.h"
#include "paint/TDoLater.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/ui/TClipboard.h"
#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"

namespace kv {

namespace {

constexpr UINT kVkF2 = 0x71;

// Whether Text begins with Prefix (already in upper case), letter case
// ignored; plain ASCII is compared in place, anything else through the
// locale's upper case.
bool StartsWithUpper(const std::string& Text, const std::string& Prefix, bool PrefixAscii) {
    // The ASCII path stops at the first non-ASCII byte of Text and falls through to the full
    // upper-cased comparison. For example, Prefix "AB" against Text "abc" matches in place.
    if (PrefixAscii) {
        if (Text.size() < Prefix.size()) return false;
        size_t i = 0;
        for (; i < Prefix.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(Text[i]);
            if (c >= 0x80) break;
            // Subtracting 32 maps an ASCII lower-case letter to upper case, so 'a' (97) becomes
            // 'A' (65).
            const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
            if (upper != Prefix[i]) return false;
        }
        if (i == Prefix.size()) return true;
    }
    return AnsiUpperCase(Text).starts_with(Prefix);
}

// A character that starts an edit when typed.
bool StartsEdit(char32_t key) {
    if (key == U' ' || (key >= U'0' && key <= U'9') || (key >= U'A' && key <= U'Z') ||
        (key >= U'a' && key <= U'z'))
        return true;
    // Other characters, punctuation among them, start no edit, but KeyPress may still add them to
    // the incremental search.
    return key == 196 || key == 197 || key == 214 || key == 228 || key == 229 || key == 246;
}

} // namespace

// The focus is set only when the left column and top row are both inside the axes, so an empty
// grid keeps no focus.
void TBabGridView_Custom::FocusCellAtOrigin() {
    const int col = m_root->LeftCol(), row = m_root->TopRow();
    if (col < m_root->XAxis().Count() && row < m_root->YAxis().Count())
        m_root->SetFocusedCell(m_root->Matrix().Cell(col, row));
}

void TBabGridView_Custom::KeyDown(uint16_t& Key, TShiftState Shift) {
    TAliveGuard alive(this);
    TkvOffscreenPaint::KeyDown(Key, Shift);
    // The base handler may free the view, so the guard is checked before any member is touched. A
    // Key set to 0 there means the key was consumed.
    if (!alive.Alive() || Key == 0) return;
    if (Key == kVkF2) {
        StartEditIfAllowed();
        return;
    }
    const bool control = Shift.Contains(ssCtrl);
    TNavigateStep step;
    bool homeOrEnd = false;
    switch (Key) {
    case VK_RETURN:
        step = nsStay;
        break;
    case VK_PRIOR:
        step = nsPageUp;
        break;
    case VK_NEXT:
        step = nsPageDown;
        break;
    case VK_HOME:
        step = control ? nsFirstRow : nsFirstCol;
        homeOrEnd = true;
        break;
    case VK_END:
        step = control ? nsLastRow : nsLastCol;
        homeOrEnd = true;
        break;
    case VK_LEFT:
        step = nsLeft;
        break;
    case VK_UP:
        step = nsUp;
        break;
    case VK_RIGHT:
        step = nsRight;
        break;
    case VK_DOWN:
        step = nsDown;
        break;
    default:
        return;
    }
    if (!m_root->FocusedCell()) FocusCellAtOrigin();
    TBabCell* focused = m_root->FocusedCell();
    if (!focused) return;
    TBabCell* target = m_root->Navigate(focused, step, true);
    if (!target) return;
    // The focus moves and the selection follows only when the target is not already its parent's
    // focused cell. For Home and End, Ctrl picks the row step and is not passed on to ClickSelect.
    if (target->Parent && target->Parent->FocusedCell() != target) {
        m_root->SetFocusedCell(target);
        TShiftState shift = Shift;
        if (homeOrEnd) shift -= ssCtrl;
        m_root->ClickSelect(target, shift);
    }
    // The page and first/last-row steps also scroll the vertical bar to the target's visible
    // index, but only for cells of the root grid.
    if (step >= nsPageUp && step <= nsLastRow && target->Parent == m_root.get() && VertScrollBarVisible())
        MakeVisible(*m_vertScrollBar, m_root->YAxis().VisibleIndex(target->RowIndex()));
}

void TBabGridView_Custom::KeyPress(char32_t& Key) {
    TAliveGuard alive(this);
    TkvOffscreenPaint::KeyPress(Key);
    if (!alive.Alive() || Key == 0) return;
    // Any running edit is stopped first. Enter then either clicks a tree button or starts an edit,
    // and is consumed in both cases.
    if (m_editing) StopEdit();
    bool started = false;
    if (Key == U'\r') {
        TBabCell* leaf = m_root->FocusedLeaf();
        if (leaf && IsTreeButtonCell(leaf))
            ButtonClick(leaf);
        else if (EnterStartsEdit)
            StartEditIfAllowed();
        Key = 0;
        return;
    }
    if (StartsEdit(Key)) {
        StartEditIfAllowed();
        // The character that started the edit is handed to the new editor. If the edit was
        // refused, the character may still go to the search.
        if (m_editing) {
            PassKeyToEditor(Key);
            started = true;
        }
    }
    // Control characters (Ctrl+C is 3) are no search text.
    if (!started && IncrementalSearch && Key >= 32 && Key != 127) {
        const uint64_t now = CurrentClock().TickMs();
        // Keys more than 1000 ms apart start a new search text. A and B typed quickly search for
        // AB; a C typed later searches for C alone.
        if (!m_searchKeyTimeSet || now - m_lastSearchKeyTime > 1000) m_searchText.clear();
        utf8::Append(m_searchText, Key);
        m_lastSearchKeyTime = now;
        m_searchKeyTimeSet = true;
        // RunSearch reads m_searchText when it runs, so it sees every key appended before then.
        TDoLater::Post(TDoLaterHandler(this, &TBabGridView_Custom::RunSearch));
    }
    Key = 0;
}

void TBabGridView_Custom::RunSearch(TObject*) {
    if (m_searchText.empty()) return;
    TBabGridCellForViewer& root = *m_root;
    TAxisContentList& rows = root.YAxis();
    if (!root.FocusedCell()) {
        // Without a focus, the search uses the sort cell's column when that cell belongs to the
        // root grid, and the left column otherwise, starting at the top row.
        const int col = m_sortCell && m_sortCell->Parent == &root ? m_sortCell->ColIndex() : root.LeftCol();
        if (col < root.XAxis().Count() && root.TopRow() < rows.Count())
            root.SetFocusedCell(root.Matrix().Cell(col, root.TopRow()));
    }
    TBabCell* focused = root.FocusedCell();
    if (!focused) return;
    const int col = focused->ColIndex();
    const int start = focused->RowIndex();
    const std::string prefix = AnsiUpperCase(m_searchText);
    const bool ascii = std::all_of(prefix.begin(), prefix.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Only loaded rows have text; unloaded ones are not loaded for a search.
    auto matches = [&](int row) -> TBabCell* {
        if (!rows.IsLoaded(row) || rows.IsHiddenIndex(row)) return nullptr;
        TBabCell* cell = root.Matrix().Cell(col, row);
        auto* data = cell ? dynamic_cast<TBabSimpleCellStringData*>(cell->Data()) : nullptr;
        return data && StartsWithUpper(data->Text(), prefix, ascii) ? cell : nullptr;
    };
    TBabCell* found = nullptr;
    // The scan runs from the focused row to the last loaded row, then wraps to just before the
    // focused row, so the focused row is tried first. With first 2, start 5 and last 9, the rows
    // are 5..9, then 2..4.
    const int first = rows.VirtualBefore > 0 ? rows.FirstLoadedIndex() : root.FixedRows();
    const int last = rows.VirtualBefore + rows.LoadedCount() - 1;
    for (int row = std::max(start, first); row <= last && !found; ++row)
        found = matches(row);
    for (int row = std::max(root.FixedRows(), first); row < start && !found; ++row)
        found = matches(row);
    if (!found) return;
    // The match is selected as by a plain click and focused, then scrolled into view, and the
    // whole view is repainted.
    root.ClickSelect(found, {});
    root.SetFocusedCell(found);
    ScrollToFocused();
    Invalidate();
}

void TBabGridView_Custom::WndProc(TMessage& Message) {
    // WM_COPY puts the focused leaf's text on the clipboard unless that leaf is a sub-grid cell.
    // The message never reaches the base class.
    if (Message.Msg == WM_COPY) {
        if (TBabCell* cell = m_root->FocusedLeaf(); cell && !cell->IsGridCell())
            Clipboard().SetAsText(CellText(cell));
        Message.Result = 0;
        return;
    }
    TkvOffscreenPaint::WndProc(Message);
}

} // namespace kv
