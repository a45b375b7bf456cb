#pragma once
// Where the lane machinery's failure texts go. They are shown on the window
// thread only; a worker's failure travels there with its result.
#include <functional>
#include <string>

namespace kv {

using TLaneFailureReporter = std::function<void(const std::string& Text)>;

// Shows Text through the current reporter. Window thread.
void ReportLaneFailure(const std::string& Text);
// Replaces the reporter (an empty one restores the default, which shows the
// text to the user) and answers the previous one. Window thread.
TLaneFailureReporter SetLaneFailureReporter(TLaneFailureReporter Reporter);

} // namespace kv
