/*
 * Checks vertex declarations and shader programs that arrive without a length, and keeps private
 * copies in device objects. Both parsers scan for an end marker up to a fixed limit and write to
 * the output only on success. The getters copy the stored data back out, and also answer a size
 * query when given a null destination.
 */
#include "platform/d3d9/d3d9_shader.h"

#include <cstring>
#include <utility>

namespace varnok::soft_d3d9 {

bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, DWORD declTypes, DWORD maxStreams,
                      std::vector<D3DVERTEXELEMENT9>* out) {
    if (!elements) return false;
    std::vector<D3DVERTEXELEMENT9> parsed;
    // The bound is inclusive so that the closing element may follow a full MAXD3DDECLLENGTH real
    // elements.
    for (UINT i = 0; i <= MAXD3DDECLLENGTH; ++i) {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (IsDeclEnd(e)) {
            parsed.push_back(D3DDECL_END());
            *out = std::move(parsed);
            return true;
        }
        // The range test comes first, so DeclTypeCapBit is only asked about types up to
        // D3DDECLTYPE_FLOAT16_4.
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
    // The low half holds major and minor as one number, so versions compare directly: 2.0 is
    // 0x0200 and passes a limit of 3.0, 0x0300.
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
        // A short buffer fails before anything is written, and the caller's size stays as it was.
        if (*sizeInBytes < bytes) return D3DERR_INVALIDCALL;
        std::memcpy(data, tokens_.data(), bytes);
    }
    *sizeInBytes = bytes;
    return D3D_OK;
}

// GetFunction is defined only in this source file, so each shader type needs its instantiation
// here for other files to link.
template class SoftShader<IDirect3DVertexShader9, ChildKind::kVertexShader>;
template class SoftShader<IDirect3DPixelShader9, ChildKind::kPixelShader>;

}  // namespace varnok::soft_d3d9
