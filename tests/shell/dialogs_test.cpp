// The options, core flags and system-information dialogs driven through
// their handlers on the sample world and a real UI system, without drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "base/core_flags.h"
#include "match/live/live_match.h"
#include "people/user_manager.h"
#include "platform/fsound.h"
#include "shell/core_flags_dialog.h"
#include "shell/options_dialog.h"
#include "tests/support/sample_world_test.h"
#include "ui/runtime/sound_manager.h"
#include "ui/runtime/ui_system.h"
#include "world/logged_user.h"
#include "world/user_table.h"

namespace varnok::test {
namespace {

using shell::Dlg_OptionsMenu;

// The ids fall into four groups: 1047 to 1050 pick the match type, 1053 to 1056 the speed, 1057
// and 1058 turn alerts on and off, 1059 and 1060 choose the whole-pitch or the ball camera.
constexpr std::int32_t kTwelveBoxes[] = {1047, 1048, 1049, 1050, 1053, 1054,
                                         1055, 1056, 1057, 1058, 1059, 1060};

// The effects volume lives in the sound library: the null output holds it.
class SoundLibrary {
public:
    // The backend is chosen before FSOUND_Init, so the library starts on the null output and needs
    // no audio device.
    SoundLibrary() {
        platform::SetSoundBackend(platform::SoundBackend::kNull);
        FSOUND_Init(48000, 20, 0);
    }
    ~SoundLibrary() { FSOUND_Close(); }
};

TEST(OptionsDialogWithoutWorld, OnlyTheVolumeIsEnabled) {
    // Declared first, so destroyed last: the library closes only after the dialog and the sound
    // manager are gone.
    SoundLibrary library;
    ui::cUI_SoundManager sound;
    Dlg_OptionsMenu dialog(&sound);
    ASSERT_TRUE(dialog.OnInitDialog());
    for (std::int32_t id : kTwelveBoxes) {
        EXPECT_FALSE(dialog.Model().Enabled(id)) << id;
        EXPECT_FALSE(dialog.Model().Checked(id)) << id;
    }
    EXPECT_TRUE(dialog.Model().Enabled(shell::kOptionsVolume));
    // A click without a user changes nothing and keeps the boxes off.
    dialog.OnCommand(1057);
    EXPECT_FALSE(dialog.Model().Checked(1057));
}

// Goes both ways: opening the dialog puts the manager's volume on the slider, and later the
// slider's position is written back. The tests move the slider by setting its position in the
// model, then call the handler that would follow.
TEST(OptionsDialogWithoutWorld, VolumeFollowsTheSlider) {
    SoundLibrary library;
    ui::cUI_SoundManager sound;
    sound.SetSfxVolume(127);
    Dlg_OptionsMenu dialog(&sound);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.Model().Find(shell::kOptionsVolume)->position, 127);
    EXPECT_EQ(dialog.Model().Find(shell::kOptionsVolume)->rangeMax, 255);
    // While dragging: any message through the dialog sets the volume.
    dialog.Model().Find(shell::kOptionsVolume)->position = 40;
    dialog.PreTranslateMessage();
    EXPECT_EQ(sound.GetSfxVolume(), 40);
    dialog.Model().Find(shell::kOptionsVolume)->position = 200;
    dialog.OnTrackReleased(shell::kOptionsVolume);
    EXPECT_EQ(sound.GetSfxVolume(), 200);
    EXPECT_EQ(dialog.Model().Find(shell::kOptionsVolume)->position, 200);
}

class OptionsDialogTest : public SampleWorldTest {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is checked here
    // before a career is started on a world that may not be ready.
    void SetUp() override {
        SampleWorldTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        user_ = CurrentUserManager();
        ASSERT_NE(user_, nullptr);
    }
    // Rewrites the match display field inside userFlags. Call it before making the dialog, since
    // the boxes are checked from the stored value when the dialog opens.
    void StoreMatchType(std::uint32_t type) {
        user_->userFlags = WithFlagField(user_->userFlags, kUserFlagsMatchDisplay, type);
    }
    // Borrowed from the world once the career has started; the fixture never deletes it.
    UserManager* user_ = nullptr;
};

TEST_F(OptionsDialogTest, StoredMatchTypeChecksItsBoxAndFullMatchDisablesSpeeds) {
    // The stored values do not run in box order: 0 is box 1050, 1 is 1048, 2 is 1049 and 3 is
    // 1047. Only 3, the full match, turns the four speed boxes off.
    const struct {
        std::uint32_t stored;
        std::int32_t box;
        bool speedsEnabled;
    } cases[] = {{0, 1050, true}, {1, 1048, true}, {2, 1049, true}, {3, 1047, false}};
    for (const auto& c : cases) {
        StoreMatchType(c.stored);
        // No sound manager is passed, as this test never touches the volume.
        Dlg_OptionsMenu dialog(nullptr);
        dialog.OnInitDialog();
        for (std::int32_t box : {1047, 1048, 1049, 1050}) {
            EXPECT_EQ(dialog.Model().Checked(box), box == c.box) << c.stored << " " << box;
        }
        for (std::int32_t speed = 1053; speed <= 1056; ++speed) {
            EXPECT_EQ(dialog.Model().Enabled(speed), c.speedsEnabled) << c.stored << " " << speed;
        }
        EXPECT_TRUE(dialog.Model().Enabled(1057));
    }
}

TEST_F(OptionsDialogTest, GameTypeClickSetsOnlyTheLiveMatchDisplayMode) {
    StoreMatchType(0);
    const std::uint32_t flagsBefore = user_->userFlags;
    Dlg_OptionsMenu dialog(nullptr);
    dialog.OnInitDialog();
    // The live mode is the box's stored type plus one: box 1049 stores as 2 and gives mode 3, box
    // 1047 stores as 3 and gives mode 4.
    const struct {
        std::int32_t box;
        std::int32_t mode;
    } cases[] = {{1049, 3}, {1047, 4}, {1048, 2}, {1050, 1}};
    for (const auto& c : cases) {
        dialog.Model().SetCheck(c.box, true);  // the click toggles the box first
        dialog.OnCommand(c.box);
        EXPECT_EQ(world_->GetLiveMatch().DisplayMode(), c.mode) << c.box;
        // The boxes show the stored type, which is still 0, so the handler undoes the click's
        // toggle and 1050 stays checked whichever box was clicked.
        EXPECT_TRUE(dialog.Model().Checked(1050)) << c.box;
        EXPECT_EQ(dialog.Model().Checked(c.box), c.box == 1050) << c.box;
    }
    EXPECT_EQ(user_->userFlags, flagsBefore);
}

TEST_F(OptionsDialogTest, SpeedAlertsAndCameraFollowTheirBoxes) {
    user_->userFlags2 = 0x40;  // speed 0, alerts on, whole-pitch camera
    Dlg_OptionsMenu dialog(nullptr);
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.Model().Checked(1053));
    EXPECT_TRUE(dialog.Model().Checked(1057));
    EXPECT_TRUE(dialog.Model().Checked(1059));

