/*
 * Writes each printed document into a PDF file through cairo. The constructor checks the
 * resolution, page size and path, and StartDoc creates the PDF surface scaled so that one device
 * pixel is 72/dpi points. StartPage and EndPage bracket each page, and EndPage emits it with
 * cairo_show_page. EndDoc finishes and releases the surface, while AbortDoc drops it without
 * emitting the open page. The calls must come in the order StartDoc, then StartPage/EndPage pairs,
 * then EndDoc, and the destructor aborts a document still open.
 */
#include "platform/gdi/PrinterDC.h"

#include <cairo-pdf.h>

namespace kv {

PrinterDC::PrinterDC(std::string path, TSize pageSize, int dpi)
    : CairoDC(DeviceKind::Printer), m_path(std::move(path)), m_pageSize(pageSize), m_dpi(dpi) {
    if (dpi < 36 || dpi > 2400) throw EInvalidArgument("Printer resolution must be between 36 and 2400 DPI");
    if (m_pageSize.cx == 0 && m_pageSize.cy == 0) {
        // A4 is 210 by 297 mm, rounded to whole pixels: at 300 dpi that is 2480.3 → 2480 by 3507.9
        // → 3508.
        m_pageSize = {static_cast<int>(210.0 / 25.4 * dpi + 0.5), static_cast<int>(297.0 / 25.4 * dpi + 0.5)};
    }
    if (m_pageSize.cx <= 0 || m_pageSize.cy <= 0) throw EInvalidArgument("Page size must be positive");
    // Cairo's PDF pages end at 14400 points (200 inches) per side.
    if (m_pageSize.cx * 72.0 / dpi > 14400 || m_pageSize.cy * 72.0 / dpi > 14400)
        throw EInvalidArgument("Page too large");
    if (m_path.empty()) throw EInvalidArgument("No file name for the printed document");
}

PrinterDC::~PrinterDC() {
    if (m_inDoc) AbortDoc();
}

void PrinterDC::StartDoc(const std::string& title) {
    if (m_inDoc) throw Exception("A document is already open");
    // PDF units are points, 72 per inch, so at 300 dpi one device pixel is 0.24 point.
    const double scale = 72.0 / m_dpi;
    m_pdf = cairo_pdf_surface_create(m_path.c_str(), m_pageSize.cx * scale, m_pageSize.cy * scale);
    // On failure cairo returns a surface in an error state rather than null, so it still has to be
    // destroyed.
    if (cairo_surface_status(m_pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_pdf);
        m_pdf = nullptr;
        throw Exception("Cannot create the document " + m_path);
    }
    if (!title.empty()) cairo_pdf_surface_set_metadata(m_pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
    SetTarget(m_pdf, {0, 0}, DeviceBounds(), scale);
    m_inDoc = true;
    m_pages = 0;
}

void PrinterDC::StartPage() {
    if (!m_inDoc) throw Exception("No document is open");
    if (m_inPage) throw Exception("A page is already open");
    m_inPage = true;
}

void PrinterDC::EndPage() {
    if (!m_inPage) throw Exception("No page is open");
    // Each shown page is counted, so PageCount reports finished pages only.
    cairo_show_page(Context());
    m_inPage = false;
    ++m_pages;
}

void PrinterDC::EndDoc() {
    if (!m_inDoc) throw Exception("No document is open");
    // An open page is ended first so its drawing reaches the file.
    if (m_inPage) EndPage();
    SetTarget(nullptr, {0, 0}, TRect{}, 1.0);
    cairo_surface_finish(m_pdf);
    // Write errors surface at finish, so the status is read before the surface is destroyed, and
    // the state is reset before throwing.
    cairo_status_t status = cairo_surface_status(m_pdf);
    cairo_surface_destroy(m_pdf);
    m_pdf = nullptr;
    m_inDoc = false;
    if (status != CAIRO_STATUS_SUCCESS) throw Exception("Cannot write the document " + m_path);
}

void PrinterDC::AbortDoc() {
    if (!m_inDoc) return;
    // The open page is not shown or counted; pages already shown stay in the file.
    m_inPage = false;
    SetTarget(nullptr, {0, 0}, TRect{}, 1.0);
    cairo_surface_finish(m_pdf);
    cairo_surface_destroy(m_pdf);
    m_pdf = nullptr;
    m_inDoc = false;
}

} // namespace kv
