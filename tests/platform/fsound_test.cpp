/*
 * Drives the sound library from file to mixed samples, mostly on the null backend, where the test
 * takes the place of the output device and pulls frames itself. Sounds are built in memory,
 * written as a bank into a temporary folder, loaded through the library's own calls and compared
 * with exact sample values. Pulling frames moves a stream to its end, but its callback runs only
 * in the next FSOUND_Update. The library has to be started after the backend is chosen and closed
 * before the backend is changed back.
 */
#include "platform/fsound.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_backends.h"
#include "platform/sound_bank.h"
#include "tests/support/temp_dir.h"

namespace varnok {
namespace {

using platform::SoundData;

// A mono sound of one repeated value, so the expected output depends on volume and pan but not on
// the position. Its rate equals the one passed to FSOUND_Init, so one source frame gives one
// output frame.
SoundData Constant(const char* name, std::int16_t value, std::size_t frames) {
    SoundData sound;
    sound.name = name;
    sound.rate = 48000;
    sound.channels = 1;
    sound.samples.assign(frames, value);
    return sound;
}

// Returns the full path of the written bank. The string is built from a byte range, so zero bytes
// inside the bank are kept.
std::string WriteBank(const test::TempDir& dir, const std::string& name,
                      const std::vector<SoundData>& sounds) {
    const std::vector<std::uint8_t> bytes = platform::WriteSoundBank(sounds);
    return dir.write(name, std::string(bytes.begin(), bytes.end())).string();
}

// Pulls interleaved stereo, two values a frame, left first. The buffer starts at 777 so that
// silence has to be written as zeros: a frame the mixer skipped would show up.
std::vector<std::int16_t> Pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2, 777);
    EXPECT_TRUE(platform::SoundPullFrames(out.data(), frames));
    return out;
}

class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetSoundBackend(platform::SoundBackend::kNull);
        ASSERT_TRUE(FSOUND_Init(48000, 8, 0));
    }
    void TearDown() override {
        // One test closes the library itself, so this can be a second close and has to be
        // harmless.
        FSOUND_Close();
        platform::SetSoundBackend(platform::SoundBackend::kAuto);
    }
    // Destroyed after TearDown, so the bank files outlast the library's use of them.
    test::TempDir dir_;
};

TEST_F(SoundLibraryTest, BankSamplePlaysAtItsChannelVolume) {
    FMUSIC_MODULE* bank = FMUSIC_LoadSong(
        WriteBank(dir_, "PC/Samples.fsb", {Constant("a", 1000, 8), Constant("b", 2000, 8)}).c_str());
    ASSERT_NE(bank, nullptr);
    EXPECT_STREQ(platform::SoundBackendName(), "null");
    // The bank holds two samples, so index 2 is the first one past its end.
    EXPECT_EQ(FMUSIC_GetSample(bank, 2), nullptr);
    EXPECT_EQ(FMUSIC_GetSample(bank, -1), nullptr);
    EXPECT_EQ(FMUSIC_GetSample(nullptr, 0), nullptr);
    // Channel -1 asks the library to pick a free one. Starting paused lets volume and pan be set
    // before the first frame is heard.
    const std::int32_t channel = FSOUND_PlaySoundEx(-1, FMUSIC_GetSample(bank, 1), nullptr, true);
    ASSERT_GE(channel, 0);
    FSOUND_SetVolume(channel, 127);
    FSOUND_SetPan(channel, 0);
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{0, 0}));  // still paused
    FSOUND_SetPaused(channel, false);
    // 2000 x 127 / 255 = 996.08 on the left, nothing on the right.
    EXPECT_EQ(Pull(2), (std::vector<std::int16_t>{996, 0, 996, 0}));
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_TRUE(FSOUND_StopSound(channel));
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