    // Each step starts from the word the last one left. The low two bits hold the speed (1053 to
    // 1056 as 0 to 3), 0x40 is alerts on and 0x80 is the ball camera. So 1054 leaves 0x41, 1058
    // drops the alerts to 0x01, 1060 adds the camera for 0x81, and 1057 brings the alerts back for
    // 0xC1.
    const struct {
        std::int32_t box;
        std::uint32_t words;
    } steps[] = {{1055, 0x42}, {1056, 0x43}, {1054, 0x41}, {1058, 0x01},
                 {1060, 0x81}, {1057, 0xC1}, {1059, 0x41}};
    for (const auto& step : steps) {
        // The box is not toggled beforehand here, so the check seen afterwards is the handler's
        // own work.
        dialog.OnCommand(step.box);
        EXPECT_EQ(user_->userFlags2, step.words) << step.box;
        EXPECT_TRUE(dialog.Model().Checked(step.box)) << step.box;
    }
    EXPECT_FALSE(dialog.Model().Checked(1060));
    EXPECT_FALSE(dialog.Model().Checked(1058));
}

TEST(CoreFlagsDialog, EachBoxTogglesItsSwitchAtOnce) {
    CoreFlags flags;
    flags.m_filters = 7;  // anything non-zero reads as on and toggles to 0
    // The ten low bits are set and 0x400 is clear. Box 1011 stands for 0x400 alone, so it starts
    // unchecked, and its clicks must leave the other ten bits as they are.
    flags.m_system_flags = 0x3FF;
    shell::cDlg_DebugFlags dialog(flags);
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.Model().Checked(1012));
    EXPECT_FALSE(dialog.Model().Checked(1011));
    EXPECT_FALSE(dialog.Model().Checked(1003));

    // Pointers to members let one loop pair each box with its switch; a box wired to the wrong
    // field fails under its own id.
    const struct {
        std::int32_t id;
        RelaxedWord CoreFlags::*field;
        std::uint32_t after;
    } cases[] = {
        {1003, &CoreFlags::m_user_sackings, 1},         {1009, &CoreFlags::m_club_always_accepts_manager, 1},
        {1002, &CoreFlags::m_user_transfer_offers, 1},  {1004, &CoreFlags::m_background_transfers, 1},
        {1008, &CoreFlags::m_players_always_accept, 1}, {1000, &CoreFlags::m_scout_reports, 1},
        {1001, &CoreFlags::m_coach_reports, 1},         {1006, &CoreFlags::m_injury_reports, 1},
        {1005, &CoreFlags::m_account_reports, 1},       {1010, &CoreFlags::m_ban_reports, 1},
        {1007, &CoreFlags::m_appointments, 1},          {1012, &CoreFlags::m_filters, 0},
        {1050, &CoreFlags::m_run_forever, 1},
    };
    for (const auto& c : cases) {
        dialog.OnCommand(c.id);
        EXPECT_EQ((flags.*c.field).load(), c.after) << c.id;
    }
    dialog.OnCommand(1011);
    EXPECT_EQ(flags.m_system_flags.load(), 0x7FFu);
    dialog.OnCommand(1011);
    EXPECT_EQ(flags.m_system_flags.load(), 0x3FFu);
    EXPECT_FALSE(dialog.Ended());
    // The switches above had already changed while the dialog was open; command 1 only ends it.
    dialog.OnCommand(1);
    EXPECT_TRUE(dialog.Ended());
}

