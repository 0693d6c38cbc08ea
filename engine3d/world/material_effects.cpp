// The material-effects plug-in: its extensions, the effect record's life and
// the settings interface.
#include "engine3d/world/material_effects.h"

#include <new>

#include "engine3d/core/engine.h"
#include "engine3d/core/free_list.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/texture.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/material.h"
#include "engine3d/world/material_effects_internal.h"
#include "engine3d/world/material_effects_render.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

namespace {

// Adds a pointer to an optional effect record to materials, and an on/off flag to atomics and
// world sectors, all reached through plug-in offsets kept in file-wide variables.
// AttachMaterialEffectsPlugin fills in those offsets, and opening the engine then creates the free
// list that records come from. SetMaterialEffectKind has to run first on a material, because it
// allocates the record and assigns the slot types; the other setters look a slot up by type and
// return null when it is not there. Textures in a slot are counted references, while frames and
// matrices are bare pointers.
inline constexpr std::uint32_t kRecordsPerBlock = 128;
inline constexpr std::uint32_t kHintEffectRecords = 0x40120;

// The offsets stay at -1 until the plug-in is attached. The slot and flag accessors test for a
// negative offset and return null, so calls made before that fail instead of reaching into object
// memory.
std::int32_t g_engineOffset = -1;
std::int32_t g_materialOffset = -1;
std::int32_t g_atomicOffset = -1;
std::int32_t g_sectorOffset = -1;
std::int32_t g_openCount = 0;
EngineFreeList* g_records = nullptr;

// Sets up only when the count is 0, and raises the count only once everything has succeeded. A
// failed open therefore leaves no free list and a count of 0, and the next open starts afresh.
void* Open(void* instance, std::int32_t, std::int32_t) {
    if (g_openCount == 0) {
        g_records = FreeListCreate(sizeof(MaterialEffectData), kRecordsPerBlock, alignof(MaterialEffectData),
                                   kHintEffectRecords);
        if (!g_records) return nullptr;
        if (!CreateMaterialEffectPipelines()) {
            FreeListDestroy(g_records);
            g_records = nullptr;
            return nullptr;
        }
    }
    ++g_openCount;
    return instance;
}

void* Close(void* instance, std::int32_t, std::int32_t) {
    // The first test keeps an unmatched close from taking the count below zero. After two opens,
    // the first close leaves 1 and tears nothing down; the second reaches 0 and does.
    if (g_openCount > 0 && --g_openCount == 0) {
        DestroyMaterialEffectPipelines();
        if (g_records) FreeListDestroy(g_records);
        g_records = nullptr;
    }
    return instance;
}

// Null means the material never had an effect. No record is allocated until a kind is set, and the
// accessors and the destructor rely on this starting value.
void* ConstructMaterial(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<MaterialEffectData**>(PluginData(object, offset)) = nullptr;
    return object;
}

void* DestructMaterial(void* object, std::int32_t offset, std::int32_t) {
    auto** slot = static_cast<MaterialEffectData**>(PluginData(object, offset));
    ReleaseMaterialEffectRecord(slot);
    return object;
}

// The offset argument is not needed, since CopyMaterialEffects finds both records through
// g_materialOffset. A null result reports that the destination's record could not be set up.
void* CopyMaterial(void* destination, const void* source, std::int32_t, std::int32_t) {
    return CopyMaterialEffects(static_cast<Material*>(destination), static_cast<const Material*>(source))
               ? destination
               : nullptr;
}

// Serves as both constructor and destructor of the flags, as a plain integer holds nothing to
// release.
void* ClearFlag(void* object, std::int32_t offset, std::int32_t) {
    *static_cast<std::int32_t*>(PluginData(object, offset)) = 0;
    return object;
}

void* CopyFlag(void* destination, const void* source, std::int32_t offset, std::int32_t) {
    *static_cast<std::int32_t*>(PluginData(destination, offset)) =
        *static_cast<const std::int32_t*>(PluginData(const_cast<void*>(source), offset));
    return destination;
}

// Takes the pointer by reference so that it is cleared along with the reference it stood for; a
// second call on the same field does nothing.
void ReleaseTexture(EngineTexture*& texture) {
    if (texture) TextureDestroy(texture);
    texture = nullptr;
}

}  // namespace

