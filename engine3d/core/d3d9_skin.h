#pragma once
// Skinning for the Direct3D 9 driver's skinned-atomic node: the skin record a
// geometry carries, the bone hierarchy an atomic carries, the setting that
// enables vertex-shader skinning and sizes its palette, the bone palettes
// and the processor skinning routines.
//
// Skins and hierarchies belong to the world layer and the animation system;
// the driver reads them through `D3D9SkinAccess`, installed by whoever
// attaches skin data (as the world layer installs `D3D9WorldAccess`).
// Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_vertex_shader_generator.h"
#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/matrix.h"

namespace varnok::engine {

// The bones one mesh of a skin uses: `count` entries of the skin's bone
// remap table from `first`.
struct D3D9SkinSubset {
    std::uint32_t first;
    std::uint32_t count;
};

// A geometry's skin.
struct D3D9Skin {
    std::uint32_t boneCount = 0;
    std::uint32_t singleBone = 0;                       // the bone of a one-bone skin
    const EngineMatrix* inverseBindMatrices = nullptr;  // boneCount of them
    std::uint32_t maxWeightsPerVertex = 1;              // 1 to 4
    const std::uint8_t* boneIndices = nullptr;          // 4 a vertex
    const float* weights = nullptr;                     // 4 a vertex
    std::uint32_t usedBoneCount = 0;                    // set at instancing
    std::uint32_t vertexShaderFlag = 0;                 // set at instancing: the shader path is possible
    const D3D9SkinSubset* meshSubsets = nullptr;        // one a mesh, or null
    std::uint32_t meshSubsetCount = 0;
    const std::uint8_t* boneRemap = nullptr;  // palette slot of each subset entry
    std::uint32_t subsetBoneCount = 0;        // bones the subsets use
    const std::uint8_t* usedBones = nullptr;  // usedBoneCount bone numbers
};

// An atomic's bone hierarchy.
inline constexpr std::uint32_t kBoneHierarchyFrames = 0x2;          // bones are frames
inline constexpr std::uint32_t kBoneHierarchyAtomicSpace = 0x4000;  // matrices already in the atomic's space
struct D3D9BoneHierarchy {
    std::uint32_t flags = 0;
    std::uint32_t boneCount = 0;
    const EngineMatrix* matrices = nullptr;  // without kBoneHierarchyFrames
    EngineFrame* const* frames = nullptr;    // with kBoneHierarchyFrames
};

// Whether skinned atomics may be skinned by generated vertex shaders, and
// the most bones one palette holds (3 constant registers each; a skin
// needing more is skinned on the processor).
struct D3D9SkinSettings {
    bool vertexShaderSkinning = true;
    std::uint32_t paletteBones = 64;
};
void SetD3D9SkinSettings(const D3D9SkinSettings& settings);
D3D9SkinSettings GetD3D9SkinSettings();

class D3D9SkinAccess {
public:
    // The geometry's skin, or null.
    virtual D3D9Skin* GeometrySkin(const Geometry* geometry) const = 0;
    // Where the atomic's skin extension keeps its hierarchy pointer; null
    // when no skin extension is attached to atomics.
    virtual D3D9BoneHierarchy** AtomicHierarchySlot(Atomic* atomic) const = 0;

protected:
    ~D3D9SkinAccess() = default;
};
void SetD3D9SkinAccess(const D3D9SkinAccess* access);
const D3D9SkinAccess* GetD3D9SkinAccess();

// Stores the hierarchy in the atomic's skin extension; does nothing when
// the atomic's geometry has no skin or atomics carry no skin extension.
// Answers the atomic.
Atomic* SetAtomicBoneHierarchy(Atomic* atomic, D3D9BoneHierarchy* hierarchy);
D3D9BoneHierarchy* GetAtomicBoneHierarchy(Atomic* atomic);
// The skin's inverse bind matrices.
const EngineMatrix* GetSkinBoneMatrices(const D3D9Skin* skin);

// ---- Bone palettes ----

// Per bone: inverse bind x bone world (frames) x inverse atomic world;
// inverse bind x hierarchy matrix x inverse atomic world; or, for matrices
// already in the atomic's space, inverse bind x hierarchy matrix. A null
// `atomicWorld` is the identity. Bones past the hierarchy's count are the
// identity. Each writes skin->boneCount entries.
// 16 floats a bone: the four rows with their fourth words as the matrix keeps them.
void BuildBonePaletteCpu(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                         const D3D9BoneHierarchy& hierarchy, EngineMatrix* palette);
// The same with each row's fourth word zero, for the vector routines.
void BuildBonePaletteCpuSse(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                            const D3D9BoneHierarchy& hierarchy, EngineMatrix* palette);
// 12 floats a bone: the three transposed rows the shaders read (x, y, z rows).
void BuildBonePaletteShader(const EngineMatrix* atomicWorld, const D3D9Skin& skin,
                            const D3D9BoneHierarchy& hierarchy, float* palette);

// ---- Processor skinning ----

// The routines share one signature: `count` vertices; 4 weights and 4 bone
// indices a vertex; `palette` of `boneCount` bones (a bone index at or past
// it uses bone 0); positions from `positions` to `out` and, when both are
// given, normals from `normals` to `outNormals`; `stride` bytes between
// output vertices. Positions p' = sum wi (p x Mi); normals the same without
// translation, not renormalised.
struct SkinBatch {
    std::uint32_t count;
    const float* weights;
    const std::uint8_t* indices;
    const EngineMatrix* palette;
    std::uint32_t boneCount;
    const EngineVector* positions;
    std::uint8_t* out;
    const EngineVector* normals;
    std::uint8_t* outNormals;
    std::uint32_t stride;
};
// Every vertex by bone `bone`.
void SkinVerticesOneMatrix(const SkinBatch& batch, std::uint32_t bone);
// Each vertex by its first bone.
void SkinVerticesOneBone(const SkinBatch& batch);
// First weight >= 1: its first bone alone; else w0 M0 + w1 M1.
void SkinVerticesTwoWeights(const SkinBatch& batch);
// First weight >= 1: its first bone alone; else bones 0 and 1, plus 2 and 3 when their weights are above 0.
void SkinVerticesFourWeights(const SkinBatch& batch);
// The same four with the vector unit; they give the plain routines' results.
void SkinVerticesOneMatrixSse(const SkinBatch& batch, std::uint32_t bone);
void SkinVerticesOneBoneSse(const SkinBatch& batch);
void SkinVerticesTwoWeightsSse(const SkinBatch& batch);
void SkinVerticesFourWeightsSse(const SkinBatch& batch);
// The variant for the skin's weights per vertex (or its single bone), in the
// form the processor calls for.
void SkinVertices(const D3D9Skin& skin, const SkinBatch& batch, bool vectorUnit);

// ---- The vertex-shader path ----

// Key bytes from the atomic's geometry (texture sets, prelit colours,
// normals, material modulation) and the engine's fog, with the skin's
// weights per vertex.
void BuildSkinnedVertexShaderKey(Atomic* atomic, const D3D9Skin& skin, VertexShaderKey* key);
// Drops one spot light, else one point light, else one directional light,
// else fog, until the key's constants plus 3 per bone fit `maxConstants`;
// false when even the bare key does not fit.
bool FitKeyToConstants(VertexShaderKey* key, std::uint32_t bones, int maxConstants);
// Whether a skin of `usedBones` may take the shader path: the setting is on,
// the device has shaders (level above 0) and the palette holds the bones.
bool SkinnedShaderPathPossible(std::uint32_t usedBones);

// ---- Index helpers ----

// The vertices a mesh's indices span: count (max - min + 1) and the minimum;
// (0, 0) for no indices.
void GetIndexRange(const std::uint16_t* indices, std::uint32_t count, std::uint32_t* vertexCount,
                   std::uint32_t* minimumIndex);
// Sorts a triangle list's triangles in CompareTriangles order (stable).
void SortTriangleList(std::uint16_t* indices, std::uint32_t indexCount);

}  // namespace varnok::engine
