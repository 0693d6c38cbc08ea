#pragma once
// What the season statistics read of a fixture: whether it was played, its
// clubs and its competition's statistics kind. The players' lines and
// ratings are the match's own to give; by default a fixture has none (the
// quick match credits its players another way).

#include <cstdint>

#include "competitions/competition_definition.h"
#include "competitions/fixture.h"
#include "people/player_stats.h"

namespace varnok {

class FixtureStats : public StatsFixture {
public:
    explicit FixtureStats(const Fixture& fixture) : fixture_(fixture) {}
    bool IsPlayed() const override { return fixture_.IsPlayed(); }
    ObjectRef HomeClub() const override { return fixture_.HomeRef(); }
    ObjectRef AwayClub() const override { return fixture_.AwayRef(); }
    std::int32_t GetStatsKind() const override {
        const CompetitionDefinition* definition = fixture_.GetDefinition();
        return definition ? definition->GetStatsKind() : -1;
    }
    bool FindLine(ObjectRef, MatchLineFigures*) const override { return false; }
    float RatePlayer(std::int32_t, ObjectRef) const override { return 0.0f; }

protected:
    const Fixture& fixture_;
};

}  // namespace varnok
