// The sample watched-match scene played through the menus' renderer on a
// new game: its element naming "Match" binds the page on the first frame and
// runs it on every later one. The frames at kick-off, on a goal alert and at
// full time are kept as PNGs in the build folder for a person to look at.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/wad_archive.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/front_end.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "frontend/save_slots.h"
#include "match/live/live_match.h"
#include "match/live/match_side.h"
#include "match/live/pitch_constants.h"
#include "people/injury.h"
#include "people/player.h"
#include "tests/frontend/match_scene_session.h"
#include "tests/support/hub_frames.h"
#include "tests/support/sample_data.h"
#include "tests/support/sample_scene_session.h"
#include "tests/support/text_layout.h"
#include "ui/runtime/input_dispatch.h"
#include "ui/runtime/ui_system.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok::frontend {
namespace {

// How far left of a marker's place a pixel is still within its shirt's
// sleeve (the shirt stands 19 units square about the place).
constexpr std::int32_t kShirtInset = 4;
// The columns of a marker's shirt body about its place, and how far from
// its place the marker's pixels are looked for (its shirt's top stands a
// few rows above its place).
constexpr std::int32_t kBodyLeft = -1;
constexpr std::int32_t kBodyRight = 7;
constexpr std::int32_t kMarkerReach = 30;
constexpr std::int32_t kMarkerAbove = 8;

// The length of the first run of drawn pixels (those `frame` changed from
// `bare`) near a marker's place: `down` the rows that have one under the
// shirt's body, else the columns that have one in the row four below the
// run's first row (across the sleeves).
std::int32_t DrawnRun(const std::vector<std::uint32_t>& frame, const std::vector<std::uint32_t>& bare,
                      const ui::Float3& place, bool down) {
    const auto px = static_cast<std::int32_t>(place.x);
    const auto py = static_cast<std::int32_t>(place.y);
    auto drawn = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || x >= 640 || y < 0 || y >= 512) return false;
        const auto at = static_cast<std::size_t>(y * 640 + x);
        return frame[at] != bare[at];
    };
    auto rowDrawn = [&](std::int32_t y) {
        for (std::int32_t x = px + kBodyLeft; x <= px + kBodyRight; ++x)
            if (drawn(x, y)) return true;
        return false;
    };
    std::int32_t top = py - kMarkerAbove;
    while (top < py + kMarkerReach && !rowDrawn(top)) ++top;
    std::int32_t run = 0;
    if (down) {
        while (rowDrawn(top + run)) ++run;
        return run;
    }
    const std::int32_t row = top + 4;
    std::int32_t left = px + kBodyLeft;
    while (left > px - kMarkerReach && drawn(left - 1, row)) --left;
    while (drawn(left + run, row)) ++run;
    return run;
}

class MatchSceneTest : public MatchSceneSession {};

