#pragma once
// Handle types, handle kinds, constants and the plain structures of the
// drawing interface. Handles are 32-bit values from process-wide tables
// (platform/rtl/HandleTable.h): a stale handle or one of another kind is
// refused, never dereferenced. 0 means "no object" everywhere.
#include <cstdint>
#include <string>

#include "platform/gdi/Colors.h"
#include "platform/gdi/Geometry.h"
#include "platform/rtl/HandleTable.h"

namespace kv {

using HDC = HandleValue;
using HBITMAP = HandleValue;
using HPEN = HandleValue;
using HBRUSH = HandleValue;
using HFONT = HandleValue;
using HRGN = HandleValue;
using HIMAGELIST = HandleValue;
using HGDIOBJ = HandleValue; // any of HBITMAP, HPEN, HBRUSH, HFONT, HRGN

// Kind tags of the handle tables; every table of the process has its own.
enum HandleKind : uint32_t {
    kHandleKindDC = 1,
    kHandleKindBitmap = 2,
    kHandleKindPen = 3,
    kHandleKindBrush = 4,
    kHandleKindFont = 5,
    kHandleKindRegion = 6,
    kHandleKindImageList = 7,
    // 8, 9: free for drawing objects still to come.
    kHandleKindWindow = 10, // HWND
    // 11..15: reserved for the window system (cursors, menus, timers, ...).
    kHandleKindWindowSystemFirst = 11,
    kHandleKindWindowSystemLast = 15,
};

// The kind tag of any handle (0 for 0).
inline uint32_t HandleKindOf(HandleValue h) {
    return h >> 27;
}

// Mix modes of pens and shape fills (SetROP2).
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Raster operations of PatBlt, BitBlt and StretchBlt.
enum : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATPAINT = 0x00FB0A09,
    PATCOPY = 0x00F00021,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// Pen styles.
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
};

// Brush styles and hatches.
enum : int {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = BS_NULL,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
};
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Background modes.
enum : int {
    TRANSPARENT = 1,
    OPAQUE = 2,
};

// Stretch modes: COLORONCOLOR takes the nearest pixel, HALFTONE filters.
enum : int {
    COLORONCOLOR = 3,
    HALFTONE = 4,
};

// Polygon fill modes.
enum : int {
    ALTERNATE = 1,
    WINDING = 2,
};

// Text alignment (SetTextAlign): horizontal and vertical reference point.
enum : uint32_t {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};

// ExtTextOut options.
enum : uint32_t {
    ETO_OPAQUE = 0x0002,
    ETO_CLIPPED = 0x0004,
};

// DrawText formats.
enum : uint32_t {
    DT_TOP = 0x00000000,
    DT_LEFT = 0x00000000,
    DT_CENTER = 0x00000001,
    DT_RIGHT = 0x00000002,
    DT_VCENTER = 0x00000004,
    DT_BOTTOM = 0x00000008,
    DT_WORDBREAK = 0x00000010,
    DT_SINGLELINE = 0x00000020,
    DT_EXPANDTABS = 0x00000040,
    DT_TABSTOP = 0x00000080,
    DT_NOCLIP = 0x00000100,
    DT_EXTERNALLEADING = 0x00000200,
    DT_CALCRECT = 0x00000400,
    DT_NOPREFIX = 0x00000800,
    DT_INTERNAL = 0x00001000,
    DT_EDITCONTROL = 0x00002000,
    DT_PATH_ELLIPSIS = 0x00004000,
    DT_END_ELLIPSIS = 0x00008000,
    DT_MODIFYSTRING = 0x00010000,
    DT_RTLREADING = 0x00020000,
    DT_WORD_ELLIPSIS = 0x00040000,
    DT_NOFULLWIDTHCHARBREAK = 0x00080000,
    DT_HIDEPREFIX = 0x00100000,
    DT_PREFIXONLY = 0x00200000,
};

// Font weights.
enum : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};

// Region results (GetClipRgn, IntersectClipRect, SelectClipRgn).
enum : int {
    RGN_ERROR = 0,
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
};

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};

struct LOGPEN {
    int lopnStyle = PS_SOLID;
    int lopnWidth = 0; // 0 and 1 both draw one pixel
    TColor lopnColor = 0;

    friend bool operator==(const LOGPEN&, const LOGPEN&) = default;
};

struct LOGBRUSH {
    int lbStyle = BS_SOLID;
    TColor lbColor = 0;
    int lbHatch = 0;       // hatch style of BS_HATCHED
    HBITMAP lbPattern = 0; // the tile of BS_PATTERN (copied when the brush is made)

    friend bool operator==(const LOGBRUSH&, const LOGBRUSH&) = default;
};

struct LOGFONT {
    // > 0: cell height (ascent + descent) in pixels; < 0: character height
    // (the em) in pixels; 0: the default size.
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0; // tenths of a degree, counter-clockwise
    int lfOrientation = 0;
    int lfWeight = FW_NORMAL;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    std::string lfFaceName = "Arial";

    friend bool operator==(const LOGFONT&, const LOGFONT&) = default;
};

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = FW_NORMAL;
    bool tmItalic = false;
    bool tmUnderlined = false;
    bool tmStruckOut = false;
};

struct BITMAP {
    int bmWidth = 0;
    int bmHeight = 0;
    int bmWidthBytes = 0;
    int bmBitsPixel = 32;
};

// DrawTextEx parameters.
struct DRAWTEXTPARAMS {
    int iTabLength = 8; // in average character widths
    int iLeftMargin = 0;
    int iRightMargin = 0;
    unsigned uiLengthDrawn = 0;
};

} // namespace kv
