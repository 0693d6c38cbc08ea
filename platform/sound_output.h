#pragma once
// Where the sound library's mixed frames go: the SDL audio device. The null
// output has no object: its frames are pulled by hand (fsound.h).

#include <cstdint>
#include <memory>

#include "platform/sound_mixer.h"

namespace varnok::platform {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
};

// Opens the default SDL audio device for 16-bit stereo at the mixer's rate;
// the device pulls frames from `mixer` on its own thread until the output is
// destroyed. Null without SDL in the build or when no device opens. Defined
// by the SDL backends' library (platform/sdl/), which the sound library
// reaches only once a program installs it (platform/backend_hooks.h).
std::unique_ptr<SoundOutput> OpenSdlSoundOutput(SoundMixer& mixer);

}  // namespace varnok::platform