// Visits the texture fields of both slots without looking at the slot type. This works because
// unused records stay zero and null textures are skipped.
void ReleaseMaterialEffectTextures(MaterialEffectData* data) {
    for (MaterialEffectSlot& slot : data->slots) {
        ReleaseTexture(slot.bump.bumpedTexture);
        ReleaseTexture(slot.bump.bumpTexture);
        ReleaseTexture(slot.env.texture);
        ReleaseTexture(slot.dual.texture);
    }
}

void ReleaseMaterialEffectRecord(MaterialEffectData** slot) {
    if (!*slot) return;
    // The textures go first, because their pointers live in the entry about to be freed.
    ReleaseMaterialEffectTextures(*slot);
    if (g_records) FreeListFree(g_records, *slot);
    *slot = nullptr;
}

MaterialEffectData** MaterialEffectRecordSlot(Material* material) {
    return g_materialOffset < 0 ? nullptr
                                : static_cast<MaterialEffectData**>(PluginData(material, g_materialOffset));
}

std::int32_t* AtomicEffectsFlag(Atomic* atomic) {
    return g_atomicOffset < 0 ? nullptr : static_cast<std::int32_t*>(PluginData(atomic, g_atomicOffset));
}

std::int32_t* SectorEffectsFlag(WorldSector* sector) {
    return g_sectorOffset < 0 ? nullptr : static_cast<std::int32_t*>(PluginData(sector, g_sectorOffset));
}

std::int32_t AttachMaterialEffectsPlugin() {
    const std::int32_t id = kMaterialEffectsPluginId;
    // All four registrations are tried before any result is checked, so one failure does not skip
    // the rest. The streams are registered only when every offset is valid.
    g_engineOffset = EngineRegisterPlugin(0, id, Open, Close);
    g_materialOffset = MaterialRegisterPlugin(sizeof(MaterialEffectData*), id, ConstructMaterial,
                                              DestructMaterial, CopyMaterial);
    g_atomicOffset = AtomicRegisterPlugin(sizeof(std::int32_t), id, ClearFlag, ClearFlag, CopyFlag);
    g_sectorOffset = SectorRegisterPlugin(sizeof(std::int32_t), id, ClearFlag, ClearFlag, CopyFlag);
    if (g_engineOffset < 0 || g_materialOffset < 0 || g_atomicOffset < 0 || g_sectorOffset < 0) return 0;
    return RegisterMaterialEffectStreams() ? 1 : 0;
}

MaterialEffectData* GetMaterialEffectData(const Material* material) {
    MaterialEffectData** slot = MaterialEffectRecordSlot(const_cast<Material*>(material));
    return slot ? *slot : nullptr;
}

std::int32_t GetMaterialEffectKind(const Material* material) {
    const MaterialEffectData* data = GetMaterialEffectData(material);
    return data ? data->kind : kEffectNone;
}

MaterialEffectSlot* FindMaterialEffectSlot(MaterialEffectData* data, std::int32_t type) {
    // Accepting null lets the setters pass the result of GetMaterialEffectData straight in; a
    // missing record and a missing slot then look the same to them.
    if (!data) return nullptr;
    for (MaterialEffectSlot& slot : data->slots) {
        if (slot.type == type) return &slot;
    }
    return nullptr;
}

