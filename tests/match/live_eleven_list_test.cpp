// List code 45 on the watched match: the user's side's eleven players on the
// pitch, as the request processor gives them to the match screens.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "competitions/fixture.h"
#include "people/tactic.h"
#include "people/user_manager.h"
#include "tests/match/live_match_world.h"
#include "world/game_world.h"
#include "world/request_processor.h"
#include "world/result_list.h"
#include "world/user_table.h"

namespace varnok {
namespace {

const ResultRow kGuard{{0xBEEF, 0xEE}, {0xBEEF, 0xEE}};

class LiveElevenListTest : public ::testing::Test {
protected:
    // Runs code 45 with `capacity` rows and a guard row behind them; the
    // request starts with a stale count of 7.
    ListRequest Run(std::int32_t capacity) {
        rows_.assign(static_cast<std::size_t>(capacity) + 1, ResultRow{});
        rows_.back() = kGuard;
        ListRequest request;
        request.rows = rows_.data();
        request.capacity = capacity;
        request.count = 7;
        w_.World().Processor().SetPending(&request, kListLiveEleven);
        w_.World().Processor().Dispatch();
        w_.World().Processor().SetPending(nullptr, 0);
        request.rows = nullptr;
        return request;
    }
    // The user's own line-up: the players of his preferred tactic's slots.
    std::vector<ObjectRef> UsersEleven() {
        std::vector<ObjectRef> out;
        const Tactic* tactic = w_.User().PreferredTactic();
        if (!tactic) return out;
        for (std::int32_t s = 0; s < 11; ++s)
            out.push_back(tactic->slots[static_cast<std::size_t>(s)].player);
        return out;
    }
    std::vector<ObjectRef> Listed(const ListRequest& request) {
        std::vector<ObjectRef> out;
        for (std::int32_t i = 0; i < request.count; ++i)
            out.push_back(rows_[static_cast<std::size_t>(i)].primary);
        return out;
    }

    test::LiveMatchWorld w_;
    std::vector<ResultRow> rows_;
};

TEST_F(LiveElevenListTest, Code45HasABuilder) {
    EXPECT_TRUE(RequestProcessor::HasBuilder(kListLiveEleven));
}

TEST_F(LiveElevenListTest, WithoutAWatchedMatchTheListIsEmpty) {
    const ListRequest request = Run(11);
    EXPECT_EQ(request.done, 1);
    EXPECT_EQ(request.count, 0);
    EXPECT_EQ(rows_.back().primary, kGuard.primary);
}

// The user manages the home club (players 1..16): his side lists his own
// line-up in slot order, whichever end of the fixture his club is at.
TEST_F(LiveElevenListTest, TheUsersSideListsHisLineUpInSlotOrderAtHomeAndAway) {
    const std::vector<ObjectRef> eleven = UsersEleven();
    ASSERT_EQ(eleven.size(), 11u);
    for (const ObjectRef& p : eleven) {
        EXPECT_EQ(p.type, ObjectType::kPlayer);
        EXPECT_GE(p.index, test::LiveMatchWorld::kHomeFirstPlayer);
        EXPECT_LT(p.index, test::LiveMatchWorld::kHomeFirstPlayer + test::LiveMatchWorld::kSquad);
    }
    for (const bool userAtHome : {true, false}) {
        Fixture& fixture = w_.LeagueFixture();
        fixture.SetHomeId(userAtHome ? test::LiveMatchWorld::kHomeClub : test::LiveMatchWorld::kAwayClub);
        fixture.SetAwayId(userAtHome ? test::LiveMatchWorld::kAwayClub : test::LiveMatchWorld::kHomeClub);
        ASSERT_TRUE(w_.Match().SetupFixture(&fixture));
        const ListRequest request = Run(20);
        EXPECT_EQ(request.done, 1);
        EXPECT_EQ(Listed(request), eleven) << (userAtHome ? "home" : "away");
        w_.Match().Reset();
    }
}

TEST_F(LiveElevenListTest, AMatchTheUsersClubDoesNotPlayInListsNobody) {
    ASSERT_TRUE(w_.Match().SetupFixture(&w_.LeagueFixture()));
    w_.User().SetClub(ObjectRef());
    const ListRequest request = Run(11);
    EXPECT_EQ(request.done, 1);
    EXPECT_EQ(request.count, 0);
}

// A list shorter than the eleven stops at its capacity: its rows are the
// first slots and the row behind them is untouched.
TEST_F(LiveElevenListTest, AShortListHoldsTheFirstSlotsAndWritesNothingPastItsCapacity) {
    ASSERT_TRUE(w_.Match().SetupFixture(&w_.LeagueFixture()));
    const std::vector<ObjectRef> eleven = UsersEleven();
    for (const std::int32_t capacity : {1, 4, 10}) {
        const ListRequest request = Run(capacity);
        ASSERT_EQ(request.count, capacity);
        EXPECT_EQ(Listed(request), std::vector<ObjectRef>(eleven.begin(), eleven.begin() + capacity));
        EXPECT_EQ(rows_.back().primary, kGuard.primary) << capacity;
        EXPECT_EQ(rows_.back().secondary, kGuard.secondary) << capacity;
    }
    // No room at all: refused, the stale count stays.
    EXPECT_EQ(Run(0).count, 7);
}

}  // namespace
}  // namespace varnok
