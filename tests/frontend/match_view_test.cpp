// The watched-match page driving the real live match of a new game on the
// sample data set: a scene holding every element the page looks for, the
// page's callback found in the menu-callback table by its name, and the
// user's first watchable fixture played frame by frame.

#include "frontend/match_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/core_flags.h"
#include "base/object_types.h"
#include "competitions/competition.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/front_end.h"
#include "frontend/match_view_state.h"
#include "frontend/save_slots.h"
#include "match/live/history_ring.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player_ratings.h"
#include "people/user_manager.h"
#include "platform/fsound.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "tests/support/ui_menu_session.h"
#include "ui/elements/menu_callbacks.h"
#include "ui/elements/texture.h"
#include "ui/runtime/event.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/sound_manager.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend {
namespace {

constexpr ObjectRef kUserClub{1, ObjectType::kClub};

class MatchViewTest : public test::UIMenuSession {
protected:
    void SetUp() override {
        previous_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        UIMenuSession::SetUp();
        if (HasFatalFailure()) return;
        Base().Start();
        // The switches as the program starts with them.
        GetCoreFlags() = CoreFlags{};
        GetCoreFlags().Reset();
        // The players' attribute generator runs on from game to game in one
        // program run; the new game here is the first of a program run.
        ResetAttributeRandom();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        GetLoggedUser().ResetForNewGame();
        ASSERT_EQ(StartLoggedUserCareer(kUserClub), 1);
        Options() = FrontEndOptions{};
        MatchView = MatchViewState{};
        ASSERT_EQ(RegisterMenuCallbacks(), 1);
        BuildScene();
        FindFixture();
    }
    void TearDown() override {
        MatchViewReset();
        MatchView = MatchViewState{};
        Options() = FrontEndOptions{};
        SetSimulating(false);
        if (world_) world_->GetLiveMatch().Reset();
        world_.reset();
        GetLoggedUser().ResetForNewGame();
        UIMenuSession::TearDown();
        platform::SetBaseFolder(previous_);
        platform::InvalidatePathCache();
    }

    ui::cUI_Element* Add(const char* name, bool texture = false) {
        ui::cUI_Element* e = nullptr;
        if (texture) {
            auto* t = new ui::cUI_Texture();
            t->SetIdWord(ui::MakeIdWord(ui::kKindTexture, ++ids_));
            Scene().Elements().Append(t);
            e = t;
        } else {
            e = AddPanel(++ids_, 0, 0);
        }
        e->SetName(name);
        e->scene = &Scene();
        e->SetShown(true);
        return e;
    }
    // An event of the element whose start the test watches.
    ui::cUI_Event* Watch(ui::cUI_Element* e, std::int32_t code) {
        auto* event = new ui::cUI_Event();
        event->triggerCode = code;
        EXPECT_EQ(e->EnsureEventSystem().AddEvent(event, e), 1);
        return event;
    }

    void BuildScene() {
        char name[64];
        for (const char* side : {"H", "A"}) {
            for (int i = 1; i <= 16; ++i) {
                std::snprintf(name, sizeof(name), "PLY_%s_%d", side, i);
                Add(name, true);
            }
        }
        for (const char* n : {"ball",
                              "MENU_SCOREBAR",
                              "PCTL_TABS",
                              "MNU_PLAYER_SA",
                              "MNU_STAFF_SA",
                              "val_alert_player_shirt",
                              "val_alert_player_shorts",
                              "val_substitution_clubname",
                              "MENU_RED_CARD",
                              "MENU_YELLOW_CARD",
                              "MENU_GOAL_SCORED",
                              "val_goal_time",
                              "val_yellow_card_time",
                              "val_red_card_time",
                              "MENU_STAFF_ALERT",
                              "MENU_INJURY",
                              "POSSESSION_HOME",
                              "POSSESSION_AWAY",
                              "MENU_ACTIONS",
                              "val_coach_name",
                              "val_coach_role",
                              "val_coach_text",
                              "val_staff_pic",
                              "MENU_SUBSTITUTION"}) {
            Add(n);
        }
        pitch_ = Add("MNU_PITCH_POS");
        // The panel spans (25, 75) to (225, 375).
        pitch_->SetPosition({125, 225, 0});
        pitch_->SetWidth(200);
        pitch_->SetHeight(300);
        master_ = Add("MASTER");
        onUser10_ = Watch(master_, 410);
        onUser11_ = Watch(master_, 411);
        for (int n = 1; n <= 3; ++n) {
            for (const char* format :
                 {"val_substitution_player_on%d_shirt", "val_substitution_player_off%d_shirt",
                  "val_substitution_player_on%d_shirt_number", "val_substitution_player_off%d_shirt_number",
                  "val_substitution_player_on%d_name", "val_substitution_player_off%d_name"}) {
                std::snprintf(name, sizeof(name), format, n);
                Add(name);
            }
        }
        // The element that names the page's callback.
        page_ = Add("page");
        page_->SetCallbackName("Match");
    }