TEST_F(SoundLibraryTest, MasterVolumeIsKeptAndClamped) {
    FSOUND_SetSFXMasterVolume(127);
    EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 127);
    // The volume ends at 255, so 300 is cut to that and does not wrap round.
    FSOUND_SetSFXMasterVolume(300);
    EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 255);
    FSOUND_Close();
    EXPECT_EQ(FSOUND_GetSFXMasterVolume(), 0);
    EXPECT_FALSE(platform::SoundPullFrames(nullptr, 0));
}

TEST_F(SoundLibraryTest, MissingOrBrokenFilesGiveNoHandle) {
    EXPECT_EQ(FMUSIC_LoadSong((dir_.path() / "missing.fsb").string().c_str()), nullptr);
    // The file stops after five bytes, and each of the three loaders must answer with null instead
    // of a half-filled handle.
    const std::string broken = dir_.write("broken.fsb", "VSND\x01").string();
    EXPECT_EQ(FMUSIC_LoadSong(broken.c_str()), nullptr);
    EXPECT_EQ(FSOUND_Stream_Open(broken.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(0, broken.c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(FMUSIC_LoadSong(nullptr), nullptr);
}

// What the end callback saw, reached through its user pointer. The streams are kept only to be
// compared, since they are closed by the time a test looks at them.
struct EndLog {
    std::vector<FSOUND_STREAM*> ended;
    std::vector<std::thread::id> threads;
    FSOUND_STREAM* closeAlso = nullptr;
};

// Closes the stream from within its own callback, which the library has to allow while it is still
// going through the ended streams.
std::int8_t RecordEnd(FSOUND_STREAM* stream, void* data) {
    auto* log = static_cast<EndLog*>(data);
    log->ended.push_back(stream);
    log->threads.push_back(std::this_thread::get_id());
    FSOUND_Stream_Close(stream);
    if (log->closeAlso) FSOUND_Stream_Close(log->closeAlso);
    return 1;
}

// The output mixes on a thread of its own; the end of a stream must still
// reach the game only from its update, on the game's thread.
TEST_F(SoundLibraryTest, StreamEndReachesTheCallerOnlyFromUpdateOnItsThread) {
    const std::string path = WriteBank(dir_, "short.fsb", {Constant("s", 100, 4)});
    FSOUND_STREAM* stream = FSOUND_Stream_Open(path.c_str(), 0x01080000, 0, 0);
    ASSERT_NE(stream, nullptr);
    EndLog log;
    ASSERT_TRUE(FSOUND_Stream_SetEndCallback(stream, RecordEnd, &log));
    ASSERT_GE(FSOUND_Stream_Play(-1, stream), 0);
    // 64 values are 32 stereo frames, well past the 4-frame sound, so the stream ends within this
    // one pull. The thread is joined before the log is read, so the checks race with nothing.
    std::thread output([] {
        std::vector<std::int16_t> out(64);
        platform::SoundPullFrames(out.data(), 32);
    });
    output.join();
    EXPECT_TRUE(log.ended.empty());
    FSOUND_Update();
    ASSERT_EQ(log.ended, std::vector<FSOUND_STREAM*>{stream});
    EXPECT_EQ(log.threads.front(), std::this_thread::get_id());
    EXPECT_FALSE(FSOUND_Stream_Close(stream));  // the callback closed it
    // An end is reported once; a further update must not repeat it.
    FSOUND_Update();
    EXPECT_EQ(log.ended.size(), 1u);
}

TEST_F(SoundLibraryTest, CallbackMayCloseAnotherStreamThatAlsoEnded) {
    const std::string path = WriteBank(dir_, "short.fsb", {Constant("s", 100, 4)});
    FSOUND_STREAM* first = FSOUND_Stream_Open(path.c_str(), 0, 0, 0);
    FSOUND_STREAM* second = FSOUND_Stream_Open(path.c_str(), 0, 0, 0);
    EndLog log;
    log.closeAlso = second;
    FSOUND_Stream_SetEndCallback(first, RecordEnd, &log);
    FSOUND_Stream_SetEndCallback(second, RecordEnd, &log);
    FSOUND_Stream_Play(-1, first);
    FSOUND_Stream_Play(-1, second);
    // Eight frames run past both 4-frame streams, so two ends are waiting when the update begins.
    // The first callback closes the second stream, whose waiting end must then be dropped;
    // otherwise the log would hold two entries.
    Pull(8);
    FSOUND_Update();
    EXPECT_EQ(log.ended, std::vector<FSOUND_STREAM*>{first});
}

TEST_F(SoundLibraryTest, LoopingStreamWrapsAndNeverEnds) {
    SoundData ramp = Constant("r", 0, 3);
    ramp.samples = {10, 20, 30};
    FSOUND_STREAM* stream = FSOUND_Stream_Open(WriteBank(dir_, "loop.fsb", {ramp}).c_str(), 0, 0, 0);
    EndLog log;
    FSOUND_Stream_SetEndCallback(stream, RecordEnd, &log);
    const std::int32_t channel = FSOUND_Stream_Play(-1, stream);
    // Mode 2 makes the stream loop, and it is set here after playing has begun.
    ASSERT_TRUE(FSOUND_Stream_SetMode(stream, 2));
    FSOUND_SetSFXMasterVolume(255);
    // Five frames of a three-frame sound wrap after 30 and start again at 10. Each value appears
    // twice because a mono sound goes to both sides, unchanged at full volume.
    EXPECT_EQ(Pull(5), (std::vector<std::int16_t>{10, 10, 20, 20, 30, 30, 10, 10, 20, 20}));
    FSOUND_Update();
    EXPECT_TRUE(log.ended.empty());
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_TRUE(FSOUND_Stream_Close(stream));
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
}

TEST_F(SoundLibraryTest, FreedSampleStopsItsChannels) {
    FSOUND_SAMPLE* sample =
        FSOUND_Sample_Load(0, WriteBank(dir_, "one.fsb", {Constant("o", 500, 100)}).c_str(), 0, 0, 0);
    ASSERT_NE(sample, nullptr);
    const std::int32_t channel = FSOUND_PlaySoundEx(-1, sample, nullptr, false);
    ASSERT_TRUE(FSOUND_IsPlaying(channel));
    // None of the 100 frames has been pulled yet, so the channel would go on playing. Freeing must
    // stop it first, or the mixer would read samples that are gone.
    FSOUND_Sample_Free(sample);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{0, 0}));
}

// Not a fixture test, because the library must not be running here; it therefore puts the backend
// back itself.
TEST(SoundLibrary, RefusesBadArgumentsAndWorksUnstarted) {
    platform::SetSoundBackend(platform::SoundBackend::kNull);
    // Zero channels and a rate of 10 are each refused, and a refused start leaves no backend name
    // behind. The calls that follow must fail quietly or do nothing.
    EXPECT_FALSE(FSOUND_Init(48000, 0, 0));
    EXPECT_FALSE(FSOUND_Init(10, 20, 0));
    EXPECT_STREQ(platform::SoundBackendName(), "");
    EXPECT_EQ(FSOUND_PlaySoundEx(-1, nullptr, nullptr, false), -1);
    EXPECT_FALSE(FSOUND_SetVolume(0, 10));
    FSOUND_Update();
    platform::SetSoundBackend(platform::SoundBackend::kAuto);
}

#if defined(VARNOK_HAVE_SDL2)
TEST(SoundLibrary, SdlOutputOpensOnTheDummyDriver) {
    platform::UseSdlBackends();
    platform::SetSoundBackend(platform::SoundBackend::kSdl);
    ASSERT_TRUE(FSOUND_Init(48000, 20, 0));
    EXPECT_STREQ(platform::SoundBackendName(), "sdl");
    std::int16_t frame[2];
    // With the SDL output open, frames cannot be pulled by hand.
    EXPECT_FALSE(platform::SoundPullFrames(frame, 1));
    FSOUND_Close();
    platform::SetSoundBackend(platform::SoundBackend::kAuto);
}
#endif

}  // namespace
}  // namespace varnok
