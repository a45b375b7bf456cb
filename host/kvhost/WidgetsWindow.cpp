/*
 * Builds a demonstration form from the framework's panels, scroll bars, page control, popup menu
 * and timer, and runs it as the widgets program. The form's constructor lays out the controls. The
 * timer, the horizontal scroll bar's change event and every menu item all end in ShowState, which
 * rewrites the ticker and status captions from the tick count, the scroll position and the last
 * chosen caption. WidgetsProgram parses the options and opens the X display when asked. It then
 * writes a PNG when one is named, and otherwise runs the window until it is closed.
 */
#include "host/kvhost/WidgetsWindow.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/kvhost/DemoWindow.h"
#include "host/kvhost/Programs.h"

#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScrollBar.h"
#include "platform/ui/TTimer.h"
#include "platform/win/X11Display.h"

namespace kvhost {

using namespace kv;

namespace {

// The form's behaviour: the scroll bar position shown in the status panel, a tick counter.
class WidgetsForm : public TForm {
public:
    WidgetsForm() : TForm(nullptr) {
        SetCaption("kvMorvax widgets");
        SetBounds(40, 40, 480, 320);
        // Alignment is held off while the children are added and resumed at the end of the
        // constructor.
        DisableAlign();

        auto* top = new TPanel(this);
        top->SetParent(this);
        top->SetHeight(30);
        top->SetAlign(alTop);
        top->SetCaption("Panels, scroll bars, pages, a popup menu and a timer");

        status = new TPanel(this);
        status->SetParent(this);
        status->SetHeight(24);
        status->SetAlign(alBottom);
        status->SetBevelOuter(bvLowered);
        status->SetAlignment(taLeftJustify);

        auto* vertical = new TScrollBar(this);
        vertical->SetParent(this);
        vertical->SetKind(sbVertical);
        vertical->SetAlign(alRight);
        vertical->SetParams(30, 0, 99);
        vertical->SetPageSize(20);
        vertical->SetLargeChange(20);

        auto* left = new TPanel(this);
        left->SetParent(this);
        left->SetWidth(110);
        left->SetAlign(alLeft);
        left->SetBevelInner(bvLowered);
        left->SetCaption("Left panel");

        auto* pages = new TPageControl(this);
        pages->SetParent(this);
        pages->SetAlign(alClient);
        for (const char* caption : {"Gantt", "Grid", "Schedule"}) {
            auto* sheet = new TTabSheet(this);
            sheet->SetCaption(caption);
            sheet->SetPageControl(pages);
        }
        // The first sheet added, Gantt, carries the horizontal scroll bar and the ticker panel.
        TTabSheet* first = pages->Pages(0);
        horizontal = new TScrollBar(this);
        horizontal->SetParent(first);
        horizontal->SetHeight(17);
        horizontal->SetAlign(alBottom);
        horizontal->SetParams(40, 0, 100);
        horizontal->SetPageSize(25);
        // Moving this scroll bar refreshes the status line with its new position.
        horizontal->OnChange = TNotifyEvent(this, &WidgetsForm::ShowState);
        ticker = new TPanel(this);
        ticker->SetParent(first);
        ticker->SetBounds(20, 20, 180, 60);
        ticker->SetBevelInner(bvRaised);
        ticker->SetBevelOuter(bvLowered);
        ticker->SetColor(clWindow);

        auto* menu = new TPopupMenu(this);
        for (const char* caption : {"Left", "Middle", "-", "Right"}) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(caption);
            // Every item, the '-' one included, is wired to MenuChosen, which records that item's
            // caption.
            item->OnClick = TNotifyEvent(this, &WidgetsForm::MenuChosen);
            menu->Items().Add(item);
        }
        pages->SetPopupMenu(menu);

        timer = new TTimer(this);
        timer->SetInterval(500);
        timer->SetOnTimer(TNotifyEvent(this, &WidgetsForm::Tick));

        EnableAlign();
        // ShowState reads status, ticker and horizontal, so it can run only after all three exist;
        // this first call fills the captions before any tick or change.
        ShowState(nullptr);
    }

private:
    void Tick(TObject*) {
        ++ticks;
        ShowState(nullptr);
    }
    void MenuChosen(TObject* sender) {
        // Only menu items are wired to this handler, so the sender is always a TMenuItem.
        chosen = static_cast<TMenuItem*>(sender)->Caption();
        ShowState(nullptr);
    }
    // The sender is ignored, which lets the constructor and Tick call it with nullptr.
    void ShowState(TObject*) {
        ticker->SetCaption("Timer ticks: " + std::to_string(ticks));
        status->SetCaption(
            " Position " + std::to_string(horizontal->Position()) +
            (chosen.empty() ? std::string("; right-click the pages for a menu") : "; chosen: " + chosen));
    }

    // Created with the form as owner and kept here so the handlers can reach them.
    TPanel* status = nullptr;
    TPanel* ticker = nullptr;
    TScrollBar* horizontal = nullptr;
    TTimer* timer = nullptr;
    int ticks = 0;
    std::string chosen;
};

} // namespace

std::unique_ptr<TForm> BuildWidgetsWindow() {
    return std::make_unique<WidgetsForm>();
}

int WidgetsProgram(int argc, char** argv) {
    const auto options = ParseOptions("widgets", argc, argv);
    // ParseOptions has already printed the problem and the help; 2 matches the code UsageError
    // returns.
    if (!options) return 2;
    const bool window = options->Has("--window");
    const std::string png = options->Value("--png");
    if (window && !UseX11Display()) {
        std::fprintf(stderr, "kvhost widgets: cannot open the X display\n");
        return 1;
    }
    auto form = BuildWidgetsWindow();
    form->Show();
    // The picture is taken after Show; a failed write gives exit code 1.
    if (!png.empty() && !WritePicture(*form, png)) {
        std::fprintf(stderr, "kvhost widgets: cannot write %s\n", png.c_str());
        return 1;
    }
    // The event loop runs only when no PNG was asked for; with both options the display is opened
    // and closed without it.
    if (window && png.empty()) RunUntilClosed(*form);
    // The form is destroyed before the X display it was shown on is closed.
    form.reset();
    if (window) CloseX11Display();
    return 0;
}

} // namespace kvhost
