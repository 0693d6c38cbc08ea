#pragma once
// An engine started on the null driver with the world plug-in attached, and
// small builders of the geometry tests' objects and chunk bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "engine3d/core/engine_error.h"
#include "engine3d/core/engine_memory.h"
#include "engine3d/core/stream.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/world_plugin.h"
#include "tests/engine3d/core/chunk_bytes.h"
#include "tests/engine3d/core/engine_test_support.h"

namespace varnok::engine::testing {

inline EngineTexture* LoadNoTexture(const char*, const char*) {
    return nullptr;
}

class WorldPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session_.initialised());
        ASSERT_EQ(AttachWorldPlugin(), 1);
        ASSERT_TRUE(session_.Start());
        TextureSetLoadCallback(LoadNoTexture);
        TakeError();
    }
    static int LiveMaterials() {
        auto* block = static_cast<MaterialModuleBlock*>(EngineModuleBlock(g_materialModuleOffset));
        return UsedEntries(block->freeList);
    }
    // The blocks alive now, and how many blocks alive now were not alive then
    // (free lists may release their empty blocks meanwhile, so counts alone
    // would not show a leak).
    static std::set<void*> LiveBlocks() { return CountingMemory::live; }
    static std::size_t NewBlocksSince(const std::set<void*>& before) {
        std::size_t added = 0;
        for (void* block : CountingMemory::live) added += before.count(block) ? 0 : 1;
        return added;
    }
    EngineSession session_;
};

// The indices of one mesh.
inline std::vector<std::uint16_t> MeshIndices(const Mesh& mesh) {
    return std::vector<std::uint16_t>(mesh.indices, mesh.indices + mesh.indexCount);
}

using Triple = std::array<std::uint16_t, 3>;

inline Triple Sorted(Triple t) {
    std::sort(t.begin(), t.end());
    return t;
}

// The triangles a mesh draws, each as its sorted vertex set; strips drop the
// degenerate triangles that join their parts.
inline std::vector<Triple> DecodeMesh(const Mesh& mesh, std::uint32_t kindFlags) {
    std::vector<Triple> triangles;
    const std::uint16_t* i = mesh.indices;
    if (kindFlags == kMeshTriList) {
        for (std::uint32_t k = 0; k + 2 < mesh.indexCount; k += 3)
            triangles.push_back(Sorted({i[k], i[k + 1], i[k + 2]}));
    } else {
        for (std::uint32_t k = 0; k + 2 < mesh.indexCount; ++k) {
            if (i[k] == i[k + 1] || i[k + 1] == i[k + 2] || i[k] == i[k + 2]) continue;
            triangles.push_back(Sorted({i[k], i[k + 1], i[k + 2]}));
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// A material chunk with a white untextured record and no extension data.
inline void AppendPlainMaterial(Bytes& bytes, std::uint8_t alpha = 255) {
    Bytes body;
    AppendHeader(body, kChunkStruct, kMaterialStructBytes);
    Append32(body, 0);
    body.insert(body.end(), {255, 255, 255, alpha});
    Append32(body, 0);
    Append32(body, 0);
    AppendFloat(body, 1.0f);
    AppendFloat(body, 1.0f);
    AppendFloat(body, 1.0f);
    AppendEmptyExtension(body);
    AppendHeader(bytes, kChunkMaterial, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// A material list chunk of `count` distinct plain materials.
inline void AppendMaterialList(Bytes& bytes, std::int32_t count, std::uint32_t stamp = kCurrentStamp) {
    Bytes body;
    AppendHeader(body, kChunkStruct, static_cast<std::uint32_t>(4 + 4 * count), stamp);
    Append32(body, static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i) Append32(body, 0xFFFFFFFFu);
    for (std::int32_t i = 0; i < count; ++i) AppendPlainMaterial(body);
    AppendHeader(bytes, kChunkMaterialList, static_cast<std::uint32_t>(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
}

}  // namespace varnok::engine::testing
