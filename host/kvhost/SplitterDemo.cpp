#include "host/kvhost/SplitterDemo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "paint/TkvSplitter.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"
#include "platform/win/Headless.h"
#include "platform/win/MessageApi.h"
#include "platform/win/X11Display.h"

using namespace kv;

namespace {

TPanel* NewPanel(TForm& form, const char* caption, TAlign align) {
    auto* panel = new TPanel(&form); // freed by the form
    panel->SetParent(&form);
    panel->SetCaption(caption);
    panel->SetColor(clWindow);
    panel->SetWidth(200);
    panel->SetAlign(align);
    return panel;
}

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
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            window = true;
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else {
            std::fprintf(stderr, "usage: kvhost splitter [--window] [--png FILE]\n");
            return 2;
        }
    }
    if (window && !UseX11Display()) {
        std::fprintf(stderr, "kvhost: cannot open the X display\n");
        return 1;
    }

    TForm form(nullptr);
    form.SetCaption("kvhost splitter");
    form.SetBounds(40, 40, 640, 400);
    TPanel* left = NewPanel(form, "Tree", alLeft);
    auto* splitter = new TkvSplitter(&form); // freed by the form
    splitter->SetParent(&form);
    splitter->SetWidth(4);
    splitter->SetLeft(left->Width());
    splitter->SetBeveled(true);
    TPanel* right = NewPanel(form, "Scaler area: drag the bar on its left", alClient);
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
    MSG msg;
    while (form.Visible() && GetMessage(msg)) {
        if (msg.message == WM_CLOSE && msg.hwnd == form.Handle()) break;
        TranslateMessage(msg);
        DispatchMessage(msg);
        if (!png.empty()) Headless::CaptureToPNG(form.Handle(), png);
    }
    CloseX11Display();
    return 0;
}
