// The users table and the user's job: creating users, the current-user
// queries, joining and leaving a club, sacking and the tactic operations.

#include "world/user_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "base/core_flags.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_definition_table.h"
#include "competitions/competition_system.h"
#include "economy/contract_list.h"
#include "economy/loan.h"
#include "economy/offer.h"
#include "economy/player_contract.h"
#include "economy/user_stadium.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/player_database.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "tests/competitions/definition_builder.h"
#include "tests/people/people_world.h"
#include "world/club_table.h"
#include "world/game_clock.h"
#include "world/game_world.h"
#include "world/object_resolve.h"
#include "world/stadium.h"

namespace varnok {
namespace {

class UserTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.SetNow(PackedDate::Make(2006, 7, 3).ToMinutes());
        ASSERT_EQ(world_.World().Clubs().CreateTable(), 0);
        ASSERT_EQ(world_.World().Players().Create(), 0);
        ASSERT_EQ(users().Create(UserTable::kNewGameCapacity), 0);
        club_ = &test::AddTestClub(world_.World(), 1);
        // Positions 1..14 for players 1..14 (the squad).
        for (std::uint16_t i = 1; i <= 14; ++i) {
            test::AddTestPlayer(world_.World(), i, static_cast<std::uint8_t>(i), 40 + i);
            club_->GetRoster()->AddMember(ObjectRef(i, 3));
        }
    }
    void TearDown() override { GetCoreFlags() = CoreFlags{}; }

    UserTable& users() { return world_.World().Users(); }

    ObjectRef AddUser(ObjectRef club, bool current = true) {
        UserNameRecord record;
        std::snprintf(record.firstName, sizeof(record.firstName), "Ann");
        std::snprintf(record.surname, sizeof(record.surname), "Lee");
        record.club = club;
        return users().AddUser(record, current);
    }

    test::PeopleWorld world_{{}, {}};
    Club* club_ = nullptr;
};

// A club without a manager searching a week after the last one left, with
// the current user's application for the job (flag clear) among the
// applicants: accepted, he becomes the pending manager and hears of it by
// message 42 when jobless, through his chairman (48, about {club 1, 13},
// second reference the club) when he manages club 1; refused (ability 10
// against a strength of 90), he gets 45 and the club keeps searching.
TEST_F(UserTableTest, AClubSearchingForAManagerAnswersTheUsersApplication) {
    struct Case {
        const char* name;
        bool employed;
        std::int32_t ability, strength, message;
        bool pending;
    } cases[] = {
        {"jobless_accepted", false, 90, 30, 42, true},
        {"employed_accepted", true, 90, 30, 48, true},
        {"refused", false, 10, 90, 45, false},
    };
    Club& searching = test::AddTestClub(world_.World(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        users().Clear();
        ASSERT_EQ(users().Create(UserTable::kNewGameCapacity), 0);
        const ObjectRef ref = AddUser(c.employed ? club_->m_ref : ObjectRef());
        UserManager* user = CurrentUserManager();
        ASSERT_NE(user, nullptr);
        user->SetAbility(c.ability);
        searching.m_strength_override = c.strength;
        searching.m_pending_manager = ObjectRef();
        ASSERT_EQ(user->AddJobApplication(searching.m_ref, 0), 0);
        searching.GetRoster()->managerLeftAt = 0;
        world_.SetNow(20000);
        MessagePostRecorder recorder;
        searching.FindNewManager();
        EXPECT_EQ(searching.m_pending_manager, c.pending ? ref : ObjectRef());
        const RecordedPost* post = recorder.Last(c.message);
        ASSERT_NE(post, nullptr);
        if (c.message == 48) {
            EXPECT_EQ(post->subject, ObjectRef(1, ObjectType::kChairman));
        } else {
            EXPECT_EQ(post->subject, searching.m_ref);
        }
    }
}

// A new chairman at the user's club: his counter takes the draw (the
// first minimal-standard step from 54321 is 912973047, 247 mod 256), or 31
// less when the draw equals the old counter; 1286 about the chairman names the
// club and his reputation rises by 10. A computer club keeps its chairman.
TEST_F(UserTableTest, ANewChairmanAlwaysChangesTheUsersCounter) {
    struct Case {
        const char* name;
        bool userClub;
        std::uint8_t before, after;
        std::int32_t reputation;
    } cases[] = {
        {"new_draw", true, 9, 247, 60},
        {"equal_draw_moves_by_31", true, 247, 216, 60},
        {"computer_club", false, 9, 9, 50},
    };
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    Club& computer = test::AddTestClub(world_.World(), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user.chairmanSeed = c.before;
        user.reputation = 50;
        SetGlobalRandomState(54321u);
        MessagePostRecorder recorder;
        (c.userClub ? *club_ : computer).ReplaceChairman();
        EXPECT_EQ(user.chairmanSeed, c.after);
        EXPECT_EQ(user.reputation, c.reputation);
        const RecordedPost* post = recorder.Last(1286);
        if (!c.userClub) {
            EXPECT_EQ(post, nullptr);
            EXPECT_EQ(GlobalRandomState(), 54321u);
            continue;
        }
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->subject, ObjectRef(1, ObjectType::kChairman));
        ASSERT_EQ(post->args.size(), 1u);
        EXPECT_EQ(post->args[0].AsRef(), club_->m_ref);
        // Every chairman figure of the user's club reads the new counter.
        EXPECT_EQ(club_->ChairmanCounter(), c.after);
        EXPECT_EQ(club_->ChairmanSeed(), 1u + world_.World().WorldSeed() + c.after);
        EXPECT_EQ(computer.ChairmanCounter(), 0u);
    }
}

