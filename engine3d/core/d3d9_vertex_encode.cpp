/*
 * Converts vertex data (positions, normals, texture coordinates, blend weights and indices,
 * colours) into the Direct3D 9 declaration types, and decodes single elements back to floats. The
 * batch encoders take a destination, a count and a stride, write one element per stride and leave
 * the bytes between elements alone. Apart from the colour encoder, they return the element size,
 * or 0 with nothing written when the type is refused, so a caller can advance its offset by the
 * result. Rounding, clamping and bit packing sit in small helpers that the encoders share.
 * Tangents are first accumulated from an index buffer and then go through the ordinary 3-vector
 * encoder. Nothing is kept between calls.
 */
#include "engine3d/core/d3d9_vertex_encode.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9_caps.h"
#include "platform/d3d9/vertex_format.h"

namespace varnok::engine {
namespace {

// Vertex memory is little-endian, written byte by byte.
void Store16(std::uint8_t* p, std::uint32_t v) {
    // The casts keep only the low eight bits of each shift, so bits above the low sixteen are
    // ignored.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Store32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
void StoreFloat(std::uint8_t* p, float f) {
    std::uint32_t bits;
    // The bits are copied rather than read through a cast pointer, which would break the aliasing
    // rules. Together with the byte stores this lets p have any alignment.
    std::memcpy(&bits, &f, sizeof bits);
    Store32(p, bits);
}
std::uint32_t Load16(const std::uint8_t* p) {
    // The result is zero-extended. A caller that wants a signed value must cast it to int16 first,
    // as DecodeVec3Element does.
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
std::uint32_t Load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
float LoadFloat(const std::uint8_t* p) {
    std::uint32_t bits = Load32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Rounds to nearest after clamping to [lo, hi]; NaN gives 0 (clamped).
std::int32_t ToInt(float value, std::int32_t lo, std::int32_t hi) {
    if (std::isnan(value)) return 0 < lo ? lo : (0 > hi ? hi : 0);
    // Clamping comes before the conversion because lround has no defined result for a float
    // outside the range of long. Halves then round away from zero: 0.5 * 255 = 127.5 becomes 128.
    if (value <= static_cast<float>(lo)) return lo;
    if (value >= static_cast<float>(hi)) return hi;
    std::int32_t r = static_cast<std::int32_t>(std::lround(value));
    return r < lo ? lo : (r > hi ? hi : r);
}
std::uint32_t Byte(float v) {
    return static_cast<std::uint32_t>(ToInt(v, 0, 255));
}
std::uint32_t Short(float v) {
    // The mask leaves the 16-bit two's complement pattern: -1 becomes 0xFFFF and -32768 becomes
    // 0x8000.
    return static_cast<std::uint32_t>(ToInt(v, -32768, 32767)) & 0xFFFFu;
}
std::uint32_t UShort(float v) {
    return static_cast<std::uint32_t>(ToInt(v, 0, 65535));
}
std::uint32_t UDec(float v) {
    return static_cast<std::uint32_t>(ToInt(v, 0, 1023));
}
std::uint32_t Dec(float v) {
    // Without the mask the sign bits of a negative value would spill into the neighbouring fields
    // in Pack10. With it, -1 becomes 0x3FF and -512 becomes 0x200.
    return static_cast<std::uint32_t>(ToInt(v, -512, 511)) & 0x3FFu;
}

std::uint32_t Pack10(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Each argument must already fit in ten bits, since nothing is masked here; UDec and Dec
    // guarantee it. The top two bits of the word stay zero.
    return x | (y << 10) | (z << 20);
}
// Shader x, y, z, w read bytes 2, 1, 0, 3.
std::uint32_t Colour(std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t w) {
    // In the little-endian store z lands in byte 0 and x in byte 2. Colour(255, 0, 0, 255) is
    // 0xFFFF0000, written as 00 00 FF FF.
    return (w << 24) | (x << 16) | (y << 8) | z;
}
void StoreBytes(std::uint8_t* p, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    p[0] = static_cast<std::uint8_t>(a);
    p[1] = static_cast<std::uint8_t>(b);
    p[2] = static_cast<std::uint8_t>(c);
    p[3] = static_cast<std::uint8_t>(d);
}

// One 3-vector element; false for a type not handled.
bool EncodeVec3(std::uint32_t type, std::uint8_t* p, float x, float y, float z) {
    // Wider types write their extra components first and fall through to the narrower type for the
    // rest, so the case order matters. A fourth component is filled with one in the type's own
    // scale: 1.0, 255, 32767 or 65535 for float and normalised types, plain 1 for the integer
    // ones.
    switch (type) {
        case D3DDECLTYPE_FLOAT4:
            StoreFloat(p + 12, 1.0f);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT3:
            StoreFloat(p + 8, z);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT2:
            StoreFloat(p + 4, y);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT1:
            StoreFloat(p, x);
            return true;
        case D3DDECLTYPE_D3DCOLOR:
            // Unsigned normalised types hold 0 to 1 only, so a negative component is clamped to 0
            // rather than biased.
            Store32(p, Colour(Byte(x * 255.0f), Byte(y * 255.0f), Byte(z * 255.0f), 255));
            return true;
        case D3DDECLTYPE_UBYTE4:
            // Integer types take the value unscaled: 3.4 is stored as 3, and 300 is clamped to
            // 255.
            StoreBytes(p, Byte(x), Byte(y), Byte(z), 1);
            return true;
        case D3DDECLTYPE_SHORT4:
            Store16(p + 4, Short(z));
            Store16(p + 6, 1);
            [[fallthrough]];
        case D3DDECLTYPE_SHORT2:
            Store16(p, Short(x));
            Store16(p + 2, Short(y));
            return true;
        case D3DDECLTYPE_UBYTE4N:
            StoreBytes(p, Byte(x * 255.0f), Byte(y * 255.0f), Byte(z * 255.0f), 255);
            return true;
        case D3DDECLTYPE_SHORT4N:
            Store16(p + 4, Short(z * 32767.0f));
            Store16(p + 6, 32767);
            [[fallthrough]];
        case D3DDECLTYPE_SHORT2N:
            Store16(p, Short(x * 32767.0f));
            Store16(p + 2, Short(y * 32767.0f));
            return true;
        case D3DDECLTYPE_USHORT4N:
            Store16(p + 4, UShort(z * 65535.0f));
            Store16(p + 6, 65535);
            [[fallthrough]];
        case D3DDECLTYPE_USHORT2N:
            Store16(p, UShort(x * 65535.0f));
            Store16(p + 2, UShort(y * 65535.0f));
            return true;
        case D3DDECLTYPE_UDEC3:
            Store32(p, Pack10(UDec(x), UDec(y), UDec(z)));
            return true;
        case D3DDECLTYPE_DEC3N:
            // The scale is 511, not 512, so that 1.0 and -1.0 are symmetric: -1.0 becomes -511,
            // which is 0x201 in its ten bits.
            Store32(p, Pack10(Dec(x * 511.0f), Dec(y * 511.0f), Dec(z * 511.0f)));
            return true;
        default:
            return false;
    }
}

bool HandlesVec3(std::uint32_t type) {
    // Relies on the order of the D3DDECLTYPE values: the half-float types and UNUSED come after
    // DEC3N and are refused.
    return type <= D3DDECLTYPE_DEC3N;
}

}  // namespace

std::uint32_t GetDeclTypeSize(std::uint32_t type) {
    return DeclTypeSize(type);
}

std::uint32_t EncodeVec3Elements(std::uint32_t type, void* destination, const EngineVector* source,
                                 std::uint32_t count, std::uint32_t stride) {
    // The type is checked once here, so the loop can ignore the result of EncodeVec3. With a count
    // of 0 a handled type still returns its size.
    if (!HandlesVec3(type)) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    if (type == D3DDECLTYPE_FLOAT3 && stride == 12) {
        // Packed float vectors are the vertex layout itself: one block copy.
        if (count) std::memcpy(out, source, static_cast<std::size_t>(count) * 12);
        return 12;
    }
    // The stride is not compared with the element size. The caller must pass one at least that
    // large, or each element overwrites the tail of the one before.
    for (std::uint32_t i = 0; i < count; ++i, out += stride)
        EncodeVec3(type, out, source[i].x, source[i].y, source[i].z);
    return GetDeclTypeSize(type);
}

std::uint32_t EncodePackedNormalElements(std::uint32_t type, void* destination, const std::uint8_t* source,
                                         std::uint32_t count, std::uint32_t stride) {
    if (!HandlesVec3(type)) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        const std::uint8_t* n = source + 4 * static_cast<std::size_t>(i);
        // The bytes are signed and divided by 128, so -128 gives exactly -1.0 while 127 gives
        // 0.992. As DEC3N that 127 becomes 0.9921875 * 511, rounded to 507. The fourth source byte
        // is skipped.
        EncodeVec3(type, out, static_cast<float>(static_cast<std::int8_t>(n[0])) / 128.0f,
                   static_cast<float>(static_cast<std::int8_t>(n[1])) / 128.0f,
                   static_cast<float>(static_cast<std::int8_t>(n[2])) / 128.0f);
    }
    return GetDeclTypeSize(type);
}

std::uint32_t EncodeMorphedVec3Elements(std::uint32_t type, void* destination, const EngineVector* a,
                                        const EngineVector* b, float t, std::uint32_t count,
                                        std::uint32_t stride) {
    if (!HandlesVec3(type)) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        // Linear blend from a to b: 2 and 6 with t = 0.25 give 3. t is not clamped, so values
        // outside 0 to 1 extrapolate, and the result is not renormalised, which shortens blended
        // unit vectors.
        EncodeVec3(type, out, a[i].x + t * (b[i].x - a[i].x), a[i].y + t * (b[i].y - a[i].y),
                   a[i].z + t * (b[i].z - a[i].z));
    }
    return GetDeclTypeSize(type);
}

std::uint32_t EncodeVec2Elements(std::uint32_t type, void* destination, const EngineTexCoords* source,
                                 std::uint32_t count, std::uint32_t stride) {
    auto* out = static_cast<std::uint8_t*>(destination);
    if (type == D3DDECLTYPE_FLOAT2 && stride == 8) {
        if (count) std::memcpy(out, source, static_cast<std::size_t>(count) * 8);
        return 8;
    }
    // This accepts more types than HandlesVec3: everything below UNUSED passes.
    if (type >= D3DDECLTYPE_UNUSED) return 0;
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        const float u = source[i].u;
        const float v = source[i].v;
        switch (type) {
            // The float cases fall through so that the wider types read (u, v, 0) or (u, v, 0, 1).
            case D3DDECLTYPE_FLOAT4:
                StoreFloat(out + 12, 1.0f);
                [[fallthrough]];
            case D3DDECLTYPE_FLOAT3:
                StoreFloat(out + 8, 0.0f);
                [[fallthrough]];
            case D3DDECLTYPE_FLOAT2:
                StoreFloat(out + 4, v);
                StoreFloat(out, u);
                break;
            case D3DDECLTYPE_UDEC3:
                Store32(out, Pack10(UDec(u), UDec(v), 0));
                break;
            case D3DDECLTYPE_DEC3N:
                Store32(out, Pack10(Dec(u * 511.0f), Dec(v * 511.0f), 0));
                break;
            // These types have a fourth component of one where they have a fourth at all, because
            // EncodeVec3 fills it in: SHORT4 with u = 3 and v = 5 stores 3, 5, 0, 1.
            case D3DDECLTYPE_D3DCOLOR:
            case D3DDECLTYPE_UBYTE4:
            case D3DDECLTYPE_SHORT2:
            case D3DDECLTYPE_SHORT4:
            case D3DDECLTYPE_UBYTE4N:
            case D3DDECLTYPE_SHORT2N:
            case D3DDECLTYPE_SHORT4N:
            case D3DDECLTYPE_USHORT2N:
            case D3DDECLTYPE_USHORT4N:
                // The 3-vector stores with z 0 (the fourth component too).
                EncodeVec3(type, out, u, v, 0.0f);
                break;
            // FLOAT1 also arrives here, and u is its whole element.
            default:
                // Half-float types: the first float as it stands.
                StoreFloat(out, u);
                break;
        }
    }
    return GetDeclTypeSize(type);
}

// Reads four floats per vertex whatever the type. Most normalised types do not store the first
// weight as given but derive one weight from the others, so that the stored integers still add up
// to full scale after rounding. Otherwise skinned vertices would be slightly scaled.
std::uint32_t EncodeBlendWeightElements(std::uint32_t type, void* destination, const float* weights,
                                        std::uint32_t count, std::uint32_t stride) {
    if (!HandlesVec3(type)) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        const float* w = weights + 4 * static_cast<std::size_t>(i);
        switch (type) {
            case D3DDECLTYPE_FLOAT1:
            case D3DDECLTYPE_FLOAT2:
            case D3DDECLTYPE_FLOAT3:
            case D3DDECLTYPE_FLOAT4:
                // The loop bound uses the enum values themselves: FLOAT1 is 0 and FLOAT4 is 3, so
                // type + 1 floats are written.
                for (std::uint32_t k = 0; k <= type; ++k) StoreFloat(out + 4 * k, w[k]);
                break;
            case D3DDECLTYPE_UBYTE4:
                StoreBytes(out, Byte(w[0]), Byte(w[1]), Byte(w[2]), Byte(w[3]));
                break;
            case D3DDECLTYPE_SHORT4:
                Store16(out + 4, Short(w[2]));
                Store16(out + 6, Short(w[3]));
                [[fallthrough]];
            case D3DDECLTYPE_SHORT2:
                Store16(out, Short(w[0]));
                Store16(out + 2, Short(w[1]));
                break;
            case D3DDECLTYPE_D3DCOLOR:
            case D3DDECLTYPE_UBYTE4N: {
                std::uint32_t x = 255, y = 0, z = 0, v = 0;
                // A first weight of 1 or more gives 255, 0, 0, 0 and ignores the others. The
                // negated test sends a NaN first weight into the branch, where w[0] is not used.
                if (!(w[0] >= 1.0f)) {
                    y = Byte(w[1] * 255.0f);
                    z = Byte(w[2] * 255.0f);
                    v = Byte(w[3] * 255.0f);
                    // The first weight takes what the rounded others leave. Four weights of 0.25
                    // give 64, 64 and 64 for the last three and 63 for the first, a sum of 255;
                    // rounding each one alone would give 256. When the others exceed 255 together,
                    // the first weight is 0.
                    const std::int32_t rest = 255 - static_cast<std::int32_t>(y + z + v);
                    x = rest < 0 ? 0 : static_cast<std::uint32_t>(rest);
                }
                if (type == D3DDECLTYPE_D3DCOLOR) {
                    Store32(out, Colour(x, y, z, v));
                } else {
                    StoreBytes(out, x, y, z, v);
                }
                break;
            }
            case D3DDECLTYPE_SHORT2N: {
                // With two components the second is the complement of the first and w[1] is not
                // read: 0.75 gives 24575 and 8192.
                const std::int32_t x = ToInt(w[0] * 32767.0f, 0, 32767);
                Store16(out, static_cast<std::uint32_t>(x));
                Store16(out + 2, static_cast<std::uint32_t>(32767 - x));
                break;
            }
            case D3DDECLTYPE_USHORT2N: {
                const std::int32_t x = ToInt(w[0] * 65535.0f, 0, 65535);
                Store16(out, static_cast<std::uint32_t>(x));
                Store16(out + 2, static_cast<std::uint32_t>(65535 - x));
                break;
            }
            case D3DDECLTYPE_SHORT4N:
            case D3DDECLTYPE_USHORT4N: {
                // Both types share one path that differs only in full scale. As with the byte
                // types the first weight is the remainder: four weights of 0.25 in SHORT4N give
                // 8191, 8192, 8192, 8192.
                const std::int32_t full = type == D3DDECLTYPE_SHORT4N ? 32767 : 65535;
                const float scale = static_cast<float>(full);
                const std::int32_t y = ToInt(w[1] * scale, 0, full);
                const std::int32_t z = ToInt(w[2] * scale, 0, full);
                const std::int32_t v = ToInt(w[3] * scale, 0, full);
                const std::int32_t rest = full - y - z - v;
                Store16(out, static_cast<std::uint32_t>(rest < 0 ? 0 : rest));
                Store16(out + 2, static_cast<std::uint32_t>(y));
                Store16(out + 4, static_cast<std::uint32_t>(z));
                Store16(out + 6, static_cast<std::uint32_t>(v));
                break;
            }
            case D3DDECLTYPE_UDEC3:
                Store32(out, Pack10(UDec(w[0]), UDec(w[1]), UDec(w[2])));
                break;
            case D3DDECLTYPE_DEC3N: {
                // Below one step of 1/511 the third weight is dropped.
                if (w[2] < 0.0019569471f) {
                    // Only two weights remain, so the second is the complement of the first: 0.5
                    // gives 256 and 255. Values stay within 0 to 511, so the sign bit of each
                    // field is clear and no mask is needed.
                    const std::int32_t x = ToInt(w[0] * 511.0f, 0, 511);
                    Store32(out,
                            Pack10(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(511 - x), 0));
                } else {
                    // With three weights the first is the remainder: 0.25, 0.25, 0.5 give y = 128,
                    // z = 256 and x = 127. The fourth weight has no field in this type and is not
                    // read.
                    const std::int32_t y = ToInt(w[1] * 511.0f, 0, 511);
                    const std::int32_t z = ToInt(w[2] * 511.0f, 0, 511);
                    const std::int32_t rest = 511 - y - z;
                    Store32(out, Pack10(static_cast<std::uint32_t>(rest < 0 ? 0 : rest),
                                        static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(z)));
                }
                break;
            }
            default:
                break;
        }
    }
    return GetDeclTypeSize(type);
}

