#pragma once
// The Gantt control's list of links. It knows its control, so that a link
// can tell which chart it belongs to.
#include "model/TkvDataList.h"

namespace kv {

class TkvGant_ComBasic;

class TkvLinkList : public TkvDataList {
public:
    explicit TkvLinkList(TkvGant_ComBasic* AGant) : Gant(AGant) {}
    // Nil once the control has let the list go.
    TkvGant_ComBasic* Gant = nullptr; // not owned

protected:
    ~TkvLinkList() override = default;
};

} // namespace kv
