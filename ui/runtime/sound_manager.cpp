/*
 * Plays bank samples on library channels and keeps a linked list of opened streams. Init must come
 * first, since it starts the library and loads the bank the samples come from. OpenStream only
 * adds a record; Update later starts it and then lets the library report ended streams, which
 * StreamEnded unlinks and closes. Close shuts the streams before the library itself.
 */
#include "ui/runtime/sound_manager.h"

#include <cstdio>

#include "base/core_flags.h"
#include "platform/fsound.h"
#include "ui/elements/element.h"
#include "ui/runtime/ani.h"
#include "ui/runtime/event.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/ui_system.h"

namespace varnok::ui {

namespace {

constexpr std::int32_t kMixRate = 48000;
constexpr std::int32_t kChannels = 20;
constexpr std::uint32_t kInitFlags = 1072;
constexpr std::uint32_t kStreamOpenMode = 0x01080000;
constexpr std::int32_t kInitialSfxVolume = 127;
constexpr std::size_t kPathChars = 256;

const char* SoundPath() {
    const cUI_System* system = cUI_System::Instance();
    return system ? system->Path(cUI_SoundManager::kSoundPathIndex) : "";
}

// Goes through the whole tree, children included; elements without an event system are passed
// over, but their children are still visited.
void StopSoundsOfTree(const ElementList& list) {
    for (const ElementNode* node = list.First(); node; node = node->next) {
        const cUI_Element* element = node->item;
        if (cUI_Event_Sys* events = element->EventSystem()) events->StopSoundActions();
        StopSoundsOfTree(element->GetChildren());
    }
}

}  // namespace

cUI_SoundManager::~cUI_SoundManager() {
    // Records only: the library's streams go with the library.
    while (streams_) {
        SoundManagerStream* next = streams_->next;
        delete streams_;
        streams_ = next;
    }
}

// When only the bank fails to load, the result is false but the library is already running, so
// Close still has work to do.
bool cUI_SoundManager::Init() {
    if (!FSOUND_Init(kMixRate, kChannels, kInitFlags)) return false;
    FSOUND_SetSFXMasterVolume(kInitialSfxVolume);
    char path[kPathChars];
    std::snprintf(path, sizeof path, "%s\\PC\\Samples.fsb", SoundPath());
    bank_ = FMUSIC_LoadSong(path);
    return bank_ != nullptr;
}

std::int32_t cUI_SoundManager::Close() {
    // The streams must be closed while the library is still running.
    CloseAllStreams();
    FSOUND_Close();
    bank_ = nullptr;
    return 1;
}

FSOUND_SAMPLE* cUI_SoundManager::GetSample(std::int32_t n) const {
    return FMUSIC_GetSample(bank_, n);
}

std::int32_t cUI_SoundManager::PlaySample(std::int32_t n, std::int32_t loop, float volume) {
    FSOUND_SAMPLE* sample = FMUSIC_GetSample(bank_, n);
    if (sample == nullptr) return -1;
    // The channel starts paused so that loop mode and volume are in place before anything is
    // heard.
    const std::int32_t channel = FSOUND_PlaySoundEx(platform::kSoundFreeChannel, sample, nullptr, true);
    if (channel < 0) return -1;
    FSOUND_SetLoopMode(channel, loop != 0 ? platform::kSoundLoopNormal : platform::kSoundLoopOff);
    // A volume of 0.5 gives 127.5, cut to 127. The range is not clamped here.
    FSOUND_SetVolume(channel, static_cast<std::int32_t>(volume * 255.0f));
    FSOUND_SetPaused(channel, false);
    return channel;
}

std::int32_t cUI_SoundManager::StopChannel(std::int32_t channel) {
    // The -1 that PlaySample returns on failure can be passed in and does nothing.
    if (channel >= 0) FSOUND_StopSound(channel);
    return channel;
}

bool cUI_SoundManager::IsChannelPlaying(std::int32_t channel) const {
    return FSOUND_IsPlaying(channel);
}

std::int32_t cUI_SoundManager::GetSfxVolume() const {
    return FSOUND_GetSFXMasterVolume();
}

void cUI_SoundManager::SetSfxVolume(std::int32_t volume) {
    // Only the low eight bits count, so values wrap instead of being clamped: 256 becomes 0 and
    // 300 becomes 44.
    FSOUND_SetSFXMasterVolume(volume & 0xff);
}

void cUI_SoundManager::OpenStream(const char* name, std::int32_t loop, std::uint8_t volume) {
    if ((GetCoreFlags().m_system_flags & kSystemFlagUiStarted) == 0) return;
    auto* record = new SoundManagerStream();
    char path[kPathChars];
    std::snprintf(path, sizeof path, "%s\\PC\\%s.fsb", SoundPath(), name ? name : "");
    record->stream = FSOUND_Stream_Open(path, kStreamOpenMode, 0, 0);
    // Only streams that play once get the end callback; a looping one stays in the list until
    // CloseAllStreams. The callback keeps a pointer to this manager.
    if (loop == 0) FSOUND_Stream_SetEndCallback(record->stream, &cUI_SoundManager::StreamEnded, this);
    record->loop = static_cast<std::uint8_t>(loop);
    record->volume = volume;
    record->next = streams_;
    streams_ = record;
}

void cUI_SoundManager::Update() {
    for (SoundManagerStream* record = streams_; record; record = record->next) {
        // A channel of -1 marks a stream not yet started. If no channel can be had now, it stays
        // -1 and the next Update tries again.
        if (record->channel != -1) continue;
        record->channel = FSOUND_Stream_Play(platform::kSoundFreeChannel, record->stream);
        if (record->channel == -1) continue;
        if (record->loop) FSOUND_Stream_SetMode(record->stream, platform::kSoundLoopNormal);
        FSOUND_SetVolume(record->channel, record->volume);
    }
    // End callbacks run in here, on this thread, after the walk above.
    FSOUND_Update();
}

void cUI_SoundManager::CloseAllStreams() {
    while (streams_) {
        SoundManagerStream* record = streams_;
        // The record leaves the list before its stream is closed, so the list never holds a closed
        // stream.
        streams_ = record->next;
        if (record->stream) FSOUND_Stream_Close(record->stream);
        delete record;
    }
}

void cUI_SoundManager::StopAllSceneSounds() {
    const cUI_System* system = cUI_System::Instance();
    const cUI_Scene* scene = system ? system->CurrentScene() : nullptr;
    if (scene) StopSoundsOfTree(scene->Elements());
}

// Runs inside FSOUND_Update and deletes the record, which is why Update finishes its own walk
// first. Walking by the address of each link lets the head and later records be unlinked the same
// way. A stream that is not in the list is left alone.
std::int8_t cUI_SoundManager::StreamEnded(FSOUND_STREAM* stream, void* manager) {
    auto* self = static_cast<cUI_SoundManager*>(manager);
    for (SoundManagerStream** link = &self->streams_; *link; link = &(*link)->next) {
        SoundManagerStream* record = *link;
        if (record->stream != stream) continue;
        *link = record->next;
        FSOUND_Stream_Close(stream);
        delete record;
        return 1;
    }
    return 1;
}

}  // namespace varnok::ui
