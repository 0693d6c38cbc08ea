// Reads material chunks and material list chunks from arbitrary bytes on an
// engine started on the null driver with the material module attached. Named
// textures are found in a dictionary holding one texture, or not at all. The
// first byte picks the reader; the rest is the chunk body.

#include <cstddef>
#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/material.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

namespace {

EngineTexture* LoadNothing(const char*, const char*) {
    return nullptr;
}

bool Started() {
    static void* window = &window;
    static const bool started = [] {
        if (!EngineInit(nullptr, 0, 0x10000) || MaterialModuleAttach() < 0 || !EngineOpen(&window) ||
            !EngineStart()) {
            return false;
        }
        EngineTexture* texture = TextureCreate(nullptr);
        TextureSetName(texture, "a");
        TextureDictionaryAddTexture(GetCurrentTextureDictionary(), texture);
        TextureSetLoadCallback(LoadNothing);
        return true;
    }();
    return started;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !Started()) return 0;
    fuzz::InputStream input(data + 1, size - 1);
    if (!input.get()) return 0;
    if (data[0] & 1) {
        MaterialList list{};
        if (MaterialListStreamRead(input.get(), &list)) MaterialListDestroy(&list);
    } else if (Material* material = MaterialStreamRead(input.get())) {
        ReleaseMaterial(material);
    }
    return 0;
}
