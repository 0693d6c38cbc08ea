#include "engine3d/core/d3d9_vertex_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "d3d9_driver_fixture.h"

namespace varnok::engine {
namespace {

using testing::D3D9DriverTest;

class D3D9VertexBuffers : public D3D9DriverTest {
protected:
    UINT BufferSize(IDirect3DVertexBuffer9* buffer) {
        D3DVERTEXBUFFER_DESC desc{};
        buffer->GetDesc(&desc);
        return desc.Size;
    }
    // Takes room for `count` vertices and unlocks it; the first vertex.
    std::uint32_t Append(std::uint32_t stride, std::uint32_t count) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        void* data = nullptr;
        std::uint32_t first = 0xFFFFFFFFu;
        EXPECT_TRUE(AllocDynamicVertexSpace(stride, count, &buffer, &data, &first));
        EXPECT_TRUE(UnlockDeviceVertexBuffer(buffer));
        return first;
    }
    D3D9CallRecord LastLock() {
        const std::vector<D3D9CallRecord> locks = Log().Of(D3D9Call::kLockVertexBuffer);
        return locks.empty() ? D3D9CallRecord{} : locks.back();
    }
};

TEST_F(D3D9VertexBuffers, SharedSpaceIsCarvedFirstFitAndMergesWhenReturned) {
    ASSERT_TRUE(Start());
    IDirect3DVertexBuffer9* a = nullptr;
    IDirect3DVertexBuffer9* b = nullptr;
    IDirect3DVertexBuffer9* c = nullptr;
    std::uint32_t offsetA = 1, offsetB = 1, offsetC = 1;
    ASSERT_TRUE(AllocSharedVertexBufferSpace(28, 2800, &a, &offsetA));
    ASSERT_TRUE(AllocSharedVertexBufferSpace(28, 2800, &b, &offsetB));
    ASSERT_TRUE(AllocSharedVertexBufferSpace(28, 2800, &c, &offsetC));
    EXPECT_EQ(Log().Count(D3D9Call::kCreateVertexBuffer), 1u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c);
    EXPECT_EQ(BufferSize(a), 131096u);  // 28 x 4,682, the first whole number of strides from 131,072
    EXPECT_EQ(offsetA, 0u);
    EXPECT_EQ(offsetB, 2800u);
    EXPECT_EQ(offsetC, 5600u);

    // Return the outer two, then the middle one: one block covers the buffer again.
    FreeSharedVertexBufferSpace(28, 2800, a, offsetA);
    FreeSharedVertexBufferSpace(28, 2800, c, offsetC);
    SharedFreeBlockInfo blocks[4]{};
    EXPECT_EQ(GetSharedFreeBlocks(28, blocks, 4), 2u);
    FreeSharedVertexBufferSpace(28, 2800, b, offsetB);
    ASSERT_EQ(GetSharedFreeBlocks(28, blocks, 4), 1u);
    EXPECT_EQ(blocks[0].offset, 0u);
    EXPECT_EQ(blocks[0].size, 131096u);

    // More than the standard size: a buffer of exactly the request; another stride: its own pool.
    IDirect3DVertexBuffer9* big = nullptr;
    std::uint32_t offset = 1;
    ASSERT_TRUE(AllocSharedVertexBufferSpace(28, 200004, &big, &offset));
    EXPECT_NE(big, a);
    EXPECT_EQ(BufferSize(big), 200004u);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(GetSharedFreeBlocks(28, blocks, 4), 1u);  // used up whole: no block left for it
    IDirect3DVertexBuffer9* other = nullptr;
    ASSERT_TRUE(AllocSharedVertexBufferSpace(24, 24, &other, &offset));
    EXPECT_NE(other, a);
    EXPECT_EQ(BufferSize(other), 131088u);  // 24 x 5,462

    // Index buffers: 16-bit, managed, two bytes per index; none of no indices.
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_TRUE(CreateDeviceIndexBuffer16(100, &indices));
    D3DINDEXBUFFER_DESC indexDesc{};
    ASSERT_EQ(indices->GetDesc(&indexDesc), D3D_OK);
    EXPECT_EQ(indexDesc.Size, 200u);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(indexDesc.Pool, D3DPOOL_MANAGED);
    indices->Release();
    EXPECT_FALSE(CreateDeviceIndexBuffer16(0, &indices));

    // A refused buffer leaves the pool as it was.
    control_->FailNextCalls(D3D9Call::kCreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(AllocSharedVertexBufferSpace(28, 300000, &big, &offset));
    EXPECT_EQ(GetSharedFreeBlocks(28, blocks, 4), 1u);
}

TEST_F(D3D9VertexBuffers, DynamicRingAppendsAlignedAndMovesOnWhenFull) {
    ASSERT_TRUE(Start());
    for (std::uint32_t slot = 0; slot < kDynamicRingSlots; ++slot) {
        EXPECT_EQ(GetDynamicRingSlot(slot).capacity, kDynamicVertexBufferBytes) << slot;
        ASSERT_NE(GetDynamicRingSlot(slot).buffer, nullptr) << slot;
    }
    // Fill 100, then a 28-byte stride: appended at 112, vertex 4.
    EXPECT_EQ(Append(4, 25), 0u);
    EXPECT_EQ(LastLock().args[2], D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    EXPECT_EQ(Append(28, 1), 4u);
    EXPECT_EQ(LastLock().args[0], 112u);
    EXPECT_EQ(LastLock().args[2], D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
    EXPECT_EQ(GetDynamicRingSlot(0).fill, 140u);

    // 9,000 vertices of 28 bytes fit once per slot: the first still in slot
    // 0 (at vertex 5), each further one in the next slot with room.
    EXPECT_EQ(Append(28, 9000), 5u);
    EXPECT_EQ(GetDynamicRingSlot(0).fill, 252140u);
    for (std::uint32_t slot = 1; slot < kDynamicRingSlots; ++slot) {
        EXPECT_EQ(Append(28, 9000), 0u);
        EXPECT_EQ(GetDynamicRingCurrentSlot(), slot);
    }
    // Nothing has room for 400 vertices: the next slot is discarded although written.
    EXPECT_EQ(Append(28, 400), 0u);
    EXPECT_EQ(GetDynamicRingCurrentSlot(), 0u);
    EXPECT_EQ(GetDynamicRingSlot(0).fill, 11200u);
    EXPECT_EQ(LastLock().args[0], 0u);
    EXPECT_EQ(LastLock().args[2], D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);

    // A present empties the fills and moves on.
    ResetDynamicVertexRing();
    EXPECT_EQ(GetDynamicRingCurrentSlot(), 1u);
    for (std::uint32_t slot = 0; slot < kDynamicRingSlots; ++slot) {
        EXPECT_EQ(GetDynamicRingSlot(slot).fill, 0u) << slot;
    }
}

TEST_F(D3D9VertexBuffers, ARequestLargerThanASlotGetsItsOwnSizeUntilTheNextReset) {
    ASSERT_TRUE(Start());
    const std::uint32_t count = 10000;  // 280,000 bytes
    EXPECT_EQ(Append(28, count), 0u);
    const std::uint32_t current = GetDynamicRingCurrentSlot();
    EXPECT_EQ(GetDynamicRingSlot(current).capacity, 280000u);
    EXPECT_EQ(BufferSize(GetDynamicRingSlot(current).buffer), 280000u);

    // Dynamic buffers are default-pool objects: the reset must see them gone.
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    EXPECT_EQ(GetDynamicRingCurrentSlot(), 0u);
    for (std::uint32_t slot = 0; slot < kDynamicRingSlots; ++slot) {
        ASSERT_NE(GetDynamicRingSlot(slot).buffer, nullptr) << slot;
        EXPECT_EQ(BufferSize(GetDynamicRingSlot(slot).buffer), kDynamicVertexBufferBytes) << slot;
    }
    EXPECT_EQ(Append(28, 3), 0u);

    // Absurd requests are refused without touching the ring.
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    std::uint32_t first = 0;
    EXPECT_FALSE(AllocDynamicVertexSpace(0x10000, 0x10000, &buffer, &data, &first));
    EXPECT_FALSE(AllocDynamicVertexSpace(28, 0, &buffer, &data, &first));
}

TEST_F(D3D9VertexBuffers, ARefusedRingBufferFailsTheRequestAndComesBackAtTheNextReset) {
    ASSERT_TRUE(Start());
    IDirect3DVertexBuffer9* buffer = nullptr;
    void* data = nullptr;
    std::uint32_t first = 0;
    control_->FailNextCalls(D3D9Call::kCreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(AllocDynamicVertexSpace(28, 10000, &buffer, &data, &first));  // needs a bigger buffer
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    for (std::uint32_t slot = 0; slot < kDynamicRingSlots; ++slot) {
        ASSERT_NE(GetDynamicRingSlot(slot).buffer, nullptr) << slot;
        EXPECT_EQ(GetDynamicRingSlot(slot).capacity, kDynamicVertexBufferBytes) << slot;
    }
    EXPECT_EQ(Append(28, 10), 0u);
}

TEST_F(D3D9VertexBuffers, WithoutHardwareVertexProcessingOneSystemMemorySlotIsRewritten) {
    ASSERT_TRUE(Start(testing::SoftwareVertexProcessing()));
    ASSERT_NE(GetDynamicRingSlot(0).buffer, nullptr);
    for (std::uint32_t slot = 1; slot < kDynamicRingSlots; ++slot) {
        EXPECT_EQ(GetDynamicRingSlot(slot).buffer, nullptr) << slot;
    }
    D3DVERTEXBUFFER_DESC desc{};
    GetDynamicRingSlot(0).buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(Append(28, 10), 0u);
    EXPECT_EQ(Append(28, 10), 0u);  // from offset 0 again
    EXPECT_EQ(LastLock().args[2], D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
    IDirect3DVertexBuffer9* before = GetDynamicRingSlot(0).buffer;
    ASSERT_EQ(ResetD3D9Device(), D3D_OK);
    EXPECT_EQ(GetDynamicRingSlot(0).buffer, before);  // system memory survives the reset
}

}  // namespace
}  // namespace varnok::engine
