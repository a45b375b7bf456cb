// Drawing speed on a 1920x1080 memory bitmap.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

using namespace kv;

namespace {

// Owns a memory DC with a 1920x1080 bitmap selected into it for one benchmark. The destructor
// deletes the DC before the bitmap, so the bitmap is no longer selected into a live DC when it is
// deleted.
struct FullHD {
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(1920, 1080);
    FullHD() { SelectObject(dc, bitmap); }
    ~FullHD() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
};

void BM_FillRectWholeBitmap(benchmark::State& state) {
    FullHD b;
    // The brush is made once outside the loop, so only the fill is timed.
    HBRUSH brush = CreateSolidBrush(clBtnFace);
    for (auto _ : state)
        FillRect(b.dc, {0, 0, 1920, 1080}, brush);
    DeleteObject(brush);
}
BENCHMARK(BM_FillRectWholeBitmap)->Unit(benchmark::kMillisecond);

// The labels of a date scale: day names and dates, repeated across the width.
void BM_TextOut2000Labels(benchmark::State& state) {
    FullHD b;
    LOGFONT log;
    log.lfHeight = FontHeightFromPoints(8);
    HFONT font = CreateFontIndirect(log);
    SelectObject(b.dc, font);
    // Text is drawn without filling its background, as the labels of a scale are.
    SetBkMode(b.dc, TRANSPARENT);
    static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    std::vector<std::string> labels;
    for (int i = 0; i < 2000; ++i)
        labels.push_back(std::string(kDays[i % 7]) + " " + std::to_string(1 + i % 31));
    for (auto _ : state)
        for (int i = 0; i < 2000; ++i)
            TextOut(b.dc, (i * 47) % 1880, (i / 40) * 20 + 2, labels[static_cast<size_t>(i)]);
    DeleteObject(font);
}
BENCHMARK(BM_TextOut2000Labels)->Unit(benchmark::kMillisecond);

void BM_LineTo10000Ticks(benchmark::State& state) {
    FullHD b;
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) {
            // Ticks run along rows 20 pixels apart; 10000 ticks at 1920 a row reach the sixth row,
            // y 100.
            int x = i % 1920, y = (i / 1920) * 20;
            MoveToEx(b.dc, x, y);
            LineTo(b.dc, x, y + 6);
        }
}
BENCHMARK(BM_LineTo10000Ticks)->Unit(benchmark::kMillisecond);

void BM_DrawFocusRect200x30(benchmark::State& state) {
    FullHD b;
    for (auto _ : state)
        DrawFocusRect(b.dc, TRect::FromSize(500, 400, 200, 30));
}
BENCHMARK(BM_DrawFocusRect200x30)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Grid cells: one line, vertically centred, cut with an ellipsis.
void BM_DrawText2000Cells(benchmark::State& state) {
    FullHD b;
    LOGFONT log;
    log.lfHeight = FontHeightFromPoints(8);
    HFONT font = CreateFontIndirect(log);
    SelectObject(b.dc, font);
    SetBkMode(b.dc, TRANSPARENT);
    std::vector<std::string> texts;
    for (int i = 0; i < 2000; ++i)
        texts.push_back("Task " + std::to_string(i % 200) + " of the project plan");
    for (auto _ : state)
        for (int i = 0; i < 2000; ++i) {
            // Twenty 90-pixel cells across with 6-pixel gaps; rows are 10 pixels apart but cells
            // are 18 high, so neighbouring rows overlap. For example i = 21 gives x 96, y 10.
            TRect r = TRect::FromSize((i % 20) * 96, (i / 20) * 10, 90, 18);
            DrawText(b.dc, texts[static_cast<size_t>(i)], r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
    DeleteObject(font);
}
BENCHMARK(BM_DrawText2000Cells)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

void BM_EllipseLarge(benchmark::State& state) {
    FullHD b;
    for (auto _ : state)
        Ellipse(b.dc, 100, 100, 1100, 900);
}
BENCHMARK(BM_EllipseLarge)->Unit(benchmark::kMillisecond);

} // namespace
