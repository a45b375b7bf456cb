#pragma once
// A printer DC that writes a PDF file: one device pixel is 1/DPI inch, the
// page size is given in device pixels. Drawing counts only between
// StartPage and EndPage.
#include <string>

#include "platform/gdi/CairoDC.h"

namespace kv {

class PrinterDC : public CairoDC {
public:
    // An empty size means A4 portrait at the given resolution.
    PrinterDC(std::string path, TSize pageSize, int dpi);
    ~PrinterDC() override;

    void StartDoc(const std::string& title);
    void StartPage();
    void EndPage();
    void EndDoc();
    // Drops the document: the file is finished as far as it got.
    void AbortDoc();

    TSize PageSize() const { return m_pageSize; }
    int PixelsPerInch() const override { return m_dpi; }
    int PageCount() const { return m_pages; }
    TRect DeviceBounds() const override { return {0, 0, m_pageSize.cx, m_pageSize.cy}; }

    static constexpr int kDefaultDpi = 300;

protected:
    bool Drawing() const override { return m_inPage; }

private:
    std::string m_path;
    TSize m_pageSize;
    int m_dpi;
    cairo_surface_t* m_pdf = nullptr;
    bool m_inDoc = false;
    bool m_inPage = false;
    int m_pages = 0;
};

} // namespace kv
