// The standing measures and reactions on a new game of the sample world with
// the user at club 5: the figures the measures read are set on the real
// club, players, staff, stadium and ledger, and each case's value is worked
// out by hand from the measure's rule.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/random.h"
#include "base/time_units.h"
#include "competitions/competition.h"
#include "competitions/competition_table.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "economy/contract.h"
#include "economy/contract_list.h"
#include "economy/player_contract.h"
#include "economy/staff_contract.h"
#include "inbox/message_post_recorder.h"
#include "inbox/message_world.h"
#include "inbox/standing/manager_standing.h"
#include "inbox/standing/standing_measures.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/manager.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/playing_position.h"
#include "people/staff.h"
#include "people/user_manager.h"
#include "platform/path.h"
#include "tests/support/sample_data.h"
#include "world/club_table.h"
#include "world/country.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/object_resolve.h"
#include "world/stadium.h"
#include "world/user_table.h"

namespace varnok {
namespace {

// A club of the sample league 1 (definition 1).
constexpr std::uint16_t kUserClub = 2;

class StandingWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The world's own view of itself, whatever a test before left installed.
        previousView_ = SetMessageWorld(nullptr);
        Base().Start();
        savedBase_ = platform::BaseFolder();
        platform::SetBaseFolder(test::SampleDataFolder());
        platform::InvalidatePathCache();
        world_ = std::make_unique<GameWorld>();
        ASSERT_EQ(world_->NewGame(PackedDate::Make(2006, 6, 25), 8, nullptr, nullptr, nullptr, nullptr, 0),
                  0);
        for (std::int32_t index : {29, 34, 36, 45, 76, 82}) {
            if (Country* country = world_->Countries().GetItem(index)) country->flags |= Country::kFlagActive;
        }
        world_->KickstartCompetitions(0);
        club_ = world_->Clubs().GetItem(kUserClub);
        ASSERT_NE(club_, nullptr);
        GetLoggedUser().countryRef = club_->m_country;
        ASSERT_EQ(StartLoggedUserCareer(club_->m_ref), 1);
        ASSERT_EQ(world_->Users().GetCurrentClub(), club_);
        standing_.InstallMeasures();
        standing_.InstallReactions();
    }
    void TearDown() override {
        world_.reset();
        SetMessageWorld(previousView_);
        platform::SetBaseFolder(savedBase_);
        platform::InvalidatePathCache();
    }

    std::int32_t Measure(std::int32_t character, std::int32_t measure, ObjectRef subject) const {
        ManagerStanding::MeasureFn fn = standing_.Measure(character, measure);
        return fn ? fn(subject) : -2;
    }
    std::uint32_t Now() const { return world_->Clock().GetMinutes(); }
    // The first squad player of the club in the position group (1-4).
    Player* SquadPlayer(std::int32_t group, std::int32_t skip = 0) {
        RefList players;
        club_->GetRoster()->ListSquadPlayers(&players);
        for (std::int32_t i = 0; i < players.Count(); ++i) {
            Player* p = refs::ToPlayer(*players.At(i));
            if (p && p->GetPosition().Group() == group && skip-- == 0) return p;
        }
        return nullptr;
    }
    void SetAge(Player& p, std::int32_t years) {
        p.SetBirthDate(Now() - years * kMinutesPerYear - 30 * 1440);
    }
    ObjectRef Chairman() const { return ObjectRef(kUserClub, ObjectType::kChairman); }

    // Whole days through the worker, as the game runs them.
    void AdvanceDays(std::int32_t days) {
        for (std::int32_t day = 0; day < days; ++day) {
            const std::uint32_t target = world_->Clock().GetMinutes() + 1440;
            world_->Clock().SetTarget(target);
            for (std::int32_t run = 0; run < 8 && world_->Clock().GetMinutes() < target; ++run)
                world_->WorkerTick();
            ASSERT_GE(world_->Clock().GetMinutes(), target) << "day " << day;
        }
    }

    const MessageWorld* previousView_ = nullptr;
    std::string savedBase_;
    std::unique_ptr<GameWorld> world_;
    Club* club_ = nullptr;
    ManagerStanding standing_;
};

