#pragma once
// World tables: every population of the game world (countries, cities,
// stadiums, clubs, players, managers, staff, agents, users) lives in a named,
// fixed-capacity table of owned objects. An object's slot number is its index,
// the index part of every ObjectRef that names it, so references stay valid
// across save and load. Slot 0 is never used: index 0 means no object.
//
// WorldTableBase holds what does not depend on the item type (name, flags,
// counts, the index lists handed out, the optional extra list);
// WorldTable<Item> owns the items. A table class derives from
// WorldTable<Item>, overrides NewItem when its items need more than default
// construction, and overrides Clear (calling the base Clear) when it has
// members of its own to reset.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "base/dyn_array.h"
#include "base/ptr_list.h"
#include "base/random.h"
#include "base/random_range.h"

namespace varnok {

// What a table answers when it places nothing.
inline constexpr std::int32_t kNoIndex = -999;
// Result codes of tables and their loaders.
inline constexpr std::int32_t kTableOk = 0;
inline constexpr std::int32_t kTableFailed = 4;

// The int arrays of slot indices a table hands out.
using IndexList = DynArray<std::int32_t>;

class WorldTableBase {
public:
    // Flag bits: bit 1 is set by Create; Clear clears bit 0 and bit 1.
    static constexpr std::uint32_t kFlagBit0 = 0x1;
    static constexpr std::uint32_t kFlagCreated = 0x2;
    // The name field holds at most 15 characters and the terminator.
    static constexpr std::size_t kNameSize = 16;
    // Largest capacity: every index must fit the 16-bit index of an ObjectRef.
    static constexpr std::int32_t kMaxCapacity = 65535;

    WorldTableBase() = default;
    virtual ~WorldTableBase() = default;
    WorldTableBase(const WorldTableBase&) = delete;
    WorldTableBase& operator=(const WorldTableBase&) = delete;

    // Empties the table: deletes every item, frees the slots, the index lists
    // and the extra list, clears the name, the created flag, bit 0 and the
    // spare word.
    virtual void Clear() = 0;

    const char* Name() const { return name_; }
    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t bits) { flags_ |= bits; }
    void ClearFlags(std::uint32_t bits) { flags_ &= ~bits; }
    bool IsCreated() const { return (flags_ & kFlagCreated) != 0; }
    // Capacity + 1 (slot 0 included); 0 before Create.
    std::int32_t SlotCount() const { return slotCount_; }
    // Number of occupied slots.
    std::int32_t UsedCount() const { return usedCount_; }
    // True for 0 < index < slot count.
    bool IsValidIndex(std::int32_t index) const { return index > 0 && index < slotCount_; }

    // Index lists handed out by NewIndexList. Giving one back frees it: 1, or
    // 0 (nothing freed) when the list was not handed out by this table.
    std::int32_t ReleaseIndexList(IndexList* list);
    std::int32_t IssuedListCount() const { return issued_.Count(); }

    // The optional owned extra int array (freed by Clear; a borrowed buffer
    // inside it is left alone). Setting a new one frees the old one.
    IndexList* ExtraList() const { return extra_.get(); }
    void SetExtraList(std::unique_ptr<IndexList> list) { extra_ = std::move(list); }

    std::uint32_t SpareWord() const { return spare_; }
    void SetSpareWord(std::uint32_t value) { spare_ = value; }

protected:
    // Copies at most 15 characters of name (null gives an empty name).
    void SetName(const char* name);
    // Adds a list to those handed out (the table owns it from now on).
    void IssueIndexList(IndexList* list) { issued_.Append(list); }
    void FreeIssuedLists() { issued_.Clear(); }
    // The base part of Clear: name, index lists, extra list, flags, spare word
    // and the slot count. The item array is the derived class's.
    void ClearBaseState();

    std::int32_t slotCount_ = 0;
    std::int32_t usedCount_ = 0;

private:
    std::uint32_t flags_ = 0;
    char name_[kNameSize] = {};
    PtrList<IndexList> issued_;
    std::unique_ptr<IndexList> extra_;
    std::uint32_t spare_ = 0;
};

