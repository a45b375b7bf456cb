/*
 * Draws the date scaler either headlessly into a set of PNG files or in a window on the X display.
 * Looks lists each picture as a time window plus a look and feel, scroll buttons, hidden weekdays
 * and an orientation. Apply pushes one look onto a scaler, and WritePictures reuses a single
 * scaler for every look, repainting and capturing it each time. ShowDemoWindow instead lays out
 * rows, a splitter and the scaler above a panel whose caption follows the scaler's range through
 * its OnChange event. ScalerDemo passes both modes to RunWindowOrPictures, which chooses between
 * them from the arguments.
 */
#include "host/kvhost/ScalerDemo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/kvhost/DemoWindow.h"
#include "platform/rtl/DateFormat.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"
#include "scale/TkvDateScaler.h"

using namespace kv;

namespace {

// Height in pixels of a horizontal scaler, used by both the pictures and the window.
constexpr int kScalerHeight = 45;

// One picture of the scaler: its window of time and how it looks.
struct ScalerLook {
    const char* Name;
    TDateTime Start;
    TDateTime Stop;
    TLookAndFeel Look{tlfClassic};
    TScrollButtons Buttons{tsbClassic};
    TkvHiddenDays Hidden{0};
    bool Horizontal{true};
};

// Each zoom level appears twice: classic with classic buttons, and boxed with small buttons. That
// makes ten looks, and four special cases follow, fourteen in all.
std::vector<ScalerLook> Looks() {
    struct Level {
        const char* Name;
        TDateTime Start, Stop;
    };
    const Level levels[] = {
        {"hours", EncodeDate(2024, 3, 4) + EncodeTime(6, 0, 0, 0),
         EncodeDate(2024, 3, 4) + EncodeTime(22, 0, 0, 0)},
        {"days", EncodeDate(2024, 3, 4), EncodeDate(2024, 3, 18)},
        {"weeks", EncodeDate(2024, 3, 1), EncodeDate(2024, 6, 1)},
        {"months", EncodeDate(2024, 1, 1), EncodeDate(2025, 7, 1)},
        {"years", EncodeDate(2015, 1, 1), EncodeDate(2035, 1, 1)},
    };
    std::vector<ScalerLook> looks;
    for (const Level& l : levels) {
        looks.push_back({l.Name, l.Start, l.Stop, tlfClassic, tsbClassic});
        looks.push_back({l.Name, l.Start, l.Stop, tlfBoxed, tsbSmall});
    }
    // The two days-nobuttons entries differ only in look and feel, which FileName puts into the
    // name. They therefore write scaler-classic-days-nobuttons.png and
    // scaler-boxed-days-nobuttons.png, not one file twice.
    const TDateTime march4 = EncodeDate(2024, 3, 4), march18 = EncodeDate(2024, 3, 18);
    looks.push_back({"days-nobuttons", march4, march18, tlfClassic, tsbOff});
    looks.push_back({"days-nobuttons", march4, march18, tlfBoxed, tsbOff});
    const TkvHiddenDays weekend = DayBit(thdSAT) | DayBit(thdSUN);
    looks.push_back({"days-weekend-hidden", march4, march18, tlfClassic, tsbClassic, weekend});
    // The vertical look covers one week, 4 to 11 March, against two weeks for the horizontal days
    // look, and hides no days.
    looks.push_back({"days-vertical", march4, EncodeDate(2024, 3, 11), tlfClassic, tsbClassic, 0, false});
    return looks;
}

// For example, the boxed hours look gives "scaler-boxed-hours.png"; every look that is not boxed
// is named classic.
std::string FileName(const ScalerLook& look) {
    return std::string("scaler-") + (look.Look == tlfBoxed ? "boxed-" : "classic-") + look.Name + ".png";
}

void Apply(TkvDateScaler& scaler, const ScalerLook& look) {
    scaler.SetHorizontal(look.Horizontal);
    if (look.Horizontal)
        scaler.SetBounds(0, 0, 800, kScalerHeight);
    else
        scaler.SetBounds(0, 0, 60, 560);
    // Across the axis there is room for turned labels only, and none for the range indicator.
    scaler.SetVerticalText(!look.Horizontal);
    scaler.SetIndicatorOn(look.Horizontal);
    scaler.BeginUpdate();
    // The scaler is reused from look to look, so the hidden days are cleared before the range is
    // set. Without that, a look drawn after days-weekend-hidden would get its start and stop with
    // Saturday and Sunday still hidden.
    scaler.SetHiddenDays(0);
    scaler.SetStart(look.Start);
    scaler.SetStop(look.Stop);
    scaler.SetHiddenDays(look.Hidden);
    scaler.EndUpdate();
    // Hiding days keeps the scale; the window still shows the dates asked for.
    if (look.Hidden) scaler.SetStop(look.Stop);
    scaler.SetLookAndFeel(look.Look);
    scaler.SetScrollButtons(look.Buttons);
}

// Draws every look on the headless screen and writes one PNG each into dir.
int WritePictures(const std::string& dir) {
    std::error_code error;
    // Given an error_code, create_directories reports failure through it instead of throwing, and
    // a directory that already exists is no error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "kvhost scaler: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
        return 1;
    }
    TForm form(nullptr);
    form.SetBounds(0, 0, 820, 600);
    // One scaler serves every look. The form is 820 by 600, so both the 800-pixel horizontal
    // bounds and the 560-pixel vertical bounds set by Apply fit inside it.
    auto* scaler = new TkvDateScaler(&form); // freed by the form
    scaler->SetParent(&form);
    form.Show();
    Headless::Pump();
    for (const ScalerLook& look : Looks()) {
        Apply(*scaler, look);
        // Invalidating and then pumping makes the scaler repaint with the new look before its
        // window is captured.
        scaler->Invalidate();
        Headless::Pump();
        const std::string path = (std::filesystem::path(dir) / FileName(look)).string();
        // Only the scaler's own window is captured, not the form. The first file that cannot be
        // written ends the run with status 1 and leaves the earlier pictures in place.
        if (!Headless::CaptureToPNG(scaler->Handle(), path)) {
            std::fprintf(stderr, "kvhost scaler: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("  %s\n", path.c_str());
    }
    // Looks() is built anew here just for the count; it yields the same fourteen entries each
    // time.
    std::printf("The date scaler in every look: %zu pictures in %s\n", Looks().size(),
                std::filesystem::absolute(dir).string().c_str());
    return 0;
}

std::string WindowText(TkvDateScaler& scaler) {
    // Both ends are formatted with the "c" pattern and joined by "  to  ".
    return FormatDateTime("c", scaler.Start()) + "  to  " + FormatDateTime("c", scaler.Stop());
}

// The scaler in a window on the X display until the user closes it; with a
// picture file, only until the window is drawn and written there.
int ShowDemoWindow(const std::string& png) {
    TForm form(nullptr);
    form.SetCaption("kvhost scaler");
    form.SetBounds(40, 40, 1000, 420);
    // The left panel is 200 pixels wide with the splitter beside it, and the right panel fills the
    // rest. The scaler sits at the top of the right panel, and area fills the space under it.
    TPanel* left = kvhost::NewPanel(form, &form, "Rows", alLeft);
    left->SetWidth(200);
    kvhost::NewSplitterBeside(form, *left);
    TPanel* right = kvhost::NewPanel(form, &form, "", alClient);
    right->SetBevelOuter(bvNone);
    auto* scaler = new TkvDateScaler(&form); // freed by the form
    scaler->SetParent(right);
    scaler->SetHorizontal(true);
    scaler->SetHeight(kScalerHeight);
    scaler->SetAlign(alTop);
    scaler->SetStart(EncodeDate(2024, 3, 4));
    scaler->SetStop(EncodeDate(2024, 3, 18));
    TPanel* area = kvhost::NewPanel(*right, &form, "", alClient);
    area->SetCaption(WindowText(*scaler));
    // The closure captures area and scaler by reference; those locals live until this function
    // returns, after the window is closed or written.
    scaler->OnChange = TNotifyEvent::Closure([&](TObject*) { area->SetCaption(WindowText(*scaler)); });
    std::printf("Drag on the scale to zoom, Ctrl+drag to pan, hold an arrow to step;\n"
                "drag the bar right of the rows to resize. Close the window to end.\n");
    std::fflush(stdout);
    form.Show();
    // With a picture file, the window is written once and the function returns without waiting for
    // the user: 0 on success, 1 when the file cannot be written.
    if (!png.empty()) {
        if (kvhost::WritePicture(form, png)) return 0;
        std::fprintf(stderr, "kvhost scaler: cannot write %s\n", png.c_str());
        return 1;
    }
    kvhost::RunUntilClosed(form);
    return 0;
}

} // namespace

int ScalerDemo(int argc, char** argv) {
    return kvhost::RunWindowOrPictures("scaler", argc, argv, WritePictures, ShowDemoWindow);
}
