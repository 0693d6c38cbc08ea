// The pitch's control grid is a cache rebuilt when the match clock passes
// the time it was built at. A match that is reset must not keep the grid of
// the match before: the next match's clock starts again from 0 and would
// read the old grid until it passed the old match's end.

#include <gtest/gtest.h>

#include "match/live/live_match.h"
#include "tests/match/live_match_world.h"

namespace varnok {
namespace {

TEST(ControlGridReset, ANewMatchDoesNotReadTheGridOfTheMatchBefore) {
    test::LiveMatchWorld w;
    LiveMatch& m = w.Match();
    ASSERT_TRUE(m.SetupFixture(&w.LeagueFixture()));
    PitchCell cell;
    cell.column = 16;
    cell.row = 25;
    // Late in the first match the grid is built at that time.
    m.SetClock(130000.0f);
    m.Pitch().ControlValue(cell, 1);
    EXPECT_EQ(m.Pitch().ControlGridTime(), 130000.0f);
    // The next match starts with no grid, and the first reading builds it
    // at the new match's clock.
    ASSERT_TRUE(m.SetupFixture(&w.LeagueFixture()));
    EXPECT_EQ(m.Pitch().ControlGridTime(), 0.0f);
    m.SetClock(40.0f);
    m.Pitch().ControlValue(cell, 1);
    EXPECT_EQ(m.Pitch().ControlGridTime(), 40.0f);
    m.Reset();
    EXPECT_EQ(m.Pitch().ControlGridTime(), 0.0f);
}

}  // namespace
}  // namespace varnok
