#pragma once
// The short texts a time item carries: a label inside its bar, a date before
// it, a name after it, a note above or below. Each text has its own offset,
// one of the control's three item fonts and a placement on each axis; the
// collection draws them all for one item, in list order, so later texts lie
// over earlier ones.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Geometry.h"
#include "platform/ui/Method.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

class TCanvas;
class TkvTimeItemTextCollection;

// Chooses the canvas font for a text's FontIndex.
using TOnSelectTimeItemFont =
    TMethod<void(TkvTimeItemTextCollection* Collection, TCanvas* Canvas, int32_t FontIndex)>;

class TkvTimeItemText {
public:
    TkvTimeItemText(const std::string& Text, int32_t X, int32_t Y, int32_t FontIndex,
                    TxTextRectPlace TextRectPlaceX, TxTextRectPlace TextRectPlaceY);

    void SetText(const std::string& Value) { Text = Value; }
    void SetPosition(int32_t NewX, int32_t NewY) {
        X = NewX;
        Y = NewY;
    }
    void SetFontIndex(int32_t Value) { FontIndex = Value; }

    // 2 and 3 pick the second and third item font; any other value the first.
    int32_t FontIndex = -1;
    // UTF-8. An empty text keeps its place in the collection but is never drawn.
    std::string Text;
    // Offsets in screen pixels, away from the edge the placement names.
    int32_t X = 0;
    int32_t Y = 0;
    TxTextRectPlace TextRectPlaceY = TxTextRectPlace::trpInside;
    TxTextRectPlace TextRectPlaceX = TxTextRectPlace::trpInside;
};

class TkvTimeItemTextCollection {
public:
    TkvTimeItemTextCollection() = default;
    TkvTimeItemTextCollection(const TkvTimeItemTextCollection&) = delete;
    TkvTimeItemTextCollection& operator=(const TkvTimeItemTextCollection&) = delete;

    // AddEx with both placements inside.
    TkvTimeItemText* Add(const std::string& Text, int32_t X, int32_t Y, int32_t FontIndex);
    // A placement outside trpInside..trpOutsideFar is refused and nothing is added.
    TkvTimeItemText* AddEx(const std::string& Text, int32_t X, int32_t Y, int32_t FontIndex,
                           TxTextRectPlace TextRectPlaceX, TxTextRectPlace TextRectPlaceY);
    // Later texts move down by one. An index outside the list is a list index error.
    void Delete(int Index);
    int Count() const { return static_cast<int>(m_items.size()); }
    // An index outside the list is a list index error.
    TkvTimeItemText* Items(int Index) const;

    // Draws every text of one item around its text rectangle T. ScaleX and
    // ScaleY turn the screen offsets into device pixels while printing (1 on
    // screen). The canvas's brush colour is the item's colour.
    void Draw(const TRect& T, TCanvas& Canvas, double ScaleX, double ScaleY);

    // Whether a placement is one of the three.
    static bool ValidPlace(TxTextRectPlace Place);
    // Throws unless both placements are valid.
    static void CheckPlaces(TxTextRectPlace TextRectPlaceX, TxTextRectPlace TextRectPlaceY);

    TOnSelectTimeItemFont OnSelectFont;

private:
    void DrawOne(const TkvTimeItemText& Text, const TRect& T, TCanvas& Canvas, double ScaleX, double ScaleY);

    std::vector<std::unique_ptr<TkvTimeItemText>> m_items;
};

} // namespace kv
