/*
 * Times the window message path. One benchmark posts batches of WM_USER messages and drains them
 * through a peek, translate and dispatch loop. Another sends one message straight to the window
 * procedure. A third presents a full-HD window surface to an X display under Xvfb. All three use
 * windows of one class, registered on first use, whose procedure adds the wParam of each WM_USER
 * message to a volatile sink and hands every other message to the default procedure.
 */
#include <benchmark/benchmark.h>

#include "platform/win/Headless.h"
#include "platform/win/Win.h"
#include "platform/win/X11Display.h"
#include "tests/platform/win/XvfbServer.h"

using namespace kv;

namespace {

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Volatile and static, so the compiler cannot drop the addition that stands for the work of
    // handling a message.
    static volatile uintptr_t sink = 0;
    if (message == WM_USER) {
        sink = sink + wParam;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow(TRect bounds, DWORD style) {
    // Registers the class only on the first call; later windows reuse it.
    if (!IsClassRegistered("KvBenchWindow")) {
        WNDCLASS wc;
        wc.lpszClassName = "KvBenchWindow";
        wc.lpfnWndProc = CountingProc;
        RegisterClass(wc);
    }
    return CreateWindow("KvBenchWindow", "bench", style, bounds.Left, bounds.Top, bounds.Width(),
                        bounds.Height(), 0);
}

// Posting a batch, then getting and dispatching it as a host's loop does.
void BM_PostAndDispatch(benchmark::State& state) {
    HWND hwnd = MakeWindow(TRect::FromSize(0, 0, 10, 10), 0);
    const int batch = static_cast<int>(state.range(0));
    MSG msg;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            PostMessage(hwnd, WM_USER, static_cast<WPARAM>(i), 0);
        // Loops until no message is left, so each iteration dispatches the whole batch it posted.
        while (PeekMessage(msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }
    // Counts messages rather than iterations, so Arg(1000) reports a rate per message.
    state.SetItemsProcessed(state.iterations() * batch);
    DestroyWindow(hwnd);
}
BENCHMARK(BM_PostAndDispatch)->Arg(1)->Arg(1000);

void BM_SendMessage(benchmark::State& state) {
    HWND hwnd = MakeWindow(TRect::FromSize(0, 0, 10, 10), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(SendMessage(hwnd, WM_USER, 1, 0));
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(hwnd);
}
BENCHMARK(BM_SendMessage);

// One full-HD frame from a window surface to an X window under Xvfb, waiting for the server.
void BM_PresentFullHDFrame(benchmark::State& state) {
    if (!test::XvfbServer::Installed()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    test::XvfbServer server;
    // Skips when the server gives no display name or the connection to it fails.
    if (server.Display().empty() || !UseX11Display(server.Display())) {
        state.SkipWithError("no display");
        return;
    }
    HWND hwnd = MakeWindow(TRect::FromSize(0, 0, 1920, 1080), WS_VISIBLE);
    // Handles the messages raised by creating and showing the window before timing starts.
    Headless::Pump();
    for (auto _ : state)
        PresentNow(hwnd);
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(hwnd);
    // Closes the X connection only after the window that drew to it is gone.
    CloseX11Display();
}
// Real time is used because each present waits for the server, which CPU time would not count.
BENCHMARK(BM_PresentFullHDFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
