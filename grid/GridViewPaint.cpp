// The grid view's paint: cells, headers, text, check boxes, sort arrows,
// grid lines and frames, tree lines and buttons, focus rectangles, and the
// measuring of wrapped text.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "grid/TBabGridView_Custom.h"
#include "paint/GStuff.h"
#include "platform/rtl/Math.h"

namespace kv {

namespace {
// Marks a button or icon part as absent.
const TRect kNoRect{-1, -1, -1, -1};

void Line(TCanvas& c, int x1, int y1, int x2, int y2) {
    c.MoveTo(x1, y1);
    c.LineTo(x2, y2);
}
} // namespace

TRect TBabGridView_Custom::ScaledRect(TRect Rect) {
    // When printing, each edge is multiplied by its print scale and rounded; with a scale of 2.5,
    // a Left of 10 becomes 25.
    if (!IsPrinting()) return Rect;
    const double sx = PrintScaleX(), sy = PrintScaleY();
    return {RoundPixel(Rect.Left * sx), RoundPixel(Rect.Top * sy), RoundPixel(Rect.Right * sx),
            RoundPixel(Rect.Bottom * sy)};
}

bool TBabGridView_Custom::HasFocusForPaint() {
    return Focused();
}

void TBabGridView_Custom::PaintContent() {
    // A failing paint leaves nothing a later one could build on.
    m_snapshot.Valid = false;
    TCanvas& canvas = DrawCanvas();
    // While this is set, SplitContent draws icons into it; it is cleared after painting, so
    // measuring calls never draw.
    m_paintCanvas = &canvas;
    LayOutNow();
    if (IsPrinting()) ScalePrintFont();
    TRect area;
    ClientArea(area);
    PaintCellsIn(canvas, area, nullptr);
    // The grid-wide focus rectangle is drawn last so no cell paints over it, and it appears on
    // screen only.
    if (HasFocusForPaint() && !IsPrinting() && FocusRect_Grid) DrawFocusRectOn(canvas, area.Inflate(-1, -1));
    m_paintCanvas = nullptr;
    if (!IsPrinting()) TakePaintSnapshot(area);
}

void TBabGridView_Custom::PaintCellsIn(TCanvas& Canvas, const TRect& Area, const TRect* Band) {
    // Both are reset each pass. With the cached layout cleared, the first PrepareCanvas sets the
    // font again.
    m_paintedButtonCells.clear();
    m_lastPaintedLayout = nullptr;
    m_root->PaintCells(
        Area,
        [this, Band](void* target, const TRect& frame, TBabCell* cell, TBabDrawStateSet state) {
            if (Band) {
                // A cell also draws the first pixel row of the row below it.
                const TRect drawn = cell->DrawnRect();
                // With a band, a cell is painted only when its rows, including the extra row below
                // it, meet the band. For a band starting at 100, a cell with Bottom 100 is painted
                // and one with Bottom 99 is not.
                if (drawn.Bottom + 1 <= Band->Top || drawn.Top >= Band->Bottom) {
                    // A skipped tree cell is still listed, so lines passing through it down to
                    // painted children are still drawn.
                    if (!state.Contains(babFixed) && !IsPrinting() && IsTreeButtonCell(cell))
                        m_paintedButtonCells.push_back(cell);
                    return;
                }
            }
            PaintCell(*static_cast<TCanvas*>(target), frame, cell, state);
        },
        &Canvas);
    // Buttons and tree lines come after all cells so no cell background covers them.
    DrawTreeButtons(Canvas);
}

uint32_t TBabGridView_Custom::TextFlags(TBabCell* Cell) {
    return Cell->LayoutProp ? Cell->LayoutProp->TextFlags() : DT_NOPREFIX;
}

void TBabGridView_Custom::PrepareCanvas(TCanvas& Canvas, TBabCell* Cell, std::string& Text, bool& IsText,
                                        bool& Ticked) {
    GetCellText(Cell, Text, IsText, Ticked);
    TLayoutProp* layout = Cell->LayoutProp;
    Canvas.Brush().SetStyle(bsSolid);
    if (layout) {
        // The font is set only when the layout differs from the last prepared one. Printing always
        // sets it again because the scaled font must be applied.
        if (layout != m_lastPaintedLayout || IsPrinting()) {
            if (layout->UseFontInfo) {
                Canvas.Font().SetName(layout->FontName);
                Canvas.Font().SetSize(layout->FontSize);
                Canvas.Font().SetStyle(layout->FontStyle);
            } else {
                Canvas.Font().Assign(Font());
            }
            if (IsPrinting()) ScalePrintFont();
        }
        // A nested grid cell keeps the current font colour. Pen and brush colours are set on every
        // call because the canvas is shared between cells.
        if (!Cell->IsGridCell()) Canvas.Font().SetColor(layout->FontColor);
        Canvas.Pen().SetColor(layout->FrontColor);
        Canvas.Brush().SetColor(layout->BackColor);
    } else {
        Canvas.Pen().SetColor(clBlack);
        Canvas.Font().SetColor(clBlack);
        Canvas.Brush().SetColor(Cell->IsFixed() ? clBtnFace : clWindow);
    }
    m_lastPaintedLayout = layout;
    // The hook runs after all settings, so it can override any of them.
    AfterPrepareCanvas(Cell, Canvas);
}

void TBabGridView_Custom::SplitContent(TBabCell* Cell, TBabDrawStateSet State, const TRect& Rect, bool Record,
                                       TRect& ButtonRect, TRect& IconRect, TRect& ContentRect) {
    ButtonRect = kNoRect;
    IconRect = kNoRect;
    TRect r = Rect;
    // Parts are cut from the left in order: a 15-pixel button plus a 1-pixel gap, then the icon
    // plus a 1-pixel gap; the rest, inset by 1, is the content. For a Left of 0 and a 16-pixel
    // icon: button 0..15, icon 16..32, content from 34. Each cut is capped at Right so narrow
    // cells get empty parts.
    if (!State.Contains(babFixed) && !IsPrinting() && IsTreeButtonCell(Cell)) {
        if (Record) m_paintedButtonCells.push_back(Cell);
        ButtonRect = {r.Left, r.Top, std::min(r.Left + 15, r.Right), r.Bottom};
        r.Left = std::min(r.Left + 16, r.Right);
    }
    if (m_imageList && CellHasIcon(Cell)) {
        int w = 0, h = 0;
        ImageList_GetIconSize(m_imageList, w, h);
        if (IsPrinting()) w = RoundPixel(w * PrintScaleX());
        IconRect = {r.Left, r.Top, std::min(r.Left + w, r.Right), r.Bottom};
        r.Left = std::min(r.Left + w + 1, r.Right);
        if (Record && m_paintCanvas) {
            const int index = CellIconIndex(Cell);
            // A printed icon is stretched into a square whose side is the scaled icon width.
            if (IsPrinting())
                GStuff::StretchDrawImage(*m_paintCanvas,
                                         {IconRect.Left, IconRect.Top, IconRect.Left + IconRect.Width(),
                                          IconRect.Top + IconRect.Width()},
                                         m_imageList, index);
            else
                ImageList_Draw(m_imageList, index, m_paintCanvas->Handle(), IconRect.Left, IconRect.Top);
        }
    }
    ContentRect = r.Inflate(-1, -1);
}

void TBabGridView_Custom::PaintCell(TCanvas& Canvas, const TRect& Rect, TBabCell* Cell,
                                    TBabDrawStateSet State) {
    // A print pass without a print canvas paints nothing.
    if (IsPrinting() && !HasPrintCanvas()) return;
    const TRect inner = Rect.Inflate(-1, -1);
    const bool fixed = State.Contains(babFixed);
    const bool selected = State.Contains(babSelected);
    const bool focus = HasFocusForPaint();
    // A fixed cell is filled and given a raised edge: light on the top and left, shadow on the
    // bottom and right.
    if (fixed) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(Cell->LayoutProp ? Cell->LayoutProp->BackColor : clBtnFace);
        Canvas.FillRect(Rect);
        // A raised edge.
        Canvas.Pen().SetColor(clBtnHighlight);
        Canvas.MoveTo(inner.Right, inner.Top);
        Canvas.LineTo(inner.Left, inner.Top);
        Canvas.LineTo(inner.Left, inner.Bottom);
        Canvas.Pen().SetColor(clBtnShadow);
        Canvas.LineTo(inner.Right, inner.Bottom);
        Canvas.LineTo(inner.Right, inner.Top);
    }
    TRect content = inner;
    const TRect drawn = Cell->DrawnRect();
    if (!Cell->IsGridCell()) {
        // The background covers one pixel row below the cell. A cell of a nested grid also reaches
        // one row up.
        TRect back{drawn.Left + 1, drawn.Top + 1, drawn.Right, drawn.Bottom + 1};
        if (Cell->Parent != m_root.get()) back.Top -= 1;
        std::string text;
        bool isText = true, ticked = false;
        PrepareCanvas(Canvas, Cell, text, isText, ticked);
        // On screen the buffer starts in the view's colour: a background of
        // that colour is there already, unless a merged run paints over the
        // cell above.
        const bool plainBackground = !IsPrinting() && !Cell->Grouped && Canvas.Brush().Color() == Color();
        if (!selected || fixed || IsPrinting()) {
            if (!fixed && !plainBackground) Canvas.FillRect(back);
        } else {
            // A selected cell is filled in its own colour, then highlighted one row higher. The
            // highlight text colour is used only when the view has focus.
            Canvas.FillRect(back);
            const TColor highlight = focus ? clHighlight : clBtnFace;
            Canvas.Brush().SetColor(highlight);
            if (highlight == clHighlight) Canvas.Font().SetColor(clHighlightText);
            Canvas.FillRect(back.Offset(0, -1));
        }
        TRect button, icon;
        SplitContent(Cell, State, inner, true, button, icon, content);
        bool defaultDraw = true;
        // The handler may draw the cell itself and clear defaultDraw to suppress the default text
        // or check box.
        if (OnUserRenderCell)
            OnUserRenderCell(this, Canvas, Cell, text, ticked, isText, State, content, defaultDraw);
        if (defaultDraw) {
            if (isText) {
                TRect r = content;
                const TBrushStyle style = Canvas.Brush().Style();
                Canvas.Brush().SetStyle(bsClear);
                Canvas.DrawText(text, r, TextFlags(Cell));
                Canvas.Brush().SetStyle(style);
            } else {
                DrawCheckBox(Canvas, content, ticked);
            }
        }
        if (Cell == m_sortCell) DrawSortArrow(Canvas, content);
    } else {
        if (Cell->LayoutProp) {
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(Cell->LayoutProp->BackColor);
            Canvas.FillRect({drawn.Left, drawn.Top + 1, drawn.Right, drawn.Bottom});
        }
        auto* grid = static_cast<TBabGridCell*>(Cell);
        // A nested grid cell shows the selection only while it has no columns or no rows.
        const bool showsRows = grid->XAxis().Count() == 0 || grid->YAxis().Count() == 0;
        if (selected && !fixed && showsRows) {
            Canvas.Brush().SetStyle(bsSolid);
            Canvas.Brush().SetColor(focus ? clHighlight : clBtnFace);
            Canvas.FillRect({inner.Left, inner.Top, inner.Right + 1, inner.Bottom + 1});
        }
    }
    if (!fixed) {
        // A frame set in the layout replaces the plain grid lines; fixed cells get neither.
        if (Cell->LayoutProp && Cell->LayoutProp->FrameOptionsUse)
            DrawFrame(Canvas, Cell);
        else
            DrawGridLines(Canvas, Cell);
    }
    // A nested grid cell gets its rectangle around the whole cell; a leaf gets it 2 pixels outside
    // its content.
    if (focus && State.Contains(babFocused) && Cell != m_root.get() && !IsPrinting() && FocusRect_Cell) {
        if (Cell->IsGridCell())
            DrawFocusRectOn(Canvas, {inner.Left, inner.Top, inner.Right + 1, inner.Bottom + 1});
        else
            DrawFocusRectOn(Canvas, content.Inflate(2, 2));
    }
}

