// The D3DX9 shader assembler: vertex-program text (vs_1_1, vs_2_0, vs_2_x)
// to the token stream CreateVertexShader takes.
#pragma once

#include <string>
#include <vector>

#include "platform/d3d9/d3d9_types.h"

namespace varnok {

// A block of bytes with a reference count (the assembled program or the
// error text). Release frees it when the count reaches zero.
class ID3DXBuffer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;

protected:
    virtual ~ID3DXBuffer() = default;
};

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

// Include handlers are not offered: assembling takes one self-contained text.
class ID3DXInclude;

inline constexpr DWORD D3DXSHADER_DEBUG = 0x1;
inline constexpr DWORD D3DXSHADER_SKIPVALIDATION = 0x2;
inline constexpr DWORD D3DXSHADER_SKIPOPTIMIZATION = 0x4;

inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeResult(0x88760B59u);

// A new buffer of `bytes` zero bytes with one reference.
HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer);

// Assembles `length` bytes of program text. On success `shader` receives the
// tokens (ending with the end token). A line the assembler does not accept
// fails the whole text with D3DXERR_INVALIDDATA; `errors`, when given,
// receives "(line): message" text. Defines and include handlers must be null
// (D3DERR_INVALIDCALL otherwise); the flags change nothing.
HRESULT D3DXAssembleShader(const char* text, UINT length, const D3DXMACRO* defines, ID3DXInclude* include,
                           DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors);

namespace shader_asm {

// The assembler itself: tokens of `text`, or false with the first error
// ("line N: ...") in `error`.
bool Assemble(const std::string& text, std::vector<DWORD>* tokens, std::string* error);

}  // namespace shader_asm

}  // namespace varnok
