/*
 * Identifies a place by two ints and makes it usable as a key: ordered by section and then row,
 * hashable, and printable in debug output.
 */
#pragma once

#include <QDebug>

#include <cstddef>
#include <functional>

namespace ui {

// A place in a sectioned list or grid: the section and the row (a grid calls the row its item).
struct IndexPath {
    int section = 0;
    int row = 0;

    // The arguments come item first but the fields section first, so forItem(3, 1) is {1, 3}.
    static IndexPath forItem(int item, int section) { return {section, item}; }
    static IndexPath forRow(int row, int section) { return {section, row}; }
    int item() const { return row; }

    friend bool operator==(const IndexPath &a, const IndexPath &b) {
        return a.section == b.section && a.row == b.row;
    }
    friend bool operator!=(const IndexPath &a, const IndexPath &b) { return !(a == b); }
    friend bool operator<(const IndexPath &a, const IndexPath &b) {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
};

inline QDebug operator<<(QDebug d, const IndexPath &p) {
    QDebugStateSaver saver(d);
    d.nospace() << "IndexPath(" << p.section << ", " << p.row << ")";
    return d;
}

} // namespace ui

template <> struct std::hash<ui::IndexPath> {
    std::size_t operator()(const ui::IndexPath &p) const noexcept {
        // Section 1, row 2 becomes 0x100000002. The cast to unsigned keeps a negative row's sign
        // from spreading into the section's bits.
        return std::hash<long long>()((static_cast<long long>(p.section) << 32) ^
                                      static_cast<unsigned>(p.row));
    }
};
