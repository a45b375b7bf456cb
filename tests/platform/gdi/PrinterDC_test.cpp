/*
 * Prints through a PDF printer DC and checks the file with the pdfinfo and pdftotext command-line
 * tools, whose output Shell collects. The first test draws three pages between StartDoc and
 * EndDoc, each page between StartPage and EndPage, then reads back the page count, page size,
 * title and text. The second test checks that bad arguments and calls made out of that order
 * throw.
 */
#include "platform/gdi/PrinterDC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/gdi/Gdi.h"

using namespace kv;

namespace {

std::string Shell(const std::string& command) {
    std::string out;
    // pclose is the deleter, so the pipe is closed on every return; if the command cannot be
    // started, the output is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[256];
    // fgets reads at most 255 characters at a time; a longer line arrives in pieces and is joined
    // again by appending.
    while (fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
}

} // namespace

TEST(PrinterDC, ThreePagesOfTheGivenSizeOpenInAPdfReader) {
    auto path = TempFile("three-pages.pdf");
    // A5 landscape at 300 DPI: 2480 x 1748 pixels = 595.2 x 419.52 points.
    HDC dc = CreatePdfPrinterDC(path.string(), {2480, 1748});
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 1748);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    StartDoc(dc, "Schedule");
    HBRUSH brush = CreateSolidBrush(clSkyBlue);
    for (int page = 1; page <= 3; ++page) {
        StartPage(dc);
        FillRect(dc, {100, 100, 1000, 400}, brush);
        Rectangle(dc, 50, 50, 2430, 1698);
        MoveToEx(dc, 0, 0);
        LineTo(dc, 2480, 1748);
        SetROP2(dc, R2_NOT);
        Rectangle(dc, 10, 10, 20, 20); // XOR has no meaning on paper: nothing drawn, nothing broken
        SetROP2(dc, R2_COPYPEN);
        DrawFocusRect(dc, {200, 500, 800, 600});
        TextOut(dc, 120, 120, "Page " + std::to_string(page));
        TRect r{100, 700, 900, 900};
        DrawText(dc, "Wrapped text on a printed page", r, DT_WORDBREAK | DT_CENTER);
        EndPage(dc);
    }
    EndDoc(dc);
    DeleteDC(dc);
    DeleteObject(brush);

    // Quoting the path keeps a path with spaces whole, and 2>&1 puts any tool error into the
    // failure message.
    std::string info = Shell("pdfinfo '" + path.string() + "' 2>&1");
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size:       595.2 x 419.52 pts"), std::string::npos) << info;
    // The name passed to StartDoc becomes the PDF's title.
    EXPECT_NE(info.find("Title:           Schedule"), std::string::npos) << info;
    std::string text = Shell("pdftotext '" + path.string() + "' - 2>&1");
    EXPECT_NE(text.find("Page 3"), std::string::npos) << text;
    std::filesystem::remove(path);
}

TEST(PrinterDC, MisuseIsAnErrorAndNothingIsHalfDone) {
    EXPECT_THROW(CreatePdfPrinterDC("/tmp/x.pdf", {-5, 100}), EInvalidArgument);
    // The third argument is the resolution, and zero is refused.
    EXPECT_THROW(CreatePdfPrinterDC("/tmp/x.pdf", {100, 100}, 0), EInvalidArgument);
    EXPECT_THROW(CreatePdfPrinterDC("", {100, 100}), EInvalidArgument);

    // The folder is not checked when the DC is made, only when StartDoc opens the file.
    HDC dc = CreatePdfPrinterDC("/nonexistent-dir/x.pdf");
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480) << "A4 at 300 DPI by default";
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3508);
    EXPECT_THROW(StartPage(dc), Exception) << "no document yet";
    EXPECT_THROW(StartDoc(dc, "x"), Exception) << "the folder does not exist";
    DeleteDC(dc);

    auto path = TempFile("abort.pdf");
    // At 72 DPI pixels and points are equal, so these pages are 300 points square.
    dc = CreatePdfPrinterDC(path.string(), {300, 300}, 72);
    // An empty document name is accepted.
    StartDoc(dc, "");
    EXPECT_THROW(StartDoc(dc, ""), Exception);
    EXPECT_THROW(EndPage(dc), Exception);
    StartPage(dc);
    EXPECT_THROW(StartPage(dc), Exception);
    EXPECT_THROW(SelectObject(dc, CreateBitmap(2, 2)), EInvalidArgument) << "a printer takes no bitmap";
    DeleteDC(dc); // an open document is closed as far as it got
    std::filesystem::remove(path);

    HDC memory = CreateCompatibleDC(0);
    // A memory DC is not a printer, so StartDoc refuses it as an argument.
    EXPECT_THROW(StartDoc(memory, "x"), EInvalidArgument);
    DeleteDC(memory);
}