std::uint32_t EncodeBlendIndexElements(std::uint32_t type, void* destination, const std::uint8_t* indices,
                                       const std::uint8_t remap[256], std::uint32_t count,
                                       std::uint32_t stride) {
    // The range test relies on D3DCOLOR, UBYTE4, SHORT2 and SHORT4 being consecutive enum values.
    // Other types return 0.
    if (type < D3DDECLTYPE_D3DCOLOR || type > D3DDECLTYPE_SHORT4) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        const std::uint8_t* b = indices + 4 * static_cast<std::size_t>(i);
        // Each vertex has four source indices, and the table has an entry for every byte value, so
        // the lookup cannot run past it. All four are looked up even when the type stores two.
        const std::uint32_t r0 = remap[b[0]], r1 = remap[b[1]], r2 = remap[b[2]], r3 = remap[b[3]];
        switch (type) {
            case D3DDECLTYPE_D3DCOLOR:
                Store32(out, Colour(r0, r1, r2, r3));
                break;
            case D3DDECLTYPE_UBYTE4:
                StoreBytes(out, r0, r1, r2, r3);
                break;
            case D3DDECLTYPE_SHORT4:
                Store16(out + 4, r2);
                Store16(out + 6, r3);
                [[fallthrough]];
            // Only SHORT2 reaches this label directly, and it keeps just the first two indices.
            // SHORT4 falls in after storing the other two.
            default:
                Store16(out, r0);
                Store16(out + 2, r1);
                break;
        }
    }
    return GetDeclTypeSize(type);
}

