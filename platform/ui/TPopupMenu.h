#pragma once
// A popup menu: shown at a screen point over everything, it holds the mouse
// until an item is chosen or a click outside or Escape closes it. Keys go to
// the open menu whichever control has the focus. One menu is open at a time.
#include <memory>

#include "platform/ui/TMenuItem.h"

namespace kv {

class TPopupMenuWindow;

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;

    // The root item; its sub-items are the menu's entries.
    TMenuItem& Items() { return *m_items; }
    // Opens the menu with its top-left corner at a screen point (moved to stay on the screen).
    virtual void Popup(int x, int y);
    void CloseMenu();
    bool IsOpen() const;
    // The control the menu was opened for (set when a right click opens it), or null.
    TComponent* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(TComponent* component);
    // The menu window while open (0 otherwise), for tests and hosts.
    HWND WindowHandle() const;

    // The open menu takes key presses: answers true when one is open.
    static bool HandleActiveMenuKey(UINT vk);
    static TPopupMenu* ActiveMenu();

    TNotifyEvent OnPopup;
    // After the menu closed, chosen or not.
    TNotifyEvent OnClose;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TPopupMenuWindow;
    void Choose(TMenuItem* item);

    TMenuItem* m_items; // owned through the component list
    std::unique_ptr<TPopupMenuWindow> m_window;
    TComponent* m_popupComponent = nullptr; // not owned; cleared when freed
};

} // namespace kv
