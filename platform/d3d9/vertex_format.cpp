/*
 * Turns an FVF code into byte offsets and element types by walking the fixed order of FVF elements
 * with a running offset, which ends as the vertex size. The type table that gives each element's
 * size also advances that offset, so layout and size cannot drift apart. FvfVertexSize runs the
 * same decoder and keeps just the total. For example, position, normal and one 2D texture set give
 * 12 + 12 + 8 = 32 bytes.
 */
#include "platform/d3d9/vertex_format.h"

namespace varnok {

std::uint32_t DeclTypeSize(std::uint32_t declType) {
    switch (declType) {
        case D3DDECLTYPE_FLOAT1:
        case D3DDECLTYPE_D3DCOLOR:
        case D3DDECLTYPE_UBYTE4:
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_UBYTE4N:
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_UDEC3:
        case D3DDECLTYPE_DEC3N:
        case D3DDECLTYPE_FLOAT16_2:
            return 4;
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_SHORT4:
        case D3DDECLTYPE_SHORT4N:
        case D3DDECLTYPE_USHORT4N:
        case D3DDECLTYPE_FLOAT16_4:
            return 8;
        case D3DDECLTYPE_FLOAT3:
            return 12;
        case D3DDECLTYPE_FLOAT4:
            return 16;
        default:
            return 0;
    }
}

// Packed types count their fields, not their bytes, so UDEC3 and DEC3N give 3 from a single 32-bit
// word. Unknown types also fall into the default of 4, so validity has to be checked with
// DeclTypeSize.
std::uint32_t DeclTypeComponentCount(std::uint32_t declType) {
    switch (declType) {
        case D3DDECLTYPE_FLOAT1:
            return 1;
        case D3DDECLTYPE_FLOAT2:
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_FLOAT16_2:
            return 2;
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_UDEC3:
        case D3DDECLTYPE_DEC3N:
            return 3;
        default:
            return 4;
    }
}

namespace {

// Places an element of `type` at the running offset and moves past it.
void Place(FvfElement& element, std::uint32_t type, std::uint32_t& offset) {
    element.offset = offset;
    element.type = type;
    offset += DeclTypeSize(type);
}

}  // namespace

bool DecodeFvf(std::uint32_t fvf, FvfLayout* out) {
    FvfLayout layout;
    std::uint32_t offset = 0;
    std::uint32_t betas = 0;
    const std::uint32_t position = fvf & D3DFVF_POSITION_MASK;
    switch (position) {
        case 0:
            break;
        case D3DFVF_XYZ:
            Place(layout.position, D3DDECLTYPE_FLOAT3, offset);
            break;
        case D3DFVF_XYZRHW:
            Place(layout.position, D3DDECLTYPE_FLOAT4, offset);
            layout.pretransformed = true;
            break;
        case D3DFVF_XYZW:
            Place(layout.position, D3DDECLTYPE_FLOAT4, offset);
            break;
        case D3DFVF_XYZB1:
        case D3DFVF_XYZB2:
        case D3DFVF_XYZB3:
        case D3DFVF_XYZB4:
        case D3DFVF_XYZB5:
            Place(layout.position, D3DDECLTYPE_FLOAT3, offset);
            betas = (position - D3DFVF_XYZRHW) / 2;  // B1 = 6 .. B5 = 14
            break;
        default:
            return false;
    }
    if (betas > 0) {
        // The last beta may hold packed blend indices instead of a weight.
        std::uint32_t weights = betas;
        if (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) --weights;
        // Five betas without an index flag would give five weights, but the widest float type
        // holds four.
        if (weights > 4) weights = 4;
        if (weights > 0) {
            layout.blendWeight.offset = offset;
            layout.blendWeight.type = D3DDECLTYPE_FLOAT1 + (weights - 1);
        }
        // Skips all betas, including one that holds indices. XYZB5 with a last-beta flag has a
        // FLOAT4 of weights at 12, and the next element starts at 12 + 20 = 32.
        offset += 4 * betas;
    }
    if (fvf & D3DFVF_NORMAL) Place(layout.normal, D3DDECLTYPE_FLOAT3, offset);
    if (fvf & D3DFVF_PSIZE) Place(layout.pointSize, D3DDECLTYPE_FLOAT1, offset);
    if (fvf & D3DFVF_DIFFUSE) Place(layout.diffuse, D3DDECLTYPE_D3DCOLOR, offset);
    if (fvf & D3DFVF_SPECULAR) Place(layout.specular, D3DDECLTYPE_D3DCOLOR, offset);
    const std::uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold more than 8, which would overrun texCoord.
    if (sets > 8) return false;
    for (std::uint32_t set = 0; set < sets; ++set) {
        // Each set has a two-bit code starting at bit 16. The codes do not follow the float count,
        // so they are mapped one by one, with two floats as the remaining case. The sum below
        // relies on FLOAT1 to FLOAT4 being consecutive values.
        const std::uint32_t code = (fvf >> (16 + 2 * set)) & 3u;
        const std::uint32_t floats = code == D3DFVF_TEXTUREFORMAT1   ? 1
                                     : code == D3DFVF_TEXTUREFORMAT3 ? 3
                                     : code == D3DFVF_TEXTUREFORMAT4 ? 4
                                                                     : 2;
        Place(layout.texCoord[set], D3DDECLTYPE_FLOAT1 + (floats - 1), offset);
    }
    layout.texCoordCount = sets;
    layout.vertexSize = offset;
    *out = layout;
    // The caller's layout is written only on this path; a false return leaves it untouched.
    return true;
}

std::uint32_t FvfVertexSize(std::uint32_t fvf) {
    FvfLayout layout;
    return DecodeFvf(fvf, &layout) ? layout.vertexSize : 0;
}

}  // namespace varnok
