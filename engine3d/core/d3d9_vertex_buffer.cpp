// Shared vertex-buffer pools, the dynamic vertex ring and 16-bit index buffers.
#include "engine3d/core/d3d9_vertex_buffer.h"

#include <cstdint>

#include "engine3d/core/d3d9_device_system.h"
#include "engine3d/core/d3d9_device_system_state.h"
#include "engine3d/core/free_list.h"

namespace varnok::engine {

namespace {

constexpr std::uint32_t kHintBuffers = 0x40000;
// The records hold pointers: their entries are aligned for them.
constexpr std::uint32_t kEntryAlignment = kFreeListDefaultAlignment;

// A free byte range inside one shared buffer, linked both ways so it can leave its list without a
// search. It borrows `buffer`; the reference belongs to the BufferRecord.
struct FreeBlock {
    std::uint32_t offset;
    std::uint32_t size;
    IDirect3DVertexBuffer9* buffer;
    FreeBlock* next;
    FreeBlock* previous;
};

// Holds the reference to one shared buffer. Freed ranges go back to the pool while the buffer
// itself stays until DestroyVertexBufferPools releases it through this record.
struct BufferRecord {
    IDirect3DVertexBuffer9* buffer;
    BufferRecord* next;
};

// Shared space is split by vertex stride, so buffers in a pool serve one vertex size. A range has
// to be freed with the stride it was allocated with.
struct StridePool {
    std::uint32_t stride;
    FreeBlock* firstFree;
    BufferRecord* firstBuffer;
    StridePool* next;
};

// Owns one dynamic buffer. An idle node keeps its buffer for a later request of the same size.
// Size 0 marks a node whose last creation failed.
struct DynamicNode {
    std::uint32_t size;
    bool inUse;
    IDirect3DVertexBuffer9* buffer;
    IDirect3DVertexBuffer9** owner;  // the field holding the buffer (a ring slot's, a stream's), or null
    DynamicNode* next;
};

// `fill` is the byte just past the last successful allocation, and `capacity` is the usable size,
// 0 when the slot has no buffer. The pointer is borrowed from a DynamicNode, which holds the
// reference.
struct RingSlot {
    std::uint32_t fill;
    std::uint32_t capacity;
    IDirect3DVertexBuffer9* buffer;
};

struct Buffers {
    EngineFreeList* poolList;
    EngineFreeList* blockList;
    EngineFreeList* recordList;
    EngineFreeList* nodeList;
    StridePool* pools;
    DynamicNode* nodes;
    RingSlot ring[kDynamicRingSlots];
    std::uint32_t current;
};

// A null `poolList` or `nodeList` means the pools do not exist, and the allocation functions test
// for that before they touch a list.
Buffers g_buffers{};

IDirect3DDevice9* Device() {
    return d3d9::State().device;
}

StridePool* FindPool(std::uint32_t stride) {
    for (StridePool* pool = g_buffers.pools; pool; pool = pool->next) {
        if (pool->stride == stride) {
            return pool;
        }
    }
    return nullptr;
}

// Takes the block out of the pool and returns its record to the free list, so the caller must not
// read `block` afterwards.
void Unlink(StridePool* pool, FreeBlock* block) {
    if (block->previous) {
        block->previous->next = block->next;
    } else {
        pool->firstFree = block->next;
    }
    if (block->next) {
        block->next->previous = block->previous;
    }
    FreeListFree(g_buffers.blockList, block);
}

void PushFront(StridePool* pool, FreeBlock* block) {
    block->previous = nullptr;
    block->next = pool->firstFree;
    if (pool->firstFree) {
        pool->firstFree->previous = block;
    }
    pool->firstFree = block;
}

// True when the block ends where the range starts or starts where it ends, within the same buffer.
// The sums are 64-bit so that an end near the 32-bit limit cannot wrap and match a low offset.
bool Touches(const FreeBlock& block, IDirect3DVertexBuffer9* buffer, std::uint64_t start, std::uint64_t end) {
    return block.buffer == buffer &&
           (block.offset + static_cast<std::uint64_t>(block.size) == start || block.offset == end);
}

// The choice decides what a device reset costs: default-pool buffers must be released before it
// and made again, while system-memory buffers survive.
DWORD DynamicPool() {
    return D3D9HasHardwareTransform() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
}

bool CreateDynamic(std::uint32_t size, IDirect3DVertexBuffer9** out) {
    IDirect3DDevice9* device = Device();
    *out = nullptr;
    return device &&
           device->CreateVertexBuffer(size, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                      static_cast<D3DPOOL>(DynamicPool()), out) == D3D_OK &&
           *out;
}

// Skips lists that are null, so it also cleans up after a creation that got only some of them.
void DestroyLists() {
    Buffers& b = g_buffers;
    for (EngineFreeList** list : {&b.poolList, &b.blockList, &b.recordList, &b.nodeList}) {
        if (*list) {
            FreeListDestroy(*list);
            *list = nullptr;
        }
    }
}

}  // namespace

bool CreateVertexBufferPools() {
    // Tearing down first lets this be called again without leaking the buffers of an earlier set.
    DestroyVertexBufferPools();
    Buffers& b = g_buffers;
    b.poolList = FreeListCreate(sizeof(StridePool), 16, kEntryAlignment, kHintBuffers);
    b.blockList = FreeListCreate(sizeof(FreeBlock), 100, kEntryAlignment, kHintBuffers);
    b.recordList = FreeListCreate(sizeof(BufferRecord), 100, kEntryAlignment, kHintBuffers);
    b.nodeList = FreeListCreate(sizeof(DynamicNode), 42, kEntryAlignment, kHintBuffers);
    if (!b.poolList || !b.blockList || !b.recordList || !b.nodeList) {
        DestroyLists();
        return false;
    }
    return InitDynamicVertexRing();
}

void DestroyVertexBufferPools() {
    Buffers& b = g_buffers;
    // The slots are cleared without a Release because their buffers are released once, through the
    // node list below.
    for (RingSlot& slot : b.ring) {
        slot = RingSlot{0, 0, nullptr};
    }
    b.current = 0;
    for (DynamicNode* node = b.nodes; node;) {
        // The link is read before the record goes back to its list, since its memory is no longer
        // ours after that. The loops below do the same.
        DynamicNode* next = node->next;
        if (node->buffer) {
            node->buffer->Release();
        }
        FreeListFree(b.nodeList, node);
        node = next;
    }
    b.nodes = nullptr;
    for (StridePool* pool = b.pools; pool;) {
        StridePool* nextPool = pool->next;
        for (FreeBlock* block = pool->firstFree; block;) {
            FreeBlock* next = block->next;
            FreeListFree(b.blockList, block);
            block = next;
        }
        for (BufferRecord* record = pool->firstBuffer; record;) {
            BufferRecord* next = record->next;
            if (record->buffer) {
                record->buffer->Release();
            }
            FreeListFree(b.recordList, record);
            record = next;
        }
        FreeListFree(b.poolList, pool);
        pool = nextPool;
    }
    b.pools = nullptr;
    // Comes last: the records above are handed back to these lists, so the lists have to outlive
    // the walks.
    DestroyLists();
}

// First fit within the pool of this stride, with a new managed buffer when no block is large
// enough. Offsets stay multiples of the stride as long as callers ask for whole vertices. On
// failure the outputs are left untouched.
bool AllocSharedVertexBufferSpace(std::uint32_t stride, std::uint32_t bytes, IDirect3DVertexBuffer9** buffer,
                                  std::uint32_t* offset) {
    Buffers& b = g_buffers;
    if (!buffer || !offset || stride == 0 || bytes == 0 || !b.poolList) {
        return false;
    }
    StridePool* pool = FindPool(stride);
    if (!pool) {
        pool = static_cast<StridePool*>(FreeListAlloc(b.poolList, kHintBuffers));
        if (!pool) {
            return false;
        }
        *pool = StridePool{stride, nullptr, nullptr, b.pools};
        b.pools = pool;
    }
    FreeBlock* block = pool->firstFree;
    while (block && block->size < bytes) {
        block = block->next;
    }
    if (!block) {
        // Rounds the standard size up to whole vertices. With a standard size of 100 and a stride
        // of 24 it would give 24 * ((100 + 23) / 24) = 120. A larger request gets a buffer of
        // exactly its own size.
        const std::uint32_t standard = stride * ((kSharedVertexBufferBytes + stride - 1) / stride);
        const std::uint32_t size = bytes > standard ? bytes : standard;
        // Both records are taken before the buffer is made, so a failure has just records to hand
        // back and no buffer to release.
        block = static_cast<FreeBlock*>(FreeListAlloc(b.blockList, kHintBuffers));
        auto* record = static_cast<BufferRecord*>(FreeListAlloc(b.recordList, kHintBuffers));
        IDirect3DVertexBuffer9* made = nullptr;
        IDirect3DDevice9* device = Device();
        if (!block || !record || !device ||
            device->CreateVertexBuffer(size, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &made) != D3D_OK ||
            !made) {
            if (block) FreeListFree(b.blockList, block);
            if (record) FreeListFree(b.recordList, record);
            return false;
        }
        *block = FreeBlock{0, size, made, nullptr, nullptr};
        PushFront(pool, block);
        *record = BufferRecord{made, pool->firstBuffer};
        pool->firstBuffer = record;
    }
    *buffer = block->buffer;
    *offset = block->offset;
    // Space is cut from the front of the block. A block of 1000 bytes at offset 0 that gives up
    // 240 becomes 760 bytes at offset 240.
    block->offset += bytes;
    block->size -= bytes;
    // Empty blocks are dropped at once. The outputs were copied above because Unlink gives the
    // record away.
    if (block->size == 0) {
        Unlink(pool, block);
    }
    return true;
}

// Returns a range and merges it with free neighbours on either side. Stride, size, buffer and
// offset must be those of the allocation, as nothing here checks them against it.
void FreeSharedVertexBufferSpace(std::uint32_t stride, std::uint32_t bytes, IDirect3DVertexBuffer9* buffer,
                                 std::uint32_t offset) {
    StridePool* pool = FindPool(stride);
    if (!pool || !buffer || bytes == 0) {
        return;
    }
    const std::uint64_t start = offset;
    const std::uint64_t end = start + bytes;
    FreeBlock* grown = pool->firstFree;
    while (grown && !Touches(*grown, buffer, start, end)) {
        grown = grown->next;
    }
    if (!grown) {
        auto* block = static_cast<FreeBlock*>(FreeListAlloc(g_buffers.blockList, kHintBuffers));
        if (!block) {
            return;  // the range stays unused until the pools are destroyed
        }
        *block = FreeBlock{offset, bytes, buffer, nullptr, nullptr};
        PushFront(pool, block);
        return;
    }
    // The range lies before the block, so the start moves back. When it lies after the block,
    // growing the size is enough.
    if (grown->offset == end) {
        grown->offset = offset;
    }
    grown->size += bytes;
    // A block on the other side now touches the grown one: it absorbs it.
    const std::uint64_t grownStart = grown->offset;
    const std::uint64_t grownEnd = grownStart + grown->size;
    // Example: with [0, 64) and [96, 160) free, returning 32 bytes at 64 first grows one block,
    // say to [0, 96). The other starts at 96, so it takes offset 0 and size 64 + 96 = 160.
    for (FreeBlock* other = pool->firstFree; other; other = other->next) {
        if (other != grown && Touches(*other, buffer, grownStart, grownEnd)) {
            if (other->offset == grownEnd) {
                other->offset = grown->offset;
            }
            other->size += grown->size;
            // The return must follow directly: `grown` is gone, and the loop would otherwise go on
            // comparing with it. One merge is enough, since the range's other end was joined
            // above.
            Unlink(pool, grown);
            return;
        }
    }
}

bool CreateDeviceIndexBuffer16(std::uint32_t indexCount, IDirect3DIndexBuffer9** indexBuffer) {
    IDirect3DDevice9* device = Device();
    // The upper limit keeps `indexCount * 2` within 32 bits: 0x7FFFFFFF indices give 0xFFFFFFFE
    // bytes.
    if (!indexBuffer || !device || indexCount == 0 || indexCount > 0x7FFFFFFFu) {
        return false;
    }
    *indexBuffer = nullptr;
    return device->CreateIndexBuffer(indexCount * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                     indexBuffer) == D3D_OK &&
           *indexBuffer;
}

// Hands out a dynamic buffer of exactly `size` bytes: an idle one of that size, else a new one in
// a recycled or fresh node. The node remembers the address `owner`, through which
// RestoreDynamicVertexBuffers later writes, so that field must stay in place while the buffer is
// in use.
bool GetDynamicVertexBufferFor(std::uint32_t size, IDirect3DVertexBuffer9** owner) {
    Buffers& b = g_buffers;
    if (!owner || !b.nodeList) {
        return false;
    }
    for (DynamicNode* node = b.nodes; node; node = node->next) {
        if (!node->inUse && node->size == size && node->buffer) {
            node->inUse = true;
            node->owner = owner;
            *owner = node->buffer;
            return true;
        }
    }
    DynamicNode* reuse = nullptr;
    for (DynamicNode* node = b.nodes; node; node = node->next) {
        // No size matched, so the largest idle node is picked to be replaced; its old buffer is
        // released before the new one is created.
        if (!node->inUse && (!reuse || node->size > reuse->size)) {
            reuse = node;
        }
    }
    if (reuse) {
        if (reuse->buffer) {
            reuse->buffer->Release();
            reuse->buffer = nullptr;
        }
    } else {
        reuse = static_cast<DynamicNode*>(FreeListAlloc(b.nodeList, kHintBuffers));
        if (!reuse) {
            return false;
        }
        *reuse = DynamicNode{0, false, nullptr, nullptr, b.nodes};
        b.nodes = reuse;
    }
    IDirect3DVertexBuffer9* made = nullptr;
    if (!CreateDynamic(size, &made)) {
        // The node stays listed as idle with size 0, which makes it available for reuse and keeps
        // the restore step from trying to create it.
        reuse->size = 0;
        reuse->inUse = false;
        reuse->owner = nullptr;
        *owner = nullptr;
        return false;
    }
    reuse->size = size;
    reuse->inUse = true;
    reuse->owner = owner;
    reuse->buffer = made;
    *owner = made;
    return true;
}

// Ring slots draw on the same nodes as other owners, with the slot's own buffer field as the
// owner.
bool GetDynamicVertexBuffer(std::uint32_t size, std::uint32_t slot) {
    return slot < kDynamicRingSlots && GetDynamicVertexBufferFor(size, &g_buffers.ring[slot].buffer);
}

// Marks the buffer idle without releasing it. The caller's pointer is not cleared, unlike in
// ReleaseDynamicVertexBufferOwner.
void ReleaseDynamicVertexBufferUse(IDirect3DVertexBuffer9* buffer) {
    for (DynamicNode* node = g_buffers.nodes; node; node = node->next) {
        if (node->buffer == buffer) {
            node->inUse = false;
            node->owner = nullptr;
            return;
        }
    }
}

void ReleaseDynamicVertexBufferOwner(IDirect3DVertexBuffer9** owner) {
    for (DynamicNode* node = g_buffers.nodes; owner && node; node = node->next) {
        if (node->owner == owner) {
            node->inUse = false;
            node->owner = nullptr;
            *owner = nullptr;
            return;
        }
    }
}

// Expects slots that hold no buffer, as after a teardown or ReleaseDynamicVertexBuffers; a buffer
// still held would remain marked in use.
bool InitDynamicVertexRing() {
    Buffers& b = g_buffers;
    b.current = 0;
    // Without hardware transform each allocation starts at offset 0 of the current slot, so one
    // slot is prepared.
    const std::uint32_t slots = D3D9HasHardwareTransform() ? kDynamicRingSlots : 1;
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        b.ring[slot].fill = 0;
        b.ring[slot].capacity = kDynamicVertexBufferBytes;
        if (!GetDynamicVertexBuffer(kDynamicVertexBufferBytes, slot)) {
            b.ring[slot].capacity = 0;
            return false;
        }
    }
    return true;
}

