#pragma once
// How the window and the sound library reach their SDL backends. The SDL
// backends are a library of their own (platform/sdl/), linked only into the
// programs that open a window, so that no other program loads SDL; such a
// program installs them once at its start (UseSdlBackends,
// platform/sdl/sdl_backends.h), before it opens a window or starts the sound.
// Without them WindowBackend::kSdl opens no window, kAuto opens the memory
// window and the sound library mixes for the null output, as in a build
// without SDL.

#include <cstdint>
#include <memory>

namespace varnok::platform {

class SoundMixer;
class SoundOutput;
class Window;

struct SdlBackendHooks {
    // A new SDL window (as CreateSdlWindow), or null.
    std::unique_ptr<Window> (*createWindow)(const char* title, std::int32_t width,
                                            std::int32_t height) = nullptr;
    // The SDL audio device pulling frames from the mixer (as OpenSdlSoundOutput), or null.
    std::unique_ptr<SoundOutput> (*openSoundOutput)(SoundMixer& mixer) = nullptr;
};

// Installs the SDL backends; called from the program's start, before any
// window or sound exists.
void InstallSdlBackendHooks(const SdlBackendHooks& hooks);
// The installed backends; both null until installed.
const SdlBackendHooks& InstalledSdlBackends();

}  // namespace varnok::platform
