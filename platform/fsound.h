#pragma once
// The sound library the game calls: sound effects from sample banks, streamed
// music and per-channel volume, pan, loop and pause, under the names the game
// uses. Sounds are mixed in software (sound_mixer.h) and played through SDL
// audio, or through the null output, which plays nothing until someone pulls
// frames with `SoundPullFrames` (tests read the mixed samples that way).
//
// Every call is made from the game's main thread. The output may mix on its
// own thread; a stream that ends there is only noted, and its end callback is
// called from the next `FSOUND_Update`, on the caller's thread, after the
// library's own lists are consistent again, so the callback may close the
// stream or any other.
//
// Banks and stream files are sound banks (sound_bank.h) opened through the
// platform path function. Handles (modules, samples, streams) stay valid until
// freed or until `FSOUND_Close`, which frees every one of them.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sound_constants.h"

namespace varnok {

struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;
struct FSOUND_STREAM;

// Called from FSOUND_Update when a stream that does not loop has played to
// its end; the result is ignored.
using FSOUND_STREAMCALLBACK = std::int8_t (*)(FSOUND_STREAM* stream, void* userData);

// Hands the library the main window (kept, not otherwise used: the output
// needs no window).
void FSOUND_SetHWND(void* window);
// Starts the library with an output of `mixRate` Hz stereo and `maxChannels`
// channels (1..256). False when the arguments are out of range or no output
// can be opened. Starting a started library closes it first. `flags` are
// accepted and not used.
bool FSOUND_Init(std::int32_t mixRate, std::int32_t maxChannels, std::uint32_t flags);
// Stops the output and frees every module, sample and stream.
void FSOUND_Close();
// Delivers the end callbacks of streams that ended since the last update.
void FSOUND_Update();

void FSOUND_SetSFXMasterVolume(std::int32_t volume);  // 0..255, clamped
std::int32_t FSOUND_GetSFXMasterVolume();             // 0 while not started

// A bank of samples, or null when the file is missing or not a valid bank
// (or the library is not started).
FMUSIC_MODULE* FMUSIC_LoadSong(const char* name);
// Sample `index` of the bank, or null for a null bank or an index outside it.
FSOUND_SAMPLE* FMUSIC_GetSample(FMUSIC_MODULE* module, std::int32_t index);

// Plays a sample on `channel` (-1: any free one). Returns the channel handle
// (>= 0) or -1 when there is no sample or no free channel. `dsp` is unused.
std::int32_t FSOUND_PlaySoundEx(std::int32_t channel, FSOUND_SAMPLE* sample, void* dsp, bool startPaused);
// 1: play once; 2: loop. Each channel call answers false for a handle that
// names nothing playing.
bool FSOUND_SetLoopMode(std::int32_t channel, std::uint32_t mode);
bool FSOUND_SetVolume(std::int32_t channel, std::int32_t volume);  // 0..255
bool FSOUND_SetPan(std::int32_t channel, std::int32_t pan);        // 0 left .. 128 centre .. 255 right
bool FSOUND_SetPaused(std::int32_t channel, bool paused);
bool FSOUND_StopSound(std::int32_t channel);
bool FSOUND_IsPlaying(std::int32_t channel);

// Opens the first sound of a bank file as a stream, or null. `mode`, `offset`
// and `length` are accepted and not used; the stream plays once until
// `FSOUND_Stream_SetMode` asks it to loop.
FSOUND_STREAM* FSOUND_Stream_Open(const char* name, std::uint32_t mode, std::int32_t offset,
                                  std::int32_t length);
bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* userData);
// Starts the stream from its beginning; the channel handle, or -1.
std::int32_t FSOUND_Stream_Play(std::int32_t channel, FSOUND_STREAM* stream);
// 2 loops the stream (also while it plays); 1 plays it once.
bool FSOUND_Stream_SetMode(FSOUND_STREAM* stream, std::uint32_t mode);
// Stops and frees the stream; false for a stream the library does not hold.
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);

// Loads the first sound of a bank file as a sample of its own; `index`,
// `mode`, `offset` and `length` are accepted and not used. Null on failure.
FSOUND_SAMPLE* FSOUND_Sample_Load(std::int32_t index, const char* name, std::uint32_t mode,
                                  std::int32_t offset, std::int32_t length);
// Stops the sample's channels and frees it; bank samples are freed with their bank.
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);

namespace platform {

enum class SoundBackend : std::uint32_t {
    kAuto,  // SDL audio when installed and it opens, else the null output
    kSdl,
    kNull,
};

// The backend the next FSOUND_Init uses (kAuto until set).
void SetSoundBackend(SoundBackend backend);
// "sdl", "null", or "" while the library is not started.
const char* SoundBackendName();
// Null output only: mixes `frames` stereo frames into `out` (2 x frames
// samples), as a sound card would pull them. False (nothing written) when the
// library is not started or plays through another output.
bool SoundPullFrames(std::int16_t* out, std::size_t frames);
// One channel call as the library received it: the call's name without
// its prefix ("PlaySoundEx" records the channel it answered and whether it
// started paused), the channel and the value passed.
struct SoundCall {
    const char* name;
    std::int32_t channel;
    std::int32_t value;
    bool operator==(const SoundCall& o) const {
        return std::string_view(name) == o.name && channel == o.channel && value == o.value;
    }
};
// Starts (or stops) recording the channel calls; the record is emptied.
void RecordSoundCalls(bool on);
// The calls recorded since the last take.
std::vector<SoundCall> TakeSoundCalls();

// Largest bank or stream file the library reads.
inline constexpr std::size_t kSoundFileLimit = 256u << 20;

}  // namespace platform

}  // namespace varnok
