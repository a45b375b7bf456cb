#pragma once
// TForm: a top-level window holding controls. It starts hidden; Show makes
// its window and shows it. It remembers which of its controls has the focus.
#include "platform/ui/TCustomControl.h"

namespace kv {

class TForm : public TCustomControl {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // The control that has (or will get, when the form shows) the focus; null for none.
    TWinControl* ActiveControl() const { return m_activeControl; }
    void SetActiveControl(TWinControl* control);
    // Hides the form (its window stays for the next Show).
    void Close();

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnPaint;

    // Told by a control of the form that got the focus or is being destroyed.
    void FocusMovedTo(TWinControl* control);
    void ControlDestroying(TWinControl* control);

protected:
    void CreateParams(TCreateParams& params) override;
    void VisibleChanged() override;
    void Paint() override;

private:
    TWinControl* m_activeControl = nullptr; // not owned: a control of this form
};

} // namespace kv
