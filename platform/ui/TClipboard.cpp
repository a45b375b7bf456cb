#include "platform/ui/TClipboard.h"

#include <optional>

#include "platform/win/X11Display.h"

namespace kv {

namespace {
// The headless clipboard.
std::optional<std::string>& Store() {
    static std::optional<std::string> text;
    return text;
}
} // namespace

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

std::string TClipboard::AsText() const {
    if (UsesX11Clipboard()) return X11ClipboardText().value_or("");
    return Store().value_or("");
}

void TClipboard::SetAsText(const std::string& text) {
    if (UsesX11Clipboard())
        SetX11ClipboardText(text);
    else
        Store() = text;
}

bool TClipboard::HasText() const {
    if (UsesX11Clipboard()) return X11ClipboardHasText();
    return Store().has_value();
}

void TClipboard::Clear() {
    if (UsesX11Clipboard())
        ClearX11Clipboard();
    else
        Store().reset();
}

} // namespace kv
