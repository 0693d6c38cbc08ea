#pragma once
// A small world for the fixture tests, built in code: definitions, clubs
// with kits and stadiums, competitions with calendar entries, a quick match
// double that plays scripted scores, and a user club.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/base_system.h"
#include "competitions/competition.h"
#include "competitions/competition_calendar.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_services.h"
#include "competitions/competition_system.h"
#include "competitions/fixture_system.h"
#include "match/quick_match_entry.h"
#include "people/club.h"
#include "tests/competitions/definition_builder.h"
#include "world/club_table.h"
#include "world/game_world.h"

namespace varnok::test {

// Plays every fixture to the score scripted for its id (1-0 otherwise):
// home goals by players 100.., away goals by 200.., lines for two players a
// side, then the attendance.
class ScriptedQuickMatch : public QuickMatchEngine {
public:
    struct Score {
        std::int32_t home = 1;
        std::int32_t away = 0;
        // Shoot-out scorers of each side (the shoot-out flag when either > 0).
        std::int32_t homeShootout = 0;
        std::int32_t awayShootout = 0;
    };

    ScriptedQuickMatch() { previous_ = SetQuickMatchEngine(this); }
    ~ScriptedQuickMatch() override { SetQuickMatchEngine(previous_); }

    std::int32_t Setup(Fixture& fixture) override {
        setups.push_back(fixture.Id());
        return refuse ? kSetupNotPlayable : kSetupOk;
    }
    void Play(Fixture& fixture) override {
        played.push_back(fixture.Id());
        Write(fixture, scores.count(fixture.Id()) ? scores[fixture.Id()] : Score{});
        if (computeAttendance) fixture.ComputeAttendance();
    }
    // The record of a match with that score (no attendance).
    static void Write(Fixture& fixture, const Score& s) {
        MatchReport& r = fixture.Report();
        for (std::int32_t g = 0; g < s.home; ++g)
            r.AddGoal(0, 100 + static_cast<std::uint32_t>(g), 10 + g, false);
        for (std::int32_t g = 0; g < s.away; ++g)
            r.AddGoal(1, 200 + static_cast<std::uint32_t>(g), 20 + g, false);
        r.SetScoreNibble(0, s.home);
        r.SetScoreNibble(1, s.away);
        for (std::int32_t line = 0; line < 2; ++line) {
            r.SetLine(0, line, 100 + static_cast<std::uint32_t>(line), 90, line < s.homeShootout ? 2 : 0);
            r.SetLine(1, line, 200 + static_cast<std::uint32_t>(line), 90, line < s.awayShootout ? 2 : 0);
        }
        for (std::int32_t line = 2; line < s.homeShootout; ++line) r.SetLine(0, line, 0, 0, 2);
        for (std::int32_t line = 2; line < s.awayShootout; ++line) r.SetLine(1, line, 0, 0, 2);
        r.SetShootoutPlayed(s.homeShootout + s.awayShootout > 0);
    }

    bool refuse = false;
    bool computeAttendance = true;
    std::map<std::uint32_t, Score> scores;
    std::vector<std::uint32_t> setups;
    std::vector<std::uint32_t> played;

private:
    QuickMatchEngine* previous_ = nullptr;
};

// Installs fixture hooks for the life of the object.
class HooksScope {
public:
    explicit HooksScope(const FixtureHooks& hooks) { SetFixtureHooks(hooks); }
    ~HooksScope() { SetFixtureHooks(FixtureHooks{}); }
};

class FixtureWorld : public ::testing::Test {
protected:
    // Definitions: 1 and 2 leagues of country 29 (priorities 20 and 60), 40
    // a cup of country 29, 33 a cup of country 45, 44 a cup of country 50,
    // 31 the first European cup.
    static constexpr std::int32_t kClubCount = 400;

