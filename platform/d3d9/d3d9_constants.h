// Numeric values of the drawing pipeline shared by the software device, its
// rasteriser and the engine's driver: pixel formats, render, texture-stage and
// sampler states, their value sets, vertex formats and declarations, clear
// flags and transform slots. The numbers are the ones the engine stores and
// compares, so they must not change. Device, resource, lock and capability
// values live with the device model (platform/d3d9/d3d9.h).
#pragma once

#include <cstdint>

namespace varnok {

using D3DCOLOR = std::uint32_t;  // 0xAARRGGBB

// Each channel is cut to its low 8 bits, not clamped, so 256 becomes 0. D3DCOLOR_ARGB(255, 16, 32,
// 48) gives 0xFF102030.
constexpr D3DCOLOR D3DCOLOR_ARGB(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// The first character goes into the lowest byte, so the code reads as text in little-endian
// memory: 'D', 'X', 'T', '1' gives 0x31545844. Going through uint8_t keeps a negative char from
// sign-extending over the other bytes.
constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16) |
           (static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24);
}

// ---- Pixel, depth and index formats ----
enum D3DFORMAT : std::uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    // Channel names run from the highest bits to the lowest, which matches D3DCOLOR. In
    // little-endian memory the bytes are therefore blue, green, red, alpha.
    D3DFMT_A8R8G8B8 = 21,
    // Same layout as A8R8G8B8 with the top byte unused, which is why DisplayFormatOf can map one
    // to the other.
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_D24FS8 = 83,
    // These three describe buffer contents, not pixels. SoftVertexBuffer::GetDesc reports
    // VERTEXDATA, and SoftIndexBuffer::IndexSize gives 4 bytes for INDEX32 and 2 for anything
    // else.
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    // Character-code formats are huge numbers compared with the ones above, so a format value
    // cannot serve directly as an index into a small table.
    D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    // DXT2 and DXT4 have the block layouts of DXT3 and DXT5, but their colours are already
    // multiplied by alpha.
    D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

// ---- Render states ----
enum D3DRENDERSTATETYPE : std::uint32_t {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    // States are set as 32-bit integers, so a fractional one such as this carries the bits of a
    // float: 1.0f is passed as 0x3F800000, not as 1.
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    // This mask applies to both the reference and the stored value before they are compared;
    // STENCILWRITEMASK separately limits which bits are updated.
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_WRAP0 = 128,
    D3DRS_WRAP1 = 129,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SRGBWRITEENABLE = 194,
    D3DRS_DEPTHBIAS = 195,
    // The three alpha blend states that follow take effect only while this one is on; otherwise
    // alpha uses the same factors and operation as colour.
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    // The highest number in the enum. A state added above it needs a larger kD3DRenderStateCount,
    // or tables of that size would be indexed past their end.
    D3DRS_BLENDOPALPHA = 209,
};
// One past the highest render-state number; sizes state tables.
constexpr std::uint32_t kD3DRenderStateCount = 210;

// D3DRS_ZENABLE values.
enum D3DZBUFFERTYPE : std::uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2 };

enum D3DFILLMODE : std::uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };

enum D3DSHADEMODE : std::uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };

// The value names the winding that is thrown away, so D3DCULL_CCW keeps clockwise triangles.
enum D3DCULL : std::uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

// The new value stands on the left: LESS passes when the incoming depth is below the stored one.
// Value minus 1 works as a mask with 1 for less, 2 for equal and 4 for greater, so LESSEQUAL is 4
// - 1 = 3, which is 1 + 2.
enum D3DCMPFUNC : std::uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DBLEND : std::uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    // The colour factor is the smaller of source alpha and 1 minus destination alpha; the alpha
    // factor is 1.
    D3DBLEND_SRCALPHASAT = 11,
    // The two BOTH values are meant for the source factor and fix the destination factor too,
    // overriding D3DRS_DESTBLEND.
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

// SUBTRACT is source minus destination and REVSUBTRACT the opposite. MIN and MAX compare the plain
// colours without applying the blend factors.
enum D3DBLENDOP : std::uint32_t {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

// LINEAR falls from 1 at the start distance to 0 at the end: with start 10 and end 50, distance 20
// keeps (50 - 20) / 40 = 0.75 of the object's colour. The exponential modes use the density
// instead of start and end.
enum D3DFOGMODE : std::uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };

