// The date scaler on a 1920-pixel axis, as the user meets it: a full paint
// (marks drawn into the buffer and copied to the window), and one step of a
// rescaling drag from the mouse move to the finished paint.
#include <benchmark/benchmark.h>

#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "scale/TkvDateScaler.h"

using namespace kv;

namespace {

struct Scaler1920 {
    explicit Scaler1920(TLookAndFeel look) {
        form.SetBounds(0, 0, 1940, 200);
        scaler = new TkvDateScaler(&form); // freed by the form
        scaler->SetParent(&form);
        scaler->SetHorizontal(true);
        scaler->SetBounds(0, 0, 1920, 45);
        scaler->SetLookAndFeel(look);
        scaler->SetStart(EncodeDate(2024, 1, 1));
        scaler->SetStop(EncodeDate(2024, 3, 1));
        form.Show();
        Headless::Pump();
    }
    TPoint At(int x) const { return scaler->ClientToScreen({x, 30}); }

    TForm form{nullptr};
    TkvDateScaler* scaler;
};

void BM_ScalerFullPaint(benchmark::State& state) {
    Scaler1920 s(static_cast<TLookAndFeel>(state.range(0)));
    for (auto _ : state) {
        s.scaler->Invalidate();
        Headless::Pump();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalerFullPaint)
    ->ArgName("boxed")
    ->Arg(tlfClassic)
    ->Arg(tlfBoxed)
    ->Unit(benchmark::kMicrosecond);

void BM_ScalerRescaleDragStep(benchmark::State& state) {
    Scaler1920 s(tlfClassic);
    Headless::MouseDown(s.At(960));
    Headless::Pump();
    int x = 960;
    for (auto _ : state) {
        x = x == 1000 ? 1010 : 1000; // the scale swings between 1.4 and 1.5 times the pressed one
        Headless::MouseMove(s.At(x));
        Headless::Pump();
    }
    Headless::MouseUp(s.At(x));
    Headless::Pump();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScalerRescaleDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
