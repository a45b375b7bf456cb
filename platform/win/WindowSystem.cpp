/*
 * Implements the process-wide singleton: a mutex-guarded, case-insensitive class registry, driver
 * installation and presentation of dirty surfaces. Swapping drivers announces every top-level
 * window as gone to the old driver and as created to the new one; PresentDirty runs only on the
 * driver's thread and empties each surface's dirty rectangle.
 */
#include "platform/win/WindowSystem.h"

#include <algorithm>
#include <cctype>

#include "platform/win/WindowInternals.h"
#include "platform/win/WindowSurface.h"

namespace kv {

WindowSystem& WindowSystem::Instance() {
    // Never destroyed: windows may outlive static destruction order in a host.
    static WindowSystem* instance = new WindowSystem;
    return *instance;
}

// Lowercases byte by byte, so "Button" and "BUTTON" name one class.
std::string WindowSystem::Key(const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

void WindowSystem::RegisterClass(const WNDCLASS& wc) {
    if (wc.lpszClassName.empty()) throw EInvalidArgument("A window class needs a name");
    if (!wc.lpfnWndProc) throw EInvalidArgument("A window class needs a window procedure");
    auto info = std::make_shared<WindowClassInfo>();
    info->name = wc.lpszClassName;
    info->style = wc.style;
    info->proc = wc.lpfnWndProc;
    info->cursor = wc.hCursor;
    std::lock_guard lock(m_classMutex);
    // emplace fails on a key already present, which makes a duplicate registration throw.
    if (!m_classes.emplace(Key(wc.lpszClassName), std::move(info)).second)
        throw EInvalidArgument("Window class already registered: " + wc.lpszClassName);
}

bool WindowSystem::UnregisterClass(const std::string& name) {
    std::lock_guard lock(m_classMutex);
    return m_classes.erase(Key(name)) > 0;
}

std::shared_ptr<const WindowClassInfo> WindowSystem::FindClass(const std::string& name) const {
    std::lock_guard lock(m_classMutex);
    auto it = m_classes.find(Key(name));
    return it == m_classes.end() ? nullptr : it->second;
}

void WindowSystem::SetDriver(std::unique_ptr<WindowDriver> driver) {
    if (m_driver)
        for (Window* w : m_topLevels)
            m_driver->TopLevelDestroyed(*w);
    m_driver = std::move(driver);
    if (m_driver)
        for (Window* w : m_topLevels) {
            m_driver->TopLevelCreated(*w);
            // The whole client area is dirtied so the new driver receives a complete first
            // picture.
            if (w->surface) w->surface->MarkDirty(w->ClientRect());
        }
}

void WindowSystem::PresentDirty() {
    if (!m_driver || !m_driver->IsDriverThread()) return;
    detail::MarkOpenDCsDirty();
    for (Window* w : m_topLevels) {
        if (!w->surface || !w->surface->IsDirty()) continue;
        // The dirty area is taken even from a hidden window, so it is dropped rather than shown
        // later.
        TRect area = w->surface->TakeDirty();
        if (w->IsVisible()) m_driver->Present(*w, area);
    }
}

} // namespace kv
