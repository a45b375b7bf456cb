#pragma once
// One column of the schedule view: a person, a room or a day. Its items are
// placed on the time axis after OffsetDate is taken off their dates, so a
// week can stand in seven columns of one day each.
#include <memory>
#include <string>

#include "model/TkvDataEntity.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Method.h"

namespace kv {

class TDataListColumns;

class TkvDataEntity_SchemaColumn : public TkvDataEntity {
public:
    TkvDataEntity_SchemaColumn() = default;

    // Taken off the dates of the column's items before they meet the scaler.
    TDateTime OffsetDate = 0;
    // Given by the control's OnInitColumnDataObject; freed with the column.
    std::unique_ptr<TObject> DataObject;
    // Sub-columns the lanes divide the column into; below 1 counts as 1.
    int SubColCount = 0;
    // The column's own width in the normal view and height in the flipped
    // view, whether the column is shown or scrolled away.
    int NormalSize = 0;
    int FlippedSize = 0;

    // The header text; may hold several lines.
    const std::string& Text() const { return m_text; }
    // Also retitles the column's header section when it shows another text.
    void SetText(const std::string& Value);
    // The column's size in the current view. A scrolled-away column answers
    // and takes its own size; its header stays 0 until it is shown again.
    // EInvalidArgument for a negative size; EListError for a column in no list.
    int Width();
    void SetWidth(int Value);

    // The column list holding the column, or nil.
    TDataListColumns* Columns() const;

protected:
    ~TkvDataEntity_SchemaColumn() override = default;

private:
    std::string m_text;
};

} // namespace kv
