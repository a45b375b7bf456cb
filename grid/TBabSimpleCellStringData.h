#pragma once
// The data of a simple cell of the grid view: its text, and whether the
// text is shown as a check box ("TRUE" in any letter case ticks it).
#include <string>

#include "grid/TBabCellData.h"

namespace kv {

class TBabSimpleCellStringData : public TBabSimpleCellData {
public:
    void Init() override;

    const std::string& Text() const { return m_text; }
    // A wrapping cell whose text changes is measured again at the next paint.
    void SetText(const std::string& Value);
    bool IsBool = false;
    bool Ticked() const;

private:
    std::string m_text;
};

} // namespace kv
