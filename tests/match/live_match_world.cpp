/*
 * Builds a small playable world for match tests and offers helpers to steer the match in it. The
 * constructor fills the tables, then adds the ground, a shared tactic, two clubs with squads, a
 * league, a cup and a user at the home club; the match it hands out is the game world's own. A
 * test can leave the real situation handlers in place or swap them for one script, put players and
 * ball where it wants them, and run updates until a phase shows.
 */
#include "tests/match/live_match_world.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/competitions/definition_builder.h"
#include "tools/formation_design.h"
#include "world/club_table.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok::test {

namespace {

// The handler table stores plain functions, which carry no object, so the scripted handler finds
// its script through this pointer. The world built last holds it; an older world's script is not
// reached.
LiveMatchWorld* g_scripted = nullptr;

// Tactic 1 as a 4-4-2: goalkeeper, back four, midfield four, two forwards.
constexpr std::uint8_t kSlotPositions[11] = {5, 1, 7, 8, 3, 9, 10, 11, 12, 6, 15};
// The five substitutes' positions.
constexpr std::uint8_t kBenchPositions[5] = {5, 7, 10, 11, 15};

}  // namespace

LiveMatchWorld::LiveMatchWorld() : people_({{1, "Kestrow"}}, {{730, kSentOff}}) {
    GameWorld& w = World();
    EXPECT_EQ(w.Players().Create(), 0);
    EXPECT_EQ(w.Clubs().CreateTable(), 0);
    EXPECT_EQ(w.Users().Create(UserTable::kNewGameCapacity), 0);
    EXPECT_EQ(w.Stadiums().Create("Stadiums", 4), 0);
    EXPECT_EQ(w.Stadiums().AddAt(kStadium), kStadium);
    Stadium& ground = *w.Stadiums().GetItem(kStadium);
    ground.ref = ObjectRef(kStadium, 16);
    ground.capacity = 20000;

    Tactic& tactic = *w.Tactics().GetTactic(1);
    tactic.ref = ObjectRef(1, ObjectType::kTactic);
    for (std::int32_t s = 0; s < 11; ++s)
        tactic.slots[static_cast<std::size_t>(s)].position = kSlotPositions[s];

    for (const std::uint16_t id : {kHomeClub, kAwayClub}) {
        Club& club = AddTestClub(w, id);
        club.m_stadium = ObjectRef(kStadium, 16);
        club.m_supporters = 30000;
        club.m_tactic = ObjectRef(1, ObjectType::kTactic);
        club.SetLevel(1);
        club.m_league = ObjectRef(1, 21);
        const std::uint16_t first = id == kHomeClub ? kHomeFirstPlayer : kAwayFirstPlayer;
        for (std::int32_t i = 0; i < kSquad; ++i) {
            // Entries 0-10 follow the tactic's slots and 11-15 the bench, so a squad may have at
            // most 16 players. The away side's i = 4 takes code 3 and is player 105.
            const std::uint8_t position = i < 11 ? kSlotPositions[i] : kBenchPositions[i - 11];
            Player& p = AddTestPlayer(w, static_cast<std::uint16_t>(first + i), position, 60);
            for (std::int32_t k = kFirstSkillAttribute; k <= kLastSkillAttribute; ++k)
                p.SetStoredAttribute(k, 50);
            EXPECT_GE(club.GetRoster()->AddMember(p.GetRef()), 0);
        }
    }

    EXPECT_EQ(w.Definitions().LoadDefinitionsFromBytes(
                  BuildDefinitionFile({{.id = 1, .priority = 20}, {.id = 40, .cup = true, .priority = 30}})),
              0);
    EXPECT_EQ(w.Competitions().Create("Comp Sys", 16), 0);
    std::unique_ptr<CompetitionNode> league = std::make_unique<LeagueCompetition>();
    // The raw pointer is taken while the unique_ptr still holds the node, because Adopt gets that
    // unique_ptr by reference and may empty it.
    leagueCompetition_ = static_cast<Competition*>(league.get());
    leagueCompetition_->SetRef(ObjectRef(kLeagueSlot, ObjectType::kCompetitionNode));
    leagueCompetition_->SetDefinition(ObjectRef(1, 21));
    EXPECT_EQ(w.Competitions().Adopt(kLeagueSlot, league), kLeagueSlot);
    std::unique_ptr<CompetitionNode> cup = std::make_unique<CupCompetition>();
    cupCompetition_ = static_cast<Competition*>(cup.get());
    cupCompetition_->SetRef(ObjectRef(kCupSlot, ObjectType::kCompetitionNode));
    cupCompetition_->SetDefinition(ObjectRef(40, 21));
    // Starting from 0 leaves every rule bit clear except the penalties and extra time fields, each
    // set to 1.
    cupCompetition_->SetRules2(Competition::ExtraTimeField::Set(Competition::PenaltiesField::Set(0, 1), 1));
    EXPECT_EQ(w.Competitions().Adopt(kCupSlot, cup), kCupSlot);

    for (Fixture* f : {&league_, &cup_}) {
        f->SetCompetitionIndex(f == &league_ ? kLeagueSlot : kCupSlot);
        f->SetHomeId(kHomeClub);
        f->SetAwayId(kAwayClub);
        // Category 2 lies within the range SetupFixture accepts: 1 to 3 pass, 0 and 4 are refused.
        f->SetGateCategory(2);
    }

    UserNameRecord record;
    std::snprintf(record.firstName, sizeof(record.firstName), "Ann");
    std::snprintf(record.surname, sizeof(record.surname), "Lee");
    record.club = ObjectRef(kHomeClub, ObjectType::kClub);
    EXPECT_FALSE(w.Users().AddUser(record, true).IsNull());
    EXPECT_EQ(User().FillPreferredTactic(), 1);

    match_ = &w.GetLiveMatch();
    g_scripted = this;
    // The seed is set last, so that random numbers drawn while building cannot shift the sequence
    // a test sees.
    SetGlobalRandomState(kInitialGlobalRandomState);
}

