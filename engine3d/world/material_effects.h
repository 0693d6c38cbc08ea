#pragma once
// Material effects: bump maps, environment (reflection) maps, a second
// (dual) texture blended over the base and texture-coordinate transforms.
//
// The plug-in (id 0x120) keeps one `MaterialEffectData` per material that
// has ever had an effect (the material extension points at it), and an
// effects-enabled flag on every atomic and world sector. The three
// extensions are read and written in model files and copied with their
// objects. Drawing lives in material_effects_render.h. Rendering thread only.

#include <cstdint>

namespace varnok::engine {

struct Atomic;
struct EngineFrame;
struct EngineMatrix;
struct EngineTexture;
struct Material;
struct WorldSector;

inline constexpr std::int32_t kMaterialEffectsPluginId = 0x120;

// Effect kinds.
inline constexpr std::int32_t kEffectNone = 0;
inline constexpr std::int32_t kEffectBumpMap = 1;
inline constexpr std::int32_t kEffectEnvMap = 2;
inline constexpr std::int32_t kEffectBumpEnvMap = 3;
inline constexpr std::int32_t kEffectDual = 4;
inline constexpr std::int32_t kEffectUvTransform = 5;
inline constexpr std::int32_t kEffectDualUvTransform = 6;
inline constexpr std::int32_t kEffectKindCount = 7;

// Slot types.
inline constexpr std::int32_t kSlotNone = 0;
inline constexpr std::int32_t kSlotBump = 1;
inline constexpr std::int32_t kSlotEnv = 2;
inline constexpr std::int32_t kSlotDual = 4;
inline constexpr std::int32_t kSlotUvTransform = 5;

// The engine's blend-mode numbers the dual slot stores.
inline constexpr std::int32_t kBlendZero = 1;
inline constexpr std::int32_t kBlendOne = 2;
inline constexpr std::int32_t kBlendSrcColour = 3;
inline constexpr std::int32_t kBlendInvSrcColour = 4;
inline constexpr std::int32_t kBlendSrcAlpha = 5;
inline constexpr std::int32_t kBlendInvSrcAlpha = 6;
inline constexpr std::int32_t kBlendDestColour = 9;

struct BumpEffect {
    EngineFrame* lightFrame;       // null: the camera's frame
    EngineTexture* bumpedTexture;  // owned reference: base colour with the height map as alpha
    EngineTexture* bumpTexture;    // owned reference
    float negatedCoefficient;      // the bump coefficient, stored negated
    float inverseWidth;            // 1 / width of the bumped texture's raster
};

struct EnvEffect {
    EngineFrame* frame;      // null: camera space
    EngineTexture* texture;  // owned reference
    float coefficient;
    std::int32_t useFrameBufferAlpha;
};

struct DualEffect {
    EngineTexture* texture;  // owned reference
    std::int32_t sourceBlend;
    std::int32_t destinationBlend;
};

struct UvTransformEffect {
    const EngineMatrix* baseMatrix;  // not owned; null or identity: no transform
    const EngineMatrix* dualMatrix;  // not owned
};

// One effect. Only the record named by `type` is in use; the others stay zero.
struct MaterialEffectSlot {
    std::int32_t type;
    BumpEffect bump;
    EnvEffect env;
    DualEffect dual;
    UvTransformEffect transform;
};

struct MaterialEffectData {
    MaterialEffectSlot slots[2];
    std::int32_t kind;
};

// Registers the engine plug-in 0x120 and the material, atomic and world-sector
// extensions with their streams. Call after the world plug-in is attached and
// before the engine opens; 1, or 0 when a registration fails.
std::int32_t AttachMaterialEffectsPlugin();

// The material's effect record, or null when it never had an effect.
MaterialEffectData* GetMaterialEffectData(const Material* material);
// The material's effect kind (0 without a record).
std::int32_t GetMaterialEffectKind(const Material* material);
// The slot of that type (slot 0 searched first), or null.
MaterialEffectSlot* FindMaterialEffectSlot(MaterialEffectData* data, std::int32_t type);
// The slot types a kind gives slots 0 and 1; false for an unknown kind.
bool EffectKindSlotTypes(std::int32_t kind, std::int32_t* slot0, std::int32_t* slot1);

// Allocates the record when missing (null when out of memory or for an
// unknown kind); kind 0, or a change between two non-zero kinds, first
// releases every texture the slots own and clears the record. Kinds 4 and 6
// start with blend modes source alpha / inverse source alpha.
Material* SetMaterialEffectKind(Material* material, std::int32_t kind);
// Gives the atomic the effects pipeline and sets its flag (once).
Atomic* EnableAtomicMaterialEffects(Atomic* atomic);
bool AtomicMaterialEffectsEnabled(const Atomic* atomic);
WorldSector* EnableSectorMaterialEffects(WorldSector* sector);

// Null when the material has no bump slot or the bumped texture cannot be made.
Material* SetMaterialBumpEffect(Material* material, EngineTexture* bumpTexture, EngineFrame* lightFrame,
                                float coefficient);
// Null when the material has no environment slot. The texture gains a reference.
Material* SetMaterialEnvEffect(Material* material, EngineTexture* texture, EngineFrame* frame,
                               std::int32_t useFrameBufferAlpha, float coefficient);
// Releases the slot's bump and bumped textures; with a bump texture keeps a
// reference to it and finds or builds the bumped texture (null when that
// fails). Null when the material has no bump slot.
Material* SetMaterialBumpTexture(Material* material, EngineTexture* bumpTexture);
// Null when the material has no dual slot.
Material* SetMaterialDualBlend(Material* material, std::int32_t sourceBlend, std::int32_t destinationBlend);
Material* SetMaterialDualTexture(Material* material, EngineTexture* texture);
// Null when the material has no transform slot. The matrices stay the caller's.
Material* SetMaterialUvTransforms(Material* material, const EngineMatrix* baseMatrix,
                                  const EngineMatrix* dualMatrix);

// The name of the bumped texture made of these two (at most 31 characters):
// their characters interleaved, base first.
void BumpedTextureName(const char* baseName, const char* bumpName, char* out);
// The base colour with the bump's largest channel as alpha (opaque white
// without a base), a new texture with one reference; the base itself (one
// more reference) without a bump; null when a raster cannot be read back or
// the new one not made.
EngineTexture* BuildBumpedTexture(EngineTexture* base, EngineTexture* bump);

}  // namespace varnok::engine
