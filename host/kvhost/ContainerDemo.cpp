/*
 * Implements the container command. It parses the options and, with --server, registers a library
 * first. It creates the control by ProgID, connects a sink that prints each event by name, and
 * activates the control in place inside a form whose client area it fills. After an optional
 * resize and simulated click, it runs the form's message loop or writes a picture. It then tears
 * down: it deactivates the control and releases the client site, the event connection and the
 * interface pointers before a last message pump. ContainerDemo wraps this between CoInitialize and
 * CoUninitialize, and opens and closes the X display for --window.
 */
#include "host/kvhost/ContainerDemo.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/kvhost/DemoWindow.h"
#include "platform/com/ComApi.h"
#include "platform/com/HostHelpers.h"
#include "platform/com/OleException.h"
#include "platform/ui/TForm.h"
#include "platform/win/Headless.h"
#include "platform/win/X11Display.h"

using namespace kv;

namespace {

struct Options {
    std::string progId, server, png;
    bool design{false}, window{false};
    int width{480}, height{320}, resizeWidth{0}, resizeHeight{0};
    int clickX{-1}, clickY{-1};
};

// Builds the format "%d", separator, "%d%c"; the trailing %c catches anything after the second
// number. For example, "640x480" converts 2 fields and passes, while "640x480px" converts 3 and
// fails. Negative values fail too.
bool ParsePair(const char* text, char separator, int& a, int& b) {
    char extra = 0;
    const char format[] = {'%', 'd', separator, '%', 'd', '%', 'c', 0};
    return std::sscanf(text, format, &a, &b, &extra) == 2 && a >= 0 && b >= 0;
}

// Scans from argv[2], since argv[1] names the command. The first word not starting with '-'
// becomes the ProgID. A second such word, an unknown option, or a valued option with no value
// after it rejects the whole line.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 2; i < argc; ++i) {
        const char* a = argv[i];
        const bool more = i + 1 < argc;
        if (std::strcmp(a, "--design") == 0)
            o.design = true;
        else if (std::strcmp(a, "--window") == 0)
            o.window = true;
        else if (std::strcmp(a, "--server") == 0 && more)
            o.server = argv[++i];
        else if (std::strcmp(a, "--png") == 0 && more)
            o.png = argv[++i];
        else if (std::strcmp(a, "--size") == 0 && more) {
            if (!ParsePair(argv[++i], 'x', o.width, o.height)) return false;
        } else if (std::strcmp(a, "--resize") == 0 && more) {
            if (!ParsePair(argv[++i], 'x', o.resizeWidth, o.resizeHeight)) return false;
        } else if (std::strcmp(a, "--click") == 0 && more) {
            if (!ParsePair(argv[++i], ',', o.clickX, o.clickY)) return false;
        } else if (a[0] != '-' && o.progId.empty())
            o.progId = a;
        else
            return false;
    }
    // A line whose options all parsed is still rejected without a ProgID.
    return !o.progId.empty();
}

// The container's window: the control fills its client area; a click that
// reaches the window itself (a designer's) is printed.
class ContainerForm : public TForm {
public:
    ContainerForm() : TForm(nullptr) {}
    ComPtr<IOleInPlaceObject> inPlace;

protected:
    // Until in-place activation inPlace is null, so early resizes only lay out the form.
    // Afterwards the control gets the new client rectangle as both its position and its clip
    // rectangle.
    void Resize() override {
        TForm::Resize();
        if (!inPlace) return;
        const OLERECT r{0, 0, ClientWidth(), ClientHeight()};
        inPlace->SetObjectRects(&r, &r);
        std::printf("container resized to %dx%d\n", ClientWidth(), ClientHeight());
    }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
        TForm::MouseDown(button, shift, x, y);
        std::printf("container click at %d,%d\n", x, y);
    }
};

// Joins the arguments with commas. Object arguments print as <object>, and any argument whose
// conversion to text throws prints as ?, so the rest of the line is kept.
std::string Describe(TEventArgs& args) {
    std::string out;
    for (UINT i = 0; i < args.Count(); ++i) {
        if (i) out += ", ";
        Variant v = args.Value(i);
        try {
            out += (v.Type() == VT_DISPATCH || v.Type() == VT_UNKNOWN) ? "<object>" : v.ToString();
        } catch (const std::exception&) {
            out += "?";
        }
    }
    return out;
}