LiveMatchWorld::~LiveMatchWorld() {
    match_->InstallSituationHandlers();
    match_->Reset();
    // The pointer is cleared only while it still names this world, so ending an older world does
    // not cut off a newer one's script.
    if (g_scripted == this) g_scripted = nullptr;
}

Club& LiveMatchWorld::HomeClub() {
    return *World().Clubs().GetItem(kHomeClub);
}

Club& LiveMatchWorld::AwayClub() {
    return *World().Clubs().GetItem(kAwayClub);
}

UserManager& LiveMatchWorld::User() {
    return *World().Users().CurrentUser();
}

// An empty script puts the real handlers back. The check reads script_ because the parameter has
// been moved from by then. Numbering starts at 1, as situation 0 has no handler.
void LiveMatchWorld::SetScript(Script script) {
    script_ = std::move(script);
    if (!script_) {
        match_->InstallSituationHandlers();
        return;
    }
    for (std::int32_t s = 1; s < LiveMatch::kSituations; ++s) match_->InstallHandler(s, &ScriptedHandler);
}

LiveMatchWorld::Script LiveMatchWorld::TimedSteps(float ticks) {
    return [ticks](LiveMatch& m) { m.Live().stepDuration = ticks; };
}

// Runs for each acting player but calls the script once per step: the first player finds one done
// mark, the second finds two and skips it. This relies on the mark being set before the handler is
// called. Outside decision phases the script does not run, yet the answer is still 1.
std::int32_t LiveMatchWorld::ScriptedHandler(MatchPlayer* player) {
    LiveMatch* m = CurrentLiveMatch();
    if (!player || !m) return -1;
    const std::int32_t phase = m->Live().phase;
    const bool decided = LiveMatch::IsDecisionPhase(phase);
    // The first to act in the step is the only starter with the done mark.
    std::int32_t acted = 0;
    for (MatchSide* side : {&m->Home(), &m->Away()}) {
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) acted += side->Player(i).IsDone() ? 1 : 0;
    }
    if (decided && acted == 1 && g_scripted && g_scripted->script_) g_scripted->script_(*m);
    return 1;
}

// Position and destination get the same point, so no walk is left over from before.
void LiveMatchWorld::Place(MatchPlayer& player, const MatchVector& at) {
    player.live.position = at;
    player.live.destination = at;
}

// Starter i stands at x = 500 + 1000 * i, from 500 for the goalkeeper to 10500 for entry 10. Both
// sides use the same x values, so equal entries face each other.
void LiveMatchWorld::LineUp(float homeZ, float awayZ) {
    for (MatchSide* side : {&match_->Home(), &match_->Away()}) {
        for (std::int32_t i = 0; i < MatchSide::kStarters; ++i) {
            Place(side->Player(i), MatchVector(500.0f + 1000.0f * static_cast<float>(i), 0.0f,
                                               side == &match_->Home() ? homeZ : awayZ));
        }
    }
}

void LiveMatchWorld::PlaceBall(const MatchVector& at) {
    BallStateRecord& ball = match_->Ball().Live();
    ball.flightStart = at;
    ball.flightEnd = at;
    ball.restartPoint = at;
}

void LiveMatchWorld::LoadSampleFormations() {
    std::vector<FormationRecord> records(formationdesign::kCodes.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(FormationData::ReadFormationFile(
            formationdesign::FormationFile(formationdesign::kCodes[i]), &records[i]));
    }
    match_->Formations().SetRecords(std::move(records));
    EXPECT_TRUE(match_->Formations().LoadPositionTable(formationdesign::PositionFile()));
    // Home cells worked out from the earlier formation data would be stale, so this comes after
    // both loads.
    match_->Home().InvalidateHomeCells();
    match_->Away().InvalidateHomeCells();
}

// Answers the number of updates made, 0 if the phase already shows, or -1 if it never appears. The
// check comes before each update, so the last update needs the one after the loop: with maxFrames
// 3, a phase reached by the third update gives 3.
std::int32_t LiveMatchWorld::RunUntilPhase(std::int32_t phase, float step, std::int32_t maxFrames) {
    for (std::int32_t frame = 0; frame < maxFrames; ++frame) {
        if (match_->CurrentPlayState() == phase) return frame;
        match_->Update(step);
    }
    return match_->CurrentPlayState() == phase ? maxFrames : -1;
}

std::int32_t LiveMatchWorld::LeaveFinishedMatch() {
    return match_->LeaveFinishedMatch();
}

}  // namespace varnok::test