TEST_F(UserTableTest, WithoutACurrentUserEveryQueryIsEmpty) {
    EXPECT_TRUE(users().GetCurrentUserRef().IsNull());
    EXPECT_TRUE(users().GetCurrentClubRef().IsNull());
    EXPECT_EQ(users().GetCurrentClub(), nullptr);
    EXPECT_EQ(users().FindUserByClub(ObjectRef(1, 15)), nullptr);
    EXPECT_EQ(users().FindUserByPlayer(ObjectRef(3, 3)), nullptr);
    EXPECT_EQ(CurrentUserManager(), nullptr);
    EXPECT_EQ(users().SumChecksums(), 0u);
}

TEST_F(UserTableTest, ANewGameTableTakesOneUser) {
    const ObjectRef user = AddUser(ObjectRef());
    EXPECT_EQ(user, ObjectRef(1, 23));
    EXPECT_TRUE(AddUser(ObjectRef()).IsNull());
    EXPECT_EQ(users().UsedCount(), 1);
    EXPECT_EQ(users().GetCurrentUserRef(), user);
    EXPECT_EQ(refs::ToPerson(user), users().CurrentUser());
}

TEST_F(UserTableTest, AClubManagedByAUserTakesNoSecondUser) {
    ASSERT_EQ(users().Create(UserTable::kLoadedCapacity), 0);
    ASSERT_FALSE(AddUser(ObjectRef(1, 15)).IsNull());
    EXPECT_TRUE(AddUser(ObjectRef(1, 15), false).IsNull());
    EXPECT_EQ(users().UsedCount(), 1);
}

TEST_F(UserTableTest, JoiningAClubMakesItHumanRun) {
    const ObjectRef ref = AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    EXPECT_EQ(user.GetClubRef(), ObjectRef(1, 15));
    EXPECT_EQ(club_->GetRoster()->GetManager(), ref);
    EXPECT_TRUE(club_->IsHumanManaged());
    EXPECT_EQ(user.jobsTaken, 1);
    EXPECT_EQ(user.userFlags & (1u << 0 | 1u << 1 | 1u << 6 | 1u << 7), 0u);
    EXPECT_NE(user.userFlags & 1u << 12, 0u);
    EXPECT_EQ(users().FindUserByClub(ObjectRef(1, 15)), &user);
    EXPECT_EQ(users().FindUserByPlayer(ObjectRef(5, 3)), &user);
    EXPECT_EQ(users().FindUserByPlayer(ObjectRef(900, 3)), nullptr);
    EXPECT_EQ(users().GetCurrentClub(), club_);
    // The coach plans the training from joining on.
    EXPECT_TRUE(user.schedule.CoachPlans());
    // Re-adding him to his own club changes nothing.
    user.SetClub(ObjectRef(1, 15));
    EXPECT_EQ(user.jobsTaken, 1);
}