// Measure 0: the club's league place p against its target place t among the
// league's n teams: 50 on target, ((p - t) / n + 1) x 50 off it; no target
// place or no league row gives -1.
TEST_F(StandingWorldTest, LeaguePerformanceByTheTargetPlace) {
    // Before the season the club has no running league.
    EXPECT_EQ(club_->RunningLeague(), nullptr);
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 0, Chairman()), -1);
    // Late August.
    AdvanceDays(60);
    Competition* league = club_->RunningLeague();
    ASSERT_NE(league, nullptr);
    const std::int32_t p = league->GetCurrentTable().GetClubRowIndex(club_->m_ref);
    ASSERT_GT(p, 0);
    auto setTarget = [&](std::int32_t t) {
        club_->m_level_word = Club::FigureF::Set(club_->m_level_word, static_cast<std::uint32_t>(t));
    };
    setTarget(p);
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 0, Chairman()), 50);
    setTarget(0);
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 0, Chairman()), -1);
    // The figures themselves, from the rule: 62.5, 40, 97.5 truncated.
    EXPECT_EQ(LeaguePerformanceValue(10, 5, 20), 62);
    EXPECT_EQ(LeaguePerformanceValue(1, 5, 20), 40);
    EXPECT_EQ(LeaguePerformanceValue(20, 1, 20), 97);
    EXPECT_EQ(LeaguePerformanceValue(3, 1, 0), -1);
}

// Measures 6 and 7 for a player of the user club, through his contract:
// paid more than he would ask 0, paid 1 a week 100; six months left 50, a
// month 92, three years -1 (12 months or two seasons left do not count).
TEST_F(StandingWorldTest, APlayersSalaryAndContractLength) {
    Player* player = SquadPlayer(2);
    ASSERT_NE(player, nullptr);
    Contract* found = world_->Contracts().FindActiveByClubAndHolder(club_->m_ref, player->GetRef());
    auto* contract = dynamic_cast<PlayerContract*>(found);
    ASSERT_NE(contract, nullptr) << "the user club's players hold contracts";
    contract->SetWage(1000000);
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 6, player->GetRef()), 0);
    contract->SetWage(1);
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 6, player->GetRef()), 100);
    struct Case {
        std::uint32_t left;
        std::int32_t value;
    };
    for (const Case c : {Case{6 * kMinutesPerMonth, 50}, Case{kMinutesPerMonth, 92},
                         Case{3 * kMinutesPerYear, -1}, Case{12 * kMinutesPerMonth, -1}}) {
        contract->end = Now() + c.left;
        EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 7, player->GetRef()), c.value) << c.left;
    }
    // Over already: nothing left, the worst.
    contract->end = Now() - kMinutesPerMonth;
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 7, player->GetRef()), 100);
}

// Measure 7 for staff: 0 with two full years, by the full months under a
// year, -1 between.
TEST(StandingMeasures, StaffContractLengthByFullYearsAndMonths) {
    EXPECT_EQ(StaffContractLengthValue(2, 30), 0);
    EXPECT_EQ(StaffContractLengthValue(1, 11), 9);  // 100 - 1100 / 12
    EXPECT_EQ(StaffContractLengthValue(0, 3), 75);
    EXPECT_EQ(StaffContractLengthValue(1, 12), -1);
    EXPECT_EQ(ContractLengthValue(1, 0), 100);
    EXPECT_EQ(ContractLengthValue(2, 3), -1);
}

// Measures 9 and 35 read the club's manager, here the user: reputation 30
// gives 70, above 100 gives 0. Measure 35 with the strength held at 60:
// the band (60 - 50 + 99) / 10 = 10 reads -17, so c = -22; on his baseline
// 78; ten below it in his second month c loses 30: -52 + 10 + 100 = 58.
TEST_F(StandingWorldTest, TheManagersReputationAndOverallPerformance) {
    UserManager* user = world_->Users().CurrentUser();
    ASSERT_NE(user, nullptr);
    user->reputation = 30;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 9, Chairman()), 70);
    user->reputation = 120;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 9, Chairman()), 0);

    club_->m_strength_override = 60;
    ASSERT_EQ(club_->ClampedTeamStrength(), 60);
    user->reputationBaseline = 50;
    user->reputation = 50;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 35, Chairman()), 78);
    EXPECT_EQ(Measure(ManagerStanding::kFirstTeamCoach, 35, Chairman()), 78)
        << "every character has measure 35";
    user->reputation = 40;
    club_->GetRoster()->managerArrivedAt = Now() - 2 * kMinutesPerMonth - 1440;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 35, Chairman()), 58);
    // From month five on the time in post no longer counts: -22 + 10 + 100.
    club_->GetRoster()->managerArrivedAt = Now() - 7 * kMinutesPerMonth;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 35, Chairman()), 88);
    // Held within 0..100.
    EXPECT_EQ(ManagerPerformanceValue(1, 100, 0, 0), 100);
    EXPECT_EQ(ManagerPerformanceValue(99, 0, 200, 9), 0);
}