bool EffectKindSlotTypes(std::int32_t kind, std::int32_t* slot0, std::int32_t* slot1) {
    // Rows are indexed by kind, so their order must match the kind numbers. Kind 3 gives bump in
    // slot 0 and environment in slot 1; kind 6 gives the transform in slot 0 and dual in slot 1.
    static constexpr std::int32_t kTypes[kEffectKindCount][2] = {
        {kSlotNone, kSlotNone},        {kSlotBump, kSlotNone}, {kSlotEnv, kSlotNone},
        {kSlotBump, kSlotEnv},         {kSlotDual, kSlotNone}, {kSlotUvTransform, kSlotNone},
        {kSlotUvTransform, kSlotDual},
    };
    // The range is checked before the table is indexed; on false both outputs keep their old
    // values.
    if (kind < 0 || kind >= kEffectKindCount) return false;
    *slot0 = kTypes[kind][0];
    *slot1 = kTypes[kind][1];
    return true;
}

Material* SetMaterialEffectKind(Material* material, std::int32_t kind) {
    std::int32_t types[2] = {};
    MaterialEffectData** slot = MaterialEffectRecordSlot(material);
    // An unknown kind is refused before anything is allocated or released, so the existing record
    // survives the failed call.
    if (!slot || !EffectKindSlotTypes(kind, &types[0], &types[1])) return nullptr;
    if (!*slot) {
        // With no free list open, this fails just as running out of memory does. The new entry is
        // zeroed in place, so its texture pointers are null before anything can try to release
        // them.
        void* entry = g_records ? FreeListAlloc(g_records, kHintEffectRecords) : nullptr;
        if (!entry) return nullptr;
        *slot = new (entry) MaterialEffectData{};
    }
    MaterialEffectData* data = *slot;
    // Setting the same non-zero kind again keeps textures and settings. Going from 1 to 3 clears
    // everything, even though both kinds have a bump slot.
    if (kind == kEffectNone || (data->kind != kEffectNone && data->kind != kind)) {
        ReleaseMaterialEffectTextures(data);
        *data = MaterialEffectData{};
    }
    data->kind = kind;
    data->slots[0].type = types[0];
    data->slots[1].type = types[1];
    // The dual slot is searched for because it is slot 0 for kind 4 but slot 1 for kind 6. The
    // blend modes are rewritten even when the kind is unchanged, so a custom pair must be set
    // after this call.
    if (kind == kEffectDual || kind == kEffectDualUvTransform) {
        MaterialEffectSlot* dual = FindMaterialEffectSlot(data, kSlotDual);
        dual->dual.sourceBlend = kBlendSrcAlpha;
        dual->dual.destinationBlend = kBlendInvSrcAlpha;
    }
    return material;
}

bool CopyMaterialEffects(Material* destination, const Material* source) {
    MaterialEffectData* from = GetMaterialEffectData(source);
    // A source without a record counts as success and leaves the destination's effects as they
    // are.
    if (!from) return true;
    // Matching kinds give matching slot types, so slot i can be copied to slot i. A destination
    // already of this kind keeps its old textures here, which is why the cases below release them.
    if (!SetMaterialEffectKind(destination, from->kind)) return false;
    MaterialEffectData* to = GetMaterialEffectData(destination);
    for (int i = 0; i < 2; ++i) {
        const MaterialEffectSlot& a = from->slots[i];
        MaterialEffectSlot& b = to->slots[i];
        switch (a.type) {
            case kSlotBump:
                // The inverse width goes with the textures, so the copy draws the same offsets.
                ReleaseTexture(b.bump.bumpedTexture);
                ReleaseTexture(b.bump.bumpTexture);
                // This copies bare pointers, so the next two lines take the destination's own
                // references.
                b.bump = a.bump;
                if (b.bump.bumpedTexture) TextureAddReference(b.bump.bumpedTexture);
                if (b.bump.bumpTexture) TextureAddReference(b.bump.bumpTexture);
                break;
            case kSlotEnv:
                if (a.env.texture) TextureAddReference(a.env.texture);
                ReleaseTexture(b.env.texture);
                b.env = a.env;
                break;
            case kSlotDual:
                if (a.dual.texture) TextureAddReference(a.dual.texture);
                ReleaseTexture(b.dual.texture);
                b.dual = a.dual;
                break;
            case kSlotUvTransform:
                // Both materials now point at the same matrices, so a change to one of those
                // matrices reaches both.
                b.transform = a.transform;
                break;
            default:
                break;
        }
    }
    return true;
}