TEST_F(UserTableTest, SackingWaitsForTheSwitchAndThenEndsTheJob) {
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    user.reputation = 40;
    user.positionHistory[0] = 4;
    user.penaltyOrder[0] = ObjectRef(3, 3);
    GetCoreFlags().m_user_sackings = 1;
    user.OnSacked();
    EXPECT_EQ(user.GetClubRef(), ObjectRef(1, 15));
    EXPECT_TRUE(club_->IsHumanManaged());

    GetCoreFlags().m_user_sackings = 0;
    user.OnSacked();
    EXPECT_TRUE(user.GetClubRef().IsNull());
    EXPECT_FALSE(club_->IsHumanManaged());
    EXPECT_TRUE(club_->GetRoster()->GetManager().IsNull());
    EXPECT_EQ(user.reputation, 33);
    EXPECT_EQ(user.reputationBaseline, 33);
    EXPECT_GT(club_->m_approach_block_until, 0u);
    EXPECT_EQ(user.positionHistory[0], 0);
    EXPECT_TRUE(user.penaltyOrder[0].IsNull());
    EXPECT_EQ(user.expectationCountdown, -1);
}

TEST_F(UserTableTest, ResigningKeepsTheReputationWhateverTheSwitch) {
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    user.reputation = 40;
    GetCoreFlags().m_user_sackings = 1;
    user.Resign();
    EXPECT_TRUE(user.GetClubRef().IsNull());
    EXPECT_EQ(user.reputation, 40);
}

