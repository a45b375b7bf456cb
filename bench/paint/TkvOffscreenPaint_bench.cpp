/*
 * Measures a full-screen repaint of an offscreen-painted area of 1920 × 1080, from Invalidate
 * through the pump that draws it. The area paints a single teal fill.
 */
#include <benchmark/benchmark.h>

#include "paint/TkvOffscreenPaint.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"

using namespace kv;

namespace {

class OneFill : public TkvOffscreenPaint {
public:
    using TkvOffscreenPaint::TkvOffscreenPaint;
    // One fill of the whole area keeps drawing cheap, so most of the time is the offscreen paint
    // path itself.
    void PaintContent() override {
        DrawCanvas().Brush().SetColor(clTeal);
        DrawCanvas().FillRect(TRect{0, 0, Width(), Height()});
    }
};

// From Invalidate to the pixels on the window surface, for a full-screen area.
void BM_ScreenPaintFullHd(benchmark::State& state) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 1920, 1080);
    auto* area = new OneFill(&form);
    area->SetParent(&form);
    area->SetAlign(alClient);
    form.Show();
    Headless::Pump();
    for (auto _ : state) {
        area->Invalidate();
        Headless::Pump();
    }
}
BENCHMARK(BM_ScreenPaintFullHd)->Unit(benchmark::kMillisecond);

} // namespace
