/*
 * Checks the mixer by starting short, known sounds, pulling a few stereo frames and comparing them
 * sample by sample with values worked out by hand. Start returns a handle that later calls use to
 * change or query the sound, and time moves forward only when frames are pulled. Tests that expect
 * a sound to end therefore have to pull at least its full length first. Tags of finished sounds
 * are collected separately from the audio.
 */
#include "platform/sound_mixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace varnok::platform {
namespace {

// A mono square wave: two frames high, two frames low.
std::shared_ptr<const SoundData> Square(std::int16_t amplitude, std::size_t periods,
                                        std::uint32_t rate = 48000) {
    auto sound = std::make_shared<SoundData>();
    sound->rate = rate;
    sound->channels = 1;
    for (std::size_t i = 0; i < periods; ++i) {
        // Negation promotes to int, so the cast is needed for all four values of the list to share
        // one type.
        const std::int16_t low = static_cast<std::int16_t>(-amplitude);
        sound->samples.insert(sound->samples.end(), {amplitude, amplitude, low, low});
    }
    return sound;
}

std::vector<std::int16_t> Pull(SoundMixer& mixer, std::size_t frames) {
    // Two samples make a frame. The fill value 777 makes any sample that Mix leaves unwritten
    // stand out, including where silence is expected.
    std::vector<std::int16_t> out(frames * 2, 777);
    mixer.Mix(out.data(), frames);
    return out;
}

// Hard left at volume 127 gives 10000 * 127 / 255 = 4980.39, cut to 4980. Pan 192 gives the left
// side a weight of (255 - 192) * 2 = 126, and 10000 * 126 / 256 = 4921.875 becomes 4921. Pan 128
// counts as the centre, so both weights are 256.
struct GainCase {
    const char* name;
    std::int32_t volume;
    std::int32_t master;
    std::int32_t pan;
    std::int16_t left;  // for a sample of +10000
    std::int16_t right;
};

// Hand-computed from 10000 x volume x master x weight / (255 x 255 x 256),
// truncated: weights are 256 on the near side of the centre, pan x 2 or
// (255 - pan) x 2 on the far side.
const GainCase kGainCases[] = {
    {"full_centre", 255, 255, 128, 10000, 10000},
    {"half_volume_hard_left", 127, 255, 0, 4980, 0},
    {"half_master_hard_right", 255, 127, 255, 0, 4980},
    {"quarter_left", 255, 255, 64, 10000, 5000},
    {"quarter_right", 255, 255, 192, 4921, 10000},
    {"both_reduced_centre", 200, 100, 128, 3075, 3075},
    {"silent", 0, 255, 128, 0, 0},
};

class MixerGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(MixerGain, SquareWaveSamplesFollowVolumeMasterAndPan) {
    const GainCase& c = GetParam();
    SoundMixer mixer(48000, 4);
    mixer.SetMasterVolume(c.master);
    // The sound has the mixer's own rate, so each source frame gives one output frame. Two periods
    // are 8 frames, and the 4 pulled below cover one full period.
    const std::int32_t handle = mixer.Start(Square(10000, 2), kSoundFreeChannel, false, 0);
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(mixer.SetVolume(handle, c.volume));
    ASSERT_TRUE(mixer.SetPan(handle, c.pan));
    const auto out = Pull(mixer, 4);
    const std::int16_t l = c.left, r = c.right;
    const auto nl = static_cast<std::int16_t>(-l), nr = static_cast<std::int16_t>(-r);
    // Negative samples truncate towards zero too: the wave stays symmetric.
    EXPECT_EQ(out, (std::vector<std::int16_t>{l, r, l, r, nl, nr, nl, nr}));
}

INSTANTIATE_TEST_SUITE_P(Cases, MixerGain, ::testing::ValuesIn(kGainCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The sums are 60000 and -60000, which have to stop at the 16-bit limits instead of wrapping
// round.
TEST(SoundMixer, SumsOfChannelsClampToSixteenBits) {
    SoundMixer mixer(48000, 4);
    ASSERT_GE(mixer.Start(Square(30000, 1), kSoundFreeChannel, false, 0), 0);
    ASSERT_GE(mixer.Start(Square(30000, 1), kSoundFreeChannel, false, 0), 0);
    EXPECT_EQ(Pull(mixer, 4),
              (std::vector<std::int16_t>{32767, 32767, 32767, 32767, -32768, -32768, -32768, -32768}));
}

TEST(SoundMixer, HalfRateSoundRepeatsEachFrame) {
    SoundMixer mixer(48000, 1);
    auto sound = std::make_shared<SoundData>();
    // At half the mixer's rate the position moves 0.5 frame per output frame: 0, 0.5, 1, 1.5
    // select source frames 0, 0, 1, 1 with no interpolation. The fifth output frame is past the
    // end and silent.
    sound->rate = 24000;
    sound->channels = 2;
    sound->samples = {100, -100, 200, -200};
    ASSERT_GE(mixer.Start(sound, 0, false, 0), 0);
    EXPECT_EQ(Pull(mixer, 5), (std::vector<std::int16_t>{100, -100, 100, -100, 200, -200, 200, -200, 0, 0}));
}

TEST(SoundMixer, SoundThatPlaysOnceEndsSilentlyAndIsReportedOnce) {
    SoundMixer mixer(48000, 2);
    const std::int32_t once = mixer.Start(Square(1000, 1), kSoundFreeChannel, false, 7);
    const std::int32_t looped = mixer.Start(Square(1000, 1), kSoundFreeChannel, false, 8);
    ASSERT_TRUE(mixer.SetLoopMode(looped, kSoundLoopNormal));
    // Muting the looped sound leaves only the other one audible in the output. A volume of 0 does
    // not end a sound.
    mixer.SetVolume(looped, 0);
    const auto out = Pull(mixer, 6);
    EXPECT_EQ(out,
              (std::vector<std::int16_t>{1000, 1000, 1000, 1000, -1000, -1000, -1000, -1000, 0, 0, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(once));
    EXPECT_TRUE(mixer.IsPlaying(looped));
    // Taking the tags also empties the list, so the second call below finds nothing. The looped
    // sound's tag 8 does not appear, even after 8 more frames take it past its end again.
    EXPECT_EQ(mixer.TakeEndedTags(), std::vector<std::uint32_t>{7});
    Pull(mixer, 8);
    EXPECT_TRUE(mixer.TakeEndedTags().empty());
}

TEST(SoundMixer, SoundEndingOnTheLastMixedFrameIsReportedWithThatBuffer) {
    SoundMixer mixer(48000, 1);
    const std::int32_t handle = mixer.Start(Square(1000, 1), 0, false, 3);
    // Exactly the 4 frames of the sound are pulled, so the end has to be noticed within this call
    // and not at the start of the next one.
    Pull(mixer, 4);
    EXPECT_FALSE(mixer.IsPlaying(handle));
    EXPECT_EQ(mixer.TakeEndedTags(), std::vector<std::uint32_t>{3});
}

TEST(SoundMixer, PausedChannelKeepsItsPlace) {
    SoundMixer mixer(48000, 1);
    // The third argument starts the sound paused. It counts as playing and holds its channel, but
    // gives silence.
    const std::int32_t handle = mixer.Start(Square(1000, 1), 0, true, 0);
    EXPECT_EQ(Pull(mixer, 1), (std::vector<std::int16_t>{0, 0}));
    EXPECT_TRUE(mixer.IsPlaying(handle));
    mixer.SetPaused(handle, false);
    // The output begins with the first frame of the wave, high, high, low, so the paused frame did
    // not use up any of the sound.
    EXPECT_EQ(Pull(mixer, 3), (std::vector<std::int16_t>{1000, 1000, 1000, 1000, -1000, -1000}));
}

TEST(SoundMixer, HandleOfAnEndedSoundNeverReachesTheNextOnItsChannel) {
    SoundMixer mixer(48000, 1);
    const std::int32_t first = mixer.Start(Square(1000, 1), kSoundFreeChannel, false, 0);
    Pull(mixer, 4);
    // With a single channel the second sound has to reuse the first one's, so a handle cannot be
    // just the channel number.
    const std::int32_t second = mixer.Start(Square(1000, 1), kSoundFreeChannel, false, 0);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_FALSE(mixer.Stop(first));
    EXPECT_FALSE(mixer.SetVolume(first, 0));
    // The calls with the old handle have to fail without touching the sound that now holds the
    // channel.
    EXPECT_TRUE(mixer.IsPlaying(second));
}

TEST(SoundMixer, RefusesWhenNoChannelIsFreeOrTheSoundIsEmpty) {
    SoundMixer mixer(48000, 2);
    // Nothing is mixed in this test, so both sounds keep their channels and the third request
    // finds none free.
    EXPECT_GE(mixer.Start(Square(1, 1), kSoundFreeChannel, false, 0), 0);
    EXPECT_GE(mixer.Start(Square(1, 1), kSoundFreeChannel, false, 0), 0);
    EXPECT_EQ(mixer.Start(Square(1, 1), kSoundFreeChannel, false, 0), -1);
    EXPECT_EQ(mixer.Start(Square(1, 1), 2, false, 0), -1);  // no channel 2
    // A sound without samples and a null sound are both refused with -1, even on a channel given
    // by number.
    EXPECT_EQ(mixer.Start(std::make_shared<SoundData>(), 0, false, 0), -1);
    EXPECT_EQ(mixer.Start(nullptr, 0, false, 0), -1);
}

}  // namespace
}  // namespace varnok::platform
