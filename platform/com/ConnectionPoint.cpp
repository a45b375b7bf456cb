/*
 * Keeps the event sinks of an object. TConnectionPoints owns one TConnectionPoint per outgoing
 * interface, finds a point by IID and lists the points. Each point holds its advised sinks as
 * IDispatch references, keyed by a cookie. A point has no reference count of its own and forwards
 * AddRef and Release to the container. Both lists are handed out through TSnapshotEnum, which
 * copies the current items and holds a reference to each, so an Advise or Unadvise during an
 * enumeration does not change what it returns.
 */
#include "platform/com/ConnectionPoint.h"

#include <algorithm>
#include <atomic>

namespace kv {

namespace {

// An enumerator over a snapshot of interfaces taken when it was made; each
// item handed out carries a new reference.
template <class IEnum, class Item> class TSnapshotEnum final : public IEnum {
public:
    explicit TSnapshotEnum(std::vector<std::pair<ComPtr<IUnknown>, Item>> items) : m_items(std::move(items)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IUnknown::Iid || iid == IEnum::Iid) {
            *object = static_cast<IEnum*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refCount; }
    // The count starts at 0, the creator's AddRef takes it to 1, and the enumerator deletes itself
    // when the last reference goes.
    ULONG Release() override {
        ULONG n = --m_refCount;
        if (n == 0) delete this;
        return n;
    }
    // Copies up to count items from the current position and AddRefs each interface it hands out,
    // which the caller must release. fetched may be null only when count is at most 1. With 5
    // items, position 3 and count 4, two items come back with S_FALSE.
    HRESULT Next(ULONG count, Item* items, ULONG* fetched) override {
        if (!items || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        for (; n < count && m_position < m_items.size(); ++n, ++m_position) {
            items[n] = m_items[m_position].second;
            m_items[m_position].first->AddRef();
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    // Advances by no more than the items left: skipping 4 with 2 left moves to the end and returns
    // S_FALSE.
    HRESULT Skip(ULONG count) override {
        size_t left = m_items.size() - m_position;
        m_position += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(IEnum** copy) override {
        if (!copy) return E_POINTER;
        // The clone copies the snapshot, which adds a reference for every held interface, and it
        // keeps the current position.
        auto* clone = new (std::nothrow) TSnapshotEnum(m_items);
        if (!clone) return E_OUTOFMEMORY;
        clone->m_position = m_position;
        clone->AddRef();
        *copy = clone;
        return S_OK;
    }

private:
    std::vector<std::pair<ComPtr<IUnknown>, Item>> m_items;
    size_t m_position{0};
    std::atomic<ULONG> m_refCount{0};
};

// Gives the caller a new enumerator that already holds the one reference the caller owns.
template <class IEnum, class Item> HRESULT GiveEnum(std::vector<std::pair<ComPtr<IUnknown>, Item>> items, IEnum** out) {
    auto* e = new (std::nothrow) TSnapshotEnum<IEnum, Item>(std::move(items));
    if (!e) return E_OUTOFMEMORY;
    e->AddRef();
    *out = e;
    return S_OK;
}

} // namespace

TConnectionPoint::TConnectionPoint(IConnectionPointContainer& container, const IID& iid, size_t sinkLimit,
                                   std::function<void(IDispatch*)> onChanged)
    : m_container(container), m_iid(iid), m_limit(sinkLimit), m_onChanged(std::move(onChanged)) {}

HRESULT TConnectionPoint::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (iid == IUnknown::Iid || iid == IConnectionPoint::Iid) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TConnectionPoint::AddRef() {
    // The point's lifetime is the container's, so a reference taken on the point keeps the whole
    // object alive.
    return m_container.AddRef();
}

ULONG TConnectionPoint::Release() {
    return m_container.Release();
}

HRESULT TConnectionPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = m_iid;
    return S_OK;
}

HRESULT TConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    if (!container) return E_POINTER;
    *container = &m_container;
    m_container.AddRef();
    return S_OK;
}

HRESULT TConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    if (m_limit && m_sinks.size() >= m_limit) return CONNECT_E_ADVISELIMIT;
    ComPtr<IDispatch> dispatch;
    // The event interface itself is a dispatch interface; any IDispatch will do.
    if (FAILED(sink->QueryInterface(m_iid, dispatch.OutVoid())) || !dispatch)
        if (FAILED(sink->QueryInterface(IDispatch::Iid, dispatch.OutVoid())) || !dispatch)
            return CONNECT_E_CANNOTCONNECT;
    try {
        // The connection is stored before any cookie is issued, so a failed allocation leaves no
        // partial entry and the caller's cookie stays 0.
        m_sinks.push_back(Connection{m_nextCookie, dispatch});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *cookie = m_nextCookie++;
    // Cookie 0 is never issued because Unadvise reads 0 as no connection; after 0xFFFFFFFF the
    // counter wraps to 1.
    if (m_nextCookie == 0) m_nextCookie = 1;
    // The owner is told the first sink, and an Advise changes it only when the list was empty.
    if (m_onChanged) m_onChanged(Sink());
    return S_OK;
}

HRESULT TConnectionPoint::Unadvise(DWORD cookie) {
    auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [&](const Connection& c) { return c.cookie == cookie; });
    if (cookie == 0 || it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
    // The sink may be the one running now: its last reference goes after
    // the owner has heard of the change.
    ComPtr<IDispatch> leaving = std::move(it->sink);
    m_sinks.erase(it);
    if (m_onChanged) m_onChanged(Sink());
    return S_OK;
}

HRESULT TConnectionPoint::EnumConnections(IEnumConnections** connections) {
    if (!connections) return E_POINTER;
    *connections = nullptr;
    try {
        std::vector<std::pair<ComPtr<IUnknown>, CONNECTDATA>> items;
        for (const Connection& c : m_sinks) {
            IUnknown* unknown = c.sink.Get();
            // pUnk is the stored IDispatch pointer itself; the enumerator adds a reference to it
            // each time Next hands it out.
            items.emplace_back(ComPtr<IUnknown>(unknown), CONNECTDATA{unknown, c.cookie});
        }
        return GiveEnum<IEnumConnections>(std::move(items), connections);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

void TConnectionPoint::Clear() {
    // The swap empties m_sinks before any sink is released, so the releases run when the local
    // vector dies, against a list that is already empty.
    std::vector<Connection> gone;
    gone.swap(m_sinks);
}

TConnectionPoint& TConnectionPoints::Add(const IID& iid, size_t sinkLimit, std::function<void(IDispatch*)> onChanged) {
    // Points are held through unique_ptr, so the returned reference stays valid as more points are
    // added.
    m_points.push_back(std::make_unique<TConnectionPoint>(m_container, iid, sinkLimit, std::move(onChanged)));
    return *m_points.back();
}

HRESULT TConnectionPoints::EnumConnectionPoints(IEnumConnectionPoints** points) {
    if (!points) return E_POINTER;
    *points = nullptr;
    try {
        std::vector<std::pair<ComPtr<IUnknown>, IConnectionPoint*>> items;
        for (const auto& p : m_points) {
            IConnectionPoint* point = p.get();
            items.emplace_back(ComPtr<IUnknown>(point), point);
        }
        return GiveEnum<IEnumConnectionPoints>(std::move(items), points);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT TConnectionPoints::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    // A linear search by IID in the order the points were added; if two points share an IID, the
    // first one wins.
    for (const auto& p : m_points)
        if (p->Iid() == iid) {
            *point = p.get();
            p->AddRef();
            return S_OK;
        }
    return CONNECT_E_NOCONNECTION;
}

void TConnectionPoints::Clear() {
    for (const auto& p : m_points)
        p->Clear();
}

} // namespace kv