std::string Listing(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

TEST_F(MatchSceneTest, KickOffAGoalAlertAndFullTimeAreDrawn) {
    LiveMatch& live = world_->GetLiveMatch();
    Load("menus\\MATCHMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    EXPECT_TRUE(Shown("MENU_ACTIONS")) << "the match waits behind the menu";
    MatchView.m_continue_pressed = 1;
    Options().matchAlerts = 0;
    Options().matchReactions = 0;
    for (int i = 0; i < 40; ++i) renderer_.DrawFrame();
    ASSERT_EQ(live.ScreenMode(), LiveMatch::kScreenPlaying);
    EXPECT_FALSE(Shown("MENU_ACTIONS"));
    Save("match_kickoff.png");
    const std::vector<std::uint32_t> kickOff = renderer_.ReadFrame();

    Options().matchAlerts = 1;
    ASSERT_TRUE(live.Home().AddGoal(&live.Home().Player(9), 0));
    MatchView.m_alert_cursor = live.EventCount() - 1;
    renderer_.DrawFrame();
    EXPECT_TRUE(Shown("MENU_GOAL_SCORED"));
    Save("match_goal.png");
    // The pop-up and the scorer's line under the home side name one minute
    // (the line once read the minute before the pop-up's).
    const std::string minute = Text("val_goal_time");
    const std::string line = Text("val_match_home_scorers");
    ASSERT_FALSE(minute.empty());
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), minute) << line;
    // The goal's minute stands in its pop-up; no text of the screen is
    // drawn over another (the card minutes once stood on CONTINUE and SKIP).
    EXPECT_EQ(Listing(test::LayoutFaults(test::VisibleInk(renderer_.Scene()))), "");
    // Under half a second on, while the pop-up is still up, its burst of
    // flakes (white easing to gold, added over the dark stands) flies round
    // it, centred on the pop-up at (470, 160): counted in a band above the
    // pop-up and a band below it, clear of the pop-up, its minute and the
    // buttons. Before the goal those bands hold no such colour.
    auto flakes = [&](const std::vector<std::uint32_t>& frame) {
        auto count = [&](std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) {
            std::int32_t n = 0;
            for (std::int32_t y = y0; y < y1; ++y) {
                for (std::int32_t x = x0; x < x1; ++x) {
                    const std::uint32_t p = frame[static_cast<std::size_t>(y * 640 + x)];
                    if (((p >> 16) & 0xFF) >= 180 && ((p >> 8) & 0xFF) >= 160) ++n;
                }
            }
            return n;
        };
        return std::pair{count(330, 610, 75, 128), count(330, 610, 192, 226)};
    };
    ASSERT_EQ(kickOff.size(), 640u * 512u);
    EXPECT_EQ(flakes(kickOff), std::pair(0, 0));
    renderer_.StepFrames(25);
    EXPECT_TRUE(Shown("MENU_GOAL_SCORED"));
    Save("match_goal_burst.png");
    const std::vector<std::uint32_t> burst = renderer_.ReadFrame();
    ASSERT_EQ(burst.size(), 640u * 512u);
    const auto [above, below] = flakes(burst);
    EXPECT_GT(above, 150);
    EXPECT_GT(below, 150);
    Hide("MENU_GOAL_SCORED");
    Options().matchAlerts = 0;

    Options().matchSpeed = 8;
    for (int frame = 0; frame < 100000 && live.CurrentPlayState() != LiveMatch::kEndPhase; ++frame) {
        if (Shown("MENU_ACTIONS")) MatchView.m_continue_pressed = 1;
        for (const char* popUp : {"MENU_SUBSTITUTION", "MENU_STAFF_ALERT"}) Hide(popUp);
        renderer_.DrawFrame();
    }
    ASSERT_EQ(live.CurrentPlayState(), LiveMatch::kEndPhase);
    renderer_.DrawFrame();
    renderer_.DrawFrame();
    EXPECT_TRUE(Shown("MENU_ACTIONS")) << "the full-time menu";
    Save("match_full_time.png");
    // At full time no text stands on another, and none is wider than its
    // box (the substitution's rows once overlapped one another here).
    EXPECT_EQ(Listing(test::LayoutFaults(test::VisibleInk(renderer_.Scene()))), "");
}

