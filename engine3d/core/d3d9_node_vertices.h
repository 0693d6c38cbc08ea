#pragma once
// What the all-in-one atomic nodes share to build their vertex streams: a
// vertex layout under construction, the sources of each vertex component,
// the writing of those components into locked streams and the locking of
// one stream. Internal to the Direct3D 9 driver. Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/matrix.h"
#include "engine3d/core/vector.h"

namespace varnok::engine {

// The started device's declaration types (D3DDTCAPS_*), 0 without one.
std::uint32_t D3D9DeclTypes();
// Whether the started device binds streams at byte offsets.
bool D3D9HasStreamOffsets();
// Whether a world matrix changes normals' lengths: an axis whose squared
// length lies outside [0.9, 1.1] (a null, identity or unit-axes matrix never).
bool WorldScalesNormals(const EngineMatrix* world);
// DEC3N when the device decodes it, else FLOAT3.
BYTE D3D9NormalType();

// A vertex layout under construction: at most the position, a normal, a
// colour, eight texture sets, a tangent, blend weights and indices and the
// end element.
struct D3D9VertexLayout {
    D3DVERTEXELEMENT9 elements[16];
    std::uint32_t count;
    std::uint32_t strides[2];
    std::uint16_t components[2];
};

// Appends an element of `type` at the end of stream `stream`.
void AddLayoutElement(D3D9VertexLayout& layout, std::uint32_t stream, BYTE type, BYTE usage, BYTE usageIndex,
                      std::uint16_t component);
// Orders the elements by stream and offset and ends the list.
void CloseLayout(D3D9VertexLayout& layout);

// What the vertex components are written from.
struct D3D9VertexSources {
    std::uint32_t vertexCount;
    const EngineVector* positions;
    const EngineVector* morphEnd;  // with a blend factor: positions blend towards these
    const EngineVector* normals;   // float normals (geometry)
    const EngineVector* normalsEnd;
    const std::uint8_t* packedNormals;  // packed normals (sector)
    float t;
    const EngineRgba* prelit;
    const EngineTexCoords* texCoords[8];
    const EngineTexCoords* tangentTexCoords;
    std::uint32_t formatFlags;
};

// Writes what `rewrite` names (and, when blending, the blended positions and
// normals) into the locked streams; colours set each mesh's vertex-alpha flag.
void WriteInstanceVertices(D3D9InstanceData* data, const D3DVERTEXELEMENT9* elements,
                           std::uint8_t* const locked[2], std::uint32_t rewrite, const D3D9VertexSources& in,
                           bool firstBuild);
// Locks `vertexCount` vertices of the stream at its offset; false when it has
// no buffer or the lock fails.
bool LockInstanceStream(D3D9VertexStream& stream, std::uint32_t vertexCount, DWORD flags, std::uint8_t** out);

}  // namespace varnok::engine
