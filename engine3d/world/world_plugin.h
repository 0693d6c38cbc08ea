#pragma once
// Attaching the world plug-in to the engine: its modules in their fixed order
// and the extensions it registers on object kinds. Called once between
// `EngineInit` and `EngineOpen`.

#include <cstdint>

namespace varnok::engine {

// Registers the world plug-in's modules in their order (materials 0x501,
// meshes 0x502, geometries 0x503, clumps 0x504, lights 0x505, sectors 0x50a,
// worlds 0x507, 0x50b), the world-object extensions (0x509), the mesh chunk
// extension (0x50e), the clump links (0x10), installs the scene objects'
// interface for the driver, registers the driver's light extension and the
// world device module (0x50f), and chains the device-restore callback that
// marks the tracked geometries for rewriting. 1 on success, 0 when any
// registration fails (the engine start-up then fails).
std::int32_t AttachWorldPlugin();

}  // namespace varnok::engine
