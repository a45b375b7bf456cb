#pragma once
// The one Pango font map and measuring context of the process. Pango is not
// thread-safe, so every use of a layout, a font or this context happens
// under Lock(). Points become pixels at 96 per inch on every device.
#include <pango/pangocairo.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/GdiTypes.h"

namespace kv {

class FontData;

class TextEngine {
public:
    static TextEngine& Instance();

    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_mutex); }
    // The context every layout is made in (caller holds the lock).
    PangoContext* Context() const { return m_context; }
    // The shared data of a logical font; the same LOGFONT gives the same object.
    std::shared_ptr<FontData> Font(const LOGFONT& log);

    static constexpr int kPixelsPerInch = 96;
    // Pixels of a font size in points, as the framework converts them (the em, rounded).
    static int PointsToPixels(int points);

private:
    TextEngine();
    ~TextEngine() = delete; // lives until the process ends; fonts may outlive static destruction order

    std::recursive_mutex m_mutex;
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
    struct LogFontLess {
        bool operator()(const LOGFONT& a, const LOGFONT& b) const;
    };
    std::map<LOGFONT, std::shared_ptr<FontData>, LogFontLess> m_fonts;
};

} // namespace kv