class SysInfoTest : public ::testing::Test {
protected:
    // A new UI system for each test, so counts from one cannot leak into the next.
    void SetUp() override { system_ = std::make_unique<ui::cUI_System>(); }
    std::unique_ptr<ui::cUI_System> system_;
};

TEST_F(SysInfoTest, CountersWriteTheirFieldsAndHighestThenClear) {
    shell::cDlg_Sys_Info info;
    system_->geomCreations = 5;
    system_->geomSubs = 0;
    system_->dataFieldRefreshes = 9;
    info.ShowAndRefresh(system_.get());
    EXPECT_TRUE(info.Created());
    EXPECT_TRUE(info.Visible());
    const auto& m = info.Model();
    // For geometry creations, 1023 shows the current count, 1024 the last count that was not zero
    // and 1025 the highest.
    EXPECT_EQ(m.Text(1023), "5");
    EXPECT_EQ(m.Text(1024), "5");
    EXPECT_EQ(m.Text(1025), "5");
    EXPECT_EQ(m.Text(1026), "0");
    EXPECT_EQ(m.Text(1027), "");  // zero: the second field is left alone
    EXPECT_EQ(m.Text(1028), "");  // not above the highest (0)
    EXPECT_EQ(m.Text(1048), "9");
    EXPECT_EQ(m.Text(1050), "9");
    // A refresh clears the counters it has shown, so the next one counts only what happened in
    // between.
    EXPECT_EQ(system_->geomCreations, 0);
    EXPECT_EQ(system_->dataFieldRefreshes, 0);

    // A lower frame keeps the highest and the non-zero field's last value.
    system_->geomCreations = 2;
    info.Refresh(system_.get());
    EXPECT_EQ(m.Text(1023), "2");
    EXPECT_EQ(m.Text(1024), "2");
    EXPECT_EQ(m.Text(1025), "5");
    EXPECT_EQ(info.HighestGeom(), 5);
    system_->geomCreations = 0;
    info.Refresh(system_.get());
    EXPECT_EQ(m.Text(1023), "0");
    EXPECT_EQ(m.Text(1024), "2");
    info.Hide();
    EXPECT_FALSE(info.Visible());
}

