#pragma once
// The clipboard for text. On a display it is the display's CLIPBOARD
// selection, shared with every other program; headless it is shared by
// everything in the process.
#include <string>

namespace kv {

class TClipboard {
public:
    // On a display, another program's text is asked for and waited on for at
    // most a second; empty when it does not answer.
    std::string AsText() const;
    void SetAsText(const std::string& text);
    bool HasText() const;
    void Clear();
};

// The one clipboard (GUI thread).
TClipboard& Clipboard();

} // namespace kv
