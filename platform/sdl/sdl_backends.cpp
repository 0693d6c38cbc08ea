/*
 * Hands the SDL window and sound factories over as one set of hooks, installed in a single call.
 */
#include "platform/sdl/sdl_backends.h"

#include "platform/backend_hooks.h"
#include "platform/sound_output.h"
#include "platform/window_sdl.h"

namespace varnok::platform {

void UseSdlBackends() {
    SdlBackendHooks hooks;
    hooks.createWindow = &CreateSdlWindow;
    hooks.openSoundOutput = &OpenSdlSoundOutput;
    InstallSdlBackendHooks(hooks);
}

}  // namespace varnok::platform
