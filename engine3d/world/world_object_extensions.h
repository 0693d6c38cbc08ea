#pragma once
// The world-object extensions (id 0x509): world membership of cameras,
// atomics, clumps and lights, their frame-sync and camera-update hooks, and
// the sector ties. Internal to the world layer.

#include <cstdint>

#include "engine3d/core/camera.h"
#include "engine3d/core/frame.h"
#include "engine3d/world/scene_world.h"

namespace varnok::engine {

struct CameraWorldData {
    WorldSector** visible;
    std::int32_t capacity;
    std::int32_t count;
    SceneWorld* world;
    CameraUpdateHandler savedBegin;
    CameraUpdateHandler savedEnd;
    FrameObjectSync savedSync;
};

struct AtomicWorldData {
    SceneWorld* world;
    FrameObjectSync savedSync;
};

struct ClumpWorldData {
    SceneWorld* world;
    std::int32_t word;
};

struct LightWorldData {
    SceneWorld* world;
    FrameObjectSync savedSync;
};

CameraWorldData* CameraWorld(const EngineCamera* camera);
AtomicWorldData* AtomicWorld(const Atomic* atomic);
ClumpWorldData* ClumpWorld(const Clump* clump);
LightWorldData* LightWorld(const Light* light);
bool WorldObjectExtensionsAttached();

// Frees every tie of an atomic or light (and its link in the sector's list).
void FreeAtomicTies(Atomic* atomic);
void FreeLightTies(Light* light);
// Frees the ties other objects hold on the sector.
void FreeSectorTies(WorldSector* sector);

// The engine's list of worlds (newest first).
void WorldListAdd(SceneWorld* world);
void WorldListRemove(SceneWorld* world);
std::int32_t WorldListCount();
SceneWorld* WorldListAt(std::int32_t index);

}  // namespace varnok::engine
