#pragma once
// cUI_SoundManager: the UI's sound effects and music. Effects are samples of
// one bank ("<Sound Path>\PC\Samples.fsb") loaded at start-up and played by
// number; music and long sounds are streams ("<Sound Path>\PC\<name>.fsb")
// opened by name and started by the next per-frame update.
//
// Streams that play once are closed when they end: the sound library reports
// the end from FSOUND_Update, which the manager's own update calls on the
// main thread, so the stream list is only ever walked and changed there.

#include <cstdint>

namespace varnok {
struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
}  // namespace varnok

namespace varnok::ui {

// One opened stream, newest first in the manager's list.
struct SoundManagerStream {
    FSOUND_STREAM* stream = nullptr;  // null when opening failed
    std::int32_t channel = -1;        // -1 until started
    std::uint8_t volume = 255;
    std::uint8_t loop = 1;
    SoundManagerStream* next = nullptr;
};

class cUI_SoundManager {
public:
    // Index of the Sound Path among the UI system's paths.
    static constexpr std::int32_t kSoundPathIndex = 9;

    cUI_SoundManager() = default;
    ~cUI_SoundManager();
    cUI_SoundManager(const cUI_SoundManager&) = delete;
    cUI_SoundManager& operator=(const cUI_SoundManager&) = delete;

    // Starts the library (48 kHz, 20 channels), sets the effects volume to 127
    // and loads the bank. False when the library cannot start (nothing else
    // done) or the bank does not load.
    bool Init();
    // Every stream closed, then the library ended. Returns 1.
    std::int32_t Close();

    FSOUND_SAMPLE* GetSample(std::int32_t n) const;
    // Plays bank sample n at volume 0..1 (x 255, truncated); the channel, or
    // -1 for a missing sample or when no channel is free.
    std::int32_t PlaySample(std::int32_t n, std::int32_t loop, float volume);
    // Stops a channel >= 0; returns the channel.
    std::int32_t StopChannel(std::int32_t channel);
    bool IsChannelPlaying(std::int32_t channel) const;
    std::int32_t GetSfxVolume() const;
    void SetSfxVolume(std::int32_t volume);

    // Opens stream "<Sound Path>\PC\<name>.fsb" (only while sound is enabled);
    // the next Update starts it. A stream that fails to open keeps a record
    // that never starts.
    void OpenStream(const char* name, std::int32_t loop, std::uint8_t volume);
    // Starts the streams not started yet, then lets the library deliver its
    // end reports (closing the streams that ended).
    void Update();
    void CloseAllStreams();
    // Stops the sample channel of every sound-sample action of the current
    // scene's elements.
    void StopAllSceneSounds();

    const SoundManagerStream* Streams() const { return streams_; }

private:
    static std::int8_t StreamEnded(FSOUND_STREAM* stream, void* manager);

    SoundManagerStream* streams_ = nullptr;
    FMUSIC_MODULE* bank_ = nullptr;
};

}  // namespace varnok::ui
