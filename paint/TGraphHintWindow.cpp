/*
 * Runs a hint window as a child of its owner control. The show and hide timers do not change the
 * window themselves: they post ShowNow or HideNow through TDoLater, so the change happens later
 * from the GUI message loop, and repeated requests before then cost one call. ShowNow shows the
 * hint only while the owner's form is the active window, and it starts the hide countdown. HideNow
 * frees the window handle and gives focus back to the form. Without a parent, the window falls
 * back to THintWindow's own creation and showing.
 */
#include "paint/TGraphHintWindow.h"

#include <algorithm>

#include "paint/TDoLater.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TForm.h"
#include "platform/win/InputApi.h"

namespace kv {

namespace {

TWinControl* RequireOwner(TWinControl* owner) {
    if (!owner) throw EInvalidArgument("A hint window needs a windowed owner");
    return owner;
}

// Has no owner and starts disabled, so it fires only after a caller enables it; the returned
// unique_ptr frees it.
std::unique_ptr<TTimer> StoppedTimer(UINT interval, TNotifyEvent handler) {
    auto timer = std::make_unique<TTimer>(nullptr);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->SetOnTimer(std::move(handler));
    return timer;
}

} // namespace

TGraphHintWindow::TGraphHintWindow(TWinControl* AOwner) : THintWindow(RequireOwner(AOwner)) {
    SetBounds(Left(), Top(), kDefaultWidth, kDefaultHeight);
    SetParent(AOwner);
    SetColor(clInfoBk);
    m_hideTimer = StoppedTimer(kHideDelay, TNotifyEvent(this, &TGraphHintWindow::RequestHide));
    m_showTimer = StoppedTimer(kShowDelay, TNotifyEvent(this, &TGraphHintWindow::RequestShow));
}

TGraphHintWindow::~TGraphHintWindow() {
    // A waiting call or a running timer would reach a freed object.
    m_showTimer.reset();
    m_hideTimer.reset();
    // Runs after both timers are gone, so no later tick can queue a call behind these cancels.
    TDoLater::Cancel(TDoLaterHandler(this, &TGraphHintWindow::ShowNow));
    TDoLater::Cancel(TDoLaterHandler(this, &TGraphHintWindow::HideNow));
}

void TGraphHintWindow::CreateParams(TCreateParams& params) {
    if (!Parent()) {
        THintWindow::CreateParams(params);
        return;
    }
    // With a parent, the creation parameters come from TCustomControl rather than THintWindow,
    // with a window class of its own.
    TCustomControl::CreateParams(params);
    params.WinClassName = "KvGraphHintWindow";
}

void TGraphHintWindow::RequestShow(TObject*) {
    TDoLater::Post(TDoLaterHandler(this, &TGraphHintWindow::ShowNow));
    // Stopping the timer makes each enabling give at most one request.
    m_showTimer->SetEnabled(false);
}

void TGraphHintWindow::ShowNow(TObject*) {
    if (!OwnerFormActive()) return;
    ActivateHint(HintRect(), Caption());
    Update();
    m_hideTimer->SetEnabled(false);
    // Turning the timer off and on restarts the countdown, so each show gets the full kHideDelay.
    m_hideTimer->SetEnabled(true);
}

void TGraphHintWindow::RequestHide(TObject*) {
    TDoLater::Post(TDoLaterHandler(this, &TGraphHintWindow::HideNow));
    m_showTimer->SetEnabled(false);
    m_hideTimer->SetEnabled(false);
}

void TGraphHintWindow::HideNow(TObject*) {
    // Read before ReleaseHandle, while the handle still exists.
    const bool hadFocus = HandleAllocated() && kv::GetFocus() == m_handle;
    ReleaseHandle();
    TForm* form = OwnerForm();
    // The form's active control is cleared only when it is this window, and focus returns to the
    // form only if the hint held it.
    if (!form || form->ActiveControl() != this) return;
    form->SetActiveControl(nullptr);
    if (hadFocus && form->HandleAllocated()) kv::SetFocus(form->Handle());
}

TForm* TGraphHintWindow::OwnerForm() const {
    // Searches the parents of the owner control, not of this window. The result is null when the
    // owner is not a control or sits in no form.
    auto* owner = dynamic_cast<TControl*>(Owner());
    for (TWinControl* p = owner ? owner->Parent() : nullptr; p; p = p->Parent())
        if (auto* form = dynamic_cast<TForm*>(p)) return form;
    return nullptr;
}

bool TGraphHintWindow::OwnerFormActive() const {
    TForm* form = OwnerForm();
    if (!form) return true;
    HWND active = kv::GetActiveWindow();
    return active != 0 && form->HandleAllocated() && active == form->Handle();
}

void TGraphHintWindow::DoGetHintText(TObject* Item) {
    if (OnGetHintText) OnGetHintText(this, Item);
}

TRect TGraphHintWindow::HintRect() {
    TWinControl* parent = Parent();
    if (!parent) return BoundsRect();
    // Within the part of HintArea that the parent shows: a hint beyond it
    // would be cut off by the parent's edge.
    const TRect client = parent->ClientRect();
    TRect area = HintArea.Intersect(client);
    // When HintArea and the client area do not overlap, the whole client area is used.
    if (area.IsEmpty()) area = client;
    const TRect text = CalcHintRect(area.Width(), Caption());
    const TRect r = TRect::FromSize(area.Left, area.Top, std::min(text.Width(), area.Width()),
                                    std::min(text.Height(), area.Height()));
    const TPoint origin = parent->ClientOrigin();
    // The result is in screen coordinates, the form ActivateHint expects.
    return r.Offset(origin.X, origin.Y);
}

void TGraphHintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
    TWinControl* parent = Parent();
    if (!parent) {
        THintWindow::ActivateHint(rect, hint);
        return;
    }
    SetCaption(hint);
    const TPoint origin = parent->ClientOrigin();
    // Converts the screen rectangle from HintRect back to the parent's client coordinates.
    SetBounds(rect.Left - origin.X, rect.Top - origin.Y, rect.Width(), rect.Height());
    HandleNeeded();
    BringToFront();
    SetVisible(true);
    Invalidate();
}

} // namespace kv
