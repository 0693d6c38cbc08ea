#pragma once
// The one sort routine of the game's tables: a deterministic, stable merge
// sort that stays safe with an inconsistent comparator (table sorts draw random
// numbers inside their comparators). Whatever the comparator answers, every
// element is visited a bounded number of times, no index leaves the range and
// the result is a permutation of the input; for the same comparator answers
// the result is the same on every machine.

#include <cstddef>
#include <utility>
#include <vector>

namespace varnok {

// less(a, b) returns true when a must come before b.
template <typename T, typename Less>
void StableSort(T* items, std::size_t count, Less less) {
    if (count < 2) return;
    std::vector<T> scratch(items, items + count);
    T* src = scratch.data();
    T* dst = items;
    // Bottom-up merge: runs of width 1, 2, 4, ... copied alternately between
    // the two buffers. Each merge takes from the left run unless the comparator
    // says the right element comes strictly first, which keeps equal elements
    // in order and bounds the work whatever the comparator answers.
    bool inItems = true;  // the current data lives in `items`
    for (std::size_t width = 1; width < count; width *= 2) {
        T* from = inItems ? items : src;
        T* to = inItems ? src : dst;
        for (std::size_t lo = 0; lo < count; lo += 2 * width) {
            std::size_t mid = lo + width < count ? lo + width : count;
            std::size_t hi = lo + 2 * width < count ? lo + 2 * width : count;
            std::size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                if (less(from[j], from[i]))
                    to[k++] = std::move(from[j++]);
                else
                    to[k++] = std::move(from[i++]);
            }
            while (i < mid) to[k++] = std::move(from[i++]);
            while (j < hi) to[k++] = std::move(from[j++]);
        }
        inItems = !inItems;
    }
    if (!inItems) {
        for (std::size_t n = 0; n < count; ++n) items[n] = std::move(src[n]);
    }
}

template <typename T, typename Less>
void StableSort(std::vector<T>& items, Less less) {
    StableSort(items.data(), items.size(), less);
}

}  // namespace varnok
