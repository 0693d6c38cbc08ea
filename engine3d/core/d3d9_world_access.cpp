// The installed world-object interface and the instancing-flag accessors.
#include "engine3d/core/d3d9_world_access.h"

namespace varnok::engine {

namespace {
// Keeps one pointer to the installed interface and routes instancing-flag reads and writes through
// it to the word the world layer holds for each object. Nothing is copied or owned here, so the
// flags live as long as that word does. When the interface, the object or its word is null, a
// setter does nothing and a getter returns 0.
const D3D9WorldAccess* g_access = nullptr;
}  // namespace

void SetD3D9WorldAccess(const D3D9WorldAccess* access) {
    g_access = access;
}

const D3D9WorldAccess* GetD3D9WorldAccess() {
    return g_access;
}

void SetGeometryInstanceFlags(Geometry* geometry, std::uint32_t flags) {
    if (g_access && geometry) {
        if (std::uint32_t* word = g_access->GeometryInstanceFlags(geometry)) *word = flags;
    }
}

std::uint32_t GetGeometryInstanceFlags(Geometry* geometry) {
    const std::uint32_t* word = g_access && geometry ? g_access->GeometryInstanceFlags(geometry) : nullptr;
    return word ? *word : 0;
}

void SetWorldSectorInstanceFlags(WorldSector* sector, std::uint32_t flags) {
    if (g_access && sector) {
        if (std::uint32_t* word = g_access->SectorInstanceFlags(sector)) *word = flags;
    }
}

std::uint32_t GetWorldSectorInstanceFlags(WorldSector* sector) {
    const std::uint32_t* word = g_access && sector ? g_access->SectorInstanceFlags(sector) : nullptr;
    return word ? *word : 0;
}

}  // namespace varnok::engine
