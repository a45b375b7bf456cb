#pragma once
// A set of the values of a small enumeration, as the framework's state and
// style flags and the shift state are kept: up to 64 members, one bit each.
#include <cstdint>
#include <initializer_list>

namespace kv {

template <class E> class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items) {
        for (E e : items)
            m_bits |= Bit(e);
    }

    constexpr bool Contains(E e) const { return (m_bits & Bit(e)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr uint64_t Bits() const { return m_bits; }

    constexpr TSet& operator+=(E e) {
        m_bits |= Bit(e);
        return *this;
    }
    constexpr TSet& operator-=(E e) {
        m_bits &= ~Bit(e);
        return *this;
    }
    constexpr TSet& operator+=(TSet s) {
        m_bits |= s.m_bits;
        return *this;
    }
    constexpr TSet& operator-=(TSet s) {
        m_bits &= ~s.m_bits;
        return *this;
    }
    friend constexpr TSet operator+(TSet a, TSet b) { return a += b; }
    friend constexpr TSet operator-(TSet a, TSet b) { return a -= b; }
    friend constexpr TSet operator+(TSet a, E e) { return a += e; }
    friend constexpr TSet operator-(TSet a, E e) { return a -= e; }
    // The common members.
    friend constexpr TSet operator*(TSet a, TSet b) {
        TSet r;
        r.m_bits = a.m_bits & b.m_bits;
        return r;
    }
    friend constexpr bool operator==(TSet, TSet) = default;

    // Sets or clears one member.
    constexpr void Include(E e, bool on) { on ? (*this += e) : (*this -= e); }

private:
    static constexpr uint64_t Bit(E e) { return uint64_t(1) << static_cast<unsigned>(e); }
    uint64_t m_bits = 0;
};

} // namespace kv