template <typename Item>
class WorldTable : public WorldTableBase {
public:
    // Per-item function: non-zero stops a walk.
    using ItemFn = std::int32_t (*)(Item* item, void* user);
    // Filter: non-zero selects the item.
    using FilterFn = std::int32_t (*)(void* user, Item* item);

    WorldTable() = default;
    ~WorldTable() override { ReleaseItems(); }

    void Clear() override {
        ReleaseItems();
        ClearBaseState();
    }

    // Clears the table, then sets it up with `capacity` free slots (plus the
    // unused slot 0) and the name. 0, or 4 when the capacity is negative or
    // above kMaxCapacity or memory runs out (the table is then cleared).
    std::int32_t Create(const char* name, std::int32_t capacity) {
        Clear();
        if (capacity < 0 || capacity > kMaxCapacity) return kTableFailed;
        items_ = new (std::nothrow) Item*[static_cast<std::size_t>(capacity) + 1]();
        if (!items_) {
            Clear();
            return kTableFailed;
        }
        SetName(name);
        slotCount_ = capacity + 1;
        SetFlags(kFlagCreated);
        return kTableOk;
    }

    // Constructs a new item in a free slot 0 < index < slot count and answers
    // the index; kNoIndex (nothing changed) for any other index, an occupied
    // slot, or an item that could not be made.
    std::int32_t AddAt(std::int32_t index) {
        if (!IsValidIndex(index) || items_[index]) return kNoIndex;
        Item* item = NewItem();
        if (!item) return kNoIndex;
        items_[index] = item;
        ++usedCount_;
        return index;
    }

    // Stores an item made elsewhere in a free slot 0 < index < slot count;
    // the table owns it from then on and `item` is emptied. The index, or
    // kNoIndex (nothing changed, `item` kept) for any other index, an
    // occupied slot or a null item.
    std::int32_t Adopt(std::int32_t index, std::unique_ptr<Item>& item) {
        if (!item || !IsValidIndex(index) || items_[index]) return kNoIndex;
        items_[index] = item.release();
        ++usedCount_;
        return index;
    }
    // Deletes the item of a slot: true when there was one.
    bool DeleteAt(std::int32_t index) {
        if (!IsValidIndex(index) || !items_[index]) return false;
        delete items_[index];
        items_[index] = nullptr;
        --usedCount_;
        return true;
    }
    // The item in slot index, or null (free slot, index out of range).
    Item* GetItem(std::int32_t index) const { return IsValidIndex(index) ? items_[index] : nullptr; }

    // A random occupied slot's item: slots 1 .. slot count - 1 are drawn on
    // the given generator (the global one when null) until one is occupied.
    // A sparse table does not draw for ever: after kRandomItemDraws times
    // the slot count, the first occupied slot from the last drawn one on
    // (wrapping) is taken. Null when the table holds nothing.
    Item* GetRandomItem(MinStdRandom* generator = nullptr) const {
        if (usedCount_ < 1) return nullptr;
        const std::int64_t draws = static_cast<std::int64_t>(slotCount_) * kRandomItemDraws;
        std::int32_t drawn = 1;
        for (std::int64_t d = 0; d < draws; ++d) {
            drawn = MinStdRandomInRange(generator, 1, slotCount_ - 1);
            if (Item* item = GetItem(drawn)) return item;
        }
        for (std::int32_t k = 0; k < slotCount_ - 1; ++k) {
            if (Item* item = GetItem(1 + (drawn - 1 + k) % (slotCount_ - 1))) return item;
        }
        return nullptr;
    }
    // Draws per slot GetRandomItem makes before it scans.
    static constexpr std::int32_t kRandomItemDraws = 8;

    // Calls fn(item, user) for every occupied slot from 1 upward. 4 as soon as
    // a call answers non-zero, 0 after the last; 0 at once for a null fn.
    std::int32_t ForEach(ItemFn fn, void* user) {
        if (!fn) return kTableOk;
        return ForEach([fn, user](Item& item) { return fn(&item, user); });
    }
    // The same with any callable fn(Item&) answering an integer.
    template <typename Fn>
    requires std::is_invocable_v<Fn&, Item&> std::int32_t ForEach(Fn&& fn) {
        for (std::int32_t i = 1; i < slotCount_; ++i) {
            if (items_[i] && fn(*items_[i]) != 0) return kTableFailed;
        }
        return kTableOk;
    }

