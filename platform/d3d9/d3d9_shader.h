// Vertex declarations and shader programs of the software device (internal).
#pragma once

#include <vector>

#include "platform/d3d9/d3d9_object.h"
#include "platform/d3d9/vertex_format.h"

namespace varnok::soft_d3d9 {

// Copies a declaration up to and including its closing element, checking
// every element against the device's streams and declaration types: false
// for an unknown type, a type the device does not read, a method other than
// default, an unknown usage, a stream out of range, an offset that is not a
// multiple of 4, a repeated usage and index, or no closing element within
// MAXD3DDECLLENGTH elements.
bool ParseDeclaration(const D3DVERTEXELEMENT9* elements, DWORD declTypes, DWORD maxStreams,
                      std::vector<D3DVERTEXELEMENT9>* out);

// Copies a program up to and including its end token; false when the version
// token is not of the wanted kind (0xFFFE vertex, 0xFFFF pixel), the version
// is above `maxVersion`, or no end token comes within 65,536 tokens.
bool ParseShaderProgram(const DWORD* function, DWORD kind, DWORD maxVersion, std::vector<DWORD>* out);

class SoftVertexDeclaration final : public DeviceObject<IDirect3DVertexDeclaration9> {
public:
    SoftVertexDeclaration(SoftDevice* device, std::vector<D3DVERTEXELEMENT9> elements);

    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;
    // The elements with the closing one.
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }

private:
    std::vector<D3DVERTEXELEMENT9> elements_;
};

template <class Interface, ChildKind kKind>
class SoftShader final : public DeviceObject<Interface> {
public:
    SoftShader(SoftDevice* device, std::vector<DWORD> tokens)
        : DeviceObject<Interface>(device, kKind, D3DPOOL_MANAGED), tokens_(std::move(tokens)) {}

    HRESULT GetFunction(void* data, UINT* sizeInBytes) override;
    const std::vector<DWORD>& Tokens() const { return tokens_; }

private:
    std::vector<DWORD> tokens_;
};

using SoftVertexShader = SoftShader<IDirect3DVertexShader9, ChildKind::kVertexShader>;
using SoftPixelShader = SoftShader<IDirect3DPixelShader9, ChildKind::kPixelShader>;

}  // namespace varnok::soft_d3d9
