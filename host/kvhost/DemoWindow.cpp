/*
 * Implements the window helpers shared by kvhost's programs. It provides constructors that hand
 * each new control to an owner, a non-blocking message pump, a blocking loop, picture writing, and
 * two argument parsers. RunWindowOrPictures chooses between a window on the X display and pictures
 * in a directory. It opens the display only on the window path and closes it after the window
 * function returns.
 */
#include "host/kvhost/DemoWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/Headless.h"
#include "platform/win/MessageApi.h"
#include "platform/win/PaintApi.h"
#include "platform/win/WindowApi.h"
#include "platform/win/X11Display.h"

namespace kvhost {

using namespace kv;

TPanel* NewPanel(TWinControl& parent, TComponent* owner, const char* caption, TAlign align) {
    auto* panel = new TPanel(owner); // freed by its owner
    panel->SetParent(&parent);
    panel->SetCaption(caption);
    panel->SetColor(clWindow);
    panel->SetAlign(align);
    return panel;
}

TkvSplitter* NewSplitterBeside(TForm& form, const TControl& left) {
    auto* splitter = new TkvSplitter(&form); // freed by the form
    splitter->SetParent(&form);
    splitter->SetWidth(4);
    // Placed at the right edge of left; for example, a panel at Left 0 with Width 200 puts the
    // splitter at 200.
    splitter->SetLeft(left.Left() + left.Width());
    splitter->SetBeveled(true);
    return splitter;
}

void PumpPending() {
    MSG msg;
    while (PeekMessage(msg)) {
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

bool WritePicture(TForm& form, const std::string& path) {
    // Pumping first lets pending layout and paint messages run; UpdateWindow then paints anything
    // still invalid before the capture.
    PumpPending();
    UpdateWindow(form.Handle());
    return Headless::CaptureToPNG(form.Handle(), path);
}

bool ParseWindowArguments(int argc, char** argv, const char* program, bool& window, std::string& png,
                          int& exitCode) {
    window = false;
    png.clear();
    // Both outputs are reset first, so a caller's earlier values never survive a line that lacks
    // the options.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kvhost %s [--window] [--png FILE]\n", program);
            exitCode = 2;
            return false;
        }
    }
    if (window && !UseX11Display()) {
        std::fprintf(stderr, "kvhost: cannot open the X display\n");
        exitCode = 1;
        return false;
    }
    return true;
}

void RunUntilClosed(TForm& form) {
    const HWND h = form.Handle();
    MSG msg;
    // Ends when the window is destroyed or hidden, or when GetMessage returns false. A WM_CLOSE
    // for this form stops the loop without being dispatched.
    while (IsWindow(h) && form.Visible() && GetMessage(msg)) {
        if (msg.message == WM_CLOSE && msg.hwnd == h) break;
        TranslateMessage(msg);
        DispatchMessage(msg);
    }
}

int RunWindowOrPictures(const char* program, int argc, char** argv,
                        const std::function<int(const std::string& dir)>& pictures,
                        const std::function<int(const std::string& png)>& window) {
    auto usage = [program] {
        std::fprintf(stderr, "usage: kvhost %s [--window [--png FILE] | --png-dir DIR]\n", program);
        return 2;
    };
    bool onDisplay = false;
    std::string dir, png;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0)
            onDisplay = true;
        else if (std::strcmp(argv[i], "--png-dir") == 0 && i + 1 < argc)
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
            png = argv[++i];
        else
            return usage();
    }
    // A picture of the window needs the window; a directory of pictures needs none.
    if (!dir.empty() && (onDisplay || !png.empty())) return usage();
    if (!png.empty()) onDisplay = true;
    if (onDisplay && !UseX11Display()) {
        std::fprintf(stderr, "kvhost %s: cannot open the X display\n", program);
        return 1;
    }
    // With no option at all, a DISPLAY that opens gives the window. An unset or empty DISPLAY, or
    // one that fails to open, gives pictures in out/.
    if (!onDisplay && dir.empty()) {
        const char* display = std::getenv("DISPLAY");
        onDisplay = display && *display && UseX11Display();
        if (!onDisplay) dir = "out";
    }
    // The display is open only on the window path, so only that path closes it.
    if (!onDisplay) return pictures(dir);
    const int result = window(png);
    CloseX11Display();
    return result;
}

} // namespace kvhost
