// Reads texture dictionaries, texture chunks and native textures from
// arbitrary bytes on an engine started on the Direct3D 9 driver over the
// software device (no window, cube maps offered), so stored images really
// become rasters: their levels are resampled, converted and written into
// device textures. The first byte picks the reader; the rest is the body.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/d3d9_native_texture.h"
#include "engine3d/core/portable_texture_dictionary.h"
#include "engine3d/core/raster.h"
#include "engine3d/core/texture.h"
#include "fuzz/engine_fuzz.h"
#include "fuzz/engine_fuzz_device.h"

using namespace varnok;
using namespace varnok::engine;

namespace {

// Textures found by name are made by nobody: the reader must cope.
EngineTexture* LoadNothing(const char*, const char*) {
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !fuzz::SoftwareDeviceStarted(true)) return 0;
    TextureSetLoadCallback(LoadNothing);
    fuzz::InputStream input(data + 1, size - 1);
    if (!input.get()) return 0;
    switch (data[0] % 4) {
        case 0:
            if (EngineTextureDictionary* dictionary = PortableTextureDictionaryRead(input.get())) {
                TextureDictionaryDestroy(dictionary);
            }
            break;
        case 1: {
            PortableTextureEntry entry{};
            if (PortableTextureReadEntry(input.get(), kPortableHeaderLayout, &entry)) {
                if (EngineRaster* raster = PortableTextureBuildRaster(&entry)) RasterDestroy(raster);
            }
            PortableTextureReleaseEntry(&entry);
            break;
        }
        case 2:
            if (EngineTexture* texture = TextureReadFromStream(input.get())) TextureDestroy(texture);
            break;
        default: {
            EngineTexture* texture = nullptr;
            if (NativeTextureRead(input.get(), &texture, 0)) TextureDestroy(texture);
            break;
        }
    }
    return 0;
}
