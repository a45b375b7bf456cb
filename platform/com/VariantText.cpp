#include "platform/com/VariantText.h"

#include <cmath>

#include "platform/com/Bstr.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace kv {

// Numbers and dates are read and written in the run-time library's current
// locale, as every other text of the system is.

std::u16string DecimalSeparatorText() {
    return Utf8ToUtf16(FormatSettings().DecimalSeparator);
}

std::u16string FormatNumberText(double value, int significantDigits) {
    if (significantDigits >= 15) return Utf8ToUtf16(FloatToStr(value));
    return Utf8ToUtf16(FloatToStrF(value, ffGeneral, significantDigits, 0));
}

bool ParseNumberText(std::u16string_view text, double& value) {
    double parsed = 0;
    if (!TryStrToFloat(Utf16ToUtf8(text), parsed) || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

std::u16string FormatDateText(DATE value) {
    // A value without a date part is a time of day alone.
    if (std::trunc(value) == 0) return Utf8ToUtf16(TimeToStr(value));
    return Utf8ToUtf16(FormatDateTime("c", value));
}

bool ParseDateText(std::u16string_view text, DATE& value) {
    TDateTime parsed = 0;
    if (!TryStrToDateTime(Utf16ToUtf8(text), parsed)) return false;
    if (!(parsed >= kMinVariantDate && parsed <= kMaxVariantDate)) return false;
    value = parsed;
    return true;
}

} // namespace kv