void TBabGridView_Custom::DrawFocusRectOn(TCanvas& Canvas, const TRect& Rect) {
    // The focus rectangle takes its colours from the DC: a clipped text
    // outside the visible area sets them first.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(clBtnHighlight);
    Canvas.Font().SetColor(clBlack);
    // The rectangle lies at negative coordinates, so this text never shows.
    Canvas.TextRect({-10, -10, -5, -5}, -10, -10, "**");
    Canvas.DrawFocusRect(Rect);
}

void TBabGridView_Custom::DrawCheckBox(TCanvas& Canvas, const TRect& Content, bool Ticked) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(Content);
    // An 11-by-11 box, 1 pixel in and 3 down from the content's top-left, with a sunken edge: dark
    // outer and inner lines on the top and left, light on the bottom and right.
    const TRect box{Content.Left + 1, Content.Top + 3, Content.Left + 12, Content.Top + 14};
    Canvas.Brush().SetColor(clWindow);
    Canvas.FillRect(box);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetColor(cl3DDkShadow);
    Canvas.MoveTo(box.Left + 11, box.Top);
    Canvas.LineTo(box.Left, box.Top);
    Canvas.LineTo(box.Left, box.Top + 11);
    Canvas.Pen().SetColor(cl3DLight);
    Canvas.LineTo(box.Left + 11, box.Top + 11);
    Canvas.LineTo(box.Left + 11, box.Top);
    Canvas.Pen().SetColor(cl3DDkShadow);
    Canvas.MoveTo(box.Left + 10, box.Top + 1);
    Canvas.LineTo(box.Left + 1, box.Top + 1);
    Canvas.LineTo(box.Left + 1, box.Top + 11);
    if (!Ticked) return;
    Canvas.Pen().SetColor(clBlack);
    const int x = Content.Left, y = Content.Top;
    // The tick is two strokes, each 3 pixels thick: a short one down to the right, then a long one
    // rising to the right.
    Line(Canvas, x + 4, y + 8, x + 8, y + 12);
    Line(Canvas, x + 4, y + 9, x + 7, y + 12);
    Line(Canvas, x + 4, y + 10, x + 7, y + 13);
    for (int i = 0; i < 3; ++i)
        Line(Canvas, x + 10, y + 6 + i, x + 6, y + 10 + i);
}

