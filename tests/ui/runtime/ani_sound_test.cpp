// Sound actions, seen through the sound library's record of channel calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/core_flags.h"
#include "base/r2_cursor.h"
#include "base/r2_tree.h"
#include "platform/fsound.h"
#include "platform/sound_bank.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_session.h"
#include "ui/elements/element_id.h"
#include "ui/elements/poly.h"
#include "ui/runtime/ani_kinds.h"
#include "ui/runtime/event.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/sound_manager.h"

namespace varnok::ui {
namespace {

using platform::SoundCall;

// Runs sound actions against the real sound manager on the silent backend and compares the channel
// calls that the library recorded. SetUp puts a bank with two samples into a temporary folder;
// path, file, backend and started flag have to be in place before the manager's Init. Recording is
// switched on last, so the setup leaves no calls in the record. Tests put actions into a running
// event and step its timeline, one clock unit per pass. Taking the calls also empties the record,
// so tests take them once beforehand to look at a single pass.
class SoundActionTest : public test::UISession {
protected:
    void SetUp() override {
        test::UISession::SetUp();
        System().SetPath(cUI_SoundManager::kSoundPathIndex, dir_.path().string().c_str());
        platform::SoundData sound;
        sound.name = "s";
        sound.rate = 48000;
        sound.channels = 1;
        // At 48000 samples a second this lasts a tenth of a second.
        sound.samples.assign(4800, 1000);
        // The same sound twice gives the bank the numbers 0 and 1, so 1 is valid and 9 is not.
        const std::vector<std::uint8_t> bytes = platform::WriteSoundBank({sound, sound});
        dir_.write("PC/Samples.fsb", std::string(bytes.begin(), bytes.end()));
        // The same bytes serve as the file that is opened as the stream "music".
        dir_.write("PC/music.fsb", std::string(bytes.begin(), bytes.end()));
        platform::SetSoundBackend(platform::SoundBackend::kNull);
        GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
        ASSERT_TRUE(System().SoundManager().Init());
        scene_.mode = cUI_Scene::kModeLive;
        System().SetCurrentScene(&scene_);
        platform::RecordSoundCalls(true);
    }
    void TearDown() override {
        platform::RecordSoundCalls(false);
        // The scene is a member of the fixture, so the system lets go of it before its elements
        // are cleared.
        System().SetCurrentScene(nullptr);
        scene_.Clear();
        System().SoundManager().Close();
        GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
        platform::SetSoundBackend(platform::SoundBackend::kAuto);
        test::UISession::TearDown();
    }
    // A running event of a new top-level element holding the actions.
    cUI_Event& Event(std::uint32_t id, std::vector<cUI_Ani*> actions) {
        auto* e = new cUI_Poly();
        e->SetIdWord(MakeIdWord(kKindPoly, id));
        scene_.Elements().Append(e);
        auto* event = new cUI_Event();
        event->triggerCode = 101;
        for (cUI_Ani* a : actions) event->timeline.AddAction(a);
        event->timeline.ComputeEndTime();
        EXPECT_EQ(e->EnsureEventSystem().AddEvent(event, e), 1);
        event->SetActive(true, 0);
        return *event;
    }
    // An action built in code does not go through a reader, which would look up the sample, so the
    // number and the pointer are both set here. The bank must already be loaded.
    cUI_Ani_Sound* Sample(std::int16_t start, std::int16_t end) {
        auto* s = new cUI_Ani_Sound();
        s->SetTimes(start, end);
        s->data.index = 1;
        s->data.sample = System().SoundManager().GetSample(1);
        return s;
    }
    static std::vector<SoundCall> Named(const std::vector<SoundCall>& calls, const char* name) {
        std::vector<SoundCall> out;
        for (const SoundCall& c : calls) {
            if (std::string(c.name) == name) out.push_back(c);
        }
        return out;
    }

