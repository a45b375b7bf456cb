/*
 * Builds and draws image lists whose entries are cairo image surfaces of one fixed size, and
 * decodes PNG and ICO files into such surfaces. Bitmaps added with a mask bitmap or a mask colour
 * are cut into cells by Cell, which zeroes the hidden pixels. File images go through
 * LoadImageFile, which hands the bytes to DecodePng or DecodeIco; DecodeIco picks one directory
 * entry and passes it to DecodePng or DecodeDib, and AddImage then resizes the result with Scaled.
 * Direct pixel access goes through Pixels, which flushes the surface first, and code that writes
 * pixels marks the surface dirty afterwards. The ImageList_* functions look the list up by handle
 * in ImageListTable and forward to its methods.
 */
#include "platform/gdi/ImageList.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/gdi/DeviceContext.h"

namespace kv {

namespace {

// Sets stride to the row length in uint32_t units, because cairo reports it in bytes. Flushing
// first makes pending cairo drawing visible in the returned data.
uint32_t* Pixels(const GdiBitmap& b, int& stride) {
    cairo_surface_flush(b.Surface());
    stride = cairo_image_surface_get_stride(b.Surface()) / 4;
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b.Surface()));
}

// A premultiplied copy of one cell of a strip, with transparency where keep is false.
template <class Keep>
std::shared_ptr<GdiBitmap> Cell(const GdiBitmap& image, int left, int width, int height, Keep keep) {
    auto cell = std::make_shared<GdiBitmap>(width, height);
    int ss, ds;
    const uint32_t* src = Pixels(image, ss);
    uint32_t* dst = Pixels(*cell, ds);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Cell pixels past the strip's right or bottom edge become transparent. For example, a
            // 10x10 bitmap added to a 16x16 list gives one cell whose right 6 columns and bottom 6
            // rows are clear.
            bool inside = y < image.Height() && left + x < image.Width();
            uint32_t p = inside ? src[y * ss + left + x] : 0;
            // keep receives strip coordinates, not cell coordinates, so a mask bitmap of the
            // strip's size lines up pixel for pixel with the image.
            dst[y * ds + x] = inside && keep(left + x, y, p) ? p : 0;
        }
    // Tells cairo that its data was changed outside cairo, so it does not keep using stale cached
    // contents.
    cairo_surface_mark_dirty(cell->Surface());
    return cell;
}

// Reads a little-endian 16-bit value: bytes 0x34, 0x12 give 0x1234. A read that would pass the end
// throws instead.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    if (at + 2 > b.size()) throw Exception("Damaged icon file");
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) throw Exception("Damaged icon file");
    // The top byte is widened to uint32_t before the shift, so bit 31 is not shifted into a signed
    // int.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Feeds cairo's PNG stream reader from memory. A request must be filled in full, so one that runs
// past size reports a read error, and the surface then comes back in an error state.
struct PngReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    static cairo_status_t Read(void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<PngReader*>(closure);
        if (r->at + length > r->size) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, r->data + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

std::shared_ptr<GdiBitmap> DecodePng(const uint8_t* data, size_t size) {
    PngReader reader{data, size};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&PngReader::Read, &reader);
    // On failure cairo still returns a surface object, in an error state, and it is destroyed
    // before throwing.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        throw Exception("Damaged PNG image");
    }
    GdiBitmap loaded(s);
    // The pixel count is formed in 64 bits, so a large width times height cannot overflow int
    // before it is compared.
    if (loaded.Width() > GdiBitmap::kMaxSide ||
        int64_t(loaded.Width()) * loaded.Height() > GdiBitmap::kMaxPixels)
        throw Exception("Image too large");
    return loaded.Clone(); // always ARGB32
}

