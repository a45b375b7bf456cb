#pragma once
// Image lists: equally sized images with alpha, added from bitmaps (with a
// mask bitmap or a mask colour), PNG files or ICO files, and drawn at their
// size or stretched.
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiObjects.h"

namespace kv {

class ImageList {
public:
    ImageList(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return static_cast<int>(m_images.size()); }
    // The image at index; EListError outside the list.
    const GdiBitmap& Image(int index) const;

    // A bitmap wider than one image adds one image per image width, as a strip.
    // mask: white pixels make the image transparent there. Returns the first new index.
    int Add(const GdiBitmap& image, const GdiBitmap* mask);
    // Pixels of maskColor become transparent.
    int AddMasked(const GdiBitmap& image, COLORREF maskColor);
    // Adds an image with its own alpha, scaled to the list's size when it differs.
    int AddImage(const GdiBitmap& image);
    void Remove(int index); // -1 removes every image
    // Draws image index with its alpha at its own size, or stretched into dest.
    void Draw(HDC dc, int x, int y, int index) const;
    void StretchDraw(HDC dc, const TRect& dest, int index) const;
    void Clear() { m_images.clear(); }

    static constexpr int kMaxImages = 65536;

private:
    int m_width;
    int m_height;
    std::vector<std::shared_ptr<GdiBitmap>> m_images;
};

// Reads a PNG or ICO file into an image with alpha (for ICO, the entry
// closest to preferredSize); throws Exception with the reason on bad files.
std::shared_ptr<GdiBitmap> LoadImageFile(const std::string& path, int preferredSize = 0);
std::shared_ptr<GdiBitmap> DecodeIco(const std::vector<uint8_t>& bytes, int preferredSize);

HIMAGELIST ImageList_Create(int width, int height);
bool ImageList_Destroy(HIMAGELIST list);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, TColor maskColor);
// Adds the image of a PNG or ICO file; returns its index.
int ImageList_AddFile(HIMAGELIST list, const std::string& path);
bool ImageList_Remove(HIMAGELIST list, int index);
int ImageList_GetImageCount(HIMAGELIST list);
bool ImageList_GetIconSize(HIMAGELIST list, int& width, int& height);
bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y);
bool ImageList_DrawStretched(HIMAGELIST list, int index, HDC dc, const TRect& dest);

} // namespace kv
