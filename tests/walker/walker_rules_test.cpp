// Each rule of the flow walker fails on the fault it exists for. On a real
// game of the sample (its flow chart, scenes, world and core worker) each
// rule first holds on the screen as the game leaves it; then the fault is
// planted, in the game or in what the screen shows, and the rule reports it.
#include <gtest/gtest.h>

#include <string>

#include "base/time_units.h"
#include "competitions/fixture.h"
#include "frontend/match_day.h"
#include "frontend/save_slots.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "tests/support/temp_dir.h"
#include "tests/walker/walk_rules.h"
#include "tests/walker/walk_session.h"
#include "ui/elements/list_view.h"
#include "ui/elements/select_box.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

namespace varnok::frontend::walker {
namespace {

class WalkerRulesTest : public WalkSession {
protected:
    void SetUp() override {
        WalkSession::SetUp();
        frameWatcher = [this] { rules_.OnFrame(); };
    }
    void TearDown() override {
        frameWatcher = nullptr;
        WalkSession::TearDown();
    }
    void QuickStart() {
        PrepareStart(21.0f);
        Click("QuickStart");
        ASSERT_EQ(Screen(), kHomeScreen);
    }
    void Home() {
        if (Screen() == "resultsmenu.mnu") Click("Continue");
        if (Screen() != kHomeScreen) Click("NavHome");
        ASSERT_EQ(Screen(), kHomeScreen);
    }
    // The rules' breaks since the last look.
    std::vector<std::string> Broken() {
        std::vector<std::string> rules;
        for (std::size_t i = seen_; i < rules_.Findings().size(); ++i)
            rules.push_back(rules_.Findings()[i].rule);
        seen_ = rules_.Findings().size();
        return rules;
    }
    std::string Details() const {
        std::string out;
        for (const WalkFinding& f : rules_.Findings()) out += f.rule + ": " + f.detail + "\n";
        return out;
    }

