#pragma once
// Method references: a member function bound to an object. Two references are
// equal when they name the same code on the same object, so a queue of calls
// can merge repeated requests and cancel by handler. A plain std::function has
// no such identity.
//
// A closure (any callable) may be wrapped too, for code that has no object at
// hand; its identity is the wrapped closure itself, so copies of one closure
// reference compare equal and two separately made closures never do.
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/rtl/Exceptions.h"

namespace kv {

// The root of the framework's classes; a method's Param and an event's Sender
// are of this type.
class TObject {
public:
    virtual ~TObject() = default;
};

template <class Signature> class TMethod;

template <class R, class... Args> class TMethod<R(Args...)> {
public:
    TMethod() = default;
    TMethod(std::nullptr_t) {}

    // Binds Member to Object. Object may be of a class derived from the one
    // that declares Member.
    template <class T, class C>
        requires std::is_base_of_v<C, T>
    TMethod(T* Object, R (C::*Member)(Args...)) {
        static_assert(sizeof(Member) <= sizeof(m_code), "member pointer does not fit");
        C* target = Object;
        m_object = target;
        std::memcpy(m_code, &Member, sizeof(Member));
        m_class = &typeid(C);
        m_thunk = [](void* object, const unsigned char* code, Args... args) -> R {
            R (C::*member)(Args...);
            std::memcpy(&member, code, sizeof(member));
            return (static_cast<C*>(object)->*member)(std::forward<Args>(args)...);
        };
    }

    // Wraps any callable. Copies of the result are equal to each other.
    template <class F>
        requires std::is_invocable_r_v<R, F&, Args...>
    static TMethod Closure(F Callable) {
        TMethod m;
        auto holder = std::make_shared<std::function<R(Args...)>>(std::move(Callable));
        m.m_object = holder.get();
        m.m_closure = std::move(holder);
        m.m_class = &typeid(std::function<R(Args...)>);
        m.m_thunk = [](void* object, const unsigned char*, Args... args) -> R {
            return (*static_cast<std::function<R(Args...)>*>(object))(std::forward<Args>(args)...);
        };
        return m;
    }

    explicit operator bool() const { return m_thunk != nullptr; }
    bool Assigned() const { return m_thunk != nullptr; }

    // The bound object (the closure's own storage for a closure).
    void* Object() const { return m_object; }

    R operator()(Args... args) const {
        if (!m_thunk) throw Exception("Call of an unassigned method");
        // A closure stays alive through its call, even when the call frees the
        // object that held this reference.
        auto keep = m_closure;
        return m_thunk(m_object, m_code, std::forward<Args>(args)...);
    }

    friend bool operator==(const TMethod& a, const TMethod& b) {
        if (!a.m_thunk || !b.m_thunk) return !a.m_thunk && !b.m_thunk;
        return a.m_object == b.m_object && *a.m_class == *b.m_class &&
               std::memcmp(a.m_code, b.m_code, sizeof(a.m_code)) == 0;
    }

    // The same object, whatever the code: what an object's destructor uses to
    // find every reference to itself.
    bool BoundTo(const void* object) const { return m_thunk && m_object == object; }

private:
    void* m_object{nullptr};
    alignas(void*) unsigned char m_code[2 * sizeof(void*)]{};
    const std::type_info* m_class{nullptr};
    R (*m_thunk)(void*, const unsigned char*, Args...){nullptr};
    std::shared_ptr<std::function<R(Args...)>> m_closure;
};

// The plainest event: something happened to Sender.
using TNotifyEvent = TMethod<void(TObject* Sender)>;

} // namespace kv
