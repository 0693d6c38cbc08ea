// The small helpers the match, staff and board screens share.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/object_ref_kinds.h"
#include "match/live/live_match.h"
#include "match/live/match_vector.h"
#include "people/player_shirt.h"

namespace varnok {
namespace {

// Each reference is built from an index and a type number, and a kind check needs both to fit: (4,
// 13) is a chairman, while (0, 13) is nobody because index 0 names no object. Type 15 matches none
// of the four checks even with a valid index.
TEST(SharedHelpers, ReferenceKindsNeedAnIndexAndTheirType) {
    struct Case {
        ObjectRef ref;
        bool scout, coach, physio, chairman;
    };
    const std::vector<Case> cases = {
        {ObjectRef(4, 6), true, false, false, false},   {ObjectRef(4, 7), false, true, false, false},
        {ObjectRef(4, 8), false, false, true, false},   {ObjectRef(4, 13), false, false, false, true},
        {ObjectRef(0, 13), false, false, false, false}, {ObjectRef(0, 6), false, false, false, false},
        {ObjectRef(4, 15), false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsScout(c.ref), c.scout);
        EXPECT_EQ(IsCoach(c.ref), c.coach);
        EXPECT_EQ(IsPhysio(c.ref), c.physio);
        EXPECT_EQ(IsChairman(c.ref), c.chairman);
    }
}

TEST(SharedHelpers, TheShirtNumberIsTheLoanClubsWhileOnLoan) {
    Player player;
    player.SetSquadNumber(7);
    player.SetLoanSquadNumber(21);
    EXPECT_EQ(GetShirtNumber(player), 7);
    // Both numbers are already stored, so setting the loan club is the only change that moves the
    // result from 7 to 21.
    player.SetLoanClub(12);
    EXPECT_EQ(GetShirtNumber(player), 21);
}

TEST(SharedHelpers, LiveMatchEventsAndRunFlag) {
    auto match = std::make_unique<LiveMatch>();
    // Valid event indexes run from 0 to 99; one step outside either end gives null, not a
    // neighbouring entry.
    EXPECT_EQ(match->GetEvent(99), &match->Event(99));
    EXPECT_EQ(match->GetEvent(0), &match->Event(0));
    EXPECT_EQ(match->GetEvent(100), nullptr);
    EXPECT_EQ(match->GetEvent(-1), nullptr);
    // Set before the run flag changes, so the last check would catch SetRunFlag overwriting the
    // whole status word instead of bit 0 alone.
    match->SetStatusBits(LiveMatch::kLineUpChanged);
    match->SetRunFlag(1);
    EXPECT_EQ(match->Status() & 1u, 1u);
    // A non-zero argument isn't enough to set the flag: 2 clears bit 0.
    match->SetRunFlag(2);
    EXPECT_EQ(match->Status() & 1u, 0u);
    EXPECT_NE(match->Status() & LiveMatch::kLineUpChanged, 0u);
}

TEST(SharedHelpers, APitchCellStartsAsNoCell) {
    const PitchCell cell;
    EXPECT_EQ(cell.column, -1);
    EXPECT_EQ(cell.row, -1);
    EXPECT_EQ(cell.fine, 0);
}

}  // namespace
}  // namespace varnok