    WalkOptions options_;
    WalkRules rules_{*this, options_};
    std::size_t seen_ = 0;
};

using Rules = std::vector<std::string>;

// The match page: its clubs as its fixture has them (a club name planted
// in its score line breaks it); a fixture set up on it twice.
TEST_F(WalkerRulesTest, TheMatchPageRulesFailOnTheirPlants) {
    QuickStart();
    MatchDay day;
    ToTheMatchDay(day);
    ASSERT_FALSE(HasFatalFailure());
    Press("NextMatch");
    Click("NavPlay");
    ASSERT_EQ(Screen(), kMatchScreen);
    ShowFrames(14);
    for (int i = 0; i < 14; ++i) Frame();
    rules_.CheckMatchPage();
    EXPECT_EQ(Broken(), Rules{}) << Details();
    Element("val_match_home")->SetDataText("Nobody Athletic");
    rules_.CheckMatchPage();
    EXPECT_EQ(Broken(), Rules{kRuleMatchPage}) << Details();

    LiveMatch* live = CurrentLiveMatch();
    ASSERT_NE(live, nullptr);
    Fixture* fixture = live->GetFixture();
    ASSERT_NE(fixture, nullptr);
    live->Reset();
    rules_.OnFrame();
    live->SetupFixture(fixture);
    rules_.OnFrame();
    EXPECT_EQ(Broken(), Rules{kRuleStartedOnce}) << Details();
}

// The matches of the user's club, on the road the replay was seen on (the
// pre-match page left for home, the day passed, home's MATCH the next day):
// the pre-match page offering PLAY and naming a match on a day without one;
// a result that changes; a played fixture set up on its match page again.
TEST_F(WalkerRulesTest, TheMatchRulesFailOnTheirPlants) {
    QuickStart();
    const ObjectRef fixtureRef = NextDaysToTheMatchDay();
    ASSERT_EQ(fixtureRef.type, ObjectType::kFixture);
    const std::uint32_t matchDay = refs::ToFixture(fixtureRef)->KickOffMinutes() / kMinutesPerDay;
    rules_.CheckUserMatches(matchDay, true);
    Press("NextMatch");
    ASSERT_EQ(Screen(), kPreMatchScreen);
    ShowFrames(2);
    rules_.CheckPreMatch();
    Click("NavHome");
    Click("NavNextDay");
    Fixture* fixture = refs::ToFixture(fixtureRef);
    ASSERT_TRUE(fixture && fixture->IsPlayed());
    rules_.CheckUserMatches(matchDay, false);
    rules_.CheckResults();
    EXPECT_EQ(Broken(), Rules{}) << Details();
    Home();
    Click("NavMatch");
    ASSERT_EQ(Screen(), kPreMatchScreen);
    ShowFrames(2);
    rules_.CheckPreMatch();
    EXPECT_EQ(Broken(), Rules{}) << Details();

    // Planted: the pre-match page offers PLAY and names a match on a day
    // without one.
    Element("NavPlay")->SetShown(true);
    Element("HomeClubName")->SetDataText(fixture->GetHomeClub()->GetName());
    rules_.CheckPreMatch();
    EXPECT_EQ(Broken(), Rules{kRulePreMatch}) << Details();
    // Planted: another goal in the played fixture's report.
    fixture->Report().AddGoal(0, 1, 90, false);
    rules_.CheckResults();
    EXPECT_EQ(Broken(), Rules{kRuleOneResult}) << Details();
    // Planted: the played fixture set up on the match page.
    ASSERT_TRUE(CurrentLiveMatch()->SetupFixture(fixture));
    rules_.OnFrame();
    EXPECT_EQ(Broken(), Rules{kRuleStartedOnce}) << Details();
    CurrentLiveMatch()->Reset();
}

// A match played unseen: the day it fell on passed in a run of days begun
// before it (a fast-forward through it).
TEST_F(WalkerRulesTest, TheSeenRuleFailsOnAMatchPlayedInARunBegunBeforeItsDay) {
    QuickStart();
    const ObjectRef fixtureRef = NextDaysToTheMatchDay();
    ASSERT_EQ(fixtureRef.type, ObjectType::kFixture);
    const std::uint32_t matchDay = refs::ToFixture(fixtureRef)->KickOffMinutes() / kMinutesPerDay;
    WalkRules asPassed(*this, options_), runBefore(*this, options_);
    asPassed.CheckUserMatches(matchDay, true);
    runBefore.CheckUserMatches(matchDay, true);
    Home();
    Click("NavNextDay");
    ASSERT_TRUE(refs::ToFixture(fixtureRef)->IsPlayed());
    asPassed.CheckUserMatches(matchDay, false);
    EXPECT_TRUE(asPassed.Findings().empty());
    runBefore.CheckUserMatches(matchDay - 1, false);
    ASSERT_EQ(runBefore.Findings().size(), 1u);
    EXPECT_EQ(runBefore.Findings()[0].rule, kRuleSeen);
}

// The lists: the player search's rows pass what its position box shows;
// the box planted to show the goalkeepers over the list of every position
// (the list one move late) breaks the rule, though the stored setting
// still reads "any".
TEST_F(WalkerRulesTest, TheListRuleReadsWhatTheSpinnerShows) {
    QuickStart();
    Click("NavSearch");
    ASSERT_EQ(Screen(), "playersearchmenu.mnu");
    ShowFrames(3);
    rules_.CheckLists();
    EXPECT_EQ(Broken(), Rules{}) << Details();
    auto* box = dynamic_cast<ui::UIP_SELECTBOX*>(Element("PositionFilter"));
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(PlayerSearch().positionGroup, kSearchPositionAny);
    box->SetText(LanguageText(158));
    rules_.CheckLists();
    EXPECT_EQ(Broken(), Rules{kRuleLists}) << Details();
    // A word that is none of the box's choices.
    box->SetText("Substitutes");
    rules_.CheckLists();
    EXPECT_EQ(Broken(), Rules{kRuleLists}) << Details();
}

// After a load home shows the loaded game: the left game's notice planted
// on it, or another date, breaks the rule; a world that differs from the
// one saved breaks the checksum's.
TEST_F(WalkerRulesTest, TheLoadRulesFailOnTheirPlants) {
    const test::TempDir slots;
    SetSlotFolder(slots.path().string());
    QuickStart();
    Click("NavNextDay");
    Home();
    Click("NavSave");
    ASSERT_EQ(Screen(), "savemenu.mnu");
    ShowFrames(2);
    Click("Save");
    ASSERT_EQ(Screen(), kHomeScreen);
    const std::string slot = SlotFilePath(0);
    rules_.NoteSave(slot);
    Click("NavNextDay");
    Home();
    Click("NavLoad");
    ASSERT_EQ(Screen(), kLoadScreen);
    ShowFrames(2);
    Click("Load");
    ASSERT_EQ(Screen(), kHomeScreen);
    ShowFrames(3);
    rules_.CheckLoaded(slot);
    EXPECT_EQ(Broken(), Rules{}) << Details();
    for (const char* name : {"HomeNotice", "HomeDate", "HomeClub", "HomeNextMatch", "HomePosition"}) {
        SCOPED_TRACE(name);
        const std::string kept = Text(name);
        Element(name)->SetDataText(std::string(name) == "HomeNotice" ? "Game saved in slot 3." : "7");
        rules_.CheckLoaded(slot);
        EXPECT_EQ(Broken(), Rules{kRuleLoad}) << Details();
        Element(name)->SetDataText(kept.c_str());
    }
    CurrentUsers()->GetCurrentClub()->m_crowd_capacity += 1;
    rules_.CheckLoaded(slot);
    EXPECT_EQ(Broken(), Rules{kRuleChecksum}) << Details();
}

// A text wider than its box.
TEST_F(WalkerRulesTest, TheLayoutRuleFailsOnATextPastItsBox) {
    LoadFonts();
    QuickStart();
    ShowFrames(2);
    rules_.CheckLayout();
    EXPECT_EQ(Broken(), Rules{}) << Details();
    Element("HomeClub")->SetDataText("Harrowmere and Westerlane United Athletic Football Club");
    rules_.CheckLayout();
    EXPECT_EQ(Broken(), Rules{kRuleLayout}) << Details();
}

// A screen whose actions lead nowhere: the quit question with its two
// buttons hidden and the hub switched off.
TEST_F(WalkerRulesTest, TheDeadEndRuleFailsOnAScreenThatLeadsNowhere) {
    QuickStart();
    Click("NavQuit");
    ASSERT_EQ(Screen(), "quitmenu.mnu");
    ShowFrames(2);
    rules_.CheckWayOn();
    EXPECT_EQ(Broken(), Rules{}) << Details();
    Menus().SetExceptionEnabled("HubSystem", 0);
    rules_.CheckWayOn();
    EXPECT_EQ(Broken(), Rules{}) << Details();
    Element("Yes")->SetShown(false);
    rules_.CheckWayOn();
    EXPECT_EQ(Broken(), Rules{}) << "NO still leads home";
    Element("No")->SetShown(false);
    rules_.CheckWayOn();
    EXPECT_EQ(Broken(), Rules{kRuleDeadEnd}) << Details();
}

}  // namespace
}  // namespace varnok::frontend::walker
