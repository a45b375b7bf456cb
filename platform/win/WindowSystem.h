#pragma once
// Process-wide state of the window system: the HWND table, the registered
// classes, the top-level windows in z-order and the display driver.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/HandleTable.h"
#include "platform/win/Window.h"
#include "platform/win/WindowDriver.h"

namespace kv {

class WindowSystem {
public:
    static WindowSystem& Instance();

    std::shared_ptr<Window> Find(HWND hwnd) const { return m_windows.Find(hwnd); }
    HWND Add(std::shared_ptr<Window> window) { return m_windows.Add(std::move(window)); }
    void Remove(HWND hwnd) { m_windows.Remove(hwnd); }
    size_t WindowCount() const { return m_windows.Count(); }

    void RegisterClass(const WNDCLASS& wc);
    bool UnregisterClass(const std::string& name);
    std::shared_ptr<const WindowClassInfo> FindClass(const std::string& name) const;

    // Top-level windows, bottom of the z-order first. GUI thread.
    std::vector<Window*>& TopLevels() { return m_topLevels; }

    // The screen a display reports; 1920 x 1080 headless.
    TSize ScreenSize() const { return m_screen; }
    void SetScreenSize(TSize size) { m_screen = size; }

    WindowDriver* Driver() const { return m_driver.get(); }
    // Installs a display driver (null: headless); existing top-level windows are announced to it.
    void SetDriver(std::unique_ptr<WindowDriver> driver);
    // Hands every top-level window's changed pixels to the driver.
    void PresentDirty();

private:
    WindowSystem() = default;

    static std::string Key(const std::string& name);

    HandleTable<Window> m_windows{10};
    mutable std::mutex m_classMutex;
    std::map<std::string, std::shared_ptr<const WindowClassInfo>> m_classes;
    std::vector<Window*> m_topLevels;
    std::unique_ptr<WindowDriver> m_driver;
    TSize m_screen{1920, 1080};
};

} // namespace kv
