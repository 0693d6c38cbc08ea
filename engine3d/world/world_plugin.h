#pragma once
// Attaching the world plug-in to the engine: its modules in their fixed order
// and the extensions it registers on object kinds. Called once between
// `EngineInit` and `EngineOpen`.

#include <cstdint>

namespace varnok::engine {

// Registers the world plug-in's modules in their order (materials 0x501,
// meshes 0x502, geometries 0x503, clumps 0x504, lights 0x505, sectors 0x50a,
// worlds 0x507, 0x50b), the world-object extensions (0x509) with the mesh
// (0x50e), native data (0x510) and pipeline-owner (0x1f) chunks, the clump
// links (0x10), installs the scene objects' interface for the driver, registers the driver's light extension
// and the world device module (0x50f), and chains the device-restore callback that marks the tracked
// geometries for rewriting. 1 on success, 0 when any registration fails (the engine start-up then fails).
std::int32_t AttachWorldPlugin();

// Engine start-up on the Direct3D 9 driver with the world plug-in: sets the
// driver, initialises the engine (resource arena of `arenaSize` bytes),
// attaches the world plug-in, material effects, keyframe animation, the bone
// hierarchy and splines in that order, opens the engine on `deviceParameters` (the
// window handle's address) and starts it. False when any step fails; a
// failure after the initialisation closes and shuts the engine down again and
// clears the driver, so the caller can report the failure and start later.
bool StartWorldEngine(void* deviceParameters, std::uint32_t arenaSize);

// The shut-down matching StartWorldEngine: closes the 2D toolkit when it is
// open (its font dictionary belongs to the engine, so a toolkit left open
// would later free it from a dead engine), then stops, closes and shuts the
// engine down and clears the driver. Any error the steps leave is dropped.
void StopWorldEngine();

}  // namespace varnok::engine
