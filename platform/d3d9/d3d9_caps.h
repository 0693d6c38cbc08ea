// The device capability record and its bits. The record holds the fields the
// engine reads and the ones the device itself enforces; an adapter's caps
// come from its configuration (d3d9_adapter.h), so tests can switch them.
#pragma once

#include "platform/d3d9/d3d9_types.h"

namespace varnok {

// Caps2.
inline constexpr DWORD D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
inline constexpr DWORD D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;

// DevCaps.
inline constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;
inline constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
inline constexpr DWORD D3DDEVCAPS_PUREDEVICE = 0x00100000;

// DevCaps2: bound vertex streams may start at a byte offset.
inline constexpr DWORD D3DDEVCAPS2_STREAMOFFSET = 0x00000001;

// RasterCaps.
inline constexpr DWORD D3DPRASTERCAPS_DITHER = 0x00000001;
inline constexpr DWORD D3DPRASTERCAPS_ZTEST = 0x00000010;
inline constexpr DWORD D3DPRASTERCAPS_FOGVERTEX = 0x00000080;
inline constexpr DWORD D3DPRASTERCAPS_FOGTABLE = 0x00000100;
inline constexpr DWORD D3DPRASTERCAPS_MIPMAPLODBIAS = 0x00002000;
inline constexpr DWORD D3DPRASTERCAPS_WFOG = 0x00100000;

// TextureCaps.
inline constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00000004;
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHAPALETTE = 0x00000080;
inline constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;
inline constexpr DWORD D3DPTEXTURECAPS_PROJECTED = 0x00000400;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x00000800;
inline constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x00004000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x00010000;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP_POW2 = 0x00020000;

// TextureFilterCaps, CubeTextureFilterCaps and StretchRectFilterCaps.
inline constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x00000100;
inline constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x00000200;
inline constexpr DWORD D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400;
inline constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x00010000;
inline constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x01000000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000;

// TextureOpCaps: one bit per D3DTOP_ operation.
inline constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x00000001;
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x00000002;
inline constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x00000004;
inline constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x00000008;
inline constexpr DWORD D3DTEXOPCAPS_MODULATE2X = 0x00000010;
inline constexpr DWORD D3DTEXOPCAPS_MODULATE4X = 0x00000020;
inline constexpr DWORD D3DTEXOPCAPS_ADD = 0x00000040;
inline constexpr DWORD D3DTEXOPCAPS_ADDSIGNED = 0x00000080;
inline constexpr DWORD D3DTEXOPCAPS_ADDSIGNED2X = 0x00000100;
inline constexpr DWORD D3DTEXOPCAPS_SUBTRACT = 0x00000200;
inline constexpr DWORD D3DTEXOPCAPS_ADDSMOOTH = 0x00000400;
inline constexpr DWORD D3DTEXOPCAPS_BLENDDIFFUSEALPHA = 0x00000800;
inline constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x00001000;
inline constexpr DWORD D3DTEXOPCAPS_BLENDFACTORALPHA = 0x00002000;
inline constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHAPM = 0x00004000;
inline constexpr DWORD D3DTEXOPCAPS_BLENDCURRENTALPHA = 0x00008000;
inline constexpr DWORD D3DTEXOPCAPS_DOTPRODUCT3 = 0x00800000;
inline constexpr DWORD D3DTEXOPCAPS_MULTIPLYADD = 0x01000000;
inline constexpr DWORD D3DTEXOPCAPS_LERP = 0x02000000;
// The capability bit of one D3DTOP_ operation (0 for an unknown one).
DWORD TextureOpCapBit(DWORD textureOp);

// DeclTypes: the optional declaration types the device reads.
inline constexpr DWORD D3DDTCAPS_UBYTE4 = 0x00000001;
inline constexpr DWORD D3DDTCAPS_UBYTE4N = 0x00000002;
inline constexpr DWORD D3DDTCAPS_SHORT2N = 0x00000004;
inline constexpr DWORD D3DDTCAPS_SHORT4N = 0x00000008;
inline constexpr DWORD D3DDTCAPS_USHORT2N = 0x00000010;
inline constexpr DWORD D3DDTCAPS_USHORT4N = 0x00000020;
inline constexpr DWORD D3DDTCAPS_UDEC3 = 0x00000040;
inline constexpr DWORD D3DDTCAPS_DEC3N = 0x00000080;
inline constexpr DWORD D3DDTCAPS_FLOAT16_2 = 0x00000100;
inline constexpr DWORD D3DDTCAPS_FLOAT16_4 = 0x00000200;
// The DeclTypes bit a declaration type needs; 0 for the types every device reads.
DWORD DeclTypeCapBit(DWORD declType);

struct D3DVSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
};

struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps2;
    DWORD DevCaps;
    DWORD DevCaps2;
    DWORD RasterCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD StretchRectFilterCaps;
    DWORD TextureOpCaps;
    DWORD PresentationIntervals;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxAnisotropy;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD MaxActiveLights;  // 0: no limit
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD DeclTypes;
    DWORD VertexShaderVersion;  // D3DVS_VERSION, or 0 for none
    DWORD MaxVertexShaderConst;
    D3DVSHADERCAPS2_0 VS20Caps;
    DWORD PixelShaderVersion;  // D3DPS_VERSION, or 0 for none
};

}  // namespace varnok
