#include "platform/d3d9/d3d9_shader.h"

#include <cstring>
#include <utility>

namespace varnok::soft_d3d9 {

UINT DeclTypeSize(DWORD declType) {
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

UINT FvfVertexSize(DWORD fvf) {
    UINT size = 0;
    switch (fvf & D3DFVF_POSITION_MASK) {
        case 0:
            break;
        case D3DFVF_XYZ:
            size += 12;
            break;
        case D3DFVF_XYZRHW:
        case D3DFVF_XYZW:
            size += 16;
            break;
        case D3DFVF_XYZB1:
            size += 16;
            break;
        case D3DFVF_XYZB2:
            size += 20;
            break;
        case D3DFVF_XYZB3:
            size += 24;
            break;
        case D3DFVF_XYZB4:
            size += 28;
            break;
        case D3DFVF_XYZB5:
            size += 32;
            break;
        default:
            return 0;
    }
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_PSIZE) size += 4;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (sets > 8) return 0;
    for (DWORD set = 0; set < sets; ++set) {
        switch ((fvf >> (16 + set * 2)) & 3u) {
            case D3DFVF_TEXTUREFORMAT1:
                size += 4;
                break;
            case D3DFVF_TEXTUREFORMAT2:
                size += 8;
                break;
            case D3DFVF_TEXTUREFORMAT3:
                size += 12;
                break;
            default:
                size += 16;
                break;
        }
    }
    return size;
}

bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, DWORD declTypes, DWORD maxStreams,
                      std::vector<D3DVERTEXELEMENT9>* out) {
    if (!elements) return false;
    std::vector<D3DVERTEXELEMENT9> parsed;
    for (UINT i = 0; i <= MAXD3DDECLLENGTH; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (IsDeclEnd(e)) {
            parsed.push_back(D3DDECL_END());
            *out = std::move(parsed);
            return true;
        }
        if (e.Type > D3DDECLTYPE_FLOAT16_4 || (DeclTypeCapBit(e.Type) & ~declTypes) != 0) return false;
        if (e.Method != D3DDECLMETHOD_DEFAULT || e.Usage > D3DDECLUSAGE_SAMPLE) return false;
        if (e.Stream >= maxStreams || e.Offset % 4 != 0) return false;
        for (const D3DVERTEXELEMENT9& earlier : parsed) {
            if (earlier.Usage == e.Usage && earlier.UsageIndex == e.UsageIndex) return false;
        }
        parsed.push_back(e);
    }
    return false;
}

bool ParseShaderProgram(const DWORD* function, DWORD kind, DWORD maxVersion, std::vector<DWORD>* out) {
    if (!function || (function[0] >> 16) != kind) return false;
    if ((maxVersion >> 16) != kind || (function[0] & 0xFFFFu) > (maxVersion & 0xFFFFu)) return false;
    constexpr std::size_t kMaxTokens = 65536;
    for (std::size_t i = 1; i < kMaxTokens; ++i) {
        if (function[i] == D3DSIO_END) {
            out->assign(function, function + i + 1);
            return true;
        }
    }
    return false;
}

SoftVertexDeclaration::SoftVertexDeclaration(SoftDevice* device, std::vector<D3DVERTEXELEMENT9> elements)
    : DeviceObject(device, ChildKind::kDeclaration, D3DPOOL_MANAGED), elements_(std::move(elements)) {}

HRESULT SoftVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
    if (!count) return D3DERR_INVALIDCALL;
    *count = static_cast<UINT>(elements_.size());
    if (elements) std::memcpy(elements, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
    return D3D_OK;
}

template <class Interface, ChildKind kKind>
HRESULT SoftShader<Interface, kKind>::GetFunction(void* data, UINT* sizeInBytes) {
    if (!sizeInBytes) return D3DERR_INVALIDCALL;
    UINT bytes = static_cast<UINT>(tokens_.size() * sizeof(DWORD));
    if (data) {
        if (*sizeInBytes < bytes) return D3DERR_INVALIDCALL;
        std::memcpy(data, tokens_.data(), bytes);
    }
    *sizeInBytes = bytes;
    return D3D_OK;
}

template class SoftShader<IDirect3DVertexShader9, ChildKind::kVertexShader>;
template class SoftShader<IDirect3DPixelShader9, ChildKind::kPixelShader>;

}  // namespace varnok::soft_d3d9
