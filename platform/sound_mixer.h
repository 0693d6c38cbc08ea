#pragma once
// The software mixer behind the sound library: a fixed number of channels,
// each playing one sound (shared, never copied) with its own volume, pan,
// loop and pause state, mixed into signed 16-bit stereo frames.
//
// For each output frame and channel the source frame is the channel's
// position (16.16 fixed point, stepping by source rate / output rate, the
// nearest earlier frame taken); a mono sound feeds both sides. A sample s
// contributes
//     s * volume * master * side / (255 * 255 * 256)
// (truncated towards zero) to each side, where volume and master are 0..255
// and side is the pan weight: pan 0..255 with 128 the centre, left weight
// 256 for pan <= 128 else (255 - pan) * 2, right weight 256 for pan >= 128
// else pan * 2. The channel sums are clamped to -32768..32767.
//
// A channel that reaches the end of a sound that does not loop stops and is
// reported once through `TakeEndedTags`. Every member locks the mixer, so
// the output thread may call `Mix` while the game changes channels.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound_bank.h"
#include "platform/sound_constants.h"

namespace varnok::platform {

class SoundMixer {
public:
    SoundMixer(std::uint32_t outputRate, std::int32_t channelCount);

    std::uint32_t OutputRate() const { return outputRate_; }

    // Starts `sound` on channel `index` (kSoundFreeChannel: the lowest idle
    // one; a busy index is taken over), full volume, centred, not looping.
    // `tag` is reported when the sound ends (0: not reported). Returns a
    // handle >= 0 that names this playing only, or -1 when no channel is free,
    // the index is out of range or the sound is null or empty.
    std::int32_t Start(std::shared_ptr<const SoundData> sound, std::int32_t index, bool paused,
                       std::uint32_t tag);

    // Each answers false for a handle that names no current playing.
    bool SetLoopMode(std::int32_t handle, std::uint32_t mode);
    bool SetVolume(std::int32_t handle, std::int32_t volume);  // clamped to 0..255
    bool SetPan(std::int32_t handle, std::int32_t pan);        // clamped to 0..255
    bool SetPaused(std::int32_t handle, bool paused);
    bool Stop(std::int32_t handle);
    // True while the playing runs (paused counts as running).
    bool IsPlaying(std::int32_t handle) const;
    // Stops every channel playing `sound`.
    void StopSound(const SoundData* sound);

    void SetMasterVolume(std::int32_t volume);  // clamped to 0..255
    std::int32_t MasterVolume() const;

    // Mixes `frames` stereo frames (left, right) into `out`.
    void Mix(std::int16_t* out, std::size_t frames);

    // The tags of the playings that reached their end since the last call,
    // in the order they ended.
    std::vector<std::uint32_t> TakeEndedTags();

private:
    struct Channel {
        std::shared_ptr<const SoundData> sound;
        std::uint64_t position = 0;  // 16.16 frames
        std::uint64_t step = 0;
        std::uint32_t generation = 0;
        std::uint32_t tag = 0;
        std::int32_t volume = 255;
        std::int32_t pan = kSoundPanCentre;
        bool loop = false;
        bool paused = false;
    };

    Channel* Find(std::int32_t handle);
    const Channel* Find(std::int32_t handle) const;
    void Finish(Channel& channel);

    mutable std::mutex mutex_;
    std::uint32_t outputRate_;
    std::int32_t master_ = 255;
    std::vector<Channel> channels_;
    std::vector<std::uint32_t> ended_;
    std::vector<std::int32_t> accumulator_;
};

}  // namespace varnok::platform
