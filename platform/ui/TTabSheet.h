#pragma once
// TTabSheet: one page of a TPageControl, with the caption its tab shows.
#include "platform/ui/TCustomControl.h"

namespace kv {

class TPageControl;

class TTabSheet : public TCustomControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return m_pageControl; }
    // Moves the sheet into a page control (null: out of any).
    void SetPageControl(TPageControl* pageControl);
    // The index among the page control's sheets, -1 outside one.
    int PageIndex() const;
    bool TabVisible() const { return m_tabVisible; }
    void SetTabVisible(bool value);

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* m_pageControl = nullptr; // not owned
    bool m_tabVisible = true;
};

} // namespace kv
