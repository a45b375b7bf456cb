/*
 * Checks the image list against hand-built inputs: a tiny icon assembled byte by byte, truncated
 * and corrupted copies of it, bitmap strips with a mask colour or a mask bitmap, and a PNG written
 * through Cairo. Images are loaded with ImageList_AddFile, ImageList_AddMasked or ImageList_Add,
 * drawn onto a MemoryCanvas and judged by probing single pixels. Each expected colour therefore
 * follows from where the image was drawn and which of its pixels the mask hides. Lists are
 * destroyed and temporary files removed at the end of each test.
 */
#include "platform/gdi/ImageList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/gdi/MemoryCanvas.h"

using namespace kv;
using namespace kv::test;

namespace {

// Appends v low byte first, the little-endian order the icon format stores numbers in.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
// Appends v as four little-endian bytes, so Put32(b, 0x12345678) appends 78 56 34 12.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((v >> (8 * i)) & 0xFF);
}

// A 2x2 icon of 24-bit colour: top row red, blue; bottom row green and a
// pixel the 1-bit mask makes transparent.
std::vector<uint8_t> TinyIcon() {
    // The bitmap part opens with a 40-byte header: its own size, width 2, a height of 4 covering
    // both halves, one plane and 24 bits per pixel, then six zero fields that end the header.
    std::vector<uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, 2);
    Put32(dib, 4); // colour and mask halves
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i)
        Put32(dib, 0);
    // Rows bottom-up, BGR, padded to 4 bytes.
    const uint8_t bottom[] = {0, 255, 0, 9, 9, 9, 0, 0};
    const uint8_t top[] = {0, 0, 255, 255, 0, 0, 0, 0};
    // The bottom row comes first: green, then the 9,9,9 pixel the mask hides; each row is 6 colour
    // bytes padded with two zeros to 8.
    dib.insert(dib.end(), bottom, bottom + 8);
    dib.insert(dib.end(), top, top + 8);
    const uint8_t maskBottom[] = {0x40, 0, 0, 0}; // second pixel transparent
    const uint8_t maskTop[] = {0, 0, 0, 0};
    // Mask rows are also bottom-up, one bit per pixel from the high bit, padded to 4 bytes; 0x40
    // sets the second bit, which is the right pixel of the bottom row, the 9,9,9 one.
    dib.insert(dib.end(), maskBottom, maskBottom + 4);
    dib.insert(dib.end(), maskTop, maskTop + 4);

    // The file header and its single directory entry: reserved 0, type 1, one image of 2 by 2 with
    // no palette, 1 plane, 24 bits, then the bitmap's length and its offset, 22 being 6 header
    // bytes plus one 16-byte entry.
    std::vector<uint8_t> ico;
    Put16(ico, 0);
    Put16(ico, 1);
    Put16(ico, 1);
    ico.push_back(2);
    ico.push_back(2);
    ico.push_back(0);
    ico.push_back(0);
    Put16(ico, 1);
    Put16(ico, 24);
    Put32(ico, static_cast<uint32_t>(dib.size()));
    Put32(ico, 22);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
}

} // namespace

