/*
 * Exercises the sound manager on the null sound backend, where a test advances the mixer itself by
 * pulling frames. The fixture writes a small bank of constant-valued sounds into a temporary
 * directory, points the sound path at it and sets the started flag, so a test only has to call
 * Init before it plays anything. Samples play at once on a channel, while an opened stream is
 * first a list record that one Update starts and a later Update removes after its end. Because the
 * sounds are constant, one pulled frame is enough to check a volume.
 */
#include "ui/runtime/sound_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core_flags.h"
#include "platform/fsound.h"
#include "platform/sound_bank.h"
#include "tests/support/sample_data.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/event.h"
#include "ui/runtime/scene.h"

namespace varnok::ui {
namespace {

using platform::SoundData;

SoundData Constant(std::int16_t value, std::size_t frames) {
    SoundData sound;
    sound.name = "s";
    sound.rate = 48000;
    sound.channels = 1;
    sound.samples.assign(frames, value);
    return sound;
}

// Each frame is a left and a right value, hence twice the frame count. The 777 fill makes a frame
// the mixer did not write differ from silence.
std::vector<std::int16_t> Pull(std::size_t frames) {
    std::vector<std::int16_t> out(frames * 2, 777);
    EXPECT_TRUE(platform::SoundPullFrames(out.data(), frames));
    return out;
}

class SoundManagerTest : public test::UISession {
protected:
    void SetUp() override {
        test::UISession::SetUp();
        // The path has to be in place before a test calls Init, which looks for PC/Samples.fsb
        // below it.
        System().SetPath(cUI_SoundManager::kSoundPathIndex, dir_.path().string().c_str());
        WriteBank("PC/Samples.fsb", {Constant(10000, 64), Constant(-10000, 64)});
        platform::SetSoundBackend(platform::SoundBackend::kNull);
        // Without this flag OpenStream makes no record, so every stream test depends on it.
        GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
    }
    void TearDown() override {
        // The manager closes while the null backend is still selected and the flag still set, so
        // it shuts down under the settings it ran with.
        manager_.Close();
        GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
        platform::SetSoundBackend(platform::SoundBackend::kAuto);
        test::UISession::TearDown();
    }
    void WriteBank(const std::string& name, const std::vector<SoundData>& sounds) {
        const std::vector<std::uint8_t> bytes = platform::WriteSoundBank(sounds);
        dir_.write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::size_t StreamCount() const {
        std::size_t n = 0;
        for (const SoundManagerStream* s = manager_.Streams(); s; s = s->next) ++n;
        return n;
    }

    test::TempDir dir_;
    cUI_SoundManager manager_;
};

TEST_F(SoundManagerTest, InitLoadsTheBankAtHalfEffectsVolume) {
    ASSERT_TRUE(manager_.Init());
    // The starting effects volume is 127 of 255, and it scales every expected output value below.
    EXPECT_EQ(manager_.GetSfxVolume(), 127);
    EXPECT_NE(manager_.GetSample(1), nullptr);
    // The fixture's bank holds two sounds numbered from 0, so 2 is the first number past the end.
    EXPECT_EQ(manager_.GetSample(2), nullptr);
    manager_.SetSfxVolume(0x1ff);  // only the low byte counts
    EXPECT_EQ(manager_.GetSfxVolume(), 255);
}

TEST_F(SoundManagerTest, SampleDataBankHoldsItsListedSounds) {
    System().SetPath(cUI_SoundManager::kSoundPathIndex, (test::SampleDataFolder() + "/sound").c_str());
    ASSERT_TRUE(manager_.Init());
    // data/sound/samples.txt lists twenty sounds: the UI's and the watched
    // match's crowd.
    EXPECT_NE(manager_.GetSample(19), nullptr);
    // Twenty sounds take the numbers 0 to 19, so this pair of checks pins the exact count.
    EXPECT_EQ(manager_.GetSample(20), nullptr);
}

TEST_F(SoundManagerTest, InitWithoutABankReportsFailure) {
    System().SetPath(cUI_SoundManager::kSoundPathIndex, (dir_.path() / "elsewhere").string().c_str());
    EXPECT_FALSE(manager_.Init());
    // Playing after a failed Init must still answer -1, so callers need no check of their own.
    EXPECT_EQ(manager_.PlaySample(0, 0, 1.0f), -1);
}

TEST_F(SoundManagerTest, MissingSampleNumberPlaysNothing) {
    ASSERT_TRUE(manager_.Init());
    EXPECT_EQ(manager_.PlaySample(7, 0, 1.0f), -1);
    // Zeros rather than 777 show that the mixer ran and wrote silence.
    EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{0, 0}));
}

struct VolumeCase {
    float volume;
    std::int16_t sample;  // 10000 x (volume x 255, truncated) x 127 / (255 x 255), truncated
};

TEST_F(SoundManagerTest, SampleVolumeScalesTo255) {
    ASSERT_TRUE(manager_.Init());
    // 0.5 gives library volume 127: 10000 x 127 x 127 / 65025 = 2480.4;
    // 1.0 gives 255: 10000 x 255 x 127 / 65025 = 4980.4.
    for (const VolumeCase& c : {VolumeCase{0.5f, 2480}, VolumeCase{1.0f, 4980}}) {
        const std::int32_t channel = manager_.PlaySample(0, 0, c.volume);
        ASSERT_GE(channel, 0);
        // A mono sound reaches both sides at the same level. Only one of its 64 frames is used up,
        // so the channel is still playing at the next check.
        EXPECT_EQ(Pull(1), (std::vector<std::int16_t>{c.sample, c.sample})) << c.volume;
        EXPECT_TRUE(manager_.IsChannelPlaying(channel));
        // Stopping here keeps the 0.5 sound from being added to the output of the 1.0 pass. The
        // channel number comes back as the result.
        EXPECT_EQ(manager_.StopChannel(channel), channel);
        EXPECT_FALSE(manager_.IsChannelPlaying(channel));
    }
    // A negative channel, such as the -1 of a failed play, is handed back unchanged.
    EXPECT_EQ(manager_.StopChannel(-3), -3);
}

TEST_F(SoundManagerTest, LoopedSampleOutlivesItsLength) {
    ASSERT_TRUE(manager_.Init());
    const std::int32_t once = manager_.PlaySample(0, 0, 1.0f);
    const std::int32_t looped = manager_.PlaySample(1, 1, 1.0f);
    // 100 frames run past the 64 of either sound, so only the looped one can still be playing.
    Pull(100);
    EXPECT_FALSE(manager_.IsChannelPlaying(once));
    EXPECT_TRUE(manager_.IsChannelPlaying(looped));
}

TEST_F(SoundManagerTest, StreamBeforeSoundIsEnabledMakesNoRecord) {
    ASSERT_TRUE(manager_.Init());
    // The flag is cleared after a successful Init and the stream's file does exist, so the missing
    // record can only come from the flag.
    GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
    WriteBank("PC/theme.fsb", {Constant(1, 4)});
    manager_.OpenStream("theme", 1, 255);
    EXPECT_EQ(manager_.Streams(), nullptr);
}

TEST_F(SoundManagerTest, StreamThatFailsToOpenKeepsARecordThatNeverStarts) {
    ASSERT_TRUE(manager_.Init());
    // No file of this name was written. The record stays with a null stream and channel -1 through
    // both updates: the first may not start it and the second may not take it for an ended stream.
    manager_.OpenStream("absent", 0, 200);
    ASSERT_EQ(StreamCount(), 1u);
    manager_.Update();
    manager_.Update();
    EXPECT_EQ(manager_.Streams()->stream, nullptr);
    EXPECT_EQ(manager_.Streams()->channel, -1);
    manager_.CloseAllStreams();
    EXPECT_EQ(manager_.Streams(), nullptr);
}

// The fault this replaces: the library could report a stream's end from its
// mixing thread while the update walked the same unlocked list. The end is
// now only acted on inside Update, on the main thread.
TEST_F(SoundManagerTest, SecondOfThreeStreamsEndingLeavesTheOthersPlaying) {
    ASSERT_TRUE(manager_.Init());
    WriteBank("PC/long.fsb", {Constant(10, 1000)});
    WriteBank("PC/short.fsb", {Constant(10, 8)});
    manager_.OpenStream("long", 0, 255);
    manager_.OpenStream("short", 0, 255);
    manager_.OpenStream("long", 0, 255);
    manager_.Update();  // starts all three
    // New streams go to the head of the list, so it reads long, short, long. The short one is in
    // the middle, and removing it has to relink its neighbours.
    const SoundManagerStream* newest = manager_.Streams();
    const SoundManagerStream* oldest = newest->next->next;
    ASSERT_GE(newest->channel, 0);
    ASSERT_GE(oldest->channel, 0);
    // 16 frames use up the 8-frame stream and leave most of the 1000-frame ones.
    Pull(16);
    EXPECT_EQ(StreamCount(), 3u);  // the end is known, not yet acted on
    manager_.Update();
    ASSERT_EQ(StreamCount(), 2u);
    EXPECT_EQ(manager_.Streams(), newest);
    EXPECT_EQ(newest->next, oldest);
    EXPECT_TRUE(manager_.IsChannelPlaying(newest->channel));
    EXPECT_TRUE(manager_.IsChannelPlaying(oldest->channel));
}

TEST_F(SoundManagerTest, LoopingStreamIsStartedLoopedAtItsVolume) {
    ASSERT_TRUE(manager_.Init());
    WriteBank("PC/theme.fsb", {Constant(10000, 2)});
    manager_.OpenStream("theme", 1, 255);
    manager_.Update();
    // Full stream volume at effects volume 127: 10000 x 255 x 127 / 65025 = 4980.4.
    EXPECT_EQ(Pull(3), (std::vector<std::int16_t>{4980, 4980, 4980, 4980, 4980, 4980}));
    // This update would remove a stream that had ended, so the remaining record shows that a loop
    // is not taken for an end.
    manager_.Update();
    ASSERT_EQ(StreamCount(), 1u);
    EXPECT_TRUE(manager_.IsChannelPlaying(manager_.Streams()->channel));
}

// The playing sample belongs to an event of a child element, so stopping it takes a walk through
// the whole tree and not just the scene's top level. The stream action next to it checks that the
// walk copes with another kind of action on the same timeline.
TEST_F(SoundManagerTest, StopAllSceneSoundsReachesSampleActionsOfTheWholeTree) {
    ASSERT_TRUE(manager_.Init());
    cUI_Scene scene;
    auto* parent = new cUI_Poly();
    parent->SetIdWord(MakeIdWord(kKindPoly, 1));
    scene.Elements().Append(parent);
    auto* child = new cUI_Poly();
    child->SetIdWord(MakeIdWord(kKindPoly, 2));
    parent->AttachChild(child, &scene);
    auto* sample = new cUI_Ani_Sound();
    sample->SetTimes(0, 100);
    sample->data.sample = manager_.GetSample(0);
    sample->data.looping = true;
    auto* event = new cUI_Event();
    event->triggerCode = 101;
    event->timeline.AddAction(sample);
    event->timeline.AddAction(new cUI_Ani_StreamSound());
    ASSERT_EQ(child->EnsureEventSystem().AddEvent(event, child), 1);
    // Stepping the timeline into the action's span of 0 to 100 starts the sound and fills in its
    // channel.
    event->timeline.Step(0, 1);
    const std::int32_t channel = sample->channel;
    ASSERT_GE(channel, 0);
    ASSERT_TRUE(manager_.IsChannelPlaying(channel));
    manager_.StopAllSceneSounds();  // no current scene: nothing
    EXPECT_TRUE(manager_.IsChannelPlaying(channel));
    System().SetCurrentScene(&scene);
    manager_.StopAllSceneSounds();
    EXPECT_FALSE(manager_.IsChannelPlaying(channel));
    // Resetting the channel and the started mark lets the action play afresh and keeps it from
    // acting on a channel another sound may have taken.
    EXPECT_EQ(sample->channel, -1);
    EXPECT_FALSE(sample->started);
    // The scene is a local, so the system must drop its pointer before the scene goes out of
    // scope.
    System().SetCurrentScene(nullptr);
}

}  // namespace
}  // namespace varnok::ui
