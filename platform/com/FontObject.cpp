/*
 * Implements the font object's members against whichever TFont it currently uses, its own or a
 * bound one, and copies a font from any automation object. Each setter that checks its value
 * throws EInvalidArgument when the value is out of range. After a change, every setter runs the
 * change callback, so a bound control sees the new value.
 */
#include "platform/com/FontObject.h"

#include <cmath>

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/OleException.h"
#include "platform/rtl/Math.h"

namespace kv {

void TFontObject::Bind(TFont& font, std::function<void()> changed) {
    m_bound = &font;
    m_changed = std::move(changed);
}

void TFontObject::Unbind() {
    if (!m_bound) return;
    // The bound font's values are copied into the object's own font first, so later reads return
    // the last values instead of defaults.
    m_own.Assign(*m_bound);
    m_bound = nullptr;
    m_changed = nullptr;
}

void TFontObject::Changed() {
    if (m_changed) m_changed();
}

BSTR TFontObject::Auto_get_Name() {
    return BstrFromUtf8(Font().Name());
}

void TFontObject::Auto_put_Name(BSTR Value) {
    std::string name = Utf8FromBstr(Value);
    if (name.empty()) throw EInvalidArgument("A font needs a name");
    Font().SetName(name);
    Changed();
}

CY TFontObject::Auto_get_Size() {
    // Size is whole points scaled by 10000, as CY requires: 12 points gives 120000.
    return CY{static_cast<int64_t>(Font().Size()) * 10000};
}

void TFontObject::Auto_put_Size(CY Value) {
    const double points = static_cast<double>(Value.int64) / 10000.0;
    // Any value outside 1 to 1638 points is rejected; 120000 becomes 12.0 and passes.
    if (!(points >= 1 && points <= 1638)) throw EInvalidArgument("Font size out of range");
    Font().SetSize(static_cast<int>(Round(points)));
    Changed();
}

void TFontObject::Set(TFontStyle style, VARIANT_BOOL on) {
    TFontStyles styles = Font().Style();
    // Any nonzero VARIANT_BOOL sets the bit; only VARIANT_FALSE clears it.
    Font().SetStyle(on ? (styles | style) : (styles & ~static_cast<TFontStyles>(style)));
    Changed();
}

void TFontObject::Auto_put_Charset(SHORT Value) {
    if (Value < 0 || Value > 255) throw EInvalidArgument("Character set out of range");
    m_charset = Value;
    Changed();
}

void AssignFontFrom(TFont& font, IDispatch* fontObject) {
    if (!fontObject) throw EOleException("A font object is required", E_POINTER);
    Dispatch given{ComPtr<IDispatch>(fontObject)};
    // Everything is read before anything is set: a failure leaves the font as it was.
    const std::string name = given.Get("Name").ToString();
    const double points = given.Get("Size").ToDouble();
    TFontStyles style = 0;
    if (given.Get("Bold").ToBool()) style |= fsBold;
    if (given.Get("Italic").ToBool()) style |= fsItalic;
    if (given.Get("Underline").ToBool()) style |= fsUnderline;
    if (given.Get("Strikethrough").ToBool()) style |= fsStrikeOut;
    // The negated range test also rejects a NaN size, since every comparison with NaN is false.
    if (name.empty() || !(points >= 1 && points <= 1638)) throw EOleException("Not a usable font", E_INVALIDARG);
    font.SetName(name);
    font.SetSize(static_cast<int>(Round(points)));
    font.SetStyle(style);
}

} // namespace kv
