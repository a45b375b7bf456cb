#include "paint/GStuff.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/ImageList.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

namespace {

// A memory DC with a bitmap selected, both freed however the drawing ends.
class TemporaryBitmapDC {
public:
    explicit TemporaryBitmapDC(HBITMAP bitmap) : m_bitmap(bitmap), m_dc(CreateCompatibleDC(0)) {
        SelectObject(m_dc, m_bitmap);
    }
    ~TemporaryBitmapDC() {
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    TemporaryBitmapDC(const TemporaryBitmapDC&) = delete;
    TemporaryBitmapDC& operator=(const TemporaryBitmapDC&) = delete;

    HDC Handle() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }

private:
    HBITMAP m_bitmap;
    HDC m_dc;
};

// The tallest strip of lines a gradient bar draws at once.
constexpr int kMaxStripLines = 32767;

int ScaleChannel(int channel, double factor) {
    return static_cast<int>(std::clamp<int64_t>(Round(channel * factor), 0, 255));
}

} // namespace

void GStuff::StretchDrawImage(TCanvas& Canvas, const TRect& Rect, HIMAGELIST ImageList, int Index) {
    CheckListIndex(Index, ImageList_GetImageCount(ImageList));
    int width = 0, height = 0;
    ImageList_GetIconSize(ImageList, width, height);
    TemporaryBitmapDC image(CreateBitmap(width, height));
    HBRUSH white = CreateSolidBrush(clWhite);
    FillRect(image.Handle(), {0, 0, width, height}, white);
    DeleteObject(white);
    ImageList_Draw(ImageList, Index, image.Handle(), 0, 0);
    StretchDrawBitmap(Canvas, Rect, image.Bitmap());
}

void GStuff::StretchDrawBitmap(TCanvas& Canvas, const TRect& Rect, HBITMAP Bitmap) {
    BITMAP info;
    if (!GetObject(Bitmap, info)) throw EInvalidHandle("Invalid handle");
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return;
    TemporaryBitmapDC copy(CreateBitmapFromSurface(GetBitmapSurface(Bitmap)));
    StretchBlt(Canvas.Handle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), copy.Handle(), 0, 0,
               info.bmWidth, info.bmHeight, SRCCOPY);
}

TColor GStuff::ScaleColor(TColor Color, double Factor) {
    const COLORREF c = ColorToRGB(Color);
    return static_cast<TColor>(RGB(ScaleChannel(GetRValue(c), Factor), ScaleChannel(GetGValue(c), Factor),
                                   ScaleChannel(GetBValue(c), Factor)));
}

void GStuff::DrawGradientBar(TCanvas& Canvas, const TRect& Rect, TColor Color) {
    const int height = Rect.Height();
    const int width = Rect.Width();
    if (height <= 0 || width <= 0) return;
    // A wider pen would draw beyond the first and last line.
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetColor(Color);
    if (height <= kPlainFillSize && width <= kPlainFillSize) {
        Canvas.Brush().SetColor(Color);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.FillRect(Rect);
        return;
    }
    const int step = height / 50 + 1;
    // The darkening part ends on the last line of the bar at the latest: a
    // bar one line high would otherwise get a line below itself.
    const int split = std::min(static_cast<int>(Round(height * 0.66)), height - 1);
    // One pixel per line, stretched across the bar in one transfer: a pen
    // per line would cost a drawing object per line.
    std::vector<COLORREF> column(static_cast<size_t>(height));
    TColor line = Color;
    for (int i = 0; i < height; ++i) {
        column[static_cast<size_t>(i)] = ColorToRGB(line);
        if (i % step == 0) line = ScaleColor(line, i <= split ? 0.97 : 1.031);
    }
    // Only the lines that can show: a bar far taller than the device is cut
    // to the drawable area (a bitmap cannot be that tall).
    const TRect clip = Canvas.ClipRect();
    const int first = static_cast<int>(std::clamp<int64_t>(int64_t{clip.Top} - Rect.Top, 0, height));
    const int last = static_cast<int>(std::clamp<int64_t>(int64_t{clip.Bottom} - Rect.Top, first, height));
    const int lines = std::min(last - first, kMaxStripLines);
    if (lines <= 0) return;
    TemporaryBitmapDC strip(CreateBitmap(1, lines, column.data() + first));
    StretchBlt(Canvas.Handle(), Rect.Left, Rect.Top + first, width, lines, strip.Handle(), 0, 0, 1, lines,
               SRCCOPY);
}

void GStuff::DrawCornerHandles(TCanvas& Canvas, const TRect& Rect, TColor Color) {
    constexpr int s = kHandleSize;
    Canvas.Brush().SetColor(Color);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect({Rect.Left, Rect.Top, Rect.Left + s, Rect.Top + s});
    Canvas.FillRect({Rect.Right - s, Rect.Top, Rect.Right, Rect.Top + s});
    Canvas.FillRect({Rect.Left, Rect.Bottom - s, Rect.Left + s, Rect.Bottom});
    Canvas.FillRect({Rect.Right - s, Rect.Bottom - s, Rect.Right, Rect.Bottom});
}

TDateTime GStuff::StrToDateMonthNames(const std::string& S, const TFormatSettings& Settings) {
    std::string text = S;
    if (UpperCase(Settings.ShortDateFormat).find("MMM") != std::string::npos) {
        // The names are those of the settings in force, so that a change of
        // locale is followed.
        for (int month = 1; month <= 12; ++month) {
            const std::string& name = Settings.ShortMonthNames[month];
            const size_t at = name.empty() ? std::string::npos : text.find(name);
            if (at != std::string::npos) text.replace(at, name.size(), IntToStr(month));
        }
    }
    return DateOf(StrToDateTime(text, Settings));
}

HBITMAP GStuff::CreatePyjamasBitmap(TColor A, TColor B) {
    COLORREF a = ColorToRGB(A), b = ColorToRGB(B);
    const COLORREF pixels[4] = {a, b, b, a};
    return CreateBitmap(2, 2, pixels);
}

} // namespace kv
