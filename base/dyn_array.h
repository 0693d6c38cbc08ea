#pragma once
// A dynamic array of fixed-size entries {buffer, count, capacity, borrowed}:
// the int arrays, reference lists and list-row arrays of the whole game.
// The array has a fixed capacity chosen when it is (re)created; entries are
// appended only while there is room. A borrowed buffer belongs to someone
// else and is never freed by the array.

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "base/list_row.h"
#include "base/object_ref.h"
#include "base/stable_sort.h"

namespace varnok {

template <typename T>
class DynArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are plain records");

public:
    DynArray() = default;
    ~DynArray() { Release(); }
    DynArray(const DynArray&) = delete;
    DynArray& operator=(const DynArray&) = delete;
    DynArray(DynArray&& other) noexcept { TakeFrom(other); }
    DynArray& operator=(DynArray&& other) noexcept {
        if (this != &other) {
            Release();
            TakeFrom(other);
        }
        return *this;
    }

    // Frees the buffer unless it is borrowed and zeroes the header.
    void Release() {
        if (buffer_ && !borrowed_) delete[] buffer_;
        buffer_ = nullptr;
        count_ = 0;
        capacity_ = 0;
        borrowed_ = false;
    }

    // Re-creates the array with room for n entries, count 0, every entry zero.
    // With an external buffer (which must hold n entries) the array borrows
    // it; otherwise it allocates n + 1 entries of its own. Returns 1, or 0 for
    // n <= 0 or when memory runs out (the array is then empty).
    std::int32_t Resize(std::int32_t n, T* external = nullptr) {
        Release();
        if (n <= 0) return 0;
        if (external) {
            std::fill_n(external, n, T{});
            buffer_ = external;
            borrowed_ = true;
        } else {
            buffer_ = new (std::nothrow) T[static_cast<std::size_t>(n) + 1]();
            if (!buffer_) return 0;
        }
        capacity_ = n;
        return 1;
    }

    // Appends a copy when count < capacity: 1, else 0 and nothing changes.
    std::int32_t Add(const T& entry) {
        if (count_ >= capacity_) return 0;
        buffer_[count_++] = entry;
        return 1;
    }

    std::int32_t Count() const { return count_; }
    std::int32_t Capacity() const { return capacity_; }
    bool IsBorrowed() const { return borrowed_; }
    T* Data() { return buffer_; }
    const T* Data() const { return buffer_; }
    // Entry i of those in use, or null outside 0..count-1.
    T* At(std::int32_t i) { return InUse(i) ? buffer_ + i : nullptr; }
    const T* At(std::int32_t i) const { return InUse(i) ? buffer_ + i : nullptr; }
    // Sets the number of entries in use, limited to 0..capacity.
    void SetCount(std::int32_t n) { count_ = std::clamp(n, 0, capacity_); }

    T* begin() { return buffer_; }
    T* end() { return buffer_ ? buffer_ + count_ : nullptr; }
    const T* begin() const { return buffer_; }
    const T* end() const { return buffer_ ? buffer_ + count_ : nullptr; }

    // Sorts the entries in use, stably, with a three-way compare(a, b) that
    // is negative when a comes first. Returns 0.
    template <typename Compare>
    std::int32_t Sort(Compare compare) {
        if (count_ > 0) {
            StableSort(buffer_, static_cast<std::size_t>(count_),
                       [&](const T& a, const T& b) { return compare(a, b) < 0; });
        }
        return 0;
    }

    // Int arrays.
    std::int32_t ResizeInts(std::int32_t n,
                            std::int32_t* external = nullptr) requires std::same_as<T, std::int32_t> {
        return Resize(n, external);
    }

    // Lists of 4-byte words (event words) and of 8-byte pairs (match
    // events): as Resize, every entry cleared.
    std::int32_t AllocateWords(std::int32_t n, T* external = nullptr) requires(sizeof(T) == 4) {
        return Resize(n, external);
    }
    std::int32_t AllocatePairs(std::int32_t n, T* external = nullptr) requires(sizeof(T) == 8) {
        return Resize(n, external);
    }

    // Reference lists.
    std::int32_t Allocate(std::int32_t n, ObjectRef* external = nullptr) requires std::same_as<T, ObjectRef> {
        return Resize(n, external);
    }
    bool ContainsRef(const ObjectRef& ref) const requires std::same_as<T, ObjectRef> {
        return std::find(begin(), end(), ref) != end();
    }

    // List-row arrays.
    std::int32_t ResizeRows(std::int32_t n, ListRow* external = nullptr) requires std::same_as<T, ListRow> {
        return Resize(n, external);
    }
    // Copies row n into out; a row outside those in use copies as an empty row.
    ListRow& CopyRow(ListRow& out, std::int32_t n) const requires std::same_as<T, ListRow> {
        const ListRow* row = At(n);
        return out.Assign(row ? *row : ListRow());
    }

private:
    bool InUse(std::int32_t i) const {
        return static_cast<std::uint32_t>(i) < static_cast<std::uint32_t>(count_);
    }
    void TakeFrom(DynArray& other) {
        buffer_ = std::exchange(other.buffer_, nullptr);
        count_ = std::exchange(other.count_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        borrowed_ = std::exchange(other.borrowed_, false);
    }

    T* buffer_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    bool borrowed_ = false;
};

// A list of object references.
using RefList = DynArray<ObjectRef>;

}  // namespace varnok
