// The pre-match page's binder, found by name in the menu callback table,
// run on a menu scene of the started UI whose flow node names a fixture of
// the sample world's user club on its day, with the world's live match set up
// on it.
#include "frontend/pre_match_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "base/wad_archive.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "frontend/core_step.h"
#include "frontend/flow_words.h"
#include "frontend/match_day.h"
#include "match/live/live_match.h"
#include "match/live/match_player.h"
#include "match/live/match_side.h"
#include "people/player.h"
#include "people/player_shirt.h"
#include "tests/frontend/page_world_session.h"
#include "tests/support/sample_scene_session.h"
#include "ui/elements/text.h"
#include "ui/runtime/event.h"
#include "ui/runtime/ui_system.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"

namespace varnok {
namespace {

class PreMatchPageTest : public test::PageWorldSession {
protected:
    void SetUp() override {
        PageWorldSession::SetUp();
        if (HasFatalFailure()) return;
        callback_ = Binder("PreMatch");
        ASSERT_NE(callback_, nullptr);
        frontend::PreMatch = frontend::PreMatchState{};
        BuildScene();
    }
    void TearDown() override {
        frontend::PreMatch = frontend::PreMatchState{};
        PageWorldSession::TearDown();
    }

    // The page's elements: pitches 220 x 170, panels 170 x 220.
    void BuildScene() {
        anchor_ = Named("PAGE_ANCHOR");
        for (const char* side : {"home", "away"}) {
            for (std::int32_t n = 1; n <= 11; ++n) {
                Named("small_plyr_" + std::string(side) + "_" + std::to_string(n));
                const std::string row = "plyr_" + std::string(side) + "_" + std::to_string(n);
                Named(row);
                Named(row + "_name");
                Named(row + "_number");
            }
        }
        Named("MNU_SMALLPITCH_HOME", 220, 170);
        Named("MNU_SMALLPITCH_AWAY", 220, 170);
        Named("HOME_PLAYERS", 170, 220);
        Named("AWAY_PLAYERS", 170, 220);
    }
    test::Panel* Element(const std::string& name) { return PageWorldSession::Element<test::Panel>(name); }

    // The user's club's first watchable match of the day (the page shows no
    // other), the days passed by the worker until one comes; set up in the
    // live match.
    Fixture* LiveFixture() {
        for (std::int32_t day = 0; day < 80 && CurrentFixtureSystem(); ++day) {
            Fixture* fixture = frontend::UserMatchToday();
            if (fixture && LiveMatch::CanWatch(fixture) && world_->GetLiveMatch().SetupFixture(fixture))
                return fixture;
            const std::uint32_t target = world_->Clock().GetMinutes() + 1440;
            world_->Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && world_->Clock().GetMinutes() < target; ++run)
                world_->WorkerTick();
        }
        return nullptr;
    }

    std::int32_t Bind() { return callback_(anchor_, 0); }
    std::int32_t Frame() { return callback_(anchor_, 1); }
    void StartEvent(ui::cUI_Element* e, std::int32_t code) {
        auto* event = new ui::cUI_Event();
        event->triggerCode = code;
        ASSERT_EQ(e->EnsureEventSystem().AddEvent(event, e), 1);
        event->SetActive(true, 0);
    }
    // The scene clock advanced one whole step this frame.
    void WholeStep() {
        System().Clock().previousTime = 10.0f;
        System().Clock().time = 11.0f;
    }

