// The native data chunk: the sample cube's instance data written with its
// geometry marked native, read back onto the running device and drawn in the
// cube's place; and the fields of that chunk spoilt one at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_vertex_buffer.h"
#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/resource_arena.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/native_data_stream.h"
#include "tests/support/sample_data.h"
#include "tools/tool_file_io.h"

namespace varnok::engine {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

EngineTexture* g_cubeTexture = nullptr;

// Hands the cube's own texture to the geometry reader, one reference each time.
EngineTexture* CubeTexture(const char*, const char*) {
    if (g_cubeTexture) ++g_cubeTexture->referenceCount;
    return g_cubeTexture;
}

std::vector<std::uint8_t> WriteGeometry(const Geometry* geometry) {
    EngineMemoryBlock out{};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamWrite, nullptr);
    EXPECT_NE(stream, nullptr);
    EXPECT_NE(GeometryStreamWrite(geometry, stream), nullptr);
    StreamClose(stream, &out);
    std::vector<std::uint8_t> bytes(out.start, out.start + out.length);
    EngineFree(out.start);
    return bytes;
}

Geometry* ReadGeometry(std::vector<std::uint8_t> bytes) {
    EngineMemoryBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size())};
    EngineStream* stream = StreamOpen(kStreamMemory, kStreamRead, &block);
    if (!stream || !StreamFindChunk(stream, kChunkGeometry, nullptr, nullptr)) return nullptr;
    Geometry* geometry = GeometryStreamRead(stream);
    StreamClose(stream, nullptr);
    return geometry;
}

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void SetWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

constexpr std::size_t kSame = ~std::size_t{0};

// The first index at which two sequences differ (the shorter one's length
// when one is a prefix of the other), or kSame.
template <typename T>
std::size_t FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return i;
    }
    return a.size() == b.size() ? kSame : n;
}

// Offset of the native chunk's body (its platform word) in a written geometry:
// the 0x510 extension header, then the struct chunk header.
std::size_t NativeBody(const std::vector<std::uint8_t>& b) {
    for (std::size_t at = 0; at + 24 <= b.size(); at += 4) {
        if (Word(b, at) == 0x510 && Word(b, at + 12) == kChunkStruct &&
            Word(b, at + 4) == Word(b, at + 16) + 12) {
            return at + 24;
        }
    }
    return 0;
}

class NativeData : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(preview_.Open(kWidth, kHeight, &error)) << error;
        std::vector<std::uint8_t> bytes;
        varnok::tools::ReadFile(test::SampleDataFolder() + "/Objects/cube.mdl", bytes);
        ASSERT_TRUE(preview_.Load(bytes, &error)) << error;
        ForEachClumpAtomic(
            preview_.Clumps()[0],
            [](Atomic* a, void* d) {
                *static_cast<Atomic**>(d) = a;
                return a;
            },
            &atomic_);
        ASSERT_NE(atomic_, nullptr);
        cube_ = atomic_->geometry;
        ASSERT_GT(cube_->materialList.count, 0);
        g_cubeTexture = cube_->materialList.materials[0]->texture;
        previousLoad_ = TextureGetLoadCallback();
        TextureSetLoadCallback(CubeTexture);
        // Drawing instances the cube; marked native, its instance data is what it writes.
        ASSERT_TRUE(preview_.Draw());
        before_ = preview_.Pixels();
        ASSERT_NE(cube_->instanceData, nullptr);
        cube_->formatFlags |= kGeometryNative;
        written_ = WriteGeometry(cube_);
        body_ = NativeBody(written_);
        ASSERT_NE(body_, 0u);
    }
    void TearDown() override {
        if (cube_) cube_->formatFlags &= ~kGeometryNative;
        TextureSetLoadCallback(previousLoad_);
        g_cubeTexture = nullptr;
    }
    // Byte offsets in the body: the header starts after platform and S.
    std::size_t HeaderField(std::size_t offset) const { return body_ + 8 + offset; }
    std::uint32_t S() const { return Word(written_, body_ + 4); }
    std::size_t ElementCountAt() const { return body_ + 8 + S(); }

    ModelPreview preview_;
    Atomic* atomic_ = nullptr;
    Geometry* cube_ = nullptr;
    TextureLoadCallback previousLoad_ = nullptr;
    std::vector<std::uint32_t> before_;
    std::vector<std::uint8_t> written_;
    std::size_t body_ = 0;
};

