#include "host/kvhost/SplitterDemo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/kvhost/DemoWindow.h"
#include "paint/TkvSplitter.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"

using namespace kv;

namespace {

// Drags the splitter by dx pixels as a user would, on the headless screen.
void DragSplitter(TkvSplitter& splitter, int dx) {
    const TPoint from = splitter.ClientToScreen({splitter.Width() / 2, splitter.Height() / 2});
    Headless::MouseDown(from);
    Headless::Pump();
    Headless::MouseMove(from + TPoint{dx / 2, 0});
    Headless::MouseMove(from + TPoint{dx, 0});
    Headless::Pump();
    Headless::MouseUp(from + TPoint{dx, 0});
    Headless::Pump();
}

} // namespace

int SplitterDemo(int argc, char** argv) {
    bool window = false;
    std::string png;
    int exitCode = 0;
    if (!kvhost::ParseWindowArguments(argc, argv, "splitter", window, png, exitCode)) return exitCode;

    TForm form(nullptr);
    form.SetCaption("kvhost splitter");
    form.SetBounds(40, 40, 640, 400);
    TPanel* left = kvhost::NewPanel(form, &form, "Tree", alLeft);
    left->SetWidth(200);
    TkvSplitter* splitter = kvhost::NewSplitterBeside(form, *left);
    TPanel* right = kvhost::NewPanel(form, &form, "Scaler area: drag the bar on its left", alClient);
    // A drag that resized reports twice (applied, then ended); print each size once.
    int shown = left->Width();
    splitter->OnMoved = TNotifyEvent::Closure([&](TObject*) {
        if (left->Width() == shown) return;
        shown = left->Width();
        std::printf("left panel %d px, right area %d px\n", left->Width(), right->Width());
    });
    form.Show();
    Headless::Pump();

    if (!window) {
        // No display: show the drag on the headless screen instead.
        DragSplitter(*splitter, 80);
        if (!png.empty() && !Headless::CaptureToPNG(form.Handle(), png)) {
            std::fprintf(stderr, "kvhost: cannot write %s\n", png.c_str());
            return 1;
        }
        return 0;
    }
    // With a picture file the window is drawn once and written, as the other programs do.
    int result = 0;
    if (png.empty())
        kvhost::RunUntilClosed(form);
    else if (!kvhost::WritePicture(form, png)) {
        std::fprintf(stderr, "kvhost: cannot write %s\n", png.c_str());
        result = 1;
    }
    CloseX11Display();
    return result;
}