// Measures 10 and 28: the user's four training figures start at 0, so a
// club with a first-team coach reads 100 - 4 x 100 / 8 = 50; the figures'
// ends give 0 and 100.
TEST_F(StandingWorldTest, TrainingFiguresAreJudgedWithAFirstTeamCoach) {
    ClubRoster& roster = *club_->GetRoster();
    if (!roster.GetFirstTeamCoach()) roster.HireCoaches();
    ASSERT_NE(roster.GetFirstTeamCoach(), nullptr);
    EXPECT_EQ(Measure(ManagerStanding::kFirstTeamCoach, 10, roster.GetFirstTeamCoach()->GetRef()), 50);
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 28, Chairman()), 50);
    EXPECT_EQ(TrainingValue(4.0f), 0);
    EXPECT_EQ(TrainingValue(-4.0f), 100);
    EXPECT_EQ(TrainingValue(1.0f), 37);  // 100 - 62.5
}

// Measure 14 is the player's morale as it stands; measure 30 waits for an
// injury that is at least half over.
TEST_F(StandingWorldTest, FormAndRecoveryOfAPlayer) {
    Player* player = SquadPlayer(3);
    ASSERT_NE(player, nullptr);
    player->SetMorale(37);
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 14, player->GetRef()), 37);
    Injury& injury = player->GetInjury();
    injury.kind = 3;
    injury.duration = 20 * 1440;
    injury.start = Now() - 9 * 1440;
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 30, player->GetRef()), -1);
    injury.start = Now() - 10 * 1440;
    // Medical level 5 of 11 (the physio the club starts with): the six
    // levels missing give 600 / 11 = 54.
    ASSERT_EQ(club_->MedicalLevel(), 5);
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 30, player->GetRef()), 54);
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 30, player->GetRef()),
              Measure(ManagerStanding::kUserPlayer, 27, player->GetRef()));
    injury.start = Now() - 20 * 1440;
    EXPECT_EQ(Measure(ManagerStanding::kUserPlayer, 30, player->GetRef()), -1) << "healed";
}

// Measure 26: the average crowd in percent of the capacity; before any home
// match the base attendance stands in. 95 % gives 50, 90 % 100, a full
// ground 0; no capacity -1.
TEST_F(StandingWorldTest, PercentageOfTheStadiumUsed) {
    Stadium* stadium = refs::ToStadium(club_->m_stadium);
    ASSERT_NE(stadium, nullptr);
    stadium->capacity = 10000;
    struct Case {
        std::uint32_t crowd;
        std::int32_t value;
    };
    for (const Case c : {Case{9500, 50}, Case{9000, 100}, Case{9100, 90}, Case{10000, 0}, Case{12000, 0}}) {
        club_->m_attendance_word = Club::BaseAttendance::Set(club_->m_attendance_word, c.crowd);
        EXPECT_EQ(club_->AverageAttendance(), static_cast<std::int32_t>(c.crowd));
        EXPECT_EQ(Measure(ManagerStanding::kSupporters, 26, ObjectRef(kUserClub, 62)), c.value) << c.crowd;
    }
    EXPECT_EQ(StadiumUsedValue(500, 0), -1);
}

// Measure 34 (the chairman only): a quarter of the new ground's cost in
// the ledger gives 0, nothing or a debt 100; no cost -1. 4,000,000 against
// 500,000: 100 - 12 x 4 = 52.
TEST_F(StandingWorldTest, AffordabilityOfANewStadium) {
    UserManager* user = world_->Users().CurrentUser();
    user->ledger.balance = 2000000000;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 34, Chairman()), 0);
    user->ledger.balance = 0;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 34, Chairman()), 100);
    user->ledger.balance = -5;
    EXPECT_EQ(Measure(ManagerStanding::kChairman, 34, Chairman()), 100);
    EXPECT_EQ(standing_.Measure(ManagerStanding::kUserPlayer, 34), nullptr);
    EXPECT_EQ(AffordabilityValue(4000000, 500000), 52);
    EXPECT_EQ(AffordabilityValue(4000000, 1000001), 0);
    EXPECT_EQ(AffordabilityValue(0, 5), -1);
}