TEST_F(NativeData, ANativeGeometryRoundTripsAndDrawsTheSameFrame) {
    // The chunk's size as the size callback reports it: its extension length.
    EXPECT_EQ(static_cast<std::uint32_t>(GeometryNativeDataSize(cube_, 0, 0)),
              Word(written_, body_ - 24 + 4));
    EXPECT_EQ(Word(written_, body_), 9u);  // the Direct3D 9 platform
    // The cube: 24 vertices, 12 triangles in one mesh of its one material.
    EXPECT_EQ(S(), kNativeHeaderBytes + kNativeMeshBytes * 1);
    EXPECT_EQ(Word(written_, HeaderField(60)), 24u);
    Geometry* copy = ReadGeometry(written_);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->instanceData, nullptr);
    EXPECT_EQ(copy->triangles, nullptr);
    EXPECT_EQ(copy->morphTargets[0].positions, nullptr);
    const D3D9InstanceData* original = InstanceDataOf(cube_->instanceData);
    const D3D9InstanceData* read = InstanceDataOf(copy->instanceData);
    EXPECT_EQ(read->meshCount, original->meshCount);
    EXPECT_EQ(read->indexCount, original->indexCount);
    EXPECT_EQ(read->vertexCount, original->vertexCount);
    EXPECT_EQ(read->primitiveType, original->primitiveType);
    EXPECT_EQ(read->streams[0].stride, original->streams[0].stride);
    // Pointers are rebuilt on the device, materials from the copy's own list.
    EXPECT_NE(read->indexBuffer, nullptr);
    EXPECT_NE(read->declaration, nullptr);
    EXPECT_NE(read->streams[0].buffer, nullptr);
    EXPECT_EQ(InstanceMeshes(const_cast<D3D9InstanceData*>(read))[0].material,
              copy->materialList.materials[0]);
    // Written again, the copy gives the same bytes.
    EXPECT_EQ(FirstDifference(WriteGeometry(copy), written_), kSame);
    // Drawn in the cube's place, the copy shows the same frame.
    AddGeometryReference(cube_);  // kept while the atomic holds the copy
    ASSERT_NE(SetAtomicGeometry(atomic_, copy, 0), nullptr);
    DestroyGeometry(copy);  // the atomic holds its own reference
    ASSERT_TRUE(preview_.Draw());
    EXPECT_EQ(FirstDifference(preview_.Pixels(), before_), kSame);
    ASSERT_NE(SetAtomicGeometry(atomic_, cube_, 0), nullptr);
    DestroyGeometry(cube_);  // the atomic's reference is the one left
}

TEST_F(NativeData, OnlyANativeGeometryWithInstanceDataWritesTheChunk) {
    cube_->formatFlags &= ~kGeometryNative;
    EXPECT_EQ(GeometryNativeDataSize(cube_, 0, 0), 0);
    EXPECT_EQ(NativeBody(WriteGeometry(cube_)), 0u);
    // Native again, but with its instance data given up: nothing to write.
    cube_->formatFlags |= kGeometryNative;
    ResourceArenaFreeEntry(cube_->instanceData);
    ASSERT_EQ(cube_->instanceData, nullptr);
    EXPECT_EQ(GeometryNativeDataSize(cube_, 0, 0), 0);
    EXPECT_EQ(NativeBody(WriteGeometry(cube_)), 0u);
}

struct Spoilt {
    const char* name;
    // Changes the written bytes, given the fixture for offsets.
    void (*spoil)(std::vector<std::uint8_t>& bytes, std::size_t body, std::uint32_t s);
};

