/*
 * Compares host values. Two texts compare as strings; every other pair goes through AsNumber to a
 * double.
 */
#include "model/UserValue.h"

#include <cerrno>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"

namespace kv {

namespace {

double AsNumber(const TUserVariant& value) {
    if (auto i = std::get_if<int32_t>(&value)) return *i;
    if (auto d = std::get_if<double>(&value)) return *d;
    // True becomes -1.0, so true equals the integer -1 and the text "-1", but not 1.
    if (auto b = std::get_if<bool>(&value)) return *b ? -1.0 : 0.0;
    if (auto s = std::get_if<std::string>(&value)) {
        const char* text = s->c_str();
        char* end = nullptr;
        errno = 0;
        double result = std::strtod(text, &end);
        // Trailing spaces are allowed. "2x" leaves end on 'x', and it throws.
        while (end && *end == ' ')
            ++end;
        if (s->empty() || end == text || *end != '\0' || errno == ERANGE)
            throw EConvertError("Could not convert variant of type (String) into type (Double)");
        return result;
    }
    return 0.0;
}

} // namespace

bool UserValuesEqual(const TUserVariant& a, const TUserVariant& b) {
    if (IsEmpty(a) || IsEmpty(b)) return IsEmpty(a) && IsEmpty(b);
    auto sa = std::get_if<std::string>(&a);
    auto sb = std::get_if<std::string>(&b);
    if (sa && sb) return *sa == *sb;
    return AsNumber(a) == AsNumber(b);
}

} // namespace kv
