// The quick match on the sample world: one league pairing played again and
// again (Setup, the window loop and every post-match step) into a fresh
// fixture each time. The counter "matches_per_second" is the quick
// simulation's own rate, without the daily pass around it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "match/quick_match.h"
#include "platform/path.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/main_countries.h"

namespace {

std::string SampleData() {
    if (const char* env = std::getenv("VARNOK_SAMPLE_DATA"); env && *env) return env;
    return VARNOK_SAMPLE_DATA_DIR;
}

// A new game of the sample world with the six countries chosen and the first
// tables built, as the world runner makes it; the first league competition
// with two clubs gives the pairing.
class SampleMatchWorld {
public:
    SampleMatchWorld() {
        varnok::Base().Start();
        base_ = varnok::platform::BaseFolder();
        varnok::platform::SetBaseFolder(SampleData());
        world_ = std::make_unique<varnok::GameWorld>();
        ok_ = world_->NewGame(varnok::kNewGameStart, 777, nullptr, nullptr, nullptr, nullptr, 0) == 0;
        for (std::uint16_t index : varnok::kMainCountries) {
            if (varnok::Country* country = world_->Countries().GetItem(index)) {
                country->flags |= varnok::Country::kFlagActive;
            }
        }
        world_->KickstartCompetitions(0);
        const varnok::CompetitionSystem& system = world_->Competitions();
        for (std::int32_t i = 1; i < system.SlotCount() && home_ == 0; ++i) {
            const varnok::Competition* c = system.GetCompetition(i);
            if (!c || !dynamic_cast<const varnok::LeagueCompetition*>(c)) continue;
            std::uint32_t clubs[2] = {};
            std::int32_t found = 0;
            for (std::int32_t slot = 1; slot < c->Table().SlotCount() && found < 2; ++slot) {
                if (const varnok::CompetitionTableRow* row = c->Table().RowAt(slot))
                    clubs[found++] = row->ClubId();
            }
            if (found < 2) continue;
            competition_ = static_cast<std::uint32_t>(i);
            home_ = clubs[0];
            away_ = clubs[1];
        }
        ok_ = ok_ && home_ != 0;
    }
    ~SampleMatchWorld() {
        world_.reset();
        varnok::platform::SetBaseFolder(base_);
    }

    bool Ok() const { return ok_; }
    // Plays the pairing once: 1, or 0 when the quick match refused it.
    std::int32_t PlayOnce() {
        varnok::Fixture fixture;
        fixture.SetCompetitionIndex(competition_);
        fixture.SetHomeId(home_);
        fixture.SetAwayId(away_);
        varnok::QuickMatch& match = world_->GetQuickMatch();
        if (match.Setup(fixture) != varnok::QuickMatch::kSetupOk) return 0;
        match.Play(fixture);
        return 1;
    }

private:
    std::string base_;
    std::unique_ptr<varnok::GameWorld> world_;
    bool ok_ = false;
    std::uint32_t competition_ = 0;
    std::uint32_t home_ = 0;
    std::uint32_t away_ = 0;
};

void BM_QuickMatch(benchmark::State& state) {
    SampleMatchWorld world;
    if (!world.Ok()) return state.SkipWithError("the sample world has no league pairing");
    std::int64_t played = 0;
    for (auto _ : state) {
        const std::int32_t once = world.PlayOnce();
        if (once == 0) return state.SkipWithError("the quick match refused the pairing");
        played += once;
    }
    state.counters["matches_per_second"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QuickMatch)->Unit(benchmark::kMicrosecond);

}  // namespace