    ui::MenuCallback callback_ = nullptr;
    test::Panel* anchor_ = nullptr;
};

TEST_F(PreMatchPageTest, ANodeWithoutAFixtureLeavesThePageEmpty) {
    Menu()->context = ObjectRef();
    EXPECT_EQ(Bind(), 0);
    Menu()->context = kUserClub;
    EXPECT_EQ(Bind(), 0);
    EXPECT_EQ(frontend::PreMatch.rows[0][0].row, nullptr);
    EXPECT_EQ(Element("plyr_home_1")->VertexColour(0).a, 255) << "untouched";
}

TEST_F(PreMatchPageTest, DotsAndRowsTakeTheFormationsPlacesAndTheLiveSidesPlayers) {
    Fixture* fixture = LiveFixture();
    ASSERT_NE(fixture, nullptr);
    Menu()->context = fixture->GetRef();
    ASSERT_EQ(Bind(), 1);

    // Slot 0 is the goalkeeper's cell (5, 0) in every formation, (5, 16)
    // mirrored.
    const ui::cUI_Element* keeper = Element("small_plyr_home_1");
    EXPECT_EQ(keeper->VertexColour(0), (ui::Colour4{50, 205, 50, 255}));
    EXPECT_EQ(keeper->GetPosition().x, 40.0f);  // trunc(5 / 11 x 220 - 60)
    EXPECT_EQ(keeper->GetPosition().y, 65.0f);  // trunc(16 / 17 x 170 - 95)
    EXPECT_EQ(keeper->GetPosition().z, -0.1f);
    const ui::cUI_Element* homeRow = Element("plyr_home_1");
    EXPECT_EQ(homeRow->GetPosition().y, 10.0f);  // trunc(220 x 5 / 11 - 110 + 20)
    // The away keeper's place, trunc(170 x 16 / 17 - 85 + 17) = 92, would
    // stand past the panel's edge (85): the row is held inside it, 4 off the
    // edge, 85 - 4 - 10 (half the row's 20).
    EXPECT_EQ(Element("plyr_away_1")->GetPosition().x, 71.0f);
    // The away side's columns, drawn in to fit the panel, keep their order:
    // its keeper in a column of his own at its end (he used to be pushed
    // into his defenders' column at the edge).
    for (std::int32_t j = 2; j <= 11; ++j)
        EXPECT_LT(Element("plyr_away_" + std::to_string(j))->GetPosition().x, 71.0f) << j;
    // The rows start invisible in their group colour and the UI's white.
    EXPECT_EQ(homeRow->VertexColour(3), (ui::Colour4{50, 205, 50, 0}));
    EXPECT_EQ(Element("plyr_home_1_name")->VertexColour(0).a, 0);

    // Names and numbers of the live sides' players, slot by slot.
    for (std::int32_t side = 0; side < 2; ++side) {
        const MatchSide& s = side == 0 ? world_->GetLiveMatch().Home() : world_->GetLiveMatch().Away();
        for (std::int32_t j = 0; j < 11; ++j) {
            const Player* player = refs::ToPlayer(s.Player(j).player);
            ASSERT_NE(player, nullptr) << side << "/" << j;
            const std::string row =
                std::string("plyr_") + (side == 0 ? "home_" : "away_") + std::to_string(j + 1);
            EXPECT_EQ(Element(row + "_name")->text, player->GetSurname());
            EXPECT_EQ(Element(row + "_number")->text, std::to_string(GetShirtNumber(*player)));
        }
    }
}

TEST_F(PreMatchPageTest, RowsFadeInAndTheAwayRowsReplaceTheHomeRows) {
    Fixture* fixture = LiveFixture();
    ASSERT_NE(fixture, nullptr);
    Menu()->context = fixture->GetRef();
    ASSERT_EQ(Bind(), 1);
    WholeStep();
    // Nothing fades before the scene starts an event.
    ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(Element("plyr_home_2")->VertexColour(1).a, 0);

    StartEvent(Element("plyr_home_1"), 403);
    std::vector<std::int32_t> alphas;
    for (std::int32_t frame = 0; frame < 40; ++frame) {
        ASSERT_EQ(Frame(), 1);
        alphas.push_back(Element("plyr_home_11_number")->VertexColour(2).a);
    }
    EXPECT_EQ(frontend::PreMatch.m_fade_mode, 1);
    EXPECT_FALSE(Element("plyr_home_1")->EventSystem()->Find(403)->IsRunning()) << "the page stops it";
    EXPECT_EQ(alphas[0], 51);
    EXPECT_EQ(alphas[1], 91);
    std::size_t full = 0;
    while (full < alphas.size() && alphas[full] != 255) ++full;
    ASSERT_LT(full, alphas.size());
    EXPECT_LE(alphas[full - 1], 253);
    EXPECT_EQ(alphas.back(), 255);
    EXPECT_EQ(Element("plyr_away_1")->VertexColour(0).a, 0);

    StartEvent(Element("plyr_home_1"), 412);
    for (std::int32_t frame = 0; frame < 40; ++frame) ASSERT_EQ(Frame(), 1);
    EXPECT_EQ(frontend::PreMatch.m_fade_mode, 2);
    EXPECT_EQ(Element("plyr_home_5")->VertexColour(0).a, 0);
    EXPECT_EQ(Element("plyr_away_5_name")->VertexColour(0).a, 255);
}

TEST(PreMatchFadeTest, AStepMovesAFifthOfTheWayScaledByTheFrameStepAndFadingInNeverStalls) {
    struct Case {
        std::uint8_t alpha;
        bool in;
        float t;
        std::uint8_t want;
    };
    for (const Case& c : {Case{0, true, 1.0f, 51}, Case{51, true, 1.0f, 91}, Case{250, true, 1.0f, 251},
                          Case{253, true, 1.0f, 255}, Case{0, true, 0.1f, 5}, Case{251, true, 1.0f, 252},
                          Case{240, true, 0.1f, 241}, Case{255, false, 1.0f, 204}, Case{3, false, 1.0f, 0},
                          Case{10, false, 0.5f, 9}}) {
        EXPECT_EQ(frontend::FadeAlpha(c.alpha, c.in, c.t), c.want)
            << int(c.alpha) << " " << c.in << " " << c.t;
    }
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The pre-match test scene drawn by the menus' renderer beside the flow
// chart's test world (its archive's formations loaded), the menu's node
// naming the user's club's first watchable match, on its day.
class PreMatchSceneTest : public test::SampleSceneWorldSession {
protected:
    void SetUp() override {
        SampleSceneWorldSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frontend::RegisterMenuCallbacks();
        frontend::PreMatch = frontend::PreMatchState{};
    }
    void TearDown() override {
        frontend::PreMatch = frontend::PreMatchState{};
        SampleSceneWorldSession::TearDown();
    }

    // The user's club's first watchable match of the day, as the page's
    // fixture (it shows no other).
    Fixture* LiveFixture() {
        for (std::int32_t day = 0; day < 80 && CurrentFixtureSystem(); ++day) {
            Fixture* fixture = frontend::UserMatchToday();
            if (fixture && LiveMatch::CanWatch(fixture) && world_->GetLiveMatch().SetupFixture(fixture))
                return fixture;
            const std::uint32_t target = world_->Clock().GetMinutes() + 1440;
            world_->Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && world_->Clock().GetMinutes() < target; ++run)
                world_->WorkerTick();
        }
        return nullptr;
    }
    ui::cUI_Element* Find(const std::string& name) {
        return renderer_.Scene().FindElementByName(name.c_str());
    }
};

TEST_F(PreMatchSceneTest, BothSidesDotsTakeElevenPlacesAndTheRowsTheirPlayers) {
    Fixture* fixture = LiveFixture();
    ASSERT_NE(fixture, nullptr);
    Load("menus\\PREMATCHMENU.mnb");
    renderer_.Menu()->context = fixture->GetRef();
    renderer_.DrawFrame();
    for (const char* side : {"home", "away"}) {
        std::set<std::pair<float, float>> places;
        for (std::int32_t n = 1; n <= 11; ++n) {
            const ui::cUI_Element* dot = Find("small_plyr_" + std::string(side) + "_" + std::to_string(n));
            ASSERT_NE(dot, nullptr);
            places.insert({dot->GetPosition().x, dot->GetPosition().y});
            EXPECT_EQ(dot->VertexColour(0).a, 255);
            const auto* name = dynamic_cast<const ui::cUI_Text*>(
                Find("plyr_" + std::string(side) + "_" + std::to_string(n) + "_name"));
            ASSERT_NE(name, nullptr);
            EXPECT_STRNE(name->GetText(), " ") << side << n;
        }
        // Eleven places of a formation, the goalkeeper's (5, 0) among them
        // (on the scene's 120 x 190 pitch: 5/11 x 120 - 60, 16/17 x 190 - 95).
        EXPECT_EQ(places.size(), 11u) << side;
        EXPECT_EQ(places.count({-5.0f, 83.0f}), 1u) << side;
    }
}

}  // namespace
}  // namespace varnok
