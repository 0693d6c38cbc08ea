#pragma once
// The null device driver: a device with no display.
//
// It opens on any window, starts and stops, fills the device block and the
// standard functions (every one of them does nothing and answers 0), and
// declines everything a display would be needed for: it has no video modes
// (requests 5, 6, 7 and 10 fail, so the engine reports no modes), no texture
// memory, no texture sizes. The subsystem requests 13-16 and the start and
// stop hooks 17 and 18 are declined too, so the engine's own defaults apply
// (one subsystem, "Only rendering sub system").
//
// It is the driver the engine uses until another is chosen with
// `EngineSetDriver`.

#include <cstdint>

#include "engine3d/core/engine.h"

namespace varnok::engine {

const EngineDriver* NullDriver();
// The device block template: gamma 1.0, the request handler, Z range 0..1,
// every drawing slot null.
const EngineDevice* NullDeviceBlock();
std::int32_t HandleNullDeviceRequest(std::int32_t request, void* out, void* in, std::int32_t number);

// What the null device holds (for callers that need to know the window).
struct NullDeviceState {
    bool opened;
    bool started;
    void* window;                         // first word of the open request's record
    const EngineMemoryFunctions* memory;  // given by the register request
};
const NullDeviceState& GetNullDeviceState();

}  // namespace varnok::engine
