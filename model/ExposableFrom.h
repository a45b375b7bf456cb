#pragma once
// Turns an interface that a host passes in back into the object behind it,
// through the identity interface only this library's objects answer.
#include <string>

#include "model/TkvExposable.h"
#include "platform/com/ComPtr.h"
#include "platform/rtl/Exceptions.h"
#include "typelib/kvMorvaxControl.h"

namespace kv {

inline std::string NotA(const char* expected, const char* where) {
    std::string message = "The object is not ";
    message += expected;
    message += where;
    return message;
}

// Nil for nil; an object of another program or of another class is an
// EInvalidArgument naming what was expected.
template <class T> T* ExposableFrom(IUnknown* object, const char* expected) {
    if (!object) return nullptr;
    ComPtr<IkvExposable> identity;
    void* found = nullptr;
    if (FAILED(object->QueryInterface(IkvExposable::Iid, identity.OutVoid())) || !identity ||
        FAILED(identity->GetExposable(&found)) || !found)
        throw EInvalidArgument(NotA(expected, " of this library"));
    T* result = dynamic_cast<T*>(static_cast<TkvExposable*>(found));
    if (!result) throw EInvalidArgument(NotA(expected, ""));
    return result;
}

} // namespace kv
