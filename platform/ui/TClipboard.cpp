/*
 * Holds the process's clipboard text in function-local statics made on first use; a separate flag
 * tells a cleared clipboard from one set to empty text.
 */
#include "platform/ui/TClipboard.h"

namespace kv {

namespace {
std::string& Store() {
    static std::string text;
    return text;
}
bool& Filled() {
    static bool filled = false;
    return filled;
}
} // namespace

TClipboard& Clipboard() {
    static TClipboard clipboard;
    return clipboard;
}

std::string TClipboard::AsText() const {
    return Store();
}

void TClipboard::SetAsText(const std::string& text) {
    Store() = text;
    Filled() = true;
}

bool TClipboard::HasText() const {
    return Filled();
}

void TClipboard::Clear() {
    Store().clear();
    Filled() = false;
}

} // namespace kv
