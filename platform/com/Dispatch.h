#pragma once
// Dispatch: calls an automation object by name, as a host does.
#include <string_view>
#include <vector>

#include "platform/com/Variant.h"

namespace kv {

class Dispatch {
public:
    Dispatch() = default;
    explicit Dispatch(ComPtr<IDispatch> object) : m_object(std::move(object)) {}

    IDispatch* Object() const { return m_object.Get(); }

    // GetIDsOfNames; an unknown name throws EOleException.
    DISPID IdOf(std::string_view name) const;

    // Arguments in declaration order. An automation error throws
    // EOleException carrying the callee's message.
    Variant Get(std::string_view name, const std::vector<Variant>& index = {}) const;
    void Put(std::string_view name, const Variant& value, const std::vector<Variant>& index = {}) const;
    void PutRef(std::string_view name, const Variant& value) const;
    Variant Call(std::string_view name, const std::vector<Variant>& args = {}) const;

    // The raw call: flags DISPATCH_*, arguments in declaration order.
    Variant Invoke(DISPID id, WORD flags, const std::vector<Variant>& args,
                   const Variant* putValue = nullptr) const;

private:
    ComPtr<IDispatch> m_object;
};

} // namespace kv
