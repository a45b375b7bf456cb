/*
 * Creates the single settings instance on first use and returns it.
 */
#include "platform/ui/TMouse.h"

namespace kv {

TMouse& Mouse() {
    static TMouse mouse;
    return mouse;
}

} // namespace kv