// The penalty takers are the preferred tactic's slots 10 down to 1; a
// departed taker is replaced by the next slot's player not yet listed.
TEST_F(UserTableTest, PenaltyOrderAndADepartedTaker) {
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    Tactic& tactic = *user.PreferredTactic();
    for (std::uint16_t s = 0; s < 11; ++s)
        tactic.slots[s].player = ObjectRef(static_cast<std::uint16_t>(s + 1), 3);
    user.RefreshPenaltyOrder();
    for (std::uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(user.penaltyOrder[i], ObjectRef(static_cast<std::uint16_t>(11 - i), 3));
    // A player not in the order changes nothing.
    user.OnPlayerLeft(ObjectRef(14, 3));
    for (std::uint16_t i = 0; i < 10; ++i)
        EXPECT_EQ(user.penaltyOrder[i], ObjectRef(static_cast<std::uint16_t>(11 - i), 3));
    // The first taker leaves: slot 0's player (the only one not listed)
    // takes his place and the club's penalty role.
    user.OnPlayerLeft(ObjectRef(11, 3));
    EXPECT_EQ(user.penaltyOrder[0], ObjectRef(1, 3));
    EXPECT_EQ(club_->GetRoleHolder(7), ObjectRef(1, 3));
}

// Filling the preferred tactic gives every slot a different squad player and
// puts a player of exactly the slot's position there when one is free.
TEST_F(UserTableTest, FillingTheTacticPrefersExactPositions) {
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    Tactic& tactic = *user.PreferredTactic();
    for (std::uint16_t s = 0; s < 11; ++s) {
        tactic.slots[s].position = static_cast<std::uint8_t>(11 - s);
        tactic.slots[s].player = ObjectRef(static_cast<std::uint16_t>(s + 1), 3);
    }
    ASSERT_EQ(user.FillPreferredTactic(), 1);
    std::set<std::uint16_t> seen;
    for (std::uint16_t s = 0; s < 11; ++s) {
        // Player p plays position p (fixture), so slot s gets player 11 - s.
        EXPECT_EQ(tactic.slots[s].player, ObjectRef(static_cast<std::uint16_t>(11 - s), 3)) << s;
        seen.insert(tactic.slots[s].player.index);
    }
    for (const ObjectRef& sub : tactic.substitutes) {
        EXPECT_TRUE(sub.IsPlayer());
        seen.insert(sub.index);
    }
    EXPECT_EQ(seen.size(), 16u);
}

// Without a club the holiday lasts 364 days from today; going on it sets
// the clock's target and stops the user's transfers (and, when asked, the
// background ones).
TEST_F(UserTableTest, AnUnemployedUsersHoliday) {
    AddUser(ObjectRef());
    UserManager& user = *users().CurrentUser();
    const std::uint32_t now = world_.World().Clock().GetMinutes();
    std::uint32_t start = 1;
    std::uint32_t end = 1;
    EXPECT_FALSE(user.GetHolidayWindow(nullptr, &end));
    ASSERT_TRUE(user.GetHolidayWindow(&start, &end));
    EXPECT_EQ(start, now + 524160u);
    EXPECT_EQ(end, 0u);
    ASSERT_EQ(user.GoOnHoliday(0), 1);
    EXPECT_EQ(world_.World().Clock().GetTarget(), now + 524160u);
    EXPECT_NE(GetCoreFlags().m_user_transfer_offers, 0u);
    EXPECT_EQ(GetCoreFlags().m_background_transfers, 0u);
    ASSERT_EQ(user.GoOnHoliday(1), 1);
    EXPECT_NE(GetCoreFlags().m_background_transfers, 0u);
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// Joining sets the user's stadium project up from the club's ground and
// takes userFlags bit 11 from the club's European entry; leaving ends the
// upgrade contracts of the club's facilities, the loans the club borrowed
// under him and his stadium project.
TEST_F(UserTableTest, JoiningAndLeavingRunTheStadiumFacilityLoanAndLeagueSteps) {
    GameWorld& world = world_.World();
    ASSERT_EQ(world.Stadiums().Create("Stadiums", 8), 0);
    ASSERT_EQ(world.Stadiums().AddAt(3), 3);
    world.Stadiums().GetItem(3)->SetCapacity(17000);
    club_->m_stadium = ObjectRef(3, 16);
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    UserStadium& project = world.GetUserStadium();
    // 17,000 seats are nearest to level 2 (17,500).
    EXPECT_EQ(project.stadium, ObjectRef(3, 16));
    EXPECT_EQ(project.currentLevel, 2);
    EXPECT_EQ(user.userFlags & (1u << 11), 0u) << "the club plays in no European competition";

    Offer* shop = club_->GetClubShop();
    ASSERT_NE(shop, nullptr);
    UpgradeTerms terms;
    shop->MakeRandom(2, terms);
    ASSERT_NE(shop->Accept(terms), 0);
    ASSERT_NE(world.Contracts().FindBySource(shop->ownRef), nullptr);
    test::AddTestPlayer(world, 40, 5, 60);
    const Loan* loan = world.Loans().RequestLoan(ObjectRef(40, 3), club_->m_ref);
    ASSERT_NE(loan, nullptr);
    const std::uint32_t loanState = loan->GetState();
    EXPECT_NE(loanState, 2u);
    EXPECT_EQ(project.StartProject(4), 1);

    user.Resign();
    EXPECT_EQ(world.Contracts().FindBySource(ObjectRef(1, ObjectType::kClubShop)), nullptr);
    EXPECT_EQ(world.Loans().FindByPlayerAndClub(ObjectRef(40, 3), ObjectRef(1, 15))->GetState(), 2u);
    EXPECT_FALSE(project.active);
    EXPECT_EQ(project.targetLevel, 0);
    EXPECT_EQ(project.currentLevel, 2) << "the ground keeps its size";
    EXPECT_EQ(user.userFlags & (1u << 11), 0u);
}

// Step 2 of the manager search: in a league with flag bit 0 and a season
// state other than 2, a jobless user is a candidate himself; for a user with
// a club, the squad players whose contract carries option C and no approach
// mark are, except in 2006. A chosen player's contract gets the mark, so he
// is not listed again; a player without a contract gives nobody.
TEST_F(UserTableTest, JoblessUsersAndWouldBeManagerPlayersAreManagerCandidates) {
    GameWorld& world = world_.World();
    ASSERT_EQ(
        world.Definitions().LoadDefinitionsFromBytes(test::BuildDefinitionFile({{.id = 1, .level = 1}})), 0);
    ASSERT_EQ(world.Definitions().GetItem(1), world.Definitions().Find(1));
    world.Definitions().Find(1)->SetActive(true);
    Club& searching = test::AddTestClub(world, 2);
    searching.m_league = ObjectRef(1, 21);
    world_.SetNow(PackedDate::Make(2007, 3, 1).ToMinutes());
    AddUser(ObjectRef(1, 15));
    auto contractOf = [&](std::uint16_t player) {
        Contract* contract =
            world.Contracts().FindActiveByClubAndHolder(ObjectRef(1, 15), ObjectRef(player, 3));
        return contract && contract->GetKind() == kPlayerContractKind ? static_cast<PlayerContract*>(contract)
                                                                      : nullptr;
    };
    ASSERT_NE(contractOf(5), nullptr) << "joining gave every player a contract";
    // Only players 5 and 6 would take a manager's job, and 6 has been
    // approached already.
    for (std::uint16_t i = 1; i <= 14; ++i) contractOf(i)->SetOptionFlags(false, false);
    contractOf(5)->SetOptionFlags(false, true);
    contractOf(6)->SetOptionFlags(false, true);
    contractOf(6)->MarkApproached();
    contractOf(7)->SetOptionFlags(true, false);

    std::vector<ObjectRef> candidates;
    EXPECT_EQ(searching.ListManagerCandidates(candidates), 1);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0], ObjectRef(5, 3));

    struct Case {
        const char* name;
        std::uint32_t year, seasonState;
        bool active;
    } closed[] = {
        {"in_2006", 2006, 0, true},
        {"season_state_2", 2007, 2, true},
        {"league_without_flag_bit_0", 2007, 0, false},
    };
    for (const Case& c : closed) {
        world_.SetNow(PackedDate::Make(c.year, 3, 1).ToMinutes());
        searching.m_kit_season_word = Club::SeasonState::Set(searching.m_kit_season_word, c.seasonState);
        world.Definitions().Find(1)->SetActive(c.active);
        EXPECT_EQ(searching.ListManagerCandidates(candidates), 0) << c.name;
    }
    world_.SetNow(PackedDate::Make(2007, 3, 1).ToMinutes());
    searching.m_kit_season_word = Club::SeasonState::Set(searching.m_kit_season_word, 0);
    world.Definitions().Find(1)->SetActive(true);

    // Chosen, he is marked and gone from the list.
    searching.ListManagerCandidates(candidates);
    EXPECT_EQ(searching.PickClosestCandidate(candidates), ObjectRef(5, 3));
    EXPECT_TRUE(contractOf(5)->IsApproached());
    EXPECT_EQ(searching.ListManagerCandidates(candidates), 0);
    // An approached player is skipped by the closest pick; one without a
    // contract gives nobody.
    EXPECT_TRUE(searching.PickClosestCandidate({ObjectRef(5, 3)}).IsNull());
    EXPECT_TRUE(searching.PickStrongestCandidate({ObjectRef(6, 3)}).IsNull());
    test::AddTestPlayer(world, 41, 5, 60);
    EXPECT_TRUE(searching.PickStrongestCandidate({ObjectRef(41, 3)}).IsNull());

    // A jobless user is a candidate himself.
    users().CurrentUser()->Resign();
    EXPECT_EQ(searching.ListManagerCandidates(candidates), 1);
    EXPECT_EQ(candidates.at(0), ObjectRef(1, 23));
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The league positions of the season stay through 30 June and are cleared
// by the season review the users' daily update runs on 1 July.
TEST_F(UserTableTest, LeaguePositionsAreKeptUntilTheFirstOfJuly) {
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    EXPECT_EQ(user.RecordLeaguePosition(3), 0);
    EXPECT_EQ(user.RecordLeaguePosition(1), 1);
    GameClock& clock = world_.World().Clock();
    clock.StartNewGame(PackedDate::Make(2007, 6, 29));
    clock.Advance(1440);
    ASSERT_EQ(clock.Date().Day(), 30);
    ASSERT_EQ(users().DailyUpdate(clock, 0), 0);
    EXPECT_EQ(user.positionHistory[0], 3);
    EXPECT_EQ(user.positionHistory[1], 1);
    clock.Advance(1440);
    ASSERT_EQ(clock.Date().Month(), 7);
    ASSERT_EQ(users().DailyUpdate(clock, 0), 0);
    EXPECT_EQ(user.positionHistory[0], 0);
    EXPECT_EQ(user.positionHistory[1], 0);
    EXPECT_EQ(user.RecordLeaguePosition(2), 0) << "the new season starts at the first byte";
}

}  // namespace
}  // namespace varnok

