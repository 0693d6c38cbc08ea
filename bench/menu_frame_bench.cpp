// One frame of a menu with the hub tree menu open over it, drawn through the
// software device into the menus' 640 x 512 frame on one core: the menu
// manager's update, the clear and the drawing, as scene-render --hub draws
// it. The sample data set's test menu, the hub's texts from a new game on
// the sample data (a world of its own, as scene-render starts it).

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/base_system.h"
#include "base/object_types.h"
#include "base/packed_date.h"
#include "base/time_units.h"
#include "base/wad_archive.h"
#include "competitions/fixture.h"
#include "competitions/fixture_system.h"
#include "engine3d/core/d3d9_device_system.h"
#include "frontend/front_end.h"
#include "frontend/match_view.h"
#include "frontend/match_view_state.h"
#include "frontend/menu_callbacks.h"
#include "frontend/save_slots.h"
#include "match/live/live_match.h"
#include "people/injury.h"
#include "people/player.h"
#include "platform/d3d9/d3d9_control.h"
#include "platform/path.h"
#include "ui/runtime/scene.h"
#include "ui/runtime/scene_frame.h"
#include "ui/runtime/ui_system.h"
#include "world/country.h"
#include "world/game_world.h"
#include "world/logged_user.h"
#include "world/main_countries.h"
#include "world/object_resolve.h"

