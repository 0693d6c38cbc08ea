/*
 * Turns a bone hierarchy and a skin's inverse bind matrices into bone palettes, and either blends
 * vertices with them on the processor or prepares a vertex shader key that fits the constant
 * registers. One template computes each bone matrix and hands it to a store step, so the three
 * palette layouts differ only in how an entry is written. The processor routines all end in a
 * plain or an SSE loop, steered by a variant number. The settings and the installed skin access
 * are globals without locking, and while no access is installed a hierarchy can be neither stored
 * nor read.
 */
#include "engine3d/core/d3d9_skin.h"

#include <emmintrin.h>

#include <cstring>
#include <vector>

#include "base/stable_sort.h"
#include "engine3d/core/d3d9_instance.h"
#include "engine3d/core/d3d9_render_state.h"
#include "engine3d/core/d3d9_vertex_shader_cache.h"
#include "engine3d/core/frame.h"

namespace varnok::engine {

namespace {

D3D9SkinSettings g_settings;
// Borrowed, not owned: the installed object must outlive its use here. Null means no skin access,
// which both hierarchy functions test for.
const D3D9SkinAccess* g_access = nullptr;

EngineMatrix Identity() {
    return MatrixIdentity();
}

// The palette entry of bone i (before any layout).
EngineMatrix BoneMatrix(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                        const D3D9BoneHierarchy& hierarchy, std::uint32_t i,
                        const EngineMatrix& inverseAtomic) {
    EngineMatrix bind = skin.inverseBindMatrices ? skin.inverseBindMatrices[i] : Identity();
    // A skin may have more bones than the hierarchy. With 30 against 28, entries 28 and 29 become
    // the identity, so vertices on them keep their bind position in the atomic's space.
    if (i >= hierarchy.boneCount) return Identity();
    EngineMatrix bone;
    if (hierarchy.flags & kBoneHierarchyFrames) {
        // A missing frame table, a null frame or a null world matrix gives the identity as the
        // bone; the bind matrix is still applied to it.
        EngineMatrix* world =
            hierarchy.frames && hierarchy.frames[i] ? FrameGetWorldMatrix(hierarchy.frames[i]) : nullptr;
        bone = world ? *world : Identity();
    } else {
        bone = hierarchy.matrices ? hierarchy.matrices[i] : Identity();
    }
    EngineMatrix product;
    MatrixMultiply(&product, &bind, &bone);
    // Frame matrices are in world space, so the atomic-space flag counts only without frames:
    // flags 0x4002 still multiply by the inverse atomic world, 0x4000 alone does not.
    if ((hierarchy.flags & kBoneHierarchyFrames) || !(hierarchy.flags & kBoneHierarchyAtomicSpace)) {
        if (atomicWorld) {
            EngineMatrix inAtomic;
            MatrixMultiply(&inAtomic, &product, &inverseAtomic);
            return inAtomic;
        }
    }
    return product;
}

template <typename Store>
void BuildPalette(const EngineMatrix* atomicWorld, const D3D9Skin& skin, const D3D9BoneHierarchy& hierarchy,
                  Store store) {
    EngineMatrix inverseAtomic = Identity();
    // Inverted once for the whole palette. With a null atomicWorld the identity is merely passed
    // along, as BoneMatrix then skips that multiplication.
    if (atomicWorld) MatrixInvert(&inverseAtomic, atomicWorld);
    for (std::uint32_t i = 0; i < skin.boneCount; ++i)
        store(i, BoneMatrix(atomicWorld, skin, hierarchy, i, inverseAtomic));
}

EngineVector* OutAt(std::uint8_t* base, std::uint32_t stride, std::uint32_t i) {
    return reinterpret_cast<EngineVector*>(base + static_cast<std::size_t>(i) * stride);
}

const EngineMatrix& Bone(const SkinBatch& b, std::uint32_t index) {
    // An index byte can reach 255 whatever the palette holds. Falling back to entry 0 keeps the
    // read inside it, so the palette must have at least one bone.
    return b.palette[index < b.boneCount ? index : 0];
}

// p x M (with translation when `point`), accumulated with weight w.
void AddWeighted(float acc[3], const EngineVector& p, const EngineMatrix& m, float w, bool point) {
    // The fourth word of each row is not read, so palettes with and without cleared flags give the
    // same sums here.
    float x = p.x * m.right.x + p.y * m.up.x + p.z * m.at.x;
    float y = p.x * m.right.y + p.y * m.up.y + p.z * m.at.y;
    float z = p.x * m.right.z + p.y * m.up.z + p.z * m.at.z;
    if (point) {
        x += m.position.x;
        y += m.position.y;
        z += m.position.z;
    }
    acc[0] += w * x;
    acc[1] += w * y;
    acc[2] += w * z;
}

// The bones and weights a vertex blends: `n` of them.
struct Blend {
    std::uint32_t bones[4];
    float weights[4];
    int n;
};

Blend BlendOf(const SkinBatch& b, std::uint32_t v, int variant) {
    const float* w = b.weights + 4 * static_cast<std::size_t>(v);
    const std::uint8_t* ix = b.indices + 4 * static_cast<std::size_t>(v);
    Blend blend{{ix[0], ix[1], ix[2], ix[3]}, {1.0f, 0.0f, 0.0f, 0.0f}, 1};
    // A first weight of 1 or more ends the blend at exactly 1: weights (1.2, 0.3, 0, 0) follow
    // ix[0] alone instead of summing to 1.5.
    if (variant == 1 || w[0] >= 1.0f) return blend;
    blend.weights[0] = w[0];
    blend.weights[1] = w[1];
    blend.n = 2;
    if (variant == 4) {
        // The third and fourth weights are tested separately and packed behind the first two:
        // (0.5, 0.3, 0, 0.2) gives n = 3 with ix[3] in slot 2.
        if (w[2] > 0.0f) {
            blend.bones[blend.n] = ix[2];
            blend.weights[blend.n++] = w[2];
        }
        if (w[3] > 0.0f) {
            blend.bones[blend.n] = ix[3];
            blend.weights[blend.n++] = w[3];
        }
    }
    return blend;
}

// variant 0: one fixed bone; 1: first bone; 2: two weights; 4: up to four.
void SkinPlain(const SkinBatch& b, int variant, std::uint32_t fixedBone) {
    for (std::uint32_t v = 0; v < b.count; ++v) {
        // Variant 0 does not call BlendOf, so a one-bone batch may leave its weights and indices
        // null.
        Blend blend = variant == 0 ? Blend{{fixedBone, 0, 0, 0}, {1, 0, 0, 0}, 1} : BlendOf(b, v, variant);
        float p[3] = {0, 0, 0};
        for (int k = 0; k < blend.n; ++k)
            AddWeighted(p, b.positions[v], Bone(b, blend.bones[k]), blend.weights[k], true);
        *OutAt(b.out, b.stride, v) = EngineVector{p[0], p[1], p[2]};
        if (b.normals && b.outNormals) {
            float n[3] = {0, 0, 0};
            for (int k = 0; k < blend.n; ++k)
                AddWeighted(n, b.normals[v], Bone(b, blend.bones[k]), blend.weights[k], false);
            *OutAt(b.outNormals, b.stride, v) = EngineVector{n[0], n[1], n[2]};
        }
    }
}

__m128 Row(const EngineVector& r) {
    // _mm_set_ps takes the highest lane first, so x lands in lane 0. The last lane is a constant 0
    // and not the matrix's fourth word, which holds flags or padding rather than a float.
    return _mm_set_ps(0.0f, r.z, r.y, r.x);
}

// The same sums row by row in the vector unit, in the plain routine's order.
__m128 TransformSse(const EngineVector& p, const EngineMatrix& m, bool point) {
    // The order of the additions matters: floating-point sums are not associative, and another
    // grouping could differ from AddWeighted in the last bits.
    __m128 r = _mm_add_ps(
        _mm_add_ps(_mm_mul_ps(_mm_set1_ps(p.x), Row(m.right)), _mm_mul_ps(_mm_set1_ps(p.y), Row(m.up))),
        _mm_mul_ps(_mm_set1_ps(p.z), Row(m.at)));
    return point ? _mm_add_ps(r, Row(m.position)) : r;
}

void Store(EngineVector* out, __m128 v) {
    float f[4];
    // Goes through a local array because a four-lane store straight to `out` would write a fourth
    // float past z, over the normal when that follows the position.
    _mm_storeu_ps(f, v);
    *out = EngineVector{f[0], f[1], f[2]};
}

void SkinSse(const SkinBatch& b, int variant, std::uint32_t fixedBone) {
    for (std::uint32_t v = 0; v < b.count; ++v) {
        Blend blend = variant == 0 ? Blend{{fixedBone, 0, 0, 0}, {1, 0, 0, 0}, 1} : BlendOf(b, v, variant);
        __m128 p = _mm_setzero_ps();
        for (int k = 0; k < blend.n; ++k)
            p = _mm_add_ps(p, _mm_mul_ps(_mm_set1_ps(blend.weights[k]),
                                         TransformSse(b.positions[v], Bone(b, blend.bones[k]), true)));
        Store(OutAt(b.out, b.stride, v), p);
        if (b.normals && b.outNormals) {
            __m128 n = _mm_setzero_ps();
            for (int k = 0; k < blend.n; ++k)
                n = _mm_add_ps(n, _mm_mul_ps(_mm_set1_ps(blend.weights[k]),
                                             TransformSse(b.normals[v], Bone(b, blend.bones[k]), false)));
            Store(OutAt(b.outNormals, b.stride, v), n);
        }
    }
}

}  // namespace

void SetD3D9SkinSettings(const D3D9SkinSettings& settings) {
    g_settings = settings;
}
D3D9SkinSettings GetD3D9SkinSettings() {
    return g_settings;
}
void SetD3D9SkinAccess(const D3D9SkinAccess* access) {
    g_access = access;
}
const D3D9SkinAccess* GetD3D9SkinAccess() {
    return g_access;
}

Atomic* SetAtomicBoneHierarchy(Atomic* atomic, D3D9BoneHierarchy* hierarchy) {
    const D3D9WorldAccess* world = GetD3D9WorldAccess();
    if (!atomic || !world || !g_access) return atomic;
    const D3D9AtomicInfo info = world->GetAtomic(atomic);
    if (!info.geometry || !g_access->GeometrySkin(info.geometry)) return atomic;
    D3D9BoneHierarchy** slot = g_access->AtomicHierarchySlot(atomic);
    // Only the pointer is kept, so the hierarchy must live as long as the atomic refers to it.
    // Storing null removes the link.
    if (slot) *slot = hierarchy;
    return atomic;
}

D3D9BoneHierarchy* GetAtomicBoneHierarchy(Atomic* atomic) {
    D3D9BoneHierarchy** slot = atomic && g_access ? g_access->AtomicHierarchySlot(atomic) : nullptr;
    return slot ? *slot : nullptr;
}

const EngineMatrix* GetSkinBoneMatrices(const D3D9Skin* skin) {
    return skin ? skin->inverseBindMatrices : nullptr;
}

void BuildBonePaletteCpu(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                         const D3D9BoneHierarchy& hierarchy, EngineMatrix* palette) {
    BuildPalette(atomicWorld, skin, hierarchy,
                 [palette](std::uint32_t i, const EngineMatrix& m) { palette[i] = m; });
}

void BuildBonePaletteCpuSse(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                            const D3D9BoneHierarchy& hierarchy, EngineMatrix* palette) {
    BuildPalette(atomicWorld, skin, hierarchy, [palette](std::uint32_t i, const EngineMatrix& m) {
        palette[i] = m;
        // The assignment brings the matrix's own flags and padding along, so they are cleared
        // after it.
        palette[i].flags = 0;
        palette[i].pad1 = palette[i].pad2 = palette[i].pad3 = 0;
    });
}

void BuildBonePaletteShader(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                            const D3D9BoneHierarchy& hierarchy, float* palette) {
    BuildPalette(atomicWorld, skin, hierarchy, [palette](std::uint32_t i, const EngineMatrix& m) {
        // Bone 2 starts at float 24. Each group of four floats is one register, whose dot product
        // with (x, y, z, 1) gives one output coordinate; the translation therefore sits in the
        // fourth place.
        float* r = palette + 12 * static_cast<std::size_t>(i);
        const float columns[3][4] = {{m.right.x, m.up.x, m.at.x, m.position.x},
                                     {m.right.y, m.up.y, m.at.y, m.position.y},
                                     {m.right.z, m.up.z, m.at.z, m.position.z}};
        std::memcpy(r, columns, sizeof(columns));
    });
}

void SkinVerticesOneMatrix(const SkinBatch& batch, std::uint32_t bone) {
    SkinPlain(batch, 0, bone);
}
void SkinVerticesOneBone(const SkinBatch& batch) {
    SkinPlain(batch, 1, 0);
}
void SkinVerticesTwoWeights(const SkinBatch& batch) {
    SkinPlain(batch, 2, 0);
}
void SkinVerticesFourWeights(const SkinBatch& batch) {
    SkinPlain(batch, 4, 0);
}
void SkinVerticesOneMatrixSse(const SkinBatch& batch, std::uint32_t bone) {
    SkinSse(batch, 0, bone);
}
void SkinVerticesOneBoneSse(const SkinBatch& batch) {
    SkinSse(batch, 1, 0);
}
void SkinVerticesTwoWeightsSse(const SkinBatch& batch) {
    SkinSse(batch, 2, 0);
}
void SkinVerticesFourWeightsSse(const SkinBatch& batch) {
    SkinSse(batch, 4, 0);
}

void SkinVertices(const D3D9Skin& skin, const SkinBatch& batch, bool vectorUnit) {
    // Tested before the weight count, so a one-bone skin takes the fixed-bone routine and needs no
    // weight or index arrays.
    if (skin.boneCount == 1) {
        vectorUnit ? SkinVerticesOneMatrixSse(batch, skin.singleBone)
                   : SkinVerticesOneMatrix(batch, skin.singleBone);
    } else if (skin.maxWeightsPerVertex <= 1) {
        vectorUnit ? SkinVerticesOneBoneSse(batch) : SkinVerticesOneBone(batch);
    } else if (skin.maxWeightsPerVertex == 2) {
        vectorUnit ? SkinVerticesTwoWeightsSse(batch) : SkinVerticesTwoWeights(batch);
    } else {
        // Three weights come here too; the four-weight routine leaves out a fourth weight of 0.
        vectorUnit ? SkinVerticesFourWeightsSse(batch) : SkinVerticesFourWeights(batch);
    }
}

void BuildSkinnedVertexShaderKey(Atomic* atomic, const D3D9Skin& skin, VertexShaderKey* key) {
    const D3D9WorldAccess* access = GetD3D9WorldAccess();
    const D3D9AtomicInfo info = access && atomic ? access->GetAtomic(atomic) : D3D9AtomicInfo{};
    std::uint32_t flags = 0, sets = 0;
    if (info.geometry) {
        const D3D9GeometryInfo geometry = access->GetGeometry(info.geometry);
        flags = geometry.formatFlags;
        sets = geometry.texCoordSetCount;
    }
    key->SetTexCoordSets(static_cast<int>(sets));
    // Byte 2 is built from zero and stored whole, so its earlier bits are lost. Normals set two
    // bits: a prelit geometry with normals gives 0x10 | 0x60 = 0x70.
    std::uint8_t b2 = 0;
    if (flags & kFormatPrelit) b2 |= 0x10;
    if (flags & kFormatNormals) b2 |= 0x20 | 0x40;
    if (flags & kFormatModulateMaterialColour) b2 |= 0x80;
    key->bytes[2] = b2;
    std::uintptr_t fogOn = 0, fogType = 0;
    ReadEngineRenderState(kRenderStateFogEnable, &fogOn);
    ReadEngineRenderState(kRenderStateFogType, &fogType);
    // A fog type outside 1 to 3 counts as no fog, even when fog is enabled.
    key->SetFog(fogOn && fogType >= 1 && fogType <= 3 ? static_cast<int>(fogType) : 0);
    key->SetSkinning(static_cast<int>(skin.maxWeightsPerVertex < 4 ? skin.maxWeightsPerVertex : 4));
}

bool FitKeyToConstants(VertexShaderKey* key, std::uint32_t bones, int maxConstants) {
    // Counted again on each pass, since the loop changes the key. 50 bones take 150 registers, so
    // a limit of 256 leaves 106 for the rest.
    auto needed = [&] { return CountVertexShaderConstants(*key) + 3 * static_cast<int>(bones); };
    while (needed() > maxConstants) {
        if (key->SpotLights() > 0) {
            key->SetSpotLights(key->SpotLights() - 1);
        } else if (key->PointLights() > 0) {
            key->SetPointLights(key->PointLights() - 1);
        } else if (key->DirectionalLights() > 0) {
            key->SetDirectionalLights(key->DirectionalLights() - 1);
        } else if (key->Fog() != 0) {
            key->SetFog(0);
        } else {
            // The key has lost its lights and fog by now and is not restored, so callers that need
            // the full key must pass a copy.
            return false;
        }
    }
    return true;
}

bool SkinnedShaderPathPossible(std::uint32_t usedBones) {
    if (!g_settings.vertexShaderSkinning || GetVertexShaderLevel() <= 0) return false;
    if (usedBones > g_settings.paletteBones) return false;
    // A default key leaves out the atomic's own lights, fog and texture sets; FitKeyToConstants
    // weighs those at draw time.
    VertexShaderKey bare;
    return CountVertexShaderConstants(bare) + 3 * static_cast<int>(usedBones) <=
           GetMaxVertexShaderConstants();
}

void GetIndexRange(const std::uint16_t* indices, std::uint32_t count, std::uint32_t* vertexCount,
                   std::uint32_t* minimumIndex) {
    if (!indices || count == 0) {
        *vertexCount = 0;
        *minimumIndex = 0;
        return;
    }
    // Unused vertices inside the span are counted: indices 7, 4, 9 give minimum 4 and count 6. The
    // full range 0 to 65535 gives 65536, which is why the count is 32 bits wide.
    std::uint16_t low = indices[0], high = indices[0];
    for (std::uint32_t i = 1; i < count; ++i) {
        if (indices[i] < low) low = indices[i];
        if (indices[i] > high) high = indices[i];
    }
    *vertexCount = static_cast<std::uint32_t>(high - low) + 1;
    *minimumIndex = low;
}

void SortTriangleList(std::uint16_t* indices, std::uint32_t indexCount) {
    struct Triangle {
        std::uint16_t v[3];
    };
    // Indices left over after the last whole triangle stay in place: of 8 indices, two triangles
    // are sorted and the last two are untouched.
    const std::uint32_t triangles = indexCount / 3;
    std::vector<Triangle> list(triangles);
    for (std::uint32_t t = 0; t < triangles; ++t) std::memcpy(list[t].v, indices + 3 * t, sizeof(list[t].v));
    // Whole triangles move, and the order of the three indices inside each is kept, so the winding
    // does not change.
    StableSort(list.data(), list.size(),
               [](const Triangle& a, const Triangle& b) { return CompareTriangles(a.v, b.v) < 0; });
    for (std::uint32_t t = 0; t < triangles; ++t) std::memcpy(indices + 3 * t, list[t].v, sizeof(list[t].v));
}

}  // namespace varnok::engine
