/*
 * Edits a node label as UTF-8 text with a caret counted in characters; ByteOffset maps the caret
 * to a byte offset whenever text is drawn, erased or inserted. KeyDown handles navigation, Delete,
 * Enter and Escape, and KeyPress handles Backspace and typed characters. Enter, Escape and losing
 * the focus pass the result to the view's FinishLabelEdit.
 */
#include "platform/ui/TTreeLabelEdit.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf8.h"
#include "platform/ui/TCustomTreeView.h"

namespace kv {

TTreeLabelEdit::TTreeLabelEdit(TCustomTreeView* View) : TCustomControl(View), m_view(View) {
    SetVisible(false);
    SetParent(View);
    SetTabStop(true);
}

int TTreeLabelEdit::Length() const {
    return static_cast<int>(Utf8Length(m_text));
}

size_t TTreeLabelEdit::ByteOffset(int Characters) const {
    size_t offset = 0;
    // Walks Characters code points; when utf8::Next fails, one byte is skipped as one character,
    // and the walk stops at the end, so a count past it gives m_text.size().
    for (int c = 0; c < Characters && offset < m_text.size(); ++c) {
        char32_t cp;
        if (!utf8::Next(m_text, offset, cp)) ++offset;
    }
    return offset;
}

bool TTreeLabelEdit::SetEditText(const std::string& Text) {
    // The limit is in code points, not bytes.
    if (Utf8Length(Text) > static_cast<size_t>(TCustomTreeView::MaxLabelLength)) return false;
    m_text = Text;
    m_caret = Length();
    Invalidate();
    return true;
}

void TTreeLabelEdit::Paint() {
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    canvas.Brush().SetColor(clWindow);
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(r);
    canvas.Brush().SetColor(clWindowText);
    canvas.FrameRect(r);
    canvas.Font().Assign(m_view->Font());
    canvas.Brush().SetStyle(bsClear);
    int y = (r.Height() - canvas.TextHeight("Xg")) / 2;
    canvas.TextOut(2, y, m_text);
    // The caret sits after the pixel width of the text before it, plus the same 2-pixel margin
    // TextOut uses.
    int caretX = 2 + canvas.TextWidth(m_text.substr(0, ByteOffset(m_caret)));
    canvas.Pen().SetColor(clWindowText);
    canvas.Pen().SetStyle(psSolid);
    canvas.MoveTo(caretX, 2);
    canvas.LineTo(caretX, r.Height() - 2);
}

void TTreeLabelEdit::KeyDown(uint16_t& key, TShiftState shift) {
    // The base handler can run code that destroys the editor; the guard lets the method return
    // without touching it.
    TAliveGuard alive(this);
    TCustomControl::KeyDown(key, shift);
    if (!alive.Alive()) return;
    switch (key) {
    case VK_RETURN:
        m_view->FinishLabelEdit(false);
        key = 0;
        return;
    case VK_ESCAPE:
        m_view->FinishLabelEdit(true);
        key = 0;
        return;
    case VK_LEFT:
        if (m_caret > 0) --m_caret;
        break;
    case VK_RIGHT:
        if (m_caret < Length()) ++m_caret;
        break;
    case VK_HOME:
        m_caret = 0;
        break;
    case VK_END:
        m_caret = Length();
        break;
    case VK_DELETE:
        if (m_caret < Length()) {
            size_t from = ByteOffset(m_caret);
            // Erases the bytes of the one character after the caret, e.g. 3 bytes when the offsets
            // are 4 and 7.
            m_text.erase(from, ByteOffset(m_caret + 1) - from);
        }
        break;
    default:
        // Other keys keep their code and cause no repaint.
        return;
    }
    key = 0;
    Invalidate();
}

void TTreeLabelEdit::KeyPress(char32_t& key) {
    TCustomControl::KeyPress(key);
    if (key == 0) return;
    if (key == U'\b') {
        if (m_caret > 0) {
            size_t from = ByteOffset(m_caret - 1);
            m_text.erase(from, ByteOffset(m_caret) - from);
            --m_caret;
        }
    } else if (key >= 0x20 && key != 0x7F && Length() < TCustomTreeView::MaxLabelLength) {
        std::string bytes;
        utf8::Append(bytes, key);
        m_text.insert(ByteOffset(m_caret), bytes);
        ++m_caret;
    }
    key = 0;
    Invalidate();
}

void TTreeLabelEdit::WndProc(TMessage& message) {
    if (message.Msg == WM_GETDLGCODE) {
        // Asks the dialog manager to pass every key, arrows and characters to the editor instead
        // of using them for navigation.
        message.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    }
    // Losing the focus commits only after the base handling, and only if the editor survived it
    // and an edit is still open, so an edit is not finished twice.
    if (message.Msg == WM_KILLFOCUS && m_view->EditingItem()) {
        TAliveGuard alive(this);
        TCustomControl::WndProc(message);
        if (alive.Alive() && m_view->EditingItem()) m_view->FinishLabelEdit(false);
        return;
    }
    TCustomControl::WndProc(message);
}

} // namespace kv
