#pragma once
// The vertex-shader generator of the Direct3D 9 driver: program text for one
// combination of features (skinning, morphing, lights, fog, vertex colours,
// texture-coordinate effects), assembled and created on the device.
//
// Lighting happens in object space: positions and normals are never taken to
// world space, so light positions and directions are given in the object's
// space. Constant registers: c0-c3 the transposed world x view x projection,
// c4 the ambient colour, from c5 the directional lights (direction, colour),
// then the point group headers and lights, the spot group headers and
// lights, then the registers the key allocates (see VertexShaderRegisters).

#include <cstdint>
#include <string>

#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

// The feature combination, 4 bytes.
struct VertexShaderKey {
    std::uint8_t bytes[4] = {0, 0, 0, 0};

    std::uint32_t Word() const {
        return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
               (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    static VertexShaderKey FromWord(std::uint32_t word) {
        VertexShaderKey k;
        for (int i = 0; i < 4; ++i) k.bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
        return k;
    }

    int DirectionalLights() const { return bytes[0] & 15; }
    int PointLights() const { return bytes[0] >> 4; }
    int SpotLights() const { return bytes[1] & 15; }
    int TexCoordSets() const { return bytes[1] >> 4; }
    bool Morphing() const { return (bytes[2] & 0x01) != 0; }
    // 0 none, 1 one bone index per vertex, 2-4 blend weights per vertex.
    int Skinning() const { return (bytes[2] >> 1) & 7; }
    bool VertexColours() const { return (bytes[2] & 0x10) != 0; }
    bool Normals() const { return (bytes[2] & 0x20) != 0; }
    bool NormaliseNormals() const { return (bytes[2] & 0x40) != 0; }
    bool MaterialColour() const { return (bytes[2] & 0x80) != 0; }
    // 0 none, 1 linear, 2 exponential, 3 exponential squared.
    int Fog() const { return bytes[3] & 3; }
    int Effect() const { return bytes[3] >> 2; }

    void SetDirectionalLights(int n) { bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0xF0) | (n & 15)); }
    void SetPointLights(int n) { bytes[0] = static_cast<std::uint8_t>((bytes[0] & 0x0F) | ((n & 15) << 4)); }
    void SetSpotLights(int n) { bytes[1] = static_cast<std::uint8_t>((bytes[1] & 0xF0) | (n & 15)); }
    void SetTexCoordSets(int n) { bytes[1] = static_cast<std::uint8_t>((bytes[1] & 0x0F) | ((n & 15) << 4)); }
    void SetSkinning(int n) { bytes[2] = static_cast<std::uint8_t>((bytes[2] & ~0x0E) | ((n & 7) << 1)); }
    void SetFog(int n) { bytes[3] = static_cast<std::uint8_t>((bytes[3] & ~3) | (n & 3)); }
    void SetEffect(int n) { bytes[3] = static_cast<std::uint8_t>((bytes[3] & 3) | ((n & 63) << 2)); }
};

// Where the generator placed the per-draw values; 0xFF: not assigned.
struct VertexShaderRegisters {
    std::uint8_t materialColour = 0xFF;
    std::uint8_t fog = 0xFF;
    std::uint8_t firstEffect = 0xFF;
    std::uint8_t morphWeights = 0xFF;
    std::uint8_t palette = 0xFF;
    std::uint8_t unused[3] = {0xFF, 0xFF, 0xFF};
};

// What the device offers the generator: the shader level (10 vs_1_1, 20
// vs_2_0, 25 vs_2_x; anything else writes no program), whether the device
// has D3DPRASTERCAPS_WFOG (fog from the depth row, no fog register) and the
// constant registers it has.
struct VertexShaderTarget {
    int level = 0;
    bool wFog = false;
    int maxConstants = 0;
};

// Registers in constant-file order, for the effect kinds 0-63.
int EffectConstantCount(int effect);

// The constant registers a key needs below the bone palette.
int CountVertexShaderConstants(const VertexShaderKey& key);

// The program text for `key` on `target` (empty for an unknown level);
// `registers` is filled either way. The text grows as needed: many lights of
// every kind can need more than a few kilobytes.
std::string WriteVertexShaderText(const VertexShaderKey& key, const VertexShaderTarget& target,
                                  VertexShaderRegisters* registers);

// Writes, assembles and creates the program on the engine's device. Null
// when the level writes no program or assembly or creation fails; the
// registers are filled either way. The caller owns the reference.
IDirect3DVertexShader9* VertexShaderGenerator(const VertexShaderKey& key, const VertexShaderTarget& target,
                                              VertexShaderRegisters* registers);

}  // namespace varnok::engine
