#pragma once
// Process-wide tables behind the 32-bit handles (HDC, HPEN, HWND, ...).
// A handle packs a kind tag, a slot index and the slot's generation, so a
// stale handle, a handle of another kind or an invented number is refused
// instead of reaching freed memory. Handles are never 0.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace kv {

using HandleValue = uint32_t;

// The tables' lock. Every drawing call looks its handles up, and a lookup
// holds the lock for a few instructions only: an uncontended take and
// release are one atomic exchange and one store, where a system mutex
// costs two library calls.
class HandleTableLock {
public:
    void lock() {
        for (int spins = 0; m_held.exchange(true, std::memory_order_acquire); ++spins) {
            while (m_held.load(std::memory_order_relaxed)) {
                // Another thread holds it; give the processor away rather
                // than spin against a holder that was preempted.
                if (++spins > 64) std::this_thread::yield();
            }
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

template <class T> class HandleTable {
public:
    // kind: 1..31, distinct for every table in the process.
    explicit HandleTable(uint32_t kind) : m_kind(kind & 0x1F) {}

    HandleValue Add(std::shared_ptr<T> object) {
        std::lock_guard lock(m_mutex);
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            if (m_slots.size() >= kMaxSlots) throw Exception("Out of handles");
            m_slots.push_back(Slot{});
            index = static_cast<uint32_t>(m_slots.size() - 1);
        }
        Slot& slot = m_slots[index];
        slot.object = std::move(object);
        return Pack(index, slot.generation);
    }

    // The object behind a handle, or null when the handle is not a live one of this table.
    std::shared_ptr<T> Find(HandleValue handle) const {
        std::lock_guard lock(m_mutex);
        const Slot* slot = Lookup(handle);
        return slot ? slot->object : nullptr;
    }

    // Like Find, but a bad handle is an error.
    std::shared_ptr<T> Get(HandleValue handle) const {
        auto object = Find(handle);
        if (!object) throw EInvalidHandle("Invalid handle");
        return object;
    }

    // Frees the handle; false when it was not live. Users that still hold the
    // object through Find keep it until they let it go.
    bool Remove(HandleValue handle) {
        std::shared_ptr<T> doomed; // destroyed outside the lock
        std::lock_guard lock(m_mutex);
        Slot* slot = const_cast<Slot*>(Lookup(handle));
        if (!slot) return false;
        doomed = std::move(slot->object);
        slot->generation = (slot->generation + 1) & kGenerationMask;
        m_free.push_back(Index(handle));
        return true;
    }

    bool IsValid(HandleValue handle) const { return Find(handle) != nullptr; }

    size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_slots.size() - m_free.size();
    }

    // Every live object, for enumeration.
    template <class F> void ForEach(F&& f) const {
        std::vector<std::pair<HandleValue, std::shared_ptr<T>>> live;
        {
            std::lock_guard lock(m_mutex);
            for (uint32_t i = 0; i < m_slots.size(); ++i)
                if (m_slots[i].object) live.emplace_back(Pack(i, m_slots[i].generation), m_slots[i].object);
        }
        for (auto& [h, o] : live) f(h, o);
    }

private:
    static constexpr uint32_t kIndexBits = 20;
    static constexpr uint32_t kGenerationBits = 7;
    static constexpr uint32_t kMaxSlots = (1u << kIndexBits) - 1;
    static constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;

    struct Slot {
        std::shared_ptr<T> object;
        uint32_t generation = 0;
    };

    HandleValue Pack(uint32_t index, uint32_t generation) const {
        // index + 1 keeps every handle non-zero.
        return (m_kind << 27) | (generation << kIndexBits) | (index + 1);
    }
    static uint32_t Index(HandleValue h) { return (h & ((1u << kIndexBits) - 1)) - 1; }

    const Slot* Lookup(HandleValue handle) const {
        if ((handle >> 27) != m_kind) return nullptr;
        if ((handle & ((1u << kIndexBits) - 1)) == 0) return nullptr;
        uint32_t index = Index(handle);
        if (index >= m_slots.size()) return nullptr;
        const Slot& slot = m_slots[index];
        if (!slot.object || slot.generation != ((handle >> kIndexBits) & kGenerationMask)) return nullptr;
        return &slot;
    }

    uint32_t m_kind;
    mutable HandleTableLock m_mutex;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_free;
};

} // namespace kv
