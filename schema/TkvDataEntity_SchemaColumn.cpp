/*
 * Lets a column reach the list that owns it and delegates its size to that list. It finds the list
 * by casting its owner, tells the list when the text changes, and throws EListError for size
 * access while the column belongs to no list.
 */
#include "schema/TkvDataEntity_SchemaColumn.h"

#include "schema/TDataListColumns.h"

namespace kv {

TDataListColumns* TkvDataEntity_SchemaColumn::Columns() const {
    // The result is nil when the owner is missing or is not a TDataListColumns.
    return dynamic_cast<TDataListColumns*>(GetOwner());
}

void TkvDataEntity_SchemaColumn::SetText(const std::string& Value) {
    // The text is stored before the list is told, so ColumnTextChanged reads the new value.
    m_text = Value;
    if (TDataListColumns* columns = Columns()) columns->ColumnTextChanged(this);
}

int TkvDataEntity_SchemaColumn::Width() {
    TDataListColumns* columns = Columns();
    if (!columns) throw EListError("The column is not in a list");
    // The list keeps the size per view, so the column asks it rather than reading NormalSize or
    // FlippedSize itself.
    return columns->ColumnWidth(this);
}

void TkvDataEntity_SchemaColumn::SetWidth(int Value) {
    TDataListColumns* columns = Columns();
    if (!columns) throw EListError("The column is not in a list");
    columns->SetColumnWidth(this, Value);
}

} // namespace kv
