#pragma once
// The Direct3D 9 driver's lights: engine lights become fixed-function device
// lights just before an atomic or a world sector is drawn.
//
// Every engine light carries a `D3D9LightData` extension holding the device
// light slot it was given (kept for the light's whole life, so a light that
// does not change is not sent again) and its attenuation terms. Before each
// draw the lighting callbacks gather the lights that reach the object into
// an enabled list; the commit switches off the slots of the previous draw
// that are not used again, switches on the new ones (up to the device's
// `MaxActiveLights`, 0 meaning no limit) and turns `D3DRS_LIGHTING` on or
// off. Ambient lights add up to the scene ambient colour that the device
// material takes (`SetDeviceSceneAmbient`).
//
// When an enabled list cannot grow the light concerned stays off; when the
// stack of freed slots cannot grow the freed slot is never handed out again
// (no two lights ever share one). Both record kErrOutOfMemory. Rendering
// thread only.

#include <cstdint>

#include "engine3d/core/d3d9_world_access.h"

namespace varnok::engine {

// The 16-byte extension of every light.
struct D3D9LightData {
    std::int32_t deviceIndex;    // -1 while no slot is given
    float attenuationConstant;   // 1.0: Attenuation0
    float attenuationLinear;     // 0.0: divided by the radius, Attenuation1
    float attenuationQuadratic;  // 5.0: divided by the radius squared, Attenuation2
};
inline constexpr std::int32_t kD3D9LightPluginId = 0x505;

// Registers the extension through the installed world interface (when the
// world layer attaches); true when it got a valid offset.
bool RegisterD3D9LightPlugin();
// The light's extension (null before registration).
D3D9LightData* GetD3D9LightData(Light* light);

// Empties the lists and the slot allocator, reads the light limit, resets
// the ambient colour to black and fills the light templates. Returns 1.
std::int32_t OpenD3D9Lighting();
// Frees the lists and the slot stack.
void CloseD3D9Lighting();

// Sets every global light of the current world whose flags meet `mask`:
// directional lights become device lights, the others add to the ambient
// colour. With none, D3DRS_AMBIENT is queued as 0. Whether one matched.
bool SetGlobalLights(std::uint32_t mask);
// One directional light sent and enabled for the next commit; 1 (0 when the
// enabled list could not grow).
std::int32_t SetDirectionalLight(Light* light);
// One point or spot light; false for radius 0 and other kinds (not sent).
bool SetLocalLight(Light* light);
// Switches the device lights to the gathered ones and D3DRS_LIGHTING to
// `any`; `unused` is ignored.
void CommitEnabledLights(bool any, bool unused = false);

// The lighting callbacks of the all-in-one nodes.
void LightWorldSector(WorldSector* sector);
void LightAtomic(Atomic* atomic);

// What tests and diagnostics read of the lighting state.
struct D3D9LightingStats {
    std::uint32_t slotsHandedOut;
    std::uint32_t freeSlots;
    std::uint32_t freeSlotCapacity;
    std::uint32_t enabledCount;  // slots enabled by the last commit
    std::uint32_t lightLimit;
    float ambient[3];
};
D3D9LightingStats GetD3D9LightingStats();

}  // namespace varnok::engine
