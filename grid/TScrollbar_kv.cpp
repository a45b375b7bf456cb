/*
 * Builds the standard bar's window parameters, then adds the control-parent extended style.
 */
#include "grid/TScrollbar_kv.h"

namespace kv {

void TScrollbar_kv::CreateParams(TCreateParams& params) {
    TScrollBar::CreateParams(params);
    params.ExStyle |= WS_EX_CONTROLPARENT_KV;
}

} // namespace kv
