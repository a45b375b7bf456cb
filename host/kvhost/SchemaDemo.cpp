/*
 * Builds a schedule control with ten columns, seven for the days of one week and three for rooms,
 * and fills it with sixteen bookings. It then sizes the control for both orientations. The control
 * is then either drawn to PNG files in its normal and flipped views or shown in a window where F
 * or the space bar flips it. NewSchema runs Fill and then Size, and both modes start from the
 * control it returns.
 */
#include "host/kvhost/SchemaDemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "host/kvhost/DemoWindow.h"
#include "platform/rtl/DateFormat.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"
#include "schema/TkvSchema_ComBasic.h"

using namespace kv;

namespace {

// Width of each column in the normal view. The forms are 80 + 10 × 78 = 860 pixels wide, room for
// the 80-pixel scaler and all ten columns.
constexpr int kColumnWidth = 78;
// The size of the same columns in the flipped view, where they run as rows.
constexpr int kRowHeight = 36;

TDateTime At(int day, int hour, int minute = 0) {
    // Day 0 is Monday 4 March 2024, so At(2, 7, 30) is Wednesday 6 March at 7:30.
    return EncodeDate(2024, 3, 4 + day) + EncodeTime(hour, minute, 0, 0);
}

// Monday 4 March 2024, 7:00 to 19:00, in seven day columns and three rooms.
void Fill(TkvSchema_ComBasic& schema) {
    schema.SetSchemaColor(TColor(kSchemaDemoBackground));
    schema.SetSchemaPyjamasColor(TColor(kSchemaDemoStripe));
    // Both ends are on day 0, so the scale runs from 7:00 to 19:00.
    schema.SetScalerStart(At(0, 7));
    schema.SetScalerStop(At(0, 19));
    for (int day = 0; day < 7; ++day) {
        TkvDataEntity_SchemaColumn* column = schema.AddColumn();
        // OffsetDate ties each day column to its day after the start; the room columns added next
        // do not set it.
        column->OffsetDate = day;
        column->SetText(FormatDateTime("ddd d mmm", EncodeDate(2024, 3, 4 + day)));
    }
    for (const char* room : {"Room Ada", "Room Bix", "Room Cal"})
        schema.AddColumn()->SetText(room);
    struct Booking {
        int col, day, fromHour, fromMinute, toHour, toMinute;
    };
    // Each booking gives a column index, a day and a from–to time. Columns 0 to 6 are the day
    // columns and are booked on their own day; columns 7 to 9 are the rooms, all booked on day 0.
    // For example, {2, 2, 7, 30, 8, 15} is column 2 on Wednesday from 7:30 to 8:15.
    const Booking bookings[] = {
        {0, 0, 8, 0, 9, 30},   {0, 0, 13, 0, 14, 0},  {1, 1, 9, 0, 12, 0},  {2, 2, 7, 30, 8, 15},
        {2, 2, 15, 0, 18, 0},  {3, 3, 10, 0, 11, 0},  {4, 4, 8, 30, 10, 0}, {4, 4, 16, 0, 16, 45},
        {5, 5, 11, 0, 13, 30}, {6, 6, 9, 0, 10, 0},   {7, 0, 9, 0, 11, 0},  {7, 0, 14, 0, 17, 0},
        {8, 0, 8, 0, 8, 45},   {8, 0, 12, 30, 15, 0}, {9, 0, 10, 0, 12, 0}, {9, 0, 17, 0, 18, 30},
    };
    for (const Booking& b : bookings) {
        TkvDataEntity_SchemaTime* item = schema.AddSchemaTime(0);
        item->Col = b.col;
        item->Start = At(b.day, b.fromHour, b.fromMinute);
        item->Stop = At(b.day, b.toHour, b.toMinute);
    }
}

// The sizes of both views: the columns' widths, then their heights flipped.
void Size(TkvSchema_ComBasic& schema) {
    auto sizeAll = [&](int size) {
        for (int i = 0; i < schema.Columns->Count(); ++i)
            schema.Columns->Column(i)->SetWidth(size);
    };
    // The sizes take effect in the orientation current when they are set, so 78 is set in the
    // normal view and 36 only after the flip. Each view's QuadP point is likewise set while that
    // view is shown, and the control is left in the normal view.
    sizeAll(kColumnWidth);
    schema.SetFlipView(true);
    schema.SetQuadPFlipped({110, 50});
    sizeAll(kRowHeight);
    schema.SetFlipView(false);
    schema.SetQuadP({80, 22});
    // The width a new control asks for at its first run would undo the split point otherwise.
    schema.SetScalerWidth(80);
}

TkvSchema_ComBasic* NewSchema(TForm& form) {
    auto* schema = new TkvSchema_ComBasic(&form); // freed by the form
    schema->SetParent(&form);
    schema->SetAlign(alClient);
    Fill(*schema);
    Size(*schema);
    return schema;
}

int WritePictures(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "kvhost schema: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    TForm form(nullptr);
    form.SetBounds(0, 0, 80 + 10 * kColumnWidth, 560);
    TkvSchema_ComBasic* schema = NewSchema(form);
    form.Show();
    // The same control is flipped between the two captures, and it stays flipped after the loop.
    // The first file that cannot be written ends the run with status 1.
    for (bool flipped : {false, true}) {
        schema->SetFlipView(flipped);
        const std::string path =
            (std::filesystem::path(dir) / (flipped ? "schema-flipped.png" : "schema-normal.png")).string();
        if (!kvhost::WritePicture(form, path)) {
            std::fprintf(stderr, "kvhost schema: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("  %s\n", path.c_str());
    }
    return 0;
}

int ShowDemoWindow(const std::string& png) {
    TForm form(nullptr);
    form.SetCaption("kvhost schema");
    form.SetBounds(40, 40, 80 + 10 * kColumnWidth, 560);
    TkvSchema_ComBasic* schema = NewSchema(form);
    // The handler sits on SchemaArea, which gets the focus after Show so that key presses reach
    // it. The closure holds the schema pointer by value.
    schema->SchemaArea->OnKeyDown = TKeyEvent::Closure([schema](TObject*, uint16_t& key, TShiftState) {
        // 'F' matches the F key's code whether or not Shift is held, because letter key codes are
        // the upper-case letters.
        if (key == 'F' || key == VK_SPACE) schema->SetFlipView(!schema->FlipView());
    });
    std::printf("Press F or the space bar to flip the view; drag a header border to size the columns;\n"
                "the arrows at the right end scroll them. Close the window to end.\n");
    std::fflush(stdout);
    form.Show();
    schema->SchemaArea->SetFocus();
    if (!png.empty()) {
        if (kvhost::WritePicture(form, png)) return 0;
        std::fprintf(stderr, "kvhost schema: cannot write %s\n", png.c_str());
        return 1;
    }
    kvhost::RunUntilClosed(form);
    return 0;
}

} // namespace

int SchemaDemo(int argc, char** argv) {
    return kvhost::RunWindowOrPictures("schema", argc, argv, WritePictures, ShowDemoWindow);
}