void TBabGridView_Custom::DrawSortArrow(TCanvas& Canvas, const TRect& Content) {
    // The arrow is 7 pixels wide, ends 3 pixels inside the right edge, and is centred vertically.
    // Ascending points up, descending points down, each with a light and a dark side for relief.
    const int x = Content.Right - 3;
    const int y = Content.Top + Content.Height() / 2;
    Canvas.Pen().SetStyle(psSolid);
    if (!m_sortDescending) {
        Canvas.Pen().SetColor(clWhite);
        Canvas.MoveTo(x - 7, y + 3);
        Canvas.LineTo(x, y + 3);
        Canvas.LineTo(x - 3, y - 3);
        Canvas.Pen().SetColor(cl3DDkShadow);
        Line(Canvas, x - 4, y - 3, x - 7, y + 3);
    } else {
        Canvas.Pen().SetColor(cl3DDkShadow);
        Canvas.MoveTo(x, y - 3);
        Canvas.LineTo(x - 7, y - 3);
        Canvas.LineTo(x - 4, y + 3);
        Canvas.Pen().SetColor(clWhite);
        Line(Canvas, x - 3, y + 3, x, y - 3);
    }
}

void TBabGridView_Custom::DrawGridLines(TCanvas& Canvas, TBabCell* Cell) {
    const TRect r = Cell->DrawnRect();
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(clBtnFace);
    // A nested grid cell gets its left, bottom and right sides; a leaf gets only its right side.
    if (Cell->IsGridCell()) {
        Canvas.MoveTo(r.Left, r.Top);
        Canvas.LineTo(r.Left, r.Bottom - 1);
        Canvas.LineTo(r.Right, r.Bottom - 1);
        Canvas.LineTo(r.Right, r.Top);
    } else {
        Line(Canvas, r.Right, r.Top, r.Right, r.Bottom);
    }
    DrawHolderLines(Canvas, Cell);
}