// The SAT operations stop at the limits, while INCR and DECR wrap: in an 8-bit stencil, 255 stays
// 255 with INCRSAT and becomes 0 with INCR.
enum D3DSTENCILOP : std::uint32_t {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

enum D3DMATERIALCOLORSOURCE : std::uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

// The number counts stored weights, not matrices, since the last weight is 1 minus the others:
// 2WEIGHTS with 0.5 and 0.3 blends three matrices, the third by 0.2. 0WEIGHTS uses one matrix at
// full weight, so it must not be confused with DISABLE.
enum D3DVERTEXBLENDFLAGS : std::uint32_t {
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_TWEENING = 255,
    D3DVBF_0WEIGHTS = 256,
};

enum D3DLIGHTTYPE : std::uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// D3DRS_COLORWRITEENABLE bits.
constexpr std::uint32_t D3DCOLORWRITEENABLE_RED = 0x1;
// Red is the lowest bit here, whereas D3DCOLOR keeps blue lowest, so the mask cannot be derived
// from colour byte positions. All four bits together give 0xF.
constexpr std::uint32_t D3DCOLORWRITEENABLE_GREEN = 0x2;
constexpr std::uint32_t D3DCOLORWRITEENABLE_BLUE = 0x4;
constexpr std::uint32_t D3DCOLORWRITEENABLE_ALPHA = 0x8;

// ---- Texture stages ----
enum D3DTEXTURESTAGESTATETYPE : std::uint32_t {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
};
// One past D3DTSS_CONSTANT (32), so a state number can index a table directly; the unused numbers
// simply leave empty slots.
constexpr std::uint32_t kD3DTextureStageStateCount = 33;
constexpr std::uint32_t kD3DMaxTextureStages = 8;

enum D3DTEXTUREOP : std::uint32_t {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    // For the operations from here to BUMPENVMAPLUMINANCE, TextureOpCapBit returns 0, so a check
    // made through it treats them as unsupported.
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // MULTIPLYADD and LERP are the operations that read a third argument, from COLORARG0 or
    // ALPHAARG0. LERP uses it as the weight of argument 1: 0.25 takes a quarter of argument 1 and
    // three quarters of argument 2.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};

// Texture-stage arguments: a source in the low bits and modifier flags.
constexpr std::uint32_t D3DTA_SELECTMASK = 0x0000000F;
constexpr std::uint32_t D3DTA_DIFFUSE = 0x00000000;
constexpr std::uint32_t D3DTA_CURRENT = 0x00000001;
constexpr std::uint32_t D3DTA_TEXTURE = 0x00000002;
constexpr std::uint32_t D3DTA_TFACTOR = 0x00000003;
constexpr std::uint32_t D3DTA_SPECULAR = 0x00000004;
constexpr std::uint32_t D3DTA_TEMP = 0x00000005;
constexpr std::uint32_t D3DTA_CONSTANT = 0x00000006;
// Modifiers are ORed onto a source, so the source must be masked with D3DTA_SELECTMASK before
// comparing. 0x32 is TEXTURE with both flags: 1 minus the texture's alpha, copied to every
// channel.
constexpr std::uint32_t D3DTA_COMPLEMENT = 0x00000010;
constexpr std::uint32_t D3DTA_ALPHAREPLICATE = 0x00000020;

// D3DTSS_TEXCOORDINDEX: the coordinate set in the low 16 bits, generation mode above.
constexpr std::uint32_t D3DTSS_TCI_PASSTHRU = 0x00000000;
// Modes are whole numbers in the upper half, not independent flags: REFLECTIONVECTOR equals NORMAL
// | POSITION, so mask and compare. 0x00020001 means camera-space position with set 1.
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x00010000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x00020000;
constexpr std::uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x00030000;
constexpr std::uint32_t D3DTSS_TCI_SPHEREMAP = 0x00040000;

enum D3DTEXTURETRANSFORMFLAGS : std::uint32_t {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    // A flag added to a count: 256 + 3 = 259 divides the first two coordinates by the third.
    D3DTTFF_PROJECTED = 256,
};

// ---- Samplers ----
enum D3DSAMPLERSTATETYPE : std::uint32_t {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,
    // Despite its name, this is the index of the largest image that may be used: 0 allows the
    // full-size level, and 2 skips the two biggest.
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
    D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
};
constexpr std::uint32_t kD3DSamplerStateCount = 14;

// For coordinate 1.25, WRAP samples at 0.25, MIRROR at 0.75 and CLAMP at the edge, 1.0; BORDER
// returns the border colour instead.
enum D3DTEXTUREADDRESS : std::uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : std::uint32_t {
    // As the mip filter, NONE turns mipmapping off, so only one level is sampled.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};

// ---- Transforms ----
enum D3DTRANSFORMSTATETYPE : std::uint32_t {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // Texture matrices are numbered so that stage n uses 16 + n, up to 23 for stage 7.
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_TEXTURE2 = 18,
    D3DTS_TEXTURE3 = 19,
    D3DTS_TEXTURE4 = 20,
    D3DTS_TEXTURE5 = 21,
    D3DTS_TEXTURE6 = 22,
    D3DTS_TEXTURE7 = 23,
    // World matrix i is 256 + i, far above the other slots, so a table indexed by raw slot number
    // would need at least 260 entries.
    D3DTS_WORLD = 256,
    D3DTS_WORLD1 = 257,
    D3DTS_WORLD2 = 258,
    D3DTS_WORLD3 = 259,
};

// ---- Primitives ----
enum D3DPRIMITIVETYPE : std::uint32_t {
    // Vertices needed for n primitives: n for points, 2n and n + 1 for line lists and strips, 3n
    // for triangle lists, and n + 2 for triangle strips and fans.
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// ---- Clear flags ----
constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;
constexpr std::uint32_t D3DCLEAR_STENCIL = 0x4;

// ---- Flexible vertex format bits ----
constexpr std::uint32_t D3DFVF_RESERVED0 = 0x001;
// Position kinds are values inside this mask, not flags: XYZB1 (0x006) contains the bits of both
// XYZ and XYZRHW. Mask first, then compare for equality.
constexpr std::uint32_t D3DFVF_POSITION_MASK = 0x400E;
constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_XYZB1 = 0x006;
constexpr std::uint32_t D3DFVF_XYZB2 = 0x008;
constexpr std::uint32_t D3DFVF_XYZB3 = 0x00A;
constexpr std::uint32_t D3DFVF_XYZB4 = 0x00C;
constexpr std::uint32_t D3DFVF_XYZB5 = 0x00E;
constexpr std::uint32_t D3DFVF_XYZW = 0x4002;
constexpr std::uint32_t D3DFVF_NORMAL = 0x010;
constexpr std::uint32_t D3DFVF_PSIZE = 0x020;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_SPECULAR = 0x080;
// The count is (fvf & 0xF00) >> 8, so 0x112, which is XYZ, NORMAL and TEX1, has one coordinate
// set.
constexpr std::uint32_t D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr std::uint32_t D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr std::uint32_t D3DFVF_TEX0 = 0x000;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;
constexpr std::uint32_t D3DFVF_TEX2 = 0x200;
constexpr std::uint32_t D3DFVF_TEX3 = 0x300;
constexpr std::uint32_t D3DFVF_TEX4 = 0x400;
constexpr std::uint32_t D3DFVF_TEX5 = 0x500;
constexpr std::uint32_t D3DFVF_TEX6 = 0x600;
constexpr std::uint32_t D3DFVF_TEX7 = 0x700;
constexpr std::uint32_t D3DFVF_TEX8 = 0x800;
constexpr std::uint32_t D3DFVF_LASTBETA_UBYTE4 = 0x1000;
constexpr std::uint32_t D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
// Per-set texture-coordinate sizes: two bits per set from bit 16.
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT1 = 3;
// Two floats are coded as 0, so sets with the usual two coordinates need no extra bits.
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT2 = 0;
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT3 = 1;
constexpr std::uint32_t D3DFVF_TEXTUREFORMAT4 = 2;
// Set 1 gives 3 << 18, or 0x000C0000. The set must be 0 to 7: set 7 fills bits 30 and 31, and set
// 8 would shift by the full 32 bits, which is undefined.
constexpr std::uint32_t D3DFVF_TEXCOORDSIZE1(std::uint32_t set) {
    return D3DFVF_TEXTUREFORMAT1 << (set * 2 + 16);
}
constexpr std::uint32_t D3DFVF_TEXCOORDSIZE3(std::uint32_t set) {
    return D3DFVF_TEXTUREFORMAT3 << (set * 2 + 16);
}

// ---- Vertex declarations ----
enum D3DDECLTYPE : std::uint8_t {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    // The trailing N marks normalised types: a byte of 255 is read as 1.0 here, but as 255.0 with
    // UBYTE4.
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_UDEC3 = 13,
    D3DDECLTYPE_DEC3N = 14,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17,
};

enum D3DDECLMETHOD : std::uint8_t {
    D3DDECLMETHOD_DEFAULT = 0,
    D3DDECLMETHOD_PARTIALU = 1,
    D3DDECLMETHOD_PARTIALV = 2,
    D3DDECLMETHOD_CROSSUV = 3,
    D3DDECLMETHOD_UV = 4,
    D3DDECLMETHOD_LOOKUP = 5,
    D3DDECLMETHOD_LOOKUPPRESAMPLED = 6,
};

enum D3DDECLUSAGE : std::uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    // Marks positions that are already in screen space and skip the transform, like XYZRHW in a
    // vertex format.
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13,
};

// One element of a vertex declaration; a list ends with D3DDECL_END().
struct D3DVERTEXELEMENT9 {
    // The members are laid out without padding, 2 + 2 + 4 × 1 = 8 bytes, so the field order and
    // widths must stay as they are.
    std::uint16_t Stream;
    std::uint16_t Offset;
    std::uint8_t Type;    // D3DDECLTYPE
    std::uint8_t Method;  // D3DDECLMETHOD
    std::uint8_t Usage;   // D3DDECLUSAGE
    std::uint8_t UsageIndex;
};

constexpr D3DVERTEXELEMENT9 D3DDECL_END() {
    return D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
}
constexpr bool IsDeclEnd(const D3DVERTEXELEMENT9& e) {
    // Stream alone decides, so real elements must never use stream 255, and the marker's other
    // fields are not checked.
    return e.Stream == 0xFF;
}
// The limit leaves out the end marker, so an array for the longest list needs 65 entries.
constexpr std::uint32_t MAXD3DDECLLENGTH = 64;

}  // namespace varnok
