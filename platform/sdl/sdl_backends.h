#pragma once
// The SDL backends of the window and the sound output: this folder's library,
// which only the programs that open a window link (platform/backend_hooks.h).

namespace varnok::platform {

// Makes WindowBackend::kSdl and kAuto open SDL windows and the sound library
// play through the SDL audio device. Without SDL in the build the backends
// answer null, and the program runs on the memory window and the null output.
void UseSdlBackends();

}  // namespace varnok::platform
