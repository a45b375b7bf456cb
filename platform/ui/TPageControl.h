#pragma once
// TPageControl: pages on top of each other under a row of tabs; clicking a
// tab shows its page. Only the active page is visible.
#include <vector>

#include "platform/ui/TCustomControl.h"
#include "platform/ui/TTabSheet.h"

namespace kv {

using TTabChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TCustomControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    TTabSheet* Pages(int index) const;
    TTabSheet* ActivePage() const { return m_activePage; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The tab of a page in client coordinates; empty for a hidden tab.
    TRect TabRect(int index);
    int TabHeight() const { return m_tabHeight; }

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void AdjustClientRect(TRect& rect) override;
    void AlignControls(TControl* control, TRect& rect) override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void ChangeActivePage(TTabSheet* page, bool notify);

    std::vector<TTabSheet*> m_pages; // not owned: sheets are parented here
    TTabSheet* m_activePage = nullptr;
    int m_tabHeight = 20;
};

} // namespace kv