Atomic* EnableAtomicMaterialEffects(Atomic* atomic) {
    std::int32_t* flag = AtomicEffectsFlag(atomic);
    if (!flag) return nullptr;
    // The flag makes this happen once: a pipeline given to the atomic afterwards is not replaced
    // by a repeated call.
    if (!*flag) {
        SetAtomicEffectsPipeline(atomic);
        *flag = 1;
    }
    return atomic;
}

bool AtomicMaterialEffectsEnabled(const Atomic* atomic) {
    const std::int32_t* flag = AtomicEffectsFlag(const_cast<Atomic*>(atomic));
    return flag && *flag != 0;
}

WorldSector* EnableSectorMaterialEffects(WorldSector* sector) {
    std::int32_t* flag = SectorEffectsFlag(sector);
    if (!flag) return nullptr;
    if (!*flag) {
        SetSectorEffectsPipeline(sector);
        *flag = 1;
    }
    return sector;
}

Material* SetMaterialBumpEffect(Material* material, EngineTexture* bumpTexture, EngineFrame* lightFrame,
                                float coefficient) {
    // This fails when there is no bump slot, so the lookup after it cannot return null. On failure
    // the light frame and coefficient keep their former values.
    if (!SetMaterialBumpTexture(material, bumpTexture)) return nullptr;
    MaterialEffectSlot* slot = FindMaterialEffectSlot(GetMaterialEffectData(material), kSlotBump);
    slot->bump.lightFrame = lightFrame;
    // A coefficient of 0.5 is stored as -0.5, so readers of the field must expect the reversed
    // sign.
    slot->bump.negatedCoefficient = -coefficient;
    return material;
}

Material* SetMaterialEnvEffect(Material* material, EngineTexture* texture, EngineFrame* frame,
                               std::int32_t useFrameBufferAlpha, float coefficient) {
    MaterialEffectSlot* slot = FindMaterialEffectSlot(GetMaterialEffectData(material), kSlotEnv);
    if (!slot) return nullptr;
    // The new reference is taken before the old one is dropped. If the same texture is passed
    // again and the slot holds its last reference, releasing first would destroy it.
    if (texture) TextureAddReference(texture);
    ReleaseTexture(slot->env.texture);
    slot->env.texture = texture;
    slot->env.frame = frame;
    slot->env.useFrameBufferAlpha = useFrameBufferAlpha;
    slot->env.coefficient = coefficient;
    return material;
}

Material* SetMaterialDualBlend(Material* material, std::int32_t sourceBlend, std::int32_t destinationBlend) {
    MaterialEffectSlot* slot = FindMaterialEffectSlot(GetMaterialEffectData(material), kSlotDual);
    if (!slot) return nullptr;
    // The numbers are stored without a range check.
    slot->dual.sourceBlend = sourceBlend;
    slot->dual.destinationBlend = destinationBlend;
    return material;
}

Material* SetMaterialDualTexture(Material* material, EngineTexture* texture) {
    MaterialEffectSlot* slot = FindMaterialEffectSlot(GetMaterialEffectData(material), kSlotDual);
    if (!slot) return nullptr;
    // Same order as for the environment texture, for the same reason; null simply empties the
    // slot.
    if (texture) TextureAddReference(texture);
    ReleaseTexture(slot->dual.texture);
    slot->dual.texture = texture;
    return material;
}

Material* SetMaterialUvTransforms(Material* material, const EngineMatrix* baseMatrix,
                                  const EngineMatrix* dualMatrix) {
    MaterialEffectSlot* slot = FindMaterialEffectSlot(GetMaterialEffectData(material), kSlotUvTransform);
    if (!slot) return nullptr;
    // Only the pointers are kept, so the matrices must stay alive while the material uses them.
    // Changes to their contents need no further call.
    slot->transform.baseMatrix = baseMatrix;
    slot->transform.dualMatrix = dualMatrix;
    return material;
}

}  // namespace varnok::engine
