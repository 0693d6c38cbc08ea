/*
 * Hands out heaps by slot index: creation finds the lowest free slot, applies a size override set
 * for the name, builds the heap and only then stores it, so a failed creation leaves the slots as
 * they were. Lookup and destruction work on the same slots, where pools sit as BlockHeap pointers.
 * An override counts only for heaps created after it is set, and DestroyAll wipes the overrides
 * together with the heaps.
 */
#include "base/heap_manager.h"

#include <algorithm>
#include <cstring>

#include "base/output_hooks.h"

namespace varnok {
namespace {

// The element past the last '>' stays zero from the initialiser and ends the text.
constexpr std::array<char, HeapManager::kReportBarLength + 1> MakeReportBar() {
    std::array<char, HeapManager::kReportBarLength + 1> bar{};
    for (std::size_t i = 0; i < HeapManager::kReportBarLength; ++i) bar[i] = '>';
    return bar;
}

constexpr std::array<char, HeapManager::kReportBarLength + 1> kReportBar = MakeReportBar();

bool SameName(const char* stored, const char* name) {
    return std::strncmp(stored, name, BlockHeap::kNameLength) == 0;
}

}  // namespace

HeapManager::HeapManager() {
    DestroyAll();
}

HeapManager::~HeapManager() {
    DestroyAll();
}

std::int32_t HeapManager::FirstFreeSlot() const {
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        if (!slots_[i]) return i;
    }
    return -1;
}

// 0 means no override, so an entry stored with size 0 has no effect.
std::uint32_t HeapManager::SizeOverride(const char* name) const {
    if (!sizeTableLoaded_ || !name || !*name) return 0;
    for (const HeapInfo& entry : sizeTable_) {
        if (entry.name[0] != '\0' && SameName(entry.name, name)) return entry.size;
    }
    return 0;
}

// `slot` must be free, because the move would delete a heap already held there.
std::int32_t HeapManager::Install(std::int32_t slot, std::unique_ptr<BlockHeap> heap) {
    heap->SetId(slot + 1);
    slots_[slot] = std::move(heap);
    return slot;
}

std::int32_t HeapManager::CreateBlockHeap(std::uint32_t size, const char* name, std::int32_t value) {
    const std::int32_t slot = FirstFreeSlot();
    if (slot < 0) return -1;
    if (const std::uint32_t sized = SizeOverride(name)) size = sized;
    auto heap = std::make_unique<BlockHeap>();
    if (!heap->Create(size, name, value)) return -1;
    return Install(slot, std::move(heap));
}

std::int32_t HeapManager::CreatePoolHeap(std::uint32_t elementSize, std::uint32_t count, const char* name,
                                         std::int32_t value) {
    const std::int32_t slot = FirstFreeSlot();
    if (slot < 0) return -1;
    // An override only raises the count: 500 asked with an override of 800 gives 800, with one of
    // 300 it stays 500.
    count = std::max(count, SizeOverride(name));
    auto pool = std::make_unique<PoolHeap>();
    if (!pool->Create(elementSize, count, name, value)) return -1;
    return Install(slot, std::move(pool));
}

BlockHeap* HeapManager::Heap(std::int32_t index) const {
    return index >= 0 && index < kSlotCount ? slots_[index].get() : nullptr;
}

PoolHeap* HeapManager::Pool(std::int32_t index) const {
    BlockHeap* heap = Heap(index);
    // IsPool must be tested before the cast, as both kinds of heap share the slots.
    return heap && heap->IsPool() ? static_cast<PoolHeap*>(heap) : nullptr;
}

std::int32_t HeapManager::DestroyHeap(BlockHeap* heap) {
    if (!heap) return 0;
    for (auto& slot : slots_) {
        // Only addresses are compared, so `heap` itself is not dereferenced by the search.
        if (slot.get() == heap) {
            slot.reset();
            return 1;
        }
    }
    if (heap == &builtIn_) {
        builtIn_.Release();
        return 1;
    }
    return 0;
}

void HeapManager::DestroyAll() {
    for (auto& slot : slots_) slot.reset();
    builtIn_.Release();
    std::memset(sizeTable_.data(), 0, sizeof(HeapInfo) * sizeTable_.size());
    sizeTableLoaded_ = 0;
}

std::int32_t HeapManager::CheckAll() const {
    std::int32_t bad = 0;
    for (const auto& slot : slots_) {
        if (slot) bad += slot->Check();
    }
    return bad + builtIn_.Check();
}

void HeapManager::ReportAll() const {
    for (const auto& slot : slots_) {
        if (!slot) continue;
        WriteDebugLine(kReportBar.data());
        WriteDebugLine(">>>>");
        WriteDebugLine(">>>>");
        WriteDebugLine(kReportBar.data());
    }
}

std::int32_t HeapManager::SetSizeOverride(const char* name, std::uint32_t size) {
    if (!name || !*name) return 0;
    HeapInfo* target = nullptr;
    for (HeapInfo& entry : sizeTable_) {
        if (entry.name[0] != '\0' && SameName(entry.name, name)) {
            target = &entry;
            break;
        }
        // The first empty entry is remembered but the search goes on, since a later entry may
        // already hold the name and must then be updated, not duplicated.
        if (!target && entry.name[0] == '\0') target = &entry;
    }
    if (!target) return 0;
    std::memset(target->name, 0, sizeof target->name);
    std::strncpy(target->name, name, BlockHeap::kNameLength);
    target->size = size;
    sizeTableLoaded_ = 1;
    return 1;
}

}  // namespace varnok
