/*
 * Calls an automation object by name. GetIDsOfNames first turns the name into a dispatch id, and
 * then IDispatch::Invoke runs with the Variant arguments packed into a DISPPARAMS. Get, Put,
 * PutRef and Call each look the name up first and differ only in their flags and in whether they
 * pass a put value. An exception in the callee comes back as DISP_E_EXCEPTION with an EXCEPINFO,
 * which Invoke reads, frees and throws again as EOleException; OleCheck handles every other
 * failure.
 */
#include "platform/com/Dispatch.h"

#include "platform/com/Bstr.h"
#include "platform/com/OleException.h"
#include "platform/rtl/Exceptions.h"

namespace kv {

DISPID Dispatch::IdOf(std::string_view name) const {
    if (!m_object) throw EOleException("No object", E_POINTER);
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = m_object->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) throw EOleException("Unknown name '" + std::string(name) + "'", hr);
    return id;
}

Variant Dispatch::Get(std::string_view name, const std::vector<Variant>& index) const {
    // DISPATCH_METHOD is added so that a member declared as a method with no parameters can also
    // be read like a property.
    return Invoke(IdOf(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, index);
}

void Dispatch::Put(std::string_view name, const Variant& value, const std::vector<Variant>& index) const {
    Invoke(IdOf(name), DISPATCH_PROPERTYPUT, index, &value);
}

void Dispatch::PutRef(std::string_view name, const Variant& value) const {
    Invoke(IdOf(name), DISPATCH_PROPERTYPUTREF, {}, &value);
}

Variant Dispatch::Call(std::string_view name, const std::vector<Variant>& args) const {
    // Uses the same flags as Get, so a property get can also be called like a method.
    return Invoke(IdOf(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
}

Variant Dispatch::Invoke(DISPID id, WORD flags, const std::vector<Variant>& args,
                         const Variant* putValue) const {
    if (!m_object) throw EOleException("No object", E_POINTER);
    // Automation passes arguments last to first; a put's value comes first,
    // named DISPID_PROPERTYPUT. The VARIANTs are borrowed, not copied.
    std::vector<VARIANT> raw;
    raw.reserve(args.size() + 1);
    // For a put with index [i, j] and value v, raw becomes [v, j, i]: the value sits at position
    // 0, the one entry named DISPID_PROPERTYPUT.
    if (putValue) raw.push_back(putValue->Raw());
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        raw.push_back(it->Raw());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{raw.empty() ? nullptr : raw.data(), putValue ? &named : nullptr,
                      static_cast<UINT>(raw.size()), putValue ? 1u : 0u};
    Variant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    HRESULT hr = m_object->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.Out(),
                                  &exception, &argError);
    if (hr == DISP_E_EXCEPTION) {
        // The callee can leave its description to be filled in only when it is asked for.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        std::string message = Utf8FromBstr(exception.bstrDescription);
        std::string source = Utf8FromBstr(exception.bstrSource);
        // An scode of 0 falls back to DISP_E_EXCEPTION, so the thrown error is still a failure
        // code.
        SCODE code = exception.scode ? exception.scode : DISP_E_EXCEPTION;
        // The strings are copied to UTF-8 first, and then all three BSTRs the callee allocated are
        // freed.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw EOleException(message, code, source);
    }
    OleCheck(hr);
    return result;
}

} // namespace kv
