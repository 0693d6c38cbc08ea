#pragma once
// Encoders that write engine vertex arrays (float vectors, packed normals,
// texture coordinates, blend weights and indices, RGBA colours) into locked
// vertex-buffer memory in any declaration type, the matching decoders, the
// tangent generator and the choice of a compact texture-coordinate type.
//
// Every encoder takes (declaration type, destination, source, vertex count,
// stride): element i is written at destination + i * stride, a count of 0
// writes nothing, and the answer is the byte size of one element of the type
// (0 for a type the encoder does not handle, which then writes nothing).
// Float-to-integer conversions clamp to the type's range before rounding to
// nearest, so out-of-range or NaN input never wraps (NaN stores 0).

#include <cstdint>

#include "engine3d/core/vector.h"
#include "platform/d3d9/d3d9.h"

namespace varnok::engine {

struct EngineTexCoords {
    float u;
    float v;
};

// Red, green, blue, alpha bytes in memory.
struct EngineRgba {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

// One index range of a mesh in an index buffer. The stored indices are
// relative to `minimumIndex`, the mesh's smallest vertex index.
struct D3D9TangentMesh {
    std::uint32_t startIndex;
    std::uint32_t indexCount;
    std::uint32_t minimumIndex;
};

// Byte size of one element of a declaration type (0 for unknown types).
std::uint32_t GetDeclTypeSize(std::uint32_t type);

std::uint32_t EncodeVec3Elements(std::uint32_t type, void* destination, const EngineVector* source,
                                 std::uint32_t count, std::uint32_t stride);
// Packed normals: four bytes per vertex, the first three signed, each / 128.
std::uint32_t EncodePackedNormalElements(std::uint32_t type, void* destination, const std::uint8_t* source,
                                         std::uint32_t count, std::uint32_t stride);
// a + t * (b - a) per component.
std::uint32_t EncodeMorphedVec3Elements(std::uint32_t type, void* destination, const EngineVector* a,
                                        const EngineVector* b, float t, std::uint32_t count,
                                        std::uint32_t stride);
std::uint32_t EncodeVec2Elements(std::uint32_t type, void* destination, const EngineTexCoords* source,
                                 std::uint32_t count, std::uint32_t stride);
// Four weights per vertex; integer types store the first weight as the
// complement of the others so the stored weights sum to the full scale.
std::uint32_t EncodeBlendWeightElements(std::uint32_t type, void* destination, const float* weights,
                                        std::uint32_t count, std::uint32_t stride);
// Four bone-index bytes per vertex, each replaced by remap[index]; types
// D3DCOLOR, UBYTE4, SHORT2 and SHORT4.
std::uint32_t EncodeBlendIndexElements(std::uint32_t type, void* destination, const std::uint8_t* indices,
                                       const std::uint8_t remap[256], std::uint32_t count,
                                       std::uint32_t stride);
// Colours as D3DCOLOR (A<<24 | R<<16 | G<<8 | B); true when any alpha is not 255.
bool EncodeColourElements(void* destination, const EngineRgba* source, std::uint32_t count,
                          std::uint32_t stride);

// Per-vertex tangents of `vertexCount` vertices from the triangles of
// `meshes` (triangle lists or strips of `primitiveType`) whose 16-bit
// indices are read from `indexBuffer`, normalised and encoded with
// EncodeVec3Elements. A triangle with an index past the vertices, or a mesh
// whose range lies past the buffer's end, adds nothing. Answers the element
// size, or 0 when the buffer cannot be read or the type is not handled.
std::uint32_t GenerateTangentElements(std::uint32_t type, void* destination, const EngineVector* positions,
                                      const EngineTexCoords* texCoords, std::uint32_t vertexCount,
                                      std::uint32_t stride, IDirect3DIndexBuffer9* indexBuffer,
                                      D3DPRIMITIVETYPE primitiveType, const D3D9TangentMesh* meshes,
                                      std::uint32_t meshCount);

// One element read back; zero where the type has no such component and for
// types the encoders do not write (15 and up).
EngineVector DecodeVec3Element(std::uint32_t type, const void* element);
EngineTexCoords DecodeVec2Element(std::uint32_t type, const void* element);

// The most compact type for a texture-coordinate array under the device's
// declaration-type capabilities (`declTypes`, D3DDTCAPS_* bits).
std::uint32_t ChooseTexCoordType(const EngineTexCoords* texCoords, std::uint32_t count,
                                 std::uint32_t declTypes);

}  // namespace varnok::engine
