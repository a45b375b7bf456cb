#pragma once
// Raised and lowered edges, drawn pixel-exact with filled strips.
#include "platform/gdi/Gdi.h"

namespace kv {

// Draws width rings inside rect: top and left in topColor, bottom and right
// in bottomColor; rect shrinks by width on every side.
void Frame3D(HDC dc, TRect& rect, TColor topColor, TColor bottomColor, int width);
// Fills a rectangle with a colour.
void FillColor(HDC dc, const TRect& rect, TColor color);

} // namespace kv
