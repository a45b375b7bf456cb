#include "gantt/LaneFailureReporter.h"

#include <cstdio>

namespace kv {

namespace {

void ShowToUser(const std::string& Text) {
    std::fprintf(stderr, "%s\n", Text.c_str());
}

TLaneFailureReporter& Current() {
    static TLaneFailureReporter reporter = ShowToUser;
    return reporter;
}

} // namespace

void ReportLaneFailure(const std::string& Text) {
    // A reporter that fails must not take the lane machinery down with it.
    try {
        Current()(Text);
    } catch (...) {
    }
}

TLaneFailureReporter SetLaneFailureReporter(TLaneFailureReporter Reporter) {
    TLaneFailureReporter previous = std::move(Current());
    Current() = Reporter ? std::move(Reporter) : TLaneFailureReporter(ShowToUser);
    return previous;
}

} // namespace kv