namespace varnok {
namespace {

// The eight leagues a job offer draws from.
constexpr std::uint32_t kOfferLeagueIds[] = {3, 4, 8, 9, 11, 14, 17, 20};

// A job offer on the jobless user's drawn day picks one of the four weakest
// clubs of the drawn league (by season-start strength), or one of all of
// them when the table has fewer than four. Every offer league holds the
// same clubs 2.. (season strengths 50, 40, 30, 20, 10, added weakest
// first), so the league draw does not matter. Seed 7: the league draw is
// 117649 and the pick draw 1977326743 (mod 4 = 3, mod 3 = 1, mod 2 = 1):
// the old "fourth from the end" would fall before a table of three.
TEST_F(UserTableTest, AJobOfferPicksAmongTheWeakestFourOrAllOfAShorterTable) {
    GameWorld& world = world_.World();
    std::vector<test::DefinitionFields> definitions;
    for (std::uint32_t id : kOfferLeagueIds) definitions.push_back({.id = id});
    ASSERT_EQ(world.Definitions().LoadDefinitionsFromBytes(test::BuildDefinitionFile(definitions)), 0);
    ASSERT_EQ(world.Competitions().Create("Comp Sys", 16), 0);
    std::vector<Competition*> leagues;
    std::int32_t slot = 1;
    for (std::uint32_t id : kOfferLeagueIds) {
        std::unique_ptr<CompetitionNode> node = std::make_unique<LeagueCompetition>();
        auto* league = static_cast<Competition*>(node.get());
        league->SetRef(ObjectRef(static_cast<std::uint16_t>(slot), ObjectType::kCompetitionNode));
        league->SetDefinition(ObjectRef(static_cast<std::uint16_t>(id), 21));
        league->SetRules2(Competition::PlayAmountField::Set(0, 2));
        league->SetFixturesMade(true);
        ASSERT_EQ(world.Competitions().Adopt(slot, node), slot);
        world.Definitions().Find(static_cast<std::int32_t>(id))->SetMainCompetition(league->GetRef());
        leagues.push_back(league);
        ++slot;
    }
    for (std::uint16_t c = 2; c <= 6; ++c) {
        Club& club = test::AddTestClub(world, c);
        club.m_scheme_strength_word =
            Club::SeasonStrength::Set(club.m_scheme_strength_word, 50u - 10u * (c - 2u));
    }
    AddUser(ObjectRef());
    UserManager& user = *users().CurrentUser();

    struct Case {
        const char* name;
        std::uint16_t clubs;
        std::uint16_t offered;
    } cases[] = {
        {"one_club", 1, 2},
        {"two_clubs", 2, 2},    // 1 from the end of [2, 3]
        {"three_clubs", 3, 3},  // 1 from the end of [2, 3, 4]
        {"five_clubs", 5, 3},   // 3 from the end of [2 .. 6]: never the strongest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Competition* league : leagues) {
            ASSERT_EQ(league->Table().Create("Comp Table", 8), 0);
            for (std::uint16_t k = c.clubs; k >= 1; --k) {
                ASSERT_NE(league->Table().AddClub(ObjectRef(static_cast<std::uint16_t>(k + 1), 15)), nullptr);
            }
        }
        for (std::uint16_t k = 2; k <= 6; ++k) world.Clubs().GetItem(k)->m_pending_manager = ObjectRef();
        for (std::uint16_t k = 2; k <= 6; ++k) user.RemoveJobApplication(ObjectRef(k, 15));
        GameClock& clock = world.Clock();
        clock.StartNewGame(PackedDate::Make(2007, 3, 1));
        clock.Advance(1440);
        user.jobOfferDay = static_cast<std::uint8_t>(clock.Date().Day());
        SetGlobalRandomState(7u);
        MessagePostRecorder recorder;
        user.DailyUpdate(clock, 0);
        const ObjectRef offered(c.offered, 15);
        EXPECT_EQ(world.Clubs().GetItem(c.offered)->m_pending_manager, user.GetRef());
        EXPECT_TRUE(user.HasJobApplication(offered));
        const RecordedPost* post = recorder.Last(280);
        ASSERT_NE(post, nullptr);
        EXPECT_EQ(post->subject, offered);
        EXPECT_EQ(recorder.Count(280), 1);
    }
}

// Replacing a departed substitute when every squad player is in the tactic
// already: the new player copies the position of a player drawn among the
// occupied slots of the world's player table (here every player plays
// position 11, so whichever is drawn, 11 it is) and joins the club; with no
// player in the world at all, nobody is made and the entry is unchanged.
TEST_F(UserTableTest, ASubstituteWithoutAFreeSquadPlayerIsReplacedByAPlayerLikeADrawnOne) {
    GameWorld& world = world_.World();
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    // Joining filled the squad to 16; every player of the world plays 11.
    for (std::int32_t i = 1; i < world.Players().SlotCount(); ++i) {
        if (Player* p = world.Players().GetItem(i)) {
            p->SetPositionCode(11);
            p->NormalisePosition();
        }
    }
    const std::uint8_t position = world.Players().GetItem(1)->GetPosition().Code();
    RefList squad;
    ASSERT_EQ(club_->GetRoster()->ListSquadPlayers(&squad), 16);
    const std::vector<ObjectRef> members(squad.begin(), squad.end());
    // Every tactic: the first eleven start, the other five are on the bench.
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        Tactic& tactic = *user.tactics.GetTactic(n);
        for (std::size_t s = 0; s < 11; ++s) tactic.slots[s].player = members[s];
        for (std::size_t s = 0; s < 5; ++s) tactic.substitutes[s] = members[11 + s];
    }
    const std::int32_t playersBefore = world.Players().UsedCount();
    SetGlobalRandomState(20061u);
    user.ReplacePlayerInTactics(members[12]);
    // One new player for the first tactic; the others take him as the squad
    // player none of them uses yet.
    EXPECT_EQ(world.Players().UsedCount(), playersBefore + 1);
    const ObjectRef made = user.tactics.GetTactic(0)->substitutes[1];
    ASSERT_TRUE(made.IsPlayer());
    for (const ObjectRef& member : members) EXPECT_NE(made, member);
    const Player* player = refs::ToPlayer(made);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPosition().Code(), position);
    EXPECT_EQ(player->GetClubRef(), club_->m_ref);
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        EXPECT_EQ(user.tactics.GetTactic(n)->substitutes[1], made) << n;
        EXPECT_EQ(user.tactics.GetTactic(n)->substitutes[0], members[11]) << n;
    }
}

