// Reads the material-effects entry of a material's extension chunk from
// arbitrary bytes: the input is the entry's body, wrapped in a material chunk
// with a base texture. The engine runs on the null driver with the world and
// material-effects plug-ins; textures named "a" and "b" are found in the
// current dictionary, others nowhere.

#include "engine3d/world/material_effects.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine3d/core/engine.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/material.h"
#include "engine3d/world/world_plugin.h"
#include "fuzz/engine_fuzz.h"

using namespace varnok::engine;

namespace {

EngineTexture* LoadNothing(const char*, const char*) {
    return nullptr;
}

bool Started() {
    static void* window = &window;
    static const bool started = [] {
        if (!EngineInit(nullptr, 0, 0x10000) || !AttachWorldPlugin() || !AttachMaterialEffectsPlugin() ||
            !EngineOpen(&window) || !EngineStart()) {
            return false;
        }
        for (const char* name : {"a", "b"}) {
            EngineTexture* texture = TextureCreate(nullptr);
            TextureSetName(texture, name);
            TextureDictionaryAddTexture(GetCurrentTextureDictionary(), texture);
        }
        TextureSetLoadCallback(LoadNothing);
        return true;
    }();
    return started;
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutHeader(std::vector<std::uint8_t>& bytes, std::uint32_t type, std::uint32_t length) {
    Put32(bytes, type);
    Put32(bytes, length);
    Put32(bytes, 0x1C02000A);
}

void PutString(std::vector<std::uint8_t>& bytes, const char* text, std::uint32_t length) {
    const std::uint32_t padded = (length + 4) & ~3u;
    PutHeader(bytes, 2, padded);
    for (std::uint32_t i = 0; i < padded; ++i)
        bytes.push_back(i < length ? static_cast<std::uint8_t>(text[i]) : 0);
}

// The material chunk's body: a textured record (texture "a"), then the
// extension chunk holding the entry.
std::vector<std::uint8_t> MaterialBody(const std::uint8_t* entry, std::size_t size) {
    std::vector<std::uint8_t> body;
    PutHeader(body, 1, 28);
    Put32(body, 0);
    Put32(body, 0xFFFFFFFFu);
    Put32(body, 0);
    Put32(body, 1);
    for (int i = 0; i < 3; ++i) Put32(body, 0x3F800000u);
    std::vector<std::uint8_t> texture;
    PutHeader(texture, 1, 4);
    Put32(texture, 0x1102);
    PutString(texture, "a", 1);
    PutString(texture, "", 0);
    PutHeader(texture, 3, 0);
    PutHeader(body, 6, static_cast<std::uint32_t>(texture.size()));
    body.insert(body.end(), texture.begin(), texture.end());
    PutHeader(body, 3, static_cast<std::uint32_t>(size + 12));
    PutHeader(body, static_cast<std::uint32_t>(kMaterialEffectsPluginId), static_cast<std::uint32_t>(size));
    body.insert(body.end(), entry, entry + size);
    return body;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0x100000 || !Started()) return 0;
    const std::vector<std::uint8_t> body = MaterialBody(data, size);
    fuzz::InputStream input(body.data(), body.size());
    if (!input.get()) return 0;
    if (Material* material = MaterialStreamRead(input.get())) ReleaseMaterial(material);
    return 0;
}
