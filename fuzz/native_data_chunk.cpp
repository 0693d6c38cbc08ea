// Reads native data chunks from arbitrary bytes onto a native geometry, on an
// engine started on the Direct3D 9 driver over the software device (so index
// buffers, declarations and vertex space are really made and given back).
// The first two bytes give the geometry's vertex count (below 4096), the
// third its material count (1 to 4); the rest is the chunk's body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/core/stream.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"
#include "engine3d/world/model_preview.h"
#include "engine3d/world/native_data_stream.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

namespace {

// The preview lives for the whole run and is never closed: at exit the
// process ends before static destructors run, since the window's present sink
// and the device's registries would otherwise be torn down in no fixed order.
bool Started() {
    static ModelPreview* preview = new ModelPreview;
    static std::string error;
    static const bool started = [] {
        const bool opened = preview->Open(32, 32, &error);
        std::atexit([] { std::_Exit(0); });
        return opened;
    }();
    return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || size > 0x100000 || !Started()) return 0;
    const std::int32_t vertices = (data[0] | data[1] << 8) & 0xFFF;
    const std::int32_t materials = 1 + data[2] % 4;
    Geometry* geometry = CreateGeometry(vertices, 0, kGeometryNative | kGeometryPositions);
    if (!geometry) return 0;
    for (std::int32_t m = 0; m < materials; ++m) {
        Material* material = CreateMaterial();
        if (material) {
            MaterialListAppend(&geometry->materialList, material);
            ReleaseMaterial(material);
        }
    }
    // The extension's data: a struct chunk header, then the body.
    const auto body = static_cast<std::uint32_t>(size - 3);
    std::vector<std::uint8_t> chunk;
    const std::uint32_t header[3] = {kChunkStruct, body, PackLibraryStamp(kLibraryVersion, kLibraryBuild)};
    for (std::uint32_t word : header) {
        for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    }
    chunk.insert(chunk.end(), data + 3, data + size);
    fuzz::InputStream input(chunk.data(), chunk.size());
    if (input.get()) {
        GeometryNativeDataRead(input.get(), static_cast<std::int32_t>(chunk.size()), geometry, 0, 0);
    }
    DestroyGeometry(geometry);
    return 0;
}
