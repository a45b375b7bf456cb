/*
 * Keeps a list of schedule columns in step with two header controls: the sections of a header
 * control in the normal view and the rows of a drawing grid in the flipped view. m_order records
 * the column order the headers currently show. The insert and delete handlers patch it and both
 * headers in place, while Resync rebuilds everything after the list was reordered. Section widths
 * and row heights are read back into ColumnGeometry on demand, and size writes invalidate that
 * table. ResizeBusy is raised around the class's own writes so that ApplyColumnSize and
 * FlippedTopChanged drop the notices those writes cause.
 */
#include "schema/TDataListColumns.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "paint/TDoLater.h"
#include "platform/ui/TMeasureCanvas.h"
#include "schema/TDrawGrid_Schema.h"
#include "schema/THeaderControl_MouseControl.h"
#include "schema/TkvSchema_ComBasic.h"

namespace kv {

namespace {
// A column border within this many pixels of a press grabs it.
constexpr int kResizeReach = 5;
// No user resize makes a column smaller.
constexpr int kMinColumnSize = 7;

// Narrows a 64-bit sum to int by clamping it to the int range instead of wrapping.
int ToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Holds ResizeBusy for a scope and puts back what it was, also when the scope fails.
class BusyScope {
public:
    // Saves the old value, so nested scopes (Resync calling ShowSizesFrom) leave the flag raised
    // until the outermost scope ends.
    explicit BusyScope(bool& busy) : m_busy(busy), m_was(busy) { busy = true; }
    ~BusyScope() { m_busy = m_was; }

private:
    bool& m_busy;
    bool m_was;
};

// The header sections' bracket for a scope.
class SectionsBracket {
public:
    // Does nothing without a header, so callers need not check for one.
    explicit SectionsBracket(THeaderControl* header) : m_header(header) {
        if (m_header) m_header->Sections().BeginUpdate();
    }
    ~SectionsBracket() {
        if (m_header) m_header->Sections().EndUpdate();
    }

private:
    THeaderControl* m_header;
};
} // namespace

// dynamic_cast yields nullptr for an item that is not a schema column.
TkvDataEntity_SchemaColumn* TDataListColumns::Column(int Index) {
    return dynamic_cast<TkvDataEntity_SchemaColumn*>(GetItem(Index));
}

bool TDataListColumns::Flipped() const {
    return Owner && Owner->FlipView();
}

// Used in both views; without a flipped grid every column counts as shown.
int TDataListColumns::FirstShownColumn() const {
    return FlippedHeader ? FlippedHeader->TopRow() : 0;
}

// Columns past the last section or grid row add a size of 0, so a header that is behind the list
// still yields a table of Count entries.
void TDataListColumns::EnsureGeometry() {
    if (m_geometry.Valid()) return;
    int n = Count();
    m_geometry.Reset(n);
    int sections = Header ? Header->Sections().Count() : 0;
    int rows = FlippedHeader ? FlippedHeader->RowCount() : 0;
    for (int i = 0; i < n; ++i)
        m_geometry.Set(i, i < sections ? Header->Sections().Items(i)->Width() : 0,
                       i < rows ? FlippedHeader->RowHeights(i) : 0);
    m_geometry.Done();
}

// Offsets are measured from the first shown column, and a Col past the last is clamped to it.
// Example, normal widths 0, 60, 70 with top 1: Col 2 gives NormalBefore(3) - NormalBefore(1) = 130
// - 0 = 130.
int TDataListColumns::ColumnEnd(bool Flipped, int Col) {
    int top = FirstShownColumn();
    int n = Count();
    if (Col < top || n == 0) return 0;
    EnsureGeometry();
    Col = std::min(Col, n - 1);
    if (Flipped) return ToInt(m_geometry.FlippedBefore(Col + 1) - m_geometry.FlippedBefore(top));
    return ToInt(m_geometry.NormalBefore(Col + 1) - m_geometry.NormalBefore(top));
}

// Start is End minus the column's own size, with the one-pixel line taken off in the flipped view.
// Example, normal widths 50, 60 at top 0: column 1 has End 110 and size 60, so Start 50.
void TDataListColumns::ColumnExtent(bool Flipped, int Col, int& Start, int& End) {
    if (Col < 0 || Col >= Count()) {
        Start = End = -1;
        return;
    }
    EnsureGeometry();
    End = ColumnEnd(Flipped, Col);
    int64_t size = Flipped ? m_geometry.FlippedBefore(Col + 1) - m_geometry.FlippedBefore(Col) - 1
                           : m_geometry.NormalBefore(Col + 1) - m_geometry.NormalBefore(Col);
    Start = ToInt(End - size);
}

// Negative positions map to column 0. Only the flipped view passes the top row as first; in the
// normal view hidden columns have width 0 and the search skips them. Example, widths 0, 60, 70 and
// Pos 65: sums 0, 0, 60, 130; the first sum above 65 is at 3, so column 2.
int TDataListColumns::ColumnIndexAt(bool Flipped, int Pos) {
    if (Count() == 0) return -1;
    if (Pos < 0) return 0;
    EnsureGeometry();
    return m_geometry.IndexAt(Flipped, Pos, Flipped ? FirstShownColumn() : 0);
}

// The flipped table adds one per column for its line; subtracting n leaves only the row heights.
int TDataListColumns::TotalColumnSize(bool Flipped) {
    EnsureGeometry();
    int n = m_geometry.Count();
    return ToInt(Flipped ? m_geometry.FlippedBefore(n) - n : m_geometry.NormalBefore(n));
}

// Sizes come from the columns' stored values, not from the headers, which lets a hidden column
// show its size again once First moves back. Negative stored sizes show as 0.
void TDataListColumns::ShowSizesFrom(int First) {
    BusyScope busy(ResizeBusy);
    SectionsBracket bracket(Header);
    int n = static_cast<int>(m_order.size());
    for (int i = 0; i < n; ++i) {
        TkvDataEntity_SchemaColumn* column = m_order[static_cast<size_t>(i)];
        if (Header && i < Header->Sections().Count())
            Header->Sections().Items(i)->SetWidth(i < First ? 0 : std::max(0, column->NormalSize));
        if (FlippedHeader && i < FlippedHeader->RowCount())
            FlippedHeader->SetRowHeights(i, i < First ? 0 : std::max(0, column->FlippedSize));
    }
    // Setting the top row while ResizeBusy is raised keeps FlippedTopChanged from passing this
    // scroll on to the owner.
    if (FlippedHeader) FlippedHeader->SetTopRow(First);
    m_geometry.Invalidate();
}

int TDataListColumns::IndexInOrder(const TkvDataEntity_SchemaColumn* Column) const {
    auto it = std::find(m_order.begin(), m_order.end(), Column);
    return it == m_order.end() ? -1 : static_cast<int>(it - m_order.begin());
}

void TDataListColumns::Resync() {
    int n = Count();
    bool same = static_cast<int>(m_order.size()) == n;
    // std::exchange consumes the flag, but the && skips it when the counts differ, so it then
    // stays set until a call with matching counts.
    if (same && std::exchange(m_orderKnown, false)) {
        // An insertion or removal just told where it happened; the ends tell
        // whether a handler of it reordered the list meanwhile.
        same = n == 0 || (m_order.front() == GetItem(0) && m_order.back() == GetItem(n - 1));
        if (same) return;
    }
    // Full comparison when the ends check was not available.
    for (int i = 0; same && i < n; ++i)
        same = m_order[static_cast<size_t>(i)] == GetItem(i);
    if (same) return;
    // Remembers the first shown column by identity before m_order is replaced.
    int top = FirstShownColumn();
    TkvDataEntity_SchemaColumn* first =
        top < static_cast<int>(m_order.size()) ? m_order[static_cast<size_t>(top)] : nullptr;
    m_order.clear();
    for (int i = 0; i < n; ++i)
        m_order.push_back(Column(i));
    BusyScope busy(ResizeBusy);
    SectionsBracket bracket(Header);
    // Sections are added or removed at the end; their widths and texts are all set below, so which
    // section went does not matter.
    if (Header) {
        while (Header->Sections().Count() < n)
            Header->Sections().Add();
        while (Header->Sections().Count() > n)
            Header->Sections().Delete(Header->Sections().Count() - 1);
    }
    if (FlippedHeader) FlippedHeader->SetRowCount(n);
    // A view scrolled to its start stays there; a scrolled one keeps its first column.
    int newTop = top > 0 && first ? IndexInOrder(first) : -1;
    // Example: at top 3 with the first shown column moved to 5, the new top is 5; at top 0 it
    // stays 0; if that column is gone, the old top is clamped into 0 .. n - 1.
    if (newTop < 0) newTop = std::clamp(top, 0, std::max(0, n - 1));
    ShowSizesFrom(newTop);
    // Section texts are taken from the columns as they stand; HeaderText overrides are not applied
    // here.
    for (int i = 0; Header && i < n; ++i)
        Header->Sections().Items(i)->SetText(m_order[static_cast<size_t>(i)]->Text());
}

// Example, widths 50, 60 and Pos 52: the press is in column 1 (50 to 110), within 5 pixels of its
// start, so in the resize area; Pos - 5 = 47 lies in column 0, whose right border is the one
// grabbed.
void TDataListColumns::HeaderPressed(TPoint Point, int Pos) {
    bool flipped = Flipped();
    DownHeaderCell = ColumnIndexAt(flipped, Pos);
    MouseDownPoint = Point;
    int start, end;
    ColumnExtent(flipped, DownHeaderCell, start, end);
    InResizeArea = Pos < start + kResizeReach || Pos > end - kResizeReach;
    ResizeCell = ColumnIndexAt(flipped, Pos - kResizeReach);
}

// The header has already changed the section width, so the cached table is stale before
// ApplyColumnSize runs; the scroller update is deferred through TDoLater.
void TDataListColumns::HeaderSectionResized(THeaderControl* HeaderControl, THeaderSection* Section) {
    m_geometry.Invalidate();
    InResizeArea = true;
    ResizeCell = Section->Index();
    ApplyColumnSize(Section->Width());
    if (Owner) TDoLater::Post(TDoLaterHandler(Owner, &TkvSchema_ComBasic::UpdateColumnScroller));
}

void TDataListColumns::FlippedRowResized(TObject* Sender) {
    m_geometry.Invalidate();
    if (!FlippedHeader) return;
    // The row the user dragged is the one resized, whatever the press guessed.
    if (FlippedHeader->SizingRow() >= 0) ResizeCell = FlippedHeader->SizingRow();
    // Falls back to the top row when ResizeCell names no row.
    int row =
        ResizeCell >= 0 && ResizeCell < FlippedHeader->RowCount() ? ResizeCell : FlippedHeader->TopRow();
    if (row >= FlippedHeader->RowCount()) return;
    ApplyColumnSize(FlippedHeader->RowHeights(row));
    if (Owner) TDoLater::Post(TDoLaterHandler(Owner, &TkvSchema_ComBasic::UpdateColumnScroller));
}

// Ignores the top-row changes this class makes itself under ResizeBusy, and a top row past the
// last column.
void TDataListColumns::FlippedTopChanged(TObject* Sender) {
    if (ResizeBusy || !Owner || !FlippedHeader) return;
    if (FlippedHeader->TopRow() < Count()) Owner->SetTopLeftCol(FlippedHeader->TopRow());
}

void TDataListColumns::ApplyColumnSize(int NewSize) {
    // The bracket is made before the busy check so BeginUpdate and EndUpdate stay paired on every
    // exit.
    SectionsBracket bracket(Header);
    // Returning while busy drops notices caused by this class's own size writes.
    if (ResizeBusy) return;
    int n = Count();
    // Clamps a stale ResizeCell; with no columns it becomes -1 and nothing is sized.
    if (ResizeCell > n - 1) ResizeCell = n - 1;
    if (ResizeCell >= 0 && ResizeCell < n) {
        TkvDataEntity_SchemaColumn* initiating = Column(ResizeCell);
        // With ResizeAllCol every column receives the dragged size, each passed through
        // SetColumnSize with the dragged column as initiator, while ResizeBusy silences the
        // notices of each write.
        if (Owner && Owner->ResizeAllCol) {
            BusyScope busy(ResizeBusy);
            for (int i = 0; i < n; ++i) {
                TkvDataEntity_SchemaColumn* column = Column(i);
                column->SetText(HeaderText(i));
                SetColumnSize(initiating, column, NewSize, i);
            }
            // Shows the sizes just stored from the first column shown on.
            Owner->ScrollToColumn(FirstShownColumn());
        } else {
            initiating->SetText(HeaderText(ResizeCell));
            SetColumnSize(initiating, initiating, NewSize, ResizeCell);
        }
    }
    if (Owner) Owner->SchemaArea->Invalidate();
}

void TDataListColumns::SetColumnSize(TkvDataEntity_SchemaColumn* Initiating,
                                     TkvDataEntity_SchemaColumn* Column, int NewSize, int Index) {
    bool flipped = Flipped();
    int current = flipped ? Column->FlippedSize : Column->NormalSize;
    int value = NewSize;
    // The handler is given the column's current size in this view and the proposed size; the
    // result is then floored at kMinColumnSize, so a drag to 3 pixels stores 7.
    if (Owner && Owner->OnUserDecideColSize)
        Owner->OnUserDecideColSize(Owner, Initiating, Column, current, value);
    value = std::max(value, kMinColumnSize);
    // The stored size is also remembered as the size the next new column gets.
    if (flipped) {
        Column->FlippedSize = value;
        NewColumnHeight = value;
    } else {
        Column->NormalSize = value;
        NewColumnWidth = value;
    }
    WriteShownSize(Index, Column, flipped, value);
}

void TDataListColumns::WriteShownSize(int Index, TkvDataEntity_SchemaColumn* Column, bool Flipped,
                                      int Value) {
    m_geometry.Invalidate();
    // A column before the first one shown keeps no room until it is shown.
    if (Index < FirstShownColumn()) return;
    if (Flipped) {
        if (FlippedHeader) FlippedHeader->SetRowHeights(Index, Value);
    } else if (Header) {
        Header->Sections().Items(Index)->SetWidth(Value);
    }
}

std::string TDataListColumns::HeaderText(int Index) {
    if (Index < 0 || Index >= Count()) return "???";
    std::string text = Column(Index)->Text();
    // OnHeaderFromColumn, when set, replaces the column's own text entirely.
    if (Owner && Owner->OnHeaderFromColumn) text = Owner->OnHeaderFromColumn(Index);
    return text;
}

void TDataListColumns::RefreshHeaderTexts() {
    for (int i = 0; i < Count(); ++i)
        Column(i)->SetText(HeaderText(i));
    // Only the flipped grid is redrawn here; it draws the column texts itself through
    // DrawFlippedHeaderCell.
    if (FlippedHeader) FlippedHeader->Invalidate();
}

void TDataListColumns::DrawFlippedHeaderCell(TObject* Sender, int ACol, int ARow, TRect Rect,
                                             TGridDrawState State) {
    // Only the grid's first column shows text; rows past the list are left blank.
    if (ACol != 0 || ARow >= Count() || !FlippedHeader) return;
    TCanvas& canvas = FlippedHeader->Canvas();
    const std::string& text = Column(ARow)->Text();
    // Lines break at CR LF, LF or a lone CR.
    size_t from = 0;
    // Example "A\r\nB": stop is 1 and "A" is drawn, CR LF skips two to 3, then "B" runs to the end
    // and the loop breaks. A trailing break draws one more, empty line.
    while (from <= text.size()) {
        size_t stop = text.find_first_of("\r\n", from);
        std::string line = text.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
        canvas.TextRect(Rect, Rect.Left + 2, Rect.Top + 2, line);
        // Each line goes its height plus 2 pixels below the one before, inset 2 pixels from the
        // cell's left and top.
        Rect.Top += canvas.TextHeight(line) + 2;
        if (stop == std::string::npos) break;
        from = stop + (text.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    }
}

bool TDataListColumns::WillFit(const std::string& Text, int Col) {
    // Without both headers nothing fits; otherwise the text must be narrower than the cell less a
    // 4-pixel margin.
    if (!Header || !FlippedHeader) return false;
    if (Flipped()) {
        TMeasureCanvas canvas(FlippedHeader->Font());
        return canvas.TextWidth(Text) < FlippedHeader->ColWidths(0) - 4;
    }
    TMeasureCanvas canvas(Header->Font());
    return canvas.TextWidth(Text) < Header->Sections().Items(Col)->Width() - 4;
}

int TDataListColumns::ColumnWidth(TkvDataEntity_SchemaColumn* Column) {
    // Stored size, so a hidden column reports its own size, not the 0 its section shows.
    return Flipped() ? Column->FlippedSize : Column->NormalSize;
}

void TDataListColumns::SetColumnWidth(TkvDataEntity_SchemaColumn* Column, int Value) {
    // Unlike a user resize, no kMinColumnSize floor applies, OnUserDecideColSize is not asked and
    // NewColumnWidth and NewColumnHeight stay as they are.
    if (Value < 0) throw EInvalidArgument("A column cannot be narrower than 0 pixels");
    int index = IndexOf(Column);
    bool flipped = Flipped();
    if (flipped)
        Column->FlippedSize = Value;
    else
        Column->NormalSize = Value;
    WriteShownSize(index, Column, flipped, Value);
    if (Owner) Owner->SchemaArea->Invalidate();
}

void TDataListColumns::ColumnTextChanged(TkvDataEntity_SchemaColumn* Column) {
    // Looks the column up in m_order, the headers' order, so the right section is found even while
    // the list order is ahead of it.
    int index = IndexInOrder(Column);
    if (index < 0 || !Header || index >= Header->Sections().Count()) return;
    THeaderSection* section = Header->Sections().Items(index);
    if (section->Text() != Column->Text()) section->SetText(Column->Text());
}

void TDataListColumns::ClearColumns() {
    Clear();
    if (Header) Header->Sections().Clear();
}

void TDataListColumns::BeginUpdate() {
    if (Header) Header->Sections().BeginUpdate();
}

void TDataListColumns::EndUpdate() {
    if (Header) Header->Sections().EndUpdate();
}

void TDataListColumns::InsertItemHandler(TkvDataEntity* Entity) {
    auto* column = dynamic_cast<TkvDataEntity_SchemaColumn*>(Entity);
    // Items that are not schema columns are ignored entirely, including the owner's insert event.
    if (!column) return;
    if (Owner && Owner->OnInitColumnDataObject)
        column->DataObject.reset(Owner->OnInitColumnDataObject(Owner, column));
    int index = Entity->GetIndex();
    column->NormalSize = NewColumnWidth;
    column->FlippedSize = NewColumnHeight;
    // The first column shown stays the same column: one put in before it is
    // hidden. A view scrolled to its start stays there, showing the new column.
    int top = FirstShownColumn();
    // Example: at top 2 an insertion at 2 is hidden and the top row becomes 3, so the old first
    // column stays first; an insertion at 0 with top 0 is shown and the top stays 0.
    bool hidden = index < top || (index == top && top > 0);
    {
        BusyScope busy(ResizeBusy);
        // Indices are clamped to the current sizes, so a header shorter than the list gets an
        // append instead of an insertion out of range.
        m_order.insert(m_order.begin() + std::min<size_t>(static_cast<size_t>(index), m_order.size()),
                       column);
        if (FlippedHeader) {
            FlippedHeader->InsertRow(std::min(index, FlippedHeader->RowCount()));
            FlippedHeader->SetRowHeights(std::min(index, FlippedHeader->RowCount() - 1),
                                         hidden ? 0 : column->FlippedSize);
        }
        if (Header)
            Header->Sections()
                .Insert(std::min(index, Header->Sections().Count()))
                ->SetWidth(hidden ? 0 : column->NormalSize);
        if (Header)
            Header->Sections()
                .Items(std::min(index, Header->Sections().Count() - 1))
                ->SetText(column->Text());
        if (FlippedHeader) FlippedHeader->SetTopRow(hidden ? top + 1 : top);
    }
    m_geometry.Invalidate();
    // Tells the next Resync that only the ends of the order need checking.
    m_orderKnown = true;
    if (Owner && Owner->OnInsertItem_Column) Owner->OnInsertItem_Column(Owner, column);
}

void TDataListColumns::DeleteItemHandler(TkvDataEntity* Entity) {
    auto* column = dynamic_cast<TkvDataEntity_SchemaColumn*>(Entity);
    int index = IndexInOrder(column);
    // A column the headers never held is skipped, but the owner's delete event still runs.
    if (index >= 0) {
        int top = FirstShownColumn();
        BusyScope busy(ResizeBusy);
        m_order.erase(m_order.begin() + index);
        if (Header && index < Header->Sections().Count()) Header->Sections().Delete(index);
        if (FlippedHeader && index < FlippedHeader->RowCount()) FlippedHeader->DeleteRow(index);
        // The first shown column left as the last one: the one before it is shown now.
        if (index <= top) ShowSizesFrom(FirstShownColumn());
        m_geometry.Invalidate();
        m_orderKnown = true;
    }
    if (Owner && Owner->OnDeleteItem_Column) Owner->OnDeleteItem_Column(Owner, Entity);
    // Clears the owner's pointer to the pressed column, so it does not keep pointing at a removed
    // column.
    if (Owner && Owner->MouseDownColumn == Entity) Owner->MouseDownColumn = nullptr;
}

void TDataListColumns::ContentChangedHandler(TkvDataList* List) {
    try {
        // Section texts follow their columns at every change of text or
        // order, so only a reordering has texts to give anew.
        Resync();
    } catch (...) {
        // On failure the views are still invalidated before the exception is rethrown; the
        // scroller update and the owner's event run only on success.
        if (FlippedHeader) FlippedHeader->Invalidate();
        if (Owner) {
            Owner->Invalidate();
            Owner->SchemaArea->Invalidate();
        }
        throw;
    }
    if (FlippedHeader) FlippedHeader->Invalidate();
    if (!Owner) return;
    Owner->Invalidate();
    Owner->SchemaArea->Invalidate();
    TDoLater::Post(TDoLaterHandler(Owner, &TkvSchema_ComBasic::UpdateColumnScroller));
    if (Owner->OnContentChanged_Column) Owner->OnContentChanged_Column(Owner, List);
}

void TDataListColumns::SelectionChangedHandler(TkvDataList* List, TkvDataEntity* Entity) {
    // Passed straight to the owner's event when one is set.
    if (Owner && Owner->OnSelectionChanged_Column) Owner->OnSelectionChanged_Column(Owner, List, Entity);
}

void TDataListColumns::InfoPushHandler(TkvDataEntity* Entity) {
    if (Owner && Owner->OnValueChanged_Column) Owner->OnValueChanged_Column(Owner, Entity);
}

void TDataListColumns::ItemMovedHandler(TkvDataEntity* Entity, int OldIndex, int NewIndex) {
    // Resync puts the sections in the new order with the columns' stored texts; RefreshHeaderTexts
    // then works every text out again through HeaderText, whose override is asked by index.
    Resync();
    RefreshHeaderTexts();
}

} // namespace kv