TEST_F(UserTableTest, ASubstituteInAWorldWithoutPlayersStaysAsHeIs) {
    GameWorld& world = world_.World();
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    Tactic& tactic = *user.tactics.GetTactic(0);
    // No tactic of his names a player: each one leaving would be replaced.
    for (std::int32_t n = 0; n < kTacticSetSize; ++n) {
        for (TacticSlot& slot : user.tactics.GetTactic(n)->slots) slot.player = ObjectRef();
        user.tactics.GetTactic(n)->substitutes = {};
    }
    RefList squad;
    club_->GetRoster()->ListSquadPlayers(&squad);
    const std::vector<ObjectRef> members(squad.begin(), squad.end());
    for (const ObjectRef& member : members) club_->GetRoster()->RemoveMember(member);
    ASSERT_EQ(club_->GetRoster()->ListSquadPlayers(nullptr), 0);
    world.Players().DeleteAll();
    ASSERT_EQ(world.Players().UsedCount(), 0);
    // Named only now: a player leaving the user's club is replaced in his
    // tactics as he goes, which would refill the squad.
    tactic.substitutes[2] = ObjectRef(13, 3);
    user.ReplacePlayerInTactics(ObjectRef(13, 3));
    EXPECT_EQ(world.Players().UsedCount(), 0);
    EXPECT_EQ(tactic.substitutes[2], ObjectRef(13, 3));
}

