#pragma once
// The font object (IFontDisp) a control hands to hosts. It is free, holding
// its own values, or bound to a control's TFont, so that what a host sets
// reaches the control. When the TFont goes, its owner unbinds the object:
// a host that kept it then reads and writes the last values, never the
// freed font.
#include <functional>

#include "platform/com/AutoObject.h"
#include "platform/gdi/Canvas.h"
#include "typelib/kvStdFont.h"

namespace kv {

class TFontObject final : public TAutoObjectFor<TGuardedImpl<IFontDisp, TFontObject>> {
public:
    // A free font object with the default font's values.
    TFontObject() = default;

    // Binds to font (not owned); changed runs after every change a host makes.
    void Bind(TFont& font, std::function<void()> changed);
    // Keeps the bound font's values and lets it go.
    void Unbind();
    bool Bound() const { return m_bound != nullptr; }

    BSTR Auto_get_Name();
    void Auto_put_Name(BSTR Value);
    CY Auto_get_Size();
    void Auto_put_Size(CY Value);
    VARIANT_BOOL Auto_get_Bold() { return Has(fsBold); }
    void Auto_put_Bold(VARIANT_BOOL Value) { Set(fsBold, Value); }
    VARIANT_BOOL Auto_get_Italic() { return Has(fsItalic); }
    void Auto_put_Italic(VARIANT_BOOL Value) { Set(fsItalic, Value); }
    VARIANT_BOOL Auto_get_Underline() { return Has(fsUnderline); }
    void Auto_put_Underline(VARIANT_BOOL Value) { Set(fsUnderline, Value); }
    VARIANT_BOOL Auto_get_Strikethrough() { return Has(fsStrikeOut); }
    void Auto_put_Strikethrough(VARIANT_BOOL Value) { Set(fsStrikeOut, Value); }
    SHORT Auto_get_Weight() { return Has(fsBold) ? 700 : 400; }
    void Auto_put_Weight(SHORT Value) { Set(fsBold, Value >= 600 ? VARIANT_TRUE : VARIANT_FALSE); }
    SHORT Auto_get_Charset() { return m_charset; }
    void Auto_put_Charset(SHORT Value);

    std::string ErrorSource() const override { return "Font"; }

private:
    TFont& Font() { return m_bound ? *m_bound : m_own; }
    VARIANT_BOOL Has(TFontStyle style) { return (Font().Style() & style) ? VARIANT_TRUE : VARIANT_FALSE; }
    void Set(TFontStyle style, VARIANT_BOOL on);
    void Changed();

    TFont m_own;
    TFont* m_bound{nullptr};
    std::function<void()> m_changed;
    SHORT m_charset{1}; // DEFAULT_CHARSET
};

// Copies a font object's values (any IDispatch answering the font members)
// into font; throws EOleException when the object is not a font.
void AssignFontFrom(TFont& font, IDispatch* fontObject);

} // namespace kv
