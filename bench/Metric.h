#pragma once
// One "name value" line per figure, flushed at once, so runs can be compared
// and a run cut short still leaves what it measured.

#include <cstdio>
#include <string_view>

namespace kv::bench {

inline void Metric(std::string_view name, double value) {
    std::printf("%.*s %.4f\n", static_cast<int>(name.size()), name.data(), value);
    std::fflush(stdout);
}

} // namespace kv::bench