    // The first fixture of the user's club that can be watched.
    void FindFixture() {
        FixtureSystem* system = CurrentFixtureSystem();
        ASSERT_NE(system, nullptr);
        for (std::int32_t day = 0; day < 80 && !fixture_; ++day) {
            // The user picks his team each day, as on the team page, so that
            // a player hurt in the meantime leaves his bench.
            if (UserManager* user = CurrentUserManager()) user->FillPreferredTactic();
            RefList listed;
            FixtureFilter filter;
            filter.out = &listed;
            filter.club = kUserClub;
            system->ListFixtures(filter);
            for (std::int32_t i = 0; i < listed.Count() && !fixture_; ++i) {
                // One both sides can field their teams for.
                Fixture* candidate = refs::ToFixture(*listed.At(i));
                if (Live().SetupFixture(candidate) && Live().Home().CheckAvailability() == 1 &&
                    Live().Away().CheckAvailability() == 1) {
                    fixture_ = candidate;
                }
            }
            if (!fixture_) {
                world_->Clock().SetTarget(world_->Clock().GetMinutes() + 1440);
                for (int run = 0; run < 8 && world_->Clock().GetTarget() != 0; ++run) world_->WorkerTick();
            }
        }
        ASSERT_NE(fixture_, nullptr);
        ASSERT_TRUE(Live().SetupFixture(fixture_));
    }

    LiveMatch& Live() { return world_->GetLiveMatch(); }
    ui::cUI_Element* Find(const char* name) { return Scene().FindElementByName(name); }
    bool IsShown(const char* name) { return Find(name)->FlagA(ui::flag_a::kShown); }

    std::int32_t Call(std::int32_t code) {
        ui::MenuCallback callback = ui::cUI_MenuCallbackTable::Instance().Find("Match");
        EXPECT_EQ(callback, &MatchPageCallback);
        return callback ? callback(page_, code) : 0;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Call(1);
    }
    void Bind() { ASSERT_EQ(Call(0), 1); }
    // Bind, then continue: the match kicks off.
    void KickOff() {
        Bind();
        MatchView.m_continue_pressed = 1;
        Frames(1);
        ASSERT_EQ(Live().ScreenMode(), LiveMatch::kScreenPlaying)
            << Live().Home().CheckAvailability() << " " << Live().Away().CheckAvailability();
    }

