// Reads a sound bank, and a wave file, from arbitrary bytes. A bank that
// reads must give sounds whose every frame the mixer can reach: each one is
// played through to its end at a rate that visits every frame.

#include "platform/sound_bank.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "platform/sound_mixer.h"
#include "platform/sound_wave.h"

using namespace varnok::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    SoundData wave;
    if (ReadWave(bytes, wave) == WaveError::kNone && wave.samples.size() != wave.Frames() * wave.channels) {
        std::abort();
    }
    std::vector<SoundData> sounds;
    if (ReadSoundBank(bytes, sounds) != SoundBankError::kNone) return 0;
    SoundMixer mixer(kSoundMinRate, 1);
    std::vector<std::int16_t> out(2 * 4096);
    for (SoundData& sound : sounds) {
        if (sound.samples.size() != static_cast<std::size_t>(sound.Frames()) * sound.channels) std::abort();
        if (sound.Frames() > 4096) continue;
        sound.rate = kSoundMinRate;
        const std::int32_t handle =
            mixer.Start(std::make_shared<const SoundData>(std::move(sound)), kSoundFreeChannel, false, 1);
        if (handle < 0) continue;
        mixer.Mix(out.data(), 4096);
        if (mixer.IsPlaying(handle) || mixer.TakeEndedTags().size() != 1) std::abort();
    }
    return 0;
}