void TBabGridView_Custom::DrawHolderLines(TCanvas& Canvas, TBabCell* Cell) {
    // A cell of a sub-grid also shows the lines of the grid cell holding it.
    TBabGridCell* holder = Cell->Parent;
    // The walk goes up through the holders, each drawing its own lines, and stops below the root
    // grid.
    if (!holder || holder == m_root.get()) return;
    if (holder->LayoutProp && holder->LayoutProp->FrameOptionsUse)
        DrawFrame(Canvas, holder);
    else
        DrawGridLines(Canvas, holder);
}

void TBabGridView_Custom::DrawFrame(TCanvas& Canvas, TBabCell* Cell) {
    TLayoutProp* layout = Cell->LayoutProp;
    TRect frame = Cell->DrawnRect();
    if (!Cell->IsGridCell()) {
        TRect rect;
        Cell->GetRect(rect);
        TRect button, icon, content;
        SplitContent(Cell, {}, rect.Inflate(-1, -1), false, button, icon, content);
        // For a leaf, the frame hugs the content, so the tree button and icon stay outside it.
        frame = content.Inflate(1, 1);
    }
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    for (TFrameOption option : {foLeft, foRight, foTop, foBottom}) {
        if (!layout->FrameOptions.Contains(option)) continue;
        TPoint from, to;
        switch (option) {
        case foLeft:
            from = {frame.Left, frame.Top}, to = {frame.Left, frame.Bottom};
            break;
        case foRight:
            from = {frame.Right, frame.Top}, to = {frame.Right, frame.Bottom};
            break;
        case foTop:
            from = {frame.Left, frame.Top}, to = {frame.Right, frame.Top};
            break;
        case foBottom:
            from = {frame.Left, frame.Bottom}, to = {frame.Right, frame.Bottom};
            break;
        }
        Canvas.Pen().SetColor(layout->FrameColor);
        bool doDefault = true;
        // The handler may move the line's ends or clear doDefault to skip drawing that side.
        if (layout->OnFrameLineDraw)
            layout->OnFrameLineDraw(layout, option, Cell, frame, from, to, doDefault, Canvas);
        if (!doDefault) continue;
        Line(Canvas, from.X, from.Y, to.X, to.Y);
        // A 3D frame adds a lighter twin line one pixel left of a vertical side or one pixel above
        // a horizontal one.
        if (layout->FrameKind == fk3d) {
            const bool vertical = option == foLeft || option == foRight;
            const TPoint shift = vertical ? TPoint{-1, 0} : TPoint{0, -1};
            Canvas.Pen().SetColor(TLayoutProp::LightenedFrameColor(layout->FrameColor));
            Line(Canvas, from.X + shift.X, from.Y + shift.Y, to.X + shift.X, to.Y + shift.Y);
        }
    }
    DrawHolderLines(Canvas, Cell);
}

