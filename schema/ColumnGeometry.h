#pragma once
// Where the columns lie across the schedule view, from one table of 64-bit
// prefix sums over the header section widths (normal view) and the grid row
// heights plus their one-pixel lines (flipped view). The table is rebuilt
// once after a change of sizes, of the first column shown or of the list, so
// that every query between two changes costs O(1), a position O(log C).
#include <cstdint>
#include <vector>

namespace kv {

class ColumnGeometry {
public:
    bool Valid() const { return m_valid; }
    void Invalidate() { m_valid = false; }
    // Starts a rebuild for count columns; Set gives column i its two sizes.
    void Reset(int count);
    void Set(int i, int normalSize, int flippedSize) {
        m_normal[i + 1] = m_normal[i] + normalSize;
        m_flipped[i + 1] = m_flipped[i] + flippedSize + 1;
    }
    void Done() { m_valid = true; }

    int Count() const { return static_cast<int>(m_normal.size()) - 1; }
    // The sizes of columns 0 .. i - 1 added up (flipped: each with its line).
    int64_t NormalBefore(int i) const { return m_normal[i]; }
    int64_t FlippedBefore(int i) const { return m_flipped[i]; }
    // The column whose range holds pos; ranges start at column first (at
    // position 0). Count - 1 beyond the last; -1 without columns.
    int IndexAt(bool flipped, int64_t pos, int first) const;

private:
    std::vector<int64_t> m_normal{0};
    std::vector<int64_t> m_flipped{0};
    bool m_valid = false;
};

} // namespace kv
