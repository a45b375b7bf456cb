#include "gantt/TkvTimeItemText.h"

#include <string>

#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"

namespace kv {

namespace {

// Texts are placed within this distance of the origin; an offset that puts
// one farther out (a host's offset near the 32-bit limits) skips it rather
// than wrapping around into view.
constexpr int64_t kPlacementLimit = 0x3FFFFFFF;

bool Placeable(int64_t Value) {
    return Value >= -kPlacementLimit && Value <= kPlacementLimit;
}

// Puts a canvas setting back however the drawing ends.
template <class Restore> class OnExit {
public:
    explicit OnExit(Restore R) : m_restore(std::move(R)) {}
    ~OnExit() {
        try {
            m_restore();
        } catch (...) {
            // A failing restore must not replace the failure that may be on its way.
        }
    }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    Restore m_restore;
};

// One axis of a text's placement: the box it may use and where it starts.
struct Span {
    int64_t BoxFrom, BoxTo, At;
    bool Inside;
};

Span Place(TxTextRectPlace Place, int64_t From, int64_t To, int64_t Offset, int64_t TextSize) {
    const int64_t size = To - From;
    switch (Place) {
    case TxTextRectPlace::trpOutsideNear:
        return {From - size, From, From - TextSize - Offset, false};
    case TxTextRectPlace::trpOutsideFar:
        return {To, To + size, To + Offset, false};
    default:
        return {From, To, From + Offset, true};
    }
}

} // namespace

TkvTimeItemText::TkvTimeItemText(const std::string& Text, int32_t X, int32_t Y, int32_t FontIndex,
                                 TxTextRectPlace TextRectPlaceX, TxTextRectPlace TextRectPlaceY)
    : FontIndex(FontIndex), Text(Text), X(X), Y(Y), TextRectPlaceY(TextRectPlaceY),
      TextRectPlaceX(TextRectPlaceX) {}

bool TkvTimeItemTextCollection::ValidPlace(TxTextRectPlace Place) {
    auto ordinal = static_cast<int32_t>(Place);
    return ordinal >= static_cast<int32_t>(TxTextRectPlace::trpInside) &&
           ordinal <= static_cast<int32_t>(TxTextRectPlace::trpOutsideFar);
}

void TkvTimeItemTextCollection::CheckPlaces(TxTextRectPlace TextRectPlaceX, TxTextRectPlace TextRectPlaceY) {
    for (TxTextRectPlace place : {TextRectPlaceX, TextRectPlaceY})
        if (!ValidPlace(place))
            throw EInvalidArgument("Text placement " + std::to_string(static_cast<int32_t>(place)) +
                                   " is outside 0..2");
}

TkvTimeItemText* TkvTimeItemTextCollection::Add(const std::string& Text, int32_t X, int32_t Y,
                                                int32_t FontIndex) {
    return AddEx(Text, X, Y, FontIndex, TxTextRectPlace::trpInside, TxTextRectPlace::trpInside);
}

TkvTimeItemText* TkvTimeItemTextCollection::AddEx(const std::string& Text, int32_t X, int32_t Y,
                                                  int32_t FontIndex, TxTextRectPlace TextRectPlaceX,
                                                  TxTextRectPlace TextRectPlaceY) {
    CheckPlaces(TextRectPlaceX, TextRectPlaceY);
    m_items.push_back(
        std::make_unique<TkvTimeItemText>(Text, X, Y, FontIndex, TextRectPlaceX, TextRectPlaceY));
    return m_items.back().get();
}

void TkvTimeItemTextCollection::Delete(int Index) {
    CheckListIndex(Index, Count());
    m_items.erase(m_items.begin() + Index);
}

TkvTimeItemText* TkvTimeItemTextCollection::Items(int Index) const {
    CheckListIndex(Index, Count());
    return m_items[static_cast<size_t>(Index)].get();
}

void TkvTimeItemTextCollection::Draw(const TRect& T, TCanvas& Canvas, double ScaleX, double ScaleY) {
    // Texts have no background. The brush is made clear once for all of
    // them (each change of style makes the canvas a new brush) and given
    // back however the drawing ends.
    const TBrushStyle brushStyle = Canvas.Brush().Style();
    OnExit restoreBrush([&] {
        if (Canvas.Brush().Style() != brushStyle) Canvas.Brush().SetStyle(brushStyle);
    });
    // A font handler may add or delete texts of this very item: walk by index.
    for (size_t i = 0; i < m_items.size(); ++i)
        DrawOne(*m_items[i], T, Canvas, ScaleX, ScaleY);
}

void TkvTimeItemTextCollection::DrawOne(const TkvTimeItemText& Text, const TRect& T, TCanvas& Canvas,
                                        double ScaleX, double ScaleY) {
    if (Text.Text.empty()) return;
    // A copy: the font handler may change or delete the text it is asked about.
    const TkvTimeItemText text = Text;
    if (OnSelectFont) OnSelectFont(this, &Canvas, text.FontIndex);
    const int64_t dx = Round(text.X * ScaleX), dy = Round(text.Y * ScaleY);
    // Measured on the canvas that draws it, in the font it is drawn with.
    const int64_t width =
        text.TextRectPlaceX == TxTextRectPlace::trpOutsideNear ? Canvas.TextWidth(text.Text) : 0;
    const int64_t height =
        text.TextRectPlaceY == TxTextRectPlace::trpOutsideNear ? Canvas.TextHeight(text.Text) : 0;
    const Span h = Place(text.TextRectPlaceX, T.Left, T.Right, dx, width);
    const Span v = Place(text.TextRectPlaceY, T.Top, T.Bottom, dy, height);
    // The box's last column and row are left out.
    const int64_t right = h.BoxTo - 1, bottom = v.BoxTo - 1;
    if (v.At >= bottom || h.At >= right) return;
    if (!Placeable(h.At) || !Placeable(v.At) || !Placeable(right) || !Placeable(bottom)) return;
    const TRect C{static_cast<int>(h.At), static_cast<int>(v.At), static_cast<int>(right),
                  static_cast<int>(bottom)};

    if (Canvas.Brush().Style() != bsClear) Canvas.Brush().SetStyle(bsClear);
    // An inside text is cut to its box within whatever clip the caller set
    // (a print page's area, say); the DC's clip itself is left as it is.
    if (h.Inside && v.Inside)
        Canvas.ExtTextOut(C.Left, C.Top, ETO_CLIPPED, &C, text.Text);
    else
        Canvas.ExtTextOut(C.Left, C.Top, 0, nullptr, text.Text);
}

} // namespace kv
