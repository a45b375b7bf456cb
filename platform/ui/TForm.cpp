/*
 * Implements a form that starts hidden and remembers which contained control should hold focus.
 * SetActiveControl and FocusMovedTo set it, ControlDestroying clears it, and showing the form
 * focuses it.
 */
#include "platform/ui/TForm.h"

namespace kv {

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
    m_controlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
}

TForm::~TForm() {
    Destroying();
    m_activeControl = nullptr;
}

// The form itself counts as no control; any other control must be inside the form or
// EInvalidOperation is thrown.
void TForm::SetActiveControl(TWinControl* control) {
    if (control == this) control = nullptr;
    if (control && !ContainsControl(control)) throw EInvalidOperation("Invalid ActiveControl value");
    m_activeControl = control;
    if (control && Showing() && control->CanFocus()) control->SetFocus();
}

void TForm::Close() {
    SetVisible(false);
}

void TForm::FocusMovedTo(TWinControl* control) {
    if (ContainsControl(control) && control != this) m_activeControl = control;
}

// Also clears the pointer when a destroyed parent contains the active control.
void TForm::ControlDestroying(TWinControl* control) {
    if (m_activeControl && control->ContainsControl(m_activeControl)) m_activeControl = nullptr;
}

void TForm::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    params.Style &= ~WS_VISIBLE;
    params.WinClassName = "KvForm";
}

// Showing creates the window through Handle and activates it before focusing; hiding touches the
// window only if it exists.
void TForm::VisibleChanged() {
    if (Visible()) {
        HWND h = Handle();
        ShowWindow(h, SW_SHOW);
        SetActiveWindow(h);
        if (m_activeControl && m_activeControl->CanFocus()) m_activeControl->SetFocus();
        if (OnShow) OnShow(this);
    } else {
        if (HandleAllocated()) ShowWindow(m_handle, SW_HIDE);
        if (OnHide) OnHide(this);
    }
}

void TForm::Paint() {
    if (OnPaint) OnPaint(this);
}

} // namespace kv
