// Each thread draws on its own DC; handles, fonts and the text engine are shared.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"

using namespace kv;

TEST(Threads, DrawingOnSeparateDCsSharesFontsAndHandlesSafely) {
    LOGFONT log;
    log.lfHeight = FontHeightFromPoints(8);
    HFONT shared = CreateFontIndirect(log);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            HDC dc = CreateCompatibleDC(0);
            HBITMAP bitmap = CreateBitmap(200, 40);
            SelectObject(dc, bitmap);
            SelectObject(dc, shared);
            for (int i = 0; i < 200; ++i) {
                HPEN pen = CreatePen(PS_SOLID, 1, static_cast<TColor>(RGB(t * 40, i, 0)));
                SelectObject(dc, pen);
                MoveToEx(dc, i % 200, 0);
                LineTo(dc, i % 200, 40);
                TextOut(dc, 0, 0, "Mon " + std::to_string(i % 31));
                TRect r{0, 0, 60, 40};
                DrawText(dc, "Thread " + std::to_string(t) + " wraps its words", r, DT_WORDBREAK);
                TSize size;
                GetTextExtentPoint32(dc, "Wednesday", size);
                if (size.cy != 13) ++failures;
                SelectObject(dc, GetStockObject(BLACK_PEN));
                DeleteObject(pen);
            }
            DeleteDC(dc);
            DeleteObject(bitmap);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    DeleteObject(shared);
}