// A device-independent bitmap inside an icon: colour rows, then the 1-bit mask.
std::shared_ptr<GdiBitmap> DecodeDib(const std::vector<uint8_t>& b, size_t at, size_t size) {
    // size is the entry's byte count from the icon directory. 40 is the smallest header accepted
    // here, matching the check on headerSize below.
    if (size < 40 || at + size > b.size()) throw Exception("Damaged icon file");
    uint32_t headerSize = U32(b, at);
    int32_t width = static_cast<int32_t>(U32(b, at + 4));
    int32_t height = static_cast<int32_t>(U32(b, at + 8)) / 2; // colour and mask halves
    uint16_t bits = U16(b, at + 14);
    uint32_t compression = U32(b, at + 16);
    uint32_t used = U32(b, at + 32);
    if (headerSize < 40 || headerSize > size || width <= 0 || height <= 0 || width > 1024 || height > 1024 ||
        compression != 0)
        throw Exception("Unsupported icon image");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        throw Exception("Unsupported icon image");
    // Palette formats use the header's used count when it is non-zero, and otherwise 2^bits
    // entries of 4 bytes each: an 8-bit image with used 0 gets 256 entries.
    size_t paletteCount = bits <= 8 ? (used ? used : (1u << bits)) : 0;
    if (paletteCount > 256) throw Exception("Damaged icon file");
    size_t palette = at + headerSize;
    size_t colour = palette + paletteCount * 4;
    // Rows are padded to whole 32-bit words. A 10-pixel 4-bit row is 40 bits, rounded up to 8
    // bytes; a 16-pixel 24-bit row is exactly 48 bytes.
    size_t rowBytes = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t mask = colour + rowBytes * static_cast<size_t>(height);
    // Only the colour rows must fit inside the entry. A missing or short mask is tolerated, and in
    // that case every pixel is opaque unless the image carries alpha.
    bool hasMask = mask + maskRow * static_cast<size_t>(height) <= at + size;
    if (mask > at + size) throw Exception("Damaged icon file");

    auto image = std::make_shared<GdiBitmap>(width, height);
    int stride;
    uint32_t* out = Pixels(*image, stride);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // DIB rows are stored bottom-up, so output row y reads stored row height-1-y.
        size_t row = colour + rowBytes * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            uint32_t r, g, bl, a = 255;
            if (bits >= 24) {
                size_t p = row + static_cast<size_t>(x) * (bits / 8);
                bl = b[p];
                g = b[p + 1];
                r = b[p + 2];
                if (bits == 32) {
                    a = b[p + 3];
                    // A 32-bit image whose alpha bytes are all zero is treated as having no alpha,
                    // and the mask decides transparency instead.
                    anyAlpha |= a != 0;
                }
            } else {
                size_t bitPos = static_cast<size_t>(x) * bits;
                // Packed pixels are stored with the most significant bits first. With 4 bits and
                // x=3, bitPos is 12, so byte 1 is shifted right by 8-4-4=0, which gives its low
                // nibble.
                uint32_t index = (b[row + bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                // An index past the palette falls back to entry 0, so lookups stay within the
                // counted entries.
                if (index >= paletteCount) index = 0;
                size_t p = palette + index * 4;
                bl = b[p];
                g = b[p + 1];
                r = b[p + 2];
            }
            out[y * stride + x] = (a << 24) | (r << 16) | (g << 8) | bl;
        }
    }
    // This is a second pass, because whether any alpha exists is only known after every pixel has
    // been read.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t& p = out[y * stride + x];
            uint32_t a = p >> 24;
            if (!anyAlpha) {
                bool transparent =
                    hasMask &&
                    ((b[mask + maskRow * static_cast<size_t>(height - 1 - y) + x / 8] >> (7 - x % 8)) & 1);
                a = transparent ? 0 : 255;
            }
            // Cairo wants premultiplied pixels.
            uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                     bl = (p & 0xFF) * a / 255;
            // For example, red 200 at alpha 128 is stored as 200*128/255 = 100.
            p = (a << 24) | (r << 16) | (g << 8) | bl;
        }
    cairo_surface_mark_dirty(image->Surface());
    return image;
}

