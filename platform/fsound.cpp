/*
 * Offers the FSOUND and FMUSIC calls on top of a software mixer. One static library object owns
 * the mixer, the optional output device and every loaded module, sample and stream; callers get
 * plain pointers into it. FSOUND_Init must succeed before anything can be loaded or played, and
 * FSOUND_Close frees it all. Files are decoded whole, then handed to the mixer, which answers
 * channel numbers. Streams that end are reported by tag, and FSOUND_Update turns those reports
 * into callbacks, so it has to be called regularly.
 */
#include "platform/fsound.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/backend_hooks.h"
#include "platform/sound_bank.h"
#include "platform/sound_mixer.h"
#include "platform/sound_output.h"

namespace varnok {

// A handle to one decoded sound. The address of its data is also what names the sound to the mixer
// when FSOUND_Sample_Free stops it.
struct FSOUND_SAMPLE {
    std::shared_ptr<const platform::SoundData> data;
};

// Owns the sounds of one bank in file order. Each sample is allocated on its own, so pointers to
// samples stay good until FSOUND_Close frees the module.
struct FMUSIC_MODULE {
    std::vector<std::unique_ptr<FSOUND_SAMPLE>> samples;
};

struct FSOUND_STREAM {
    std::shared_ptr<const platform::SoundData> data;
    // The mixer channel of the current play; -1 before the first play, after a failed start and
    // once the end was reported.
    std::int32_t channel = -1;
    bool loop = false;
    FSOUND_STREAMCALLBACK endCallback = nullptr;
    void* userData = nullptr;
    std::uint32_t tag = 0;  // names the stream in the mixer's end reports
};

namespace {

using platform::SoundBackend;
using platform::SoundData;
using platform::SoundMixer;

// The mixer is declared before the output, so at program exit, when members are destroyed in
// reverse order, the output opened on it goes first.
struct SoundLibrary {
    std::unique_ptr<SoundMixer> mixer;
    std::unique_ptr<platform::SoundOutput> output;  // null: the null output
    std::vector<std::unique_ptr<FMUSIC_MODULE>> modules;
    std::vector<std::unique_ptr<FSOUND_SAMPLE>> samples;
    std::vector<std::unique_ptr<FSOUND_STREAM>> streams;
    // Starts at 1 because plain samples are started with tag 0, which therefore never names a
    // stream.
    std::uint32_t nextTag = 1;
};

SoundLibrary& Library() {
    static SoundLibrary library;
    return library;
}

SoundBackend g_backend = SoundBackend::kAuto;
void* g_window = nullptr;

bool g_recording = false;
std::vector<platform::SoundCall> g_calls;

// Logs a call for RecordSoundCalls. It needs no mixer, so calls made while the library is closed
// are logged too.
void Record(const char* name, std::int32_t channel, std::int32_t value) {
    if (g_recording) g_calls.push_back(platform::SoundCall{name, channel, value});
}

SoundMixer* Mixer() {
    return Library().mixer.get();
}

// Every sound of a bank file; empty when it cannot be read.
std::vector<SoundData> LoadBank(const char* name) {
    std::vector<std::uint8_t> bytes;
    std::vector<SoundData> sounds;
    if (!platform::ReadWholeFile(name, bytes, platform::kSoundFileLimit)) return sounds;
    platform::ReadSoundBank(bytes, sounds);
    return sounds;
}

// Keeps the first sound of a bank and drops the rest; null when the bank gave none.
std::shared_ptr<const SoundData> LoadFirstSound(const char* name) {
    std::vector<SoundData> sounds = LoadBank(name);
    if (sounds.empty()) return nullptr;
    return std::make_shared<const SoundData>(std::move(sounds.front()));
}

FSOUND_STREAM* FindStream(std::uint32_t tag) {
    for (auto& stream : Library().streams) {
        if (stream->tag == tag) return stream.get();
    }
    return nullptr;
}

template <typename T>
bool Erase(std::vector<std::unique_ptr<T>>& list, const T* item) {
    // Matches by address; erasing the owning pointer destroys the item, so the caller's pointer is
    // dead after a true answer.
    auto it = std::find_if(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// Compares addresses without reading through the pointer, so a stream that is no longer held can
// be asked about.
bool HoldsStream(const FSOUND_STREAM* stream) {
    if (stream == nullptr) return false;
    for (const auto& held : Library().streams) {
        if (held.get() == stream) return true;
    }
    return false;
}

}  // namespace

void FSOUND_SetHWND(void* window) {
    g_window = window;
}

bool FSOUND_Init(std::int32_t mixRate, std::int32_t maxChannels, std::uint32_t /*flags*/) {
    // Closing comes before the range checks, so even a refused call ends the earlier session and
    // frees its handles.
    FSOUND_Close();
    if (mixRate < static_cast<std::int32_t>(platform::kSoundMinRate) ||
        mixRate > static_cast<std::int32_t>(platform::kSoundMaxRate) || maxChannels < 1 ||
        maxChannels > 256) {
        return false;
    }
    SoundLibrary& library = Library();
    library.mixer = std::make_unique<SoundMixer>(static_cast<std::uint32_t>(mixRate), maxChannels);
    if (g_backend != SoundBackend::kNull) {
        const auto open = platform::InstalledSdlBackends().openSoundOutput;
        library.output = open ? open(*library.mixer) : nullptr;
        // A missing output is an error when SDL was asked for by name. With kAuto the library goes
        // on without one, and SoundPullFrames can draw the mix.
        if (!library.output && g_backend == SoundBackend::kSdl) {
            library.mixer.reset();
            return false;
        }
    }
    return true;
}

void FSOUND_Close() {
    SoundLibrary& library = Library();
    // The output goes first so nothing mixes while the sounds are freed.
    library.output.reset();
    // From here calls that need the mixer fail until the next FSOUND_Init. The handles freed below
    // must not be used again; nextTag is kept, so a new session goes on counting.
    library.mixer.reset();
    library.streams.clear();
    library.samples.clear();
    library.modules.clear();
}

void FSOUND_Update() {
    SoundMixer* mixer = Mixer();
    if (!mixer) return;
    for (std::uint32_t tag : mixer->TakeEndedTags()) {
        // Looked up again for each tag: an earlier callback may have closed it.
        FSOUND_STREAM* stream = FindStream(tag);
        if (!stream) continue;
        // Cleared before the callback, which may play the stream again and so set a new channel.
        // The stream is not touched after the callback, as that may close it.
        stream->channel = -1;
        if (stream->endCallback) stream->endCallback(stream, stream->userData);
    }
}

void FSOUND_SetSFXMasterVolume(std::int32_t volume) {
    if (SoundMixer* mixer = Mixer()) mixer->SetMasterVolume(volume);
}

std::int32_t FSOUND_GetSFXMasterVolume() {
    SoundMixer* mixer = Mixer();
    return mixer ? mixer->MasterVolume() : 0;
}

FMUSIC_MODULE* FMUSIC_LoadSong(const char* name) {
    if (!Mixer()) return nullptr;
    std::vector<SoundData> sounds = LoadBank(name);
    if (sounds.empty()) return nullptr;
    auto module = std::make_unique<FMUSIC_MODULE>();
    for (SoundData& sound : sounds) {
        auto sample = std::make_unique<FSOUND_SAMPLE>();
        sample->data = std::make_shared<const SoundData>(std::move(sound));
        module->samples.push_back(std::move(sample));
    }
    Library().modules.push_back(std::move(module));
    return Library().modules.back().get();
}

FSOUND_SAMPLE* FMUSIC_GetSample(FMUSIC_MODULE* module, std::int32_t index) {
    // A module of three samples answers indexes 0 to 2; -1 and 3 give null.
    if (module == nullptr || index < 0 || static_cast<std::size_t>(index) >= module->samples.size())
        return nullptr;
    return module->samples[static_cast<std::size_t>(index)].get();
}

std::int32_t FSOUND_PlaySoundEx(std::int32_t channel, FSOUND_SAMPLE* sample, void* /*dsp*/,
                                bool startPaused) {
    SoundMixer* mixer = Mixer();
    const std::int32_t handle = mixer && sample ? mixer->Start(sample->data, channel, startPaused, 0) : -1;
    // Recorded after the start, unlike the calls below, because the channel logged is the mixer's
    // answer; -1 stands for no mixer, no sample or a failed start.
    Record("PlaySoundEx", handle, startPaused ? 1 : 0);
    return handle;
}

bool FSOUND_SetLoopMode(std::int32_t channel, std::uint32_t mode) {
    Record("SetLoopMode", channel, static_cast<std::int32_t>(mode));
    SoundMixer* mixer = Mixer();
    return mixer && mixer->SetLoopMode(channel, mode);
}

bool FSOUND_SetVolume(std::int32_t channel, std::int32_t volume) {
    Record("SetVolume", channel, volume);
    SoundMixer* mixer = Mixer();
    return mixer && mixer->SetVolume(channel, volume);
}

bool FSOUND_SetPan(std::int32_t channel, std::int32_t pan) {
    // The log keeps the value asked for, so a stereo request appears as -1 and not as the centre
    // it becomes.
    Record("SetPan", channel, pan);
    SoundMixer* mixer = Mixer();
    // -1 asks for stereo pan: both sides at full level, as the centre gives.
    return mixer && mixer->SetPan(channel, pan == -1 ? platform::kSoundPanCentre : pan);
}

bool FSOUND_SetPaused(std::int32_t channel, bool paused) {
    Record("SetPaused", channel, paused ? 1 : 0);
    SoundMixer* mixer = Mixer();
    return mixer && mixer->SetPaused(channel, paused);
}

bool FSOUND_StopSound(std::int32_t channel) {
    Record("StopSound", channel, 0);
    SoundMixer* mixer = Mixer();
    return mixer && mixer->Stop(channel);
}

bool FSOUND_IsPlaying(std::int32_t channel) {
    SoundMixer* mixer = Mixer();
    return mixer && mixer->IsPlaying(channel);
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* name, std::uint32_t /*mode*/, std::int32_t /*offset*/,
                                  std::int32_t /*length*/) {
    if (!Mixer()) return nullptr;
    std::shared_ptr<const SoundData> data = LoadFirstSound(name);
    if (!data) return nullptr;
    SoundLibrary& library = Library();
    auto stream = std::make_unique<FSOUND_STREAM>();
    stream->data = std::move(data);
    stream->tag = library.nextTag++;
    // After tag 4294967295 the counter wraps to 0, which belongs to plain samples, so it moves on
    // to 1.
    if (library.nextTag == 0) library.nextTag = 1;
    library.streams.push_back(std::move(stream));
    return library.streams.back().get();
}

bool FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback, void* userData) {
    if (!HoldsStream(stream)) return false;
    stream->endCallback = callback;
    stream->userData = userData;
    return true;
}

std::int32_t FSOUND_Stream_Play(std::int32_t channel, FSOUND_STREAM* stream) {
    SoundMixer* mixer = Mixer();
    if (!mixer || !HoldsStream(stream)) return -1;
    // Ends the stream's earlier play first, since the field holds one channel and the next line
    // overwrites it.
    mixer->Stop(stream->channel);
    stream->channel = mixer->Start(stream->data, channel, false, stream->tag);
    if (stream->channel >= 0) {
        // The loop choice may have been made before the stream had a channel, so it is applied at
        // each start.
        mixer->SetLoopMode(stream->channel,
                           stream->loop ? platform::kSoundLoopNormal : platform::kSoundLoopOff);
    }
    return stream->channel;
}

bool FSOUND_Stream_SetMode(FSOUND_STREAM* stream, std::uint32_t mode) {
    SoundMixer* mixer = Mixer();
    if (!mixer || !HoldsStream(stream)) return false;
    // Remembered for later plays; the next line changes the play that is already running.
    stream->loop = mode == platform::kSoundLoopNormal;
    mixer->SetLoopMode(stream->channel, mode);
    return true;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    SoundMixer* mixer = Mixer();
    if (!mixer || !HoldsStream(stream)) return false;
    // Must come before the erase, which destroys the stream and its channel number. A late end
    // report then finds no stream for the tag and calls nothing.
    mixer->Stop(stream->channel);
    return Erase(Library().streams, static_cast<const FSOUND_STREAM*>(stream));
}

FSOUND_SAMPLE* FSOUND_Sample_Load(std::int32_t /*index*/, const char* name, std::uint32_t /*mode*/,
                                  std::int32_t /*offset*/, std::int32_t /*length*/) {
    if (!Mixer()) return nullptr;
    std::shared_ptr<const SoundData> data = LoadFirstSound(name);
    if (!data) return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->data = std::move(data);
    Library().samples.push_back(std::move(sample));
    return Library().samples.back().get();
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
    SoundMixer* mixer = Mixer();
    if (!mixer || sample == nullptr) return;
    auto& samples = Library().samples;
    // Samples that belong to a module are not in this list, so freeing one does nothing; they live
    // as long as their module.
    const bool loose =
        std::any_of(samples.begin(), samples.end(), [sample](const auto& p) { return p.get() == sample; });
    if (!loose) return;
    mixer->StopSound(sample->data.get());
    Erase(samples, static_cast<const FSOUND_SAMPLE*>(sample));
}

namespace platform {

void RecordSoundCalls(bool on) {
    g_recording = on;
    // Cleared when switching off as well, so take the calls before stopping the recording.
    g_calls.clear();
}

std::vector<SoundCall> TakeSoundCalls() {
    std::vector<SoundCall> calls;
    // The swap empties the log but leaves recording as it was.
    calls.swap(g_calls);
    return calls;
}

void SetSoundBackend(SoundBackend backend) {
    // Read by FSOUND_Init, so a change takes effect at the next one and leaves a running session
    // alone.
    g_backend = backend;
}

const char* SoundBackendName() {
    const SoundLibrary& library = Library();
    if (!library.mixer) return "";
    return library.output ? "sdl" : "null";
}

bool SoundPullFrames(std::int16_t* out, std::size_t frames) {
    SoundLibrary& library = Library();
    // Refused while an output is open, because that output was opened on the same mixer.
    if (!library.mixer || library.output || out == nullptr) return false;
    library.mixer->Mix(out, frames);
    return true;
}

}  // namespace platform

}  // namespace varnok