TRect TBabGridView_Custom::ButtonBox(const TRect& ButtonRect) const {
    // A 9-by-9 box at (2,4) inside the 15-pixel button part. For a part at (0,0), the box runs
    // 2..11 by 4..13, and its centre is at (6,8), where the minus and plus lines cross.
    return {ButtonRect.Left + 2, ButtonRect.Top + 4, ButtonRect.Left + 11, ButtonRect.Top + 13};
}

void TBabGridView_Custom::DrawTreeButtons(TCanvas& Canvas) {
    if (m_paintedButtonCells.empty()) return;
    // The button rectangle of each painted button cell, and its centre.
    std::unordered_map<TBabCell*, TRect> buttons;
    auto buttonOf = [this](TBabCell* cell) {
        TRect rect;
        cell->GetRect(rect);
        const TRect inner = rect.Inflate(-1, -1);
        return TRect{inner.Left, inner.Top, std::min(inner.Left + 15, inner.Right), inner.Bottom};
    };
    for (TBabCell* cell : m_paintedButtonCells)
        buttons[cell] = buttonOf(cell);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    if (ShowLinesTree) {
        Canvas.Pen().SetColor(clSilver);
        // Lines going down from one start at one x overlap (every top-level
        // row's runs from the header): each is drawn only below where the
        // ones before it reached, which leaves the same pixels.
        struct TReach {
            int X, Start, Reached;
        };
        std::vector<TReach> reaches;
        for (TBabCell* cell : m_paintedButtonCells) {
            const TRect b = buttons[cell];
            const TPoint centre{b.Left + 6, b.Top + 8};
            TBabCell* parent = GetParentButtonCell(cell);
            int startY;
            if (auto it = parent ? buttons.find(parent) : buttons.end(); it != buttons.end()) {
                // A line starts 8 pixels below the centre of its parent's button. Without a listed
                // parent, it starts below the grid's top or its last header row.
                startY = it->second.Top + 8;
            } else {
                TBabGridCell* grid = cell->Parent;
                startY = grid->LayoutRect.Top;
                if (grid->FixedRows() > 0) {
                    if (TBabCell* header = grid->Matrix().Cell(0, grid->FixedRows() - 1)) {
                        const TRect h = header->DrawnRect();
                        if (h.Top >= 0) startY = h.Top + 1 + 8;
                    }
                }
            }
            int from = startY + 8;
            // Runs are shared only when they go downward. A run found again starts where the
            // earlier ones reached: children at centres 40 and 60 under a start of 24 draw 24 to
            // 40, then 40 to 60.
            if (from <= centre.Y) {
                auto reach = std::find_if(reaches.begin(), reaches.end(), [&](const TReach& r) {
                    return r.X == centre.X && r.Start == from;
                });
                if (reach == reaches.end()) {
                    reaches.push_back({centre.X, from, centre.Y});
                } else {
                    from = std::min(std::max(from, reach->Reached), centre.Y);
                    reach->Reached = std::max(reach->Reached, centre.Y);
                }
            }
            Canvas.MoveTo(centre.X, from);
            if (from != centre.Y) Canvas.LineTo(centre.X, centre.Y);
            // Each cell also gets a 10-pixel stub from its centre toward the content.
            Canvas.LineTo(centre.X + 10, centre.Y);
        }
    }
    for (TBabCell* cell : m_paintedButtonCells) {
        // A box is drawn only for a cell that can expand: not terminal and with at least one child
        // that is not hidden. Collapsed cells show a plus, expanded cells a minus.
        if (IsButtonTerminal(cell) || !ButtonHasNonHiddenChildren(cell)) continue;
        const TRect b = buttons[cell];
        const TRect box = ButtonBox(b);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(clWhite);
        Canvas.FillRect(box);
        Canvas.Brush().SetColor(clGray);
        Canvas.FrameRect(box);
        Canvas.Pen().SetColor(clBlack);
        Line(Canvas, b.Left + 4, b.Top + 8, b.Left + 9, b.Top + 8);
        if (!IsButtonExpanded(cell)) Line(Canvas, b.Left + 6, b.Top + 6, b.Left + 6, b.Top + 11);
    }
}