namespace {

using namespace varnok;

// The sample data set as the base folder and the front end registered for
// one benchmark; the folder before is put back when it ends (after the
// renderer and the world declared after it are gone).
class SampleFrontEnd {
public:
    SampleFrontEnd() : previous_(platform::BaseFolder()) {
        platform::SetBaseFolder(VARNOK_SAMPLE_DATA_DIR);
        Base().Start();
        frontend::RegisterFrontEnd();
        frontend::RegisterMenuCallbacks();
    }
    ~SampleFrontEnd() { platform::SetBaseFolder(previous_); }
    SampleFrontEnd(const SampleFrontEnd&) = delete;
    SampleFrontEnd& operator=(const SampleFrontEnd&) = delete;

private:
    std::string previous_;
};

// Processor time of this thread, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The timed frames of a renderer whose scene is ready; `between` runs before
// each frame (inside the timing: it is a few flag tests). Each frame is
// followed, untimed by the benchmark, by a memcpy of the 640 x 512 32-bit
// frame, so both see the same machine load: "x_memcpy" is a frame's thread
// time over the copy's, and "core_at_50fps" the share of one core the frames
// take at the window loop's 50 frames a second.
// "overdraw" is the pixels the frames' primitives covered (the software
// device's count) over the frame's 640 x 512.
template <typename Between>
void DrawFrames(benchmark::State& state, ui::SceneFrameRenderer& renderer, Between between) {
    const D3D9DeviceControl* device = GetD3D9DeviceControl(engine::AcquireD3D9Device());
    if (renderer.DrawFrame() <= 0) {
        state.SkipWithError("nothing was drawn");
        return;
    }
    const std::uint64_t pixelsBefore = device ? device->PixelsDrawn() : 0;
    std::vector<std::uint32_t> from(640 * 512, 0x11223344u), to(640 * 512);
    double frameSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        between();
        benchmark::DoNotOptimize(renderer.DrawFrame());
        const double t1 = ThreadSeconds();
        state.PauseTiming();
        const double t2 = ThreadSeconds();
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        copySeconds += ThreadSeconds() - t2;
        frameSeconds += t1 - t0;
        state.ResumeTiming();
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (copySeconds > 0) state.counters["x_memcpy"] = frameSeconds / copySeconds;
    if (state.iterations() > 0) {
        const auto frames = static_cast<double>(state.iterations());
        state.counters["core_at_50fps"] = 50.0 * frameSeconds / frames;
        if (device)
            state.counters["overdraw"] =
                static_cast<double>(device->PixelsDrawn() - pixelsBefore) / frames / (640.0 * 512.0);
    }
}

void DrawFrames(benchmark::State& state, ui::SceneFrameRenderer& renderer) {
    DrawFrames(state, renderer, [] {});
}

// Arg 0 the menu alone, 1 with the hub open (no sub-menu).
void BM_MenuFrame(benchmark::State& state) {
    const SampleFrontEnd frontEnd;
    ui::SceneFrameRenderer renderer;
    std::string error;
    if (!renderer.Open(&error) || !renderer.Load("TESTMENU.mnb", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameWorld hubWorld;
    if (state.range(0) == 1 &&
        (hubWorld.NewGame(kNewGameStart, 1, nullptr, nullptr, nullptr, nullptr, 0) != 0 ||
         !renderer.OpenHubMenu(-1))) {
        state.SkipWithError("the hub tree menu could not be made");
        return;
    }
    DrawFrames(state, renderer);
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of the game's home screen as a player sees it: a new game on the
// sample data with the user at club 1, the home menu's fields bound to his
// club, drawn through the software device at 640 x 512 on one core.
void BM_HomeFrame(benchmark::State& state) {
    const SampleFrontEnd frontEnd;
    ui::SceneFrameRenderer renderer;
    std::string error;
    GameWorld world;
    if (!renderer.Open(&error) ||
        world.NewGame(kNewGameStart, 1, nullptr, nullptr, nullptr, nullptr, 0) != 0 ||
        StartLoggedUserCareer(ObjectRef{1, ObjectType::kClub}) != 1 ||
        !renderer.Load("menus\\HOMEMENU.mnb", &error)) {
        state.SkipWithError(error.empty() ? "no home screen on a new game" : error.c_str());
    } else {
        DrawFrames(state, renderer);
    }
    GetLoggedUser().ResetForNewGame();
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMillisecond);

// One frame of the watched match as a player sees it at the default speed:
// a new game on the sample data (seed 8) with the user at club 1, his first
// fixture both sides can field set up in the live match, the match screen
// past its kick-off menu, drawn at 640 x 512 on one core. The match plays
// on from frame to frame; a menu that stops it (half time) is answered and
// a pop-up hidden before the next frame, as a player would.
void BM_MatchFrame(benchmark::State& state) {
    const SampleFrontEnd frontEnd;
    ui::SceneFrameRenderer renderer;
    std::string error;
    if (!renderer.Open(&error)) return state.SkipWithError(error.c_str());
    WadArchive* archive = renderer.System().Archive();
    if (!archive) return state.SkipWithError("no archive");
    archive->SetPaths(WadArchive::kDefaultTocPath, WadArchive::kDefaultDataPath);
    if (const std::int32_t opened = archive->Open(); opened != 0 && opened != 2)
        return state.SkipWithError("the archive did not open");
    GameWorld world;
    if (world.NewGame(kNewGameStart, 8, nullptr, nullptr, nullptr, archive, 0) != 0)
        return state.SkipWithError("no new game");
    for (std::uint16_t index : kMainCountries) {
        if (Country* country = world.Countries().GetItem(index)) country->flags |= Country::kFlagActive;
    }
    world.KickstartCompetitions(0);
    const ObjectRef club{1, ObjectType::kClub};
    if (StartLoggedUserCareer(club) != 1) return state.SkipWithError("no career");
    frontend::Options() = frontend::FrontEndOptions{};
    frontend::MatchView = frontend::MatchViewState{};
    LiveMatch& live = world.GetLiveMatch();
    Fixture* fixture = nullptr;
    for (std::int32_t day = 0; day < 80 && !fixture; ++day) {
        RefList listed;
        FixtureFilter filter;
        filter.out = &listed;
        filter.club = club;
        CurrentFixtureSystem()->ListFixtures(filter);
        for (std::int32_t i = 0; i < listed.Count() && !fixture; ++i) {
            Fixture* candidate = refs::ToFixture(*listed.At(i));
            if (!live.SetupFixture(candidate)) continue;
            for (MatchSide* side : {&live.Home(), &live.Away()}) {
                for (int k = 0; k < MatchSide::kPlayers; ++k) {
                    if (Player* p = refs::ToPlayer(side->Player(k).player)) p->GetInjury() = Injury{};
                }
            }
            if (live.Home().CheckAvailability() == 1 && live.Away().CheckAvailability() == 1)
                fixture = candidate;
        }
        if (!fixture) {
            world.Clock().SetTarget(world.Clock().GetMinutes() + kMinutesPerDay);
            for (int run = 0; run < 8 && world.Clock().GetTarget() != 0; ++run) world.WorkerTick();
        }
    }
    if (!fixture || !live.SetupFixture(fixture) || !renderer.Load("menus\\MATCHMENU.mnb", &error)) {
        state.SkipWithError(error.empty() ? "no fixture to watch" : error.c_str());
    } else {
        renderer.DrawFrame();  // binds the page, which waits behind its kick-off menu
        frontend::MatchView.m_continue_pressed = 1;
        frontend::Options().matchAlerts = 0;
        frontend::Options().matchReactions = 0;
        for (int i = 0; i < 40; ++i) renderer.DrawFrame();
        if (live.ScreenMode() != LiveMatch::kScreenPlaying) {
            state.SkipWithError("the match did not start");
        } else {
            ui::cUI_Scene& scene = renderer.Scene();
            const ui::cUI_Element* actions = scene.FindElementByName("MENU_ACTIONS");
            ui::cUI_Element* popUps[2] = {scene.FindElementByName("MENU_SUBSTITUTION"),
                                          scene.FindElementByName("MENU_STAFF_ALERT")};
            DrawFrames(state, renderer, [&] {
                if (actions && actions->FlagA(ui::flag_a::kShown)) frontend::MatchView.m_continue_pressed = 1;
                for (ui::cUI_Element* popUp : popUps) {
                    if (popUp && popUp->FlagA(ui::flag_a::kShown)) popUp->SetShown(false);
                }
            });
        }
    }
    frontend::MatchViewReset();
    frontend::MatchView = frontend::MatchViewState{};
    frontend::Options() = frontend::FrontEndOptions{};
    live.Reset();
    GetLoggedUser().ResetForNewGame();
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond);

}  // namespace
