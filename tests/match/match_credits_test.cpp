#include "match/match_credits.h"

#include <gtest/gtest.h>

#include "base/random.h"
#include "economy/player_contract.h"
#include "people/player.h"

namespace varnok {
namespace {

// Any pinned state: the credits draw nothing, so it must stay as it is.
constexpr std::uint32_t kPinnedState = 777u;

TEST(MatchCredits, DomesticAppearancesSetTheOverFourteenFlagAndNeverClearIt) {
    struct Step {
        std::int32_t count;
        std::int32_t stored;
        std::int32_t flag;
    };
    // Applied in order to one player.
    const Step steps[] = {
        {14, 14, 0},
        {15, 15, 1},
        {3, 3, 1},  // a later small count leaves the flag set
        {0, 0, 1},
    };
    Player player;  // a new player draws its own values: pin the state after it
    player.SetDomesticGoals(9);
    SetGlobalRandomState(kPinnedState);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.count);
        SetDomesticAppearances(player, s.count);
        EXPECT_EQ(player.GetDomesticAppearances(), s.stored);
        EXPECT_EQ(player.GetOverFourteenAppearances(), s.flag);
        EXPECT_EQ(player.GetDomesticGoals(), 9);  // the neighbouring field of the word
        EXPECT_EQ(GlobalRandomState(), kPinnedState);
    }
}

TEST(MatchCredits, TheStoredSevenBitCountDecidesTheFlag) {
    struct Case {
        std::int32_t count;
        std::int32_t stored;
        std::int32_t flag;
    };
    const Case cases[] = {
        {128, 0, 0},   // wraps to 0: not over 14
        {143, 15, 1},  // wraps to 15
        {127, 127, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Player player;
        SetGlobalRandomState(kPinnedState);
        SetDomesticAppearances(player, c.count);
        EXPECT_EQ(player.GetDomesticAppearances(), c.stored);
        EXPECT_EQ(player.GetOverFourteenAppearances(), c.flag);
        EXPECT_EQ(GlobalRandomState(), kPinnedState);
    }
}

// A domestic rated appearance raises the month's rated-match count (5 bits)
// and the appearance count (7 bits), each wrapping within its width; the
// flag follows the stored count. A European one leaves both alone.
TEST(MatchCredits, ARatedAppearanceRaisesTheDomesticCountsWithinTheirWidths) {
    struct Case {
        const char* what;
        bool european;
        std::int32_t appearances, monthMatches, flag;  // before
        std::int32_t appearancesAfter, monthMatchesAfter, flagAfter;
    };
    const Case cases[] = {
        {"fifteenth_sets_the_flag", false, 14, 3, 0, 15, 4, 1},
        {"both_wrap_and_the_flag_stays", false, 127, 31, 1, 0, 0, 1},
        {"wrapped_to_zero_sets_no_flag", false, 127, 31, 0, 0, 0, 0},
        {"european_leaves_them", true, 14, 3, 0, 14, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Player player;
        player.SetDomesticAppearances(c.appearances);
        player.SetMonthDomesticMatches(c.monthMatches);
        player.SetOverFourteenAppearances(c.flag);
        // The neighbouring fields of both words.
        player.SetEuropeanGoals(9);
        player.SetEuropeanAppearances(2);
        player.SetBetterThanTeam(1);
        player.SetGenerated(1);
        SetGlobalRandomState(kPinnedState);
        CreditRatedAppearance(player, 650, c.european);
        EXPECT_EQ(player.GetDomesticAppearances(), c.appearancesAfter);
        EXPECT_EQ(player.GetMonthDomesticMatches(), c.monthMatchesAfter);
        EXPECT_EQ(player.GetOverFourteenAppearances(), c.flagAfter);
        EXPECT_EQ(player.GetEuropeanGoals(), 9);
        EXPECT_EQ(player.GetEuropeanAppearances(), c.european ? 3 : 2);
        EXPECT_EQ(player.GetBetterThanTeam(), 1);
        EXPECT_TRUE(player.IsGenerated());
        EXPECT_EQ(GlobalRandomState(), kPinnedState);
    }
}

TEST(MatchCredits, ClauseCountersCountOnlyWhileTheirClauseIsSet) {
    struct Step {
        const char* what;
        std::uint8_t flags;
        bool goals;  // AddGoalClauseCount, else AddAppearanceClauseCount
        std::int32_t n;
        std::uint32_t answer;  // of AddAppearanceClauseCount
        std::int32_t goalCount;
        std::int32_t appearanceCount;
    };
    // Applied in order to one contract whose counter word starts with clean
    // sheets 5 (bits 7-9) and both clause counters 0.
    const std::uint32_t start = 5u << 7;
    const Step steps[] = {
        {"goal_clause_clear", 0, true, 3, 0, 0, 0},
        {"goal_clause_set", PlayerContract::kClause2Set, true, 127, 0, 127, 0},
        {"goal_counter_wraps", PlayerContract::kClause2Set, true, 1, 0, 0, 0},
        {"appearance_clause_clear", PlayerContract::kClause2Set, false, 4, 0, 0, 0},
        {"appearance_clause_set", PlayerContract::kClause1Set, false, 126, start, 0, 126},
        // The answer is the word before the change: appearances 126 in bits 20-26.
        {"appearance_counter_wraps", PlayerContract::kClause1Set, false, 3, start | (126u << 20), 0, 1},
        {"goal_clause_clear_again", PlayerContract::kClause1Set, true, 9, 0, 0, 1},
    };
    PlayerContract contract;
    contract.SetCleanSheetCount(5);
    SetGlobalRandomState(kPinnedState);
    ASSERT_EQ(contract.GetCounterWord(), start);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        contract.SetFlags(s.flags);
        if (s.goals) {
            AddGoalClauseCount(contract, s.n);
        } else {
            EXPECT_EQ(AddAppearanceClauseCount(contract, s.n), s.answer);
        }
        EXPECT_EQ(contract.GetClause2Count(), s.goalCount);
        EXPECT_EQ(contract.GetClause1Count(), s.appearanceCount);
        EXPECT_EQ(contract.GetCleanSheetCount(), 5);  // the neighbouring field
        EXPECT_EQ(contract.GetFlags(), s.flags);
        EXPECT_EQ(GlobalRandomState(), kPinnedState);
    }
}

}  // namespace
}  // namespace varnok
