// Reads model files from arbitrary bytes on an engine started on the null
// driver with the world plug-in attached: the chunks are walked as a model
// loader walks them, clump chunks read with the clump reader (frame lists,
// geometry lists, atomics, lights, cameras and their extensions), every
// other chunk skipped. Each clump read is added to a world, copied and
// destroyed again.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/stream.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/scene_world.h"
#include "engine3d/world/world_plugin.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

namespace {

bool Started() {
    static void* window = &window;
    static const bool started =
        EngineInit(nullptr, 0, 0x10000) && AttachWorldPlugin() && EngineOpen(&window) && EngineStart();
    return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Started()) return 0;
    static SceneWorld* world = [] {
        const EngineBoundingBox box{{100, 100, 100}, {-100, -100, -100}};
        return CreateSceneWorld(&box);
    }();
    fuzz::InputStream input(data, size);
    EngineStream* stream = input.get();
    if (!stream) return 0;
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    for (int chunks = 0; chunks < 8 && StreamBytesLeft(stream) > 0 &&
                         StreamReadChunkHeader(stream, &type, &length, nullptr, nullptr);
         ++chunks) {
        if (type == kChunkClump) {
            Clump* clump = ClumpStreamRead(stream);
            if (!clump) break;
            if (world) AddClumpToSceneWorld(world, clump);
            SyncDirtyFrames();
            if (Clump* copy = CloneClump(clump)) {
                if (GetClumpSceneWorld(copy)) RemoveClumpFromSceneWorld(world, copy);
                DestroyClump(copy);
            }
            if (GetClumpSceneWorld(clump)) RemoveClumpFromSceneWorld(world, clump);
            DestroyClump(clump);
        } else if (!StreamSkip(stream, length)) {
            break;
        }
    }
    return 0;
}