    test::TempDir dir_;
    cUI_Scene scene_;
};

// The sample starts paused, gets its loop mode, volume and pan, and is released last, so nothing
// is heard with the wrong settings.
TEST_F(SoundActionTest, DefaultPansStartTheSampleInStereoPan) {
    cUI_Ani_Sound* sound = Sample(0, 10);
    cUI_Event& event = Event(1, {sound});
    event.timeline.Step(0, 1);
    const std::vector<SoundCall> calls = platform::TakeSoundCalls();
    ASSERT_EQ(calls.size(), 5u);
    // Taken from the record, because the action itself does not keep the channel of a one-shot.
    const std::int32_t ch = calls[0].channel;
    EXPECT_GE(ch, 0);
    // Loop mode 1 is no looping, and pan -1 is the sound library's stereo pan.
    EXPECT_EQ(calls, (std::vector<SoundCall>{{"PlaySoundEx", ch, 1},
                                             {"SetLoopMode", ch, 1},
                                             {"SetVolume", ch, 255},
                                             {"SetPan", ch, -1},
                                             {"SetPaused", ch, 0}}));
    EXPECT_EQ(sound->channel, -1);  // a one-shot is not followed
    EXPECT_TRUE(FSOUND_IsPlaying(ch));
}

// Read from text or from a scene file, a sample action finds its sample in
// the bank by number.
TEST_F(SoundActionTest, BothFormsResolveTheSampleFromTheBank) {
    // Only the number is set and the pointer stays null, so a sample found after reading must come
    // from the bank.
    cUI_Ani_Sound written;
    written.data.index = 1;
    ByteWriter out;
    written.WriteBinary(out);
    cUI_AniList binary;
    ByteReader in(out.data().data(), out.size());
    ASSERT_TRUE(binary.ReadBinary(in, 1));
    const auto* fromBinary = dynamic_cast<const cUI_Ani_Sound*>(binary.Actions().First()->item);
    EXPECT_EQ(fromBinary->data.sample, System().SoundManager().GetSample(1));
    EXPECT_NE(fromBinary->data.sample, nullptr);
    R2Tree tree;
    tree.Init(1 << 14, 1 << 14, 1 << 14);
    // The list reader looks for its actions in blocks below the root, so the action is wrapped in
    // one.
    tree.BeginBlock("[ani_sys]");
    written.WriteText(tree);
    tree.EndBlock("[ani_sys]");
    R2Block root;
    root.SetToRoot(tree);
    cUI_AniList text;
    ASSERT_TRUE(text.ReadText(root, false));
    const auto* fromText = dynamic_cast<const cUI_Ani_Sound*>(text.Actions().First()->item);
    EXPECT_EQ(fromText->data.sample, System().SoundManager().GetSample(1));
    // A number the bank does not hold plays nothing.
    cUI_Ani_Sound missing;
    missing.SetTimes(0, 5);
    missing.data.index = 9;
    cUI_AniList none;
    ByteWriter out2;
    missing.WriteBinary(out2);
    ByteReader in2(out2.data().data(), out2.size());
    ASSERT_TRUE(none.ReadBinary(in2, 1));
    auto* silent = dynamic_cast<cUI_Ani_Sound*>(none.Actions().First()->item);
    EXPECT_EQ(silent->data.sample, nullptr);
    // An update without a sample has to pass without starting a channel.
    silent->Update(0, 1);
    EXPECT_FALSE(FSOUND_IsPlaying(silent->channel));
}

// Volume and pan follow the clock across the window from 0 to 100, and a looping sample keeps its
// channel so that it can be adjusted and stopped.
TEST_F(SoundActionTest, LoopingSampleRampsItsVolumeAndStopsAtItsEnd) {
    cUI_Ani_Sound* sound = Sample(0, 100);
    sound->data.looping = true;
    sound->data.startVol = 0;
    sound->data.endVol = 255;
    sound->data.startPan = 0;
    sound->data.endPan = 200;
    cUI_Event& event = Event(1, {sound});
    event.timeline.Step(0, 1);  // clock 0: starts at the start values
    std::vector<SoundCall> calls = platform::TakeSoundCalls();
    const std::int32_t ch = sound->channel;
    ASSERT_GE(ch, 0);
    EXPECT_EQ(Named(calls, "SetLoopMode"), (std::vector<SoundCall>{{"SetLoopMode", ch, 2}}));
    EXPECT_EQ(Named(calls, "SetPan"), (std::vector<SoundCall>{{"SetPan", ch, 0}}));
    while (event.timeline.current < 50) event.timeline.Step(0, 1);
    // Drops the calls of the passes before, leaving just those of clock 50.
    platform::TakeSoundCalls();
    event.timeline.Step(0, 1);  // clock 50
    calls = platform::TakeSoundCalls();
    // Halfway, the volume is 127.5 cut to 127 and the pan is half of 200.
    EXPECT_EQ(calls, (std::vector<SoundCall>{{"SetVolume", ch, 127}, {"SetPan", ch, 100}}));
    while (event.IsRunning() && event.timeline.current < 100) event.timeline.Step(0, 1);
    platform::TakeSoundCalls();
    event.timeline.Step(0, 1);  // clock 100: the last run, then the stop
    calls = platform::TakeSoundCalls();
    ASSERT_FALSE(calls.empty());
    // The end values are set first and the stop follows, so the ramp reaches 255 before the
    // channel is given up.
    EXPECT_EQ(calls.back(), (SoundCall{"StopSound", ch, 0}));
    EXPECT_EQ(Named(calls, "SetVolume").back().value, 255);
    EXPECT_EQ(sound->channel, -1);
    // Cleared so that the action can start again if its event comes round once more.
    EXPECT_FALSE(sound->started);
    EXPECT_FALSE(FSOUND_IsPlaying(ch));
}

// A window of no length has no ramp: a second run gives the end values.
TEST_F(SoundActionTest, RampsOfAWindowWithoutLengthGiveTheEndValues) {
    // Start and end are both 5, so a ramp would have to divide by a length of 0.
    cUI_Ani_Sound* sound = Sample(5, 5);
    sound->data.looping = true;
    sound->data.startVol = 10;
    sound->data.endVol = 200;
    sound->data.startPan = 0;
    sound->data.endPan = 90;
    Event(1, {sound});
    // The first update starts the sample; the ramp is applied from the second one on.
    sound->Update(5, 1);
    const std::int32_t ch = sound->channel;
    ASSERT_GE(ch, 0);
    platform::TakeSoundCalls();
    sound->Update(5, 1);
    EXPECT_EQ(platform::TakeSoundCalls(),
              (std::vector<SoundCall>{{"SetVolume", ch, 200}, {"SetPan", ch, 90}}));
}

TEST_F(SoundActionTest, OneShotPlaysAgainInEveryCycleOfItsEvent) {
    cUI_Ani_Sound* sound = Sample(2, 5);
    auto* loop = new cUI_Ani_Time_Goto();
    loop->SetTimes(8, 9);
    // The jump back happens at clock 8, so the first cycle covers clocks 0 to 8 and later ones 1
    // to 8.
    cUI_Event& event = Event(1, {sound, loop});
    for (int pass = 0; pass < 30; ++pass) event.timeline.Step(0, 1);
    // Cycles of 8 passes after the first of 9: runs at passes 3, 11, 19, 27.
    EXPECT_EQ(Named(platform::TakeSoundCalls(), "PlaySoundEx").size(), 4u);
}

TEST_F(SoundActionTest, NothingPlaysWhileSoundIsDisabled) {
    GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
    auto* stream = new cUI_Ani_StreamSound();
    stream->SetTimes(0, 20);
    stream->data.fileName = "music";
    cUI_Event& event = Event(1, {Sample(0, 20), stream});
    // Neither the sample nor the stream may reach the sound library in this pass.
    event.timeline.Step(0, 1);
    EXPECT_TRUE(platform::TakeSoundCalls().empty());
    EXPECT_EQ(System().SoundManager().Streams(), nullptr);
    EXPECT_FLOAT_EQ(event.timeline.current, 1.0f);  // the stream left the clock alone
    GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
    event.timeline.Step(0, 1);
    ASSERT_NE(System().SoundManager().Streams(), nullptr);
    // With sound enabled again, the stream opens on the second pass and moves the clock to its
    // end, 20, plus 1.
    EXPECT_FLOAT_EQ(event.timeline.current, 21.0f);
}

TEST_F(SoundActionTest, StopSoundAlsoStopsOtherElementsLoopingSamples) {
    // The long windows keep both samples from ending by themselves before the stop.
    cUI_Ani_Sound* a = Sample(0, 500);
    a->data.looping = true;
    cUI_Ani_Sound* b = Sample(0, 500);
    b->data.looping = true;
    cUI_Event& first = Event(1, {a});
    cUI_Event& second = Event(2, {b});
    first.timeline.Step(0, 1);
    second.timeline.Step(0, 1);
    const std::int32_t chA = a->channel;
    const std::int32_t chB = b->channel;
    ASSERT_GE(chA, 0);
    ASSERT_GE(chB, 0);
    GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
    System().SoundManager().OpenStream("music", 1, 255);
    // Drops the calls made by starting the samples and the stream.
    platform::TakeSoundCalls();
    auto* stop = new cUI_Ani_StopSound();
    stop->SetTimes(0, 3);
    cUI_Event& stopper = Event(3, {stop});
    stopper.timeline.Step(0, 1);
    const std::vector<SoundCall> stops = Named(platform::TakeSoundCalls(), "StopSound");
    // Both channels belong to events other than the one that holds the stop action.
    EXPECT_EQ(stops, (std::vector<SoundCall>{{"StopSound", chA, 0}, {"StopSound", chB, 0}}));
    EXPECT_EQ(a->channel, -1);
    EXPECT_EQ(b->channel, -1);
    EXPECT_EQ(System().SoundManager().Streams(), nullptr);
    // The action's end, 3, plus 1 for the pass.
    EXPECT_FLOAT_EQ(stopper.timeline.current, 4.0f);
}

}  // namespace
}  // namespace varnok::ui