// The return value differs from the other encoders: it is true when at least one alpha is not 255,
// and false for a count of 0. The element is always a four-byte D3DCOLOR.
bool EncodeColourElements(void* destination, const EngineRgba* source, std::uint32_t count,
                          std::uint32_t stride) {
    auto* out = static_cast<std::uint8_t*>(destination);
    bool translucent = false;
    for (std::uint32_t i = 0; i < count; ++i, out += stride) {
        const EngineRgba& c = source[i];
        Store32(out, Colour(c.red, c.green, c.blue, c.alpha));
        translucent = translucent || c.alpha != 255;
    }
    return translucent;
}

namespace {

// Adds one triangle's tangent, the direction in which u grows, to the sums of its three corners.
// It solves e1 = du1 * T + dv1 * B and e2 = du2 * T + dv2 * B for T. With edges (2,0,0) and
// (0,2,0) and UV edges (1,0) and (0,1), det is 1 and T is (2,0,0). The indices must be in range;
// the caller checks them.
void AddTangent(std::vector<EngineVector>& sum, const EngineVector* positions, const EngineTexCoords* uv,
                std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const EngineVector& pa = positions[a];
    const EngineVector& pb = positions[b];
    const EngineVector& pc = positions[c];
    const float e1x = pb.x - pa.x, e1y = pb.y - pa.y, e1z = pb.z - pa.z;
    const float e2x = pc.x - pa.x, e2y = pc.y - pa.y, e2z = pc.z - pa.z;
    const float du1 = uv[b].u - uv[a].u, dv1 = uv[b].v - uv[a].v;
    const float du2 = uv[c].u - uv[a].u, dv2 = uv[c].v - uv[a].v;
    const float det = du1 * dv2 - dv1 * du2;
    // A triangle with no area in texture space has no tangent and would divide by zero. The
    // negated comparison also rejects a NaN determinant, which would otherwise spoil the sums of
    // its corners.
    if (!(std::fabs(det) > 1e-12f)) return;
    const EngineVector t{(e1x * dv2 - e2x * dv1) / det, (e1y * dv2 - e2y * dv1) / det,
                         (e1z * dv2 - e2z * dv1) / det};
    // T is added without normalising, so triangles whose texture is stretched over more distance
    // count for more.
    for (std::uint32_t k : {a, b, c}) {
        sum[k].x += t.x;
        sum[k].y += t.y;
        sum[k].z += t.z;
    }
}

}  // namespace

