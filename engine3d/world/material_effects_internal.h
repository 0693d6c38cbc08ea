#pragma once
// What the material-effects plug-in's files share: the extension blocks and
// the record's release. Internal to the plug-in.

#include <cstdint>

#include "engine3d/world/material_effects.h"

namespace varnok::engine {

// Where the material keeps its record pointer; null before the plug-in is attached.
MaterialEffectData** MaterialEffectRecordSlot(Material* material);
std::int32_t* AtomicEffectsFlag(Atomic* atomic);
std::int32_t* SectorEffectsFlag(WorldSector* sector);

// Drops the reference of every texture the slots own and clears those pointers.
void ReleaseMaterialEffectTextures(MaterialEffectData* data);
// Releases the textures, frees the record and clears the pointer.
void ReleaseMaterialEffectRecord(MaterialEffectData** slot);
// The copy callback: the source's kind and every slot with its references.
bool CopyMaterialEffects(Material* destination, const Material* source);

// Registers the stream callbacks of the three extensions.
bool RegisterMaterialEffectStreams();

}  // namespace varnok::engine
