#pragma once
// THintWindow: a small popup on clInfoBk showing a caption of one or more
// lines. It never takes the activation or the focus.
#include "platform/ui/TCustomControl.h"

namespace kv {

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);

    // The size the hint needs, lines wrapped at maxWidth pixels, at (0, 0).
    virtual TRect CalcHintRect(int maxWidth, const std::string& hint);
    // Shows the hint in rect (screen coordinates).
    virtual void ActivateHint(const TRect& rect, const std::string& hint);
    // Hides the hint.
    void ReleaseHandle();
    bool IsHintShown() const;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void VisibleChanged() override;
};

} // namespace kv