    static void SetUpTestSuite() { Base().Start(); }
    void SetUp() override {
        SetFixtureHooks(FixtureHooks{});
        ASSERT_EQ(world_.Definitions().LoadDefinitionsFromBytes(BuildDefinitionFile({
                      {.id = 1, .priority = 20},
                      {.id = 2, .priority = 60},
                      {.id = 40, .cup = true, .priority = 30},
                      {.id = 33, .cup = true, .country = 45},
                      {.id = 44, .cup = true, .country = 50},
                      {.id = 31, .cup = true},
                  })),
                  0);
        ASSERT_EQ(world_.Clubs().CreateTable(), 0);
        for (std::int32_t i = 1; i <= kClubCount; ++i) {
            ASSERT_EQ(world_.Clubs().AddAt(i), i);
            Club& club = *world_.Clubs().GetItem(i);
            club.m_stadium = ObjectRef(static_cast<std::uint16_t>(500 + i), 16);
            club.m_league = ObjectRef(1, 21);
        }
        CompetitionSystem& system = world_.Competitions();
        ASSERT_EQ(system.Create("Comp Sys", 16), 0);
        system.Calendar().Init();
        SetToday(PackedDate::Make(2006, 8, 1));
    }
    void TearDown() override { SetFixtureHooks(FixtureHooks{}); }

    // A competition in `slot` of the definition, with a season whose
    // template starts on 1 January 2002 and whose current season starts in
    // 2006: template dates move by whole weeks into 2006.
    template <typename Kind = LeagueCompetition>
    Competition* AddCompetition(std::int32_t slot, ObjectRef definition, std::uint32_t roundType = 1,
                                std::uint32_t playAmount = 2) {
        std::unique_ptr<CompetitionNode> node = std::make_unique<Kind>();
        auto* c = static_cast<Competition*>(node.get());
        c->SetRef(ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kCompetitionNode));
        c->SetDefinition(definition);
        c->SetRules1(Competition::RoundTypeField::Set(
            Competition::PointsWinField::Set(Competition::PointsDrawField::Set(0, 1), 3), roundType));
        c->SetRules2(Competition::PlayAmountField::Set(0, playAmount));
        c->SetFirstCalendarDay(PackedDate::Make(2002, 1, 1));
        c->SetSeasonStart(PackedDate::Make(2006, 1, 7));
        c->Table().Create("Comp Table", 20);
        c->Table().SetOwner(c);
        EXPECT_EQ(world_.Competitions().Adopt(slot, node), slot);
        return c;
    }
    void SetRule(Competition* c, std::uint32_t (*set)(std::uint32_t, std::uint32_t), std::uint32_t value) {
        c->SetRules2(set(c->Rules2(), value));
    }
    // The template slot of a 2002 date (its day of the year).
    static std::int32_t SlotOf(PackedDate date) { return date.DayOfYear(); }
    // An entry of the competition in the slot of a 2002 template date.
    const DayEntry* Day(const Competition* c, PackedDate templateDate,
                        std::uint32_t type = DayEntry::kMatch) {
        DayEntry e;
        e.dayType = type;
        e.owner = c->GetRef();
        e.dayIndex = SlotOf(templateDate);
        e.date = templateDate.ToMinutes();
        DaySlot* slot = world_.Competitions().Calendar().Slot(e.dayIndex);
        slot->PushFront(e);
        return &slot->Entries().front();
    }
    FixtureSystem& Fixtures() { return *world_.Competitions().GetFixtureSystem(); }
    static ObjectRef ClubRef(std::uint16_t i) { return ObjectRef(i, 15); }
    Club& ClubAt(std::int32_t i) { return *world_.Clubs().GetItem(i); }
    void SetKits(std::int32_t club, std::int32_t main, std::int32_t mainSecond, std::int32_t change,
                 std::int32_t changeSecond) {
        ClubAt(club).SetKitColour(KitField::kFirst0, main);
        ClubAt(club).SetKitColour(KitField::kFirst3, mainSecond);
        ClubAt(club).SetKitColour(KitField::kSecond0, change);
        ClubAt(club).SetKitColour(KitField::kSecond3, changeSecond);
    }
    void SetToday(PackedDate date) { world_.Clock().StartNewGame(date); }

    GameWorld world_;
};

}  // namespace varnok::test