// Slots 21 and 22 need an available player: one still settling in (bits
// 15-18 of his form word) is not; an injury does not make him unavailable.
TEST_F(StandingWorldTest, AvailableMeansNotSettlingIn) {
    Player* player = SquadPlayer(2);
    ASSERT_NE(player, nullptr);
    MessagePostRecorder recorder;
    player->SetSettlingMonths(3);
    EXPECT_EQ(standing_.Reaction(21)(player->GetRef(), 10), 0);
    EXPECT_EQ(recorder.Count(1772), 0);
    player->SetSettlingMonths(0);
    player->GetInjury().kind = 3;
    player->GetInjury().start = Now();
    player->GetInjury().duration = 10 * 1440;
    ASSERT_TRUE(player->IsInjured());
    EXPECT_EQ(standing_.Reaction(21)(player->GetRef(), 10), 1);
    EXPECT_EQ(recorder.Count(1772), 1);
}

// Slots 11 and 12: 1052 names the first-team coach for an outfield player
// and the goalkeeping coach for a goalkeeper; each refuses the other.
TEST_F(StandingWorldTest, CoachesPlanForOutfieldPlayersAndGoalkeepers) {
    ClubRoster& roster = *club_->GetRoster();
    club_->m_strength_override = 80;
    if (!roster.GetFirstTeamCoach() || !roster.GetGoalkeepingCoach()) roster.HireCoaches();
    ASSERT_NE(roster.GetFirstTeamCoach(), nullptr);
    ASSERT_NE(roster.GetGoalkeepingCoach(), nullptr);
    Player* keeper = SquadPlayer(kGroupGoalkeeper);
    Player* forward = SquadPlayer(3);
    ASSERT_NE(keeper, nullptr);
    ASSERT_NE(forward, nullptr);
    MessagePostRecorder recorder;
    EXPECT_EQ(standing_.Reaction(11)(keeper->GetRef(), 50), 0);
    EXPECT_EQ(standing_.Reaction(12)(forward->GetRef(), 50), 0);
    EXPECT_EQ(recorder.Count(1052), 0);
    EXPECT_EQ(standing_.Reaction(11)(forward->GetRef(), 50), 1);
    ASSERT_NE(recorder.Last(1052), nullptr);
    EXPECT_EQ(recorder.Last(1052)->args.at(0), MessageArg(roster.GetFirstTeamCoach()->GetRef()));
    EXPECT_EQ(standing_.Reaction(12)(keeper->GetRef(), 50), 1);
    EXPECT_EQ(recorder.Last(1052)->args.at(0), MessageArg(roster.GetGoalkeepingCoach()->GetRef()));
}

// Slot 17: the physio reports once the injury is at least half over.
TEST_F(StandingWorldTest, ThePhysioReportsOnAHalfHealedInjury) {
    ClubRoster& roster = *club_->GetRoster();
    if (!roster.GetPhysio()) roster.HirePhysio();
    ASSERT_NE(roster.GetPhysio(), nullptr);
    Player* player = SquadPlayer(1);
    ASSERT_NE(player, nullptr);
    Injury& injury = player->GetInjury();
    injury.kind = 3;
    injury.duration = 20 * 1440;
    injury.start = Now() - 5 * 1440;
    MessagePostRecorder recorder;
    EXPECT_EQ(standing_.Reaction(17)(player->GetRef(), 50), 0);
    injury.start = Now() - 12 * 1440;
    EXPECT_EQ(standing_.Reaction(17)(player->GetRef(), 50), 1);
    ASSERT_NE(recorder.Last(997), nullptr);
    EXPECT_EQ(recorder.Last(997)->args.at(0), MessageArg(roster.GetPhysio()->GetRef()));
    EXPECT_EQ(recorder.Last(997)->args.at(1), MessageArg(player->GetRef()));
}

// Slot 24: older than 20, a transfer request (289); a younger player whose
// squad status has its high bit (third or fourth choice) asks for a loan
// (347), another asks for a transfer; a listed player says nothing.
TEST_F(StandingWorldTest, APlayerAsksToLeaveOrToGoOnLoan) {
    Player* player = SquadPlayer(2, 1);
    ASSERT_NE(player, nullptr);
    struct Case {
        std::int32_t age, squadStatus, message;
    };
    for (const Case c :
         {Case{25, 3, 289}, Case{19, 2, 347}, Case{19, 3, 347}, Case{19, 1, 289}, Case{20, 2, 347}}) {
        MessagePostRecorder recorder;
        SetAge(*player, c.age);
        ASSERT_EQ(player->GetAge(), static_cast<std::uint32_t>(c.age));
        player->SetSquadStatus(c.squadStatus);
        EXPECT_EQ(standing_.Reaction(24)(player->GetRef(), 50), 1);
        ASSERT_EQ(recorder.Posts().size(), 1u) << c.age << " " << c.squadStatus;
        EXPECT_EQ(recorder.Posts()[0].id, c.message) << c.age << " " << c.squadStatus;
    }
    player->StoreTransferStatus(16);
    MessagePostRecorder recorder;
    EXPECT_EQ(standing_.Reaction(24)(player->GetRef(), 50), 0);
    EXPECT_TRUE(recorder.Posts().empty());
}

