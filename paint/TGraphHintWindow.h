#pragma once
// A hint panel inside a control: ShowTimer shows it a moment after it is
// started, HideTimer hides it again a few seconds after it appeared. Both
// the showing and the hiding run as deferred calls, so that a timer never
// changes windows in the middle of another message. The panel lies in the
// owner's HintArea, sized to its caption.
//
// Freeing the panel stops both timers and drops its waiting deferred calls,
// so nothing reaches it afterwards.
#include <memory>
#include <string>

#include "platform/ui/THintWindow.h"
#include "platform/ui/TTimer.h"

namespace kv {

class TForm;

// Sets Hint's caption to the text for Item (empty for an Item it has nothing to say about).
using TGetHintTextEvent = TMethod<void(TControl* Hint, TObject* Item)>;

class TGraphHintWindow : public THintWindow {
public:
    // The owner must be a windowed control; it becomes the parent too.
    // EInvalidArgument for a null owner.
    explicit TGraphHintWindow(TWinControl* AOwner);
    ~TGraphHintWindow() override;

    // Started by a user of the panel; its firing calls RequestShow.
    TTimer* ShowTimer() const { return m_showTimer.get(); }
    // Started by ShowNow; its firing calls RequestHide.
    TTimer* HideTimer() const { return m_hideTimer.get(); }

    // Stops ShowTimer and queues ShowNow.
    void RequestShow(TObject* Sender = nullptr);
    // When OwnerFormActive: places and shows the panel, paints it and starts
    // HideTimer afresh.
    void ShowNow(TObject* Param = nullptr);
    // Stops both timers and queues HideNow.
    void RequestHide(TObject* Sender = nullptr);
    // Hides the panel; a form whose active control it was loses that focus.
    void HideNow(TObject* Param = nullptr);
    // The nearest form among the owner's parents; null when there is none.
    TForm* OwnerForm() const;
    // True without an owner form, else when that form's window is the active one.
    bool OwnerFormActive() const;

    // Asks OnGetHintText for the caption that describes Item.
    void DoGetHintText(TObject* Item);
    // The rectangle ShowNow gives the panel, in screen coordinates.
    TRect HintRect();
    // Rect is in screen coordinates, also while the panel lives in its owner.
    void ActivateHint(const TRect& rect, const std::string& hint) override;

    TGetHintTextEvent OnGetHintText;
    // Kept for the users of the panel, which switch hints on with it.
    bool HintActive = false;
    // Where hints apply, in the owner's client coordinates; an empty
    // rectangle stands for the owner's whole client area.
    TRect HintArea;
    // Kept for the users of the panel.
    bool Tracking = true;

    static constexpr UINT kShowDelay = 1000;
    static constexpr UINT kHideDelay = 5000;
    static constexpr int kDefaultWidth = 120;
    static constexpr int kDefaultHeight = 30;

protected:
    // A child window of its parent, a popup without one.
    void CreateParams(TCreateParams& params) override;

private:
    std::unique_ptr<TTimer> m_showTimer;
    std::unique_ptr<TTimer> m_hideTimer;
};

} // namespace kv