    // Selects occupied slots (from 1) for which filter(user, item) is non-zero
    // (every occupied slot without a filter).
    // Without a list: the number selected; with a filter and a non-zero limit
    // the count stops at the limit.
    // With a list: a list of no capacity is first sized for min(count, limit)
    // (limit 0: count); the selected indices are then appended in slot order.
    // The result is the number appended, or the list's length as soon as the
    // list is full.
    std::int32_t CollectIndices(void* user, IndexList* list, FilterFn filter, std::int32_t limit) {
        if (!list) return CountSelected(user, filter, limit);
        if (list->Capacity() == 0) {
            std::int32_t count = CountSelected(user, filter, limit);
            if (limit > 0 && count > limit) count = limit;
            if (count <= 0 || !list->ResizeInts(count)) return 0;
        }
        std::int32_t appended = 0;
        for (std::int32_t i = 1; i < slotCount_; ++i) {
            if (!Selected(i, user, filter)) continue;
            if (!list->Add(i)) return list->Count();
            ++appended;
            if (list->Count() >= list->Capacity()) return list->Count();
        }
        return appended;
    }

    // The same selection in a new list sized to the count (limit applied),
    // owned by the table and kept among its handed-out lists until given back
    // with ReleaseIndexList or freed by Clear. Null when nothing is selected.
    IndexList* NewIndexList(void* user, FilterFn filter, std::int32_t limit) {
        std::int32_t count = CountSelected(user, filter, limit);
        if (limit > 0 && count > limit) count = limit;
        if (count <= 0) return nullptr;
        auto* list = new (std::nothrow) IndexList();
        if (!list) return nullptr;
        if (!list->ResizeInts(count)) {
            delete list;
            return nullptr;
        }
        CollectIndices(user, list, filter, limit);
        IssueIndexList(list);
        return list;
    }

    // Deletes every item, frees the handed-out index lists; used count 0. The
    // slots stay (the table is still created).
    void DeleteAll() {
        for (std::int32_t i = 1; i < slotCount_; ++i) {
            delete items_[i];
            items_[i] = nullptr;
        }
        FreeIssuedLists();
        usedCount_ = 0;
    }

    // The daily update most tables run: 0 at once unless the clock step
    // carries the new-day bit (the clock's IsNewDay); 0 at once when mode is
    // given, is 1 and the table is not created; otherwise fn(item, mode) for
    // every item, 4 when one answers non-zero, else 0.
    template <class Clock>
    std::int32_t DailyUpdate(const Clock& clock, ItemFn fn, std::int32_t* mode) {
        if (!clock.IsNewDay()) return kTableOk;
        if (mode && *mode == 1 && !IsCreated()) return kTableOk;
        return ForEach(fn, mode);
    }

protected:
    // The slot array (slot count entries, slot 0 unused) for tables that
    // reorder their own slots; null before Create.
    Item** SlotArray() const { return items_; }
    // Makes a new item for AddAt; null when it cannot be made.
    virtual Item* NewItem() { return new (std::nothrow) Item(); }

private:
    bool Selected(std::int32_t i, void* user, FilterFn filter) const {
        return items_[i] && (!filter || filter(user, items_[i]) != 0);
    }
    std::int32_t CountSelected(void* user, FilterFn filter, std::int32_t limit) const {
        std::int32_t count = 0;
        for (std::int32_t i = 1; i < slotCount_; ++i) {
            if (!Selected(i, user, filter)) continue;
            ++count;
            if (filter && limit > 0 && count >= limit) break;
        }
        return count;
    }
    void ReleaseItems() {
        if (items_) DeleteAll();
        delete[] items_;
        items_ = nullptr;
        usedCount_ = 0;
    }

    Item** items_ = nullptr;
};

}  // namespace varnok
