#pragma once
// Scene worlds and their sectors: where clumps, lights and cameras meet.
//
// A `SceneWorld` owns a tree of `WorldSector` records over a box; here every
// world has exactly one atomic sector and no world geometry. Atomics and
// local lights are tied to the atomic sectors their bounds reach at each
// frame synchronisation (so the driver finds, for an atomic, the world's
// global lights and its sectors' local lights); a camera in a world keeps
// the sectors inside its frustum and, while it renders, makes its world the
// engine's current world. The world-object extensions (id 0x509) give
// cameras, atomics, clumps and lights their membership. Rendering thread only.

#include <cstdint>

#include "engine3d/core/engine.h"
#include "engine3d/core/plugin_registry.h"
#include "engine3d/core/vector.h"
#include "engine3d/world/clump.h"
#include "engine3d/world/geometry.h"
#include "engine3d/world/material.h"

namespace varnok::engine {

struct MeshHeader;
struct EnginePipelineNodeDefinition;
struct EngineCamera;
struct EngineResourceEntry;
struct EnginePipeline;
struct WorldSector;
struct SceneWorld;

inline constexpr std::uint8_t kWorldObjectType = 7;
inline constexpr std::int32_t kAtomicSectorType = -1;

using WorldSectorRenderCallback = WorldSector* (*)(WorldSector* sector);

struct WorldSector {
    std::int32_t type;  // -1 atomic sector; 0, 4, 8 a plane on x, y, z
    GeometryTriangle* polygons;
    EngineVector* positions;
    EngineVector* normals;
    TexCoords* texCoords[kGeometryMaxTexCoordSets];
    std::uint8_t* preLitColours;
    EngineResourceEntry* instanceData;
    EngineListLink atomicTies;
    EngineListLink lightTies;
    EngineBoundingBox box;
    EngineBoundingBox secondBox;
    MeshHeader* mesh;
    EnginePipeline* pipeline;
    std::uint16_t materialWindowBase;
    std::uint16_t vertexCount;
    std::uint16_t polygonCount;
};

struct SceneWorld {
    std::uint8_t type;  // 7
    std::uint8_t subtype;
    std::uint8_t flags;
    std::uint8_t privateFlags;
    void* parent;
    std::uint32_t worldFlags;   // bit 0 strips; the UI sets 0x41
    std::uint32_t renderOrder;  // 1 front to back, 2 back to front
    MaterialList materialList;
    WorldSector* rootSector;
    std::uint32_t clumpCount;
    EngineListLink* clumpCursor;
    EngineListLink clumps;
    EngineListLink localLights;
    EngineListLink globalLights;
    EngineBoundingBox box;
    WorldSectorRenderCallback renderSector;
    EnginePipeline* pipeline;
};

// One atomic's or local light's tie to one atomic sector.
struct SectorTie {
    EngineListLink sectorLink;  // in the sector's atomic or light ties
    void* object;               // the atomic or light
    EngineListLink objectLink;  // in the object's ties
    WorldSector* sector;
};

extern EnginePluginRegistry g_worldRegistry;
extern EnginePluginRegistry g_sectorRegistry;

// box: maximum x, y, z then minimum x, y, z. Null (0x80000013) with nothing left.
SceneWorld* CreateSceneWorld(const EngineBoundingBox* box);
// Takes the clumps and lights still in the world out of it (as
// RemoveClumpFromSceneWorld and RemoveLightFromSceneWorld), then frees the
// world and its sectors. Returns 1.
std::int32_t DestroySceneWorld(SceneWorld* world);
// Null for a clump already in a world.
SceneWorld* AddClumpToSceneWorld(SceneWorld* world, Clump* clump);
// Null with error 4 for a clump in no world.
SceneWorld* RemoveClumpFromSceneWorld(SceneWorld* world, Clump* clump);
SceneWorld* GetClumpSceneWorld(const Clump* clump);
SceneWorld* GetAtomicSceneWorld(const Atomic* atomic);
SceneWorld* AddLightToSceneWorld(SceneWorld* world, Light* light);
SceneWorld* RemoveLightFromSceneWorld(SceneWorld* world, Light* light);
SceneWorld* GetLightSceneWorld(const Light* light);
SceneWorld* AddCameraToSceneWorld(SceneWorld* world, EngineCamera* camera);
SceneWorld* RemoveCameraFromSceneWorld(SceneWorld* world, EngineCamera* camera);
SceneWorld* GetCameraSceneWorld(const EngineCamera* camera);
SceneWorld* BuildWorldSectorMeshes(SceneWorld* world);
// True while the engine is started with the world module open, so worlds can be made.
bool SceneWorldsOpen();
// True when `world` is one of the engine's live worlds (not yet destroyed,
// also not by the engine's close).
bool SceneWorldIsLive(const SceneWorld* world);
SceneWorld* FindSectorWorld(const WorldSector* sector);
WorldSector* DefaultWorldSectorRender(WorldSector* sector);
// The sectors a camera in a world saw at its last synchronisation.
// Sectors an atomic or light is tied to (walk callbacks answer false to stop).
using SectorVisitor = bool (*)(WorldSector* sector, void* data);
void ForEachAtomicTie(Atomic* atomic, SectorVisitor visit, void* data);
std::int32_t CountSectorLightTies(const WorldSector* sector);
std::int32_t CountSectorAtomicTies(const WorldSector* sector);

std::int32_t WorldRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy);
std::int32_t SectorRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                  PluginDestructor destructor, PluginCopy copy);
std::int32_t WorldRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                       PluginStreamSize size);
std::int32_t SectorRegisterPluginStream(std::int32_t pluginId, PluginStreamRead read, PluginStreamWrite write,
                                        PluginStreamSize size);

// The world-object module and extensions (0x509; with them the mesh, native
// data and pipeline-owner chunks) and the world module (0x507).
inline constexpr std::int32_t kWorldObjectModuleId = 0x509;
inline constexpr std::int32_t kWorldModuleId = 0x507;
inline constexpr std::int32_t kSectorModuleId = 0x50a;
inline constexpr std::int32_t kWorldExtraModuleId = 0x50b;
std::int32_t AttachWorldObjectExtensions();
std::int32_t WorldModuleAttach();
std::int32_t SectorModulesAttach();
std::int32_t WorldExtraModuleAttach();

// A pipeline of the one node, owned by the world plug-in; null when it
// cannot be made. The skinned-atomic node's pipeline is made this way for the
// atomics that carry a skin.
EnginePipeline* CreateAllInOnePipeline(EnginePipelineNodeDefinition* node);

// Default pipelines (kept in the pipeline module's world slots).
std::int32_t CreateDefaultAtomicPipeline();
std::int32_t CreateDefaultWorldSectorPipeline();
void DestroyDefaultAtomicPipeline();
void DestroyDefaultWorldSectorPipeline();
// Null restores the pipeline made when the world module opened.
void SetDefaultAtomicPipeline(EnginePipeline* pipeline);
void SetDefaultWorldSectorPipeline(EnginePipeline* pipeline);
EnginePipeline* GetDefaultAtomicPipeline();
EnginePipeline* GetDefaultWorldSectorPipeline();

}  // namespace varnok::engine