// Sums triangle tangents per vertex over the given meshes, normalises the sums and encodes them.
// On a refused type, missing buffer, wrong index format or failed lock it returns 0 and leaves the
// destination untouched.
std::uint32_t GenerateTangentElements(std::uint32_t type, void* destination, const EngineVector* positions,
                                      const EngineTexCoords* texCoords, std::uint32_t vertexCount,
                                      std::uint32_t stride, IDirect3DIndexBuffer9* indexBuffer,
                                      D3DPRIMITIVETYPE primitiveType, const D3D9TangentMesh* meshes,
                                      std::uint32_t meshCount) {
    if (!HandlesVec3(type) || !indexBuffer) return 0;
    D3DINDEXBUFFER_DESC desc{};
    // The indices are read with Load16 and counted as Size / 2, so a 32-bit buffer has to be
    // refused.
    if (FAILED(indexBuffer->GetDesc(&desc)) || desc.Format != D3DFMT_INDEX16) return 0;
    void* locked = nullptr;
    // A size of 0 locks the whole buffer. There is no return between here and Unlock; a new early
    // exit in between would have to unlock first.
    if (FAILED(indexBuffer->Lock(0, 0, &locked, D3DLOCK_READONLY)) || !locked) return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(locked);
    const std::uint64_t bufferIndices = desc.Size / 2;

    std::vector<EngineVector> sum(vertexCount, EngineVector{0.0f, 0.0f, 0.0f});
    for (std::uint32_t m = 0; m < meshCount; ++m) {
        const D3D9TangentMesh& mesh = meshes[m];
        // The sum is taken in 64 bits so that a large start index cannot wrap past the test. A
        // mesh reaching beyond the buffer is skipped whole. The bound also keeps k + 3 in the
        // loops below from overflowing.
        if (static_cast<std::uint64_t>(mesh.startIndex) + mesh.indexCount > bufferIndices) continue;
        const std::uint8_t* at = bytes + 2 * static_cast<std::size_t>(mesh.startIndex);
        // Adds minimumIndex to the stored index, in 64 bits, so the range test in add sees the
        // true value instead of a wrapped one.
        auto index = [&](std::uint32_t k) {
            return static_cast<std::uint64_t>(Load16(at + 2 * static_cast<std::size_t>(k))) +
                   mesh.minimumIndex;
        };
        auto add = [&](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
            // One vertex out of range drops the whole triangle, since AddTangent indexes the
            // arrays unchecked.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount) return;
            AddTangent(sum, positions, texCoords, static_cast<std::uint32_t>(a),
                       static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c));
        };
        // Other primitive types add no triangles, so their vertices get zero tangents and the call
        // still returns the element size.
        if (primitiveType == D3DPT_TRIANGLELIST) {
            // One or two leftover indices at the end are ignored: 7 indices give the triangles
            // starting at 0 and 3.
            for (std::uint32_t k = 0; k + 3 <= mesh.indexCount; k += 3)
                add(index(k), index(k + 1), index(k + 2));
        } else if (primitiveType == D3DPT_TRIANGLESTRIP) {
            for (std::uint32_t k = 0; k + 3 <= mesh.indexCount; ++k) {
                std::uint64_t a = index(k), b = index(k + 1), c = index(k + 2);
                // Repeated indices mark the empty triangles that join strips. k still advances
                // over them, so the odd and even alternation below stays in step.
                if (a == b || b == c || a == c) continue;
                // Every second triangle of a strip has reversed winding, and swapping two corners
                // restores it.
                if (k & 1u) std::swap(a, c);
                add(a, b, c);
            }
        }
    }
    indexBuffer->Unlock();

    for (EngineVector& t : sum) {
        const float length = std::sqrt(t.x * t.x + t.y * t.y + t.z * t.z);
        // Vertices that no triangle reached, or whose tangents cancelled out, keep a zero vector
        // instead of becoming NaN through 0 / 0.
        if (length > 0.0f) {
            t.x /= length;
            t.y /= length;
            t.z /= length;
        }
    }
    return EncodeVec3Elements(type, destination, sum.data(), vertexCount, stride);
}

