#pragma once
// Lights: frame-bearing objects that light atomics (and world sectors) of the
// world they belong to. Kinds below 128 are global (directional, ambient);
// 128 and above are local (point, spot, soft spot) with a position and a
// radius, tied to the world sectors they reach. Lights come from the light
// module's free list (module 0x505). Rendering thread only.

#include <cstdint>

#include "engine3d/core/d3d9_world_access.h"
#include "engine3d/core/engine.h"
#include "engine3d/core/frame.h"
#include "engine3d/core/plugin_registry.h"

namespace varnok::engine {

struct EngineStream;

inline constexpr std::uint8_t kLightObjectType = 3;
// Private flag: red, green and blue are equal.
inline constexpr std::uint8_t kLightGrey = 0x01;

struct Light {
    EngineFrameObject object;  // type 3, sub-kind the light kind, flags 3, private flags 1
    float radius;
    float colour[4];            // red, green, blue, alpha
    float cone;                 // minus the cosine of the cone angle
    EngineListLink sectorTies;  // the light's sector ties
    EngineListLink worldLink;   // in one of the world's light lists
    std::uint16_t lightFrame;   // the lighting pass that last visited it
};

inline bool LightIsLocal(const Light* light) {
    return (light->object.subtype & 0x80) != 0;
}

extern EnginePluginRegistry g_lightRegistry;

// Null when the module is closed or out of memory.
Light* CreateLight(std::uint8_t kind);
// Destructs plug-in data, detaches from the frame, frees it; callers take it
// out of its world and clump first. Returns 1.
std::int32_t DestroyLight(Light* light);
Light* SetLightRadius(Light* light, float radius);
Light* SetLightColour(Light* light, const float colour[4]);
// Null (light unchanged) for an angle below 0 or above pi/2.
Light* SetLightConeAngle(Light* light, float angle);
float GetLightConeAngle(const Light* light);
Light* SetLightFrame(Light* light, EngineFrame* frame);
inline EngineFrame* GetLightFrame(const Light* light) {
    return light->object.frame;
}

std::int32_t LightRegisterPlugin(std::int32_t size, std::int32_t pluginId, PluginConstructor constructor,
                                 PluginDestructor destructor, PluginCopy copy);

inline constexpr std::uint32_t kLightStructBytes = 24;
// At a light chunk's body: the light or null (0x80000004 bad version,
// 0x8000001A missing or short chunk).
Light* LightStreamRead(EngineStream* stream);
// The whole light chunk (header included), and its size after the header.
const Light* LightStreamWrite(const Light* light, EngineStream* stream);
std::int32_t LightStreamGetSize(const Light* light);

// The light module (id 0x505).
inline constexpr std::int32_t kLightModuleId = 0x505;
struct EngineFreeList;
struct LightModuleBlock {
    EngineFreeList* freeList;
};
extern std::int32_t g_lightModuleOffset;
std::int32_t LightModuleAttach();

}  // namespace varnok::engine