// When the size already matches, the image is only cloned. Otherwise the SOURCE operator replaces
// the target pixels instead of blending over them, and max(1, ...) keeps a zero-sized image from
// dividing by zero.
std::shared_ptr<GdiBitmap> Scaled(const GdiBitmap& image, int width, int height) {
    if (image.Width() == width && image.Height() == height) return image.Clone();
    auto out = std::make_shared<GdiBitmap>(width, height);
    cairo_t* cr = cairo_create(out->Surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_scale(cr, double(width) / std::max(1, image.Width()), double(height) / std::max(1, image.Height()));
    cairo_set_source_surface(cr, image.Surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushed so that later direct reads of the data see cairo's painting.
    cairo_surface_flush(out->Surface());
    return out;
}

std::shared_ptr<ImageList> List(HIMAGELIST list) {
    return ImageListTable().Get(list);
}

} // namespace

ImageList::ImageList(int width, int height) : m_width(width), m_height(height) {
    if (width <= 0 || height <= 0) throw EInvalidArgument("Image size must be positive");
    if (width > 1024 || height > 1024) throw EInvalidArgument("Images too large for an image list");
}

const GdiBitmap& ImageList::Image(int index) const {
    if (index < 0 || index >= Count()) throw EListError("Image index out of range");
    return *m_images[static_cast<size_t>(index)];
}

// The bitmap is cut into Width()/m_width cells, at least one. A 40-pixel strip in a 16-pixel list
// gives two cells, and its last 8 columns are dropped. The count is checked before any cell is
// added, so a throw leaves the list unchanged.
int ImageList::Add(const GdiBitmap& image, const GdiBitmap* mask) {
    int first = Count();
    int cells = std::max(1, image.Width() / m_width);
    if (Count() + cells > kMaxImages) throw EInvalidArgument("Too many images");
    int ms = 0;
    const uint32_t* m = mask ? Pixels(*mask, ms) : nullptr;
    for (int i = 0; i < cells; ++i) {
        m_images.push_back(Cell(image, i * m_width, m_width, m_height, [&](int x, int y, uint32_t) {
            if (!m || x >= mask->Width() || y >= mask->Height()) return true;
            // Only a mask pixel whose colour bits are pure white hides the image pixel; its alpha
            // is ignored. Image pixels outside the mask's area stay visible.
            return (m[y * ms + x] & 0xFFFFFF) != 0xFFFFFF;
        }));
    }
    return first;
}

int ImageList::AddMasked(const GdiBitmap& image, COLORREF maskColor) {
    int first = Count();
    int cells = std::max(1, image.Width() / m_width);
    if (Count() + cells > kMaxImages) throw EInvalidArgument("Too many images");
    // COLORREF keeps red in the low byte, while cairo pixels keep it in bits 16-23, so red and
    // blue swap: maskColor 0x0000FF becomes key 0xFF0000.
    uint32_t key = ((maskColor & 0xFF) << 16) | (maskColor & 0xFF00) | ((maskColor >> 16) & 0xFF);
    for (int i = 0; i < cells; ++i)
        m_images.push_back(Cell(image, i * m_width, m_width, m_height,
                                [&](int, int, uint32_t p) { return (p & 0xFFFFFF) != key; }));
    return first;
}

int ImageList::AddImage(const GdiBitmap& image) {
    if (Count() >= kMaxImages) throw EInvalidArgument("Too many images");
    m_images.push_back(Scaled(image, m_width, m_height));
    return Count() - 1;
}

void ImageList::Remove(int index) {
    // -1 clears the whole list. Any other index outside the list throws before anything is erased.
    if (index == -1) return Clear();
    if (index < 0 || index >= Count()) throw EListError("Image index out of range");
    m_images.erase(m_images.begin() + index);
}

void ImageList::Draw(HDC dc, int x, int y, int index) const {
    // Drawing into a rectangle of the list's own size draws an image that is already at that size
    // 1:1.
    StretchDraw(dc, TRect::FromSize(x, y, m_width, m_height), index);
}

void ImageList::StretchDraw(HDC dc, const TRect& dest, int index) const {
    auto d = GetDeviceContext(dc);
    const GdiBitmap& image = Image(index);
    // The source rectangle is always the whole stored image.
    d->DrawBitmap(dest, image, {0, 0, image.Width(), image.Height()});
}

std::shared_ptr<GdiBitmap> DecodeIco(const std::vector<uint8_t>& b, int preferredSize) {
    // The header is three 16-bit words: 0, then 1, then the entry count.
    if (U16(b, 0) != 0 || U16(b, 2) != 1) throw Exception("Not an icon file");
    int count = U16(b, 4);
    if (count == 0) throw Exception("Icon file without images");
    int best = -1, bestScore = 0;
    for (int i = 0; i < count; ++i) {
        // Directory entries are 16 bytes each, starting at offset 6. Each entry is bounds-checked
        // before its fields are read.
        size_t e = 6 + static_cast<size_t>(i) * 16;
        if (e + 16 > b.size()) throw Exception("Damaged icon file");
        // A width byte of 0 is taken as 256.
        int w = b[e] ? b[e] : 256;
        int bits = U16(b, e + 6);
        // Prefer the exact size, then the largest; more colours break ties.
        int score = (w == preferredSize ? 1 << 20 : w << 8) + bits;
        // With preferredSize 32, the entries 16px/32-bit (score 4128), 32px/8-bit (1048584) and
        // 48px/32-bit (12320) pick the 32px one. Because the comparison is strict, the first of
        // equal scores is kept.
        if (best < 0 || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    size_t e = 6 + static_cast<size_t>(best) * 16;
    uint32_t size = U32(b, e + 8), offset = U32(b, e + 12);
    // offset is checked first, so b.size() - offset cannot wrap around.
    if (offset >= b.size() || size > b.size() - offset) throw Exception("Damaged icon file");
    static const uint8_t kPng[] = {0x89, 'P', 'N', 'G'};
    // Entry data that starts with the bytes of kPng is decoded as PNG; any other entry is decoded
    // as a DIB.
    if (size >= 8 && std::memcmp(b.data() + offset, kPng, 4) == 0) return DecodePng(b.data() + offset, size);
    return DecodeDib(b, offset, size);
}

std::shared_ptr<GdiBitmap> LoadImageFile(const std::string& path, int preferredSize) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Exception("Cannot read the image " + path);
    in.seekg(0, std::ios::end);
    std::streamoff length = in.tellg();
    // Files whose length cannot be found, or that are longer than 64 MiB, are refused.
    if (length < 0 || length > 64 * 1024 * 1024) throw Exception("Cannot read the image " + path);
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    // Two leading bytes are enough to choose PNG, since DecodePng throws if the rest is not a
    // valid PNG.
    if (bytes.size() >= 4 && bytes[0] == 0x89 && bytes[1] == 'P')
        return DecodePng(bytes.data(), bytes.size());
    // These four bytes are the first two little-endian words that DecodeIco requires, 0 and 1.
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0)
        return DecodeIco(bytes, preferredSize);
    throw Exception("Unknown image format: " + path);
}

HIMAGELIST ImageList_Create(int width, int height) {
    return ImageListTable().Add(std::make_shared<ImageList>(width, height));
}

bool ImageList_Destroy(HIMAGELIST list) {
    return ImageListTable().Remove(list);
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    auto l = List(list);
    auto i = GetBitmapObject(image);
    // A null mask handle adds the strip with no mask, so every pixel stays visible.
    auto m = mask ? GetBitmapObject(mask) : nullptr;
    return l->Add(*i, m.get());
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, TColor maskColor) {
    auto l = List(list);
    return l->AddMasked(*GetBitmapObject(image), ColorToRGB(maskColor));
}

int ImageList_AddFile(HIMAGELIST list, const std::string& path) {
    auto l = List(list);
    // The list's width is used as the preferred ICO entry size, and AddImage then scales whatever
    // entry was chosen to the list's size.
    auto image = LoadImageFile(path, l->Width());
    return l->AddImage(*image);
}

bool ImageList_Remove(HIMAGELIST list, int index) {
    auto l = List(list);
    l->Remove(index);
    // Failures come out as exceptions from the calls above, so a normal return is always true.
    return true;
}

int ImageList_GetImageCount(HIMAGELIST list) {
    return List(list)->Count();
}

bool ImageList_GetIconSize(HIMAGELIST list, int& width, int& height) {
    auto l = List(list);
    width = l->Width();
    height = l->Height();
    return true;
}

bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y) {
    List(list)->Draw(dc, x, y, index);
    return true;
}

bool ImageList_DrawStretched(HIMAGELIST list, int index, HDC dc, const TRect& dest) {
    List(list)->StretchDraw(dc, dest, index);
    return true;
}

} // namespace kv
