/*
 * Mixes the playing sounds into clamped 16-bit stereo and hands out handles that go stale when a
 * playing ends. Start fills a channel and returns its handle, the setters look the handle up
 * through Find, and Mix advances the unpaused channels and retires those that run out through
 * Finish. Their tags then wait in ended_ until TakeEndedTags collects them. One mutex guards this
 * shared state; Find and Finish take no lock themselves, so their callers must already hold it.
 */
#include "platform/sound_mixer.h"

#include <algorithm>

namespace varnok::platform {

namespace {

// A handle is the channel index in the low 8 bits and the channel's
// generation above, so a handle kept after its sound ended never reaches the
// next sound on the same channel.
constexpr std::int32_t kIndexBits = 8;
// 23 bits of generation above 8 bits of index fill 31 bits, so a handle is never negative and -1
// stays free to mean failure.
constexpr std::uint32_t kGenerationMask = 0x7FFFFFu;

std::int32_t Clamp255(std::int32_t value) {
    return std::clamp(value, 0, 255);
}

// Only the side the sound moves away from is turned down: at pan 192 the left weight is (255 -
// 192) * 2 = 126 while the right stays 256, and at 255 the left is silent.
std::int64_t LeftWeight(std::int32_t pan) {
    return pan <= kSoundPanCentre ? 256 : (255 - pan) * 2;
}
std::int64_t RightWeight(std::int32_t pan) {
    return pan >= kSoundPanCentre ? 256 : pan * 2;
}

}  // namespace

// A rate of 0 becomes 1 because Start divides by it, and the channel count is held to 1..256, the
// range an 8-bit index can name.
SoundMixer::SoundMixer(std::uint32_t outputRate, std::int32_t channelCount)
    : outputRate_(outputRate ? outputRate : 1),
      channels_(static_cast<std::size_t>(std::clamp(channelCount, 1, 1 << kIndexBits))) {}

SoundMixer::Channel* SoundMixer::Find(std::int32_t handle) {
    if (handle < 0) return nullptr;
    const std::size_t index = static_cast<std::size_t>(handle) & ((1u << kIndexBits) - 1);
    const std::uint32_t generation = static_cast<std::uint32_t>(handle) >> kIndexBits;
    if (index >= channels_.size()) return nullptr;
    Channel& channel = channels_[index];
    // An idle channel keeps the generation of its last playing, so the sound has to be tested as
    // well.
    return channel.sound && channel.generation == generation ? &channel : nullptr;
}

const SoundMixer::Channel* SoundMixer::Find(std::int32_t handle) const {
    return const_cast<SoundMixer*>(this)->Find(handle);
}

std::int32_t SoundMixer::Start(std::shared_ptr<const SoundData> sound, std::int32_t index, bool paused,
                               std::uint32_t tag) {
    if (!sound || sound->Frames() == 0) return -1;
    std::lock_guard lock(mutex_);
    std::size_t slot = channels_.size();
    if (index == kSoundFreeChannel) {
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            if (!channels_[i].sound) {
                slot = i;
                break;
            }
        }
    } else if (index >= 0) {
        slot = static_cast<std::size_t>(index);
    }
    if (slot >= channels_.size()) return -1;
    Channel& channel = channels_[slot];
    // Taken before the channel is reset, as the reset puts the generation back to 0 and counting
    // from there would revive old handles. On wrap-around 0 is skipped.
    std::uint32_t generation = (channel.generation + 1) & kGenerationMask;
    if (generation == 0) generation = 1;
    channel = Channel{};
    channel.generation = generation;
    // Source frames per output frame in 16.16: 22050 Hz into 44100 Hz gives 32768, half a frame,
    // so each source frame is used twice.
    channel.step = (static_cast<std::uint64_t>(sound->rate) << 16) / outputRate_;
    channel.sound = std::move(sound);
    channel.paused = paused;
    channel.tag = tag;
    return static_cast<std::int32_t>((generation << kIndexBits) | static_cast<std::uint32_t>(slot));
}

