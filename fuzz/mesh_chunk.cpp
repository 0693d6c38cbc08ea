// Reads mesh chunks (extension 0x50e) from arbitrary bytes for an owner with
// 40 vertices and a list of three materials, native or not by the first
// byte; the rest is the chunk's data, its length the bytes given.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/world/material.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/world_plugin.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

namespace {

MaterialList* Owner() {
    static void* window = &window;
    static MaterialList list{};
    static const bool started = [] {
        if (!EngineInit(nullptr, 0, 0x10000) || !AttachWorldPlugin() || !EngineOpen(&window) ||
            !EngineStart()) {
            return false;
        }
        MaterialListInit(&list);
        for (int i = 0; i < 3; ++i) {
            Material* material = CreateMaterial();
            MaterialListAppend(&list, material);
            ReleaseMaterial(material);
        }
        return true;
    }();
    return started ? &list : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MaterialList* owner = Owner();
    if (size < 1 || size > 0x7FFFFFFF || !owner) return 0;
    fuzz::InputStream input(data + 1, size - 1);
    if (!input.get()) return 0;
    if (MeshHeader* header = MeshChunkReadFor(input.get(), static_cast<std::int32_t>(size - 1), owner, 40,
                                              (data[0] & 1) != 0)) {
        DestroyMeshHeader(header);
    }
    return 0;
}