// Joining a club that plays in a European competition (definition 31, its
// competition's table holding the club) sets userFlags bit 11; leaving
// clears it, and joining a club outside Europe leaves it clear.
TEST_F(UserTableTest, JoiningAClubInEuropeSetsBit11) {
    GameWorld& world = world_.World();
    ASSERT_EQ(world.Definitions().LoadDefinitionsFromBytes(
                  test::BuildDefinitionFile({{.id = 1}, {.id = 31, .cup = true}})),
              0);
    ASSERT_EQ(world.Competitions().Create("Comp Sys", 4), 0);
    std::unique_ptr<CompetitionNode> node = std::make_unique<CupCompetition>();
    auto* europe = static_cast<Competition*>(node.get());
    europe->SetRef(ObjectRef(1, ObjectType::kCompetitionNode));
    europe->SetDefinition(ObjectRef(31, 38));
    ASSERT_EQ(world.Competitions().Adopt(1, node), 1);
    ASSERT_EQ(europe->Table().Create("Comp Table", 4), 0);
    ASSERT_NE(europe->Table().AddClub(ObjectRef(1, 15)), nullptr);
    test::AddTestClub(world, 2);

    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    EXPECT_NE(user.userFlags & (1u << 11), 0u);
    user.Resign();
    EXPECT_EQ(user.userFlags & (1u << 11), 0u);
    user.SetClub(ObjectRef(2, 15));
    EXPECT_EQ(user.userFlags & (1u << 11), 0u);
    user.Resign();
    user.SetClub(ObjectRef(1, 15));
    EXPECT_NE(user.userFlags & (1u << 11), 0u);
}

}  // namespace
}  // namespace varnok