bool SoundMixer::SetLoopMode(std::int32_t handle, std::uint32_t mode) {
    std::lock_guard lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    channel->loop = mode == kSoundLoopNormal;
    return true;
}

bool SoundMixer::SetVolume(std::int32_t handle, std::int32_t volume) {
    std::lock_guard lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    channel->volume = Clamp255(volume);
    return true;
}

bool SoundMixer::SetPan(std::int32_t handle, std::int32_t pan) {
    std::lock_guard lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    channel->pan = Clamp255(pan);
    return true;
}

bool SoundMixer::SetPaused(std::int32_t handle, bool paused) {
    std::lock_guard lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    channel->paused = paused;
    return true;
}

bool SoundMixer::Stop(std::int32_t handle) {
    std::lock_guard lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    // No tag is queued here: only a playing that reaches its end goes through Finish.
    channel->sound.reset();
    return true;
}

bool SoundMixer::IsPlaying(std::int32_t handle) const {
    std::lock_guard lock(mutex_);
    return Find(handle) != nullptr;
}

void SoundMixer::StopSound(const SoundData* sound) {
    std::lock_guard lock(mutex_);
    for (Channel& channel : channels_) {
        if (channel.sound.get() == sound) channel.sound.reset();
    }
}

void SoundMixer::SetMasterVolume(std::int32_t volume) {
    std::lock_guard lock(mutex_);
    master_ = Clamp255(volume);
}

std::int32_t SoundMixer::MasterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void SoundMixer::Finish(Channel& channel) {
    if (channel.tag != 0) ended_.push_back(channel.tag);
    channel.sound.reset();
}

void SoundMixer::Mix(std::int16_t* out, std::size_t frames) {
    std::lock_guard lock(mutex_);
    accumulator_.assign(frames * 2, 0);
    // The products need 64 bits, since a full-scale sample at full gain comes to about 5.4e11. A
    // sample of 1000 at volume 128, full master and centre pan gives 501.
    constexpr std::int64_t kScale = 255LL * 255LL * 256LL;
    for (Channel& channel : channels_) {
        if (!channel.sound || channel.paused) continue;
        const SoundData& sound = *channel.sound;
        const std::uint64_t length = static_cast<std::uint64_t>(sound.Frames()) << 16;
        const std::int64_t gain = static_cast<std::int64_t>(channel.volume) * master_;
        const std::int64_t left = gain * LeftWeight(channel.pan);
        const std::int64_t right = gain * RightWeight(channel.pan);
        for (std::size_t i = 0; i < frames; ++i) {
            // Testing before the read keeps the index inside the samples. Wrapping by remainder
            // keeps the fraction and copes with a step longer than the whole sound.
            if (channel.position >= length) {
                if (!channel.loop) {
                    Finish(channel);
                    break;
                }
                channel.position %= length;
            }
            const std::size_t frame = static_cast<std::size_t>(channel.position >> 16) * sound.channels;
            const std::int64_t l = sound.samples[frame];
            // For mono this is the same sample as l, for stereo the one after it.
            const std::int64_t r = sound.samples[frame + sound.channels - 1];
            accumulator_[2 * i] += static_cast<std::int32_t>(l * left / kScale);
            accumulator_[2 * i + 1] += static_cast<std::int32_t>(r * right / kScale);
            channel.position += channel.step;
        }
        // A sound that ended exactly on the last frame mixed is reported now,
        // not one buffer late.
        if (channel.sound && !channel.loop && channel.position >= length) Finish(channel);
    }
    for (std::size_t i = 0; i < frames * 2; ++i) {
        out[i] = static_cast<std::int16_t>(std::clamp(accumulator_[i], -32768, 32767));
    }
}

std::vector<std::uint32_t> SoundMixer::TakeEndedTags() {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> ended;
    ended.swap(ended_);
    return ended;
}

}  // namespace varnok::platform