// The rate loses its fraction before it is compared with ten, so 10.9 is ignored just as 5 is. The
// average is the mean of the old average and the new rate, starting from 0: 40 gives 20, 30 gives
// 25, and 50 gives 37.5.
TEST_F(SysInfoTest, RatesOfTenOrLessChangeNeitherLowestNorAverage) {
    shell::cDlg_Sys_Info info;
    const struct {
        float rate;
        std::int32_t lowest;
        float average;
    } steps[] = {
        {40.0f, 40, 20.0f}, {10.9f, 40, 20.0f}, {30.0f, 30, 25.0f}, {5.0f, 30, 25.0f}, {50.0f, 30, 37.5f}};
    for (const auto& step : steps) {
        system_->Clock().frameRate = step.rate;
        info.Refresh(system_.get());
        EXPECT_EQ(info.LowestRate(), step.lowest) << step.rate;
        EXPECT_FLOAT_EQ(info.AverageRate(), step.average) << step.rate;
    }
    EXPECT_EQ(info.Model().Text(1051), "50.0000");
    EXPECT_EQ(info.Model().Text(1052), "1.0000");
    EXPECT_EQ(info.Model().Text(1058), "30");
    // The average of 37.5 is shown without its fraction.
    EXPECT_EQ(info.Model().Text(1059), "37");
    EXPECT_EQ(info.Model().Text(1053), "0");
}

TEST_F(SysInfoTest, ResetWritesZeroInto1023And1050Only) {
    shell::cDlg_Sys_Info info;
    system_->geomCreations = 4;
    system_->geomSubs = 6;
    system_->dataFieldRefreshes = 8;
    system_->Clock().frameRate = 25.0f;
    info.ShowAndRefresh(system_.get());
    // The first refresh cleared the counters, so new counts are set to show which of them the
    // reset clears.
    system_->geomSubs = 3;
    system_->dataFieldRefreshes = 2;
    system_->geomCreations = 1;
    info.OnCommand(shell::kSysInfoReset);
    EXPECT_EQ(info.Model().Text(1023), "0");
    EXPECT_EQ(info.Model().Text(1050), "0");
    // These texts keep what the refresh wrote, even where the value behind them starts over: 1025
    // still reads 4 although the highest is 0 again, and 1058 still reads 25.
    EXPECT_EQ(info.Model().Text(1025), "4");
    EXPECT_EQ(info.Model().Text(1026), "6");
    EXPECT_EQ(info.Model().Text(1048), "8");
    EXPECT_EQ(info.Model().Text(1058), "25");
    EXPECT_EQ(system_->geomSubs, 0);
    EXPECT_EQ(system_->dataFieldRefreshes, 0);
    EXPECT_EQ(system_->geomCreations, 1);  // the geometry counter is not reset
    EXPECT_EQ(info.HighestGeom(), 0);
    EXPECT_EQ(info.LowestRate(), shell::kSysInfoLowestStart);
    // The average outlives the reset: it is still the mean of 0 and 25 from the one refresh.
    EXPECT_FLOAT_EQ(info.AverageRate(), 12.5f);
}

}  // namespace
}  // namespace varnok::test
