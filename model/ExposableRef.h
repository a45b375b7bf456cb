#pragma once
// A counted reference to an exposable object, as an interface variable holds
// one: it keeps a detached object alive until the reference goes.
#include <utility>

namespace kv {

template <class T> class ExposableRef {
public:
    ExposableRef() = default;
    ExposableRef(T* object) : m_object(object) {
        if (m_object) m_object->ObjAddRef();
    }
    ExposableRef(const ExposableRef& other) : ExposableRef(other.m_object) {}
    ExposableRef(ExposableRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~ExposableRef() { Reset(); }

    ExposableRef& operator=(ExposableRef other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }

    void Reset() {
        if (T* object = std::exchange(m_object, nullptr)) object->ObjRelease();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object{nullptr};
};

} // namespace kv
