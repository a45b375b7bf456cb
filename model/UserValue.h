#pragma once
// The values a host attaches to an entity: an object reference, compared by
// identity, and a variant value compared with conversion between types.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

namespace kv {

using TUserReference = std::shared_ptr<void>;

// Empty (monostate), integer, floating point, boolean or text.
using TUserVariant = std::variant<std::monostate, int32_t, double, bool, std::string>;

inline bool IsEmpty(const TUserVariant& value) {
    return std::holds_alternative<std::monostate>(value);
}

// Equality with conversion: numbers and booleans compare numerically, text
// against a number is read as a number. A pair that cannot be compared
// (text that is not a number) is an EConvertError; Empty equals only Empty.
bool UserValuesEqual(const TUserVariant& a, const TUserVariant& b);

} // namespace kv
