#pragma once
// The clipboard for text, shared by everything in the process.
#include <string>

namespace kv {

class TClipboard {
public:
    std::string AsText() const;
    void SetAsText(const std::string& text);
    bool HasText() const;
    void Clear();
};

// The one clipboard (GUI thread).
TClipboard& Clipboard();

} // namespace kv