    std::unique_ptr<GameWorld> world_;
    std::string previous_;
    Fixture* fixture_ = nullptr;
    ui::cUI_Element* page_ = nullptr;
    ui::cUI_Element* pitch_ = nullptr;
    ui::cUI_Element* master_ = nullptr;
    ui::cUI_Event* onUser10_ = nullptr;
    ui::cUI_Event* onUser11_ = nullptr;
    std::uint32_t ids_ = 100;
};

TEST_F(MatchViewTest, BindWaitsBehindTheMenuAndContinueKicksOffOnce) {
    Bind();
    EXPECT_TRUE(IsShown("MENU_ACTIONS"));
    for (const char* alert : {"MENU_RED_CARD", "MENU_YELLOW_CARD", "MENU_GOAL_SCORED", "MENU_STAFF_ALERT",
                              "MENU_INJURY", "MENU_SUBSTITUTION"}) {
        EXPECT_FALSE(IsShown(alert)) << alert;
    }
    EXPECT_EQ(MatchView.m_menu_shown, 1);
    Frames(5);
    EXPECT_EQ(Live().ScreenMode(), LiveMatch::kScreenNotStarted);
    EXPECT_EQ(Live().Clock(), 0.0f);
    EXPECT_EQ(MatchView.m_running, 0);

    MatchView.m_continue_pressed = 1;
    Frames(1);
    EXPECT_EQ(Live().ScreenMode(), LiveMatch::kScreenPlaying);
    EXPECT_EQ(MatchView.m_kickoff_done, 1);
    EXPECT_FALSE(IsShown("MENU_ACTIONS"));
    // The match runs by 2^speed ticks a frame from the next frame on, until
    // the first event is recorded.
    Options().matchAlerts = 0;
    Options().matchReactions = 0;
    int frames = 0;
    while (Live().EventCount() == 0 && frames < 20000) {
        Frames(1);
        ++frames;
    }
    ASSERT_GT(Live().EventCount(), 0);
    const std::int32_t events = Live().EventCount();
    // A second continue pauses; it does not kick off again (which would
    // empty the event list).
    MatchView.m_continue_pressed = 1;
    Frames(1);
    EXPECT_EQ(MatchView.m_paused, 1);
    EXPECT_EQ(MatchView.m_running, 0);
    EXPECT_EQ(Live().EventCount(), events);
    const float clock = Live().Clock();
    Frames(3);
    EXPECT_EQ(Live().Clock(), clock);
    // And the next one plays on.
    MatchView.m_continue_pressed = 1;
    Frames(2);
    EXPECT_EQ(MatchView.m_paused, 0);
    EXPECT_GT(Live().Clock(), clock);
}

TEST_F(MatchViewTest, APossessionOfNoneScalesTheBarToOnePercent) {
    Bind();
    // The away side had the ball for all of the first 1,000 ticks.
    Live().SetClock(1000.0f);
    SetSimulating(true);
    Live().Live().phase = kPhaseFirstHalfAddedTime;
    Live().Away().AddPossessionTime(MatchVector{}, 1000.0f);
    SetSimulating(false);
    Frames(1);
    EXPECT_FLOAT_EQ(Find("POSSESSION_HOME")->GetScale().x, 0.02f);
    EXPECT_FLOAT_EQ(Find("POSSESSION_AWAY")->GetScale().x, 2.0f);
}

TEST_F(MatchViewTest, MarkersStandOnThePitchPanelAndHideWhenOff) {
    // Before the kick-off the players wait off the pitch: no marker shows
    // (all 22 once stood in one heap by the touch line), nor the ball (it
    // stood alone at the panel's corner).
    Bind();
    Frames(1);
    for (const char* side : {"PLY_H_", "PLY_A_"})
        for (int i = 1; i <= 11; ++i) EXPECT_FALSE(IsShown((side + std::to_string(i)).c_str())) << side << i;
    EXPECT_FALSE(IsShown("ball"));
    MatchView.m_continue_pressed = 1;
    Frames(1);
    ASSERT_EQ(Live().ScreenMode(), LiveMatch::kScreenPlaying);
    MatchSide& home = Live().Home();
    // Across the middle of the pitch, a quarter of its length in.
    home.Player(3).displayPosition = MatchVector{5500.0f, 0.0f, 4250.0f};
    home.Player(4).displayPosition = MatchVector{11000.0f, 0.0f, 17000.0f};
    home.Player(5).shirtSlot = 11;
    ASSERT_TRUE(home.AddBooking(&home.Player(6), 1));
    Frames(1);
    const ui::Float3 a = Find("PLY_H_4")->GetPosition();
    EXPECT_FLOAT_EQ(a.x, 125.0f);
    EXPECT_FLOAT_EQ(a.y, 150.0f);
    EXPECT_FLOAT_EQ(a.z, -0.1f);
    // At the far corner flag a marker stops half its size inside both edges.
    const float halfW = Find("PLY_H_5")->GetWidth() / 2.0f;
    const float halfH = Find("PLY_H_5")->GetHeight() / 2.0f;
    ASSERT_GT(halfW, 0.0f);
    const ui::Float3 b = Find("PLY_H_5")->GetPosition();
    EXPECT_FLOAT_EQ(b.x, 225.0f - halfW);
    EXPECT_FLOAT_EQ(b.y, 375.0f - halfH);
    // A marker beyond the touchline and the goal line (taking a throw-in,
    // say) stands wholly on the panel, at its corner.
    home.Player(3).displayPosition = MatchVector{11500.0f, 0.0f, -300.0f};
    Frames(1);
    const ui::Float3 c = Find("PLY_H_4")->GetPosition();
    EXPECT_FLOAT_EQ(c.x, 225.0f - halfW);
    EXPECT_FLOAT_EQ(c.y, 75.0f + halfH);
    EXPECT_TRUE(IsShown("PLY_H_4"));
    EXPECT_TRUE(IsShown("ball"));
    EXPECT_FALSE(IsShown("PLY_H_6")) << "position 11";
    EXPECT_FALSE(IsShown("PLY_H_7")) << "sent off";
    for (int i = 12; i <= 16; ++i) EXPECT_FALSE(IsShown(("PLY_H_" + std::to_string(i)).c_str()));
}

TEST_F(MatchViewTest, TwoEventsInOneFrameRaiseOneAlertAndTheCursorJumps) {
    KickOff();
    MatchSide& home = Live().Home();
    const ObjectRef scorer = home.Player(9).player;
    struct Case {
        const char* what;
        std::int32_t alerts;
        bool goalShown;
        std::int32_t cursor;
    };
    for (const Case& c : {Case{"alerts on", 1, true, 2}, Case{"alerts off", 0, false, 0}}) {
        SCOPED_TRACE(c.what);
        Live().KickOff(256.0f);
        MatchView.m_alert_cursor = 0;
        Find("MENU_GOAL_SCORED")->SetShown(false);
        Options().matchAlerts = c.alerts;
        ASSERT_TRUE(Live().RecordEvent(kMatchEventGoal, scorer));
        ASSERT_TRUE(Live().RecordEvent(kMatchEventBooking, scorer));
        Frames(1);
        EXPECT_EQ(IsShown("MENU_GOAL_SCORED"), c.goalShown);
        EXPECT_FALSE(IsShown("MENU_YELLOW_CARD"));
        EXPECT_EQ(MatchView.m_alert_cursor, c.cursor);
        if (c.goalShown) {
            EXPECT_EQ(Find("MENU_GOAL_SCORED")->GetSelectedRef(), scorer);
            EXPECT_EQ(MatchView.m_running, 0);
        }
    }
    // A kick-off empties the list under a cursor past its end: the cursor
    // drops to the count and nothing is read.
    Options().matchAlerts = 1;
    Find("MENU_GOAL_SCORED")->SetShown(false);
    MatchView.m_alert_cursor = 100;
    Live().KickOff(256.0f);
    Frames(1);
    EXPECT_EQ(MatchView.m_alert_cursor, 0);
    EXPECT_FALSE(IsShown("MENU_GOAL_SCORED"));
}

TEST_F(MatchViewTest, ReactionsOffClearTheSpeakerWithoutAnAlert) {
    KickOff();
    Options().matchReactions = 0;
    Live().Announcement().subject = Live().Home().Player(2).player;
    Live().Announcement().isNew = 1;
    Frames(1);
    EXPECT_EQ(Live().Announcement().isNew, 0);
    EXPECT_FALSE(IsShown("MENU_STAFF_ALERT"));
    // With reactions on the player's words pop up.
    Options().matchReactions = 1;
    Live().Announcement().isNew = 1;
    Frames(1);
    EXPECT_EQ(Live().Announcement().isNew, 0);
    EXPECT_TRUE(IsShown("MENU_STAFF_ALERT"));
    EXPECT_TRUE(IsShown("MNU_PLAYER_SA"));
    EXPECT_FALSE(IsShown("MNU_STAFF_SA"));
}

// Skip plays the rest of the match in the frame that takes it (it used to
// wait for the engine's next stop, and was dropped when play stood still
// first): the result event starts, the full-time menu comes up, and
// continue leaves.
TEST_F(MatchViewTest, SkipPlaysTheRestToFullTimeInOneFrame) {
    KickOff();
    Options().matchAlerts = 0;
    Options().matchReactions = 0;
    for (int i = 0; i < 20000 && Live().CurrentPlayState() != kPhaseFirstHalf &&
                    Live().CurrentPlayState() != kPhaseFirstHalfAddedTime;
         ++i) {
        Frames(1);
    }
    MatchView.m_skip_pressed = 1;
    Frames(1);
    EXPECT_EQ(Live().CurrentPlayState(), LiveMatch::kEndPhase);
    EXPECT_EQ(MatchView.m_skipping, 0);
    EXPECT_EQ(MatchView.m_skip_pressed, 0);
    EXPECT_FALSE(IsShown("ball")) << "the ball stays on the pitch at full time";
    EXPECT_TRUE(onUser10_->IsRunning());
    EXPECT_TRUE(IsShown("MENU_ACTIONS"));
    MatchView.m_continue_pressed = 1;
    Frames(1);
    EXPECT_TRUE(onUser11_->IsRunning());
}

TEST_F(MatchViewTest, AFriendlysTeardownTouchesNoManagerOrTable) {
    fixture_->SetFriendly(true);
    KickOff();
    Options().matchAlerts = 0;
    Options().matchReactions = 0;
    int frames = 0;
    while (Live().CurrentPlayState() != LiveMatch::kEndPhase && frames < 200000) {
        // The menu comes up at the breaks; continue leaves it. The scene's
        // own events close the pop-ups after a while; here at once.
        if (IsShown("MENU_ACTIONS")) MatchView.m_continue_pressed = 1;
        for (const char* popUp : {"MENU_SUBSTITUTION", "MENU_STAFF_ALERT", "MENU_GOAL_SCORED",
                                  "MENU_RED_CARD", "MENU_YELLOW_CARD"}) {
            Find(popUp)->SetShown(false);
        }
        Frames(1);
        ++frames;
    }
    ASSERT_EQ(Live().CurrentPlayState(), LiveMatch::kEndPhase);
    Frames(2);
    EXPECT_TRUE(IsShown("MENU_ACTIONS")) << "the full-time menu";
    MatchView.m_continue_pressed = 1;
    Frames(1);
    EXPECT_TRUE(onUser11_->IsRunning());
    Competition* competition = fixture_->GetCompetition();
    ASSERT_NE(competition, nullptr);
    const std::uint32_t tableBefore = competition->Table().Checksum();
    EXPECT_EQ(Call(2), 1);
    // Written back, but the league table did not take the friendly.
    EXPECT_EQ(Live().GetFixture(), nullptr);
    EXPECT_TRUE(fixture_->IsPlayed());
    EXPECT_EQ(competition->Table().Checksum(), tableBefore);
    EXPECT_EQ(MatchCrowd().loop, -1);
}

TEST_F(MatchViewTest, TheCrowdOnTheNullSoundDevice) {
    // The sample bank on the null device; the UI clock stands at 0, so the
    // crowd's generator starts from 54321.
    System().SetPath(ui::cUI_SoundManager::kSoundPathIndex, (test::SampleDataFolder() + "/sound").c_str());
    platform::SetSoundBackend(platform::SoundBackend::kNull);
    GetCoreFlags().m_system_flags |= kSystemFlagUiStarted;
    ASSERT_TRUE(System().SoundManager().Init());
    platform::RecordSoundCalls(true);
    Bind();
    // The loop at half volume.
    int loops = 0;
    for (const platform::SoundCall& c : platform::TakeSoundCalls()) {
        if (std::string(c.name) == "SetVolume" && c.value == 127) ++loops;
    }
    EXPECT_EQ(loops, 1);
    EXPECT_NE(MatchCrowd().loop, -1);
    // Nothing more while the match waits behind the menu.
    Frames(10);
    EXPECT_TRUE(platform::TakeSoundCalls().empty());
    MatchView.m_continue_pressed = 1;
    Frames(1);
    Options().matchAlerts = 0;
    Options().matchReactions = 0;
    // The frames on which a variation (volume 0.4) starts: the draw is taken
    // on every running frame.
    std::vector<int> variations;
    int effects = 0;
    for (int frame = 1; frame <= 3000; ++frame) {
        Frames(1);
        for (const platform::SoundCall& c : platform::TakeSoundCalls()) {
            if (std::string(c.name) != "SetVolume") continue;
            if (c.value == 102) variations.push_back(frame);
            if (c.value == 51) ++effects;
        }
    }
    EXPECT_EQ(variations, (std::vector<int>{25}));
    EXPECT_GT(effects, 0);
    MatchViewReset();
    EXPECT_EQ(MatchCrowd().loop, -1);
    platform::RecordSoundCalls(false);
    System().SoundManager().Close();
    GetCoreFlags().m_system_flags &= ~kSystemFlagUiStarted;
    platform::SetSoundBackend(platform::SoundBackend::kAuto);
}

}  // namespace
}  // namespace varnok::frontend
