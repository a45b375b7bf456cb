#pragma once
// TAutoObject: the base of every automation object. It owns the reference
// count (through the overridable ObjAddRef/ObjRelease), answers
// QueryInterface from the interfaces the class declares, with IUnknown always
// the same pointer, supports error info and, for a class that names its
// coclass, IProvideClassInfo2. Exceptions never leave a member: SafeCall
// turns them into a failure HRESULT with the message as error info.
#include <atomic>
#include <exception>
#include <new>
#include <string>

#include "platform/com/ErrorInfo.h"
#include "platform/com/Unknown.h"

namespace kv {

class TAutoObject : public ISupportErrorInfo, public IProvideClassInfo2 {
public:
    virtual ~TAutoObject() = default;

    HRESULT ObjQueryInterface(REFIID iid, void** object);
    virtual ULONG ObjAddRef();
    virtual ULONG ObjRelease();
    // The object's identity: the pointer every QueryInterface for IUnknown gives.
    virtual IUnknown* Identity() = 0;

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
    HRESULT GetClassInfo(ITypeInfo** info) override;
    HRESULT GetGUID(DWORD kind, GUID* guid) override;

    // The type information of the object's coclass; an object without one
    // does not answer IProvideClassInfo.
    virtual ITypeInfo* CoClassTypeInfo() { return nullptr; }

    // Runs body, which returns an HRESULT. A C++ exception from it becomes
    // E_FAIL (E_OUTOFMEMORY for bad_alloc) with error info carrying its message.
    template <class F> HRESULT SafeCall(REFIID iid, F&& body) noexcept {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return Fail(iid, "Out of memory", E_OUTOFMEMORY);
        } catch (const std::exception& e) {
            return Fail(iid, e.what(), E_FAIL);
        } catch (...) {
            return Fail(iid, "Unknown exception", E_FAIL);
        }
    }
    // Sets error info for a failure of a member of interface iid and returns hr.
    HRESULT Fail(REFIID iid, const char* message, HRESULT hr) noexcept;

    // The name reported as the source of this object's errors.
    virtual std::string ErrorSource() const { return "kvrt"; }

    LONG RefCount() const { return m_refCount.load(); }

protected:
    TAutoObject() = default;
    // The interface of the object with this id, or nullptr.
    virtual void* FindInterface(REFIID iid) = 0;

private:
    std::atomic<LONG> m_refCount{0};
};

namespace detail {
template <class I> void* MatchInterface(I* self, REFIID iid) {
    if (iid == I::Iid) return self;
    if constexpr (requires { typename I::Base; }) {
        using Base = typename I::Base;
        return MatchInterface<Base>(static_cast<Base*>(self), iid);
    } else {
        return nullptr;
    }
}
} // namespace detail

// An automation object implementing Interfaces (first one: its identity and,
// among those deriving from IDispatch, the first answers IDispatch).
template <class First, class... Rest>
class TAutoObjectFor : public TAutoObject, public First, public Rest... {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override { return ObjQueryInterface(iid, object); }
    ULONG AddRef() override { return ObjAddRef(); }
    ULONG Release() override { return ObjRelease(); }

    IUnknown* Identity() override { return static_cast<First*>(this); }

protected:
    void* FindInterface(REFIID iid) override {
        void* found = detail::MatchInterface<First>(static_cast<First*>(this), iid);
        ((found = found ? found : detail::MatchInterface<Rest>(static_cast<Rest*>(this), iid)), ...);
        return found;
    }
};

} // namespace kv
