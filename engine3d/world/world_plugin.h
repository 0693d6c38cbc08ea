#pragma once
// Attaching the world plug-in to the engine: its modules in their fixed order
// and the extensions it registers on object kinds. Called once between
// `EngineInit` and `EngineOpen`.

#include <cstdint>

namespace varnok::engine {

// Registers the material (0x501), mesh (0x502) and geometry (0x503) modules
// in that order, then the mesh chunk extension (0x50e) on geometries and the
// world device module (0x50f) with its instancing-flags word, and chains the
// device-restore callback that marks the tracked geometries for rewriting.
// 1 on success, 0 when any registration fails.
std::int32_t AttachWorldPlugin();

}  // namespace varnok::engine