TEST(ImageList, IconFilesDecodeWithTheirMask) {
    // The bytes are decoded straight from memory first; below, the same bytes go through a file
    // and the list.
    auto image = DecodeIco(TinyIcon(), 2);
    ASSERT_EQ(image->Width(), 2);
    MemoryCanvas c(4, 4);
    HIMAGELIST list = ImageList_Create(2, 2);
    auto path = TempFile("tiny.ico");
    {
        auto bytes = TinyIcon();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // AddFile returns the index of the new image, which is 0 in an empty list.
    EXPECT_EQ(ImageList_AddFile(list, path.string()), 0);
    // Drawing at (1,1) shifts every icon pixel by one, so icon (0,0) lands on canvas (1,1) and the
    // masked icon pixel (1,1) on canvas (2,2), where the canvas's own white stays.
    ImageList_Draw(list, 0, c.dc, 1, 1);
    EXPECT_EQ(c.Pixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(c.Pixel(2, 1), RGB(0, 0, 255));
    EXPECT_EQ(c.Pixel(1, 2), RGB(0, 255, 0));
    EXPECT_EQ(c.Pixel(2, 2), kWhite) << "masked out";
    std::filesystem::remove(path);
    ImageList_Destroy(list);
}

TEST(ImageList, DamagedFilesAreErrors) {
    auto ico = TinyIcon();
    // TinyIcon is 86 bytes (22 + 40 + 16 + 8), so the cuts fall in the file header, the directory
    // entry, the bitmap header and, at 66, the colour rows.
    for (size_t cut : {size_t(3), size_t(10), size_t(30), ico.size() - 20}) {
        std::vector<uint8_t> truncated(ico.begin(), ico.begin() + static_cast<long>(cut));
        EXPECT_THROW(DecodeIco(truncated, 2), Exception) << cut;
    }
    auto hostile = ico;
    // Bytes 26 to 29 hold the bitmap's width; setting the lowest to 0xFF and the highest to 0x7F
    // turns 2 into 0x7F0000FF.
    hostile[22 + 4] = 0xFF; // absurd width
    hostile[22 + 7] = 0x7F;
    EXPECT_THROW(DecodeIco(hostile, 2), Exception);
    auto path = TempFile("not-an-image.png");
    std::ofstream(path) << "hello";
    HIMAGELIST list = ImageList_Create(16, 16);
    // Both a file whose contents are no image and a missing file throw; the count below shows that
    // neither left an entry behind.
    EXPECT_THROW(ImageList_AddFile(list, path.string()), Exception);
    EXPECT_THROW(ImageList_AddFile(list, "/nonexistent.png"), Exception);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    HDC null = CreateNullDC();
    // Index 0 of an empty list is out of range, so the draw throws EListError, whatever the DC.
    EXPECT_THROW(ImageList_Draw(list, 0, null, 0, 0), EListError);
    DeleteDC(null);
    ImageList_Destroy(list);
    // After ImageList_Destroy the handle no longer names a list.
    EXPECT_THROW(ImageList_GetImageCount(list), EInvalidHandle);
    EXPECT_THROW(ImageList_Create(0, 16), EInvalidArgument);
    std::filesystem::remove(path);
}

TEST(ImageList, BitmapStripsSplitIntoImagesWithMasks) {
    // A 6x2 strip of three 2x2 images: red, green, blue; the mask colour is white.
    std::vector<COLORREF> pixels(12, RGB(255, 255, 255));
    // Pixels are row-major, so indices 0, 2 and 4 are the top-left pixels of the first, second and
    // third 2x2 image; every other pixel is white, the mask colour.
    pixels[0] = RGB(255, 0, 0);
    pixels[2] = RGB(0, 255, 0);
    pixels[4] = RGB(0, 0, 255);
    HBITMAP strip = CreateBitmap(6, 2, pixels.data());
    HIMAGELIST list = ImageList_Create(2, 2);
    // The 6-pixel-wide strip is cut into images of the list's width, 2, giving three; the return
    // value is the index of the first.
    EXPECT_EQ(ImageList_AddMasked(list, strip, clWhite), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    int w, h;
    ImageList_GetIconSize(list, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);

    MemoryCanvas c(10, 10);
    HBRUSH gray = CreateSolidBrush(clGray);
    FillRect(c.dc, {0, 0, 10, 10}, gray);
    ImageList_Draw(list, 2, c.dc, 4, 4);
    EXPECT_EQ(c.Pixel(4, 4), RGB(0, 0, 255));
    // (5,4) is pixel (1,0) of the blue image, which is white and so masked, letting the gray
    // underneath show.
    EXPECT_EQ(c.Pixel(5, 4), RGB(128, 128, 128)) << "the mask colour is transparent";

    ImageList_DrawStretched(list, 0, c.dc, {0, 0, 8, 8});
    // Stretching 2x2 to 8x8 gives each source pixel about a 4x4 area, so (1,1) lies within the red
    // pixel's area, but filtering blends in its neighbours.
    COLORREF scaled = c.Pixel(1, 1); // filtered, so only mostly red
    EXPECT_GT(GetRValue(scaled), 200);
    EXPECT_LT(GetGValue(scaled), 60);
    EXPECT_EQ(c.Pixel(9, 9), RGB(128, 128, 128)) << "nothing outside the stretched rectangle";

    // With a mask bitmap: white in the mask hides the pixel.
    std::vector<COLORREF> maskPixels(12, RGB(0, 0, 0));
    maskPixels[1] = RGB(255, 255, 255);
    HBITMAP mask = CreateBitmap(6, 2, maskPixels.data());
    // The three new images follow the existing three, so the first new index is 3; with a mask
    // bitmap the mask colour plays no part.
    EXPECT_EQ(ImageList_Add(list, strip, mask), 3);
    FillRect(c.dc, {0, 0, 10, 10}, gray);
    ImageList_Draw(list, 3, c.dc, 0, 0);
    EXPECT_EQ(c.Pixel(1, 0), RGB(128, 128, 128));
    // Strip pixel (0,1) is white but black in the mask, so it is drawn as white instead of being
    // hidden.
    EXPECT_EQ(c.Pixel(0, 1), kWhite);

    ImageList_Remove(list, 0);
    // Six images less the removed one leave five; index -1 removes them all.
    EXPECT_EQ(ImageList_GetImageCount(list), 5);
    ImageList_Remove(list, -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    ImageList_Destroy(list);
    DeleteObject(strip);
    DeleteObject(mask);
    DeleteObject(gray);
}

TEST(ImageList, PngFilesKeepTheirAlpha) {
    // A new Cairo image surface starts fully transparent, so only the two left columns painted
    // opaque red carry colour.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 0, 0, 2, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
    auto path = TempFile("half.png");
    cairo_surface_write_to_png(s, path.string().c_str());
    cairo_surface_destroy(s);

    HIMAGELIST list = ImageList_Create(4, 4);
    ImageList_AddFile(list, path.string());
    MemoryCanvas c(4, 4);
    ImageList_Draw(list, 0, c.dc, 0, 0);
    EXPECT_EQ(c.Pixel(0, 0), RGB(255, 0, 0));
    // (3,3) lies in the transparent right half, so the canvas keeps its white.
    EXPECT_EQ(c.Pixel(3, 3), kWhite);
    ImageList_Destroy(list);
    std::filesystem::remove(path);
}