int Run(const Options& o) {
    if (!o.server.empty()) {
        // A library that fails to load, lacks DllRegisterServer, or returns a failing HRESULT ends
        // the run with 1 before any object is created.
        void* server = ::dlopen(o.server.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto reg = server ? reinterpret_cast<HRESULT (*)()>(::dlsym(server, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg())) {
            std::fprintf(stderr, "kvhost container: cannot register %s\n", o.server.c_str());
            return 1;
        }
    }
    ComPtr<IDispatch> control = CreateObject(o.progId);
    // Both interfaces are queried from the object created as IDispatch; a control lacking either
    // is refused.
    ComPtr<IOleObject> object = ComPtr<IUnknown>(control.Get()).As<IOleObject>();
    ComPtr<IOleInPlaceObject> inPlace = ComPtr<IUnknown>(control.Get()).As<IOleInPlaceObject>();
    if (!object || !inPlace) {
        std::fprintf(stderr, "kvhost container: %s is not an embeddable control\n", o.progId.c_str());
        return 1;
    }

    TEventInterface events = EventInterfaceOf(control.Get());
    ComPtr<TEventSink> sink(new TEventSink);
    sink->OnAny([&](DISPID id, TEventArgs& args) {
        auto name = events.names.find(id);
        std::printf("event %s(%s)\n", name != events.names.end() ? name->second.c_str() : "?",
                    Describe(args).c_str());
        std::fflush(stdout);
    });
    std::unique_ptr<TEventConnection> connected;
    // A control that reports no event interface gets no connection, so the sink is never called.
    if (!(events.iid == GUID_NULL))
        connected = std::make_unique<TEventConnection>(control.Get(), events.iid, sink.Get());

    ContainerForm form;
    form.SetCaption("kvhost container: " + o.progId + (o.design ? " (design)" : ""));
    form.SetBounds(40, 40, o.width, o.height);
    form.Show();
    // The site is built with the negation of --design, so it answers user mode normally and design
    // mode with --design.
    ComPtr<TAmbientSite> site(new TAmbientSite(!o.design));
    OleCheck(object->SetClientSite(site.Get()), true);
    const OLERECT r{0, 0, form.ClientWidth(), form.ClientHeight()};
    // Activates the control in place over the whole client area of the form's window, with the
    // site as its in-place site.
    OleCheck(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, form.Handle(), &r), true);
    // Stored only after activation, so Resize forwards rectangles from this point on.
    form.inPlace = inPlace;
    OLEHWND child = 0;
    inPlace->GetWindow(&child);
    std::printf("control window %u in container window %u (%s mode)\n", static_cast<unsigned>(child),
                static_cast<unsigned>(form.Handle()), o.design ? "design" : "user");
    Headless::Pump();
    // The new size passes through the form's Resize override to the control; PumpPending then
    // handles the resulting repaint.
    if (o.resizeWidth > 0) {
        form.SetBounds(form.Left(), form.Top(), o.resizeWidth, o.resizeHeight);
        kvhost::PumpPending();
    }
    // The click is simulated only without --window. X,Y are form coordinates, translated to screen
    // coordinates first.
    if (!o.window && o.clickX >= 0) {
        Headless::Click(Headless::ScreenPoint(form.Handle(), {o.clickX, o.clickY}));
        Headless::Pump();
    }
    std::fflush(stdout);

    int result = 0;
    // --window without --png runs until the window is closed. With --png the picture is taken
    // through the window (--window) or headless. Without either, the run just ends after the
    // printed lines.
    if (o.window && o.png.empty())
        kvhost::RunUntilClosed(form);
    else if (!o.png.empty() && !(o.window ? kvhost::WritePicture(form, o.png)
                                          : Headless::CaptureToPNG(form.Handle(), o.png))) {
        std::fprintf(stderr, "kvhost container: cannot write %s\n", o.png.c_str());
        result = 1;
    }
    // Teardown order: the form stops forwarding resizes, the control leaves in-place mode before
    // losing its site, and the event connection goes before the last references to the control.
    // The final pump handles messages posted during teardown.
    form.inPlace.Reset();
    inPlace->InPlaceDeactivate();
    object->SetClientSite(nullptr);
    connected.reset();
    inPlace.Reset();
    object.Reset();
    control.Reset();
    kvPumpMessages();
    return result;
}

} // namespace

int ContainerDemo(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: kvhost container PROGID [--server LIB] [--design] [--size WxH] "
                             "[--resize WxH] [--click X,Y] [--png FILE] [--window]\n");
        return 2;
    }
    if (o.window && !UseX11Display()) {
        std::fprintf(stderr, "kvhost container: cannot open the X display\n");
        return 1;
    }
    CoInitialize(nullptr);
    // Stays 1 when Run throws.
    int result = 1;
    try {
        result = Run(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kvhost container: %s\n", e.what());
    }
    CoUninitialize();
    if (o.window) CloseX11Display();
    return result;
}
