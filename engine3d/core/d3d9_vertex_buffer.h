#pragma once
// The Direct3D 9 driver's vertex and index buffers.
//
// - Shared vertex buffers: long-lived managed-pool buffers, one pool per
//   vertex stride, from which instanced geometry carves its vertex data
//   (first fit over a list of free blocks; returned blocks merge with their
//   neighbours). They survive device loss and are released only when the
//   pools are destroyed.
// - The dynamic vertex ring: four write-only dynamic buffers of 262,144
//   bytes that immediate-mode drawing appends to (no-overwrite locks) or
//   rewrites from the start (discard locks); one slot is current and the
//   ring moves on after every present. Without hardware vertex processing
//   only slot 0 has a buffer, in system memory, always used from offset 0.
// - 16-bit index buffers made on demand.
//
// Rendering thread only. Every allocation answers false, with no partial
// result, when the device refuses a buffer or a lock.

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

inline constexpr std::uint32_t kSharedVertexBufferBytes = 0x20000;
inline constexpr std::uint32_t kDynamicVertexBufferBytes = 0x40000;
inline constexpr std::uint32_t kDynamicRingSlots = 4;

// Destroys any existing pools, creates the lists and fills the ring (device start).
bool CreateVertexBufferPools();
// Empties the ring and releases every buffer (device stop).
void DestroyVertexBufferPools();

bool AllocSharedVertexBufferSpace(std::uint32_t stride, std::uint32_t bytes, IDirect3DVertexBuffer9** buffer,
                                  std::uint32_t* offset);
void FreeSharedVertexBufferSpace(std::uint32_t stride, std::uint32_t bytes, IDirect3DVertexBuffer9* buffer,
                                 std::uint32_t offset);
bool CreateDeviceIndexBuffer16(std::uint32_t indexCount, IDirect3DIndexBuffer9** indexBuffer);

// Room for `count` vertices of `stride` bytes in the ring: the buffer is left
// locked at `*data`; the caller writes, unlocks and draws from `*firstVertex`.
bool AllocDynamicVertexSpace(std::uint32_t stride, std::uint32_t count, IDirect3DVertexBuffer9** buffer,
                             void** data, std::uint32_t* firstVertex);
bool UnlockDeviceVertexBuffer(IDirect3DVertexBuffer9* buffer);

bool InitDynamicVertexRing();
bool GetDynamicVertexBuffer(std::uint32_t size, std::uint32_t slot);
// A dynamic buffer of `size` bytes stored into `*owner`, a field outside the
// ring (a vertex stream's): after a device reset the remade buffer is stored
// there again, its contents lost. False (and *owner null) when none can be made.
bool GetDynamicVertexBufferFor(std::uint32_t size, IDirect3DVertexBuffer9** owner);
// Gives back the buffer held for `owner` (also while a device reset has taken
// the buffer itself away) and clears the field.
void ReleaseDynamicVertexBufferOwner(IDirect3DVertexBuffer9** owner);
void ReleaseDynamicVertexBufferUse(IDirect3DVertexBuffer9* buffer);
// After every present: fills emptied, the next slot becomes current.
void ResetDynamicVertexRing();
void ReleaseDynamicVertexBuffers();
bool RestoreDynamicVertexBuffers();

// What tests and diagnostics read of the ring and the shared pools.
struct DynamicRingSlotInfo {
    std::uint32_t fill;
    std::uint32_t capacity;
    IDirect3DVertexBuffer9* buffer;
};
DynamicRingSlotInfo GetDynamicRingSlot(std::uint32_t slot);
std::uint32_t GetDynamicRingCurrentSlot();
struct SharedFreeBlockInfo {
    IDirect3DVertexBuffer9* buffer;
    std::uint32_t offset;
    std::uint32_t size;
};
// The free blocks of the pool of `stride` in list order; the count (at most
// `capacity` are written).
std::uint32_t GetSharedFreeBlocks(std::uint32_t stride, SharedFreeBlockInfo* out, std::uint32_t capacity);

// The driver component that owns the buffers (start, stop, release, restore, present).
void InstallD3D9VertexBuffers();

}  // namespace varnok::engine
