// One frame of a menu with the hub tree menu open over it, drawn through the
// software device into the menus' 640 x 512 frame on one core: the menu
// manager's update, the clear and the drawing, as scene-render --hub draws
// it. The sample data set's test menu, the hub's texts from a new game on
// the sample data (a world of its own, as scene-render starts it).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "base/base_system.h"
#include "base/object_types.h"
#include "frontend/front_end.h"
#include "frontend/menu_callbacks.h"
#include "platform/path.h"
#include "ui/runtime/scene_frame.h"
#include "world/game_world.h"
#include "world/logged_user.h"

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

// The timed frames of a renderer whose scene is ready.
void DrawFrames(benchmark::State& state, ui::SceneFrameRenderer& renderer) {
    if (renderer.DrawFrame() <= 0) {
        state.SkipWithError("nothing was drawn");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(renderer.DrawFrame());
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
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
        (hubWorld.NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0) != 0 ||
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
        world.NewGame(PackedDate::Make(2006, 6, 25), 1, nullptr, nullptr, nullptr, nullptr, 0) != 0 ||
        StartLoggedUserCareer(ObjectRef{1, ObjectType::kClub}) != 1 ||
        !renderer.Load("menus\\HOMEMENU.mnb", &error)) {
        state.SkipWithError(error.empty() ? "no home screen on a new game" : error.c_str());
    } else {
        DrawFrames(state, renderer);
    }
    GetLoggedUser().ResetForNewGame();
}
BENCHMARK(BM_HomeFrame)->Unit(benchmark::kMillisecond);

}  // namespace
