// One step of the splitter's drag feedback: the inverted bar erased at its
// old place and drawn at the new one, on a parent 900 pixels high.
#include <benchmark/benchmark.h>

#include "paint/TkvSplitter.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"
#include "platform/win/Headless.h"

using namespace kv;

namespace {

// Brings the mouse handlers into the public section, so the benchmark can drive a drag by direct
// calls instead of input events.
class DrivenSplitter : public TkvSplitter {
public:
    using TkvSplitter::MouseDown;
    using TkvSplitter::MouseMove;
    using TkvSplitter::MouseUp;
    using TkvSplitter::TkvSplitter;
};

void FeedbackStep(benchmark::State& state, TResizeStyle style) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 1200, 900);
    auto* target = new TPanel(&form);
    target->SetParent(&form);
    target->SetWidth(400);
    target->SetAlign(alLeft);
    auto* splitter = new DrivenSplitter(&form);
    splitter->SetParent(&form);
    splitter->SetResizeStyle(style);
    splitter->SetWidth(4);
    // With a 400-pixel panel aligned left, the 4-pixel splitter sits at x 500 on a parent 900
    // pixels high.
    splitter->SetLeft(500);
    form.Show();
    Headless::Pump();

    // The drag starts at x 2, y 450 in the splitter's own coordinates, about halfway down.
    splitter->MouseDown(mbLeft, TShiftState{ssLeft}, 2, 450);
    int x = 2;
    for (auto _ : state) {
        // Alternates between x 2 and x −40, so every move shifts the bar 42 pixels and the
        // feedback is erased and redrawn each time.
        x = x == 2 ? -40 : 2;
        splitter->MouseMove(TShiftState{ssLeft}, x, 450);
    }
    // Releases at the start point, ending the drag.
    splitter->MouseUp(mbLeft, TShiftState{}, 2, 450);
    state.SetItemsProcessed(state.iterations());
}

void BM_SplitterFeedbackPattern(benchmark::State& state) {
    FeedbackStep(state, rsPattern);
}
BENCHMARK(BM_SplitterFeedbackPattern)->Unit(benchmark::kMicrosecond);

void BM_SplitterFeedbackLine(benchmark::State& state) {
    FeedbackStep(state, rsLine);
}
BENCHMARK(BM_SplitterFeedbackLine)->Unit(benchmark::kMicrosecond);

} // namespace