void PlatformEight(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body, 8);
}
void HeaderSizeShort(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t s) {
    SetWord(b, body + 4, s - 4);
}
void HeaderSizePastChunk(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body + 4, 0x7FFFFFF0u);
}
void MeshCountTwo(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body + 8 + 4, 2);
}
void IndexCountPastChunk(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body + 8 + 56, 0x00100000u);
}
void VertexCountNotTheGeometrys(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body + 8 + 60, 23);
}
void MaterialOutsideList(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body + 8 + 68 + 8, 0xFFFF);
}
void MeshRangePastIndices(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t) {
    SetWord(b, body + 8 + 68 + 28, 1);  // start index 1: the last index lies past the buffer
}
void ElementCountZero(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t s) {
    SetWord(b, body + 8 + s, 0);
}
void ElementCountPastChunk(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t s) {
    SetWord(b, body + 8 + s, 60);
}
void ElementOffsetPastStride(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t s) {
    // The first element's offset (after its stream word).
    b[body + 12 + s + 2] = 0xF0;
}
void IndexPastItsMesh(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t s) {
    const std::uint32_t elements = Word(b, body + 8 + s);
    const std::size_t index = body + 12 + s + 8 * elements;
    b[index] = 24;
    b[index + 1] = 0;
}
void StreamStridePastChunk(std::vector<std::uint8_t>& b, std::size_t body, std::uint32_t s) {
    const std::uint32_t elements = Word(b, body + 8 + s);
    const std::uint32_t indices = Word(b, body + 8 + 56);
    SetWord(b, body + 12 + s + 8 * elements + 2 * indices + 8, 0x1000);
}

class NativeDataSpoilt : public NativeData, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(NativeDataSpoilt, TheGeometryReadFailsAndFreesTheInstanceData) {
    std::vector<std::uint8_t> bytes = written_;
    GetParam().spoil(bytes, body_, S());
    const std::uint32_t stride = InstanceDataOf(cube_->instanceData)->streams[0].stride;
    SharedFreeBlockInfo blocksBefore[64];
    const std::uint32_t freeBefore = GetSharedFreeBlocks(stride, blocksBefore, 64);
    EngineError error{};
    ErrorGet(&error);
    EXPECT_EQ(ReadGeometry(bytes), nullptr);
    ErrorGet(&error);
    EXPECT_EQ(static_cast<std::uint32_t>(error.code), 0x8000001Au);
    // The shared vertex space is as it was: nothing of the failed read is held.
    SharedFreeBlockInfo blocksAfter[64];
    const std::uint32_t freeAfter = GetSharedFreeBlocks(stride, blocksAfter, 64);
    ASSERT_EQ(freeAfter, freeBefore);
    for (std::uint32_t i = 0; i < freeAfter && i < 64; ++i) {
        EXPECT_EQ(blocksAfter[i].offset, blocksBefore[i].offset);
        EXPECT_EQ(blocksAfter[i].size, blocksBefore[i].size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NativeDataSpoilt,
    ::testing::Values(Spoilt{"platform_8", PlatformEight}, Spoilt{"header_size_short", HeaderSizeShort},
                      Spoilt{"header_size_past_chunk", HeaderSizePastChunk},
                      Spoilt{"mesh_count_not_the_meshs", MeshCountTwo},
                      Spoilt{"index_count_past_chunk", IndexCountPastChunk},
                      Spoilt{"vertex_count_not_the_geometrys", VertexCountNotTheGeometrys},
                      Spoilt{"material_outside_list", MaterialOutsideList},
                      Spoilt{"mesh_range_past_indices", MeshRangePastIndices},
                      Spoilt{"element_count_zero", ElementCountZero},
                      Spoilt{"element_count_past_chunk", ElementCountPastChunk},
                      Spoilt{"element_offset_past_stride", ElementOffsetPastStride},
                      Spoilt{"index_past_its_mesh", IndexPastItsMesh},
                      Spoilt{"stream_stride_past_chunk", StreamStridePastChunk}),
    [](const ::testing::TestParamInfo<Spoilt>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnok::engine
