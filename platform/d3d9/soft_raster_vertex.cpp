// Vertex stage of the software rasteriser: vertex layouts from FVF codes and
// declarations, bounds-checked fetching and decoding of every element type,
// fixed-function transform (with vertex blending), lighting, texture
// coordinate generation and texture transforms.
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/d3d9/soft_raster_internal.h"
#include "platform/d3d9/vertex_format.h"

namespace varnok::platform::raster::detail {

namespace {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};
Vec3 Add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 Sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 Scale(Vec3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The test is written as !(len2 > 0) so that a NaN length fails it as well as a zero one. Both
// give the zero vector, and a zero normal later makes Light add no diffuse or specular.
Vec3 Normalize(Vec3 a) {
    float len2 = Dot(a, a);
    if (!(len2 > 0.0f)) return {0, 0, 0};
    return Scale(a, 1.0f / std::sqrt(len2));
}

// Points are row vectors, so a point sent through Multiply(a, b) meets a first and b second.
// Multiply(world, view) therefore goes from model space to view space, and swapping the arguments
// gives a different transform.
RasterMatrix Multiply(const RasterMatrix& a, const RasterMatrix& b) {
    RasterMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Multiplies the row vector in by m, so the translation sits in row 3 and is scaled by in[3]. The
// result is written while in is still being read, so the two arrays must not overlap.
void TransformPoint(const RasterMatrix& m, const float in[4], float out[4]) {
    for (int j = 0; j < 4; ++j)
        out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
}

// Reads just the upper 3x3, so translation has no effect. That suits light directions and, with a
// matrix from NormalMatrix, normals.
Vec3 TransformDir(const RasterMatrix& m, Vec3 v) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// Inverse transpose of the upper 3x3 (for normals); the matrix itself when singular.
RasterMatrix NormalMatrix(const RasterMatrix& m) {
    // The first row of cofactors gives both the determinant and the first result row. For a matrix
    // that doubles x alone, det is 2 and c00 is 1, so r[0][0] becomes 0.5: normals shrink along
    // the axis where the surface stretches and so stay perpendicular to it.
    const float(*a)[4] = m.m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det == 0.0f || !std::isfinite(det)) return m;
    float inv = 1.0f / det;
    // Only the 3x3 part is assigned, which is all that TransformDir reads. Do not pass the result
    // to TransformPoint.
    RasterMatrix r;
    // Cofactor matrix divided by the determinant is the inverse transpose.
    r.m[0][0] = c00 * inv;
    r.m[0][1] = c01 * inv;
    r.m[0][2] = c02 * inv;
    r.m[1][0] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][0] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    return r;
}

// Exponent 0 means zero or a subnormal, worth mant * 2^-24. Other finite values add the hidden bit
// 1024 and scale by 2^(exp - 25): 0x3C00 has exp 15 and mant 0, giving 1024 * 2^-10 = 1, and
// 0xC000 gives -2.
float HalfToFloat(std::uint16_t h) {
    std::uint32_t sign = (h >> 15) & 1u, exp = (h >> 10) & 31u, mant = h & 1023u;
    float v;
    if (exp == 0)
        v = std::ldexp(static_cast<float>(mant), -24);
    else if (exp == 31)
        v = mant ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else
        v = std::ldexp(static_cast<float>(mant | 1024u), static_cast<int>(exp) - 25);
    return sign ? -v : v;
}

// Reads the low ten bits as two's complement: 511 stays 511, 512 becomes -512 and 1023 becomes -1.
// Higher bits are masked off first, so a caller can pass a packed word that is merely shifted.
std::int32_t SignExtend10(std::uint32_t v) {
    v &= 1023u;
    return (v & 512u) ? static_cast<std::int32_t>(v) - 1024 : static_cast<std::int32_t>(v);
}

// Assembles the value byte by byte, low byte first, so p needs no alignment and the host's byte
// order does not matter. Load32 works the same way.
std::uint16_t Load16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Load32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
float LoadFloat(const std::uint8_t* p) {
    std::uint32_t b = Load32(p);
    float f;
    // Copying the bytes moves the bit pattern into a float without breaking the aliasing rules, as
    // a pointer cast would.
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Decodes one element; missing components default to (0, 0, 0, 1).
void DecodeElement(std::uint32_t type, const std::uint8_t* p, float out[4]) {
    // Reads up to DeclTypeSize(type) bytes at p with no check of its own, so the caller must have
    // shown that they are in range. An unknown type reads nothing and leaves these defaults.
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    out[3] = 1.0f;
    // The float cases run from the widest down. FLOAT4 reads w and falls through to z, y and x,
    // while a narrower type enters further down and keeps the defaults for what it lacks.
    // Reordering the cases would break this.
    switch (type) {
        case D3DDECLTYPE_FLOAT4:
            out[3] = LoadFloat(p + 12);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT3:
            out[2] = LoadFloat(p + 8);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT2:
            out[1] = LoadFloat(p + 4);
            [[fallthrough]];
        case D3DDECLTYPE_FLOAT1:
            out[0] = LoadFloat(p);
            break;
        case D3DDECLTYPE_D3DCOLOR: {
            // The packed order is ARGB with blue in the lowest byte, so the channels are
            // rearranged to r, g, b, a. 0xFF804020 decodes to 128/255, 64/255, 32/255 and 1.
            std::uint32_t c = Load32(p);
            out[0] = static_cast<float>((c >> 16) & 255u) / 255.0f;
            out[1] = static_cast<float>((c >> 8) & 255u) / 255.0f;
            out[2] = static_cast<float>(c & 255u) / 255.0f;
            out[3] = static_cast<float>(c >> 24) / 255.0f;
            break;
        }
        case D3DDECLTYPE_UBYTE4:
            // Bytes keep their memory order, unlike D3DCOLOR, and their 0 to 255 range. UBYTE4N
            // differs only in the division by 255.
            for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(p[i]);
            break;
        case D3DDECLTYPE_UBYTE4N:
            for (int i = 0; i < 4; ++i) out[i] = static_cast<float>(p[i]) / 255.0f;
            break;
        case D3DDECLTYPE_SHORT2:
        case D3DDECLTYPE_SHORT4:
            for (std::uint32_t i = 0; i < DeclTypeComponentCount(type); ++i)
                out[i] = static_cast<float>(static_cast<std::int16_t>(Load16(p + 2 * i)));
            break;
        case D3DDECLTYPE_SHORT2N:
        case D3DDECLTYPE_SHORT4N:
            for (std::uint32_t i = 0; i < DeclTypeComponentCount(type); ++i) {
                float f = static_cast<float>(static_cast<std::int16_t>(Load16(p + 2 * i))) / 32767.0f;
                // -32768 / 32767 falls just below -1, so the clamp makes -32768 and -32767 both
                // decode to exactly -1.
                out[i] = f < -1.0f ? -1.0f : f;
            }
            break;
        case D3DDECLTYPE_USHORT2N:
        case D3DDECLTYPE_USHORT4N:
            for (std::uint32_t i = 0; i < DeclTypeComponentCount(type); ++i)
                out[i] = static_cast<float>(Load16(p + 2 * i)) / 65535.0f;
            break;
        case D3DDECLTYPE_UDEC3: {
            std::uint32_t v = Load32(p);
            out[0] = static_cast<float>(v & 1023u);
            out[1] = static_cast<float>((v >> 10) & 1023u);
            out[2] = static_cast<float>((v >> 20) & 1023u);
            break;
        }
        case D3DDECLTYPE_DEC3N: {
            std::uint32_t v = Load32(p);
            for (int i = 0; i < 3; ++i) {
                // The fields start at bits 0, 10 and 20, and the top two bits are ignored. The
                // lowest field value, -512, would give about -1.002, hence the clamp.
                float f = static_cast<float>(SignExtend10(v >> (10 * i))) / 511.0f;
                out[i] = f < -1.0f ? -1.0f : f;
            }
            break;
        }
        case D3DDECLTYPE_FLOAT16_2:
        case D3DDECLTYPE_FLOAT16_4:
            for (std::uint32_t i = 0; i < DeclTypeComponentCount(type); ++i)
                out[i] = HalfToFloat(Load16(p + 2 * i));
            break;
        default:
            break;
    }
}

void SetElement(VertexLayout::Element& e, int stream, std::uint32_t offset, std::uint32_t type) {
    e.stream = stream;
    e.offset = offset;
    e.type = type;
}

// An unused source leaves e as it was. Code that reads the layout takes a negative stream to mean
// that the element is absent, so the stream must not be set for such an element.
void CopyElement(VertexLayout::Element& e, const FvfElement& from) {
    if (from.type != D3DDECLTYPE_UNUSED) SetElement(e, 0, from.offset, from.type);
}

VertexLayout LayoutFromFvf(std::uint32_t fvf) {
    VertexLayout l;
    FvfLayout decoded;
    // A code without position decodes successfully but gives nothing to draw, so it is handled
    // like a decoding failure: the layout is returned before valid is set.
    if (!DecodeFvf(fvf, &decoded) || decoded.position.type == D3DDECLTYPE_UNUSED) return l;
    CopyElement(l.position, decoded.position);
    l.pretransformed = decoded.pretransformed;
    CopyElement(l.blendWeight, decoded.blendWeight);
    CopyElement(l.normal, decoded.normal);
    CopyElement(l.diffuse, decoded.diffuse);
    CopyElement(l.specular, decoded.specular);
    for (std::uint32_t set = 0; set < decoded.texCoordCount; ++set)
        CopyElement(l.texCoord[set], decoded.texCoord[set]);
    // The extent is the whole vertex, not the end of the last copied element. Point size is not
    // copied, for example, yet its 4 bytes count here and in the offsets of the elements after it.
    l.streamExtent[0] = decoded.vertexSize;
    l.valid = true;
    return l;
}

// Walks the elements up to the end marker, reading at most MAXD3DDECLLENGTH of them. If two
// elements share a usage and index, the later one replaces the earlier in the layout.
VertexLayout LayoutFromDeclaration(const D3DVERTEXELEMENT9* decl) {
    VertexLayout l;
    for (std::uint32_t i = 0; i < MAXD3DDECLLENGTH; ++i) {
        const D3DVERTEXELEMENT9& e = decl[i];
        // The end marker has to be recognised first, because its UNUSED type has size 0 and the
        // check below would reject it as a bad element.
        if (IsDeclEnd(e)) {
            l.valid = l.position.stream >= 0;
            return l;
        }
        std::uint32_t size = DeclTypeSize(e.Type);
        // A stream number past the limit would index outside streamExtent. An early return here
        // leaves valid unset, so one bad element rejects the whole declaration.
        if (e.Stream >= RasterVertexInput::kMaxStreams || size == 0) return l;
        VertexLayout::Element* target = nullptr;
        switch (e.Usage) {
            case D3DDECLUSAGE_POSITION:
                if (e.UsageIndex == 0) target = &l.position;
                break;
            case D3DDECLUSAGE_POSITIONT:
                if (e.UsageIndex == 0) {
                    target = &l.position;
                    l.pretransformed = true;
                }
                break;
            case D3DDECLUSAGE_NORMAL:
                if (e.UsageIndex == 0) target = &l.normal;
                break;
            case D3DDECLUSAGE_BLENDWEIGHT:
                if (e.UsageIndex == 0) target = &l.blendWeight;
                break;
            case D3DDECLUSAGE_COLOR:
                if (e.UsageIndex == 0)
                    target = &l.diffuse;
                else if (e.UsageIndex == 1)
                    target = &l.specular;
                break;
            case D3DDECLUSAGE_TEXCOORD:
                if (e.UsageIndex < 8) target = &l.texCoord[e.UsageIndex];
                break;
            default:
                break;  // tangents, binormals and the like feed vertex programs only
        }
        // A FLOAT3 at offset 12 ends at byte 24. The extent also grows for elements without a
        // target, so ProcessVertices requires the stream to hold them even though nothing here
        // decodes them.
        std::uint32_t end = static_cast<std::uint32_t>(e.Offset) + size;
        if (end > l.streamExtent[e.Stream]) l.streamExtent[e.Stream] = end;
        if (target) SetElement(*target, e.Stream, e.Offset, e.Type);
    }
    return l;  // no end element within the limit
}

// Everything the per-vertex work needs, computed once per draw.
struct TransformSetup {
    // Number of world matrices to blend, 1 to 4. MakeTransformSetup fills just that many entries
    // of the two arrays below.
    int matrices = 1;
    RasterMatrix worldView[RasterState::kMaxWorlds];
    RasterMatrix normalMatrix[RasterState::kMaxWorlds];
    RasterMatrix projection;
    struct Light {
        // Points into the light list of the RasterState, so that state must stay alive and its
        // list unchanged while the setup is in use.
        const RasterLight* src;
        Vec3 position;   // view space
        Vec3 direction;  // view space, normalised
        // Cosines of half the inner and outer cone angles. Light compares them directly with a dot
        // product, so no angle has to be computed per vertex.
        float cosHalfTheta, cosHalfPhi;
    };
    std::vector<Light> lights;
};

TransformSetup MakeTransformSetup(const RasterState& st) {
    TransformSetup t;
    // Blending with n weights uses n + 1 matrices, because the last weight is implied as 1 minus
    // the others. Any other blend mode uses a single matrix.
    switch (st.vertexBlend) {
        case D3DVBF_1WEIGHTS:
            t.matrices = 2;
            break;
        case D3DVBF_2WEIGHTS:
            t.matrices = 3;
            break;
        case D3DVBF_3WEIGHTS:
            t.matrices = 4;
            break;
        default:
            t.matrices = 1;
            break;
    }
    for (int i = 0; i < t.matrices; ++i) {
        // World and view are combined once here, so positions and normals go straight to view
        // space, where the lights are placed too.
        t.worldView[i] = Multiply(st.world[i], st.view);
        t.normalMatrix[i] = NormalMatrix(t.worldView[i]);
    }
    t.projection = st.projection;
    if (st.lighting) {
        t.lights.resize(st.lights.size());
        for (std::size_t i = 0; i < st.lights.size(); ++i) {
            const RasterLight& L = st.lights[i];
            TransformSetup::Light& o = t.lights[i];
            o.src = &L;
            // The fourth component 1 lets the view translation move the light position. The
            // direction goes through TransformDir instead, which leaves translation out.
            float p[4] = {L.position[0], L.position[1], L.position[2], 1.0f}, q[4];
            TransformPoint(st.view, p, q);
            o.position = {q[0], q[1], q[2]};
            o.direction = Normalize(TransformDir(st.view, {L.direction[0], L.direction[1], L.direction[2]}));
            o.cosHalfTheta = std::cos(L.theta * 0.5f);
            o.cosHalfPhi = std::cos(L.phi * 0.5f);
        }
    }
    return t;
}

struct Color4 {
    float r = 0, g = 0, b = 0, a = 0;
};
Color4 FromValue(const RasterColorValue& c) {
    return {c.r, c.g, c.b, c.a};
}
Color4 FromArgb(D3DCOLOR c) {
    return {static_cast<float>((c >> 16) & 255u) / 255.0f, static_cast<float>((c >> 8) & 255u) / 255.0f,
            static_cast<float>(c & 255u) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}
// Comparisons with NaN are false, so a NaN input ends up as 0.
float Clamp01(float v) {
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

// Material colour for a source, falling back to the material when the vertex lacks the colour.
Color4 MaterialColor(const RasterState& st, std::uint32_t source, const RasterColorValue& material,
                     const float* diffuse, const float* specular) {
    // The source settings count only while colorVertex is on. A null diffuse or specular pointer
    // marks a vertex without that colour.
    if (st.colorVertex) {
        if (source == D3DMCS_COLOR1 && diffuse) return {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
        if (source == D3DMCS_COLOR2 && specular) return {specular[0], specular[1], specular[2], specular[3]};
    }
    return FromValue(material);
}

// Adds up the ambient, diffuse and specular light in view space, then multiplies the sums by the
// material colours and clamps at the end, so the sums may pass 1 on the way. pos and normal must
// be in view space, as the lights in t are. With a zero normal, only the emissive and ambient
// terms remain.
void Light(const RasterState& st, const TransformSetup& t, Vec3 pos, Vec3 normal, const float* vdiffuse,
           const float* vspecular, RasterClipVertex& out) {
    Color4 md = MaterialColor(st, st.diffuseMaterialSource, st.material.diffuse, vdiffuse, vspecular);
    Color4 ma = MaterialColor(st, st.ambientMaterialSource, st.material.ambient, vdiffuse, vspecular);
    Color4 ms = MaterialColor(st, st.specularMaterialSource, st.material.specular, vdiffuse, vspecular);
    Color4 me = MaterialColor(st, st.emissiveMaterialSource, st.material.emissive, vdiffuse, vspecular);
    Color4 ga = FromArgb(st.ambient);
    Color4 ambient{ga.r, ga.g, ga.b, 0}, diffuse{}, specular{};
    // Without localViewer, one fixed direction back along the view axis stands for the eye at all
    // vertices, which gives flatter highlights but needs no normalisation.
    Vec3 toEye = st.localViewer ? Normalize(Scale(pos, -1.0f)) : Vec3{0, 0, -1};
    for (const TransformSetup::Light& L : t.lights) {
        const RasterLight& src = *L.src;
        Vec3 dir;
        float atten = 1.0f;
        if (src.type == D3DLIGHT_DIRECTIONAL) {
            // L.direction is the way the light travels, while the dot products below need the way
            // from the surface to the light.
            dir = Scale(L.direction, -1.0f);
        } else {
            Vec3 d = Sub(L.position, pos);
            float dist = std::sqrt(Dot(d, d));
            // A vertex beyond the range gets nothing from this light, not even its ambient part.
            if (dist > src.range) continue;
            dir = dist > 0.0f ? Scale(d, 1.0f / dist) : Vec3{0, 0, 0};
            // With factors 1, 0 and 0.25 at distance 2, denom is 1 + 0 + 1 = 2 and the light is
            // halved. A denominator of zero or less means no attenuation rather than an infinite
            // or negative factor.
            float denom = src.attenuation0 + src.attenuation1 * dist + src.attenuation2 * dist * dist;
            atten = denom > 0.0f ? 1.0f / denom : 1.0f;
            if (src.type == D3DLIGHT_SPOT) {
                // rho is the cosine of the angle off the spot's axis, so a larger value is nearer
                // the centre. With half-angle cosines 0.866 (inner) and 0.707 (outer), rho 0.8
                // gives f of about 0.58, which falloff then shapes; above 0.866 the light is at
                // full strength.
                float rho = Dot(Scale(dir, -1.0f), L.direction);
                if (rho <= L.cosHalfPhi) continue;
                if (rho <= L.cosHalfTheta) {
                    float span = L.cosHalfTheta - L.cosHalfPhi;
                    float f = span > 0.0f ? (rho - L.cosHalfPhi) / span : 1.0f;
                    atten *= src.falloff == 1.0f ? f : std::pow(f, src.falloff);
                }
            }
        }
        ambient.r += atten * src.ambient.r;
        ambient.g += atten * src.ambient.g;
        ambient.b += atten * src.ambient.b;
        float ndl = Dot(normal, dir);
        // The ambient part is already added at this point, so a surface facing away still receives
        // it, but no diffuse or specular.
        if (ndl <= 0.0f) continue;
        diffuse.r += atten * ndl * src.diffuse.r;
        diffuse.g += atten * ndl * src.diffuse.g;
        diffuse.b += atten * ndl * src.diffuse.b;
        if (st.specularEnable) {
            // The highlight uses the half vector between light and eye, compared with the normal,
            // instead of a reflected ray.
            Vec3 h = Normalize(Add(dir, toEye));
            float ndh = Dot(normal, h);
            if (ndh > 0.0f) {
                float s = atten * (st.material.power > 0.0f ? std::pow(ndh, st.material.power) : 1.0f);
                specular.r += s * src.specular.r;
                specular.g += s * src.specular.g;
                specular.b += s * src.specular.b;
            }
        }
    }
    out.diffuse[0] = Clamp01(me.r + ma.r * ambient.r + md.r * diffuse.r);
    out.diffuse[1] = Clamp01(me.g + ma.g * ambient.g + md.g * diffuse.g);
    out.diffuse[2] = Clamp01(me.b + ma.b * ambient.b + md.b * diffuse.b);
    // Alpha comes from the diffuse material colour alone; lights do not change it.
    out.diffuse[3] = Clamp01(md.a);
    out.specular[0] = Clamp01(ms.r * specular.r);
    out.specular[1] = Clamp01(ms.g * specular.g);
    out.specular[2] = Clamp01(ms.b * specular.b);
    out.specular[3] = 0.0f;
}

// Pads a coordinate of `n` components: the next component is 1, the rest 0.
void Pad(float c[4], std::uint32_t n) {
    // A pair (u, v) with n = 2 becomes (u, v, 1, 0), so row 2 of a texture matrix acts as the
    // translation for 2D coordinates. With n = 4 nothing is changed.
    for (std::uint32_t i = n; i < 4; ++i) c[i] = i == n ? 1.0f : 0.0f;
}

}  // namespace

void ResolveStageCoordinates(const RasterStage& stage, const float in[4], std::uint32_t inCount,
                             bool transform, float out[4]) {
    float c[4] = {in[0], in[1], in[2], in[3]};
    std::uint32_t count = stage.textureTransformFlags & 0xFFu;
    bool projected = (stage.textureTransformFlags & D3DTTFF_PROJECTED) != 0;
    // The low byte of the flags is the number of components to keep after the transform. With 0, a
    // value above 4, or transform false, the matrix is skipped and the input's own component count
    // is used.
    if (transform && count >= 1 && count <= 4) {
        Pad(c, inCount);
        float r[4];
        TransformPoint(stage.textureTransform, c, r);
        for (int i = 0; i < 4; ++i) c[i] = r[i];
        if (count == 1) c[1] = 0.0f;
    } else {
        count = inCount;
    }
    out[0] = c[0];
    out[1] = c[1];
    out[2] = count >= 3 ? c[2] : 0.0f;
    // For a projected stage the divisor is the last counted component: with count 3, out[3] takes
    // c[2]. A divisor of 1 leaves the coordinates unchanged.
    out[3] = projected && count >= 2 && count <= 4 ? c[count - 1] : 1.0f;
}

// A declaration takes precedence; the FVF code is read only when the declaration pointer is null.
VertexLayout BuildVertexLayout(const RasterVertexInput& input) {
    return input.declaration ? LayoutFromDeclaration(input.declaration) : LayoutFromFvf(input.fvf);
}

// Fills out.screen for pre-transformed layouts and out.clip for the others, so the caller has to
// pick the array by out.pretransformed. The layout should be a valid one, because the position is
// decoded without testing its stream. On a false return neither array has been resized.
bool ProcessVertices(const RasterState& st, const RasterVertexInput& input, const VertexLayout& layout,
                     std::int64_t first, std::uint32_t count, ProcessedVertices& out) {
    out.pretransformed = layout.pretransformed;
    // Bounds: every used stream must hold vertices first .. first + count - 1.
    const std::uint8_t* base[RasterVertexInput::kMaxStreams] = {};
    for (int s = 0; s < RasterVertexInput::kMaxStreams; ++s) {
        // An extent of 0 means that no element uses this stream, so it may be unbound.
        if (layout.streamExtent[s] == 0) continue;
        const RasterStream& rs = input.streams[s];
        if (!rs.data || first < 0) return false;
        std::uint64_t last = static_cast<std::uint64_t>(first) + (count ? count - 1 : 0);
        // The last vertex needs only its used bytes, not a full stride. For first 10, count 3,
        // stride 32 and extent 24, need is 12 * 32 + 24 = 408 rather than 416. A stride of 0 makes
        // all vertices share the same bytes.
        std::uint64_t need = last * rs.stride + layout.streamExtent[s];
        if (need > rs.size) return false;
        base[s] = rs.data;
    }
    auto elementPtr = [&](const VertexLayout::Element& e, std::uint64_t index) -> const std::uint8_t* {
        if (e.stream < 0) return nullptr;
        return base[e.stream] + index * input.streams[e.stream].stride + e.offset;
    };

    // The vertex fog factor matters only with fog on and no table fog.
    bool vertexFog = st.fogEnable && !IsFogMode(st.fogTableMode);
    if (layout.pretransformed) {
        out.screen.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t vi = static_cast<std::uint64_t>(first) + i;
            ScreenVertex& v = out.screen[i];
            float p[4];
            DecodeElement(layout.position.type, elementPtr(layout.position, vi), p);
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
            v.rhw = p[3];
            // Without a diffuse element the vertex is white, and without a specular one black. The
            // screen attributes hold colours on a 0 to 255 scale, unlike the 0 to 1 values of the
            // clip vertices.
            float c[4] = {1, 1, 1, 1};
            if (layout.diffuse.stream >= 0)
                DecodeElement(layout.diffuse.type, elementPtr(layout.diffuse, vi), c);
            for (int k = 0; k < 4; ++k) v.attr[kDiffuseR + k] = c[k] * 255.0f;
            float s[4] = {0, 0, 0, 0};
            if (layout.specular.stream >= 0)
                DecodeElement(layout.specular.type, elementPtr(layout.specular, vi), s);
            for (int k = 0; k < 4; ++k) v.attr[kSpecularR + k] = s[k] * 255.0f;
            // Pre-transformed vertices carry their fog factor in the specular alpha.
            v.attr[kFog] = vertexFog ? s[3] : 1.0f;
            for (int stage = 0; stage < kStages; ++stage) {
                // Only the set number in the low half is used. The generation modes in the high
                // half need a view-space position and normal, which pre-transformed vertices do
                // not have; for the same reason the call below passes transform as false.
                std::uint32_t set = st.stages[stage].texCoordIndex & 0xFFFFu;
                float t[4] = {0, 0, 0, 1};
                std::uint32_t n = 2;
                if (set < 8 && layout.texCoord[set].stream >= 0) {
                    DecodeElement(layout.texCoord[set].type, elementPtr(layout.texCoord[set], vi), t);
                    n = DeclTypeComponentCount(layout.texCoord[set].type);
                }
                float r[4];
                ResolveStageCoordinates(st.stages[stage], t, n, false, r);
                v.attr[kTex0U + 3 * stage] = r[0];
                v.attr[kTex0V + 3 * stage] = r[1];
                v.attr[kTex0Q + 3 * stage] = r[3];
                v.attr[kTex0W + stage] = r[2];
            }
        }
        return true;
    }

    TransformSetup t = MakeTransformSetup(st);
    out.clip.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t vi = static_cast<std::uint64_t>(first) + i;
        RasterClipVertex& v = out.clip[i];
        float p[4];
        DecodeElement(layout.position.type, elementPtr(layout.position, vi), p);
        // Types such as SHORT4 also decode a fourth component, and this discards it: only a FLOAT4
        // position supplies its own w.
        if (layout.position.type != D3DDECLTYPE_FLOAT4) p[3] = 1.0f;
        float weights[4] = {1, 0, 0, 0};
        int matrices = 1;
        // Without blend weights in the vertex, the first world matrix is used alone with weight 1,
        // whatever the blend mode.
        if (t.matrices > 1 && layout.blendWeight.stream >= 0) {
            float w[4];
            DecodeElement(layout.blendWeight.type, elementPtr(layout.blendWeight, vi), w);
            std::uint32_t have = DeclTypeComponentCount(layout.blendWeight.type);
            matrices = t.matrices;
            float sum = 0.0f;
            for (int k = 0; k < matrices - 1; ++k) {
                weights[k] = static_cast<std::uint32_t>(k) < have ? w[k] : 0.0f;
                sum += weights[k];
            }
            // The last weight makes the total 1. With three matrices and stored weights 0.5 and
            // 0.3, the third matrix gets 0.2.
            weights[matrices - 1] = 1.0f - sum;
        }
        float view[4] = {0, 0, 0, 0};
        Vec3 nrm{0, 0, 0};
        float n[4] = {0, 0, 0, 0};
        bool hasNormal = layout.normal.stream >= 0;
        if (hasNormal) DecodeElement(layout.normal.type, elementPtr(layout.normal, vi), n);
        for (int k = 0; k < matrices; ++k) {
            float q[4];
            TransformPoint(t.worldView[k], p, q);
            for (int j = 0; j < 4; ++j) view[j] += weights[k] * q[j];
            if (hasNormal)
                nrm = Add(nrm, Scale(TransformDir(t.normalMatrix[k], {n[0], n[1], n[2]}), weights[k]));
        }
        // This must follow the blending, since a weighted sum of unit normals is usually shorter
        // than 1.
        if (st.normalizeNormals) nrm = Normalize(nrm);
        // The projection takes the blended view position with its own w, while lighting, fog and
        // generated coordinates use pos, which is divided by w where w is neither 0 nor 1.
        TransformPoint(t.projection, view, v.position);
        Vec3 pos{view[0], view[1], view[2]};
        if (view[3] != 1.0f && view[3] != 0.0f) pos = Scale(pos, 1.0f / view[3]);

        // These arrays stay unset when the vertex lacks the colour, so a use must first check
        // hasDiffuse or hasSpecular.
        float dcol[4], scol[4];
        bool hasDiffuse = layout.diffuse.stream >= 0, hasSpecular = layout.specular.stream >= 0;
        if (hasDiffuse) DecodeElement(layout.diffuse.type, elementPtr(layout.diffuse, vi), dcol);
        if (hasSpecular) DecodeElement(layout.specular.type, elementPtr(layout.specular, vi), scol);
        v.fog = 1.0f;
        if (vertexFog) {
            // With no fog mode at all, the vertex supplies the factor in its specular alpha. It is
            // taken from the decoded colour because Light later sets v.specular[3] to 0.
            if (!IsFogMode(st.fogVertexMode)) {
                v.fog = hasSpecular ? scol[3] : 0.0f;
            } else {
                // Range fog uses the true distance from the eye, otherwise the depth alone counts:
                // for pos (3, 0, 4) d is 5 with range fog and 4 without.
                float d = st.rangeFogEnable ? std::sqrt(Dot(pos, pos)) : std::fabs(pos.z);
                v.fog = FogFactor(st.fogVertexMode, d, st.fogStart, st.fogEnd, st.fogDensity);
            }
        }
        if (st.lighting) {
            Light(st, t, pos, nrm, hasDiffuse ? dcol : nullptr, hasSpecular ? scol : nullptr, v);
        } else {
            for (int k = 0; k < 4; ++k) {
                v.diffuse[k] = hasDiffuse ? dcol[k] : 1.0f;
                v.specular[k] = hasSpecular ? scol[k] : 0.0f;
            }
        }

        for (int stage = 0; stage < kStages; ++stage) {
            const RasterStage& rs = st.stages[stage];
            std::uint32_t mode = rs.texCoordIndex & 0xFFFF0000u;
            float c[4] = {0, 0, 0, 1};
            std::uint32_t nc = 2;
            if (mode == D3DTSS_TCI_CAMERASPACENORMAL) {
                c[0] = nrm.x, c[1] = nrm.y, c[2] = nrm.z;
                nc = 3;
            } else if (mode == D3DTSS_TCI_CAMERASPACEPOSITION) {
                c[0] = pos.x, c[1] = pos.y, c[2] = pos.z;
                nc = 3;
            } else if (mode == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR) {
                Vec3 e = st.localViewer ? Normalize(Scale(pos, -1.0f)) : Vec3{0, 0, -1};
                // Mirrors the eye direction about the normal as 2(e.n)n - e. For n and e both (0,
                // 0, -1) the result is (0, 0, -1), straight back to the eye. The formula expects a
                // unit normal, which normalizeNormals provides.
                Vec3 r = Sub(Scale(nrm, 2.0f * Dot(e, nrm)), e);
                c[0] = r.x, c[1] = r.y, c[2] = r.z;
                nc = 3;
            } else {
                std::uint32_t set = rs.texCoordIndex & 0xFFFFu;
                if (set < 8 && layout.texCoord[set].stream >= 0) {
                    DecodeElement(layout.texCoord[set].type, elementPtr(layout.texCoord[set], vi), c);
                    nc = DeclTypeComponentCount(layout.texCoord[set].type);
                }
            }
            ResolveStageCoordinates(rs, c, nc, true, v.texCoord[stage]);
        }
    }
    return true;
}

}  // namespace varnok::platform::raster::detail

namespace varnok::platform::raster {

// Opens the decoder to other source files, which cannot link to DecodeElement because it sits in
// an unnamed namespace.
void DecodeVertexElement(std::uint32_t type, const std::uint8_t* p, float out[4]) {
    detail::DecodeElement(type, p, out);
}

}  // namespace varnok::platform::raster