// Reads back what EncodeVec3 writes, within rounding and clamping. Components that the type lacks
// come back as 0, a fourth component is dropped, and unhandled types give a zero vector.
EngineVector DecodeVec3Element(std::uint32_t type, const void* element) {
    const auto* p = static_cast<const std::uint8_t*>(element);
    auto s16 = [&](int k) { return static_cast<float>(static_cast<std::int16_t>(Load16(p + 2 * k))); };
    auto u16 = [&](int k) { return static_cast<float>(Load16(p + 2 * k)); };
    // Sign-extends a ten-bit field: when bit 9 is set, 1024 is subtracted, so 0x3FF gives -1 and
    // 0x201 gives -511.
    auto dec = [&](int k) {
        const std::uint32_t v = (Load32(p) >> (10 * k)) & 0x3FFu;
        return static_cast<float>(v & 0x200u ? static_cast<std::int32_t>(v) - 1024
                                             : static_cast<std::int32_t>(v));
    };
    auto udec = [&](int k) { return static_cast<float>((Load32(p) >> (10 * k)) & 0x3FFu); };
    switch (type) {
        case D3DDECLTYPE_FLOAT1:
            return {LoadFloat(p), 0.0f, 0.0f};
        case D3DDECLTYPE_FLOAT2:
            return {LoadFloat(p), LoadFloat(p + 4), 0.0f};
        case D3DDECLTYPE_FLOAT3:
        case D3DDECLTYPE_FLOAT4:
            return {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
        case D3DDECLTYPE_D3DCOLOR:
            // The byte order is reversed to match Colour, which keeps x in byte 2.
            return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f};
        case D3DDECLTYPE_UBYTE4:
            return {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
        case D3DDECLTYPE_UBYTE4N:
            return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        case D3DDECLTYPE_SHORT2:
            return {s16(0), s16(1), 0.0f};
        case D3DDECLTYPE_SHORT4:
            return {s16(0), s16(1), s16(2)};
        case D3DDECLTYPE_SHORT2N:
            return {s16(0) / 32767.0f, s16(1) / 32767.0f, 0.0f};
        case D3DDECLTYPE_SHORT4N:
            return {s16(0) / 32767.0f, s16(1) / 32767.0f, s16(2) / 32767.0f};
        case D3DDECLTYPE_USHORT2N:
            return {u16(0) / 65535.0f, u16(1) / 65535.0f, 0.0f};
        case D3DDECLTYPE_USHORT4N:
            return {u16(0) / 65535.0f, u16(1) / 65535.0f, u16(2) / 65535.0f};
        case D3DDECLTYPE_UDEC3:
            return {udec(0), udec(1), udec(2)};
        case D3DDECLTYPE_DEC3N:
            return {dec(0) / 511.0f, dec(1) / 511.0f, dec(2) / 511.0f};
        default:
            return {0.0f, 0.0f, 0.0f};
    }
}

EngineTexCoords DecodeVec2Element(std::uint32_t type, const void* element) {
    const EngineVector v = DecodeVec3Element(type, element);
    return {v.x, v.y};
}

// Picks one type for the whole set, so a single coordinate of 1.5 makes every vertex use FLOAT2.
// The compact types take 4 bytes per vertex against 8 for FLOAT2.
std::uint32_t ChooseTexCoordType(const EngineTexCoords* texCoords, std::uint32_t count,
                                 std::uint32_t declTypes) {
    // Both flags start true and can only be cleared, so an empty set counts as lying within 0 to
    // 1.
    bool unit = true;
    bool signedUnit = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        for (float c : {texCoords[i].u, texCoords[i].v}) {
            // NaN fails every comparison and so falls to full floats.
            if (!(c >= 0.0f && c <= 1.0f)) unit = false;
            if (!(c >= -1.0f && c <= 1.0f)) signedUnit = false;
        }
    }
    // Tried from finest to coarsest: 65535 steps over 0 to 1, then 511, then 255. D3DCOLOR is
    // returned without consulting declTypes, so this range never falls back to floats.
    if (unit) {
        if (declTypes & D3DDTCAPS_USHORT2N) return D3DDECLTYPE_USHORT2N;
        if (declTypes & D3DDTCAPS_DEC3N) return D3DDECLTYPE_DEC3N;
        return D3DDECLTYPE_D3DCOLOR;
    }
    // D3DCOLOR is no option here because it would clamp negative coordinates to 0. Without a
    // signed type in declTypes the set goes to FLOAT2.
    if (signedUnit) {
        if (declTypes & D3DDTCAPS_SHORT2N) return D3DDECLTYPE_SHORT2N;
        if (declTypes & D3DDTCAPS_DEC3N) return D3DDECLTYPE_DEC3N;
    }
    return D3DDECLTYPE_FLOAT2;
}

}  // namespace varnok::engine
