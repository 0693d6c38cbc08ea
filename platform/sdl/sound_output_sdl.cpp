/*
 * Opens an SDL audio device that plays a SoundMixer: SDL calls PullFrames when it needs sound, and
 * the mixer writes straight into SDL's buffer. The mixer is held by address, so it must outlive
 * the returned output.
 */
#include "platform/sound_output.h"

#if defined(VARNOK_HAVE_SDL2)
#include <SDL.h>
#endif

namespace varnok::platform {

#if defined(VARNOK_HAVE_SDL2)

namespace {

class SdlSoundOutput final : public SoundOutput {
public:
    // SDL opens a device paused; 0 starts the callbacks.
    SdlSoundOutput(SDL_AudioDeviceID device) : device_(device) { SDL_PauseAudioDevice(device_, 0); }
    ~SdlSoundOutput() override {
        // Closing first ends the callbacks before the audio subsystem is released.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID device_;
};

void PullFrames(void* userData, Uint8* stream, int length) {
    auto* mixer = static_cast<SoundMixer*>(userData);
    // A frame is two 16-bit samples, 4 bytes: 4096 bytes ask for 1024 frames.
    mixer->Mix(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

}  // namespace

std::unique_ptr<SoundOutput> OpenSdlSoundOutput(SoundMixer& mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(mixer.OutputRate());
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = PullFrames;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlSoundOutput>(device);
}

#else

std::unique_ptr<SoundOutput> OpenSdlSoundOutput(SoundMixer&) {
    return nullptr;
}

#endif

}  // namespace varnok::platform
