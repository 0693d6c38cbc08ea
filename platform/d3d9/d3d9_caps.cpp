/*
 * Translates texture operations and vertex declaration types into the capability bits that
 * announce them, so that a caller can test an adapter's TextureOpCaps or DeclTypes. Both functions
 * are pure lookups, but their zero results mean different things.
 */
#include "platform/d3d9/d3d9_caps.h"

namespace varnok {

// The listed operations follow 1 << (op - 1): D3DTOP_LERP is 26 and gives bit 25, 0x02000000. The
// switch is still needed, because operations 17 to 23 have no bit here and must give 0.
DWORD TextureOpCapBit(DWORD textureOp) {
    switch (textureOp) {
        case D3DTOP_DISABLE:
            return D3DTEXOPCAPS_DISABLE;
        case D3DTOP_SELECTARG1:
            return D3DTEXOPCAPS_SELECTARG1;
        case D3DTOP_SELECTARG2:
            return D3DTEXOPCAPS_SELECTARG2;
        case D3DTOP_MODULATE:
            return D3DTEXOPCAPS_MODULATE;
        case D3DTOP_MODULATE2X:
            return D3DTEXOPCAPS_MODULATE2X;
        case D3DTOP_MODULATE4X:
            return D3DTEXOPCAPS_MODULATE4X;
        case D3DTOP_ADD:
            return D3DTEXOPCAPS_ADD;
        case D3DTOP_ADDSIGNED:
            return D3DTEXOPCAPS_ADDSIGNED;
        case D3DTOP_ADDSIGNED2X:
            return D3DTEXOPCAPS_ADDSIGNED2X;
        case D3DTOP_SUBTRACT:
            return D3DTEXOPCAPS_SUBTRACT;
        case D3DTOP_ADDSMOOTH:
            return D3DTEXOPCAPS_ADDSMOOTH;
        case D3DTOP_BLENDDIFFUSEALPHA:
            return D3DTEXOPCAPS_BLENDDIFFUSEALPHA;
        case D3DTOP_BLENDTEXTUREALPHA:
            return D3DTEXOPCAPS_BLENDTEXTUREALPHA;
        case D3DTOP_BLENDFACTORALPHA:
            return D3DTEXOPCAPS_BLENDFACTORALPHA;
        case D3DTOP_BLENDTEXTUREALPHAPM:
            return D3DTEXOPCAPS_BLENDTEXTUREALPHAPM;
        case D3DTOP_BLENDCURRENTALPHA:
            return D3DTEXOPCAPS_BLENDCURRENTALPHA;
        case D3DTOP_DOTPRODUCT3:
            return D3DTEXOPCAPS_DOTPRODUCT3;
        case D3DTOP_MULTIPLYADD:
            return D3DTEXOPCAPS_MULTIPLYADD;
        case D3DTOP_LERP:
            return D3DTEXOPCAPS_LERP;
        default:
            // ANDing 0 with any caps value gives 0, so an unlisted operation tests as unsupported.
            return 0;
    }
}

// No single shift covers these: UBYTE4 is type 5 with bit 0, while types 8 to 16 use bits 1 to 9.
DWORD DeclTypeCapBit(DWORD declType) {
    switch (declType) {
        case D3DDECLTYPE_UBYTE4:
            return D3DDTCAPS_UBYTE4;
        case D3DDECLTYPE_UBYTE4N:
            return D3DDTCAPS_UBYTE4N;
        case D3DDECLTYPE_SHORT2N:
            return D3DDTCAPS_SHORT2N;
        case D3DDECLTYPE_SHORT4N:
            return D3DDTCAPS_SHORT4N;
        case D3DDECLTYPE_USHORT2N:
            return D3DDTCAPS_USHORT2N;
        case D3DDECLTYPE_USHORT4N:
            return D3DDTCAPS_USHORT4N;
        case D3DDECLTYPE_UDEC3:
            return D3DDTCAPS_UDEC3;
        case D3DDECLTYPE_DEC3N:
            return D3DDTCAPS_DEC3N;
        case D3DDECLTYPE_FLOAT16_2:
            return D3DDTCAPS_FLOAT16_2;
        case D3DDECLTYPE_FLOAT16_4:
            return D3DDTCAPS_FLOAT16_4;
        default:
            // Here 0 means that no optional bit is needed, as for FLOAT3. D3DDECLTYPE_UNUSED and
            // out-of-range numbers also land here, so 0 does not prove that a type is valid.
            return 0;
    }
}

}  // namespace varnok