// Reserves room for `count` vertices and returns it locked, so the caller must unlock the buffer
// before drawing from it. `firstVertex` is the index of the first reserved vertex, counted in
// units of `stride`.
bool AllocDynamicVertexSpace(std::uint32_t stride, std::uint32_t count, IDirect3DVertexBuffer9** buffer,
                             void** data, std::uint32_t* firstVertex) {
    Buffers& b = g_buffers;
    if (!buffer || !data || !firstVertex || stride == 0 || count == 0) {
        return false;
    }
    const std::uint64_t wanted = static_cast<std::uint64_t>(stride) * count;
    if (wanted > 0x7FFFFFFFu) {
        return false;  // more than any buffer can hold
    }
    const auto n = static_cast<std::uint32_t>(wanted);
    // Rounds the fill up to a multiple of this stride, since earlier data may have used another.
    // Fill 100 with stride 32 gives 32 * (131 / 32) = 128, which is vertex 4.
    auto alignedFill = [&](const RingSlot& slot) {
        return static_cast<std::uint64_t>(stride) *
               ((static_cast<std::uint64_t>(slot.fill) + stride - 1) / stride);
    };
    std::uint64_t offset = 0;
    if (D3D9HasHardwareTransform()) {
        RingSlot* current = &b.ring[b.current];
        if (alignedFill(*current) + n <= current->capacity) {
            offset = alignedFill(*current);
        } else {
            bool found = false;
            // The current slot is full, so any other slot with room is tried before one has to be
            // started over.
            for (std::uint32_t slot = 0; slot < kDynamicRingSlots && !found; ++slot) {
                if (slot != b.current && alignedFill(b.ring[slot]) + n <= b.ring[slot].capacity) {
                    b.current = slot;
                    offset = alignedFill(b.ring[slot]);
                    found = true;
                }
            }
            if (!found) {
                // No slot has room: the next one restarts at offset 0, and the discard lock below
                // gives it fresh memory while the device may still read the old contents.
                b.current = (b.current + 1) % kDynamicRingSlots;
                offset = 0;
            }
        }
    }
    RingSlot& slot = b.ring[b.current];
    // Reached with a slot that has no buffer or is smaller than the whole request. The old buffer
    // goes idle first, so its node can be recycled for the larger one.
    if (slot.capacity < n || !slot.buffer) {
        if (slot.buffer) {
            ReleaseDynamicVertexBufferUse(slot.buffer);
        }
        slot.capacity = slot.capacity < n ? n : slot.capacity;
        if (!GetDynamicVertexBuffer(slot.capacity, b.current)) {
            slot.capacity = 0;
            slot.fill = 0;
            return false;
        }
        offset = 0;
    }
    void* locked = nullptr;
    HRESULT result;
    if (offset > 0) {
        // Appending promises the driver that bytes already handed out are not touched, so it need
        // not wait for draws still using them. That holds because `offset` is at or past `fill`.
        result =
            slot.buffer->Lock(static_cast<UINT>(offset), n, &locked, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
        if (result == D3D_OK) {
            // The fill moves after a successful lock, so a failed one uses up no space.
            slot.fill = static_cast<std::uint32_t>(offset) + n;
            *firstVertex = static_cast<std::uint32_t>(offset / stride);
        }
    } else {
        result = slot.buffer->Lock(0, n, &locked, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        if (result == D3D_OK) {
            slot.fill = n;
            *firstVertex = 0;
        }
    }
    if (result != D3D_OK || !locked) {
        return false;
    }
    *buffer = slot.buffer;
    *data = locked;
    return true;
}

bool UnlockDeviceVertexBuffer(IDirect3DVertexBuffer9* buffer) {
    return buffer && buffer->Unlock() == D3D_OK;
}

// With the fills at 0, the next allocation in a slot starts at offset 0 and so takes the discard
// lock. Moving on one slot spreads the use over the ring.
void ResetDynamicVertexRing() {
    Buffers& b = g_buffers;
    for (RingSlot& slot : b.ring) {
        slot.fill = 0;
    }
    b.current = (b.current + 1) % kDynamicRingSlots;
}

// Direct3D 9 refuses to reset a device while default-pool buffers exist, so they are released
// here. The nodes keep size and owner for the restore; managed buffers are left alone.
void ReleaseDynamicVertexBuffers() {
    Buffers& b = g_buffers;
    b.current = 0;
    for (RingSlot& slot : b.ring) {
        if (slot.buffer) {
            // The slots give up their nodes before the buffers go, so these nodes have no owner
            // and the restore does not write into the ring.
            ReleaseDynamicVertexBufferUse(slot.buffer);
        }
        slot = RingSlot{0, 0, nullptr};
    }
    if (!D3D9HasHardwareTransform()) {
        return;  // system-memory buffers survive the loss
    }
    for (DynamicNode* node = b.nodes; node; node = node->next) {
        if (node->buffer) {
            node->buffer->Release();
            node->buffer = nullptr;
        }
    }
}

// Remakes each released buffer at its node's size and stores the new pointer in the owner's field.
// The contents are not brought back, so owners have to write them again.
bool RestoreDynamicVertexBuffers() {
    Buffers& b = g_buffers;
    if (D3D9HasHardwareTransform()) {
        for (DynamicNode* node = b.nodes; node; node = node->next) {
            // A node whose buffer could never be made (size 0) waits for reuse.
            if (!node->buffer && node->size > 0) {
                if (!CreateDynamic(node->size, &node->buffer)) {
                    return false;
                }
                if (node->owner) {
                    *node->owner = node->buffer;
                }
            }
        }
    }
    // The ring's former standard-size nodes are idle and have buffers again, so the exact-size
    // search can hand them straight back to the slots.
    return InitDynamicVertexRing();
}

DynamicRingSlotInfo GetDynamicRingSlot(std::uint32_t slot) {
    if (slot >= kDynamicRingSlots) {
        return DynamicRingSlotInfo{0, 0, nullptr};
    }
    const RingSlot& s = g_buffers.ring[slot];
    return DynamicRingSlotInfo{s.fill, s.capacity, s.buffer};
}

std::uint32_t GetDynamicRingCurrentSlot() {
    return g_buffers.current;
}

// Returns the full number of free blocks even when `out` holds fewer, so a call with a null `out`
// gives the capacity needed.
std::uint32_t GetSharedFreeBlocks(std::uint32_t stride, SharedFreeBlockInfo* out, std::uint32_t capacity) {
    const StridePool* pool = FindPool(stride);
    std::uint32_t count = 0;
    for (const FreeBlock* block = pool ? pool->firstFree : nullptr; block; block = block->next) {
        if (out && count < capacity) {
            out[count] = SharedFreeBlockInfo{block->buffer, block->offset, block->size};
        }
        ++count;
    }
    return count;
}

namespace {

void StartBuffers() {
    CreateVertexBufferPools();
}
void StopBuffers() {
    DestroyVertexBufferPools();
}
bool RestoreBuffers() {
    return RestoreDynamicVertexBuffers();
}

const D3D9DeviceClient kVertexBufferClient{kD3D9ReleaseVertexBuffers,
                                           kD3D9RestoreVertexBuffers,
                                           StartBuffers,
                                           StopBuffers,
                                           ReleaseDynamicVertexBuffers,
                                           RestoreBuffers,
                                           ResetDynamicVertexRing,
                                           nullptr};

}  // namespace

// Passes the address of a static constant, which stays valid for the life of the program. The
// pools are made later, by StartBuffers.
void InstallD3D9VertexBuffers() {
    AddD3D9DeviceClient(&kVertexBufferClient);
}

}  // namespace varnok::engine
