#pragma once
// The links of kvhost gantt: a chart of every link style and start/finish
// option, and the peer workload (100,000 grid rows, each item linked to the
// next row's) to scroll through.
#include "gantt/TkvGant_ComBasic.h"
#include "platform/ui/TForm.h"

namespace kvhost {

// Two rows per kind of link, the link from the upper row's item to the lower's.
kv::TkvGant_ComBasic* NewLinksGantt(kv::TForm& form);
// The grid-mode chart of Rows rows, one item a row, a finish-to-start link
// from each item to the next row's, every link shown.
kv::TkvGant_ComBasic* NewPeerGantt(kv::TForm& form, int Rows = 100000);

} // namespace kvhost
