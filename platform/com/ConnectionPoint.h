#pragma once
// Connection points: how a host hands an object its event sink. A container
// (the object) answers IConnectionPointContainer and finds a point per
// outgoing interface; a point keeps the advised sinks, each any IDispatch.
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/ComPtr.h"

namespace kv {

struct IConnectionPoint;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr GUID Iid{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

struct IConnectionPoint : IUnknown {
    static constexpr GUID Iid{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IEnumConnections : IUnknown {
    static constexpr GUID Iid{0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** copy) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    static constexpr GUID Iid{0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
    virtual HRESULT Next(ULONG count, IConnectionPoint** items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};

// One point of a container. Its references are the container's: the point
// lives exactly as long as the object that owns it.
class TConnectionPoint final : public IConnectionPoint {
public:
    // sinkLimit 0: any number of sinks. onChanged hears every advise and
    // unadvise with the sink now in force (the first one, or null).
    TConnectionPoint(IConnectionPointContainer& container, const IID& iid, size_t sinkLimit,
                     std::function<void(IDispatch*)> onChanged);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** connections) override;

    const IID& Iid() const { return m_iid; }
    // The first sink, or null.
    IDispatch* Sink() const { return m_sinks.empty() ? nullptr : m_sinks.front().sink.Get(); }
    // Drops every sink (the owner is going away).
    void Clear();

private:
    struct Connection {
        DWORD cookie;
        ComPtr<IDispatch> sink;
    };
    IConnectionPointContainer& m_container;
    IID m_iid;
    size_t m_limit;
    std::function<void(IDispatch*)> m_onChanged;
    std::vector<Connection> m_sinks;
    DWORD m_nextCookie{1};
};

// The points of one container, for its IConnectionPointContainer members.
class TConnectionPoints {
public:
    explicit TConnectionPoints(IConnectionPointContainer& container) : m_container(container) {}
    TConnectionPoint& Add(const IID& iid, size_t sinkLimit, std::function<void(IDispatch*)> onChanged);
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** points);
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point);
    void Clear();

private:
    IConnectionPointContainer& m_container;
    std::vector<std::unique_ptr<TConnectionPoint>> m_points;
};

} // namespace kv
