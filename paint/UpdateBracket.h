#pragma once
// One update bracket around a change, for anything with BeginUpdate/EndUpdate.
#include <utility>

namespace kv {

// Runs Change between Target.BeginUpdate() and Target.EndUpdate(); the bracket
// is closed also when Change fails, and the failure goes on to the caller.
template <class T, class F> void InUpdateBracket(T& Target, F&& Change) {
    Target.BeginUpdate();
    try {
        std::forward<F>(Change)();
    } catch (...) {
        Target.EndUpdate();
        throw;
    }
    Target.EndUpdate();
}

} // namespace kv