void TBabGridView_Custom::MeasureFittedHeight(TBabCell* Cell, int& Height) {
    TLayoutProp* layout = Cell->LayoutProp;
    // Only wrap-and-fit cells with a column and a holder grid are measured; for the others the
    // height passed in stays.
    if (m_destroying || !layout || !layout->WrapTextAndFit || !Cell->ColumnItem || !Cell->Parent) return;
    const int width =
        std::max({ColumnWidthForMeasure(Cell->Parent, Cell->ColumnItem), Cell->MinWidth(), Cell->CellWidth});
    // An unchanged cell at an unchanged width keeps its height.
    if (!IsPrinting() && Cell->FittedWidth == width && Height > 0) return;
    TRect r = ScaledRect({0, 0, width, Cell->RowItem ? Cell->RowItem->Size : 0});
    TCanvas& canvas = DrawCanvas();
    std::string text;
    bool isText = true, ticked = false;
    PrepareCanvas(canvas, Cell, text, isText, ticked);
    r = r.Inflate(-1, -1);
    // A tree cell's text starts 15 pixels further right for each inset level, before SplitContent
    // takes off the button and icon. Record is false so nothing is drawn.
    if (IsTreeButtonCell(Cell)) r.Left = std::min(r.Left + CellInset(Cell) * 15, r.Right);
    TRect button, icon, content;
    SplitContent(Cell, {}, r, false, button, icon, content);
    // With a zero height, DT_CALCRECT grows the rectangle down to fit the wrapped text. An empty
    // text is measured as a space so the cell still gets one line.
    content.Bottom = content.Top;
    canvas.DrawText(text.empty() ? std::string(" ") : text, content, TextFlags(Cell) | DT_CALCRECT);
    int height = content.Height() + 3;
    // A printed height is divided back by the scale into screen units, then raised to the layout's
    // minimum height.
    if (IsPrinting()) height = RoundPixel(height / PrintScaleY());
    Height = std::max(height, layout->MinHeight);
    // The width is stored only on screen, because print widths are scaled and must not satisfy the
    // screen check above.
    if (!IsPrinting()) Cell->FittedWidth = width;
}

} // namespace kv
