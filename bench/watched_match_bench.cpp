// The watched match without a window on the sample world: the user manages
// a club of the first league, and its first two other clubs' pairing, both
// sides picked by their computer managers, is played as a
// watched match again and again (SetupFixture, KickOff, the frames until the
// displayed end, Reset) through the world runner's frame loop. The argument
// is the frame step in ticks (1 or 8); the counters are the frames and the
// engine steps a second, and the frames a match takes. Nothing is written
// back, but the players' match fitness carries from one match to the next,
// so the matches differ a little.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/packed_date.h"
#include "base/random.h"
#include "competitions/competition.h"
#include "competitions/competition_system.h"
#include "competitions/fixture.h"
#include "match/live/live_match.h"
#include "people/club.h"
#include "platform/path.h"
#include "tools/watched_fixtures.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace {

std::string SampleData() {
    if (const char* env = std::getenv("VARNOK_SAMPLE_DATA"); env && *env) return env;
    return VARNOK_SAMPLE_DATA_DIR;
}

// A new game of the sample world as the world runner makes it, the user at
// the first club of the first league competition, the pairing of its next
// two clubs.
class SampleWatchWorld {
public:
    SampleWatchWorld() {
        varnok::Base().Start();
        base_ = varnok::platform::BaseFolder();
        varnok::platform::SetBaseFolder(SampleData());
        world_ = std::make_unique<varnok::GameWorld>();
        ok_ = world_->NewGame(varnok::kNewGameStart, 8, nullptr, nullptr, nullptr, nullptr, 0) == 0;
        for (std::uint16_t index : varnok::kMainCountries) {
            if (varnok::Country* country = world_->Countries().GetItem(index)) {
                country->flags |= varnok::Country::kFlagActive;
            }
        }
        world_->KickstartCompetitions(0);
        const varnok::CompetitionSystem& system = world_->Competitions();
        std::uint32_t clubs[3] = {};
        for (std::int32_t i = 1; i < system.SlotCount() && clubs[0] == 0; ++i) {
            const varnok::Competition* c = system.GetCompetition(i);
            if (!c || !dynamic_cast<const varnok::LeagueCompetition*>(c)) continue;
            std::int32_t found = 0;
            for (std::int32_t slot = 1; slot < c->Table().SlotCount() && found < 3; ++slot) {
                if (const varnok::CompetitionTableRow* row = c->Table().RowAt(slot))
                    clubs[found++] = row->ClubId();
            }
            if (found < 3) {
                clubs[0] = 0;
                continue;
            }
            fixture_.SetCompetitionIndex(static_cast<std::uint32_t>(i));
        }
        fixture_.SetHomeId(clubs[1]);
        fixture_.SetAwayId(clubs[2]);
        const varnok::ObjectRef user(static_cast<std::uint16_t>(clubs[0]), varnok::ObjectType::kClub);
        const varnok::Club* club = clubs[0] != 0 ? varnok::refs::ToClub(user) : nullptr;
        if (club) varnok::GetLoggedUser().countryRef = club->m_country;
        ok_ =
            ok_ && club && varnok::StartLoggedUserCareer(user) != 0 && varnok::LiveMatch::CanWatch(&fixture_);
    }
    ~SampleWatchWorld() {
        world_->GetLiveMatch().Reset();
        world_.reset();
        varnok::platform::SetBaseFolder(base_);
    }

    bool Ok() const { return ok_; }
    // Plays the pairing once from the same generator state; false when the
    // match could not start or did not end.
    bool PlayOnce(float frameStep, varnok::FramesPlayed& played) {
        varnok::LiveMatch& match = world_->GetLiveMatch();
        varnok::SetGlobalRandomState(12345u);
        if (!match.SetupFixture(&fixture_) || match.KickOff(256.0f) != 1) return false;
        played = varnok::PlayFrames(match, frameStep, varnok::WatchSettings::kDefaultMaxFrames);
        match.Reset();
        return played.ended;
    }

private:
    std::string base_;
    std::unique_ptr<varnok::GameWorld> world_;
    varnok::Fixture fixture_;
    bool ok_ = false;
};

void BM_WatchedMatch(benchmark::State& state) {
    SampleWatchWorld world;
    if (!world.Ok()) return state.SkipWithError("the sample world has no watchable league pairing");
    const float frameStep = static_cast<float>(state.range(0));
    std::int64_t frames = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        varnok::FramesPlayed played;
        if (!world.PlayOnce(frameStep, played))
            return state.SkipWithError("the watched match did not start or end");
        frames += played.frames;
        steps += played.steps;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["steps_per_second"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.counters["frames_per_match"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WatchedMatch)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