// Slot 98: the fourth step of the supporters' unrest: 1280, the chairman's
// 1283, and a new chairman at the user's club (1286, the user's reputation
// up by 10).
TEST_F(StandingWorldTest, TheLastUnrestStepBringsANewChairman) {
    UserManager* user = world_->Users().CurrentUser();
    const std::int32_t reputation = user->reputation;
    MessagePostRecorder recorder;
    EXPECT_EQ(standing_.Reaction(98)(ObjectRef(kUserClub, 62), 90), 1);
    EXPECT_EQ(recorder.Count(1280), 1);
    ASSERT_NE(recorder.Last(1283), nullptr);
    EXPECT_EQ(recorder.Last(1283)->subject, Chairman());
    EXPECT_EQ(recorder.Count(1286), 1);
    EXPECT_EQ(user->reputation, reputation + 10);
    // The earlier steps only post 1280.
    recorder.Clear();
    EXPECT_EQ(standing_.Reaction(97)(ObjectRef(kUserClub, 62), 90), 1);
    EXPECT_EQ(recorder.Count(1280), 1);
    EXPECT_EQ(recorder.Count(1283) + recorder.Count(1286), 0);
}

// Slots 32 and 42: the board calls (22, 1222) only when no match of the
// user's club starts within three days.
TEST_F(StandingWorldTest, TheBoardCallsOnlyAwayFromMatchDays) {
    AdvanceDays(40);
    const FixtureSystem* fixtures = CurrentFixtureSystem();
    ASSERT_NE(fixtures, nullptr);
    const Fixture* next = fixtures->FindNextFixture(club_->m_ref, ObjectRef(), 0, 0);
    ASSERT_NE(next, nullptr);
    MessagePostRecorder recorder;
    world_->Clock().SetMinutes(next->KickOffMinutes() - 2 * 1440);
    EXPECT_EQ(standing_.Reaction(32)(Chairman(), 90), 0);
    EXPECT_EQ(standing_.Reaction(42)(Chairman(), 90), 0);
    EXPECT_TRUE(recorder.Posts().empty());
    world_->Clock().SetMinutes(next->KickOffMinutes() - 4 * 1440);
    EXPECT_EQ(standing_.Reaction(32)(Chairman(), 90), 1);
    EXPECT_EQ(standing_.Reaction(42)(Chairman(), 90), 1);
    EXPECT_EQ(recorder.Count(22), 1);
    EXPECT_EQ(recorder.Count(1222), 1);
}

// The job-offer switch is cleared by the daily turn of a user without a club.
TEST_F(StandingWorldTest, AJoblessUsersDayClearsTheJobOfferSwitch) {
    world_->Standing().SetJobOfferSwitch(true);
    UserManager* user = world_->Users().CurrentUser();
    GameClock day = world_->Clock();
    day.SetFlags(GameClock::kNewDay);
    user->DailyUpdate(day, 0);
    EXPECT_TRUE(world_->Standing().JobOfferSwitch()) << "a user with a club keeps it";
    user->SetClub(ObjectRef());
    user->DailyUpdate(day, 0);
    EXPECT_FALSE(world_->Standing().JobOfferSwitch());
}

// The standing keeps at most 50 players of the user's squad (the first 50
// of the roster's list); a longer squad is cut, never written past the list.
TEST_F(StandingWorldTest, ThePlayersListStopsAtItsCapacityOf50) {
    ClubRoster& roster = *club_->GetRoster();
    for (std::int32_t index = 1; roster.ListSquadPlayers(nullptr) < 60; ++index) {
        Club* other = world_->Clubs().GetItem(static_cast<std::uint16_t>(index));
        ASSERT_NE(other, nullptr) << "not enough players in the sample world";
        if (other == club_) continue;
        RefList players;
        other->GetRoster()->ListSquadPlayers(&players);
        for (std::int32_t n = 0; n < players.Count(); ++n) roster.AppendMember(*players.At(n));
    }
    RefList all;
    roster.ListSquadPlayers(&all);
    ASSERT_GE(all.Count(), 60);
    standing_.RefreshSubjects();
    ASSERT_EQ(standing_.Players().Count(), 50);
    for (std::int32_t n = 0; n < 50; ++n) EXPECT_EQ(*standing_.Players().At(n), *all.At(n)) << n;
}

}  // namespace
}  // namespace varnok
