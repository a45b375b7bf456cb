// Each thread draws on its own DC; handles, fonts and the text engine are shared.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/gdi/Colors.h"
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

// A DC this thread just drew on and another thread then deleted is refused
// on the next call here, never drawn on from memory; and this thread's
// drawing on its own DC meanwhile is not disturbed.
TEST(Threads, ADCDeletedOnAnotherThreadIsRefusedOnTheNextCallHere) {
    HDC doomed = CreateCompatibleDC(0);
    HDC mine = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateBitmap(10, 10);
    SelectObject(mine, bitmap);
    SetPixel(doomed, 0, 0, clRed); // this thread has just used it
    std::thread([doomed] { EXPECT_TRUE(DeleteDC(doomed)); }).join();
    EXPECT_THROW(SetPixel(doomed, 0, 0, clRed), EInvalidHandle);
    SetPixel(mine, 1, 1, clRed);
    SetPixel(mine, 2, 2, clBlue);
    EXPECT_EQ(GetPixel(mine, 1, 1), ColorToRGB(clRed));
    std::thread([mine] { EXPECT_TRUE(DeleteDC(mine)); }).join();
    EXPECT_THROW(GetPixel(mine, 2, 2), EInvalidHandle);
    DeleteObject(bitmap);
}
