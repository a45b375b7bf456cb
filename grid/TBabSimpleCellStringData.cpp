/*
 * Holds a simple cell's text, tells the cell's view when the data is made and when the text
 * changes, and reads the text as a tick box value.
 */
#include "grid/TBabSimpleCellStringData.h"

#include "grid/TBabGridCellForViewer.h"
#include "grid/TBabGridView_Custom.h"
#include "grid/TLayoutProp.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

void TBabSimpleCellStringData::Init() {
    if (TBabGridView_Custom* view = ViewOf(Cell)) view->SimpleDataCreated(this);
}

void TBabSimpleCellStringData::SetText(const std::string& Value) {
    // Equal text returns early, so the view is not notified and the cell is not measured again.
    if (Value == m_text) return;
    m_text = Value;
    if (TBabGridView_Custom* view = ViewOf(Cell)) view->CellContentChanged(Cell);
    if (Cell && Cell->LayoutProp && Cell->LayoutProp->WrapTextAndFit) {
        // Clearing the height and setting the fitted width to -1 drops the old measurement;
        // marking the structure dirty makes the view lay it out again.
        Cell->CellHeight = 0;
        Cell->FittedWidth = -1;
        if (TBabGridView_Custom* view = ViewOf(Cell)) view->MarkStructureDirty();
    }
}

bool TBabSimpleCellStringData::Ticked() const {
    // The text is upper-cased first, so "true" and "True" tick; any other text, empty included,
    // does not.
    return AnsiUpperCase(m_text) == "TRUE";
}

} // namespace kv
