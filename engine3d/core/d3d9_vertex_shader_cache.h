#pragma once
// The Direct3D 9 driver's vertex-shader cache: the shader level chosen from
// the device capabilities, and up to 256 generated shaders kept sorted by
// key, each stamped with the engine's render counter when last used. A
// repeated key is found by one comparison (the last hit) or a binary search;
// a new key is generated once; when the table is full the least recently
// stamped entry gives way. Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_vertex_shader_generator.h"
#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

inline constexpr std::uint32_t kVertexShaderCacheSize = 256;

// The shader level for a device: 25 for version 3.0 and above, 25 or 20 for
// 2.x (25 when DynamicFlowControlDepth > 0), 10 for 1.x, 0 below 1.0.
int VertexShaderLevelForCaps(const D3DCAPS9& caps);

// Level, limits and an empty cache from the started device's capabilities
// (level 0 without a device). At level 10 the device's declaration types
// keep only UBYTE4, UDEC3 and DEC3N (mask 0xC1) for later vertex formats.
void InitVertexShaderCache();
// The same from given capabilities (the declaration types are left alone).
void InitVertexShaderCacheFor(const D3DCAPS9& caps);
// Releases every cached shader and empties the cache.
void ReleaseVertexShaderCache();

// What the generator writes for: level, W-fog and the constant count
// (MaxVertexShaderConst, at most 256; left 0 at level 0).
VertexShaderTarget GetVertexShaderTarget();
int GetVertexShaderLevel();
int GetMaxVertexShaderConstants();

// The cached shader for `key` (generated on a miss; may be null when the
// generator fails), its registers copied to `registers`. No reference is
// added: the cache owns the shader.
IDirect3DVertexShader9* FindVertexShader(const VertexShaderKey& key, VertexShaderRegisters* registers);
// The skinned node's shader-lookup callback; the first argument is ignored.
IDirect3DVertexShader9* LookupVertexShaderCallback(void* unused, const VertexShaderKey& key,
                                                   VertexShaderRegisters* registers);

// For tests and diagnostics: the entries in table order.
struct VertexShaderCacheEntry {
    std::uint32_t key;
    std::uint16_t stamp;
    IDirect3DVertexShader9* shader;
    VertexShaderRegisters registers;
};
std::uint32_t VertexShaderCacheCount();
VertexShaderCacheEntry VertexShaderCacheEntryAt(std::uint32_t index);

}  // namespace varnok::engine
