// Reads geometry chunks from arbitrary bytes on an engine started on the null
// driver with the world plug-in attached (so mesh chunks among the extensions
// are read too). The first byte picks the strip builder the reader's unlock
// uses: the list builder, the default strip builder or the polygon strip
// builder with tunnelling; the rest is the chunk body.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/mesh.h"
#include "engine3d/world/polygon_strips.h"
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
    if (size < 1 || !Started()) return 0;
    static TunnelOptions tunnel{5.0f, 30, StripCost, nullptr};
    static StripBuildOptions options{1, TunnelStrips, &tunnel};
    if (data[0] % 3 == 2) {
        SetStripBuilder(PolygonStripBuilder, &options);
    } else {
        SetStripBuilder(nullptr, nullptr);
    }
    fuzz::InputStream input(data + 1, size - 1);
    if (!input.get()) return 0;
    if (Geometry* geometry = GeometryStreamRead(input.get())) {
        DestroyGeometry(geometry);
    }
    return 0;
}
