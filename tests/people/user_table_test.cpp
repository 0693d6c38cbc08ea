// The users table and the user's job: creating users, the current-user
// queries, joining and leaving a club, sacking and the tactic operations.

#include <gtest/gtest.h>

#include <set>

#include "base/core_flags.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "inbox/message_post_recorder.h"
#include "people/club.h"
#include "people/club_roster.h"
#include "people/player.h"
#include "people/team_sheet.h"
#include "people/user_manager.h"
#include "tests/people/people_world.h"
#include "world/object_resolve.h"
#include "world/user_table.h"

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
TEST_F(UserTableTest, a_club_searching_for_a_manager_answers_the_users_application) {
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
            EXPECT_EQ(post->subject, ObjectRef(1, kChairmanRefType));
        } else {
            EXPECT_EQ(post->subject, searching.m_ref);
        }
    }
}

// A new chairman at the user's club: his counter takes the draw (the
// first minimal-standard step from 54321 is 912973047, 247 mod 256), or 31
// less when the draw equals the old counter; 1286 about the chairman names the
// club and his reputation rises by 10. A computer club keeps its chairman.
TEST_F(UserTableTest, a_new_chairman_always_changes_the_users_counter) {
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
        EXPECT_EQ(post->subject, ObjectRef(1, kChairmanRefType));
        ASSERT_EQ(post->args.size(), 1u);
        EXPECT_EQ(post->args[0].AsRef(), club_->m_ref);
    }
}

TEST_F(UserTableTest, without_a_current_user_every_query_is_empty) {
    EXPECT_TRUE(users().GetCurrentUserRef().IsNull());
    EXPECT_TRUE(users().GetCurrentClubRef().IsNull());
    EXPECT_EQ(users().GetCurrentClub(), nullptr);
    EXPECT_EQ(users().FindUserByClub(ObjectRef(1, 15)), nullptr);
    EXPECT_EQ(users().FindUserByPlayer(ObjectRef(3, 3)), nullptr);
    EXPECT_EQ(CurrentUserManager(), nullptr);
    EXPECT_EQ(users().SumChecksums(), 0u);
}

TEST_F(UserTableTest, a_new_game_table_takes_one_user) {
    const ObjectRef user = AddUser(ObjectRef());
    EXPECT_EQ(user, ObjectRef(1, 23));
    EXPECT_TRUE(AddUser(ObjectRef()).IsNull());
    EXPECT_EQ(users().UsedCount(), 1);
    EXPECT_EQ(users().GetCurrentUserRef(), user);
    EXPECT_EQ(refs::ToPerson(user), users().CurrentUser());
}

TEST_F(UserTableTest, a_club_managed_by_a_user_takes_no_second_user) {
    ASSERT_EQ(users().Create(UserTable::kLoadedCapacity), 0);
    ASSERT_FALSE(AddUser(ObjectRef(1, 15)).IsNull());
    EXPECT_TRUE(AddUser(ObjectRef(1, 15), false).IsNull());
    EXPECT_EQ(users().UsedCount(), 1);
}

TEST_F(UserTableTest, joining_a_club_makes_it_human_run) {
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

TEST_F(UserTableTest, sacking_waits_for_the_switch_and_then_ends_the_job) {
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

TEST_F(UserTableTest, resigning_keeps_the_reputation_whatever_the_switch) {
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
TEST_F(UserTableTest, penalty_order_and_a_departed_taker) {
    AddUser(ObjectRef(1, 15));
    UserManager& user = *users().CurrentUser();
    Tactic& tactic = *user.PreferredTactic();
    for (std::uint16_t s = 0; s < 11; ++s) tactic.slots[s].player = ObjectRef(static_cast<std::uint16_t>(s + 1), 3);
    user.RefreshPenaltyOrder();
    for (std::uint16_t i = 0; i < 10; ++i) EXPECT_EQ(user.penaltyOrder[i], ObjectRef(static_cast<std::uint16_t>(11 - i), 3));
    // A player not in the order changes nothing.
    user.OnPlayerLeft(ObjectRef(14, 3));
    for (std::uint16_t i = 0; i < 10; ++i) EXPECT_EQ(user.penaltyOrder[i], ObjectRef(static_cast<std::uint16_t>(11 - i), 3));
    // The first taker leaves: slot 0's player (the only one not listed)
    // takes his place and the club's penalty role.
    user.OnPlayerLeft(ObjectRef(11, 3));
    EXPECT_EQ(user.penaltyOrder[0], ObjectRef(1, 3));
    EXPECT_EQ(club_->GetRoleHolder(7), ObjectRef(1, 3));
}

// Filling the preferred tactic gives every slot a different squad player and
// puts a player of exactly the slot's position there when one is free.
TEST_F(UserTableTest, filling_the_tactic_prefers_exact_positions) {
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
TEST_F(UserTableTest, an_unemployed_users_holiday) {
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
