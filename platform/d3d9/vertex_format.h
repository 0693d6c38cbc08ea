// Vertex formats shared by the software device and its rasteriser: the byte
// size of every declaration type and the element layout a flexible vertex
// format (FVF) code describes. One decoder serves both, so the size the
// device checks buffers against is the size the rasteriser reads.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9_constants.h"

namespace varnok {

// Byte size of one element of a declaration type (0 for UNUSED or unknown).
std::uint32_t DeclTypeSize(std::uint32_t declType);
// Components a declaration type carries (1 to 4).
std::uint32_t DeclTypeComponentCount(std::uint32_t declType);

// The elements of an FVF vertex, all in stream 0. An absent element has type
// D3DDECLTYPE_UNUSED.
struct FvfElement {
    std::uint32_t offset = 0;
    std::uint32_t type = D3DDECLTYPE_UNUSED;
};
struct FvfLayout {
    FvfElement position;          // FLOAT3, or FLOAT4 for XYZRHW and XYZW
    bool pretransformed = false;  // XYZRHW
    FvfElement blendWeight;       // FLOAT1..FLOAT4 (at most four weights are read)
    FvfElement normal;
    FvfElement pointSize;
    FvfElement diffuse;
    FvfElement specular;
    FvfElement texCoord[8];
    std::uint32_t texCoordCount = 0;
    std::uint32_t vertexSize = 0;  // bytes of one vertex
};

// Decodes an FVF code; false for an unknown position code or more than eight
// texture-coordinate sets. A code without position is valid (its position
// stays UNUSED).
bool DecodeFvf(std::uint32_t fvf, FvfLayout* out);
// Byte size of one vertex of an FVF code, 0 when the code is invalid.
std::uint32_t FvfVertexSize(std::uint32_t fvf);

}  // namespace varnok