// The hub opened over the watched match's screen (the flow chart leaves it
// on for the match), the match waiting behind its kick-off menu (once the
// match runs, every draw is a step of it, so no step can be drawn twice):
// the screen's layers drawn before the hub leave out what its opaque panel
// replaces, and the frame is the one the layers drawn whole give, with fewer
// pixels drawn (the pitch and stands under the panel).
TEST_F(MatchSceneTest, TheHubOverTheMatchLeavesOutWhatItsPanelCoversWithTheSameFrame) {
    Load("menus\\MATCHMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    EXPECT_TRUE(Shown("MENU_ACTIONS")) << "the match waits behind the menu";
    ui::cUI_TreeMenu* hub = renderer_.OpenHubMenu(-1);
    ASSERT_NE(hub, nullptr);
    renderer_.DrawFrame();
    const test::HubFramesBothWays drawn = test::DrawHubFramesBothWays(renderer_, *hub);
    ui::DropHubTreeMenu();
    ASSERT_EQ(drawn.leftOut.size(), std::size_t{640} * 512);
    EXPECT_TRUE(drawn.leftOut == drawn.whole) << "the frames differ";
    EXPECT_LT(drawn.leftOutPixels + 100000, drawn.wholePixels);
}

// The kick-off line-up of the user's first fixture, drawn: every starter
// walks to a spot in his own half, the side not kicking off stays outside
// the centre circle, and each marker's shirt is drawn over its player's
// spot (the shirt once hung below and right of it, its number off the
// shirt's left edge, so the kick-off men stood on their opponents), its
// number on it.
TEST_F(MatchSceneTest, AtTheKickOffEachSideStandsInItsHalfAndEachShirtOnItsPlayer) {
    LiveMatch& live = world_->GetLiveMatch();
    Load("menus\\MATCHMENU.mnb");
    ASSERT_GT(renderer_.DrawFrame(), 0);
    // Before the kick-off no marker is shown: the pitch as it is bare.
    const std::vector<std::uint32_t> bare = renderer_.ReadFrame();
    ASSERT_EQ(bare.size(), 640u * 512u);
    Options().matchAlerts = 0;
    Options().matchReactions = 0;
    MatchView.m_continue_pressed = 1;
    for (int frame = 0; frame < 20000 && live.CurrentPlayState() != kPhaseFirstHalfKickOff; ++frame)
        renderer_.DrawFrame();
    ASSERT_EQ(live.CurrentPlayState(), kPhaseFirstHalfKickOff) << "the line-up did not end";
    renderer_.DrawFrame();
    const std::vector<std::uint32_t> lineUp = renderer_.ReadFrame();
    ASSERT_EQ(lineUp.size(), bare.size());

    const MatchPlayer* taker = live.Ball().GetHolder();
    ASSERT_NE(taker, nullptr) << "nobody has the ball at the centre spot";
    const MatchVector centre(pitch::kCentreX, 0.0f, pitch::kCentreZ);
    EXPECT_LT(taker->GetDestination().Subtract(centre).GroundLength(), 1.0f);
    std::int32_t checked = 0;
    for (std::int32_t s = 0; s < 2; ++s) {
        MatchSide& side = s == 0 ? live.Home() : live.Away();
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
            MatchPlayer& p = side.Player(i);
            if (!p.IsActive()) continue;
            const std::string name = std::string(s == 0 ? "PLY_H_" : "PLY_A_") + std::to_string(i + 1);
            const MatchVector at = p.GetDestination();
            if (side.GetDirection() == 1) {
                EXPECT_LE(at.z, pitch::kCentreZ) << name << " stands in the other half";
            } else {
                EXPECT_GE(at.z, pitch::kCentreZ) << name << " stands in the other half";
            }
            if (&side != taker->side) {
                EXPECT_GE(at.Subtract(centre).GroundLength() + 0.5f, pitch::kCentreCircleRadius)
                    << name << " stands in the centre circle";
            }
            // The shirt covers its player's spot: left of the marker's place
            // the bare pitch is drawn over.
            const ui::cUI_Element* marker = renderer_.Scene().FindElementByName(name.c_str());
            ASSERT_NE(marker, nullptr) << name;
            ASSERT_TRUE(marker->FlagA(ui::flag_a::kShown)) << name;
            const ui::Float3 place = marker->GetWorldPosition(false);
            const std::int32_t x = static_cast<std::int32_t>(place.x) - kShirtInset;
            const std::int32_t y = static_cast<std::int32_t>(place.y);
            ASSERT_TRUE(x >= 0 && x < 640 && y >= 0 && y < 512) << name;
            const std::size_t pixel = static_cast<std::size_t>(y * 640 + x);
            EXPECT_NE(lineUp[pixel], bare[pixel])
                << name << ": no shirt over his spot at (" << x << ", " << y << ")";
            // His number stands on the shirt, in the colour read on it: the
            // marker is wider than it is tall, as the shirt and its backing
            // are (the number once hung below the shirt, on the pitch and
            // the backing, a white kit's dark number unread).
            const std::int32_t tall = DrawnRun(lineUp, bare, place, true);
            const std::int32_t wide = DrawnRun(lineUp, bare, place, false);
            EXPECT_GT(tall, 0) << name;
            EXPECT_LT(tall, wide) << name << ": his number hangs below his shirt";
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * MatchSide::kStarters);
    Save("match_kickoff_line_up.png");
}

}  // namespace
}  // namespace varnok::frontend
